// Script triggers and the signals that run them, the sensor triggers, placement at region load and the
// order list of a script.
#include "world/script_signals.h"

#include "commands/object_queries.h"
#include "core/angles.h"
#include "core/debug_log.h"
#include "core/game_random.h"
#include "core/start_switches.h"
#include "crew/object_info.h"
#include "data/alliance.h"
#include "data/class_database.h"
#include "data/connect.h"
#include "data/item_defs.h"
#include "data/object_definitions.h"
#include "dynamics/cargo.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/orders.h"
#include "dynamics/surface_placement.h"
#include "flight/orders.h"
#include "world/mission_files.h"
#include "world/placement.h"
#include "world/region_lists.h"
#include "world/script_actions.h"
#include "world/script_code.h"
#include "world/script_interpreter.h"
#include "world/waypoints.h"
#include "world/world_random.h"

#include <climits>
#include <cmath>

namespace {

// Every dynamic object of the active regions. The next object is taken before `f` runs, so a trigger
// that moves the object to another region does not end the walk.
template <typename F> void for_each_object(F f)
{
    // The region's own link is read after its objects were visited, so regions run in list order
    // and an empty list ends the walk at once.
    for (Region* r = active_regions; r; r = r->next_active) {
        ListAhead ahead(r);
        for (DynamicObject* o = r->objects; o;) {
            // The prefetch is a hint to the processor: it fetches the script pointer of an object
            // further on and changes no result.
            if (const DynamicObject* a = ahead.step()) __builtin_prefetch(&a->script);
            DynamicObject* next = next_dynamic(o);
            f(o);
            o = next;
        }
    }
}

// The other objects of the object's region, each once.
template <typename F> void for_each_neighbour(DynamicObject* object, F f)
{
    // An object outside a region has no neighbours. Callers that clear links or run triggers
    // through this walk must therefore come here while the object still belongs to its region.
    if (!object->region) return;
    for (DynamicObject* o = object->region->objects; o;) {
        DynamicObject* next = next_dynamic(o);
        if (o != object) f(o);
        o = next;
    }
}

// Calls `f` with each trigger of that code whose parameters lie within the script, until `f` answers
// true.
template <typename F> void for_each_trigger(const DynamicObject* object, int code, F f)
{
    // The step to the next trigger reads the length stored at `t` after `f` has run, so `f` may
    // change the code byte of a trigger but not its length. The next-record test is there for its
    // null answer, which drops a record cut short by the end of the script.
    for (const std::uint8_t* t = script_first_trigger(object); t; t = script_next_trigger(object, t))
        if (*t == code && script_next_record(object, t) && f(t)) return;
}

// Runs the owner's triggers of a code that fit: every one, or only the first. `running` is the running
// object (the owner when null).
template <typename Fits>
void run_triggers(DynamicObject* owner, int code, bool all, Fits fits, DynamicObject* running = nullptr)
{
    // A null owner or one without a script is let through quietly, so the signals can pass on what
    // they are given without testing it first.
    if (!owner || !owner->script) return;
    for_each_trigger(owner, code, [&](const std::uint8_t* t) {
        if (!fits(t)) return false;
        // The owner is passed along even when another object runs the trigger, because the
        // statements lie in the owner's script and not in that of the running object.
        run_script_as(running ? running : owner, owner, t);
        return !all;
    });
}

// Names for the `all` argument of `run_triggers`, so that a call shows whether the search goes on
// after the first run.
constexpr bool every_trigger = true;
constexpr bool first_trigger = false;

// For start and begin triggers, whose code alone decides.
bool fits_any(const std::uint8_t*)
{
    return true;
}

// The trigger's selector at `offset` names the candidate for the watcher.
bool selects(const DynamicObject* watcher, const WorldObject* candidate, const std::uint8_t* t, int offset)
{
    // Offsets count from the code byte: the code is at 0 and the block length at 1 and 2, so the
    // first parameter is at 3.
    return script_selector_matches(watcher, candidate, script_i16(t, offset));
}

// Destroyed and captured: the victim's selector at 3 and the other party's at 5 (4097 takes anyone, or
// no one).
bool names_both(const DynamicObject* watcher, const DynamicObject* victim, const WorldObject* other,
                const std::uint8_t* t)
{
    // 4097 is tested apart because the selector match refuses a null or non-dynamic party. Without
    // it, a victim lost to nobody, or to a static object, could not fire a trigger that accepts
    // anyone.
    const int second = script_i16(t, 5);
    return selects(watcher, victim, t, 3) && (second == SCRIPT_ID_ANY || script_selector_matches(watcher, other, second));
}

void signal_loss(DynamicObject* victim, WorldObject* other, int code, std::uint32_t flag)
{
    if (!victim) return;
    // The flag goes up before the triggers run, so a statement that tests it already sees the
    // loss.
    script_id_flags_set(flag, object_id(victim));
    // The victim's own triggers come first, then those of the others; the walk below skips the
    // victim so that they do not run twice.
    run_triggers(victim, code, every_trigger, [&](const std::uint8_t* t) { return names_both(victim, victim, other, t); });
    for_each_object([&](DynamicObject* w) {
        if (w == victim) return;
        // The goal is dropped before this object's triggers run, so a new goal given by one of
        // them stays. It is dropped for objects without a script too.
        if (w->goal == victim) w->goal = nullptr;
        run_triggers(w, code, every_trigger, [&](const std::uint8_t* t) { return names_both(w, victim, other, t); });
    });
}

// The record of a code that the order list holds first, found by stepping from the script's start.
std::uint8_t* first_record(DynamicObject* object, int code)
{
    // Stepping goes by whole records, so a parameter byte that happens to equal the code is not
    // taken for a record. The offset is added to the object's own pointer to get a writable
    // address from the const one.
    for (const std::uint8_t* p = object->script; p; p = script_next_record(object, p))
        if (*p == code) return object->script + (p - object->script);
    return nullptr;
}

// The integer part of a value, held to the int range.
int integer_part(double value)
{
    // Converting a double outside the int range is undefined in C++, so the limits are tested
    // first. NaN fails the comparison and gives 0; 2.9 gives 2, -2.9 gives -2 and 3e9 gives
    // 2147483647.
    if (!(value > static_cast<double>(INT_MIN))) return std::isnan(value) ? 0 : INT_MIN;
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(value);
}

// An object's axes are the columns of its rotation.
Vector3d first_axis(const WorldObject* object)
{
    return matrix_column(object->orientation.rotation, 0);
}

bool in_kinds(const DynamicObject* object, std::initializer_list<int> kinds)
{
    // An object without a definition belongs to no kind.
    if (!object->definition) return false;
    for (int k : kinds)
        if (object->definition->kind == k) return true;
    return false;
}

// Beside object N, at its distance in thousands, facing F (or away from N).
void place_beside(DynamicObject* o, const std::uint8_t* p)
{
    const WorldObject* near = script_find_object(o, script_i16(p, 6));
    const WorldObject* face = script_find_object(o, script_i16(p, 12));
    Vector3d position, point;
    if (near) {
        // Both radii and 500 units of clearance are added, so the distance counts from hull to
        // hull. With radii 200 and 50, distance 3 and a draw of 1234 the sum is 234 + 200 + 50 +
        // 500 + 3000 = 3984.
        const double sum = static_cast<double>(game_rand() % 500) + near->radius + o->radius + 500.0 +
                           static_cast<double>(script_i32(p, 8)) * 1000.0;
        const int d = integer_part(sum);
        // Both draws are made; a distance whose half is not positive gives 0 (no division by zero).
        const int half = d / 2;
        const int draw_a = game_rand();
        const int draw_b = game_rand();
        const int a = half > 0 ? draw_a % half : 0;
        const int b = half > 0 ? draw_b % half : 0;
        // The offset is laid out in N's own axes and then turned with N: the full distance runs
        // along the first axis, the sideways parts stay below half of it. For 3984 they stay below
        // 1992.
        const Vector3d offset = near->orientation.RotateVector(Vector3d(d, a, b));
        position = near->position.Plus(offset);
        // The same offset once more leads further out on the line from N, so the object looks away
        // from N unless F replaces the point below.
        point = position.Plus(offset);
    }
    if (face) {
        point = face->position;
        o->action = ACTION_PURSUE;
    } else {
        o->action = ACTION_WAYFOLLOW;
    }
    o->nav_mode = NAV_FOLLOW;
    object_place_facing(o, position, point);
    object_set_target(o, nullptr);
    o->goal = nullptr;
    // This bit makes `script_start_scenario_objects` take the first order later, once the start
    // triggers have run.
    o->state_flags |= STATE_FOLLOWS_ORDERS;
}

// In a standard orbit of body B.
void place_in_orbit(DynamicObject* o, const std::uint8_t* p)
{
    WorldObject* body = script_find_object(o, script_i16(p, 6));
    // Without the body, the object keeps its position, orbit fields and orders as they were.
    if (!body) return;
    // The record gives the height above the surface, the orbit field counts from the centre: a
    // height of 2000 over a radius of 6000 becomes 8000.
    const int altitude = integer_part(static_cast<double>(script_i32(p, 8)) + body->radius);
    const Vector3d position = body->position.Plus(Vector3d(0.0, altitude, 0.0));
    // The point lies sideways of the line to the body, so the object starts out facing across that
    // line and not at the body.
    const Vector3d point = position.Plus(Vector3d(1024.0, 0.0, 0.0));
    o->orbit_angle_a = script_i16(p, 16);
    o->orbit_angle_b = script_i16(p, 18);
    o->speed = static_cast<float>(script_i32(p, 12));
    o->orbit_body = body;
    o->orbit_altitude = altitude;
    o->nav_mode = NAV_FIXED_ORBIT;
    o->mission = MISSION_STANDARD_ORBIT;
    o->action = ACTION_ORBIT;
    o->waypoint_position = position;
    object_place_facing(o, position, point);
}

// Somewhere near the region's contents.
void place_at_random(Region* region, DynamicObject* o)
{
    Vector3d v;
    random_vector_scaled(&v, 65536.0f, 3145727.0f, 65536);
    Vector3d centre;
    if (region) region_random_content_position(region, &centre);
    o->nav_mode = NAV_FOLLOW;
    object_place_facing(o, centre.Plus(v), v);
    object_set_target(o, nullptr);
    o->goal = nullptr;
    o->state_flags |= STATE_FOLLOWS_ORDERS;
}

// In slot n of the escort formation of leader E (a twelfth of a turn per slot).
void place_in_formation(DynamicObject* o, const std::uint8_t* p)
{
    WorldObject* leader = script_find_object(o, script_i16(p, 6));
    if (!leader) return;
    // The record's distance is a gap between hulls, so both radii are added to get the distance
    // between centres.
    float sum = static_cast<float>(script_i32(p, 8)) + o->radius;
    sum += leader->radius;
    const int d = integer_part(sum);
    o->leader = leader;
    // The product is unsigned so that it wraps round the full turn instead of overflowing. Slot 3
    // gives 0x3FFF0000, just short of a quarter turn; a negative slot wraps and counts the other
    // way round.
    const std::uint32_t angle = static_cast<std::uint32_t>(static_cast<int>(script_i8(p, 12))) * 0x15550000u;
    std::int32_t c = 0, s = 0;
    sin_cos_binary_angle(c, s, angle);
    // Normalizing removes whatever scale the integer sine and cosine have; only the direction is
    // kept, and the distance is applied next.
    const Vector3d direction = Vector3d(c, s, 0.0).Normalized();
    // The slot is stored in the leader's axes, not in world space, and has no part along the third
    // axis. The world position is derived from it by turning it with the leader.
    o->aim_point = Vector3d(direction.x * d, direction.y * d, direction.z * d);
    const Vector3d position = leader->position.Plus(leader->orientation.RotateVector(o->aim_point));
    const Vector3d axis = first_axis(leader);
    // The point lies 1000 units from the object itself along the leader's first axis, so the
    // escort faces parallel to its leader and not towards it.
    object_place_facing(o, position, position.Plus(Vector3d(axis.x * 1000.0, axis.y * 1000.0, axis.z * 1000.0)));
    o->goal = nullptr;
    o->leader = o->escorted = o->target = leader;
    // Without a definition the maximum speed stays as it was.
    if (o->definition) o->max_speed = static_cast<float>(o->definition->top_speed);
    o->mission = MISSION_ESCORT;
    o->action = ACTION_ESCORT;
    o->nav_mode = NAV_FOLLOW;
}

// The sensor filter of a code-31 trigger: masks, counts and the int16 values from offset 21.
struct SensorFilter {
    // One bit per race or caste number. A mask of 0 asks nothing about its property, but with both
    // at 0 a contact can fit by selector or cargo alone.
    std::uint32_t race_mask = 0;
    std::uint32_t caste_mask = 0;
    // The lists stand one after another in `values` in this order, so each list starts at the sum
    // of the counts before it.
    int selectors = 0, further = 0, classes = 0, commodities = 0;
    // Points into the object's script and owns nothing, so a filter is good only while that script
    // stays in place.
    const std::uint8_t* values = nullptr;

