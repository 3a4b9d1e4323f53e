// The per-instance effects that play over a model's surface: the bolt arc crawling between mesh
// vertices, electric discharges, the transporter spiral, the spark stream and one attached particle
// effect.
#include "models/bolt_arc.h"

#include "core/fatal_error.h"
#include "core/game_random.h"
#include "effects/effect_list.h"
#include "effects/particle_effects.h"
#include "effects/special_fx_manager.h"
#include "gfx/gfx_device.h"
#include "models/mesh.h"
#include "models/model_node.h"
#include "platform/clock.h"
#include "platform/render/render_codes.h"

#include <cmath>
#include <cstdint>
#include <new>
#include <strings.h>

namespace {

// Spark bursts the stream may still make, shared by every model, and the clock of its last refill.
std::int32_t stream_budget = 0;
std::uint32_t stream_last_refill = 0;
bool stream_refilled_once = false;

// The vector comes in by value, so callers can pass const vectors and temporaries although
// Normalize works in place.
Vector normalised(Vector v)
{
    v.Normalize();
    return v;
}

// The arc's ribbon vertex.
struct ArcVertex {
    float x, y, z;
    std::uint32_t colour;
    float u, v;
};
// The size doubles as the stride given to DrawPrimitiveUP: three floats, the colour and two
// floats, 6 * 4 = 24 bytes with no padding. A new field needs a matching kArcFvf.
static_assert(sizeof(ArcVertex) == 24);
constexpr std::uint32_t kArcFvf = 0x142;

bool turret_mesh(const Mesh& m)
{
    return strncasecmp(m.GetName(), "turret", 6) == 0;
}

// Draws the 21 points of the arc as a ribbon in view space with the bolt texture, additive.
void draw_arc_ribbon(const Vector* points)
{
    // Without a device there is nothing to draw on, so the call does nothing.
    if (!gfx_device) return;
    GfxDevice& g = *gfx_device;
    Matrix mwm, wvm;
    g.GetMWM(mwm);
    g.GetWVM(wvm);
    // The points are in model space. One combined matrix takes them to view space here on the CPU,
    // so that the ribbon's width can be added along the view's own x and y axes.
    const Matrix to_view = gfx_matrix_multiply(mwm, wvm);
    // Two vertices for each of the 21 points; the loop below fills all 42.
    ArcVertex vertices[42];
    for (int i = 0; i <= 20; ++i) {
        Vector p = points[i];
        p.Transform(to_view);
        // v flips between 0 and 1 from point to point, so each segment spans the whole texture
        // height, mirrored against its neighbours.
        const float v = (i & 1) ? 1.0f : 0.0f;
        vertices[2 * i] = {p.x - 2.0f, p.y - 2.0f, p.z, 0xFFFFFFFFu, 0.0f, v};
        vertices[2 * i + 1] = {p.x + 2.0f, p.y + 2.0f, p.z, 0xFFFFFFFFu, 1.0f, v};
    }

    g.SetPixelShader(-1);
    g.SetTextureStageState(0, kTssColorArg1, kTaTexture);
    g.SetTextureStageState(0, kTssColorArg2, kTaCurrent);
    g.SetTextureStageState(0, kTssColorOp, kTopSelectArg1);
    g.SetTextureStageState(0, kTssAlphaArg1, kTaTexture);
    g.SetTextureStageState(0, kTssAlphaOp, kTopSelectArg1);
    g.SetTextureStageState(1, kTssColorOp, kTopDisable);
    g.SetTextureStageState(1, kTssAlphaOp, kTopDisable);
    // The vertices are already in view space, so both matrices must be identity during the draw.
    // The pushes keep the caller's matrices for the pops below.
    g.PushMWM();
    g.PushWVM();
    g.LoadIdentityWVM();
    g.LoadIdentityMWM();
    g.PushState(kStateCullMode, kCullNone);
    g.PushState(kStateAlphaBlend, 1);
    // One plus one adds the texture to what is on the target: black texels change nothing and
    // overlapping arcs grow brighter.
    g.PushState(kStateSrcBlend, kBlendOne);
    g.PushState(kStateDestBlend, kBlendOne);

    SpecialFxManager* fx = SpecialFxManager::Instance();
    // Without an effects manager the texture handle is -1.
    g.SetTexture(fx ? fx->BoltTexture() : -1, 0);
    // 42 strip vertices make 42 - 2 = 40 triangles; the second argument counts triangles, not
    // vertices.
    g.DrawPrimitiveUP(vertices, 40, int(sizeof(ArcVertex)), kArcFvf, int(kPrimTriangleStrip));

    g.PopState(kStateCullMode);
    g.PopState(kStateAlphaBlend);
    // Blending is left on whatever value the pop has just brought back.
    g.SetState(kStateAlphaBlend, 1);
    g.PopState(kStateSrcBlend);
    g.PopState(kStateDestBlend);
    g.PopMWM();
    g.PopWVM();
    // Stage 0 was set directly and not pushed, so it is put back by hand to modulating. Stage 1
    // stays disabled.
    g.SetTextureStageState(0, kTssColorOp, kTopModulate);
    g.SetTextureStageState(0, kTssAlphaArg1, kTaTexture);
    g.SetTextureStageState(0, kTssAlphaOp, kTopModulate);
}

} // namespace

