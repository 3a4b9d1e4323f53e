// screen and location, run by the built orvax-tool in a built game directory: the toolkit's test screen
// driven by a scripted mouse, keys and text, and where the commander is.
#include "support/built_game.h"
#include "support/run_command.h"

#include "core/resource_set.h"
#include "data/resource_access.h"
#include "tools/common/tool_commands.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Drives the tool's screen command with scripted input and checks the lines it prints, so that
// passes, zones, sounds and results can be compared as text. ScreenCommand runs the toolkit screen
// and LogistixScreen the Logistix one, both in the game directory held by BuiltGameSuite, and
// lines_with picks one kind of line out of the output. Passes count from 1 and the script's waits
// use them up, so changing a script shifts the pass numbers expected after it. Tests that write
// pictures delete them again, since the directory belongs to the suite.
class ScreenCommand : public BuiltGameSuite {
  protected:
    // Single quotes in the arguments keep a value containing spaces or an asterisk together as one
    // argument.
    CommandResult Screen(const std::string& args) { return run_tool(game->path(), "screen toolkit " + args); }
};

// The lines of `out` that start with `prefix`.
std::vector<std::string> lines_with(const std::string& out, const std::string& prefix)
{
    std::vector<std::string> found;
    std::size_t at = 0;
    while (at < out.size()) {
        const std::size_t end = out.find('\n', at);
        const std::string line = out.substr(at, end - at);
        // Searching backwards from position 0 can only match at the start of the line, so a prefix
        // further along does not count.
        if (line.rfind(prefix, 0) == 0) found.push_back(line);
        // A last line without a newline ends here. Going on would add 1 to npos, which wraps to 0
        // and scans the text again without end.
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return found;
}

TEST_F(ScreenCommand, HeldButtonRampsAndSlidingOntoAValueZoneEndsTheLoop)
{
    const CommandResult held = Screen("--input 'H150:150*300' --passes 300");
    ASSERT_EQ(held.status, 0) << held.out;
    std::vector<long> passes;
    // The pass number follows the 7 characters of the prefix, and stol stops at the next space:
    // "action 22 7 1" gives 22.
    for (const std::string& line : lines_with(held.out, "action ")) passes.push_back(std::stol(line.substr(7)));
    // This must stop the test on failure, because the checks below index into the list.
    ASSERT_GE(passes.size(), 60u) << held.out;
    EXPECT_EQ(passes[0], 1) << "the first action comes at once";
    EXPECT_TRUE(passes[1] - passes[0] == 9 || passes[1] - passes[0] == 10) << held.out;
    EXPECT_LT(passes[8] - passes[7], passes[1] - passes[0]) << "then faster";
    // From the 55th action on, one on every pass.
    ASSERT_GT(passes.size(), 56u) << held.out;
    // Index 55 is the 56th action, so the first gap compared is the one that follows the 55th.
    for (std::size_t i = 55; i < passes.size(); ++i) {
        EXPECT_EQ(passes[i], passes[i - 1] + 1) << i;
    }
    EXPECT_EQ(lines_with(held.out, "sound ").size(), 1u) << "one click sound for the press";
    // The dash means that no zone ended the loop; it ran out of its 300 passes.
    EXPECT_NE(held.out.find("result - passes 300\n"), std::string::npos) << held.out;

    const CommandResult slid = Screen("--input 'H150:150*40,W20,M150:110'");
    ASSERT_EQ(slid.status, 0) << slid.out;
    // The press takes pass 1 and the wait passes 2 to 21, so the move lands on pass 22 with the
    // button still down from its 40-pass hold. Entering zone 7 clicks again and ends the loop
    // there.
    EXPECT_EQ(lines_with(slid.out, "sound "), (std::vector<std::string>{"sound 1 fe03.wav", "sound 22 fe03.wav"}));
    EXPECT_NE(slid.out.find("action 22 7 1\n"), std::string::npos) << slid.out;
    EXPECT_NE(slid.out.find("result 7 passes 22\n"), std::string::npos) << slid.out;
}

TEST_F(ScreenCommand, TextFieldsTakeTheirTemplateAndMoveOnEnterAndEscape)
{
    const CommandResult typed = Screen("--input 'T1A2B3,X13,Tab_c.-9,X8,X13'");
    ASSERT_EQ(typed.status, 0) << typed.out;
    // Field 0 takes two digits and then a letter, so A and 3 are dropped from 1A2B3. In field 1
    // the underscore types a space, and code 8 removes the 9 again. Characters and codes use one
    // pass apiece: 5 + 1 + 7 + 1 + 1 = 15.
    EXPECT_NE(typed.out.find("field 0 \"12B\"\nfield 1 \"ab c.-\"\nresult 12 passes 15\n"), std::string::npos)
        << typed.out;
    const CommandResult escaped = Screen("--input 'T12,X27,Tq,X27'");
    ASSERT_EQ(escaped.status, 0) << escaped.out;
    // Code 27 empties the field before moving on, and from the second field it ends the loop with
    // that field's zone, 12, just as code 13 does.
    EXPECT_NE(escaped.out.find("field 0 \"\"\nfield 1 \"\"\nresult 12 passes 5\n"), std::string::npos) << escaped.out;
}

TEST_F(ScreenCommand, SwitchKeysFollowThePermissionRows)
{
    const std::string career = "--career KSTRIDER.3D ";
    struct Case {
        std::string args;
        std::string result;
    };
    // After W3 a key arrives on pass 4. In the rows with two waits, a result on pass 8 (3 + 1 + 3
    // + 1) also proves that the first key was ignored, as it would otherwise have ended the loop
    // on pass 4. In the last row key 1 comes while key 42 is still held, and gives no result.
    const std::vector<Case> cases = {
        {"--input 'W3,1*1' --passes 20", "result 20 passes 4\n"},
        {career + "--input 'W3,1*1' --passes 20", "result 20 passes 4\n"},
        {career + "--set assignment=2 --set instant_action_kind=1 --input 'W3,61*1,W3,1*1' --passes 20",
         "result 20 passes 8\n"},
        {career + "--set dock_location=X --input 'W3,64*1,W3,63*1' --passes 20", "result 10 passes 8\n"},
        {career + "--input '42*3,W1,1*1' --passes 10", "result - passes 10\n"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const CommandResult r = Screen(cases[i].args);
        ASSERT_EQ(r.status, 0) << r.out;
        // Without a commander the keys do nothing.
        const std::string expected = i == 0 ? "result - passes 20\n" : cases[i].result;
        EXPECT_NE(r.out.find(expected), std::string::npos) << cases[i].args << "\n" << r.out;
    }
}

TEST_F(ScreenCommand, StrategicStepsWithACommanderAndScreenshots)
{
    // The photo names expected below start at PHOTO000, so shots from an earlier run must not be
    // lying in the folder.
    std::filesystem::remove_all(game->path() / "SHOTS");
    const CommandResult steps = Screen("--career KSTRIDER.3D --passes 1201");
    ASSERT_EQ(steps.status, 0) << steps.out;
    // Steps come 600 passes apart, which makes 1201 the smallest run that shows two of them.
    EXPECT_EQ(lines_with(steps.out, "strategic "), (std::vector<std::string>{"strategic 601", "strategic 1201"}));
    const CommandResult r = Screen("--career KSTRIDER.3D --input '29*3,W1,34*1,W4,29*3,W1,34*1' --passes 12");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(lines_with(r.out, "photo "),
              (std::vector<std::string>{"photo 3 .\\SHOTS\\PHOTO000.png", "photo 9 .\\SHOTS\\PHOTO001.png"}));
    EXPECT_TRUE(std::filesystem::exists(game->path() / "SHOTS" / "PHOTO001.png"));
    std::filesystem::remove_all(game->path() / "SHOTS");
    const CommandResult alone = Screen("--countdown 100 --passes 10");
    EXPECT_TRUE(lines_with(alone.out, "strategic ").empty()) << "no step without a commander";
}

TEST_F(ScreenCommand, PrintsZonesAndTextsAndRefusesBadArguments)
{
    const CommandResult r = Screen("--zones --texts --input 'M110:305,M110:150,T9' --passes 3");
    ASSERT_EQ(r.status, 0) << r.out;
    // After the pass number a row gives top, left, bottom, right and then the zone's number.
    // Scripted points are the other way round, x before y.
    EXPECT_EQ(lines_with(r.out, "zone "),
              (std::vector<std::string>{"zone 1 200 100 214 130 11 4", "zone 1 230 100 244 164 12 4",
                                        "zone 1 300 100 324 380 9 0", "zone 1 140 100 159 199 8 0",
                                        "zone 1 100 100 119 199 7 0"}))
        << r.out;
    // Point 110:305 lies in zone 9. Point 110:150 lies inside zone 8's rectangle and still reports
    // -1, so hover is not simply the zone under the pointer.
    EXPECT_EQ(lines_with(r.out, "hover "), (std::vector<std::string>{"hover 1 9", "hover 2 -1"}));
    EXPECT_NE(r.out.find("text 200 100 \"9\"\n"), std::string::npos) << r.out;
    // These go to run_tool directly because Screen would put its own screen name in front. Point
    // 700:1 is refused for lying beyond the screen's 640 columns.
    for (const char* bad : {"screen", "screen nosuch", "screen toolkit --passes 0", "screen toolkit --input Q1",
                            "screen toolkit --input L700:1", "screen toolkit --set x", "screen toolkit --what"})
        EXPECT_EQ(run_tool(game->path(), bad).status, 2) << bad;
}

// In a larger window the screen sits in the middle of a picture of the window's size, and the scripted
// points stay in the screen's own pixels: a click on value zone A ends the loop as at 640x480.
TEST_F(ScreenCommand, LargerWindowKeepsTheScreensPointsAndPicturesTheWindow)
{
    const std::filesystem::path png = game->path() / "sized.png";
    const CommandResult r =
        Screen("--size 1024x768 --input 'M150:110,L150:110,M150:110' --passes 10 --png " + png.string());
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("action 2 7 1\n"), std::string::npos) << r.out;
    // The click on pass 2 ends the loop, so the last move of the script is not reached.
    EXPECT_NE(r.out.find("result 7 passes 2\n"), std::string::npos) << r.out;
    std::ifstream in(png, std::ios::binary);
    // 24 bytes reach just past the width and height of a PNG header, which sit at offsets 16 and
    // 20.
    std::string head(24, '\0');
    ASSERT_TRUE(in.read(head.data(), 24));
    // PNG stores numbers with the high byte first. The cast to an unsigned byte comes before
    // widening because a plain char may be negative and would smear its sign over the upper bits.
    const auto number = [&](int at) {
        return (unsigned(std::uint8_t(head[at])) << 24) | (unsigned(std::uint8_t(head[at + 1])) << 16) |
               (unsigned(std::uint8_t(head[at + 2])) << 8) | unsigned(std::uint8_t(head[at + 3]));
    };
    EXPECT_EQ(number(16), 1024u);
    EXPECT_EQ(number(20), 768u);
    // Windows does not delete a file that is still open, so the stream is closed first.
    in.close();
    std::filesystem::remove(png);
    // One pixel under 640 or 480 is already too small, and a width alone is no size.
    for (const char* bad : {"--size 639x480", "--size 1024x479", "--size 1024"})
        EXPECT_EQ(Screen(bad).status, 2) << bad;
}

TEST_F(ScreenCommand, LocationPrintsWhatTheScreensShow)
{
    const CommandResult r = run_tool(game->path(), "location 17 --dock TARSISPRIME --report Ktarsis");
    ASSERT_EQ(r.status, 0) << r.out;
    // The reported name comes back in capitals as the commlink, whereas the label in the next run
    // keeps the spelling given to --location.
    EXPECT_EQ(r.out, "location \"TARSIS\"\nregion \"TARSIS\"\nsector \"Meridian Quadrant\"\nstart_region \"\"\n"
                     "dock_kind 3\nlabel \"EARTH\"\ncommlink \"KTARSIS\"\nmarket -1\n");
    const CommandResult hq = run_tool(game->path(), "location 4 --dock galcomhq --status 1 --location Velan");
    ASSERT_EQ(hq.status, 0) << hq.out;
    EXPECT_NE(hq.out.find("location \"EARTH\"\nregion \"EARTH\"\n"), std::string::npos) << hq.out;
    EXPECT_NE(hq.out.find("dock_kind 1\nlabel \"Velan\"\n"), std::string::npos) << hq.out;
    EXPECT_EQ(run_tool(game->path(), "location x").status, 2);
}

TEST_F(ScreenCommand, EveryPictureAScreenLoadsIsBuilt)
{
    // The resource functions below take no directory, so the game directory has to be the current
    // one while they run.
    ScopedCwd in(game->path());
    ASSERT_TRUE(resource_setup_read());
    ASSERT_TRUE(main_resource_open());
    for (int i = 0; i < frontend_picture_count; ++i) {
        std::vector<std::uint8_t> bytes;
        EXPECT_TRUE(main_resource_read(frontend_picture_names[i], bytes)) << frontend_picture_names[i];
    }
    resource_close_all();
    // This global outlives the test, so it is cleared to keep later code in the process from using
    // a closed resource.
    resource_main = 0;
}

} // namespace

