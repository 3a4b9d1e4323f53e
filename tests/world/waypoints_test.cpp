// The fleet's order lists: editing, stepping, the action cycles, the lists that steer objects, the
// points to steer to, detaching a target, and indexes that come back out of range.
#include "support/test_planet.h"
#include "world_fixture.h"

#include "crew/gamer.h"
#include "data/asset_classes.h"
#include "data/language_texts.h"
#include "support/call_log.h"
#include "world/waypoints.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

class Waypoints : public WorldTest {
  protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        saved_table_.assign(std::begin(waypoint_table), std::end(waypoint_table));
        std::memcpy(saved_map_, crew_waypoint_map, sizeof saved_map_);
        waypoints_init();
        waypoint_cycles_build();
    }
    void TearDown() override
    {
        std::copy(saved_table_.begin(), saved_table_.end(), std::begin(waypoint_table));
        std::memcpy(crew_waypoint_map, saved_map_, sizeof saved_map_);
        waypoint_cycles_build();
        WorldTest::TearDown();
    }

    // A list of the given actions, each a position waypoint at (100 i, 0); current and reached as given.
    static void fill(int list, const std::vector<int>& actions, int current = -1, int reached = -1)
    {
        waypoint_list_reset(list);
        WaypointList& l = waypoint_table[list];
        for (std::size_t i = 0; i < actions.size(); ++i) {
            l.actions[i] = static_cast<std::uint8_t>(actions[i]);
            l.kinds[i] = WAYPOINT_POSITION;
            l.positions[i] = Vector3d(100.0 * static_cast<double>(i), 0.0, 0.0);
        }
        l.current = static_cast<std::int8_t>(current);
        l.reached = static_cast<std::int8_t>(reached);
    }
    static std::vector<int> actions(int list)
    {
        std::vector<int> out;
        for (std::uint8_t a : waypoint_table[list].actions) out.push_back(a);
        return out;
    }
    static std::vector<int> cycle(int slot)
    {
        std::vector<int> out;
        for (const std::uint8_t* c = waypoint_action_cycle(slot); *c; ++c) out.push_back(*c);
        return out;
    }

  private:
    std::vector<WaypointList> saved_table_;
    std::int8_t saved_map_[CREW_WAYPOINT_MAP_SIZE] = {};
};

TEST_F(Waypoints, InsertAfterTheCurrentWaypoint)
{
    // After waypoint 0 of three: the others move up, the new one proceeds, reached past it drops to c.
    fill(3, {203, 204, 205}, 0, 2);
    waypoint_table[3].kinds[2] = WAYPOINT_TARGET;
    WorldObject target;
    waypoint_table[3].targets[2] = &target;
    EXPECT_EQ(waypoint_insert(3), 1);
    EXPECT_EQ(actions(3), (std::vector<int>{203, 201, 204, 205, 200, 200, 200, 200}));
    EXPECT_EQ(waypoint_table[3].kinds[1], WAYPOINT_NONE);
    EXPECT_EQ(waypoint_table[3].positions[2].x, 100.0);
    EXPECT_EQ(waypoint_table[3].targets[3], &target);
    EXPECT_EQ(waypoint_current(3), 1);
    EXPECT_EQ(waypoint_table[3].reached, 0);

    // Without a current waypoint the first entry becomes the new one.
    fill(4, {});
    EXPECT_EQ(waypoint_insert(4), 0);
    EXPECT_EQ(waypoint_count(4), 1);
    EXPECT_EQ(waypoint_current_action(4), WAYPOINT_PROCEED);

    // Full (entry 7 in use) or current at 7: refused.
    fill(5, {201, 201, 201, 201, 201, 201, 201, 201}, 2);
    EXPECT_EQ(waypoint_insert(5), -1);
    fill(5, {201}, 7);
    EXPECT_EQ(waypoint_insert(5), -1);
    EXPECT_EQ(waypoint_insert(-1), -1);
    EXPECT_EQ(waypoint_insert(67), -1);
}