// stream_last_refill needs no reset: with stream_refilled_once cleared, the next root in
// EmitStream sets it to the current time.
void stream_budget_reset()
{
    stream_budget = 0;
    stream_refilled_once = false;
}

int RandomBelow(int n)
{
    if (n < 1 || n > 32766) return 0;
    // The + 1 in the divisor keeps the result below n. For n = 10 the divisor is 3277, and a draw
    // of 32767 gives 9; a plain 32767 / 10 = 3276 would give 10.
    return game_rand() / (32767 / n + 1);
}

Vector HermitePoint(const Vector& p0, const Vector& m0, const Vector& p1, const Vector& m1, float t)
{
    // The four weights blend end points and tangents. At t = 0 h00 is 1 and the others are 0,
    // which gives p0; at t = 1 h01 alone is 1, which gives p1.
    const float t2 = t * t, t3 = t2 * t;
    const float h00 = 2.0f * t3 - 3.0f * t2 + 1.0f;
    const float h10 = t3 - 2.0f * t2 + t;
    const float h01 = -2.0f * t3 + 3.0f * t2;
    const float h11 = t3 - t2;
    return p0.Times(h00).Plus(m0.Times(h10)).Plus(p1.Times(h01)).Plus(m1.Times(h11));
}

Vector CatmullRomPoint(const Vector& a, const Vector& b, const Vector& c, const Vector& d, float t)
{
    // Normalising drops the length of the neighbour difference, so the tangents carry direction
    // alone and the bend does not grow with the spacing of the points.
    const Vector m0 = normalised(c.Minus(a).Times(0.5f));
    const Vector m1 = normalised(d.Minus(b).Times(0.5f));
    return HermitePoint(b, m0, c, m1, t);
}

void DisplaceArcMidpoints(Vector* points, int a, int b)
{
    // Neighbouring keys have no key between them, which ends the recursion. From (0, 10) the
    // middles are 5, 2, 1, 3, 4, 7, 6, 8, 9, so each inner key is set once.
    if (std::abs(b - a) < 2) return;
    const Vector d = points[2 * b].Minus(points[2 * a]);
    // The cross product with +z gives a push at right angles to the segment and within the model's
    // xy plane.
    Vector w = Vector(0.0f, 0.0f, 1.0f).Cross(normalised(d));
    w.Normalize();
    // RandomBelow(15) gives 0 to 14, so the push is 0 to about 4.67 units. The bound is the same
    // at each depth of the recursion.
    w = w.Times(float(RandomBelow(15)) / 15.0f * 5.0f);
    const int m = (a + b) / 2;
    // The middle must be stored before the two calls below, as each of them reads it as an end of
    // its half.
    points[2 * m] = points[2 * a].Plus(points[2 * b]).Times(0.5f).Plus(w);
    DisplaceArcMidpoints(points, a, m);
    DisplaceArcMidpoints(points, m, b);
}

void ModelNode::SetBoltArc(bool on)
{
    // Just a change from off to on starts afresh. Switching on an arc that already runs leaves its
    // timer and its current jump alone.
    if (on && !bolt_arc_on) {
        arc_timer_start = std::int32_t(platform_clock_ms());
        // -1 asks the next DrawBoltArc to choose a new jump.
        arc_period = -1;
        // The -1 here makes the first jump start at a random vertex, and keeps DrawTurretBeam from
        // drawing until that jump has filled beam_points.
        arc_from_vertex = -1;
        arc_to_vertex = -1;
    }
    bolt_arc_on = on ? 1 : 0;
    for (int i = 0; i < child_count; ++i)
        if (children[i]) children[i]->SetBoltArc(on);
}

