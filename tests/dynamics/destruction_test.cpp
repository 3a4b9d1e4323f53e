#include "combat_fixture.h"

#include "crew/commander_fixture.h"
#include "crew/craft_status.h"
#include "crew/crew_classes.h"
#include "data/class_database.h"
#include "dynamics/destruction.h"
#include "hud/view_state.h"
#include "commands/tacops.h"
#include "core/vector3d.h"
#include "flight/view_sequences.h"
#include "models/model_node.h"
#include "world/group.h"
#include "dynamics/object_release.h"
#include "flight/cargo_transfer.h"
#include "object_fixture.h"

#include "hud/contact_list.h"
#include "terrain/terrain_height.h"

#include <algorithm>
#include <cmath>

namespace {

class Destruction : public CombatTest {
  protected:
    void SetUp() override
    {
        CombatTest::SetUp();
        craft_kind = add_definition(22, 0, 0x20); // fighter-like: flees
        missile_kind = add_definition(0, 0, 0x4000);
        naval_kind = add_definition(17, 0);
        carrier_kind = add_definition(24, 0, 8); // flies in planet regions, so no naval ship
        person_kind = add_definition(5, 0);
        open_log();
    }

    // A model instance, so that the object breaks up instead of leaving at once.
    void give_model(DynamicObject* o)
    {
        o->group = &group_;
        o->model = new ModelNode;
    }

    int craft_kind = 0, missile_kind = 0, naval_kind = 0, carrier_kind = 0, person_kind = 0;

  private:
    Group group_;
};

AttachedNode* ride(DynamicObject* carrier, DynamicObject* rider)
{
    auto* node = new AttachedNode;
    node->object = rider;
    node->next = carrier->attached;
    carrier->attached = node;
    rider->attached_to = carrier;
    return node;
}

} // namespace

TEST_F(Destruction, AKillDestroysOnceAndReportsTheKiller)
{
    DynamicObject* victim = spawn(craft_kind, "Victim");
    DynamicObject* killer = spawn(craft_kind, "Killer");
    victim->script_id = 2100;
    killer->script_id = 2101;
    DynamicObject* watcher = spawn(craft_kind, "Watcher");
    watch_with_trigger(watcher, 26, id_bytes(2100, {0x35, 0x08})); // victim 2100 destroyed by 2101
    kill_object(victim, killer, 0, "Excessive Damage");
    kill_object(victim, killer, 0, "Excessive Damage");

    EXPECT_FALSE(victim->IsActive());
    EXPECT_EQ(script_id_flags_get(SCRIPT_FLAG_DESTROYED, 2100), SCRIPT_FLAG_DESTROYED);
    EXPECT_EQ(watcher->mission, MISSION_LEAVE) << "its trigger ran once: it flees";
    EXPECT_STREQ(probe_report_text, "MUL/MIL Victim destroyed by MUL/MIL Killer");
    EXPECT_EQ(log_lines("MUL/MIL Victim destroyed").size(), 2u);
    EXPECT_EQ(log_lines("MUL/MIL Victim destroyed by MUL/MIL Killer (Excessive Damage)").size(), 1u);
    EXPECT_EQ(log_lines("MUL/MIL Victim exploded").size(), 1u);

    // The sweep of its region removes it.
    sweep_dead_objects(&region(0), 1);
    EXPECT_EQ(region(0).objects, killer);
}

TEST_F(Destruction, AMissileBreaksUpWithoutScoreOrSignals)
{
    for (bool with_model : {true, false}) {
        SCOPED_TRACE(with_model);
        record_calls();
        DynamicObject* missile = spawn(missile_kind, "Missile");
        if (with_model) give_model(missile);
        missile->script_id = 2102;
        DynamicObject* killer = spawn(craft_kind, "Gunner");
        kill_object(missile, killer, 1, "Collision");
        EXPECT_FALSE(missile->IsActive());
        EXPECT_EQ(script_id_flags_get(SCRIPT_FLAG_DESTROYED, 2102), 0u);
        EXPECT_TRUE(calls("sound_play").empty());
        EXPECT_STREQ(probe_report_text, ""); // a round or missile is not reported
        if (with_model) {
            EXPECT_EQ(missile->model->breakup_clock, -1) << "its break-up started";
        }
    }
    EXPECT_EQ(log_lines("MUL/MIL Missile destroyed").size(), 2u);
    EXPECT_TRUE(log_lines("MUL/MIL Missile destroyed by").empty());
    EXPECT_TRUE(log_lines("MUL/MIL Missile exploded").empty());
}

