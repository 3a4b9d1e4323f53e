// orvax-tool scenario over the built demo data: the demo mission started by the scenario start, its
// scripts signalled, its clock run with the mission chain, the awards, and the world dump; the start
// fields of the command line; the argument errors.
#include "support/built_game.h"
#include "tools/common/tool_commands.h"

#include "support/run_command.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "core/vector3d.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

class ScenarioCommand : public BuiltGameSuite {
  protected:
    static CommandResult Scenario(const std::string& args) { return run_tool(game->path(), "scenario " + args); }
};

// The position and radius of the first object line of the dump with that script id and name.
struct Placed {
    Vector3d pos;
    double radius = 0.0;
    bool found = false;
};
Placed placed(const std::string& dump, const std::string& object)
{
    Placed p;
    const std::size_t at = dump.find("  object " + object + " ");
    if (at == std::string::npos) return p;
    std::istringstream line(dump.substr(at, dump.find('\n', at) - at));
    std::string word;
    while (line >> word) {
        if (word == "pos") line >> p.pos.x >> p.pos.y >> p.pos.z;
        if (word == "radius") line >> p.radius;
    }
    p.found = true;
    return p;
}

TEST_F(ScenarioCommand, DemoStartsBesideTheDock)
{
    // The scenario start itself: every scripted object placed and announced, the capital ship beside its
    // host (4r out and 4r to the side of it), the lead's begin trigger (flag 1, user event 7 a minute on),
    // the mission's user event 8 and the wing entry's first try queued.
    const CommandResult start = Scenario("cmdr_R0000");
    ASSERT_EQ(start.status, 0) << start.out;
    EXPECT_EQ(start.out.rfind("region 0 nulspace\n  shots 0\nregion 1 TARSISZ\n  object 2049 \"Tarsis Patrol\" model LANCE.3D race 1 "
                              "caste 0 life -128 visible 1 pos ",
                              0),
              0u)
        << start.out;
    const Placed dock = placed(start.out, "2053 \"TARSIS DOCK\" model STATION.3D");
    const Placed ship = placed(start.out, "0 \"COMMAND CRAFT\" model KSTRIDER.3D");
    ASSERT_TRUE(dock.found && ship.found) << start.out;
    // The dock orbits nothing: d is its direction from the origin.
    const Vector3d d = dock.pos.Normalized();
    const Vector3d beside =
        dock.pos.Plus(d.Times(4.0 * dock.radius)).Plus(Vector3d(0, 0, 1).Cross(d).Times(4.0 * dock.radius));
    EXPECT_NEAR(ship.pos.x, beside.x, 0.01) << start.out;
    EXPECT_NEAR(ship.pos.y, beside.y, 0.01) << start.out;
    EXPECT_NEAR(ship.pos.z, beside.z, 0.01) << start.out;
    EXPECT_NE(start.out.find("player slot 0 \"COMMAND CRAFT\" speed 500.000 velocity "), std::string::npos) << start.out;
    EXPECT_NE(start.out.find("  object 2055 \"Empirian wing\" model RAPTOR.3D race 2 caste 3 life -128 visible 1 pos "),
              std::string::npos)
        << start.out;
    EXPECT_NE(start.out.find("flags\n  2049 0x00000041\n  2050 0x00000001\n  2053 0x00000001\n  2054 0x00000041\n"
                             "  2055 0x00000001\n  2056 0x00000001\n  2057 0x00000001\n  2058 0x00000001\n"
                             "  2059 0x00000001\n  2060 0x00000001\nminute_events\n  \"one-off\" due 1 number 7 object -\n"
                             "  \"one-off\" due 2 number 8 object -\n  \"AG\" due 30 number 0 object -\nms_events\n"),
              std::string::npos)
        << start.out;

    // The first minute ends after 30 s: the lead calls in (flag 2).
    EXPECT_NE(Scenario("cmdr_R0000 --run 30000").out.find("  2054 0x00000041\n"), std::string::npos);
    const CommandResult called = Scenario("cmdr_R0000 --run 30100");
    EXPECT_NE(called.out.find("  2054 0x000000c1\n"), std::string::npos) << called.out;
    EXPECT_EQ(called.out.find("number 7"), std::string::npos) << called.out;

    // User event 8: the patrol's flag 3, a patrol of its own region, and the guard closing up.
    const CommandResult user = Scenario("cmdr_R0000 --signal user 8");
    ASSERT_EQ(user.status, 0);
    EXPECT_NE(user.out.find("  2049 0x00000141\n"), std::string::npos) << user.out;
    EXPECT_NE(user.out.find("mission 7 action 6 nav 2 goal - target - leader - escorted - order -1\n"),
              std::string::npos)
        << user.out;
    EXPECT_NE(user.out.find("mission 3 action 7 nav 2 goal 2049 target 2049 leader 2049 escorted 2049"),
              std::string::npos)
        << user.out;
}

