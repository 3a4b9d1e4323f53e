// The cargo buffer and the holds of every holder, the cargo craft's loading and delivery.
#include "flight/cargo_transfer.h"

#include "crew/commander_fixture.h"
#include "data/connect.h"
#include "data/item_defs.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "support/call_log.h"
#include "support/said_messages.h"
#include "world/fleet_records.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace {

// A carrier whose shuttles hold 2 units and whose other craft hold 3.
const char cargo_classes[] = R"(
CLASS {
  ASSET { CARRIER, cargo carrier, Hauler, HAULER.3D, 1 }
  CRAFTS { shuttle, transport, S.3D, 0, 2 }
  CRAFTS { gv, rover, G.3D, 0, 1 }
}
CLASS {
  ASSET { SHUTTLE, transport, Bus, S.3D, 0 }
  CARGOBAY { 1, 2 }
}
CLASS {
  ASSET { gv, rover, Rover, G.3D, 0 }
  CARGOBAY { 1, 3 }
}
)";

// Every kind takes one unit of hold space, except kind 11 (two).
std::string item_lines()
{
    std::string body;
    for (int kind = 0; kind < ITEM_KIND_COUNT; ++kind) {
        char line[96];
        // Left-justified fixed widths keep each field in its column even where the text is empty,
        // as the "%-13s" shows. A line comes to about 85 characters, which fits the 96 of the
        // buffer.
        std::snprintf(line, sizeof line, "   %-20s%-7d%-6d%-6s%-13s%-5d1CARGO         0     100\n", "GOODS", 1, 0,
                      "CM", "", kind == 11 ? 2 : 1);
        body += line;
    }
    return body;
}

// Picks the log entries by function name and keeps their texts in call order. Nothing is removed
// from the log, so a test that needs a fresh count must clear it first.
std::vector<std::string> calls(const char* name)
{
    std::vector<std::string> out;
    for (const LoggedCall& c : logged_calls())
        if (c.name == name) out.push_back(c.text);
    return out;
}

int count_calls(const char* name)
{
    return static_cast<int>(calls(name).size());
}

// Fixture that sets up the class table, the item table and a built ship, then hands out bare
// objects in the shapes that hold cargo. What an object does with goods is steered here by its
// definition's kind and its fleet slot, which are nearly all that the tests fill in.
class Cargo : public CommanderTest {
  protected:
    void SetUp() override
    {
        CommanderTest::SetUp();
        asset_list.Free();
        asset_list.Parse(cargo_classes);
        items_parse(item_lines());
        build_ship("HAULER.3D");
        for (int k = 0; k < CRAFT_RECORD_COUNT; ++k) {
            // The craft records live in the game state, not in the objects, so their holds are
            // readied here by record index. Fleet slots 17 to 32 map to shuttles by slot - 17, and
            // slots from 33 map to the other craft by slot - 33.
            gamer->shuttles[k].shuttle_bay_init(k);
            gamer->other_craft[k].oc_bay_init(k);
            gamer->drones[k].drone_bay_init();
        }
        gamer->has_carrier = 1;
        for (std::int16_t& free : gamer->pod_capacity) free = 1000;
        pod_def.kind = 4;
        crate_def.kind = 12;
        person_def.kind = 5;
        drone_def.kind = 18;
        clear_cargo_buffer();
        // Logging starts with an empty log as the last step, so calls made while setting up are
        // not counted by a test.
        call_logging = true;
        logged_calls().clear();
    }
    void TearDown() override
    {
        // Fleet records are global and outlive the test, so each slot that was handed out goes
        // back to a default record.
        for (int slot : used_slots) fleet_records[slot] = ShipRecord();
        for (DynamicObject& o : objects) {
            // Both arrays belong to the object and are array allocations. Deleting null is
            // harmless, so holders that never got an array need no check.
            delete[] o.cargo_packed;
            delete[] o.cargo_unpacked;
        }
        call_logging = false;
        logged_calls().clear();
        // May still point at a fleet record that was just reset, so it must not reach the next
        // test.
        player_object = nullptr;
        clear_cargo_buffer();
        items_free();
        CommanderTest::TearDown();
    }

