/*
 * Takes objects out of play and makes the debris, pods and fires that come with it. kill_object
 * turns away inactive or already dying objects, marks the scenery source, poses the model and
 * announces the kill, then passes moving objects on to destroy_object. That runs in a fixed order:
 * riders, explosion, tow links, points, script signals, crew, pods, fleet slot, launch slots. A
 * shared stack of objects under destruction stops riders from looping back through the two calls.
 * vanish_object takes the quiet path, with bookkeeping but no explosion or pods. Fragments are
 * made separately by create_blast, which grenade_end calls.
 */
#include "dynamics/destruction.h"

#include "audio/sound.h"
#include "commands/object_queries.h"
#include "commands/tacops.h"
#include "core/debug_log.h"
#include "core/fatal_error.h"
#include "core/game_random.h"
#include "core/frame_state.h"
#include "core/render_switches.h"
#include "core/start_switches.h"
#include "crew/craft_status.h"
#include "crew/crew_messages.h"
#include "crew/object_info.h"
#include "data/class_database.h"
#include "data/connect.h"
#include "data/item_defs.h"
#include "data/language_texts.h"
#include "data/object_definitions.h"
#include "dynamics/hit_effects.h"
#include "dynamics/launch.h"
#include "dynamics/model_tags.h"
#include "dynamics/motion_helpers.h"
#include "dynamics/object_init.h"
#include "dynamics/orders.h"
#include "dynamics/strike.h"
#include "effects/effect_list.h"
#include "effects/particle_effects.h"
#include "effects/special_fx_manager.h"
#include "effects/trail_effects.h"
#include "flight/cargo_transfer.h"
#include "flight/orders.h"
#include "hud/contact_list.h"
#include "models/breakup.h"
#include "models/model_node.h"
#include "core/matrix.h"
#include "core/transform.h"
#include "core/vector3d.h"
#include "flight/view_sequences.h"
#include "crew/crew_member.h"
#include "crew/gamer.h"
#include "terrain/terrain_height.h"
#include "core/game_config.h"
#include "terrain/planets.h"
#include "world/awards.h"
#include "world/fleet_records.h"
#include "world/group.h"
#include "world/probes.h"
#include "world/region_lists.h"
#include "world/script_signals.h"
#include "world/waypoints.h"
#include "world/world_random.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <string>

namespace {

// The base kind of a definition that has no base to return to.
constexpr int no_home_base_kind = 43;

// Minutes until a launch slot whose craft was destroyed may launch again.
constexpr int launch_slot_resupply_minutes = 1800;

// The objects whose destruction is running, innermost last. A rider chain is as deep as it is long;
// a cycle of riders comes back to an object already here and stops.
constexpr int destroying_capacity = 256;
// Used as a stack: only the first destroying_count entries are valid, and the pointers are not
// owned. DestructionScope does the pushing and popping.
DynamicObject* destroying[destroying_capacity];
int destroying_count = 0;

bool being_destroyed(const WorldObject* o)
{
    for (int i = 0; i < destroying_count; ++i)
        if (destroying[i] == o) return true;
    return false;
}

// Keeps an object on the destroying stack for the length of one destroy_object call. The
// destructor pops it on whichever path leaves the function, including the early return after a
// missile's explosion.
class DestructionScope {
  public:
    // With 256 entries in place the push is skipped. pushed_ remembers this, so that the
    // destructor does not pop an entry belonging to an outer call.
    explicit DestructionScope(DynamicObject* o) : pushed_(destroying_count < destroying_capacity)
    {
        if (pushed_) destroying[destroying_count++] = o;
    }
    ~DestructionScope()
    {
        if (pushed_) --destroying_count;
    }
    // A copy would pop the stack a second time, so copying is ruled out.
    DestructionScope(const DestructionScope&) = delete;
    DestructionScope& operator=(const DestructionScope&) = delete;