void ModelNode::SetTurretBeam(bool on)
{
    SetBoltArc(on);
}

// Even entries of beam_points are the eleven keys and odd entries the points between them. Each
// call picks a jump if one is due, shakes the inner keys, rebuilds the odd points, draws, and then
// checks whether the jump has run out.
void ModelNode::DrawBoltArc()
{
    if (!mesh || mesh->vertex_count <= 0 || turret_mesh(*mesh)) return;
    const int count = mesh->vertex_count;

    if (arc_period == -1) {
        // The arc walks over the hull: each jump starts where the last one ended.
        arc_from_vertex = arc_from_vertex == -1 ? RandomBelow(count) : arc_to_vertex;
        arc_to_vertex = RandomBelow(count);
        // A jump lasts 300 to 750 ms in steps of 50, as RandomBelow(10) gives 0 to 9.
        arc_period = RandomBelow(10) * 50 + 300;
        float p[3];
        mesh->GetVertexPosition(arc_from_vertex, p);
        beam_points[0] = Vector(p[0], p[1], p[2]);
        mesh->GetVertexPosition(arc_to_vertex, p);
        beam_points[20] = Vector(p[0], p[1], p[2]);
        // Both end points must be in place first: keys 0 and 10 are entries 0 and 20, and the keys
        // between are derived from them.
        DisplaceArcMidpoints(beam_points, 0, 10);
    }

    const std::uint32_t now = platform_clock_ms();
    // Keys 0 and 10 are left out, so the arc's ends stay on their vertices. The offsets are added
    // to the stored points and so build up from draw to draw until the next jump rebuilds them.
    for (int k = 1; k <= 9; ++k) {
        const Vector d = beam_points[2 * k + 2].Minus(beam_points[2 * k]);
        Vector w = Vector(0.0f, 1.0f, 0.0f).Cross(normalised(d));
        w.Normalize();
        w = w.Times(2.0f);
        // The elapsed milliseconds serve directly as radians, and 10 * k puts each key at another
        // phase. Key 3 after 100 ms gets 30 + 100 = 130.
        const float tau = float(10 * k) + float(std::int32_t(now - std::uint32_t(arc_timer_start)));
        beam_points[2 * k].Add(Vector(std::sin(tau) * w.x, std::cos(tau) * w.y * 5.0f, std::cos(tau) * w.z));
    }

    // Each odd point begins as a copy of the key before it. Points 1 and 19 keep that copy, since
    // the smoothing runs from 3 to 17.
    for (int k = 0; k <= 9; ++k) beam_points[2 * k + 1] = beam_points[2 * k];
    // The order matters: for i = 5 the first argument is point 3, already smoothed, while the last
    // is point 7, still a copy of point 6. At t = 0.15 the new point lies close to the key before
    // it.
    for (int i = 3; i <= 17; i += 2)
        beam_points[i] =
            CatmullRomPoint(beam_points[i - 2], beam_points[i - 1], beam_points[i + 1], beam_points[i + 2], 0.15f);

    draw_arc_ribbon(beam_points);

    // The signed difference of unsigned times stays right when the millisecond clock wraps. The
    // expired arc has already been drawn; the next call chooses its successor, starting at
    // arc_to_vertex.
    if (std::int32_t(now - std::uint32_t(arc_timer_start)) >= arc_period) {
        arc_timer_start = std::int32_t(now);
        arc_period = -1;
    }
}

void ModelNode::DrawTurretBeam()
{
    // The arc as the last draw left it, into the glow target; nothing before its first jump.
    if (!mesh || mesh->vertex_count <= 0 || turret_mesh(*mesh) || arc_from_vertex < 0) return;
    // Keys, timer and random generator stay untouched, so this draw shows the same shape as the
    // DrawBoltArc before it.
    draw_arc_ribbon(beam_points);
}

// Sets the flag on the whole subtree; the result is true in each case.
bool ModelNode::SetElectricity(bool on)
{
    for (int i = 0; i < child_count; ++i)
        if (children[i]) children[i]->SetElectricity(on);
    electricity_on = on ? 1 : 0;
    return true;
}

