// The fleet craft's energy each frame: fuel into energy, the sharing of a short store, the shield's
// move, the weapons' charge, the capital ship's figures and the identification of a scanned contact.
#include "fleet_fixture.h"

#include "crew/craft_energy.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/motion_helpers.h"

namespace {

class CraftEnergy : public FleetTest {
  protected:
    void SetUp() override
    {
        FleetTest::SetUp();
        fighter.fleet_slot = 1;
        fighter.is_fighter = 1;
        fighter.state = SLOT_IN_FLIGHT;
    }
    ShipRecord& fighter = fleet_records[1];
};

TEST_F(CraftEnergy, AShortStoreIsSharedInProportionAndEmpties)
{
    fighter.energy = 1000;
    fighter.energy_charge = 5000000;
    fighter.shield_max = 100;
    fighter.shield_setting = 100; // target 50000: demand (50000 x 100 + 199) / 200 of the shield slot
    add_power_demand(&fighter, 3, 1000.0f);
    update_ship_records(&fighter);

    // f = 1000 x 65536 / 26000 - 1 = 2519.
    EXPECT_EQ(fighter.energy, 0);
    EXPECT_EQ(fighter.work_slots[2].granted, 2519 * 25000 / 65536);
    EXPECT_EQ(fighter.work_slots[3].granted, 2519 * 1000 / 65536);
    for (const WorkSlot& s : fighter.work_slots) EXPECT_EQ(s.demand, 0);
    EXPECT_EQ(fighter.shield_level, (960 + 4) / 5);
    EXPECT_EQ(fighter.energy_charge, 5000000); // the power plant is off: no fuel used
    EXPECT_EQ(gamer->fighters[0].charge, 5);

    // Within the store every demand is granted whole.
    fighter.energy = 32767;
    add_power_demand(&fighter, 4, 300.0f);
    update_ship_records(&fighter);
    EXPECT_EQ(fighter.work_slots[4].granted, 300);
    EXPECT_EQ(fighter.energy, 32767 - 300 - fighter.work_slots[2].granted);
}

TEST_F(CraftEnergy, ThePowerPlantTurnsFuelIntoEnergyOnlyWhileOn)
{
    struct Case {
        int on, time_base, fuel, energy_after, fuel_after;
    } cases[] = {
        {0, 1000, 2000000, 0, 2000000}, {1, 1000, 2000000, 3276, 2000000 - 3276}, // (32767 - 0) x 100 / 1000
        {1, 1000, 100, 100, 0},                                                   // no more than the fuel
        {1, 0, 2000000, 0, 2000000},                                              // no time base: no conversion
        {1, -5, 2000000, 0, 2000000},
    };
    for (const Case& c : cases) {
        fighter.power_plant_on = static_cast<std::uint8_t>(c.on);
        fighter.work_slots[0].time_base = c.time_base;
        fighter.energy = 0;
        fighter.energy_charge = c.fuel;
        update_ship_records(&fighter);
        EXPECT_EQ(fighter.energy, c.energy_after) << c.on << " " << c.time_base << " " << c.fuel;
        EXPECT_EQ(fighter.energy_charge, c.fuel_after) << c.on << " " << c.time_base << " " << c.fuel;
    }
    // A record not in use is left alone.
    fighter.state = SLOT_FREE;
    fighter.work_slots[0].time_base = 1000;
    fighter.energy_charge = 2000000;
    update_ship_records(&fighter);
    EXPECT_EQ(fighter.energy, 0);
}

TEST_F(CraftEnergy, WeaponsChargeByTheirChargeTime)
{
    ObjectDefinition def;
    fighter.definition = &def;
    gamer->fighters[0].systems[11].condition = 100;
    struct Case {
        int charge_time, weapon_charge;
    } cases[] = {
        {1000, 3 * (100 * 30000 * 100 / (1000 * 300) + 1)},
        {0, 0}, // no charge time: no demand
        {-5, 0},
    };
    for (const Case& c : cases) {
        def.gun_reload_ms = c.charge_time;
        fighter.energy = 32767;
        fighter.weapon_charge = 0;
        update_ship_records(&fighter);
        EXPECT_EQ(fighter.weapon_charge, c.weapon_charge) << c.charge_time;
    }
    // Charged up to 30000 at most.
    def.gun_reload_ms = 1000;
    fighter.weapon_charge = 29000;
    update_ship_records(&fighter);
    EXPECT_EQ(fighter.weapon_charge, 30000);
    fighter.definition = nullptr;
}

TEST_F(CraftEnergy, TheCapitalShipsEnergyAndShieldFollowItsSystems)
{
    capital->fleet_slot = FLEET_CAPITAL_SHIP;
    capital->is_capital_ship = 1;
    gamer->systems[51].condition = 50;
    gamer->systems[50].condition = 80;
    gamer->systems[54].condition = 100;
    gamer->systems[64].condition = 50;
    capital->shield_max = 100;
    capital->shield_level = 30000;
    capital->shield_reserve = 1000;
    update_ship_records(capital);
    EXPECT_EQ(capital->energy, 50 * 80 * 100 / 10000);
    EXPECT_EQ(capital->shield_level, 30000); // no shield control power: the level stays
    EXPECT_EQ(capital->shield, 30000 * 201 / 100000 * 50 / 100);

    // The reserve used up: the shield is gone the same frame.
    capital->shield_reserve = 0;
    update_ship_records(capital);
    EXPECT_EQ(capital->shield_level, 0);
    EXPECT_EQ(capital->shield, 0);
}

TEST_F(CraftEnergy, ProbeCoverageQuickensAShuttlesScan)
{
    ShipRecord& shuttle = fleet_records[17];
    shuttle.fleet_slot = 17;
    shuttle.is_shuttle = 1;
    shuttle.state = SLOT_IN_FLIGHT;
    for (int n : {1, 7, 8}) gamer->shuttles[0].systems[n].condition = 100;
    ShipRecord& contact = fleet_records[40];
    contact.flags |= OBJECT_DYNAMIC;
    contact.radius = 1000.0f;
    contact.position.Set(100000.0, 0.0, 0.0);
    shuttle.selected_target = &contact;

    // The contact's region with the cover its probes gave (kept in the region).
    Region watched;
    contact.region = &watched;
    int gained[2] = {};
    for (int coverage : {0, 100}) {
        watched.probe_coverage_cache = coverage;
        contact.progress_ms = 0;
        update_ship_records(&shuttle);
        gained[coverage / 100] = contact.progress_ms;
    }
    ASSERT_GT(gained[0], 0);
    EXPECT_GE(gained[1], 4 * gained[0]);
    EXPECT_LT(gained[1], 4 * gained[0] + 4);
    shuttle.selected_target = nullptr;
    contact.region = nullptr;
}

TEST_F(CraftEnergy, AnIdentificationCompletesAtItsEndAndStays)
{
    ShipRecord& contact = fleet_records[40];
    contact.flags |= OBJECT_DYNAMIC;
    contact.radius = 1000.0f;
    contact.progress_ms = IDENTIFICATION_END - 10;
    contact_count = 7;
    scan_contact_step(&contact, &fighter, 100000, false);
    EXPECT_EQ(contact.progress_ms, IDENTIFICATION_COMPLETE);
    EXPECT_EQ(contact_count, -1);
    contact_count = 7;
    scan_contact_step(&contact, &fighter, 100000, false);
    EXPECT_EQ(contact.progress_ms, IDENTIFICATION_COMPLETE);
    EXPECT_EQ(contact_count, 7);

    // A cloaked contact is scanned only when the cloak is ignored.
    contact.progress_ms = 0;
    contact.cloak_state = CLOAK_CLOAKED;
    scan_contact_step(&contact, &fighter, 100000, false);
    EXPECT_EQ(contact.progress_ms, 0);
    scan_contact_step(&contact, &fighter, 100000, true);
    EXPECT_GT(contact.progress_ms, 0);
}

// The contact's sensor byte, read as 0..255, quickens its identification (255 by 256 times); an object
// flagged never to be identified is not scanned, cloak or not.
TEST_F(CraftEnergy, TheSensorByteQuickensAScanAndTheNeverIdentifiedFlagStopsIt)
{
    ShipRecord& contact = fleet_records[40];
    contact.flags |= OBJECT_DYNAMIC;
    contact.radius = 1000.0f;
    contact.position.Set(969.0, 0.0, 0.0); // 1000 with the 31 added
    const std::int8_t bytes[2] = {0, -1};  // 0 and 255
    int gained[2] = {};
    for (int i = 0; i < 2; ++i) {
        contact.progress_ms = 0;
        contact.sensor_byte = bytes[i];
        scan_contact_step(&contact, &fighter, 1000, false);
        gained[i] = contact.progress_ms;
    }
    ASSERT_GT(gained[0], 0);
    EXPECT_GE(gained[1], 200 * gained[0]);

    contact.progress_ms = 0;
    contact.info_flags |= OBJECT_NEVER_IDENTIFIED;
    scan_contact_step(&contact, &fighter, 1000, false);
    scan_contact_step(&contact, &fighter, 1000, true);
    EXPECT_EQ(contact.progress_ms, 0);
}

} // namespace
