// The tactical states that set people down or take them away, and those of an object driven by hand.
#include "flight/tactical_flight.h"
#include "flight/tactical_states.h"
#include "models/model_node.h"
#include "platform/clock.h"

#include "commands/tacops.h"
#include "crew/crew_classes.h"
#include "crew/crew_member.h"
#include "crew/crew_messages.h"
#include "crew/gamer.h"
#include "dynamics/dynamic_object.h"
#include "flight/flight_fixture.h"
#include "hud/view_state.h"
#include "world/probes.h"
#include "world/waypoints.h"
#include "world/world_fixture.h"
#include "support/said_messages.h"
#include "support/temp_dir.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The model's timed effect has run that share of a one-second course (1: over).
inline void hold_effect_progress(ModelNode* m, float share)
{
    // The start time is set back from the clock as it stands now: a share of 0.9 puts it 900 ms
    // ago and leaves 100 ms to run. The clock keeps moving, so call this just before the step that
    // reads the progress.
    m->effect_duration = 1.0f;
    m->timed_start = std::int32_t(platform_clock_ms()) - std::int32_t(share * 1000.0f);
}

// A marine of any kind at a location code, in the room of that id.
class Passenger : public Marine {
  public:
    // Writes the crew fields directly and enters no location: room_id is a bare number here, so
    // the tests of this class need no built ship.
    Passenger(int roster, int kind, int code, int room) : kind_(kind)
    {
        roster_index_ = static_cast<std::int16_t>(roster);
        state = CREW_PRESENT;
        location_code = static_cast<std::int16_t>(code);
        room_id = static_cast<std::int16_t>(room);
        life = 100;
    }
    int kind() override { return kind_; }
    std::int16_t rest_place(std::int16_t) override { return -1; }

  private:
    int kind_;
};

// A pilot at a location code.
class PodPilot : public Pilot {
  public:
    // Roster number and location code are enough to be found aboard a pod; no room is given,
    // unlike a Passenger.
    PodPilot(int roster, int code)
    {
        roster_index_ = static_cast<std::int16_t>(roster);
        state = CREW_PRESENT;
        location_code = static_cast<std::int16_t>(code);
        life = 100;
    }
    const char* name() override { return "Pilot"; }
};

struct Drive : FlightFixture {
    // Sets the frame time and leaves the rest of the step at its defaults.
    TacticalStep Step(int ms)
    {
        TacticalStep s;
        s.frame_ms = ms;
        return s;
    }
};

TEST_F(Drive, SpeedsRiseAndFallToTheirLimits)
{
    // start is the speed before one step of ms milliseconds, speed the value expected after it.
    struct Case {
        int state;
        float start;
        int ms;
        float speed;
    };
    // The second row of each driving pair shows the limit: 12790 + 0.4 x 50 would be 12810 and
    // stops at 12800; -6390 - 0.8 x 50 would be -6430 and stops at -6400. Pausing goes towards 0
    // without crossing it: 10 - 8 leaves 2, 5 - 8 gives 0, -20 + 16 leaves -4 and -10 + 16 gives
    // 0.
    const Case cases[] = {
        {ACTION_WALK_AHEAD, 0.0f, 20, 8.0f},       // +0.4 per ms
        {ACTION_WALK_AHEAD, 12790.0f, 50, 12800.0f},
        {ACTION_WALK_REV_BACK, 0.0f, 20, -16.0f},  // -0.8 per ms
        {ACTION_WALK_REV_LEFT, -6390.0f, 50, -6400.0f},
        {ACTION_WALK_PAUSE, 10.0f, 20, 2.0f},
        {ACTION_WALK_PAUSE, 5.0f, 20, 0.0f},
        {ACTION_WALK_PAUSE, -20.0f, 20, -4.0f},    // reverse speed rises twice as fast
        {ACTION_WALK_PAUSE, -10.0f, 20, 0.0f},
    };
    for (const Case& c : cases) {
        DynamicObject* o = Make(&fighter);
        o->drive_speed = c.start;
        // Starts away from 0, so the check below proves that driving clears the thrust.
        o->thrust = 5.0f;
        // A pausing object takes its direction from this velocity, so its sign has to agree with
        // the starting speed. The length of 1 is to be replaced by the one worked out from the
        // speed.
        o->velocity = Vector3d(c.start < 0 ? -1 : 1, 0, 0);
        tactical_drive(o, c.state, Step(c.ms));
        EXPECT_FLOAT_EQ(o->drive_speed, c.speed) << c.state << " " << c.start;
        EXPECT_EQ(o->thrust, 0.0f);
        // Velocity: radius 10 x speed / 1000, ahead along the nose (reverse: backward); pausing keeps the
        // direction of travel.
        const double expected = c.state == ACTION_WALK_PAUSE ? (c.start < 0 ? -1 : 1) * 10.0 * std::fabs(c.speed) * 0.001
                                                             : 10.0 * c.speed * 0.001;
        // For a radius of 10, speed 8 gives 0.08 along x and -16 gives -0.16; pausing down to -4
        // from a backward velocity gives -0.04.
        EXPECT_NEAR(o->velocity.x, expected, 1e-5) << c.state << " " << c.start;
    }
}