    // The index runs over all the lists together, two bytes per value: value 2 is at bytes 25 and
    // 26 of the trigger. There is no range check here, so use it after `read_filter` has answered
    // true.
    int value(int i) const { return script_i16(values, 2 * i); }
};

// False when the counts are negative or do not add up within the record's values: such a filter never
// fits.
bool read_filter(const std::uint8_t* t, SensorFilter& f)
{
    const int n = script_i16(t, 11);
    f.race_mask = static_cast<std::uint32_t>(script_i32(t, 3));
    f.caste_mask = static_cast<std::uint32_t>(script_i32(t, 7));
    f.selectors = script_i16(t, 13);
    f.further = script_i16(t, 15);
    f.classes = script_i16(t, 17);
    f.commodities = script_i16(t, 19);
    f.values = t + 21;
    // Negative counts are refused before the sum, where one could hide another that is too large.
    // Counts of 2, 0, 1 and 3 need a total of at least 6.
    if (f.selectors < 0 || f.further < 0 || f.classes < 0 || f.commodities < 0) return false;
    return f.selectors + f.further + f.classes + f.commodities <= n;
}

bool mask_has(std::uint32_t mask, int bit)
{
    // The range is tested before the shift, since shifting a 32-bit word by a negative amount or
    // by 32 and more is undefined. Race 5 needs bit 0x20.
    return bit >= 0 && bit < 32 && (mask >> bit & 1u) != 0;
}

bool filter_selects(const DynamicObject* s, const DynamicObject* contact, const SensorFilter& f)
{
    for (int i = 0; i < f.selectors; ++i)
        if (script_selector_matches(s, contact, f.value(i))) return true;
    return false;
}

bool filter_fits(const DynamicObject* s, const DynamicObject* contact, const SensorFilter& f)
{
    // A selector that matches is enough by itself, and so is a listed commodity on board; neither
    // is held against the masks or the classes.
    if (filter_selects(s, contact, f)) return true;
    if (contact->cargo_pairs != 0) {
        // With 2 selectors, 1 further value and 3 classes, the commodities start at index 6.
        const int first = f.selectors + f.further + f.classes;
        for (int i = 0; i < f.commodities; ++i) {
            // The number comes from the script, so it is held to the item table before the cargo
            // is asked for it.
            const int commodity = f.value(first + i);
            if (commodity >= 0 && commodity < item_definition_count && cargo_count(contact, commodity) != 0)
                return true;
        }
    }
    // From here on every mask that is set must accept the contact. Without a mask the class list
    // alone does not let a contact in.
    if (f.race_mask == 0 && f.caste_mask == 0) return false;
    if (f.race_mask != 0 && !mask_has(f.race_mask, contact->race)) return false;
    if (f.caste_mask != 0 && !mask_has(f.caste_mask, contact->caste)) return false;
    // When neither list has entries the masks decide alone. Otherwise the contact's class must
    // also be in the class list, and a contact without a class entry fails.
    if (f.further == 0 && f.classes == 0) return true;
    if (!contact->class_entry) return false;
    for (int i = 0; i < f.classes; ++i)
        if (contact->class_entry->class_id == f.value(f.selectors + f.further + i)) return true;
    return false;
}

// The dynamic sensor contact in slot i, or null.
DynamicObject* contact_at(const DynamicObject* s, int i)
{
    // The null test lets callers loop up to `max_tracked` without asking whether the object has a
    // contact table.
    return s->tracked ? as_dynamic(s->tracked[i]) : nullptr;
}

// Disarms the trigger and runs it with the contact as the other object.
void fire_sensor(DynamicObject* s, const std::uint8_t* t, DynamicObject* contact, std::uint8_t fired_code)
{
    // The offset, and not the pointer, is published, because `script_rst_detect` takes an offset
    // to arm the same trigger again.
    const int offset = static_cast<int>(t - s->script);
    // The code byte in the script itself is changed, 29 to 30 or 31 to 32, and before the run: a
    // sensor search made while the statements run then no longer finds this trigger armed.
    s->script[offset] = fired_code;
    script_trigger_object = s;
    script_trigger_offset = offset;
    script_other_object = contact;
    run_script(s, t);
    // Cleared after the run, because outside a sensor trigger script id 4121 must not go on naming
    // an old contact.
    script_trigger_object = nullptr;
    script_trigger_offset = 0;
    script_other_object = nullptr;
}

void log_search(const DynamicObject* s, const SensorFilter& f)
{
    // The star marks contacts accepted by a selector; one that fits by cargo, race or class is
    // listed without it.
    debug_printf("%s searching in:\n", object_name(s));
    for (int i = 0; i < s->max_tracked; ++i) {
        const DynamicObject* contact = contact_at(s, i);
        if (contact)
            debug_printf("%s(%d)%c\n", object_name(contact), object_id(contact),
                         filter_selects(s, contact, f) ? '*' : ' ');
    }
    debug_printf("for:\n");
    for (int i = 0; i < f.selectors; ++i) debug_printf("%d ", f.value(i));
    debug_printf("\n");
}

bool search_filter(DynamicObject* s, const std::uint8_t* t)
{
    SensorFilter f;
    if (!read_filter(t, f)) return false;
    // The listing walks all contacts and matches them a second time, so it is made only with an
    // open log at a level above 3.
    if (debug_log_is_open() && debug_level > 3) log_search(s, f);
    // Contacts are tried in slot order and the first that fits ends the search, so a trigger fires
    // for one contact even when several fit. The true result tells `script_sensor_search` to stop
    // as well.
    for (int i = 0; i < s->max_tracked; ++i) {
        DynamicObject* contact = contact_at(s, i);
        if (!contact || !filter_fits(s, contact, f)) continue;
        debug_printf("%s detected %s\n", object_name(s), object_name(contact));
        fire_sensor(s, t, contact, TRIGGER_SENSOR_FILTER_FIRED);
        return true;
    }
    return false;
}

bool search_selector(DynamicObject* s, const std::uint8_t* t)
{
    const int selector = script_i16(t, 3);
    for (int i = 0; i < s->max_tracked; ++i) {
        DynamicObject* contact = contact_at(s, i);
        if (!contact || !script_selector_matches(s, contact, selector)) continue;
        debug_printf("%s detected %s as id:%d)\n", object_name(s), object_name(contact), selector);
        fire_sensor(s, t, contact, TRIGGER_SENSOR_FIRED);
        return true;
    }
    return false;
}

} // namespace

