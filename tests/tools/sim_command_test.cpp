// orvax-tool sim over the built demo data: the directive language, its errors and the trace format.
#include "support/built_game.h"
#include "tools/common/tool_commands.h"

#include "support/run_command.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

class SimCommand : public BuiltGameSuite {
  protected:
    static CommandResult Sim(const std::string& script)
    {
        game->write("run.sim", script);
        return run_tool(game->path(), "sim run.sim");
    }
};

TEST_F(SimCommand, OrdersTargetsAndQuestionsOfTheFleet)
{
    CommandResult r = Sim("region TARSISZ\n"
                          "frames 1\n"
                          "object ship KAVRENSTRIDER 0 0 0 fleet 0\n"
                          "object a RAPTOR_FIGHTER 9000 0 0 fleet 2 player\n"
                          "waypoint 2 0 100 200 300 201\n"
                          "waypoint 2 1 400 500 600 237 TARSISZ\n"
                          "select a ship\n"
                          "autopilot a on\n"
                          "at 1 dock\n"
                          "print every 1 precision 1 selected_target automation waypoint hold_timer_ms dock_stay_ms\n");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find(" selected_target ship automation 1 waypoint -1 hold_timer_ms 0 dock_stay_ms 0\n"),
              std::string::npos)
        << r.out;
    // Out of range: the request is refused with its reason.
    EXPECT_NE(r.out.find("  M 1 0 "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Out of docking range"), std::string::npos) << r.out;

    // Refused lines: no question asked, no such answer, a waypoint past the eighth or in no region, an
    // autopilot neither on nor off.
    for (const char* line : {"answer y", "answer maybe", "waypoint 2 8 0 0 0 201", "waypoint 2 0 0 0 0 201 Nowhere",
                             "autopilot ship sideways"})
        EXPECT_EQ(Sim(std::string("region TARSISZ\nobject ship KAVRENSTRIDER 0 0 0 fleet 0 player\n") + line + "\n").status,
                  1)
            << line;
}

TEST_F(SimCommand, SetUpLinksAndFieldsShowInTheTrace)
{
    CommandResult r = Sim("region TARSISZ   # a space region\n"
                          "frames 2\n"
                          "object a RAPTOR_FIGHTER 100 -5 0.5 facing 0 1 0 velocity 10 0 0\n"
                          "object ship KAVRENSTRIDER 0 0 0 fleet 0 player\n"
                          "set a target ship\n"
                          "set a lifetime_ms 0x10\n"
                          "set ship automation 3\n"
                          "print every 2 precision 1 target lifetime_ms automation tumble_axis\n");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.rfind("frame 0\n  region flags 0x0002 collision_pairs_tested 0 collision_pairs_close 0\n  a pos "
                          "100.0 -5.0 0.5 vel 10.0 0.0 0.0 fwd 0.0 1.0 0.0 up 0.0 0.0 1.0 mission 1 action 7 nav 2 "
                          "life -128 shield 800 armor 1200 ratings 100 100 100 100 cond 100 low 100 disabled 0 "
                          "lifetime 16 launcher - launcher_hold_ms 3000 spin_rate 0 target ship lifetime_ms ",
                          0),
              0u)
        << r.out;
    EXPECT_NE(r.out.find(" automation n/a tumble_axis 0.0 0.0 0.0\n  ship pos 0.0 0.0 0.0"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("target - lifetime_ms 0 automation 3 tumble_axis"), std::string::npos) << r.out;
    // Frame 1 is not due, but shows the kill it saw; the wreck stays for its wreck time.
    EXPECT_NE(r.out.find("frame 1\n  call kill_object a - 1 Self-Detonation\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("frame 2\n  region flags 0x0002 collision_pairs_tested 0 collision_pairs_close 0\n  a pos "
                         "100.0 -5.0 0.5 vel 10.0 0.0 0.0 fwd 0.0 1.0 0.0 up 0.0 0.0 1.0 mission 1 action 7 nav 2 "
                         "life 126 "),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.substr(r.out.rfind("rand_draws")).find('\n'), r.out.size() - r.out.rfind("rand_draws") - 1);
}

TEST_F(SimCommand, ObjectNamesShowInTheTrace)
{
    CommandResult r = Sim("region TARSISZ\n"
                          "frames 1\n"
                          "object a RAPTOR_FIGHTER 100 0 0\n"
                          "object wing RAPTOR_FIGHTER 0 100 0 fleet 3\n"
                          "print every 1 precision 1 name\n");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find(" name \"MUL/MIL Raptor fighter\"\n  wing pos"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" name \"FC-3\"\n"), std::string::npos) << r.out;
    // The name is only printed.
    EXPECT_EQ(Sim("region TARSISZ\nobject a RAPTOR_FIGHTER 0 0 0\nset a name b\n").status, 1);
}

// With `records` a fleet fighter's record update runs each frame: fuel turns into energy, which the
// shield and the guns share while the store is short.
TEST_F(SimCommand, AFightersEnergyShieldAndWeaponChargeEvolve)
{
    CommandResult r = Sim("region TARSISZ\n"
                          "frames 2\n"
                          "records\n"
                          "object wing RAPTOR_FIGHTER 0 100 0 fleet 3\n"
                          "set wing energy 200\n"
                          "set wing weapon_charge 0\n"
                          "set wing shield_setting 400\n"
                          "set wing power_plant_on 1\n"
                          "set wing energy_charge 5000000\n"
                          "print every 1 precision 1 energy energy_charge shield_level weapon_charge\n");
    ASSERT_EQ(r.status, 0) << r.out;
    // 20 ms of the power plant: (32767 - 200) x 20 / 1000 = 651 units of fuel.
    for (const char* figures : {" energy 200 energy_charge 5000000 shield_level 0 weapon_charge 0\n",
                                " energy 0 energy_charge 4999349 shield_level 111 weapon_charge 888\n",
                                " energy 0 energy_charge 4998694 shield_level 197 weapon_charge 1572\n"})
        EXPECT_NE(r.out.find(figures), std::string::npos) << figures << r.out;
    // Without it the record stays as set.
    r = Sim("region TARSISZ\nframes 1\nobject wing RAPTOR_FIGHTER 0 100 0 fleet 3\nset wing weapon_charge 0\n"
            "print every 1 weapon_charge\n");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find(" weapon_charge 0\nrand_draws"), std::string::npos) << r.out;
}

