// What a node's tags show: picture quads and their frames, explosion points in their break-up window,
// lamps blinking on the millisecond clock, contrail emitters and spot light flares.
#include "gfx/texture_files.h"
#include "model_fixture.h"

#include "core/frame_state.h"
#include "effects/effect_definitions.h"
#include "effects/effect_list.h"
#include "effects/explosion_emitter.h"
#include "effects/special_fx_manager.h"
#include "effects/particle_effects.h"
#include "gfx/null_message_sink.h"
#include "models/mesh.h"
#include "models/tag_effects.h"
#include "platform/clock.h"
#include "tools/content/write_avi.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

// Filled by keep_message, which as a plain function has no fixture object to write to; SetUp
// empties it, so a test counts just its own messages.
std::vector<std::string> messages;
void keep_message(const char* text)
{
    messages.emplace_back(text);
}

// A test writes its pictures, calls start() to hang one tag on a fresh node, then sets tick_count,
// the manual clock or the node's break-up clock and calls frame(). SpawnEffect does the work under
// test; the result is read from the queued quads and from the fields of the tag itself.
class TagEffects : public TextureFilesTest {
  protected:
    void SetUp() override
    {
        TextureFilesTest::SetUp();
        platform_clock_set_manual(0);
        saved_tick = tick_count;
        // The baseline for the leak check in TearDown; the tests also compare against it instead
        // of against zero, as the effect list is shared by the whole process.
        live = effect_list.Count();
        messages.clear();
        NullMessageSink::observer = keep_message;
    }
    void TearDown() override
    {
        // The node has to go before the count below, because its tags still hold their effects
        // until then.
        node.reset();
        free_tag_picture_tables();
        NullMessageSink::observer = nullptr;
        tick_count = saved_tick;
        platform_clock_set_real();
        EXPECT_EQ(effect_list.Count(), live) << "the tags' effects went with them";
        TextureFilesTest::TearDown();
    }
    // The device with an identity camera, and a node without a mesh of its own carrying `tag_text` with
    // the corners (-1, -1), (1, -1), (1, 1), (-1, 1) at z = 5.
    ModelNodeTag& start(const char* tag_text)
    {
        // The device is opened once per test, so a second start() in a loop or block replaces the
        // node but keeps the device.
        if (!device) open();
        device->LoadIdentityWVM();
        device->LoadIdentityMWM();
        // Destroys the node of an earlier start() together with its tags, so a tag reference from
        // that call must not be used afterwards.
        node = std::make_unique<ModelNode>();
        ModelNodeTag t;
        t.Parse(tag_text);
        const Vector corners[4] = {{-1, -1, 5}, {1, -1, 5}, {1, 1, 5}, {-1, 1, 5}};
        std::copy(corners, corners + 4, t.vectors);
        t.vector_count = 4;
        // The caller gets the node's own tag, not the local one, so changes made through the
        // reference count for the next frame().
        return *node->AddTag(t);
    }
    // One frame of the node's effects: the quads it queued.
    std::vector<QueuedQuad> frame()
    {
        // Emptied first so that the result holds the quads of this frame alone; the copy returned
        // below is not touched by later frames.
        device->queued_quads.clear();
        node->SpawnEffect(true);
        return device->queued_quads;
    }
    std::unique_ptr<ModelNode> node;
    int saved_tick = 0;
    std::size_t live = 0;
};

} // namespace

TEST_F(TagEffects, AnAnimatedPictureCyclesItsGridCellsWithTheTick)
{
    picture("four/boom.tga", 16, 16);
    ModelNodeTag& t = start("ANIMATE-BOOM");
    std::vector<int> frames;
    // 32 ticks cover two rounds of 15 frames and the start of a third. The values checked after
    // the loop fit such a round: tick 15 is back at frame 0 and tick 29 = 15 + 14 shows frame 14.
    for (int tick = 0; tick < 32; ++tick) {
        tick_count = tick;
        const std::vector<QueuedQuad> q = frame();
        ASSERT_EQ(q.size(), 1u);
        frames.push_back(t.anim_frame);
        // The picture is a 4 by 4 grid read row by row. Frame 6 lies in column 6 % 4 = 2 and row 6
        // / 4 = 1, so a = 0.5 and b = 0.25. Multiples of a quarter are exact in a float, which is
        // why the comparison below needs no tolerance.
        const float a = float(t.anim_frame % 4) * 0.25f, b = float(t.anim_frame / 4) * 0.25f;
        const float uv[8] = {a, b, a + 0.25f, b, a + 0.25f, b + 0.25f, a, b + 0.25f};
        EXPECT_TRUE(std::equal(uv, uv + 8, q[0].uv)) << tick;
        EXPECT_TRUE(q[0].alpha_blend);
        EXPECT_FALSE(q[0].depth_write);
    }
    EXPECT_EQ(t.source_state, 0);
    EXPECT_EQ(*std::max_element(frames.begin(), frames.end()), 14) << "frame 15 is never shown";
    EXPECT_EQ(frames[15], 0);
    EXPECT_EQ(frames[29], 14);
}

