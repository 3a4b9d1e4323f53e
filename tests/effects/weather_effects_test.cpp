// Rain and snow around the camera (schedule, lifetimes, suspension, respawn by radius, stretched quads)
// and the lightning bolt (lifetime, ribbons and buffers, the node cap, a root on its floor, device loss).
#include "effect_fixture.h"

#include "effects/weather_effects.h"
#include "platform/render/recording_device.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using Weather = EffectTest;
using Lightning = EffectTest;

// Equal size limits give every drop the same size. Five times the default downward component cuts
// the fall time from 50 s to 10 s and makes the fall direction (1, -10) in x and y.
WeatherSettings rain_settings()
{
    WeatherSettings s;
    s.radius = 20.0f;
    s.jitter = 0.4f;
    s.size_min = s.size_max = 0.15f;
    s.stretch = 4.0f;
    s.direction.y *= 5.0f;
    return s;
}

// Callers pass temporaries here, so the effect must not rely on this address after its
// construction. A test that changes a setting later does so through the effect's own `settings`.
WeatherEffect* add_weather(int count, const WeatherSettings& s)
{
    return static_cast<WeatherEffect*>(effect_list.Add(new WeatherEffect(count, Vector(), &s, 1, "", 18)));
}

// The particle array has its full size from the start, so births have to be counted by `alive()`
// and not by the array's length.
int born(const WeatherEffect& w)
{
    int n = 0;
    for (const Particle& p : w.particles) n += p.alive() ? 1 : 0;
    return n;
}

TEST_F(Weather, BirthsFollowTheFallTimeSchedule)
{
    WeatherEffect* w = add_weather(4000, WeatherSettings{});
    EXPECT_FLOAT_EQ(w->spawn_interval, 0.0125f) << "50 s of fall over 4000 particles";
    Frame(1000);
    EXPECT_EQ(born(*w), 1) << "the first particle is born at the first update";
    // 1105 and not 1100, because eight intervals of 12.5 ms are exactly 100 ms and rounding could
    // then decide the ninth birth. At 105 ms, 105 / 12.5 = 8.4, which gives eight births after the
    // first.
    Frame(1105);
    EXPECT_EQ(born(*w), 9) << "one every 12.5 ms";
    // Birth times are laid out ahead for the whole set: the last particle already has its time,
    // 49.99 s after the first, while only nine are alive.
    EXPECT_FLOAT_EQ(w->particles.back().birth_time - w->particles.front().birth_time, 3999 * 0.0125f);

    // No particles: no schedule and no division.
    WeatherEffect* none = add_weather(0, WeatherSettings{});
    EXPECT_EQ(none->spawn_interval, 0.0f);
    Frame(1200);
    EXPECT_TRUE(effect_list.Contains(none)) << "the weather never ends by itself";
}

