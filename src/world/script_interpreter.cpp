/*
 * Resolves the ids that mission scripts use, evaluates their conditions and runs the statements
 * that follow a trigger. run_script_as walks the script's byte records: a condition decides
 * whether a block of bytes is jumped over, an action goes through a 256-entry table to its
 * handler, and any other record ends the run. Handlers steer that loop through the stop and
 * skip_next fields of the ScriptRun they are given. What has happened to an object is kept as bits
 * in one flag word per script id, which many of the conditions test.
 */
#include "world/script_interpreter.h"

#include "commands/object_queries.h"
#include "core/debug_log.h"
#include "core/vector3d.h"
#include "crew/object_info.h"
#include "data/alliance.h"
#include "data/connect.h"
#include "data/item_defs.h"
#include "dynamics/cargo.h"
#include "dynamics/dynamic_object.h"
#include "crew/gamer.h"
#include "world/fleet_records.h"
#include "world/mission_files.h"
#include "world/mission_chain.h"
#include "world/region_lists.h"
#include "world/script_actions.h"
#include "world/script_code.h"
#include "world/script_commander_actions.h"

#include <array>
#include <span>

// One word of flag bits per id, with the first word for SCRIPT_FLAG_FIRST_ID. The set, clear and
// get functions test flag_id before they index it.
std::uint32_t script_id_flags[SCRIPT_FLAG_COUNT] = {};
DynamicObject* script_trigger_object = nullptr;
int script_trigger_offset = 0;
// The object that SCRIPT_ID_OTHER stands for. While it is null, a search for that id returns null
// without an error in the log.
DynamicObject* script_other_object = nullptr;

namespace {

bool flag_id(int id)
{
    return id >= SCRIPT_FLAG_FIRST_ID && id < SCRIPT_FLAG_FIRST_ID + SCRIPT_FLAG_COUNT;
}

// The static content of the region that `id` names, or null.
WorldObject* region_content_object(const Region* region, int id)
{
    if (!region || !region->contents) return nullptr;
    // The contents of a region have consecutive ids: with a first id of 100 and 5 objects, id 103
    // is slot 3 and id 105 belongs to no slot.
    const int slot = id - region->first_content_id;
    if (slot < 0 || slot >= region->content_count) return nullptr;
    return region->contents[slot].object;
}

DynamicObject* region_find_selected(const DynamicObject* object, const Region* region, int id)
{
    // Several objects can match a selector, and the first in the region's list is taken. For
    // SCRIPT_ID_ANY that is simply the first dynamic object, which may be the asking object
    // itself.
    for (DynamicObject* o = region->objects; o; o = next_dynamic(o))
        if (script_selector_matches(object, o, id)) return o;
    return nullptr;
}

// The own region first, then every other active region in list order.
template <typename Find> WorldObject* search_regions(const DynamicObject* object, Find find)
{
    // The own region is searched even if it is not on the active list, and is left out of the
    // second pass so that it is not searched twice.
    const Region* own = object->region;
    if (own)
        if (WorldObject* found = find(own)) return found;
    for (const Region* r = active_regions; r; r = r->next_active)
        if (r != own)
            if (WorldObject* found = find(r)) return found;
    return nullptr;
}

// The object whose flag word stands for `id`, as the flag operations of a running object see it: the
// id itself in 2048..4095, else the object it names when that is dynamic with an id in that range.
int flag_word_id(DynamicObject* object, int id)
{
    if (flag_id(id)) return id;
    const DynamicObject* named = script_find_dynamic(object, id);
    // The result 0 means that no flag word applies: setting and clearing then change nothing, and
    // a test gives 0.
    if (!named) return 0;
    const int named_id = object_id(named);
    return flag_id(named_id) ? named_id : 0;
}

// Both objects in one region (that is set) and, unless `range` is 0, their positions no further apart
// than their radii and `range`. `strict` keeps the boundary out.
bool near_within(const WorldObject* a, const WorldObject* b, int range, bool strict)
{
    if (!a || !b || !a->region || a->region != b->region) return false;
    // A range of 0 asks only for the same region and ignores the distance.
    if (range == 0) return true;
    const Vector3d d = b->position.Minus(a->position);
    // The range is measured between surfaces: radii of 10 and 20 with a range of 100 allow the
    // centres to be 130 apart. At exactly 130 the strict test fails and the other one passes.
    const double r = static_cast<double>(a->radius) + static_cast<double>(b->radius) + range;
    return strict ? vec3_inside_radius(d, r) : !vec3_outside_radius(d, r);
}

// The link has to hold from both sides: the tower named by towed_by must itself have this object
// in tow, or the object does not count as towed.
const DynamicObject* towing_object(const DynamicObject* a)
{
    const DynamicObject* tower = as_dynamic(a ? a->towed_by : nullptr);
    return tower && tower->towed == a ? tower : nullptr;
}

// Only marks the run. The loop in run_script_as leaves as soon as the handler is back, so this
// ends the whole script run and not just the current block.
void action_return(ScriptRun& run, const std::uint8_t*)
{
    run.stop = true;
}

constexpr ScriptActionEntry flow_actions[] = {
    {SCRIPT_RETURN, action_return},
};

// The dispatch table: one entry per action code that does something when run, gathered from the lists
// of every group of actions.
std::array<ScriptAction, 256> build_action_table()
{
    // The braces set all entries to null, which marks a code without a handler.
    std::array<ScriptAction, 256> table{};
    const std::span<const ScriptActionEntry> lists[] = {flow_actions, script_object_actions(), script_commander_actions(),
                                                        script_chain_actions()};
    for (const auto& list : lists)
        for (const ScriptActionEntry& e : list) table[e.code] = e.run;
    return table;
}

} // namespace

