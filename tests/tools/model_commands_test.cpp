// dump-model, tag-text and normal-table over a built game directory.
#include "support/built_game.h"
#include "tools/common/tool_commands.h"

#include "support/run_command.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Gives the suite its name; game, the directory that the tests run in, comes from the base class.
class ModelCommands : public BuiltGameSuite {};

// A plain substring search: a part without a closing newline checks just the start or middle of a
// line and leaves the rest open.
bool has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

TEST_F(ModelCommands, DumpModelPrintsTheTreeAndItsTags)
{
    CommandResult r = run_tool(game->path(), "dump-model KSTRIDER.3D");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(has(r.out, "model \"KSTRIDER.3D\" name \"KSTRIDER\"")) << r.out;
    // The key is checked up to its opening bracket; what follows in it is left open.
    EXPECT_TRUE(has(r.out, "  node \"hull\" key \"KSTRIDER.3D:hull.(")) << r.out;
    EXPECT_TRUE(has(r.out, "      node \"gun1\"")) << r.out;
    EXPECT_TRUE(has(r.out, "tag 0: \"/TURRET:0,LASER\" kind 6")) << r.out;
    EXPECT_TRUE(has(r.out, "textures ks_hull.tga - ks_hull_s.tga - ks_windows.tga -")) << r.out;

    // Loading the model a second time must raise its reference count and share the mesh of each of
    // the three nodes.
    CommandResult twice = run_tool(game->path(), "dump-model RAPTOR.3D --twice");
    EXPECT_EQ(twice.status, 0);
    EXPECT_TRUE(has(twice.out, "references 2")) << twice.out;
    EXPECT_TRUE(has(twice.out, "shared meshes: 3 of 3 nodes")) << twice.out;

    // The commands in this suite keep two failures apart: 1 when a named thing does not exist, 2
    // when the arguments are wrong.
    EXPECT_EQ(run_tool(game->path(), "dump-model NOTHING.3D").status, 1);
    EXPECT_EQ(run_tool(game->path(), "dump-model").status, 2);
}

TEST_F(ModelCommands, TagTextAndNormalTable)
{
    CommandResult tag = run_tool(game->path(), "tag-text '/SPOTLIGHT:30,2.5,255,128,0,1'");
    EXPECT_EQ(tag.status, 0);
    EXPECT_TRUE(has(tag.out, "parse true kind 16")) << tag.out;
    // The colour 255,128,0 becomes the bytes FF 80 00, below a top byte of FF.
    EXPECT_TRUE(has(tag.out, "value 0xFFFF8000")) << tag.out;
    // Formatting the parsed tag must give back the text that went in.
    EXPECT_TRUE(has(tag.out, "format \"/SPOTLIGHT:30,2.5,255,128,0,1\"")) << tag.out;

    CommandResult rows = run_tool(game->path(), "normal-table 0 11 --nearest 0,1,0");
    EXPECT_EQ(rows.status, 0);
    // The nearest row is printed before the listed ones, although its option comes last on the
    // command line.
    EXPECT_EQ(rows.out, "nearest 11: 0.000000 1.000000 0.000000\n0: 0.000000 -1.000000 0.000000\n"
                        "11: 0.000000 1.000000 0.000000\n");
    // A row number of 812 is refused as a bad argument, with 2 and not 1.
    EXPECT_EQ(run_tool(game->path(), "normal-table 812").status, 2);
}

// Renders the same ship with and without a sky, because the sky changes both the vertex programs
// and the way the glow is drawn.
TEST_F(ModelCommands, RenderModelWritesThePictureAndTheRoles)
{
    CommandResult r = run_tool(game->path(), "render-model KSTRIDER.3D ship.png");
    ASSERT_EQ(r.status, 0);
    // Without a sky: the lit roles, and the glow of the hull's windows and the engine added at once.
    EXPECT_TRUE(has(r.out, "hull material 0 dlightSpec_2_0_hi.vsh glow at-once\n")) << r.out;
    EXPECT_TRUE(has(r.out, "engine material 0 dlight_2_0_hi.vsh glow at-once\n")) << r.out;
    EXPECT_TRUE(has(r.out, "antenna material 0 pos.vsh glow none\n")) << r.out;
    EXPECT_TRUE(has(r.out, "queues occluders 10 glow-materials 0 glow-callbacks 0 beam-nodes 0\n")) << r.out;
    // file_size throws when the file is missing, which gtest also reports as a failure. The lower
    // bound rules out an empty or nearly empty picture.
    EXPECT_TRUE(std::filesystem::file_size(game->path() / "ship.png") > 1000);

    CommandResult sky = run_tool(game->path(), "render-model KSTRIDER.3D sky.png --sky demosky --size 64x48");
    ASSERT_EQ(sky.status, 0);
    // With a sky the hull's glow is queued and no longer added at once, and the engine has none.
    // The glow-materials count, 0 without a sky, becomes 2.
    EXPECT_TRUE(has(sky.out, "hull material 0 envmapSpec_2_0_hi.vsh glow queued\n")) << sky.out;
    EXPECT_TRUE(has(sky.out, "engine material 0 envmap_2_0_hi.vsh glow none\n")) << sky.out;
    EXPECT_TRUE(has(sky.out, "glow-materials 2 ")) << sky.out;

    EXPECT_EQ(run_tool(game->path(), "render-model NOTHING.3D x.png").status, 1);
    EXPECT_EQ(run_tool(game->path(), "render-model KSTRIDER.3D").status, 2);
    EXPECT_EQ(run_tool(game->path(), "render-model KSTRIDER.3D x.png --eye 1,2,3").status, 2) << "--eye needs --at";
    // A size with a zero side is refused before the question of a picture arises.
    EXPECT_EQ(run_tool(game->path(), "render-model KSTRIDER.3D x.png --size 0x10").status, 2);
}