  private:
    bool pushed_;
};

// Picks the definition by object type: dynamic objects have their own, shots use head_definition,
// and anything else yields null, which callers must handle.
const ObjectDefinition* moving_definition(const WorldObject* o)
{
    if (const DynamicObject* d = as_dynamic(o)) return d->definition;
    if (o->IsShot()) return static_cast<const MovingObject*>(o)->head_definition;
    return nullptr;
}

// Sets flag 2 and clears flag 0x80 on the linked scenery source, leaving the other bits alone:
// 0x81 becomes 0x03. An object without a source is skipped.
void mark_scenery_destroyed(WorldObject* o)
{
    if (auto* source = static_cast<ScenerySource*>(o->scenery_source)) source->flags = (source->flags | 2u) & ~0x80u;
}

// Kind 24 counts only while its flag 8 is clear; the other three kinds count whatever their flags.
// destroy_object uses the answer to choose listing over an immediate explosion.
bool is_naval(const ObjectDefinition* d)
{
    return d->kind == 17 || d->kind == 32 || d->kind == 33 || (d->kind == 24 && !(d->flags & 8u));
}

// The factor handed to model_start_breakup. Kinds not listed get the full 1.0, and so does the -1
// that explode passes for an object without a definition.
float breakup_scale(int kind)
{
    switch (kind) {
    case 25:
    case 26:
        return 0.1f;
    case 2:
    case 3:
    case 24:
    case 21:
    case 17:
        return 0.2f;
    case 23:
    case 11:
    case 32:
        return 0.3f;
    case 18:
    case 14:
    case 27:
    case 28:
    case 33:
    case 15:
        return 0.5f;
    case 19:
    case 22:
    case 20:
        return 0.65f;
    default:
        return 1.0f;
    }
}

// An object in no region counts as not being on a planet, so callers need no null check of their
// own.
bool on_planet(const WorldObject* o)
{
    return o->region && o->region->planet_surface;
}

// The downcast is valid only for objects that really are fleet records, which is why
// is_fleet_record decides first. Null therefore means "not one of the fleet's craft", and callers
// branch on it.
ShipRecord* record_of(DynamicObject* o)
{
    return is_fleet_record(o) ? static_cast<ShipRecord*>(o) : nullptr;
}

// The dying pose of step 3 of a kill.
void dying_pose(WorldObject* o)
{
    if (!o->model || object_is_person(o)) return;
    const ObjectDefinition* definition = moving_definition(o);
    // A missing definition counts as leaving no wreck, so static objects, for which
    // moving_definition gives null, also have their model rebuilt here. The old instance has to be
    // released before the new one is created.
    if (config_optimize_models() && !(definition && definition->LeavesWreck())) {
        model_instance_release(o);
        model_instance_create(o, false);
    } else if (o->group && o->group->model) {
        // The object's own model takes over the world matrix of the group's model, so the break-up
        // starts where the group model stands rather than from whatever matrix the instance last
        // held.
        Matrix root;
        o->group->model->GetWorldTM(root);
        o->model->SetWorldTM(root);
    }
}

// A fighter of the player's carrier credits its pilot (or copilot) with the kill.
void credit_fighter_kill(DynamicObject* fighter)
{
    // Credit needs a fighter slot, 1 to 16, whose state is SLOT_IN_USE. A slot in state 2, whose
    // crew has bailed out, earns nothing.
    ShipRecord* record = record_of(fighter);
    if (!record || fighter->fleet_slot < 1 || fighter->fleet_slot > 16 || record->slot_state != SLOT_IN_USE) return;
    if (!on_planet(fighter)) pilot_voice_message(fighter->fleet_slot, message_text("PILOT_KILL"));
    if (!gamer) return;
    const int k = fighter->fleet_slot - 1;
    // The crew are pilot slots (253 the commander); the kill goes to the roster index of the person.
    const auto alive = [](int pilot) { return crew_life_factor(crew_pilot(pilot)) > 0; };
    const int pilot = gamer->assigned_fighter_pilot(k);
    // The copilot is looked at only when the pilot is dead, so a kill is counted at most once;
    // with both dead nobody gets it.
    if (alive(pilot)) {
        crew_add_kill(crew_pilot(pilot)->roster_index());
        return;
    }
    const int copilot = gamer->assigned_fighter_copilot(k);
    if (alive(copilot)) crew_add_kill(crew_pilot(copilot)->roster_index());
}

void announce_kill(WorldObject* o, WorldObject* culprit)
{
    if (DynamicObject* fighter = as_dynamic(culprit)) credit_fighter_kill(fighter);
    // kill_object calls this only with a non-null culprit, so a match also proves that
    // player_object can be dereferenced.
    if (culprit == player_object) {
        if (player_object->on_foot) commander_add_kill();
        if (player_object->is_capital_ship) sound_queue_delayed("JXV11.WAV", 10000);
    }
    const DynamicObject* dynamic = as_dynamic(o);
    // Static objects and definitions with flag 0x4000 get no report. A dynamic object without a
    // definition is still reported.
    if (dynamic && !(dynamic->definition && (dynamic->definition->flags & 0x4000u))) {
        const int n = std::snprintf(probe_report_text, sizeof probe_report_text, "%s %s", object_name(o),
                                    message_text("DESTROYED"));
        // snprintf returns the length it wanted, not what it wrote. With n = 30 the second part
        // starts at byte 30, over the terminator. A negative n is a failure, and an n at or above
        // the size means the buffer is already full, so the culprit is left out.
        if (n >= 0 && n < PROBE_REPORT_TEXT_SIZE)
            std::snprintf(probe_report_text + n, sizeof probe_report_text - static_cast<size_t>(n), " %s %s",
                          message_text("BY"), object_name(culprit));
        probe_report_in_region(1, o->region);
    }
    debug_printf("%s destroyed\n", object_name(o));
}

// Looks through both forms a hold can take: the unpacked array, indexed by commodity, and the
// packed list of pairs. Either may be null, and a single nonzero count is enough.
bool carries_cargo(const DynamicObject* o)
{
    if (o->cargo_unpacked)
        for (int i = 0; i < COMMODITY_COUNT; ++i)
            if (o->cargo_unpacked[i] != 0) return true;
    if (o->cargo_packed)
        for (int i = 0; i < o->cargo_pairs; ++i)
            if (o->cargo_packed[i].count != 0) return true;
    return false;
}

// Only counts are zeroed. The arrays and the commodity numbers in the packed pairs stay, so the
// hold keeps its layout.
void empty_hold(DynamicObject* o)
{
    if (o->cargo_unpacked)
        for (int i = 0; i < COMMODITY_COUNT; ++i) o->cargo_unpacked[i] = 0;
    if (o->cargo_packed)
        for (int i = 0; i < o->cargo_pairs; ++i) o->cargo_packed[i].count = 0;
}

// The hold, less the commodities 445..461 (what the ship itself is made of), goes to the pod.
void hand_over_hold(DynamicObject* from, DynamicObject* to)
{
    // The transfer buffer is shared and cargo_to_buffer adds to what it finds, so it must be
    // cleared first or an earlier transfer would leak into this pod. The trimming below has to sit
    // between filling and unloading the buffer.
    clear_cargo_buffer();
    cargo_to_buffer(from);
    for (int i = 445; i < COMMODITY_COUNT; ++i) cargo_transfer_buffer[i] = 0;
    cargo_from_buffer(to);
    empty_hold(from);
}

// Step 12: pods and cargo. The launched escape pod, if any.
DynamicObject* eject_pods_and_cargo(DynamicObject* o)
{
    const bool cargo = carries_cargo(o);
    const int kind = o->definition ? o->definition->kind : -1;
    // Without escape pods the whole hold goes into a single container. Kind 4 is excepted and
    // drops none, even when it is loaded.
    if (o->escape_pods == 0 && cargo && kind != 4) {
        if (auto* drop = as_dynamic(launch_object(o->region, 10, 0, nullptr, o, 0, "CARGO1.3D", 0.0f, -1))) {
            order_halt(drop);
            hand_over_hold(o, drop);
            drop->lifetime_ms = 0;
        }
    }
    DynamicObject* escape_pod = nullptr;
    for (int j = 0; j < o->escape_pods; ++j) {
        // Four cases. Outside the fleet, a loaded object makes each pod a cargo pod. A loaded
        // fleet craft makes none, so its pods carry people. Without cargo, a coin is tossed for
        // each pod, fleet or not. The random number is drawn only in that cargoless case, which
        // matters to anything relying on the sequence of draws.
        const bool cargo_pod = (o->fleet_slot < 0 && cargo) || (!cargo && (game_rand() & 1));
        if (cargo_pod) {
            auto* pod = as_dynamic(launch_object(o->region, 13, j, nullptr, o, 0, nullptr, 0.0f, -1));
            if (!pod) continue;
            order_halt(pod);
            if (cargo) {
                hand_over_hold(o, pod);
                pod->lifetime_ms = 0;
            } else {
                // Gives 5 to 10 different draws of one unit each. The lifetime below runs from
                // 300000 to 899940 ms, about 5 to 15 minutes, while pods with the real hold get 0
                // instead.
                random_pod_cargo(pod, 5 + game_rand() % 6, 1);
                pod->lifetime_ms = (game_rand() % 10000) * 60 + 300000;
            }
        } else if (o->fleet_slot != FLEET_CAPITAL_SHIP || j > 3) {
            // On the capital ship the pod indices 0 to 3 launch no escape pod; they begin at index
            // 4. Other craft launch from index 0.
            auto* pod = as_dynamic(launch_object(o->region, 6, j, nullptr, o, 0, nullptr, 0.0f, -1));
            if (!pod) continue;
            // With several escape pods the last one launched is returned, and that is the one
            // fighter_destroyed turns into the fighter's record.
            escape_pod = pod;
            // The player's own pod gets no order to leave, since what happens to it is settled
            // later.
            if (o != player_object) ai_leave_region(pod, MISSION_LEAVE);
        }
    }
    return escape_pod;
}

// Step 11: a fleet craft of the player is lost. False when the fighter's crew was already in its pod
// (nothing more is ejected).
bool fleet_craft_lost(DynamicObject* o, ShipRecord* record)
{
    const int slot = o->fleet_slot;
    const std::uint8_t state = record->slot_state;
    const bool lost_player = o == player_object;
    // The three slot ranges map to zero-based indices in the gamer's stores: slot 35 is craft 2,
    // slot 20 is shuttle 3, slot 5 is fighter 4. The first two ranges are freed here at once.
    if (slot >= 33 && slot <= 48 && state == SLOT_IN_USE) {
        reset_fleet_waypoints(o);
        o->velocity = Vector3d();
        if (gamer) gamer->lose_oc(slot - 33);
        record->slot_state = SLOT_FREE;
        if (lost_player) begin_loss_view_sequence();
    } else if (slot >= 17 && slot <= 32 && (state == SLOT_IN_USE || state == SLOT_IN_FLIGHT)) {
        reset_fleet_waypoints(o);
        o->velocity = Vector3d();
        if (gamer) gamer->lose_shuttle(slot - 17);
        record->slot_state = SLOT_FREE;
        if (lost_player) begin_loss_view_sequence();
    } else if (slot >= 1 && slot <= 16) {
        // The slot state stays untouched for fighters, because fighter_destroyed still has to read
        // it once the pods have been launched.
        if (state == SLOT_IN_USE || state == SLOT_IN_FLIGHT) {
            reset_fleet_waypoints(o);
            o->velocity = Vector3d();
        } else if (state == 2) {
            // State 2 is what fighter_destroyed sets when the crew bails out, so the record now
            // stands for the pod. Losing it kills that crew, and false keeps a pod from ejecting
            // pods of its own.
            if (gamer) gamer->kill_evac_pod_crew(slot - 1);
            return false;
        }
    }
    return true;
}

// Step 13: a fighter of the player's carrier; its crew may bail out in the pod it launched.
void fighter_destroyed(ShipRecord* record, DynamicObject* pod, int pods)
{
    const int k = record->fleet_slot - 1;
    // Taken before swap_dynamic exchanges the contents of the record and the pod.
    const bool was_player = record == player_object;
    reset_fleet_waypoints(record);
    if (record->slot_state == SLOT_IN_USE || record->slot_state == SLOT_IN_FLIGHT) {
        if (pod && pods) {
            // Marks the slot as flying on as a pod. Should the pod be destroyed in turn,
            // fleet_craft_lost kills its crew and the last branch here frees the slot.
            record->slot_state = 2;
            if (gamer) gamer->fighter_crew_eject(k);
            pilot_voice_message(record->fleet_slot, message_text("PILOT_BAILOUT"));
            // The crew is moved to the pod first and then killed unless the setting is 1; the pod
            // itself flies on either way.
            if (evacuation_setting != 1 && gamer) gamer->kill_evac_pod_crew(k);
            record->group = group_find_by_model("EJECTPOD.3D");
            // The fleet slot now follows the pod.
            swap_dynamic(*record, *pod);
            // Home, flags and orders are written after the swap so that they land on the pod's
            // data, which the record now holds. Set earlier, they would have gone to the dying
            // fighter.
            record->home = &fleet_records[FLEET_CAPITAL_SHIP];
            record->nav_flags = 3;
            if (on_planet(record)) {
                // The pod sets down on the ground under the point it was thrown out at.
                const Vector3d& at = record->position;
                order_land(record, Vector3d(at.x, at.y, terrain_height(at)), -1);
                record->mission = MISSION_BAIL_OUT;
            } else {
                order_return_to_base(record);
            }
        } else {
            // fighter_loss_allowed only decides whether the gamer's fighter is struck off; the
            // slot is freed regardless.
            if (gamer && fighter_loss_allowed) gamer->lose_fighter(k);
            record->slot_state = SLOT_FREE;
        }
    } else if (record->slot_state == 2) {
        record->slot_state = SLOT_FREE;
    }
    if (was_player) begin_loss_view_sequence();
}

// Finds the slot of the home that still points at the lost craft and starts its waiting time. Only
// the first match is handled. At clock minute 5000 the slot gets the timer 6800. State 4 sets this
// loss apart from state 3, which docking gives a craft that came back.
void free_home_launch_slot(DynamicObject* o)
{
    DynamicObject* home = as_dynamic(o->home);
    if (!home || !home->launch_slots) return;
    for (int i = 0; i < home->n_launch_slots; ++i) {
        LaunchSlot& slot = home->launch_slots[i];
        if (slot.object != o) continue;
        slot.object = nullptr;
        slot.state = 4;
        slot.timer = game_clock_minutes + launch_slot_resupply_minutes;
        debug_printf("%s fighter %d destroyed (resupply in %d minutes)\n", object_name(home), i,
                     launch_slot_resupply_minutes);
        return;
    }
}

// Step 16: what this object launched is handed on to its own home.
void hand_on_launched(DynamicObject* o)
{
    if (!o->launch_slots) return;
    for (int i = 0; i < o->n_launch_slots; ++i) {
        DynamicObject* child = as_dynamic(o->launch_slots[i].object);
        // A child that has since taken another home is left alone.
        if (!child || child->home != o) continue;
        if (object_is_person(child)) {
            // A person whose kind has a base to go back to sets off for one; the others stay with
            // whatever home is at hand.
            if (child->definition && child->definition->HomeBaseKind() != no_home_base_kind) {
                order_return_to_base(child);
                continue;
            }
            // Home is cleared first and replaced only by one in the person's own region, so a
            // person never keeps a pointer to the destroyed object. Other children take over the
            // home even when it is null or elsewhere.
            child->home = nullptr;
            if (o->home && o->home->region == child->region) child->home = o->home;
        } else {
            child->home = o->home;
        }
    }
}

void explosion_sound(DynamicObject* o)
{
    char name[32];
    // The remainder plus one picks files 1 to 8 on a planet and 1 to 5 in space, so these numbered
    // sounds have to exist.
    if (on_planet(o))
        std::snprintf(name, sizeof name, "explode_planet%d.wav", 1 + game_rand() % 8);
    else
        std::snprintf(name, sizeof name, "explode_space%d.wav", 1 + game_rand() % 5);
    sound_play(name, nullptr, o, 0.0f, 1.0f, 0.0f);
}

// Step 4: explosion and break-up. False when the destruction ends here (a missile).
bool explode(DynamicObject* o)
{
    const ObjectDefinition* definition = o->definition;
    const bool missile = object_is_missile(o);
    if (!o->group || !o->model) {
        // Without a model there is nothing to break up; the object still leaves play.
        detach_trail_effects(o);
        o->life_state = LIFE_DEAD;
        // A non-missile without a model still returns true, so links, points, signals and pods are
        // dealt with as usual.
        return !missile;
    }
    const int subtype = definition ? definition->subtype : 0;
    // The effect is left out only when both hold: the object is halted and its subtype is 4 or 10.
    // The same subtype in motion still gets it.
    if (o->action != ACTION_HALT || (subtype != 4 && subtype != 10))
        start_explosion_effect(o, explosion_file_for_kind(definition));
    detach_trail_effects(o);
    // Starts the dying phase, in contrast to LIFE_DEAD above, which skips it. It is set before the
    // branch for persons so that they go through it too.
    o->life_state = -127;
    if (object_is_person(o)) {
        // A person falls where it stands: no break-up and no explosion sound.
        o->max_speed = 0.0f;
        o->stance_value = 0.0f;
        o->velocity = Vector3d();
        return true;
    }
    float fall = 0.0f;
    // Fall is 0 in space, 9.8 in a planet region flagged as simulated and 1.6 on other planets.
    if (on_planet(o)) fall = (o->region->flags & REGION_SIMULATED) ? 9.8f : 1.6f;
    if (definition && definition->LeavesWreck()) start_wreck_fire(o);
    model_start_breakup(o->model, breakup_scale(definition ? definition->kind : -1), fall);
    // Played on top of the sound chosen below, not in place of it.
    if (definition && (definition->flags & DEFINITION_BIG_EXPLOSION))
        sound_play("EXPLODE_PLANET6.WAV", nullptr, o, 0.0f, 1.0f, 0.0f);
    if (definition && definition->IsGrenade()) {
        const int kind = definition->kind;
        const bool frag = kind == 30 || kind == 38 || kind == 39 || kind == 40;
        sound_play(frag ? "FGRENADE_EXPLODE1.WAV" : "SGRENADE_EXPLODE2.WAV", nullptr, o, 0.0f, 1.0f, 0.0f);
    } else if (missile) {
        // False makes destroy_object return at once, so a missile gets no points, script signals
        // or pods. Grenades are tested first and therefore always carry on.
        return false;
    } else {
        explosion_sound(o);
    }
    return true;
}

// Fragment definitions by size class (FRAG0..FRAG6) and the six asteroid pieces (ASTEROID13..18).
int fragment_definitions[7];
int asteroid_definitions[6];
// Guards both index tables, which hold nothing usable until find_fragment_definitions has set
// this.
bool fragments_known = false;

// Fills the tables once and then returns at once. FRAG0 to FRAG6 and ASTEROID13 to ASTEROID18 must
// be in the class database, as the lookup results are used directly. The flag is set last, after
// both loops are done.
void find_fragment_definitions()
{
    if (fragments_known) return;
    char name[32];
    for (int i = 0; i < 7; ++i) {
        std::snprintf(name, sizeof name, "FRAG%d", i);
        fragment_definitions[i] = class_by_name(name)->definition_index;
    }
    for (int i = 0; i < 6; ++i) {
        std::snprintf(name, sizeof name, "ASTEROID%d", 13 + i);
        asteroid_definitions[i] = class_by_name(name)->definition_index;
    }
    fragments_known = true;
}

// Compares twice the radius with the limits from the largest down, so the first hit is the biggest
// class that fits. A radius of 10 gives 20, above 12 but not 36, hence class 2. The comparison is
// strict: a radius of 1.5 gives exactly 3 and stays in class 0, the answer for anything small.
int fragment_size_class(float s)
{
    static const int limits[7] = {1, 3, 12, 36, 122, 367, 1224};
    for (int i = 6; i >= 1; --i)
        if (2.0f * s > static_cast<float>(limits[i])) return i;
    return 0;
}

// Moves the random value into the high bits of a 32-bit angle. A draw of 32767 becomes 4294836224,
// just under 2^32, so 15 random bits are enough to span the whole range.
std::uint32_t random_angle()
{
    return static_cast<std::uint32_t>(game_rand()) << 17;
}

} // namespace