TEST_F(Drive, TurnsArePerFrameWhateverTheFrameTime)
{
    // Two frames of a turn: twice the binary angle 13107200 about the object's own vertical axis, left
    // positive and right negative, whatever the frame time.
    Transform left_twice, right_once;
    left_twice.RotateZ(13107200u);
    left_twice.RotateZ(13107200u);
    // Unsigned subtraction wraps modulo 2^32, which yields the same angle in the opposite sense
    // without leaving the unsigned type.
    right_once.RotateZ(0u - 13107200u);
    // The two frame times differ tenfold but are held against the same expected rotations, so a
    // turn scaled by time would fail at least one round. The left turn is stepped twice, the
    // reverse right turn once.
    for (const int ms : {10, 100}) {
        DynamicObject* left = Make(&fighter);
        tactical_drive(left, ACTION_WALK_TURN_LEFT, Step(ms));
        tactical_drive(left, ACTION_WALK_TURN_LEFT, Step(ms));
        ExpectNear(Column(left, 0), matrix_column(left_twice.rotation, 0), 1e-6, "left");

        DynamicObject* right = Make(&fighter);
        tactical_drive(right, ACTION_WALK_REV_RIGHT, Step(ms));
        ExpectNear(Column(right, 0), matrix_column(right_once.rotation, 0), 1e-6, "reverse right");
        // Turning in reverse also drives backward, so the speed has to drop below its starting 0.
        EXPECT_LT(right->drive_speed, 0.0f);
    }
    // The comparisons above would also hold if neither side turned at all; this rules that out.
    EXPECT_GT(std::fabs(matrix_column(left_twice.rotation, 0).y), 0.03) << "a real turn";
}

TEST_F(Drive, BeamingWaitsForTheEffectThenHaltsOrFollowsItsWaypoints)
{
    struct Case {
        int mission;
        int action;
    };
    for (const Case c : {Case{MISSION_HOLD, ACTION_HALT}, Case{MISSION_BAIL_OUT, ACTION_HALT},
                         Case{MISSION_STRIKE, ACTION_WAYFOLLOW}}) {
        DynamicObject* o = Make(&fighter);
        // The test owns this model: it is deleted at the end of the round and the pointer cleared,
        // so that the object does not keep a dangling one.
        o->model = new ModelNode;
        o->mission = static_cast<std::uint8_t>(c.mission);
        o->action = ACTION_BEAM_DOWN;
        // A set flag and an unfinished effect are the starting point; the flags are expected to be
        // 0 once beaming ends.
        o->status_flags = 0x20;
        hold_effect_progress(o->model, 0.9f);
        tactical_beam_down(o, Step(20));
        EXPECT_EQ(o->action, ACTION_BEAM_DOWN);
        // The start now lies 1000 ms back, the whole duration, so this second step finds the
        // effect over and picks the next action by mission.
        hold_effect_progress(o->model, 1.0f);
        tactical_beam_down(o, Step(20));
        EXPECT_EQ(o->action, c.action) << c.mission;
        EXPECT_EQ(o->beam_timer_ms, 5000);
        EXPECT_EQ(o->status_flags, 0);
        delete o->model;
        o->model = nullptr;
    }
}

