// orvax-tool scenario with the tactical-operations screen: the opening view, its marks and the grid's growth over
// the frames, the planet map of a surface, view operations and held keys, and the argument errors.
#include "support/built_game.h"
#include "tools/common/tool_commands.h"

#include "support/run_command.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

class ScenarioTacops : public BuiltGameSuite {
  protected:
    static CommandResult Scenario(const std::string& args) { return run_tool(game->path(), "scenario " + args); }
};

// The "tacops" lines of the output, in order.
std::vector<std::string> tacops_lines(const std::string& out)
{
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("tacops ", 0) == 0) lines.push_back(line);
    return lines;
}

std::string view(const std::string& zoom, int history, const std::string& rest)
{
    return "tacops region TARSISZ mode 0 zoom " + zoom + " camera 0 0 0 angles 0 -1073741824 0 follow - history " +
           std::to_string(history) + " " + rest;
}

TEST_F(ScenarioTacops, TheScreenOpensOverTheDemoAndItsGridGrows)
{
    const CommandResult r = Scenario("cmdr_R0000 --tacops --hud 5 --frame-ms 20");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::vector<std::string> lines = tacops_lines(r.out);
    ASSERT_EQ(lines.size(), 7u) << r.out;
    const std::string flags = " flags 0x7f filter 0x7f7ffd page 0 click 0 group 0 launch 0";
    EXPECT_EQ(lines[0], view("2147483648.0", 0, "contacts -1 marks 0 grid 0" + flags));
    // One ring more every 16 ms: the centre lines, then rings out to 2, 2, 4 and 6.
    const int grid[] = {2, 10, 10, 18, 26};
    for (int f = 0; f < 5; ++f) {
        const std::string& line = lines[std::size_t(f) + 1];
        // Seen from above every contact is in front: each has its mark.
        const std::size_t c = line.find(" contacts "), m = line.find(" marks ");
        ASSERT_NE(c, std::string::npos);
        const std::string contacts = line.substr(c + 10, m - c - 10);
        EXPECT_NE(contacts, "-1") << "the frame built the contact list: " << line;
        EXPECT_NE(contacts, "0");
        EXPECT_EQ(line.substr(m), " marks " + contacts + " grid " + std::to_string(grid[f]) + flags) << line;
    }
    EXPECT_EQ(lines[6], lines[5]) << "the world dump has the same line";
}

