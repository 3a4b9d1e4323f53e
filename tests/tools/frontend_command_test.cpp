// The front end run from the game (orvax-tool frontend) and the pop-up menus and the quit confirmation
// (orvax-tool screen's runners), by the built orvax-tool in a built game directory.
#include "support/built_game.h"
#include "support/run_command.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

class FrontendCommand : public BuiltGameSuite {
  protected:
    // Every run starts from a configuration with no launch or profile bits left by the one before.
    CommandResult Frontend(const std::string& args)
    {
        return run_tool(game->path(), "frontend " + args + " --config ExitOption=0");
    }
    CommandResult Screen(const std::string& args) { return run_tool(game->path(), "screen " + args); }
};

const std::string career = " --career KSTRIDER.3D";

std::vector<std::string> lines_with(const std::string& out, const std::string& prefix)
{
    std::vector<std::string> found;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) found.push_back(line);
    return found;
}

bool has(const std::string& out, const std::string& text)
{
    return out.find(text) != std::string::npos;
}

// The number after `key` in the first line holding it.
int number_after(const std::string& out, const std::string& key)
{
    const std::size_t at = out.find(key);
    return at == std::string::npos ? -1 : std::stoi(out.substr(at + key.size()));
}

TEST_F(FrontendCommand, DispatchesEachIdWithThePlaceholderScreens)
{
    struct Case {
        std::string args;
        std::vector<std::string> expected;
        std::vector<std::string> absent;
    };
    const std::vector<Case> cases = {
        // No ship to run the Logistix on: the Commlink instead; ESC leaves its log page for the screen it
        // was opened from.
        {"18" + career + " --set asset_class=None --input 1*3",
         {"dispatch 17\nscreen commlink_screen\n", "dispatch 20\n", "active_screen 20 return_screen 20"},
         {"dispatch 18"}},
        {"18" + career, {"dispatch 18\nscreen logistix_screen\n"}, {}},
        // An id the front end does not know: a quit with the save, the id restored, nothing shown.
        {"42", {"result 1 session_result 0 active_screen 42 "}, {"shell load", "dispatch"}},
        // The play ids ask the game loop for the launch; coming from the game, the crew's preparation shows
        // the Logistix first, which ESC leaves for the game.
        {"5" + career + " --input 1*3",
         {"dispatch 5\nsound 1 fe06.wav\ndispatch 18\nscreen logistix_screen\n", "dispatch 20\n",
          "result 0 session_result 0 active_screen 20 return_screen 20 exit_option 1\n"},
         {}},
        {"4" + career + " --input 1*3", {"screen logistix_screen\n", "active_screen 20 return_screen 20 exit_option 2\n"}, {}},
        // An empty dock takes location 0 of the region's first list (the second for 4).
        {"5" + career + " --report Tarsis", {"dock \"TARSIS DOCK\"\n"}, {}},
        {"4" + career + " --report Tarsis", {"dock \"TARSISPRIME\"\n"}, {}},
        // The scenario computer: a new commander picks the demo scenario (its row, then accept) and flies;
        // the save-game screen ends the session.
        {"10" + career + " --input W3,L150:85,M300:300,W3,L90:440,M300:300 --passes 60",
         {"screen miscon_screen\n", "result 0 session_result 0 active_screen 20"}, {}},
        {"25" + career, {"screen save_game_screen\n", "result 2 session_result 2"}, {}},
        // The roster without a commander is the new-career screen.
        {"11", {"screen career_screen\n"}, {"roster_screen"}},
        // The window after the front end: the Resolution setting, 640x480 without one.
        {"18" + career + " --config Resolution=1024x768", {"resize 1024x768\n"}, {}},
        {"18" + career + " --config Resolution= --window 800x600", {"resize 640x480\n"}, {}},
        {"18" + career + " --config Resolution=640x480", {}, {"resize"}},
    };
    for (const Case& c : cases) {
        const CommandResult r = Frontend(c.args);
        ASSERT_EQ(r.status, 0) << c.args << "\n" << r.out;
        for (const std::string& e : c.expected) EXPECT_TRUE(has(r.out, e)) << c.args << " lacks " << e << "\n" << r.out;
        for (const std::string& a : c.absent) EXPECT_FALSE(has(r.out, a)) << c.args << " has " << a << "\n" << r.out;
    }
}

TEST_F(FrontendCommand, AChangedProfileIsSavedOnceAndForgetsTheSaveSlot)
{
    const CommandResult r = run_tool(game->path(), "frontend 20" + career + " --config ExitOption=8193 --save-slot 3");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has(r.out, "save_slot -1\nresult 0 session_result 0 active_screen 20 return_screen 20 exit_option 1\n"))
        << r.out;
    std::ifstream file(game->path() / "qxconfig.ini");
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_TRUE(has(text.str(), "ExitOption=1\n")) << "the cleared bit was written:\n" << text.str();
}

