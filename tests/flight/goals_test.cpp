// Goals reached, waypoint actions and advancing, the end of the autopilot's list and the entry into a
// planet's surface.
#include "flight/autopilot.h"
#include "flight/goals.h"

#include "core/frame_state.h"
#include "core/game_random.h"
#include "crew/crew_messages.h"
#include "crew/gamer.h"
#include "data/object_definitions.h"
#include "flight/orders.h"
#include "flight_fixture.h"
#include "crew/gamer.h"
#include "data/language_texts.h"
#include "support/said_messages.h"
#include "support/temp_dir.h"
#include "world/waypoints.h"

#include <cmath>
#include <memory>

namespace {

struct Goals : FlightFixture {
    WaypointList* list = waypoint_list(5);
    ObjectDefinition station;

    Goals()
    {
        waypoint_list_reset(5);
        game_clock_minutes = 1000;
        station.kind = 26;
    }
    ~Goals() override
    {
        waypoint_list_reset(5);
        init_message_queue();
    }
    void Waypoints(std::initializer_list<int> actions)
    {
        int i = 0;
        for (int a : actions) {
            list->kinds[i] = 1;
            list->actions[i] = static_cast<std::uint8_t>(a);
            list->regions[i] = &space;
            ++i;
        }
    }
    // Queued as "SPEAKER TEXT VOICE TIME COLOUR PROMPT".
    std::vector<std::string> Messages() const { return said.lines(); }

    SaidMessages said;
};

TEST_F(Goals, AdvancingNeedsTwoMoreWaypointsOrARepeat)
{
    struct Case {
        std::initializer_list<int> actions;
        int reached;
        bool advanced;
        int after;
    };
    const Case cases[] = {
        {{201}, -1, false, -1},           // a one-waypoint list finishes at its waypoint
        {{201, 202}, -1, true, 0},        // the next two exist
        {{201, 202}, 0, false, 0},        // the last one
        {{201, 211, 202}, 0, true, -1},   // REPEAT next: start again
        {{201, 202, 203}, 0, true, 1},
    };
    for (const Case& c : cases) {
        waypoint_list_reset(5);
        Waypoints(c.actions);
        list->reached = static_cast<std::int8_t>(c.reached);
        EXPECT_EQ(waypoint_set_advance(list), c.advanced) << c.reached << " of " << c.actions.size();
        EXPECT_EQ(list->reached, c.after) << c.reached << " of " << c.actions.size();
    }
}

TEST_F(Goals, DwellTimeByActionOnlyOnAPlanet)
{
    const std::pair<int, int> cases[] = {{176, 300000}, {199, 300000}, {216, 300000}, {230, 300000},
                                         {202, 10000},  {212, 10000},  {215, 10000},  {245, 10000},
                                         {201, 0},      {231, 0},      {237, 0}};
    for (auto [action, ms] : cases) {
        Waypoints({201, action});
        list->reached = 0;
        list->regions[1] = &planet;
        EXPECT_EQ(waypoint_next_action(list), action);
        EXPECT_EQ(waypoint_dwell_ms(list), ms) << action;
        list->regions[1] = &space;
        EXPECT_EQ(waypoint_dwell_ms(list), 0) << action;
    }
}

TEST_F(Goals, WaypointActions)
{
    // Shuttle 1 of the fleet in space, carrying nothing; the surface operations answer with a report.
    auto commander = std::make_unique<Gamer>();
    Gamer* const saved_gamer = gamer;
    gamer = commander.get();
    gamer->shuttles[0].carried_drone = gamer->shuttles[0].carried_oc = 99;
    RecordGuard shuttle(17), ship(FLEET_CAPITAL_SHIP);
    DynamicObject* s = &shuttle.record;
    s->flags = OBJECT_WORLD | OBJECT_DYNAMIC;
    s->definition = &fighter;
    s->region = &space;
    s->fleet_slot = 17;
    static std::vector<std::string> said;
    said.clear();
    message_observer = [](const CrewMessage& m) { said.emplace_back(m.text ? m.text : ""); };
    // Drone n and vehicle n wait here when the action names them.
    MovingObject drone;
    drone.region = &space;
    struct Case {
        int action;
        int result;
        int drone, vehicle; // the one the action takes back, or -1
        std::string report; // empty: none
    };
    const Case cases[] = {
        {176, 1, 4, -1, "SC-1 TRANSIT_RETRIEVED_DRONE 5"},
        {187, 1, 15, -1, "SC-1 TRANSIT_RETRIEVED_DRONE 16"},
        {218, 1, 0, -1, "SC-1 TRANSIT_RETRIEVED_DRONE 1"},
        // The vehicle (not one of the commander's here) cannot dock: it waits by the shuttle, and no
        // retrieval is reported.
        {188, 1, -1, 4, "TRANSIT_DOCK_FAILED"},
        {225, 1, -1, 3, "TRANSIT_DOCK_FAILED"},
        {212, 2, -1, -1, ""},
        {214, 2, -1, -1, "TRANSIT_DRONE_SPACE_DEPLOY"},
        {215, 2, -1, -1, "TRANSIT_ATV_SPACE_DEPLOY"},
        {201, 1, -1, -1, ""},
        {233, 1, -1, -1, ""},
    };
    for (const Case& c : cases) {
        said.clear();
        if (c.drone >= 0) {
            ship.record.drone_slots[c.drone] = &drone;
            gamer->drones[c.drone].state = CRAFT_DEPLOYED;
        }
        std::unique_ptr<RecordGuard> vehicle;
        if (c.vehicle >= 0) {
            vehicle = std::make_unique<RecordGuard>(33 + c.vehicle);
            vehicle->record.state = SLOT_IN_USE;
            vehicle->record.region = &space;
            vehicle->record.definition = &fighter;
        }
        Waypoints({c.action});
        EXPECT_EQ(waypoint_action_step(s, list), c.result) << c.action;
        EXPECT_EQ(said, c.report.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.report}) << c.action;
        if (vehicle) {
            EXPECT_EQ(vehicle->record.escorted, s) << c.action;
        }
        if (c.drone >= 0) {
            EXPECT_EQ(gamer->shuttles[0].carried_drone, c.drone) << "taken aboard";
            ship.record.drone_slots[c.drone] = nullptr;
            gamer->shuttles[0].carried_drone = 99;
        }
    }
    message_observer = nullptr;
    gamer = saved_gamer;
    DynamicObject* o = Make(&fighter);
    // HALT stops the craft and lands as LAND does: no distance left, half the speed.
    for (int action : {237, 245}) {
        o->action = ACTION_WAYFOLLOW;
        o->velocity = Vector3d(100, 0, -40);
        o->goal_distance = 500;
        Waypoints({action});
        EXPECT_EQ(waypoint_action_step(o, list), 0);
        EXPECT_EQ(o->action, action == 237 ? ACTION_HALT : ACTION_WAYFOLLOW);
        EXPECT_EQ(o->goal_distance, 0.0f);
        ExpectNear(o->velocity, Vector3d(50, 0, -20), 1e-9);
    }
}