    // With a fleet slot the object is the global record itself, noted for the reset in TearDown;
    // without one it is a new element of the deque. An existing record keeps its other fields,
    // since nothing but the five below is written.
    DynamicObject* Make(const ObjectDefinition& definition, int fleet_slot = -1)
    {
        DynamicObject* o;
        if (fleet_slot >= 0) {
            o = &fleet_records[fleet_slot];
            used_slots.push_back(fleet_slot);
        } else {
            o = &objects.emplace_back();
        }
        o->flags = OBJECT_WORLD | OBJECT_DYNAMIC;
        o->region = &region;
        o->definition = const_cast<ObjectDefinition*>(&definition);
        o->fleet_slot = static_cast<std::int16_t>(fleet_slot);
        return o;
    }
    // An object whose pairs are the given (kind, count) list.
    DynamicObject* WithPairs(const ObjectDefinition& definition, std::vector<CargoPair> pairs)
    {
        DynamicObject* o = Make(definition);
        o->cargo_pairs = static_cast<int>(pairs.size());
        // An empty list gives a zero-length array with a count of 0, which is valid and is still
        // released by TearDown.
        o->cargo_packed = new CargoPair[pairs.size()];
        for (std::size_t i = 0; i < pairs.size(); ++i) o->cargo_packed[i] = pairs[i];
        return o;
    }
    static std::vector<std::pair<int, int>> Pairs(const DynamicObject* o)
    {
        // The loop is bounded by the pair count, so a holder with no pairs and a null array gives
        // an empty list.
        std::vector<std::pair<int, int>> out;
        for (int i = 0; i < o->cargo_pairs; ++i) out.emplace_back(o->cargo_packed[i].commodity, o->cargo_packed[i].count);
        return out;
    }

    Region region;
    ObjectDefinition pod_def, crate_def, person_def, drone_def, craft_def;
    // A deque does not move its elements when it grows at the end, so the pointers that Make
    // returned earlier stay valid.
    std::deque<DynamicObject> objects;
    std::vector<int> used_slots;
};

// Both ends of a range are included. An end past the last kind still clears up to the last kind
// (450..900 clears 450 and 461), while a reversed range or a negative start clears nothing.
TEST(CargoBuffer, RangeClearsOnlyAnOrderedRangeWithinTheBuffer)
{
    struct Case {
        int from, to;
        std::vector<int> cleared; // of the probed kinds 0, 10, 449, 450, 461
    };
    const int probes[] = {0, 10, 449, 450, 461};
    const Case cases[] = {
        {450, 900, {450, 461}}, {10, 5, {}}, {-1, 5, {}}, {0, 10, {0, 10}}, {461, 461, {461}},
    };
    for (const Case& c : cases) {
        // The probes are refilled for each case, so a zero found afterwards comes from this call
        // alone.
        for (int k : probes) cargo_transfer_buffer[k] = 7;
        clear_cargo_buffer_range(c.from, c.to);
        std::vector<int> cleared;
        for (int k : probes)
            if (cargo_transfer_buffer[k] == 0) cleared.push_back(k);
        EXPECT_EQ(cleared, c.cleared) << c.from << ".." << c.to;
    }
    clear_cargo_buffer();
}

TEST_F(Cargo, PackingKeepsKindOrderAndUnpackingLetsTheLaterPairWin)
{
    DynamicObject* npc = Make(person_def);
    cargo_unpack_hold(npc); // no pairs: 462 zero counts
    ASSERT_NE(npc->cargo_unpacked, nullptr);
    cargo_pack_hold(npc);
    EXPECT_EQ(npc->cargo_pairs, 0);
    EXPECT_EQ(npc->cargo_packed, nullptr);

    // Packing left the unpacked array in place, so counts can be written straight into it. Kind 7
    // is set before kind 3 to show that the pairs follow the kind and not the order of writing,
    // and -3 shows that a negative count is kept.
    npc->cargo_unpacked[7] = 70;
    npc->cargo_unpacked[3] = -3;
    cargo_pack_hold(npc);
    EXPECT_EQ(Pairs(npc), (std::vector<std::pair<int, int>>{{3, -3}, {7, 70}}));

    // Unpacking assigns instead of adding: 2 and then 9 for the same kind give 9, not 11.
    DynamicObject* twice = WithPairs(person_def, {{5, 2}, {5, 9}});
    cargo_unpack_hold(twice);
    EXPECT_EQ(twice->cargo_unpacked[5], 9);

    // A hold of more kinds than a byte counts round-trips whole.
    DynamicObject* big = Make(person_def);
    cargo_unpack_hold(big);
    // 300 kinds exceed the 255 a byte can count, and each count differs from its neighbours, so a
    // shifted or shortened hold would show.
    for (int k = 0; k < 300; ++k) big->cargo_unpacked[k] = static_cast<std::int16_t>(k + 1);
    cargo_pack_hold(big);
    EXPECT_EQ(big->cargo_pairs, 300);
    cargo_unpack_hold(big);
    for (int k = 0; k < COMMODITY_COUNT; ++k) ASSERT_EQ(big->cargo_unpacked[k], k < 300 ? k + 1 : 0) << k;
}

