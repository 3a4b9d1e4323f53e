// The ship's stores against bay, reserve and count limits; the transfer list; reloading the slots;
// the power budget with its allotments, cut-backs and reports; the readiness of the ship's equipment.
#include "commander_fixture.h"

#include "crew/report_queue.h"
#include "crew/craft_status.h"
#include "data/anomalies.h"
#include "data/connect.h"
#include "crew/craft_readiness.h"
#include "data/anomalies.h"
#include "data/connect.h"
#include "dynamics/dynamic_object.h"
#include "crew/craft_weapons.h"
#include "crew/crew_messages.h"
#include "data/object_definitions.h"
#include "world/fleet_records.h"
#include "crew/crew_classes.h"
#include "data/asset_classes.h"
#include "data/item_defs.h"
#include "support/call_log.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// A carrier with two cargo bays of 20, one weapon bay of 50, a reactor fuel limit of 100, room for
// three marines, and four power consumers.
const char stores_classes[] = R"(
CLASS {
  ASSET { CARRIER, stores carrier, Hauler, HAULER.3D, 1 }
  CARGOBAY { 2, 40 }
  WEAPONBAY { 1, 50 }
  FUEL { reactor, 10, 100 }
  CREW { Marine, 3, 0, 3, 0, 0, 0, 0, 0, 0 }
  POWER { engine, 20, 5 }
  POWER { weapon systems, 8, 4 }
  POWER { launch control, 6, 5 }
  POWER { shield control, 10, 5 }
}
CLASS { ASSET { CARRIER, bare carrier, Bare, BARE.3D, 1 } }
)";

struct Item {
    const char* name;
    int bay;
    int size;
    int price;
};

// Item kinds by number; the others are blank lines (bay 0, size 0).
const std::map<int, Item> test_items = {
    {0, {"FLAT THING", 0, 0, 1}},     {10, {"CRATES", 0, 3, 10}},      {11, {"BARRELS", 1, 4, 1}},
    {71, {"ENERGY UNITS", 5, 0, 1}},  {262, {"ATA WARRIOR", 3, 2, 1}}, {271, {"STS PERSEUS", 3, 2, 1}},
    {272, {"STS QUESTOR", 3, 2, 1}},  {287, {"MINE CRAB", 2, 5, 1}},   {288, {"MINE LEECH", 2, 5, 1}},
    {196, {"LR PROBE", 2, 5, 1}},     {300, {"BIG PART", 0, 20, 1}},   {301, {"SMALL PART", 0, 5, 1}},
    {400, {"UNLIMITED", 7, 0, 1}},    {458, {"MARINES", 4, 0, 0}},     {454, {"PILOTS", 4, 0, 0}},
};

std::string item_lines()
{
    std::string body;
    for (int kind = 0; kind < ITEM_KIND_COUNT; ++kind) {
        char line[96];
        auto found = test_items.find(kind);
        const Item item = found == test_items.end() ? Item{"BLANK", 0, 0, 0} : found->second;
        std::snprintf(line, sizeof line, "   %-20s%-7d%-6d%-6s%-13s%-5d1CARGO         0     100\n", item.name,
                      item.price, item.bay, "CM", "", item.size);
        body += line;
    }
    return body;
}

class StoresTest : public CommanderTest {
  protected:
    void SetUp() override
    {
        CommanderTest::SetUp();
        asset_list.Parse(stores_classes);
        items_parse(item_lines());
        set_text(gamer->asset_model, "HAULER.3D");
        gamer->asset_cache = nullptr;
        gamer->reset_ship_stores();
        call_logging = true;
        logged_calls().clear();
    }
    void TearDown() override
    {
        call_logging = false;
        logged_calls().clear();
        items_free();
        CommanderTest::TearDown();
    }
    // An officer of a roster index, on station with the ability given.
    TestPerson* officer(int index, int ability)
    {
        auto person = std::make_unique<TestPerson>(index);
        person->ability = static_cast<std::uint8_t>(ability);
        TestPerson* p = person.get();
        gamer->officers[index] = std::move(person);
        return p;
    }
    static std::vector<LoggedCall> calls(const std::string& name)
    {
        std::vector<LoggedCall> out;
        for (const LoggedCall& c : logged_calls())
            if (c.name == name) out.push_back(c);
        return out;
    }
    // The crew reports queued since the last look ("speaker:code"); the queue is emptied.
    static std::vector<std::string> reports()
    {
        std::vector<std::string> out;
        if (!gamer->crew_reports) return out;
        for (const CrewReport* r : *gamer->crew_reports) out.push_back(std::to_string(r->speaker) + ":" + std::to_string(r->code));
        gamer->crew_reports->clear();
        return out;
    }
};

TEST_F(StoresTest, BaysAreSharedByTheClassAndUsedByCode)
{
    EXPECT_EQ(gamer->pod_capacity[0], 20);
    EXPECT_EQ(gamer->pod_capacity[1], 20);
    EXPECT_EQ(gamer->pod_capacity[2], 50);
    EXPECT_EQ(gamer->pod_capacity[3], 0);
    EXPECT_EQ(gamer->stores_capacity, 1500);
    // One weapon bay: code 3 uses bay 2; two cargo bays keep their codes; 4 and up stay as they are.
    EXPECT_EQ(gamer->bay_index(3), 2);
    EXPECT_EQ(gamer->bay_index(1), 1);
    EXPECT_EQ(gamer->bay_index(5), 5);
    EXPECT_EQ(gamer->weapon_pod_capacity(3), 50);
    EXPECT_EQ(gamer->weapon_pod_capacity(4), 0);
    // The reset counts what is aboard against the bays and the reserve.
    gamer->stock[11] = 2;
    gamer->reserve[10] = 100;
    gamer->reset_ship_stores();
    EXPECT_EQ(gamer->pod_capacity[1], 20 - 8);
    EXPECT_EQ(gamer->stores_capacity, 1500 - 300);
    // A class with one cargo bay (here none) puts code 1 into bay 0.
    set_text(gamer->asset_model, "BARE.3D");
    gamer->asset_cache = nullptr;
    EXPECT_EQ(gamer->bay_index(1), 0);
    EXPECT_EQ(gamer->bay_index(3), 2);
}

