// Timed effects over whole models on the recording device with the manual clock: the alpha ramp the
// root writes frame by frame, how each mode starts, runs and ends, the stencil pass, the height
// coordinates and the hyperjump flare.
#include "gfx/texture_files.h"
#include "model_fixture.h"

#include "effects/effect_list.h"
#include "effects/particle_effects.h"
#include "gfx/shader_manager.h"
#include "models/mesh.h"
#include "models/timed_effects.h"
#include "platform/clock.h"
#include "platform/image/pixel_format.h"

#include <algorithm>

namespace {

// Two nodes with one mesh each. Tests that expect two names, two stencil values or two flares rely
// on this count.
ModelSource hull_with_part()
{
    ModelSource s;
    s.root = placed_box_node("hull", 0, 0, 0, 1.0f);
    s.root.children.push_back(placed_box_node("part", 0, 0, 2));
    return s;
}

std::vector<std::string> meshes_drawn;
void record_draw(const MeshDrawTrace& t)
{
    // A mesh can be drawn in several passes and materials. Keeping material 0 and leaving out the
    // specular passes gives one entry per mesh drawn.
    if (t.material == 0 && t.role != MeshRole::SpecularAdd && t.role != MeshRole::SpecularAddSpec)
        meshes_drawn.push_back(t.mesh->name);
}

// A test sets an effect on the root, calls draw() to start its clock and step() to move on, then
// reads the phase, the ramp texture, the draw trace or the device log. The manual clock makes the
// elapsed time exact.
class TimedEffects : public TextureFilesTest {
  protected:
    void SetUp() override
    {
        TextureFilesTest::SetUp();
        // Starts away from zero, so an effect that measured from zero instead of from its own
        // start would be over at once.
        platform_clock_set_manual(100000);
        live = effect_list.Count();
        mesh_draw_trace = record_draw;
        GfxDevice& d = open();
        Viewport v;
        v.width = 640, v.height = 480, v.field_of_view = 60.0f, v.near_distance = 0.1f, v.far_distance = 1000.0f;
        d.SetViewport(0, v);
        d.SelectViewport(0);
        // The model goes through the file writer and reader, so the tests run on a tree as loaded
        // from a model file.
        root = read_model(model_file_write(hull_with_part()));
        ASSERT_NE(root->GetMesh(), nullptr);
    }
    void TearDown() override
    {
        // The root goes first: it may still point to a spiral that the loop below removes. The
        // loop stops at the baseline and leaves effects from before the test alone.
        root.reset();
        // The spirals the transporter modes left running.
        while (effect_list.Count() > live) effect_list.Remove(effect_list.Effects().back());
        mesh_draw_trace = nullptr;
        platform_clock_set_real();
        *ShaderManager::Instance() = ShaderManager();
        // With the root gone, nothing may keep a mesh in the cache.
        EXPECT_TRUE(mesh_cache.empty());
        TextureFilesTest::TearDown();
    }
    void draw()
    {
        meshes_drawn.clear();
        device->LoadIdentityWVM();
        Matrix place;
        place.SetTranslation(Vector(0, 0, 20));
        device->SetMWM(place);
        root->Draw(true, true, 0.0f, 1);
    }
    void step(std::uint32_t ms)
    {
        // The clock moves before the draw, as the effect is advanced by drawing; time that passes
        // without a draw changes nothing in the ramp.
        platform_clock_advance(ms);
        draw();
    }
    // The 256 alphas of the tree's ramp.
    std::vector<int> ramp()
    {
        std::vector<int> out;
        // Alpha is the top byte of a 32-bit pixel: 0x7F000000 >> 24 = 127.
        for (std::uint32_t p : pixels(root->GetAlphaRampTexture())) out.push_back(int(p >> 24));
        return out;
    }
    ModelNode* part() { return root->FindNodeByMeshName("part"); }

    std::unique_ptr<ModelNode> root;
    std::size_t live = 0;
};

} // namespace