TEST_F(Destruction, ModelsBreakUpByKindAndPlace)
{
    DynamicObject* craft = spawn(craft_kind, "Fighter", 2); // on a planet surface
    give_model(craft);
    region(2).flags = REGION_SIMULATED;
    kill_object(craft, nullptr, 0, "Ground Impact");
    EXPECT_EQ(craft->life_state, -127);
    ASSERT_NE(craft->model, nullptr);
    EXPECT_EQ(craft->model->scale, 0.65f);
    EXPECT_EQ(craft->model->breakup_gravity, 9.8f);
    EXPECT_EQ(craft->model->breakup_clock, -1) << "started just before its lead";
    EXPECT_TRUE(log_lines("MUL/MIL Fighter destroyed by Ground Impact").size() == 1);
}

TEST_F(Destruction, TheSoundOfADeathByKind)
{
    const int big_kind = add_definition(22, 0, DEFINITION_BIG_EXPLOSION);
    struct Case {
        int kind;
        int region;
        std::vector<std::string> sounds; // the start of each sound's name
        unsigned draws;
    };
    const Case cases[] = {
        {craft_kind, 2, {"explode_planet"}, 1},
        {craft_kind, 0, {"explode_space"}, 1},
        {big_kind, 0, {"EXPLODE_PLANET6.WAV", "explode_space"}, 1},
        {person_kind, 2, {}, 0}, // a person falls silently, its speeds cleared
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        record_calls();
        DynamicObject* o = spawn(c.kind, "Dying", c.region);
        give_model(o);
        o->velocity = Vector3d(5, 0, 0);
        o->max_speed = 100.0f;
        const auto draws = game_rand_draws();
        kill_object(o, nullptr, 0, "Test");
        EXPECT_EQ(game_rand_draws() - draws, c.draws);
        const std::vector<std::string> played = calls("sound_play");
        ASSERT_EQ(played.size(), c.sounds.size());
        for (std::size_t i = 0; i < played.size(); ++i)
            EXPECT_EQ(played[i].rfind("sound_play Dying - 0 " + c.sounds[i], 0), 0u) << played[i];
        if (c.kind == person_kind) {
            EXPECT_EQ(o->velocity.Length(), 0.0);
            EXPECT_EQ(o->max_speed, 0.0f);
        }
    }
}

TEST_F(Destruction, ANavalShipListsAtTheFirstKill)
{
    DynamicObject* ship = spawn(naval_kind, "Frigate");
    kill_object(ship, nullptr, 0, "Torpedo");
    EXPECT_TRUE(ship->IsActive());
    EXPECT_EQ(ship->nav_mode, NAV_LISTING);
    EXPECT_EQ(ship->listing_ms, 8000);
    EXPECT_TRUE(log_lines("MUL/MIL Frigate exploded").empty()); // listing, not yet destroyed or scored

    ship->nav_mode = NAV_ON_SEABED;
    kill_object(ship, nullptr, 0, "Sinking");
    EXPECT_FALSE(ship->IsActive());
}

TEST_F(Destruction, RidersDieWithTheirSupportAndCyclesEnd)
{
    DynamicObject* carrier = spawn(carrier_kind, "Carrier");
    DynamicObject* rider = spawn(craft_kind, "Rider");
    ride(carrier, rider);
    // Two objects that carry each other, and one that rides itself.
    DynamicObject* a = spawn(craft_kind, "A");
    DynamicObject* b = spawn(craft_kind, "B");
    ride(a, b);
    ride(b, a);
    DynamicObject* self = spawn(craft_kind, "Self");
    ride(self, self);

    kill_object(carrier, nullptr, 0, "Scuttled");
    kill_object(a, nullptr, 0, "Scuttled");
    kill_object(self, nullptr, 0, "Scuttled");

    EXPECT_FALSE(rider->IsActive());
    EXPECT_EQ(log_lines("MUL/MIL Rider destroyed by Support was Destroyed").size(), 1u);
    for (const char* name : {"Rider", "Carrier", "B", "A", "Self"})
        EXPECT_EQ(log_lines(std::string("MUL/MIL ") + name + " exploded").size(), 1u) << name;
}

