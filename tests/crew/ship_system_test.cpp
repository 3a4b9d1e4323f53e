// One ship system's damage, its broken parts and the arithmetic of a repair.
#include "crew/ship_system.h"

#include "core/game_random.h"
#include "crew/commander_fixture.h"
#include "crew/system_definitions_fixture.h"
#include "support/call_log.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Definitions by what their parts weigh: a unit alone; parts whose unit item is none (999); twelve units
// (5 + 3 + 3 + 1); three units of one each. Repairs take 2 hours.
constexpr int UNIT_ONLY = 1, NO_UNIT_ITEM = 2, TWELVE_UNITS = 3, THREE_UNITS = 4;

class SystemDamageAndRepair : public CommanderTest {
  protected:
    void SetUp() override
    {
        CommanderTest::SetUp();
        saved_rand_ = game_rand_state();
        for (int k = 0; k < CAPITAL_SYSTEM_COUNT; ++k) gamer->systems[k].init(k, k);
    }
    void TearDown() override
    {
        call_logging = false;
        logged_calls().clear();
        game_rand_set_state(saved_rand_);
        CommanderTest::TearDown();
    }

    ShipSystem& system(int k) { return gamer->systems[k]; }
    static int broken_units(const ShipSystem& s)
    {
        int n = 0;
        for (int j = 1; j < 20; ++j) n += s.damaged_parts[j];
        return n;
    }
    // A chief engineer of that ability, on station or not.
    void chief_engineer(int ability, bool on_station)
    {
        auto chief = std::make_unique<TestPerson>(1);
        chief->ability = static_cast<std::uint8_t>(ability);
        chief->location_code = on_station ? LOCATION_ON_STATION : LOCATION_OFF_DUTY;
        gamer->officers[1] = std::move(chief);
    }

    SystemDefinitions definitions_{
        {UNIT_ONLY, {95}, 2},
        {NO_UNIT_ITEM, {999, 42, 43}, 2},
        {TWELVE_UNITS, {95, 83, 128, 139, 42}, 2},
        {THREE_UNITS, {95, 42, 43, 44}, 2},
    };
    std::uint32_t saved_rand_ = 0;
};

// The generator state whose very next draw is the top value 32767.
std::uint32_t state_before_top_draw()
{
    constexpr std::uint32_t a = 214013u, c = 2531011u;
    std::uint32_t inverse = a; // Newton's iteration for the inverse of an odd number modulo 2^32
    for (int i = 0; i < 5; ++i) inverse *= 2u - a * inverse;
    return (0x7fff0000u - c) * inverse;
}

} // namespace

TEST_F(SystemDamageAndRepair, AHitLowersConditionTargetsAndState)
{
    struct Case {
        int condition, state, amount;
        int want_condition, want_state, want_target, want_reorder;
    };
    const Case cases[] = {
        {10, SYSTEM_DAMAGED, 20, 0, SYSTEM_DESTROYED, 50, 0},        // the state follows the condition
        {100, SYSTEM_OPERATIONAL, 5, 95, SYSTEM_OPERATIONAL, 50, 0}, // still above 89
        {100, SYSTEM_OPERATIONAL, 11, 89, SYSTEM_DAMAGED, 50, 0},
        {10, SYSTEM_UNDER_REPAIR, 20, 0, SYSTEM_UNDER_REPAIR, 30, 1}, // a scheduled repair keeps its state
        {60, SYSTEM_SUSPENDED, 70, 0, SYSTEM_SUSPENDED, 0, 1},        // targets stop at 0
        {100, SYSTEM_NOT_SCHEDULED, 30, 70, SYSTEM_DAMAGED, 50, 0},   // parts set aside, no crew yet
        {100, SYSTEM_DAMAGED, 0, 100, SYSTEM_DAMAGED, 50, 0},         // a hit of 0 changes nothing
        {100, SYSTEM_OPERATIONAL, 250, 0, SYSTEM_DESTROYED, 50, 0},   // counted as 100
    };
    for (const Case& c : cases) {
        ShipSystem& s = system(THREE_UNITS);
        s.init(THREE_UNITS, THREE_UNITS);
        s.condition = static_cast<std::int8_t>(c.condition);
        s.state = static_cast<std::int16_t>(c.state);
        s.target_condition = s.start_condition = s.from_condition = 50;
        s.damage_system(c.amount);
        const std::string where =
            std::to_string(c.condition) + " state " + std::to_string(c.state) + " hit " + std::to_string(c.amount);
        EXPECT_EQ(s.condition, c.want_condition) << where;
        EXPECT_EQ(s.state, c.want_state) << where;
        EXPECT_EQ(s.target_condition, c.want_target) << where;
        EXPECT_EQ(s.start_condition, c.want_target) << where;
        EXPECT_EQ(s.from_condition, c.want_target) << where;
        EXPECT_EQ(s.reorder_parts, c.want_reorder) << where;
        EXPECT_EQ(broken_units(s) == 0, c.amount == 0) << where;
    }
}