TEST_F(TimedEffects, CloakWritesTheFallingRampAndEndsHiddenWithTheArcOff)
{
    root->SetTimedEffect(2, 100.0f, 100, "particle_silver.tga", 0, 0, 0);
    root->SetTimedEffectDuration(3.0f);
    draw();
    // Bit 16 is set while the effect runs and the low bits tell how: 17 = 16 + 1 here, 18 = 16 + 2
    // for the decloak. At the end 1 remains for a hidden model and 0 for a visible one.
    EXPECT_EQ(root->timed_phase, 17);
    EXPECT_TRUE(root->bolt_arc_on && part()->bolt_arc_on) << "the arc runs over the whole tree";
    EXPECT_EQ(alpha_ramp_level, 255);
    EXPECT_TRUE(meshes_drawn.empty()) << "the cloaked path draws the meshes";

    step(1500);
    // Half of the 3 seconds have passed since the first draw: 255 * 0.5 = 127.5, cut to 127.
    EXPECT_EQ(alpha_ramp_level, 127);
    const std::vector<int> a = ramp();
    ASSERT_EQ(a.size(), 256u);
    for (int i = 0; i < 256; ++i) {
        // Below the level the ramp is opaque, above it clear, with a slope of ten texels between,
        // since 10 * 25.5 = 255. Texel 118 gives (127 - 118) * 25.5 = 229.5, cut to 229.
        const int want = i <= 117 ? 255 : i <= 127 ? int((127 - i) * 25.5f) : 0;
        ASSERT_EQ(a[std::size_t(i)], want) << "texel " << i;
    }
    EXPECT_EQ(a[118], 229);
    EXPECT_NEAR(root->GetTimedEffectProgress(), 0.5f, 1e-3f);

    // Past the end the arc goes off and the ramp is left as it was.
    WriteUniformAlpha(root->GetAlphaRampTexture(), 0.5f);
    // 1500 + 1501 = 3001 ms, just past the end.
    step(1501);
    EXPECT_EQ(root->timed_phase, 1);
    EXPECT_EQ(root->timed_mode, 2) << "a cloaked model stays cloaked";
    EXPECT_FALSE(root->bolt_arc_on || part()->bolt_arc_on);
    EXPECT_EQ(ramp()[0], 127) << "not rewritten once over";
    EXPECT_GE(root->GetTimedEffectProgress(), 1.0f);
}

TEST_F(TimedEffects, DecloakRunsTheInvertedRampAndReturnsToModeZero)
{
    root->SetTimedEffect(3, 100.0f, 100, "particle_silver.tga", 0, 0, 0);
    root->SetTimedEffectDuration(1.5f);
    draw();
    EXPECT_EQ(root->timed_phase, 18);
    step(750);
    EXPECT_EQ(alpha_ramp_level, 127);
    const std::vector<int> a = ramp();
    EXPECT_EQ(a[0], 0);
    EXPECT_EQ(a[118], 25) << "255 - 229.5, truncated";
    EXPECT_EQ(a[200], 255) << "the highest parts show first";
    step(751);
    EXPECT_EQ(root->timed_mode, 0);
    EXPECT_EQ(root->timed_phase, 0);
    EXPECT_EQ(part()->timed_mode, 0);
    // Going back to mode 0 keeps the texture name and the flags; just the mode and the phase are
    // cleared.
    EXPECT_EQ(root->timed_texture, "particle_silver.tga");
    EXPECT_EQ(root->timed_flags, 2) << "reverse on";
    EXPECT_FALSE(root->bolt_arc_on);
}

TEST_F(TimedEffects, TransporterBeamsAndDissolveStartAtTheFirstDraw)
{
    for (int mode : {4, 5, 6}) {
        root->SetTimedEffect(mode, 100.0f, 100, "particle_fire1.tga", mode == 4, 1, 0);
        root->SetTimedEffectDuration(2.0f);
        // Setting the effect does not start its clock, the first draw does. Time spent between the
        // two is not counted.
        EXPECT_EQ(root->GetTimedEffectProgress(), 0.0f) << "mode " << mode;
        draw();
        EXPECT_EQ(root->timed_phase & 16, 16) << "mode " << mode;
        step(1000);
        EXPECT_NEAR(root->GetTimedEffectProgress(), 0.5f, 1e-3f);
        // These modes fade the whole model evenly, so one texel stands for all: 0.5 * 255 = 127.5,
        // cut to 127.
        EXPECT_EQ(ramp()[10], 127) << "uniform alpha at half time, mode " << mode;
        // Runs past the end so that the next mode starts from a finished effect.
        step(1001);
    }
}