TEST_F(Weather, ARainDropLivesItsFallTimeAndOneSecondUnlessItLeavesTheRadius)
{
    WeatherSettings wide = rain_settings();
    // A radius this large can't be left during the fall, so the lifetime alone decides the rebirth
    // here.
    wide.radius = 1.0e6f;
    WeatherEffect* w = add_weather(1, wide);
    Frame(1000);
    const Particle& p = w->particles[0];
    EXPECT_EQ(p.birth_time, 1.0f);
    Frame(11900);
    EXPECT_EQ(p.birth_time, 1.0f) << "still falling after 10.9 s";
    EXPECT_NE(p.flags & 2u, 0u) << "below its fall height";
    // The age is now 11.1 s, past the 10 s fall plus one second. The new birth time is that of the
    // update, 12.1, and not the 12.0 at which the life ran out.
    Frame(12100);
    EXPECT_FLOAT_EQ(p.birth_time, 12.1f) << "born again after 11 s";
    EXPECT_EQ(p.flags & 2u, 0u);

    // With the rain's radius of 20 a drop leaves the cloud within four seconds of its 10 s fall, and is
    // born again at the first update that finds it outside.
    WeatherEffect* near = add_weather(1, rain_settings());
    Frame(13000);
    const Particle& d = near->particles[0];
    EXPECT_FLOAT_EQ(d.birth_time, 13.0f);
    int rebirths = 0;
    for (int ms = 13100; ms <= 21000; ms += 100) {
        // Read before the frame, since a rebirth overwrites the birth time in place.
        const float born_at = d.birth_time;
        // The update judges the place the drop had at the update before.
        const float out = d.start.Plus(d.velocity.Times(float(ms - 100) * 0.001f - born_at)).LengthSquared();
        Frame(ms);
        // Squared distance against the squared radius, 20 x 20 = 400.
        if (out > 400.0f) {
            EXPECT_FLOAT_EQ(d.birth_time, float(ms) * 0.001f) << ms;
            ++rebirths;
        } else {
            EXPECT_EQ(d.birth_time, born_at) << ms;
        }
    }
    // The loop covers eight seconds and a drop is outside within four, which leaves time for two
    // rebirths.
    EXPECT_GE(rebirths, 2);
}

TEST_F(Weather, DropsAreBornOverTheRadiusNotAtTheCamera)
{
    WeatherEffect* w = add_weather(400, WeatherSettings{});
    Frame(1000);
    float nearest = 1.0e9f, furthest = 0.0f;
    // The loop takes all 400 particles, though births are 50 s / 400 = 0.125 s apart and just the
    // first is due by now. The places are thus checked for unborn particles too.
    for (const Particle& p : w->particles) {
        nearest = std::min(nearest, p.start.Length());
        furthest = std::max(furthest, p.start.Length());
    }
    EXPECT_LE(furthest, 100.0f);
    EXPECT_GT(furthest, 50.0f) << "the first births fill the radius";
    EXPECT_LT(nearest, 50.0f);
}

TEST_F(Weather, SuspendedItFreezesDrawsNothingAndStays)
{
    WeatherEffect* w = add_weather(50, WeatherSettings{});
    // The holder's slot is set to null when the effect goes, so it can be tested without touching
    // a deleted object.
    WeatherEffect* slot = w;
    w->SetHolder(slot);
    Frame(1000);
    Frame(3000);
    // A copy, because updates change the particles in place.
    const std::vector<Particle> before = w->particles;
    ASSERT_GT(born(*w), 0);
    w->Suspend();
    rec().ClearLog();
    // Both jumps are far longer than the 50 s fall and its extra second. If time counted while
    // suspended, the particles would have moved or been born again.
    Frame(60000);
    Frame(900000);
    ASSERT_EQ(slot, w) << "never deleted while suspended";
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(w->particles[i].position.y, before[i].position.y);
        EXPECT_EQ(w->particles[i].birth_time, before[i].birth_time);
    }
    EXPECT_TRUE(lines("DrawIndexedPrimitive(").empty());
    w->Resume();
    Frame(900100);
    EXPECT_FALSE(lines("DrawIndexedPrimitive(").empty());
    // Removed while its holder's slot still stands, the effect clears the slot.
    effect_list.Remove(w);
    EXPECT_EQ(slot, nullptr);
}

TEST_F(Weather, TheCloudFollowsTheCamera)
{
    Matrix camera; // a view matrix: the camera at (0, 0, 0)
    WeatherEffect* w = add_weather(40, WeatherSettings{});
    // The effect is given the matrix by address and reads it at each update. That is why the later
    // write to `camera` takes effect without another call, and why the matrix has to outlive those
    // updates.
    w->transform.SetParentMatrix(&camera);
    Frame(1000);
    // Births are 50 s / 40 = 1.25 s apart, so the last is due at 1 + 39 x 1.25 = 49.75 s.
    Frame(60000); // every particle born around the first place
    // The camera jumps 1000 units along x: its view matrix moves the world the other way.
    camera.m[3][0] = -1000.0f;
    Frame(60100);
    // Every old place is now about 1000 units from the new centre, ten times the radius, so the
    // whole cloud is reborn in a single update and not drop by drop.
    for (const Particle& p : w->particles) {
        EXPECT_FLOAT_EQ(p.birth_time, 60.1f) << "respawned by the radius";
        EXPECT_LE(p.position.Minus(Vector(1000.0f, 0.0f, 0.0f)).Length(), 100.0f + 1e-2f)
            << "within the radius around the new centre";
    }
}

