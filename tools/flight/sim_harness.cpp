/*
 * Runs a text script of directives against the game's own flight code without a display and writes
 * a trace of what happens. Parse turns the text into checked directives, Execute finds each one's
 * handler in the directive table, and Run carries out the set-up ones first and the `at` ones
 * before their frame. Between them run_frame steps the world, after which the run drops the
 * objects that were swept, names the new ones and prints. Handlers and printing reach objects
 * through the run's name lists and through the field table, which maps a word to a typed pointer.
 * Much of the state is global (hooks, clocks, player, region list), so Run puts back what it
 * replaces and the destructor unwinds what the directives made.
 */
#include "terrain/mission_zones.h"
#include "tools/flight/sim_harness.h"
#include "tools/onfoot/plain_walker.h"
#include "onfoot/person_actions.h"
#include "onfoot/fp_character.h"
#include "flight/tactical_walk.h"
#include "data/weapon_defs.h"

#include "flight/cargo_transfer.h"
#include "platform/clock.h"

#include "core/angles.h"
#include "core/message_pump.h"
#include "core/render_switches.h"
#include "dynamics/surface_operations.h"
#include "flight/person_ai.h"
#include "core/game_random.h"
#include "core/frame_state.h"
#include "data/resource_access.h"
#include "game/game_update.h"
#include "core/resource_set.h"
#include "gfx/gfx_device_base.h"
#include "crew/craft_status.h"
#include "crew/craft_energy.h"
#include "crew/crew_member.h"
#include "commands/keyboard.h"
#include "crew/crew_messages.h"
#include "crew/object_info.h"
#include "data/class_database.h"
#include "data/alliance.h"
#include "data/connect.h"
#include "data/crew_reports.h"
#include "data/language_texts.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/motion_helpers.h"
#include "dynamics/object_init.h"
#include "dynamics/object_release.h"
#include "dynamics/orders.h"
#include "dynamics/damage.h"
#include "dynamics/destruction.h"
#include "dynamics/collisions.h"
#include "dynamics/launch.h"
#include "dynamics/model_geometry.h"
#include "dynamics/weapon_flight.h"
#include "dynamics/weapon_mounts.h"
#include "dynamics/region_update.h"
#include "core/game_config.h"
#include "audio/sound.h"
#include "audio/sound_system.h"
#include "platform/audio/audio_device.h"
#include "flight/base_avoidance.h"
#include "flight/docking.h"
#include "flight/floating.h"
#include "flight/object_update.h"
#include "flight/player_controls.h"
#include "flight/orders.h"
#include "flight/steering.h"
#include "flight/launch_craft.h"
#include "flight/player_control.h"
#include "flight/region_transit.h"
#include "data/anomalies.h"
#include "flight/hyperspace_transit.h"
#include "flight/proximity.h"
#include "flight/view_sequences.h"
#include "crew/gamer.h"
#include "crew/launch_control.h"
#include "crew/ship_location.h"
#include "data/asset_classes.h"
#include "hud/view_state.h"
#include "tools/crew/commander_helpers.h"
#include "commands/object_queries.h"
#include "models/model_node.h"
#include "onfoot/fp_character.h"
#include "onfoot/equipment.h"
#include "onfoot/player_person.h"
#include "onfoot/person_actions.h"
#include "hud/cockpit.h"
#include "onfoot/stances.h"
#include "data/weapon_defs.h"
#include "terrain/planet_defs.h"
#include "terrain/scene_defs.h"
#include "terrain/terrain_engine.h"
#include "flight/supply_platforms.h"
#include "flight/transporter_beam.h"
#include "flight/player_eject.h"
#include "commands/menus.h"
#include "effects/effect_definitions.h"
#include "effects/effect_list.h"
#include "effects/particle_effects.h"
#include "platform/paths.h"
#include "terrain/terrain_height.h"
#include "world/waypoints.h"
#include "world/fleet_records.h"
#include "world/group.h"
#include "world/region_lists.h"
#include "world/waypoints.h"
#include "world/region_load.h"
#include "tools/common/box_model.h"
#include "tools/common/tool_commands.h"
#include "tools/content/definition_sources.h"
#include "tools/content/write_objclass.h"
#include "tools/content/write_objdefs.h"

#include <strings.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <charconv>
#include <cstring>
#include <cmath>
#include <sstream>
#include <set>
#include <unordered_set>

namespace {

// ---------------------------------------------------------------------------------------------------
// Numbers: "C" locale whatever the user's, decimal or 0x hexadecimal for whole numbers.

bool parse_double(const std::string& text, double& out)
{
    // from_chars takes no leading plus sign, so one is stepped over here. The whole text must be
    // used up, which makes "1.5x" fail, and isfinite turns away the "inf" and "nan" that
    // from_chars would accept. On failure `out` may already have been written, so callers look at
    // the result first.
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+') ++first;
    auto [p, ec] = std::from_chars(first, last, out);
    return ec == std::errc() && p == last && std::isfinite(out);
}

bool parse_int(const std::string& text, std::int64_t& out)
{
    const char* first = text.data();
    const char* last = first + text.size();
    bool negative = false;
    // The sign comes off before the base is decided, so a negative hexadecimal number works:
    // "-0x10" leaves "0x10", which gives 16 and then -16.
    if (first != last && (*first == '-' || *first == '+')) negative = *first++ == '-';
    int base = 10;
    // At least one character must follow the prefix. A bare "0x" therefore stays in base 10, where
    // parsing stops at the x and the text is refused.
    if (last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X')) {
        first += 2;
        base = 16;
    }
    std::uint64_t v = 0;
    auto [p, ec] = std::from_chars(first, last, v, base);
    // The magnitude may fill 32 bits whatever the sign, so the results lie in
    // -4294967295..4294967295. This lets a script give a flag word such as 0xffffffff for a signed
    // field too. `out` is only written once the text has passed.
    if (ec != std::errc() || p != last || first == last || v > 0xffffffffull) return false;
    out = negative ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Fields by name: what `set` writes and `print` shows.

struct FieldRef {
    // name, tracked (the count of tracked contacts) and slots (the launch slots' states): read only
    // region (the object's region by name) and player (the fleet slot the player controls): read only
    // height (over the ground under the object) and posture (a person's): read only
    // path_fraction (of the object's hyperspace transit): read only
    // water_level, life_factor (of the person's crew member) and base_distance (to the nearest base of
    // its region): read only
    // onfoot (a person's gait, eye, caption, animation, armor_limit, role and kit, by the field's name):
    // read only
    enum Kind { none, i8, u8, i16, i32, u32, f32, f64, vec3, link, name, tracked, slots, region, player, height,
                posture, path_fraction, water_level, life_factor, base_distance, onfoot } kind = none;
    // For the plain kinds this points at the member itself and has exactly the type the kind
    // names, so reads and writes cast it straight back. For the kinds that are worked out when
    // printed it points at the DynamicObject the value is taken from. With kind none it stays null
    // and must not be followed.
    void* p = nullptr;
};

// Overload resolution picks the kind from the member's declared type, so the field table needs
// nothing but a name. The parameters are non-const references, which allow no conversion: a member
// of a type without an overload here fails to compile instead of being read at the wrong width.
FieldRef field_ref(std::int8_t& v)
{
    return {FieldRef::i8, &v};
}
FieldRef field_ref(std::uint8_t& v)
{
    return {FieldRef::u8, &v};
}
FieldRef field_ref(std::int16_t& v)
{
    return {FieldRef::i16, &v};
}
FieldRef field_ref(std::int32_t& v)
{
    return {FieldRef::i32, &v};
}
FieldRef field_ref(std::uint32_t& v)
{
    return {FieldRef::u32, &v};
}
FieldRef field_ref(float& v)
{
    return {FieldRef::f32, &v};
}
FieldRef field_ref(double& v)
{
    return {FieldRef::f64, &v};
}
FieldRef field_ref(Vector3d& v)
{
    return {FieldRef::vec3, &v};
}
// Binds only to members declared as WorldObject* exactly, because `set` stores through a
// WorldObject** and a pointer to a pointer of another type would not be the same thing.
FieldRef field_ref(WorldObject*& v)
{
    return {FieldRef::link, &v};
}

ShipRecord* record_of(DynamicObject* o)
{
    // The downcast is valid only for the entries of the fleet record array, so the test comes
    // first. Callers take null to mean an object that has no record behind it.
    return is_fleet_record(o) ? static_cast<ShipRecord*>(o) : nullptr;
}

// Ties a script word to a function that finds the member in a given object. The function is called
// afresh for each read or write, so no pointer outlives the object, the tube array or the record
// it was taken from.
struct Field {
    const char* name;
    FieldRef (*ref)(DynamicObject*);
};

// The word in the script is the member's name turned into a string. Renaming such a member
// therefore renames the field in the script language as well, and existing scripts and the help
// text have to follow.
#define OBJECT_FIELD(f) {#f, [](DynamicObject* o) { return field_ref(o->f); }}
// For an object that is no fleet record this gives a reference of kind none, which prints as "n/a"
// and which `set` refuses with "on this object" in its message.
#define RECORD_FIELD(f)                                                                                            \
    {#f, [](DynamicObject* o) {                                                                                    \
         ShipRecord* r = record_of(o);                                                                             \
         return r ? field_ref(r->f) : FieldRef{};                                                                  \
     }}

// Tube i, turret i and missile load i of an object that has them: tube0_lock_ms, turret1_target,
// missile0_count.
#define TUBE_FIELD(i, f)                                                                                           \
    {"tube" #i "_" #f, [](DynamicObject* o) {                                                                      \
         const bool has = o->missile_tubes && o->definition && o->definition->tube_count > i;                      \
         return has ? field_ref(o->missile_tubes[i].f) : FieldRef{};                                               \
     }}
// The index is checked against the definition's count before the array is touched, since the
// array's length is known only from the definition. An object with one turret thus shows "n/a" for
// turret1_target instead of reading past the end.
#define TURRET_FIELD(i, f)                                                                                         \
    {"turret" #i "_" #f, [](DynamicObject* o) {                                                                    \
         const bool has = o->turrets && o->definition && o->definition->turret_count > i;                          \
         return has ? field_ref(o->turrets[i].f) : FieldRef{};                                                     \
     }}
// Missile loads are counted by the object itself in n_missiles, not by its definition, so this
// check needs no definition.
#define MISSILE_FIELD(i)                                                                                           \
    {"missile" #i "_count",                                                                                        \
     [](DynamicObject* o) { return o->missiles && o->n_missiles > i ? field_ref(o->missiles[i].count) : FieldRef{}; }}

// The fields of the object and, for a fleet craft, of its record. Add a field here to make it settable
// and printable.
const Field fields[] = {
    OBJECT_FIELD(position),
    OBJECT_FIELD(velocity),
    {"drawn", [](DynamicObject* o) { return field_ref(o->orientation.translation); }},
    OBJECT_FIELD(radius),
    OBJECT_FIELD(life_state),
    OBJECT_FIELD(disabled),
    OBJECT_FIELD(mission),
    OBJECT_FIELD(action),
    OBJECT_FIELD(nav_mode),
    OBJECT_FIELD(mission_parameter),
    OBJECT_FIELD(tow_order),
    OBJECT_FIELD(target),
    OBJECT_FIELD(goal),
    OBJECT_FIELD(escorted),
    OBJECT_FIELD(escort_threat),
    OBJECT_FIELD(home),
    OBJECT_FIELD(dock_target),
    OBJECT_FIELD(towed),
    OBJECT_FIELD(towed_by),
    OBJECT_FIELD(tow_destination),
    OBJECT_FIELD(locked_object),
    OBJECT_FIELD(route_step),
    OBJECT_FIELD(destination_region),
    OBJECT_FIELD(fleet_slot),
    OBJECT_FIELD(script_id),
    OBJECT_FIELD(thrust),
    OBJECT_FIELD(goal_distance),
    OBJECT_FIELD(pitch_turn),
    OBJECT_FIELD(roll_turn),
    OBJECT_FIELD(yaw_turn),
    OBJECT_FIELD(break_point),
    OBJECT_FIELD(aim_offset),
    OBJECT_FIELD(avoid_vector),
    OBJECT_FIELD(avoid_timer_ms),
    OBJECT_FIELD(orbit_center),
    OBJECT_FIELD(orbit_radius),
    OBJECT_FIELD(hover_command),
    OBJECT_FIELD(hyperspace_timer_s),
    OBJECT_FIELD(lifetime_ms),
    OBJECT_FIELD(stranded_ms),
    OBJECT_FIELD(wreck_ms),
    OBJECT_FIELD(disabled_timer_ms),
    OBJECT_FIELD(designation_ms),
    OBJECT_FIELD(beam_timer_ms),
    OBJECT_FIELD(contact_timer_ms),
    OBJECT_FIELD(takeoff_timer_ms),
    OBJECT_FIELD(sweep_timer_ms),
    OBJECT_FIELD(capture_lock_ms),
    OBJECT_FIELD(break_timer_ms),
    OBJECT_FIELD(pad_timer_ms),
    OBJECT_FIELD(post_slot),
    OBJECT_FIELD(align_timer_ms),
    OBJECT_FIELD(dust_off_ms),
    OBJECT_FIELD(deploy_timer_ms),
    OBJECT_FIELD(gun_reload_ms),
    OBJECT_FIELD(jump_recharge_ms),
    OBJECT_FIELD(tow_time_ms),
    OBJECT_FIELD(ai_think_ms),
    OBJECT_FIELD(ai_think_interval),
    OBJECT_FIELD(flight_ms),
    OBJECT_FIELD(tumble_rate),
    OBJECT_FIELD(tumble_axis),
    OBJECT_FIELD(cloak_state),
    OBJECT_FIELD(status_flags),
    OBJECT_FIELD(effect_flags),
    OBJECT_FIELD(blip_fade),
    OBJECT_FIELD(condition),
    OBJECT_FIELD(condition_mark),
    OBJECT_FIELD(disabled_state),
    OBJECT_FIELD(shield),
    OBJECT_FIELD(shield_max),
    OBJECT_FIELD(armor),
    OBJECT_FIELD(armor_max),
    OBJECT_FIELD(engine_rating),
    OBJECT_FIELD(weapons_rating),
    OBJECT_FIELD(structure_rating),
    OBJECT_FIELD(systems_rating),
    OBJECT_FIELD(on_ground),
    OBJECT_FIELD(n_missiles),
    OBJECT_FIELD(condition_low),
    OBJECT_FIELD(disabled_flags),
    OBJECT_FIELD(attack_count),
    OBJECT_FIELD(invulnerable),
    OBJECT_FIELD(crew_index),
    OBJECT_FIELD(escape_pods),
    OBJECT_FIELD(launcher),
    OBJECT_FIELD(launcher_hold_ms),
    OBJECT_FIELD(attached_to),
    OBJECT_FIELD(speed),
    OBJECT_FIELD(state_flags),
    OBJECT_FIELD(race),
    OBJECT_FIELD(caste),
    OBJECT_FIELD(cargo_pairs),
    OBJECT_FIELD(spawn_flags),
    RECORD_FIELD(automation),
    RECORD_FIELD(sequence_running),
    RECORD_FIELD(sequence_point),
    RECORD_FIELD(selected_target),
    RECORD_FIELD(missile_lock_count),
    RECORD_FIELD(status_byte),
    RECORD_FIELD(pta_enabled),
    RECORD_FIELD(weapons_armed),
    RECORD_FIELD(engines_running),
    RECORD_FIELD(orbit_state),
    RECORD_FIELD(hover_state),
    RECORD_FIELD(thrust_flags),
    RECORD_FIELD(reverse_held),
    RECORD_FIELD(thrust_setting),
    RECORD_FIELD(throttle_percent),
    RECORD_FIELD(pitch_input),
    RECORD_FIELD(roll_input),
    RECORD_FIELD(yaw_input),
    RECORD_FIELD(pitch_rate_cmd),
    RECORD_FIELD(roll_rate_cmd),
    RECORD_FIELD(yaw_rate_cmd),
    RECORD_FIELD(pitch_rate_smooth),
    RECORD_FIELD(roll_rate_smooth),
    RECORD_FIELD(yaw_rate_smooth),
    RECORD_FIELD(pitch_rate_applied),
    RECORD_FIELD(roll_rate_applied),
    RECORD_FIELD(yaw_rate_applied),
    OBJECT_FIELD(gun_ready_ms),
    OBJECT_FIELD(weapons_off),
    OBJECT_FIELD(ai_flags),
    RECORD_FIELD(warning_engaged),
    RECORD_FIELD(warning_targeted),
    TUBE_FIELD(0, lock_ms),
    TUBE_FIELD(0, reload_ms),
    TUBE_FIELD(0, target),
    TUBE_FIELD(1, lock_ms),
    TUBE_FIELD(1, reload_ms),
    TUBE_FIELD(1, target),
    TURRET_FIELD(0, target),
    TURRET_FIELD(0, retarget_ms),
    TURRET_FIELD(0, reload_ms),
    TURRET_FIELD(0, beam_ms),
    TURRET_FIELD(1, target),
    TURRET_FIELD(1, retarget_ms),
    TURRET_FIELD(1, reload_ms),
    MISSILE_FIELD(0),
    MISSILE_FIELD(1),
    RECORD_FIELD(energy),
    RECORD_FIELD(energy_charge),
    RECORD_FIELD(shield_level),
    RECORD_FIELD(shield_setting),
    RECORD_FIELD(weapon_charge),
    RECORD_FIELD(solar_intake),
    RECORD_FIELD(power_plant_on),
    RECORD_FIELD(hold_timer_ms),
    OBJECT_FIELD(dock_stay_ms),
    {"waypoint", [](DynamicObject* o) {
         // Order lists belong to fleet slots, so the field is given only when the slot has a list
         // and the object really is a fleet record. An ordinary object may carry some fleet_slot
         // value too, and must not be shown another craft's progress.
         WaypointList* list = waypoint_list(o->fleet_slot);
         return list && is_fleet_record(o) ? field_ref(list->reached) : FieldRef{};
     }},
    {"id_progress", [](DynamicObject* o) { return field_ref(o->progress_ms); }},
    OBJECT_FIELD(map_flags),
    OBJECT_FIELD(map_height_offset),
    OBJECT_FIELD(terrain_clearance),
    OBJECT_FIELD(hold_altitude),
    OBJECT_FIELD(ordered_speed),
    OBJECT_FIELD(orbit_point),
    OBJECT_FIELD(landing_point),
    OBJECT_FIELD(landing_reach_id),
    OBJECT_FIELD(sink_timer_ms),
    OBJECT_FIELD(jetpack_mode),
    OBJECT_FIELD(jetpack_thrust),
    OBJECT_FIELD(jetpack_fuel_ms),
    OBJECT_FIELD(walk_speed),
    OBJECT_FIELD(move_direction),
    OBJECT_FIELD(fatigue_work),
    OBJECT_FIELD(run_toggle),
    OBJECT_FIELD(throttle),
    OBJECT_FIELD(refire_ms),
    OBJECT_FIELD(grenade_item),
    OBJECT_FIELD(grenade_fuse_ms),
    OBJECT_FIELD(fired_flag),
    OBJECT_FIELD(aim_point),
    OBJECT_FIELD(run_flag),
    {"fatigue_factor", [](DynamicObject* o) { return FieldRef{FieldRef::onfoot, o}; }},
    {"pitch_accumulator", [](DynamicObject* o) { return FieldRef{FieldRef::onfoot, o}; }},
    OBJECT_FIELD(seabed_timer_ms),
    OBJECT_FIELD(oxygen_ms),
    OBJECT_FIELD(choke_timer_ms),
    {"water_level", [](DynamicObject* o) { return FieldRef{FieldRef::water_level, o}; }},
    {"life_factor", [](DynamicObject* o) { return FieldRef{FieldRef::life_factor, o}; }},
    {"base_distance", [](DynamicObject* o) { return FieldRef{FieldRef::base_distance, o}; }},
    {"height", [](DynamicObject* o) { return FieldRef{FieldRef::height, o}; }},
    {"posture", [](DynamicObject* o) { return FieldRef{FieldRef::posture, o}; }},
    OBJECT_FIELD(weightless),
    {"gait", [](DynamicObject* o) { return FieldRef{FieldRef::onfoot, o}; }},
    {"eye", [](DynamicObject* o) { return FieldRef{FieldRef::onfoot, o}; }},
    {"caption", [](DynamicObject* o) { return FieldRef{FieldRef::onfoot, o}; }},
    {"animation", [](DynamicObject* o) { return FieldRef{FieldRef::onfoot, o}; }},
    {"armor_limit", [](DynamicObject* o) { return FieldRef{FieldRef::onfoot, o}; }},
    {"role", [](DynamicObject* o) { return FieldRef{FieldRef::onfoot, o}; }},
    {"kit", [](DynamicObject* o) { return FieldRef{FieldRef::onfoot, o}; }},
    OBJECT_FIELD(self_care_ms),
    OBJECT_FIELD(self_care_kind),
    OBJECT_FIELD(gesture_step),
    OBJECT_FIELD(gesture_ms),
    OBJECT_FIELD(medpak_uses),
    OBJECT_FIELD(armor_unit_uses),
    OBJECT_FIELD(leader),
    RECORD_FIELD(selected_object),
    {"health", [](DynamicObject* o) { return FieldRef{FieldRef::onfoot, o}; }},
    {"care_caption", [](DynamicObject* o) { return FieldRef{FieldRef::onfoot, o}; }},
    {"name", [](DynamicObject* o) { return FieldRef{FieldRef::name, o}; }},
    {"tracked", [](DynamicObject* o) { return FieldRef{FieldRef::tracked, o}; }},
    {"slots", [](DynamicObject* o) { return FieldRef{FieldRef::slots, o}; }},
    RECORD_FIELD(slot_state),
    RECORD_FIELD(environment),
    RECORD_FIELD(radar_filter),
    OBJECT_FIELD(crew_level),
    {"region", [](DynamicObject* o) { return FieldRef{FieldRef::region, o}; }},
    {"player", [](DynamicObject* o) { return FieldRef{FieldRef::player, o}; }},
    // The view sequence, its chase camera, the approach reports and the object's hyperspace transit.
    {"view_phase", [](DynamicObject*) { return field_ref(view_sequence_phase); }},
    {"view_timer", [](DynamicObject*) { return field_ref(view_sequence_timer); }},
    {"chase_heading", [](DynamicObject*) { return field_ref(chase_heading); }},
    {"chase_elevation", [](DynamicObject*) { return field_ref(chase_elevation); }},
    {"chase_distance", [](DynamicObject*) { return field_ref(chase_distance); }},
    {"proximity_ms", [](DynamicObject*) { return field_ref(proximity_report_ms); }},
    {"wormhole_pull", [](DynamicObject*) { return field_ref(wormhole_pull); }},
    {"anomaly_state", [](DynamicObject* o) { return o->anomaly ? field_ref(o->anomaly->state) : FieldRef{}; }},
    {"anomaly_timer", [](DynamicObject* o) { return o->anomaly ? field_ref(o->anomaly->timer_ms) : FieldRef{}; }},
    {"path_fraction",
     [](DynamicObject* o) { return o->anomaly ? FieldRef{FieldRef::path_fraction, o} : FieldRef{}; }},
};

