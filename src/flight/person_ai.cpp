/*
 * Decides what a person does next each time its re-think runs. ai_update_person passes through a
 * chain of gates, from the player and fixed actions over mission upkeep and escort defence to the
 * choice of a target, and the first gate that applies ends the call. Only a person with nothing
 * left to do reaches the end, where it may leave or break off. ai_choose_post_slot and
 * ai_walk_back_off work outside that chain, but the route step and walking actions they set are
 * read by it.
 */
#include "flight/person_ai.h"

#include "commands/diagnostics.h"
#include "audio/sound.h"
#include "core/fatal_error.h"
#include "core/game_random.h"
#include "core/matrix.h"
#include "data/alliance.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/model_tags.h"
#include "dynamics/orders.h"
#include "flight/carrier_ai.h"
#include "flight/orders.h"
#include "flight/sensors.h"
#include "flight/view_sequences.h"
#include "world/fleet_records.h"
#include "world/region_lists.h"

#include <new>
#include <vector>

namespace {

// The key of the model tags that mark the post slots of a supply platform.
constexpr int TAG_POST_SLOT = 5;
constexpr int POST_SLOTS = 6;

bool active(const WorldObject* o)
{
    return o && o->IsActive();
}

bool on_planet(const DynamicObject* o)
{
    return o->region && o->region->planet_surface;
}

// The escort defence of a person. E is the live escorted object; an attacker of the protected object
// is taken only while there is none. True when the re-think ends here.
bool escort_defence(DynamicObject* o, WorldObject*& live_escorted)
{
    // Starts as the escorted object and is replaced by a live escort_threat in the same region; a
    // threat in another region is dropped and the escorted object, or null, serves again.
    WorldObject* protected_object = nullptr;
    live_escorted = nullptr;
    if (o->escorted) {
        if (!active(o->escorted)) {
            o->escorted = nullptr;
        } else {
            live_escorted = o->escorted;
            if (o->escorted->region != o->region) {
                o->escorted = nullptr;
                return true;
            }
            protected_object = o->escorted;
        }
    }
    if (o->escort_threat) {
        if (!active(o->escort_threat)) {
            o->escort_threat = nullptr;
        } else {
            protected_object = o->escort_threat;
            if (o->escort_threat->region != o->region) {
                o->escort_threat = nullptr;
                protected_object = o->escorted;
            }
        }
    }
    if (!protected_object) return false;
    // The search widens in steps: near the protected object, then practically without limit around
    // it, then around the person itself.
    DynamicObject* h = ai_nearest_hostile(o, protected_object, 80000.0, 2);
    if (!h) h = ai_nearest_hostile(o, protected_object, 0x3fffffff, 2);
    if (!h) h = ai_nearest_hostile(o, o, 48000.0, 4);
    if (!h || live_escorted) return false;
    o->goal = object_set_target(o, h);
    // A halted person gets the target but keeps standing.
    if (o->action != ACTION_HALT) o->action = ACTION_PURSUE;
    return true;
}

bool wanted_kind_mission(int mission)
{
    return mission == MISSION_SAD || mission == MISSION_SEAD || mission == MISSION_CAP;
}

} // namespace

