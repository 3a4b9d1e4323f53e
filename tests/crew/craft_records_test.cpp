// The carried craft's records: their bays, states, missions and loadouts, and the system numbering.
#include "crew/craft_records.h"

#include "crew/commander_fixture.h"
#include "crew/craft_status.h"
#include "data/loadout_defs.h"
#include "world/fleet_records.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the records of the carried craft inside the global gamer, and the functions that read
// them by system number, state, mission or fleet slot. The bay inits come first in most tests,
// because they number the craft's systems and set the starting values the later checks build on.
// Loadouts are parsed from text into a table outside the gamer, from which missions and refills
// fill a fighter's stores.
class CraftRecords : public CommanderTest {
  protected:
    void TearDown() override
    {
        // The loadout table does not belong to the gamer, so it is freed here. Otherwise the
        // loadouts of one test would still be there in the next.
        loadouts_free();
        CommanderTest::TearDown();
    }
};

} // namespace

TEST_F(CraftRecords, BayInitsAndTheSystemNumbering)
{
    for (int k = 0; k < CRAFT_RECORD_COUNT; ++k) {
        // These two values are set before the inits to show that a bay init does not reset them.
        gamer->fighters[k].ready_minutes = 17;
        gamer->other_craft[k].deploy_place = 9;
        gamer->fighters[k].fighter_bay_init(k);
        gamer->shuttles[k].shuttle_bay_init(k);
        gamer->other_craft[k].oc_bay_init(k);
        gamer->drones[k].drone_bay_init();
    }
    const FighterRecord& f = gamer->fighters[3];
    EXPECT_EQ(f.fighter_index, 3);
    EXPECT_EQ(f.state, CRAFT_READY);
    EXPECT_EQ(f.charge, 100);
    EXPECT_EQ(f.ready_minutes, 17); // left as it was
    EXPECT_EQ(f.mode, 11);
    EXPECT_EQ(f.rearm_mode, CRAFT_AUTO);
    EXPECT_EQ(f.mission, MISSION_UNASSIGNED);
    for (std::int16_t item : f.stores) EXPECT_EQ(item, EMPTY_ITEM);
    const ShuttleRecord& s = gamer->shuttles[2];
    EXPECT_EQ(s.craft_index, 2);
    EXPECT_EQ(s.state, CRAFT_READY);
    EXPECT_EQ(s.reserved, 100);
    EXPECT_EQ(s.charge, 100);
    EXPECT_EQ(s.carried_drone, 99);
    EXPECT_EQ(s.carried_oc, 99);
    const OtherCraftRecord& c = gamer->other_craft[15];
    EXPECT_EQ(c.craft_index, 15);
    EXPECT_EQ(c.state, CRAFT_READY);
    EXPECT_EQ(c.charge, 100);
    EXPECT_EQ(c.deploy_place, 9); // left as it was
    for (std::int16_t item : c.gun_ammo) EXPECT_EQ(item, 283);
    const DroneRecord& d = gamer->drones[0];
    EXPECT_EQ(d.state, CRAFT_READY);
    EXPECT_EQ(d.condition, 100);
    EXPECT_EQ(d.held_items[9], EMPTY_ITEM);
    EXPECT_EQ(d.deploy_place, 0);

    // Every number 0..736 reaches the record initialised with it, its definition by kind and place.
    for (int n = 0; n < CAPITAL_SYSTEM_COUNT; ++n) gamer->systems[n].init(n, n);
    for (int n = 0; n <= 736; ++n) {
        const ShipSystem* system = gamer->ship_system(n);
        ASSERT_NE(system, nullptr) << n;
        EXPECT_EQ(system->system_index, n);
        EXPECT_EQ(system->state, SYSTEM_OPERATIONAL) << n;
        // After the ship's 65 systems come 16 fighters of 16 systems (65 to 320), 16 shuttles of
        // 12 (321 to 512) and 16 other craft of 14 (513 to 736). Craft of a kind share
        // definitions, so the remainder picks the place: 332 is 11 into the first shuttle and
        // gives 81 + 11 = 92.
        const int definition = n < 65    ? n
                               : n < 321 ? 65 + (n - 65) % 16
                               : n < 513 ? 81 + (n - 321) % 12
                                         : 93 + (n - 513) % 14;
        EXPECT_EQ(system->definition, definition) << n;
    }
    EXPECT_EQ(gamer->ship_system(65), &gamer->fighters[0].systems[0]);
    EXPECT_EQ(gamer->ship_system(320), &gamer->fighters[15].systems[15]);
    EXPECT_EQ(gamer->ship_system(332), &gamer->shuttles[0].systems[11]);
    EXPECT_EQ(gamer->ship_system(513), &gamer->other_craft[0].systems[0]);
    // One below and one above the range: both ends give null, so a caller with an unchecked number
    // has to test the result.
    EXPECT_EQ(gamer->ship_system(-1), nullptr);
    EXPECT_EQ(gamer->ship_system(737), nullptr);
}

