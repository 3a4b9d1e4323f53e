/*
 * Re-thinks one object per call of ai_update_craft, in a fixed order: upkeep that also covers the
 * player's object, early exits by mission and action, repair of the target and goal links, a
 * search for an enemy, and last the way home or out of the region. A stage may return, so later
 * ones see just the objects that earlier ones let through. An empty target is filled from goal,
 * and escort_defence sets both, which is why it runs before the general search.
 */
#include "flight/craft_ai.h"

#include "commands/diagnostics.h"
#include "audio/sound.h"
#include "commands/craft_orders.h"
#include "core/game_random.h"
#include "data/alliance.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/motion_helpers.h"
#include "dynamics/orders.h"
#include "flight/carrier_ai.h"
#include "flight/sensors.h"
#include "flight/view_sequences.h"
#include "world/fleet_records.h"

#include <algorithm>

namespace {

bool on_planet(const DynamicObject* o)
{
    return o->region && o->region->planet_surface;
}

bool active(const WorldObject* o)
{
    return o && o->IsActive();
}

// Steps 15: an escort defends what it protects. True when the re-think ends here.
bool escort_defence(DynamicObject* o)
{
    WorldObject* protected_object = nullptr;
    bool escorting = false;
    if (o->escorted) {
        // An inactive leader is dropped here and an inactive escort_threat below. With neither
        // left, the function returns false and the re-think goes on to its general search.
        if (!active(o->escorted)) {
            o->escorted = nullptr;
        } else if (o->escorted->region != o->region) {
            object_set_target(o, o->escorted); // follow the leader into its region
            return true;
        } else {
            protected_object = o->escorted;
            escorting = true;
        }
    }
    if (o->escort_threat) {
        if (!active(o->escort_threat)) {
            // A live escort_threat replaces the leader as the object to protect. While the leader
            // is in this region, the escort stays with it even if escort_threat is elsewhere;
            // without a leader it goes after escort_threat across regions.
            o->escort_threat = nullptr;
        } else if (o->escort_threat->region == o->region || escorting) {
            protected_object = o->escort_threat;
        } else {
            object_set_target(o, o->escort_threat);
            return true;
        }
    }
    if (!protected_object) return false;
    // Attackers of the protected object, near first, then at any distance; then those after the escort.
    DynamicObject* h = ai_nearest_hostile(o, protected_object, 80000.0, 2);
    if (!h) h = ai_nearest_hostile(o, protected_object, 0x3fffffff, 2);
    if (!h) h = ai_nearest_hostile(o, o, 48000.0, 4);
    if (!h) return false;
    o->goal = object_set_target(o, h);
    o->action = ACTION_PURSUE;
    return true;
}

} // namespace