const std::uint8_t* script_first_trigger(const DynamicObject* object)
{
    // The search starts from a section header, which `script_next_trigger` steps into or over like
    // the later ones.
    return object ? script_next_trigger(object, object->script_sections) : nullptr;
}

const std::uint8_t* script_next_trigger(const DynamicObject* object, const std::uint8_t* record)
{
    // A record outside the object's script ends the scan before a byte of it is read.
    if (!script_holds(object, record)) return nullptr;
    const auto bytes = script_bytes(object);
    const std::uint8_t* end = bytes.data() + bytes.size(); // the end byte
    const std::uint8_t* p = record;
    // `first` marks the record passed in: if it is a trigger it is stepped over, while the next
    // trigger met is the answer. Section headers and section ends are handled alike in both cases.
    for (bool first = true;; first = false) {
        const int code = *p;
        if (code == SCRIPT_END) return nullptr;
        std::ptrdiff_t step = 0;
        if (code == SCRIPT_SECTION) {
            // The header takes 5 bytes: the code, the chain id and the section length. One cut
            // short ends the scan.
            if (end - p < 5) return nullptr;
            const int id = script_i16(p, 1);
            // A section that applies is entered by stepping over its header alone; another is
            // passed by its length less 1, so a length of 40 moves 39 bytes. Without a current
            // chain record only sections with id 0 apply.
            step = id == 0 || (acm_current && acm_current->id == id) ? 5 : script_i16(p, 3) - 1;
        } else if (code == SCRIPT_SECTION_END) {
            step = 1;
        } else {
            if (!first) return p;
            if (end - p < 3) return nullptr;
            // The length counts the bytes after the code, its own two included, so a length of 20
            // puts the next trigger 21 bytes on.
            step = script_i16(p, 1) + 1;
        }
        // A step must go forward and stay in the script; anything else would scan for ever or leave it.
        if (step <= 0 || step > end - p) {
            if (debug_log_is_open())
                debug_printf("Script for %s: trigger scan stops at %d\n", object_name(object),
                             static_cast<int>(p - bytes.data()));
            return nullptr;
        }
        p += step;
        // After a section end only another section header continues the scan; any other byte there
        // means that the sections are over.
        if (code == SCRIPT_SECTION_END && *p != SCRIPT_SECTION) return nullptr;
    }
}