TEST_F(ScenarioTacops, APlanetSurfaceShowsTheWholePlanetMap)
{
    const CommandResult r = Scenario("cmdr_R0000 --tacops TarsisPrime --hud 2 --frame-ms 20");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::vector<std::string> lines = tacops_lines(r.out);
    ASSERT_EQ(lines.size(), 4u) << r.out;
    // The map stage: three quarters of the map across, the camera at -0.15 x the zoom, the zones marked.
    EXPECT_EQ(lines[1].rfind("tacops region TarsisPrime mode 1 zoom 3072000.0 camera -460800 0 0 ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[1].find(" marks 0 "), std::string::npos) << lines[1];
    // The climate bands named at the map's edge and the hour scale.
    for (const char* text : {"text \"tropical\"", "text \"polar\"", "text \"00\"", "text \"23\""})
        EXPECT_NE(r.out.find(text), std::string::npos) << text;
}

// Zoomed in on a surface: at 819200 the map gives way to the zone view at a quarter of that zoom, at
// 25600 and below the close view over the terrain keeps the zoom and marks the zone's scene placements.
TEST_F(ScenarioTacops, ZoomingInOnASurfaceShowsTheZoneAndTheCloseView)
{
    const struct {
        const char* zoom;
        const char* line; // the screen's line once the frame has chosen the stage
        const char* text; // a text of the stage, or null
    } cases[] = {
        {"819200", "tacops region TarsisPrime mode 2 zoom 204800.0 ", nullptr},
        {"25600", "tacops region TarsisPrime mode 3 zoom 25600.0 ", "text \"Debris Field\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoom);
        const CommandResult r =
            Scenario(std::string("cmdr_R0000 --tacops TarsisPrime --tacops-op set-zoom:") + c.zoom + " --hud 2 --frame-ms 20");
        ASSERT_EQ(r.status, 0) << r.out;
        const std::vector<std::string> lines = tacops_lines(r.out);
        ASSERT_GE(lines.size(), 3u) << r.out;
        EXPECT_EQ(lines[2].rfind(c.line, 0), 0u) << lines[2];
        if (c.text) {
            EXPECT_NE(lines[2].find(" marks 1 "), std::string::npos) << lines[2];
            EXPECT_NE(r.out.find(c.text), std::string::npos) << r.out;
        }
    }
}

TEST_F(ScenarioTacops, OperationsAndHeldKeys)
{
    const CommandResult r =
        Scenario("cmdr_R0000 --tacops --tacops-op set-zoom:100000,set-zoom:5000,zoom-in,zoom-out,pop,home "
                 "--tacops-op set-zoom:1000 --hold 73 --hud 1 --frame-ms 20");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::vector<std::string> lines = tacops_lines(r.out);
    ASSERT_EQ(lines.size(), 10u) << r.out;
    const std::string rest = "contacts -1 marks 0 grid 0 flags 0x7f filter 0x7f7ffd page 0 click 0 group 0 launch 0";
    EXPECT_EQ(lines[1], view("100000.0", 1, rest));
    EXPECT_EQ(lines[2], view("5000.0", 2, rest));
    EXPECT_EQ(lines[3], view("2500.0", 3, rest)) << "zoom in halves and saves the view";
    EXPECT_EQ(lines[4], view("5000.0", 2, rest)) << "zoom out takes the saved view back";
    EXPECT_EQ(lines[5], view("100000.0", 1, rest));
    EXPECT_EQ(lines[6], view("2147483648.0", 1, rest)) << "home shows the whole region";
    // Page Up held for a 20 ms frame: the zoom grows by a tenth.
    EXPECT_EQ(lines[8].rfind(view("1100.0", 2, "contacts "), 0), 0u) << lines[8];
}

TEST_F(ScenarioTacops, KeysAndMouseDragsWorkTheScreen)
{
    // Space goes to the screen first: the labels flag drops.
    CommandResult r = Scenario("cmdr_R0000 --tacops --key 57");
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<std::string> lines = tacops_lines(r.out);
    ASSERT_EQ(lines.size(), 3u) << r.out;
    EXPECT_NE(lines[1].find(" flags 0x7e filter "), std::string::npos) << lines[1];

    // The opening waits for the buttons to be up. Then a right drag across half the screen turns the
    // view half round (the product wraps, it does not overflow); its release after the motion does not
    // zoom out.
    r = Scenario("cmdr_R0000 --tacops --mouse 0,240,0 --hud 1 --mouse 0,240,2 --hud 1 --mouse 320,240,2 --hud 1 "
                 "--mouse 320,240,0 --hud 1");
    ASSERT_EQ(r.status, 0) << r.out;
    lines = tacops_lines(r.out);
    ASSERT_EQ(lines.size(), 6u) << r.out;
    EXPECT_NE(lines[3].find(" angles -2144141312 -1073741824 0 "), std::string::npos) << lines[3];
    EXPECT_NE(lines[4].find(" zoom 2147483648.0 "), std::string::npos) << lines[4];

    // The MENU button opens the bar's first page; the press does nothing on the map.
    r = Scenario("cmdr_R0000 --tacops --mouse 30,472,0 --hud 1 --mouse 30,472,1 --hud 1 --mouse 30,472,0 --hud 1");
    ASSERT_EQ(r.status, 0) << r.out;
    lines = tacops_lines(r.out);
    ASSERT_EQ(lines.size(), 5u) << r.out;
    EXPECT_NE(lines[3].find(" zoom 2147483648.0 "), std::string::npos) << lines[3];
    EXPECT_NE(lines[3].find(" page 1 click 0 "), std::string::npos) << lines[3];
}

TEST_F(ScenarioTacops, ArgumentErrors)
{
    for (const char* args : {"cmdr_R0000 --tacops-op zoom-up", "cmdr_R0000 --tacops-op set-zoom:1",
                             "cmdr_R0000 --hold 300", "cmdr_R0000 --hold", "cmdr_R0000 --tacops Nowhere"}) {
        const CommandResult r = Scenario(args);
        EXPECT_NE(r.status, 0) << args;
        EXPECT_EQ(tacops_lines(r.out).size(), 0u) << args << ": nothing ran";
    }
}

} // namespace
