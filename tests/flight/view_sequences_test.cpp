// The camera sequences that fly the player's craft: losses, planetfall and the climb back to orbit.
#include "flight/sequence_fixture.h"

#include "core/frame_state.h"
#include "effects/explosion_emitter.h"
#include "hud/camera.h"
#include "models/model_node.h"
#include "terrain/planets.h"

#include <cmath>
#include <cstdint>

namespace {

// Each test puts a craft under the player's control, starts a sequence through its begin function
// or the player's answer, and then drives it by hand: set frame_ms, call view_sequence_step, look
// at the result. Phase, timer, camera target and view mode are globals shared by the sequences, so
// a check depends on the steps made before it.
struct Sequences : SequenceFixture {
    // Steps the sequence until the phase changes; the ms it took.
    int RunPhase(int ms = 500)
    {
        // The phase is remembered on entry, so a run covers one phase and stops at the first step
        // of the next. The result is a multiple of ms, and frame_ms keeps that value for later
        // steps made by hand.
        const int phase = view_sequence_phase;
        frame_ms = ms;
        int elapsed = 0;
        // The cap of 100000 simulated ms turns a phase that never ends into a failed check instead
        // of a hanging test.
        while (view_sequence_phase == phase && elapsed < 100000) {
            view_sequence_step();
            elapsed += ms;
        }
        return elapsed;
    }
};

// The loss of a fighter whose crew bailed out is followed through in the simulation tool's tests: the
// pod docks and the pilots come home.
TEST_F(Sequences, CraftLossStartsOnceAndBooksTheFighterLost)
{
    ShipRecord* f = Control(fighter1, Vector3d());
    // Both fighters start ready, so the check on fighters[1] at the end shows that only the
    // controlled craft is written off.
    gamer->fighters[0].state = gamer->fighters[1].state = CRAFT_READY;
    begin_loss_view_sequence();
    EXPECT_EQ(view_sequence_phase, SEQUENCE_CRAFT_LOSS);
    EXPECT_EQ(f->slot_state, 3);
    EXPECT_EQ(camera_target, f);
    frame_ms = 1000;
    view_sequence_step();
    // The timer is read after a step of 1000 ms, when it has run on from its start value; a
    // restart would set it back and show here.
    const int timer = view_sequence_timer;
    begin_loss_view_sequence_2(); // already lost: nothing restarts
    EXPECT_EQ(view_sequence_timer, timer);
    RunPhase(1000);
    EXPECT_EQ(view_sequence_phase, SEQUENCE_NONE);
    EXPECT_EQ(gamer->fighters[0].state, CRAFT_LOST); // fighter 1 of the commander record
    EXPECT_EQ(gamer->fighters[1].state, CRAFT_READY);
    EXPECT_EQ(f->slot_state, 0);
    EXPECT_EQ(external_view, 1) << "the loss leaves the camera where it is";
}

TEST_F(Sequences, ShipLossPassesControlToTheCapitalShipAndLosesTheShip)
{
    ShipRecord* s = Control(ship, Vector3d());
    s->is_capital_ship = 1;
    // Control moves to the fighter last, so finding the ship as player_object below proves that
    // the sequence itself handed control over.
    Control(fighter1, Vector3d(100, 0, 0));
    gamer->ship_state = 6;
    gamer->stock[12] = 40;
    gamer->reserve[12] = 3;
    begin_ship_loss_view_sequence();
    EXPECT_EQ(player_object, s);
    EXPECT_EQ(s->slot_state, 3);
    EXPECT_EQ(view_sequence_phase, SEQUENCE_SHIP_LOSS);
    // A second call during the sequence must change neither the controlled ship nor the phase.
    begin_ship_loss_view_sequence();
    EXPECT_EQ(player_object, s);
    EXPECT_EQ(view_sequence_phase, SEQUENCE_SHIP_LOSS);
    // Nothing is written off before the sequence ends.
    EXPECT_EQ(gamer->stock[12], 40);
    // The write-off belongs to the end of the phase: only then do the ship state change and both
    // the stock and the reserve drop to 0.
    RunPhase(1000);
    EXPECT_EQ(s->slot_state, 0);
    EXPECT_EQ(gamer->ship_state, 3);
    EXPECT_EQ(gamer->stock[12], 0);
    EXPECT_EQ(gamer->reserve[12], 0);
}

TEST_F(Sequences, ALaunchLooksFromItsPresetThenLevelsTheCameraAndHandsTheCraftBack)
{
    player_object = nullptr;
    begin_launch_view_sequence(3, 5500);
    EXPECT_EQ(view_sequence_phase, SEQUENCE_NONE) << "nobody to look at";

    ShipRecord* s = Control(ship, Vector3d());
    s->is_capital_ship = 1;
    begin_launch_view_sequence(2, 5500);
    EXPECT_EQ(view_sequence_phase, SEQUENCE_LAUNCH);
    EXPECT_EQ(view_sequence_timer, 5500);
    EXPECT_EQ(camera_target, s);
    EXPECT_EQ(external_view, 1);
    EXPECT_EQ(view_mode, VIEW_EXTERNAL);
    // As a binary angle 0xA0000000 is 225 degrees, or -135 when signed. It lies above the largest
    // int32, hence the unsigned literal and the cast.
    EXPECT_EQ(chase_heading, static_cast<std::int32_t>(0xA0000000u)) << "from behind on the left";
    frame_ms = 400;
    // Steps of 400 ms straddle the 500 ms limit: the second begins 400 ms into the sequence and
    // keeps the preset, the third begins at 800 ms and levels the camera.
    view_sequence_step();
    view_sequence_step();
    EXPECT_EQ(chase_heading, static_cast<std::int32_t>(0xA0000000u)) << "the first 500 ms keep the preset";
    view_sequence_step(); // 4700 ms left
    EXPECT_EQ(chase_heading, 0);
    EXPECT_EQ(chase_elevation, 0);
    EXPECT_EQ(view_sub_mode, CHASE_STATIC);

    RunPhase(400);
    EXPECT_EQ(view_sequence_phase, SEQUENCE_NONE);
    EXPECT_EQ(external_view, 0);
    EXPECT_EQ(camera_target, nullptr);
    EXPECT_EQ(view_mode, VIEW_COMMAND_CRAFT);
    EXPECT_EQ(s->thrust_setting, 10);
}

// The chase turns are 32-bit binary angles: a long frame wraps them instead of overflowing.
TEST_F(Sequences, ChaseTurnsWrapAsBinaryAngles)
{
    Control(ship, Vector3d());
    begin_ship_loss_view_sequence();
    // Starting both angles at 0 leaves exactly the turn of one frame to compare.
    chase_heading = chase_elevation = 0;
    frame_ms = 20000;
    view_sequence_step();
    // 20000 x 0x30000 is 3932160000, too large for an int32. Subtracted from 0 in unsigned
    // arithmetic it wraps to 362807296, a small positive heading.
    EXPECT_EQ(chase_heading, static_cast<std::int32_t>(0u - 20000u * 0x30000u));
    EXPECT_EQ(chase_elevation, static_cast<std::int32_t>(0u - 20000u * 0x10000u));
}

TEST_F(Sequences, WithoutACameraTargetThePhaseEndsAtTheNextFrame)
{
    Control(fighter1, Vector3d());
    begin_loss_view_sequence();
    // The target is taken away in mid-sequence; the next step has to end the phase rather than
    // follow a null pointer.
    camera_target = nullptr;
    view_sequence_step();
    EXPECT_EQ(view_sequence_phase, SEQUENCE_NONE);
}

TEST_F(Sequences, PlanetfallRunsOrbitEntryDescentAndLanding)
{
    struct Case {
        RecordGuard* guard;
        int thrust_setting; // at the end
        int view;
    };
    // The fighter ends at thrust 100 and the ship at 10, while the third craft keeps the 7 that
    // each craft is given before the start.
    for (const Case c : {Case{&fighter1, 100, VIEW_FIGHTER}, Case{&ship, 10, VIEW_COMMAND_CRAFT},
                         Case{&oc33, 7, VIEW_OTHER_CRAFT}}) {
        logged_calls().clear();
        ShipRecord* craft = Control(*c.guard, Vector3d(600000, 0, 0));
        // A model whose cockpit node carries the fire of the entry.
        ModelNode model;
        ModelNodeTag cockpit;
        cockpit.kind = TAG_COCKPIT;
        model.AddTag(cockpit);
        craft->model = &model;
        craft->thrust_setting = 7;
        craft->planet_data = &planet_feature;
        begin_planetfall(planet_object.position);
        EXPECT_EQ(view_sequence_phase, SEQUENCE_ORBIT_ENTRY);
        EXPECT_EQ(craft->orbit_center, &planet_object);
        EXPECT_EQ(craft->orbit_radius, 55000);
        // The craft starts 400000 from the planet's centre along x. The saved position lies on
        // that same line at the orbit radius of 55000, so at x = 945000.
        ExpectNear(craft->saved_position, Vector3d(1000000 - 55000, 0, 0), 1e-2);
        EXPECT_EQ(craft->action, ACTION_ORBIT);
        EXPECT_EQ(view_mode, VIEW_EXTERNAL);
        ASSERT_NE(model.node_emitter, nullptr);
        EXPECT_EQ(model.node_emitter->capacity, 250);

        // The orbit shrinks with the remaining time: radius + 50000 + 40 x ms left.
        frame_ms = 1000;
        view_sequence_step();
        view_sequence_step();
        // The second step begins with 5000 of the phase's 6000 ms left, which gives 55000 + 200000
        // = 255000.
        EXPECT_EQ(craft->orbit_radius, 5000 + 50000 + 40 * 5000);

        // The 2000 ms added are the two steps already made by hand, which RunPhase does not count.
        EXPECT_EQ(RunPhase(1000) + 2000, 6000);
        EXPECT_EQ(view_sequence_phase, SEQUENCE_DESCENT);
        EXPECT_EQ(craft->region, &planet) << "the craft entered the planet region";
        EXPECT_EQ(RunPhase(500), 4000);
        EXPECT_EQ(view_sequence_phase, SEQUENCE_LANDING);
        EXPECT_EQ(RunPhase(500), 1500);
        EXPECT_EQ(view_sequence_phase, SEQUENCE_NONE);
        EXPECT_EQ(craft->thrust_setting, c.thrust_setting);
        EXPECT_EQ(view_mode, c.view);
        EXPECT_EQ(camera_target, nullptr);
        EXPECT_EQ(craft->sequence_running, 0);
        EXPECT_EQ(model.node_emitter, nullptr);
        // The model is local to this pass of the loop while the craft's record lives on, so the
        // pointer must go before the model does.
        craft->model = nullptr;
    }
}

TEST_F(Sequences, NoPlanetObjectStartsNothingAndACraftAtTheCentreStaysFinite)
{
    // A craft exactly at the planet's centre has no direction to it: the offset has length 0, and
    // normalizing it would divide by zero.
    ShipRecord* craft = Control(fighter1, planet_object.position);
    planet_feature.object = nullptr;
    craft->planet_data = &planet_feature;
    begin_planetfall(planet_object.position);
    EXPECT_EQ(view_sequence_phase, SEQUENCE_NONE);
    // The climb is tried from the planet region, so the missing planet object is what holds it
    // back; the craft must also stay in its region.
    craft->region = &planet;
    climb_to_space();
    EXPECT_EQ(view_sequence_phase, SEQUENCE_NONE);
    EXPECT_EQ(craft->region, &planet);

    planet_feature.object = &planet_object;
    craft->region = &space;
    begin_planetfall(planet_object.position);
    EXPECT_EQ(view_sequence_phase, SEQUENCE_ORBIT_ENTRY);
    ExpectNear(craft->saved_position, planet_object.position, 0);
}

TEST_F(Sequences, ClimbFliesTowardTheStartPointThenPlacesTheCraft)
{
    ShipRecord* craft = Control(fighter1, Vector3d(0, 0, 20000), &planet);
    craft->planet_data = &planet_feature;
    // Both flags are cleared first, so that finding them at 1 later is the work of the climb.
    pte_objects_dirty = pte_view_dirty = 0;
    WorldObject* viewed = nullptr;
    camera_place(viewed); // a frame from the cockpit over the planet
    climb_to_space();
    EXPECT_EQ(view_sequence_phase, SEQUENCE_CLIMB);
    EXPECT_EQ(craft->region, &space);
    // The position over the terrain does not carry over: the craft appears in space 55000 from the
    // planet's centre along y.
    ExpectNear(craft->position, Vector3d(1000000, 55000, 0), 1e-6);
    ExpectNear(craft->velocity, Vector3d(0, 500, 0), 1e-3);
    // The goal is 25000 further out on the same line. A tenth of that, 2500, is the lead of the
    // camera checked below.
    ExpectNear(craft->sequence_point, Vector3d(1000000, 80000, 0), 1e-6);
    EXPECT_EQ(view_sub_mode, CHASE_STATIC);
    // The static camera watches the climb from a tenth of the way ahead, below and beside the craft (its
    // radius is 10), not from where the cockpit stood over the planet.
    const Vector3d eye(1000000 - 40, 55000 + 2500, -80);
    EXPECT_EQ(camera_place(viewed), &space);
    EXPECT_EQ(viewed, craft);
    ExpectNear(view_origin.Minus(camera_offset), eye, 1e-3);
    // Column 0 of the camera's rotation is its line of sight, which must run from the eye to the
    // craft.
    ExpectNear(matrix_column(camera_transform.rotation, 0), craft->position.Minus(eye).Normalized(), 1e-5);
    // The terrain is told to place its viewer and surface objects afresh.
    EXPECT_EQ(pte_objects_dirty, 1);
    EXPECT_EQ(pte_view_dirty, 1);
    pte_objects_dirty = pte_view_dirty = 0;

    EXPECT_EQ(RunPhase(500), 7000);
    // At the starting 500 a second, 7 seconds would cover only 3500 of the 25000, so the craft is
    // set on the point when the phase ends.
    ExpectNear(craft->position, Vector3d(1000000, 80000, 0), 1e-6);
    EXPECT_EQ(craft->sequence_running, 0);
    EXPECT_EQ(craft->ordered_speed, static_cast<float>(fighter.max_speed));
    EXPECT_EQ(view_mode, VIEW_FIGHTER);
}

TEST_F(Sequences, ReturnToSpaceOnlyForTheCareersThatFlyThemselvesOnAPlanet)
{
    struct Case {
        int career;
        bool on_planet;
        bool climbs;
    };
    for (const Case c : {Case{0, true, true}, Case{2, true, true}, Case{9, true, true}, Case{3, true, false},
                         Case{0, false, false}}) {
        // A case that climbs leaves its phase running, which would spoil the result of the next
        // one.
        view_sequence_phase = SEQUENCE_NONE;
        gamer->career = static_cast<std::int16_t>(c.career);
        ShipRecord* craft = Control(fighter1, Vector3d(0, 0, 20000), c.on_planet ? &planet : &space);
        craft->planet_data = &planet_feature;
        answer_return_to_space(1);
        EXPECT_EQ(view_sequence_phase == SEQUENCE_CLIMB, c.climbs) << c.career << " " << c.on_planet;
    }
    view_sequence_phase = SEQUENCE_NONE;
    // The career is still 0 from the last case and the craft is back on the planet, so a climb
    // would be allowed and only the answer 0 prevents it.
    Control(fighter1, Vector3d(0, 0, 20000), &planet)->planet_data = &planet_feature;
    answer_return_to_space(0);
    EXPECT_EQ(view_sequence_phase, SEQUENCE_NONE);
}

} // namespace
