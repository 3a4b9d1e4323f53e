// Repairs: the parts taken from the stores or a base's market, the repair begun, and the systems
// engineers put on the job or taken off it.
#include "crew/base_markets.h"
#include "crew/repair_crews.h"

#include "core/game_random.h"
#include "crew/commander_fixture.h"
#include "crew/crew_fixture.h"
#include "crew/report_queue.h"
#include "crew/system_definitions_fixture.h"
#include "data/crew_reports.h"
#include "support/call_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// The test carrier with an upgrade list of kind 1 (items 300, 301).
const char repair_classes[] = R"(
CLASS {
  ASSET { CARRIER, test carrier, Tester, TESTER.3D, 1 }
  POWER { main life support, 60, 40 }
  EUPGRADE { 300, 301 }
  CRAFTS { fighter, space superiority, F.3D, 0, 3 }
  CRAFTS { shuttle, transport, S.3D, 0, 2 }
}
)";

constexpr int PARTS = 14;   // unit 95, parts 42, 43, 44
constexpr int UNIT = 20;    // unit 95 and part 42
constexpr int UPGRADE = 21; // the fitted upgrade of kind 1
constexpr int SHUTTLE_SYSTEM = 321;
constexpr int FIGHTER_SYSTEM = 81;

class Repairs : public CommanderTest {
  protected:
    void SetUp() override
    {
        CommanderTest::SetUp();
        asset_list.Free();
        asset_list.Parse(repair_classes);
        saved_rand_ = game_rand_state();
        std::string table;
        for (int i = 0; i < 500; ++i) table += "R" + std::to_string(i) + ".WAV \"report " + std::to_string(i) + "\"\n";
        soundfx_parse(table);
        build_ship("TESTER.3D");
        gamer->ship_system(SHUTTLE_SYSTEM)->init(SHUTTLE_SYSTEM, 81);
        gamer->ship_system(FIGHTER_SYSTEM)->init(FIGHTER_SYSTEM, 66);
        chief_engineer(true);
        // Empty engineer posts; the ten extra posts are always filled, off duty.
        for (int post = 0; post < 30; ++post) engineer(post, post >= 20, LOCATION_OFF_DUTY);
        chosen_upgrade = 0;
    }
    void TearDown() override
    {
        call_logging = false;
        logged_calls().clear();
        soundfx_free();
        game_rand_set_state(saved_rand_);
        CommanderTest::TearDown();
    }

    // The chief engineer (ability 15: no speed-up), on station or off duty.
    void chief_engineer(bool on_station)
    {
        auto chief = std::make_unique<TestPerson>(1);
        chief->ability = 15;
        chief->location_code = on_station ? LOCATION_ON_STATION : LOCATION_OFF_DUTY;
        gamer->officers[1] = std::move(chief);
    }
    CrewMember* engineer(int post, bool present, int code)
    {
        auto p = std::make_unique<TestPerson>(post < 20 ? 17 + post : 0);
        p->state = present ? CREW_PRESENT : CREW_DEAD;
        p->location_code = static_cast<std::int16_t>(code);
        CrewMember* raw = p.get();
        gamer->system_engineers[post] = std::move(p);
        return raw;
    }
    int code(int post) const { return gamer->system_engineers[post]->location(); }
    // A damaged system awaiting its parts.
    ShipSystem& damaged(int n, int kind, std::initializer_list<int> parts, int condition = 40)
    {
        ShipSystem& s = *gamer->ship_system(n);
        s.repair_kind = static_cast<std::int16_t>(kind);
        s.condition = static_cast<std::int8_t>(condition);
        s.state = SYSTEM_DAMAGED;
        int j = 0;
        for (int p : parts) s.damaged_parts[j++] = static_cast<std::int8_t>(p);
        return s;
    }
    std::vector<int> reports() const
    {
        std::vector<int> codes;
        for (const CrewReport* r : *gamer->crew_reports) codes.push_back(r->code);
        return codes;
    }

    SystemDefinitions definitions_{
        {PARTS, {95, 42, 43, 44}, 2},
        {UNIT, {95, 42}, 2},
        {UPGRADE, {991}, 2},
        {81, {95, 42}, 2},
        {66, {95, 42}, 2},
    };
    std::uint32_t saved_rand_ = 0;
};