TEST_F(Cargo, EachHolderTakesTheBufferInItsOwnForm)
{
    cargo_transfer_buffer[2] = 4;
    cargo_transfer_buffer[40] = 1;

    // The old pair (9, 9) must be gone afterwards: taking the buffer replaces the contents and
    // does not merge them.
    DynamicObject* crate = WithPairs(crate_def, {{9, 9}});
    cargo_from_buffer(crate);
    EXPECT_EQ(Pairs(crate), (std::vector<std::pair<int, int>>{{2, 4}, {40, 1}}));

    // Slot 18 is shuttle record 1 (18 - 17). The goods go to that record's hold, and the object's
    // own pairs stay empty.
    DynamicObject* shuttle = Make(craft_def, 18);
    cargo_from_buffer(shuttle);
    EXPECT_EQ(gamer->shuttles[1].cargo[2], 4);
    EXPECT_EQ(gamer->shuttles[1].cargo[40], 1);
    EXPECT_EQ(shuttle->cargo_pairs, 0);

    DynamicObject* rover = Make(craft_def, 33);
    cargo_from_buffer(rover);
    EXPECT_EQ(gamer->other_craft[0].cargo[2], 4);

    // An NPC person that never had unpacked counts gets them, and pairs that agree with them.
    DynamicObject* npc = Make(person_def);
    cargo_from_buffer(npc);
    ASSERT_NE(npc->cargo_unpacked, nullptr);
    EXPECT_EQ(npc->cargo_unpacked[2], 4);
    EXPECT_EQ(npc->cargo_unpacked[40], 1);
    EXPECT_EQ(Pairs(npc), (std::vector<std::pair<int, int>>{{2, 4}, {40, 1}}));

    // Reading them back gives the buffer again.
    for (DynamicObject* holder : {crate, shuttle, rover, npc}) {
        // Reading a holder adds to the buffer, so without this clearing the counts of the holders
        // would pile up.
        clear_cargo_buffer();
        cargo_to_buffer(holder);
        EXPECT_EQ(cargo_transfer_buffer[2], 4);
        EXPECT_EQ(cargo_transfer_buffer[40], 1);
    }

    // An empty buffer leaves the pairs holder with no array.
    clear_cargo_buffer();
    cargo_from_buffer(crate);
    EXPECT_EQ(crate->cargo_pairs, 0);
    EXPECT_EQ(crate->cargo_packed, nullptr);
}