TEST_F(SimCommand, BadScriptsAreRefusedWithTheirLine)
{
    struct Case {
        const char* script;
        int status;
    } cases[] = {
        {"region TARSISZ\nfly a\n", 2},                           // unknown directive
        {"region TARSISZ\nframes\n", 2},                          // missing word
        {"region TARSISZ\nat 0 set a life_state 1\n", 2},         // frames count from 1
        {"region TARSISZ\nat 3 seed 1\n", 2},                     // set-up only
        {"region Nowhere\n", 1},                                 // no such region
        {"object a RAPTOR_FIGHTER 0 0 0\n", 1},                  // before the region
        {"region TARSISZ\nobject a FIGHTER 0 0 0\n", 1},          // an abstract class
        {"region TARSISZ\nobject a RAPTOR_FIGHTER 0 0\n", 1},     // two coordinates
        {"region TARSISZ\nobject a RAPTOR_FIGHTER 0 0 0 player\n", 1},
        {"region TARSISZ\nobject a RAPTOR_FIGHTER 0 0 0\nset a warp 1\n", 1},
        {"region TARSISZ\nobject a RAPTOR_FIGHTER 0 0 0\nset a target nobody\n", 1},
        {"region TARSISZ\nobject a RAPTOR_FIGHTER 0 0 0\nset a lifetime_ms 1,5\n", 1},
        {"region TARSISZ\nobject a RAPTOR_FIGHTER 0 0 0\norder a dance\n", 1},
        {"region TARSISZ\nframes 2\nat 2 set b condition 5\n", 1}, // fails when its frame comes
        {"region TARSISZ\nprint every 0\n", 1},
        {"region TARSISZ\nobject a RAPTOR_FIGHTER 0 0 0\nkeys a 5 4 17\n", 1},       // ends before it starts
        {"region TARSISZ\nobject a RAPTOR_FIGHTER 0 0 0\nkeys a 1 4 256\n", 1},      // no such scan code
        {"region TARSISZ\nobject a RAPTOR_FIGHTER 0 0 0\naxis a 1 4 4 100\n", 1},    // axes 0..3
        {"region TARSISZ\nobject a RAPTOR_FIGHTER 0 0 0\naxis a 1 4 0 501\n", 1},
        {"region TARSISZ\nobject a RAPTOR_FIGHTER 0 0 0\nthrottle b 1 4 50\n", 1},   // no such object
        {"region TARSISZ\nobject a RAPTOR_FIGHTER 0 0 0\nat 2 throttle a 1 4 50\n", 2}, // set-up only
        {"frames 1\n", 1}, // no region
    };
    for (const Case& c : cases) {
        CommandResult r = Sim(c.script);
        EXPECT_EQ(r.status, c.status) << c.script;
    }
    EXPECT_EQ(run_tool(game->path(), "sim").status, 2);
    EXPECT_EQ(run_tool(game->path(), "sim missing.sim").status, 1);
    CommandResult help = run_tool(game->path(), "sim --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("rand_draws N"), std::string::npos);
}

std::string source_text(const std::string& name)
{
    std::ifstream file(std::string(ORVAX_SOURCE_DIR) + "/tests/tools/sim/" + name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The output of a run, line by line against a stored trace.
void expect_trace(const std::string& got_text, const std::string& trace)
{
    ASSERT_FALSE(trace.empty());
    std::istringstream want(trace), got(got_text);
    std::string a, b;
    for (int line = 1; std::getline(want, a); ++line) {
        ASSERT_TRUE(std::getline(got, b)) << "the trace ends before line " << line;
        ASSERT_EQ(b, a) << "line " << line;
    }
    EXPECT_FALSE(std::getline(got, b)) << "more lines than stored: " << b;
}

// Runs over the demo data against their stored traces: a timer kill, a stranded kill, a tow and a
// rebuilt station; the navigation modes of held steer points; a seeded dogfight of two fighters; a fighter
// the player flies with the keys; a station that launches its fighters against two raiders, which pursue
// them and break off for home once they are gone; a fighter that holds, lands and is booked into its bay; on
// a planet's surface a shuttle that flies its waypoints and lands, a marine dropped to the ground and a
// fighter climbing out to space; the player's fighter near a planet hearing the near report once and the
// close report every 5000 ms, then going down in the planetfall's three phases into the planet region; a
// fighter's hyperspace jump, halfway along its path at half the anomaly's time; a gaseous planet's
// atmosphere and a burning fighter; a shuttle that recovers a cargo pod and delivers it at its waypoint; a
// shuttle that splashes down and sinks, the commander wading, swimming and choking on the bottom, and
// fighters kept clear of the planet in space; the commander using transport pads through their menus; a
// transporter beam-down of four marines with the reserve as a pod; a landed shuttle abandoned with its cabin
// crew; the commander walking, running, looking and lifting off on a planet, and flying on his jetpack in
// space; the commander's self-care actions and packs, and marines' treatment and restock holds; a salute
// that spreads to a follower and a stay-there signal that halts the addressed marine; persons walking to a
// held point by their own steps and a grenade primed and thrown.
TEST_F(SimCommand, StoredTraces)
{
    for (const char* name : {"timers_tow_wreck", "nav_modes", "dogfight", "player_flight", "skirmish", "docking",
                             "planet_surface", "planetfall", "hyperspace", "atmosphere", "cargo", "sinking",
                             "swimming", "bases", "persons", "team_drop", "pads", "beam", "abandon", "on_foot",
                             "walking", "jetpack", "self_care", "gestures", "fight"}) {
        SCOPED_TRACE(name);
        CommandResult r = Sim(source_text(std::string(name) + ".sim"));
        ASSERT_EQ(r.status, 0);
        expect_trace(r.out, source_text(std::string(name) + ".trace"));
    }
}

// A run depends only on its script: run again in the same process, it prints the same trace, byte for byte
// (a generator, a table, a counter or a cache that outlives a run would show here as a second trace that
// differs; the skirmish's wings draw random directions, and the engagement's last frame tests pairs, which
// the next run's frame 0 must not print).
TEST_F(SimCommand, ARunRepeatedInOneProcessPrintsTheSameTrace)
{
    TempDir empty;
    struct Case {
        const char* script;
        bool own_data;
    };
    for (const Case& c : {Case{"melee", true}, Case{"fight", false}, Case{"skirmish", true}, Case{"engagement", true}}) {
        SCOPED_TRACE(c.script);
        const std::string file = (std::filesystem::path(ORVAX_SOURCE_DIR) / "tests/tools/sim" / c.script).string();
        CommandResult r = run_tool(c.own_data ? empty.path() : game->path(), "sim " + file + ".sim --repeat 3");
        ASSERT_EQ(r.status, 0);
        const std::size_t second = r.out.find("run 2\n"), third = r.out.find("run 3\n");
        ASSERT_EQ(r.out.rfind("run 1\n", 0), 0u) << r.out.substr(0, 200);
        ASSERT_NE(second, std::string::npos);
        ASSERT_NE(third, std::string::npos);
        const std::string first_trace = r.out.substr(6, second - 6);
        EXPECT_NE(first_trace.find("frame 0\n"), std::string::npos);
        EXPECT_EQ(r.out.substr(second + 6, third - second - 6), first_trace);
        EXPECT_EQ(r.out.substr(third + 6), first_trace);
    }
}

// The values one field of one object takes in a trace printed every frame, each once in a row.
std::vector<int> field_changes(const std::string& trace, const std::string& object, const std::string& field)
{
    std::vector<int> values;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("  " + object + " pos ", 0) != 0) continue;
        const std::size_t at = line.find(" " + field + " ");
        if (at == std::string::npos) continue;
        const int v = std::stoi(line.substr(at + field.size() + 2));
        if (values.empty() || values.back() != v) values.push_back(v);
    }
    return values;
}

std::string every_frame(std::string script)
{
    const std::size_t at = script.find("print every");
    return script.substr(0, at) + "print every 1\n";
}

TEST_F(SimCommand, HeldSteerPointsGoThroughTheNavigationModes)
{
    CommandResult r = Sim(every_frame(source_text("nav_modes.sim")));
    ASSERT_EQ(r.status, 0);
    const struct {
        const char* object;
        std::vector<int> modes;
    } want[] = {
        {"behind", {2, 3, 4, 2}}, {"above", {2, 3, 4, 2}}, {"side", {2, 3, 4}},  {"ahead", {2}},
        {"ship", {2}},            {"hulk", {4, 6, 2}},     {"barge", {3, 6, 2}}, {"yawer", {6, 2}},
        {"climber", {6, 4, 2}},   {"dodge", {14, 13}},     {"path", {15, 2}},    {"orbiter", {5, 0}},
    };
    for (const auto& w : want) EXPECT_EQ(field_changes(r.out, w.object, "nav"), w.modes) << w.object;
}

// The value of a field of an object in a frame of a trace.
double trace_value(const std::string& trace, int frame, const std::string& object, const std::string& field)
{
    const std::size_t at = trace.find("frame " + std::to_string(frame) + "\n");
    const std::size_t line = trace.find("  " + object + " pos ", at);
    const std::size_t value = trace.find(" " + field + " ", line);
    if (at == std::string::npos || line == std::string::npos || value == std::string::npos) return NAN;
    return std::stod(trace.substr(value + field.size() + 2));
}

TEST_F(SimCommand, ThePlayersFighterSettlesItsSpeedAndTurnRates)
{
    std::string script = every_frame(source_text("player_flight.sim"));
    script.insert(script.size() - 1, " precision 6 velocity roll_rate_cmd roll_rate_smooth pitch_rate_cmd "
                                     "pitch_rate_smooth yaw_rate_cmd yaw_rate_smooth thrust_setting");
    CommandResult r = Sim(script);
    ASSERT_EQ(r.status, 0);
    auto speed = [&](int frame) {
        const std::size_t at = r.out.find("frame " + std::to_string(frame) + "\n");
        const std::size_t vel = r.out.find(" vel ", at);
        return std::stod(r.out.substr(vel + 5));
    };
    // The forward key closes on the top speed by 1.92 % of the gap each frame (less the turn of the
    // velocity toward the nose); let go, the setting keeps the speed reached.
    EXPECT_NEAR(speed(200), 2400 - (2400 - 300) * std::pow(1 - 0.0192, 200), 60);
    EXPECT_GT(speed(200), speed(150));
    EXPECT_EQ(trace_value(r.out, 210, "raptor", "thrust_setting"), std::floor(speed(200)));
    // Rolling, pitching and yawing at full rate: 1, 1.5, 1.75 times the commanded roll after the first
    // three frames; 2, 1 / 0.35 and 4 times the commanded rates once settled.
    const double factors[] = {1, 1.5, 1.75};
    for (int i = 0; i < 3; ++i) {
        const int frame = 221 + i;
        EXPECT_NEAR(trace_value(r.out, frame, "raptor", "roll_rate_smooth") /
                        trace_value(r.out, frame, "raptor", "roll_rate_cmd"),
                    factors[i], 1e-6);
    }
    const struct {
        const char* axis;
        double factor;
    } settled[] = {{"roll", 2}, {"pitch", 1 / 0.35}, {"yaw", 4}};
    for (const auto& s : settled)
        EXPECT_NEAR(trace_value(r.out, 280, "raptor", std::string(s.axis) + "_rate_smooth") /
                        trace_value(r.out, 280, "raptor", std::string(s.axis) + "_rate_cmd"),
                    s.factor, 1e-6)
            << s.axis;
}

TEST_F(SimCommand, TwoFightersPursueBreakOffAndAttackAgain)
{
    CommandResult r = Sim(every_frame(source_text("dogfight.sim")));
    ASSERT_EQ(r.status, 0);
    for (const char* fighter : {"raptor", "lance"}) {
        const std::vector<int> states = field_changes(r.out, fighter, "action");
        // Pursuit, then break-off and pursuit again, pass after pass.
        ASSERT_GE(states.size(), 5u) << fighter;
        for (std::size_t i = 0; i < states.size(); ++i) EXPECT_EQ(states[i], i % 2 == 0 ? 7 : 1) << fighter << " " << i;
    }
}

// Hits, kills, a vanish, a rider, a round and the census, with the script's own data and region in a
// folder that is no game directory.
TEST_F(SimCommand, CombatWithoutAGameDirectory)
{
    TempDir empty;
    const std::string script = (std::filesystem::path(ORVAX_SOURCE_DIR) / "tests/tools/sim/combat.sim").string();
    CommandResult r = run_tool(empty.path(), "sim " + script);
    ASSERT_EQ(r.status, 0);
    expect_trace(r.out, source_text("combat.trace"));

    // The command line's frame count and time win over the script's; the debug log joins the trace.
    r = run_tool(empty.path(), "sim " + script + " --frames 2 --frame-ms 100 --log");
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("frame 2\n"), std::string::npos);
    EXPECT_EQ(r.out.find("frame 3\n"), std::string::npos);
    EXPECT_NE(r.out.find("  raider pos 495.0 "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  bolt gone\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n150 unit hit on MUL/MIL Dart fighter by sim\n"), std::string::npos) << r.out;

    const std::string data = source_text("combat.sim").substr(0, source_text("combat.sim").find("region Proving"));
    struct Case {
        const char* what;
        std::string script;
        int status;
    };
    const Case cases[] = {
        {"classes without definitions", "classes\n[class]\nname = A\nend\nregion R\n", 2},
        {"a block without end", "definitions\n[definition]\nmodel = NULL.3D\n", 2},
        {"a bad definition", "definitions\n[definition]\nmodel = X.3D\nkind = many\nend\nclasses\nend\nregion R\n", 1},
        {"no such class", data + "region R\nobject a NOPE 0 0 0\n", 1},
        {"a region that is no surface word", data + "region R nowhere\n", 1},
        {"a hit on nobody", data + "region R\nhit ghost 5\n", 1},
        {"a hit by nobody", data + "region R\nobject a DART 0 0 0\nhit a 5 by ghost\n", 1},
        {"an unknown mover", data + "region R\nmover warp\n", 1},
        {"a rider on nobody", data + "region R\nobject a DART 0 0 0 on ghost\n", 1},
        {"a shot field on an object", data + "region R\nobject a DART 0 0 0\nset a spin_rate 5\n", 1},
        {"a surface of its own", data + "region R surface\nobject a DART 0 0 0\nshot s BOLT 0 0 0\nhit a 5 by s\n", 0},
        {"a box and a radius", data + "region R\nobject a DART 0 0 0 radius 5 box 1 2 3 box-mode\nshot s BOLT 0 0 0 box 1 1 1\n",
         0},
        {"a box of two sizes", data + "region R\nobject a DART 0 0 0 box 1 2\n", 1},
        {"a box of no size", data + "region R\nobject a DART 0 0 0 box 1 0 1\n", 1},
        {"a negative radius", data + "region R\nshot s BOLT 0 0 0 radius -1\n", 1},
    };
    for (const Case& c : cases) {
        empty.write("case.sim", c.script);
        EXPECT_EQ(run_tool(empty.path(), "sim case.sim").status, c.status) << c.what;
    }
    EXPECT_EQ(run_tool(empty.path(), "sim case.sim --frames").status, 2);
    EXPECT_EQ(run_tool(empty.path(), "sim case.sim --frame-ms 0").status, 2);
}

// Contacts frame by frame: a head-on pair, a ram, a round through a craft and a mine, with the script's own
// data; the debug log shows the collision lines, and --no-collide switches the pass off.
TEST_F(SimCommand, Collisions)
{
    TempDir empty;
    const std::string script = (std::filesystem::path(ORVAX_SOURCE_DIR) / "tests/tools/sim/collisions.sim").string();
    CommandResult r = run_tool(empty.path(), "sim " + script);
    ASSERT_EQ(r.status, 0);
    expect_trace(r.out, source_text("collisions.trace"));

    r = run_tool(empty.path(), "sim " + script + " --frames 1 --log");
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("\nProving:MUL/MIL Barge and MUL/MIL Skiff collided (dmg:1044)\n"), std::string::npos) << r.out;

    r = run_tool(empty.path(), "sim " + script + " --frames 1 --no-collide");
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("frame 1\n  region flags 0x0042 collision_pairs_tested 0 collision_pairs_close 0\n  left pos "
                         "-4.0 0.0 0.0 vel 400.0 0.0 0.0 "),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("call "), std::string::npos) << r.out;
}