// Crew aboard the player's craft, in a small world where people can be created.
class TeamOperations : public WorldTest {
  protected:
    // The order matters: the definitions are added before a test makes craft, the scratch
    // directory is entered before the commander record is created, and the call log is emptied
    // before recording starts, so that it holds the test's own calls.
    void SetUp() override
    {
        WorldTest::SetUp();
        fill_sine_table();
        for (int i = 0; i < 4; ++i) region(i).loaded = 1;
        craft_definition = add_definition(22, 0);
        for (const char* model : {"MARINE_SFORCE.3D", "MARINE_INFANTRY.3D", "MARINE_EFORCE.3D"})
            add_definition(5, 0, 0, model);
        cwd_ = std::make_unique<ScopedCwd>(scratch_.path()); // the commander record logs what it misses
        gamer = new Gamer;
        logged_calls().clear();
        call_logging = true;
        player_object = nullptr;
        // This shared record outlives a test; the pod test expects its disabled_state to become 1
        // and so needs it to begin at 0.
        fleet(FLEET_ON_FOOT).disabled_state = 0;
    }
    // Undoes the global state. The gamer goes while the scratch directory is still current, and
    // the base class comes last because it owns the world the earlier steps still refer to.
    void TearDown() override
    {
        call_logging = false;
        logged_calls().clear();
        init_message_queue();
        delete gamer;
        gamer = nullptr;
        cwd_.reset();
        player_object = nullptr;
        waypoint_list_reset(17);
        WorldTest::TearDown();
    }
    // Puts a shared fleet record into a region as an active craft. It keeps a pointer into the
    // definition table, so add definitions before calling this, not after.
    ShipRecord* Craft(int slot, int region_index)
    {
        ShipRecord* r = &fleet(slot);
        r->definition_index = static_cast<std::int16_t>(craft_definition);
        r->definition = &object_definitions.table[static_cast<std::size_t>(craft_definition)];
        r->radius = 10.0f;
        r->fleet_slot = static_cast<std::int16_t>(slot);
        r->slot_state = 1;
        r->life_state = LIFE_ACTIVE;
        // What earlier tests left in the shared record.
        r->deploy_timer_ms = r->dust_off_ms = r->beam_timer_ms = r->lifetime_ms = 0;
        r->mission = MISSION_NONE;
        r->action = ACTION_DRIFT;
        r->destination_region = -1;
        r->disabled_state = 0;
        r->crew_index = -1;
        region_add_object(&region(region_index), r, nullptr);
        return r;
    }
    // A marine of the kind aboard the shuttle or vehicle of that slot.
    void Aboard(int roster, int kind, int slot, int duty = -1)
    {
        const bool shuttle = slot <= 32;
        // Codes run on from the first slot of each group: shuttle 17 gives 842 and vehicle 33
        // gives 883. The default room is the slot plus 58, thus 75 and 91; passing another duty
        // places the marine away from that post.
        const int code = shuttle ? 842 + slot - 17 : 883 + slot - 33;
        // Marines start at roster number 77, so that number sits at index 0. A person already in
        // the seat is replaced and freed.
        gamer->marines[roster - 77] = std::make_unique<Passenger>(roster, kind, code, duty < 0 ? slot + 58 : duty);
    }
    int People(int region_index)
    {
        // Walks the region's object list and skips entries without a definition, which could not
        // be asked whether they are people. A commander on foot would count too.
        int n = 0;
        for (DynamicObject* o = region(region_index).objects; o; o = static_cast<DynamicObject*>(o->next))
            if (o->definition && definition_is_person(o->definition)) ++n;
        return n;
    }
    // The text of every call of a recorded operation.
    static std::vector<std::string> Calls(const char* name)
    {
        std::vector<std::string> out;
        for (const LoggedCall& c : logged_calls())
            if (c.name == name) out.push_back(c.text);
        return out;
    }
    static TacticalStep Step(int ms)
    {
        TacticalStep s;
        s.frame_ms = ms;
        return s;
    }
    // Kept as an index, since a pointer would go stale when the definition table grows.
    int craft_definition = 0;
    TempDir scratch_;
    std::unique_ptr<ScopedCwd> cwd_;
};

