#include "dynamics/combat_fixture.h"

#include "crew/craft_weapons.h"
#include "crew/object_info.h"
#include "data/anomalies.h"
#include "support/said_messages.h"
#include "world/probes.h"

#include <filesystem>

namespace {

// The capital ship in region 0 with two pod exits, a probe definition the probe items launch, and the
// commander's ten pods.
class Probes : public CombatTest {
  protected:
    void SetUp() override
    {
        CombatTest::SetUp();
        carrier = add_definition(3, 0, 0, "CARRIER.3D");
        object_definitions.table[static_cast<size_t>(carrier)].pod_count = 2;
        object_definitions.table[static_cast<size_t>(carrier)].pod_points = {{Vector3d(0, 8, 0), Vector3d(0, 9, 0)},
                                                                             {Vector3d(0, -8, 0), Vector3d(0, -9, 0)}};
        probe = add_definition(12, 0, 0, "PROBE.3D");
        ship = &fleet_craft(FLEET_CAPITAL_SHIP, carrier, "Ship");
        ship->reactor_running = 1;
        seat_bridge_officers();
        for (int i = 0; i < 10; ++i) {
            gamer->probe_item[i] = EMPTY_ITEM;
            gamer->probe_state[i] = 9;
        }
    }

    // A probe object out in a slot.
    DynamicObject* probe_out(int slot, int kind, int state, int region_index)
    {
        DynamicObject* p = spawn(probe, "Probe", region_index);
        ProbeSlot& s = ship->probe_slots[slot];
        s.probe = p;
        s.kind = kind;
        s.state = state;
        s.busy = 0;
        return p;
    }

    int carrier = 0;
    int probe = 0;
    ShipRecord* ship = nullptr;
    SaidMessages said;
};

TEST_F(Probes, LaunchFillsTheSlotAndMarksThePodDeployed)
{
    gamer->probe_item[3] = 196;
    gamer->probe_state[3] = 6;
    game_clock_minutes = 777;
    std::filesystem::create_directories("save"); // the game directory's captain's log
    record_calls();
    DynamicObject* p = launch_probe(3);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->definition_index, probe);
    EXPECT_EQ(p->region, &region(0));
    EXPECT_EQ(p->mission, MISSION_PATROL);
    EXPECT_EQ(p->target, nullptr);
    const ProbeSlot& s = ship->probe_slots[3];
    EXPECT_EQ(s.probe, p);
    EXPECT_EQ(s.number, 3);
    EXPECT_EQ(s.state, 2);
    EXPECT_EQ(s.launched_at, 777);
    EXPECT_EQ(gamer->probe_state[3], 10);
    // The navigator says so; with nobody at the controls of the capital ship it goes to the captain's log.
    EXPECT_TRUE(said.all().empty());
    EXPECT_EQ(captains_log_entries(),
              std::vector<std::string>{std::string(station_name(4)) + ": " + message_text("JXV82JNO")});
}

TEST_F(Probes, RefusedLaunchesMakeNothing)
{
    gamer->probe_item[0] = 9998;
    gamer->probe_item[1] = 196;
    record_calls();
    // An empty pod, or pod item 9998: nothing, and nothing said.
    EXPECT_EQ(launch_probe(0), nullptr);
    EXPECT_EQ(launch_probe(2), nullptr);
    EXPECT_TRUE(said.all().empty());
    // In hyperspace: nothing.
    Anomaly tunnel;
    ship->anomaly_link = &tunnel;
    EXPECT_EQ(launch_probe(1), nullptr);
    ship->anomaly_link = nullptr;
    // The power refused (the reactor is off): the engineer's "JXV83KCM".
    player_object = ship;
    ship->reactor_running = 0;
    EXPECT_EQ(launch_probe(1), nullptr);
    ASSERT_EQ(said.all().size(), 1u);
    EXPECT_EQ(said.all()[0].speaker, 3);
    EXPECT_NE(said.all()[0].line().find(" JXV83KCM.WAV 1000 15 4"), std::string::npos);
    EXPECT_EQ(ship->probe_slots[1].probe, nullptr);
    EXPECT_EQ(region(0).object_count, 1);
}