TEST_F(CraftRecords, MissionsTakeTheirLoadouts)
{
    // Each line is the loadout of one mission, counted from 0, with ten items for the ten store
    // slots. 9999 marks a slot the mission leaves empty.
    loadouts_parse("84,84,83,9999,9999,9999,9999,9999,9999,9999\n1,2,3,4,5,6,7,8,9,10\n");
    FighterRecord& f = gamer->fighters[0];
    f.fighter_bay_init(0);
    f.set_fighter_mission(1);
    EXPECT_EQ(f.mission, 1);
    EXPECT_EQ(f.stores[0], 1);
    EXPECT_EQ(f.stores[9], 10);
    // A mission without a loadout keeps what is loaded.
    f.set_fighter_mission(MISSION_UNASSIGNED);
    EXPECT_EQ(f.stores[9], 10);
    EXPECT_STREQ(f.fighter_mission_name(), "UNASSIGNED");

    // Refilling fills only the empty slots, from each fighter's own mission.
    f.set_fighter_mission(0);
    f.stores[0] = EMPTY_ITEM;
    // This item is neither empty nor the 84 of the loadout, so it shows whether a refill
    // overwrites what is already loaded.
    f.stores[1] = 85;
    FighterRecord& g = gamer->fighters[1];
    g.fighter_bay_init(1);
    // The mission is set directly, because set_fighter_mission() would load the stores at once and
    // leave the refill nothing to do.
    g.mission = 1;
    gamer->fighters[2].fighter_bay_init(2); // unassigned: stays empty
    gamer->refill_fighter_stores();
    EXPECT_EQ(f.stores[0], 84);
    EXPECT_EQ(f.stores[1], 85);
    // The slot stays empty after the refill because the loadout of mission 0 has 9999 there
    // itself.
    EXPECT_EQ(f.stores[3], EMPTY_ITEM);
    EXPECT_EQ(g.stores[4], 5);
    EXPECT_EQ(gamer->fighters[2].stores[0], EMPTY_ITEM);

    const char* names[] = {"STRIKE", "INTERCEPT",   "PATROL",  "S.A.D",    "S.E.A.D", "ESCORT",
                           "C.A.P",  "INTERCEPT 2", "S.A.D 2", "ESCORT 2", "UNKNOWN"};
    // The index is the mission number. The loop runs one past the ten named missions, so 10 has to
    // give the fallback name.
    for (int m = 0; m <= 10; ++m) {
        f.mission = static_cast<std::int16_t>(m);
        EXPECT_STREQ(f.fighter_mission_name(), names[m]);
    }
    f.mission = -1;
    EXPECT_STREQ(f.fighter_mission_name(), "UNKNOWN");
}

TEST_F(CraftRecords, StatesTheirTextsAndWhatTheyAllow)
{
    // Which states each kind can be used in (A available, P present, I intact); the others say no.
    struct Case {
        int state;
        const char* text;
        // The craft columns serve several kinds: available is checked for shuttles, other craft
        // and drones, present for shuttles and other craft only.
        bool fighter_available, fighter_intact, craft_available, craft_present;
    };
    // The text does not tell what a state allows. 3, 13 and 15 all read DESTROYED, yet a fighter
    // is intact in 15 only, and a shuttle is available in 13 but not in 3 or 15. OFFLINE stops the
    // other kinds but not a fighter.
    const Case cases[] = {
        {0, "NOT SCHEDULED", true, true, true, true}, {1, "OPERATIONAL", true, true, true, true},
        {3, "DESTROYED", false, false, false, false}, {5, "SUSPENDED", true, true, true, true},
        {6, "READY", true, true, true, true},         {7, "READYING", true, true, true, true},
        {8, "ENGINEERING", true, true, true, true},   {9, "OFFLINE", true, true, false, false},
        {10, "DEPLOYED", false, true, false, true},   {12, "MANUAL", true, true, true, true},
        {13, "DESTROYED", false, false, true, true},  {14, "DEPLOYED", false, true, false, true},
        {15, "DESTROYED", false, true, false, true},  {16, "STOLEN", false, true, false, true},
    };
    for (const Case& c : cases) {
        const auto state = static_cast<std::int16_t>(c.state);
        FighterRecord f;
        ShuttleRecord s;
        OtherCraftRecord o;
        DroneRecord d;
        f.state = s.state = o.state = d.state = state;
        EXPECT_STREQ(craft_state_text(c.state), c.text);
        EXPECT_STREQ(s.shuttle_state_name(), c.text);
        EXPECT_STREQ(o.craft_state_name_oc(), c.text);
        EXPECT_STREQ(d.craft_state_name(), c.text);
        EXPECT_EQ(f.fighter_is_available(), c.fighter_available) << c.state;
        EXPECT_EQ(f.fighter_is_intact(), c.fighter_intact) << c.state;
        EXPECT_EQ(s.shuttle_is_available(), c.craft_available) << c.state;
        EXPECT_EQ(o.oc_is_available(), c.craft_available) << c.state;
        EXPECT_EQ(d.drone_is_available(), c.craft_available) << c.state;
        EXPECT_EQ(s.shuttle_is_present(), c.craft_present) << c.state;
        EXPECT_EQ(o.oc_is_present(), c.craft_present) << c.state;
    }
    EXPECT_STREQ(craft_state_text(17), "");
    EXPECT_STREQ(craft_state_text(-1), "");
}