ScriptAction script_action_handler(int code)
{
    // Built once, on the first call, and only read after that.
    static const std::array<ScriptAction, 256> table = build_action_table();
    return code >= 0 && code < 256 ? table[static_cast<std::size_t>(code)] : nullptr;
}

// Tells whether a candidate is what the selector describes from the watcher's point of view.
// Static objects never match. As the candidate is known not to be null after the first test,
// comparing it with an unset leader, home or other object gives false.
bool script_selector_matches(const DynamicObject* watcher, const WorldObject* candidate, int selector)
{
    const DynamicObject* c = as_dynamic(candidate);
    if (!c) return false;
    switch (selector) {
    case SCRIPT_ID_SELF:
        return c == watcher;
    case SCRIPT_ID_ANY:
        return true;
    case SCRIPT_ID_PLAYER:
        return player_object && c == player_object;
    case SCRIPT_ID_HOME:
        return watcher && c == watcher->home;
    case SCRIPT_ID_LEADER:
        return watcher && c == watcher->leader;
    case SCRIPT_ID_TARGET:
        return watcher && c == object_target(watcher);
    case SCRIPT_ID_OTHER:
        return c == script_other_object;
    case SCRIPT_ID_DISABLED:
        return c->disabled != 0;
    case SCRIPT_ID_DISTRESS:
        return object_sends_distress(c);
    default:
        // Selectors below SCRIPT_ID_ANY are compared with script_id, those above it with
        // script_id2.
        return selector < SCRIPT_ID_ANY ? c->script_id == selector : c->script_id2 == selector;
    }
}

// Resolves an id in two stages: ids for the object itself and its relations are answered from its
// fields, the others by searching the regions. The player is not among the direct cases, so he is
// found only in the own region or an active one.
WorldObject* script_find_object(DynamicObject* object, int id)
{
    if (!object) return nullptr;
    WorldObject* found = nullptr;
    switch (id) {
    case SCRIPT_ID_SELF:
        return object;
    case SCRIPT_ID_HOME:
        return object->home;
    case SCRIPT_ID_LEADER:
        return object->leader;
    case SCRIPT_ID_TARGET:
        return object_target(object);
    case SCRIPT_ID_OTHER:
        return script_other_object;
    default:
        break;
    }
    // Ids 1..2047 name static contents of a region; the remaining ones are selectors matched
    // against dynamic objects. Id 0 names nothing and gives null without a log line.
    if (id >= 1 && id <= 2047)
        found = search_regions(object, [id](const Region* r) { return region_content_object(r, id); });
    else if (id != 0)
        found = search_regions(
            object, [object, id](const Region* r) -> WorldObject* { return region_find_selected(object, r, id); });
    if (!found && id != 0 && debug_log_is_open())
        debug_printf("SCRIPT ERROR: %s failed to locate id %d\n", object_name(object), id);
    return found;
}

DynamicObject* script_find_dynamic(DynamicObject* object, int id)
{
    return as_dynamic(script_find_object(object, id));
}

