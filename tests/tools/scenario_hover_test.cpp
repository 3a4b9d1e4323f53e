// The HUD's hover in the demo scenario: a page preview and its restoring, the map menu's zoom, the
// capital ship's status pop-up and the cheat mode's diagnostic menu on the target.
#include "support/built_game.h"
#include "support/run_command.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ScenarioHover : public BuiltGameSuite {
  protected:
    static CommandResult Scenario(const std::string& args) { return run_tool(game->path(), "scenario " + args); }
    // The display page of the player's record in the dump ("page N" of the keys line).
    static std::string page(const std::string& out)
    {
        const std::size_t keys = out.find("\nkeys panels ");
        if (keys == std::string::npos) return "?";
        const std::size_t at = out.find(" page ", keys);
        return out.substr(at + 6, out.find(' ', at + 6) - at - 6);
    }
};

TEST_F(ScenarioHover, VideoLinkPreviewsItsPageUntilTheCursorLeaves)
{
    const std::string video_link = "--mouse 432,372";
    const CommandResult resting = Scenario("cmdr_R0000 " + video_link + " --hud 1");
    ASSERT_EQ(resting.status, 0) << resting.out;
    EXPECT_NE(resting.out.find("hud frame 1\n  hotspot 167\n"), std::string::npos) << resting.out;
    EXPECT_EQ(page(resting.out), "1");
    const CommandResult left = Scenario("cmdr_R0000 " + video_link + " --hud 1 --mouse 300,40 --hud 1");
    EXPECT_EQ(page(left.out), "0");
    const CommandResult clicked =
        Scenario("cmdr_R0000 " + video_link + ",1 --hud 1 " + video_link + " --hud 1 --mouse 300,40 --hud 1");
    EXPECT_EQ(page(clicked.out), "1");
}

TEST_F(ScenarioHover, RegionMapOpensTheMapMenuWhoseFactorsSetTheRange)
{
    const CommandResult r = Scenario("cmdr_R0000 --mouse 206,424,1 --hud 1 --mouse 206,424 --hud 1 --choose 6");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("  title \"NID MAP\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" range 23 "), std::string::npos) << r.out;
}

TEST_F(ScenarioHover, CommandCraftControlPopsUpTheCapitalShipsStatus)
{
    // Its last line gives the speed setting (in the craft's speed units), not the shield's display value.
    const CommandResult r = Scenario("cmdr_R0000 --set thrust_setting=420 --mouse 611,318 --hud 1");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("\"COMMAND CRAFT VIGILANT (KAVRENSTRIDER) STATUS\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\\tSPD: 0420\\t \""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"LOCATION:\\tTARSIS\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"EMD: OFF\\tTRB: OFF\\tCLOAK: --:--\""), std::string::npos) << r.out;
}

// The display panel's Craft Status and Crew Display buttons and the information panel's Probe Link button
// switch to their page and open a menu; what the player picks there is what the page then shows.
TEST_F(ScenarioHover, PageMenusPickWhatTheirPagesShow)
{
    // What a run drew after its last pick.
    const auto after = [](const CommandResult& r, const std::string& pick) {
        const std::size_t at = r.out.find("\n" + pick + "\n");
        return at == std::string::npos ? std::string() : r.out.substr(at);
    };
    const std::string craft_page = "--mouse 432,428,1 --hud 1 --mouse 432,428 --hud 1";
    const CommandResult craft = Scenario("cmdr_R0000 " + craft_page + " --choose 5 --hud 1");
    ASSERT_EQ(craft.status, 0) << craft.out;
    EXPECT_NE(craft.out.find("  item 5 number 5 \"SC-1 (SHUTTLE)\""), std::string::npos) << craft.out;
    EXPECT_NE(after(craft, "choose 5").find("text \"SC-1 (Shuttle)\" x=539 y=347 "), std::string::npos) << craft.out;

    // Pilots, the third: the page lists the eight pilots' lines (14 apart, where the officers' nine are 12
    // apart) with the third one selected.
    const std::string crew_page = "--mouse 432,415,1 --hud 1 --mouse 432,415 --hud 1";
    const CommandResult crew = Scenario("cmdr_R0000 " + crew_page + " --choose 2 --choose 3 --hud 1");
    ASSERT_EQ(crew.status, 0) << crew.out;
    const std::string pilots = after(crew, "choose 3");
    EXPECT_NE(pilots.find("text \"ABSENT\" x=530 y=448 "), std::string::npos) << crew.out;
    EXPECT_EQ(pilots.find("text \"ABSENT\" x=530 y=446 "), std::string::npos) << crew.out;
    EXPECT_NE(pilots.find(" page 4 subpages 0,0,0,0,2,0,0,0 "), std::string::npos) << crew.out;

    const std::string probe_page = "--mouse 206,466,1 --hud 1 --mouse 206,466 --hud 1";
    const CommandResult probe = Scenario("cmdr_R0000 " + probe_page + " --choose 4 --hud 1");
    ASSERT_EQ(probe.status, 0) << probe.out;
    EXPECT_NE(after(probe, "choose 4").find("text \"Probe 4 \" x=99 y=347 "), std::string::npos) << probe.out;
}

TEST_F(ScenarioHover, DiagnosticMenuSetsTheTargetsRace)
{
    // Modify Target, Race, Empirian: the raider 2057 (race 10) becomes race 2.
    const CommandResult r = Scenario("cmdr_R0000 --cheat --target 2057 --menu diagnostic --choose 2 --choose 1 --choose 3");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("  object 2057 \"Gammulan raider\" model RAPTOR.3D race 2 caste 6 "), std::string::npos)
        << r.out;
}

} // namespace