TEST_F(Destruction, TowsLaunchSlotsAndLaunchedCraftAreHandedOn)
{
    DynamicObject* base = spawn(carrier_kind, "Base");
    DynamicObject* carrier = spawn(carrier_kind, "Carrier");
    DynamicObject* tower = spawn(craft_kind, "Tug");
    DynamicObject* fighter = spawn(craft_kind, "Fighter");
    carrier->home = base;
    carrier->towed_by = tower;
    tower->towed = carrier;
    // The carrier sits in the base's slot 1 and launched the fighter from its own slot 0.
    base->n_launch_slots = 2;
    base->launch_slots = new LaunchSlot[2];
    base->launch_slots[1].object = carrier;
    base->launch_slots[1].state = 1;
    // It also launched two persons: a marine of a kind with a base to return to, and a kind without.
    DynamicObject* marine = spawn(person_kind, "Marine");
    const int crew_kind = add_definition(7, 0);
    DynamicObject* crewman = spawn(crew_kind, "Crewman");
    carrier->n_launch_slots = 3;
    carrier->launch_slots = new LaunchSlot[3];
    carrier->launch_slots[0].object = fighter;
    carrier->launch_slots[1].object = marine;
    carrier->launch_slots[2].object = crewman;
    fighter->home = marine->home = crewman->home = carrier;
    // The fighter escorts the carrier, which patrols.
    fighter->escorted = carrier;
    carrier->mission = MISSION_PATROL;
    game_clock_minutes = 100;

    kill_object(carrier, nullptr, 0, "Scuttled");

    EXPECT_EQ(tower->towed, nullptr);
    EXPECT_EQ(carrier->towed_by, nullptr);
    EXPECT_EQ(base->launch_slots[1].object, nullptr);
    EXPECT_EQ(base->launch_slots[1].state, 4);
    EXPECT_EQ(base->launch_slots[1].timer, 1900);
    EXPECT_EQ(log_lines("MUL/MIL Base fighter 1 destroyed (resupply in 1800 minutes)").size(), 1u);
    EXPECT_EQ(fighter->home, base);
    EXPECT_EQ(crewman->home, base);
    // The marine is sent to a base of its kind (there is none here); the crewman takes the carrier's home.
    EXPECT_EQ(marine->home, nullptr);
    // The escort takes over the lost leader's mission.
    EXPECT_EQ(fighter->mission, MISSION_PATROL);
}

TEST_F(Destruction, PlayersFleetCraftAreLost)
{
    ShipRecord& shuttle = fleet_craft(20, craft_kind, "Shuttle");
    shuttle.velocity = Vector3d(5, 0, 0);
    player_object = &shuttle;
    kill_object(&shuttle, nullptr, 1, "Excessive Damage");
    EXPECT_EQ(gamer->shuttles[3].state, CRAFT_LOST); // shuttle 4 of the commander record
    EXPECT_EQ(shuttle.velocity.x, 0.0);
    // The loss sequence of the controlled craft runs, the record marked lost until it ends.
    EXPECT_EQ(view_sequence_phase, 3);
    EXPECT_EQ(shuttle.slot_state, 3);
    view_sequence_phase = 0;

    // A fighter without a pod is lost.
    ShipRecord& fighter = fleet_craft(2, craft_kind, "Fighter");
    fighter.slot_state = SLOT_IN_FLIGHT;
    kill_object(&fighter, nullptr, 1, "Excessive Damage");
    EXPECT_EQ(gamer->fighters[1].state, CRAFT_LOST);
    EXPECT_EQ(fighter.slot_state, SLOT_FREE);

    // A fighter whose crew already sits in its pod loses the pod's crew and ejects nothing.
    ShipRecord& evacuated = fleet_craft(3, craft_kind, "Evacuated");
    evacuated.slot_state = 2;
    evacuated.escape_pods = 1;
    gamer->pilots[4] = std::make_unique<TestPerson>(13);
    gamer->pilots[4]->location_code = 777 + 2; // in fighter 3's pod
    const int objects = region(0).object_count;
    kill_object(&evacuated, nullptr, 1, "Excessive Damage");
    EXPECT_EQ(gamer->fighters[2].state, CRAFT_LOST);
    EXPECT_EQ(gamer->pilots[4]->life, 0); // the pod's crew died with it
    EXPECT_EQ(gamer->fighters[3].state, 10); // no other fighter changed
    EXPECT_EQ(evacuated.slot_state, SLOT_FREE);
    EXPECT_EQ(region(0).object_count, objects);

    // The capital ship.
    ShipRecord& ship = fleet_craft(0, craft_kind, "Capital");
    contact_count = 0; // the tactical screen's leaving sets it to -1
    tacops_region = &region(0);
    kill_object(&ship, nullptr, 0, "Reactor Breach");
    EXPECT_EQ(contact_count, -1) << "the tactical screen was left";
    EXPECT_EQ(tacops_region, nullptr);
    EXPECT_EQ(view_sequence_phase, 4) << "the capital ship's loss sequence";
    EXPECT_EQ(ship.slot_state, 3);
    view_sequence_phase = 0;
    camera_target = nullptr;
    external_view = 0;
}