TEST_F(Goals, AWaitingCraftAsksForOrdersOnceAGameMinute)
{
    RecordGuard guard(3);
    DynamicObject* o = &guard.record;
    o->fleet_slot = 3;
    Waypoints({202});
    EXPECT_EQ(waypoint_action_step(o, list), 0);
    EXPECT_EQ(waypoint_action_step(o, list), 0);
    EXPECT_EQ(list->wait_until, 1001);
    EXPECT_EQ(Messages(), std::vector<std::string>{"0 FC3 DYN_TAC_ORDERS? - 1000 15 0"}) << "named by its group";
    game_clock_minutes = 1002;
    EXPECT_EQ(waypoint_action_step(o, list), 0);
    EXPECT_EQ(Messages().size(), 2u);
    // Only fleet craft ask.
    EXPECT_EQ(ask_for_orders(Make(&fighter)), 0);
    EXPECT_EQ(Messages().size(), 2u);
}

TEST_F(Goals, TheEndOfTheListByWhoFliesIt)
{
    RecordGuard fighter_record(2), ship(0), fourth(4);
    // A new waypoint: its target becomes the craft's; 2 when the index moved, else 1.
    DynamicObject* beacon = Make(&station);
    Waypoints({201, 202, 203});
    list->kinds[1] = 2;
    list->targets[1] = beacon;
    list->reached = -1;
    // The waypoint picked in the order menus is not the craft's progress: it flies on to waypoint 1.
    waypoint_set_current(5, 2);
    DynamicObject* ai = Make(&fighter);
    EXPECT_EQ(autopilot_next_waypoint(ai, list, -1), 2);
    EXPECT_EQ(ai->target, beacon);
    EXPECT_EQ(list->reached, 0);
    EXPECT_EQ(list->current, 2);
    EXPECT_EQ(autopilot_next_waypoint(ai, list, 1), 1);

    // The list used up: an AI craft flies home and its pilot, aboard fighter 4, reports.
    TempDir dir; // the commander record logs the files it misses here
    ScopedCwd cwd(dir.path());
    Gamer* const saved_gamer = gamer;
    auto commander = std::make_unique<Gamer>();
    gamer = commander.get();
    fourth.record.state = SLOT_IN_USE;
    seat_fighter_pilot(0, 3);
    message_body_merge("PILOT_RTB1 \"17,1\"\nPILOT_MSG17A \"Heading home\"\n");
    list->reached = 1;
    ai->fleet_slot = 4;
    ai->home = beacon;
    EXPECT_EQ(autopilot_next_waypoint(ai, list, 1), 1);
    EXPECT_EQ(ai->mission, MISSION_DOCK);
    EXPECT_EQ(ai->dock_target, beacon);
    EXPECT_EQ(Messages(), std::vector<std::string>{"9 Heading home JXV17ASC.WAV 500 15 0"});
    said.clear();
    // A crew member halts and its flag turns over.
    DynamicObject* person = Make(&fighter);
    person->crew_index = 80;
    EXPECT_EQ(autopilot_next_waypoint(person, list, 1), 1);
    EXPECT_EQ(person->action, ACTION_HALT);
    EXPECT_EQ(person->flags & 0x08000000u, 0x08000000u);

    // The player's fighter: the autopilot disengages.
    player_object = &fighter_record.record;
    player_object->automation = 3;
    EXPECT_EQ(autopilot_next_waypoint(player_object, list, 1), 0);
    EXPECT_EQ(player_object->automation, 0);
    // The capital ship with the commander away from the bridge (no commander at all here) halts instead.
    player_object = &ship.record;
    player_object->is_capital_ship = 1;
    player_object->automation = 1;
    EXPECT_EQ(autopilot_next_waypoint(player_object, list, 1), 0);
    EXPECT_EQ(player_object->automation, 1);
    EXPECT_EQ(player_object->action, ACTION_HALT);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"0 No More Waypoints, A/P disengaged - 750 15 0",
                                                    "0 No More Waypoints. - 750 15 0"}));
    message_tree_free();
    gamer = saved_gamer;
}