TEST_F(StoresTest, AdditionsAndRemovalsAnswerWhatWasNotApplied)
{
    struct Case {
        const char* what;
        int kind, stock_before, space_before, n;
        int answer, stock_after, space_after;
    } cases[] = {
        {"10 of size 3 into 20", 10, 0, 20, 10, 4, 6, 2},
        {"remove 5 of 3", 10, 3, 11, -5, -2, 0, 20},
        {"size 0 takes no space in a full bay", 0, 0, -5, 4, 0, 4, -5},
        {"a product past 16 bits still does not fit", 10, 0, 20, 30000, 29994, 6, 2},
        {"fits exactly", 10, 0, 21, 7, 0, 7, 0},
    };
    for (const Case& c : cases) {
        gamer->stock[c.kind] = static_cast<std::int16_t>(c.stock_before);
        gamer->pod_capacity[0] = static_cast<std::int16_t>(c.space_before);
        EXPECT_EQ(gamer->add_items(c.kind, c.n), c.answer) << c.what;
        EXPECT_EQ(gamer->stock[c.kind], c.stock_after) << c.what;
        EXPECT_EQ(gamer->pod_capacity[0], c.space_after) << c.what;
    }
    // Counted fuel: limit 100 with 90 aboard takes 10 of 20.
    gamer->stock[71] = 90;
    EXPECT_EQ(gamer->add_items(71, 20), 10);
    EXPECT_EQ(gamer->stock[71], 100);
    // Already above the limit: nothing is added, and nothing taken away.
    gamer->stock[71] = 120;
    EXPECT_EQ(gamer->add_items(71, 5), 5);
    EXPECT_EQ(gamer->stock[71], 120);
    // No count limit: the count stops at 32767 and the rest is the answer.
    gamer->stock[400] = 32000;
    EXPECT_EQ(gamer->add_items(400, 1000), 233);
    EXPECT_EQ(gamer->stock[400], 32767);
    // An unknown kind takes nothing.
    EXPECT_EQ(gamer->add_items(462, 3), 3);
    EXPECT_EQ(gamer->add_items(-1, 3), 3);
}

TEST_F(StoresTest, PeopleAreCountedByTheirPosts)
{
    auto present = std::make_unique<InfantryMarine>();
    present->init(77 + 1);
    gamer->marines[1] = std::move(present);
    EXPECT_EQ(gamer->item_count(454), 8);
    EXPECT_EQ(gamer->item_count(445), 1);
    EXPECT_EQ(gamer->item_count(458), 1);
    gamer->stock[461] = 4;
    EXPECT_EQ(gamer->item_count(461), 4);
    // Room for two more marines: three are taken aboard into the posts not aboard, first first; the
    // posts short are answered negative.
    for (int i = 0; i < 4; ++i) {
        auto marine = std::make_unique<InfantryMarine>();
        if (i == 1) marine->init(77 + 1);
        gamer->marines[i] = std::move(marine);
    }
    EXPECT_EQ(gamer->add_items(458, 3), -1);
    for (int i : {0, 2, 3}) {
        EXPECT_TRUE(gamer->marines[i]->is_aboard()) << i;
        EXPECT_EQ(gamer->marines[i]->roster_index(), 77 + i);
    }
}

TEST_F(StoresTest, ReserveHoldsAgainstItsOwnSpace)
{
    EXPECT_EQ(gamer->add_reserve_items(10, 600), 100);
    EXPECT_EQ(gamer->reserve_count(10), 500);
    EXPECT_EQ(gamer->stores_limit(), 0);
    EXPECT_EQ(gamer->add_reserve_items(10, -520), -20);
    EXPECT_EQ(gamer->reserve_count(10), 0);
    EXPECT_EQ(gamer->stores_limit(), 1500);
    // Over-full, a kind of size 0 still goes in.
    gamer->stores_capacity = -3;
    EXPECT_EQ(gamer->add_reserve_items(0, 2), 0);
    EXPECT_EQ(gamer->reserve_count(0), 2);
}

TEST_F(StoresTest, TransferListHoldsFiveHundredUnitsOfSpace)
{
    EXPECT_EQ(gamer->add_to_transfer_list(301, 98), 98);
    EXPECT_EQ(gamer->transfer_list_load(), 490);
    EXPECT_EQ(gamer->add_to_transfer_list(300, 1), 0);
    EXPECT_EQ(gamer->add_to_transfer_list(301, 3), 2);
    EXPECT_EQ(gamer->transfer_list_load(), 500);
    EXPECT_EQ(gamer->add_to_transfer_list(301, -200), -100);
    EXPECT_EQ(gamer->add_to_transfer_list(-1, 5), 0);
    EXPECT_EQ(gamer->add_to_transfer_list(301, 0), 0);

    // Committing takes aboard what fits; the rest stays listed.
    gamer->add_to_transfer_list(10, 10);
    gamer->add_to_transfer_list(11, 2);
    gamer->commit_transfer_list();
    EXPECT_EQ(gamer->stock[10], 6);
    EXPECT_EQ(gamer->transfer_list[10], 4);
    EXPECT_EQ(gamer->stock[11], 2);
    EXPECT_EQ(gamer->transfer_list[11], 0);
    gamer->clear_transfer_list();
    EXPECT_EQ(gamer->transfer_list[10], 0);
}

TEST_F(StoresTest, CargoValueCountsStoresCraftDronesAndReserve)
{
    gamer->stock[10] = 2;  // 20
    gamer->stock[445] = 9; // people kinds are not cargo
    gamer->reserve[11] = 5;
    gamer->shuttles[0].cargo[10] = 1; // no shuttles in the class
    gamer->drones[3].held_items[0] = 10;
    gamer->drones[3].held_counts[0] = 3;
    gamer->drones[3].held_items[1] = EMPTY_ITEM;
    gamer->drones[3].held_counts[1] = 50;
    gamer->drones[4] = gamer->drones[3];
    gamer->drones[4].state = 3; // lost
    EXPECT_EQ(gamer->total_cargo_value(), 20 + 5 + 30);
}

TEST_F(StoresTest, ReloadingTakesFromTheStores)
{
    // The combat officer off station empties the slot, stores or not.
    gamer->stock[271] = 5;
    gamer->weapon_slot_item[0] = 271;
    gamer->reload_weapon_slot(0);
    EXPECT_EQ(gamer->weapon_slot_item[0], EMPTY_ITEM);

    TestPerson* combat = officer(5, 80);
    gamer->weapon_slot_item[0] = 271;
    gamer->reload_weapon_slot(0);
    EXPECT_EQ(gamer->weapon_slot_item[0], 271);
    EXPECT_EQ(gamer->stock[271], 4);
    // Out of stock: a launcher item of the same first three letters takes its place.
    gamer->stock[271] = 0;
    gamer->stock[272] = 1;
    gamer->stock[262] = 1;
    gamer->reload_weapon_slot(0);
    EXPECT_EQ(gamer->weapon_slot_item[0], 272);
    EXPECT_EQ(gamer->stock[272], 0);
    gamer->reload_weapon_slot(0); // none left with "STS"
    EXPECT_EQ(gamer->weapon_slot_item[0], EMPTY_ITEM);
    gamer->reload_weapon_slot(0); // an empty slot stays empty
    EXPECT_EQ(gamer->weapon_slot_item[0], EMPTY_ITEM);
    EXPECT_EQ(gamer->stock[262], 1);

    // Mines: the slot's own, else 287, else 288; an empty slot is out of stock.
    gamer->mine_bay[2] = EMPTY_ITEM;
    gamer->stock[288] = 1;
    gamer->reload_mine_bay(2);
    EXPECT_EQ(gamer->mine_bay[2], 288);
    gamer->reload_mine_bay(2);
    EXPECT_EQ(gamer->mine_bay[2], EMPTY_ITEM);
    combat->ability = 74;
    gamer->stock[287] = 1;
    gamer->mine_bay[2] = 287;
    gamer->reload_mine_bay(2);
    EXPECT_EQ(gamer->mine_bay[2], EMPTY_ITEM);
    EXPECT_EQ(gamer->stock[287], 1);

    // Probes need the research engineer.
    gamer->probe_item[1] = 196;
    gamer->stock[196] = 1;
    gamer->reload_probe(1);
    EXPECT_EQ(gamer->probe_state[1], 9);
    EXPECT_EQ(gamer->probe_item[1], EMPTY_ITEM);
    officer(7, 75);
    gamer->probe_item[1] = 196;
    gamer->reload_probe(1);
    EXPECT_EQ(gamer->probe_state[1], 6);
    EXPECT_EQ(gamer->stock[196], 0);
    gamer->mark_probe_launched(1);
    EXPECT_EQ(gamer->probe_state[1], 10);
}