TEST_F(Waypoints, DeleteKeepsTheRestInOrder)
{
    fill(3, {203, 204, 205}, 0, 1);
    waypoint_delete(3);
    EXPECT_EQ(actions(3), (std::vector<int>{204, 205, 200, 200, 200, 200, 200, 200}));
    EXPECT_EQ(waypoint_table[3].positions[0].x, 100.0);
    EXPECT_EQ(waypoint_table[3].positions[1].x, 200.0);
    EXPECT_EQ(waypoint_table[3].kinds[7], WAYPOINT_NONE);
    EXPECT_EQ(waypoint_current(3), 0);
    EXPECT_EQ(waypoint_table[3].reached, -1); // current 0 below reached 1: reached = current - 1

    // Deleting the last one moves current back to the one before.
    fill(3, {203, 204}, 1);
    waypoint_delete(3);
    EXPECT_EQ(waypoint_current(3), 0);
    EXPECT_EQ(waypoint_count(3), 1);

    // Without a current waypoint, or on an empty one, nothing changes (no entry before the list is read).
    fill(3, {203, 204}, -1);
    waypoint_delete(3);
    fill(4, {203}, 3);
    waypoint_delete(4);
    EXPECT_EQ(actions(3), (std::vector<int>{203, 204, 200, 200, 200, 200, 200, 200}));
    EXPECT_EQ(waypoint_current(4), 3);
}

TEST_F(Waypoints, StepWrapsBothWays)
{
    struct Case {
        std::vector<int> list;
        int current;
        bool forward;
        int want;
    };
    const Case cases[] = {
        {{201, 202, 203}, 2, true, 0},                          // past the last used one
        {{201, 202, 203}, 0, false, 2},                         // back from 0 to the last used one
        {{201, 202, 203}, 1, true, 2},                          //
        {{201, 201, 201, 201, 201, 201, 201, 201}, 7, true, 0}, // from entry 7
        {{201, 202}, -1, true, 0},                              // no current: only current = 0
        {{201, 202}, -1, false, 0},                             //
        {{}, 0, false, -1},                                     // back on an empty list
    };
    for (const Case& c : cases) {
        fill(6, c.list, c.current);
        waypoint_step(6, c.forward);
        EXPECT_EQ(waypoint_current(6), c.want) << c.current << (c.forward ? " forward" : " back");
    }

    // Leaving the WAIT waypoint that follows the reached one ends the wait.
    fill(6, {201, 202, 203}, 1, 0);
    waypoint_table[6].wait_until = 500;
    waypoint_step(6, true);
    EXPECT_EQ(waypoint_table[6].wait_until, 0);
}

TEST_F(Waypoints, ActionCycles)
{
    // A fighter's cycle wraps both ways; empty becomes PROCEED; a code outside the cycle stays.
    fill(2, {245}, 0);
    waypoint_cycle_action(2, true);
    EXPECT_EQ(waypoint_current_action(2), 201);
    waypoint_cycle_action(2, false);
    EXPECT_EQ(waypoint_current_action(2), 245);
    waypoint_table[2].actions[0] = WAYPOINT_EMPTY;
    waypoint_cycle_action(2, false);
    EXPECT_EQ(waypoint_current_action(2), 201);
    waypoint_table[2].actions[0] = 231; // mine laying: not a fighter's
    waypoint_cycle_action(2, true);
    EXPECT_EQ(waypoint_current_action(2), 231);

    EXPECT_EQ(cycle(0), (std::vector<int>{201, 204, 203, 210, 207, 209, 234, 231, 236, 211, 233, 202, 237, 245}));
    EXPECT_EQ(cycle(40), (std::vector<int>{201, 230, 204, 203, 210, 207, 208, 209, 212, 235, 213, 217, 211, 202, 237}));
    EXPECT_EQ(cycle(64), (std::vector<int>{201, 204, 203, 210, 207, 208, 209, 211, 202, 237}));
    EXPECT_TRUE(cycle(65).empty());
    EXPECT_TRUE(cycle(66).empty());
    EXPECT_TRUE(cycle(-1).empty());
    // Without a ship class the shuttles carry nothing to deliver or collect.
    EXPECT_EQ(cycle(17), (std::vector<int>{201, 209, 233, 212, 235, 216, 213, 217, 211, 202, 237, 245}));
}

