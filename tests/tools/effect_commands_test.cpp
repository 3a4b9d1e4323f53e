// orvax-tool effect and effect-defs: a sparks schedule run frame by frame, the draws through the ring, a
// device reset, the section written back, and the demo definitions file.
#include "support/run_command.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs the effect and effect-defs commands and compares the frame log, draw calls, written section
// and definition values they print. The effect tests need no game data, since kind, counts and
// fields come from the arguments, and time advances by a fixed step per frame. That makes the
// output repeatable enough to compare whole in places. The definitions test reads the demo file
// from the source tree. The helper matches up to the newline, so "live 1" does not pass for "live
// 10".
bool has(const std::string& out, const std::string& line)
{
    return out.find(line + "\n") != std::string::npos;
}

// The clock is 1000 at frame 1 and gains 100 a frame, so frame 26 is at 1000 + 25 * 100 = 3500.
// The effect fills to its 10 sparks, empties again, and is removed at frame 50 once none is left.
TEST(EffectCommand, SparksScheduleFillsEmptiesAndGoes)
{
    TempDir dir;
    const CommandResult r = run_tool(dir.path(), "effect sparks --count 10 --frames 60 --frame-ms 100");
    ASSERT_EQ(r.status, 0) << r.out;
    for (const char* line : {"frame 1 clock 1000 effects 1 live 1", "frame 26 clock 3500 effects 1 live 10",
                             "frame 49 clock 5800 effects 1 live 1", "frame 50 clock 5900 effects 0 live gone"})
        EXPECT_TRUE(has(r.out, line)) << line << "\n" << r.out;
}

TEST(EffectCommand, DrawsResetAndWrittenSection)
{
    TempDir dir;
    // NumParticles=50 set here overrides --count 60, hence 50 live. The section written at the end
    // holds just the two --set keys, in a different order from the arguments.
    const CommandResult r = run_tool(dir.path(), "effect plain --count 60 --copies 2 --frames 2 --draws --lose-at 2 "
                                                 "--set NumParticles=50 --set BlendMode=AlphaBlend --write me.x");
    ASSERT_EQ(r.status, 0) << r.out;
    // Two effects of 50 in one batch: chunks of 48, 48 and 4 quads; the reset makes the buffers again.
    const std::string expected = "frame 1 clock 1000 effects 2 live 50\n"
                                 "  create quad buffers\n"
                                 "  draw - blend 1 vertex 0 count 192 lock discard\n"
                                 "  draw - blend 1 vertex 192 count 192 lock nooverwrite\n"
                                 "  draw - blend 1 vertex 384 count 16 lock nooverwrite\n"
                                 "frame 2 clock 1100 effects 2 live 50\n"
                                 "  device lost and reset before the passes\n"
                                 "  create quad buffers\n"
                                 "  draw - blend 1 vertex 576 count 192 lock nooverwrite\n"
                                 "  draw - blend 1 vertex 768 count 192 lock nooverwrite\n"
                                 "  draw - blend 1 vertex 960 count 16 lock nooverwrite\n"
                                 "[me.Manual.x]\n"
                                 "BlendMode=AlphaBlend\n"
                                 "NumParticles=50\n";
    EXPECT_EQ(r.out, expected);
    // Status 1 means the arguments were readable but don't fit the effect, such as an unknown kind
    // or field; status 2 means a value could not be read as a number.
    EXPECT_EQ(run_tool(dir.path(), "effect rainbow").status, 1) << "no such kind";
    EXPECT_EQ(run_tool(dir.path(), "effect sparks --end 1,2,3").status, 1) << "the end point is the laser's";
    EXPECT_EQ(run_tool(dir.path(), "effect smoke --move 1,x,0").status, 2);
    // A frame lasts 0.1 s, so a speed of 100 takes 10 from start_alpha each frame (245, then 235)
    // and a scroll speed of 2 adds 0.2.
    const CommandResult laser =
        run_tool(dir.path(), "effect laser --end 0,0,10 --frames 2 --field start_alpha_speed=100 --field scroll_speed=2");
    ASSERT_EQ(laser.status, 0);
    EXPECT_EQ(laser.out, "frame 1 clock 1000 effects 1 live 1\n"
                         "  laser start_alpha 245.00 end_alpha 230.00 scroll 0.200 end 0.000 0.000 10.000 flare 0.00\n"
                         "frame 2 clock 1100 effects 1 live 1\n"
                         "  laser start_alpha 235.00 end_alpha 205.00 scroll 0.400 end 0.000 0.000 10.000 flare 0.00\n");
    EXPECT_EQ(run_tool(dir.path(), "effect sparks --field nope=1").status, 1);
    EXPECT_EQ(run_tool(dir.path(), "effect sparks --count x").status, 2);
}

TEST(EffectCommand, DefinitionsOfTheDemoFile)
{
    TempDir dir;
    const std::string demo = std::string(ORVAX_SOURCE_DIR) + "/content/game/qxsfx.ini";
    // The quotes keep a source path with spaces in one argument.
    const CommandResult tree = run_tool(dir.path(), "effect-defs '" + demo + "'");
    ASSERT_EQ(tree.status, 0);
    for (const char* section : {"[model.Sparks.burn]", "[grenade.Sparks.trail]", "[explosion.Sparks.small]",
                                "[explosion.Sparks.medium]", "[explosion.Sparks.large]", "[explosion.Sparks.rock]",
                                "[fighter.Sparks.ENGINE]"})
        EXPECT_TRUE(has(tree.out, section)) << section;
    const CommandResult keys =
        run_tool(dir.path(), "effect-defs '" + demo + "' EXPLOSION sparks large Speed FadeFlare Missing");
    // Section names match in any case. A key is shown read as every type: a vector fills its
    // absent parts with -1, and text that is no number gives 0.
    EXPECT_EQ(keys.out, "Speed string \"45\" float 45 int 45 bool no vector 45 -1 -1\n"
                        "FadeFlare string \"yes\" float 0 int 0 bool yes vector -1 -1 -1\n"
                        "Missing missing\n");
    EXPECT_EQ(run_tool(dir.path(), "effect-defs '" + demo + "' a b c d").out, "no section\n");
    EXPECT_EQ(run_tool(dir.path(), "effect-defs missing.ini").status, 1);
}

} // namespace
