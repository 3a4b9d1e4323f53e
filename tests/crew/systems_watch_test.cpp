// The systems watch once a game minute: suspended repairs, the chief engineer's system reports, the
// leaking core and cargo, and the weapon pods.
#include "ship_watch_fixture.h"

#include "core/error_log.h"
#include "core/game_calendar.h"
#include "crew/systems_watch.h"
#include "world/fleet_records.h"

#include <fstream>
#include <iterator>

namespace {

using SystemsWatch = ShipWatchTest;

// Runs the watch n times in a row, each call standing for one game minute, and hands back the
// answer of the last call alone. With n at 0 nothing runs and the answer is 0.
int watch_minutes(int n)
{
    int answer = 0;
    for (int i = 0; i < n; ++i) answer = gamer->systems_watch();
    return answer;
}

} // namespace

// Both systems start under repair and differ in one thing: somebody's location code equals 11,
// while nobody's equals 10. The watch therefore recognises a repair crew by a location code that
// matches the system's number.
TEST_F(SystemsWatch, RepairWithoutCrewIsSuspended)
{
    gamer->systems[10].state = SYSTEM_UNDER_REPAIR;
    gamer->systems[11].state = SYSTEM_UNDER_REPAIR;
    person(17)->location_code = 11; // an engineer on the job of system 11
    gamer->systems_watch();
    EXPECT_EQ(gamer->systems[10].state, SYSTEM_SUSPENDED);
    EXPECT_EQ(gamer->systems[11].state, SYSTEM_UNDER_REPAIR);
}

// The checklist holds one condition note at a time for a system: 440 at condition 10, replaced by
// 439 at 50, and none at 95. Conditions go through set_condition because it also updates the
// system's state, not just the number.
TEST_F(SystemsWatch, ChiefEngineerNotesSystemsAsTheyBreakAndMend)
{
    const int code = system_report_code(12);
    ASSERT_EQ(code, 368);
    set_condition(12, 10);
    gamer->systems_watch();
    EXPECT_TRUE(gamer->checklist_has(code, 440, 0));
    EXPECT_EQ(reports(), std::vector<int>{code});

    set_condition(12, 50);
    gamer->systems_watch();
    EXPECT_FALSE(gamer->checklist_has(code, 440, 0));
    EXPECT_TRUE(gamer->checklist_has(code, 439, 0));
    set_condition(12, 95);
    gamer->systems_watch();
    EXPECT_FALSE(gamer->checklist_has(code, 439, 0));

    // A fighter bay's note carries its bay; a repair ending gives 442 unless it ended suspended.
    set_condition(37, 50);
    gamer->systems[37].state = SYSTEM_UNDER_REPAIR;
    person(17)->location_code = 37;
    gamer->systems_watch();
    EXPECT_TRUE(gamer->checklist_has(389, 439, 3));
    EXPECT_TRUE(gamer->checklist_has(389, 441, 3));
    // Emptied so that the list read next holds only what the end of the repair adds. What appears
    // there is the system's own code, 389.
    gamer->crew_reports->clear();
    gamer->systems[37].state = SYSTEM_OPERATIONAL;
    gamer->systems_watch();
    EXPECT_EQ(reports(), std::vector<int>{389});
    EXPECT_FALSE(gamer->checklist_has(389, 441, 3));

    // The engineer is still at 37 for this pass, so the watch sees a crewed repair before the crew
    // leaves. Without it, the empty report list at the end would not show that a running repair
    // was broken off silently.
    gamer->systems[37].state = SYSTEM_UNDER_REPAIR;
    gamer->systems_watch();
    gamer->crew_reports->clear();
    person(17)->location_code = LOCATION_ON_STATION; // the crew leaves: suspended, no 442
    gamer->systems_watch();
    EXPECT_EQ(gamer->systems[37].state, SYSTEM_SUSPENDED);
    EXPECT_TRUE(reports().empty());
}

TEST_F(SystemsWatch, ConditionAbove100IsLogged)
{
    // The value is written straight into the record, bypassing system_set_condition, to give the
    // watch a condition of 101.
    gamer->systems[3].condition = 101;
    gamer->systems_watch();
    std::ifstream in(ERROR_LOG_FILE);
    const std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The system's name is left out of the search, but the clock's text is included, so an entry
    // for another minute does not satisfy the check.
    EXPECT_NE(log.find(std::string(" is above 100% at ") + minutes_to_date_time_text(gamer->clock)), std::string::npos)
        << log;
}

// The steps run on from one another. The 29 and 1 minute split pins the second deck to the
// thirty-first minute: after 30 minutes only deck 2 is contaminated, one minute later deck 1 as
// well. Decks join in the order 2, 1, 0, 3, though the helper lists them ascending. In all 141
// minutes pass, yet the counter stops at 100.
TEST_F(SystemsWatch, LeakingCoreContaminatesTheDecksEveryHalfHour)
{
    set_condition(54, 40);
    struct Step {
        int minutes;
        std::vector<int> decks;
        int counter;
    } steps[] = {{1, {2}, 1}, {29, {2}, 30}, {1, {1, 2}, 31}, {30, {0, 1, 2}, 61}, {30, {0, 1, 2, 3}, 91},
                 {50, {0, 1, 2, 3}, 100}};
    for (const Step& s : steps) {
        watch_minutes(s.minutes);
        EXPECT_EQ(contaminated_decks(), s.decks) << s.counter;
        EXPECT_EQ(gamer->core_leak_minutes, s.counter);
    }
    // The counter already stands at its ceiling, so this step shows only that condition 80 does
    // not reset it; 90 does.
    set_condition(54, 80);
    gamer->systems_watch();
    EXPECT_EQ(gamer->core_leak_minutes, 100); // not yet operational
    set_condition(54, 90);
    gamer->systems_watch();
    EXPECT_EQ(gamer->core_leak_minutes, 0);
}