TEST_F(Goals, EnteringAPlanet)
{
    // A planet feature: a static object of the content's definition index.
    Region* links[1] = {&planet};
    RegionContent content;
    content.type = 1;
    content.links = links;
    content.link_count = 1;
    space.contents = &content;
    space.content_count = 1;
    space.first_content_id = 500;
    WorldObject feature;
    feature.definition_index = 500;
    feature.region = &space;
    feature.radius = 1000.0f;
    feature.position = Vector3d(0, 0, 0);

    planet.loaded = 1; // the surface is in memory: the move into it loads nothing
    fighter.ceiling = 3000.0f;
    DynamicObject* o = Make(&fighter, Vector3d(47000, 0, 0));
    o->radius = 1.0f;
    o->mission = MISSION_ENTER_ATMOSPHERE;
    o->thrust = 5.0f;
    o->map_flags = 1;
    o->status_flags = 0x11;
    // 45000 after both radii does not enter, 44999 does.
    EXPECT_FALSE(enter_planet(o, &feature, 46001, nullptr));
    EXPECT_EQ(o->region, &space);
    game_srand(7);
    EXPECT_TRUE(enter_planet(o, &feature, 46000, nullptr));
    game_srand(7);
    const double dx = 1066.8 + game_rand() % 304;
    const double dy = 1066.8 + game_rand() % 304;
    EXPECT_EQ(o->region, &planet);
    ExpectNear(o->position, Vector3d(dx, dy, 3000.0), 1e-9);
    EXPECT_EQ(o->mission, MISSION_SAD);
    EXPECT_EQ(o->thrust, 0.0f);
    EXPECT_EQ(o->map_flags & 1, 0);
    EXPECT_EQ(o->status_flags, 0x01);
    // Facing the unspread point, slightly down, at 250 along the new nose.
    const Vector3d nose = Column(o, 0);
    const Vector3d to(-dx, -dy, -30.0);
    const double length = std::sqrt(to.x * to.x + to.y * to.y + to.z * to.z);
    ExpectNear(nose, Vector3d(to.x / length, to.y / length, to.z / length), 1e-5);
    ExpectNear(o->velocity, nose.Times(250.0f), 1e-3);

    // A craft leaving the region vanishes at the planet instead.
    DynamicObject* leaving = Make(&fighter, Vector3d(2000, 0, 0));
    leaving->mission = MISSION_LEAVE;
    EXPECT_TRUE(enter_planet(leaving, &feature, 2000, nullptr));
    EXPECT_EQ(leaving->life_state, LIFE_DEAD);
    // No surface behind the feature: nothing.
    content.link_count = 0;
    DynamicObject* other = Make(&fighter, Vector3d(2000, 0, 0));
    EXPECT_FALSE(enter_planet(other, &feature, 2000, nullptr));
    space.contents = nullptr;
    space.content_count = 0;
}


