/*
 * Brings a shot or dynamic object to a defined starting state. A shot needs only init_moving_head;
 * init_dynamic runs the same head, turns the shot mark into a dynamic one, resets the remaining
 * fields and has init_dynamic_stores build the arrays. Those arrays are sized from two sources:
 * tag counts of the model, kept in the shared definition for later objects, and the loads listed
 * in the class database. The stores read the definition, the class entry and the group, so all
 * three must be set before they are built.
 */
#include "dynamics/object_init.h"

#include "core/debug_log.h"
#include "core/fatal_error.h"
#include "core/game_random.h"
#include "core/start_switches.h"
#include "data/alliance.h"
#include "data/class_database.h"
#include "data/load_failure.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/model_tags.h"
#include "dynamics/motion_helpers.h"
#include "dynamics/object_release.h"
#include "hud/contact_list.h"
#include "core/vector3d.h"
#include "models/model_node.h"
#include "world/group.h"

#include <algorithm>
#include <new>
#include <string>

namespace {

// An object's arrays, cleared; a failed allocation ends the program.
template <typename T> T* new_array(std::size_t count, int line)
{
    // The trailing parentheses value-initialise the elements, so plain numbers start at 0 and
    // pointers at null. With nothrow a failed allocation gives null, which is reported with the
    // line the caller passed.
    T* p = new (std::nothrow) T[count]();
    if (!p) out_of_memory("dyn_gen", line);
    return p;
}

// Class variables read here.
constexpr int VAR_GUNS = 1;
constexpr int VAR_TURRETS = 2;
constexpr int VAR_MISSILES = 3;
constexpr int VAR_BAYS = 4;

constexpr int MAX_TRACKED_CAP = 24;

bool verbose()
{
    return debug_log_is_open() && debug_level > 3;
}

const char* definition_model_name(int index)
{
    // An index outside the name list gives an empty name instead of a read past the end.
    if (index >= 0 && index < static_cast<int>(object_definitions.names.size()))
        return object_definitions.names[index].model_file.c_str();
    return "";
}

// Class values come from the class database file: every accessor below accepts any shape and answers
// 0 or null for one it does not expect.

ClassValue* variable_value(ClassEntry* cls, int id)
{
    ClassVariable* v = cls ? class_find_variable(cls, id) : nullptr;
    return v ? v->value.get() : nullptr;
}

int list_length(const ClassValue* value)
{
    // Anything but a list or structure has length 0, so element answers null for every index, and
    // nested lookups such as element(element(bays, i), 0) need no tests in between.
    return value && (value->tag == class_tag_list || value->tag == class_tag_struct)
               ? static_cast<int>(value->items.size())
               : 0;
}

ClassValue* element(const ClassValue* value, int i)
{
    return i >= 0 && i < list_length(value) ? value->items[i].get() : nullptr;
}

int number_of(const ClassValue* value)
{
    if (!value) return 0;
    if (value->tag == class_tag_short) return value->short_value;
    if (value->tag == class_tag_int) return value->int_value;
    return 0;
}

// The class a value refers to: a class reference itself, or the first one among a structure's elements.
ClassEntry* class_of(const ClassValue* value)
{
    if (!value) return nullptr;
    if (value->tag == class_tag_class) return value->class_ref;
    // Only direct elements are looked at, not structures nested inside them.
    for (int i = 0; i < list_length(value); ++i)
        if (value->items[i] && value->items[i]->tag == class_tag_class) return value->items[i]->class_ref;
    return nullptr;
}

// The definition index a list item names: its class's, or a plain number.
int definition_of(const ClassValue* value)
{
    // A class reference outranks a number. A structure without a class gives 0, because number_of
    // reads plain numbers only.
    if (ClassEntry* cls = class_of(value)) return cls->definition_index;
    return number_of(value);
}

std::int16_t clamp16(long v)
{
    // Values past the 16-bit range stick at its ends, so 40000 becomes 32767 instead of wrapping
    // to a negative count.
    return static_cast<std::int16_t>(std::clamp<long>(v, -32768, 32767));
}

// A tag count of the definition: counted from the tree the first time (a negative count), and its
// points collected once for the count.
void resolve_tag_points(std::int16_t& count, std::vector<TagPointPair>& points, int key, const ModelNode* tree,
                        const WorldObject* object)
{
    // Zero counts as a result too, so a model without such tags is walked once and not again for
    // each new object.
    if (count < 0) {
        int n = 0;
        count_model_tags(key, n, tree);
        count = clamp16(n);
    }
    // The vector's size doubles as the mark that the points are collected. A positive count that
    // was already set is taken as it stands: the end pointer stops a model with more tags from
    // writing past the vector, and with fewer tags the remaining pairs stay zero.
    if (count > 0 && points.size() != static_cast<std::size_t>(count)) {
        try {
            points.assign(static_cast<std::size_t>(count), TagPointPair{});
        } catch (const std::bad_alloc&) {
            out_of_memory("dyn_gen", __LINE__);
        }
        if (tree) {
            TagPointPair* cursor = points.data();
            collect_tag_vectors(key, cursor, points.data() + points.size(), tree, tree->LocalMatrix(), object);
        }
    }
}

// A definition index comes from code, scripts, saves and the class database; one outside the table is
// as fatal as one without a class.
void check_definition_index(int definition_index)
{
    if (definition_index < 0 || definition_index >= static_cast<int>(object_definitions.table.size()))
        data_load_fatal("Out of range class index " + std::to_string(definition_index) + ", (max " +
                            std::to_string(object_definitions.table.size()) + ")\n",
                        1);
}

} // namespace