// The player's craft as the scenario start leaves it: fields set, a target given, commands run with what the
// crew answers, and the player block of the dump.
TEST_F(ScenarioCommand, PlayerCommandsPrintTheirResultsAndTheCrewsAnswers)
{
    const CommandResult r = Scenario("cmdr_R0000 --set shield_setting=5 --player full-stop --target 2053 "
                                     "--set cloak_reserve=0 --player cloak:on --player preset:3");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.rfind("full-stop -> shield 0 level 0\n  delayed JXV15.WAV 1000\n  delayed JXV29.WAV 1000\n"
                          "cloak:on -> cloak 0\n  voice 1 JXV97CCE 1000 4\n"
                          "preset:3 -> thrust 240 engines 1\n  voice 2 JXV81AFO 500 4\nregion 0 ",
                          0),
              0u)
        << r.out;
    EXPECT_NE(r.out.find("\n  target 2053 hold 0 camera -\n  designations -1:0:- "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n  armed 1 engines 1 reactor 1 thrust 240 shield 0 level 0 cloak 0 towed - jump 0\n"),
              std::string::npos)
        << r.out;

    EXPECT_EQ(Scenario("cmdr_R0000 --player nosuch").status, 2);
    EXPECT_EQ(Scenario("cmdr_R0000 --set nosuch=1").status, 2);
    EXPECT_EQ(Scenario("cmdr_R0000 --target 99999").status, 1);
}

TEST_F(ScenarioCommand, KeysMakeAFrameEachAndPrintWhatChanged)
{
    // P notes the target; Alt+X kills it only in cheat mode; two T in one frame step the radar from the space
    // contacts to the fleet list and back, which changes nothing; '.'
    // steps from the wreck to the next radar contact; a frame without codes changes nothing; Shift+9 with
    // the engines stopped (below 75 %) is refused by the helm.
    const CommandResult r = Scenario("cmdr_R0000 --target 2054 --key 25 --key 245 --cheat --key 245 --key 20,20 "
                                     "--key 52 --frame --set engines_running=0 --key 110");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.rfind("key 25\n  message 0 TARGET ADDED TO PRIORITY LIST - 500 4\n  sound BEEP1.WAV\n"
                          "key 245\n"
                          "key 245\n  target_life -128 -> 126\n"
                          "key 20,20\n"
                          "key 52\n  hud_target 2054 -> 2055\n  target_life 126 -> -128\n  camera_target - -> 2055\n"
                          "frame\n"
                          "key 110\n  voice 2 JXV81FFO 500 0\nregion 0 ",
                          0),
              0u)
        << r.out;
    EXPECT_NE(r.out.find("\npriority: 2054 "), std::string::npos) << r.out;
}