TEST_F(Destruction, ACrewMemberDiesInTheRosterAndLeavesItsOrderList)
{
    DynamicObject* marine = spawn(person_kind, "Marine");
    marine->crew_index = 12;
    crew_waypoint_map[12] = 5;
    gamer->pilots[3] = std::make_unique<PilotRoamer>();
    CrewMember& person = *gamer->pilots[3]; // roster index 12
    person.life = 80;
    person.state = CREW_PRESENT;
    kill_object(marine, nullptr, 0, "Atmosphere");
    EXPECT_EQ(person.state, CREW_DEAD);
    EXPECT_EQ(person.life, 0);
    EXPECT_EQ(crew_waypoint_map[12], -1);
}

namespace {

// Ships with pod exits, pods and cargo pods of their own definitions.
class Pods : public Destruction {
  protected:
    void SetUp() override
    {
        Destruction::SetUp();
        pod_kind = add_definition(3, 0, 0, "EJECTPOD.3D", 50);
        cargo1 = add_definition(4, 0, 0, "CARGO1.3D");
        class_table.classes.back()->name = "CARGO1";
        freighter_kind = add_definition(21, 0, 0, "FREIGHTER.3D");
        ObjectDefinition& freighter = object_definitions.table[static_cast<size_t>(freighter_kind)];
        // Six pod exits, each further along y.
        freighter.pod_count = 6;
        for (int j = 0; j < 6; ++j)
            freighter.pod_points.push_back({Vector3d(0, 10.0 * (j + 1), 0), Vector3d(0, 10.0 * (j + 1) + 1, 0)});
        ClassValue* pods = list_of({});
        for (int j = 0; j < 6; ++j) pods->items.emplace_back(class_value(class_for_object_def(pod_kind)));
        pods->count = 6;
        ObjectWorld::set_variable(class_for_object_def(freighter_kind), 8, pods);
    }

    // A ship of the freighter definition with `exits` pod exits, as its initialisation leaves it.
    void equip(DynamicObject* o, int exits)
    {
        o->definition_index = static_cast<std::int16_t>(freighter_kind);
        o->definition = o->head_definition = &object_definitions.table[static_cast<size_t>(freighter_kind)];
        o->class_entry = class_for_object_def(freighter_kind);
        o->escape_pods = static_cast<std::uint8_t>(exits);
    }
    // Forty of kind 12 in the hold (a craft's pairs).
    static void give_cargo(DynamicObject* o)
    {
        o->cargo_packed = new CargoPair[1]{{12, 40}};
        o->cargo_pairs = 1;
    }
    // Kills the ship with the pods flag; what its destruction launched into its region.
    std::vector<DynamicObject*> kill_with_pods(DynamicObject* ship)
    {
        Region& r = *ship->region;
        std::vector<DynamicObject*> before;
        for (DynamicObject* o = r.objects; o; o = next_dynamic(o)) before.push_back(o);
        kill_object(ship, nullptr, 1, "Excessive Damage");
        std::vector<DynamicObject*> out;
        for (DynamicObject* o = r.objects; o; o = next_dynamic(o))
            if (std::find(before.begin(), before.end(), o) == before.end()) out.push_back(o);
        return out;
    }
    static int exit_of(const DynamicObject* o) { return static_cast<int>(std::lround(o->position.y / 10.0)) - 1; }