namespace {

class LogistixScreen : public BuiltGameSuite {
  protected:
    // The career is always passed, so these tests run with a commander aboard.
    CommandResult Logistix(const std::string& args)
    {
        return run_tool(game->path(), "screen logistix --career KSTRIDER.3D " + args);
    }
};

TEST_F(LogistixScreen, TabsOpenThePowerPageAndItsClicksChangeTheAllotments)
{
    // Aboard the capital ship: three tabs and the hover catcher; the third tab opens the power page, whose
    // engine row (minimum 5, maximum 20, at 10 with 1 unit spare) takes one click up, then two down.
    const CommandResult r = Logistix("--zones --input 'L190:440,W20,L560:125,W5,L500:125,W5,L500:125' --passes 60");
    ASSERT_EQ(r.status, 0) << r.out;
    // The tabs sit side by side, 56 pixels wide. The click at 190:440 falls in columns 164 to 219
    // and rows 427 to 459, which is zone 3.
    EXPECT_EQ(lines_with(r.out, "zone 1 "),
              (std::vector<std::string>{"zone 1 427 164 459 219 3 9", "zone 1 427 108 459 163 2 9",
                                        "zone 1 427 52 459 107 1 9", "zone 1 0 0 0 0 -1 2"}))
        << r.out;
    EXPECT_NE(r.out.find("action 1 3 1\n"), std::string::npos) << r.out;
    // The engine goes 10, 11, 10, 9 while the spare units go 1, 0, 1, 2. The single digit starts 7
    // pixels further right, at 602, which keeps the figures right-aligned. Only presence is
    // checked here, not the order of drawing.
    for (const char* text : {"text 60 92 \"POWER USAGE LEVELS\"", "text 234 270 \" 1\"", "text 125 320 \"engine\"",
                             "text 125 595 \" 10\"", "text 74 590 \"OFF\"", "text 125 595 \" 11\"",
                             "text 125 602 \" 9\"", "text 234 270 \" 2\""})
        EXPECT_NE(r.out.find(std::string(text) + "\n"), std::string::npos) << text << "\n" << r.out;
    EXPECT_NE(r.out.find("result - passes 60\n"), std::string::npos) << r.out;
}

TEST_F(LogistixScreen, RefusesItsTabsWhenItsComputerIsDestroyedUndocked)
{
    // Either system alone, with its condition set to 10, is enough to shut the screen.
    for (const char* system : {"3", "15"}) {
        const std::string destroyed = std::string("--set 'systems.condition=") + system + " 10' ";
        const CommandResult r = Logistix(destroyed + "--zones --input 'L190:440' --passes 10");
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out.find("\"LOGISTIX COMPUTER IS DESTROYED\"\n"), std::string::npos) << r.out;
        // The refusal also leaves no zones to click, not even the hover catcher.
        EXPECT_TRUE(lines_with(r.out, "zone 1 ").empty()) << r.out;
        EXPECT_EQ(r.out.find("POWER USAGE LEVELS"), std::string::npos) << "no tab works\n" << r.out;
        // Docked, the Logistix works whatever its computer.
        const CommandResult docked = Logistix(destroyed + "--set dock_location=Tarsis --input 'L190:440' --passes 10");
        ASSERT_EQ(docked.status, 0) << docked.out;
        EXPECT_NE(docked.out.find("POWER USAGE LEVELS"), std::string::npos) << docked.out;
    }
    // A fighter pilot: the craft tab and the weapon-loading button, which opens its page.
    const CommandResult pilot =
        Logistix("--set player_craft_class=1 --set player_craft_index=0 --zones --input 'L110:440' --passes 5");
    ASSERT_EQ(pilot.status, 0) << pilot.out;
    // Zone 99 covers the columns that hold tab 2 aboard the capital ship, so the click at 110:440
    // reaches the button.
    EXPECT_EQ(lines_with(pilot.out, "zone 1 "),
              (std::vector<std::string>{"zone 1 430 108 459 163 99 0", "zone 1 427 52 459 107 1 9",
                                        "zone 1 0 0 0 0 -1 2"}))
        << pilot.out;
    EXPECT_NE(pilot.out.find("action 1 99 1\n"), std::string::npos) << pilot.out;
}

} // namespace