// The view and flight keys that act on the player's own values: F lifts the craft standing on the landing
// field off the ground (it hovers, taking off); F10 follows the player's target, which need not be
// designated, and with no target changes nothing; Scroll Lock's gun-sight mode ends the hover.
TEST_F(ScenarioCommand, LiftOffAndTheTargetsOutsideView)
{
    const CommandResult lift =
        Scenario("cmdr_R0000 --region TarsisPrime --set on_ground=1 --set hover_state=2 --key 33 --key 70");
    ASSERT_EQ(lift.status, 0) << lift.out;
    EXPECT_EQ(lift.out.rfind("key 33\n  on_ground 1 -> 0\n  hover_state 2 -> 1\n", 0), 0u) << lift.out;
    EXPECT_NE(lift.out.find("\nkey 70\n  hover_state 1 -> 0\n  gun_sight_mode 0 -> 1\n"), std::string::npos)
        << lift.out;

    // F1 first: the demo starts in the outside view.
    const CommandResult follow = Scenario("cmdr_R0000 --target 2057 --key 59 --key 68");
    ASSERT_EQ(follow.status, 0) << follow.out;
    EXPECT_NE(follow.out.find("\nkey 68\n  camera_target - -> 2057\n  view_mode 0 -> 31\nregion 0 "), std::string::npos)
        << follow.out;
    EXPECT_EQ(follow.out.find("designated_target"), std::string::npos) << "nothing designated\n" << follow.out;

    const CommandResult none = Scenario("cmdr_R0000 --key 59 --key 68");
    ASSERT_EQ(none.status, 0) << none.out;
    EXPECT_NE(none.out.find("\nkey 68\nregion 0 "), std::string::npos) << none.out;
}

// Esc with a target that takes no orders: the notice opens at once (the frame's next code, none, opens
// it), the entry mode in the dump; a second Esc closes it.
TEST_F(ScenarioCommand, EscShowsTheOrdersNoticeAndASecondEscClosesIt)
{
    const CommandResult r = Scenario("cmdr_R0000 --target 2054 --key 1 --key 1");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.rfind("key 1\n  entry_mode 0 -> 13\nmenu 0 at ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("  title \"CANNOT ISSUE ORDERS TO EMP/SCI EMPIRIAN LEAD\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nkey 1\n  entry_mode 13 -> 0\nmenu -\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\ninput mouse_flight 0 entry_mode 0 "), std::string::npos) << r.out;
}

// Alt+E in space: the commander leaves the capital ship on foot, beside it and weightless.
TEST_F(ScenarioCommand, TheKeyThatLeavesTheCraftPutsTheCommanderOnFoot)
{
    const CommandResult r = Scenario("cmdr_R0000 --key 218");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.rfind("key 218\n  player_slot 0 -> 66\n", 0), 0u) << r.out;
    const std::size_t at = r.out.find("\nplayer slot 66 ");
    ASSERT_NE(at, std::string::npos) << r.out;
    double x, y, z;
    ASSERT_EQ(std::sscanf(r.out.c_str() + r.out.find("\n  on_foot weightless 1 on_ground 0 pos ", at),
                          "\n  on_foot weightless 1 on_ground 0 pos %lf %lf %lf", &x, &y, &z),
              3)
        << r.out;
    // The ship's own line gives its place; the commander stands within its radius and a little more.
    const std::size_t ship = r.out.find("\"COMMAND CRAFT\" model KSTRIDER.3D ");
    ASSERT_NE(ship, std::string::npos) << r.out;
    double sx, sy, sz, radius;
    ASSERT_EQ(std::sscanf(r.out.c_str() + r.out.find(" pos ", ship), " pos %lf %lf %lf", &sx, &sy, &sz), 3);
    ASSERT_EQ(std::sscanf(r.out.c_str() + r.out.find(" radius ", ship), " radius %lf", &radius), 1);
    EXPECT_NEAR(std::hypot(x - sx, y - sy, z - sz), radius, 1.0);
}