TEST_F(CraftRecords, DroneFillText)
{
    struct Case {
        int counts[3];
        int empty_slot; // the slot whose item is 9999 (its count does not count)
        const char* text;
    };
    // A drone is full at 1000 units over its slots, and the percentage is cut, not rounded: 999 x
    // 100 / 1000 gives 99. In the third case 500 + 499 makes 999, while counting the 5000 of the
    // empty slot would give FULL.
    const Case cases[] = {
        {{0, 0, 0}, -1, "0% FULL"},  {{290, 0, 0}, -1, "29% FULL"}, {{500, 499, 5000}, 2, "99% FULL"},
        {{500, 500, 0}, -1, "FULL"}, {{999, 0, 0}, -1, "99% FULL"}, {{1000, 0, 0}, -1, "FULL"},
    };
    for (const Case& c : cases) {
        DroneRecord d;
        // Empties the slots first, so that only the three filled below can add to the sum.
        d.drone_bay_init();
        for (int i = 0; i < 3; ++i) {
            // Any item other than the empty one will do. The count is stored for the empty slot as
            // well, and an empty_slot of -1 matches none.
            d.held_items[i] = static_cast<std::int16_t>(i == c.empty_slot ? EMPTY_ITEM : 40 + i);
            d.held_counts[i] = static_cast<std::int16_t>(c.counts[i]);
        }
        EXPECT_STREQ(d.drone_fill_text(), c.text) << c.counts[0] << " " << c.counts[1];
    }
}

TEST_F(CraftRecords, WeaponAndEngineConditionsOfTheFleetCraft)
{
    for (int k = 0; k < CRAFT_RECORD_COUNT; ++k) {
        gamer->fighters[k].fighter_bay_init(k);
        gamer->shuttles[k].shuttle_bay_init(k);
        gamer->other_craft[k].oc_bay_init(k);
    }
    for (int n = 0; n < CAPITAL_SYSTEM_COUNT; ++n) gamer->systems[n].init(n, n);
    // Each system gets a condition of its own, so a result also tells which system it was read
    // from.
    gamer->systems[24].condition = 61;
    gamer->systems[52].condition = 62;
    gamer->fighters[2].systems[11].condition = 31;
    gamer->fighters[2].systems[7].condition = 32;
    gamer->shuttles[0].systems[4].condition = 42;
    gamer->shuttles[0].systems[8].condition = 5; // a shuttle's system 8 is no gun
    gamer->other_craft[15].systems[8].condition = 51;
    gamer->other_craft[15].systems[6].condition = 52;
    struct Case {
        int slot, weapons, engines;
    };
    // Fleet slot 0 is the ship itself, fighters start at 1, shuttles at 17 and other craft at 33.
    // So slot 3 is fighters[2] and slot 48 is other_craft[15]. Slot 1 is an undamaged fighter, and
    // slot 60 belongs to no craft and gives 0.
    const Case cases[] = {{0, 61, 62}, {3, 31, 32}, {17, 0, 42}, {48, 51, 52}, {1, 100, 100}, {60, 0, 0}};
    ShipRecord record;
    for (const Case& c : cases) {
        record.fleet_slot = static_cast<std::int16_t>(c.slot);
        EXPECT_EQ(craft_weapons_condition(&record), c.weapons) << c.slot;
        EXPECT_EQ(craft_engines_condition(&record), c.engines) << c.slot;
    }
    // Without a commander record nothing is known of damage.
    Gamer* kept = gamer;
    // The pointer is only set aside and has to be put back before TearDown. The checks in between
    // are EXPECTs, which carry on after a failure; an ASSERT would return early and leave the
    // global null.
    gamer = nullptr;
    record.fleet_slot = 3;
    EXPECT_EQ(craft_weapons_condition(&record), 100);
    EXPECT_EQ(craft_engines_condition(&record), 100);
    gamer = kept;
}
