#include "fleet_fixture.h"

#include "crew/ship_actions.h"
#include "data/anomalies.h"
#include "data/object_definitions.h"

#include <algorithm>
#include <climits>
#include <memory>

namespace {

// The capital ship in its fleet slot with its reactor running; the record has no class, so every power
// consumer shares one allotment, enough for each request. Its stores slots are empty; item 262 launches
// definition 7 and the mine 287 definition 8.
class FleetActions : public FleetTest {
  protected:
    void SetUp() override
    {
        FleetTest::SetUp();
        capital->fleet_slot = FLEET_CAPITAL_SHIP;
        capital->reactor_running = 1;
        gamer->power[19] = 100;
        saved_names_ = object_definitions.names;
        object_definitions.names.resize(std::max<std::size_t>(object_definitions.names.size(), 9));
        object_definitions.names[7].model_file = "ATA_WARRIOR.3D";
        object_definitions.names[8].model_file = "MINE_CRAB.3D";
        empty_slots();
    }
    void TearDown() override
    {
        object_definitions.names = saved_names_;
        FleetTest::TearDown();
    }
    std::vector<ObjectDefinitionName> saved_names_;
    // Every weapon slot and mine bay empty: nothing left to fire.
    void empty_slots()
    {
        for (std::int16_t& item : gamer->weapon_slot_item) item = 9999;
        for (int i = 0; i < 10; ++i) gamer->set_mine_bay_entry(i, 9999);
    }
};

constexpr int NONE = 255;

void designate(MtdState& d, int state, int weapon, WorldObject* target)
{
    d.state = static_cast<std::uint8_t>(state);
    d.weapon_index = static_cast<std::uint8_t>(weapon);
    d.target = target;
}

} // namespace

// Extra designations: only those with a weapon, a target and state 2 fire; a launch clears its
// designation, one without a weapon class is left for later.
TEST_F(FleetActions, LaunchesOnlyDesignationsSetToFire)
{
    WorldObject target;
    capital->missiles_ready = 1;
    designate(designations[1], 1, 3, &target);    // designated, not fire
    designate(designations[2], 2, NONE, &target); // no weapon
    designate(designations[3], 2, 4, &target);
    designate(designations[4], 2, 5, &target); // its slot holds nothing launchable
    gamer->weapon_slot_item[4] = 262;

    launch_mtd_missiles();

    ASSERT_EQ(launches().size(), 1u);
    EXPECT_EQ(launches()[0].type, 4);
    EXPECT_EQ(launches()[0].index, 3);
    EXPECT_EQ(launches()[0].target, &target);
    EXPECT_EQ(launches()[0].value, 7);
    EXPECT_EQ(gamer->weapon_slot_item[4], 9999); // nothing in stock to reload it
    EXPECT_EQ(capital->n_missiles, 30);             // the missile list rebuilt
    ASSERT_EQ(calls("sound_play").size(), 1u);
    EXPECT_EQ(calls("sound_play")[0].text, "MISSILE_LAUNCH1.WAV");
    EXPECT_EQ(calls("sound_play")[0].object, made().at(0).get());
    EXPECT_EQ(messages(), (std::vector<std::string>{"8: JXV86WTO JXV86WTO.WAV 500 15 4",
                                                     "8: JXV86VTO JXV86VTO.WAV 500 15 0"}));

    EXPECT_EQ(designations[3].state, 0);
    EXPECT_EQ(designations[3].weapon_index, NONE);
    EXPECT_EQ(designations[3].target, nullptr);
    EXPECT_EQ(contact_count, -1);
    EXPECT_EQ(designations[1].state, 1);
    EXPECT_EQ(designations[2].target, &target);
    EXPECT_EQ(designations[4].state, 2);
    EXPECT_EQ(designations[4].weapon_index, 5);
}