TEST_F(StoresTest, LosingTheShipEmptiesTheStores)
{
    gamer->stock[10] = 4;
    gamer->reserve[11] = 2;
    gamer->drones[5].state = 6;
    set_text(gamer->dock_location, "BASE");
    auto self = std::make_unique<TestPerson>(0);
    self->state = CREW_DEAD;
    gamer->officers[0] = std::move(self);
    gamer->lose_ship();
    EXPECT_EQ(gamer->stock[10], 0);
    EXPECT_EQ(gamer->reserve[11], 0);
    EXPECT_EQ(gamer->drones[5].state, 3);
    EXPECT_EQ(gamer->ship_state, 3);
    EXPECT_EQ(gamer->status, 2);
    EXPECT_STREQ(gamer->dock_location, "");
}

class PowerTest : public StoresTest {
  protected:
    void SetUp() override
    {
        StoresTest::SetUp();
        for (int k : {50, 51, 53, 54}) gamer->systems[k].condition = 100;
        gamer->reactor_output = 100;
        chief = officer(1, 50);
        officer(8, 50);
    }
    void set(std::vector<int> allotments)
    {
        for (size_t i = 0; i < allotments.size(); ++i) gamer->power[i] = static_cast<std::int16_t>(allotments[i]);
    }
    std::vector<int> allotments() const { return {gamer->power[0], gamer->power[1], gamer->power[2], gamer->power[3]}; }
    TestPerson* chief = nullptr;
};

TEST_F(PowerTest, OutputFollowsTheReactorSystems)
{
    gamer->solar_output = 40;
    gamer->systems[53].condition = 50;
    EXPECT_EQ(gamer->reactor_power(), 100);
    EXPECT_EQ(gamer->reserve_output(), 20);
    gamer->systems[54].condition = 14; // a destroyed core caps the reactor
    EXPECT_EQ(gamer->reactor_power(), 14);
    set({20, 8, 6, 10});
    EXPECT_EQ(gamer->power_in_use(), 44);
    EXPECT_EQ(gamer->spare_power(), 14 + 20 - 44);
    EXPECT_EQ(gamer->total_power_required(), 19);
    EXPECT_EQ(gamer->total_power_maximum(), 44);
}

TEST_F(PowerTest, AllocationKeepsWithinMinimumAndMaximum)
{
    struct Case {
        int before, change, after;
    } cases[] = {
        {0, 2, 4},   // raised below the minimum: the minimum
        {6, -3, 0},  // lowered below it: off
        {6, 10, 8},  // above the maximum: the maximum
        {6, -1, 5},
        {0, 0, 4},
    };
    for (const Case& c : cases) {
        set({5, c.before, 5, 5});
        gamer->allocate_power(1, c.change);
        EXPECT_EQ(gamer->power[1], c.after) << c.before << " " << c.change;
    }
    gamer->allocate_power(19, 5);
    gamer->allocate_power(-1, 5);
    EXPECT_EQ(gamer->power[19], 0);
}

TEST_F(PowerTest, SwitchingReportsOnceThroughTheChecklist)
{
    set({5, 6, 5, 5});
    gamer->allocate_power(1, -3); // weapon systems off: the tactical officer reports 231
    gamer->allocate_power(1, 4);  // and on again: 248
    // The rebalance runs (and reports) before the switch is judged; the spare power is said once.
    EXPECT_EQ(reports(), (std::vector<std::string>{"1:422", "8:231", "8:248"}));
    // While the note stands the report is not said again.
    gamer->allocate_power(1, -3);
    EXPECT_EQ(gamer->power[1], 0);
    EXPECT_TRUE(reports().empty());
    gamer->checklist_remove(231, 0, 0);
    gamer->allocate_power(1, 4);
    gamer->allocate_power(1, -3);
    EXPECT_EQ(reports(), std::vector<std::string>{"8:231"});
}

TEST_F(PowerTest, RebalanceCutsTheLastSlotsFirst)
{
    struct Case {
        int reactor;
        std::vector<int> before, after;
        const char* report;
    } cases[] = {
        {30, {20, 8, 6, 10}, {5, 4, 5, 5}, "1:412"},  // minimums suffice, cut from the last
        {14, {20, 8, 6, 10}, {5, 4, 5, 0}, "1:413"},  // shield switched off
        {10, {5, 4, 5, 5}, {5, 4, 0, 0}, "1:413"},
        {0, {5, 4, 5, 5}, {0, 0, 0, 0}, "1:413"},
        {-5, {5, 4, 5, 5}, {0, 0, 0, 0}, "1:414"}, // a damaged rating: still short with all off
        {24, {5, 4, 5, 10}, {5, 4, 5, 10}, "1:412"}, // exactly covered
    };
    for (const Case& c : cases) {
        gamer->checklist->clear();
        gamer->checklist_add(422, 0, 0); // spare power said before: the note goes
        gamer->reactor_output = static_cast<std::int16_t>(c.reactor);
        set(c.before);
        gamer->rebalance_power();
        EXPECT_EQ(allotments(), c.after) << c.reactor;
        EXPECT_EQ(reports(), std::vector<std::string>{c.report}) << c.reactor;
        EXPECT_EQ(gamer->checklist_has(422, 0, 0), 0);
    }
    // Spare power: the chief engineer says so; off station he says nothing.
    gamer->checklist->clear();
    gamer->reactor_output = 100;
    gamer->rebalance_power();
    EXPECT_EQ(reports(), std::vector<std::string>{"1:422"});
    chief->location_code = LOCATION_OFF_DUTY;
    gamer->checklist_remove(422, 0, 0);
    gamer->rebalance_power();
    EXPECT_TRUE(reports().empty());
}