int ModelNode::SpawnElectricity()
{
    // Nine of ten remainders stop here. The draw comes first in the condition, so the generator
    // advances even for nodes without a mesh.
    if (game_rand() % 10 > 0 || !mesh || mesh->vertex_count <= 3) return 0;
    const float diag = box_max.Minus(box_min).Length();
    // The upper bound leaves room for vertex i + 1: with 5 vertices i is 0 to 3. The discharge
    // runs between these two consecutive vertices.
    const int i = game_rand() % (mesh->vertex_count - 1);
    float p[3];
    mesh->GetVertexPosition(i, p);
    const Vector a(p[0], p[1], p[2]);
    mesh->GetVertexPosition(i + 1, p);
    const Vector b(p[0], p[1], p[2]);

    ElectricitySettings s;
    s.end_point = a;
    // Thickness, strength and spread are taken from 1% of the bounding box diagonal, so the
    // discharge fits the size of the part. A diagonal of 200 gives a strength of 2.
    s.thickness = random_float(1.0f) * diag * 0.01f;
    s.alpha_speed = random_float(10.0f) + 10.0f;
    s.anim_strength = diag * 0.01f;
    s.spread = random_float(1.0f) * diag * 0.01f;
    auto* effect = ORVAX_CHECK_ALLOC(new (std::nothrow) ElectricityEffect(b, &s, 0, beam_texture.c_str(), 10));
    effect_list.Add(effect);
    // With a shared link the effect hangs on the link, which can stop naming the node when the
    // model goes; otherwise it is tied to this node directly.
    if (effect_link)
        effect->transform.SetParentHandle(effect_link);
    else
        effect->transform.SetParentNode(this);
    return 1;
}

bool ModelNode::SpawnSpiral(bool on)
{
    // A spiral already running is let go first, so that none keeps going untracked.
    if (spiral_effect) {
        // The setting must be changed through the pointer before the pointer is dropped. The
        // effect stays in effect_list and is not removed here.
        spiral_effect->settings.continuous = 0;
        spiral_effect = nullptr;
    }
    if (!on) return true;
    SpiralSettings s;
    s.continuous = 1;
    auto* spiral = ORVAX_CHECK_ALLOC(
        new (std::nothrow) SpiralEffect(600, Vector(0.0f, 0.7f, 0.0f), &s, 0, "particle_fire1.tga", 20));
    effect_list.Add(spiral);
    // The spiral is tied to the node just for a root; on a child it gets no parent here.
    if (!parent) spiral->transform.SetParentNode(this);
    spiral_effect = spiral;
    spiral->SetHolder(spiral_effect);
    return true;
}

void ModelNode::SetStream(bool on, float rate, float period, float speed, float size, float variation,
                          float gravity, const char* texture)
{
    for (int i = 0; i < child_count; ++i)
        if (children[i]) children[i]->SetStream(on, rate, period, speed, size, variation, gravity, texture);
    // Each node of the subtree keeps its own copy of the settings, which EmitStream later reads
    // from the node it is called on.
    stream_on = on ? 1 : 0;
    stream_rate = rate;
    stream_period = period;
    stream_speed = speed;
    stream_size = size;
    stream_variation = variation;
    stream_gravity = gravity;
    // A null texture is stored as an empty string.
    stream_texture = texture ? texture : "";
}

int ModelNode::EmitStream()
{
    // A stream without a positive period has no rate to refill by: it emits nothing.
    if (!(stream_period > 0.0f)) return 0;
    const std::uint32_t now = platform_clock_ms();
    // The root does the bookkeeping and emits nothing itself; the nodes below it read the budget.
    // Roots of different models share the one budget and its clock.
    if (!parent) {
        if (!stream_refilled_once) {
            stream_last_refill = now;
            stream_refilled_once = true;
        }
        // Each root call spends the rate, cut to a whole number. With a rate of 5, a budget of 12
        // goes to 7, 2 and -3 on the calls that follow a refill, and child nodes emit until it is
        // no longer above zero.
        stream_budget -= std::int32_t(stream_rate);
        // A clock that went back (a new manual clock) starts the refills from now.
        if (std::int32_t(now - stream_last_refill) < 0) stream_last_refill = now;
        if (float(now - stream_last_refill) > stream_period) {
            // The refill replaces the budget, whatever was left or overdrawn. At 250 ms since the
            // last one, a period of 100 and a rate of 5, it is 2.5 * 5 = 12.5, cut to 12.
            stream_budget = std::int32_t(float(now - stream_last_refill) / stream_period * stream_rate);
            stream_last_refill = now;
        }
        return 0;
    }
    // One burst per node and frame while the budget lasts; the burst does not spend it.
    if (stream_budget <= 0) return 0;
    const float a = box_max.Minus(box_min).Length();
    const float b = parent->box_max.Minus(parent->box_min).Length();
    const Vector own = world_corners[9];
    const Vector theirs = parent->world_corners[9];
    // The burst sits between this part and its parent, divided by their box diagonals: with a = 1
    // and b = 3 it lies a quarter of the way to the parent. Two empty boxes would divide by zero,
    // so the node's own point is used.
    const Vector at = a + b > 0.0f ? own.Plus(theirs.Minus(own).Times(a / (a + b))) : own;
    SparksSettings s;
    s.stretch = false;
    s.speed = stream_speed;
    s.use_direction = false;
    s.direction = Vector(0.0f, 0.05f, 0.0f);
    s.always_alive = false;
    s.size = stream_size;
    s.variation = stream_variation;
    s.gravity = -stream_gravity;
    effect_list.Add(ORVAX_CHECK_ALLOC(
        new (std::nothrow) SparksEffect(int(stream_rate), at, &s, 0, stream_texture.c_str(), 1)));
    return 0;
}