TEST_F(FleetActions, AFailedLaunchClearsTheDesignation)
{
    WorldObject target;
    capital->missiles_ready = 1;
    gamer->weapon_slot_item[2] = 262;
    refuse() = true;

    designate(designations[1], 2, 2, &target);
    launch_mtd_missiles();
    EXPECT_EQ(designations[1].weapon_index, NONE);
    EXPECT_EQ(messages(), std::vector<std::string>{"8: JXV87STO JXV87STO.WAV 1000 15 4"});
    EXPECT_EQ(capital->n_missiles, 0); // nothing fired: no list rebuilt

    // Away from the capital ship the player is not told.
    logged_calls().clear();
    said.clear();
    gamer->weapon_slot_item[2] = 262;
    ShipRecord& fighter = fleet_records[2];
    player_object = &fighter;
    designate(designations[1], 2, 2, &target);
    launch_mtd_missiles();
    EXPECT_EQ(designations[1].weapon_index, NONE);
    EXPECT_TRUE(messages().empty());
}

TEST_F(FleetActions, NoMissilesWithoutTheReadyByteOrThePower)
{
    WorldObject target;
    gamer->weapon_slot_item[2] = 262;
    designate(designations[5], 2, 2, &target);
    launch_mtd_missiles(); // missiles not ready
    capital->missiles_ready = 1;
    capital->reactor_running = 0; // no power
    launch_mtd_missiles();
    EXPECT_TRUE(launches().empty());
    EXPECT_EQ(designations[5].state, 2);
}

TEST_F(FleetActions, GroupsThatFireNothing)
{
    ObjectDefinition def;
    def.gun_count = 2;
    capital->definition = &def;
    capital->weapon_charge = 30000;
    for (int group : {0, 2, 6, 7, 9}) EXPECT_EQ(ship_fire_weapon(capital, group), nullptr) << group;
    EXPECT_TRUE(launches().empty());

    Anomaly tunnel;
    capital->anomaly_link = &tunnel;
    EXPECT_EQ(ship_fire_weapon(capital, 1), nullptr);
    EXPECT_TRUE(launches().empty());
    EXPECT_EQ(ship_fire_weapon(nullptr, 1), nullptr);
}

// Guns (type 1) and turrets (type 3) fire one round each at the ship's target; the weapon level scales
// each round's strength and the volley's cost comes off the energy counter.
TEST_F(FleetActions, VolleysScaleTheRoundsAndSpendTheCost)
{
    ObjectDefinition def;
    def.gun_count = 2;
    def.turret_count = 3;
    WorldObject target;
    ShipRecord& fighter = fleet_records[4];
    fighter.definition = &def;
    fighter.target = &target;
    fighter.weapon_power = 10; // a volley at IOD 10 costs 30000
    fighter.volley_energy = 30000;
    fighter.engines_running = 1;

    WorldObject* last = ship_fire_weapon(&fighter, 1);
    ASSERT_EQ(launches().size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(launches()[i].type, 1);
        EXPECT_EQ(launches()[i].index, i);
        EXPECT_EQ(launches()[i].target, &target);
        EXPECT_EQ(made()[i]->damage, 80); // muldiv(40, 10, 5)
    }
    EXPECT_EQ(last, made()[1].get());
    EXPECT_EQ(fighter.volley_energy, 0);

    launches().clear();
    fighter.weapon_power = 3; // 19500
    fighter.volley_energy = 30000;
    ship_fire_weapon(&fighter, 3);
    ASSERT_EQ(launches().size(), 3u);
    EXPECT_EQ(launches()[2].type, 3);
    EXPECT_EQ(made().back()->damage, 24);
    EXPECT_EQ(fighter.volley_energy, 10500);
}