TEST_F(PowerTest, LaunchControlFirstAtConditionFour)
{
    gamer->condition = 4;
    gamer->reactor_output = 30;
    set({20, 8, 0, 10});
    gamer->rebalance_power();
    EXPECT_EQ(allotments(), (std::vector<int>{5, 4, 5, 5}));
    // At another level launch control stays off and the cut stops once the output covers the rest.
    gamer->condition = 3;
    set({20, 8, 0, 10});
    gamer->rebalance_power();
    EXPECT_EQ(allotments(), (std::vector<int>{20, 4, 0, 5}));
}

// A carrier with every consumer the readiness questions read.
const char readiness_class[] = R"(
CLASS {
  ASSET { CARRIER, ready carrier, Ready, READY.3D, 1 }
  POWER { engine, 20, 5 }
  POWER { tactical systems, 10, 5 }
  POWER { navigation systems, 10, 5 }
  POWER { weapon systems, 10, 4 }
  POWER { primary turret array, 10, 5 }
  POWER { secondary turret array, 10, 5 }
  POWER { auxiliary turret array, 10, 5 }
}
)";

class ReadinessTest : public StoresTest {
  protected:
    void SetUp() override
    {
        StoresTest::SetUp();
        asset_list.Parse(readiness_class);
        set_text(gamer->asset_model, "READY.3D");
        gamer->asset_cache = nullptr;
        for (int k = 0; k < CAPITAL_SYSTEM_COUNT; ++k) gamer->systems[k].condition = 100;
        gamer->reactor_output = 100;
        // engine, tactical, navigation, weapon systems, the three turret arrays
        for (int slot = 0; slot < 7; ++slot) gamer->power[slot] = 5;
        ship.fleet_slot = FLEET_CAPITAL_SHIP;
        ship.is_capital_ship = 1;
        ship.reactor_running = 1;
        player_object = &ship;
        message_observer = [](const CrewMessage& m) { said().push_back(m.text); };
        said().clear();
    }
    void TearDown() override
    {
        message_observer = nullptr;
        init_message_queue();
        player_object = nullptr;
        for (int k : {0, 1}) {
            MtdState* const kept = fleet_records[k].designations;
            fleet_records[k] = ShipRecord();
            fleet_records[k].designations = kept;
        }
        StoresTest::TearDown();
    }
    static std::vector<std::string>& said()
    {
        static std::vector<std::string> texts;
        return texts;
    }
    ShipRecord& ship = fleet_records[FLEET_CAPITAL_SHIP];
};

TEST_F(ReadinessTest, QuickJumpNeedsOneAbleOfTwoOfficersOnStation)
{
    gamer->stock[441] = 1;
    struct Case {
        int flight, navigation, drive;
        bool ready;
    } cases[] = {
        {30, 50, 16, true},
        {50, 30, 16, true},
        {49, 49, 16, false},
        {50, 50, 15, false}, // a drive system below 16
    };
    for (const Case& c : cases) {
        officer(2, c.flight);
        officer(4, c.navigation);
        gamer->systems[52].condition = static_cast<std::int8_t>(c.drive);
        EXPECT_EQ(quick_jump_ready(&ship), c.ready) << c.flight << " " << c.navigation << " " << c.drive;
    }
    gamer->systems[52].condition = 100;
    fleet_records[1].fleet_slot = 1;
    EXPECT_FALSE(quick_jump_ready(&fleet_records[1])); // only the capital ship
    gamer->officers[4].reset();
    EXPECT_FALSE(quick_jump_ready(&ship));
}

TEST_F(ReadinessTest, JumpCostByTheDriveUpgrades)
{
    struct Case {
        int first, second, cost;
    } cases[] = {{6, 0, 25}, {0, 0, 55}, {3, 4, 20}, {9, 7, 55}}; // past the tables: the first entries
    for (const Case& c : cases) {
        gamer->upgrades[0] = static_cast<std::uint8_t>(c.first);
        gamer->upgrades[1] = static_cast<std::uint8_t>(c.second);
        EXPECT_EQ(jump_energy_cost(), c.cost) << c.first << " " << c.second;
    }
    for (int n : {2, 50, 51, 52, 54}) {
        gamer->systems[n].condition = 19;
        EXPECT_EQ(jump_energy_cost(), 0) << n;
        gamer->systems[n].condition = 20;
    }
}

TEST_F(ReadinessTest, TheCapitalShipPaysTheJumpEnergyOnlyForAJump)
{
    // Far enough from its goal for a jump.
    Region region, planet;
    planet.planet_surface = 1;
    DynamicObject goal;
    goal.flags = OBJECT_WORLD | OBJECT_DYNAMIC;
    goal.region = &region;
    goal.position = Vector3d(2000000, 0, 0);
    ship.flags |= OBJECT_WORLD | OBJECT_DYNAMIC;
    ship.region = &region;
    ship.target = &goal;

    struct Case {
        const char* what;
        int first_upgrade, second_upgrade, drive, energy;
        bool quick, jumps;
        int left;
    } cases[] = {
        {"cost 10, 9 in stock", 5, 4, 100, 9, false, false, 9},
        {"cost 10, 10 in stock", 5, 4, 100, 10, false, true, 0},
        {"a quick jump costs 10", 0, 0, 100, 12, true, true, 2},
        {"cost 0: no jump", 0, 0, 19, 100, false, false, 100},
    };
    for (const Case& c : cases) {
        gamer->upgrades[0] = static_cast<std::uint8_t>(c.first_upgrade);
        gamer->upgrades[1] = static_cast<std::uint8_t>(c.second_upgrade);
        gamer->systems[52].condition = static_cast<std::int8_t>(c.drive);
        gamer->stock[441] = c.quick ? 1 : 0;
        officer(2, 50);
        officer(4, 50);
        gamer->stock[ITEM_JUMP_ENERGY] = static_cast<std::int16_t>(c.energy);
        ASSERT_EQ(quick_jump_ready(&ship), c.quick) << c.what;
        EXPECT_EQ(anomaly_jump_possible(&ship), c.jumps) << c.what;
        EXPECT_EQ(gamer->stock[ITEM_JUMP_ENERGY], c.left) << c.what;
    }

    // Never from a planet surface or riding on another object, and nothing is taken.
    gamer->systems[52].condition = 100;
    gamer->stock[ITEM_JUMP_ENERGY] = 100;
    ship.region = goal.region = &planet;
    EXPECT_FALSE(anomaly_jump_possible(&ship));
    ship.region = goal.region = &region;
    ship.attached_to = &goal;
    EXPECT_FALSE(anomaly_jump_possible(&ship));
    EXPECT_EQ(gamer->stock[ITEM_JUMP_ENERGY], 100);
}

