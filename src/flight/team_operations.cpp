// The tactical states of craft that set people down or take them away, and of objects driven by hand:
// team drops from shuttles and ground vehicles, beaming up and down, walking and driving, and the
// operations of a craft landed at a waypoint (an escape pod sets its people down).
#include "flight/tactical_states.h"

#include "commands/craft_orders.h"
#include "commands/tacops.h"
#include "crew/crew_member.h"
#include "crew/crew_messages.h"
#include "crew/gamer.h"
#include "crew/object_info.h"
#include "data/connect.h"
#include "data/language_texts.h"
#include "dynamics/destruction.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/launch.h"
#include "dynamics/orders.h"
#include "flight/goals.h"
#include "flight/orders.h"
#include "hud/panel_text.h"
#include "models/model_node.h"
#include "onfoot/person_actions.h"
#include "core/vector3d.h"
#include "world/fleet_records.h"
#include "world/probes.h"
#include "world/region_lists.h"
#include "world/waypoints.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr int MARINE_KIND3_ROLE = 0x100B;
constexpr int LEFT_CRAFT_ON_PLANET = 859;
constexpr int PLANET_LOCATION = 107;
constexpr int POD_LOCATION_BASE = 777;
constexpr int DUTY_CODE_BASE = 58;
// The same bit is read by transporter_beam_up as its mark for leaving, so people set down from a
// pod are picked up by the next beam from that region.
constexpr std::uint32_t FLAG_SET_DOWN = 0x08000000;
constexpr std::uint8_t STATUS_SHIMMER = 0x20;
constexpr float WALK_LIMIT = 12800.0f;
constexpr float REVERSE_LIMIT = -6400.0f;
constexpr std::uint32_t DRIVE_TURN = 13107200u; // a binary angle: about 1.1 degrees a frame
// Together with PILOT_COUNT this covers roster indexes 9 to 16.
constexpr int FIRST_PILOT = 9;
constexpr int PILOT_COUNT = 8;

// Both ends belong to the range. Taking 17 from the slot gives the shuttle's index, as occupant
// does; ground vehicles follow from slot 33.
bool shuttle_slot(int slot)
{
    return slot >= 17 && slot <= 32;
}
bool vehicle_slot(int slot)
{
    return slot >= 33 && slot <= 48;
}

// An object without a model counts as finished, so the beam states do not wait for an effect that
// cannot run.
float effect_progress(const DynamicObject* o)
{
    return o->model ? o->model->EffectProgress() : 1.0f;
}

// Whether the person may leave the craft here: space-force marines only in space, everybody else only
// on a planet surface.
bool suits_region(int person, const Region* region)
{
    const bool on_planet = region && region->planet_surface;
    // The comparison works as an exclusive or. A kind 3 marine gives true != false in space and
    // may leave, but true != true on a planet and stays; for everybody else it is the other way
    // round. A null region counts as space.
    return (crew_role_code(person) == MARINE_KIND3_ROLE) != on_planet;
}

// Answers ROSTER_NOBODY for craft that are neither shuttle nor vehicle, which lets the caller's
// loop skip them without a special case.
int occupant(const DynamicObject* craft, int n)
{
    if (!gamer) return ROSTER_NOBODY;
    if (shuttle_slot(craft->fleet_slot)) return gamer->shuttle_occupant(craft->fleet_slot - 17, n);
    if (vehicle_slot(craft->fleet_slot)) return gamer->oc_occupant(craft->fleet_slot - 33, n);
    return ROSTER_NOBODY;
}

void set_velocity_from(DynamicObject* o, const Vector3d& direction)
{
    // Drive speed is in thousandths of the object's radius: 12800 gives a velocity of 12.8 radii.
    // A negative drive speed turns the vector against the given direction.
    o->velocity = direction.Times(static_cast<float>(o->radius * o->drive_speed * 0.001));
}

Vector3d forward_of(const DynamicObject* o)
{
    return matrix_column(o->orientation.rotation, 0);
}

// The angle is unsigned and wraps at a full circle, so a turn the other way is passed as 0u minus
// the angle.
void turn(DynamicObject* o, std::uint32_t angle)
{
    o->orientation.RotateZ(angle);
}