TEST_F(TagEffects, PicturesComeFromATgaThenASeriesThenAVideoOrNothingAtAll)
{
    // Writes blink00.tga to blink02.tga. There is no plain blink.tga, so the search has to fall
    // through to the numbered series.
    for (int i = 0; i < 3; ++i) picture("four/blink0" + std::to_string(i) + ".tga", 4, 4);
    AviWriteOptions o;
    o.width = o.height = 8;
    dir.write("gfx/avi/movie.avi",
              [&] {
                  // A video of one frame; the vector holds 8 * 8 = 64 pixels to match the width
                  // and height set above.
                  const auto bytes = write_avi(o, {std::vector<std::uint32_t>(64, 0xff00ff00u)});
                  return std::string(bytes.begin(), bytes.end());
              }());
    struct Case {
        const char* tag;
        int source;
    };
    // A positive source_state means that a picture was found, 2 for the numbered series and 1 for
    // the video. With -2 nothing was found and no quad is queued.
    for (const Case& c : {Case{"SINGLEFRAME-BLINK", 2}, Case{"SINGLEFRAME-MOVIE", 1}, Case{"SINGLEFRAME-NOWHERE", -2}}) {
        ModelNodeTag& t = start(c.tag);
        const std::vector<QueuedQuad> q = frame();
        EXPECT_EQ(t.source_state, c.source) << c.tag;
        EXPECT_EQ(q.size(), c.source > 0 ? 1u : 0u) << c.tag;
        if (c.source > 0) {
            EXPECT_EQ(q[0].uv[4], 1.0f) << "the whole picture";
        }
        if (c.source == 1) {
            EXPECT_GE(t.avi_texture, 0);
        }
    }
    // The missing picture was reported once and is never looked for again.
    frame();
    frame();
    // The node of the last case is still in place, so the missing picture was asked for in three
    // frames: one in the loop and two here. A single message shows that the failed search is
    // remembered.
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                            [](const std::string& m) { return m.rfind("Can't open file", 0) == 0; }),
              1);
}

TEST_F(TagEffects, ExplosionPointsLiveInTheirBreakupWindow)
{
    std::vector<int> live_seconds;
    for (int s = 0; s <= 19; ++s) {
        // A fresh tag for each second, so that an emitter made in an earlier second cannot make a
        // later one look live.
        ModelNodeTag& t = start("ANIMATE-FIRE,1,2,0,15");
        t.anim_last = 15;
        t.anim_first = 0;
        node->breakup_base = 1000;
        // The last millisecond of second s, which pins down that elapsed time is cut to whole
        // seconds. For s = 1 the clock is 1999 ms past the base: rounding would give 2 and open
        // the window a second early.
        node->breakup_clock = 1000 + s * 1000 + 999;
        frame();
        if (t.emitter) live_seconds.push_back(s);
    }
    EXPECT_EQ(live_seconds.front(), 2);
    EXPECT_EQ(live_seconds.back(), 17);
    // The window runs from the 2 in the tag text to 2 + 15 = 17, both included. Sixteen entries
    // between these ends leave no room for a gap.
    EXPECT_EQ(live_seconds.size(), 16u);
}

