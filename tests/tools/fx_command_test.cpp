// fx and frame --tunnel, run by the built orvax-tool in a demo game directory: what the special-effects
// manager's tunnel, beams, programs and device reset show, and the tunnel seen from a craft.
#include "support/built_game.h"
#include "tools/common/tool_commands.h"

#include "platform/image/png_codec.h"
#include "support/reference_image.h"
#include "support/run_command.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Runs the built tool's fx command in the suite's game directory and checks its printed report as
// text; the last test instead compares a rendered picture with a stored reference.
class FxCommand : public BuiltGameSuite {
  protected:
    static CommandResult Run(const std::string& args) { return run_tool(game->path(), "fx " + args); }
};

// Matches a whole line: the newline put in front lets the very first line match, and the closing
// one stops "shade 25" from matching "shade 255". A last line with no newline after it is not
// found.
bool has_line(const std::string& out, const std::string& line)
{
    return ("\n" + out).find("\n" + line + "\n") != std::string::npos;
}

} // namespace

TEST_F(FxCommand, TheTunnelFramesFlashAndScroll)
{
    const CommandResult r = Run("tunnel --request 1:10 --frames 12 --frame-ms 20 --draws");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has_line(r.out, "frame 1 tunnel drawn shade 255 scroll 0")) << r.out;
    // One 20 ms frame lowers the shade by 7 and advances the scroll by 20460.
    EXPECT_TRUE(has_line(r.out, "frame 2 tunnel drawn shade 248 scroll 20460")) << r.out;
    // The scroll stands at nine steps, 9 * 20460 = 184140, and frame 12 repeats it: it stops once
    // the tunnel is no longer drawn.
    EXPECT_TRUE(has_line(r.out, "frame 11 tunnel no shade 255 scroll 184140")) << "the end flashes again";
    EXPECT_TRUE(has_line(r.out, "frame 12 tunnel no shade 248 scroll 184140"));
    EXPECT_TRUE(has_line(r.out, "  draw radius 5 vertices 341 triangles 600"));
}

TEST_F(FxCommand, BeamsProgramsAndTheReset)
{
    CommandResult r = Run("beams 250");
    ASSERT_EQ(r.status, 0) << r.out;
    // A draw holds at most 100 items, so 250 ribbons split into 100, 100 and 50, and their 500
    // flares into five full draws.
    EXPECT_TRUE(has_line(r.out, "pass main ribbons 250 draws 100 100 50 flares 500 draws 100 100 100 100 100")) << r.out;
    r = Run("beams 3 --depth 12000 --behind 1");
    EXPECT_TRUE(has_line(r.out, "pass main ribbons 3 draws 3 flares 7 draws 7")) << r.out;
    EXPECT_TRUE(has_line(r.out, "pass glow ribbons 1 draws 1 flares 3 draws 3")) << r.out;

    r = Run("cloak 6,2,16 0.5");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has_line(r.out, "blendParams 8 0.5 0.5 0.5 outerRadius 8 time_A 0.5 time 0.5 time_B 0.5")) << r.out;
    r = Run("hyperjump 6,2,16 -0.75");
    // The negative input shows up as positive 0.75 throughout, and this line ends with a direction
    // entry that the cloak line must not have, since whole lines are compared.
    EXPECT_TRUE(has_line(r.out, "blendParams 8 0.75 0.75 0.75 outerRadius 8 time_A 0.75 time 0.75 time_B 0.75 "
                                "direction yes"))
        << r.out;

    r = Run("reset");
    EXPECT_TRUE(has_line(r.out, "cloak program yes hyperjump program yes hspace.png yes hjFlare.png yes bolt.png yes "
                                "beam buffers yes"))
        << r.out;
    // One missing picture turns only its own entry to no; the programs, the other pictures and the
    // beam buffers still come back.
    r = Run("reset --without hspace.png");
    EXPECT_TRUE(has_line(r.out, "cloak program yes hyperjump program yes hspace.png no hjFlare.png yes bolt.png yes "
                                "beam buffers yes"))
        << r.out;
    // Malformed arguments must end with status 2, among them no subcommand at all, a position of
    // two numbers and an option without its value.
    for (const char* bad : {"", "tunnel --request 3", "beams x", "cloak 1,2 0.5", "reset --without"})
        EXPECT_EQ(Run(bad).status, 2) << bad;
}

TEST_F(FxCommand, TheTunnelAroundACraftMatchesItsReference)
{
    const CommandResult r = run_tool(game->path(), "frame fighter --tunnel --frames 40 --screen 320x240 --png tunnel.png");
    ASSERT_EQ(r.status, 0) << r.out;
    std::ifstream in(game->path() / "tunnel.png", std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Image picture;
    std::string error;
    ASSERT_TRUE(png_decode(file, picture, &error)) << error;
    const ImageLevel& level = picture.at(0, 0);
    std::vector<std::uint8_t> bgra(std::size_t(level.width) * level.height * 4);
    // Rows are copied one at a time because row_pitch may be larger than width * 4, while the
    // comparison gets tightly packed rows.
    for (int y = 0; y < level.height; ++y)
        std::copy_n(level.data.data() + std::size_t(y) * level.row_pitch, std::size_t(level.width) * 4,
                    bgra.data() + std::size_t(y) * level.width * 4);
    const ReferenceResult result = compare_test_reference("tools", "tunnel_fighter", bgra.data(), level.width,
                                                          level.height, 8, 200);
    EXPECT_TRUE(result.ok) << result.message;
}