#undef OBJECT_FIELD
#undef RECORD_FIELD
#undef TUBE_FIELD
#undef TURRET_FIELD
#undef MISSILE_FIELD

// Returns a pointer into the static table, which stays valid for the life of the program, or null
// for an unknown word. do_print checks its words with this once, so that Print can use the result
// without testing it again.
const Field* find_field(const std::string& name)
{
    for (const Field& f : fields)
        if (name == f.name) return &f;
    return nullptr;
}

// The counterpart of Field for rounds. A round is a MovingObject without the members of a
// DynamicObject, so it needs a table of its own with a smaller set of names.
struct ShotField {
    const char* name;
    FieldRef (*ref)(MovingObject*);
};

#define SHOT_FIELD(f) {#f, [](MovingObject* s) { return field_ref(s->f); }}

// The fields of a shot that `set` writes.
const ShotField shot_fields[] = {
    SHOT_FIELD(position),    SHOT_FIELD(velocity), SHOT_FIELD(lifetime_ms), SHOT_FIELD(launcher_hold_ms),
    SHOT_FIELD(spin_rate),   SHOT_FIELD(spin_axis), SHOT_FIELD(flags),      SHOT_FIELD(damage),
    SHOT_FIELD(life_state),  SHOT_FIELD(home),     SHOT_FIELD(launcher),
};

#undef SHOT_FIELD

// An unknown name gives a reference of kind none, the same sign that the object fields use for a
// member that does not apply, so do_set can test both in one way.
FieldRef shot_field_ref(MovingObject* s, const std::string& name)
{
    for (const ShotField& f : shot_fields)
        if (name == f.name) return f.ref(s);
    return {};
}

// Numbers print with `precision` decimals; -0 prints as 0 so that the traces do not differ by a sign.
std::string number_text(double v, int precision)
{
    // A small negative value rounds to a text such as "-0.000", which differs from "0.000"
    // although the numbers agree at this precision. The sign goes only when nothing but zeros and
    // the point follows it: -0.0004 at three decimals becomes "0.000", while -0.001 keeps its
    // sign.
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", precision, v);
    std::string s = text;
    if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    return s;
}

// The contacts an object tracks.
int tracked_count(const DynamicObject* o)
{
    // The loop condition tests the array pointer, so an object without sensors counts 0. Empty
    // places are passed over and do not end the count, because a contact may be followed by a gap
    // and then by another one.
    int n = 0;
    for (int i = 0; o->tracked && i < o->max_tracked; ++i)
        if (o->tracked[i]) ++n;
    return n;
}

// The states of an object's launch slots, one digit each; '-' without slots.
std::string slot_states(const DynamicObject* o)
{
    // The clamp keeps each state to a single character, so that the position in the string is the
    // slot number. A state of 12 would show as 9 and a negative one as 0.
    std::string s;
    for (int i = 0; o->launch_slots && i < o->n_launch_slots; ++i)
        s += static_cast<char>('0' + std::clamp<int>(o->launch_slots[i].state, 0, 9));
    return s.empty() ? "-" : s;
}

// The text must not be null, because a std::string is built from it. Callers with a pointer that
// may be null put an empty text in its place first. Quotes inside the text are not escaped.
std::string quoted(const char* text)
{
    return '"' + std::string(text) + '"';
}

std::string vector_text(const Vector3d& v, int precision)
{
    // Three numbers separated by single blanks, each through number_text, so that a vector is
    // subject to the same rule about negative zero as a plain number.
    return number_text(v.x, precision) + " " + number_text(v.y, precision) + " " + number_text(v.z, precision);
}

// The on-foot fields of a person: its gait, eye height factor, caption, animation playing, armour limit,
// role code and the ITEM:COUNT pairs of its stock.
std::string onfoot_text(const std::string& field, DynamicObject* o, int precision)
{
    // A person without a gear record is normal, so each branch that reads it allows for null and
    // shows "-". The eye height, role, health and armour limit come from the object and need no
    // gear.
    const FpCharacter* gear = o->fp_character;
    if (field == "gait") return gear ? std::to_string(gear->gait) : "-";
    if (field == "eye") return number_text(stance_height_factor(o), precision);
    if (field == "caption") return quoted(o->caption ? o->caption : "");
    if (field == "animation") {
        // A name needs a gear record, a body model and an animation index that is not negative.
        // The model may still have no name for the index, and both cases end as "-".
        const char* name = gear && gear->model && gear->animation >= 0 ? gear->model->GetSequenceName(gear->animation)
                                                                         : nullptr;
        return name ? name : "-";
    }
    if (field == "armor_limit") return std::to_string(person_max_armor(o));
    // This value and the care caption below are globals of the player's view and not members of
    // the person, so they print the same for whichever object is asked.
    if (field == "pitch_accumulator") return std::to_string(pitch_accumulator);
    if (field == "fatigue_factor") {
        // The object in the on-foot fleet slot may have no crew member under its own index; crew
        // member 0 then stands in for it. Any other object without a crew member shows "-".
        const CrewMember* crew = crew_member_by_index(o->crew_index);
        if (!crew && o->fleet_slot == FLEET_ON_FOOT) crew = crew_member_by_index(0);
        return crew ? std::to_string(crew_fatigue_factor(crew)) : "-";
    }
    if (field == "role") return std::to_string(person_role_code(o));
    if (field == "health") return std::to_string(o->health);
    if (field == "care_caption") return quoted(self_care_caption ? self_care_caption : "");
    // The branches above return, so what arrives here is `kit`, and so would be a new on-foot
    // field that was given no branch. Counts in use by the gear record win over the person's own
    // kit, since those are the ones that go down as items are spent.
    const std::int16_t* stock = gear && gear->stock ? gear->stock : person_kit(o);
    std::string pairs;
    // Items with a count of zero are left out. A stock with 1 of item 3 and 20 of item 7 prints as
    // "3:1,7:20", and a missing or wholly empty one as "-".
    for (int i = 0; stock && i < FP_STOCK_COUNT; ++i)
        if (stock[i] != 0) pairs += (pairs.empty() ? "" : ",") + std::to_string(i) + ":" + std::to_string(stock[i]);
    return pairs.empty() ? "-" : pairs;
}

// The distance between the centres of the object and the nearest base of its region; "-" for none.
std::string base_distance_text(const DynamicObject* o, int precision)
{
    // A distance cannot be negative, so -1 marks that no base has been met yet. The first base
    // found replaces it whatever its distance, and if it is still there at the end the text is
    // "-".
    double nearest = -1.0;
    for (int i = 0; o->region && i < o->region->content_count; ++i)
        if (const WorldObject* base = base_at(o->region->contents[i])) {
            // Measured to the base's drawn place, the translation of its orientation, and from
            // centre to centre; the radii are not taken off.
            const double d = o->position.Minus(base->orientation.translation).Length();
            if (nearest < 0.0 || d < nearest) nearest = d;
        }
    return nearest < 0.0 ? "-" : number_text(nearest, precision);
}

// ---------------------------------------------------------------------------------------------------
// The frame.

SimRun* active_run = nullptr;

// The objects whose steer point or thrust a script holds skip the tactical step.
bool held_tactical_step(DynamicObject* o)
{
    // Run installs this function as the tactical step hook. The result true means that the object
    // has had its step here, false that nothing is held for it. The first entry whose pointer
    // matches decides, so a name whose object was swept, with a null pointer, is never matched.
    if (!active_run) return false;
    for (const SimRun::Named& n : active_run->objects) {
        if (n.object != o) continue;
        // A held walk comes before steer and thrust: the function returns from this branch without
        // looking at them, so a person with both `walkto` and `thrust` follows the walk only.
        if (n.held.walk) {
            // As the tactical walk runs a person toward its point: the walk step, then the turn.
            steer_point = Vector3d(n.held.walk_at[0], n.held.walk_at[1], n.held.walk_at[2]);
            steer_point_valid = 1;
            // The distance is taken from the shared own_position and must be set before the walk
            // step runs, since it stands for how far the person still has to go. Both calls go
            // through walk_services, so `walker plain` changes what happens here too.
            o->goal_distance = static_cast<float>(steer_point.Minus(own_position).Length());
            walk_services.combat_step(o, nullptr);
            walk_services.aim_and_fire(o);
            return true;
        }
        // The object is one of the run's, but no directive holds it at present, so it goes on to
        // its usual tactical step.
        if (!n.held.steer && !n.held.thrust) return false;
        if (n.held.steer) {
            steer_point = Vector3d(n.held.steer_at[0], n.held.steer_at[1], n.held.steer_at[2]);
            steer_point_valid = 1;
            o->goal_distance = static_cast<float>(steer_point.Minus(own_position).Length());
        }
        if (n.held.thrust) {
            // Written again in each step, because the value has to hold until `thrust NAME off`
            // whatever other code did to it in the frame before.
            o->thrust = n.held.thrust_value;
            o->status_flags &= static_cast<std::uint8_t>(~0x10); // a thrust the step sets survives the frame
        }
        // Steering runs last, after the steer point, the goal distance and any held thrust are in
        // place. It takes seconds, so a frame of 20 ms passes 0.02. With only the thrust held no
        // steering runs, and the object keeps its heading as far as this step is concerned.
        if (n.held.steer) steer_craft(o, static_cast<float>(frame_ms) * 0.001f);
        return true;
    }
    return false;
}

// The straight mover: objects fly along their velocity, and missiles by their own flight: the guided
// step while they have a target (or fall onto a surface), the unguided step otherwise.
// The weapon timers of the per-object update at full readiness (tube reloads and lock counts, the gun
// delay and the turret timers), then the tubes of stations and the turrets.
void weapon_steps(DynamicObject* o, int ms)
{
    // Without a definition there are no tube or turret counts to bound the loops, so the object is
    // left alone.
    const ObjectDefinition* def = o->definition;
    if (!def) return;
    // Stops at zero whatever the frame time: with 20 ms frames a timer of 30 goes to 10 and then
    // to 0, never to -10. The tests for zero further down depend on that.
    auto count_down = [ms](std::int32_t& timer) { timer = timer > ms ? timer - ms : 0; };
    if (o->missile_tubes && !object_is_immobile(o)) {
        for (int i = 0; i < def->tube_count; ++i) {
            MissileTube& tube = o->missile_tubes[i];
            // In one frame a tube either reloads or builds its lock. A lock count of 0 means that
            // no lock has been begun, so it is left at 0, and only a count that something else has
            // started grows with time. In the frame that ends a reload the lock does not move yet.
            if (tube.reload_ms != 0)
                count_down(tube.reload_ms);
            else if (tube.lock_ms != 0)
                tube.lock_ms += ms;
        }
    }
    count_down(o->gun_ready_ms);
    if (o->turrets) {
        for (int i = 0; i < def->turret_count; ++i) {
            Turret& turret = o->turrets[i];
            count_down(turret.hold_ms);
            // Losing the target ends the beam at once. As beam_ms is then already 0, the block
            // below is skipped and no reload is started by it.
            if (!turret.target) turret.beam_ms = 0;
            if (turret.beam_ms != 0) {
                count_down(turret.beam_ms);
                // The reload starts in the frame the beam runs out, with a random part so that
                // turrets do not fire in step: a gun_reload_ms of 1000 gives 1000 plus a remainder
                // below 1000. The test for a positive value also keeps the remainder from dividing
                // by zero. The draw moves the run's generator.
                if (turret.beam_ms == 0 && def->gun_reload_ms > 0)
                    turret.reload_ms = def->gun_reload_ms + game_rand() % def->gun_reload_ms;
            }
            // This comes after the beam block, so a reload set there already loses this frame's
            // time.
            count_down(turret.reload_ms);
            count_down(turret.retarget_ms);
        }
    }
    // The player's own turrets are not run for him here. An object without turrets also leaves at
    // this point, ahead of the station test, so the tubes below are stepped for stations that have
    // turrets.
    if (def->turret_count <= 0 || o == player_object) return;
    if (object_is_station(o)) update_missile_tubes(o);
    update_turrets(o);
}

// An object marked `engage` flies on, with the movement work values aimed at its target, and asks for
// the engagement step.
void engage_work_values(DynamicObject* o)
{
    // Without a target there is nothing to aim at, and outside a run there are no marks to look
    // up; in both cases the shared work values stay as they are.
    if (!active_run || !o->target) return;
    for (const SimRun::Named& n : active_run->objects) {
        if (n.object != o || !n.engage) continue;
        // These globals are what the engagement code reads in place of what a tactical step would
        // have worked out. Goal and steer point are both the target's centre, without any lead for
        // its motion. They serve one object at a time, so they are filled again for each marked
        // object.
        work_position = o->position;
        work_goal_point = o->target->position;
        work_steer_point = o->target->position;
        work_steer_valid = 1;
        engage_request = 1;
        return;
    }
}

void straight_mover(DynamicObject* o, int ms)
{
    // Anything but a missile moves first, then has its work values taken from the position it
    // moved to, and then runs its weapons, so turrets and tubes act on the state at the end of the
    // move.
    if (!object_is_missile(o)) {
        straight_line_update(o, ms);
        engage_work_values(o);
        weapon_steps(o, ms);
        return;
    }
    // The collision pass sweeps each object from where the frame's move started to where it ended.
    o->frame_start_position = o->position;
    own_position = o->position;
    // A target lock on a planet surface keeps the guided step although the target is gone, because
    // the missile still has to fall on the ground. The unguided step takes seconds where the
    // guided one takes milliseconds.
    if (o->target || (o->mission == MISSION_OTS_TARGET_LOCK && o->region && o->region->planet_surface))
        guided_missile_step(o, ms);
    else
        unguided_missile_step(o, static_cast<float>(ms) * 0.001f);
    if (o->launcher_hold_ms != 0) {
        o->launcher_hold_ms -= ms;
        if (o->launcher_hold_ms < 0) {
            o->launcher_hold_ms = 0;
            o->launcher = nullptr;
        }
    }
}

// The player's keys, stick and throttle come from the script's spans that cover the frame.
void sim_player_input(PlayerInput& in)
{
    if (!active_run) return;
    // Spans carry the name they were written for and are compared with the name of whatever the
    // player controls in this frame. After a `switch` or a `leave` the spans of the old craft
    // therefore stop acting and those of the new one begin.
    const std::string name = active_run->NameOf(player_object);
    // The person on foot looks with the mouse in a 640x480 window; the pointer rests at its centre.
    if (player_object && player_object->is_on_foot) {
        // Done before the spans are read, so that a mouse span covering this frame moves the
        // pointer away from the centre set here.
        in.view_mode = VIEW_ON_FOOT; // as the game sets it when the player takes the person
        in.screen_width = 640;
        in.screen_height = 480;
        in.mouse_x = 320;
        in.mouse_y = 240;
    }
    for (const SimRun::InputSpan& span : active_run->inputs) {
        // Both ends belong to the span: `keys ship 5 5 17` holds the key for frame 5 alone.
        if (active_run->frame < span.from || active_run->frame > span.to) continue;
        // A mouse span has no name and acts for whichever object the player controls, so it is
        // handled before the comparison of names. It reuses the number fields of the span: value
        // is x and n is y.
        if (span.kind == SimRun::InputSpan::mouse) {
            in.screen_width = 640;
            in.screen_height = 480;
            in.mouse_x = span.value;
            in.mouse_y = span.n;
            in.mouse_buttons = span.buttons;
            continue;
        }
        if (span.name != name) continue;
        switch (span.kind) {
        // Keys of overlapping spans add up, since each span only sets its own codes. For an axis
        // or the throttle the later span in the script wins, as it overwrites what the earlier one
        // stored.
        case SimRun::InputSpan::keys:
            for (int code : span.codes) in.keys[code] = 1;
            break;
        case SimRun::InputSpan::axis: in.axis[span.n] = span.value; break;
        case SimRun::InputSpan::throttle: in.throttle = span.value; break;
        // Dealt with above, before the names are compared; the case is here to make the switch
        // complete.
        case SimRun::InputSpan::mouse: break;
        }
    }
}

// What the frame loop runs around the dynamics; the region is the one the player watches.
void run_frame(Region* region, int ms)
{
    // Code without a time parameter reads this global, held_tactical_step among it, so it is set
    // before anything else in the frame.
    frame_ms = ms;
    // The phase clocks move at the start and wrap at the very end, so everything between sees the
    // clocks of the same frame. Code that acts when a clock has passed its period must get its
    // turn before phase_clocks_wrap.
    phase_clocks_advance();
    // The script feeds the player's controls only for the length of this one call. The former
    // source is put back at once, so nothing else in the frame reads the script's input.
    void (*const saved_source)(PlayerInput&) = player_input_source;
    player_input_source = sim_player_input;
    player_dynamics_step();
    player_input_source = saved_source;
    fleet_slot_timers_step();
    proximity_timer_step(ms);
    view_sequence_step();
    // Approach reports wait while a view sequence is playing and come again once its phase is back
    // at 0.
    if (view_sequence_phase == 0) AnnounceProximity();
    // As the frame update does: the region is simulated, and the moving-shots bit is the frame's own.
    region->flags = static_cast<std::int16_t>((region->flags & ~REGION_MOVING_SHOTS) | REGION_SIMULATED);
    // The mover is swapped for the region updates alone and put back right after them, so a run
    // that uses `mover straight` leaves no trace of it in the global.
    void (*const saved_step)(DynamicObject*, int) = object_update_step;
    if (active_run && active_run->straight_mover) object_update_step = straight_mover;
    // Cleared once a frame and not once a region, so the pair counts that Print shows add up over
    // the regions updated in this frame.
    collision_counters_clear();
    // Timing is off unless timed_from_frame is above 0. A later start lets the first frames, with
    // their loading and settling, stay out of the figure. The clock is not read at all in frames
    // that are not timed.
    const bool timed = active_run && active_run->timed_from_frame > 0 && active_run->frame >= active_run->timed_from_frame;
    const auto started = timed ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point();
    // The run's own region goes first, so an object that jumps out of it into another active
    // region is met again in the loop below, in the region it went to.
    update_region_objects(ms, region, 1);
    // A region the run's objects jumped or were moved into runs after the run's own.
    for (Region* other = active_regions; other; other = other->next_active)
        if (other != region && other->objects) update_region_objects(ms, other, 1);
    // Adds to a running total in seconds. Player input, anomalies and the record updates lie
    // outside the measured stretch.
    if (timed)
        active_run->region_update_seconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    object_update_step = saved_step;
    // Anomalies are stepped after the objects, in each active region whether it holds objects or
    // not, so that one can go on closing after its last object has left.
    for (Region* r = active_regions; r; r = r->next_active) anomaly_update(r, ms);
    // Runs only after a `records` directive. Without it the energy, shield and charge of the fleet
    // records change only where other code touches them.
    if (active_run && active_run->fleet_update)
        for (ShipRecord& record : fleet_records)
            if (ship_record_active(&record)) update_ship_records(&record);
    phase_clocks_wrap();
    // The ramp grows by a fixed step for each frame, not by time: from 0 it takes about 100 frames
    // to reach 1, whether a frame lasts 10 ms or 50. min keeps the last step from going past 1.
    if (ramp_factor < 1.0f) ramp_factor = std::min(ramp_factor + 0.01f, 1.0f);
}

// ---------------------------------------------------------------------------------------------------
// Directives.

using Words = std::vector<std::string>;

// One word of the script language with the limits on its arguments and its handler. The handler
// gets the words with the directive's own name in w[0], so arguments start at w[1]. Parse has
// checked the count by then, so a handler may read up to min_words arguments without testing the
// size. On false it must have set the error, to which Execute adds the line.
struct DirectiveKind {
    const char* name;
    int min_words; // after the directive's name
    int max_words; // -1: any number
    bool (*run)(SimRun& run, const Words& w, std::string& error);
};

bool need_region(SimRun& run, std::string& error)
{
    // Objects and shots are put into a region when they are made, so the script has to name one
    // before them.
    if (run.region) return true;
    error = "no region yet (give `region NAME` first)";
    return false;
}

bool int_arg(const std::string& text, const char* what, std::int64_t min, std::int64_t max, std::int64_t& out,
             std::string& error)
{
    // Both limits are allowed values. `out` is written before the range is checked, so it holds
    // the rejected number when the result is false.
    if (parse_int(text, out) && out >= min && out <= max) return true;
    error = std::string("bad ") + what + " \"" + text + "\"";
    return false;
}

bool vector_args(const Words& w, std::size_t at, Vector3d& out, std::string& error)
{
    // The numbers go to a local array first, so `out` keeps its default unless all three are good.
    // `at` must be at least 1, because the message quotes the word in front of the numbers. A list
    // that is too short gives the same message as a word that is no number.
    double v[3];
    for (int i = 0; i < 3; ++i) {
        if (at + i >= w.size() || !parse_double(w[at + i], v[i])) {
            error = "expected three numbers after \"" + w[at - 1] + "\"";
            return false;
        }
    }
    out = Vector3d(v[0], v[1], v[2]);
    return true;
}

DynamicObject* object_arg(SimRun& run, const std::string& name, std::string& error)
{
    // An object whose name is known but which was swept from its region gives null as well, so a
    // directive about it fails in the same way as one about a name never used.
    DynamicObject* o = run.Find(name);
    if (!o) error = "no object named \"" + name + "\"";
    return o;
}

// region NAME [surface]: a region of the galaxy (its name may have several words), or without one a region
// of the run's own
bool do_region(SimRun& run, const Words& w, std::string& error)
{
    // Run, Print and the destructor are built around one region of the run's own. Others may
    // become active during the run, but only by objects moving into them.
    if (run.region) {
        error = "one region per run";
        return false;
    }
    // The last word counts as the keyword only when a name stands in front of it, so `region
    // surface` names a region called "surface". In `region Far Reach surface` name_end is 3, and
    // the name is made of words 1 and 2.
    const bool surface = w.size() > 2 && w.back() == "surface";
    const std::size_t name_end = w.size() - (surface ? 1 : 0);
    // Without the galaxy's table a region has a name of one word, so a third word that is not the
    // keyword is a mistake in the script.
    if (region_count == 0 && name_end > 2) {
        error = "unexpected \"" + w[2] + "\"";
        return false;
    }
    std::string name = w[1];
    for (std::size_t i = 2; i < name_end; ++i) name += " " + w[i];
    // The region holds a bare pointer to its name, so the string is kept in the run beside the
    // region, where it lives as long, and is not assigned again.
    if (region_count == 0) {
        run.own_region = std::make_unique<Region>();
        run.own_region_name = w[1];
        run.own_region->name = run.own_region_name.c_str();
        run.own_region->planet_surface = surface ? 1 : 0;
        run.region = run.own_region.get();
    } else {
        for (int i = 0; i < region_count; ++i)
            if (regions[i].name && strcasecmp(regions[i].name, name.c_str()) == 0) run.region = &regions[i];
        if (!run.region) {
            error = "no region named \"" + name + "\"";
            return false;
        }
        // A region that is refused is taken back out of the run, so that the run is left without
        // one, as it was before the directive.
        if (surface && !run.region->planet_surface) {
            error = "region \"" + name + "\" is no planet surface";
            run.region = nullptr;
            return false;
        }
    }
    // The active list is what run_frame, AdoptNew and ForgetSwept walk. A region that is not on it
    // would have its objects neither named nor kept. The destructor takes the flag off again.
    region_append_active(run.region);
    run.region->flags |= REGION_SIMULATED;
    // A planet surface of the galaxy: the space region above it has its contents (the planet's feature,
    // where a craft leaving the planet comes out), though it is not simulated.
    if (surface && region_count != 0 && run.region->related) region_load(run.region->related, 0, 0);
    return true;
}