MovingObject* init_moving_head(MovingObject* object, Region* region, int definition_index, MovingObject* launcher)
{
    // Shots come here directly, without init_dynamic's own check, so the index is tested before it
    // is used on the table.
    check_definition_index(definition_index);
    ObjectDefinition& def = object_definitions.table[definition_index];

    // Regions carry no race of their own: an object made without a launcher is of the mixed race.
    const int race = launcher ? launcher->race : 0;
    const int caste = launcher ? launcher->caste : 0;
    Group* group = group_find_by_model(definition_model_name(definition_index));
    object_setup_basic(*object, region, definition_index, group, race, caste, false);

    object->reserved_float_a = 0.0f;
    object->reserved_float_b = 0.0f;
    object->scenery_source = nullptr;
    object->home = launcher;
    // init_dynamic calls this function too and takes the mark off again afterwards.
    object->flags |= OBJECT_SHOT;

    object->head_definition = &def;
    object->max_speed = static_cast<float>(def.top_speed);
    object->lifetime_ms = def.lifetime_ms;
    object->damage = def.damage;
    // Launch speed is stored in thousandths: 50000 becomes 50, and a launcher moving at 20 raises
    // it to 70. Only the scalar is set here; the velocity vector is cleared below and has to be
    // supplied afterwards.
    object->speed = static_cast<float>(def.launch_speed) * 0.001f;
    if (launcher) object->speed += launcher->speed;

    // The hold applies to `launcher` alone. `home` starts as the same object but is a separate
    // field, so it still names the firer once the launcher is forgotten.
    object->launcher_hold_ms = 3000;
    object->launcher = object->home;
    object->spin_axis = Vector3d();
    object->velocity = Vector3d();
    object->spin_rate = 0;
    object->stance_value = 0.0f;
    object->blast_effect = nullptr;
    return object;
}