    int pod_kind = 0, cargo1 = 0, freighter_kind = 0;
};

} // namespace

TEST_F(Pods, ACargoCarrierWithoutPodsLeavesItsHoldBehind)
{
    DynamicObject* freighter = spawn(craft_kind, "Freighter");
    equip(freighter, 0);
    freighter->radius = 20.0f;
    give_cargo(freighter);
    const std::vector<DynamicObject*> left = kill_with_pods(freighter);
    ASSERT_EQ(left.size(), 1u);
    DynamicObject* drop = left[0];
    EXPECT_EQ(drop->definition_index, cargo1);
    EXPECT_LT(drop->position.x, -19.0); // behind
    EXPECT_EQ(drop->lifetime_ms, 0);    // never expires
    EXPECT_EQ(drop->action, ACTION_HALT);
    EXPECT_EQ(drop->mission, MISSION_HOLD);
    // The hold went into the drop.
    ASSERT_EQ(drop->cargo_pairs, 1);
    EXPECT_EQ(drop->cargo_packed[0].commodity, 12);
    EXPECT_EQ(drop->cargo_packed[0].count, 40);
    EXPECT_EQ(freighter->cargo_packed[0].count, 0);

    // Without the pods flag, or as a cargo pod itself, nothing is dropped.
    for (const bool pod_itself : {false, true}) {
        DynamicObject* other = spawn(pod_itself ? cargo1 : craft_kind, "Other");
        other->class_entry = class_for_object_def(other->definition_index);
        give_cargo(other);
        const int objects = region(0).object_count;
        kill_object(other, nullptr, pod_itself ? 1 : 0, "Excessive Damage");
        EXPECT_EQ(region(0).object_count, objects);
    }
}

TEST_F(Pods, EachExitDropsACargoPodOrAnEscapePod)
{
    bool cargo_seen = false, escape_seen = false;
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        record_calls();
        DynamicObject* ship = spawn(craft_kind, "Ship");
        equip(ship, 2);
        game_srand(seed);
        const std::vector<DynamicObject*> left = kill_with_pods(ship);
        ASSERT_EQ(left.size(), 2u);
        for (DynamicObject* o : left) {
            if (o->definition_index == cargo1) {
                cargo_seen = true;
                EXPECT_EQ(o->caste, 19);
                EXPECT_GE(o->cargo_pairs, 5);
                EXPECT_LE(o->cargo_pairs, 10);
                EXPECT_GE(o->lifetime_ms, 300000);
                EXPECT_LE(o->lifetime_ms, 9999 * 60 + 300000);
            } else {
                escape_seen = true;
                EXPECT_EQ(o->definition_index, pod_kind);
            }
        }
    }
    EXPECT_TRUE(cargo_seen);
    EXPECT_TRUE(escape_seen);

    // A ship that carries cargo fills a cargo pod at every exit, with its hold, for good.
    DynamicObject* freighter = spawn(craft_kind, "Freighter");
    equip(freighter, 2);
    give_cargo(freighter);
    const std::vector<DynamicObject*> left = kill_with_pods(freighter);
    ASSERT_EQ(left.size(), 2u);
    for (DynamicObject* o : left) {
        EXPECT_EQ(o->definition_index, cargo1);
        EXPECT_EQ(o->lifetime_ms, 0);
    }
}

TEST_F(Pods, TheCommandShipLaunchesNoEscapePodFromItsFirstFourExits)
{
    std::vector<int> escape_exits;
    ShipRecord& ship = fleet_craft(FLEET_CAPITAL_SHIP, craft_kind, "Capital");
    equip(&ship, 6);
    for (std::uint32_t seed = 1; seed <= 8; ++seed) {
        game_srand(seed);
        for (DynamicObject* o : kill_with_pods(&ship))
            if (o->definition_index == pod_kind) escape_exits.push_back(exit_of(o));
        ship.life_state = LIFE_ACTIVE; // again, for the next coins
    }
    ASSERT_FALSE(escape_exits.empty());
    for (int j : escape_exits) EXPECT_GE(j, 4);
}