TEST_F(Waypoints, ShuttleCycleByTheCarriedCraft)
{
    // A ship class with two other craft and five shuttles: the collect codes of each, in their places.
    AssetClass ship;
    ship.model = "WPTEST.3D";
    AssetClass craft;
    ship.oc_list = {&craft, &craft};
    ship.sc_list = {&craft, &craft, &craft, &craft, &craft};
    Gamer* saved = gamer;
    Gamer commander;
    commander.asset_cache = &ship;
    gamer = &commander;
    waypoint_cycles_build();
    gamer = saved;
    commander.asset_cache = nullptr;
    EXPECT_EQ(cycle(20), (std::vector<int>{201, 209, 233, 215, 222, 223, 214, 218, 219, 220, 221, 176, 212, 235, 216,
                                           213, 217, 211, 202, 237, 245}));
}

TEST_F(Waypoints, NamesAndTargets)
{
    fill(1, {201, 206, 230, 100});
    EXPECT_STREQ(waypoint_action_name(1, 0), message_text("INFO_WS_PROCEED"));
    EXPECT_STREQ(waypoint_action_name(1, 1), "UNASSIGNED");
    EXPECT_STREQ(waypoint_action_name(1, 2), message_text("INFO_WT_EXTRACT"));
    EXPECT_STREQ(waypoint_action_name(1, 3), "UNASSIGNED");
    EXPECT_STREQ(waypoint_current_name(1), "");
    waypoint_set_current(1, 2);
    EXPECT_STREQ(waypoint_current_name(1), message_text("INFO_WT_EXTRACT"));

    int targets = 0;
    for (int code = 0; code < 256; ++code) targets += waypoint_action_targets(code);
    EXPECT_EQ(targets, 11);
    EXPECT_EQ(waypoint_action_targets(243), 1);
    EXPECT_EQ(waypoint_action_targets(201), 0);

    // A position at the standard height, then a target whose region and radius count.
    waypoint_set_current(1, 0);
    waypoint_set_position(&region(1), 1, 300.0, -40.0);
    EXPECT_EQ(waypoint_table[1].positions[0].z, 1524.0000188350677);
    EXPECT_EQ(waypoint_region(1, 0), &region(1));
    EXPECT_EQ(waypoint_radius(1, 0), 100.0f);
    WorldObject station;
    station.region = &region(0);
    station.radius = 250.0f;
    station.position = Vector3d(7, 8, 9);
    waypoint_set_current(1, 1);
    waypoint_set_target(&region(1), 1, &station);
    EXPECT_EQ(waypoint_target(1, 1), &station);
    EXPECT_EQ(waypoint_region(1, 1), &region(0));
    EXPECT_EQ(waypoint_radius(1, 1), 250.0f);
    EXPECT_EQ(waypoint_target(1, 0), nullptr);

    // The points to steer to: the object's own altitude for a position; the target's point.
    DynamicObject craft;
    craft.region = &region(0);
    craft.position = Vector3d(0, 0, 55);
    EXPECT_EQ(waypoint_position(1, &craft, 0).x, 300.0);
    EXPECT_EQ(waypoint_position(1, &craft, 0).z, 55.0);
    EXPECT_EQ(waypoint_position(1, &craft, 1).z, 9.0);
    EXPECT_EQ(waypoint_position(1, &craft, 2).x, 200.0);
    waypoint_table[1].kinds[3] = WAYPOINT_NONE;
    EXPECT_EQ(waypoint_position(1, &craft, 3).x, 0.0);
    EXPECT_EQ(waypoint_position(1, &craft, 3).z, 55.0);

    // Detached, the target becomes a position where it was last.
    waypoints_detach_object(&station);
    EXPECT_EQ(waypoint_table[1].kinds[1], WAYPOINT_POSITION);
    EXPECT_EQ(waypoint_table[1].positions[1].y, 8.0);
    EXPECT_EQ(waypoint_target(1, 1), nullptr);

    // No list: the queries answer their neutral values.
    EXPECT_EQ(waypoint_count(-1), 0);
    EXPECT_EQ(waypoint_current(70), -1);
    EXPECT_EQ(waypoint_current_action(-2), 0);
    EXPECT_STREQ(waypoint_action_name(-1, 0), "");
    EXPECT_EQ(waypoint_region(1, 8), nullptr);
}