TEST_F(SystemDamageAndRepair, UnitsBreakFromThePartPool)
{
    for (std::uint32_t seed : {1u, 77u, 4242u}) {
        game_srand(seed);
        // Twelve intact units: a hit of 10 breaks (120 + 140) / 150 = 1, a hit of 100 breaks 8.
        ShipSystem& s = system(TWELVE_UNITS);
        s.init(TWELVE_UNITS, TWELVE_UNITS);
        s.damage_system(10);
        EXPECT_EQ(broken_units(s), 1) << seed;
        EXPECT_EQ(s.damaged_parts[0], 1);
        s.init(TWELVE_UNITS, TWELVE_UNITS);
        s.damage_system(100);
        EXPECT_EQ(broken_units(s), 8) << seed;
        // Heavy parts break up to their weight, never beyond.
        for (int i = 0; i < 5; ++i) s.damage_system(100);
        EXPECT_EQ(s.damaged_parts[1], 5);
        EXPECT_EQ(s.damaged_parts[2], 3);
        EXPECT_EQ(s.damaged_parts[3], 3);
        EXPECT_EQ(s.damaged_parts[4], 1);
        EXPECT_EQ(s.damaged_parts[5], 0);

        // A first small hit breaks one unit although the share rounds to none; a later one breaks none.
        ShipSystem& t = system(THREE_UNITS);
        t.init(THREE_UNITS, THREE_UNITS);
        t.damage_system(1);
        EXPECT_EQ(broken_units(t), 1);
        t.damage_system(1);
        EXPECT_EQ(broken_units(t), 1);
    }

    // The unit alone has no parts to break, and a unit whose item is none is never flagged.
    system(UNIT_ONLY).damage_system(100);
    EXPECT_EQ(system(UNIT_ONLY).damaged_parts[0], 0);
    system(NO_UNIT_ITEM).damage_system(100);
    EXPECT_EQ(broken_units(system(NO_UNIT_ITEM)), 2);
    EXPECT_EQ(system(NO_UNIT_ITEM).damaged_parts[0], 0);
}

TEST_F(SystemDamageAndRepair, ADrawOfThePoolSizeIsDrawnAgain)
{
    // The top draw gives the pool size itself, which names no unit: the next draw decides.
    game_rand_set_state(state_before_top_draw());
    const std::uint64_t before = game_rand_draws();
    ShipSystem& s = system(THREE_UNITS);
    s.damage_system(100); // (3 x 100 + 140) / 150 = 2 of 3
    EXPECT_EQ(broken_units(s), 2);
    EXPECT_GE(game_rand_draws() - before, 3u);
    for (int j = 1; j <= 3; ++j) EXPECT_LE(s.damaged_parts[j], 1);
}

TEST_F(SystemDamageAndRepair, BeginningARepair)
{
    struct Case {
        const char* what;
        int found, missing, kind, chief_ability;
        bool on_station;
        int want_minutes, want_target;
    };
    const Case cases[] = {
        // 3 of 4 units: share (100 - 40) x 3 / 4 = 45, minutes 45 x 2 x 60 / 100 = 54.
        {"parts short", 3, 1, 1, 0, false, 54, 85},
        {"chief engineer on station", 3, 1, 1, 50, true, 42, 85}, // 54 x 0.794..., truncated
        {"chief engineer off station", 3, 1, 1, 50, false, 54, 85},
        {"chief engineer of ability 15", 3, 1, 1, 15, true, 54, 85},
        {"replacement", 3, 1, 2, 0, false, 27, 85},
        {"every part", 2, 0, 1, 0, false, 72, 100},
        {"nothing found", 0, 4, 1, 0, false, 0, 40},
    };
    for (const Case& c : cases) {
        ShipSystem& s = system(TWELVE_UNITS);
        s.init(TWELVE_UNITS, TWELVE_UNITS);
        s.condition = 30;
        s.target_condition = 40;
        s.repair_kind = static_cast<std::int16_t>(c.kind);
        chief_engineer(c.chief_ability, c.on_station);
        s.begin_repair(c.found, c.missing);
        EXPECT_EQ(s.minutes_left(), c.want_minutes) << c.what;
        EXPECT_EQ(s.minutes_total, c.want_minutes) << c.what;
        EXPECT_EQ(s.target_condition, c.want_target) << c.what;
        EXPECT_EQ(s.start_condition, c.found ? 30 : 0) << c.what;
        EXPECT_EQ(s.from_condition, c.found ? 30 : 0) << c.what;
    }

    // The target never lies below the condition; the work adds to what is left.
    ShipSystem& s = system(TWELVE_UNITS);
    s.init(TWELVE_UNITS, TWELVE_UNITS);
    s.repair_kind = 1;
    s.condition = 70;
    s.target_condition = 10;
    s.minutes_left_ = s.minutes_total = 5;
    gamer->officers[1].reset();
    s.begin_repair(1, 0);
    EXPECT_EQ(s.target_condition, 100);
    EXPECT_EQ(s.minutes_left(), 5 + 36);
}