// Sets one pilot down from the pod: true when the pilot was placed, false when killed for want of room.
void set_pilot_down(DynamicObject* pod, CrewMember* pilot, int launch_type)
{
    const int roster = pilot->roster_index();
    DynamicObject* p = as_dynamic(
        launch_object(pod->region, launch_type, 0, nullptr, pod, 0, crew_model_file(roster), 1.0f, roster));
    // With no object to stand for the pilot, the pilot dies here and the location changes below
    // are skipped.
    if (!p) {
        pilot->kill();
        return;
    }
    p->fleet_slot = pod->fleet_slot;
    order_halt(p);
    p->mission = MISSION_NONE;
    p->velocity = Vector3d();
    p->thrust = 0.0f;
    object_set_crew_link(p, 0, crew_role_code(roster));
    p->disabled_state = 1;
    p->flags |= FLAG_SET_DOWN;
    pilot->set_deploy_region(static_cast<std::int16_t>(planet_content_of_region(pod->region)));
    pilot->set_location(LEFT_CRAFT_ON_PLANET);
    pilot->set_launch_region(0);
    gamer->move_crew_to_location(pilot, PLANET_LOCATION);
    choose_person_animation(p, 0);
}

// Announces the landing, then empties the pod: the commander through leave_craft and the on-foot
// fleet record, pilots through objects of their own.
void escape_pod_landed(DynamicObject* pod)
{
    order_halt(pod);
    // The landed pod is given two more minutes of life.
    pod->lifetime_ms = 120000;
    char line[256];
    std::snprintf(line, sizeof line, "%s escape pod landed on %s", object_name(pod), region_name(pod->region));
    crew_message(0, line, nullptr, 1000, 15, 0);

    // The location code of a pod follows from its slot, counted from 1: slot 1 gives 777 and slot
    // 3 gives 779.
    const int pod_location = (pod->fleet_slot - 1) + POD_LOCATION_BASE;
    if (gamer) {
        CrewMember* commander = gamer->crew_member(0);
        if (commander && commander->location() == pod_location) {
            leave_craft(pod->region, 1);
            ShipRecord& on_foot = fleet_records[FLEET_ON_FOOT];
            on_foot.disabled_state = 1;
            on_foot.flags |= FLAG_SET_DOWN;
        }
        // Up to two pilots follow, in roster order; a third stays aboard.
        int left = 0;
        for (int i = 0; i < PILOT_COUNT && left < 2; ++i) {
            CrewMember* pilot = gamer->crew_member(FIRST_PILOT + i);
            if (!pilot || pilot->location() != pod_location) continue;
            // The two pilots use different launch types, 11 for the first and 12 for the second.
            set_pilot_down(pod, pilot, left == 0 ? 11 : 12);
            // A pilot who was killed for want of room also uses up one of the two places.
            ++left;
        }
    }
    // Clearing the mission keeps tactical_landing_ops from taking the pod through its landing
    // again.
    pod->mission = MISSION_NONE;
}

} // namespace

// Each pass launches at most one person and then leaves the state, whether or not anyone was
// found. The timer spaces the launches when the state is entered again.
void tactical_deploy_team(DynamicObject* o, const TacticalStep& step)
{
    if (o->deploy_timer_ms != 0) {
        // The step that brings the timer to 0 still returns. With 40 ms frames a wait of 500 ms
        // takes 13 calls, and the 14th looks for the next person.
        o->deploy_timer_ms = std::max(0, o->deploy_timer_ms - step.frame_ms);
        return;
    }
    const bool vehicle = vehicle_slot(o->fleet_slot);
    const int places = vehicle ? 4 : 20;
    for (int n = 0; n < places; ++n) {
        const int person = occupant(o, n);
        if (person == ROSTER_NOBODY || person == 0) continue;
        if (!suits_region(person, o->region)) continue;
        CrewMember* member = crew_member_by_index(person);
        // Only people whose duty code belongs to this very craft get out: slot 17 asks for code
        // 75, slot 33 for code 91.
        if (!member || crew_duty_code(member) != o->fleet_slot + DUTY_CODE_BASE) continue;
        // The wait is set before the launch, so a failed launch costs the same pause while the
        // loop tries the next person.
        o->deploy_timer_ms = 500;
        DynamicObject* p =
            as_dynamic(launch_object(o->region, 10, 0, nullptr, o, 0, crew_model_file(person), 1.0f, person));
        if (!p) continue;
        object_set_crew_link(p, 0, crew_role_code(person));
        p->action = ACTION_DEPLOYING;
        member->set_deploy_region(static_cast<std::int16_t>(planet_content_of_region(o->region)));
        member->set_location(LEFT_CRAFT_ON_PLANET);
        break;
    }
    o->action = vehicle ? ACTION_WAYFOLLOW : ACTION_LANDING_OPS;
}