// A volley that costs nothing fires only as the special volley, which the capital ship fires as beams
// from every gun point.
TEST_F(FleetActions, CostFreeVolleyNeedsTheSpecialVolley)
{
    ObjectDefinition def;
    def.gun_count = 1;
    ShipRecord& fighter = fleet_records[4];
    fighter.definition = capital->definition = &def;

    EXPECT_EQ(ship_fire_weapon(&fighter, 1), nullptr);
    fighter.special_volley = 1; // flag set, not available
    EXPECT_EQ(ship_fire_weapon(&fighter, 1), nullptr);
    EXPECT_TRUE(launches().empty());

    // Only the capital ship has the special volley (its unit, power and weapons computer): a beam
    // from its gun point.
    gamer->stock[444] = 1;
    gamer->systems[13].condition = 100;
    def.gun_points = {{Vector3d(1, 0, 0), Vector3d(2, 0, 0)}};
    GunPoint gun;
    capital->gun_points = &gun;
    capital->special_volley = 1;
    EXPECT_EQ(ship_fire_weapon(capital, 1), nullptr);
    EXPECT_TRUE(launches().empty());
    EXPECT_EQ(gun.fire_ms, 1);
    capital->gun_points = nullptr;
}

TEST_F(FleetActions, LauncherNeedsPowerATargetAndAClass)
{
    WorldObject target;
    capital->target = &target;
    designate(designations[0], 2, 6, &target);
    capital->reactor_running = 0; // no power
    EXPECT_EQ(ship_fire_weapon(capital, 4), nullptr);
    EXPECT_EQ(messages(), std::vector<std::string>{"8: JXV87NTO JXV87NTO.WAV 500 15 4"});

    // Power, but the slot holds nothing launchable: only the out-of-weapons voice.
    logged_calls().clear();
    said.clear();
    capital->reactor_running = 1;
    empty_slots();
    EXPECT_EQ(ship_fire_weapon(capital, 4), nullptr);
    EXPECT_TRUE(launches().empty());
    ASSERT_EQ(calls("sound_queue_delayed").size(), 1u);
    EXPECT_EQ(calls("sound_queue_delayed")[0].text, "JXV28.WAV");
    EXPECT_EQ(calls("sound_queue_delayed")[0].value, 60000);

    // No weapon on designation 0, or a designation that is not set up: nothing at all.
    logged_calls().clear();
    said.clear();
    gamer->weapon_slot_item[6] = 262;
    designations[0].state = 0;
    EXPECT_EQ(ship_fire_weapon(capital, 4), nullptr);
    designate(designations[0], 2, NONE, &target);
    EXPECT_EQ(ship_fire_weapon(capital, 4), nullptr);
    EXPECT_TRUE(launches().empty());
    EXPECT_EQ(gamer->weapon_slot_item[6], 262); // not refilled
}

TEST_F(FleetActions, LauncherFiresAtTheTargetOnlyInStateTwo)
{
    WorldObject target;
    capital->target = &target;
    // Slot 6 holds 262 and is reloaded from the stores by the combat officer on station.
    gamer->weapon_slot_item[6] = 262;
    gamer->stock[262] = 5;
    gamer->officers[5] = std::make_unique<TestPerson>(5);
    gamer->officers[5]->ability = 80;
    for (int state : {2, 1}) {
        designate(designations[0], state, 6, &target);
        EXPECT_NE(ship_fire_weapon(capital, 4), nullptr);
    }
    ASSERT_EQ(launches().size(), 2u);
    EXPECT_EQ(launches()[0].type, 4);
    EXPECT_EQ(launches()[0].value, 7);
    EXPECT_EQ(launches()[0].target, &target);
    EXPECT_EQ(launches()[1].target, nullptr);
    EXPECT_EQ(designations[0].weapon_index, 6); // the launcher's type stays selected
    EXPECT_EQ(gamer->weapon_slot_item[6], 262);
    EXPECT_EQ(gamer->stock[262], 3);
    EXPECT_EQ(capital->n_missiles, 30);
    EXPECT_EQ(messages().at(0), "8: JXV86WTO JXV86WTO.WAV 500 15 4");
}