ObjectEndObserver object_end_observer = nullptr;

void kill_object(WorldObject* o, WorldObject* culprit, int pods, const char* reason)
{
    // IsActive alone is not enough: riders are killed before explode changes the life state, so an
    // object in the middle of its destruction can still look active.
    if (!o || !o->IsActive() || being_destroyed(o)) return;
    if (object_end_observer) object_end_observer(ObjectEnd::killed, o, culprit, pods, reason);
    mark_scenery_destroyed(o);
    // Must come before destroy_object, because explode starts the break-up on whatever model the
    // object has by then.
    dying_pose(o);
    // Deaths without a culprit and the ends of shots go unannounced. A naval ship is announced
    // here even if destroy_object merely starts it listing.
    if (!o->IsShot() && culprit) announce_kill(o, culprit);
    if (DynamicObject* dynamic = as_dynamic(o)) {
        destroy_object(dynamic, culprit, pods, reason);
    } else if (o->IsShot()) {
        // A shot has no dying phase and goes straight to dead.
        o->life_state = LIFE_DEAD;
    } else {
        // A static object dies: the drawn region counts it on and forgets it.
        o->life_state = -127;
    }
}

// May be called directly, in which case nothing is announced or credited to a pilot and the active
// check is skipped. The stack check is therefore repeated here.
void destroy_object(DynamicObject* o, WorldObject* culprit, int pods, const char* reason)
{
    if (!o || being_destroyed(o)) return;
    const ObjectDefinition* definition = o->definition;
    // A naval ship first sinks: this call ends with the listing started, and the steps below run
    // only in a call made while it lies on the seabed. Returning before the scope is entered keeps
    // the ship off the stack.
    if (definition && is_naval(definition) && o->nav_mode != NAV_ON_SEABED) {
        start_listing(o);
        return;
    }
    DestructionScope scope(o);

    // Riders die first and eject nothing, since pods is 0. The next pointer is read after
    // kill_object returns, so killing a rider must not free or unlink its node.
    for (AttachedNode* node = o->attached; node; node = node->next)
        if (node->object) kill_object(node->object, culprit, 0, "Support was Destroyed");

    if (definition && definition->IsGrenade()) {
        // SetIdentity would also wipe the position, so it is saved and put back; only the rotation
        // is reset.
        const Vector3d at = o->orientation.translation;
        o->orientation.SetIdentity();
        o->orientation.translation = at;
    }

    if (!explode(o)) return;

    o->towed = nullptr;
    // The tower may have taken another load in the meantime, so its link is cut only while it
    // still points here.
    if (DynamicObject* tower = as_dynamic(o->towed_by))
        if (tower->towed == o) tower->towed = nullptr;
    o->towed_by = nullptr;

    award_kill_points(o, culprit);

    // The name is kept: object_name's buffers are reused by the scripts' debug lines that the signals below
    // write, and the last line must still name this object.
    const std::string kept_name = object_name(o);
    const char* name = kept_name.c_str();
    if (culprit && reason)
        debug_printf("%s destroyed by %s (%s)\n", name, object_name(culprit), reason);
    else if (culprit)
        debug_printf("%s destroyed by %s\n", name, object_name(culprit));
    else if (reason)
        debug_printf("%s destroyed by %s\n", name, reason);
    else
        debug_printf("%s destroyed by nothing\n", name);

    // Scripts receive both signals, destroyed before removed. vanish_object sends only the second.
    script_signal_destroyed(o, culprit);
    script_signal_removed(o);

    if (o->cloak_state == CLOAK_CLOAKING || o->cloak_state == CLOAK_CLOAKED) {
        // Read before cloak_clear changes the state. Only a fully cloaked object resets the
        // contact count, not one still in the process of cloaking.
        const bool was_cloaked = o->cloak_state == CLOAK_CLOAKED;
        cloak_clear(o);
        if (was_cloaked) contact_count = -1;
    }

    if (o->crew_index >= 0) {
        if (CrewMember* person = crew_member_by_index(o->crew_index)) person->kill();
        // The crew index can lie beyond the waypoint map, so it is checked before the entry is
        // cleared.
        if (o->crew_index < CREW_WAYPOINT_MAP_SIZE) crew_waypoint_map[o->crew_index] = -1;
        if (o == player_object) begin_loss_view_sequence();
    }

    ShipRecord* record = record_of(o);
    // Objects outside the fleet may always eject; only fleet_craft_lost can forbid it.
    bool may_eject = true;
    if (record) may_eject = fleet_craft_lost(o, record);

    DynamicObject* escape_pod = nullptr;
    if (pods && may_eject) escape_pod = eject_pods_and_cargo(o);

    // Has to follow the ejection, because it needs the launched pod to move the fighter's record
    // into.
    if (record && o->fleet_slot >= 1 && o->fleet_slot <= 16) fighter_destroyed(record, escape_pod, pods);

    if (o->fleet_slot == FLEET_CAPITAL_SHIP) {
        reset_fleet_waypoints(o);
        if (tacops_region) TacopsExit();
        begin_ship_loss_view_sequence();
    }

    free_home_launch_slot(o);
    hand_on_launched(o);

    if (o->mission != MISSION_STANDARD_ORBIT) ai_pass_leadership(o);
    debug_printf("%s exploded\n", name);
}

