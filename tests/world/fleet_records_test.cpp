/*
 * Checks the ship records of the fleet table: the kind that each slot number gives, what
 * ship_record_reset restores and what it keeps, and how clearing a designation affects the contact
 * list. The records are shared world state supplied by WorldTest, so the tests change them in
 * place and compare the fields afterwards.
 */
#include "world_fixture.h"

#include "hud/contact_list.h"

TEST_F(WorldTest, FleetRecordsGetTheirSlotKindsAndDesignations)
{
    struct Case {
        int slot;
        int capital, fighter, shuttle, other, extra, foot, designations;
    };
    // The cases sit at the ends of each range: slot 0 is the capital ship, 1 to 16 fighters, 17 to
    // 32 shuttles, 33 to 48 other craft and 49 to 66 extra slots. Slot 66 is an extra slot and
    // also on foot. Only the capital ship has nine designations, the others have one.
    for (const Case c : {Case{0, 1, 0, 0, 0, 0, 0, 9}, Case{1, 0, 1, 0, 0, 0, 0, 1}, Case{16, 0, 1, 0, 0, 0, 0, 1},
                         Case{17, 0, 0, 1, 0, 0, 0, 1}, Case{32, 0, 0, 1, 0, 0, 0, 1}, Case{33, 0, 0, 0, 1, 0, 0, 1},
                         Case{48, 0, 0, 0, 1, 0, 0, 1}, Case{49, 0, 0, 0, 0, 1, 0, 1}, Case{65, 0, 0, 0, 0, 1, 0, 1},
                         Case{66, 0, 0, 0, 0, 1, 1, 1}}) {
        const ShipRecord& r = fleet_records[c.slot];
        EXPECT_EQ(r.fleet_slot, c.slot);
        EXPECT_EQ(r.is_capital_ship, c.capital) << c.slot;
        EXPECT_EQ(r.is_fighter, c.fighter) << c.slot;
        EXPECT_EQ(r.is_shuttle, c.shuttle) << c.slot;
        EXPECT_EQ(r.is_other_craft, c.other) << c.slot;
        EXPECT_EQ(r.is_extra_slot, c.extra) << c.slot;
        EXPECT_EQ(r.on_foot, c.foot) << c.slot;
        EXPECT_EQ(fleet_designation_count(&r), c.designations) << c.slot;
        for (int i = 0; i < c.designations; ++i) {
            EXPECT_EQ(r.designations[i].state, 0);
            // 255 stands for no weapon, since 0 would be a valid index.
            EXPECT_EQ(r.designations[i].weapon_index, 255);
            EXPECT_EQ(r.designations[i].target, nullptr);
        }
    }
}

TEST_F(WorldTest, ResetGivesAnUnusedRecordAndKeepsTheClass)
{
    ShipRecord& r = fleet(1);
    MtdState* designations = r.designations;
    DynamicObject probe;
    region_add_object(&region(0), &r, nullptr);
    r.state = SLOT_IN_FLIGHT;
    r.engines_running = 1;
    r.reactor_running = 1;
    r.state_flags = 0xff;
    r.status_byte = 0xff;
    r.crew_ids[5] = 12;
    r.probe_slots[3].probe = &probe;
    r.probe_slots[3].kind = 196;
    r.work_slots[2].demand = 77;
    r.pilot_life = 3;
    r.shield_setting = 500;
    r.view_shake[4] = 9;
    r.iod_transform.RotateZ(0x10000000);
    // The record leaves its region before the reset, so the region's object list is not left
    // holding a record that has been wiped.
    region_remove_object(&region(0), &r, 0);

    ship_record_reset(&r);
    EXPECT_EQ(r.region, nullptr);
    EXPECT_EQ(r.state, SLOT_FREE);
    EXPECT_FALSE(ship_record_active(&r));
    EXPECT_EQ(r.engines_running, 0);
    EXPECT_EQ(r.reactor_running, 0);
    // Starting from 0xff shows which bits are preserved: here the reset clears only the top bit.
    EXPECT_EQ(r.state_flags, 0x7f);
    EXPECT_EQ(r.status_byte, 0x20); // only bit 5 keeps its value
    for (std::uint8_t id : r.crew_ids) EXPECT_EQ(id, 255);
    for (const ProbeSlot& slot : r.probe_slots) {
        EXPECT_EQ(slot.probe, nullptr);
        // An empty probe slot has a null probe and the kind 9999. Both must be restored together.
        EXPECT_EQ(slot.kind, 9999);
    }
    // Each row lists demand, granted, value, scale and time base. The demand of 77 put into slot 2
    // must return to 0, while that slot alone has a value of 1000.
    const std::int32_t work[5][5] = {
        {0, 0, 0, 256, 1000}, {0, 0, 0, 256, 0}, {0, 0, 1000, 256, 200}, {0, 0, 0, 256, 0}, {0, 0, 0, 256, 0}};
    for (int i = 0; i < 5; ++i) {
        const WorkSlot& w = r.work_slots[i];
        EXPECT_EQ((std::vector<int>{w.demand, w.granted, w.value, w.scale, w.time_base}),
                  (std::vector<int>(work[i], work[i] + 5)));
    }
    EXPECT_EQ(r.pilot_life, 100);
    EXPECT_EQ(r.shield_setting, 20);
    EXPECT_EQ(r.view_shake[4], 0);
    EXPECT_EQ(r.radar_filter, 0x63FD);
    EXPECT_EQ(r.scanner_mode, 3);
    EXPECT_EQ(r.iod_setting, 10);
    EXPECT_EQ(r.pta_setting, 10);
    EXPECT_EQ(r.weapon_charge, 29999);
    EXPECT_EQ(r.energy_charge, 10000);
    EXPECT_EQ(r.last_hit_system, -1);
    // This default depends on the class, which is why the reset must keep the class flags: a
    // fighter gets 1, the shuttle in slot 17 gets 0.
    EXPECT_EQ(r.weapons_armed, 1); // a fighter
    EXPECT_EQ(r.iod_transform.rotation[0][1], 0.0f);
    EXPECT_EQ(r.iod_transform.changed, 0);
    // Kept: the class, the designations and the slot number.
    EXPECT_EQ(r.is_fighter, 1);
    // The same pointer must remain, because the designations live outside the record and wiping it
    // would lose them.
    EXPECT_EQ(r.designations, designations);
    EXPECT_EQ(r.fleet_slot, 1);
    ship_record_reset(&fleet_records[17]);
    EXPECT_EQ(fleet_records[17].weapons_armed, 0); // a shuttle
}

TEST_F(WorldTest, ClearingADesignationMarksTheContactListStale)
{
    MtdState& d = fleet_records[0].designations[4];
    DynamicObject target;
    d.state = 2;
    d.weapon_index = 3;
    d.target = &target;
    contact_count = 12;
    d.Clear();
    EXPECT_EQ(d.state, 0);
    EXPECT_EQ(d.weapon_index, 255);
    EXPECT_EQ(d.target, nullptr);
    // The count becomes -1 rather than 0, so a stale list can be told from an empty one.
    EXPECT_EQ(contact_count, -1);
}
