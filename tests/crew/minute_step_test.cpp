// The record's minute step: its five phases, the clock and day, a lone instant action, the self-repair
// research and the court martial.
#include "ship_watch_fixture.h"

#include "crew/base_markets.h"

#include <filesystem>

namespace {

using MinuteStep = ShipWatchTest;

} // namespace

// A cloning officer, with the cloning module unpowered: the medibay's minute suspends him.
void start_unpowered_cloning(CrewMember* officer)
{
    // Zero lies below the 10 units that keep cloning going, so the switch to
    // CREW_CLONING_SUSPENDED shows that a medibay minute has run.
    gamer->power[gamer->ship_consumer_slot(18)] = 0;
    officer->state = CREW_DEAD | CREW_CLONING;
}

// The clock moves on the first call only and then holds through the other four, while
// minute_step_phase counts 1, 2, 3, 4 and wraps to 0. The test needs the phase to be 0 at the
// start.
TEST_F(MinuteStep, FiveCallsMakeOneMinute)
{
    location_markets.assign(1, LocationStock{});
    location_markets[0].renewal_minutes = 100;
    start_unpowered_cloning(person(1));
    const int clock = gamer->clock;
    const int career = gamer->career_minutes;
    for (int call = 1; call <= 5; ++call) {
        gamer->minute_step();
        EXPECT_EQ(gamer->clock, clock + 1) << call;
        EXPECT_EQ(minute_step_phase, call % 5);
    }
    EXPECT_EQ(gamer->career_minutes, career + 1);
    EXPECT_EQ(location_markets[0].renewal_minutes, 99);
    EXPECT_EQ(person(1)->state, CREW_DEAD | CREW_CLONING_SUSPENDED);
    // The market list is a global outside the record, so the entry added here is removed by hand.
    location_markets.clear();
}

TEST_F(MinuteStep, DayHeaderAtMidnight)
{
    ASSERT_EQ(gamer->minutes_to_midnight, 180);
    std::filesystem::create_directory("save");
    // A missing log counts as size 0, so the comparison also works before the first write.
    auto log_size = [] {
        std::error_code error;
        const auto size = std::filesystem::file_size("save/player.log", error);
        return error ? 0 : size;
    };
    const auto before = log_size();
    for (int call = 1; call < 180; ++call) {
        // Forcing phase 0 makes each call a clock minute: 179 calls take the count from 180 to 1.
        // Without it they would pass only 36 minutes.
        minute_step_phase = 0;
        gamer->minute_step();
    }
    EXPECT_EQ(gamer->minutes_to_midnight, 1);
    EXPECT_EQ(log_size(), before);
    minute_step_phase = 0;
    gamer->minute_step();
    EXPECT_EQ(gamer->minutes_to_midnight, 1440);
    EXPECT_GT(log_size(), before);

    // A stored count already run down still comes round.
    gamer->minutes_to_midnight = 0;
    minute_step_phase = 0;
    gamer->minute_step();
    EXPECT_EQ(gamer->minutes_to_midnight, 1440);
}

TEST_F(MinuteStep, LoneInstantActionSkipsTheCrewPhases)
{
    gamer->assignment = GAME_MODE_INSTANT_ACTION;
    gamer->has_carrier = 0;
    gamer->instant_action_kind = 1;
    // Ten demerits would end the career in phase 4, so the zero returns and zero status show that
    // phase is skipped.
    gamer->demerits = 10;
    person(2)->location_code = LOCATION_OFF_DUTY; // the flight officer would report it in phase 4
    CrewMember* walker = person(20);
    put(walker, 30);
    walker->go_to_room(3);
    start_unpowered_cloning(person(1));
    for (int call = 0; call < 10; ++call) EXPECT_EQ(gamer->minute_step(), 0);
    // Ten calls are still two clock minutes, 15914700 + 2.
    EXPECT_EQ(gamer->clock, 15914702);
    EXPECT_EQ(person(1)->state, CREW_DEAD | CREW_CLONING); // no medibay minute
    EXPECT_TRUE(reports().empty());
    EXPECT_EQ(walker->location_record(), room(30));
    EXPECT_EQ(gamer->status, 0);
}

TEST_F(MinuteStep, SelfRepairResearchRestoresAWornSystem)
{
    gamer->stock[443] = 1;
    gamer->set_item_state(443, 2);
    // With every system already whole, repeated repairs must not push a condition past 100.
    for (int call = 0; call < 100; ++call) {
        minute_step_phase = 4;
        gamer->minute_step();
    }
    for (const ShipSystem& s : gamer->systems) EXPECT_EQ(s.condition, 100);

    set_condition(40, 60);
    // The loop stops once the system is whole; 200 calls is only the upper limit.
    for (int call = 0; call < 200 && gamer->systems[40].condition < 100; ++call) {
        minute_step_phase = 4;
        gamer->minute_step();
    }
    EXPECT_EQ(gamer->systems[40].condition, 100);
}

TEST_F(MinuteStep, TenDemeritsCourtMartialInPhaseFour)
{
    gamer->demerits = 10;
    // Phases 0 to 3 return 0 despite the demerits; the fifth call returns 10 and sets the status.
    for (int phase = 0; phase < 4; ++phase) EXPECT_EQ(gamer->minute_step(), 0) << phase;
    EXPECT_EQ(gamer->minute_step(), 10);
    EXPECT_EQ(gamer->status, 1);
}