TEST_F(SystemDamageAndRepair, WorkMinutesStayWithinTheirSixteenBits)
{
    ShipSystem& s = system(TWELVE_UNITS);
    s.repair_kind = 1;
    s.condition = 0;
    SystemDefinitions long_repair{{TWELVE_UNITS, {95, 42}, 300}}; // 100 x 300 x 60 / 100 = 18000 minutes
    s.begin_repair(1, 0);
    s.target_condition = 0;
    s.begin_repair(1, 0);
    EXPECT_EQ(s.minutes_left(), 32767);
    EXPECT_EQ(s.minutes_total, 32767);
    s.delay_repair(100);
    EXPECT_EQ(s.minutes_left(), 32767);
    s.delay_repair(-70000);
    EXPECT_EQ(s.minutes_left(), -32768);
    EXPECT_EQ(s.minutes_total, -32768);
    // A repair delayed below nothing ends with its next step instead of wrapping round.
    s.state = SYSTEM_UNDER_REPAIR;
    s.target_condition = 60;
    EXPECT_TRUE(s.repair_step());
    EXPECT_EQ(s.condition, 60);
    EXPECT_EQ(s.state, SYSTEM_DAMAGED);
    EXPECT_EQ(s.minutes_left(), 0);
}

TEST_F(SystemDamageAndRepair, RepairSteps)
{
    ShipSystem& s = system(TWELVE_UNITS);
    s.state = SYSTEM_UNDER_REPAIR;
    s.repair_kind = 1;
    s.condition = s.start_condition = s.from_condition = 20;
    s.target_condition = 80;
    s.minutes_left_ = s.minutes_total = 36;
    EXPECT_FALSE(s.repair_step());
    EXPECT_EQ(s.condition, 21); // 20 + 60 x 1 / 36
    EXPECT_EQ(s.repair_progress_percent(), 1);
    for (int i = 0; i < 17; ++i) EXPECT_FALSE(s.repair_step());
    EXPECT_EQ(s.condition, 50); // half way
    EXPECT_EQ(s.repair_progress_percent(), 50);
    // A setback half way: the interpolation starts again from the condition over what is left.
    s.condition = 40;
    s.delay_repair(0);
    EXPECT_EQ(s.from_condition, 40);
    EXPECT_EQ(s.minutes_total, 18);
    for (int i = 0; i < 17; ++i) EXPECT_FALSE(s.repair_step());
    EXPECT_EQ(s.condition, 77); // 40 + 40 x 17 / 18
    EXPECT_TRUE(s.repair_step());
    EXPECT_EQ(s.condition, 80);
    EXPECT_EQ(s.state, SYSTEM_DAMAGED);
    EXPECT_EQ(s.target_condition, 0);
    EXPECT_EQ(s.start_condition, 0);
    EXPECT_EQ(s.minutes_total, 0);
    EXPECT_EQ(s.repair_kind, 0);

    // With nothing left, a scheduled repair is over; other states stay.
    for (std::int16_t state : {SYSTEM_UNDER_REPAIR, SYSTEM_SUSPENDED, SYSTEM_DAMAGED, SYSTEM_NOT_SCHEDULED}) {
        s.state = state;
        EXPECT_TRUE(s.repair_step());
        EXPECT_EQ(s.state, state >= SYSTEM_UNDER_REPAIR ? std::int16_t{SYSTEM_OPERATIONAL} : state);
    }

    // A record with an empty span (a save may hold one) reaches its target without dividing by it.
    s.condition = 10;
    s.target_condition = 70;
    s.minutes_left_ = 5;
    s.minutes_total = 0;
    EXPECT_FALSE(s.repair_step());
    EXPECT_EQ(s.condition, 70);
}