// Alt+D beside Tarsis Dock in the demo career, continued as C continues it (the flight officer is on the
// bridge, as every new game seats him): with no target he says so; a fixed feature of the region as the
// target (N then '.' picks the first contact while the information panel has the keys) ends the request
// with nothing said; the dock itself is beyond docking range.
TEST_F(ScenarioCommand, TheDockKeyInTheDemoCareer)
{
    TempDir dir;
    ASSERT_TRUE(lay_out_demo_game(dir.path()));
    const std::string career = std::string(ORVAX_SOURCE_DIR) + "/tests/support/demo_career.txt";
    ASSERT_EQ(run_tool(dir.path(), "commander-script '" + career + "'").status, 0);
    struct Case {
        const char* keys;
        const char* answer; // from the key's line to the world dump's first line
    };
    const Case cases[] = {
        {"--key 232", "key 232\n  voice 2 JXV81KFO 500 0\nregion 0 "},
        {"--key 49 --key 52 --key 232", "\nkey 52\n  hud_target - -> ?\n  target_life - -> -128\n  camera_target - -> ?\n"
                                        "key 232\nregion 0 "},
        {"--target 2053 --key 232", "key 232\n  message 0 Out of docking range BEEP12.WAV 1100 0\nregion 0 "},
    };
    for (const Case& c : cases) {
        const CommandResult r = run_tool(dir.path(), std::string("scenario --profile 0 ") + c.keys);
        ASSERT_EQ(r.status, 0) << c.keys << "\n" << r.out;
        EXPECT_NE(r.out.find(c.answer), std::string::npos) << c.keys << "\n" << r.out;
    }
}

TEST_F(ScenarioCommand, StartFieldsFromTheCommandLine)
{
    struct Case {
        const char* args;
        const char* player; // the start of the player line
    };
    const Case cases[] = {
        {"--craft-class raptor_fighter", "player slot 1 \"FC\" speed 20.000 velocity "},
        {"--craft marine.3d", "player slot 66 "},
        {"--region VELANZ", "player slot 0 \"COMMAND CRAFT\" speed 500.000 velocity "}, // no host: an arrival point
    };
    for (const Case& c : cases) {
        const CommandResult r = Scenario(std::string("cmdr_R0000 ") + c.args);
        EXPECT_EQ(r.status, 0) << c.args;
        EXPECT_NE(r.out.find(c.player), std::string::npos) << c.args << "\n" << r.out;
    }
    // A craft that no definition names: the start refuses the scenario, and the tool says so.
    EXPECT_EQ(Scenario("cmdr_R0000 --craft NOSUCH.3D").status, 1);
    // A region that the galaxy does not have ends the start.
    EXPECT_EQ(Scenario("cmdr_R0000 --region Nowhere").status, 1);
}