void script_signal_start(DynamicObject* object)
{
    // Does not mark the object as started. Callers set STATE_STARTED themselves so that the start
    // triggers are not run again.
    run_triggers(object, TRIGGER_START, every_trigger, fits_any);
}

void script_signal_begin(DynamicObject* object)
{
    run_triggers(object, TRIGGER_BEGIN, first_trigger, fits_any);
}

void script_signal_user_event(int number)
{
    for_each_object([number](DynamicObject* w) {
        run_triggers(w, TRIGGER_USER, every_trigger, [number](const std::uint8_t* t) { return script_i16(t, 3) == number; });
    });
}

void script_signal_watchers(DynamicObject* object)
{
    if (!object) return;
    // Set before the watchers run. `script_object_activated` tests this flag and leaves an
    // announced object alone.
    script_id_flags_set(SCRIPT_FLAG_ANNOUNCED, object_id(object));
    for_each_object([object](DynamicObject* w) {
        run_triggers(w, TRIGGER_ANNOUNCED, first_trigger,
                     [&](const std::uint8_t* t) { return selects(w, object, t, 3); }, object);
    });
}

void script_signal_attacked(DynamicObject* object)
{
    if (!object) return;
    // The walk covers all active regions and includes the attacked object, whose own triggers may
    // name it. The trigger runs for its owner, not for the object attacked.
    for_each_object([object](DynamicObject* w) {
        run_triggers(w, TRIGGER_ATTACKED, first_trigger, [&](const std::uint8_t* t) { return selects(w, object, t, 3); });
    });
}