// The reverse of region_content_object for static objects: the first id of the region plus the
// slot. A dynamic object answers with its own id whatever the region, and -1 means that no id was
// found.
int object_content_index(const Region* region, const WorldObject* object)
{
    if (!object) return -1;
    if (const DynamicObject* d = as_dynamic(object)) return object_id(d);
    if (!region || !region->contents) return -1;
    for (int i = 0; i < region->content_count; ++i)
        if (region->contents[i].object == object) return region->first_content_id + i;
    return -1;
}

void script_id_flags_set(std::uint32_t bits, int id)
{
    if (flag_id(id)) script_id_flags[id - SCRIPT_FLAG_FIRST_ID] |= bits;
}

void script_id_flags_clear(std::uint32_t bits, int id)
{
    if (flag_id(id)) script_id_flags[id - SCRIPT_FLAG_FIRST_ID] &= ~bits;
}

std::uint32_t script_id_flags_get(std::uint32_t bits, int id)
{
    return flag_id(id) ? script_id_flags[id - SCRIPT_FLAG_FIRST_ID] & bits : 0;
}

void script_flags_set_for(std::uint32_t bits, DynamicObject* object, int id)
{
    // The id may name an object indirectly, such as the leader; the bits then go to that object's
    // own id, if it has a flag word.
    script_id_flags_set(bits, flag_word_id(object, id));
}

void script_flags_clear_for(std::uint32_t bits, DynamicObject* object, int id)
{
    script_id_flags_clear(bits, flag_word_id(object, id));
}

std::uint32_t script_flags_test_for(std::uint32_t bits, DynamicObject* object, int id)
{
    return script_id_flags_get(bits, flag_word_id(object, id));
}

// Evaluates one condition record: the code at 1 and two 16-bit operands at 2 and 4. It does not
// test the length, so the caller must have made sure that the whole record lies in the script. An
// unknown code gives false, so IF passes over its block and UNLESS runs it.
bool script_condition(DynamicObject* object, const std::uint8_t* record)
{
    const int code = script_u8(record, 1);
    const int a = script_i16(record, 2);
    const int b = script_i16(record, 4);
    const WorldObject* player = player_object;
    const WorldObject* capital = &fleet_records[0];
    switch (code) {
    case 0:
        return near_within(object, capital, b, false);
    case 1:
        return near_within(object, player, b, false);
    case 2:
        return player && (near_within(object, player, b, true) || near_within(object, capital, b, true));
    case 3:
        return acm_current && acm_current->id == a;
    case 4:
        return script_flags_test_for(SCRIPT_FLAG_ANNOUNCED, object, a) != 0;
    case 5:
        return script_flags_test_for(SCRIPT_FLAG_DESTROYED, object, a) != 0;
    case 6:
        return script_flags_test_for(SCRIPT_FLAG_DOCKED, object, a) != 0;
    case 7:
        return script_flags_test_for(SCRIPT_FLAG_SOS, object, a) != 0;
    case 8:
        return script_flags_test_for(SCRIPT_FLAG_HIT, object, a) != 0;
    case 9:
        return script_flags_test_for(SCRIPT_FLAG_UNUSED, object, a) != 0;
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
        // Nine codes share one line, so their flags must be consecutive bits from
        // SCRIPT_FLAG_MISSION1 up: code 12 tests that bit shifted left by 2.
        return script_flags_test_for(SCRIPT_FLAG_MISSION1 << (code - 10), object, a) != 0;
    case 19: {
        const DynamicObject* o = script_find_dynamic(object, a);
        return o && o->region && o->region->index == b;
    }
    case 20:
        return towing_object(script_find_dynamic(object, a)) != nullptr;
    case 21: {
        const DynamicObject* tower = towing_object(script_find_dynamic(object, a));
        return tower && tower == script_find_object(object, b);
    }
    case 22: {
        const DynamicObject* o = script_find_dynamic(object, a);
        // A commodity outside the item kinds is held by nobody.
        return o && b >= 0 && b < item_definition_count && cargo_count(o, b) != 0;
    }
    case 23:
        // The result is dropped and the condition holds in any case. What the search can leave
        // behind is a line in the debug log when the id is not found.
        script_find_object(object, a);
        return true;
    case 24:
        return near_within(object, script_find_object(object, a), b, false);
    case 25: {
        const DynamicObject* o = script_find_dynamic(object, a);
        // Here the two bytes of the second operand are read separately, a signed race at 4 and an
        // unsigned caste at 5.
        return o && object_race_matches(o, script_i8(record, 4)) && object_caste_matches(o, script_u8(record, 5));
    }
    case 26: {
        const DynamicObject* o = script_find_dynamic(object, a);
        return o && o->attack_count != 0;
    }
    case 27: {
        const DynamicObject* o = script_find_dynamic(object, a);
        // Holds at the limit too: with b = 50 a condition of 50 or less passes.
        return o && o->condition <= b;
    }
    case 28:
        return gamer && gamer->status == 1;
    case 29:
        return gamer && gamer->experience >= a;
    case 30:
        // The extra test keeps a negative rank from matching a negative operand.
        return gamer && gamer->rank == a && gamer->rank >= 0;
    case 31:
        return script_flags_test_for(SCRIPT_FLAG_CAPTURED, object, a) != 0;
    case 32:
        return player && player->race == a;
    case 33:
        return player && player->caste == a;
    case 34:
        return script_flags_test_for(SCRIPT_FLAG_LANDED, object, a) != 0;
    default:
        return false;
    }
}