TEST_F(Cargo, GoodsTakenFromADroneLeaveItsRecord)
{
    DroneRecord& record = gamer->drones[3];
    record.held_items[0] = 12;
    record.held_counts[0] = 5;
    record.held_items[4] = 30;
    record.held_counts[4] = 2;
    DynamicObject* drone = Make(drone_def);
    // The drone has no fleet slot. Its position in the capital ship's drone slots, 3 here, ties it
    // to drone record 3.
    fleet_records[FLEET_CAPITAL_SHIP].drone_slots[3] = drone;
    used_slots.push_back(FLEET_CAPITAL_SHIP);
    DynamicObject* ship = Make(craft_def, FLEET_CAPITAL_SHIP);
    const int before = gamer->item_count(12);

    load_cargo_craft(ship, drone, 0, 0);
    EXPECT_EQ(gamer->item_count(12), before + 5);
    for (int i = 0; i < 10; ++i) {
        // An emptied slot carries the item number 9999 with a count of 0; item 0 would be a real
        // kind.
        EXPECT_EQ(record.held_items[i], 9999) << i;
        EXPECT_EQ(record.held_counts[i], 0) << i;
    }
    clear_cargo_buffer();
    cargo_to_buffer(drone);
    EXPECT_EQ(cargo_transfer_buffer[12], 0);

    // Twelve kinds: ten go to the slots in kind order, the rest to the drone's pairs.
    clear_cargo_buffer();
    // Kinds 100 to 111 get counts 1 to 12. Slots 0 to 9 take kinds 100 to 109, so slot 9 holds 10
    // units, and kinds 110 and 111 spill over with 11 and 12.
    for (int k = 0; k < 12; ++k) cargo_transfer_buffer[100 + k] = static_cast<std::int16_t>(k + 1);
    cargo_from_buffer(drone);
    EXPECT_EQ(record.held_items[0], 100);
    EXPECT_EQ(record.held_items[9], 109);
    EXPECT_EQ(record.held_counts[9], 10);
    EXPECT_EQ(Pairs(drone), (std::vector<std::pair<int, int>>{{110, 11}, {111, 12}}));
    clear_cargo_buffer();
    cargo_to_buffer(drone);
    for (int k = 0; k < 12; ++k) EXPECT_EQ(cargo_transfer_buffer[100 + k], k + 1) << k;
}

// 30000 + 30000 would be 60000, beyond a 16-bit count, so the sum stops at 32767. The negative
// side stops at -32767, not at -32768, which keeps the limits symmetric.
TEST_F(Cargo, AddingHoldersSaturatesTheBuffer)
{
    DynamicObject* a = WithPairs(crate_def, {{6, 30000}, {8, -30000}});
    DynamicObject* b = WithPairs(crate_def, {{6, 30000}, {8, -30000}});
    clear_cargo_buffer();
    cargo_to_buffer(a);
    cargo_to_buffer(b);
    EXPECT_EQ(cargo_transfer_buffer[6], 32767);
    EXPECT_EQ(cargo_transfer_buffer[8], -32767);
}

TEST_F(Cargo, ANonFleetTakerLeavesTheExcludedKindsAndEmptiesTheOther)
{
    DynamicObject* taker = WithPairs(crate_def, {{1, 1}});
    DynamicObject* other = WithPairs(crate_def, {{20, 3}, {445, 1}, {458, 6}, {461, 2}});
    other->life_state = LIFE_ACTIVE;
    // Kinds 445 to 461 are excluded, both ends included. They do not reach the taker and do not
    // stay with the other holder either, which ends with no pairs.
    load_cargo_craft(taker, other, 445, 461);
    EXPECT_EQ(Pairs(taker), (std::vector<std::pair<int, int>>{{1, 1}, {20, 3}}));
    EXPECT_EQ(other->cargo_pairs, 0);
    EXPECT_EQ(count_calls("vanish_object"), 0);

    // An inactive other is left alone.
    DynamicObject* wreck = WithPairs(crate_def, {{20, 3}});
    wreck->life_state = LIFE_DEAD;
    load_cargo_craft(taker, wreck, 0, 0);
    EXPECT_EQ(Pairs(wreck), (std::vector<std::pair<int, int>>{{20, 3}}));
}