// Craft engaging through the real per-region update: a gunboat's gun at the player's fighter, a gunboat
// holding fire for a friend of the player, a station's tube and turret firing from its sensor contacts.
TEST_F(SimCommand, CraftsEngageTheirTargets)
{
    TempDir empty;
    const std::string script = (std::filesystem::path(ORVAX_SOURCE_DIR) / "tests/tools/sim/engagement.sim").string();
    CommandResult r = run_tool(empty.path(), "sim " + script);
    ASSERT_EQ(r.status, 0) << r.out;
    expect_trace(r.out, source_text("engagement.trace"));

    r = run_tool(empty.path(), "sim " + script + " --frames 12 --log");
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("\nMUL/INS Gunboat holding fire to avoid possible hit on MUL/MIL Dart fighter\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\nMUL/INS Seeker missile launched from MUL/INS Fort at FC-1\n"), std::string::npos) << r.out;

    const std::string all = source_text("engagement.sim");
    const std::string data = all.substr(0, all.find("region Skirmish"));
    struct Case {
        const char* what;
        std::string script;
        int status;
    };
    const Case cases[] = {
        {"engage nobody", data + "region R\nengage ghost\n", 1},
        {"engage with a wrong word", data + "region R\nobject a DART 0 0 0\nengage a now\n", 1},
        {"engage off", data + "region R\nobject a DART 0 0 0\nengage a\nengage a off\n", 0},
        {"contacts of nobody", data + "region R\ntracked ghost\n", 1},
        {"an unknown contact", data + "region R\nobject a DART 0 0 0\ntracked a ghost\n", 1},
        {"more contacts than sensors",
         data + "region R\nobject a DART 0 0 0\ntracked a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a\n", 1},
        {"no contacts", data + "region R\nobject a DART 0 0 0\ntracked a\n", 0},
    };
    for (const Case& c : cases) {
        empty.write("case.sim", c.script);
        EXPECT_EQ(run_tool(empty.path(), "sim case.sim").status, c.status) << c.what;
    }
}