void script_signal_damage_level(DynamicObject* object, int old_level, int new_level)
{
    if (!object || !object->region) return;
    ListAhead ahead(object->region);
    // At most one trigger runs and the walk ends with it, so the next object need not be saved
    // beforehand.
    for (DynamicObject* w = object->region->objects; w; w = next_dynamic(w)) {
        if (const DynamicObject* a = ahead.step()) __builtin_prefetch(&a->script);
        if (!w->script) continue;
        const std::uint8_t* found = nullptr;
        for_each_trigger(w, TRIGGER_DAMAGE_LEVEL, [&](const std::uint8_t* t) {
            const int level = script_i8(t, 5);
            // The range includes the new level and excludes the old one: a fall from 80 to 50 fits
            // levels 50 to 79, and a later fall from 50 to 30 fits 30 to 49. Successive falls so
            // do not share a level.
            if (!selects(w, object, t, 3) || level < new_level || level >= old_level) return false;
            found = t;
            return true;
        });
        if (found) {
            run_script(w, found);
            return;
        }
    }
}

void script_signal_reach(DynamicObject* object, int id, int key)
{
    if (!object || id < 0 || id == object->reach_id) return;
    // Stored before the triggers run, so a statement that leads to the same signal again is
    // stopped above. Only the last id is kept: reaching 4, 5 and 4 signals three times.
    object->reach_id = id;
    debug_printf("signalling reach id: %d for %s\n", id, object_name(object));
    run_triggers(object, TRIGGER_REACH, every_trigger,
                 [&](const std::uint8_t* t) { return script_i8(t, 3) == key && script_i16(t, 4) == id; });
}