TEST_F(ScenarioCommand, TheChainRunsWithTheClockAndTheAwardsScore)
{
    // The chain's first step is at minute 0, so its first record starts at minute 1 (after 30 s) with the
    // headquarters' orders in the captain's log, which the first write makes with the day's header.
    const std::filesystem::path log = game->path() / "save" / "player.log";
    std::filesystem::remove(log);
    const CommandResult fresh = Scenario("cmdr_R0000");
    ASSERT_EQ(fresh.status, 0);
    EXPECT_NE(fresh.out.find("ms_events\ncommander experience 0 credits 0 medals 0 0 0 0 0 0 0 0 status 0 rank 0 "
                             "career 0\n  clock 0 minute_phase 0 game_minute 0 ms_left 30000 strategic_ms 0\nguests\nprisoners\nintruders\nchain state 0 current - next 0 reminder 0 skip 0\n"),
              std::string::npos)
        << fresh.out;
    EXPECT_FALSE(std::filesystem::exists(log));
    const CommandResult run = Scenario("cmdr_R0000 --run 200000");
    ASSERT_EQ(run.status, 0);
    // The player's ship is in the record's region (Tarsis), which ends phase 1 at once; a minute to report
    // and one more, and at minute 3 the second record begins with its orders.
    EXPECT_NE(run.out.find("chain state 1 current 2 next 13 reminder 4900 skip 0\n"), std::string::npos) << run.out;
    std::ifstream in(log, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    constexpr char entry[] = "[01/01/3000]\0 \0"
                             "    00:01 - HEADQUARTERS\0"
                             "    Patrol the Tarsis system and report to Tarsis Dock.\0"
                             "    Hostile craft have been seen near the Oruna Gate.\0 \0"
                             "    00:03 - HEADQUARTERS\0"
                             "    Raiders have gone to ground in the Oruna sector.\0"
                             "    Take the Oruna Gate and clear the sector of them.\0 ";
    EXPECT_EQ(bytes.str(), std::string(entry, sizeof entry));

    // For the demo's Terran commander of EarthCom: the Gammulan raider killed by the player (4098) gives 50
    // and towed in 150 and 1000 credits, the insurgent station killed 5500; taking it gives nothing, as
    // neither side of that pair is hostile to the other.
    const CommandResult awards = Scenario("cmdr_R0000 --award kill 2052 4098 --award kill 2051 4098 "
                                          "--award bring 2052 --award station 2051 --award kill 2052 -");
    ASSERT_EQ(awards.status, 0);
    EXPECT_NE(awards.out.find("commander experience 5700 credits 1000 medals 0 0 0 0 0 0 0 0 status 0 rank 0 "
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

TEST_F(ScenarioCommand, RadarContactsRecentObjectsAndRows)
{
    // Long range: the region's features and every craft of Tarsis; the start noted the capital ship.
    const CommandResult far = Scenario("cmdr_R0000 --radar-mode 2 --push 0 2049 --note 2053 --row 2049");
    ASSERT_EQ(far.status, 0) << far.out;
    EXPECT_EQ(far.out.rfind("row 2049 |\\ec\\tTARSIS\\tTER\\tMIL\\tTarsis Patrol\\tSTRIKE\\t\\t\\tSHE:", 0), 0u)
        << far.out;
    EXPECT_NE(far.out.find("\ncontacts TARSISZ 0x"), std::string::npos) << far.out;
    EXPECT_NE(far.out.find(" 2049 colour 9 at 0 0\n"), std::string::npos) << far.out;
    EXPECT_NE(far.out.find(" 2053 colour 9 at 0 0\n"), std::string::npos) << far.out;
    EXPECT_NE(far.out.find("\npriority: 2053 \"COMMAND CRAFT\" - "), std::string::npos) << far.out;
    EXPECT_NE(far.out.find("\nordered: - - - - - - - - - -\nobserved: 2049 - - - - - - - - -\n"), std::string::npos)
        << far.out;

    // Medium range lists the features alone; a removal leaves a hole.
    const CommandResult medium = Scenario("cmdr_R0000 --radar-mode 0 --priority-remove 4098");
    ASSERT_EQ(medium.status, 0) << medium.out;
    EXPECT_EQ(medium.out.find(" 2049 colour "), std::string::npos) << medium.out;
    EXPECT_NE(medium.out.find("\n  contact 0 1 colour 99 at 0 0\n"), std::string::npos) << medium.out;
    EXPECT_NE(medium.out.find("\npriority: - - "), std::string::npos) << medium.out;

    // An empty filter lists nothing.
    const CommandResult none = Scenario("cmdr_R0000 --radar-filter 0");
    ASSERT_EQ(none.status, 0) << none.out;
    EXPECT_NE(none.out.find("\ncontacts TARSISZ 0x1000 count 0\npriority:"), std::string::npos) << none.out;
}

TEST_F(ScenarioCommand, HudFramesShowTheTargetOnTheRadarPanel)
{
    // A craft put ahead of the capital ship and made the target: the panel names it with its range,
    // stores its dot under the mouse at the scope's centre and gives it to the main designation.
    const CommandResult small =
        Scenario("cmdr_R0000 --radar-mode 2 --target 2049 --put 2049 3000,0,0 --mouse 319,410 --hud 2");
    ASSERT_EQ(small.status, 0) << small.out;
    // The mouse rests on the radar panel: each frame names the hot spot and the contacts under the cursor,
    // the patrol and the drifting hulk further on along the capital ship's course.
    EXPECT_NE(small.out.find("hud frame 1\n  hotspot 101\n  hint \"TER/MIL Tarsis Patrol\"\n  hint \"MUL/HAZ Drifting "
                             "hulk\"\nmenu -\nhud frame 2\n"),
              std::string::npos)
        << small.out;
    EXPECT_NE(small.out.find("\ntext \"R 2.83\" x=225 y=358 placement=0 font=0 colour=79\n"), std::string::npos)
        << small.out;
    EXPECT_NE(small.out.find(" 2049 colour 9 at 319 410\n"), std::string::npos) << small.out;
    EXPECT_NE(small.out.find("\n  designations -1:0:2049 "), std::string::npos) << small.out;

    const CommandResult large = Scenario("cmdr_R0000 --radar-mode 2 --target 2049 --put 2049 3000,0,0 --hud 1 "
                                         "--frame-ms 20 --screen 1024x768");
    ASSERT_EQ(large.status, 0) << large.out;
    EXPECT_NE(large.out.find("\ntext \"R 2.83\" x=357 y=571 "), std::string::npos) << large.out;
}

TEST_F(ScenarioCommand, ARaiderLockingAMissileOnThePlayerBlinksOnTheScanner)
{
    // A raider 3000 units ahead: its dot sits in the middle of the scanner. While its tube locks on the
    // capital ship the dot is drawn only in the HUD's blink frames (1, 4 and 5 of the first six at
    // 100 ms a frame); without the lock it shows in every frame.
    const std::string dot = "\nfill x=318..320 y=409..411 colour=FFFC0000\n";
    struct Case {
        int frames;
        bool lock;
        bool shown;
    };
    const Case cases[] = {{1, true, true},  {2, true, false}, {3, true, false}, {4, true, true},
                          {2, false, true}, {3, false, true}};
    for (const Case& c : cases) {
        const CommandResult r = Scenario(std::string("cmdr_R0000 --put 2057 3000,0,0 ") + (c.lock ? "--lock 2057 " : "") +
                                         "--hud " + std::to_string(c.frames));
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(r.out.find(dot) != std::string::npos, c.shown) << c.frames << " " << c.lock << "\n" << r.out;
    }
    // An object without a missile tube cannot lock.
    EXPECT_EQ(Scenario("cmdr_R0000 --lock 2053 --hud 1").status, 1);
}

TEST_F(ScenarioCommand, InformationPanelPagesAndTheDestination)
{
    const CommandResult location = Scenario("cmdr_R0000 --set info_page=2 --hud 1");
    ASSERT_EQ(location.status, 0) << location.out;
    for (const char* line : {"\ntext \"QUAD: \" x=64 ", "\ntext \"Meridian\" x=64 ",
                             "\ntext \"Tarsis system\" x=64 ", "\ntext \"01/01/3000\" x=64 "})
        EXPECT_NE(location.out.find(line), std::string::npos) << line << location.out;

    const CommandResult map = Scenario("cmdr_R0000 --set info_page=0 --set radar_range_step=12 --hud 1");
    ASSERT_EQ(map.status, 0) << map.out;
    EXPECT_NE(map.out.find("\ntext \"x16384\" x=5 y=474 placement=2 font=0 colour=15\n"), std::string::npos) << map.out;

    // The destination gives the jump route at the next frame; cancelling it gives the map page back.
    const CommandResult route = Scenario("cmdr_R0000 --player destination:VELANZ --set info_page=1 --hud 1 "
                                         "--player cancel-destination");
    ASSERT_EQ(route.status, 0) << route.out;
    EXPECT_NE(route.out.find("destination:VELANZ -> destination 2\n  destination_region -1 -> 2\n"), std::string::npos)
        << route.out;
    for (const char* line : {"\ntext \"WAYPOINT 1 OF 1\" ", "\ntext \"NEXT JUMP:\" ", "\ntext \"DESTINATION:\" "})
        EXPECT_NE(route.out.find(line), std::string::npos) << line << route.out;
    EXPECT_NE(route.out.find("cancel-destination -> destination -1\n  destination_region 2 -> -1\n"), std::string::npos)
        << route.out;
    EXPECT_NE(route.out.find("\n  info_page 1 -> 0\n"), std::string::npos) << route.out;
}

TEST_F(ScenarioCommand, SetPositionPutsThePlayersCraftAtRest)
{
    // The capital ship leaves the dock at speed; put elsewhere it stands still there, and the saved game
    // keeps it so. The saved game is taken away again, as every other start of the suite would restore it.
    struct SaveRemover {
        ~SaveRemover() { std::filesystem::remove(game->path() / "save" / "player.sav"); }
    } remover;
    const CommandResult r = Scenario("cmdr_R0000 --set position=60000,-250.5,12 --save");
    ASSERT_EQ(r.status, 0) << r.out;
    const Placed ship = placed(r.out, "0 \"COMMAND CRAFT\" model KSTRIDER.3D");
    ASSERT_TRUE(ship.found) << r.out;
    EXPECT_EQ(ship.pos.x, 60000.0);
    EXPECT_EQ(ship.pos.y, -250.5);
    EXPECT_EQ(ship.pos.z, 12.0);
    EXPECT_NE(r.out.find("\nplayer slot 0 \"COMMAND CRAFT\" speed 0.000 velocity 0.000 0.000 0.000\n"),
              std::string::npos)
        << r.out;
    const CommandResult restored = Scenario("cmdr_R0000");
    ASSERT_EQ(restored.status, 0) << restored.out;
    const Placed again = placed(restored.out, "0 \"COMMAND CRAFT\" model KSTRIDER.3D");
    EXPECT_EQ(again.pos.x, 60000.0);
    EXPECT_EQ(again.pos.y, -250.5);
}

TEST_F(ScenarioCommand, OrdersRunThroughTheExecutor)
{
    // Both receivers attack the raider; then the player's target and the priority list, which need none.
    const CommandResult r = Scenario("cmdr_R0000 --select 2049,2050 --order 3:2057 --order 13:2058 --order 29:2059");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.rfind("select 2049,2050\norder 3:2057\nmenu -\norder 13:2058\nmenu -\norder 29:2059\nmenu -\n", 0), 0u)
        << r.out;
    for (const char* id : {"2049", "2050"}) {
        const std::size_t at = r.out.find(std::string("  object ") + id + " ");
        ASSERT_NE(at, std::string::npos) << id;
        const std::string line = r.out.substr(at, r.out.find('\n', at) - at);
        EXPECT_NE(line.find(" goal 2057 target 2057 "), std::string::npos) << line;
    }
    EXPECT_NE(r.out.find("\n  target 2058 hold "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\npriority: 2059 \"COMMAND CRAFT\" "), std::string::npos) << r.out;

    // An attack on no target clears the receiver's.
    const CommandResult none = Scenario("cmdr_R0000 --select 2049 --order 3:none");
    ASSERT_EQ(none.status, 0) << none.out;
    const std::size_t at = none.out.find("  object 2049 ");
    ASSERT_NE(at, std::string::npos);
    EXPECT_NE(none.out.substr(at, none.out.find('\n', at) - at).find(" target - "), std::string::npos);
}

TEST_F(ScenarioCommand, MenusReachTheDemoGalaxyAndTheSystemControls)
{
    // The quadrants of the demo galaxy, the systems of the second and the locales of its first system.
    const CommandResult r = Scenario("cmdr_R0000 --menu hsd_quadrant --choose 2 --choose 1");
    ASSERT_EQ(r.status, 0) << r.out;
    for (const char* row : {"  item 2 number 2 \"MERIDIAN\" colour 90 sub", "  item 3 number 3 \"ORUNA\"",
                            "  title \"SELECT SYSTEM\"", "  item 2 number 2 \"VELAN\"", "  title \"SELECT LOCALE\"",
                            "  item 1 number 1 \"TARSIS\" colour 90 at "})
        EXPECT_NE(r.out.find(row), std::string::npos) << row << "\n" << r.out;

    // Unticking Weapons in the system controls shows in the world dump.
    const CommandResult off = Scenario("cmdr_R0000 --select 2049 --menu system_controls --choose 1");
    ASSERT_EQ(off.status, 0) << off.out;
    const std::size_t at = off.out.find("  object 2049 ");
    ASSERT_NE(at, std::string::npos) << off.out;
    EXPECT_NE(off.out.substr(at, off.out.find('\n', at) - at).find(" systems 0100"), std::string::npos) << off.out;
}

TEST_F(ScenarioCommand, AShuttlesMenusOpenByNameForCraftK)
{
    // From the capital ship the crew list of a shuttle is read-only: no transfer item.
    const CommandResult crew = Scenario("cmdr_R0000 --menu sc_crew:0 --choose 1");
    ASSERT_EQ(crew.status, 0) << crew.out;
    EXPECT_NE(crew.out.find("\n  title \"CREW\" "), std::string::npos) << crew.out;
    EXPECT_NE(crew.out.find("\n  title \"SC-1 CREW\" "), std::string::npos) << crew.out;
    EXPECT_EQ(crew.out.find("\"TRANSFER TO\""), std::string::npos) << crew.out;
    const CommandResult cargo = Scenario("cmdr_R0000 --menu sc_cargo:1");
    ASSERT_EQ(cargo.status, 0) << cargo.out;
    EXPECT_NE(cargo.out.find("\n  item 1 number 1 \"SC-2 CARGO\" "), std::string::npos) << cargo.out;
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
        {"cmdr_R0000 --region", 2},
        {"cmdr_R0000 --craft-class 12345678901234567890", 2},
        {"cmdr_R0000 --signal hit 3000", 1},
        {"cmdr_R0000 --award fly 2049", 2},
        {"cmdr_R0000 --award kill", 2},
        {"cmdr_R0000 --award bring 2049 2050", 2},
        {"cmdr_R0000 --award station 3000", 1},
        {"cmdr_R0000 --radar-mode 6", 2},
        {"cmdr_R0000 --scanner-mode", 2},
        {"cmdr_R0000 --radar-filter zz", 2},
        {"cmdr_R0000 --push 3 2049", 2},
        {"cmdr_R0000 --push 1", 2},
        {"cmdr_R0000 --row 3000", 1},
        {"cmdr_R0000 --hud 0", 2},
        {"cmdr_R0000 --hud 1 --screen 10x10", 2},
        {"cmdr_R0000 --put 2049 1,2", 2},
        {"cmdr_R0000 --put 3000 1,2,3", 1},
        {"cmdr_R0000 --set position=1,2", 2},
        {"cmdr_R0000 --set position=1,2,x", 2},
        {"cmdr_R0000 --set position=1,2,3e10", 2},
        {"cmdr_R0000 --craft NOSUCH.3D --set position=1,2,3", 1},
        {"cmdr_R0000 --mouse 1", 2},
        {"cmdr_R0000 --craft NOSUCH.3D --radar-mode 1", 1},
        {"cmdr_R0000 --key", 2},
        {"cmdr_R0000 --key 1000", 2},
        {"cmdr_R0000 --key 2,,3", 2},
        {"cmdr_R0000 --key 1,2,3,4,5,6,7,8,9,10,11", 2},
        {"cmdr_R0000 --craft NOSUCH.3D --frame", 1},
        {"cmdr_R0000 --player destination:Nowhere", 1},
        {"cmdr_R0000 --order", 2},
        {"cmdr_R0000 --order 32", 2},
        {"cmdr_R0000 --order 3:x", 2},
        {"cmdr_R0000 --select 1,,2", 2},
        {"cmdr_R0000 --select 3000", 1},
        {"cmdr_R0000 --order 3:3000", 1},
        {"missing", 1},
    };
    for (const Case& c : cases) {
        const CommandResult r = Scenario(c.args);
        EXPECT_EQ(r.status, c.status) << c.args;
        EXPECT_EQ(r.out, "") << c.args;
    }
}

TEST_F(ScenarioCommand, TheCapitalShipsOrdersMenuOrdersTheShip)
{
    // Patrol: the ship's mission changes and it heads the recently-ordered table; the menus close.
    const CommandResult r = Scenario("cmdr_R0000 --menu command_craft --menu command_craft_orders --choose 9");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("  item 3 number 3 \"COMMAND CRAFT ORDERS\" colour 90 sub"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  item 12 number 12 \"HALT\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("choose 9\nmenu -\n"), std::string::npos) << r.out;
    const std::size_t at = r.out.find("  object 0 \"COMMAND CRAFT\"");
    ASSERT_NE(at, std::string::npos) << r.out;
    EXPECT_NE(r.out.substr(at, r.out.find('\n', at) - at).find(" mission 7 "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nordered: \"COMMAND CRAFT\" - "), std::string::npos) << r.out;
}

} // namespace