// Rounds, missiles, a craft, created objects and pods launched from a box model's tags, and missiles
// flying, with the script's own data.
TEST_F(SimCommand, LaunchesFromTaggedModels)
{
    TempDir empty;
    const std::string script = (std::filesystem::path(ORVAX_SOURCE_DIR) / "tests/tools/sim/launches.sim").string();
    CommandResult r = run_tool(empty.path(), "sim " + script);
    ASSERT_EQ(r.status, 0) << r.out;
    expect_trace(r.out, source_text("launches.trace"));

    const std::string all = source_text("launches.sim");
    const std::string data = all.substr(0, all.find("region Range"));
    struct Case {
        const char* what;
        std::string script;
        int status;
    } cases[] = {
        {"an unknown tag kind", data + "region R\nobject a GUNBOAT 0 0 0 tag wing 0 0 0 1 0 0\n", 1},
        {"a tag without its points", data + "region R\nobject a GUNBOAT 0 0 0 tag gun 0 0 0 1 0\n", 1},
        {"tags after the first object of a class",
         data + "region R\nobject a GUNBOAT 0 0 0\nobject b GUNBOAT 0 0 0 tag gun 0 0 0 1 0 0\n", 1},
        {"a launch type out of range", data + "region R\nobject a GUNBOAT 0 0 0\nlaunch a 19 0\n", 1},
        {"a launch at nobody", data + "region R\nobject a GUNBOAT 0 0 0\nlaunch a 1 0 target ghost\n", 1},
        {"a launch of no class", data + "region R\nobject a GUNBOAT 0 0 0\nlaunch a 4 0 definition NOPE\n", 1},
        {"a launch that launches nothing", data + "region R\nobject a GUNBOAT 0 0 0\nlaunch a 4 3\n", 0},
    };
    for (const Case& c : cases) {
        empty.write("case.sim", c.script);
        EXPECT_EQ(run_tool(empty.path(), "sim case.sim").status, c.status) << c.what;
    }
}