// With none of the type in the stores the fired slot stays empty: the designation goes on with the next
// slot that holds the fired type, still locked, so the next press fires it.
TEST_F(FleetActions, LauncherGoesOnWithTheNextSlotOfTheFiredType)
{
    WorldObject target;
    capital->target = &target;
    gamer->weapon_slot_item[6] = 262;
    gamer->weapon_slot_item[9] = 262;
    designate(designations[0], 2, 6, &target);
    EXPECT_NE(ship_fire_weapon(capital, 4), nullptr);
    EXPECT_EQ(gamer->weapon_slot_item[6], 9999);
    EXPECT_EQ(designations[0].weapon_index, 9);
    EXPECT_EQ(designations[0].state, 2); // still locked: Space again fires the next one
    EXPECT_NE(ship_fire_weapon(capital, 4), nullptr);
    EXPECT_EQ(gamer->weapon_slot_item[9], 9999);
    ASSERT_EQ(launches().size(), 2u);
    EXPECT_EQ(launches()[1].target, &target);
}

// A launch that makes nothing (a craft without a tube for the missile) spends nothing: the slot keeps
// its weapon and the designation stays on it, for the main designation and the extra ones alike.
TEST_F(FleetActions, ALaunchThatMakesNothingKeepsTheWeapon)
{
    WorldObject target;
    capital->target = &target;
    capital->missiles_ready = 1;
    gamer->weapon_slot_item[6] = 262;
    gamer->weapon_slot_item[2] = 262;
    refuse() = true; // no combat officer either: a spent slot would be left empty
    for (int state : {2, 1}) {
        designate(designations[0], state, 6, &target);
        EXPECT_EQ(ship_fire_weapon(capital, 4), nullptr) << state;
        EXPECT_EQ(gamer->weapon_slot_item[6], 262) << state;
        EXPECT_EQ(designations[0].weapon_index, 6) << state;
    }
    designate(designations[1], 2, 2, &target);
    launch_mtd_missiles();
    EXPECT_EQ(gamer->weapon_slot_item[2], 262);
    EXPECT_EQ(launches().size(), 3u);
    EXPECT_EQ(capital->n_missiles, 0); // and no list rebuilt
}

// A mine is made behind the ship from its definition's model, whatever the target.
TEST_F(FleetActions, MineLaunchesBehindTheShip)
{
    ObjectDefinitions saved;
    std::swap(saved, object_definitions);
    object_definitions.names.resize(9);
    object_definitions.names[8].model_file = "MINE_CRAB.3D";
    designate(designations[0], 0, 24, nullptr); // mine bay 4
    gamer->set_mine_bay_entry(4, 287);

    EXPECT_NE(ship_fire_weapon(capital, 8), nullptr);
    ASSERT_EQ(launches().size(), 1u);
    EXPECT_EQ(launches()[0].type, 10);
    EXPECT_EQ(launches()[0].name, "MINE_CRAB.3D");
    EXPECT_EQ(gamer->mine_bay_entry(4), 9999); // none in stock to reload
    EXPECT_EQ(messages(), (std::vector<std::string>{"8: MAINLOOP_LNCH_MINE JXV86ZTO.WAV 500 15 0",
                                                     "8: JXV87BTO JXV87BTO.WAV 500 15 0"}));
    std::swap(saved, object_definitions);
}

// The capital ship's resources over frames of 100 ms. Every power consumer of the test record shares one
// allotment (the record has no class), and the systems' conditions are set where they matter.
class CapitalResources : public FleetTest {
  protected:
    void SetUp() override
    {
        FleetTest::SetUp();
        power(100);
        capital->shield_power = 0; // shields off unless a test raises them
        gamer->systems[20].condition = 60;  // cloak
        gamer->systems[64].condition = 100; // shield
    }
    void power(int allotment) { gamer->power[19] = static_cast<std::int16_t>(allotment); }
};