TEST_F(Pods, AFighterCrewBailsOutAndTheFleetSlotFollowsThePod)
{
    // A seed whose coin says "escape pod".
    std::uint32_t seed = 1;
    for (;; ++seed) {
        game_srand(seed);
        if ((game_rand() & 1) == 0) break;
    }
    // With evacuation setting 1 the crew lives on in the pod (any other setting loses them with it).
    struct Evacuation {
        int saved = evacuation_setting;
        Evacuation() { evacuation_setting = 1; }
        ~Evacuation() { evacuation_setting = saved; }
    } evacuation;
    struct Ground {
        Ground() { test_ground = {TestGround::flat, 40.0f}; }
        ~Ground() { test_ground = {}; }
    } ground;
    for (const int region_index : {0, 2}) {
        SCOPED_TRACE(region_index);
        record_calls();
        const int slot = region_index == 0 ? 3 : 4;
        ShipRecord& fighter = fleet_craft(slot, craft_kind, "Fighter", region_index);
        equip(&fighter, 1);
        fighter.slot_state = SLOT_IN_FLIGHT;
        game_srand(seed);
        const std::vector<DynamicObject*> left = kill_with_pods(&fighter);
        // The record now is the pod: its contents came over, its slot stayed.
        EXPECT_EQ(fighter.definition_index, pod_kind);
        EXPECT_EQ(fighter.fleet_slot, slot);
        EXPECT_EQ(fighter.slot_state, 2);
        ASSERT_NE(fighter.group, nullptr);
        EXPECT_STREQ(fighter.group->name, "EJECTPOD.3D");
        EXPECT_EQ(fighter.home, &fleet_records[FLEET_CAPITAL_SHIP]);
        EXPECT_EQ(fighter.nav_flags, 3);
        EXPECT_EQ(gamer->fighters[slot - 1].state, CRAFT_EJECTED); // its crew took to the pod
        if (region_index == 2) {
            EXPECT_EQ(fighter.action, ACTION_LAND);
            EXPECT_EQ(fighter.mission, MISSION_BAIL_OUT);
            // It sets down on the ground under the point it was thrown out at, not at the region's origin.
            EXPECT_EQ(fighter.landing_point.x, fighter.position.x);
            EXPECT_EQ(fighter.landing_point.y, fighter.position.y);
            EXPECT_EQ(fighter.landing_point.z, 40.0);
            EXPECT_EQ(fighter.landing_reach_id, -1);
        } else {
            EXPECT_NE(fighter.action, ACTION_LAND); // in space the pod does not land
        }
        // The object the pod was made as holds the destroyed fighter now.
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(left[0]->definition_index, freighter_kind);
        EXPECT_EQ(left[0]->fleet_slot, -1);
        EXPECT_FALSE(left[0]->IsActive());
    }
}

TEST_F(Destruction, VanishLeavesSilently)
{
    DynamicObject* drone = spawn(craft_kind, "Drone");
    drone->script_id = 2100;
    script_id_flags_set(SCRIPT_FLAG_ANNOUNCED, 2100);
    drone->crew_index = 3;
    crew_waypoint_map[3] = 7;
    fleet_records[FLEET_CAPITAL_SHIP].drone_slots[5] = drone;
    vanish_object(drone);
    EXPECT_EQ(drone->life_state, LIFE_DEAD);
    EXPECT_EQ(drone->lifetime_ms, -1);
    EXPECT_EQ(drone->action, ACTION_HALT);
    EXPECT_EQ(script_id_flags_get(SCRIPT_FLAG_ANNOUNCED, 2100), 0u); // its removal was signalled
    EXPECT_EQ(gamer->drones[5].state, CRAFT_LOST); // a hit of 100 on drone 5
    EXPECT_EQ(gamer->drones[4].state, 10);
    EXPECT_EQ(fleet_records[FLEET_CAPITAL_SHIP].drone_slots[5], nullptr);
    EXPECT_EQ(crew_waypoint_map[3], -1);
    EXPECT_TRUE(log_lines("MUL/MIL Drone exploded").empty()); // nothing destroyed, nothing scored

    ShipRecord& fighter = fleet_craft(7, craft_kind, "Fighter");
    fighter.slot_state = SLOT_IN_FLIGHT;
    vanish_object(&fighter);
    EXPECT_EQ(gamer->fighters[6].state, CRAFT_LOST);
    EXPECT_EQ(fighter.slot_state, SLOT_FREE);
}