TEST_F(TagEffects, ExplosionParticlesByKindAndNoPictureOnTheirFirstFrame)
{
    struct Case {
        int size;
        const char* texture;
        int kind;
        bool picture_step;
    };
    // The effect reads its section [owner.Kind.instance], owner and instance from the tag's texts.
    std::istringstream sections("[hull.ShockWave.small]\nTexture=wave.tga\n[hull.ShockWave3D.small]\nTexture=wave3d.tga\n"
                                "[hull.Smoke.small]\nTexture=smoke.tga\n[hull.Sparks.small]\nTexture=sparks.tga\n");
    EffectDefinitionStore::Load(sections);
    for (const Case& c : {Case{2, "wave.tga", 7, true}, Case{3, "wave3d.tga", 11, true},
                          Case{4, "smoke.tga", 2, false}, Case{5, "sparks.tga", 1, false}}) {
        ModelNodeTag& t = start("ANIMATE-FIRE,1,0,0,15");
        // Replaces the 1 parsed from the tag text. The size picks the kind of effect and with it
        // the section that is read: 2 ShockWave, 3 ShockWave3D, 4 Smoke, 5 Sparks.
        t.size = float(c.size);
        std::snprintf(t.text, sizeof t.text, "%s", "small");
        std::snprintf(t.text2, sizeof t.text2, "%s", "hull");
        node->box_max = Vector(4, 2, 0);
        node->breakup_clock = 500;
        frame();
        ASSERT_NE(t.effect, nullptr) << c.size;
        EXPECT_EQ(t.effect->texture_name, c.texture);
        EXPECT_EQ(t.effect->kind, c.kind);
        EXPECT_EQ(t.effect->transform.parent_node, node.get());
        ASSERT_NE(t.emitter, nullptr);
        // The two shock waves are captured in the very frame that makes them, while smoke and
        // sparks are not captured until the second frame.
        EXPECT_EQ(t.emitter->captured_ever, c.picture_step) << c.size;
        frame();
        EXPECT_TRUE(t.emitter->captured_ever) << "shown from the next frame on";
        // The effect of the previous case went with its node in start(), so one more than the
        // baseline is right in every round.
        EXPECT_EQ(effect_list.Count(), live + 1) << "one effect per break-up";
        // The emitter is done: it is retired and the tag is finished.
        ExplosionEmitter* e = t.emitter;
        // Stands in for an emitter whose particles have all died, without having to run it that
        // long.
        e->live_count = 0;
        frame();
        // Exactly one entry is expected in each round, so an emitter retired in an earlier round
        // must have left the list by now.
        EXPECT_EQ(SpecialFxManager::Instance()->finished_emitters, std::vector<ExplosionEmitter*>{e});
        EXPECT_TRUE(t.finished);
    }
    // The definitions are static and would otherwise still be loaded for the tests that follow.
    EffectDefinitionStore::Reset();
}

TEST_F(TagEffects, LampsBlinkOnTheClockFromZero)
{
    picture("four/lamp.tga", 4, 4);
    struct Case {
        const char* tag;
        std::uint32_t first_seen;
        // Pairs of a clock time in milliseconds and whether the lamp is lit then, in rising order
        // as the clock is set to them in turn.
        std::vector<std::pair<std::uint32_t, bool>> lit;
    };
    for (const Case& c : {
             // Lit 0.5 s, dark 1.5 s.
             Case{"/STROBE:LAMP.TGA,1.5,0.5", 0, {{0, true}, {499, true}, {500, false}, {1999, false}, {2000, true}, {6400, true}, {6500, false}}},
             // First seen after a long time: it catches up at once.
             Case{"/STROBE:LAMP.TGA,1.5,0.5", 2000000001u, {{2000000001u, true}, {2000000500u, false}}},
             // Without a dark time it never blinks; negative times count as 0.
             Case{"/STROBE:LAMP.TGA,0,0.5", 0, {{0, true}, {700, true}, {5000, true}}},
             Case{"/STROBE:LAMP.TGA,-1.5,0.5", 0, {{0, true}, {700, true}}},
             Case{"/FLARE:LAMP.TGA,-1,-2,2", 0, {{0, true}, {4000, true}}},
         }) {
        platform_clock_set_manual(c.first_seen);
        start(c.tag);
        for (const auto& [at, lit] : c.lit) {
            platform_clock_set_manual(at);
            const std::vector<QueuedQuad> q = frame();
            // A dark lamp queues no quad at all, rather than a transparent one.
            EXPECT_EQ(q.size(), lit ? 1u : 0u) << c.tag << " at " << at;
            if (!q.empty()) {
                EXPECT_TRUE(q[0].depth_write) << "lamps write depth";
                EXPECT_TRUE(q[0].alpha_blend);
            }
        }
    }
}