bool do_frame_ms(SimRun& run, const Words& w, std::string& error)
{
    std::int64_t v;
    // The upper limit of a minute keeps the product of time and sample rate small. A frame time
    // given on the command line replaces this one after the set-up.
    if (!int_arg(w[1], "frame time", 1, 60000, v, error)) return false;
    run.frame_ms = static_cast<int>(v);
    return true;
}

bool do_frames(SimRun& run, const Words& w, std::string& error)
{
    std::int64_t v;
    // Zero is allowed and gives a trace of frame 0 alone, which shows what the set-up made.
    if (!int_arg(w[1], "frame count", 0, 10000000, v, error)) return false;
    run.frames = static_cast<int>(v);
    return true;
}

bool do_seed(SimRun& run, const Words& w, std::string& error)
{
    std::int64_t v;
    // Only noted here. Run seeds the generator after the whole set-up, so random draws made while
    // objects are created do not shift the frames, and it does not matter where in the set-up the
    // line stands.
    if (!int_arg(w[1], "seed", 0, 0xffffffffll, v, error)) return false;
    run.seeded = true;
    run.seed = static_cast<std::uint32_t>(v);
    return true;
}

// A concrete class by name (the game's lookup ends the process on a miss).
ClassEntry* concrete_class(const std::string& name, std::string& error)
{
    // A usable class has a name of its own and a definition index that lies inside the loaded
    // table. Index 0 is not accepted, so a class without a definition is reported as missing and
    // never reaches init_dynamic.
    for (const auto& c : class_table.classes)
        if (c->has_name && strcasecmp(c->name.c_str(), name.c_str()) == 0 && c->definition_index > 0 &&
            c->definition_index < static_cast<int>(object_definitions.table.size()))
            return c.get();
    error = "no concrete class named \"" + name + "\"";
    return nullptr;
}

bool name_taken(SimRun& run, const std::string& name, std::string& error)
{
    // Objects and shots share one set of names, because `hit`, `kill`, `vanish` and `set` look a
    // name up in both lists and could not tell two of the same name apart.
    if (!run.Find(name) && !run.FindShot(name)) return false;
    error = "\"" + name + "\" exists already";
    return true;
}

// The collision model of an object or shot: a box of half-extents along the object's own axes (the
// radius on every axis unless given), optionally taken by the collision code as its box.
struct BoxOptions {
    // The two flags tell a size that was given from one left out: without a radius the object
    // keeps the one from its definition, and without a box the radius serves for the three
    // half-extents.
    bool radius_given = false;
    float radius = 0.0f;
    bool box_given = false;
    Vector3d half;
    bool as_box = false;
};

bool positive_number(const std::string& text, double& out, std::string& error)
{
    // Zero is refused, since a box without extent on an axis has no volume to collide with, and
    // the upper limit keeps the size well inside what a float can hold.
    if (parse_double(text, out) && out > 0.0 && out < 1e9) return true;
    error = "bad size \"" + text + "\"";
    return false;
}

// `radius R`, `box HX HY HZ` or `box-mode` at w[i]: 1 taken (i moved past it), 0 none of them, -1 bad.
int box_option(const Words& w, std::size_t& i, BoxOptions& box, std::string& error)
{
    // The caller's index moves only when an option was taken whole. With 0 it still points at the
    // word, so the caller can try its own options on it; with -1 the error is set and the
    // directive ends.
    if (w[i] == "box-mode") {
        box.as_box = true;
        ++i;
        return 1;
    }
    // Needs a word after it. A `radius` at the end of the line is not taken here and comes back to
    // the caller as an unexpected word.
    if (w[i] == "radius" && i + 1 < w.size()) {
        double r;
        if (!positive_number(w[i + 1], r, error)) return -1;
        box.radius_given = true;
        box.radius = static_cast<float>(r);
        i += 2;
        return 1;
    }
    if (w[i] == "box") {
        double h[3];
        for (int k = 0; k < 3; ++k) {
            if (i + 1 + k >= w.size()) {
                error = "expected three sizes after \"box\"";
                return -1;
            }
            if (!positive_number(w[i + 1 + k], h[k], error)) return -1;
        }
        box.box_given = true;
        box.half = Vector3d(h[0], h[1], h[2]);
        // The keyword and its three sizes.
        i += 4;
        return 1;
    }
    return 0;
}

// Gives the object its radius and its box model, which the run owns.
void give_box(SimRun& run, WorldObject* o, const BoxOptions& box)
{
    // The radius has to be in place before the half-extents are chosen, because it is the default
    // for each of them: `radius 5` without a box gives a cube from -5 to 5 on each axis.
    if (box.radius_given) o->radius = box.radius;
    const Vector3d h = box.box_given ? box.half : Vector3d(o->radius, o->radius, o->radius);
    // Models are in model axes (x_m, y_m, z_m) = (-y, z, x).
    const double lo[3] = {-h.y, -h.z, -h.x};
    // Half-extents of 10 along the nose, 4 to the side and 2 up give a model box from (-4, -2,
    // -10) to (4, 2, 10). The box is symmetric, so the changed sign of the side axis only swaps
    // two equal limits.
    const double hi[3] = {h.y, h.z, h.x};
    ModelNode* model = box_model(lo, hi, box.as_box);
    auto* group = new Group;
    // The group takes the object's radius after a `radius` option has been applied, so that the
    // two agree.
    group->model = model;
    group->radius = o->radius;
    load_group_children(group, model);
    // The object only borrows the pair. The destructor frees the boxes after the objects and shots
    // that point at them are gone.
    run.box_models.push_back({model, group});
    o->group = group;
    o->bounds_state = 0;
}


// A tag pair of an object line: its key and two points in the object's frame.
struct SimTag {
    // 0 stands for no kind, which is also what tag_key returns for a word it does not know.
    int key = 0;
    Vector3d position, direction;
};

// The tag keys an object line may give, by word or number.
int tag_key(const std::string& word)
{
    // The number is compared as text, so "3" matches and "03" does not. Adding a kind takes a row
    // here and a word in the message and help text that list them.
    static const struct {
        const char* name;
        int key;
    } keys[] = {{"pod", TAG_POD}, {"tube", TAG_MISSILE}, {"bay", TAG_SHIP}, {"turret", TAG_TURRET}, {"gun", TAG_GUN},
                  {"post", TAG_TEAM}};
    for (const auto& k : keys)
        if (word == k.name || word == std::to_string(k.key)) return k.key;
    return 0;
}

// The model of a definition becomes a box (radius 1) carrying the tags, so that the objects made of it
// find their muzzles, tubes, bays and exits there. The definition reads its tags once, from its first
// object, so the tags come with the first object of a class.
bool put_tag_model(int definition_index, const std::vector<SimTag>& tags, std::string& error)
{
    // The model file named by the definition is the key under which the group is found, so two
    // classes that share a model file also share its tags.
    const std::string model = object_definitions.names[static_cast<std::size_t>(definition_index)].model_file;
    // A loaded group of that name means that some object has already been made from the model. Its
    // tags have been read by then and new ones would have no effect, so the script is stopped with
    // an explanation. The comparison ignores case, as file names here do.
    for (Group* g = group_list; g; g = g->next) {
        if (g->name && strcasecmp(g->name, model.c_str()) == 0) {
            error = "tags come with the first object of a class (" + model + " is loaded already)";
            return false;
        }
    }
    auto* root = new ModelNode;
    // The node is named like the file without its ending. If there is no point in the name, rfind
    // gives npos and the whole name is kept.
    root->name = model.substr(0, model.rfind('.'));
    const float half = 0.57735027f; // a box whose corners lie 1 from its centre
    root->box_min = Vector(-half, -half, -half);
    root->box_max = Vector(half, half, half);
    for (const SimTag& t : tags) {
        // Each pair becomes one tag with two points, first the place and then the point that gives
        // the direction. Both are turned from the object's axes into the model's, since the game
        // reads tags in model axes.
        ModelNodeTag tag;
        tag.kind = t.key;
        tag.vector_count = 2;
        const Vector3d a = to_model_axes(t.position), b = to_model_axes(t.direction);
        tag.vectors[0] = Vector(static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(a.z));
        tag.vectors[1] = Vector(static_cast<float>(b.x), static_cast<float>(b.y), static_cast<float>(b.z));
        root->AddTag(tag);
    }
    auto* group = new Group;
    // The group holds a bare character array, so the name is copied with its closing zero into
    // memory that goes with the group and does not depend on the local string.
    group->name = new char[model.size() + 1];
    std::copy(model.c_str(), model.c_str() + model.size() + 1, group->name);
    group->model = root;
    group->radius = 1.0f;
    load_group_children(group, root);
    // Once linked, the group is found by its file name in group_list, which is where
    // give_post_slots and the check above look. It is not entered in the run's box_models, so the
    // run does not free it.
    group_link(group);
    return true;
}

// An object whose class's tag model marks post slots (a supply platform) reads them from its own model
// instance, as in the game: it gets a copy of that model, which goes with the object.
void give_post_slots(DynamicObject* o)
{
    // An object that already has a model of its own keeps it, and definition index 0 names no
    // model to look for.
    if (o->model || !o->definition_index) return;
    const std::string model = object_definitions.names[static_cast<std::size_t>(o->definition_index)].model_file;
    for (Group* g = group_list; g; g = g->next) {
        if (!g->name || strcasecmp(g->name, model.c_str()) != 0 || !g->model) continue;
        for (int i = 0; i < g->model->tag_count; ++i) {
            // One marked post slot is enough to need the copy, which takes the whole model with
            // its tags. Models without such a tag leave the object without an instance, as most
            // objects of a script are.
            if (g->model->GetTag(i)->kind != TAG_TEAM) continue;
            o->model = ModelNode::CopyConstruct(*g->model);
            return;
        }
    }
}

// object NAME CLASS x y z [facing x y z] [velocity x y z] [fleet SLOT] [player] [on CARRIER] [radius R]
//        [box HX HY HZ] [box-mode] [tag KIND x y z x y z]...
bool do_object(SimRun& run, const Words& w, std::string& error)
{
    // Everything that can be wrong with the line is checked before the object is made, so a
    // refused directive leaves no half-built object in the region.
    if (!need_region(run, error)) return false;
    if (name_taken(run, w[1], error)) return false;
    ClassEntry* cls = concrete_class(w[2], error);
    if (!cls) return false;
    Vector3d at, facing(1, 0, 0), velocity;
    if (!vector_args(w, 3, at, error)) return false;
    int slot = -1;
    bool player = false;
    DynamicObject* carrier = nullptr;
    BoxOptions box;
    std::vector<SimTag> tags;
    // Words 0 to 5 are the directive, the name, the class and the position. The options follow in
    // any order, and each branch moves the index past its own words. An option given twice takes
    // its last value, except for tags, which collect.
    for (std::size_t i = 6; i < w.size();) {
        if (const int taken = box_option(w, i, box, error)) {
            if (taken < 0) return false;
        } else if (w[i] == "tag" && i + 1 < w.size()) {
            SimTag t;
            if (!(t.key = tag_key(w[i + 1]))) {
                error = "unknown tag kind \"" + w[i + 1] + "\" (pod, tube, bay, turret or gun)";
                return false;
            }
            // A tag is eight words: the keyword, the kind and two points of three numbers each.
            if (!vector_args(w, i + 2, t.position, error) || !vector_args(w, i + 5, t.direction, error)) return false;
            tags.push_back(t);
            i += 8;
        } else if (w[i] == "on" && i + 1 < w.size()) {
            // The carrier must already be in the script above this line, since it is looked up
            // among the run's objects now.
            if (!(carrier = object_arg(run, w[i + 1], error))) return false;
            i += 2;
        } else if (w[i] == "facing" || w[i] == "velocity") {
            if (!vector_args(w, i + 1, w[i] == "facing" ? facing : velocity, error)) return false;
            i += 4;
        } else if (w[i] == "fleet" && i + 1 < w.size()) {
            std::int64_t v;
            if (!int_arg(w[i + 1], "fleet slot", 0, FLEET_RECORD_COUNT - 1, v, error)) return false;
            slot = static_cast<int>(v);
            i += 2;
        } else if (w[i] == "player") {
            player = true;
            ++i;
        } else {
            error = "unexpected \"" + w[i] + "\"";
            return false;
        }
    }
    // A direction of zero length fixes no axes, so the rotation built from it below would have no
    // meaning.
    if (facing.Normalized().Length() == 0.0) {
        error = "a facing of zero length";
        return false;
    }
    // player_object points to a ShipRecord and the player's flight works on its fields, so an
    // object made with new could not take that part.
    if (player && slot < 0) {
        error = "the player object must be a fleet record (give `fleet SLOT`)";
        return false;
    }
    // Before init_dynamic, because the definition takes its tags from the model when its first
    // object is made and does not look again.
    if (!tags.empty() && !put_tag_model(cls->definition_index, tags, error)) return false;
    DynamicObject* o = nullptr;
    if (slot >= 0) {
        // The fleet records are a fixed array, so a second object in the same slot would be the
        // same memory initialised twice. The run's list is searched by address for that reason.
        for (const SimRun::Named& n : run.objects)
            if (n.object == &fleet_records[slot]) {
                error = "fleet slot " + std::to_string(slot) + " is taken";
                return false;
            }
        ShipRecord* record = &fleet_records[slot];
        record->fleet_slot = static_cast<std::int16_t>(slot);
        init_dynamic(record, run.region, cls->definition_index, nullptr, true);
        // Marked as in flight after init_dynamic, which sets the record up, and before it joins
        // the region.
        record->slot_state = SLOT_IN_FLIGHT;
        region_add_object(run.region, record, nullptr);
        if (player) player_object = record;
        o = record;
    } else {
        // An object outside the fleet lives on the heap. The region's sweep frees it when it dies,
        // and otherwise the run's destructor does.
        o = new DynamicObject;
        init_dynamic(o, run.region, cls->definition_index, nullptr, false);
        region_add_object(run.region, o, nullptr);
    }
    // The flight code reads an object's axes as the columns of its rotation.
    matrix_from_direction(o->orientation, facing);
    // Goes through the setter and does not just assign the member, so that the other copies of the
    // place follow.
    set_object_position(o, at);
    // The earlier positions start at the same point. If they stayed at the origin, the first
    // collision sweep would run from there to here and hit whatever lies between.
    o->previous_position = o->frame_start_position = o->position;
    o->velocity = velocity;
    give_box(run, o, box);
    give_post_slots(o);
    if (carrier) {
        // A rider: its place kept in the carrier's frame.
        auto* node = new AttachedNode;
        // The offset is turned into the carrier's axes, so that the rider keeps its place when the
        // carrier turns. With a carrier at (100, 0, 0) whose axes lie along the world's, a rider
        // at (110, 0, 0) gets the offset (10, 0, 0). The node goes to the head of the carrier's
        // list.
        node->object = o;
        node->offset = carrier->orientation.InverseRotateVector(o->position.Minus(carrier->position));
        node->next = carrier->attached;
        carrier->attached = node;
        o->attached_to = carrier;
    }
    // The pointer is entered twice. The first copy becomes null when the object is swept, while
    // the second stays as the address it had, so that NameOf can still name it in a line about its
    // end. The serial tells it from a later object at the same address.
    run.objects.push_back({w[1], o, o, slot >= 0, o->serial, {}});
    return true;
}

// shot NAME CLASS x y z [facing x y z] [velocity x y z] [radius R] [box HX HY HZ] [box-mode]
bool do_shot(SimRun& run, const Words& w, std::string& error)
{
    if (!need_region(run, error)) return false;
    if (name_taken(run, w[1], error)) return false;
    ClassEntry* cls = concrete_class(w[2], error);
    if (!cls) return false;
    Vector3d at, facing(1, 0, 0), velocity;
    if (!vector_args(w, 3, at, error)) return false;
    BoxOptions box;
    for (std::size_t i = 6; i < w.size();) {
        // A shot takes the same size options as an object and otherwise only a facing and a
        // velocity, each with three numbers.
        if (const int taken = box_option(w, i, box, error)) {
            if (taken < 0) return false;
            continue;
        }
        if (w[i] != "facing" && w[i] != "velocity") {
            error = "unexpected \"" + w[i] + "\"";
            return false;
        }
        if (!vector_args(w, i + 1, w[i] == "facing" ? facing : velocity, error)) return false;
        i += 4;
    }
    if (facing.Normalized().Length() == 0.0) {
        error = "a facing of zero length";
        return false;
    }
    auto* s = new MovingObject;
    init_moving_head(s, run.region, cls->definition_index, nullptr);
    matrix_from_direction(s->orientation, facing);
    // All the remembered positions start at the same point, so the first sweep of the shot covers
    // only its first move and not a line from the origin.
    s->orientation.translation = s->position = s->previous_position = s->sweep_start = at;
    s->velocity = velocity;
    give_box(run, s, box);
    // From here on the shot is the region's: its sweep frees it when it is spent, and the
    // destructor clears those still in the list.
    region_add_static(run.region, s);
    run.shots.push_back({w[1], s, s, s->serial});
    return true;
}

// hit NAME AMOUNT [by NAME] [bypass]
bool do_hit(SimRun& run, const Words& w, std::string& error)
{
    DynamicObject* o = object_arg(run, w[1], error);
    if (!o) return false;
    std::int64_t amount;
    // Negative amounts are let through to damage_object as they are.
    if (!int_arg(w[2], "amount", -1000000, 1000000, amount, error)) return false;
    WorldObject* culprit = nullptr;
    int bypass = 0;
    for (std::size_t i = 3; i < w.size();) {
        if (w[i] == "by" && i + 1 < w.size()) {
            // The culprit may be an object or a round. A round that has been swept already is not
            // found and stops the script.
            culprit = run.Find(w[i + 1]);
            if (!culprit) culprit = run.FindShot(w[i + 1]);
            if (!culprit) {
                error = "no object or shot named \"" + w[i + 1] + "\"";
                return false;
            }
            i += 2;
        } else if (w[i] == "bypass") {
            bypass = 1;
            ++i;
        } else {
            error = "unexpected \"" + w[i] + "\"";
            return false;
        }
    }
    // Goes through the game's own damage code with "sim" as the source, so shields, ratings, crew
    // messages and a resulting end take place as for a hit in flight. bypass stays 0 unless the
    // word was given.
    damage_object(o, static_cast<int>(amount), culprit, "sim", bypass, 0);
    return true;
}

// kill NAME [by NAME] [REASON...]
bool do_kill(SimRun& run, const Words& w, std::string& error)
{
    WorldObject* o = run.Find(w[1]);
    if (!o) o = run.FindShot(w[1]);
    if (!o) {
        error = "no object or shot named \"" + w[1] + "\"";
        return false;
    }
    WorldObject* culprit = nullptr;
    std::size_t i = 2;
    // `by` opens a culprit only if a word follows it; otherwise it becomes part of the reason. The
    // culprit must be an object, while the one killed may also be a shot.
    if (i + 1 < w.size() && w[i] == "by") {
        if (!(culprit = object_arg(run, w[i + 1], error))) return false;
        i += 2;
    }
    std::string reason;
    for (; i < w.size(); ++i) reason += (reason.empty() ? "" : " ") + w[i];
    // The observer that Run installs picks the end up from inside this call, so the directive
    // itself writes nothing to the trace. The 1 allows escape pods to leave.
    kill_object(o, culprit, 1, reason.empty() ? "Script" : reason.c_str());
    return true;
}

// vanish NAME
bool do_vanish(SimRun& run, const Words& w, std::string& error)
{
    WorldObject* o = run.Find(w[1]);
    if (!o) o = run.FindShot(w[1]);
    if (!o) {
        error = "no object or shot named \"" + w[1] + "\"";
        return false;
    }
    // Removal without a culprit or a reason, which is why the trace shows '-' and 0 for them.
    vanish_object(o);
    return true;
}

// launch LAUNCHER TYPE INDEX [target NAME] [definition CLASS]
// A fleet record the script has not named yet joins the run as fleetN once it is in a region.
void name_fleet_record(SimRun& run, ShipRecord* record)
{
    // A record without a region is a craft still aboard, which Print has nothing to show for. The
    // caller may call this at any time and in any number; a record already named, under whatever
    // name, is not entered a second time.
    if (!record->region) return;
    for (const SimRun::Named& n : run.objects)
        if (n.object == record) return;
    run.objects.push_back({"fleet" + std::to_string(record->fleet_slot), record, record, true, record->serial, {}});
}

bool fleet_slot_arg(const std::string& text, std::int64_t min, int& slot, std::string& error)
{
    // The caller gives the lowest slot it allows: launching starts at 1, because slot 0 is the
    // ship launched from, while switching may go back to 0.
    std::int64_t v;
    if (!int_arg(text, "fleet slot", min, FLEET_RECORD_COUNT - 1, v, error)) return false;
    slot = static_cast<int>(v);
    return true;
}

// launch SLOT: the craft of a fleet slot leaves the capital ship (fleet 0) as the game launches it
bool do_launch_slot(SimRun& run, const Words& w, std::string& error)
{
    int slot = 0;
    if (!fleet_slot_arg(w[1], 1, slot, error)) return false;
    if (!fleet_records[FLEET_CAPITAL_SHIP].region) {
        error = "the capital ship is in no region (give `fleet MODEL` first)";
        return false;
    }
    count_pilots_aboard_craft(); // as every frame of the game rebuilds it before the menus act
    // A craft that cannot leave gives null, and the directive still counts as carried out, so a
    // script can show a refused launch through the crew messages it causes.
    if (ShipRecord* craft = LaunchCraft(&fleet_records[slot], &fleet_records[FLEET_CAPITAL_SHIP], nullptr))
        name_fleet_record(run, craft);
    return true;
}