TEST_F(TeamOperations, AShuttleLetsOnePersonOutEvery500Ms)
{
    ShipRecord* shuttle = Craft(17, 2);
    Aboard(77, 2, 17); // infantry: leaves on a planet
    Aboard(78, 3, 17); // space force: stays aboard on a planet
    Aboard(79, 1, 17, 60); // not at the shuttle's post
    Aboard(80, 1, 17);
    shuttle->action = ACTION_DEPLOY_TEAM;
    // The timer is 0 after Craft(), so the first person leaves in this very step and the wait of
    // 500 ms begins afterwards.
    tactical_deploy_team(shuttle, Step(20));
    EXPECT_EQ(People(2), 1);
    EXPECT_EQ(shuttle->deploy_timer_ms, 500);
    EXPECT_EQ(shuttle->action, ACTION_LANDING_OPS);
    EXPECT_EQ(gamer->crew_member(77)->location(), 859);
    // The marine on the ground carries its crew link: no script id, its role code beside it.
    ASSERT_NE(crew_role_code(77), 0);
    // The nonzero role code asserted above matters: with a code of 0, objects whose ids were
    // merely unset could pass for linked ones.
    int linked = 0;
    for (DynamicObject* o = region(2).objects; o; o = static_cast<DynamicObject*>(o->next))
        if (o->definition && definition_is_person(o->definition))
            linked += o->script_id == 0 && o->script_id2 == crew_role_code(77);
    EXPECT_EQ(linked, 1);

    shuttle->action = ACTION_DEPLOY_TEAM;
    // The wait falls from 500 to 200, and then to 0 instead of -100. Reaching 0 sets nobody down
    // in that same step; the next one does.
    tactical_deploy_team(shuttle, Step(300));
    EXPECT_EQ(shuttle->deploy_timer_ms, 200);
    tactical_deploy_team(shuttle, Step(300));
    EXPECT_EQ(shuttle->deploy_timer_ms, 0) << "counted down, not below 0";
    EXPECT_EQ(People(2), 1);
    tactical_deploy_team(shuttle, Step(20));
    EXPECT_EQ(People(2), 2);
    // The search passes over 78, who must stay on a planet, and 79, who is at another post, and
    // takes 80.
    EXPECT_EQ(gamer->crew_member(80)->location(), 859);
    EXPECT_NE(gamer->crew_member(78)->location(), 859);
    EXPECT_NE(gamer->crew_member(79)->location(), 859);

    // Nobody suitable is left: back to LANDING OPS at once, nobody created.
    shuttle->action = ACTION_DEPLOY_TEAM;
    // With no wait pending, the immediate return can only come from finding nobody. The timer
    // staying at 0 shows that a fruitless search starts no new wait.
    shuttle->deploy_timer_ms = 0;
    tactical_deploy_team(shuttle, Step(20));
    EXPECT_EQ(People(2), 2);
    EXPECT_EQ(shuttle->action, ACTION_LANDING_OPS);
    EXPECT_EQ(shuttle->deploy_timer_ms, 0);
}

TEST_F(TeamOperations, SpaceForceLeavesOnlyInSpaceAVehicleReadsFourPlaces)
{
    ShipRecord* shuttle = Craft(17, 0);
    Aboard(77, 2, 17);
    Aboard(78, 3, 17);
    // Region 0 is space, so the choice is the reverse of the planet case: 78 of the space force
    // leaves and the infantry is passed over.
    tactical_deploy_team(shuttle, Step(20));
    EXPECT_EQ(People(0), 1);
    EXPECT_EQ(gamer->crew_member(78)->location(), 859);

    ShipRecord* vehicle = Craft(33, 2);
    for (int i = 0; i < 4; ++i) Aboard(90 + i, 3, 33); // four who must stay
    Aboard(94, 2, 33);                                  // the fifth place is never read
    vehicle->action = ACTION_DEPLOY_TEAM;
    tactical_deploy_team(vehicle, Step(20));
    EXPECT_EQ(People(2), 0);
    // A vehicle with nobody to set down goes on to WAYFOLLOW, where a shuttle returns to LANDING
    // OPS.
    EXPECT_EQ(vehicle->action, ACTION_WAYFOLLOW);
}