// A counter from a save outside the four half hours contaminates nothing.
TEST_F(SystemsWatch, LeakCounterOutsideItsRangeContaminatesNoDeck)
{
    set_condition(54, 40);
    // All three values are multiples of 30, so a test for a full half hour alone would let them
    // through: 120 / 30 is 4, one past the last deck, and -30 / 30 is -1. The counter still moves
    // on by one, and the ceiling of 100 does not pull 120 back.
    for (int stored : {120, -30, 150}) {
        gamer->core_leak_minutes = static_cast<std::int16_t>(stored);
        gamer->systems_watch();
        EXPECT_TRUE(contaminated_decks().empty()) << stored;
        EXPECT_EQ(gamer->core_leak_minutes, stored + 1);
    }
}

TEST_F(SystemsWatch, FailingCoreStopsTheReactorOrLosesTheShip)
{
    // The player's capital ship with its reactor running.
    const ShipRecord saved_ship = fleet_records[FLEET_CAPITAL_SHIP];
    ShipRecord* const saved_player = player_object;
    // A reference to the live record, while saved_ship is a copy. The reactor must be checked
    // before the copy is put back, because restoring it changes what this reference shows.
    ShipRecord& ship = fleet_records[FLEET_CAPITAL_SHIP];
    ship.flags = OBJECT_WORLD | OBJECT_DYNAMIC;
    ship.state = SLOT_IN_USE;
    ship.is_command_craft = 1;
    ship.reactor_running = 1;
    player_object = &ship;
    gamer->reactor_output = 0; // no power left to breach the core
    set_condition(54, 8);
    on_station(1, 30, 30);
    const std::vector<int> said = reports_of([] { gamer->systems_watch(); });
    for (int code : {415, 416, 418, 420}) EXPECT_NE(std::find(said.begin(), said.end(), code), said.end()) << code;
    EXPECT_EQ(ship.reactor_running, 0);
    fleet_records[FLEET_CAPITAL_SHIP] = saved_ship;
    player_object = saved_player;

    // An able chief engineer is needed to stop it.
    gamer->checklist->clear();
    person(1)->ability = 24;
    const std::vector<int> unable = reports_of([] { gamer->systems_watch(); });
    EXPECT_EQ(std::find(unable.begin(), unable.end(), 420), unable.end());

    // The core stays at condition 8 for both calls, so the answer turns on power alone: 5 with an
    // output of 100, 0 with none.
    gamer->reactor_output = 100;
    set_condition(51, 100);
    set_condition(50, 100);
    EXPECT_EQ(gamer->systems_watch(), 5);
    gamer->reactor_output = 0;
    EXPECT_EQ(gamer->systems_watch(), 0);
}

TEST_F(SystemsWatch, HazardousCargoLeaksThenBlowsUp)
{
    for (int item : {85, 92, 94}) gamer->stock[item] = 2;
    set_condition(21, 40);
    std::vector<int> minute_of_451;
    // Sixteen minutes are run one by one to find when 451 is reported. It must come exactly once,
    // in minute 14, and the goods must still be there after minute 16.
    for (int minute = 1; minute <= 16; ++minute) {
        const std::vector<int> said = reports_of([] { gamer->systems_watch(); });
        if (minute == 1) {
            EXPECT_EQ(contaminated_decks(), std::vector<int>{1});
            for (int code : {448, 449, 450}) EXPECT_NE(std::find(said.begin(), said.end(), code), said.end());
        }
        if (std::find(said.begin(), said.end(), 451) != said.end()) minute_of_451.push_back(minute);
    }
    EXPECT_EQ(minute_of_451, std::vector<int>{14});
    EXPECT_EQ(gamer->stock[85], 2);
    gamer->systems_watch(); // the seventeenth minute
    for (int item : {85, 92, 94}) EXPECT_EQ(gamer->stock[item], 0);
    // The blast costs the bay more than 24 points, so from 40 it must end below 16.
    EXPECT_LT(gamer->systems[21].condition, 40 - 24);

    // The bay repaired: the notes go and the counter restarts.
    set_condition(21, 60);
    gamer->systems_watch();
    EXPECT_EQ(gamer->cargo_leak_minutes, 0);
    EXPECT_FALSE(gamer->checklist_has(448, 0, 0));
}

// Every slot starts empty, so whatever is found afterwards was loaded by this one pass. Units move
// from stock to slots one for one: all three of item 269 go, leaving 0, and five of the ten of
// item 301, leaving 5. The second group stops at five slots although stock remains.
TEST_F(SystemsWatch, TacticalOfficerLoadsThePods)
{
    std::fill(std::begin(gamer->weapon_slot_item), std::end(gamer->weapon_slot_item), std::int16_t(EMPTY_ITEM));
    gamer->stock[269] = 3;
    gamer->stock[277] = 10; // the class excludes it
    gamer->stock[301] = 10; // stands in for the missing 275 (same first three letters)
    gamer->systems_watch();
    const std::vector<int> slots(std::begin(gamer->weapon_slot_item), std::end(gamer->weapon_slot_item));
    const std::vector<int> expected{269,  269,  269,  9999, 9999, 9999, 9999, 9999, 9999, 9999,
                                    301,  301,  301,  301,  301,  9999, 9999, 9999, 9999, 9999};
    EXPECT_EQ(slots, expected);
    EXPECT_EQ(gamer->stock[269], 0);
    EXPECT_EQ(gamer->stock[277], 10);
    EXPECT_EQ(gamer->stock[301], 5);
}