// Has no active check, so it also applies to objects already dying or dead. Everything after the
// null test on d concerns dynamic objects only; static ones and shots are finished by then.
void vanish_object(WorldObject* o)
{
    if (!o) return;
    if (object_end_observer) object_end_observer(ObjectEnd::vanished, o, nullptr, 0, nullptr);
    mark_scenery_destroyed(o);
    DynamicObject* d = as_dynamic(o);
    if (d) detach_trail_effects(d);
    if (debug_level > 1) debug_printf("%s vanished\n", object_name(o));
    if (d && object_has_script_id(d)) script_signal_removed(d);
    if (d) d->action = ACTION_HALT;
    o->life_state = LIFE_DEAD;
    // Static objects have no lifetime field, so the cast is made only for types that are moving
    // objects.
    if (o->IsDynamic() || o->IsShot()) static_cast<MovingObject*>(o)->lifetime_ms = -1;
    if (!d) return;

    // Only a craft in flight counts as lost. In any other state the slot and the gamer's stores
    // stay as they are.
    if (ShipRecord* record = record_of(d); record && record->slot_state == SLOT_IN_FLIGHT) {
        const int slot = d->fleet_slot;
        if (gamer) {
            if (slot >= 1 && slot <= 16)
                gamer->lose_fighter(slot - 1);
            else if (slot >= 17 && slot <= 32)
                gamer->lose_shuttle(slot - 17);
            else if (slot >= 33 && slot <= 48)
                gamer->lose_oc(slot - 33);
        }
        if (slot >= 1 && slot <= 48) record->slot_state = SLOT_FREE;
    }
    // d is non-null here, so empty drone slots cannot match. The drone takes 100 damage and its
    // pointer is dropped, so the capital ship no longer refers to the vanished object.
    for (int n = 0; n < 16; ++n) {
        WorldObject*& drone = fleet_records[FLEET_CAPITAL_SHIP].drone_slots[n];
        if (drone != d) continue;
        if (gamer) gamer->damage_drone(n, 100);
        drone = nullptr;
    }
    if (d->crew_index >= 0 && d->crew_index < CREW_WAYPOINT_MAP_SIZE) crew_waypoint_map[d->crew_index] = -1;
}