TEST_F(TeamOperations, ATeamDropAlternatesUntilItHaltsForDustOff)
{
    ShipRecord* shuttle = Craft(17, 2);
    WaypointList* list = waypoint_list(17);
    waypoint_list_reset(17);
    list->kinds[0] = list->kinds[1] = 1;
    list->actions[0] = 213;
    list->regions[0] = &region(2);
    list->reached = -1;
    Aboard(77, 2, 17);
    Aboard(78, 2, 17);
    shuttle->mission = MISSION_NONE;
    shuttle->destination_region = -1;
    shuttle->action = ACTION_LANDING_OPS;
    std::string states;
    // The 80 frames of 20 ms make 1600 ms, ample for two people 500 ms apart, and they keep a step
    // that fails to halt from looping forever.
    for (int frame = 0; frame < 80 && shuttle->action != ACTION_HALT; ++frame) {
        const int before = shuttle->action;
        tactical_flight(shuttle, 20);
        if (shuttle->action != before) states += std::to_string(shuttle->action) + " ";
    }
    // Just the changes of state are noted. Each of the two infantry costs one trip from LANDING
    // OPS to 10 and back to 25; with nobody left, 14 is the halt that ends the loop.
    EXPECT_EQ(states, "10 25 10 25 14 ");
    EXPECT_EQ(People(2), 2);
    EXPECT_EQ(shuttle->dust_off_ms, 999);
}

TEST_F(TeamOperations, WaypointActionAnswersSetTheDustOff)
{
    struct Case {
        int action;
        int dust_off;
    };
    // With a dwell on the ground: 212 delivers (answer 2: HALT, 999); 202 waits for orders (answer 0: the
    // step ends as it is); 245 carries on (answer 0); a drone retrieval (answer 1) waits W + 1000.
    ShipRecord* shuttle = Craft(17, 2);
    WaypointList* list = waypoint_list(17);
    for (const Case c : {Case{212, 999}, Case{202, 0}}) {
        waypoint_list_reset(17);
        list->kinds[0] = list->kinds[1] = 1;
        list->actions[0] = static_cast<std::uint8_t>(c.action);
        list->regions[0] = &region(2);
        list->reached = -1;
        // Cleared in each round, so the 0 expected for action 202 shows that nothing was set and
        // is not left over from 212.
        shuttle->dust_off_ms = 0;
        shuttle->action = ACTION_LANDING_OPS;
        tactical_landing_ops(shuttle, Step(20));
        EXPECT_EQ(shuttle->dust_off_ms, c.dust_off) << c.action;
        EXPECT_EQ(shuttle->action, c.dust_off ? ACTION_HALT : ACTION_LANDING_OPS) << c.action;
    }
    waypoint_list_reset(17);
    list->kinds[0] = list->kinds[1] = 1;
    list->actions[0] = 245; // answer 0 with a dwell of 10000: the action carries on
    list->regions[0] = &region(2);
    list->reached = -1;
    shuttle->action = ACTION_LANDING_OPS;
    shuttle->dust_off_ms = 0;
    tactical_landing_ops(shuttle, Step(20));
    EXPECT_EQ(shuttle->action, ACTION_LANDING_OPS);
    // The list and the craft carry on from the check before, which left the action at LANDING OPS;
    // the new dust-off is 300000 + 1000.
    list->actions[0] = 180; // a drone retrieval: answer 1, dwell 300000
    tactical_landing_ops(shuttle, Step(20));
    EXPECT_EQ(shuttle->dust_off_ms, 301000);
    EXPECT_EQ(shuttle->action, ACTION_HALT);
}