// Waits for the beam effect to end, reports the departure and removes the object. If it was the
// commander, control passes to the capital ship.
void tactical_beam_up(DynamicObject* o, const TacticalStep&)
{
    if (effect_progress(o) < 1.0f) return;
    o->beam_timer_ms = 5000;
    Region* region = o->region;
    const std::string place = region_display_name(region_name(region));
    std::snprintf(probe_report_text, sizeof probe_report_text, "%s %s %s", object_name(o),
                  message_text("DYN_TAC_LEFT"), place.c_str());
    probe_report_in_region(4, region);
    // Read before vanish_object, as are the names for the report, so nothing is asked of the
    // object after its removal.
    const bool commander = o->crew_index == 0;
    vanish_object(o);
    if (!commander) return;
    if (gamer) {
        gamer->player_craft_class = 0;
        gamer->player_craft_index = 0;
    }
    player_object = &fleet_records[FLEET_CAPITAL_SHIP];
    TacopsResetView(1);
}

void tactical_beam_down(DynamicObject* o, const TacticalStep&)
{
    if (effect_progress(o) < 1.0f) return;
    o->beam_timer_ms = 5000;
    o->status_flags &= static_cast<std::uint8_t>(~STATUS_SHIMMER);
    // People under orders to hold, or who have bailed out, stay where they arrive; others take up
    // their waypoints.
    o->action = (o->mission == MISSION_HOLD || o->mission == MISSION_BAIL_OUT) ? ACTION_HALT : ACTION_WAYFOLLOW;
}

// The state decides how drive speed and heading change. Speed changes scale with the frame time,
// while turns are a fixed angle per call.
void tactical_drive(DynamicObject* o, int state, const TacticalStep& step)
{
    const float ms = static_cast<float>(step.frame_ms);
    switch (state) {
    case ACTION_WALK_AHEAD:
        o->thrust = 0.0f;
        // Speed grows by 16 in a 40 ms frame, so a standing object needs 32 seconds to reach the
        // limit. From reverse it first has to climb back through 0.
        o->drive_speed = std::min(o->drive_speed + 0.4f * ms, WALK_LIMIT);
        set_velocity_from(o, forward_of(o));
        break;
    case ACTION_WALK_PAUSE:
        o->thrust = 0.0f;
        // Reverse speed dies away twice as fast as speed ahead, and both stop at exactly 0 instead
        // of swinging over. The size of the speed is used below because the velocity already
        // points backward in reverse.
        if (o->drive_speed > 0.0f) o->drive_speed = std::max(0.0f, o->drive_speed - 0.4f * ms);
        else if (o->drive_speed < 0.0f) o->drive_speed = std::min(0.0f, o->drive_speed + 0.8f * ms);
        // Slowing down keeps the direction of travel, whether it was ahead or in reverse.
        if (o->drive_speed != 0.0f)
            o->velocity = o->velocity.Normalized().Times(
                static_cast<float>(o->radius * std::fabs(o->drive_speed) * 0.001));
        else
            o->velocity = Vector3d();
        break;
    // Only the heading turns here; the velocity keeps its old direction until a state that calls
    // set_velocity_from runs.
    case ACTION_WALK_TURN_LEFT: turn(o, DRIVE_TURN); break;
    case ACTION_WALK_TURN_RIGHT: turn(o, 0u - DRIVE_TURN); break;
    case ACTION_WALK_REV_BACK:
    case ACTION_WALK_REV_LEFT:
    case ACTION_WALK_REV_RIGHT:
        o->thrust = 0.0f;
        o->drive_speed = std::max(o->drive_speed - 0.8f * ms, REVERSE_LIMIT);
        // The velocity is taken from the heading before the turn, so steering in reverse shows in
        // the direction of travel one call later.
        set_velocity_from(o, forward_of(o));
        if (state == ACTION_WALK_REV_LEFT) turn(o, DRIVE_TURN);
        if (state == ACTION_WALK_REV_RIGHT) turn(o, 0u - DRIVE_TURN);
        break;
    default: break;
    }
}

// A pod sets its people down. Other craft carry out the action of their waypoint first and then
// halt, with dust_off_ms telling how long they stay.
void tactical_landing_ops(DynamicObject* o, const TacticalStep&)
{
    if (o->mission == MISSION_BAIL_OUT) {
        escape_pod_landed(o);
    } else if (o->dust_off_ms == 0) {
        WaypointList* list = waypoint_list_of_object(o);
        const int dwell = list ? waypoint_dwell_ms(list) : 0;
        if (dwell != 0) {
            switch (waypoint_action_step(o, list)) {
            // The action is still going on: the state is kept and the next call carries on with
            // it.
            case 0: return;
            case 2:
                o->action = ACTION_HALT;
                o->dust_off_ms = 999;
                return;
            // The stay is the waypoint's dwell time plus one second: a dwell of 5000 gives 6000.
            case 1: o->dust_off_ms = dwell + 1000; break;
            default: break;
            }
        }
    }
    if (o->fleet_slot == FLEET_CAPITAL_SHIP) engines_stop(o);
    o->action = ACTION_HALT;
}