TEST_F(ReadinessTest, RandomWeaponSaysOnlyTheFirstFailingCheck)
{
    gamer->stock[438] = gamer->stock[439] = 1;
    for (int roster : {1, 7, 8}) officer(roster, 100);
    gamer->power[gamer->ship_consumer_slot(7)] = 4;
    EXPECT_FALSE(random_weapon_checks(&ship));
    EXPECT_EQ(said(), std::vector<std::string>{"WEAPONS SYSTEMS NEEDS MORE POWER"});

    said().clear();
    gamer->power[gamer->ship_consumer_slot(7)] = 5;
    EXPECT_TRUE(random_weapon_checks(&ship));
    EXPECT_TRUE(said().empty());

    // Missing officers are all named, then the first failing check.
    gamer->officers[1].reset();
    gamer->officers[8].reset();
    EXPECT_FALSE(random_weapon_checks(&ship));
    EXPECT_EQ(said(), (std::vector<std::string>{"NEED CHIEF ENGINEER TO INSTALL THE WEAPON",
                                                "NEED TACTICAL OFFICER TO DEPLOY THE WEAPON",
                                                "CHIEF ENGINEER UNABLE TO INSTALL THE WEAPON"}));
}

TEST_F(ReadinessTest, CloakDetectorNeedsItsEngineersAndSystem)
{
    gamer->stock[437] = 1;
    for (int roster : {1, 7}) officer(roster, 75);
    officer(8, 10);
    EXPECT_TRUE(cloak_detection_ready(&ship));
    EXPECT_TRUE(can_arm_random_weapon(&ship));
    gamer->systems[20].condition = 50;
    EXPECT_FALSE(cloak_detection_ready(&ship));
}

TEST_F(ReadinessTest, BoostCostNeedsTheCharge)
{
    ship.iod_setting = 4;
    ship.weapon_charge = 21000;
    EXPECT_EQ(weapon_boost_cost(&ship), 21000);
    ship.weapon_charge = 20999;
    EXPECT_EQ(weapon_boost_cost(&ship), 0);
    ship.weapon_charge = 30000;
    ship.iod_setting = 0;
    EXPECT_EQ(weapon_boost_cost(&ship), 0);
    ship.iod_setting = 10;
    ship.reactor_running = 0; // no power for the weapons
    EXPECT_EQ(weapon_boost_cost(&ship), 0);
}

// The capital ship draws a shortfall from spare power while its reactor runs; another craft while its
// engines run, or while consumer x amount stays below its energy / 5000.
TEST_F(ReadinessTest, PowerRequestsOfTheCapitalShipAndOtherCraft)
{
    const int weapons = gamer->ship_consumer_slot(7);
    EXPECT_TRUE(request_craft_power(&ship, 7, 5)); // already given
    EXPECT_EQ(gamer->power[weapons], 5);
    EXPECT_TRUE(request_craft_power(&ship, 7, 8)); // 3 more from spare
    EXPECT_EQ(gamer->power[weapons], 8);
    const int spare = gamer->spare_power();
    EXPECT_FALSE(request_craft_power(&ship, 7, 8 + spare + 1));
    EXPECT_EQ(gamer->power[weapons], 8);
    ship.reactor_running = 0;
    EXPECT_FALSE(request_craft_power(&ship, 7, 5));
    player_object = nullptr; // nobody flies: granted
    EXPECT_TRUE(request_craft_power(&ship, 7, 5));
    player_object = &ship;

    ShipRecord fighter;
    fighter.fleet_slot = 1;
    fighter.is_fighter = 1;
    fighter.energy = 60000;
    EXPECT_TRUE(request_craft_power(&fighter, 5, 2));  // 10 < 12
    EXPECT_FALSE(request_craft_power(&fighter, 7, 2)); // 14 >= 12
    fighter.engines_running = 1;
    EXPECT_TRUE(request_craft_power(&fighter, 7, 2));
}

// Turret i takes turn i among the class's turret systems 27, 61, 62; the turn is shifted past a missing
// 27 and a missing 61 whatever it is, so a class without 61 reads 61 for its first turret.
TEST_F(ReadinessTest, TurretReadinessByTheClassesTurretSystems)
{
    gamer->systems[61].condition = 60;
    gamer->systems[62].condition = 40;
    struct Case {
        std::vector<int> excluded;
        std::vector<int> readiness; // turrets 0..3
    } cases[] = {
        {{}, {100, 60, 40, 100}},
        {{61}, {60, 40, 60, 40}},
        {{27, 61, 62}, {100, 100, 100, 100}},
    };
    for (const Case& c : cases) {
        gamer->ship_asset()->excluded_systems = c.excluded;
        std::vector<int> got;
        for (int i = 0; i < 4; ++i) got.push_back(turret_readiness(i));
        EXPECT_EQ(got, c.readiness) << c.excluded.size();
    }
}

// Guns need gun points and the system that works them; launchers the tubes (capital ship) and systems.
TEST_F(ReadinessTest, GunsAndLaunchersByPointsAndSystems)
{
    ObjectDefinition def;
    ship.definition = &def;
    EXPECT_FALSE(guns_available(&ship));
    EXPECT_FALSE(launchers_available(&ship));
    def.gun_count = 2;
    def.tube_count = 1;
    EXPECT_TRUE(guns_available(&ship));
    EXPECT_TRUE(launchers_available(&ship));
    gamer->ship_asset()->excluded_systems = {24, 25};
    EXPECT_FALSE(guns_available(&ship));
    EXPECT_TRUE(launchers_available(&ship)); // 28 still there
    gamer->ship_asset()->excluded_systems = {25, 28};
    EXPECT_FALSE(launchers_available(&ship));

    // A fighter needs no tubes, a shuttle has neither.
    ShipRecord fighter;
    fighter.fleet_slot = 1;
    fighter.is_fighter = 1;
    fighter.definition = &def;
    def.tube_count = 0;
    EXPECT_TRUE(guns_available(&fighter));
    EXPECT_TRUE(launchers_available(&fighter));
    fighter.is_fighter = 0;
    fighter.is_shuttle = 1;
    EXPECT_FALSE(guns_available(&fighter));
    EXPECT_FALSE(launchers_available(&fighter));
}