TEST_F(Weather, StretchedQuadsFollowTheFallDirection)
{
    WeatherSettings s = rain_settings();
    s.size_min = s.size_max = 4.0f; // a quad 0.25 x 4 units
    WeatherEffect* w = add_weather(1, s);
    Frame(1000);
    const ParticleQuad& q = w->quads[0];
    ASSERT_NE(q.colour, 0u);
    // The direction check below is a cross product in the xy plane: it is zero when this side is
    // parallel to (1, -10), whether it runs up or down. The sizes fit a side of size / 4 = 1,
    // multiplied by the stretch of 4 along the fall and divided by it across.
    const Vector along = q.corners[2].Minus(q.corners[1]); // the side that was vertical
    const Vector across = q.corners[1].Minus(q.corners[0]);
    EXPECT_NEAR(along.Length(), 4.0f, 1e-4f);
    EXPECT_NEAR(across.Length(), 0.25f, 1e-5f);
    // With no parent the camera's frame is the world's: the long side lies along (1, -10).
    EXPECT_NEAR(along.x * -10.0f - along.y * 1.0f, 0.0f, 1e-3f);
    EXPECT_NEAR(along.z, 0.0f, 1e-5f);

    // Unstretched: an upright square of size / 4 facing the camera.
    WeatherEffect* snow = add_weather(1, WeatherSettings{});
    // Set before this effect's first update, which is the next frame.
    snow->settings.size_min = snow->settings.size_max = 2.0f;
    snow->LoadTexture();
    Frame(1100);
    const ParticleQuad& f = snow->quads[0];
    EXPECT_NEAR(f.corners[2].y - f.corners[1].y, 0.5f, 1e-5f);
    EXPECT_NEAR(f.corners[1].x - f.corners[0].x, 0.5f, 1e-5f);
}

LightningEffect* add_bolt(const LightningSettings& s, const Vector& at)
{
    return static_cast<LightningEffect*>(effect_list.Add(new LightningEffect(at, &s, 1, "", 19)));
}

// Every node of the bolt, depth first.
std::vector<const LightningBoltNode*> bolt_nodes(const LightningBoltNode* root)
{
    // An explicit stack instead of recursion, so that a long chain of nodes can't exhaust the call
    // stack. A null root gives an empty list.
    std::vector<const LightningBoltNode*> out, stack;
    if (root) stack.push_back(root);
    while (!stack.empty()) {
        const LightningBoltNode* n = stack.back();
        stack.pop_back();
        out.push_back(n);
        for (const LightningBoltNode* c : n->children) stack.push_back(c);
    }
    return out;
}