// The demo carrier launches fighter 1 beside itself and the fighter jumps through the Velan gate.
TEST_F(SimCommand, AFighterLeavesTheCarrierAndCrossesAGate)
{
    CommandResult r = Sim("region TARSISZ\n"
                          "fleet KSTRIDER.3D\n"
                          "launch 1\n"
                          "frames 2\n"
                          "at 2 jump fleet1 Velan Gate\n"
                          "print every 1 precision 10 region slot_state environment player\n");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::size_t first = r.out.find("frame 0\n");
    ASSERT_NE(first, std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  fleet1 pos -1280.0000607967 640.0000303984 0.0000000000 ", first), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("fwd 1.0000000000 0.0000000000 0.0000000000", r.out.find("  fleet1 pos", first)),
              std::string::npos)
        << r.out;
    const std::size_t second = r.out.find("frame 2\n");
    ASSERT_NE(second, std::string::npos) << r.out;
    const std::size_t line = r.out.find("  fleet1 pos", second);
    ASSERT_NE(line, std::string::npos) << r.out;
    const std::string after = r.out.substr(line, r.out.find('\n', line) - line);
    EXPECT_NE(after.find(" region \"VELANZ\" slot_state 1 environment 2 player 0"), std::string::npos) << after;
    EXPECT_EQ(r.out.find("TRANSIT_QUAD_PREFIX"), std::string::npos) << "only the player's own jump is reported";
}