void init_dynamic_stores(DynamicObject* object, ModelNode* tree)
{
    ObjectDefinition* def = object->definition;
    ClassEntry* cls = object->class_entry;
    const char* label = cls ? cls->name_text() : "";
    // Running size of the tracked list: a base of 6, to which the missile load, the bays, each
    // turret and the gun list add 2 apiece below.
    int tracked = 6;

    // The array pointers here and below are overwritten, not released, so the object must not own
    // arrays from an earlier call.
    object->missile_tubes = nullptr;
    object->missiles = nullptr;
    object->n_missiles = 0;
    object->missile_capacity = 0;

    // Cockpit control point: taken when the model has exactly one.
    int cockpits = 0;
    count_model_tags(TAG_COCKPIT, cockpits, tree);
    if (cockpits == 1) {
        TagPointPair pair;
        // One pair is room enough because the count is exactly one. The position goes into the
        // shared definition, so it holds for all objects made from it; with no cockpit tag or
        // several, the definition keeps the value it had.
        TagPointPair* cursor = &pair;
        collect_tag_vectors(TAG_COCKPIT, cursor, cursor + 1, tree, tree->LocalMatrix(), object);
        def->cockpit_position = pair.position;
    } else if (cockpits > 1) {
        debug_printf("Warning: %s has more than one cockpit control object\n",
                     object->group && object->group->name ? object->group->name
                                                          : definition_model_name(object->definition_index));
    }

    // Missile tubes and the missile load.
    resolve_tag_points(def->tube_count, def->tube_points, TAG_MISSILE, tree, object);
    if (def->tube_count > 0) {
        if (verbose()) debug_printf("allocate missile tubes for %s\n", label);
        object->missile_tubes = new_array<MissileTube>(static_cast<std::size_t>(def->tube_count), __LINE__);
    }
    if (ClassValue* load = variable_value(cls, VAR_MISSILES)) {
        tracked += 2;
        const int n = list_length(load);
        object->n_missiles = clamp16(n);
        if (n > 0) object->missiles = new_array<MissileStore>(static_cast<std::size_t>(n), __LINE__);
        long capacity = 0;
        for (int i = 0; i < n; ++i) {
            const ClassValue* item = element(load, i);
            // An item is a pair: how many, then which class or definition number. Parts that are
            // absent or of another shape read as 0.
            object->missiles[i].count = clamp16(number_of(element(item, 0)));
            object->missiles[i].definition_index = clamp16(definition_of(element(item, 1)));
            capacity += object->missiles[i].count;
        }
        // The capacity is half the total load, rounded down: stores of 8 and 6 missiles give 7.
        object->missile_capacity = clamp16(capacity / 2);
    }

    object->fighter_slots = nullptr;
    object->reserved_link = 0;
    object->launch_slots = nullptr;
    object->n_launch_slots = 0;

    // Fighter bays and their launch slots.
    resolve_tag_points(def->bay_count, def->bay_points, TAG_SHIP, tree, object);
    if (def->bay_count > 0) {
        object->fighter_slots = new_array<std::int16_t>(static_cast<std::size_t>(def->bay_count), __LINE__);
        // new_array has cleared the entries to 0, so the starting value of -1 must be written
        // separately, one entry for each bay tag.
        std::fill_n(object->fighter_slots, def->bay_count, std::int16_t(-1));
    }
    if (ClassValue* bays = variable_value(cls, VAR_BAYS)) {
        tracked += 2;
        if (verbose()) debug_printf("allocate fighters for %s\n", label);
        const int items = list_length(bays);
        int slots = 0;
        // Each item may add only what is left below 32767, so the sum fits the 16-bit slot count,
        // and a negative number counts as none. Items of 4 and 6 give 10 slots.
        for (int i = 0; i < items; ++i) slots += std::clamp(number_of(element(element(bays, i), 0)), 0, 32767 - slots);
        object->n_launch_slots = clamp16(slots);
        if (slots > 0) object->launch_slots = new_array<LaunchSlot>(static_cast<std::size_t>(slots), __LINE__);
        int next = 0;
        for (int i = 0; i < items && next < slots; ++i) {
            const ClassValue* item = element(bays, i);
            // The same limits as in the first pass, so this one fills exactly the slots allocated:
            // with items of 4 and 6, entries 0 to 3 and then 4 to 9.
            const int capacity = std::clamp(number_of(element(item, 0)), 0, slots - next);
            // An item that names no class keeps craft 0 in its slots. The choice is made outside
            // the slot loop, so a random pick is drawn once per item.
            int craft = 0;
            if (ClassEntry* craft_class = class_of(element(item, 1))) {
                craft = craft_class->definition_index;
                // An abstract class stands for one of its concrete classes, the same for every slot.
                if (craft == 0 && !craft_class->subclasses.empty())
                    craft = craft_class->subclasses[game_rand() % craft_class->subclasses.size()]->definition_index;
            }
            for (int k = 0; k < capacity; ++k) {
                LaunchSlot& slot = object->launch_slots[next++];
                slot.state = 0;
                slot.class_id = clamp16(craft);
                slot.object = nullptr;
                slot.timer = 0;
            }
        }
    }

    // Turrets: only with one round per turret in the class; otherwise none for any object of the
    // definition from now on.
    object->turrets = nullptr;
    resolve_tag_points(def->turret_count, def->turret_points, TAG_TURRET, tree, object);
    if (def->turret_count > 0) {
        ClassValue* rounds = variable_value(cls, VAR_TURRETS);
        if (!rounds || list_length(rounds) != def->turret_count) {
            // Zero is not negative, so resolve_tag_points will not count these tags again. The
            // count belongs to the definition, so it also applies to objects created later.
            def->turret_count = 0;
        } else {
            if (verbose()) debug_printf("allocate turrets for %s\n", label);
            object->turrets = new_array<Turret>(static_cast<std::size_t>(def->turret_count), __LINE__);
            for (int i = 0; i < def->turret_count; ++i) {
                Turret& turret = object->turrets[i];
                const TagPointPair& point = def->turret_points[i];
                // The tag's second vector is a point, so the barrel's direction is its difference
                // from the position; it becomes the first column of the turret's frame.
                matrix_from_direction(turret.orientation, point.direction.Minus(point.position));
                turret.round_definition = clamp16(definition_of(element(rounds, i)));
                tracked += 2;
            }
        }
    }

    // Guns: likewise, one round per gun.
    object->gun_points = nullptr;
    resolve_tag_points(def->gun_count, def->gun_points, TAG_GUN, tree, object);
    ClassValue* gun_rounds = def->gun_count > 0 ? variable_value(cls, VAR_GUNS) : nullptr;
    // The places are added for a gun list of any length, before the length is compared with the
    // number of gun tags.
    if (gun_rounds) tracked += 2;
    if (gun_rounds && list_length(gun_rounds) == def->gun_count) {
        object->gun_points = new_array<GunPoint>(static_cast<std::size_t>(def->gun_count), __LINE__);
        for (int i = 0; i < def->gun_count; ++i)
            object->gun_points[i].definition_index = clamp16(definition_of(element(gun_rounds, i)));
    } else {
        // Also reached when the model has no gun tags or the class lists no guns. The zero stays
        // in the definition, as with the turrets.
        def->gun_count = 0;
    }

    // A class with missiles, bays, three turrets and guns reaches 6 + 2 + 2 + 6 + 2 = 18 entries;
    // with ten turrets it would reach 32 and is cut to 24.
    object->max_tracked = static_cast<std::int8_t>(std::min(tracked, MAX_TRACKED_CAP));
    object->tracked =
        object->max_tracked > 0 ? new_array<WorldObject*>(static_cast<std::size_t>(object->max_tracked), __LINE__) : nullptr;

    resolve_tag_points(def->pod_count, def->pod_points, TAG_POD, tree, object);
    // The object's pod counter is a single byte, so a larger tag count stops at 255.
    object->escape_pods = static_cast<std::uint8_t>(std::clamp<int>(def->pod_count, 0, 255));
}