bool do_launch(SimRun& run, const Words& w, std::string& error)
{
    // The two forms share the word and are told apart by length: one argument is a fleet slot, and
    // three or more are a launcher with type and index. Two arguments fit neither.
    if (w.size() == 2) return do_launch_slot(run, w, error);
    if (w.size() < 4) {
        error = "expected `launch SLOT` or `launch NAME TYPE INDEX ...`";
        return false;
    }
    DynamicObject* launcher = object_arg(run, w[1], error);
    if (!launcher) return false;
    std::int64_t type, index;
    if (!int_arg(w[2], "launch type", 1, 18, type, error) || !int_arg(w[3], "index", -1, 1000, index, error))
        return false;
    WorldObject* target = nullptr;
    int value = 0;
    const char* model = nullptr;
    // Options come in pairs of a word and a name, so the step is two and a word left over is
    // reported.
    for (std::size_t i = 4; i < w.size(); i += 2) {
        if (i + 1 >= w.size()) {
            error = "expected a name after \"" + w[i] + "\"";
            return false;
        }
        if (w[i] == "target") {
            if (!(target = object_arg(run, w[i + 1], error))) return false;
        } else if (w[i] == "definition") {
            ClassEntry* cls = concrete_class(w[i + 1], error);
            if (!cls) return false;
            // The value handed to launch_object is the definition index and the model is its file
            // name. Without the option they stay 0 and null. The pointer is into the definition
            // table, which outlives the call.
            value = cls->definition_index;
            model = object_definitions.names[static_cast<std::size_t>(value)].model_file.c_str();
        } else {
            error = "unexpected \"" + w[i] + "\"";
            return false;
        }
    }
    if (!launcher->region) {
        error = "\"" + w[1] + "\" is in no region";
        return false;
    }
    // Named at once and not by the later AdoptNew, so that the launched object follows its
    // launcher in the list. Null, when nothing was launched, is no error of the script.
    if (MovingObject* child = launch_object(launcher->region, static_cast<int>(type), static_cast<int>(index), target,
                                            launcher, value, model, 1.0f, -1))
        run.Adopt(child);
    return true;
}

// mover straight|flight
bool do_mover(SimRun& run, const Words& w, std::string& error)
{
    if (w[1] != "straight" && w[1] != "flight") {
        error = "expected `mover straight` or `mover flight`";
        return false;
    }
    // Only a mark for run_frame, which puts the straight mover in place for the region updates.
    run.straight_mover = w[1] == "straight";
    return true;
}

// set NAME FIELD VALUE (three numbers for a vector, an object name or "-" for a link)
bool do_set(SimRun& run, const Words& w, std::string& error)
{
    // Objects are looked up before shots. Exactly one of the two pointers is set from here on.
    DynamicObject* o = run.Find(w[1]);
    MovingObject* s = o ? nullptr : run.FindShot(w[1]);
    if (!o && !s) {
        error = "no object or shot named \"" + w[1] + "\"";
        return false;
    }
    FieldRef ref;
    // The two messages differ on purpose: a word that is in the table but gives no reference means
    // a member this object lacks, such as a record field on an object outside the fleet.
    if (o) {
        const Field* field = find_field(w[2]);
        ref = field ? field->ref(o) : FieldRef{};
        if (ref.kind == FieldRef::none) {
            error = "no field \"" + w[2] + "\"" + (field ? " on this object" : "");
            return false;
        }
        if (ref.kind == FieldRef::name || ref.kind == FieldRef::tracked || ref.kind == FieldRef::slots ||
            ref.kind == FieldRef::height || ref.kind == FieldRef::posture || ref.kind == FieldRef::path_fraction ||
            ref.kind == FieldRef::water_level || ref.kind == FieldRef::life_factor ||
            ref.kind == FieldRef::base_distance || ref.kind == FieldRef::onfoot) {
            error = "field \"" + w[2] + "\" can only be printed";
            return false;
        }
    } else if ((ref = shot_field_ref(s, w[2])).kind == FieldRef::none) {
        error = "no field \"" + w[2] + "\" on a shot";
        return false;
    }
    if (ref.kind == FieldRef::vec3) {
        Vector3d v;
        if (!vector_args(w, 3, v, error)) return false;
        *static_cast<Vector3d*>(ref.p) = v;
        // Moving an object also has to update the copies of its place, and the old positions must
        // follow. Otherwise the next collision sweep would run from the former place to the new
        // one and report hits along the way.
        if (w[2] == "position") {
            MovingObject* m = o ? static_cast<MovingObject*>(o) : s;
            set_object_position(m, v);
            m->previous_position = m->frame_start_position = v;
        }
        return true;
    }
    // A vector has taken its three numbers above, so what is left takes a single word after the
    // field.
    if (w.size() != 4) {
        error = "expected one value";
        return false;
    }
    if (ref.kind == FieldRef::link) {
        WorldObject* other = nullptr;
        // "-" empties the link. Any other word must be the name of an object; rounds cannot be
        // linked to.
        if (w[3] != "-" && !(other = object_arg(run, w[3], error))) return false;
        *static_cast<WorldObject**>(ref.p) = other;
        return true;
    }
    // Fractions are allowed for floating-point members only. The same text given for a
    // whole-number field fails below, so 2.5 is never cut to 2 unnoticed.
    if (ref.kind == FieldRef::f32 || ref.kind == FieldRef::f64) {
        double v;
        if (!parse_double(w[3], v)) {
            error = "bad number \"" + w[3] + "\"";
            return false;
        }
        if (ref.kind == FieldRef::f64)
            *static_cast<double*>(ref.p) = v;
        else
            *static_cast<float*>(ref.p) = static_cast<float>(v);
        return true;
    }
    std::int64_t v;
    if (!parse_int(w[3], v)) {
        error = "bad whole number \"" + w[3] + "\"";
        return false;
    }
    // Whole numbers are stored as the field's width takes them (0xff in a signed byte is -1).
    switch (ref.kind) {
    case FieldRef::i8: *static_cast<std::int8_t*>(ref.p) = static_cast<std::int8_t>(v); break;
    case FieldRef::u8: *static_cast<std::uint8_t*>(ref.p) = static_cast<std::uint8_t>(v); break;
    case FieldRef::i16: *static_cast<std::int16_t*>(ref.p) = static_cast<std::int16_t>(v); break;
    case FieldRef::u32: *static_cast<std::uint32_t*>(ref.p) = static_cast<std::uint32_t>(v); break;
    default: *static_cast<std::int32_t*>(ref.p) = static_cast<std::int32_t>(v); break;
    }
    return true;
}

// Declared here because `leave` needs it; the definition stands with the directives about regions.
Region* region_named(const std::string& name);

// order NAME strike|escort|dock|halt [OTHER] | order NAME leave REGION
bool do_order(SimRun& run, const Words& w, std::string& error)
{
    DynamicObject* o = object_arg(run, w[1], error);
    if (!o) return false;
    if (w[2] == "leave") {
        // The mission script's hyperjump: the object leaves for the region by its route.
        const Region* there = w.size() > 3 ? region_named(w[3]) : nullptr;
        if (!there) {
            error = "no region named \"" + (w.size() > 3 ? w[3] : std::string()) + "\"";
            return false;
        }
        // The order is given by the region's index in the galaxy. It fails when the game finds no
        // route there, and the object then keeps its orders as far as this directive goes.
        if (!order_leave_region(o, there->index)) {
            error = "no route to \"" + w[3] + "\"";
            return false;
        }
        return true;
    }
    WorldObject* other = nullptr;
    // A missing name and "-" both pass a null object on to the order. `halt` takes no other object
    // and ignores one that is given.
    if (w.size() > 3 && w[3] != "-" && !(other = object_arg(run, w[3], error))) return false;
    if (w[2] == "strike")
        order_strike(o, other);
    else if (w[2] == "escort")
        order_escort(o, other);
    else if (w[2] == "dock")
        order_dock(o, other, 0, 0);
    else if (w[2] == "halt")
        order_halt(o);
    else {
        error = "unknown order \"" + w[2] + "\"";
        return false;
    }
    return true;
}

SimRun::Named* named_arg(SimRun& run, const std::string& name, std::string& error)
{
    // Gives the run's entry and not the object, because what a script holds is kept in the entry.
    // The pointer is good only until the next object joins the run, since the vector may then
    // move. An entry whose object is gone is found as well.
    for (SimRun::Named& n : run.objects)
        if (n.name == name) return &n;
    error = "no object named \"" + name + "\"";
    return nullptr;
}

// steer NAME x y z | steer NAME off
bool do_steer(SimRun& run, const Words& w, std::string& error)
{
    SimRun::Named* n = named_arg(run, w[1], error);
    if (!n) return false;
    // Clears the mark alone; the point stays stored but is not read while the mark is off.
    if (w.size() == 3 && w[2] == "off") {
        n->held.steer = false;
        return true;
    }
    Vector3d v;
    if (!vector_args(w, 2, v, error)) return false;
    // The point is only stored here. held_tactical_step applies it again in each step until `off`,
    // so it overrides what the object's mission would choose in the meantime.
    n->held.steer = true;
    n->held.steer_at[0] = v.x;
    n->held.steer_at[1] = v.y;
    n->held.steer_at[2] = v.z;
    return true;
}

// thrust NAME v | thrust NAME off
bool do_thrust(SimRun& run, const Words& w, std::string& error)
{
    // Held thrust and held steering are independent, and an object may have either or both. The
    // thrust is passed on without a range check.
    SimRun::Named* n = named_arg(run, w[1], error);
    if (!n) return false;
    if (w[2] == "off") {
        n->held.thrust = false;
        return true;
    }
    double v;
    if (!parse_double(w[2], v)) {
        error = "bad thrust \"" + w[2] + "\"";
        return false;
    }
    n->held.thrust = true;
    n->held.thrust_value = static_cast<float>(v);
    return true;
}

// The frames FROM..TO of an input span: FROM at least 1, TO not before FROM.
bool span_args(SimRun& run, const Words& w, SimRun::InputSpan& span, std::string& error)
{
    // The commander on foot takes his inputs under his name before he has left his craft.
    if (w[1] != "fleet66" && !object_arg(run, w[1], error)) return false;
    std::int64_t from, to;
    // The first frame found becomes the lower limit of the second, so a span cannot end before it
    // begins. Frame 0 has no input, as no frame is run for it.
    if (!int_arg(w[2], "first frame", 1, 10000000, from, error)) return false;
    if (!int_arg(w[3], "last frame", from, 10000000, to, error)) return false;
    span.name = w[1];
    span.from = static_cast<int>(from);
    span.to = static_cast<int>(to);
    return true;
}

// keys NAME FROM TO SCANCODE...: held keys by set-1 scan code
bool do_keys(SimRun& run, const Words& w, std::string& error)
{
    // The span's kind is left as it starts, which is the one for keys; the other directives set
    // theirs.
    SimRun::InputSpan span;
    if (!span_args(run, w, span, error)) return false;
    for (std::size_t i = 4; i < w.size(); ++i) {
        std::int64_t code;
        // The range follows from the use of the code as an index into the key table.
        if (!int_arg(w[i], "scan code", 1, 255, code, error)) return false;
        span.codes.push_back(static_cast<int>(code));
    }
    run.inputs.push_back(std::move(span));
    return true;
}

// mouse FROM TO X Y [BUTTONS]: the pointer in a 640x480 window, and the buttons held
bool do_mouse(SimRun& run, const Words& w, std::string& error)
{
    SimRun::InputSpan span;
    std::int64_t from, to, x, y, buttons = 0;
    if (!int_arg(w[1], "first frame", 1, 10000000, from, error)) return false;
    if (!int_arg(w[2], "last frame", from, 10000000, to, error)) return false;
    // The pointer lies inside the 640x480 window that sim_player_input reports, hence 0..639 and
    // 0..479. The buttons are bits, so 5 holds the left and the middle one.
    if (!int_arg(w[3], "mouse x", 0, 639, x, error) || !int_arg(w[4], "mouse y", 0, 479, y, error)) return false;
    if (w.size() > 5 && !int_arg(w[5], "mouse buttons", 0, 7, buttons, error)) return false;
    span.kind = SimRun::InputSpan::mouse;
    span.from = static_cast<int>(from);
    span.to = static_cast<int>(to);
    span.value = static_cast<int>(x);
    span.n = static_cast<int>(y);
    span.buttons = static_cast<int>(buttons);
    run.inputs.push_back(std::move(span));
    return true;
}

// axis NAME FROM TO N VALUE: control axis N (0 side, 1 pitch, 3 rudder) at -500..500
bool do_axis(SimRun& run, const Words& w, std::string& error)
{
    SimRun::InputSpan span;
    if (!span_args(run, w, span, error)) return false;
    std::int64_t n, value;
    // The number is used as an index into the input's axes, so it is limited here. Values past 500
    // either way are refused and not cut to the limit.
    if (!int_arg(w[4], "axis", 0, 3, n, error) || !int_arg(w[5], "axis value", -500, 500, value, error)) return false;
    span.kind = SimRun::InputSpan::axis;
    span.n = static_cast<int>(n);
    span.value = static_cast<int>(value);
    run.inputs.push_back(std::move(span));
    return true;
}

// throttle NAME FROM TO P: the throttle at P percent (0..99; 100 as without a throttle)
bool do_throttle(SimRun& run, const Words& w, std::string& error)
{
    SimRun::InputSpan span;
    if (!span_args(run, w, span, error)) return false;
    std::int64_t p;
    // Percent of the throttle, stored in the span's general value. 100 is accepted as well, with
    // the meaning given above.
    if (!int_arg(w[4], "throttle", 0, 100, p, error)) return false;
    span.kind = SimRun::InputSpan::throttle;
    span.value = static_cast<int>(p);
    run.inputs.push_back(std::move(span));
    return true;
}

// print every N [precision P] [FIELD...]
bool do_print(SimRun& run, const Words& w, std::string& error)
{
    if (w[1] != "every") {
        error = "expected `print every N`";
        return false;
    }
    std::int64_t v;
    if (!int_arg(w[2], "print interval", 1, 10000000, v, error)) return false;
    // Takes effect in Run by the remainder of the frame number: with 5 the state shows in frames
    // 5, 10 and so on, besides frame 0.
    run.print_every = static_cast<int>(v);
    std::size_t i = 3;
    if (i < w.size() && w[i] == "precision") {
        if (i + 1 >= w.size()) {
            error = "expected a precision";
            return false;
        }
        if (!int_arg(w[i + 1], "precision", 0, 12, v, error)) return false;
        run.precision = static_cast<int>(v);
        i += 2;
    }
    // A second `print` line replaces the fields of the first and does not add to them. The
    // precision stays as it was if the new line gives none.
    run.print_fields.clear();
    for (; i < w.size(); ++i) {
        // An unknown word stops the script here, which is what lets Print follow the result of
        // find_field without a check.
        if (!find_field(w[i])) {
            error = "no field \"" + w[i] + "\"";
            return false;
        }
        run.print_fields.push_back(w[i]);
    }
    return true;
}

// quiet NAME...: these kinds of end (kill_object, vanish_object) are left out of the trace.
bool do_quiet(SimRun& run, const Words& w, std::string&)
{
    // Several lines add up. The words are not compared with the two kinds of end that exist, so a
    // misspelt one has no effect.
    run.quiet_calls.insert(run.quiet_calls.end(), w.begin() + 1, w.end());
    return true;
}

// engage NAME [off]: under the straight mover the object is aimed at its target and engages each frame.
bool do_engage(SimRun& run, const Words& w, std::string& error)
{
    if (!object_arg(run, w[1], error)) return false;
    // The word count allows one word after the name, and that word must be `off`; the flag below
    // is then set by the length of the line alone.
    if (w.size() == 3 && w[2] != "off") {
        error = "expected `engage NAME` or `engage NAME off`";
        return false;
    }
    for (SimRun::Named& n : run.objects)
        if (n.name == w[1]) n.engage = w.size() == 2;
    return true;
}

// tracked NAME [CONTACT...]: the object's sensor contacts, in order (none clears them).
bool do_tracked(SimRun& run, const Words& w, std::string& error)
{
    DynamicObject* o = object_arg(run, w[1], error);
    if (!o) return false;
    // The directive and the object's name are not contacts.
    const int n = static_cast<int>(w.size()) - 2;
    if (n > o->max_tracked || !o->tracked) {
        error = "the object tracks at most " + std::to_string(o->max_tracked) + " contacts";
        return false;
    }
    // The names are resolved before the list is touched, so an unknown contact leaves the old list
    // whole.
    std::vector<WorldObject*> contacts;
    for (std::size_t i = 2; i < w.size(); ++i) {
        DynamicObject* c = object_arg(run, w[i], error);
        if (!c) return false;
        contacts.push_back(c);
    }
    // The list is rewritten to its full length, with the places after the last contact emptied. A
    // short list thus drops the contacts it does not name.
    for (int i = 0; i < o->max_tracked; ++i) o->tracked[i] = i < n ? contacts[static_cast<std::size_t>(i)] : nullptr;
    return true;
}

// records: the fleet records' energy, shield, weapon charge and scan are updated each frame.
bool do_records(SimRun& run, const Words&, std::string&)
{
    run.fleet_update = true;
    return true;
}

// The words from `first` on, joined by single blanks (names of regions and features hold blanks).
std::string joined(const Words& w, std::size_t first, std::size_t end)
{
    // `end` is the first word left out, so do_transfer can stop before its numbers. Several blanks
    // in a row in the script become one, because the line was split into words.
    std::string text;
    for (std::size_t i = first; i < end && i < w.size(); ++i) text += (text.empty() ? "" : " ") + w[i];
    return text;
}

Region* region_named(const std::string& name)
{
    // Ignores case and gives the first match, or null. Without a galaxy the table is empty and
    // each name is unknown.
    for (int i = 0; i < region_count; ++i)
        if (regions[i].name && strcasecmp(regions[i].name, name.c_str()) == 0) return &regions[i];
    return nullptr;
}

// The run's commander record, made in the game directory at its first use and freed with the run (with
// the ship classes and the crew report table it reads).
bool ensure_commander(SimRun& run, std::string& error)
{
    // A commander that exists already is used as it is and stays with whoever made it;
    // own_commander is set only for one created below.
    if (gamer) return true;
    if (run.HasInlineData()) {
        error = "a commander record needs the game directory";
        return false;
    }
    // The ship classes are loaded only if nobody has done so, and own_assets notes that the
    // destructor has to free them.
    if (asset_list.count() == 0) {
        asset_list.Load("assets.ini");
        run.own_assets = true;
    }
    // The texts and names are loaded before the record is made.
    soundfx_load();
    load_station_names();
    gamer = new Gamer;
    // Tells the destructor to delete the record together with the crew report table loaded for it.
    run.own_commander = true;
    return true;
}

// fleet MODEL: the capital ship of that class as fleet record 0 at the origin, facing +x, controlled by
// the player, with a commander record set up as commander-script sets one up (the class with its rooms
// and craft records, a new game's crew) and pilot k seated in fighter k
bool do_fleet(SimRun& run, const Words& w, std::string& error)
{
    if (!need_region(run, error)) return false;
    // The capital ship is fleet record 0, and there can be one. A region on the record shows that
    // it has been placed, be it by this directive or by `object ... fleet 0`.
    if (fleet_records[FLEET_CAPITAL_SHIP].region) {
        error = "the capital ship is placed already";
        return false;
    }
    int definition = -1;
    // Searched by model file from index 1. The first match wins when several definitions share a
    // file.
    for (int i = 1; i < object_definitions.count && i < static_cast<int>(object_definitions.names.size()); ++i)
        if (strcasecmp(object_definitions.names[static_cast<std::size_t>(i)].model_file.c_str(), w[1].c_str()) == 0) {
            definition = i;
            break;
        }
    if (definition < 0) {
        error = "no object definition of the model \"" + w[1] + "\"";
        return false;
    }
    if (!ensure_commander(run, error)) return false;
    // The class comes first, since the crew and its rooms are made for the ship that the class
    // describes. The first of the two that fails leaves its message in error.
    if (!commander_script_line("class " + w[1], error) || !commander_script_line("new-game 0", error)) return false;
    // Seats up to eight pilots. Pilot 0 goes to the room at place 59 of the list with code 745,
    // pilot 1 to place 60 with 746, and so on. A pilot, room or fighter that does not exist for
    // this class is skipped.
    for (int k = 0; k < CRAFT_RECORD_COUNT && k < 8; ++k) {
        CrewMember* pilot = gamer->pilots[k].get();
        ShipLocation* cockpit = list_nth(gamer->locations.get(), 59 + k);
        if (!pilot || !cockpit || k >= asset_fc_count(gamer->ship_asset())) continue;
        // Taken out of the old room before he enters the cockpit; otherwise he would be on the
        // lists of two rooms at once.
        if (pilot->location_record()) pilot->location_record()->remove_person(pilot);
        pilot->location_code = static_cast<std::int16_t>(745 + k);
        pilot->enter_location(cockpit);
    }
    ShipRecord* ship = &fleet_records[FLEET_CAPITAL_SHIP];
    // The record is set up in the order do_object uses: slot, initialisation, state, region, then
    // the axes, the place and the remembered positions.
    ship->fleet_slot = FLEET_CAPITAL_SHIP;
    init_dynamic(ship, run.region, definition, nullptr, true);
    ship->slot_state = 1;
    region_add_object(run.region, ship, nullptr);
    matrix_from_direction(ship->orientation, Vector3d(1, 0, 0));
    set_object_position(ship, Vector3d());
    ship->previous_position = ship->frame_start_position = ship->position;
    player_object = ship;
    // The player starts at the command view, as he has the capital ship; Run had reset the view
    // before the set-up.
    view_mode = VIEW_COMMAND_CRAFT;
    run.objects.push_back({"ship", ship, ship, true, ship->serial, {}});
    return true;
}

// commander LINE: one commander-script command on the run's commander record
bool do_commander(SimRun& run, const Words& w, std::string& error)
{
    if (!ensure_commander(run, error)) return false;
    // The command writes through standard output, so the buffer is emptied before and after it.
    // What it prints then stays in its place if the trace or another stream goes to the same
    // output.
    std::fflush(stdout);
    const bool ok = commander_script_line(joined(w, 1, w.size()), error);
    std::fflush(stdout);
    return ok;
}

// switch SLOT: the player takes fleet slot SLOT as the in-flight menu gives it
bool do_switch(SimRun& run, const Words& w, std::string& error)
{
    int slot = 0;
    if (!fleet_slot_arg(w[1], 0, slot, error)) return false;
    // Rebuilt first, because the switch may launch the craft and the count has to match where the
    // pilots are now.
    count_pilots_aboard_craft();
    switch_to_fleet_slot(slot);
    // Does nothing for a craft that has not left the ship, as its record is in no region yet.
    name_fleet_record(run, &fleet_records[slot]);
    return true;
}

// jump NAME REGION|FEATURE: the object jumps into the region of that name, else through the content of
// its region of that name (a gate, flux field or wormhole)
bool do_jump(SimRun& run, const Words& w, std::string& error)
{
    DynamicObject* o = object_arg(run, w[1], error);
    if (!o) return false;
    const std::string target = joined(w, 2, w.size());
    // A region's name goes before a feature's, so a gate that is called like a region cannot be
    // reached by this word. The whole rest of the line is the name.
    if (Region* r = region_named(target)) {
        RegionJump(o, nullptr, r->name);
        return true;
    }
    // The contents of the object's present region are searched, so the same gate name can lead
    // elsewhere after an earlier jump. The entry itself is passed on, and the game works out the
    // other end from it.
    for (int i = 0; o->region && o->region->contents && i < o->region->content_count; ++i) {
        RegionContent& entry = o->region->contents[i];
        if (entry.name && strcasecmp(entry.name, target.c_str()) == 0) {
            RegionJump(o, &entry, nullptr);
            return true;
        }
    }
    error = "no region or feature named \"" + target + "\"";
    return false;
}