// Steps the walk by hand-checkable amounts, switches to the idle near the end, then renders one
// posed frame. The dump is read first because its frame ranges explain the numbers: walk covers 12
// to 27, the 28 being the first frame after it.
TEST_F(ModelCommands, PlayModelStepsASequenceAndRenderModelPosesIt)
{
    CommandResult dump = run_tool(game->path(), "dump-model MARINE.3D");
    EXPECT_TRUE(has(dump.out, "sequence 0 \"idle\" rate 10 frames 0..12\n")) << dump.out;
    EXPECT_TRUE(has(dump.out, "sequence 1 \"walk\" rate 15 frames 12..28 bone-matrices morph\n")) << dump.out;

    // 0.45 of a frame a step at 0.6 of rate 15: the walk's sixteen frames come round after 36 steps.
    CommandResult play = run_tool(game->path(), "play-model MARINE.3D walk 1 0.05 40 --switch idle@38");
    ASSERT_EQ(play.status, 0);
    EXPECT_TRUE(has(play.out, "step 0 sequence 1 requested_sequence 1 frame 12 next_frame 13 frame_fraction 0.0000 "
                              "rate_factor 0.60 blend_pending 0 blending 0 sequence_time 0.0588\n"))
        << play.out;
    // Three steps of 0.45 make 1.35 frames: one whole frame past 12 and 0.35 of the next.
    EXPECT_TRUE(has(play.out, "step 3 sequence 1 requested_sequence 1 frame 13 next_frame 14 frame_fraction 0.3500"))
        << play.out;
    EXPECT_TRUE(has(play.out, "frame 27 next_frame 12 ")) << "the last frame leads to the first";
    // 36 steps make 16.2 frames, so the walk is 0.2 into its second round and shows frame 12
    // again.
    EXPECT_TRUE(has(play.out, "step 36 sequence 1 requested_sequence 1 frame 12 ")) << play.out;
    // At the switch the request changes at once, but the walk is still the current sequence while
    // the blend is pending.
    EXPECT_TRUE(has(play.out, "step 38 sequence 1 requested_sequence 0 ")) << play.out;
    EXPECT_TRUE(has(play.out, "next_frame 0 frame_fraction")) << "blending toward the idle's first frame";
    // An unknown sequence name counts as not found, while the 2 in the place of the 1 above is a
    // bad argument.
    EXPECT_EQ(run_tool(game->path(), "play-model MARINE.3D somersault 1 0.05 4").status, 1);
    EXPECT_EQ(run_tool(game->path(), "play-model MARINE.3D walk 2 0.05 4").status, 2);

    CommandResult posed = run_tool(game->path(), "render-model MARINE.3D m.png --sequence walk --frame 4");
    ASSERT_EQ(posed.status, 0);
    EXPECT_TRUE(has(posed.out, "skinned program skelanimmatrix_2_0.vsh bones 11 palette\n")) << posed.out;
    CommandResult gone = run_tool(game->path(), "render-model MARINE.3D d.png --sequence walk --frame 4 --dissolve 0.05");
    // Both alpha references are fractions of 255: 0.05 × 255 = 12.75 is cut to 12, and 0.4 × 255
    // is 102.
    EXPECT_TRUE(has(gone.out, "dissolve 0.050 entropy 0.400 alpha-ref renderer 12 mesh 102\n")) << gone.out;
    EXPECT_EQ(run_tool(game->path(), "render-model MARINE.3D m.png --sequence somersault --frame 4").status, 1);
}