TEST_F(CapitalResources, CloakBurnsFuelAndStoresRefillIt)
{
    capital->is_command_craft = 1;
    capital->cloak_state = 2;
    capital->cloak_fuel = 150;
    capital_ship_resource_step();
    EXPECT_EQ(capital->cloak_fuel, 50);
    EXPECT_EQ(capital->cloak_state, 2);

    // Without item 58 the cloak drops when its fuel first goes below 0.
    capital_ship_resource_step();
    EXPECT_EQ(capital->cloak_fuel, -50);
    EXPECT_EQ(capital->cloak_state, 0); // dropped
    EXPECT_EQ(messages(), (std::vector<std::string>{"1: JXV97CCE JXV97CCE.WAV 500 15 4", "8: JXV87DTO JXV87DTO.WAV 500 15 4"}));

    // With it: 6000 ms, or 24000 while the special weapon can be kept ready; one item each.
    logged_calls().clear();
    said.clear();
    capital->cloak_state = 2;
    gamer->stock[58] = 3;
    capital->cloak_fuel = 50;
    capital_ship_resource_step();
    EXPECT_EQ(capital->cloak_fuel, 5950);
    // The cloak detector working: its item, the engineers and the tactical officer on station.
    capital->fleet_slot = FLEET_CAPITAL_SHIP;
    gamer->stock[437] = 1;
    for (int roster : {1, 7, 8}) {
        gamer->officers[roster] = std::make_unique<TestPerson>(roster);
        gamer->officers[roster]->ability = 80;
    }
    capital->cloak_fuel = 50;
    capital_ship_resource_step();
    EXPECT_EQ(capital->cloak_fuel, 23950);
    EXPECT_EQ(gamer->stock[58], 1);
    EXPECT_EQ(capital->cloak_state, 2);

    // Too little power for the cloak: it drops and the fuel is kept.
    logged_calls().clear();
    said.clear();
    power(9);
    capital_ship_resource_step();
    EXPECT_EQ(capital->cloak_fuel, 23950);
    EXPECT_EQ(capital->cloak_state, 0);
    EXPECT_EQ(messages(), (std::vector<std::string>{"8: JXV87DTO JXV87DTO.WAV 500 15 4",
                                                     "1: JXV96PCE JXV96PCE.WAV 1000 15 4"}));

    // In hyperspace the cloak costs nothing.
    power(100);
    capital->cloak_state = 2;
    Anomaly tunnel;
    capital->anomaly_link = &tunnel;
    capital_ship_resource_step();
    EXPECT_EQ(capital->cloak_fuel, 23950);
    EXPECT_EQ(capital->cloak_state, 2);
    capital->anomaly_link = nullptr;
}

TEST_F(CapitalResources, ExposureWarnsTwiceAndStaysInItsRange)
{
    capital->cloak_state = 1;
    capital->cloak_fuel = 1000000;
    struct Case {
        int before, after;
        bool warning;
    } rising[] = {
        {299900, 300000, true}, {300000, 300100, false}, {379950, 380050, true},
        {379980, 380080, false}, {479950, 480000, false},
    };
    for (const Case& c : rising) {
        logged_calls().clear();
        said.clear();
        capital->cloak_exposure_ms = c.before;
        capital_ship_resource_step();
        EXPECT_EQ(capital->cloak_exposure_ms, c.after) << c.before;
        const auto queued = calls("sound_queue_delayed");
        EXPECT_EQ(queued.size(), c.warning ? 1u : 0u) << c.before;
        if (!queued.empty()) {
            EXPECT_EQ(queued[0].text, "JXV15.WAV");
            EXPECT_EQ(queued[0].value, 1000);
        }
    }

    // Decloaked it falls by 2 dt x the cloak's condition / 300 + 1, not below 0.
    capital->cloak_state = 0;
    capital->cloak_exposure_ms = 1000;
    capital_ship_resource_step();
    EXPECT_EQ(capital->cloak_exposure_ms, 1000 - 41);
    capital->cloak_exposure_ms = 30;
    capital_ship_resource_step();
    EXPECT_EQ(capital->cloak_exposure_ms, 0);
}