TEST_F(Cargo, CargoCraftLoadUnitByUnitWhileSpaceLasts)
{
    struct Case {
        const char* what;
        int slot;
        std::vector<CargoPair> pairs;
        bool pod;
        std::string message;
        std::vector<std::pair<int, int>> left;
        std::vector<int> hold; // counts of kinds 5, 11 aboard
        bool sent_home, removed;
    };
    // A shuttle has room for 2 units, so 3 of kind 5 leave 1 behind and the craft reports full.
    // One piece of kind 11 fills both units. Taking everything counts as loaded even when the hold
    // is then exactly full, as with 3 units in the other craft. A used-up pair stays with count 0,
    // and a pod is removed only once nothing is left in it.
    const Case cases[] = {
        {"full", 17, {{5, 3}}, false, "SC-1: DYN_AI_FULL", {{5, 1}}, {2, 0}, true, false},
        {"full pod stays", 18, {{5, 3}}, true, "SC-2: DYN_AI_FULL", {{5, 1}}, {2, 0}, true, false},
        {"loaded", 17, {{5, 1}, {11, 0}}, false, "SC-1: DYN_AI_LOADED", {{5, 0}, {11, 0}}, {1, 0}, false, false},
        {"loaded pod", 17, {{5, 2}}, true, "SC-1: DYN_AI_LOADED", {{5, 0}}, {2, 0}, false, true},
        {"empty pod", 17, {}, true, "SC-1: DYN_AI_EMPTY", {}, {0, 0}, false, true},
        {"two-unit kind", 17, {{11, 2}}, false, "SC-1: DYN_AI_FULL", {{11, 1}}, {0, 1}, true, false},
        {"other craft", 33, {{5, 3}}, false, "OV-1: DYN_AI_LOADED", {{5, 0}}, {3, 0}, false, false},
    };
    SaidMessages said;
    // A manned craft in flight with a base to go home to.
    craft_def.kind = 21;
    DynamicObject* base = Make(crate_def);
    base->life_state = LIFE_ACTIVE;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        logged_calls().clear();
        said.clear();
        for (int k = 0; k < CRAFT_RECORD_COUNT; ++k) {
            // The holds belong to the game state and would carry goods from one case into the
            // next.
            gamer->shuttles[k].cargo[5] = gamer->shuttles[k].cargo[11] = 0;
            gamer->other_craft[k].cargo[5] = 0;
        }
        DynamicObject* craft = Make(craft_def, c.slot);
        craft->life_state = LIFE_ACTIVE;
        fleet_records[c.slot].slot_state = SLOT_IN_FLIGHT;
        craft->home = base;
        DynamicObject* other = WithPairs(c.pod ? pod_def : crate_def, c.pairs);
        load_cargo_craft(craft, other, 0, 0);
        EXPECT_EQ(said.lines(), std::vector<std::string>{"0 " + c.message + " - 1000 15 0"});
        EXPECT_EQ(Pairs(other), c.left);
        const std::int16_t* hold = c.slot <= 32 ? gamer->shuttles[c.slot - 17].cargo : gamer->other_craft[c.slot - 33].cargo;
        EXPECT_EQ((std::vector<int>{hold[5], hold[11]}), c.hold);
        EXPECT_EQ(craft->dock_target, c.sent_home ? base : nullptr);
        EXPECT_EQ(count_calls("vanish_object"), c.removed ? 1 : 0);
        // Most cases reuse slot 17, and a dock target set by a full craft would otherwise still be
        // there when the next case expects none.
        fleet_records[c.slot] = ShipRecord();
    }

    // The player's own craft is not sent home when it fills up.
    logged_calls().clear();
    said.clear();
    DynamicObject* own = Make(craft_def, 17);
    fleet_records[17].slot_state = SLOT_IN_FLIGHT;
    own->home = base;
    // Set before loading, because the full report is the same as for any shuttle and only the
    // order to dock depends on whose craft it is.
    player_object = &fleet_records[17];
    load_cargo_craft(own, WithPairs(crate_def, {{5, 3}}), 0, 0);
    EXPECT_EQ(said.lines(), std::vector<std::string>{"0 SC-1: DYN_AI_FULL - 1000 15 0"});
    EXPECT_EQ(own->dock_target, nullptr);
}

TEST_F(Cargo, DeliveringKeepsTheHoldWhenNoPodIsMade)
{
    DynamicObject* shuttle = Make(craft_def, 17);
    deliver_cargo(shuttle); // an empty hold makes no pod
    EXPECT_EQ(region.objects, nullptr);

    // Without a pod definition nothing can carry the goods: they stay aboard.
    gamer->shuttles[0].cargo[5] = 2;
    // A second, high kind checks that the hold is kept as a whole and not just in its first
    // entries.
    gamer->shuttles[0].cargo[300] = 7;
    deliver_cargo(shuttle);
    EXPECT_EQ(region.objects, nullptr);
    EXPECT_EQ(gamer->shuttles[0].cargo[5], 2);
    EXPECT_EQ(gamer->shuttles[0].cargo[300], 7);
}

} // namespace