void ai_update_craft(DynamicObject* object)
{
    DynamicObject* o = object;
    // May be null, so each use below tests it first; an object without a definition still gets the
    // mission and target stages.
    const ObjectDefinition* def = o->definition;
    const bool fleet = o->fleet_slot >= 0;

    // 1..4: countermeasures off, shields up, the AI's cloak, the threat reaction.
    o->status_flags &= static_cast<std::uint8_t>(~0x80);
    if (fleet && is_fleet_record(o) && static_cast<ShipRecord*>(o)->shield_setting == 0 && !object_is_towing(o))
        craft_set_throttle(static_cast<ShipRecord*>(o), 2, 0);
    // The cloak is engaged only from state 0, so a re-think during a running cloak does not start
    // it again.
    if (o->condition > 50 && (o->cloak_device & 4) && o->cloak_state == 0) {
        o->cloak_device |= 2;
        cloak_engage(o);
    }
    if (!(def && (def->flags & 0x8000)) && !disable_object_tracking && !o->disabled) ai_find_target(o);

    // 5: nothing more during a view sequence or for the player object.
    if (view_sequence_phase != 0 || o == player_object) return;

    // 6: rescues and armour regeneration.
    if (!fleet) {
        ai_send_rescue(o);
        if (o->armor != o->armor_max) {
            const int kind = def ? def->kind : -1;
            if (kind == 21 || kind == 23)
                o->armor += 1;
            else if (kind >= 24 && kind <= 26)
                o->armor += 5;
            // The gain can overshoot, so it is capped: kind 25 with armour 98 of 100 goes to 103
            // and is set back to 100.
            o->armor = std::min(o->armor, o->armor_max);
        }
    }

    // 7, 8: missions without orders wait for a target search; the fixed states and the walking cycle.
    if (o->mission == MISSION_NONE || o->mission == MISSION_BAIL_OUT) {
        // These two missions end the re-think unless a target search was set as the action; only
        // then does the object become a MISSION_SAD one and go on.
        if (o->action != ACTION_TARGET_SEARCH) return;
        o->mission = MISSION_SAD;
    }
    // The walking cycle moves one action per re-think: ahead, pause, a turn to a side picked by
    // one random bit, then ahead again. The states in the first group are left for other code to
    // end.
    switch (o->action) {
    case ACTION_DRIFT:
    case ACTION_BEAM_UP:
    case ACTION_BEAM_DOWN:
    case ACTION_LAND:
    case ACTION_WAIT: return;
    case ACTION_WALK_AHEAD: o->action = ACTION_WALK_PAUSE; return;
    case ACTION_WALK_PAUSE: o->action = (game_rand() & 8) ? ACTION_WALK_TURN_LEFT : ACTION_WALK_TURN_RIGHT; return;
    case ACTION_WALK_TURN_LEFT:
    case ACTION_WALK_TURN_RIGHT:
    case ACTION_WALK_REV_BACK:
    case ACTION_WALK_REV_LEFT:
    case ACTION_WALK_REV_RIGHT: o->action = ACTION_WALK_AHEAD; return;
    default: break;
    }

    // 9, 10: a seeker keeps its target; a route step holds while the target is in another region.
    if (def && def->guidance == 9 && o->target) return;
    // The route step is kept while it lies outside the target's region and the re-think stops, so
    // the target is not replaced on the way. Once the regions match, the step is cleared and
    // normal thinking resumes.
    if (o->route_step && o->target && o->route_step->region != o->target->region) return;
    o->route_step = nullptr;

    // Taken before any stage below can change the target, so that step 18 can tell a new choice of
    // the player from an old one.
    WorldObject* const previous_target = o->target;

    // 12: by mission.
    switch (o->mission) {
    case MISSION_DOCK:
        if (!o->dock_target) ai_leave_region(o, 0);
        return;
    case MISSION_STRIKE:
    case MISSION_CAPTURE:
    case MISSION_ESCORT:
        // An escort needs a leader, a strike or capture needs a goal. Without it the mission falls
        // back to MISSION_SAD and the re-think continues, so a new enemy can be picked in this
        // same call.
        if ((o->mission == MISSION_ESCORT && !o->escorted) || (o->mission != MISSION_ESCORT && !o->goal)) {
            o->mission = MISSION_SAD;
            o->mission_parameter = -1;
            o->tow_order = 0;
        }
        break;
    case MISSION_LAY:
    case MISSION_SWEEP:
    case MISSION_HOLD:
    case MISSION_NAVIGATE:
    case MISSION_STANDARD_ORBIT:
    case MISSION_ENTER_ATMOSPHERE: return;
    case MISSION_LEAVE:
        if (!o->target) ai_leave_region(o, MISSION_LEAVE);
        return;
    default: break;
    }

    // 13: a goal someone else took in tow.
    if (const DynamicObject* goal = as_dynamic(o->goal); goal && goal->towed_by && o->goal == o->target) {
        o->goal = nullptr;
        if (o->mission == MISSION_STRIKE || o->mission == MISSION_CAPTURE) {
            o->mission = MISSION_SAD;
        } else if (o->mission == MISSION_TOW) {
            object_set_target(o, nullptr);
            o->mission = MISSION_NONE;
            o->action = ACTION_WAYFOLLOW;
        }
    }

    // 14: unarmed objects patrol at most.
    if (def && def->gun_count == 0 && def->tube_count == 0 && def->guidance == 0) {
        if (on_planet(o) && (def->flags & 0x20) && o->pp_count == 0) next_patrol_point(o);
        return;
    }

    // 15: escort defence.
    if (escort_defence(o)) return;

    // 16: the links kept consistent.
    if (o->goal && !o->goal->IsActive()) o->goal = nullptr;
    if (!o->target) {
        object_set_target(o, o->goal);
        if (o->target) o->action = ACTION_PURSUE;
    }
    if (o->target && !o->target->IsActive()) {
        object_set_target(o, nullptr);
        o->mission = MISSION_NONE;
        o->action = ACTION_WAYFOLLOW;
    }

    // 17: a new target when the object has no goal.
    if (!o->goal) {
        DynamicObject* t = ai_nearest_hostile(o, o, 0.0, 2);
        // The second search uses another mode when the first finds nobody. If both fail, t is null
        // and the next line clears the old target, so an object without a goal does not hold on to
        // a stale enemy.
        if (!t) t = ai_nearest_hostile(o, o, 0.0, 0);
        if (t != o->target) object_set_target(o, t);
        if (t) o->action = ACTION_PURSUE;
    }

    // 18: the player hears that a hostile turned on it.
    if (player_object && o->target == player_object && previous_target != o->target && o->escorted != player_object &&
        o->home != player_object && o->escort_threat != player_object && object_is_hostile(o, player_object, false) &&
        !player_object->is_on_foot)
        sound_queue_delayed("JXV3.WAV", 4000);

    // 19, 20: nothing left to do.
    if (!o->target) object_set_target(o, o->goal);
    if (on_planet(o)) {
        if (o->pp_count == 0) next_patrol_point(o);
        return;
    }
    // Fleet craft stop here and are not sent home or out of the region by this function. Others
    // get past it only with no target, goal, dock target or patrol mission, and no leader other
    // than their home.
    if (object_on_patrol_mission(o) || fleet || o->target || o->goal || (o->escorted && o->escorted != o->home) ||
        o->dock_target)
        return;
    if (!o->home) {
        if (o->pz_count > 0) {
            update_mine(o);
            o->goal = nullptr;
        } else {
            ai_leave_region(o, MISSION_LEAVE);
        }
    } else if (object_on_roaming_mission(o)) {
        ai_break_off(o);
    }
}