// A node holds at most one attached effect, and the Attach methods call this first to make room.
// Calling it with nothing attached is harmless.
int ModelNode::DropAttachedEffect()
{
    if (attached_particle_effect) {
        effect_list.Remove(attached_particle_effect);
        attached_particle_effect = nullptr;
    }
    return 0;
}

void ModelNode::AttachSparks(const Vector& position, const Vector& direction, const char* texture, bool bind,
                             int count, float speed, float size, float variation, bool colourify, float decay_speed)
{
    DropAttachedEffect();
    SparksSettings s;
    s.stretch = false;
    s.speed = speed;
    s.size = size;
    s.variation = variation;
    s.colorify = colourify;
    s.decay_speed = decay_speed;
    s.use_direction = true;
    s.direction = normalised(direction);
    s.always_alive = true;
    s.gravity = 0.0f;
    auto* effect = ORVAX_CHECK_ALLOC(new (std::nothrow) SparksEffect(count, position, &s, 0, texture, 1));
    effect_list.Add(effect);
    // Unbound, the effect gets no parent transform from this node, but the node still tracks it
    // for DropAttachedEffect.
    if (bind) effect->transform.SetParentNode(this);
    attached_particle_effect = effect;
    effect->SetHolder(attached_particle_effect);
}

void ModelNode::AttachSmoke(const SmokeAttachment& p)
{
    DropAttachedEffect();
    SmokeSettings s;
    s.wind_distortion = p.wind_distortion;
    s.init_energy_max = p.init_energy_max;
    s.init_energy_min = p.init_energy_min;
    s.init_size_max = p.init_size_max;
    s.init_size_min = p.init_size_min;
    s.energy_speed = p.energy_speed;
    s.scale_speed = p.scale_speed;
    // The direction is normalised first, so its length has no influence and wind_strength alone
    // sets the size of the wind vector.
    s.wind_direction = normalised(p.direction).Times(p.wind_strength);
    s.always_alive = true;
    auto* effect = ORVAX_CHECK_ALLOC(new (std::nothrow) SmokeEffect(p.count, p.position, &s, 0, p.texture, 2));
    effect_list.Add(effect);
    if (p.bind) effect->transform.SetParentNode(this);
    attached_particle_effect = effect;
    effect->SetHolder(attached_particle_effect);
}

void ModelNode::AttachLaser(const LaserAttachment& p)
{
    DropAttachedEffect();
    LaserSettings s;
    // length is the real distance to the end point: from the origin along (0, 0, 2) with a length
    // of 50 the beam ends at (0, 0, 50).
    s.end_point = p.position.Plus(normalised(p.direction).Times(p.length));
    s.scroll_speed = p.scroll_speed;
    s.thickness = p.thickness;
    s.tiling = p.tiling;
    // The beam starts at full alpha and ends at 0, with both alpha speeds at zero.
    s.start_alpha = 255.0f;
    s.end_alpha = 0.0f;
    s.start_alpha_speed = 0.0f;
    s.end_alpha_speed = 0.0f;
    // A flare that is switched off or has no texture name is passed on as an empty name.
    s.flare_texture = p.flare_on && p.flare_texture ? p.flare_texture : "";
    s.fade_flare = p.fade_flare;
    auto* effect = ORVAX_CHECK_ALLOC(new (std::nothrow) LaserEffect(p.position, &s, 0, p.texture, 8));
    effect_list.Add(effect);
    // Unlike sparks and smoke, the laser has no bind choice and is tied to the node in each case.
    effect->transform.SetParentNode(this);
    attached_particle_effect = effect;
    effect->SetHolder(attached_particle_effect);
}