void script_signal_transit(DynamicObject* object, int region)
{
    // A negative number means no region here and must not be compared with the parameters of the
    // triggers.
    if (region < 0) return;
    run_triggers(object, TRIGGER_TRANSIT, first_trigger, [region](const std::uint8_t* t) { return script_i16(t, 3) == region; });
}

void script_signal_destroyed(DynamicObject* victim, WorldObject* killer)
{
    signal_loss(victim, killer, TRIGGER_DESTROYED, SCRIPT_FLAG_DESTROYED);
}

void script_signal_captured(DynamicObject* victim, WorldObject* captor)
{
    signal_loss(victim, captor, TRIGGER_CAPTURED, SCRIPT_FLAG_CAPTURED);
}

void script_signal_removed(DynamicObject* object)
{
    if (!object) return;
    // With the flag cleared, an object that becomes active again is announced anew. STATE_STARTED
    // stays, so its start triggers are not repeated.
    script_id_flags_clear(SCRIPT_FLAG_ANNOUNCED, object_id(object));
    run_triggers(object, TRIGGER_REMOVED, first_trigger, [&](const std::uint8_t* t) { return selects(object, object, t, 3); });
    // Only objects of the same region hear of a removal or lose it as their goal, whereas a
    // destruction reaches all active regions.
    for_each_neighbour(object, [object](DynamicObject* w) {
        if (w->goal == object) w->goal = nullptr;
        run_triggers(w, TRIGGER_REMOVED, first_trigger, [&](const std::uint8_t* t) { return selects(w, object, t, 3); });
    });
}

void script_signal_hit(DynamicObject* object)
{
    if (!object) return;
    script_id_flags_set(SCRIPT_FLAG_HIT, object_id(object));
    run_triggers(object, TRIGGER_HIT, first_trigger, [&](const std::uint8_t* t) { return selects(object, object, t, 3); });
    for_each_neighbour(object, [object](DynamicObject* w) {
        run_triggers(w, TRIGGER_HIT, first_trigger, [&](const std::uint8_t* t) { return selects(w, object, t, 3); });
    });
}

void script_signal_docked(DynamicObject* object, int station)
{
    if (!object) return;
    script_id_flags_set(SCRIPT_FLAG_DOCKED, object_id(object));
    // The flag is already set at this point, so docking without a known station still counts for
    // conditions but runs no trigger.
    if (station < 0) return;
    run_triggers(object, TRIGGER_DOCKED, every_trigger, [station](const std::uint8_t* t) { return script_i16(t, 3) == station; });
}