// The player flies fighter 0 of the carrier's commander record, launched from its bay, and six Gammulan
// raiders hunt it down: it dies by their fire without a pod, the loss view runs its time and gives the
// player nothing more to fly. The destruction and the end of the loss view both book the fighter lost;
// the tactical officer on station reports the loss once.
TEST_F(SimCommand, ThePlayersFighterShotDownIsReportedLostOnce)
{
    // The fighter starts with its armour worn down to 30, so that the raiders bring it down well within
    // the run: how soon they do turns on the world's random draws, of which every muzzle flash takes one.
    std::string script = "region TARSISZ\n"
                         "frame_ms 100\n"
                         "frames 1200\n"
                         "commander class KSTRIDER.3D\n"
                         "commander new-game 1\n"
                         "commander launch-fighter 0\n"
                         "object ship KAVRENSTRIDER 0 0 0 fleet 0\n"
                         "object raptor RAPTOR_FIGHTER 600 0 0 facing 1 0 0 fleet 1 player\n"
                         "set raptor race 1\n"
                         "set raptor caste 0\n"
                         "set raptor armor 30\n";
    const char* const raiders[] = {"RAPTOR_FIGHTER", "RAPTOR_FIGHTER", "LANCE_INTERCEPTOR",
                                   "LANCE_INTERCEPTOR", "RAPTOR_FIGHTER", "LANCE_INTERCEPTOR"};
    for (int i = 0; i < 6; ++i) {
        const std::string name(1, static_cast<char>('a' + i));
        script += "object " + name + " " + raiders[i] + " 3000 " + std::to_string(300 * i - 750) +
                  " 0 facing -1 0 0\nset " + name + " race 10\nset " + name + " caste 6\norder " + name +
                  " strike raptor\n";
    }
    script += "at 1200 commander drain\n"
              "print every 100 precision 1 slot_state view_phase\n";
    CommandResult r = Sim(script);
    ASSERT_EQ(r.status, 0) << r.out;
    const std::size_t kill = r.out.find("  call kill_object raptor ");
    ASSERT_NE(kill, std::string::npos) << r.out;
    EXPECT_NE(r.out.substr(kill, r.out.find('\n', kill) - kill).find(" 0 Excessive Damage"), std::string::npos)
        << "shot down, no pod";
    // The loss view runs (phase 3) after the kill and is over by the end, the fighter's record freed.
    const std::size_t frame = r.out.rfind("\nframe ", kill) + 7;
    const int killed_at = std::stoi(r.out.substr(frame));
    EXPECT_EQ(trace_value(r.out, (killed_at / 100 + 1) * 100, "raptor", "view_phase"), 3.0) << r.out;
    EXPECT_EQ(trace_value(r.out, 1200, "raptor", "view_phase"), 0.0) << r.out;
    EXPECT_EQ(trace_value(r.out, 1200, "raptor", "slot_state"), 0.0) << r.out;
    const std::size_t drained = r.out.find("drain 8 \"FIGHTER LAUNCHED\"");
    ASSERT_NE(drained, std::string::npos) << r.out;
    EXPECT_EQ(r.out.substr(drained, r.out.find("drained ", drained) - drained),
              "drain 8 \"FIGHTER LAUNCHED\" JXV201 -\n"
              "drain 8 \"WE HAVE LOST A FIGHTER\" JXV207 -\n");
}

// The demo's Empirian lead, beside the Oruna Gate with orders on to Velan, flies its route to the Velan
// Gate and jumps through it.
TEST_F(SimCommand, AFlightOnItsRouteJumpsThroughTheGate)
{
    CommandResult r = Sim("region TARSISZ\n"
                          "contents\n"
                          "commander new-game 1\n"
                          "frame_ms 100\n"
                          "frames 1400\n"
                          "object lead RAPTOR_FIGHTER 92000 -138000 5000\n"
                          "order lead leave VELANZ\n"
                          "print every 1400 region\n");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::size_t last = r.out.find("  lead pos ", r.out.find("frame 1400\n"));
    ASSERT_NE(last, std::string::npos) << r.out;
    const std::string line = r.out.substr(last, r.out.find('\n', last) - last);
    EXPECT_NE(line.find(" region \"VELANZ\""), std::string::npos) << line;
}

// The lead of a wing leaves for Velan by its route and its two escorts follow it through the Velan Gate:
// half a minute after the lead's jump the whole wing is in Velan, and it stays there.
TEST_F(SimCommand, AWingFollowsItsLeadThroughTheGate)
{
    std::string script = "region TARSISZ\n"
                         "contents\n"
                         "commander new-game 1\n"
                         "frame_ms 100\n"
                         "frames 2000\n"
                         "object lead RAPTOR_FIGHTER 92000 -138000 5000\n"
                         "object w1 RAPTOR_FIGHTER 92400 -138000 5000\n"
                         "object w2 RAPTOR_FIGHTER 91600 -138000 5000\n";
    for (const char* name : {"lead", "w1", "w2"})
        script += std::string("set ") + name + " race 2\nset " + name + " caste 3\n";
    script += "order lead leave VELANZ\n"
              "order w1 escort lead\n"
              "order w2 escort lead\n"
              "print every 1000 region\n";
    CommandResult r = Sim(script);
    ASSERT_EQ(r.status, 0) << r.out;
    const std::size_t halfway = r.out.find("frame 1000\n"), last = r.out.find("frame 2000\n");
    ASSERT_NE(halfway, std::string::npos) << r.out;
    ASSERT_NE(last, std::string::npos) << r.out;
    for (const char* name : {"lead", "w1", "w2"}) {
        const std::size_t before = r.out.find(std::string("  ") + name + " pos ", halfway);
        const std::size_t after = r.out.find(std::string("  ") + name + " pos ", last);
        ASSERT_NE(before, std::string::npos) << name;
        ASSERT_NE(after, std::string::npos) << name;
        EXPECT_NE(r.out.substr(before, r.out.find('\n', before) - before).find(" region \"TARSISZ\""), std::string::npos)
            << name;
        EXPECT_NE(r.out.substr(after, r.out.find('\n', after) - after).find(" region \"VELANZ\""), std::string::npos)
            << name;
    }
}