TEST_F(Repairs, PartsFromTheStores)
{
    struct Case {
        const char* what;
        std::vector<int> damaged; // parts 0..3
        int stock42, stock43;
        int minutes, target, part0, state;
        int left42, left43;
    };
    const Case cases[] = {
        // All in stock: to 100 in (100 - 40) x 2 h x 60 / 100 minutes, part 0 cleared.
        {"all", {1, 2, 1, 0}, 5, 1, 72, 100, 0, SYSTEM_NOT_SCHEDULED, 3, 0},
        // Three taken and one missing: three quarters of the gap, part 0 still flagged.
        {"one missing", {1, 2, 2, 0}, 2, 1, 54, 85, 1, SYSTEM_NOT_SCHEDULED, 0, 0},
        // Nothing in stock: nothing begins, no delay, but the parts are set aside as state 0.
        {"none", {1, 2, 0, 0}, 0, 0, 0, 0, 1, SYSTEM_NOT_SCHEDULED, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShipSystem& s = *gamer->ship_system(PARTS);
        s.init(PARTS, PARTS);
        damaged(PARTS, 1, {c.damaged[0], c.damaged[1], c.damaged[2], c.damaged[3]});
        gamer->stock[42] = static_cast<std::int16_t>(c.stock42);
        gamer->stock[43] = static_cast<std::int16_t>(c.stock43);
        gamer->take_repair_parts(PARTS, false);
        EXPECT_EQ(s.minutes_left(), c.minutes);
        EXPECT_EQ(s.target_condition, c.target);
        EXPECT_EQ(s.damaged_parts[0], c.part0);
        EXPECT_EQ(s.state, c.state);
        EXPECT_EQ(gamer->stock[42], c.left42);
        EXPECT_EQ(gamer->stock[43], c.left43);
    }
    // A repair under way keeps its state.
    ShipSystem& s = damaged(PARTS, 1, {1, 1, 0, 0});
    s.state = SYSTEM_SUSPENDED;
    gamer->stock[42] = 1;
    gamer->take_repair_parts(PARTS, false);
    EXPECT_EQ(s.state, SYSTEM_SUSPENDED);
}

TEST_F(Repairs, DelaysOfEngineeringAndAnAbsentChiefEngineer)
{
    gamer->systems[31].condition = 70;
    ShipSystem& s = damaged(PARTS, 1, {1, 1, 0, 0});
    gamer->stock[42] = 1;
    gamer->take_repair_parts(PARTS, false);
    EXPECT_EQ(s.minutes_left(), 72 + 30);

    chief_engineer(false);
    // Without the chief engineer on station, 5 to 26 minutes more: the generator's lowest draw and its top.
    for (auto [state, extra] : {std::pair{1u, 5}, {state_before_top_draw(0), 26}}) {
        ShipSystem& t = *gamer->ship_system(PARTS);
        t.init(PARTS, PARTS);
        damaged(PARTS, 1, {1, 1, 0, 0});
        gamer->stock[42] = 1;
        game_rand_set_state(state);
        gamer->take_repair_parts(PARTS, false);
        EXPECT_EQ(t.minutes_left(), 72 + 30 + extra);
    }
}

TEST_F(Repairs, FromABaseMarketHalfTheTime)
{
    location_markets.assign(1, LocationStock{});
    location_markets[0].stock[42] = 5;
    gamer->market = &location_markets[0];
    ShipSystem& s = damaged(PARTS, 1, {1, 2, 0, 0});
    gamer->stock[42] = 0;
    gamer->take_repair_parts(PARTS, true);
    const int left = location_markets[0].stock[42];
    gamer->market = nullptr;
    location_markets.clear();
    EXPECT_EQ(s.minutes_left(), 36);
    EXPECT_EQ(s.damaged_parts[0], 0);
    EXPECT_EQ(gamer->stock[42], 0); // the stores are not touched
    EXPECT_EQ(left, 3);
}

TEST_F(Repairs, AWholeUnitOnlyWhenItIsThere)
{
    ShipSystem& s = damaged(UNIT, 2, {1, 1});
    const std::vector<std::int8_t> parts_before(s.damaged_parts, s.damaged_parts + 20);
    gamer->take_repair_parts(UNIT, false); // no unit in the stores: nothing changes, not even the state
    EXPECT_EQ(s.state, SYSTEM_DAMAGED);
    EXPECT_EQ(s.minutes_left(), 0);
    EXPECT_EQ(std::vector<std::int8_t>(s.damaged_parts, s.damaged_parts + 20), parts_before);
    EXPECT_EQ(gamer->stock[95], 0);

    gamer->stock[95] = 1;
    gamer->take_repair_parts(UNIT, false);
    EXPECT_EQ(gamer->stock[95], 0);
    EXPECT_EQ(s.minutes_left(), 36); // a replacement takes half the time
    EXPECT_EQ(s.damaged_parts[0], 0);
    EXPECT_EQ(s.damaged_parts[1], 0);
    EXPECT_EQ(s.state, SYSTEM_NOT_SCHEDULED);
}

TEST_F(Repairs, AnUpgradeOnlyFromTheList)
{
    ShipSystem& s = *gamer->ship_system(UPGRADE);
    s.repair_kind = 3;
    gamer->upgrades[1] = 0; // item 300 fitted
    struct Refusal {
        const char* what;
        int chosen, stock301;
    };
    for (const Refusal& r : {Refusal{"beyond the list", 2, 5}, Refusal{"below the list", -1, 5},
                             Refusal{"not in stock", 1, 0}}) {
        SCOPED_TRACE(r.what);
        chosen_upgrade = static_cast<std::int16_t>(r.chosen);
        gamer->stock[301] = static_cast<std::int16_t>(r.stock301);
        gamer->take_repair_parts(UPGRADE, false);
        EXPECT_EQ(s.state, SYSTEM_OPERATIONAL);
        EXPECT_EQ(s.condition, 100);
        EXPECT_EQ(gamer->upgrades[1], 0);
        EXPECT_EQ(gamer->stock[300], 0);
    }
    chosen_upgrade = 1;
    gamer->stock[301] = 1;
    gamer->take_repair_parts(UPGRADE, false);
    EXPECT_EQ(gamer->upgrades[1], 1);
    EXPECT_EQ(gamer->stock[301], 0);
    EXPECT_EQ(gamer->stock[300], 1); // the old one back in the stores
    EXPECT_EQ(s.condition, 50);
    EXPECT_EQ(s.minutes_left(), 30);
    EXPECT_EQ(s.state, SYSTEM_NOT_SCHEDULED);

    // A system whose unit is no upgrade slot installs nothing.
    ShipSystem& plain = *gamer->ship_system(UNIT);
    plain.repair_kind = 3;
    gamer->stock[301] = 1;
    gamer->take_repair_parts(UNIT, false);
    EXPECT_EQ(plain.state, SYSTEM_OPERATIONAL);
    EXPECT_EQ(gamer->stock[301], 1);
}

TEST_F(Repairs, TheOwningCraftGoesToTheEngineers)
{
    auto combat = std::make_unique<TestPerson>(5);
    gamer->officers[5] = std::move(combat);
    gamer->shuttles[0].state = CRAFT_READY;
    gamer->stock[42] = 5;
    for (int i = 0; i < 2; ++i) {
        damaged(SHUTTLE_SYSTEM, 1, {1, 1});
        gamer->take_repair_parts(SHUTTLE_SYSTEM, false);
        EXPECT_EQ(gamer->shuttles[0].state, CRAFT_ENGINEERING);
        gamer->shuttles[0].state = CRAFT_READY;
    }
    const std::vector<int> all = reports();
    EXPECT_EQ(std::count(all.begin(), all.end(), 291), 1); // once, through the checklist

    damaged(FIGHTER_SYSTEM, 1, {1, 1});
    gamer->take_repair_parts(FIGHTER_SYSTEM, false);
    EXPECT_EQ(gamer->fighters[1].state, CRAFT_ENGINEERING);
}

TEST_F(Repairs, EngineersOnAndOffTheJob)
{
    // Three on the job reassigned to one: the highest posts go back on station first.
    for (int post : {2, 5, 7}) engineer(post, true, PARTS);
    gamer->clock = 4321;
    gamer->assign_repair_crew(PARTS, 1);
    EXPECT_EQ(code(2), PARTS);
    EXPECT_EQ(code(5), LOCATION_ON_STATION);
    EXPECT_EQ(code(7), LOCATION_ON_STATION);
    EXPECT_EQ(gamer->ship_system(PARTS)->assign_minute, 4321);

    // On-station engineers are taken first, in post order; then the present ones off duty.
    engineer(0, true, LOCATION_OFF_DUTY);
    engineer(1, true, LOCATION_ON_STATION);
    gamer->assign_repair_crew(PARTS, 3);
    EXPECT_EQ(code(0), LOCATION_OFF_DUTY);
    EXPECT_EQ(code(1), PARTS);
    EXPECT_EQ(code(5), PARTS);
    EXPECT_EQ(gamer->count_engineers_at(PARTS), 3);
    gamer->assign_repair_crew(PARTS, 6); // five are all there are
    EXPECT_EQ(code(7), PARTS);
    EXPECT_EQ(code(0), PARTS);
    EXPECT_EQ(gamer->count_engineers_at(PARTS), 5);
    EXPECT_EQ(gamer->count_engineers_on_station(), 0);

    // The extra posts: the ones off duty are taken first, and go back off duty.
    engineer(20, true, LOCATION_ON_STATION);
    EXPECT_EQ(gamer->count_spare_engineers_on_station(), 10);
    gamer->assign_spare_repair_crew(PARTS, 2);
    EXPECT_EQ(code(20), LOCATION_ON_STATION);
    EXPECT_EQ(code(21), PARTS);
    EXPECT_EQ(code(22), PARTS);
    gamer->assign_spare_repair_crew(PARTS, 0);
    EXPECT_EQ(code(21), LOCATION_OFF_DUTY);
    EXPECT_EQ(code(22), LOCATION_OFF_DUTY);
    EXPECT_EQ(code(20), LOCATION_ON_STATION);
    EXPECT_EQ(gamer->count_spare_engineers_at(PARTS), 0);
}

TEST_F(Repairs, CrewStateAndTheFinishingMinute)
{
    ShipSystem& s = *gamer->ship_system(PARTS);
    s.minutes_left_ = 90;
    gamer->clock = 1000;
    EXPECT_EQ(gamer->repair_minutes(PARTS), 0); // nobody on it
    for (int post : {0, 1}) engineer(post, true, LOCATION_ON_STATION);
    gamer->add_repair_crew(PARTS, 2);
    EXPECT_EQ(s.state, SYSTEM_UNDER_REPAIR);
    gamer->add_spare_repair_crew(PARTS, 1);
    EXPECT_EQ(gamer->repair_minutes(PARTS), 1000 + 90 / 3);
    gamer->add_repair_crew(PARTS, -2);
    EXPECT_EQ(s.state, SYSTEM_SUSPENDED);
    EXPECT_EQ(gamer->repair_minutes(PARTS), 1000 + 90);

    // A deck job changes no system record.
    std::vector<std::int16_t> states;
    std::vector<std::int32_t> minutes;
    for (const ShipSystem& sys : gamer->systems) {
        states.push_back(sys.state);
        minutes.push_back(sys.assign_minute);
    }
    gamer->clock = 5000;
    gamer->add_repair_crew(739, 2);
    EXPECT_EQ(gamer->count_engineers_at(739), 2);
    for (int n = 0; n < CAPITAL_SYSTEM_COUNT; ++n) {
        EXPECT_EQ(gamer->systems[n].state, states[n]) << n;
        EXPECT_EQ(gamer->systems[n].assign_minute, minutes[n]) << n;
    }
    // Job codes that are neither a system nor a deck are ignored.
    gamer->add_repair_crew(737, 1);
    gamer->add_repair_crew(-1, 1);
    EXPECT_EQ(gamer->count_engineers_at(737), 0);
    EXPECT_EQ(gamer->count_engineers_at(-1), 0);
}

} // namespace