TEST_F(Lightning, ABoltReachesItsFloorAndLastsItsLifetime)
{
    LightningSettings s;
    s.lifetime = 0.1f;
    s.width = 15.0f;
    s.length_min = 100.0f;
    s.length_max = 300.0f;
    LightningEffect* e = add_bolt(s, Vector(0.0f, 1000.0f, 0.0f));
    LightningEffect* slot = e;
    e->SetHolder(slot);
    rec().ClearLog();
    Frame(1000);
    ASSERT_NE(e->root, nullptr);
    const auto nodes = bolt_nodes(e->root);
    EXPECT_EQ(int(nodes.size()), e->node_count);
    // Each node but the root is joined to its parent by one ribbon of four vertices and six
    // indices, hence the count less one.
    EXPECT_EQ(e->vertex_count, 4 * (e->node_count - 1));
    EXPECT_EQ(e->index_count, 6 * (e->node_count - 1));
    for (const LightningBoltNode* n : nodes) {
        if (!n->children.empty()) EXPECT_GT(n->position.y, 0.0f) << "only nodes above the floor grow";
        else EXPECT_LE(n->position.y, 0.0f) << "every branch ends on the floor";
    }
    EXPECT_EQ(lines("DrawIndexedPrimitive(").size(), 1u);
    Frame(1100);
    EXPECT_EQ(slot, e) << "alive 100 ms after its first update";
    // The age has to exceed the lifetime: at exactly 0.1 s the bolt still stands, and one
    // millisecond later it is gone.
    Frame(1101);
    EXPECT_EQ(slot, nullptr);
}

TEST_F(Lightning, TheTreeStopsAtTheNodeCap)
{
    LightningSettings s;
    // Steps of 0.01 from a height of a million can't reach the floor within the cap, so the cap
    // alone ends the growth.
    s.length_min = s.length_max = 0.01f;
    LightningEffect* e = add_bolt(s, Vector(0.0f, 1.0e6f, 0.0f));
    Frame(1000);
    EXPECT_EQ(e->node_count, kMaxBoltNodes);
    EXPECT_EQ(int(bolt_nodes(e->root).size()), kMaxBoltNodes);
    // 65536 / 4 ribbons plus the root make a cap of 16385 nodes. The last vertex has index 65535,
    // the largest that 16 bits hold; one more node would go past it.
    EXPECT_EQ(e->vertex_count, 65536) << "every vertex reachable by a 16-bit index";
    EXPECT_EQ(e->index_count, 6 * (kMaxBoltNodes - 1));
}

TEST_F(Lightning, ARootOnItsFloorMakesNoBufferAndStillEnds)
{
    LightningSettings s;
    s.lifetime = 0.1f;
    LightningEffect* e = add_bolt(s, Vector(0.0f, 0.0f, 0.0f));
    LightningEffect* slot = e;
    e->SetHolder(slot);
    rec().ClearLog();
    Frame(1000);
    // A root at y = 0 is not above the floor and doesn't grow. One node means no ribbon, and a
    // buffer handle of -1 stands for none.
    EXPECT_EQ(e->node_count, 1);
    EXPECT_EQ(e->vertex_buffer, -1);
    EXPECT_EQ(e->index_buffer, -1);
    EXPECT_TRUE(lines("DrawIndexedPrimitive(").empty());
    Frame(1200);
    EXPECT_EQ(slot, nullptr);
}

TEST_F(Lightning, DeviceLossReleasesOnlyTheVertexBuffer)
{
    effect_list_register_device_client();
    LightningEffect* e = add_bolt(LightningSettings{}, Vector(0.0f, 100.0f, 0.0f));
    Frame(1000);
    // Kept to show that the index buffer is the very same one after the reset, not a new one.
    const int indices = e->index_buffer;
    ASSERT_GE(e->vertex_buffer, 0);
    ASSERT_GE(indices, 0);
    const int nodes = e->node_count;
    device->render()->SimulateDeviceLoss();
    device->render()->SimulateDeviceRestore();
    device->Reset();
    EXPECT_EQ(e->vertex_buffer, -1);
    EXPECT_EQ(e->index_buffer, indices);
    rec().ClearLog();
    Frame(1100);
    // An unchanged node count shows that the tree outlived the loss, and the vertices are filled
    // again from it.
    EXPECT_GE(e->vertex_buffer, 0) << "made again and refilled";
    EXPECT_EQ(e->node_count, nodes) << "the same bolt";
    EXPECT_EQ(e->vertex_count, 4 * (nodes - 1));
    EXPECT_EQ(lines("DrawIndexedPrimitive(").size(), 1u);
}

} // namespace