void ai_update_person(DynamicObject* object)
{
    DynamicObject* o = object;
    const ObjectDefinition* def = o->definition;

    // The threat reaction.
    o->status_flags &= static_cast<std::uint8_t>(~0x80);
    if (!(def && (def->flags & 0x8000)) && !disable_object_tracking && !o->disabled) ai_find_target(o);
    // The player's own person has had its target search above, but its mission and action are left
    // alone, as are those of all persons during a view sequence.
    if (view_sequence_phase != 0 || o == player_object) return;

    // Rescues; a person outside the fleet holding a post does nothing more.
    if (o->fleet_slot < 0) {
        ai_send_rescue(o);
        if (o->route_step) return;
    }

    if (o->mission == MISSION_NONE || o->mission == MISSION_BAIL_OUT) {
        if (o->action != ACTION_TARGET_SEARCH) return;
        o->mission = MISSION_SAD;
    }

    // The fixed states and the walking cycle, one step per re-think.
    switch (o->action) {
    case ACTION_DRIFT:
    case ACTION_BEAM_UP:
    case ACTION_BEAM_DOWN:
    case ACTION_LAND:
    case ACTION_WAIT: return;
    // A walk runs ahead, pause, turn, ahead, one change per call. Reverse walks started by
    // ai_walk_back_off rejoin the cycle at ahead.
    case ACTION_WALK_AHEAD: o->action = ACTION_WALK_PAUSE; return;
    case ACTION_WALK_PAUSE: o->action = (game_rand() & 8) ? ACTION_WALK_TURN_LEFT : ACTION_WALK_TURN_RIGHT; return;
    case ACTION_WALK_TURN_LEFT:
    case ACTION_WALK_TURN_RIGHT:
    case ACTION_WALK_REV_BACK:
    case ACTION_WALK_REV_LEFT:
    case ACTION_WALK_REV_RIGHT: o->action = ACTION_WALK_AHEAD; return;
    default: break;
    }

    // Kept before anything below changes the target, so that the warning sound can tell a newly
    // chosen target from one already held.
    WorldObject* const previous_target = o->target;
    if (o->route_step && o->target) return;

    switch (o->mission) {
    case MISSION_DOCK:
        if (!o->dock_target) ai_leave_region(o, 0);
        return;
    case MISSION_STRIKE:
    case MISSION_CAPTURE:
        if (o->goal && o->goal->region != o->region) {
            o->goal = nullptr;
            o->mission = MISSION_SAD;
        }
        break;
    case MISSION_ESCORT:
        // The parameter -1 means any kind, so the search that replaces the escort starts without a
        // wanted kind.
        if (!o->escorted) {
            o->mission = MISSION_SAD;
            o->mission_parameter = -1;
            o->tow_order = 0;
        }
        break;
    case MISSION_LAY:
    case MISSION_SWEEP:
    case MISSION_NAVIGATE:
    case MISSION_STANDARD_ORBIT:
    case MISSION_ENTER_ATMOSPHERE: return;
    case MISSION_LEAVE:
        if (!o->target) ai_leave_region(o, MISSION_LEAVE);
        return;
    default: break;
    }

    // A goal someone else took in tow.
    if (const DynamicObject* goal = as_dynamic(o->goal); goal && goal->towed_by && o->goal == o->target) {
        o->goal = nullptr;
        if (o->mission == MISSION_STRIKE || o->mission == MISSION_CAPTURE) {
            o->mission = MISSION_SAD;
            o->mission_parameter = -1;
            o->tow_order = 0;
        } else if (o->mission == MISSION_TOW) {
            // With no mission and this action, the next re-think stops at the mission test near
            // the top unless a new order comes first.
            object_set_target(o, nullptr);
            o->mission = MISSION_NONE;
            o->action = ACTION_WAYFOLLOW;
        }
    }

    WorldObject* live_escorted = nullptr;
    if (escort_defence(o, live_escorted)) return;

    if (o->goal && !o->goal->IsActive()) o->goal = nullptr;
    // An empty target is filled from the goal. An inactive one is only cleared here; if a goal
    // remains, it becomes the target further down.
    if (!o->target)
        object_set_target(o, o->goal);
    else if (!o->target->IsActive())
        object_set_target(o, nullptr); // mission and AI state stay as they are

    // Without a goal or anyone to escort, the nearest hostile is the target, whatever it was.
    if (!o->goal && !live_escorted) {
        // A search without result gives null, which clears the target as well.
        DynamicObject* t = ai_nearest_hostile(o, o, 0.0, 2);
        if (!t) t = ai_nearest_hostile(o, o, 0.0, 0);
        object_set_target(o, t);
    }

    // Sounds only when this re-think turned the target to the player, who must be hostile, not on
    // foot and not linked to the person as escorted object, home or escort threat.
    if (player_object && o->target == player_object && previous_target != o->target && o->escorted != player_object &&
        o->home != player_object && o->escort_threat != player_object && object_is_hostile(o, player_object, false) &&
        !player_object->is_on_foot)
        sound_queue_delayed("JXV3.WAV", 4000);

    if (!o->target) object_set_target(o, o->goal);

    if (const DynamicObject* t = as_dynamic(o->target);
        t && t->definition && t->definition->kind == o->mission_parameter)
        o->tow_order = 1;

    if (on_planet(o)) {
        // On a planet the call ends here, so the leaving and breaking off below do not apply
        // there. Halted persons get no new patrol point.
        if (o->pp_count == 0 && o->action != ACTION_HALT) next_patrol_point(o);
        return;
    }
    if (object_on_patrol_mission(o)) return;

    // Nothing left to do.
    if (o->target || o->goal || (o->escorted && o->escorted != o->home) || o->dock_target) return;
    // A wanted kind is given up only after it was once found. With parameter 7, a target of kind 7
    // sets tow_order; when target and goal are gone, this block resets the parameter to -1, and
    // the re-think after that gets past it. Until then the person keeps waiting for its kind.
    if (wanted_kind_mission(o->mission) && o->mission_parameter != -1) {
        if (o->tow_order) {
            o->tow_order = 0;
            o->mission_parameter = -1;
        }
        return;
    }
    if (o->fleet_slot >= 0) return;
    if (!o->home)
        ai_leave_region(o, MISSION_LEAVE);
    else if (object_on_roaming_mission(o))
        ai_break_off(o);
}