TEST_F(Probes, CoverSumsTheReportingProbesOfTheRegion)
{
    EXPECT_EQ(probe_coverage(&region(0)), 0);
    EXPECT_EQ(region(0).probe_coverage_cache, 0) << "a sum of 0 is computed again";
    probe_out(0, 196, 3, 0);
    probe_out(1, 198, 3, 0);
    DynamicObject* busy = probe_out(2, 197, 3, 0);
    ship->probe_slots[2].busy = 1;
    probe_out(3, 197, 2, 1); // another region
    probe_out(4, 196, 1, 0); // ready, not out
    (void)busy;
    region(0).probe_coverage_cache = 0; // linking the probes cleared it
    EXPECT_EQ(probe_coverage(&region(0)), 150);
    EXPECT_EQ(region(0).probe_coverage_cache, 150);
    // Kept until an object enters or leaves the region.
    ship->probe_slots[0].busy = 1;
    EXPECT_EQ(probe_coverage(&region(0)), 150);
    spawn(carrier, "Visitor");
    EXPECT_EQ(probe_coverage(&region(0)), 50);
    // The ship's record not in use: no cover.
    ship->state = SLOT_FREE;
    region(0).probe_coverage_cache = 0;
    EXPECT_EQ(probe_coverage(&region(0)), 0);
}

TEST_F(Probes, ReportsAreShownOnceWhereAProbeWatches)
{
    probe_out(0, 196, 3, 1);
    probe_out(1, 198, 2, 1);
    record_calls();
    std::snprintf(probe_report_text, sizeof probe_report_text, "%s", "Raider destroyed");
    probe_report_in_region(1, &region(0));
    EXPECT_TRUE(said.all().empty());
    probe_report_in_region(1, &region(1));
    EXPECT_EQ(said.lines(), std::vector<std::string>{"0 Raider destroyed - 500 15 0"});
}

TEST_F(Probes, SyncBringsTheSlotsInLineWithThePods)
{
    player_object = ship;
    // Pod 0 deployed with its probe out: kept. Pod 1 loaded, an earlier probe in its slot: killed, ready.
    // Pod 2 emptied while its probe is out: killed, empty. Pod 3 loaded, no probe: ready.
    gamer->probe_item[0] = 196;
    gamer->probe_state[0] = 10;
    DynamicObject* deployed = probe_out(0, 196, 3, 0);
    gamer->probe_item[1] = 197;
    gamer->probe_state[1] = 6;
    DynamicObject* earlier = probe_out(1, 197, 3, 0);
    gamer->probe_item[2] = EMPTY_ITEM;
    DynamicObject* orphan = probe_out(2, 198, 3, 0);
    gamer->probe_item[3] = 198;
    gamer->probe_state[3] = 6;
    record_calls();
    probes_sync();

    EXPECT_EQ(ship->probe_slots[0].probe, deployed);
    EXPECT_EQ(ship->probe_slots[0].state, 3);
    EXPECT_EQ(calls("kill_object"), (std::vector<std::string>{"kill_object Probe - 0 Probe Detachment",
                                                              "kill_object Probe - 0 Probe Detachment"}));
    EXPECT_NE(earlier->life_state, LIFE_ACTIVE);
    EXPECT_NE(orphan->life_state, LIFE_ACTIVE);
    EXPECT_EQ(deployed->life_state, LIFE_ACTIVE);
    for (int i = 1; i < 10; ++i) {
        const ProbeSlot& s = ship->probe_slots[i];
        EXPECT_EQ(s.probe, nullptr) << i;
        EXPECT_EQ(s.number, i);
        EXPECT_EQ(s.kind, gamer->probe_item[i]) << i;
        EXPECT_EQ(s.state, gamer->probe_item[i] == EMPTY_ITEM ? 0 : 1) << i;
    }
}

TEST_F(Probes, RatingsByKind)
{
    ProbeSlot slot;
    const std::pair<int, int> cases[] = {{196, 8}, {197, 6}, {198, 4}, {9999, 0}, {12, 0}};
    for (const auto& [kind, rating] : cases) {
        slot.kind = kind;
        EXPECT_EQ(probe_kind_rating(&slot), rating) << kind;
    }
}

} // namespace