// Creates 20 fragments per debris class, so class 3 makes 60, and adds them to the object's
// region. Returns 0 when fragments are switched off, during a strike camera, for persons, and for
// definitions that are missing or have debris class 0.
int create_blast(DynamicObject* o)
{
    const ObjectDefinition* definition = o->definition;
    if (!render_switches[SWITCH_EXPLOSION_FRAGMENTS] || !definition || definition_is_person(definition) ||
        strike_camera_state > 0)
        return 0;
    const int fragment_class = definition->DebrisClass();
    if (fragment_class == 0) return 0;
    const bool grenade = definition->IsGrenade();
    // This one length sets the size class, the distance at which fragments start and their speed.
    const float s = grenade ? 5.0f : (definition->flags & DEFINITION_BIG_EXPLOSION) ? 10.0f : o->radius;
    find_fragment_definitions();
    const int size_class = fragment_size_class(s);
    debug_printf("%s creating blast\n", object_name(o));

    // Grenades and three in four other blasts give all fragments one speed, which makes an even
    // shell; the rest draw a speed per fragment. With s = 10 the shared speed lies between 5 and
    // 42.5, the individual one between 12.5 and 50.
    const bool shared_speed = grenade || game_rand() % 4 != 0;
    float speed = shared_speed ? s * static_cast<float>(2 + game_rand() % 16) * 0.25f : 0.0f;
    const bool trails = definition->kind == 30 || definition->kind == 38 || definition->kind == 40;
    const bool upward = o->on_ground && on_planet(o);

    const int count = 20 * fragment_class;
    for (int i = 0; i < count; ++i) {
        Vector3d d;
        random_unit_vector(&d);
        // Folds the lower half of the sphere onto the upper, in the object's own frame, so pieces
        // from a grounded object do not start downwards.
        if (upward) d.z = std::fabs(d.z);
        int fragment_definition = fragment_definitions[size_class];
        int lifetime = -1;
        float fragment_speed = speed;
        // Kind 6 overrides the size class and both speed rules: asteroid pieces, 3000 ms of life
        // and twice s as speed.
        if (definition->kind == 6) {
            fragment_definition = asteroid_definitions[game_rand() % 6];
            lifetime = 3000;
            fragment_speed = 2.0f * s;
        } else if (!shared_speed) {
            fragment_speed = s * static_cast<float>(5 + game_rand() % 16) * 0.25f;
        }

        auto* shot = new (std::nothrow) MovingObject;
        if (!shot) out_of_memory("Blast", __LINE__);
        init_moving_head(shot, o->region, fragment_definition, nullptr);
        // With -1 the lifetime given by init_moving_head stays in place.
        if (lifetime >= 0) shot->lifetime_ms = lifetime;
        shot->flags |= 0x10000u | OBJECT_BALLISTIC;
        shot->spin_rate = 100000 + game_rand() % 200000;
        random_unit_vector(&shot->spin_axis);

        // Placed at d x s in the object's frame, facing inward, flying outward.
        const Vector3d outward = o->orientation.RotateVector(d);
        Transform& t = shot->orientation;
        matrix_from_direction(t, outward.Negated());
        t.RotateX(random_angle());
        t.RotateY(random_angle());
        const Vector3d at = o->position.Plus(outward.Times(s));
        t.translation = at;
        // Current, previous and sweep start positions must agree, or the first movement step would
        // sweep from a point where the fragment never was.
        shot->position = at;
        shot->previous_position = at;
        shot->sweep_start = at;
        Vector3d heading = outward;

        if (trails) {
            const char* texture = nullptr;
            // One fragment in five trails smoke; of the others one in five trails fire, 16 in 100
            // overall. The remaining 64 have no trail.
            if (game_rand() % 5 == 0)
                texture = "particle_smoke1.tga";
            else if (game_rand() % 5 == 0)
                texture = "particle_fire1.tga";
            if (texture) {
                // Half of the trailed fragments fly steeper, with the vertical part multiplied by
                // 1 to 5, and live twice as long.
                if (game_rand() & 1) {
                    heading.z *= static_cast<double>(1 + game_rand() % 5);
                    shot->lifetime_ms *= 2;
                }
                shot->blast_effect = create_fragment_trail(at, texture);
                // A fragment whose trail could not be made flies on without one.
                if (shot->blast_effect) {
                    effect_list.Add(shot->blast_effect);
                    shot->blast_effect->SetHolder(shot->blast_effect);
                }
            }
        }
        // Adding the object's own velocity makes the cloud drift along with it.
        shot->velocity = o->velocity.Plus(heading.Times(fragment_speed));
        region_add_static(o->region, shot);
    }
    return count;
}