TEST_F(ReadinessTest, OnlyGroundWeaponsLeftCountAsOutOfWeapons)
{
    const std::vector<ObjectDefinitionName> saved = object_definitions.names;
    object_definitions.names.assign(8, ObjectDefinitionName{});
    object_definitions.names[7].name_flags = 0x1400;
    object_definitions.names[7].model_file = "ata_warrior.3d"; // item 262, found whatever the case
    for (int n = 0; n < 20; ++n) gamer->weapon_slot_item[n] = 262;
    for (int i = 0; i < 10; ++i) gamer->set_mine_bay_entry(i, 9999);
    EXPECT_TRUE(craft_out_of_weapons(&ship, 1, 0));
    EXPECT_TRUE(craft_out_of_weapons(&ship, 0, 1));
    gamer->weapon_slot_item[19] = 271; // a weapon without the flags
    EXPECT_FALSE(craft_out_of_weapons(&ship, 1, 0));
    gamer->set_mine_bay_entry(3, 287);
    EXPECT_FALSE(craft_out_of_weapons(&ship, 0, 1));
    object_definitions.names = saved;
}

// Fire control, in its order: alive, not disabled, condition 50, not cloaked, a fighter, cruiser or
// carrier kind, then the craft's own system (capital ship 13, fighter 2); shuttles and other craft never.
TEST_F(ReadinessTest, FireControlByStateKindAndSystems)
{
    ObjectDefinition carrier;
    carrier.kind = 24;
    ship.definition = &carrier;
    ship.condition = 100;
    EXPECT_TRUE(fire_control_ok(&ship));
    struct Case {
        const char* what;
        void (*spoil)(ShipRecord&, ObjectDefinition&);
    } cases[] = {
        {"dead", [](ShipRecord& s, ObjectDefinition&) { s.life_state = LIFE_DEAD; }},
        {"disabled", [](ShipRecord& s, ObjectDefinition&) { s.disabled = 1; }},
        {"condition 49", [](ShipRecord& s, ObjectDefinition&) { s.condition = 49; }},
        {"cloaking", [](ShipRecord& s, ObjectDefinition&) { s.cloak_state = 1; }},
        {"a station kind", [](ShipRecord&, ObjectDefinition& d) { d.kind = 26; }},
        {"no weapons computer", [](ShipRecord&, ObjectDefinition&) { gamer->ship_asset()->excluded_systems = {13}; }},
    };
    for (const Case& c : cases) {
        c.spoil(ship, carrier);
        EXPECT_FALSE(fire_control_ok(&ship)) << c.what;
        EXPECT_EQ(fire_control_condition(&ship), 0) << c.what;
        ship.life_state = LIFE_ACTIVE;
        ship.disabled = 0;
        ship.condition = 100;
        ship.cloak_state = 0;
        carrier.kind = 24;
        gamer->ship_asset()->excluded_systems.clear();
    }
    ShipRecord shuttle;
    shuttle.fleet_slot = 20;
    shuttle.condition = 100;
    shuttle.definition = &carrier;
    EXPECT_FALSE(fire_control_ok(&shuttle));
}

TEST_F(ReadinessTest, LauncherGroupsAndTheDevice)
{
    ObjectDefinition def;
    def.tube_count = 1;
    def.turret_count = 1;
    ship.definition = &def;
    EXPECT_TRUE(launchers_alt_available(&ship));
    EXPECT_TRUE(system27_group_usable(&ship));
    EXPECT_TRUE(has_capital_system20(&ship));
    gamer->ship_asset()->excluded_systems = {20, 25, 26, 27, 61, 62};
    EXPECT_TRUE(launchers_alt_available(&ship)); // 28 remains
    EXPECT_FALSE(system27_group_usable(&ship));
    EXPECT_FALSE(has_capital_system20(&ship));

    // The device needs its state 2, three officers on station (the research engineer able), power 10 for
    // the engines and drive systems of 51.
    EXPECT_FALSE(item435_ready(&ship));
    gamer->stock[435] = 1;
    gamer->set_item_state(435, 2);
    for (int roster : {2, 4}) officer(roster, 10);
    officer(7, 75);
    gamer->power[0] = 10;
    EXPECT_EQ(gamer->item_state(435), 2);
    EXPECT_TRUE(item435_ready(&ship));
    gamer->systems[52].condition = 50;
    EXPECT_FALSE(item435_ready(&ship));
}

// Fleet craft classes: the capital ship's class, the carried craft's entries of its FC, SC and OC lists
// while the capital ship's record is in use, the sixteenth of a kind by a class stored in its record.
TEST_F(ReadinessTest, EachFleetCraftHasItsShipClass)
{
    AssetClass hawk, mule, rover, own;
    hawk.name = "Hawk";
    mule.name = "Mule";
    rover.name = "Rover";
    own.name = "Own";
    AssetClass* ship_class = gamer->ship_asset();
    ship_class->fc_list.assign(16, &hawk);
    ship_class->fc_list[1] = nullptr; // a bay the class leaves empty
    ship_class->sc_list = {&mule, &mule};
    ship_class->oc_list = {&rover};
    ShipRecord craft;
    struct Case {
        int slot;
        std::uint8_t capital_state;
        AssetClass* stored;
        const AssetClass* expected;
    } cases[] = {
        {0, SLOT_IN_USE, nullptr, ship_class},   {1, SLOT_IN_USE, nullptr, &hawk},
        {2, SLOT_IN_USE, nullptr, nullptr},      {18, SLOT_IN_USE, nullptr, &mule},
        {19, SLOT_IN_USE, nullptr, nullptr},     {33, SLOT_IN_FLIGHT, nullptr, &rover},
        {1, SLOT_FREE, nullptr, ship_class},     {16, SLOT_IN_USE, nullptr, &hawk},
        {16, SLOT_FREE, &own, &own},             {5, SLOT_IN_USE, &own, &hawk}, // only 16, 32, 48 keep one
        {50, SLOT_IN_USE, nullptr, ship_class},
    };
    for (const Case& c : cases) {
        ship.slot_state = c.capital_state;
        craft.fleet_slot = static_cast<std::int16_t>(c.slot);
        fleet_records[c.slot].asset = c.stored;
        EXPECT_EQ(craft_asset_class(&craft), c.expected) << c.slot << " " << int(c.capital_state);
        fleet_records[c.slot].asset = nullptr;
    }
    ship.slot_state = SLOT_IN_USE;
    fleet_records[48].asset = &own;
    EXPECT_STREQ(fc_class_name(0), "Hawk");
    EXPECT_STREQ(fc_class_name(1), "");
    EXPECT_STREQ(sc_class_name(1), "Mule");
    EXPECT_STREQ(oc_class_name(0), "Rover");
    EXPECT_STREQ(oc_class_name(15), "Own");
    EXPECT_STREQ(oc_class_name(16), "");
    fleet_records[48].asset = nullptr;
    ship_class->fc_list.clear();
    ship_class->sc_list.clear();
    ship_class->oc_list.clear();

    // The class's POWER list by position; past its end the default entry.
    EXPECT_EQ(asset_consumer(ship_class, 1).consumer, "tactical systems");
    EXPECT_EQ(asset_consumer(ship_class, asset_consumer_count(ship_class)).consumer, "default");
}