TEST_F(FrontendCommand, ANestedDispatchKeepsTheShellAndSoundsFollowTheEffectsSwitch)
{
    // ESC leaves the nested Commlink.
    const CommandResult on = Frontend("18" + career + " --test-screen 18=nest:17 --input 1*3");
    ASSERT_EQ(on.status, 0) << on.out;
    EXPECT_EQ(lines_with(on.out, "shell "), (std::vector<std::string>{"shell load", "shell sounds 6", "shell free"}));
    EXPECT_TRUE(has(on.out, "dispatch 18\nscreen logistix_screen\nsound 1 fe06.wav\ndispatch 17\nscreen commlink_screen\n"))
        << on.out;
    // The click once at the load, the screen sound before every id acted on.
    EXPECT_EQ(lines_with(on.out, "sound 1 fe03").size(), 1u) << on.out;
    EXPECT_EQ(lines_with(on.out, "sound 1 fe06").size(), lines_with(on.out, "dispatch ").size()) << on.out;

    const CommandResult off = Frontend("18" + career + " --test-screen 18=nest:17 --config Effects=false --input 1*3");
    ASSERT_EQ(off.status, 0) << off.out;
    EXPECT_TRUE(lines_with(off.out, "sound ").empty()) << off.out;
    EXPECT_TRUE(has(off.out, "shell sounds 6\n")) << "all six still loaded";
}

TEST_F(FrontendCommand, QuitConfirmation)
{
    // A screen that asks for the quit confirmation; yes is at (270, 200), no at (270, 430).
    const std::string asks = "18" + career + " --test-screen 18=quit";
    const CommandResult yes = Frontend(asks + " --input 'M200:270,W2,L200:270'");
    ASSERT_EQ(yes.status, 0) << yes.out;
    EXPECT_TRUE(has(yes.out, "dispatch 98\nscreen quit_confirm_screen\n")) << yes.out;
    EXPECT_TRUE(has(yes.out, "result 2 session_result 1 active_screen 18 ")) << yes.out;

    const CommandResult no = Frontend(asks + " --input 'M430:270,W2,L430:270'");
    ASSERT_EQ(no.status, 0) << no.out;
    EXPECT_TRUE(has(no.out, "dispatch 98\nscreen quit_confirm_screen\n")) << no.out;
    EXPECT_TRUE(has(no.out, "dispatch 18\nscreen logistix_screen\n")) << "back to the screen it was opened from";
    EXPECT_TRUE(has(no.out, "result 0 session_result 0 active_screen 20 ")) << no.out;

    const CommandResult alone = Screen("quit --input 'M200:270,W2,L200:270'");
    ASSERT_EQ(alone.status, 0) << alone.out;
    EXPECT_TRUE(has(alone.out, "confirm 1\n")) << alone.out;
}

TEST_F(FrontendCommand, ScreenSwitchPopup)
{
    struct Case {
        std::string args;
        std::string expected;
    };
    // Entry i of the pop-up covers the rows 61 + 19 i .. 79 + 19 i; the picture unrolls for about 165 passes.
    const std::vector<Case> cases = {
        {career + " --set assignment=2", "popup row 5 entries 1\n"},
        {career + " --set player_craft_class=3 --set dock_location=X", "popup row 3 entries 7\n"},
        {career + " --input 'M500:60,W180,M500:110,W5,L500:110'", "result 19\n"},
        // Leaving the area cancels: while unrolling even with a button held, and after.
        {career + " --input 'M500:60,W20,H300:300*10'", "result -1\n"},
        {career + " --input 'M500:60,W180,M300:300'", "result -1\n"},
        {career + " --lock 1 --input 'M500:60,W180,L500:110'", "result -1\n"},
    };
    for (const Case& c : cases) {
        const CommandResult r = Screen("switch-popup" + c.args + " --passes 400");
        ASSERT_EQ(r.status, 0) << c.args << "\n" << r.out;
        EXPECT_TRUE(has(r.out, c.expected)) << c.args << "\n" << r.out;
    }
    const CommandResult chosen = Screen("switch-popup" + career + " --input 'M500:60,W180,M500:110,W5,L500:110'");
    EXPECT_EQ(lines_with(chosen.out, "sound 1 fe04.wav").size(), 1u) << chosen.out;
    EXPECT_EQ(lines_with(chosen.out, "sound ").size(), 4u) << "click, pop-up, two selection changes:\n" << chosen.out;
    EXPECT_FALSE(has(Screen("switch-popup" + career + " --lock 1 --passes 5").out, "popup row"));
}