TEST_F(Goals, ReachingTheRouteStepJumpsThroughGatesFluxFieldsAndWormholes)
{
    // A craft on a dock mission reaches its route step: it jumps through a gate, a flux field or a
    // wormhole; a planet, station or base is entered by the flight instead, never jumped through.
    struct Case {
        int type;
        bool jumps;
    };
    for (const Case c : {Case{1, false}, Case{2, false}, Case{3, false}, Case{4, true}, Case{5, true},
                         Case{6, true}}) {
        SCOPED_TRACE(c.type);
        logged_calls().clear();
        said.clear();
        RegionContent feature;
        feature.type = static_cast<std::int16_t>(c.type);
        space.contents = &feature;
        space.content_count = 1;
        space.first_content_id = 500;
        WorldObject step;
        step.definition_index = 500;
        step.region = &space;
        DynamicObject* o = Make(&fighter);
        o->mission = MISSION_DOCK;
        o->route_step = &step;
        goal_reached(o, &step);
        EXPECT_TRUE(o->IsActive()) << "not docked";
        EXPECT_EQ(o->route_step, c.jumps ? nullptr : &step);
        if (!c.jumps) continue;
        // A JUMP mission whose target is the gate halts there.
        o->mission = MISSION_JUMP;
        o->target = &step;
        goal_reached(o, &step);
        EXPECT_EQ(o->action, ACTION_HALT);
        EXPECT_EQ(o->target, nullptr);
    }
    space.contents = nullptr;
    space.content_count = 0;
}

TEST_F(Goals, CaptureOnlyWithoutARunningLock)
{
    for (int lock : {0, 1}) {
        objects.clear();
        logged_calls().clear();
        said.clear();
        DynamicObject* o = Make(&fighter);
        DynamicObject* x = Make(&fighter, Vector3d(100, 0, 0));
        DynamicObject* base = Make(&station, Vector3d(0, 9000, 0));
        o->home = base;
        o->race = 3;
        x->race = 5;
        x->disabled_state = 1;
        o->mission = MISSION_CAPTURE;
        o->goal = o->dock_target = x;
        o->dock_stay_ms = 0;
        x->capture_lock_ms = lock;
        goal_reached(o, x);
        // Captured: the prize takes the captor's side and is locked for ten minutes.
        EXPECT_EQ(x->race, lock ? 5 : 3) << lock;
        EXPECT_EQ(x->capture_lock_ms, lock ? 1 : 600000) << lock;
        // Either way the craft docks with it: a captor stays docked fifteen minutes, otherwise it is gone.
        EXPECT_EQ(o->life_state, lock ? LIFE_DEAD : LIFE_WRECK) << lock;
        if (!lock) {
            EXPECT_EQ(o->wreck_ms, 900000);
            // and is sent home afterwards.
            EXPECT_EQ(o->dock_target, base);
        }
    }
}

TEST_F(Goals, ARecoveredPersonFreesItsHomeSlot)
{
    fighter.recovery_time = 240000;
    DynamicObject* o = Make(&fighter);
    o->condition = 60;
    o->mission = MISSION_RECOVER;
    DynamicObject* home = Make(&station);
    home->n_launch_slots = 2;
    home->launch_slots = new LaunchSlot[2];
    ObjectDefinition person_def;
    person_def.kind = 5;
    DynamicObject* person = Make(&person_def, Vector3d(10, 0, 0));
    person->home = home;
    home->launch_slots[1].object = person;
    home->launch_slots[1].state = 1;
    o->target = person;
    o->home = home;
    goal_reached(o, person);
    EXPECT_EQ(home->launch_slots[1].object, nullptr);
    EXPECT_EQ(home->launch_slots[1].state, 3);
    EXPECT_EQ(home->launch_slots[1].timer, 1000 + 240000 * 60 / 120000);
    EXPECT_EQ(person->life_state, LIFE_DEAD);
    // and the craft heads home.
    EXPECT_EQ(o->mission, MISSION_DOCK);
    EXPECT_EQ(o->dock_target, home);
    delete[] home->launch_slots;
    home->launch_slots = nullptr;
}