void script_signal_landed(DynamicObject* object, int key)
{
    if (!object) return;
    script_id_flags_set(SCRIPT_FLAG_LANDED, object_id(object));
    run_triggers(object, TRIGGER_LANDED, every_trigger, [key](const std::uint8_t* t) {
        const int k = script_i16(t, 3);
        return k == key || k == -1;
    });
}

void script_signal_region()
{
    for_each_object([](DynamicObject* w) {
        // The region comes from each trigger, so an object may watch a region other than its own,
        // and two triggers of one script may watch different ones.
        run_triggers(w, TRIGGER_REGION_CLEAR, every_trigger,
                     [w](const std::uint8_t* t) { return script_region_condition(region_at(script_i16(t, 3)), w) != 0; });
    });
}

int script_region_condition(const Region* region, const DynamicObject* watcher)
{
    if (!region) return 0;
    for (const DynamicObject* o = region->objects; o; o = next_dynamic(o)) {
        const ObjectDefinition* d = o->definition;
        if (d && (d->flags & 0x4000u) && d->kind != 10) continue;
        // Hostility is asked both ways, since one side may be hostile while the other is not. A
        // region without objects passes the loop and counts as clear.
        if (object_is_hostile(o, watcher, false) || object_is_hostile(watcher, o, false)) return 0;
    }
    return 1;
}

void script_sensor_search(DynamicObject* object)
{
    if (!object || !object->script) return;
    // Both sensor kinds are tried in one walk so that their order in the script decides which
    // fires. Fired triggers carry other codes and are passed over until `script_rst_detect` arms
    // them.
    for (const std::uint8_t* t = script_first_trigger(object); t; t = script_next_trigger(object, t)) {
        if ((*t != TRIGGER_SENSOR_FILTER && *t != TRIGGER_SENSOR) || !script_next_record(object, t)) continue;
        if (*t == TRIGGER_SENSOR_FILTER ? search_filter(object, t) : search_selector(object, t)) return;
    }
}

int script_rst_detect(DynamicObject* object, int offset)
{
    // The offset comes from an event, which a saved game may carry: outside the script it does nothing.
    if (!object || !object->script || object->script_length < 0 || offset < 0 || offset > object->script_length)
        return 0;
    std::uint8_t& code = object->script[offset];
    const int old = code;
    // Only the two fired codes are turned back; any other byte at the offset stays as it is. The
    // byte from before the change is returned, so 30 or 32 tells that a trigger was armed again.
    if (code == TRIGGER_SENSOR_FILTER_FIRED)
        code = TRIGGER_SENSOR_FILTER;
    else if (code == TRIGGER_SENSOR_FIRED)
        code = TRIGGER_SENSOR;
    return old;
}

bool script_id_flag_test(DynamicObject* object)
{
    return object && object_has_script_id(object) && script_id_flags_get(SCRIPT_FLAG_ANNOUNCED, object_id(object));
}

void script_start_object(Region* region, DynamicObject* object)
{
    if (!object) return;
    // Set before the placement is carried out, because the objects named by the record are sought
    // in this region first.
    object->region = region;
    object->flags &= ~OBJECT_SCRIPT_VISIBLE;
    // The sections are found before the placement is looked for, so a script without a usable
    // placement record still has its triggers.
    object->script_sections = first_record(object, SCRIPT_SECTION);
    std::uint8_t* placement = first_record(object, SCRIPT_PLACEMENT);
    if (!placement || !script_next_record(object, placement)) return;
    // The placement record stands in as the current order, so the first `waypoint_navigate` moves
    // on to the record after it.
    object->script_order = placement;
    object->wreck_ms = script_i32(placement, 1);
    object->state_flags &= static_cast<std::uint8_t>(~STATE_FOLLOWS_ORDERS);
    switch (script_u8(placement, 5)) {
    case 8:
        place_beside(object, placement);
        break;
    case 9: {
        if (Region* r = region_at(script_i16(placement, 6)))
            place_in_planet_zone(object, r, mission_text(script_i16(placement, 8)), script_f32(placement, 10),
                                 script_f32(placement, 14), script_i32(placement, 18), script_i16(placement, 22));
        // This kind takes its first order at once, while the kinds beside an object and at random
        // set STATE_FOLLOWS_ORDERS and wait for the scenario start.
        waypoint_navigate(object);
        if (in_kinds(object, {3, 11, 14, 17, 18, 25, 27, 28, 32})) order_sad(object, -1, -1);
        break;
    }
    case 10:
        place_in_orbit(object, placement);
        break;
    case 11:
        place_at_random(region, object);
        break;
    case 12:
        place_in_formation(object, placement);
        break;
    default:
        return; // no known kind: placed nowhere, its visibility untouched
    }
    // A time of 0 means a whole object, which gets the visible bit that
    // `script_start_scenario_objects` looks for. Any other value makes a wreck, which does not get
    // the bit here.
    if (object->wreck_ms == 0)
        object->flags |= OBJECT_SCRIPT_VISIBLE;
    else
        object->life_state = LIFE_WRECK;
}