void run_script(DynamicObject* object, const std::uint8_t* trigger)
{
    run_script_as(object, object, trigger);
}

// Splits the two roles of a script: the owner supplies the bytes and their bounds, while ids and
// actions are resolved from the object. run_script passes the same object for both.
void run_script_as(DynamicObject* object, const DynamicObject* owner, const std::uint8_t* trigger)
{
    if (!object || !script_holds(owner, trigger)) return;
    // A run that signals what runs it again (a user event signalling itself at once) would nest without
    // end; past the limit the inner run does nothing.
    static int depth = 0;
    // The depth is shared by the scripts of all objects, so a chain that passes from one object to
    // another is limited as well.
    if (depth >= SCRIPT_RUN_DEPTH_LIMIT) {
        if (debug_log_is_open()) debug_printf("Script for %s: runs nested too deep\n", object_name(object));
        return;
    }
    // Lowers the depth again on each way out of the function, including the early returns in the
    // loop. It is created after the limit test, so a refused run does not count.
    struct Nesting {
        Nesting() { ++depth; }
        ~Nesting() { --depth; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;
    } nesting;
    const std::uint8_t* end = script_bytes(owner).data() + script_bytes(owner).size();
    ScriptRun run;
    run.object = object;
    const std::uint8_t* p = script_next_statement(owner, trigger);
    while (p) {
        // Conditions in a row act as a logical AND, since one that does not skip simply leads to
        // the next record. After a jump the loop tests again, because the target can be another
        // condition.
        while (*p == SCRIPT_IF || *p == SCRIPT_UNLESS) {
            if (static_cast<std::size_t>(end - p) < SCRIPT_CONDITION_SIZE) {
                if (debug_log_is_open())
                    debug_printf("Script for %s: condition leaves the script\n", object_name(object));
                return;
            }
            const bool result = script_condition(object, p);
            // IF skips its block when the condition fails, UNLESS when it holds.
            const bool skip = *p == SCRIPT_IF ? !result : result;
            if (debug_log_is_open())
                debug_printf("script (cond: %d,%d) branch %staken for %s\n", script_u8(p, 1), script_i16(p, 2),
                             skip ? "" : "not ", object_name(object));
            // The length is read before p moves on, and counts from the end of the condition
            // record: 12 passes over the 12 bytes behind it, and 0 lands on the same statement as
            // not skipping.
            const int s = script_i16(p, 6);
            p += SCRIPT_CONDITION_SIZE;
            if (!skip) continue;
            // A block must lie ahead within the script; anything else would loop or leave it.
            if (s < 0 || s > end - p) {
                if (debug_log_is_open())
                    debug_printf("Script for %s: block of %d leaves the script\n", object_name(object), s);
                return;
            }
            p += s;
        }
        // A record that is neither a condition nor an action marks the normal end of the run.
        if (!script_is_action(p)) return;
        // A record of an action code that does not fit in the script is not run.
        const std::uint8_t* next = script_next_statement(owner, p);
        if (!next) return;
        if (debug_log_is_open()) {
            char name[96];
            debug_printf("Script action for %s:%s\n", object_name(object), script_action_name(p, name, sizeof name));
        }
        // An action code without a handler is passed over and the run goes on.
        if (ScriptAction action = script_action_handler(*p)) action(run, p);
        if (run.stop) return;
        p = next;
        if (run.skip_next) {
            // Reset at once, so that one failed action passes over one statement and no more. If
            // nothing follows that statement, p becomes null and the loop ends.
            run.skip_next = false;
            p = script_next_statement(owner, p);
        }
    }
}