void init_dynamic(DynamicObject* object, Region* region, int definition_index, DynamicObject* launcher,
                  bool keep_identity)
{
    object->person_flag_b = 0;
    object->climb_limit = -200.0f;
    object->stance_target = 0;
    contact_count = -1;
    object->scenery_source = nullptr;
    object->timed_nodes = nullptr;
    // Emptied here because the launcher's grudges are added further down; clearing the list after
    // that would lose them.
    object->relations = nullptr;
    object->route_index = 0;
    object->route_start_region = 0;
    object->shockwave = nullptr;

    object->class_entry = class_for_object_def(definition_index);
    // Must pass before the table is indexed, since the reference taken next would otherwise point
    // outside it.
    check_definition_index(definition_index);
    object->definition = &object_definitions.table[definition_index];
    ObjectDefinition* def = object->definition;

    // The head marks the object as a shot, so the flags can be corrected only after it returns. It
    // also sets the object up with its group, whose model the stores need later.
    init_moving_head(object, region, definition_index, launcher);
    object->home_region = region;
    object->flags &= ~OBJECT_SHOT;
    object->flags |= OBJECT_DYNAMIC;

    // The two low bits are replaced by the launcher's, not merged with old ones, and are zero
    // without a launcher. The higher bits keep their values.
    object->spawn_flags &= static_cast<std::uint8_t>(~3u);
    if (launcher) {
        object->spawn_flags |= launcher->spawn_flags & 3;
        object->spawn_value = launcher->spawn_value;
    }

    // With -1, set_object_position leaves the contact list alone until the object gets a slot.
    object->contact_slot = -1;
    object->nav_mode = NAV_FOLLOW;
    object->aim_pitch = 0.0f;
    object->turn_rate = 0.0f;
    object->reserved_float_c = 0.0f;

    if (verbose())
        debug_printf("Init dynamic:%s(%s)\n",
                     object->group && object->group->name ? object->group->name
                                                          : definition_model_name(definition_index),
                     object->class_entry->name_text());

    object->hud_timer_ms = 0;
    object->anomaly_link = nullptr;
    // With keep_identity the crew index, the fleet slot and, further down, the script ids survive
    // the reset, so the caller must have set them beforehand.
    if (!keep_identity) {
        object->crew_index = -1;
        object->fleet_slot = -1;
    }

    object->mission = MISSION_STRIKE;
    object->action = ACTION_PURSUE;
    object->jink_kind = 0;
    object->jink_ms = 0;
    object->capture_ms = 0;
    object->disabled_timer_ms = 0;
    object->target = nullptr;
    object->leader = nullptr;
    object->escorted = nullptr;
    object->goal = nullptr;
    object->orbit_body = nullptr;
    object->tractor_anchor = nullptr;
    object->attached_to = nullptr;
    object->landed_on = nullptr;
    object->attached = nullptr;
    object->towed = nullptr;
    object->towed_by = nullptr;
    object->tow_target = nullptr;
    // navigation_goal can return a stored step before it searches, so a leftover here would send
    // the new object to an old gate.
    object->route_step = nullptr;
    object->waypoint_step = 0;
    object->reserved_short_b = 0;
    object->cargo_pairs = 0;
    object->cargo_packed = nullptr;
    object->cargo_unpacked = nullptr;

    // With a remainder of 5000 the interval is 20000 ms for kind 14 and 9000 ms for the others.
    // The random part spreads the thinking of objects created together over different frames.
    object->ai_think_ms = def->kind == 14 ? 15000 + game_rand() % 15000 : 4000 + game_rand() % 6000;
    object->ai_think_left_ms = object->ai_think_ms;
    object->wreck_ms = 0;
    object->damage_texture_slot = -1;
    object->goal_distance = 0.0f;
    object->ground_clearance = 76.2f;
    object->ground_reference = 0.0f;

    object->waypoint_position = Vector3d();
    object->ground_normal = Vector3d();
    object->orbit_altitude = 0;
    for (std::int32_t& a : object->spin_angles) a = 0;
    object->orbit_angle_a = 0;
    object->orbit_angle_b = 0;
    object->pilot_name = nullptr;
    object->display_name = nullptr;
    object->extra_text_a = nullptr;
    object->extra_text_b = nullptr;
    object->craft_text = nullptr;
    object->script = nullptr;
    object->script_order = nullptr;
    object->script_reserved = nullptr;
    object->script_sections = nullptr;
    object->script_length = 0;
    object->launch_bay = -1;
    object->condition = 100;
    object->condition_low = 100;
    object->attack_count = 0;

    object->aim_point = Vector3d();
    // A unit vector, unlike the zeroed vectors around it, so it already gives a usable direction.
    object->post_direction = Vector3d(1.0, 0.0, 0.0);
    object->post_slot = -1;
    object->attack_offset = Vector3d();
    object->goal_position = Vector3d();
    object->waypoint_slot = -1;
    object->waypoint_region = nullptr;
    object->progress_ms = 0x7fffffff;

    if (!keep_identity) {
        object->script_id2 = 0;
        object->script_id = 0;
        object->launcher_script_id = 0;
    }
    if (launcher) {
        // This follows the identity block, so the launcher's script id replaces the stored one
        // even when the identity was kept.
        object->launcher_script_id = launcher->script_id;
        if (launcher->fleet_slot >= 0) object->progress_ms = 0x7fffffff;
        // A round or missile inherits its launcher's standing grudges.
        for (const RelationNode* n = launcher->relations; n; n = n->next)
            if (n->grudge) relation_memory_add(object, n->object, true);
    }

    object->cloak_state = 0;
    object->burn_level = 0;

    // An object without a group passes a null tree. Points still to be collected are then left
    // zeroed in the definition.
    init_dynamic_stores(object, object->group ? object->group->model : nullptr);

    // Shield and armor start full, with the maximum and the current value taken from the same
    // definition field.
    object->shield_max = object->shield = def->shield_max;
    object->armor_max = object->armor = def->armor_max;
    object->gun_ready_ms = def->gun_reload_ms;
    object->jump_ms = 0;
    object->on_ground = 0;

    object->pz_count = object->pz_index = 0;
    object->pr_count = object->pr_index = 0;
    object->pp_count = object->pp_index = 0;
    object->pa_count = object->pa_index = 0;
    object->pz = nullptr;
    object->pp = nullptr;
    object->pa = nullptr;
    object->pr = nullptr;
    object->mission_wait_ms = 0;
    object->disabled_flags = 0;
    object->invulnerable = 0;
    object->hostility_override = 0;
    object->avoid_timer_ms = 0;
    object->tactical_timer_ms = 0;
    object->cloak_ready_ms = 0;
    object->cloak_timer_ms = 0;
    object->takeoff_ms = 0;
    object->listing_ms = 0;
    object->sinking_ms = 0;
    object->designation_ms = 0;
    object->stranded_ms = 0;
    object->tactical_ms = 0;
    object->age_ms = 0;

    object->oxygen_ms = max_oxygen_ms(object);
    object->skill_counter = 0;
    object->transport_timer_ms = 0;
    object->care_timer_ms = 0;
    object->self_care_stage = 0;

    object->slaved = def->kind == 15 || def->kind == 26 ? 1 : 0;
    object->halted = 0;
    object->weapons_off = 0;
    object->launches_off = 0;
    object->cloak_held = 0;
    for (std::uint8_t& r : object->ratings) r = 100;
    object->ai_flags = 0;
    // navigation_goal takes any value from 0 up as a region to travel to, so "no destination" has
    // to be negative.
    object->destination_region = -1;
    object->dock_delay_ms = 0;
    object->dock_target = nullptr;
    object->mission_parameter_word = 0;

    // 0x20 is the bit the cloak code sets when its effect has started; cleared, it keeps
    // cloak_disengage from running a decloak effect for a cloak that never showed one. Bits not
    // listed here stay as they are.
    object->state_flags &= static_cast<std::uint8_t>(~(0x20u | 0x40u | 0x80u | 0x08u | 0x04u));
    object->reach_id = -1;
    object->effect_flags &= static_cast<std::uint8_t>(~(0x04u | 0x08u | 0x10u | 0x20u));
    object->effect_flags |= 0x40;

    object->mark = nullptr;
    object->stance_target = -1;
    object->caption_text = nullptr;
    object->reserved_person_bytes[0] = object->reserved_person_bytes[1] = 0;
    object->die_active = 0;
    object->person_grade = 0;
    object->person_mode = 0;
    object->hud_flag = 0;
    // grenade_bounce flips this between 0 and 1, so the first ground contact sets it to 1.
    object->bounce_state = 0;
    object->vision_mode = 1;
    object->stance = 255;
    object->spin_time_ms = 0;
    object->footstep_ms = 0;
    object->combat_ms = 0;
    object->pain_timer_ms = 0;
    object->gesture = 0;
    object->gesture_ms = 0;
    object->queued_grenade = -1;
    object->person_flag_b = 0;
    object->person_timer_ms = 60000;
    object->surface_state = 0;
    object->fatigue = 0;
    object->fatigue_rest = 0;
    object->injury = 0;
    object->armor_damage = 0;
    object->tdu_object = nullptr;
    object->tdu_display_ms = 0;
    object->person_flag = 0;
    object->grenade_state = 0;

    object->effect_flags &= static_cast<std::uint8_t>(~0x03u);
    // The trail owner is found by definition kind, so this must follow the definition's
    // assignment. The two low effect bits are cleared just before the call, so a value set during
    // it is not wiped.
    attach_trail_effects(object);

    object->fp_character = nullptr;
    object->view_flag = 0;
    object->weapon_item = -1;
    object->crew_block_kind = 0;
    object->crew_block = nullptr;
    object->asset = nullptr;

    // Wheels start without nodes; collect_tire_tags is what finds them among the model's children.
    for (WheelRecord& w : object->wheels) {
        w.node = nullptr;
        w.present = 0;
    }
    // While this is 0, the first weapon_mount_exists query of an object with a model fills the
    // mounts; the loop below leaves them marked absent until then.
    object->mounts_built = 0;
    object->mount_group = 0;
    object->mount_index = 0;
    for (WeaponMount& m : object->mounts) {
        m.exists = 0;
        m.busy = 0;
        m.barrel_node = nullptr;
        m.node = nullptr;
    }
    for (std::uint8_t& b : object->mount_scratch) b = 0;
}