// The player's fighter is shot down and its two pilots bail out (with the evacuation setting that lets
// them live): the loss sequence runs its course and leaves the pod alone, the player takes the carrier
// back, the pod flies home and docks, and the pilots come aboard alive, off duty on the flight deck.
TEST_F(SimCommand, ABailedOutCrewComesHomeInItsPod)
{
    CommandResult r = Sim("region TARSISZ\n"
                          "frame_ms 100\n"
                          "frames 400\n"
                          "evacuation 1\n"
                          "commander class KSTRIDER.3D\n"
                          "commander new-game 1\n"
                          "commander launch-fighter 0\n"
                          "object ship KAVRENSTRIDER 0 0 0 fleet 0\n"
                          "object raptor RAPTOR_FIGHTER 3000 0 0 facing -1 0 0 fleet 1 player\n"
                          "set raptor engines_running 1\n"
                          "at 10 kill raptor\n"
                          "at 11 commander fighter 0\n"
                          "at 400 commander fighter 0\n"
                          "at 400 commander person 9\n"
                          "at 400 commander person 10\n"
                          "print every 90 slot_state view_phase player\n");
    ASSERT_EQ(r.status, 0) << r.out;
    // The record follows the pod in state 2 through the sequence and after it.
    EXPECT_NE(r.out.find("fighter 0 state 13 "), std::string::npos) << r.out;
    const std::size_t after = r.out.find("frame 90\n");
    ASSERT_NE(after, std::string::npos) << r.out;
    const std::size_t pod = r.out.find("  raptor pos ", after);
    ASSERT_NE(pod, std::string::npos) << r.out;
    EXPECT_NE(r.out.substr(pod, r.out.find('\n', pod) - pod).find(" slot_state 2 view_phase 0"), std::string::npos)
        << r.out;
    // Once the loss view has ended the player is back on the capital ship: nobody is left at the pod's
    // controls, and its own orders fly it home.
    EXPECT_EQ(trace_value(r.out, 180, "raptor", "player"), 0.0) << r.out;
    // Docked: the pod's slot is free again, the recovery is reported, and both pilots are alive in room 32.
    const std::size_t home = r.out.rfind("  raptor pos ");
    ASSERT_NE(home, std::string::npos) << r.out;
    EXPECT_NE(r.out.substr(home, r.out.find('\n', home) - home).find(" slot_state 0 "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" 6 3750 0 JXV92AMO\n"), std::string::npos) << r.out;
    for (const char* pilot : {"person 9 PilotScorpion state 0x0002 life 100 ", "person 10 PilotNightwing state 0x0002 life 100 "}) {
        const std::size_t line = r.out.find(pilot);
        ASSERT_NE(line, std::string::npos) << pilot << r.out;
        EXPECT_NE(r.out.substr(line, r.out.find('\n', line) - line).find(" room 32 "), std::string::npos) << r.out;
    }
}