TEST_F(Goals, TowDeliveryAndTheOrderAfterIt)
{
    struct Case {
        int tow_order;
        int mission;
        int action;
        bool escorts;
    };
    const Case cases[] = {
        {1, MISSION_HOLD, ACTION_HALT, false},
        {3, -1, -1, true},
        {4, MISSION_HOLD, ACTION_HALT, false},
        {0, -1, -1, false},
    };
    for (const Case& c : cases) {
        objects.clear();
        logged_calls().clear();
        said.clear();
        DynamicObject* o = Make(&fighter);
        DynamicObject* x = Make(&station, Vector3d(100, 0, 0));
        DynamicObject* towed = Make(&fighter, Vector3d(-50, 0, 0));
        DynamicObject* base = Make(&station, Vector3d(0, 9000, 0));
        o->home = base;
        o->mission = MISSION_TOW;
        o->action = ACTION_DRIFT;
        o->towed = towed;
        towed->towed_by = o;
        o->tow_target = x;
        o->mission_parameter = 0;
        o->tow_order = static_cast<std::int16_t>(c.tow_order);
        goal_reached(o, x);
        // The towed object is handed over and docks with the destination.
        EXPECT_EQ(towed->life_state, LIFE_DEAD) << c.tow_order;
        EXPECT_EQ(o->towed, nullptr);
        EXPECT_EQ(towed->towed_by, nullptr);
        EXPECT_EQ(o->tow_target, nullptr);
        EXPECT_EQ(o->mission_parameter, 0);
        EXPECT_EQ(o->tow_order, 0);
        if (c.mission >= 0) {
            EXPECT_EQ(o->mission, c.mission) << c.tow_order;
        }
        if (c.action >= 0) {
            EXPECT_EQ(o->action, c.action) << c.tow_order;
        }
        EXPECT_EQ(o->escorted, c.escorts ? x : nullptr) << c.tow_order;
        // With no order after the tow the craft goes home.
        EXPECT_EQ(o->dock_target, c.tow_order == 0 ? base : nullptr) << c.tow_order;
    }
    // A shuttle towing a stranger may not dock at the capital ship: the tow is kept for the next contact.
    objects.clear();
    logged_calls().clear();
    said.clear();
    DynamicObject* o = Make(&fighter);
    DynamicObject* x = Make(&station);
    DynamicObject* towed = Make(&fighter);
    o->fleet_slot = 17;
    x->fleet_slot = FLEET_CAPITAL_SHIP;
    o->mission = MISSION_TOW;
    o->towed = towed;
    towed->towed_by = o;
    o->tow_target = x;
    o->tow_order = 1;
    goal_reached(o, x);
    EXPECT_EQ(o->towed, towed);
    EXPECT_EQ(towed->towed_by, o);
    EXPECT_TRUE(towed->IsActive());
    EXPECT_EQ(o->tow_target, x);
    EXPECT_EQ(o->tow_order, 1);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].rfind("0 SC-1 Cannot dock while towing ", 0), 0u) << Messages()[0];
}

TEST_F(Goals, LeavingForADestinationRegion)
{
    // The destination is region 1 of a table of two; the new region's features are where it arrives.
    Region table[2];
    Region* saved_regions = regions;
    const int saved_count = region_count;
    regions = table;
    region_count = 2;
    MovingObject feature;
    feature.position = Vector3d(5, 6, 7);
    RegionContent content;
    content.type = 4;
    content.object = &feature;
    table[1].contents = &content;
    table[1].content_count = 1;
    table[1].loaded = 1; // in memory: the move into it loads nothing

    DynamicObject* o = Make(&fighter, Vector3d(1, 2, 3));
    o->mission = MISSION_LEAVE;
    o->destination_region = 1;
    goal_reached(o, Make(&station));
    ASSERT_EQ(o->region, &table[1]);
    ExpectNear(o->position, Vector3d(5, 6, 7), 0);
    ExpectNear(o->orientation.translation, Vector3d(5, 6, 7), 0);
    EXPECT_EQ(o->destination_region, -1);
    EXPECT_EQ(o->action, ACTION_TARGET_SEARCH);
    // Without a destination a craft with a target vanishes.
    DynamicObject* gone = Make(&fighter);
    gone->mission = MISSION_LEAVE;
    gone->target = o;
    goal_reached(gone, o);
    EXPECT_EQ(gone->life_state, LIFE_DEAD);

    space.contents = nullptr;
    space.content_count = 0;
    regions = saved_regions;
    region_count = saved_count;
}

} // namespace