TEST_F(FrontendCommand, TextMenuSpreadsOverFullColumnsAndSkipsEmptyTexts)
{
    auto texts = [](int n) {
        std::string list;
        for (int i = 0; i < n; ++i) list += (i ? ",E" : "E") + std::to_string(i);
        return list;
    };
    // Near the bottom: as many full columns as the entries need.
    const CommandResult low = Screen("text-menu --texts " + texts(25) + " --at 300:100 --passes 5");
    ASSERT_EQ(low.status, 0) << low.out;
    const int rows = number_after(low.out, "menu rows "), height = number_after(low.out, "row_height ");
    ASSERT_GT(height, 2) << low.out;
    EXPECT_EQ(rows, (480 - 300 - 4 * 8) / height) << low.out;
    EXPECT_EQ(number_after(low.out, "columns "), (25 + rows - 1) / rows) << low.out;
    const CommandResult full = Screen("text-menu --texts " + texts(2 * rows) + " --at 300:100 --passes 5");
    EXPECT_EQ(number_after(full.out, "columns "), 2) << "no third, empty column:\n" << full.out;
    // At the very bottom a column still holds a row.
    const CommandResult bottom = Screen("text-menu --texts A,B,C --at 470:100 --passes 5");
    ASSERT_EQ(bottom.status, 0) << bottom.out;
    EXPECT_TRUE(has(bottom.out, "menu rows 1 columns 3 ")) << bottom.out;

    // The second visible row is the caller's text 2; moving off cancels even with the button held.
    const int second = 100 + 8 + height + height / 2;
    const std::string at = std::to_string(second);
    const CommandResult pick = Screen("text-menu --texts A,,B,C --input 'M110:" + at + ",W3,L110:" + at + "'");
    EXPECT_TRUE(has(pick.out, "menu rows 3 columns 1 ")) << pick.out;
    EXPECT_TRUE(has(pick.out, "result 2\n")) << pick.out;
    const CommandResult off = Screen("text-menu --texts A,,B,C --input 'M110:" + at + ",W3,H400:400*10'");
    EXPECT_TRUE(has(off.out, "result -1\n")) << off.out;
    EXPECT_TRUE(has(Screen("text-menu --texts ,, --passes 5").out, "result -1\n")) << "nothing to show";
}

TEST_F(FrontendCommand, ScrollMenuScrollsAndLandsSubMenuChoices)
{
    const CommandResult probe = Screen("scroll-menu --texts A,B --passes 3");
    const int h = number_after(probe.out, "row_height ");
    ASSERT_GT(h, 2) << probe.out;
    // Rows: corners 8, the up arrow row, the entries, the down arrow row.
    const int first_row = 100 + 8 + h;
    std::string twenty;
    for (int i = 0; i < 20; ++i) twenty += (i ? ",S" : "S") + std::to_string(i);
    const std::string down = std::to_string(first_row + 5 * h + h / 2), entry = std::to_string(first_row + h / 2);
    const CommandResult scrolled =
        Screen("scroll-menu --rows 5 --texts " + twenty + " --input 'M110:" + down + ",W5,M110:" + entry + ",W3,L110:" + entry + "'");
    ASSERT_EQ(scrolled.status, 0) << scrolled.out;
    EXPECT_TRUE(has(scrolled.out, "menu rows 5 columns 1 ")) << scrolled.out;
    const std::vector<std::string> steps = lines_with(scrolled.out, "scroll ");
    ASSERT_FALSE(steps.empty()) << scrolled.out;
    EXPECT_EQ(steps.front(), "scroll 1");
    // One pass skipped after each step.
    EXPECT_LE(steps.size(), 4u) << scrolled.out;
    EXPECT_TRUE(has(scrolled.out, "result " + std::to_string(number_after(steps.back(), "scroll ")) + "\n"))
        << "the first row shown:\n" << scrolled.out;

    // B opens its sub-menu under the cursor; Y there is chosen, landing in B, and B's index is the result.
    const int b = first_row + h + h / 2;
    const int y_in_sub = first_row + h + 8 + h + h + h / 2;
    const CommandResult sub = Screen("scroll-menu --texts A,B:X:Y,C --input 'M110:" + std::to_string(b) + ",W3,M120:" +
                                     std::to_string(y_in_sub) + ",W3,L120:" + std::to_string(y_in_sub) + "'");
    ASSERT_EQ(sub.status, 0) << sub.out;
    EXPECT_TRUE(has(sub.out, "entry 1 chosen 1\nresult 1\n")) << sub.out;
}

} // namespace
