// The simulation harness's numbers, its tables of the fields `set` writes and `print` shows, and the
// texts of printed values.
#include "tools/flight/sim_internal.h"

#include "crew/crew_member.h"
#include "crew/gamer.h"
#include "crew/ship_location.h"
#include "data/anomalies.h"
#include "data/asset_classes.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "effects/effect_list.h"
#include "effects/particle_effects.h"
#include "flight/base_avoidance.h"
#include "flight/floating.h"
#include "flight/proximity.h"
#include "flight/view_sequences.h"
#include "hud/cockpit.h"
#include "hud/view_state.h"
#include "models/model_node.h"
#include "onfoot/equipment.h"
#include "onfoot/fp_character.h"
#include "onfoot/person_actions.h"
#include "onfoot/player_person.h"
#include "platform/audio/audio_device.h"
#include "tools/crew/commander_helpers.h"
#include "world/fleet_records.h"
#include "world/waypoints.h"

#include <strings.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <unordered_set>

namespace sim_harness_detail {

// ---------------------------------------------------------------------------------------------------
// Numbers: "C" locale whatever the user's, decimal or 0x hexadecimal for whole numbers.

bool parse_double(const std::string& text, double& out)
{
    const char* first = text.data();
    const char* last = first + text.size();
    // std::from_chars does not take a leading plus sign, so it is skipped here and "+2.5" reads as
    // 2.5.
    if (first != last && *first == '+') ++first;
    auto [p, ec] = std::from_chars(first, last, out);
    // The whole text has to be consumed, so "1.5x" is refused, and so is empty text. from_chars
    // also reads "inf" and "nan", which the isfinite test turns away before they can reach a
    // position or a timer. A refused text may still have changed out.
    return ec == std::errc() && p == last && std::isfinite(out);
}

// Reads a sign, then a magnitude of at most 0xffffffff, which covers signed and unsigned 32-bit
// fields alike: "0xff" gives 255 and "-0x10" gives -16. Unlike parse_double, it leaves out alone
// on failure.
bool parse_int(const std::string& text, std::int64_t& out)
{
    const char* first = text.data();
    const char* last = first + text.size();
    bool negative = false;
    // The sign is taken off by hand because the magnitude is parsed as unsigned, where from_chars
    // accepts no minus. This also lets a sign stand before a 0x prefix.
    if (first != last && (*first == '-' || *first == '+')) negative = *first++ == '-';
    int base = 10;
    // The prefix counts only with at least one character after it. A bare "0x" stays decimal,
    // parsing stops at the x, and the check for unread text below refuses it.
    if (last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X')) {
        first += 2;
        base = 16;
    }
    // 64 bits wide so that a value just over the limit, such as 0x100000000, is still read exactly
    // and can be refused by comparison instead of wrapping.
    std::uint64_t v = 0;
    auto [p, ec] = std::from_chars(first, last, v, base);
    if (ec != std::errc() || p != last || first == last || v > 0xffffffffull) return false;
    // The conversion to signed 64 bits comes before the negation; negating the unsigned value
    // would wrap around.
    out = negative ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Fields by name: what `set` writes and `print` shows.

FieldRef field_ref(std::int8_t& v)
{
    // The overload is picked by the member's declared type, which keeps the kind in step with the
    // address: do_set casts the pointer back according to the kind alone. A member of a type
    // without an overload does not compile, because a non-const reference cannot bind to a
    // converted value.
    return {FieldRef::i8, &v};
}
FieldRef field_ref(std::uint8_t& v)
{
    // do_set narrows to the field's width, so 300 written here is stored as 44.
    return {FieldRef::u8, &v};
}
FieldRef field_ref(std::int16_t& v)
{
    return {FieldRef::i16, &v};
}
FieldRef field_ref(std::int32_t& v)
{
    // This is the kind that do_set handles in the default branch of its switch, so a new
    // whole-number kind needs a case of its own there or it would be written as 32 bits.
    return {FieldRef::i32, &v};
}
FieldRef field_ref(std::uint32_t& v)
{
    // Kept apart from i32 so that flag words can take values up to 0xffffffff, the largest
    // magnitude parse_int lets through.
    return {FieldRef::u32, &v};
}
FieldRef field_ref(float& v)
{
    // do_set parses a double and narrows it on storing, so a printed value can differ from the
    // script's in the last decimals: 0.1 shows as 0.100000001 at precision 9.
    return {FieldRef::f32, &v};
}
FieldRef field_ref(double& v)
{
    return {FieldRef::f64, &v};
}
FieldRef field_ref(Vector3d& v)
{
    // Setting one of these takes three numbers. do_set gives the name "position" extra work,
    // moving the object and its previous and frame-start positions together, so an alias for that
    // member under another name would skip it.
    return {FieldRef::vec3, &v};
}
// Binds only to members declared exactly as WorldObject*. do_set writes through a WorldObject**
// and so could not store properly into a pointer to a derived type. The script's "-" stores null.
FieldRef field_ref(WorldObject*& v)
{
    return {FieldRef::link, &v};
}

// The static_cast checks nothing at run time, so is_fleet_record has to decide first. Other
// objects give null, which RECORD_FIELD turns into an empty reference.
ShipRecord* record_of(DynamicObject* o)
{
    return is_fleet_record(o) ? static_cast<ShipRecord*>(o) : nullptr;
}

// The member's name becomes the word scripts use, so renaming a member also renames the field in
// `set` and `print`. The lambda captures nothing, which lets it convert to the plain function
// pointer the table holds.
#define OBJECT_FIELD(f) {#f, [](DynamicObject* o) { return field_ref(o->f); }}
// An object without a fleet record yields an empty FieldRef, whose kind is none. The name is still
// found in the table, so do_set can report that the field is not on this object, as distinct from
// an unknown name.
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
// The index is tested against the definition's count before the array is touched. With a
// turret_count of 1, turret0_target refers to the first turret and turret1_target gives an empty
// reference.
#define TURRET_FIELD(i, f)                                                                                         \
    {"turret" #i "_" #f, [](DynamicObject* o) {                                                                    \
         const bool has = o->turrets && o->definition && o->definition->turret_count > i;                          \
         return has ? field_ref(o->turrets[i].f) : FieldRef{};                                                     \
     }}
// The bound here is the object's own n_missiles, whereas tubes and turrets take their count from
// the definition.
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
    OBJECT_FIELD(tow_target),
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
         // The list is found through the object's fleet slot, and the value lives in the list, not
         // in the object. Both conditions must hold: an object that is not a fleet record gets an
         // empty reference even if its slot leads to a list.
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
    RECORD_FIELD(looked_at),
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

// A match says only that the name exists. Whether a given object has the field is known once ref
// is called on it, so do_print can accept a name such as turret1_target that some of the objects
// do not carry. The pointer leads into the static table and needs no release.
const Field* find_field(const std::string& name)
{
    for (const Field& f : fields)
        if (name == f.name) return &f;
    return nullptr;
}

// Shots have their own table because they are handled as MovingObject, while the accessors in
// fields take a DynamicObject and may read members a shot does not have.
struct ShotField {
    const char* name;
    // Called with a shot that must not be null, since the accessors dereference it at once.
    FieldRef (*ref)(MovingObject*);
};

// Works like OBJECT_FIELD: field_ref picks the kind from the member's type, and the member's name
// is the script's word.
#define SHOT_FIELD(f) {#f, [](MovingObject* s) { return field_ref(s->f); }}

// The fields of a shot that `set` writes.
const ShotField shot_fields[] = {
    SHOT_FIELD(position),    SHOT_FIELD(velocity), SHOT_FIELD(lifetime_ms), SHOT_FIELD(launcher_hold_ms),
    SHOT_FIELD(spin_rate),   SHOT_FIELD(spin_axis), SHOT_FIELD(flags),      SHOT_FIELD(damage),
    SHOT_FIELD(life_state),  SHOT_FIELD(home),     SHOT_FIELD(launcher),
};

#undef SHOT_FIELD

// An unknown name comes back as an empty reference, and do_set tests its kind for none. No second
// lookup step is needed as with find_field, because an entry here applies to any shot.
FieldRef shot_field_ref(MovingObject* s, const std::string& name)
{
    for (const ShotField& f : shot_fields)
        if (name == f.name) return f.ref(s);
    return {};
}

// Numbers print with `precision` decimals; -0 prints as 0 so that the traces do not differ by a sign.
std::string number_text(double v, int precision)
{
    char text[64];
    // snprintf stops at 63 characters, so the buffer cannot overrun. At 12 decimals, the most
    // `print` accepts, that leaves 50 characters for the sign and the digits before the point.
    std::snprintf(text, sizeof text, "%.*f", precision, v);
    std::string s = text;
    // The test runs on the rounded text, so it also catches small negatives: -0.0004 at precision
    // 3 becomes "-0.000", which holds nothing but the characters "-0." and loses its sign.
    // "-0.010" contains a 1 and keeps it.
    if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    return s;
}

// The contacts an object tracks.
int tracked_count(const DynamicObject* o)
{
    int n = 0;
    // Entries may be null, as do_tracked clears the ones it was given no contact for, so the
    // filled ones are counted instead of returning max_tracked. With room for four, `tracked A B`
    // gives a count of 1. An object with no array counts 0.
    for (int i = 0; o->tracked && i < o->max_tracked; ++i)
        if (o->tracked[i]) ++n;
    return n;
}

// The states of an object's launch slots, one digit each; '-' without slots.
std::string slot_states(const DynamicObject* o)
{
    std::string s;
    // Clamping keeps one character to a slot, so the position in the text is the slot's index:
    // states 0, 2 and 12 print as "029", and a negative state prints as 0.
    for (int i = 0; o->launch_slots && i < o->n_launch_slots; ++i)
        s += static_cast<char>('0' + std::clamp<int>(o->launch_slots[i].state, 0, 9));
    // The dash keeps the value from being empty, so a printed line still shows something in its
    // place.
    return s.empty() ? "-" : s;
}

// The text must not be null, because std::string cannot be built from a null pointer; callers put
// "" in its place. The quotes make an empty caption visible, and quotes inside the text are not
// escaped.
std::string quoted(const char* text)
{
    return '"' + std::string(text) + '"';
}

// Each component goes through number_text, so the dropping of the sign on zero applies to them
// separately. The order and spacing match the three numbers `set` reads back.
std::string vector_text(const Vector3d& v, int precision)
{
    return number_text(v.x, precision) + " " + number_text(v.y, precision) + " " + number_text(v.z, precision);
}

// The on-foot fields of a person: its gait, eye height factor, caption, animation playing, armour limit,
// role code and the ITEM:COUNT pairs of its stock.
std::string onfoot_text(const std::string& field, DynamicObject* o, int precision)
{
    // Null for an object without on-foot gear, so the branches that use it test it first. Several
    // fields do without it and are printed for such objects too.
    const FpCharacter* gear = o->fp_character;
    if (field == "gait") return gear ? std::to_string(gear->gait) : "-";
    // Worked out from the object itself, so it needs no gear and has no dash form.
    if (field == "eye") return number_text(stance_height_factor(o), precision);
    if (field == "caption") return quoted(o->caption ? o->caption : "");
    if (field == "animation") {
        // The tests run from left to right: the gear, then its model, then a non-negative
        // animation index, since the sequence name is asked of the model by that index. A null
        // name from the model is printed as a dash as well.
        const char* name = gear && gear->model && gear->animation >= 0 ? gear->model->GetSequenceName(gear->animation)
                                                                         : nullptr;
        return name ? name : "-";
    }
    if (field == "armor_limit") return std::to_string(person_max_armor(o));
    // This is a global and not a member of the object, so at a given moment it prints the same
    // value whichever object is named.
    if (field == "pitch_accumulator") return std::to_string(pitch_accumulator);
    if (field == "fatigue_factor") {
        const CrewMember* crew = crew_member_by_index(o->crew_index);
        // The person in the on-foot fleet slot may have a crew_index that leads to no crew member;
        // crew member 0 then stands in. Any other object without a crew member prints a dash.
        if (!crew && o->fleet_slot == FLEET_ON_FOOT) crew = crew_member_by_index(0);
        return crew ? std::to_string(crew_fatigue_factor(crew)) : "-";
    }
    if (field == "role") return std::to_string(person_role_code(o));
    if (field == "health") return std::to_string(o->health);
    // The caption is shared and not kept per person, so the object named does not affect it; null
    // becomes an empty quoted text.
    if (field == "care_caption") return quoted(self_care_caption ? self_care_caption : "");
    // Reached by "kit" and by any name not matched above, so a new on-foot field needs its branch
    // before this line or it will print the stock. The gear's own stock is preferred, and
    // person_kit is asked only when there is none.
    const std::int16_t* stock = gear && gear->stock ? gear->stock : person_kit(o);
    std::string pairs;
    // Items with a count of zero are left out and the rest keep their index: two of item 3 and one
    // of item 7 print as "3:2,7:1". A null stock ends the loop at once and gives the dash.
    for (int i = 0; stock && i < FP_STOCK_COUNT; ++i)
        if (stock[i] != 0) pairs += (pairs.empty() ? "" : ",") + std::to_string(i) + ":" + std::to_string(stock[i]);
    return pairs.empty() ? "-" : pairs;
}

// The distance between the centres of the object and the nearest base of its region; "-" for none.
std::string base_distance_text(const DynamicObject* o, int precision)
{
    // A length is never negative, so -1 can mark that no base has been seen yet, and a base at
    // distance 0 still counts as found.
    double nearest = -1.0;
    // An object without a region skips the loop and prints a dash. base_at serves as the filter:
    // contents for which it gives null are passed over.
    for (int i = 0; o->region && i < o->region->content_count; ++i)
        if (const WorldObject* base = base_at(o->region->contents[i])) {
            // Measured from the object's position to the translation in the base's orientation,
            // and not to the base's position member. The radii are not subtracted.
            const double d = o->position.Minus(base->orientation.translation).Length();
            // The first base is taken whatever its distance, because nearest is still negative;
            // later ones replace it only when strictly closer. Distances of 500, 300 and 400 leave
            // 300.
            if (nearest < 0.0 || d < nearest) nearest = d;
        }
    return nearest < 0.0 ? "-" : number_text(nearest, precision);
}

} // namespace sim_harness_detail