// The mean condition of the systems the craft's class has; the commander on foot has his life factor.
TEST_F(ReadinessTest, SystemConditionIsTheMeanOverTheClassesSystems)
{
    for (ShipSystem& s : gamer->systems) s.condition = 100;
    gamer->systems[5].condition = 0;
    for (int n = 0; n < 16; ++n) gamer->fighters[2].systems[n].condition = static_cast<std::int8_t>(n < 8 ? 100 : 50);
    for (ShipSystem& s : gamer->shuttles[0].systems) s.condition = 30;
    officer(0, 50)->set_life(40);
    ShipRecord craft;
    struct Case {
        int slot;
        std::vector<int> excluded;
        int expected;
    } cases[] = {
        {0, {}, 6400 / 65}, {0, {5}, 100}, {3, {}, 75}, {3, {0, 1, 2, 3, 4, 5, 6, 7}, 50},
        {17, {}, 30},       {66, {}, 40},  {55, {}, 100},
        {3, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 100}, // no system counts
    };
    for (const Case& c : cases) {
        gamer->ship_asset()->excluded_systems = c.excluded;
        craft.fleet_slot = static_cast<std::int16_t>(c.slot);
        craft.crew_index = 0;
        EXPECT_EQ(craft_system_condition(&craft), c.expected) << c.slot << " " << c.excluded.size();
    }
    gamer->ship_asset()->excluded_systems.clear();
}

TEST_F(ReadinessTest, FlightModeTagsOfThePlayersCraft)
{
    Region space, planet;
    planet.planet_surface = 1;
    Anomaly tunnel;
    DynamicObject tower;
    tower.flags |= OBJECT_DYNAMIC;
    struct Case {
        const char* what;
        void (*set)(ShipRecord&, Region&, Anomaly&, DynamicObject&);
        const char* tag;
    } cases[] = {
        {"space", [](ShipRecord&, Region&, Anomaly&, DynamicObject&) {}, nullptr},
        {"towed",
         [](ShipRecord& c, Region&, Anomaly&, DynamicObject& t) {
             c.towed_by = &t;
             t.towed = &c;
             c.engines_running = 0;
         },
         " TOWED "},
        {"engines off", [](ShipRecord& c, Region&, Anomaly&, DynamicObject&) { c.engines_running = 0; }, " OFF "},
        {"hyperspace", [](ShipRecord& c, Region&, Anomaly& a, DynamicObject&) { c.anomaly_link = &a; }, " H/S "},
        {"landing", [](ShipRecord& c, Region& p, Anomaly&, DynamicObject&) { c.region = &p; c.action = ACTION_LAND; }, " LAND "},
        {"on the ground", [](ShipRecord& c, Region& p, Anomaly&, DynamicObject&) { c.region = &p; c.on_ground = 1; }, " TAXI "},
        {"afloat", [](ShipRecord& c, Region& p, Anomaly&, DynamicObject&) { c.region = &p; c.nav_mode = NAV_FLOATING; }, " FLOAT "},
        {"vtol", [](ShipRecord& c, Region& p, Anomaly&, DynamicObject&) { c.region = &p; c.ground_mode = 1; }, " VTOL "},
        {"taxi mode", [](ShipRecord& c, Region& p, Anomaly&, DynamicObject&) { c.region = &p; c.ground_mode = 2; }, " TAXI "},
        {"no mode", [](ShipRecord& c, Region& p, Anomaly&, DynamicObject&) { c.region = &p; c.ground_mode = 0; }, nullptr},
        // The radar page the player picks is not the ground-handling mode: a fighter flying over a planet
        // on the ground-targets page (1) or the space page (2, the default) has no tag.
        {"ground targets page",
         [](ShipRecord& c, Region& p, Anomaly&, DynamicObject&) {
             c.region = &p;
             c.radar_mode = 1;
         },
         nullptr},
        {"space targets page", [](ShipRecord& c, Region& p, Anomaly&, DynamicObject&) { c.region = &p; c.radar_mode = 2; }, nullptr},
        {"other craft landing",
         [](ShipRecord& c, Region& p, Anomaly&, DynamicObject&) {
             c.region = &p;
             c.is_other_craft = 1;
             c.action = ACTION_LAND;
         },
         nullptr},
        {"other craft afloat",
         [](ShipRecord& c, Region& p, Anomaly&, DynamicObject&) {
             c.region = &p;
             c.is_other_craft = 1;
             c.nav_mode = NAV_FLOATING;
         },
         " FLOAT "},
    };
    EXPECT_EQ(flight_mode_tag(nullptr), nullptr);
    for (const Case& c : cases) {
        ShipRecord craft;
        craft.region = &space;
        craft.engines_running = 1;
        tower.towed = nullptr;
        c.set(craft, planet, tunnel, tower);
        const char* tag = flight_mode_tag(&craft);
        EXPECT_STREQ(tag ? tag : "(none)", c.tag ? c.tag : "(none)") << c.what;
    }
}

// A naval other craft's mount view: its IOD option on, definition kind 17, its selected mount and mount 1
// of group 0.
TEST_F(ReadinessTest, NavalMountNeedsTheOptionTheKindAndBothMounts)
{
    ObjectDefinition naval;
    naval.kind = 17;
    ShipRecord craft;
    const auto ready = [&] {
        craft.is_other_craft = 1;
        craft.definition = &naval;
        naval.kind = 17;
        craft.iod_option = 1;
        craft.mounts_built = 1;
        craft.mount_group = 1;
        craft.mount_index = 2;
        for (auto& m : craft.mounts) m.exists = 0;
        craft.mounts[1 * 4 + 2].exists = 1;
        craft.mounts[0 * 4 + 1].exists = 1;
    };
    ready();
    EXPECT_TRUE(naval_oc_has_mount(&craft));
    struct Case {
        const char* what;
        void (*spoil)(ShipRecord&, ObjectDefinition&);
    } cases[] = {
        {"option off", [](ShipRecord& c, ObjectDefinition&) { c.iod_option = 0; }},
        {"not an other craft", [](ShipRecord& c, ObjectDefinition&) { c.is_other_craft = 0; }},
        {"a land vehicle", [](ShipRecord&, ObjectDefinition& d) { d.kind = 18; }},
        {"no selected mount", [](ShipRecord& c, ObjectDefinition&) { c.mounts[6].exists = 0; }},
        {"no mount 1 of group 0", [](ShipRecord& c, ObjectDefinition&) { c.mounts[1].exists = 0; }},
    };
    for (const Case& c : cases) {
        ready();
        c.spoil(craft, naval);
        EXPECT_FALSE(naval_oc_has_mount(&craft)) << c.what;
    }
}