// contents: the run's region of the galaxy loads its static contents (planets, stations, gates), as
// a region the player enters does
bool do_contents(SimRun& run, const Words&, std::string& error)
{
    if (!run.region || region_count == 0) {
        error = "contents needs a region of the galaxy";
        return false;
    }
    // The region must be one of the galaxy's, because its contents come from the game's data; a
    // region of the run's own has none to load.
    region_load(run.region, 0, 0);
    return true;
}

// hyperspace NAME MS: the object starts a jump through a new anomaly of its region that takes MS to open
bool do_hyperspace(SimRun& run, const Words& w, std::string& error)
{
    DynamicObject* o = object_arg(run, w[1], error);
    if (!o) return false;
    if (!o->region) {
        error = "the object is in no region";
        return false;
    }
    std::int64_t ms;
    if (!int_arg(w[2], "duration", 0, 100000000, ms, error)) return false;
    // From here on anomaly_state, anomaly_timer and path_fraction have something to show for the
    // object; before it they print as "n/a".
    o->anomaly = anomaly_create(o->region, static_cast<int>(ms));
    return true;
}

// transfer NAME REGION x y z: the object moves into the region at the point, facing along its nose
bool do_transfer(SimRun& run, const Words& w, std::string& error)
{
    DynamicObject* o = object_arg(run, w[1], error);
    if (!o) return false;
    // The region's name may have several words, so the point is taken from the end of the line. In
    // `transfer a Far Reach 0 0 0` there are 7 words, the point starts at 4 and the name is words
    // 2 and 3. Parse asks for five arguments, which leaves at least one word for the name.
    const std::size_t at_index = w.size() - 3;
    Vector3d at;
    if (!vector_args(w, at_index, at, error)) return false;
    const std::string name = joined(w, 2, at_index);
    Region* r = region_named(name);
    if (!r) {
        error = "no region named \"" + name + "\"";
        return false;
    }
    const Vector3d nose = matrix_column(o->orientation.rotation, 0);
    // The object is turned by a point to look at, not by a direction, so one is laid 1000 units
    // ahead along the nose it has now. Placed at the origin with its nose along +x it looks at
    // (1000, 0, 0) and keeps its heading.
    transfer_object_to_region(o, at, at.Plus(nose.Times(1000.0)), o->region, r);
    return true;
}


// waypoint SLOT I x y z ACTION [REGION]
bool do_waypoint_at(SimRun& run, const Words& w, std::string& error)
{
    // The count is checked again because `waypoint` serves two forms, and the limits in the
    // directive table have to fit both.
    if (w.size() < 7 || w.size() > 8) {
        error = "waypoint SLOT I x y z ACTION [REGION]";
        return false;
    }
    std::int64_t slot, i, action;
    Vector3d at;
    if (!need_region(run, error) || !int_arg(w[1], "fleet slot", 0, WAYPOINT_LIST_COUNT - 1, slot, error) ||
        !int_arg(w[2], "waypoint", 0, 7, i, error) || !vector_args(w, 3, at, error) ||
        !int_arg(w[6], "action", 176, 245, action, error))
        return false;
    // The run's region unless the line names another. The name here is a single word, as the line
    // has no room for more.
    Region* region = run.region;
    if (w.size() > 7) {
        region = nullptr;
        for (int r = 0; r < region_count && !region; ++r)
            if (regions[r].name && strcasecmp(regions[r].name, w[7].c_str()) == 0) region = &regions[r];
        if (!region) {
            error = "no region named \"" + w[7] + "\"";
            return false;
        }
    }
    WaypointList& list = waypoint_table[slot];
    list.positions[i] = at;
    list.targets[i] = nullptr;
    list.regions[i] = region;
    list.flags[i] = 0;
    list.kinds[i] = 1;
    list.actions[i] = static_cast<std::uint8_t>(action);
    // Noted so that the destructor resets the list; the table is global and would carry the
    // waypoint into the next run.
    run.waypoint_lists.push_back(static_cast<int>(slot));
    return true;
}

// dock: the player's docking request on its selected target
bool do_dock(SimRun&, const Words&, std::string& error)
{
    if (!player_object) {
        error = "no player object";
        return false;
    }
    // The game's own request, with its conditions and messages; whether docking was granted shows
    // in the trace and not in the result here.
    RequestDocking();
    return true;
}

// select NAME OTHER|-
bool do_select(SimRun& run, const Words& w, std::string& error)
{
    DynamicObject* o = object_arg(run, w[1], error);
    if (!o) return false;
    ShipRecord* record = record_of(o);
    if (!record) {
        error = "\"" + w[1] + "\" is no fleet craft";
        return false;
    }
    // The target stays null for "-". The field belongs to the record and not to the object, hence
    // the test for a fleet craft.
    WorldObject* other = nullptr;
    if (w[2] != "-" && !(other = object_arg(run, w[2], error))) return false;
    record->selected_target = other;
    return true;
}

// answer y|n: the message display is stepped until it shows a question, which then takes Y or N as the
// player's key would give it
bool do_answer(SimRun& run, const Words& w, std::string& error)
{
    if (w[1] != "y" && w[1] != "n") {
        error = "answer y or n";
        return false;
    }
    // Each round steps the queues that hold a message. The loop ends when a question appears, when
    // no queue has anything left, or after 10000 rounds, which keeps a message that never finishes
    // from stopping the run for good.
    for (int step = 0; step < 10000 && question_kind == 0; ++step) {
        bool queued = false;
        for (int q = 0; q < MESSAGE_QUEUE_COUNT; ++q) {
            if (!commlink_queues[q].current) continue;
            queued = true;
            step_message_queue(q, 0, 0, 0, 0);
        }
        if (!queued) break;
    }
    // The question the run remembers is dropped before the check, so it does not outlast the
    // attempt to answer it.
    run.question = 0;
    if (question_kind == 0) {
        error = "no question to answer";
        return false;
    }
    // 21 and 49 are the set-1 scan codes of the Y and N keys, so the answer takes the path of a
    // real key press.
    entry_mode_key(w[1] == "y" ? 21 : 49);
    return true;
}

// autopilot NAME on|off
bool do_autopilot(SimRun& run, const Words& w, std::string& error)
{
    DynamicObject* o = object_arg(run, w[1], error);
    if (!o) return false;
    ShipRecord* record = record_of(o);
    if (!record || (w[2] != "on" && w[2] != "off")) {
        error = "autopilot needs a fleet craft and on or off";
        return false;
    }
    // Only the lowest bit is the autopilot's switch here; the other bits of the byte are kept as
    // they are.
    record->automation = static_cast<std::uint8_t>(w[2] == "on" ? record->automation | 1 : record->automation & ~1);
    return true;
}

// terrain flat H | slope H RISE | ridge H AT RISE WIDTH | basin H AT DEPTH RADIUS, then [gaseous] [off-map
// FROM TO]: the ground under the planet surface (heights below 0 are water); gaseous: the planet engine
// runs a gaseous planet
bool do_terrain(SimRun&, const Words& w, std::string& error)
{
    TestGround g;
    // Counts the numbers that belong to the chosen shape and so also where the words after them
    // begin: index 3 for flat, 4 for slope, 6 for ridge and basin.
    std::size_t numbers = 0;
    if (w[1] == "flat") {
        g.shape = TestGround::flat, numbers = 1;
    } else if (w[1] == "slope") {
        g.shape = TestGround::slope, numbers = 2;
    } else if (w[1] == "ridge") {
        g.shape = TestGround::ridge, numbers = 4;
    } else if (w[1] == "basin") {
        g.shape = TestGround::basin, numbers = 4;
    } else {
        error = "unknown terrain \"" + w[1] + "\" (flat, slope, ridge or basin)";
        return false;
    }
    double v[4] = {};
    for (std::size_t i = 0; i < numbers; ++i) {
        if (2 + i >= w.size() || !parse_double(w[2 + i], v[i])) {
            error = "expected " + std::to_string(numbers) + " numbers after \"" + w[1] + "\"";
            return false;
        }
    }
    // The first number is the base height for each shape. The second is the rise for a slope but
    // the place for a ridge or basin, whose rise or depth and width follow it.
    g.height = static_cast<float>(v[0]);
    if (g.shape == TestGround::slope) g.rise = static_cast<float>(v[1]);
    if (g.shape == TestGround::ridge || g.shape == TestGround::basin) {
        g.at = v[1];
        g.rise = static_cast<float>(v[2]);
        g.width = static_cast<float>(v[3]);
        // The width is checked after it has become a float, so a tiny number that turns into 0 is
        // caught too.
        if (!(g.width > 0.0f)) {
            error = "the width of a ridge or basin must be above 0";
            return false;
        }
    }
    std::size_t i = 2 + numbers;
    // Reset first, so that a later `terrain` line without the word ends a gaseous planet set by an
    // earlier one.
    terrain_engine_stand_in = {};
    if (i < w.size() && w[i] == "gaseous") {
        terrain_engine_stand_in = {true, true};
        ++i;
    }
    if (i < w.size()) {
        // `off-map` must be the last thing on the line with exactly two numbers, so that stray
        // words are not passed over.
        if (w[i] != "off-map" || i + 3 != w.size() || !parse_double(w[i + 1], g.off_map_from) ||
            !parse_double(w[i + 2], g.off_map_to)) {
            error = "expected `off-map FROM TO` after the shape";
            return false;
        }
        g.off_map = true;
    }
    // The ground is built in a local copy and replaces the old one only when the line is good to
    // its end.
    test_ground = g;
    return true;
}

// waypoint NAME x y z [action CODE]: appends a position waypoint in the run's region to the order list
// of NAME's fleet slot (its ground time follows from the action)
bool do_waypoint_append(SimRun& run, const Words& w, std::string& error)
{
    DynamicObject* o = object_arg(run, w[1], error);
    if (!o) return false;
    // The list hangs on the fleet slot, and an object outside the fleet has none of its own.
    if (!is_fleet_record(o)) {
        error = "\"" + w[1] + "\" has no order list (give it a fleet slot)";
        return false;
    }
    Vector3d at;
    if (!vector_args(w, 2, at, error)) return false;
    std::int64_t action = 200;
    for (std::size_t i = 5; i < w.size(); i += 2) {
        if (i + 1 >= w.size()) {
            error = "expected a number after \"" + w[i] + "\"";
            return false;
        }
        if (w[i] == "action") {
            if (!int_arg(w[i + 1], "waypoint action", 176, 245, action, error)) return false;
        } else {
            error = "unexpected \"" + w[i] + "\"";
            return false;
        }
    }
    const int slot = o->fleet_slot;
    WaypointList* list = waypoint_list(slot);
    // The first entry of kind none ends the list, so that is where the new one goes. Entries set
    // by number further back are not seen as long as there is a gap before them.
    int n = 0;
    while (n < WAYPOINTS_PER_LIST && list->kinds[n] != WAYPOINT_NONE) ++n;
    if (n == WAYPOINTS_PER_LIST) {
        error = "the order list of \"" + w[1] + "\" is full";
        return false;
    }
    list->positions[n] = at;
    list->kinds[n] = WAYPOINT_POSITION;
    list->regions[n] = run.region;
    list->actions[n] = static_cast<std::uint8_t>(action);
    // Noted for the destructor's reset. The same slot may be entered many times, which only resets
    // its list again.
    run.waypoint_lists.push_back(slot);
    return true;
}

// gear NAME [equip] [posture P] [gait G] [weapon ITEM]: a person gets a first-person gear record (with
// `equip` as the game equips it) with that posture (0 stand, 1 crouch, 2 prone ...), gait and weapon in
// hand
bool do_gear(SimRun& run, const Words& w, std::string& error)
{
    DynamicObject* o = object_arg(run, w[1], error);
    if (!o) return false;
    if (!object_is_person(o)) {
        error = "\"" + w[1] + "\" is not a person";
        return false;
    }
    // `equip`: the person is equipped as the game equips it (its kit from its class or its crew member).
    const bool equip = w.size() > 2 && w[2] == "equip";
    // Equips a person once. One that already has gear keeps it, and the block below then finds the
    // record present and does nothing.
    if (equip && !o->fp_character) equip_person(o);
    if (!o->fp_character) {
        // The person owns the record (its release deletes it) over its own item counts.
        if (!o->cargo_unpacked) o->cargo_unpacked = new std::int16_t[FP_STOCK_COUNT]();
        // The gear works on the person's own counts through the pointer given to fp_equip, so an
        // item spent by either side is spent for both. That is why the counts are made above
        // before the record.
        o->fp_character = new FpCharacter;
        fp_equip(o->fp_character, o->cargo_unpacked, 0, 0, o);
        fp_set_model(o->fp_character, o->model);
    }
    // With `equip` in word 2 the pairs start one word later.
    for (std::size_t i = equip ? 3 : 2; i < w.size(); i += 2) {
        std::int64_t v;
        if (i + 1 >= w.size() || (w[i] != "posture" && w[i] != "weapon" && w[i] != "gait" && w[i] != "body")) {
            error = "expected `posture P`, `gait G`, `weapon ITEM` or `body MODEL`";
            return false;
        }
        if (w[i] == "body") {
            // The person's body model, which the object owns, read from the game's models.
            if (o->model) {
                error = "\"" + w[1] + "\" has a model already";
                return false;
            }
            o->model = ModelNode::CreateFromFile(w[i + 1].c_str(), nullptr, false);
            if (!o->model) {
                error = "no model \"" + w[i + 1] + "\"";
                return false;
            }
            // The gear record keeps its own reference to the body for its animations, so it is
            // told of the new model at once.
            fp_set_model(o->fp_character, o->model);
            continue;
        }
        if (w[i] == "gait") {
            if (!int_arg(w[i + 1], "gait", 0, 7, v, error)) return false;
            // Setting the gait gives back the animation that goes with it, and the object has to
            // take that over to show it.
            o->person_animation = fp_set_gait(o->fp_character, static_cast<int>(v));
            continue;
        }
        if (w[i] == "posture") {
            if (!int_arg(w[i + 1], "posture", 0, 7, v, error)) return false;
            // The old posture is kept as the previous one before it is replaced, so the gear
            // record looks as it does after a real change of posture.
            o->fp_character->previous_posture = o->fp_character->posture;
            o->fp_character->posture = static_cast<std::int32_t>(v);
        } else {
            // The item is owned and in hand, drawn, at once.
            if (!int_arg(w[i + 1], "item", -1, FP_ITEM_COUNT - 1, v, error)) return false;
            FpCharacter* c = o->fp_character;
            const int item = static_cast<int>(v);
            const int id = fp_entry(item).item;
            // A count already above 0 is left alone, so naming a weapon does not reduce its stock
            // to 1. An item without a place in the stock, or a gear record without one, is put in
            // hand all the same.
            if (item >= 0 && c->stock && id >= 0 && id < FP_STOCK_COUNT && c->stock[id] == 0) c->stock[id] = 1;
            // The fields are set directly, past the drawing of the weapon, so it can be fired from
            // the next step on. -1 leaves the hands empty and without a view model.
            c->weapon = item;
            c->weapon_drawn = 1;
            c->handling_state = 0;
            c->view_model = item >= 0 ? c->gear_models[item][0] : nullptr;
        }
    }
    return true;
}

// post NAME: the person goes to a free post slot of a supply platform, as the order menu sends it.
bool do_post(SimRun& run, const Words& w, std::string& error)
{
    DynamicObject* o = object_arg(run, w[1], error);
    if (!o) return false;
    // The search for a free slot is the game's, so no platform or no free slot leaves the person
    // where it is, without an error in the script.
    ai_choose_post_slot(o);
    return true;
}

// beam NAME PAD OTHER: the person steps on PAD and is beamed beside OTHER, as the pad menu beams it.
bool do_beam(SimRun& run, const Words& w, std::string& error)
{
    DynamicObject* o = object_arg(run, w[1], error);
    // Each lookup runs only if the one before succeeded, so the first unknown name is the one
    // reported, and the last pointer alone tells whether all three are there.
    DynamicObject* pad = o ? object_arg(run, w[2], error) : nullptr;
    DynamicObject* other = pad ? object_arg(run, w[3], error) : nullptr;
    if (!other) return false;
    beam_to_position(o, pad, other->position);
    return true;
}

// The crew messages and screens seen since the last printed frame.
static std::vector<std::string> queued_messages;

// The planet of `padscene`: one terrain region, one mission zone and one scene placement at the map's
// centre (engine and game coordinates then differ by nothing), whose instance list holds the run's pads.
struct PadPlanet {
    // The parts point at each other by bare pointers, and the planet at the first of them. The
    // whole must therefore stay at one address from the time it is linked, which is why it lives
    // on the heap and is never copied.
    PlanetDef planet;
    TerrainRegion region;
    Mzone zone;
    MzoneScene placement;
    SceneDef scene;
    PteObjectDef list_object;
    SceneObjectPlacement entry;
    std::vector<ListedInstance> pads;
    InstanceListReader game_reader = nullptr; // given back at the run's end
};
// At most one at a time. Its presence also tells that the game's instance reader has been replaced
// and has to be put back.
static std::unique_ptr<PadPlanet> pad_planet;

// Takes the place of the game's reader of instance lists. The name asked for is that of the list
// object, "pads", with its file ending; any other list comes back empty.
static std::vector<ListedInstance> read_pad_list(const char* name)
{
    if (!pad_planet || std::strcmp(name, "pads.3dg") != 0) return {};
    return pad_planet->pads;
}

static void end_pad_planet()
{
    // Menus are closed first, as they may have been built from the planet, then the globals stop
    // pointing into it, and only then is it freed. Without a planet the function does nothing, so
    // the destructor may call it for any run.
    if (!pad_planet) return;
    menu_close_all();
    root_menu = nullptr;
    current_planet = nullptr;
    portal_instance_reader = pad_planet->game_reader;
    pad_planet.reset();
}

// padscene PAD ...: the region's planet gets one region "North", one zone "Landing" and one scene
// "Outpost" whose instance list holds these pads (at their positions), as the terrain engine describes
// a planet's sites
bool do_padscene(SimRun& run, const Words& w, std::string& error)
{
    // Built aside, so that a wrong pad name further down drops the new planet and leaves an
    // earlier one in use.
    auto p = std::make_unique<PadPlanet>();
    std::snprintf(p->planet.name, sizeof p->planet.name, "Surface");
    p->planet.size = 4;
    std::snprintf(p->region.name_a, sizeof p->region.name_a, "North");
    p->planet.first_region = &p->region;
    std::snprintf(p->zone.name, sizeof p->zone.name, "Landing");
    p->zone.region = &p->region;
    p->planet.first_mzone = &p->zone;
    // Half the edge of the map: size 4 gives 4 * 800 * 256 * 0.5 = 409600. The scene sits there on
    // both axes and reaches as far again to each side, so it covers the whole map and each pad
    // lies in it.
    const double h = p->planet.size * 800.0 * 256.0 * 0.5;
    p->placement.x = p->placement.z = h;
    p->placement.scene = &p->scene;
    p->zone.first_scene = &p->placement;
    std::snprintf(p->scene.name, sizeof p->scene.name, "Outpost");
    p->scene.extents[0] = p->scene.extents[1] = -h;
    p->scene.extents[2] = p->scene.extents[3] = h;
    std::snprintf(p->list_object.name, sizeof p->list_object.name, "pads");
    p->entry.definition = &p->list_object;
    p->scene.objects = &p->entry;
    for (std::size_t i = 1; i < w.size(); ++i) {
        DynamicObject* pad = object_arg(run, w[i], error);
        if (!pad) return false;
        const int index = pad->definition_index;
        const std::string model =
            index >= 0 && index < static_cast<int>(object_definitions.names.size()) ? object_definitions.names[index].model_file : "";
        // A copy of the model name and the position is kept, not the object, so a pad that moves
        // or is destroyed later keeps its entry.
        p->pads.push_back({model, pad->position, true});
    }
    // A second `padscene` takes the reader saved by the first one. Reading the global again would
    // save read_pad_list as the game's reader, and it would then stay in place after the run.
    p->game_reader = pad_planet ? pad_planet->game_reader : portal_instance_reader;
    // Replacing the pointer frees the former planet, so current_planet is set to the new one
    // directly afterwards and nothing may run between the two.
    pad_planet = std::move(p);
    current_planet = &pad_planet->planet;
    portal_instance_reader = read_pad_list;
    return true;
}

// menu djp|supply|CHOICE: the player answers yes to the pad's or the supply platform's question, or
// chooses on the current menu as a click does: item CHOICE (its place from 1, or its number in a sorted
// menu). The menu then current joins the trace: its item count and its rows' texts
bool do_menu(SimRun&, const Words& w, std::string& error)
{
    if (w[1] == "djp") {
        open_region_menu();
    } else if (w[1] == "supply") {
        use_supply_station();
    } else {
        std::int64_t choice;
        if (!int_arg(w[1], "choice", 1, 999, choice, error)) return false;
        // Kept in a local, because the click below may open or close menus and so change
        // current_menu.
        Menu* menu = current_menu;
        if (!menu) {
            error = "no menu is open";
            return false;
        }
        const MenuItem* chosen = nullptr;
        int ordinal = 0;
        for (int i = 0; i < menu->used_count && !chosen; ++i) {
            const MenuItem& item = menu->items[std::size_t(i)];
            if (item.kind != MENU_ITEM) continue;
            ++ordinal;
            // Titles and separators are passed over and do not count. In a sorted menu the choice
            // is the item's own number, otherwise its place among the items: with a title, two
            // items, a separator and a third item, choice 3 is the item after the separator.
            if (menu->sorted ? item.number == choice : ordinal == choice) chosen = &item;
        }
        if (!chosen) {
            error = "the menu has no item " + w[1];
            return false;
        }
        // The chosen number and the armed click have to be there before the release, which is what
        // carries the choice out.
        menu->noted_number = chosen->number;
        menu_click_armed = 1;
        menu->MouseRelease(1);
    }
    // Looked at afresh after the action, so the line shows the menu the player faces next. With
    // none open it stays "menu -".
    std::string shown = "menu -";
    if (const Menu* menu = current_menu) {
        int count = 0;
        std::string texts;
        for (int i = 0; i < menu->used_count; ++i) {
            const MenuItem& item = menu->items[std::size_t(i)];
            if (item.kind == MENU_ITEM) ++count;
            // Rows are split by a bar and a separator shows as "-". The count covers the items
            // alone, so it can be smaller than the number of rows shown.
            if (i > 0) texts += "|";
            texts += item.kind == MENU_SEPARATOR ? std::string("-") : item.text;
        }
        shown = "menu " + std::to_string(count) + " " + texts;
    }
    queued_messages.push_back(shown);
    return true;
}