TEST_F(Destruction, BlastsThrowFragmentsBySize)
{
    // The fragment classes the blasts look up by name.
    for (int i = 0; i < 7; ++i)
        class_table.classes[static_cast<size_t>(add_definition(0, 0, 0, "FRAG.3D"))]->name = "FRAG" + std::to_string(i);
    for (int i = 13; i <= 18; ++i)
        class_table.classes[static_cast<size_t>(add_definition(0, 0, 0, "ROCK.3D"))]->name =
            "ASTEROID" + std::to_string(i);
    const int asteroid_kind = add_definition(6, 0);
    const int big_kind = add_definition(22, 0, DEFINITION_BIG_EXPLOSION);

    struct Case {
        int kind;
        float radius;
        int fragments;
        const char* size_class; // the fragment class name of the pieces
    };
    const Case cases[] = {
        {craft_kind, 0.4f, 60, "FRAG0"}, // fragment class 3; 2 x 0.4 is not above 1
        {craft_kind, 0.6f, 60, "FRAG0"}, // above 1 but size class 1 needs more than 3
        {craft_kind, 2.0f, 60, "FRAG1"},
        {craft_kind, 183.0f, 60, "FRAG4"}, // 366 is not above 367
        {craft_kind, 184.0f, 60, "FRAG5"},
        {craft_kind, 612.0f, 60, "FRAG5"}, // 1224 is not above 1224
        {craft_kind, 613.0f, 60, "FRAG6"},
        {carrier_kind, 50.0f, 80, "FRAG3"},
        {big_kind, 184.0f, 60, "FRAG2"}, // a big explosion flings pieces of size 10 whatever the radius
        {person_kind, 50.0f, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        for (WorldObject* s = region(1).shots; s; s = s->next) s->life_state = LIFE_DEAD;
        sweep_dead_objects(&region(1), 1);
        DynamicObject* o = spawn(c.kind, "Exploding", 1);
        o->radius = c.radius;
        EXPECT_EQ(create_blast(o), c.fragments);
        int count = 0;
        for (WorldObject* s = region(1).shots; s; s = s->next, ++count) {
            const auto* fragment = static_cast<MovingObject*>(s);
            EXPECT_EQ(class_for_object_def(fragment->definition_index)->name, c.size_class);
            EXPECT_NE(fragment->flags & OBJECT_BALLISTIC, 0u);
            EXPECT_NE(fragment->flags & 0x10000u, 0u);
            EXPECT_GE(fragment->spin_rate, 100000);
            EXPECT_LT(fragment->spin_rate, 300000);
            const float size = c.kind == big_kind ? 10.0f : c.radius;
            EXPECT_NEAR(fragment->position.Minus(o->position).Length(), size, size * 1e-3);
        }
        EXPECT_EQ(count, c.fragments);
    }

    DynamicObject* rock = spawn(asteroid_kind, "Rock", 3);
    rock->radius = 10.0f;
    EXPECT_EQ(create_blast(rock), 20);
    for (WorldObject* s = region(3).shots; s; s = s->next) {
        const auto* fragment = static_cast<MovingObject*>(s);
        EXPECT_EQ(class_for_object_def(fragment->definition_index)->name.rfind("ASTEROID", 0), 0u);
        EXPECT_EQ(fragment->lifetime_ms, 3000);
        EXPECT_NEAR(fragment->velocity.Length(), 20.0, 1e-3);
    }

    render_switches[SWITCH_EXPLOSION_FRAGMENTS] = 0;
    DynamicObject* quiet = spawn(craft_kind, "Quiet", 3);
    EXPECT_EQ(create_blast(quiet), 0);
}