// The craft's stores slots behind their hard points and the missile list built from them. Item 262
// launches definition 3 and the mine 287 definition 4; the probes share one model.
class CraftWeapons : public ReadinessTest {
  protected:
    void SetUp() override
    {
        ReadinessTest::SetUp();
        saved_names_ = object_definitions.names;
        object_definitions.names.assign(6, ObjectDefinitionName{});
        object_definitions.names[3].model_file = "Ata_Warrior.3D";
        object_definitions.names[4].model_file = "MINE_CRAB.3D";
        object_definitions.names[5].model_file = "PROBE.3D";
        for (std::int16_t& item : gamer->weapon_slot_item) item = 9999;
        for (int i = 0; i < 10; ++i) gamer->set_mine_bay_entry(i, 9999);
        ship.designations = points_;
        fighter.fleet_slot = 2;
        fighter.is_fighter = 1;
        fighter.designations = &fighter_point_;
        for (std::int16_t& item : gamer->fighters[1].stores) item = 9999;
    }
    void TearDown() override
    {
        delete[] ship.missiles;
        delete[] fighter.missiles;
        ship.missiles = fighter.missiles = nullptr;
        ship.designations = nullptr;
        object_definitions.names = saved_names_;
        ReadinessTest::TearDown();
    }
    std::vector<ObjectDefinitionName> saved_names_;
    MtdState points_[9];
    MtdState fighter_point_;
    ShipRecord fighter;
};

TEST_F(CraftWeapons, ItemsByModelWhateverTheCase)
{
    EXPECT_EQ(weapon_class_by_item(262), 3);
    EXPECT_EQ(weapon_class_by_item(287), 4);
    for (int probe : {196, 197, 198}) EXPECT_EQ(weapon_class_by_item(probe), 5);
    EXPECT_EQ(weapon_class_by_item(258), 0); // its model is not among the definitions
    EXPECT_EQ(weapon_class_by_item(300), 0); // not a weapon
    EXPECT_EQ(weapon_class_by_item(9999), 0);
    // Definitions read again (another game's data) are searched again.
    object_definitions.names[3].model_file = "OTHER.3D";
    object_definitions.names[1].model_file = "ATA_WARRIOR.3D";
    EXPECT_EQ(weapon_class_by_item(262), 1);
}

// Hard point n is fed by the stores slot its designation names: weapon slots give kind 4, mine bays 8.
TEST_F(CraftWeapons, HardPointsAndTheirSlots)
{
    gamer->weapon_slot_item[4] = 262;
    gamer->set_mine_bay_entry(2, 287);
    points_[1].weapon_index = 4;
    points_[2].weapon_index = 22;
    points_[3].weapon_index = 30; // past the slots
    struct Case {
        int hard_point, kind, item;
    } cases[] = {{0, 0, 9999}, {1, 4, 262}, {2, 8, 287}, {3, 0, 9999}, {9, 0, 9999}, {-1, 0, 9999}};
    for (const Case& c : cases) {
        EXPECT_EQ(weapon_slot_kind(&ship, c.hard_point), c.kind) << c.hard_point;
        EXPECT_EQ(hard_point_item(&ship, c.hard_point), c.item) << c.hard_point;
        EXPECT_EQ(craft_weapon_slot_class(&ship, c.hard_point), c.item) << c.hard_point;
    }
    EXPECT_EQ(stores_slot_content(&ship, 22), 287);
    EXPECT_EQ(stores_slot_content(&ship, 30), -1);
    EXPECT_EQ(craft_stores_slot_item(&ship, 30), 9999);

    // Slot 4 feeds hard point 1 of the capital ship the player flies.
    EXPECT_TRUE(slot_on_hard_point(4));
    EXPECT_FALSE(slot_on_hard_point(5));
    player_object = &fighter;
    EXPECT_FALSE(slot_on_hard_point(4));

    // A fighter's one hard point is fed by its ten stores slots.
    gamer->fighters[1].stores[7] = 262;
    fighter_point_.weapon_index = 7;
    EXPECT_EQ(weapon_slot_kind(&fighter, 0), 4);
    EXPECT_EQ(hard_point_item(&fighter, 0), 262);
    EXPECT_EQ(hard_point_item(&fighter, 1), 9999);
}

TEST_F(CraftWeapons, TheRandomWeaponSelection)
{
    gamer->weapon_slot_item[3] = 262;
    EXPECT_EQ(weapon_slot_item(3), 262);
    EXPECT_EQ(weapon_slot_item(20), 9999);
    gamer->stock[438] = 1;
    EXPECT_EQ(weapon_slot_item(20), 9999); // without its decoder
    gamer->stock[439] = 1;
    EXPECT_EQ(weapon_slot_item(20), 438);
}

// One entry per slot, its count 1 when loaded; a launch refills the capital ship's slot from the stores
// and spends a fighter's.
TEST_F(CraftWeapons, MissileListsAndTheirSlotsAfterALaunch)
{
    gamer->weapon_slot_item[0] = 262;
    gamer->set_mine_bay_entry(9, 287);
    build_craft_weapon_slots(&ship);
    ASSERT_EQ(ship.n_missiles, 30);
    EXPECT_EQ(ship.missile_capacity, 10);
    EXPECT_EQ(ship.missiles[0].count, 1);
    EXPECT_EQ(ship.missiles[0].definition_index, 3);
    EXPECT_EQ(ship.missiles[1].count, 0);
    EXPECT_EQ(ship.missiles[29].count, 1);
    EXPECT_EQ(ship.missiles[29].definition_index, 4);

    // The combat officer reloads slot 0 from the stores after it fired.
    officer(5, 80);
    gamer->stock[262] = 2;
    points_[1].weapon_index = 0;
    refill_fired_slot(&ship, 1);
    EXPECT_EQ(gamer->weapon_slot_item[0], 262);
    EXPECT_EQ(gamer->stock[262], 1);
    // A spent entry of the list is reloaded while its slot still holds the item.
    ship.missiles[0].count = 0;
    reload_fired_slots(&ship);
    EXPECT_EQ(gamer->stock[262], 0);

    gamer->fighters[1].stores[3] = 262;
    build_craft_weapon_slots(&fighter);
    ASSERT_EQ(fighter.n_missiles, 10);
    EXPECT_EQ(fighter.missile_capacity, 5);
    EXPECT_EQ(fighter.missiles[3].count, 1);
    fighter_point_.weapon_index = 3;
    refill_fired_slot(&fighter, 0);
    EXPECT_EQ(gamer->fighters[1].stores[3], 9999); // no reloading in flight
    gamer->fighters[1].stores[3] = 262;
    fighter.missiles[3].count = 0;
    reload_fired_slots(&fighter); // not a fleet record: nothing
    EXPECT_EQ(gamer->fighters[1].stores[3], 262);

    // A shuttle carries no weapons.
    ShipRecord shuttle;
    shuttle.fleet_slot = 17;
    build_craft_weapon_slots(&shuttle);
    EXPECT_EQ(shuttle.n_missiles, 0);
}

} // namespace