// beamdown X Y: the transporter sets down the people waiting in its room around (X, Y) of the run's
// region, with the reserve as a cargo pod; the object it placed last joins the trace
bool do_beamdown(SimRun& run, const Words& w, std::string& error)
{
    if (!need_region(run, error)) return false;
    // The two numbers give a point on the ground plane; the height is passed as 0.
    double x = 0, y = 0;
    if (!parse_double(w[1], x) || !parse_double(w[2], y)) {
        error = "expected the numbers X Y";
        return false;
    }
    DynamicObject* last = transporter_beam_down(run.region, Vector3d(x, y, 0.0));
    // The people set down have no names until they are adopted. Without this call NameOf would
    // answer "?" for the object placed last.
    run.AdoptNew();
    queued_messages.push_back("beamdown last " + (last ? run.NameOf(last) : std::string("-")));
    return true;
}

// eject: the player gives up the craft he controls, as when he confirms the question; the answer joins
// the trace
bool do_eject(SimRun&, const Words&, std::string&)
{
    // The result goes into the trace and does not stop the script, so a refusal can be tested as
    // well.
    queued_messages.push_back(player_eject(1) ? "eject done" : "eject refused");
    return true;
}

// leave [force]: the player steps out of the craft he controls, as the flight key does; once out the
// commander joins the trace as fleet66
bool do_leave(SimRun& run, const Words& w, std::string& error)
{
    if (w.size() > 1 && w[1] != "force") {
        error = "expected `leave` or `leave force`";
        return false;
    }
    // Remembered before the call, since leaving replaces player_object and the comparison below
    // needs the old one.
    ShipRecord* before = player_object;
    ShipRecord* commander = &fleet_records[FLEET_ON_FOOT];
    if (before) leave_craft(before->region, w.size() > 1 ? 1 : 0);
    // It counts as done only if the player was in some craft and now is the on-foot record. A
    // commander already on foot gets "refused", as does a player who stays in his craft.
    const bool done = before && before != commander && player_object == commander;
    if (done) name_fleet_record(run, commander);
    queued_messages.push_back("leave " + std::to_string(run.frame) + (done ? " done" : " refused"));
    return true;
}

// stance NAME S: the person asks for stance S (0 stand .. 7 fly); the stance it got and its velocity
// join the trace at once
bool do_stance(SimRun& run, const Words& w, std::string& error)
{
    DynamicObject* o = object_arg(run, w[1], error);
    if (!o) return false;
    if (!o->fp_character) {
        error = "\"" + w[1] + "\" has no gear record";
        return false;
    }
    std::int64_t v;
    if (!int_arg(w[2], "stance", 0, 7, v, error)) return false;
    // The game may refuse the stance or give another one, so the line below reads back what the
    // gear record holds after the call instead of repeating the request.
    set_stance(o, static_cast<int>(v));
    queued_messages.push_back("stance " + std::to_string(run.frame) + " " + w[1] + " -> " +
                              std::to_string(fp_stance(o->fp_character)) + " vel " +
                              vector_text(o->velocity, run.precision));
    return true;
}

// walkto NAME x y z | walkto NAME off: the person walks and turns toward the point by its own steps
bool do_walkto(SimRun& run, const Words& w, std::string& error)
{
    SimRun::Named* n = named_arg(run, w[1], error);
    if (!n) return false;
    if (w.size() == 3 && w[2] == "off") {
        n->held.walk = false;
        return true;
    }
    Vector3d v;
    // A wrong number of words has no message yet, so one is added; a bad number keeps the message
    // of vector_args.
    if (w.size() != 5 || !vector_args(w, 2, v, error)) {
        if (error.empty()) error = "expected walkto NAME x y z";
        return false;
    }
    n->held.walk = true;
    n->held.walk_at[0] = v.x;
    n->held.walk_at[1] = v.y;
    n->held.walk_at[2] = v.z;
    return true;
}

// walker plain: persons walk as the plain walker moves them (the default: the on-foot steps)
bool do_walker(SimRun&, const Words& w, std::string& error)
{
    if (w[1] == "plain") {
        // Acts from the next step on and for every person, since the services are global. Run puts
        // back what was there before it.
        walk_services = plain_walk_services();
        return true;
    }
    if (w[1] == "onfoot") {
        walk_services = default_walk_services();
        return true;
    }
    error = "expected walker plain|onfoot";
    return false;
}

// The first-person item table of the game directory, read on the first trigger directive (the runs
// that do not fire keep their gear as it was).
void load_item_table()
{
    // A full table is not read again, so the call may stand in front of each trigger.
    if (fp_weapon_count() < FP_ITEM_COUNT) itemmgr_load();
}

// prime NAME ITEM: the grenade keys' priming: the grenade drawn when not in hand, then primed with a
// 5000 ms fuse when owned and no fuse runs
bool do_prime(SimRun& run, const Words& w, std::string& error)
{
    DynamicObject* o = object_arg(run, w[1], error);
    if (!o) return false;
    std::int64_t item;
    if (!int_arg(w[2], "item", FP_FIRST_GRENADE, FP_LAST_GRENADE, item, error)) return false;
    FpCharacter* c = o->fp_character;
    if (!c) {
        error = "\"" + w[1] + "\" has no gear";
        return false;
    }
    load_item_table();
    // The range check above keeps the item to the grenades, so the select below cannot draw
    // another weapon.
    const int g = static_cast<int>(item);
    if (fp_current_weapon(c) != g) fp_select_weapon(c, g);
    // Nothing happens if the person has none of these grenades or a fuse is already running, which
    // is no error either: priming a second time does not restart the 5000 ms.
    if (fp_has_item(c, g) && o->grenade_fuse_ms == 0) {
        o->grenade_item = g;
        o->grenade_fuse_ms = 5000;
    }
    return true;
}

// fire NAME [release]: a pull of the person's trigger, or the release of its primed grenade
bool do_fire(SimRun& run, const Words& w, std::string& error)
{
    DynamicObject* o = object_arg(run, w[1], error);
    if (!o) return false;
    if (w.size() == 3 && w[2] != "release") {
        error = "expected fire NAME [release]";
        return false;
    }
    load_item_table();
    // The second argument is 1 for the release of a primed grenade and 0 for a pull. A shot that
    // is not fired, for want of ammunition or time, is a normal result.
    const bool fired = person_fire_weapon(o, w.size() == 3 ? 1 : 0);
    // Written directly and not queued. Directives run before the heading of their frame is
    // printed, so this line stands ahead of the `frame` line with the same number.
    if (run.trace_out) std::fprintf(run.trace_out, "  fire %d %s -> %d\n", run.frame, w[1].c_str(), fired ? 1 : 0);
    return true;
}

// stop NAME: the person stops, its caption written into its caption buffer
bool do_stop(SimRun& run, const Words& w, std::string& error)
{
    DynamicObject* o = object_arg(run, w[1], error);
    if (!o) return false;
    // Called for what it does and not for its result: it gives the person a caption buffer, so
    // stop_person has somewhere to write.
    person_caption(o);
    stop_person(o, nullptr, 0);
    return true;
}

// waypoint SLOT I ... sets waypoint I of a fleet slot's list; waypoint NAME ... appends to NAME's list
bool do_waypoint(SimRun& run, const Words& w, std::string& error)
{
    // A word of digits alone is a fleet slot and anything else a name. An object whose name is a
    // plain number can thus not be reached by the appending form.
    const bool slot_form = std::all_of(w[1].begin(), w[1].end(), [](char c) { return c >= '0' && c <= '9'; });
    return slot_form ? do_waypoint_at(run, w, error) : do_waypoint_append(run, w, error);
}

// leak_damage_fx on|off: the setting that lets badly damaged objects burn
bool do_leak_damage_fx(SimRun&, const Words& w, std::string& error)
{
    if (w[1] != "on" && w[1] != "off") {
        error = "expected on or off";
        return false;
    }
    // Run reads the switch before the set-up and puts it back at the end, so the directive reaches
    // no further than its run.
    render_switches[SWITCH_LEAK_DAMAGE_FX] = w[1] == "on" ? 1 : 0;
    return true;
}

// evacuation 0|1: the game's evacuation setting; at 1 a fighter crew that bails out lives on in its pod,
// at any other value the pod's crew is lost at once
bool do_evacuation(SimRun&, const Words& w, std::string& error)
{
    if (w[1] != "0" && w[1] != "1") {
        error = "expected 0 or 1";
        return false;
    }
    // Kept to 0 or 1 here and put back by Run like the switches.
    evacuation_setting = w[1] == "1" ? 1 : 0;
    return true;
}

// instance NAME: the object has a model instance of its own (a box of its radius), as a drawn object has,
// which the object owns
bool do_instance(SimRun& run, const Words& w, std::string& error)
{
    DynamicObject* o = object_arg(run, w[1], error);
    if (!o) return false;
    // An object that has a model already, for instance from its post slots, keeps it. Replacing it
    // would leak the old one and lose its tags.
    if (o->model) return true;
    const double r = o->radius;
    const double lo[3] = {-r, -r, -r}, hi[3] = {r, r, r};
    o->model = box_model(lo, hi, false);
    return true;
}

// cargo NAME KIND COUNT ...: the object's hold becomes these (kind, count) pairs
bool do_cargo(SimRun& run, const Words& w, std::string& error)
{
    DynamicObject* o = object_arg(run, w[1], error);
    if (!o) return false;
    // The directive and the name make two words and each pair two more, so a good line has an even
    // number. With the name alone the hold is emptied.
    if (w.size() % 2 != 0) {
        error = "expected pairs of KIND COUNT";
        return false;
    }
    // The buffer is shared with the game's cargo transfer, so it is cleared before use, lest old
    // counts end up in this hold, and again afterwards. A kind given twice takes its last count.
    clear_cargo_buffer();
    for (std::size_t i = 2; i + 1 < w.size(); i += 2) {
        std::int64_t kind, count;
        if (!int_arg(w[i], "kind", 0, COMMODITY_COUNT - 1, kind, error) ||
            !int_arg(w[i + 1], "count", -32767, 32767, count, error))
            return false;
        cargo_transfer_buffer[kind] = static_cast<std::int16_t>(count);
    }
    cargo_from_buffer(o);
    clear_cargo_buffer();
    return true;
}

// care NAME KIND: the person asks for a timed self-care action (0 heal, 1 resupply, 2 armour)
bool do_care(SimRun& run, const Words& w, std::string& error)
{
    DynamicObject* o = object_arg(run, w[1], error);
    std::int64_t kind;
    // The comma of the two tests matters: without an object its error is kept and the kind is not
    // looked at. Whether the request is granted is up to the game and shows in the crew messages.
    if (!o || !int_arg(w[2], "kind", 0, 2, kind, error)) return false;
    request_self_care(o, static_cast<int>(kind));
    return true;
}

// gesture NAME STEP [save]: the person carries out step 1..18 of a gesture; whether it did joins the
// trace as "gesture FRAME NAME STEP -> 1|0"
bool do_gesture(SimRun& run, const Words& w, std::string& error)
{
    DynamicObject* o = object_arg(run, w[1], error);
    std::int64_t step;
    // The limit is wider than the steps that exist, so a script can also ask for one that does not
    // and see the 0 in the trace.
    if (!o || !int_arg(w[2], "step", 0, 99, step, error)) return false;
    if (w.size() > 3 && w[3] != "save") {
        error = "expected `gesture NAME STEP` or `gesture NAME STEP save`";
        return false;
    }
    const bool done = person_gesture(o, static_cast<int>(step), w.size() > 3 ? 1 : 0);
    queued_messages.push_back("gesture " + std::to_string(run.frame) + " " + w[1] + " " + w[2] + " -> " +
                              (done ? "1" : "0"));
    return true;
}

// use NAME medpak|nutripak|armor|step|armor-step|restore: one pack, unit, self-care step or the full
// restoration of a supply platform
bool do_use(SimRun& run, const Words& w, std::string& error)
{
    DynamicObject* o = object_arg(run, w[1], error);
    if (!o) return false;
    // One word chooses one call. The packs, units and steps act at once and without the timer that
    // `care` starts.
    const std::string& what = w[2];
    if (what == "medpak")
        use_medpak(o);
    else if (what == "nutripak")
        use_nutripak(o);
    else if (what == "armor")
        use_armor_repair_unit(o);
    else if (what == "step")
        self_care_step(o);
    else if (what == "armor-step")
        armor_repair_step(o);
    else if (what == "restore")
        restore_person(o);
    else {
        error = "expected medpak, nutripak, armor, step, armor-step or restore";
        return false;
    }
    return true;
}

// The directive table: add a directive of the language here.
const DirectiveKind directive_kinds[] = {
    {"region", 1, -1, do_region},
    {"frame_ms", 1, 1, do_frame_ms},
    {"frames", 1, 1, do_frames},
    {"seed", 1, 1, do_seed},
    {"object", 4, -1, do_object},
    {"set", 3, 5, do_set},
    {"order", 2, 3, do_order},
    {"steer", 2, 4, do_steer},
    {"thrust", 2, 2, do_thrust},
    {"print", 2, -1, do_print},
    {"mover", 1, 1, do_mover},
    {"shot", 4, -1, do_shot},
    {"hit", 2, 5, do_hit},
    {"kill", 1, -1, do_kill},
    {"vanish", 1, 1, do_vanish},
    {"quiet", 1, -1, do_quiet},
    {"keys", 4, -1, do_keys},
    {"axis", 5, 5, do_axis},
    {"mouse", 4, 5, do_mouse},
    {"throttle", 4, 4, do_throttle},
    {"launch", 1, 7, do_launch},
    {"fleet", 1, 1, do_fleet},
    {"commander", 1, -1, do_commander},
    {"switch", 1, 1, do_switch},
    {"jump", 2, -1, do_jump},
    {"hyperspace", 2, 2, do_hyperspace},
    {"contents", 0, 0, do_contents},
    {"transfer", 5, -1, do_transfer},
    {"engage", 1, 2, do_engage},
    {"tracked", 1, -1, do_tracked},
    {"records", 0, 0, do_records},
    {"waypoint", 4, 7, do_waypoint},
    {"dock", 0, 0, do_dock},
    {"select", 2, 2, do_select},
    {"answer", 1, 1, do_answer},
    {"autopilot", 2, 2, do_autopilot},
    {"terrain", 2, 9, do_terrain},
    {"gear", 1, 8, do_gear},
    {"leak_damage_fx", 1, 1, do_leak_damage_fx},
    {"evacuation", 1, 1, do_evacuation},
    {"cargo", 1, -1, do_cargo},
    {"instance", 1, 1, do_instance},
    {"post", 1, 1, do_post},
    {"beam", 3, 3, do_beam},
    {"padscene", 2, -1, do_padscene},
    {"menu", 1, 1, do_menu},
    {"beamdown", 2, 2, do_beamdown},
    {"eject", 0, 0, do_eject},
    {"leave", 0, 1, do_leave},
    {"stance", 2, 2, do_stance},
    {"stop", 1, 1, do_stop},
    {"care", 2, 2, do_care},
    {"gesture", 2, 3, do_gesture},
    {"use", 2, 2, do_use},
    {"walkto", 2, 4, do_walkto},
    {"walker", 1, 1, do_walker},
    {"prime", 2, 2, do_prime},
    {"fire", 1, 2, do_fire},
};

// Directives that only make sense before the first frame.
bool setup_only(const std::string& name)
{
    // Parse refuses these after `at`. What they set is either read once before the first frame or,
    // like the input spans, already carries its own frame numbers. A directive not listed here can
    // stand in the set-up and at a frame alike.
    return name == "region" || name == "frame_ms" || name == "frames" || name == "seed" || name == "print" ||
           name == "mover" || name == "quiet" || name == "keys" || name == "mouse" || name == "axis" || name == "throttle" ||
           name == "records" || name == "fleet" || name == "contents";
}