TEST_F(TeamOperations, ALandedPodSetsDownTheCommanderAndTwoPilots)
{
    // The people's definitions come before the craft takes one: adding moves the table.
    add_definition(5, 0, 0, crew_model_file(0));
    // One definition per pilot model, so that each could be created on the ground; the third
    // staying aboard is then the pod's choice and not a missing model.
    for (int i = 0; i < 3; ++i) add_definition(5, 0, 0, crew_model_file(10 + i));
    ShipRecord* pod = Craft(50, 2);
    pod->mission = MISSION_BAIL_OUT;
    pod->action = ACTION_LANDING_OPS;
    // Slot 50 gives code 826, shared by the commander and the three pilots.
    const int pod_code = (50 - 1) + 777;
    gamer->officers[0] = std::make_unique<PodPilot>(0, pod_code);
    for (int i = 0; i < 3; ++i) gamer->pilots[i + 1] = std::make_unique<PodPilot>(10 + i, pod_code);
    // Makes the pod the player's own craft, which is why the commander has to step out and become
    // the player's object.
    player_object = pod;
    SaidMessages said;
    tactical_landing_ops(pod, Step(20));

    EXPECT_EQ(pod->lifetime_ms, 120000);
    EXPECT_EQ(pod->mission, MISSION_NONE);
    EXPECT_EQ(pod->action, ACTION_HALT);
    ShipRecord* commander = &fleet_records[FLEET_ON_FOOT];
    EXPECT_EQ(player_object, commander) << "the commander stepped out";
    EXPECT_EQ(commander->region, &region(2));
    EXPECT_EQ(commander->disabled_state, 1);
    int set_down = 0;
    for (DynamicObject* o = region(2).objects; o; o = static_cast<DynamicObject*>(o->next)) {
        // On foot the commander is a person in the same list, so he is left out of the count of
        // pilots.
        if (!o->definition || !definition_is_person(o->definition) || o == commander) continue;
        ++set_down;
        EXPECT_EQ(o->disabled_state, 1);
        EXPECT_TRUE(o->flags & 0x08000000u);
        // People set down keep the slot of the pod they came from.
        EXPECT_EQ(o->fleet_slot, 50);
        EXPECT_EQ(o->mission, MISSION_NONE);
    }
    EXPECT_EQ(set_down, 2);
    EXPECT_EQ(gamer->crew_member(10)->location(), 859);
    EXPECT_EQ(gamer->crew_member(11)->location(), 859);
    EXPECT_EQ(gamer->crew_member(12)->location(), pod_code) << "the third stays aboard";
    const auto messages = said.texts();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("escape pod landed on Surface"), std::string::npos) << messages[0];
}

TEST_F(TeamOperations, BeamingUpTakesTheObjectAwayAndTheCommanderBackAboard)
{
    ShipRecord* ship = Craft(0, 0);
    ShipRecord* foot = Craft(66, 2);
    foot->crew_index = 0;
    foot->action = ACTION_BEAM_UP;
    player_object = foot;
    // Any class other than 0 would do: it makes the change to the ship's class 0 visible.
    gamer->player_craft_class = 4;
    tactical_beam_up(foot, Step(20));
    EXPECT_EQ(foot->beam_timer_ms, 5000);
    EXPECT_EQ(Calls("vanish_object").size(), 1u);
    EXPECT_EQ(player_object, ship);
    EXPECT_EQ(gamer->player_craft_class, 0);
    EXPECT_EQ(view_mode, VIEW_FLEET_COMMAND) << "the tactical view was reset";
    EXPECT_EQ(tacops_zoom, TACOPS_ZOOM_MAX);
    // The beam-up reset global view settings; they are put back here so that later tests do not
    // inherit them.
    view_mode = -1;
    TacopsResetAll();
    chase_angles = ChaseAngles();
    EXPECT_NE(std::strstr(probe_report_text, "DYN_TAC_LEFT"), nullptr) << probe_report_text;
}

} // namespace