// A shuttle of the fleet is ordered (through the order executor, as the shuttle's orders menu gives its
// picks) to tow a derelict barge: it closes in, the tractor locks and the pilot asks for orders. Ordered
// then to deliver the barge to a station, it turns toward the station with the barge in tow, hands it
// over there (the barge docks and vanishes, and the salvage is scored) and halts, the tow ended.
TEST_F(SimCommand, AShuttleTowsAHulkToAStationAndHandsItOver)
{
    CommandResult r = Sim("region TARSISZ\n"
                          "frame_ms 100\n"
                          "frames 800\n"
                          "fleet KSTRIDER.3D\n"
                          "object sc SHUTTLE 3000 0 0 fleet 17\n"
                          "set sc engines_running 1\n"
                          "object hulk HEAVY_BARGE 3000 2500 0\n"
                          "set hulk disabled 1\n"
                          "set hulk condition_low 10\n"
                          "object dock ORBITAL_STATION -6000 4000 0\n"
                          "order sc tow hulk\n"
                          "at 1 commander add-demerits 0\n"
                          "at 300 order sc deliver dock\n"
                          "at 800 commander add-demerits 0\n"
                          "print every 100 precision 0 mission action towed towed_by tow_target\n");
    ASSERT_EQ(r.status, 0) << r.out;
    // Locked and waiting before the second order.
    const std::size_t asked = r.out.find(" SC1 awaiting orders\n");
    ASSERT_NE(asked, std::string::npos) << r.out;
    const std::size_t ordered = r.out.find("frame 300\n");
    ASSERT_NE(ordered, std::string::npos) << r.out;
    EXPECT_LT(asked, ordered);
    const std::size_t locked = r.out.find("  hulk pos ", ordered);
    ASSERT_NE(locked, std::string::npos) << r.out;
    EXPECT_NE(r.out.substr(locked, r.out.find('\n', locked) - locked).find(" towed_by sc "), std::string::npos)
        << r.out;
    // Handed over at the station: the barge docks there and goes, the tower halts (HOLD, HALT) with nothing
    // in tow and no destination left, and the commander has the salvage's experience.
    const std::size_t handed = r.out.find("  call vanish_object hulk - 0\n", ordered);
    ASSERT_NE(handed, std::string::npos) << r.out;
    const std::size_t after = r.out.find("  sc pos ", handed);
    ASSERT_NE(after, std::string::npos) << r.out;
    EXPECT_NE(r.out.substr(after, r.out.find('\n', after) - after)
                  .find(" mission 12 action 14 towed - towed_by - tow_target -"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("add-demerits 0 demerits 0 experience 0\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("add-demerits 0 demerits 0 experience 1000\n"), std::string::npos) << r.out;
}

// Persons on foot by the game's own per-object update and walking step, on TarsisPrime: a person 8
// away from its held point walks there at the walking speed; a trooper sent to a supply platform walks
// to its post slot, side-stepping toward it when it is close beside, starts its restock hold there and
// comes out of it with the post released; a grenade the player primes and never lets go drops at his feet
// when the fuse runs out and goes off.
TEST_F(SimCommand, PersonsWalkTakeTheirPostsAndDropGrenadesByTheirOwnSteps)
{
    const std::string ground = "region TarsisPrime surface\n"
                               "seed 1\n"
                               "terrain flat 0\n"
                               "frame_ms 100\n";
    const std::string person = " MARINE_SFORCE %\n"
                               "gear # equip posture 0 gait 0\n"
                               "set # on_ground 1\n"
                               "set # mission 12\n"
                               "set # action 14\n"
                               "set # ai_think_ms 100000000\n";
    const auto make = [&](const std::string& name, const std::string& at) {
        std::string s = "object " + name + person;
        for (std::size_t i; (i = s.find('#')) != std::string::npos;) s.replace(i, 1, name);
        s.replace(s.find('%'), 1, at);
        return s;
    };

    CommandResult walk = Sim(ground + "frames 20\n" + make("walker", "0 0 1") + "walkto walker 8 0 1\n" +
                             "print every 1 precision 2 throttle gait\n");
    ASSERT_EQ(walk.status, 0) << walk.out;
    EXPECT_EQ(trace_value(walk.out, 5, "walker", "throttle"), 4.0) << walk.out;
    EXPECT_EQ(trace_value(walk.out, 5, "walker", "gait"), 1.0) << walk.out;
    EXPECT_NEAR(trace_value(walk.out, 10, "walker", "pos"), 4.0 * 0.9, 0.5) << walk.out;

    // The platform's six slots: slot 0 lies 8 along +x from its centre. The trooper stands 1.5 beside
    // the slot, facing +x: the slot lies along +y, column 1 of its orientation, its right.
    const std::string platform =
        "object platform SUPPLY_PLATFORM 0 300 0 tag post 8 0 0 9 0 0 tag post -8 0 0 -9 0 0 tag post 0 8 0 0 9 0 "
        "tag post 0 -8 0 0 -9 0 tag post 8 8 0 9 9 0 tag post -8 -8 0 -9 -9 0\n";
    CommandResult post = Sim(ground + "frames 200\n" + platform + make("trooper", "8 298.5 1") + "post trooper\n" +
                             "print every 1 precision 2 gesture_step move_direction post_slot route_step\n");
    ASSERT_EQ(post.status, 0) << post.out;
    EXPECT_EQ(trace_value(post.out, 0, "trooper", "post_slot"), 0.0) << post.out;
    EXPECT_EQ(trace_value(post.out, 2, "trooper", "move_direction"), 3.0) << "a step to the right\n" << post.out;
    const double y_start = 298.5;
    std::size_t at = post.out.find("frame 5\n");
    at = post.out.find("  trooper pos ", at);
    ASSERT_NE(at, std::string::npos) << post.out;
    std::istringstream fields(post.out.substr(at + 14));
    double x = 0.0, y = 0.0;
    fields >> x >> y;
    EXPECT_GT(y, y_start) << "the side step goes toward the slot\n" << post.out;
    const std::vector<int> steps = field_changes(post.out, "trooper", "gesture_step");
    EXPECT_EQ(steps, (std::vector<int>{0, 16, 17, 18, 0})) << post.out;
    const std::size_t last = post.out.rfind("  trooper pos ");
    EXPECT_NE(post.out.substr(last, post.out.find('\n', last) - last).find(" post_slot -1 route_step -"),
              std::string::npos)
        << post.out;

    // The grenade key: the first press draws the grenade, the second primes it; held on, the fuse runs out.
    CommandResult grenade = Sim(ground + "frames 80\n"
                                         "commander class KSTRIDER.3D\n"
                                         "commander new-game 1\n"
                                         "object holder MARINE_SFORCE 0 0 1 fleet 66 player\n"
                                         "gear holder equip posture 0 gait 0\n"
                                         "set holder crew_index 0\n"
                                         "set holder on_ground 1\n"
                                         "at 1 prime holder 24\n"
                                         "at 2 prime holder 24\n"
                                         "print every 10 precision 1 grenade_item grenade_fuse_ms\n");
    ASSERT_EQ(grenade.status, 0) << grenade.out;
    EXPECT_EQ(trace_value(grenade.out, 60, "holder", "grenade_fuse_ms"), 0.0) << grenade.out;
    EXPECT_EQ(trace_value(grenade.out, 60, "holder", "grenade_item"), -1.0) << grenade.out;
    EXPECT_NE(grenade.out.find("  call kill_object holder.1 - 1 Self-Detonation\n"), std::string::npos)
        << "the dropped grenade went off\n" << grenade.out;
    EXPECT_NE(grenade.out.find("  holder.1 gone"), std::string::npos) << grenade.out;
    EXPECT_EQ(Sim(ground + make("marine", "0 0 1") + "prime marine 24\n").status, 1)
        << "the computer's persons prime no grenades";
}

// The fleet directives refuse what they cannot do.
TEST_F(SimCommand, FleetDirectivesRefuseWhatTheyCannotDo)
{
    for (const char* bad : {"region TARSISZ\nlaunch 1\n", "region TARSISZ\nfleet NO_SUCH.3D\n",
                            "region TARSISZ\nobject a RAPTOR_FIGHTER 0 0 0\njump a Nowhere\n",
                            "region TARSISZ\nobject a RAPTOR_FIGHTER 0 0 0\ntransfer a Nowhere 0 0 0\n",
                            "region TARSISZ\ncommander rooms\n"}) {
        CommandResult r = Sim(bad);
        EXPECT_EQ(r.status, 1) << bad << r.out;
    }
}

TEST_F(SimCommand, StrikeCameraTable)
{
    CommandResult r = run_tool(game->path(), "strike-camera 1 2 100 600");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "frame 0 state 1 distance 45.72 pitch 0 yaw 0\n"
                     "frame 1 state 1 distance 60.96 pitch -21474836 yaw 11927552\n"
                     "frame 2 state 1 distance 76.20 pitch -42520175 yaw 23855104\n");
    // Near the ground the camera widens to the blast distance, then zooms back in at impact.
    r = run_tool(game->path(), "strike-camera 2 1 100 600");
    EXPECT_NE(r.out.find("frame 1 state 2 distance 101.15 pitch -214748364 yaw 17891328\n"), std::string::npos)
        << r.out;
    r = run_tool(game->path(), "strike-camera 3 1 500 600");
    EXPECT_NE(r.out.find("frame 1 state 0 distance 152.40 "), std::string::npos) << r.out;
    for (const char* bad : {"strike-camera", "strike-camera 1 2 0 600", "strike-camera 1 -1 20 600",
                            "strike-camera 1 2 20 far"})
        EXPECT_EQ(run_tool(game->path(), bad).status, 2) << bad;
}

} // namespace