void waypoint_navigate(DynamicObject* o)
{
    if (!o || !o->script_order) return;
    const std::uint8_t* next = script_next_record(o, o->script_order);
    // Cleared before the tests, so at the end of the list the object has no current order and
    // later calls return at once.
    o->script_order = nullptr;
    if (!next || *next == SCRIPT_END_ORDERS) return;
    o->script_order = o->script + (next - o->script);
    o->waypoint_step = 0;
    // The cut-off record is already the current order, so the next call finds nothing after it and
    // ends the list.
    if (!script_next_record(o, next)) return; // cut short by the end of the script
    // An order naming an object that is not found is passed without effect, but it stays the
    // current one, so the next call goes on with the order after it.
    switch (*next) {
    case SCRIPT_ORBIT:
        if (WorldObject* body = script_find_object(o, script_i16(next, 1))) {
            const int altitude = integer_part(static_cast<double>(script_i32(next, 3)) + body->radius);
            o->orbit_angle_a = script_i16(next, 11);
            o->orbit_angle_b = script_i16(next, 13);
            o->speed = static_cast<float>(script_i32(next, 7));
            o->orbit_body = body;
            o->orbit_altitude = altitude;
            o->nav_mode = NAV_FIXED_ORBIT;
            o->action = ACTION_ORBIT;
            o->waypoint_position = body->position.Plus(Vector3d(0.0, altitude, 0.0));
        }
        break;
    case 14:
        if (WorldObject* other = script_find_object(o, script_i16(next, 1))) order_pursue(o, other);
        break;
    case 15: {
        object_set_target(o, nullptr);
        // The old links go before the target is looked up, so they are gone even when the target
        // is not found.
        o->escorted = o->leader = o->goal = nullptr;
        WorldObject* target = script_find_object(o, script_i16(next, 3));
        if (!target) break;
        order_pursue(o, target);
        // A byte other than 0 adds a landing at the place where the target is at this moment, on
        // top of the pursuit.
        if (script_i8(next, 5) != 0) order_land(o, target->position, -1);
        break;
    }
    case 16:
        script_navigate_on_planet(o, next, false);
        break;
    case 17:
        if (WorldObject* other = script_find_object(o, script_i16(next, 1)))
            order_dock(o, other, script_i32(next, 3), 0);
        break;
    case 18: {
        // Only a region of the table; the region count (and anything else) leaves nothing to do.
        const int region = script_i16(next, 1);
        if (region >= 0 && region < region_count) order_leave_region(o, region);
        break;
    }
    default:
        break;
    }
}

void script_place_scenario_objects()
{
    for (int i = 0; i < region_count; ++i) {
        Region* region = &regions[i];
        for (DynamicObject* o = region->objects; o;) {
            DynamicObject* next = next_dynamic(o);
            if (o->script) {
                // Cleared here as well because `script_start_object` returns before clearing it
                // when the script has no usable placement record.
                o->state_flags &= static_cast<std::uint8_t>(~STATE_FOLLOWS_ORDERS);
                script_start_object(region, o);
                // Runs right after this object's own placement, so objects later in the walk are
                // not placed yet. What needs everyone in place belongs in the start triggers,
                // which run in a second pass.
                script_signal_begin(o);
            }
            o = next;
        }
    }
}

void script_start_scenario_objects()
{
    for (int i = 0; i < region_count; ++i) {
        for (DynamicObject* o = regions[i].objects; o;) {
            DynamicObject* next = next_dynamic(o);
            // The objects the placement left without this bit are passed over here;
            // `script_object_activated` runs their start triggers when they become active.
            if (o->flags & OBJECT_SCRIPT_VISIBLE) {
                script_signal_start(o);
                o->state_flags |= STATE_STARTED;
                script_signal_watchers(o);
            }
            // Comes after the start triggers and the announcement, so the bit is read as those
            // runs left it.
            if (o->script && (o->state_flags & STATE_FOLLOWS_ORDERS)) waypoint_navigate(o);
            o = next;
        }
    }
}

void script_object_activated(DynamicObject* object)
{
    // The announced flag belongs to a script id, so an object without one does not count as
    // announced and gets past this test.
    if (!object || script_id_flag_test(object)) return;
    if (!(object->state_flags & STATE_STARTED)) {
        script_signal_start(object);
        object->state_flags |= STATE_STARTED;
    }
    script_signal_watchers(object);
}