TEST_F(TimedEffects, BeamInEndsVisibleAndBeamOutEndsHidden)
{
    // Each beam runs its spiral on the root from the first draw and lets it run out at the end.
    root->SetTimedEffect(4, 100.0f, 100, "particle_fire1.tga", 1, 1, 0);
    root->SetTimedEffectDuration(1.0f);
    draw();
    // The child is drawn before its parent.
    EXPECT_EQ(meshes_drawn, (std::vector<std::string>{"part", "hull"}));
    // The pointer is kept because the root drops its own at the end. The spiral lives on in the
    // effect list, so it can still be read after that.
    SpiralEffect* beam_in = root->spiral_effect;
    ASSERT_NE(beam_in, nullptr);
    EXPECT_TRUE(effect_list.Contains(beam_in));
    EXPECT_EQ(beam_in->settings.continuous, 1u);
    EXPECT_EQ(beam_in->transform.parent_node, root.get());
    EXPECT_EQ(part()->spiral_effect, nullptr) << "the root alone steps the effect";
    step(1001);
    EXPECT_EQ(root->timed_mode, 0);
    EXPECT_EQ(root->timed_phase, 0);
    EXPECT_EQ(root->spiral_effect, nullptr);
    EXPECT_EQ(beam_in->settings.continuous, 0u) << "left to run out";

    // No new duration is set: the 1 second from the beam-in still holds, so the step of 500 ms is
    // half way and 501 more end it.
    root->SetTimedEffect(5, 100.0f, 100, "particle_fire1.tga", 0, 1, 0);
    draw();
    SpiralEffect* beam_out = root->spiral_effect;
    ASSERT_NE(beam_out, nullptr);
    EXPECT_NE(beam_out, beam_in);
    step(500);
    EXPECT_EQ(meshes_drawn, (std::vector<std::string>{"part", "hull"})) << "every node follows the root's clock";
    EXPECT_EQ(ramp()[0], 127);
    EXPECT_EQ(root->spiral_effect, beam_out) << "one spiral for the whole beam";
    step(501);
    EXPECT_EQ(root->timed_phase, 1);
    EXPECT_TRUE(meshes_drawn.empty()) << "beamed out";
    EXPECT_EQ(root->spiral_effect, nullptr);
    EXPECT_EQ(beam_out->settings.continuous, 0u);
    step(5000);
    EXPECT_TRUE(meshes_drawn.empty());
    // Both spirals are still in the list, beam_in and beam_out, as neither was removed when its
    // beam ended.
    EXPECT_EQ(effect_list.Count(), live + 2) << "no spiral started after the end";
}

TEST_F(TimedEffects, AnEffectWithoutDurationIsOverAtOnce)
{
    for (int mode : {2, 3, 4, 5}) {
        root->SetTimedEffect(mode, 100.0f, 100, "particle_silver.tga", 0, 0, 0);
        root->SetTimedEffectDuration(0.0f);
        draw();
        // A zero duration counts as complete and is not divided by.
        EXPECT_EQ(root->GetTimedEffectProgress(), 1.0f) << "mode " << mode;
        EXPECT_FALSE(root->bolt_arc_on) << "mode " << mode;
        EXPECT_EQ(root->timed_phase & 16, 0) << "mode " << mode;
        // The modes that end visible fall back to mode 0.
        if (mode == 3 || mode == 4) {
            EXPECT_EQ(root->timed_mode, 0) << "mode " << mode;
        }
        if (mode == 2) {
            // Mode 2 comes first in the loop, so this is not left over from another mode: the
            // first draw writes the final, clear ramp even though the effect never ran.
            EXPECT_EQ(ramp()[0], 0);
        }
    }
    root->SetTimedEffect(1, 100.0f, 100, "particle_silver.tga", 0, 0, 0);
    root->SetTimedEffectDuration(-1.0f);
    draw();
    EXPECT_EQ(alpha_ramp_level, 0);
}

TEST_F(TimedEffects, HeightCoordinatesSpanTheRootBoxOnce)
{
    // The heights are scaled by the root's box, so it has to be filled before the first draw.
    root->ComputeBounds(root->box_min, root->box_max);
    root->SetTimedEffect(2, 100.0f, 100, "particle_silver.tga", 0, 0, 0);
    draw();
    Mesh* hull = root->GetMesh();
    // Started the wrong way round so that the first vertex replaces both.
    float lo = 1.0f, hi = 0.0f;
    for (const MeshVertex& v : hull->vertices) {
        lo = std::min(lo, v.detail_uv[0]);
        hi = std::max(hi, v.detail_uv[0]);
        EXPECT_EQ(v.detail_uv[1], 0.5f);
    }
    EXPECT_GE(lo, 0.01f - 1e-5f);
    EXPECT_LE(hi, 0.99f + 1e-5f);
    // One of two bits is set once the coordinates are made, and it tells which axis they came
    // from.
    EXPECT_EQ(root->draw_flags & 0x3000u, 0x1000u);

    // A tree flat along the axis has one height: the middle of the ramp.
    root->draw_flags = 0;
    root->box_min.z = root->box_max.z = 3.0f;
    draw();
    for (const MeshVertex& v : hull->vertices) EXPECT_FLOAT_EQ(v.detail_uv[0], 0.5f);

    // Mode 1 with the height from y takes the other bit, clearing the first.
    root->SetTimedEffect(1, 100.0f, 100, "particle_silver.tga", 0, 1, 0);
    draw();
    EXPECT_EQ(root->draw_flags & 0x3000u, 0x2000u);
}

