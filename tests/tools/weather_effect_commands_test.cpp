// orvax-tool effect for the weather, lightning, spark ring, blood and decal kinds: their lines per frame.
#include "support/run_command.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The added newline fixes the end of the match but not its start, so callers pass the leading
// spaces too. `line` may also hold several lines joined by newlines, which must then follow each
// other directly.
bool has(const std::string& out, const std::string& line)
{
    return out.find(line + "\n") != std::string::npos;
}

TEST(WeatherEffectCommand, KindsPrintTheirShapesAndSchedules)
{
    TempDir dir;
    // Frames count from 1, and a change takes effect in the frame it names: frame 2 already prints
    // yes and frame 4 already prints no.
    const CommandResult weather = run_tool(dir.path(), "effect weather --count 4 --frames 4 --suspend-at 2 --resume-at 4");
    ASSERT_EQ(weather.status, 0) << weather.out;
    EXPECT_EQ(weather.out, "frame 1 clock 1000 effects 1 live 1\n  weather suspended no\n"
                           "frame 2 clock 1100 effects 1 live 1\n  weather suspended yes\n"
                           "frame 3 clock 1200 effects 1 live 1\n  weather suspended yes\n"
                           "frame 4 clock 1300 effects 1 live 1\n  weather suspended no\n");

    const CommandResult ring = run_tool(dir.path(), "effect sparkring --frames 1");
    ASSERT_EQ(ring.status, 0) << ring.out;
    // The 11 effects fit the 10 systems and one more for the ring itself.
    EXPECT_EQ(ring.out, "frame 1 clock 1000 effects 11 live 0\n  ring systems 10 per_system 10 speed 1.676\n");

    // The clock starts at 1000, so frame 4 stands at 1000 + 3 * 5000 = 16000. By then alpha is
    // half of 255, 127.5, which is rounded up to 0x80 in the top byte of the colour.
    const CommandResult decal = run_tool(dir.path(), "effect decal --frames 4 --frame-ms 5000");
    ASSERT_EQ(decal.status, 0) << decal.out;
    EXPECT_TRUE(has(decal.out, "  decal alpha 255.00 colour 0xFFFFFFFF v0 10.000 0.000 10.000 uv 1 1")) << decal.out;
    EXPECT_TRUE(has(decal.out, "frame 4 clock 16000 effects 1 live 1\n"
                               "  decal alpha 127.50 colour 0x80FFFFFF v0 10.000 0.000 10.000 uv 1 1"))
        << decal.out;

    // A bolt whose root is on its floor has no segment.
    const CommandResult bolt = run_tool(dir.path(), "effect lightning --frames 1");
    EXPECT_EQ(bolt.out, "frame 1 clock 1000 effects 1 live 1\n  bolt nodes 1 vertices 0 indices 0\n");

    // Blood on the ground ends at once; its splat effect stays in the list.
    const CommandResult blood = run_tool(dir.path(), "effect blood --frames 2");
    EXPECT_EQ(blood.out, "frame 1 clock 1000 effects 1 live gone\nframe 2 clock 1100 effects 1 live gone\n");

    // A bad field value ends with status 1, whereas a bad value for an option of the command, such
    // as frame 0 below, ends with 2.
    EXPECT_EQ(run_tool(dir.path(), "effect weather --field radius=x").status, 1);
    EXPECT_EQ(run_tool(dir.path(), "effect sparkring --field num_systems=-1").status, 1);
    EXPECT_EQ(run_tool(dir.path(), "effect weather --suspend-at 0").status, 2);
}

} // namespace