const DirectiveKind* find_kind(const std::string& name)
{
    // Null means an unknown word. Parse has stopped on those, so Execute can follow the pointer
    // without a test.
    for (const DirectiveKind& k : directive_kinds)
        if (name == k.name) return &k;
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------------

SimRun::~SimRun()
{
    // Cleared first, so that code called during the teardown finds no active run, and because the
    // test of the hook below depends on it. If another run has become active in the meantime, its
    // hook is left in place.
    if (active_run == this) active_run = nullptr;
    end_pad_planet();
    if (tactical_step_hook == held_tactical_step && !active_run) tactical_step_hook = nullptr;
    test_ground = TestGround();
    for (Named& n : objects) {
        DynamicObject* o = n.object;
        if (!o) continue; // swept and freed by its region
        // An object leaves its region before it is released, so the region's lists never hold a
        // freed one. Objects still aboard or already out of a region skip this step.
        if (o->region) region_remove_object(o->region, o, 0);
        release_dynamic(o, false);
        // The record is part of a fixed array and must not be deleted. It is reset for the next
        // run instead, and the player pointer goes if it pointed there.
        if (n.fleet) {
            o->group = nullptr; // its box goes with the run; the record stays
            ship_record_reset(static_cast<ShipRecord*>(o));
            if (player_object == o) player_object = nullptr;
        } else {
            delete o;
        }
    }
    objects.clear();
    // The lists are global and outlive the run, so those that directives wrote to are emptied.
    for (int list : waypoint_lists) waypoint_list_reset(list);
    if (region) {
        // Shots and anything else the run made are the region's.
        if (own_region) {
            region_free(own_region.get());
        } else {
            // A region of the galaxy belongs to the loaded game data and serves later runs, so
            // only what this run put into it is removed, not the region itself.
            region_marks_clear(region);
            for (WorldObject* s = region->shots; s;) {
                // Read before the delete, since the link is inside the shot that is freed.
                WorldObject* next = s->next;
                delete static_cast<MovingObject*>(s);
                s = next;
            }
            region->shots = nullptr;
        }
        region->flags &= ~REGION_SIMULATED;
    }
    shots.clear();
    // The links run through the regions themselves. Dropping the head ends the list before the
    // run's own region, which may be on it, is freed with the run.
    active_regions = nullptr;
    if (own_commander) {
        // The player pointer and the waiting messages may refer to the commander's crew, so both
        // are cleared before the record is deleted.
        player_object = nullptr;
        init_message_queue();
        delete gamer;
        gamer = nullptr;
        soundfx_free();
    }
    if (own_assets) asset_list.Free();
    // After the objects and shots, which pointed at these groups without owning them. Each group
    // goes before its model.
    for (BoxModel& box : box_models) {
        group_free(box.group);
        delete box.model;
    }
    box_models.clear();
    // Tables made from the script's blocks are freed with the run. Those loaded from a game
    // directory are shared between runs and stay.
    if (HasInlineData()) {
        objdefs_free();
        class_free_all();
    }
}

bool SimRun::Parse(const std::string& text, std::string& error)
{
    // Line numbers count from 1 and go on through the blocks, so that errors point at the script's
    // own lines.
    std::istringstream in(text);
    std::string line_text;
    int line = 0;
    while (std::getline(in, line_text)) {
        ++line;
        // A comment may start anywhere in the line, even inside a word. This does not apply inside
        // the two blocks, whose lines are read further down and kept as they are.
        const std::size_t hash = line_text.find('#');
        if (hash != std::string::npos) line_text.erase(hash);
        std::istringstream words_in(line_text);
        SimDirective d;
        d.line = line;
        for (std::string word; words_in >> word;) d.words.push_back(word);
        // Empty lines and lines with only a comment still count for the numbering.
        if (d.words.empty()) continue;
        // The word opens a block only when it stands alone on its line.
        if (d.words.size() == 1 && (d.words[0] == "definitions" || d.words[0] == "classes")) {
            // A block in the form of the content sources, up to a line `end`.
            const bool definitions = d.words[0] == "definitions";
            if (!(definitions ? definitions_text : classes_text).empty()) {
                error = "line " + std::to_string(line) + ": a second `" + d.words[0] + "` block";
                return false;
            }
            (definitions ? definitions_line : classes_line) = line;
            std::string block;
            bool ended = false;
            // Reads on in the same stream, so the outer loop continues after `end`. Only a line
            // with that single word closes the block; `end` with something after it is content.
            while (std::getline(in, line_text)) {
                ++line;
                std::istringstream check(line_text);
                std::string first, rest;
                if (check >> first && first == "end" && !(check >> rest)) {
                    ended = true;
                    break;
                }
                block += line_text + "\n";
            }
            // The message gives the line where the block was opened, since the script has been
            // read to its end by now. An empty block is stored as a single line break, so the
            // tests for a block that was given still see it.
            if (!ended) {
                error = "line " + std::to_string(d.line) + ": `" + d.words[0] + "` without `end`";
                return false;
            }
            (definitions ? definitions_text : classes_text) = block.empty() ? "\n" : block;
            continue;
        }
        if (d.words[0] == "at") {
            std::int64_t f;
            // Three words are the least: `at`, the frame and a directive. That guarantees a word
            // is left at the front after the two are erased. Frame 0 is refused, because it marks
            // the directives of the set-up.
            if (d.words.size() < 3 || !parse_int(d.words[1], f) || f < 1 || f > 10000000) {
                error = "line " + std::to_string(line) + ": expected `at FRAME DIRECTIVE` with FRAME >= 1";
                return false;
            }
            d.frame = static_cast<int>(f);
            // From here on the directive looks as it does without `at`, and the same checks apply
            // to both forms.
            d.words.erase(d.words.begin(), d.words.begin() + 2);
            if (setup_only(d.words[0])) {
                error = "line " + std::to_string(line) + ": `" + d.words[0] + "` belongs to the set-up";
                return false;
            }
        }
        const DirectiveKind* kind = find_kind(d.words[0]);
        if (!kind) {
            error = "line " + std::to_string(line) + ": unknown directive \"" + d.words[0] + "\"";
            return false;
        }
        // The limits in the table leave out the directive's own name. A negative maximum means
        // that any number may follow.
        const int n = static_cast<int>(d.words.size()) - 1;
        if (n < kind->min_words || (kind->max_words >= 0 && n > kind->max_words)) {
            error = "line " + std::to_string(line) + ": wrong number of words for `" + d.words[0] + "`";
            return false;
        }
        directives.push_back(std::move(d));
    }
    // Classes refer to definitions by their place in the table. Mixing one block with the other
    // half from elsewhere would join tables that do not fit, so both or neither must be there.
    if (!classes_text.empty() && definitions_text.empty()) {
        error = "line " + std::to_string(classes_line) + ": `classes` needs a `definitions` block";
        return false;
    }
    if (!definitions_text.empty() && classes_text.empty()) {
        error = "line " + std::to_string(definitions_line) + ": `definitions` needs a `classes` block";
        return false;
    }
    return true;
}

bool SimRun::LoadInlineData(std::string& error)
{
    // The block's line numbers count from its first line; the error names the block's place.
    ObjdefsSource defs;
    // The message of the reader carries the line inside the block; the line of the script where
    // the block starts is put in front of it.
    if (!read_objdefs_text("definitions", definitions_text, defs, error)) {
        error = "line " + std::to_string(definitions_line) + ": " + error;
        return false;
    }
    std::vector<ClassSource> classes;
    if (!read_classes_text("classes", classes_text, defs, classes, error)) {
        error = "line " + std::to_string(classes_line) + ": " + error;
        return false;
    }
    // The texts are turned into the same binary form as the game's files and read back by the
    // game's parser, so a script's definitions go through the checks that real ones do.
    const std::vector<std::uint8_t> objdefs_image = objdefs_write(defs.defs, defs.names, defs.depleted_definition_index);
    // The old table is freed only after both texts have been read without error, so a mistake in
    // the text leaves it as it was.
    objdefs_free();
    if (!objdefs_parse(objdefs_image, object_definitions)) {
        error = "line " + std::to_string(definitions_line) + ": the definitions do not make a valid file";
        return false;
    }
    // The classes come after the definitions, whose source they were read against.
    const std::vector<std::uint8_t> classes_image = objclass_write(classes);
    class_free_all();
    ClassLoadError class_error;
    if (!class_parse(classes_image, "objclass.dat", class_table, class_error)) {
        error = "line " + std::to_string(classes_line) + ": " + class_error.text;
        return false;
    }
    // The fleet records are set up last, when definitions and classes are in place.
    fleet_records_init();
    return true;
}

bool SimRun::Execute(const SimDirective& d, std::string& error)
{
    // The handler gives a bare message and the line is added in this one spot, so handlers need
    // not know where they stand in the script.
    if (find_kind(d.words[0])->run(*this, d.words, error)) return true;
    error = "line " + std::to_string(d.line) + ": " + error;
    return false;
}

DynamicObject* SimRun::Find(const std::string& name) const
{
    // The first entry of that name decides. Null means an unknown name as well as an object that
    // has been swept.
    for (const Named& n : objects)
        if (n.name == name) return n.object;
    return nullptr;
}

MovingObject* SimRun::FindShot(const std::string& name) const
{
    // As for objects, a round that was swept gives null although its name is still listed.
    for (const NamedShot& n : shots)
        if (n.name == name) return n.shot;
    return nullptr;
}

std::string SimRun::NameOf(const void* object) const
{
    // Answers "-" for no object and "?" for one the run never named. Live entries are compared
    // first, because an address in use now belongs to them and not to something that stood there
    // earlier.
    if (!object) return "-";
    for (const Named& n : objects)
        if (n.object == object) return n.name;
    for (const NamedShot& n : shots)
        if (n.shot == object) return n.name;
    // Gone: the last made of those that stood there.
    for (auto n = objects.rbegin(); n != objects.rend(); ++n)
        if (n->address == object) return n->name;
    // Searched from the back, as for the objects above: when several rounds have stood at the same
    // address, the newest is the likeliest one meant.
    for (auto n = shots.rbegin(); n != shots.rend(); ++n)
        if (n->address == object) return n->name;
    return "?";
}

bool SimRun::Quiet(const std::string& name) const
{
    return std::find(quiet_calls.begin(), quiet_calls.end(), name) != quiet_calls.end();
}


bool SimRun::CallsDue() const
{
    // An end that is kept quiet does not make a frame show, but a message, a sound or any other
    // queued line does. Quiet ends are kept until PrintCalls or Run clears them.
    for (const End& e : ends)
        if (!Quiet(e.name)) return true;
    return !queued_messages.empty();
}

// The destruction code's word that an object leaves play, kept for the frame's lines.
static void note_object_end(ObjectEnd how, WorldObject* object, WorldObject* culprit, int pods, const char* reason)
{
    if (!active_run) return;
    // The object may be freed before the frame is printed, so only its address is kept and later
    // turned into a name. The reason is copied into a string, and null becomes an empty one.
    active_run->ends.push_back({how == ObjectEnd::killed ? "kill_object" : "vanish_object", object, culprit, pods,
                                reason ? reason : ""});
}

void SimRun::Adopt(MovingObject* m)
{
    if (!m) return;
    // For a single object, as after a launch. AdoptNew does the same for whole regions without
    // this search for each of them.
    if (Knows(m)) return;
    AdoptUnknown(m);
}

void SimRun::AdoptUnknown(MovingObject* m)
{
    // The new name is the launcher's with a running number, "ship.1", then "ship.2". The count is
    // kept for each base name and never goes back, so a number is not used twice. Without a
    // launcher that has a name the base is "new".
    std::string base = NameOf(m->launcher);
    if (base == "-" || base == "?") base = "new";
    const std::string name = base + "." + std::to_string(++made_names[base]);
    // The cast tells an object with its own update from a plain round, and so which list it joins
    // and which line it prints. What launches and wrecks create is owned by the region here, not
    // by the script's line.
    if (DynamicObject* d = as_dynamic(m))
        objects.push_back({name, d, d, is_fleet_record(d), d->serial, {}});
    else
        shots.push_back({name, m, m, m->serial});
}

bool SimRun::Knows(const MovingObject* m) const
{
    // A fleet record is the same craft whatever its serial, so its address is enough. For the rest
    // the serial must agree too.
    for (const Named& n : objects)
        if (n.object == m && (n.fleet || n.serial == m->serial)) return true;
    for (const NamedShot& n : shots)
        if (n.shot == m && n.serial == m->serial) return true;
    return false;
}

void SimRun::AdoptNew()
{
    // Known by identity, as Adopt tells them, without a walk over every name for each object. A fleet
    // record is its slot; any other object is its serial, since a new one may stand where a freed one was.
    std::set<std::pair<const void*, std::uint32_t>> known;
    std::unordered_set<const void*> fleet;
    for (const Named& n : objects)
        if (n.object) {
            // Entries already marked as gone are left out. Their address may hold a new object by
            // now, which has to be named.
            if (n.fleet)
                fleet.insert(n.object);
            else
                known.insert({n.object, n.serial});
        }
    for (const NamedShot& n : shots)
        if (n.shot) known.insert({n.shot, n.serial});
    const auto adopt = [&](MovingObject* m) {
        // insert adds the pair and tells in the same step whether it was new, so an object met
        // twice in this walk is adopted once. Fleet records are settled before that by their
        // address.
        if (!fleet.count(m) && known.insert({m, m->serial}).second) AdoptUnknown(m);
    };
    for (Region* r = active_regions; r; r = r->next_active) {
        for (DynamicObject* o = r->objects; o; o = next_dynamic(o)) adopt(o);
        for (WorldObject* s = r->shots; s; s = s->next) adopt(static_cast<MovingObject*>(s));
    }
}

// The crew messages queued since the last printed frame, as "M <frame> <speaker> <display_ms> <prompt> <text>".

static void note_queued_message(const CrewMessage& m)
{
    char line[400];
    // Texts longer than the buffer are cut. Outside a run the frame counts as 0.
    std::snprintf(line, sizeof line, "M %d %d %d %d %s", active_run ? active_run->frame : 0, m.speaker, m.display_ms,
                  m.prompt, m.text ? m.text : "");
    queued_messages.emplace_back(line);
    // A message without a display time but with a prompt waits for an answer, so its prompt is
    // remembered as the run's open question.
    if (active_run && m.display_ms == 0 && m.prompt != 0) active_run->question = m.prompt;
}

// A front-end screen opened since the last look: "S FRAME SCREEN TEXT".
static void note_screen(SimRun& run)
{
    // The text is compared as well as the number, so the same screen opened again with another
    // message is noted. Called after the directives and again after the frame, so that the line
    // falls in the frame in which the screen came up.
    if (active_screen == run.screen && screen_message == run.screen_text) return;
    run.screen = active_screen;
    run.screen_text = screen_message;
    char line[200];
    std::snprintf(line, sizeof line, "S %d %d %s", run.frame, active_screen, screen_message.c_str());
    queued_messages.emplace_back(line);
}

// Each effect added to the live list since the last look: "effect KIND texture T count N" and, for
// sparks, the settings the creator shaped.
void SimRun::NoteEffects()
{
    // Effects are told apart by address. The set of this look replaces the old one at the end, so
    // those that have ended drop out, and a later effect at the same address is reported again.
    std::unordered_set<const void*> now;
    for (const ParticleEffect* e : effect_list.Effects()) {
        now.insert(e);
        if (effects_seen_.count(e)) continue;
        char line[400];
        std::snprintf(line, sizeof line, "effect %s texture %s count %zu",
                      effect_kind_names[e->kind >= 0 && e->kind < kEffectKindCount ? e->kind : 0],
                      e->texture_name.empty() ? "-" : e->texture_name.c_str(), e->particles.size());
        std::string text = line;
        // Only sparks carry settings that the code making them shapes, so other kinds keep the
        // short line. The cast gives null for them.
        if (const auto* sparks = dynamic_cast<const SparksEffect*>(e)) {
            const SparksSettings& s = sparks->settings;
            std::snprintf(line, sizeof line,
                          " size %.3f speed %.3f variation %.3f direction %.1f %.1f %.1f turbulence %.2f flicker %.2f",
                          double(s.size), double(s.speed), double(s.variation), double(s.direction.x),
                          double(s.direction.y), double(s.direction.z), double(s.turbulence),
                          double(s.alpha_flicker));
            text += line;
        }
        queued_messages.push_back(text);
    }
    effects_seen_ = std::move(now);
}

void SimRun::PrintCalls(std::FILE* out)
{
    // The lines come in the order in which they were queued, and the ends after them. Both lists
    // are emptied, so each line shows once, in the first frame printed after it arose.
    for (const std::string& line : queued_messages) std::fprintf(out, "  %s\n", line.c_str());
    queued_messages.clear();
    for (const End& e : ends) {
        if (Quiet(e.name)) continue;
        // The names are looked up now. Swept objects have lost their pointer by then and are found
        // through the address kept in their entry. A reason brings its own blank with it, so a
        // line without one has none at its end.
        std::fprintf(out, "  call %s %s %s %d%s%s\n", e.name.c_str(), NameOf(e.object).c_str(),
                     NameOf(e.culprit).c_str(), e.pods, e.reason.empty() ? "" : " ", e.reason.c_str());
    }
    ends.clear();
}

void SimRun::ForgetSwept()
{
    // Listed by identity: an object made where a swept one stood is not the swept one.
    std::set<std::pair<const void*, std::uint32_t>> listed_objects, listed_shots;
    // Every active region counts, so an object that has moved to another region during the frame
    // is not taken for swept.
    for (Region* r = active_regions; r; r = r->next_active) {
        for (const DynamicObject* o = r->objects; o; o = next_dynamic(o)) listed_objects.insert({o, o->serial});
        for (const WorldObject* s = r->shots; s; s = s->next) listed_shots.insert({s, s->serial});
    }
    // Fleet records are exempt: they are never freed, and one that is aboard or docked stands in
    // no region's list. For the others the entry stays with its name and address while the pointer
    // is cleared, which Print shows as "gone".
    for (Named& n : objects)
        if (n.object && !n.fleet && !listed_objects.count({n.object, n.serial})) n.object = nullptr;
    for (NamedShot& n : shots)
        if (n.shot && !listed_shots.count({n.shot, n.serial})) n.shot = nullptr;
}

void SimRun::Print(std::FILE* out)
{
    // The flag word is a signed 16-bit value. Without the step through the unsigned type a set top
    // bit would be extended, and 0x8000 would print as 0xffff8000.
    std::fprintf(out, "  region flags 0x%04x collision_pairs_tested %d collision_pairs_close %d\n",
                 static_cast<unsigned>(static_cast<std::uint16_t>(region->flags)), collision_pairs_tested,
                 collision_pairs_close);
    for (const Named& n : objects) {
        DynamicObject* o = n.object;
        if (!o) {
            std::fprintf(out, "  %s gone\n", n.name.c_str());
            continue;
        }
        const Transform& t = o->orientation;
        // The columns of the rotation are the object's axes: column 0 is the nose and column 2
        // points up. The start of the line is the same for each object; the fields asked for come
        // after it.
        std::fprintf(out, "  %s pos %s vel %s fwd %s up %s mission %d action %d nav %d life %d", n.name.c_str(),
                     vector_text(o->position, precision).c_str(), vector_text(o->velocity, precision).c_str(),
                     vector_text(matrix_column(t.rotation, 0), precision).c_str(),
                     vector_text(matrix_column(t.rotation, 2), precision).c_str(), o->mission, o->action, o->nav_mode,
                     o->life_state);
        std::fprintf(out, " shield %d armor %d ratings %d %d %d %d cond %d low %d disabled %d lifetime %d", o->shield,
                     o->armor, o->engine_rating, o->weapons_rating, o->structure_rating, o->systems_rating, o->condition,
                     o->condition_low, o->disabled, o->lifetime_ms);
        std::fprintf(out, " launcher %s launcher_hold_ms %d spin_rate %d", NameOf(o->launcher).c_str(),
                     o->launcher_hold_ms, o->spin_rate);
        for (const std::string& name : print_fields) {
            // Looked up by name for each object, since the same word may give a reference on one
            // and none on another. The word itself was checked by do_print.
            const FieldRef ref = find_field(name)->ref(o);
            std::string value;
            switch (ref.kind) {
            // The field exists, but this object has no such member.
            case FieldRef::none: value = "n/a"; break;
            case FieldRef::i8: value = std::to_string(*static_cast<std::int8_t*>(ref.p)); break;
            case FieldRef::u8: value = std::to_string(*static_cast<std::uint8_t*>(ref.p)); break;
            case FieldRef::i16: value = std::to_string(*static_cast<std::int16_t*>(ref.p)); break;
            case FieldRef::i32: value = std::to_string(*static_cast<std::int32_t*>(ref.p)); break;
            case FieldRef::u32: value = std::to_string(*static_cast<std::uint32_t*>(ref.p)); break;
            case FieldRef::f32: value = number_text(*static_cast<float*>(ref.p), precision); break;
            case FieldRef::f64: value = number_text(*static_cast<double*>(ref.p), precision); break;
            case FieldRef::vec3: value = vector_text(*static_cast<Vector3d*>(ref.p), precision); break;
            case FieldRef::link: value = NameOf(*static_cast<WorldObject**>(ref.p)); break;
            case FieldRef::name: value = quoted(object_name(static_cast<DynamicObject*>(ref.p))); break;
            case FieldRef::tracked: value = std::to_string(tracked_count(static_cast<DynamicObject*>(ref.p))); break;
            case FieldRef::slots: value = slot_states(static_cast<DynamicObject*>(ref.p)); break;
            case FieldRef::region: {
                const Region* r = static_cast<DynamicObject*>(ref.p)->region;
                value = r && r->name ? quoted(r->name) : "-";
                break;
            }
            // The same for each object, as it tells what the player controls; -1 when he has
            // nothing.
            case FieldRef::player: value = std::to_string(player_object ? player_object->fleet_slot : -1); break;
            case FieldRef::height: {
                const DynamicObject* d = static_cast<DynamicObject*>(ref.p);
                value = number_text(d->position.z - terrain_height(d->position.x, d->position.y), precision);
                break;
            }
            case FieldRef::posture: {
                const FpCharacter* gear = static_cast<DynamicObject*>(ref.p)->fp_character;
                value = gear ? std::to_string(gear->posture) : "-";
                break;
            }
            case FieldRef::path_fraction: {
                const Anomaly* a = static_cast<DynamicObject*>(ref.p)->anomaly;
                // Always with four decimals, whatever the precision asked for, because the value
                // is a fraction. The table gives this kind only for an object with an anomaly, so
                // the pointer is there.
                value = number_text(hyperspace_path_fraction(a->timer_ms, a->duration_ms), 4);
                break;
            }
            case FieldRef::water_level:
                value = number_text(water_level(static_cast<DynamicObject*>(ref.p)), precision);
                break;
            case FieldRef::life_factor: {
                const CrewMember* crew = crew_member_by_index(static_cast<DynamicObject*>(ref.p)->crew_index);
                value = crew ? std::to_string(crew_life_factor(crew)) : "-";
                break;
            }
            case FieldRef::base_distance: value = base_distance_text(static_cast<DynamicObject*>(ref.p), precision); break;
            case FieldRef::onfoot: value = onfoot_text(name, static_cast<DynamicObject*>(ref.p), precision); break;
            }
            std::fprintf(out, " %s %s", name.c_str(), value.c_str());
        }
        std::fprintf(out, "\n");
    }
    for (const NamedShot& n : shots) {
        // Rounds have no missions, shields or extra fields, so their line is short. They come
        // after all the objects, in the order in which they joined.
        const MovingObject* s = n.shot;
        if (!s) {
            std::fprintf(out, "  %s gone\n", n.name.c_str());
            continue;
        }
        std::fprintf(out, "  %s shot pos %s vel %s fwd %s life %d lifetime %d\n", n.name.c_str(),
                     vector_text(s->position, precision).c_str(), vector_text(s->velocity, precision).c_str(),
                     vector_text(matrix_column(s->orientation.rotation, 0), precision).c_str(), s->life_state,
                     s->lifetime_ms);
    }
}

namespace {

// Held outside the class because the observer is a plain function and has no object to read the
// frame from.
int sound_frame = 0;

void note_sound(int channel, SoundEvent event, const char* name)
{
    // Ends and other events are left out, so that a sound shows once, with the channel it was
    // given.
    if (event != SoundEvent::start) return;
    queued_messages.push_back("sound " + std::to_string(sound_frame) + " " + std::to_string(channel) + " " + name);
}

// The sound channels of a run: on a loopback device that each frame renders for its time, with the
// bridge chatter off (its draws would move the run's generator) and the playlist's draws undone. A sound that starts shows in the trace.
class SimSound {
  public:
    SimSound()
    {
        // The user's settings and the device kind are read before they are changed, and the
        // destructor writes them back.
        effects_ = game_config.GetBool("Effects");
        chatter_ = game_config.GetBool("BridgeCommsChatter");
        game_config.SetBool("Effects", true);
        game_config.SetBool("BridgeCommsChatter", false);
        kind_ = sound_device_kind;
        // The kind has to be chosen before sound_init, which opens the device. With the loopback
        // device nothing is played and no sound hardware is needed.
        sound_device_kind = AudioDeviceKind::loopback;
        sound_frame = 0;
        sound_event_observer = note_sound;
        // The music playlist is drawn when the channels start; a run's generator goes on as if it
        // had not been.
        const std::uint32_t generator = game_rand_state();
        sound_init();
        game_rand_set_state(generator);
    }
    ~SimSound()
    {
        // Taken out first, so that nothing done while the sound is closed adds lines to the trace.
        sound_event_observer = nullptr;
        sound_stop_all_channels();
        sound_shutdown();
        // The managers go after the channels have stopped and the device is shut, and their
        // pointers are cleared, so the next run starts the sound from nothing.
        delete sound_channel_manager;
        sound_channel_manager = nullptr;
        delete sound_system;
        sound_system = nullptr;
        effects_on = music_on = 0;
        sound_device_kind = kind_;
        game_config.SetBool("Effects", effects_);
        game_config.SetBool("BridgeCommsChatter", chatter_);
    }
    void Frame(int frame, int ms)
    {
        sound_frame = frame;
        sound_update();
        // The samples of a frame rarely come out even, so the rest is carried over. At a rate of
        // 22050 a frame of 33 ms makes 727650 thousandths: 727 samples are rendered and 650 go
        // into the next frame, and over many frames the sound keeps pace with the clock.
        const long total = long(ms) * audio_loopback_rate + remainder_;
        remainder_ = total % 1000;
        // Two values for each sample, for the left and the right channel.
        std::vector<std::int16_t> block(std::size_t(total / 1000) * 2);
        audio_render(block.data(), int(total / 1000));
    }
    // Sets the number ahead of the frame's directives, so that a sound they start is not shown
    // under the frame before.
    void At(int frame) { sound_frame = frame; }

  private:
    bool effects_ = false, chatter_ = false;
    AudioDeviceKind kind_ = AudioDeviceKind::system_default;
    long remainder_ = 0;
};

} // namespace

bool SimRun::Run(std::FILE* out, std::string& error)
{
    // The hooks and observers below are plain functions and reach the run through this global, so
    // it must be set before any of them can be called.
    active_run = this;
    tactical_step_hook = held_tactical_step;
    frame = 0;
    fill_sine_table();
    // Who is hostile to whom, as the game's start-up builds it; its draws leave the run's generator alone.
    const std::uint32_t rand_state = game_rand_state();
    alliance_init();
    game_rand_set_state(rand_state);
    ramp_factor = 0.0f; // a world start
    // The view and the mouse look start as a new game has them.
    view_mode = -1;
    external_view = 0;
    pitch_accumulator = 0;
    free_look_active = 0;
    recentre_mouse = 0;
    for (int* clock : {&phase_clock_500, &phase_clock_250, &phase_clock_200, &phase_clock_150, &phase_clock_350,
                       &phase_clock_300, &phase_clock_400, &phase_clock_2500})
        *clock = 0;
    // Left over ends would point at objects of an earlier run.
    ends.clear();
    // Without the game's settings the player's flight reads the defaults of a new configuration.
    const bool own_settings = !game_config.FindSetting("DefaultRollYaw");
    // The test is made once and its result kept, because after this block the setting exists and
    // the test at the end would no longer tell whether the settings were the run's own.
    if (own_settings) {
        game_config.SetSettings(game_settings, game_setting_count);
        game_config.SetBool("DefaultRollYaw", true);
        game_config.SetInt("FlightDynamics", 0);
    }
    // The effect definitions of the game directory, as the graphics start-up reads them.
    {
        std::ifstream sfx(path_resolve("qxsfx.ini"));
        EffectDefinitionStore::Load(sfx);
    }
    // The former observers are put aside and given back at the end. They are not called in
    // between.
    const ObjectEndObserver was_ending = object_end_observer;
    object_end_observer = note_object_end;
    // Made here because it reads and changes the configuration, which the block above has
    // completed. The list of messages is emptied further down, so whatever starting the sound has
    // queued does not show.
    SimSound sound;
    const MessageObserver was_observing = message_observer;
    message_observer = note_queued_message;
    queued_messages.clear();
    // Takes the present screen as already seen, so that only one opened during the run is
    // reported.
    screen = active_screen;
    screen_text = screen_message;
    question = 0;
    const std::uint8_t was_off = collision_detect_off;
    const int was_evacuation = evacuation_setting;
    collision_detect_off = no_collide ? 1 : 0;
    // The wall clock is a manual one that starts the run at time_ms 0 and moves by the frame time, so
    // that what it paces repeats.
    const bool clock_was_manual = platform_clock_is_manual();
    // Read before the clock is touched, since it is what a manual clock is set back to.
    const std::uint32_t clock_was = platform_clock_ms();
    platform_clock_set_manual(0);
    // At clock 0 time_ms gives the offset it starts from. Setting the clock to minus that offset,
    // in 32-bit arithmetic, brings time_ms to 0: an offset of 5000 gives a clock of 4294962296,
    // which wraps round to 0 after 5000 ms.
    platform_clock_set_manual(0u - static_cast<std::uint32_t>(time_ms()));
    const std::uint8_t leak_fx_was = render_switches[SWITCH_LEAK_DAMAGE_FX];
    // Persons walk by the on-foot steps unless the script asks for the plain walker.
    const WalkServices was_walking = walk_services;
    walk_services = default_walk_services();
    // For directives such as `fire` that write their line themselves.
    trace_out = out;

    bool ok = true;
    // The set-up runs in the order of the script. After each directive the new objects get their
    // names, so the next line can already use them, and a screen it opened is noted. The first
    // failure ends it.
    for (const SimDirective& d : directives) {
        if (d.frame != 0) continue;
        if (!(ok = Execute(d, error))) break;
        AdoptNew();
        note_screen(*this);
    }
    // Printing and stepping both follow the region pointer, so a script without one stops before
    // the first frame.
    if (ok && !region) {
        error = "no region given";
        ok = false;
    }
    // Applied after the set-up, so the command line wins over `frames` and `frame_ms`. A negative
    // count and a time of 0 mean that nothing was given.
    if (forced_frames >= 0) frames = forced_frames;
    if (forced_frame_ms > 0) frame_ms = forced_frame_ms;
    if (ok) {
        if (seeded) game_srand(seed);
        // Counted from here, so the figure at the end leaves out the draws made during the set-up.
        // It changes as soon as a run draws once more or less, even where the printed state looks
        // the same.
        const std::uint64_t draws_before = game_rand_draws();
        // Effects that exist already are taken as seen; only those that appear in a frame are
        // reported.
        effects_seen_ = std::unordered_set<const void*>(effect_list.Effects().begin(), effect_list.Effects().end());
        std::fprintf(out, "frame 0\n");
        PrintCalls(out);
        Print(out);
        for (frame = 1; ok && frame <= frames; ++frame) {
            sound.At(frame);
            for (const SimDirective& d : directives) {
                // The whole list is looked through in each frame, so directives need not be in the
                // order of their frames, and those for the same frame keep the order of the
                // script.
                if (d.frame != frame) continue;
                if (!(ok = Execute(d, error))) break;
                AdoptNew();
            }
            // The break above leaves only the inner loop. This one ends the frames, before the
            // world is stepped with half of its directives.
            if (!ok) break;
            note_screen(*this);
            // Moved before the frame, so that what the wall clock paces sees the time at the end
            // of the frame throughout it.
            platform_clock_advance(static_cast<std::uint32_t>(frame_ms));
            run_frame(region, frame_ms);
            // The sound follows the world, as sounds started in the frame should be heard in its
            // own block.
            sound.Frame(frame, frame_ms);
            NoteEffects();
            // Swept objects are forgotten before the new ones are named. NameOf compares addresses
            // alone among the live entries, so a stale pointer could give a new object's launcher
            // the name of something that stood there before.
            ForgetSwept();
            AdoptNew();
            note_screen(*this);
            // A frame shows when it is due or when something was called that the trace observes.
            const bool due = frame % print_every == 0;
            // Nothing but quiet ends can be waiting here. They are dropped so that they do not
            // pile up over frames that are not shown.
            if (!due && !CallsDue()) {
                ends.clear();
                continue;
            }
            std::fprintf(out, "frame %d\n", frame);
            PrintCalls(out);
            if (due) Print(out);
        }
        // Written only for a run that came through, so its absence marks a trace that broke off.
        if (ok) std::fprintf(out, "rand_draws %llu\n", static_cast<unsigned long long>(game_rand_draws() - draws_before));
    }
    // A failed directive comes this way too, as nothing above returns early. Whatever is replaced
    // at the start needs its counterpart here, or the next run in the process begins in a
    // different state.
    object_end_observer = was_ending;
    ends.clear();
    EffectDefinitionStore::Reset();
    message_observer = was_observing;
    collision_detect_off = was_off;
    evacuation_setting = was_evacuation;
    if (clock_was_manual)
        platform_clock_set_manual(clock_was);
    else
        platform_clock_set_real();
    render_switches[SWITCH_LEAK_DAMAGE_FX] = leak_fx_was;
    terrain_engine_stand_in = {};
    walk_services = was_walking;
    if (own_settings) game_config.SetSettings(nullptr, 0);
    return ok;
}

const char* sim_help_text()
{
    // Written by hand and not built from the tables. A directive or field that is added or changed
    // there has to be added here as well, along with its limits and defaults.
    return "usage: orvax-tool sim FILE [--frames N] [--frame-ms M] [--log] [--no-collide]\n"
           "\n"
           "Runs a script of directives headless: the set-up, then FRAMES frames of the world's dynamics as the\n"
           "game's frame loop runs them (frame time, phase clocks, physics ramp, the per-region update with its\n"
           "census, object and shot passes, collision pass and sweep). The data come from the game directory in\n"
           "the current folder, or from the script's own `definitions` and `classes` blocks (no game directory\n"
           "is needed then). --frames and --frame-ms take the place of the script's; --log writes the debug log\n"
           "to standard output among the trace; --no-collide switches the collision pass off (the diagnostic\n"
           "switch of the game). Persons on foot walk and turn by the game's on-foot steps (`walker plain`: a\n"
           "plain walker turns them toward their steer point and walks them ahead at 2 units a second). Every object and shot of the script collides as a box model of its own: half-\n"
           "extents along its own axes, its radius on every axis unless `box` gives them.\n"
           "\n"
           "Directives, one a line; '#' starts a comment:\n"
           "  definitions ... end               object definitions in the form of content/definitions/objdefs.txt\n"
           "  classes ... end                   classes in the form of content/definitions/classes.txt (both\n"
           "                                    blocks together, or neither)\n"
           "  region NAME [surface]             the region of the run (first): a region of the galaxy (the\n"
           "                                    contents of the space region above a surface are loaded), or\n"
           "                                    without a game directory one of the run's own (surface: a planet\n"
           "                                    surface)\n"
           "  frame_ms N                        the frame time in ms (default 20)\n"
           "  frames N                          the number of frames (default 0)\n"
           "  seed N                            seeds the game's generator after the set-up, before frame 1\n"
           "  mover flight|straight             the per-object update: the flight code's (default), or a plain\n"
           "                                    move along the velocity that only counts the launcher credit\n"
           "                                    (missiles fly by the guided step with a target, else unguided);\n"
           "                                    it also counts the weapon timers down at full readiness (tube\n"
           "                                    reloads and locks, gun_ready_ms, turret timers) and runs the\n"
           "                                    tubes of stations and the turrets from the sensor contacts\n"
           "  object NAME CLASS x y z [facing x y z] [velocity x y z] [fleet SLOT] [player] [on CARRIER]\n"
           "         [radius R] [box HX HY HZ] [box-mode] [tag KIND x y z x y z]...\n"
           "                                    a new object of a class; fleet: that fleet record, in flight;\n"
           "                                    player: it becomes the player object (needs fleet); on: it rides\n"
           "                                    on CARRIER where it stands; radius: its radius (before the box\n"
           "                                    is made); box: the half-extents of its box model; box-mode: the\n"
           "                                    collision code takes the model as its box; tag: a tag pair\n"
           "                                    (position, direction point) in the object's frame, KIND pod, tube,\n"
           "                                    bay, turret, gun or post (or 2, 3, 4, 6, 8, 5), put on the class's\n"
           "                                    model (a box of radius 1) from which its objects take their\n"
           "                                    muzzles, tubes, bays, exits and the post slots of a supply\n"
           "                                    platform (only with the first object of its class)\n"
           "  shot NAME CLASS x y z [facing x y z] [velocity x y z] [radius R] [box HX HY HZ] [box-mode]\n"
           "                                    a round of a class in the region's shot list\n"
           "  set NAME FIELD VALUE              writes a field: a number, three numbers for a vector, an\n"
           "                                    object name or '-' for a link (set A target B)\n"
           "  order NAME strike|escort|dock|halt [OTHER]\n"
           "  order NAME leave REGION           the object leaves for the region by its route\n"
           "  steer NAME x y z | steer NAME off holds the steer point: the tactical step is skipped and the\n"
           "                                    steering turns the object toward the point\n"
           "  thrust NAME V | thrust NAME off   holds the thrust (the tactical step is skipped)\n"
           "  walkto NAME x y z | walkto NAME off  holds the person's walk point (the tactical step is\n"
           "                                    skipped; its walk and turn steps run toward the point)\n"
           "  walker plain|onfoot               how persons walk (default onfoot)\n"
           "  prime NAME ITEM                   primes grenade ITEM (24..28) as the grenade keys do\n"
           "  fire NAME [release]               a trigger pull, or the release of a primed grenade; prints\n"
           "                                    `  fire FRAME NAME -> 1|0`\n"
           "  hit NAME AMOUNT [by NAME] [bypass] a hit on an object (by an object or a shot; bypass: past the\n"
           "                                    shield)\n"
           "  kill NAME [by NAME] [REASON...]   kills an object or shot (pods allowed)\n"
           "  vanish NAME                       removes an object or shot silently\n"
           "  launch NAME TYPE INDEX [target NAME] [definition CLASS]\n"
           "                                    launches from NAME (launch types 1..18; INDEX the gun, turret,\n"
           "                                    tube, launch slot or pod exit; CLASS the missile, probe or\n"
           "                                    created object)\n"
           "  fleet MODEL                       (game directory) the capital ship of that class as fleet 0,\n"
           "                                    object 'ship' at the origin facing +x, the player's; the\n"
           "                                    commander record as commander-script's `class MODEL` and\n"
           "                                    `new-game 0` set it up, pilot k seated in fighter k (745 + k)\n"
           "  commander LINE                    one commander-script command on the run's commander record,\n"
           "                                    made at the first (game directory only; its output comes\n"
           "                                    before the trace)\n"
           "  launch SLOT                       the craft of fleet slot SLOT leaves the capital ship; once\n"
           "                                    out it joins the trace as fleetSLOT\n"
           "  switch SLOT                       the player takes fleet slot SLOT (launching it when aboard)\n"
           "  jump NAME REGION|FEATURE          a region jump: into the region of that name, else through\n"
           "                                    the gate, flux field or wormhole of that name\n"
           "  transfer NAME REGION x y z        moves the object into the region at the point\n"
           "  hyperspace NAME MS                the object starts a jump through a new anomaly of its region\n"
           "                                    that opens in MS\n"
           "  contents                          the run's region of the galaxy loads its planets, stations\n"
           "                                    and gates (setup)\n"
           "  engage NAME [off]                 under the straight mover: the work values aim the object at\n"
           "                                    its target and it engages every frame (guns, missiles)\n"
           "  tracked NAME [CONTACT...]         the object's sensor contacts, in order\n"
           "  waypoint SLOT I x y z ACTION [REGION]\n"
           "                                    waypoint I (0..7) of fleet slot SLOT's order list: a point with\n"
           "                                    an action code (176..245), in the run's region or REGION\n"
           "  waypoint NAME x y z [action CODE] appends a waypoint of the run's region to the order list of\n"
           "                                    NAME's fleet slot (action 200 when none is given)\n"
           "  select NAME OTHER|-               the fleet craft's selected target\n"
           "  dock                              the player asks to dock with its selected target\n"
           "  answer y|n                        answers the question the message display shows next\n"
           "  autopilot NAME on|off             engages or ends the fleet craft's autopilot\n"
           "  terrain flat H | slope H RISE | ridge H AT RISE WIDTH | basin H AT DEPTH RADIUS [gaseous]\n"
           "          [off-map FROM TO]         the ground of a planet surface: flat at H; rising by RISE per unit\n"
           "                                    of x; a ridge along y at x = AT, RISE over H, WIDTH each side; a\n"
           "                                    round basin at (AT, 0), DEPTH below H, of radius WIDTH (heights\n"
           "                                    below 0 are water); gaseous: the planet engine runs a gaseous\n"
           "                                    planet; x in FROM..TO lies off the loaded map\n"
           "  leak_damage_fx on|off             badly damaged objects burn (the game's LeakDamageFX setting); the\n"
           "                                    wall clock that paces them moves by the frame time\n"
           "  evacuation 0|1                    the game's evacuation setting: at 1 a crew that bails out\n"
           "                                    lives on in its pod, else the pod's crew is lost at once\n"
           "  cargo NAME KIND COUNT ...         the object's hold holds these item kinds and counts\n"
           "  instance NAME                     the object gets a model instance of its own (a box of its\n"
           "                                    radius), as an object that is drawn has\n"
           "  gear NAME [posture P] [weapon ITEM] a person's gear record: its posture (0 stand, 1 crouch, 2\n"
           "                                    prone, 3 jump, 4 float, 5 swim, 7 fly) and weapon in hand;\n"
           "                                    `body MODEL` gives a person without a model its body\n"
           "  post NAME                         the person goes to the lowest free post slot of a supply\n"
           "                                    platform of its region (as the order menu sends it)\n"
           "  beam NAME PAD OTHER               the person is beamed from PAD to beside OTHER (a pad): the\n"
           "                                    persons escorting it follow 2000, 4000 .. ms later\n"
           "  padscene PAD...                   the region's planet gets one region, zone and scene whose\n"
           "                                    instance list holds these pads, for the pad menus\n"
           "  menu djp|supply|CHOICE            the player answers yes at a pad or supply platform, or\n"
           "                                    chooses item CHOICE of the deepest menu; a `menu` line shows\n"
           "                                    the menu then open (its item count and text, <c> the colour)\n"
           "  beamdown X Y                      the transporter sets down the people waiting in its room\n"
           "                                    around (X, Y), the reserve as a cargo pod; a `beamdown` line\n"
           "                                    names the object placed last\n"
           "  eject                             the player gives up the craft he controls (the confirmed\n"
           "                                    eject question); an `eject` line says done or refused\n"
           "  care NAME KIND                    the person asks for a timed self-care action: 0 heal, 1\n"
           "                                    resupply, 2 armour (refusals show as crew messages)\n"
           "  gesture NAME STEP [save]          the person carries out gesture step STEP (1..18); a line\n"
           "                                    'gesture FRAME NAME STEP -> 1|0' says whether it did\n"
           "  use NAME medpak|nutripak|armor|step|armor-step|restore\n"
           "                                    a medical pack, nutrition pack, armour repair unit, one\n"
           "                                    self-care or armour repair step, or the full restoration\n"
           "  at FRAME DIRECTIVE                runs the directive before frame FRAME (1 = the first)\n"
           "  quiet NAME...                     leaves these ends (kill_object, vanish_object) out of the trace\n"
           "  records                           the fleet records' energy update runs each frame: fuel into\n"
           "                                    energy, the work slots' shares, shield and weapon charge, scans\n"
           "  keys NAME FROM TO SCANCODE...     the player holds these keys (set-1 scan codes: 17 W, 31 S, 75\n"
           "                                    Left, 77 Right, 42 left Shift...) in frames FROM..TO\n"
           "  mouse FROM TO X Y [BUTTONS]       the mouse pointer at (X, Y) of a 640x480 window in frames\n"
           "                                    FROM..TO, with these buttons held (1 left, 2 right, 4 middle);\n"
           "                                    a person on foot otherwise finds it at the centre\n"
           "  axis NAME FROM TO N VALUE         control axis N (0 side, 1 pitch, 3 rudder) at -500..500\n"
           "  throttle NAME FROM TO P           the throttle at P percent (frames without one: no throttle)\n"
           "                                    The three act while NAME is the player object; its flight runs\n"
           "                                    before the region update, as in the game\n"
           "  print every N [precision P] [FIELD...]\n"
           "                                    prints every N frames with P decimals (default 1 and 3)\n"
           "                                    (fields of note: region, the object's region; player, the\n"
           "                                    fleet slot the player controls; slot_state, environment,\n"
           "                                    radar_filter, crew_level)\n"
           "\n"
           "Trace: for frame 0 (after the set-up) and every N-th frame a line 'frame F', the line\n"
           "'  region flags 0xWWWW collision_pairs_tested T collision_pairs_close C' (the region's flag word\n"
           "and the collision statistics of the frame), then one line per object in the order of the script:\n"
           "  '  NAME pos X Y Z vel X Y Z fwd X Y Z up X Y Z mission M action A nav N life L shield S armor A\n"
           "  ratings E W T Y cond C low W disabled D lifetime T launcher NAME launcher_hold_ms H spin_rate R'\n"
           "  (ratings: engine, weapons, structure, systems; low: the lowest condition; launcher: the object\n"
           "  credited or last touched) and ' FIELD VALUE' for each field asked for (links by name,\n"
           "  '-' none, '?' unnamed, 'n/a' not on this object); then one line per shot:\n"
           "  '  NAME shot pos X Y Z vel X Y Z fwd X Y Z life L lifetime T'. An object or shot that its\n"
           "  region's sweep removed shows as '  NAME gone'. Objects and shots that launches and destructions\n"
           "  put into the world join the trace, after the others, as LAUNCHER.N (new.N without a launcher).\n"
           "  Crew messages queued since the last printed frame come first, as '  M FRAME SPEAKER DISPLAY_MS\n"
           "  PROMPT TEXT', a front-end screen opened as '  S FRAME SCREEN TEXT' and a sound that started as\n"
           "  '  sound FRAME CHANNEL NAME'. The objects killed or vanished come next, as '  call kill_object\n"
           "  OBJECT CULPRIT PODS REASON' and '  call vanish_object OBJECT - 0'; a frame that is not due shows\n"
           "  only when it has such lines. The last line is 'rand_draws N':\n"
           "  the values drawn from the game's generator after the set-up.\n"
           "\n"
           "Fields: position velocity drawn radius life_state disabled mission action nav_mode mission_parameter\n"
           "  tow_order target goal escorted escort_threat home dock_target towed towed_by tow_destination\n"
           "  locked_object route_step destination_region fleet_slot script_id thrust goal_distance pitch_turn\n"
           "  roll_turn yaw_turn break_point aim_offset avoid_vector avoid_timer_ms orbit_center orbit_radius\n"
           "  hover_command hyperspace_timer_s lifetime_ms stranded_ms wreck_ms disabled_timer_ms designation_ms\n"
           "  beam_timer_ms contact_timer_ms takeoff_timer_ms sweep_timer_ms capture_lock_ms break_timer_ms\n"
           "  align_timer_ms dust_off_ms deploy_timer_ms pad_timer_ms post_slot gun_reload_ms jump_recharge_ms\n"
           "  tow_time_ms ai_think_ms ai_think_interval flight_ms tumble_rate tumble_axis cloak_state status_flags\n"
           "  effect_flags\n"
           "  blip_fade condition condition_mark disabled_state shield shield_max armor armor_max engine_rating\n"
           "  weapons_rating structure_rating systems_rating on_ground n_missiles condition_low disabled_flags\n"
           "  attack_count invulnerable crew_index escape_pods launcher launcher_hold_ms attached_to speed\n"
           "  state_flags race caste cargo_pairs spawn_flags gun_ready_ms weapons_off ai_flags tube0_lock_ms\n"
           "  tube0_reload_ms tube0_target tube1_lock_ms tube1_reload_ms tube1_target turret0_target\n"
           "  turret0_retarget_ms turret0_reload_ms turret0_beam_ms turret1_target turret1_retarget_ms\n"
           "  turret1_reload_ms missile0_count missile1_count; tracked and slots (print only: the number of\n"
           "  tracked contacts; the launch slots' states, one digit each, '-' for none); of a fleet record:\n"
           "  automation sequence_running sequence_point selected_target missile_lock_count status_byte\n"
           "  pta_enabled weapons_armed warning_engaged warning_targeted\n"
           "  engines_running orbit_state hover_state thrust_flags reverse_held thrust_setting throttle_percent\n"
           "  pitch_input roll_input yaw_input pitch_rate_cmd roll_rate_cmd yaw_rate_cmd pitch_rate_smooth\n"
           "  roll_rate_smooth yaw_rate_smooth pitch_rate_applied roll_rate_applied yaw_rate_applied energy\n"
           "  energy_charge shield_level shield_setting weapon_charge solar_intake power_plant_on hold_timer_ms\n"
           "  waypoint (the index of the order list's last waypoint reached); dock_stay_ms; id_progress\n"
           "  (the object's identification progress); map_flags map_height_offset terrain_clearance\n"
           "  hold_altitude ordered_speed orbit_point landing_point landing_reach_id sink_timer_ms jetpack_mode;\n"
           "  jetpack_thrust jetpack_fuel_ms walk_speed move_direction fatigue_work run_toggle throttle refire_ms\n"
           "  grenade_item grenade_fuse_ms fired_flag aim_point run_flag; fatigue_factor\n"
           "  and pitch_accumulator (print only: the person's crew member's fatigue factor, '-' for none; the\n"
           "  mouse look's pitch steps); caption (print only, quoted); self_care_ms self_care_kind\n"
           "  gesture_step gesture_ms medpak_uses armor_unit_uses leader selected_object; health and care_caption (print only: a\n"
           "  person's health byte; the self-care caption the HUD shows, quoted);\n"
           "  seabed_timer_ms oxygen_ms choke_timer_ms; water_level, life_factor and base_distance (print only:\n"
           "  the level against the floating line, above 0 riding above it; the life factor of the person's\n"
           "  crew member, '-' for none; the distance to the nearest base of the region, '-' for none);\n"
           "  height and posture (print only: the height over the ground under the object; a person's\n"
           "  posture, '-' without gear); view_phase view_timer chase_heading chase_elevation chase_distance\n"
           "  proximity_ms wormhole_pull (the view sequence, its camera and the approach reports);\n"
           "  anomaly_state anomaly_timer, and path_fraction (print only) of a jump under way; name (print\n"
           "  only: the object's display name with its race and caste prefix, quoted). Of a shot (set only):\n"
           "  position velocity lifetime_ms launcher_hold_ms spin_rate spin_axis flags damage life_state home\n"
           "  launcher.\n";
}

bool sim_load_game_directory()
{
    // Checked first, as it tells whether the current folder is a game directory at all; the other
    // names are read relative to it.
    if (!resource_setup_read()) {
        std::fprintf(stderr, "orvax-tool: no qxsetup.ini here (run in a game directory)\n");
        return false;
    }
    const char* names[5];
    resource_set_names(names);
    for (int i = 0; i < 5; ++i) {
        resource_handles[i] = resource_open(names[i]);
        // A handle of 0 is a set that could not be opened. Each of the five is required, so the
        // first one missing ends the loading with its name.
        if (resource_handles[i] == 0) {
            std::fprintf(stderr, "orvax-tool: cannot open the resource set %s\n", names[i]);
            return false;
        }
    }
    // The first set is the main one, from which the tables below are read.
    resource_main = resource_handles[0];
    // The model sets, as the graphics device opens them: the objects' models are read from there.
    archive_main = resource_open("RESLIB4.RES");
    archive_fallback = resource_open("RESLIB2.RES");
    language_set(0);
    class_load("objclass.dat");
    objdefs_load("objdefs.dat");
    // Runs when both the classes and the definitions are in, since it is the check of the loaded
    // tables. The fleet records come last, as they are set up on top of all of them.
    class_verify();
    connect_load("connect.dat");
    fleet_records_init();
    return true;
}