TEST_F(TimedEffects, TheStencilSerialSkipsZero)
{
    root->SetTimedEffect(4, 100.0f, 100, "particle_fire1.tga", 1, 1, 0);
    root->SetTimedEffectDuration(10.0f);
    // The two nodes take the next two numbers. From 254 that is 255 and then, passing over 0, 1.
    stencil_serial = 254;
    rec().ClearLog();
    draw();
    // In Direct3D, state 57 is the stencil reference value and state 56 the stencil comparison,
    // where 3 is EQUAL.
    EXPECT_EQ(rec().LogLines("SetRenderState(57,"),
              (std::vector<std::string>{"SetRenderState(57, 255)", "SetRenderState(57, 1)"}));
    EXPECT_FALSE(rec().LogLines("SetRenderState(56, 3)").empty()) << "left at EQUAL for the mesh draw";
}

TEST_F(TimedEffects, TheHyperjumpFlareShowsOnlyAtLowLevels)
{
    // Level = 255 - elapsed seconds with a 255-second jump.
    root->SetTimedEffect(1, 100.0f, 100, "particle_silver.tga", 0, 0, 0);
    root->SetTimedEffectDuration(255.0f);
    draw();
    const struct {
        int level;
        bool flare;
    } cases[] = {{31, false}, {30, true}, {17, true}, {16, true}, {0, true}};
    // Half a second short of each whole level, so that the level truncates to it.
    int at_ms = 0;
    for (const auto& c : cases) {
        rec().ClearLog();
        // For level 30 this is 225 * 1000 - 500 = 224500 ms, so 255 - 224.5 = 30.5 is cut to 30.
        // Aiming at the whole second would leave the result to rounding.
        const int to_ms = (255 - c.level) * 1000 - 500;
        // step() takes the time since the last draw, so the time already passed is taken off.
        step(std::uint32_t(to_ms - at_ms));
        at_ms = to_ms;
        EXPECT_EQ(alpha_ramp_level, c.level);
        // Two nodes: one flare each.
        EXPECT_EQ(rec().LogLines("DrawIndexedPrimitiveUP").size(), c.flare ? 2u : 0u) << "level " << c.level;
    }
}

TEST_F(TimedEffects, ASixteenBitRampKeepsOnlyTheHighBytes)
{
    const int id = device->CreateTexture(256, 1, "ramp16", kFormatA1R5G5B5, 0);
    ASSERT_GE(id, 0);
    // A device may give another format than the one asked for, and the byte offsets below hold for
    // 16-bit texels alone.
    if (device->GetTextureFormat(id) != kFormatA1R5G5B5) GTEST_SKIP() << "no 16-bit textures on this device";
    auto high = [&](int i) {
        int format = 0, pitch = 0;
        auto* bits = static_cast<std::uint8_t*>(device->LockTexture(id, &format, &pitch));
        // Texels are two bytes wide with the low byte first, so the alpha bit is in the second
        // byte: texel 100 has it at offset 201.
        const int v = bits[i * 2 + 1];
        device->UnlockTexture(id);
        return v;
    };
    WriteAlphaRamp(id, 100, false);
    // Texel 100 is still full at level 100, and 101 is clear: a hard edge, without the ten-texel
    // slope of the 32-bit ramp.
    EXPECT_EQ(high(100), 0xFF);
    EXPECT_EQ(high(101), 0);
    WriteAlphaRamp(id, 100, true);
    EXPECT_EQ(high(100), 0);
    EXPECT_EQ(high(101), 0xFF);
    WriteUniformAlpha(id, 0.001f);
    // 0.001 * 255 = 0.255, cut to 0.
    EXPECT_EQ(high(0), 0) << "a truncates to 0";
}