TEST_F(ModelCommands, DumpTagEffectsFollowsTheLampsAndThePictureFrames)
{
    CommandResult r = run_tool(game->path(), "dump-tag-effects KSTRIDER.3D --at 0,400,600,2000");
    ASSERT_EQ(r.status, 0) << r.out;
    // The strobe is lit 200 ms of every 1200, the flare 500 of every 1000; the banner's frame follows the
    // tick (one per 100 ms) over frames 0..14.
    const std::string at0 = r.out.substr(0, r.out.find("at 400"));
    EXPECT_TRUE(has(at0, "hull tag 6 STROBE STROBE.TGA lit source_state 0 texture STROBE.TGA")) << r.out;
    EXPECT_TRUE(has(at0, "hull tag 5 ANIMATE KSBANNER anim_frame 0 source_state 0 texture KSBANNER.tga uv 0.00,0.00"))
        << r.out;
    EXPECT_TRUE(has(at0, "bridge tag 1 SPOTLIGHT effect kind 9 texture flare3.bmp")) << r.out;
    // At 600 the strobe is past its first 200 ms and the flare past its first 500, so both are
    // dark. The banner is at frame 6, which in a grid of four by four is column 2 of row 1: uv
    // 0.50,0.25.
    const std::string at600 = r.out.substr(r.out.find("at 600"), r.out.find("at 2000") - r.out.find("at 600"));
    EXPECT_TRUE(has(at600, "hull tag 6 STROBE STROBE.TGA dark")) << r.out;
    EXPECT_TRUE(has(at600, "hull tag 7 FLARE FLARE.TGA dark")) << r.out;
    EXPECT_TRUE(has(at600, "anim_frame 6 source_state 0 texture KSBANNER.tga uv 0.50,0.25")) << r.out;
    // 2000 starts a new period of the flare, which is lit again. The tick is 20, and 20 modulo the
    // 15 frames gives frame 5.
    const std::string at2000 = r.out.substr(r.out.find("at 2000"));
    EXPECT_TRUE(has(at2000, "hull tag 7 FLARE FLARE.TGA lit")) << r.out;
    EXPECT_TRUE(has(at2000, "anim_frame 5 ")) << r.out;

    // --tick sets the tick apart from the time: at time 0 the frames would otherwise follow tick
    // 0, not 3.
    CommandResult station = run_tool(game->path(), "dump-tag-effects STATION.3D --at 0 --tick 3");
    EXPECT_TRUE(has(station.out, "SINGLEFRAME BLINK anim_frame 3 source_state 2")) << station.out;
    EXPECT_TRUE(has(station.out, "SINGLEFRAME COUNT24 anim_frame 3 source_state 1")) << station.out;
    EXPECT_EQ(run_tool(game->path(), "dump-tag-effects KSTRIDER.3D").status, 2);
    EXPECT_EQ(run_tool(game->path(), "dump-tag-effects NOTHING.3D --at 0").status, 1);

    // Optimizing merges nodes into one called Optimized, so gun1, present in the plain dump, must
    // be gone.
    CommandResult merged = run_tool(game->path(), "dump-model KSTRIDER.3D --optimize");
    EXPECT_EQ(merged.status, 0);
    EXPECT_TRUE(has(merged.out, "  node \"Optimized\"")) << merged.out;
    EXPECT_FALSE(has(merged.out, "node \"gun1\"")) << merged.out;
}

TEST_F(ModelCommands, TimedEffectBreakUpInstancesAndPreload)
{
    CommandResult r = run_tool(game->path(), "timed-effect KSTRIDER.3D 2 3000 1500 2 --ramp");
    ASSERT_EQ(r.status, 0) << r.out;
    // One step of 1500 out of 3000 is progress 0.5, and 0.5 × 255 = 127.5 is cut to level 127.
    EXPECT_NE(r.out.find("step 1 mode 2 phase 17 timed_start 1000 progress 0.5000 level 127 arc 1"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("ramp 255 255"), std::string::npos);
    // The ramp falls by a tenth of 255 a texel, cut to whole numbers: texel 118 has 0.9 × 255 =
    // 229.5, so 229, and texel 127 is the first to reach 0.
    EXPECT_NE(r.out.find(" 229 204 178 153 127 102 76 51 25 0 0 0"), std::string::npos) << "texels 118..129";

    r = run_tool(game->path(), "break-up KSTRIDER.3D 7 5000 2 --xpl cruiser.xpl");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("explosion points cruiser.xpl: found"), std::string::npos);
    EXPECT_NE(r.out.find("node \"hull\" threshold 0 spin 0 axis (0.0000, 1.0000, 0.0000) lead 1000 base 1001"),
              std::string::npos)
        << r.out;

    r = run_tool(game->path(), "dump-instances demo_field.3dg --display");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("count 9\n0 \"Hub\" loaded \"station\""), std::string::npos) << r.out;

    r = run_tool(game->path(), "preload");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("loading frames"), std::string::npos);
    EXPECT_EQ(r.out.find(" empty "), std::string::npos) << "every file of the folder is a model\n" << r.out;

    // Mode 9 is refused as an argument before any effect runs, whereas an unknown model gives 1.
    EXPECT_EQ(run_tool(game->path(), "timed-effect KSTRIDER.3D 9 3000 1500 2").status, 2);
    EXPECT_EQ(run_tool(game->path(), "timed-effect NOTHING.3D 2 3000 1500 2").status, 1);
}