TEST_F(CapitalResources, ShieldsDrainAndRefill)
{
    capital->shield_level = 3; // dropping the shields is a full stop: shield level and setting 0
    capital->shield_power = 20;
    capital->shield_drain = 5000000;
    capital->shield_energy = 10000;
    capital_ship_resource_step();
    EXPECT_EQ(capital->shield_energy, 10000 - 501);
    gamer->stock[436] = 1; // the upgrade drains a sixth
    capital_ship_resource_step();
    EXPECT_EQ(capital->shield_energy, 10000 - 501 - 84);
    EXPECT_EQ(capital->shield_level, 3);

    // A shield system out of order, or no power for it, drops the shields.
    gamer->systems[64].condition = 0;
    capital_ship_resource_step();
    EXPECT_EQ(capital->shield_level, 0);

    EXPECT_EQ(capital->shield_power, 0);

    // Empty: item 67 gives 5000 ms; without it the crew says so and the shields drop.
    logged_calls().clear();
    said.clear();
    capital->shield_level = 3;
    gamer->systems[64].condition = 100;
    capital->shield_power = 20;
    capital->shield_energy = 50;
    gamer->stock[67] = 1;
    capital_ship_resource_step();
    EXPECT_EQ(capital->shield_energy, 5000);
    EXPECT_EQ(gamer->stock[67], 0);
    EXPECT_EQ(capital->shield_level, 3);
    capital->shield_energy = 50;
    capital_ship_resource_step();
    EXPECT_EQ(capital->shield_energy, 0);
    EXPECT_EQ(messages(), std::vector<std::string>{"1: JXV97BCE JXV97BCE.WAV 500 15 4"});
    EXPECT_EQ(capital->shield_level, 0);
}

// A counter at -1 on two frames: the first refills from the stores, the second shuts the reactor down;
// neither takes any consumption.
TEST_F(CapitalResources, ReactorRefillsOrStopsWithoutConsuming)
{
    capital->is_command_craft = 1;
    capital->reactor_running = 1;
    capital->engines_running = 1;
    DynamicObject towed;
    towed.flags = OBJECT_WORLD | OBJECT_DYNAMIC;
    towed.towed_by = capital;
    capital->towed = &towed;
    capital->fuel = -1;
    gamer->stock[71] = 1;
    capital_ship_resource_step();
    EXPECT_EQ(capital->fuel, 9999);
    EXPECT_EQ(gamer->stock[71], 0);

    capital->fuel = -1;
    capital_ship_resource_step();
    EXPECT_EQ(capital->fuel, 0);
    EXPECT_EQ(messages(), (std::vector<std::string>{"1: JXV97ACE JXV97ACE.WAV 500 15 4", "8: JXV88ITO JXV88ITO.WAV 500 15 4"}));
    EXPECT_EQ(capital->reactor_running, 0);
    EXPECT_EQ(capital->engines_running, 0);
    EXPECT_EQ(capital->towed, nullptr);
    EXPECT_EQ(towed.towed_by, nullptr);
}

TEST_F(CapitalResources, ReactorConsumptionByPowerFigures)
{
    WorldObject towed;
    struct Case {
        int allotment;
        bool towing;
        int power_a, power_b;
        int after;
        bool engines_stop;
    } cases[] = {
        {100, false, 100, 100, 10000 - 20 - 20, false}, // r held at 20
        {4, false, 100, 100, 10000 - 8 - 8, true},      // r = 8 stops the engines
        {100, true, 100, 100, 10000 - 20 - 20 - 25, false},
        {100, false, 200, 50, 10000 - 40 - 10, false},
        // A power figure of 0 saturates its terms, even the towing term of 0: the fuel is gone at once,
        // and the sum of three saturated terms stays within the counter's range.
        {100, false, 0, 0, INT_MIN, false},
    };
    for (const Case& c : cases) {
        power(c.allotment);
        capital->reactor_running = 1;
        capital->engines_running = 1;
        capital->towed = c.towing ? &towed : nullptr;
        capital->power_a = static_cast<std::int16_t>(c.power_a);
        capital->power_b = static_cast<std::int16_t>(c.power_b);
        capital->fuel = 10000;
        capital_ship_resource_step();
        EXPECT_EQ(capital->fuel, c.after) << c.allotment << " " << c.power_a;
        EXPECT_EQ(capital->engines_running, c.engines_stop ? 0 : 1) << c.allotment;
    }
    // A stopped reactor uses nothing.
    capital->reactor_running = 0;
    capital->fuel = 10000;
    capital_ship_resource_step();
    EXPECT_EQ(capital->fuel, 10000);
}