void blast_fragments_forget()
{
    // The old indices remain in the tables but are not read again; the next blast overwrites them.
    fragments_known = false;
}

void random_pod_cargo(DynamicObject* pod, int items, int count)
{
    delete[] pod->cargo_packed;
    // At least one pair is allocated, so the pointer is non-null even with no items, while
    // cargo_pairs is then 0.
    pod->cargo_packed = new (std::nothrow) CargoPair[items > 0 ? items : 1];
    if (!pod->cargo_packed) out_of_memory("Cargo", __LINE__);
    pod->cargo_pairs = items > 0 ? items : 0;
    // The budget runs from 150 to 649 and is shared by all the pairs.
    int budget = 150 + game_rand() % 500;
    for (int i = 0; i < pod->cargo_pairs; ++i) {
        CargoPair& pair = pod->cargo_packed[i];
        pair = CargoPair{};
        // Up to ten draws look for something that fits. If none does, the pair stays at its
        // default value and the loop moves on. The strict comparison keeps the budget above zero:
        // with 150 left, an item of 149 is taken and 1 remains.
        for (int tries = 0; tries < 10; ++tries) {
            const int commodity = game_rand() % 435;
            const int space = item_component_disp(commodity);
            if (space < budget) {
                pair.commodity = static_cast<std::int16_t>(commodity);
                pair.count = static_cast<std::int16_t>(count);
                budget -= space;
                break;
            }
        }
    }
    // Persons without a crew member have their cargo counted from the unpacked array, so the
    // packed list is converted for them.
    if (object_is_person(pod) && pod->crew_index < 0) cargo_unpack_hold(pod);
}

void start_grenade_smoke(DynamicObject* o)
{
    // The smoke is built on the model, so without one there is nothing to attach it to.
    if (strike_camera_state > 0 || !o->model) return;
    if (ParticleEffect* smoke = create_grenade_smoke(o->model)) effect_list.Add(smoke);
}

void start_wreck_fire(DynamicObject* o)
{
    // Fires are made only in the region the player is in, so wrecks elsewhere do not burn.
    if (strike_camera_state > 0 || !o->model || !player_object || o->region != player_object->region) return;
    if (ExplosionEmitter* fire = create_wreck_fire(o->model)) SpecialFxManager::Instance()->AddEmitter(fire);
}

void grenade_end(DynamicObject* o)
{
    start_grenade_smoke(o);
    create_blast(o);
}