TEST_F(TagEffects, QuadCornersByShape)
{
    picture("four/pic.tga", 4, 4);
    picture("four/lamp.tga", 4, 4);
    auto near = [](const Vector& a, const Vector& b) {
        return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f;
    };
    // Facing the camera (identity view): corner 0's distance from the middle over 1.14142.
    {
        start("SINGLEFRAME-PIC");
        const auto q = frame();
        ASSERT_EQ(q.size(), 1u);
        // Corner 0 is 1.41421 from the middle (0, 0, 5), so h is about 1.239 and the picture comes
        // out larger than the stored square with its half side of 1. The corner order also turns
        // round: corner 0 is now at the positive end.
        const float h = std::sqrt(2.0f) / 1.14142f;
        EXPECT_TRUE(near(q[0].corners[0], Vector(h, h, 5)));
        EXPECT_TRUE(near(q[0].corners[2], Vector(-h, -h, 5)));
    }
    // A flare: its size is the half size, around corner 0.
    {
        start("/FLARE:LAMP.TGA,0,1,3");
        const auto q = frame();
        ASSERT_EQ(q.size(), 1u);
        // Corner 0 is (-1, -1, 5) and the size is 3, so x runs from -1 - 3 = -4 to -1 + 3 = 2. The
        // dark time of 0 in the tag keeps the flare lit.
        EXPECT_TRUE(near(q[0].corners[0], Vector(2, 2, 5)));
        EXPECT_TRUE(near(q[0].corners[1], Vector(-4, 2, 5)));
    }
    // '#': the corners as stored, from corner 2 on.
    {
        start("#SINGLEFRAME-PIC");
        const auto q = frame();
        ASSERT_EQ(q.size(), 1u);
        // The quad takes the stored corners in the order 2, 3, 0, 1, so its last corner is stored
        // corner 1.
        EXPECT_TRUE(near(q[0].corners[0], Vector(1, 1, 5)));
        EXPECT_TRUE(near(q[0].corners[3], Vector(1, -1, 5)));
        EXPECT_FALSE(q[0].depth_write);
        EXPECT_TRUE(q[0].alpha_blend);
    }
    // '$': opaque, writes depth and is not blended.
    {
        start("$SINGLEFRAME-PIC");
        const auto q = frame();
        ASSERT_EQ(q.size(), 1u);
        EXPECT_TRUE(q[0].depth_write);
        EXPECT_FALSE(q[0].alpha_blend);
    }
    // '_': a billboard turning about the quad's normal towards the camera. A quad lying in the plane
    // y = 0 before the camera stands up facing it.
    {
        ModelNodeTag& t = start("_SINGLEFRAME-PIC");
        const Vector flat[4] = {{-1, 0, 5}, {1, 0, 5}, {1, 0, 7}, {-1, 0, 7}};
        std::copy(flat, flat + 4, t.vectors);
        const auto q = frame();
        ASSERT_EQ(q.size(), 1u);
        // The middle (0, 0, 6) stays put and the depth of 2 along z becomes a height of 2 along y.
        // The half size stays 1 here, without the enlargement of the plain billboard.
        EXPECT_TRUE(near(q[0].corners[0], Vector(1, 1, 6)));
        EXPECT_TRUE(near(q[0].corners[1], Vector(-1, 1, 6)));
        EXPECT_TRUE(near(q[0].corners[2], Vector(-1, -1, 6)));
    }
}

TEST_F(TagEffects, SpotlightFlaresFollowTheTagEffectsSwitch)
{
    ModelNodeTag& t = start("/SPOTLIGHT:30,7");
    // Has to be set before the first frame, since the light is made there and takes its colour
    // from the tag.
    t.value = 0xFF112233u;
    frame();
    auto* light = dynamic_cast<LightEffect*>(t.effect);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->texture_name, "flare3.bmp");
    EXPECT_EQ(light->settings.light_colour, 0xFF112233u);
    EXPECT_FLOAT_EQ(light->settings.light_range, 7.0f);
    // The stored corners run from x = -1 to x = 1. The difference of 2 arrives as it is, so the
    // direction is not scaled to length 1.
    EXPECT_FLOAT_EQ(light->settings.light_direction.x, 2.0f);
    frame();
    EXPECT_EQ(t.effect, light) << "made once";
    // Switching off removes the effect itself, so `light` must not be used from the next frame on.
    node->tag_effects_on = 0;
    frame();
    EXPECT_EQ(t.effect, nullptr);
    EXPECT_EQ(effect_list.Count(), live);
    node->tag_effects_on = 1;
    frame();
    // Compares with null and not with the old pointer, because the new light may be given the same
    // address.
    EXPECT_NE(t.effect, nullptr);
}

TEST_F(TagEffects, ContrailEmittersAreQueuedPerViewportAndRetiredWhenDead)
{
    ModelNodeTag& t = start("/CONTRAIL:SMOKE.TGA");
    frame(); // nothing without an emitter
    auto* e = new ExplosionEmitter(1);
    t.emitter = e;
    // The test links emitter and tag by hand, in both directions, as the contrail tag makes no
    // emitter of its own in the first frame.
    e->owner_tag = &t;
    device->viewports[0].effects.clear();
    frame();
    ASSERT_EQ(device->viewports[0].effects.size(), 1u);
    EXPECT_EQ(device->viewports[0].effects[0].emitter, e);
    // A reference, so that the check after the last frame sees the list as it is then.
    const auto& finished = SpecialFxManager::Instance()->finished_emitters;
    EXPECT_TRUE(finished.empty());
    e->live_count = 0;
    frame();
    EXPECT_EQ(finished, std::vector<ExplosionEmitter*>{e});
    EXPECT_TRUE(t.finished);
    // The queue entry points to the emitter, so it is dropped before TearDown destroys the node.
    device->viewports[0].effects.clear();
}