TEST_F(CapitalResources, TractorLetsGoWithoutPower)
{
    capital->is_command_craft = 1;
    DynamicObject towed;
    towed.flags = OBJECT_WORLD | OBJECT_DYNAMIC;
    towed.towed_by = capital;
    capital->towed = &towed;
    capital->fuel = 10000;
    power(5);
    capital_ship_resource_step();
    EXPECT_EQ(capital->towed, &towed);
    power(4);
    capital_ship_resource_step();
    EXPECT_EQ(capital->towed, nullptr);
    EXPECT_EQ(towed.towed_by, nullptr);
    EXPECT_EQ(messages(), (std::vector<std::string>{"8: JXV88ITO JXV88ITO.WAV 500 15 4",
                                                     "1: JXV96PCE JXV96PCE.WAV 1000 15 4"}));
}

TEST_F(CapitalResources, ShortfallRebalances)
{
    // Reactor 100 against allotments of 60 + 40: nothing spare, nothing cut.
    build_ship("TESTER.3D");
    gamer->reactor_output = 100;
    gamer->power[0] = 60;
    gamer->power[1] = 40;
    power_balance_step();
    EXPECT_EQ(gamer->power[0], 60);
    // One more: the last slot is switched off.
    gamer->power[2] = 1;
    power_balance_step();
    EXPECT_EQ(gamer->power[2], 0);
    EXPECT_EQ(gamer->power[0], 60);
}

// Fighter 3 (slot 3) flies with pilot roster 10 and copilot roster 11.
class FighterCrew : public FleetTest {
  protected:
    void SetUp() override
    {
        FleetTest::SetUp();
        fighter = &fleet_records[3];
        fighter->state = SLOT_IN_USE;
        fighter->flags = OBJECT_WORLD | OBJECT_DYNAMIC;
        fighter->display_name = name_;
        gamer->pilots[1] = std::make_unique<TestPerson>(10, 100);
        gamer->pilots[2] = std::make_unique<TestPerson>(11, 100);
        crew(10, 11);
    }
    // The persons of those rosters take fighter 2's pilot and copilot codes and sit in its cockpit.
    void crew(int pilot, int copilot)
    {
        for (int roster : {10, 11}) {
            gamer->crew_member(roster)->location_code = LOCATION_ON_STATION;
            gamer->crew_member(roster)->room = nullptr;
        }
        const auto seat = [this](int roster, int code) {
            if (roster == NONE) return;
            gamer->crew_member(roster)->location_code = static_cast<std::int16_t>(code);
            gamer->crew_member(roster)->room = &cockpit_;
        };
        seat(pilot, 745 + 2);
        seat(copilot, 761 + 2);
    }
    void life(int roster, int value) { gamer->crew_member(roster)->set_life(static_cast<std::int8_t>(value)); }

    ShipRecord* fighter = nullptr;
    char name_[8] = "FC-3"; // shown after the fleet craft's race and caste codes
    ShipLocation cockpit_{59 + 2, 2, 0, "FC 3", -1};
};

TEST_F(FighterCrew, LifeFactorReportedAfterAFallOfMoreThanFour)
{
    fighter->pilot_life = 48;
    life(10, 45); // three points: nothing
    fighter_crew_status();
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(fighter->pilot_life, 48);

    life(10, 43);
    fighter_crew_status();
    EXPECT_EQ(messages(), std::vector<std::string>{"6: MUL/MIL FC-3:MAINLOOP_PILOT_LF 43% JXV15.WAV 500 15 4"});
    EXPECT_EQ(fighter->pilot_life, 43);

    // Above 50 nothing is said however far it falls; the copilot is reported the same way.
    logged_calls().clear();
    said.clear();
    fighter->pilot_life = 100;
    life(10, 60);
    life(11, 30);
    fighter_crew_status();
    EXPECT_EQ(messages(), std::vector<std::string>{"6: MUL/MIL FC-3:MAINLOOP_COPILOT_LF 30% JXV15.WAV 500 15 4"});
    EXPECT_EQ(fighter->copilot_life, 30);
}