TEST_F(Waypoints, TerrainHeightOnAPlanetSurface)
{
    // The ground under a target waypoint is added once the terrain answers; the flag keeps it from being
    // asked again. A position waypoint keeps the object's altitude.
    fill(2, {201, 203});
    waypoint_table[2].kinds[1] = WAYPOINT_TARGET;
    WorldObject tower;
    tower.position = Vector3d(10, 20, 30);
    waypoint_table[2].targets[1] = &tower;
    DynamicObject walker;
    walker.region = &region(2); // the planet surface
    walker.position = Vector3d(0, 0, 5);
    EXPECT_EQ(waypoint_position(2, &walker, 1).z, 30.0); // no terrain yet
    EXPECT_EQ(waypoint_table[2].flags[1], 0);
    LaidGround ground(-7.0);
    EXPECT_EQ(waypoint_position(2, &walker, 0).z, 5.0); // negative ground counts as 0; flagged
    EXPECT_EQ(waypoint_table[2].flags[0], 1);
    ground.Flat(12.0);
    EXPECT_EQ(waypoint_position(2, &walker, 1).z, 42.0);
    EXPECT_EQ(waypoint_position(2, &walker, 1).z, 30.0); // asked once
}

TEST_F(Waypoints, ListsOfObjectsAndStoredIndexes)
{
    const int person = add_definition(5, 0, 0, "PERSON.3D");
    // A fleet craft's own list once its first waypoint has a kind.
    ShipRecord& fighter = fleet(4);
    fighter.fleet_slot = 4;
    EXPECT_EQ(waypoint_list_of_object(&fighter), nullptr);
    fill(4, {201});
    EXPECT_EQ(waypoint_list_of_object(&fighter), &waypoint_table[4]);

    // A person of the crew follows the list of its map entry; a craft that is not of the fleet has none.
    DynamicObject* marine = new_object(person);
    marine->crew_index = 12;
    EXPECT_EQ(waypoint_list_of_object(marine), nullptr);
    crew_waypoint_map[12] = 50;
    EXPECT_EQ(waypoint_list_of_object(marine), &waypoint_table[50]);
    struct Bad {
        int entry;
        int crew_index;
    };
    // Entries and crew indexes out of range name no list.
    for (const Bad b : {Bad{90, 12}, Bad{-5, 12}, Bad{50, 236 + 1}, Bad{50, -1}}) {
        crew_waypoint_map[12] = static_cast<std::int8_t>(b.entry);
        marine->crew_index = static_cast<std::int16_t>(b.crew_index);
        EXPECT_EQ(waypoint_list_of_object(marine), nullptr) << b.entry << " " << b.crew_index;
    }
    DynamicObject* stranger = new_object(person);
    stranger->crew_index = -1;
    EXPECT_EQ(waypoint_list_of_object(stranger), nullptr);
    delete marine;
    delete stranger;

    // Current and reached indexes outside -1..7 are taken as -1.
    fill(4, {201, 202}, 0);
    waypoint_table[4].current = 9;
    waypoint_table[4].reached = -3;
    EXPECT_EQ(waypoint_current(4), -1);
    EXPECT_EQ(waypoint_table[4].reached, -1);
    waypoint_table[4].current = -2;
    EXPECT_EQ(waypoint_list_of_object(&fighter), &waypoint_table[4]);
    EXPECT_EQ(waypoint_table[4].current, -1);
    waypoint_table[4].current = 12;
    waypoint_delete(4);
    EXPECT_EQ(waypoint_count(4), 2);
    EXPECT_EQ(waypoint_action_of_slot(&fighter, 1), 202);
    EXPECT_EQ(waypoint_action_of_slot(&fighter, 8), 0);
    fighter.fleet_slot = -1;
    EXPECT_EQ(waypoint_action_of_slot(&fighter, 0), 0);
    fighter.fleet_slot = 4;
}

} // namespace