TEST_F(SystemDamageAndRepair, ARepairHitOnTheWayTakesItsPartsAgain)
{
    for (int item : {83, 128, 139, 42}) gamer->stock[item] = 10;
    ShipSystem& s = system(TWELVE_UNITS);
    s.state = SYSTEM_UNDER_REPAIR;
    s.repair_kind = 1;
    s.condition = 50;
    s.begin_repair(1, 0); // 60 minutes
    s.damage_system(10);
    EXPECT_EQ(s.reorder_parts, 1);
    EXPECT_EQ(s.state, SYSTEM_UNDER_REPAIR);
    s.minutes_left_ = 1;
    EXPECT_FALSE(s.repair_step()); // the crew goes on with the parts taken again
    EXPECT_EQ(s.reorder_parts, 0);
    EXPECT_EQ(s.repair_kind, 1);
    EXPECT_EQ(s.condition, 90);
    // The broken units came out of the stores and the repair of them has begun.
    const int broken = 40 - gamer->stock[83] - gamer->stock[128] - gamer->stock[139] - gamer->stock[42];
    EXPECT_GT(broken, 0);
    EXPECT_EQ(broken_units(s), 0);
    EXPECT_GT(s.minutes_left(), 0);
    EXPECT_EQ(s.target_condition, 100);
}

TEST_F(SystemDamageAndRepair, EngineersInTheRoomWorkInParallel)
{
    build_ship("TESTER.3D");
    ShipSystem& s = gamer->systems[14];
    ShipLocation* room = s.room;
    ASSERT_NE(room, nullptr);
    auto minutes_to_finish = [&](int engineers) {
        s.restore_system();
        s.condition = 10;
        s.target_condition = 70;
        s.state = SYSTEM_UNDER_REPAIR;
        s.minutes_left_ = s.minutes_total = 12;
        int minute = 0;
        for (bool done = false; !done && minute < 100; ++minute)
            for (int e = 0; e < engineers; ++e) done = room->repair_system(14) || done;
        return minute;
    };
    EXPECT_EQ(minutes_to_finish(1), 12);
    EXPECT_EQ(minutes_to_finish(2), 6);
    EXPECT_EQ(s.condition, 70);
    // A system the room does not hold gets no work.
    s.minutes_left_ = 3;
    EXPECT_FALSE(room->repair_system(736));
    EXPECT_EQ(s.minutes_left(), 3);
}

TEST_F(SystemDamageAndRepair, StatusTextsAndColours)
{
    struct Case {
        int state, condition, start, target;
        int progress;
        const char* schedule;
        std::uint32_t colour;
    };
    const Case cases[] = {
        {SYSTEM_UNDER_REPAIR, 40, 20, 60, 50, "SCHEDULED", 0xff55ffffu},
        {SYSTEM_UNDER_REPAIR, 40, 70, 60, 100, "SCHEDULED", 0xff55ffffu}, // begun at or above the target
        {SYSTEM_UNDER_REPAIR, 60, 60, 60, 100, "SCHEDULED", 0xff55ffffu},
        {SYSTEM_SUSPENDED, 40, 20, 60, 0, "SUSPENDED", 0xffffd2b9u},
        {SYSTEM_NOT_SCHEDULED, 40, 20, 60, 0, "NOT SCHEDULED", 0xffffd2b9u}, // shown like a suspended one
        {SYSTEM_DESTROYED, 14, 0, 0, 0, "NOT SCHEDULED", 0xffff0000u},
        {SYSTEM_DAMAGED, 15, 0, 0, 0, "NOT SCHEDULED", 0xffffff00u},
        {SYSTEM_DAMAGED, 89, 0, 0, 0, "NOT SCHEDULED", 0xffffff00u},
        {SYSTEM_OPERATIONAL, 90, 0, 0, 0, "NOT SCHEDULED", 0xff55ff55u},
    };
    for (const Case& c : cases) {
        ShipSystem s;
        s.init(0, 0);
        s.state = static_cast<std::int16_t>(c.state);
        s.condition = static_cast<std::int8_t>(c.condition);
        s.start_condition = static_cast<std::int8_t>(c.start);
        s.target_condition = static_cast<std::int8_t>(c.target);
        EXPECT_EQ(s.repair_progress_percent(), c.progress) << c.state << " " << c.condition;
        EXPECT_STREQ(s.system_schedule_name(), c.schedule) << c.state;
        EXPECT_EQ(s.system_colour(), c.colour) << c.state << " " << c.condition;
    }

    // Restoring keeps the indices and links and clears the rest.
    ShipSystem s;
    s.init(70, 70);
    s.condition = 3;
    s.state = SYSTEM_SUSPENDED;
    s.minutes_left_ = 9;
    s.damaged_parts[4] = 2;
    s.assign_minute = 99;
    s.room_id = 12;
    s.restore_system();
    EXPECT_EQ(s.condition, 100);
    EXPECT_EQ(s.state, SYSTEM_OPERATIONAL);
    EXPECT_EQ(s.minutes_left(), 0);
    EXPECT_EQ(s.damaged_parts[4], 0);
    EXPECT_EQ(s.assign_minute, 0);
    EXPECT_EQ(s.system_index, 70);
    EXPECT_EQ(s.room_id, 12);
}