// The pilot's report goes to speaker 6 while the player is in the capital ship, to speaker 0 when he
// flies this fighter, else nowhere; the copilot's only from the capital ship.
TEST_F(FighterCrew, ReportsGoToTheSpeakerWhereThePlayerIs)
{
    struct Case {
        int player_slot;
        std::vector<std::string> said;
    } cases[] = {
        {0,
         {"6: MUL/MIL FC-3:MAINLOOP_PILOT_LF 40% JXV15.WAV 500 15 4",
          "6: MUL/MIL FC-3:MAINLOOP_COPILOT_LF 40% JXV15.WAV 500 15 4"}},
        {3, {"0: MUL/MIL FC-3:MAINLOOP_PILOT_LF 40% JXV15.WAV 500 15 4"}},
        {5, {}},
    };
    for (const Case& c : cases) {
        logged_calls().clear();
        said.clear();
        player_object = &fleet_records[c.player_slot];
        fighter->pilot_life = fighter->copilot_life = 100;
        life(10, 40);
        life(11, 40);
        fighter_crew_status();
        EXPECT_EQ(messages(), c.said) << c.player_slot;
        EXPECT_EQ(fighter->pilot_life, 40) << c.player_slot;
    }
}

TEST_F(FighterCrew, DeadCopilotReportedOnceToThePlayerFlyingTheFighter)
{
    player_object = fighter;
    life(11, 0);
    for (int frame = 0; frame < 3; ++frame) fighter_crew_status();
    EXPECT_EQ(messages(), std::vector<std::string>{"0: MUL/MIL FC-3 MAINLOOP_COPILOT_DEAD BEEP01.WAV 500 15 4"});

    // A living copilot, or none, resets it: the next one found dead is reported again.
    logged_calls().clear();
    said.clear();
    life(11, 100);
    fighter_crew_status();
    life(11, 0);
    fighter_crew_status();
    crew(10, NONE);
    fighter_crew_status();
    crew(10, 11);
    fighter_crew_status();
    EXPECT_EQ(messages().size(), 2u);

    // Nobody aboard the fighter reports no copilot at all.
    logged_calls().clear();
    said.clear();
    player_object = capital;
    crew(10, NONE);
    fighter->copilot_life = 100;
    fighter_crew_status();
    EXPECT_TRUE(messages().empty());
}

TEST_F(FighterCrew, DeadPilotHaltsOrLosesTheFighter)
{
    fighter->life_state = LIFE_DEAD; // no kill reaches a dead fighter
    fighter->mission = MISSION_SAD;
    crew(NONE, NONE);
    fighter_crew_status();
    EXPECT_EQ(fighter->mission, MISSION_HOLD);
    EXPECT_EQ(fighter->action, ACTION_HALT);
    EXPECT_TRUE(calls("kill_object").empty());

    // A live fighter whose pilot is dead ejects its crew and is lost.
    fighter->life_state = LIFE_ACTIVE;
    fighter->mission = MISSION_SAD;
    crew(10, 11);
    life(10, 0);
    fighter_crew_status();
    ASSERT_EQ(calls("kill_object").size(), 1u);
    EXPECT_EQ(calls("kill_object")[0].text, "Pilot Ejection");
    EXPECT_FALSE(fighter->IsActive());
    EXPECT_EQ(fighter->mission, MISSION_SAD) << "a lost fighter is not halted";

    // A fighter not in state 1 is left alone.
    logged_calls().clear();
    said.clear();
    fighter->state = SLOT_IN_FLIGHT;
    fighter_crew_status();
    EXPECT_TRUE(logged_calls().empty());
    EXPECT_TRUE(said.all().empty());
}
