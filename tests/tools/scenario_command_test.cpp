// orvax-tool scenario over the built demo data: the demo mission started, its scripts signalled, its
// clock run with the mission chain, the awards, and the world dump; the argument errors.
#include "tools/tool_commands.h"

#include "support/run_command.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

class ScenarioCommand : public ::testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        game = new TempDir;
        ASSERT_EQ(tool_build_content({game->path().string()}), 0);
    }
    static void TearDownTestSuite()
    {
        delete game;
        game = nullptr;
    }
    static CommandResult Scenario(const std::string& args) { return run_tool(game->path(), "scenario " + args); }
    static TempDir* game;
};
TempDir* ScenarioCommand::game = nullptr;

TEST_F(ScenarioCommand, DemoTriggersSetFlagsAndOrders)
{
    // Placed and started: the patrol beside Tarsis Station, its guard in formation, both announced, flag 1
    // of the begin trigger; the user event still queued.
    const CommandResult start = Scenario("cmdr_R0000");
    ASSERT_EQ(start.status, 0) << start.out;
    EXPECT_EQ(start.out.rfind("region 0 nulspace\nregion 1 Tarsis\n  object 2049 \"Tarsis Patrol\" model LANCE.3D race 1 "
                              "caste 0 life -128 visible 1 pos ",
                              0),
              0u)
        << start.out;
    EXPECT_NE(start.out.find("mission 3 action 5 nav 2 goal - target 2049 leader 2049 escorted 2049 order 0\n"),
              std::string::npos)
        << start.out;
    EXPECT_NE(start.out.find("flags\n  2049 0x00000041\n  2050 0x00000001\nminute_events\n  \"one-off\" due 2 number 7 "
                             "object -\nms_events\n"),
              std::string::npos)
        << start.out;

    // The user event: flag 3, a patrol of its own region, and the guard closing up.
    const CommandResult user = Scenario("cmdr_R0000 --signal user 7");
    ASSERT_EQ(user.status, 0);
    EXPECT_NE(user.out.find("  2049 0x00000141\n"), std::string::npos) << user.out;
    EXPECT_NE(user.out.find("mission 7 action 6 nav 2 goal - target - leader - escorted - order -1\n"),
              std::string::npos)
        << user.out;
    EXPECT_NE(user.out.find("mission 3 action 7 nav 2 goal 2049 target 2049 leader 2049 escorted 2049"),
              std::string::npos)
        << user.out;

    // The game clock: the event of minute 2 fires after 90 s and a step (the first minute lasts 30 s).
    EXPECT_NE(Scenario("cmdr_R0000 --run 90000").out.find("  2049 0x00000041\n"), std::string::npos);
    const CommandResult run = Scenario("cmdr_R0000 --run 90100");
    EXPECT_NE(run.out.find("  2049 0x00000141\n  2050 0x00000001\nminute_events\nms_events\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.substr(0, run.out.find("commander ")),
              user.out.substr(0, user.out.find("minute_events")) + "minute_events\nms_events\n");
}

TEST_F(ScenarioCommand, TheChainRunsWithTheClockAndTheAwardsScore)
{
    // The chain's first step is at minute 0, so its first record starts at minute 1 (after 30 s) with the
    // headquarters' orders in the captain's log, which the first write makes.
    const std::filesystem::path log = game->path() / "save" / "player.log";
    std::filesystem::remove(log);
    const CommandResult fresh = Scenario("cmdr_R0000");
    ASSERT_EQ(fresh.status, 0);
    EXPECT_NE(fresh.out.find("ms_events\ncommander experience 0 credits 0 medals 0 0 0 0 0 0 0 0 status 0 rank 0 "
                             "career 0\nguests\nprisoners\nintruders\nchain state 0 current - next 0 reminder 0 skip 0\n"),
              std::string::npos)
        << fresh.out;
    EXPECT_FALSE(std::filesystem::exists(log));
    const CommandResult run = Scenario("cmdr_R0000 --run 200000");
    ASSERT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("chain state 1 current 1 next 11 reminder 4900 skip 0\n"), std::string::npos) << run.out;
    std::ifstream in(log, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    constexpr char entry[] = "    00:01 - HEADQUARTERS\0"
                             "    Patrol the Tarsis system and report to Tarsis Station.\0"
                             "    Hostile craft have been seen near the Oruna Gate.\0 ";
    EXPECT_EQ(bytes.str(), std::string(entry, sizeof entry));

    // Against the Terran military commander: the Gammulan raider killed by the player (4098) gives 50 and
    // towed in 150 and 1000 credits, the insurgent station killed 5500 and taken 5000 and medal 6.
    const CommandResult awards = Scenario("cmdr_R0000 --award kill 2052 4098 --award kill 2051 4098 "
                                          "--award bring 2052 --award station 2051 --award kill 2052 -");
    ASSERT_EQ(awards.status, 0);
    EXPECT_NE(awards.out.find("commander experience 10700 credits 1000 medals 0 0 0 0 0 0 1 0 status 0 rank 0 "
                              "career 0\n"),
              std::string::npos)
        << awards.out;
}

TEST_F(ScenarioCommand, SignalsInOrderAndTheTrace)
{
    const CommandResult r = run_command(game->path(), "ORVAX_TEST_DEBUG_LOG=trace.log '" + tool_path() +
                                                          "' scenario cmdr_R0000 --signal destroyed 2049 2050 "
                                                          "--signal captured 2050 - --signal removed 2050");
    ASSERT_EQ(r.status, 0) << r.out;
    // Destroyed (0x2, flag 2 by its own trigger), captured (0x8000), removed (no longer announced).
    EXPECT_NE(r.out.find("flags\n  2049 0x000000c3\n  2050 0x00008000\n"), std::string::npos) << r.out;
    std::ifstream trace(game->path() / "trace.log");
    std::stringstream text;
    text << trace.rdbuf();
    EXPECT_NE(text.str().find("Script action for TER/MIL Tarsis Patrol:flag2\nflag2 2049 SET\n"), std::string::npos)
        << text.str();
}

TEST_F(ScenarioCommand, ArgumentErrors)
{
    struct Case {
        const char* args;
        int status;
    };
    const Case cases[] = {
        {"", 2},
        {"--run 5", 2},
        {"cmdr_R0000 --signal bogus 1", 2},
        {"cmdr_R0000 --signal reach 2049 1", 2},
        {"cmdr_R0000 --signal hit x", 2},
        {"cmdr_R0000 --run -1", 2},
        {"cmdr_R0000 --walk", 2},
        {"twelve_chars", 2},
        {"cmdr_R0000 --signal hit 3000", 1},
        {"cmdr_R0000 --award fly 2049", 2},
        {"cmdr_R0000 --award kill", 2},
        {"cmdr_R0000 --award bring 2049 2050", 2},
        {"cmdr_R0000 --award station 3000", 1},
        {"missing", 1},
    };
    for (const Case& c : cases) {
        const CommandResult r = Scenario(c.args);
        EXPECT_EQ(r.status, c.status) << c.args;
        EXPECT_EQ(r.out, "") << c.args;
    }
}

} // namespace