void ai_choose_post_slot(DynamicObject* object)
{
    DynamicObject* o = object;
    if (!object_is_person(o) || !o->region) return;

    DynamicObject* chosen = nullptr;
    int chosen_slot = -1;
    double chosen_distance = 0.0;
    for (DynamicObject* r = o->region->objects; r; r = next_dynamic(r)) {
        if (!r->IsSupplyPlatform()) continue;
        const double d = r->position.Minus(o->position).Length();
        // The first platform with a free slot is taken at any distance; a later one must lie
        // within 5000 and be no farther than the choice so far. After one at 9000, one at 8000 is
        // passed over, while one at 4000 replaces it.
        if (chosen && !(d <= 5000.0 && d <= chosen_distance)) continue;

        bool taken[POST_SLOTS] = {};
        bool refused = false;
        for (DynamicObject* s = o->region->objects; s && !refused; s = next_dynamic(s)) {
            // A person counts at a platform as long as its route step points there. The asking
            // person is skipped, so its own slot reads as free and can be given to it again.
            if (s == o || s->route_step != r) continue;
            // Hostility in either direction rules out the whole platform, not just the slot.
            if (object_is_hostile(s, o, false) || object_is_hostile(o, s, false))
                refused = true;
            else if (s->post_slot >= 0 && s->post_slot < POST_SLOTS)
                taken[s->post_slot] = true;
        }
        if (refused) continue;
        // With slots 0, 1 and 3 taken, this picks 2.
        for (int k = 0; k < POST_SLOTS; ++k) {
            if (taken[k]) continue;
            chosen = r;
            chosen_slot = k;
            chosen_distance = d;
            break;
        }
    }
    if (!chosen) return;

    int tags = 0;
    count_model_tags(TAG_POST_SLOT, tags, chosen->model);
    // The slot's own vectors are read, and a model with too few tags gives no post.
    if (tags <= chosen_slot) return;
    std::vector<TagPointPair> points;
    try {
        points.resize(static_cast<std::size_t>(tags));
    } catch (const std::bad_alloc&) {
        out_of_memory("Dyn_ai", __LINE__);
    }
    TagPointPair* cursor = points.data();
    collect_tag_vectors(TAG_POST_SLOT, cursor, points.data() + points.size(), chosen->model, Matrix(), chosen);
    // The slot number indexes the model's tags in the order they are collected; the test above
    // guarantees that the index exists.
    o->aim_offset = points[static_cast<std::size_t>(chosen_slot)].position;
    o->post_facing = points[static_cast<std::size_t>(chosen_slot)].direction;
    o->post_slot = chosen_slot;
    // The route step is what reserves the slot for others. object_set_target clears it along with
    // the aim offset, so a target set later gives up the post even though post_slot keeps its
    // number.
    o->route_step = chosen;
}

void ai_walk_back_off(DynamicObject* object)
{
    DynamicObject* o = object;
    switch (o->action) {
    case ACTION_WALK_REV_BACK:
    case ACTION_WALK_REV_LEFT:
    case ACTION_WALK_REV_RIGHT:
        o->action = ACTION_WALK_PAUSE;
        o->drive_speed = 0.0f;
        break;
    case ACTION_WALK_AHEAD:
    case ACTION_WALK_PAUSE:
    case ACTION_WALK_TURN_LEFT:
    case ACTION_WALK_TURN_RIGHT:
        o->drive_speed = 0.0f;
        // Adds 0, 1 or 2, so the three reverse actions must stay consecutive values beginning with
        // ACTION_WALK_REV_BACK.
        o->action = static_cast<std::uint8_t>(ACTION_WALK_REV_BACK + game_rand() % 3);
        // Restarting the timer lets the reverse walk last 2500 ms before the re-think turns it
        // into walking ahead.
        o->ai_think_ms = 2500;
        o->ai_think_interval = 2500;
        break;
    default: break;
    }
}
