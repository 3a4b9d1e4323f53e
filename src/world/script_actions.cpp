// The actions of mission scripts on objects, orders and flags, as entries of the interpreter's dispatch
// table.
#include "world/script_actions.h"

#include "commands/object_queries.h"
#include "core/debug_log.h"
#include "core/frame_state.h"
#include "crew/object_info.h"
#include "data/alliance.h"
#include "data/class_database.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/capture.h"
#include "dynamics/condition.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/motion_helpers.h"
#include "dynamics/object_release.h"
#include "dynamics/orders.h"
#include "dynamics/surface_placement.h"
#include "dynamics/towing.h"
#include "flight/orders.h"
#include "flight/resupply.h"
#include "terrain/mission_zones.h"
#include "world/events.h"
#include "world/fleet_records.h"
#include "world/mission_files.h"
#include "world/placement.h"
#include "world/probes.h"
#include "world/region_lists.h"
#include "world/script_code.h"
#include "world/script_signals.h"
#include "world/world_random.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

namespace {

// Zone positions are counted in cells; script_navigate_on_planet() multiplies them by this.
constexpr double CELL_SIZE = 204800.0; // units of a terrain cell
// Turns a height in feet into world units: 500 feet give 152.4, which is also the least height
// action_launch() allows on a planet.
constexpr double FEET = 0.3048;

// Offsets count from the record's code byte at 0, so the first operand sits at 1. The 16-bit
// operand is resolved relative to the running object. The result can be null, and an action that
// needs the object then gives no order.
WorldObject* object_at(const ScriptRun& run, const std::uint8_t* r, int offset)
{
    return script_find_object(run.object, script_i16(r, offset));
}

// The same lookup for actions that touch fields only a DynamicObject has.
DynamicObject* dynamic_at(const ScriptRun& run, const std::uint8_t* r, int offset)
{
    return script_find_dynamic(run.object, script_i16(r, offset));
}

const char* on_off(int flag)
{
    return flag ? "ON" : "OFF";
}

// The region an order operand names: an index of the table, or the region count for the object's own
// region. -1 for any other value, which would index past the table: the order is not given.
int order_region(const DynamicObject* o, int value)
{
    if (value >= 0 && value < region_count) return value;
    // With 12 regions, 0 to 11 name a region, 12 means the region the object is in now, and 13 or
    // -2 give -1. So does 12 for an object that is in no region.
    if (value == region_count && o->region) return o->region->index;
    return -1;
}

// The game minute `minutes` from now, held to the int range.
int minutes_from_now(std::int32_t minutes)
{
    // The sum is made in 64 bits because a late clock plus a long delay can pass the int range:
    // 2147483640 + 10 is held at 2147483647 instead of wrapping.
    const long long due = static_cast<long long>(game_clock_minutes) + minutes;
    return static_cast<int>(std::clamp<long long>(due, INT_MIN, INT_MAX));
}

// The tow kind of a tow record's byte: 12, 17 and 84 name kinds 3, 2 and 1.
int tow_kind(int value)
{
    switch (value) {
    case 12:
        return 3;
    case 17:
        return 2;
    case 84:
        return 1;
    default:
        return 0;
    }
}

// ---- Orders ----

void action_escort(ScriptRun& run, const std::uint8_t* r)
{
    // The byte at 3 chooses between joining and ending an escort. Joining with a leader that
    // cannot be found changes nothing. Ending clears the target and all three links together, so
    // no old leader or goal steers the object under its new mission.
    DynamicObject* o = run.object;
    if (script_i8(r, 3) != 0) {
        if (WorldObject* leader = object_at(run, r, 1)) order_escort(o, leader);
        return;
    }
    o->mission = MISSION_SAD;
    object_set_target(o, nullptr);
    o->escorted = o->leader = o->goal = nullptr;
}

void action_jump(ScriptRun& run, const std::uint8_t* r)
{
    // The jump is given as a pursuit of the gate object; the launch follow-up codes 10 and 14 do
    // the same.
    if (WorldObject* gate = object_at(run, r, 1)) order_pursue(run.object, gate);
}

void action_navigate_near(ScriptRun& run, const std::uint8_t* r)
{
    DynamicObject* craft = dynamic_at(run, r, 1);
    if (!craft) return;
    // The old target and links are dropped before the point is looked up, so an unknown point
    // still ends what the craft was doing.
    object_set_target(craft, nullptr);
    craft->escorted = craft->leader = craft->goal = nullptr;
    const WorldObject* point = object_at(run, r, 3);
    if (!point) return;
    // The first navigation of a script run throws away the old patrol points and later ones
    // append, so several records in a row build one route. The flag lives in the run and is shared
    // with action_navigate_on_planet().
    if (run.first_navigation) {
        clear_patrol_points(craft);
        run.first_navigation = false;
    }
    add_patrol_point(craft, point->position, script_i16(r, 3), script_i8(r, 5) == 0 ? 2 : 1);
    craft->action = ACTION_TARGET_SEARCH;
    craft->mission = MISSION_NAVIGATE;
}

void action_navigate_on_planet(ScriptRun& run, const std::uint8_t* r)
{
    DynamicObject* craft = dynamic_at(run, r, 1);
    // The flag is dropped only on success. When the zone is not found the old points are still
    // there, and the next navigation record has to clear them.
    if (craft && script_navigate_on_planet(craft, r, run.first_navigation)) run.first_navigation = false;
}

void action_dock(ScriptRun& run, const std::uint8_t* r)
{
    if (WorldObject* other = object_at(run, r, 1)) order_dock(run.object, other, script_i32(r, 3), 0);
}

void action_hyperjump(ScriptRun& run, const std::uint8_t* r)
{
    const int region = order_region(run.object, script_i16(r, 1));
    // An operand that names no region gives no order, and the object goes on with its present one.
    if (region >= 0) order_leave_region(run.object, region);
}

void action_resupply(ScriptRun& run, const std::uint8_t* r)
{
    // Both partners come from the record, so the running object need not take part: the one at 5
    // is sent to dock with the one at 7. Both must be found.
    DynamicObject* a = dynamic_at(run, r, 5);
    DynamicObject* b = dynamic_at(run, r, 7);
    if (a && b) order_dock(a, b, script_i32(r, 1), script_i8(r, 9));
}

void action_flee(ScriptRun& run, const std::uint8_t*)
{
    // Takes no operands; the object that runs the script leaves its own region.
    ai_leave_region(run.object, 0);
}

void action_tow(ScriptRun& run, const std::uint8_t* r)
{
    DynamicObject* o = run.object;
    // An object that already tows lets go first, even if the new load is then not found. The
    // load's back link is cleared before the forward one, because the forward link is the way to
    // reach it.
    if (object_is_towing(o)) {
        as_dynamic(o->towed)->towed_by = nullptr;
        o->towed = nullptr;
    }
    WorldObject* towed = object_at(run, r, 1);
    if (towed) tow_object(o, towed, 0, object_at(run, r, 4), tow_kind(script_i8(r, 6)));
}

// Orders over a region (74 to 80).
template <void (*Order)(DynamicObject*, int, int)> void region_order(ScriptRun& run, const std::uint8_t* r)
{
    // One handler serves all orders made of a region and a signed byte. The order is a template
    // argument, so each use is a plain function that fits the dispatch table. The region is
    // checked here, before the order sees it.
    const int region = order_region(run.object, script_i16(r, 1));
    if (region >= 0) Order(run.object, region, script_i8(r, 3));
}

// This and the next five functions give the flight orders the signature that region_order takes. A
// patrol has no parameter, so the record's byte is dropped. order_sar() already has the signature
// and goes into the table directly.
void patrol(DynamicObject* o, int region, int)
{
    order_patrol(o, region);
}
void lay(DynamicObject* o, int region, int parameter)
{
    order_lay(o, region, parameter);
}
void sweep(DynamicObject* o, int region, int parameter)
{
    order_sweep(o, region, parameter);
}
void sad(DynamicObject* o, int region, int parameter)
{
    order_sad(o, region, parameter);
}
void sead(DynamicObject* o, int region, int parameter)
{
    order_sead(o, region, parameter);
}
void cap(DynamicObject* o, int region, int parameter)
{
    order_cap(o, region, parameter);
}

void action_rtb(ScriptRun& run, const std::uint8_t* r)
{
    DynamicObject* o = run.object;
    // A home the object already has is kept, and -1 names none. The object breaks off in every
    // case, whether or not a home was found.
    if (!o->home && script_i16(r, 1) != -1)
        if (WorldObject* home = object_at(run, r, 1)) o->home = home;
    ai_break_off(o);
}

void action_attack(ScriptRun& run, const std::uint8_t* r)
{
    if (WorldObject* other = object_at(run, r, 1)) order_strike(run.object, other);
}

void action_defend(ScriptRun& run, const std::uint8_t* r)
{
    if (WorldObject* other = object_at(run, r, 1)) order_join_escort(run.object, other);
}

void action_fleet_rtb(ScriptRun&, const std::uint8_t* r)
{
    // Passes the script id on as it stands, without resolving it, as the order is for all that
    // carry it; the running object plays no part.
    ai_break_off_all_with_id(script_i16(r, 1));
}

void action_recover(ScriptRun& run, const std::uint8_t* r)
{
    if (WorldObject* other = object_at(run, r, 1)) order_recover(run.object, other, script_i8(r, 3));
}

void action_capture(ScriptRun& run, const std::uint8_t* r)
{
    if (WorldObject* other = object_at(run, r, 1)) order_capture(run.object, other);
}

void action_dock_with(ScriptRun& run, const std::uint8_t* r)
{
    // Here the record holds a choice and no number: 2 becomes -1 and anything else 0, where
    // action_dock() passes its 32-bit operand on.
    if (WorldObject* other = object_at(run, r, 1))
        order_dock(run.object, other, script_u8(r, 3) == 2 ? -1 : 0, 0);
}

// ---- Object switches ----

void action_activate(ScriptRun& run, const std::uint8_t* r)
{
    if (DynamicObject* a = dynamic_at(run, r, 1)) activate_object(a);
}

void action_deactivate(ScriptRun& run, const std::uint8_t* r)
{
    if (DynamicObject* a = dynamic_at(run, r, 1)) deactivate_object(a);
}

void action_destroy(ScriptRun& run, const std::uint8_t* r)
{
    DynamicObject* a = dynamic_at(run, r, 1);
    if (!a) return;
    // ms + 1 held below the int range's end.
    const std::int32_t ms = script_i32(r, 3);
    // A delay of 0 gives a lifetime of 1, not 0. The largest value is kept as it is, since adding
    // 1 to it would overflow a signed integer.
    const std::int32_t lifetime = ms == INT32_MAX ? INT32_MAX : ms + 1;
    // Mode 0 removes the escape pods as well as setting the lifetime, mode 1 leaves the pods, and
    // mode 2 sends the object out of its region without touching its lifetime. Other modes do
    // nothing.
    switch (script_i8(r, 7)) {
    case 0:
        a->lifetime_ms = lifetime;
        a->escape_pods = 0;
        break;
    case 1:
        a->lifetime_ms = lifetime;
        break;
    case 2:
        ai_leave_region(a, 0);
        break;
    default:
        break;
    }
}

// A status byte of the dynamic object at 2 set from the byte at 1, with its debug line.
void action_invincible(ScriptRun& run, const std::uint8_t* r)
{
    if (DynamicObject* a = dynamic_at(run, r, 2)) {
        // The byte is stored unchanged, and any value but 0 is logged as ON.
        a->invulnerable = script_u8(r, 1);
        debug_printf("invincible %s %s\n", object_name(a), on_off(a->invulnerable));
    }
}

void action_ignore(ScriptRun& run, const std::uint8_t* r)
{
    if (DynamicObject* a = dynamic_at(run, r, 2)) {
        a->hostility_override = script_u8(r, 1);
        debug_printf("ignore %s %s\n", object_name(a), on_off(a->hostility_override));
    }
}

void action_halt(ScriptRun& run, const std::uint8_t* r)
{
    if (DynamicObject* a = dynamic_at(run, r, 2)) {
        // Stored and logged as a number, so the log shows the exact byte the script gave.
        a->halted = script_u8(r, 1);
        debug_printf("halt %s %d\n", object_name(a), a->halted);
    }
}

void action_emit_sos(ScriptRun& run, const std::uint8_t* r)
{
    DynamicObject* a = dynamic_at(run, r, 2);
    if (!a) return;
    a->disabled_flags = script_u8(r, 1);
    debug_printf("sos_emit %s %d\n", object_name(a), a->disabled_flags);
    // Asked after the byte is stored, so the answer can take it into account. The script flag and
    // the probe report follow this answer and not the byte, and the flag is cleared when the
    // object sends no distress call.
    if (object_sends_distress(a)) {
        script_id_flags_set(SCRIPT_FLAG_SOS, object_id(a));
        std::snprintf(probe_report_text, sizeof probe_report_text, "%s is emitting an SOS signal", object_name(a));
        probe_report_in_region(3, a->region);
    } else {
        script_id_flags_clear(SCRIPT_FLAG_SOS, object_id(a));
    }
}

void action_cloaking(ScriptRun& run, const std::uint8_t* r)
{
    if (DynamicObject* a = dynamic_at(run, r, 2)) {
        // The script says whether cloaking is allowed while the field says whether it is held
        // back, so the low bit is flipped: 1 stores 0 and 0 stores 1. The log shows the script's
        // value, not the stored one.
        a->cloak_held = script_u8(r, 1) ^ 1u;
        debug_printf("cloaking %s %d\n", object_name(a), script_u8(r, 1));
    }
}

void action_cloak(ScriptRun& run, const std::uint8_t* r)
{
    if (DynamicObject* a = dynamic_at(run, r, 2)) {
        // Unlike the cloaking switch above, this acts on the cloak itself at once and leaves
        // cloak_held alone.
        if (script_u8(r, 1) != 0)
            cloak_now(a);
        else
            cloak_clear(a);
        debug_printf("cloak %s %d\n", object_name(a), script_u8(r, 1));
    }
}

void action_weapons(ScriptRun& run, const std::uint8_t* r)
{
    if (DynamicObject* a = dynamic_at(run, r, 2)) {
        // Flipped in the same way: a script value of 1 means weapons on and stores weapons_off as
        // 0.
        a->weapons_off = script_u8(r, 1) ^ 1u;
        debug_printf("weapons %s %d\n", object_name(a), script_u8(r, 1));
    }
}

void action_launches(ScriptRun& run, const std::uint8_t* r)
{
    if (DynamicObject* a = dynamic_at(run, r, 2)) {
        // A script value of 0 forbids launches and is stored as 1.
        a->launches_off = script_u8(r, 1) ^ 1u;
        debug_printf("launches %s %d\n", object_name(a), script_u8(r, 1));
    }
}

void action_slave(ScriptRun& run, const std::uint8_t* r)
{
    if (DynamicObject* a = dynamic_at(run, r, 2)) {
        a->slaved = script_u8(r, 1);
        debug_printf("slave %s %s\n", object_name(a), on_off(a->slaved));
    }
}

// "sleep" only says so: the object sleeps on.
void action_sleep(ScriptRun& run, const std::uint8_t* r)
{
    if (DynamicObject* a = dynamic_at(run, r, 1)) debug_printf("sleep %s ON\n", object_name(a));
}

void action_wakeup(ScriptRun& run, const std::uint8_t* r)
{
    if (DynamicObject* a = dynamic_at(run, r, 1)) {
        debug_printf("sleep %s OFF\n", object_name(a));
        // A value of 0 is left alone; any other is replaced by 1, the value action_rebuild() sets
        // as well.
        if (a->wreck_ms != 0) a->wreck_ms = 1;
    }
}

void action_rebuild(ScriptRun& run, const std::uint8_t* r)
{
    WorldObject* a = object_at(run, r, 1);
    if (!a) return;
    // The life state belongs to every world object, so a static one can be rebuilt too. The wreck
    // time exists only on dynamic objects, hence the second test.
    a->life_state = LIFE_ACTIVE;
    if (DynamicObject* d = as_dynamic(a)) d->wreck_ms = 1;
}

void action_reset_under_attack(ScriptRun& run, const std::uint8_t* r)
{
    if (DynamicObject* a = dynamic_at(run, r, 1)) a->attack_count = 0;
}

void action_damage_object(ScriptRun& run, const std::uint8_t* r)
{
    DynamicObject* a = dynamic_at(run, r, 1);
    if (!a) return;
    const int shield = script_i8(r, 3);
    const int armour = script_i8(r, 4);
    // The operands are percentages of the maximum, and a negative one leaves the value as it is.
    // The product needs 64 bits: a maximum of 50000000 at 80 percent passes through 4000000000,
    // too large for 32 bits, before it becomes 40000000.
    if (shield >= 0) a->shield = static_cast<std::int32_t>(static_cast<long long>(a->shield_max) * shield / 100);
    if (armour >= 0) a->armor = static_cast<std::int32_t>(static_cast<long long>(a->armor_max) * armour / 100);
    // The mask tells which ratings the definition has: 1 structure, 2 weapons, 4 engines, 8
    // systems, with 16 counted as systems too. Without a definition it is 0, so the shield and
    // armour change but no rating does.
    int mask = a->definition ? a->definition->ConditionMask() : 0;
    if (mask & 16) mask |= 8;
    int engines = script_i8(r, 5);
    int structure = script_i8(r, 6);
    int weapons = script_i8(r, 7);
    int systems = script_i8(r, 8);
    const int all = script_i8(r, 9);
    // A value for all replaces the four single ones, including those given as negative. With 50
    // here and -1 elsewhere, each rating in the mask becomes 50.
    if (all >= 0) engines = structure = weapons = systems = all;
    if (structure >= 0 && (mask & 1)) a->structure_rating = static_cast<std::uint8_t>(structure);
    if (weapons >= 0 && (mask & 2)) a->weapons_rating = static_cast<std::uint8_t>(weapons);
    if (engines >= 0 && (mask & 4)) a->engine_rating = static_cast<std::uint8_t>(engines);
    if (systems >= 0 && (mask & 8)) a->systems_rating = static_cast<std::uint8_t>(systems);
    // Called last, so that it works from the final shield, armour and ratings.
    update_condition(a);
}

void action_repair_object(ScriptRun& run, const std::uint8_t* r)
{
    if (DynamicObject* a = dynamic_at(run, r, 1)) repair_object_full(a);
}

void action_mod_race_caste(ScriptRun& run, const std::uint8_t* r)
{
    if (WorldObject* a = object_at(run, r, 1)) {
        // The 16-bit operands are cut to their low byte: 258 is stored as 2. A negative value has
        // no special meaning here, unlike the caste operand of action_launch().
        a->race = static_cast<std::uint8_t>(script_i16(r, 3));
        a->caste = static_cast<std::uint8_t>(script_i16(r, 5));
    }
}

// ---- Mission flags, signals and flow ----

// flag1 .. flag9: mission flags 0x40 .. 0x4000 of a script id.
void action_flag(ScriptRun& run, const std::uint8_t* r)
{
    // The flag number comes from the record's own code: code 90 gives 1 and bit 0x40, code 98
    // gives 9 and bit 0x4000. The function must therefore be entered in the table for codes 90 to
    // 98 alone, or the shift leaves that range.
    const int n = *r - 89;
    const std::uint32_t bit = SCRIPT_FLAG_MISSION1 << (n - 1);
    const bool set = script_u8(r, 1) != 0;
    const int id = script_i16(r, 2);
    if (set)
        script_flags_set_for(bit, run.object, id);
    else
        script_flags_clear_for(bit, run.object, id);
    debug_printf("flag%d %d %s\n", n, id, set ? "SET" : "CLEARED");
}

void action_signal(ScriptRun&, const std::uint8_t* r)
{
    const int number = script_i16(r, 1);
    const std::int32_t minutes = script_i32(r, 3);
    debug_printf("signal...event %d ", number);
    // A signal whose number is already waiting among the minute events is dropped, so repeating
    // the record neither doubles nor delays it. Otherwise 0 minutes signals the user event at
    // once, and any other value queues a one-off event.
    if (!event_key_exists(minute_events, number)) {
        if (minutes != 0) {
            add_event(EVENT_ONE_OFF, nullptr, minutes_from_now(minutes), minute_events, 0, number, 0);
            debug_printf("adding %d minutes\n", minutes);
        } else {
            debug_printf("as user event\n");
            script_signal_user_event(number);
        }
    }
    // Ends the log line that the first message left open, whichever branch was taken.
    debug_printf("\n");
}

// Re-arms the sensor trigger now running after some minutes; outside a sensor run there is none.
void action_reenable(ScriptRun&, const std::uint8_t* r)
{
    if (!script_trigger_object) return;
    // The trigger's offset goes with the event, so that it names the trigger as well as the
    // object. At clock 600 an operand of 15 makes it due at 615.
    add_event(EVENT_RST_DETECT, script_trigger_object, minutes_from_now(script_i32(r, 1)), minute_events,
              script_trigger_offset, 0, 0);
}

// ---- Spawning and placement ----

// The follow-up order of a launch for its lead craft; object operands resolve for the running object.
// The code is read as an unsigned byte: its codes 128 and 130 do not fit a signed one.
void launch_follow_up(const ScriptRun& run, DynamicObject* craft, const std::uint8_t* r)
{
    const int code = script_u8(r, 7);
    const int a = script_i16(r, 8);
    const int b = script_i16(r, 10);
    WorldObject* other = nullptr;
    // The codes match those of the dispatch table. This first switch picks out the ones that need
    // a second object and gives up when it is not found, so the switch below can use it without
    // testing. A new code that uses the object must be added to both.
    switch (code) {
    case 10:
    case 14:
    case 12:
    case 17:
    case 73:
    case 82:
    case 83:
    case 128:
    case 130:
        other = object_at(run, r, 8);
        if (!other) return;
        break;
    default:
        break;
    }
    switch (code) {
    case 10:
    case 14:
        order_pursue(craft, other);
        break;
    case 12:
        order_escort(craft, other);
        break;
    case 17:
        order_dock(craft, other, b, 0);
        break;
    case 18:
        // Only a real table index is taken here; the region count, which means the object's own
        // region in order_region(), gives no order.
        if (a >= 0 && a < region_count) order_leave_region(craft, a);
        break;
    case 62:
        ai_leave_region(craft, 0);
        break;
    case 73:
        // Operand 10 becomes the third argument: 169 gives 2, 170 gives 1 and anything else 0. The
        // object at 12 may be missing and is passed on as null. The tow kind is a 16-bit operand
        // here, where action_tow() reads a byte.
        tow_object(craft, other, b == 169 ? 2 : b == 170 ? 1 : 0, object_at(run, r, 12), tow_kind(script_i16(r, 14)));
        break;
    case 74:
        order_patrol(craft, a);
        break;
    case 75:
        order_lay(craft, a, b);
        break;
    case 76:
        order_sar(craft, a, b);
        break;
    case 77:
        order_sweep(craft, a, b);
        break;
    case 78:
        // This order and the next two pass -1 in place of the record's second operand.
        order_sad(craft, a, -1);
        break;
    case 79:
        order_sead(craft, a, -1);
        break;
    case 80:
        order_cap(craft, a, -1);
        break;
    case 82:
        order_strike(craft, other);
        break;
    case 83:
        order_join_escort(craft, other);
        break;
    case 84:
        order_halt(craft);
        break;
    case 128:
        order_recover(craft, other, b);
        break;
    case 130:
        order_capture(craft, other);
        break;
    default:
        break;
    }
}

void action_launch(ScriptRun& run, const std::uint8_t* r)
{
    DynamicObject* o = run.object;
    int caste = script_i16(r, 1);
    // A negative caste means the launching object's own.
    if (caste < 0) caste = o->caste;
    int definition = script_i16(r, 3);
    // A negative operand holds a class index with its bits inverted, which keeps class 0
    // expressible: -1 means class 0 and -5 class 4. The definition is then picked from that class.
    if (definition < 0) definition = class_pick_object_def(~definition);
    const float radius = o->radius;
    Vector3d offset;
    // The distance grows with the launcher's radius, so a large ship's craft do not appear inside
    // its hull.
    random_vector_scaled(&offset, 2.0f * radius, 5.0f * radius, 10);
    Vector3d position = o->position.Plus(offset);
    if (o->region && o->region->planet_surface) {
        // Over a planet the wing must not start below ground: a height of -300 becomes 300, and
        // one of 40 is raised to 152.4.
        position.z = std::fabs(position.z);
        if (position.z < 152.4) position.z = 152.4;
    }
    DynamicObject* lead = spawn_wing(o->region, o->race, caste, script_i16(r, 5), position, o->position, definition,
                                     nullptr, o, 1, 0);
    // The wing may not have come about, and then there is no lead craft to order. The follow-up
    // reads the same record from offset 7 on.
    if (lead) launch_follow_up(run, lead, r);
}

void action_create_hostile(ScriptRun& run, const std::uint8_t* r)
{
    // A negative operand puts the wing around the player. Even around another object it is created
    // in the player's region, which is why the player must exist in both cases.
    WorldObject* near = script_i16(r, 9) < 0 ? player_object : object_at(run, r, 9);
    if (!near || !player_object) return;
    const float radius = near->radius;
    Vector3d offset;
    random_vector_scaled(&offset, 50.0f * radius, 500.0f * radius, 100);
    const Vector3d position = near->position.Plus(offset);
    spawn_wing(player_object->region, script_i16(r, 1), script_i16(r, 3), script_i16(r, 7), position, near->position,
               class_pick_object_def(script_i16(r, 5)), nullptr, nullptr, 0, 0);
}

// Moves the object into another region's list (nothing when it is there already).
void move_to_region(DynamicObject* o, Region* region)
{
    // A null region or the present one changes nothing. Otherwise the object leaves its old list
    // before it joins the new one, so it is not in two lists at once.
    if (!region || o->region == region) return;
    if (o->region) region_remove_object(o->region, o, 0);
    region_add_object(region, o, nullptr);
}

void action_relocate(ScriptRun& run, const std::uint8_t* r)
{
    DynamicObject* a = dynamic_at(run, r, 1);
    if (!a) return;
    if (script_u8(r, 3) != 1) {
        const WorldObject* b = object_at(run, r, 4);
        if (!b) return;
        // The move comes before the planet test below, which has to look at the region the object
        // arrives in.
        move_to_region(a, b->region);
        // A random direction (level on a planet surface) at a little more than both radii from B: A is
        // put there facing B.
        Vector3d direction;
        random_unit_vector(&direction);
        if (a->region && a->region->planet_surface) direction.z = 0.0;
        // In space, radii of 100 and 300 put the centres 420 apart, which leaves a gap of 20
        // between the two spheres.
        const double distance = 1.05 * (static_cast<double>(a->radius) + b->radius);
        const Vector3d offset(direction.x * distance, direction.y * distance, direction.z * distance);
        object_place_facing(a, b->position.Plus(offset), b->position);
    } else {
        // With 1 at offset 3 the operand at 4 is a region index and not an object, and the zone's
        // name is a mission text. An index without a region leaves the object where it was.
        Region* region = region_at(script_i16(r, 4));
        if (!region) return;
        move_to_region(a, region);
        place_in_planet_zone(a, region, mission_text(script_i16(r, 6)), script_f32(r, 8), script_f32(r, 12),
                             script_i32(r, 16), script_i16(r, 20));
    }
    // Reached by both kinds of move once done; a move given up earlier keeps the captured flag.
    script_id_flags_clear(SCRIPT_FLAG_CAPTURED, object_id(a));
}

void action_takeover(ScriptRun& run, const std::uint8_t* r)
{
    DynamicObject* captor = dynamic_at(run, r, 1);
    DynamicObject* captured = dynamic_at(run, r, 3);
    // The record names the captor first, while capture_object() takes the captured object first.
    if (captor && captured) capture_object(captured, captor);
}

// Pairs each record code with its handler. The codes rise and none appears twice. Codes 90 to 98
// share action_flag(), which reads the code again to tell them apart, and 74 to 80 share the
// region_order template.
constexpr ScriptActionEntry entries[] = {
    {12, action_escort},
    {14, action_jump},
    {15, action_navigate_near},
    {16, action_navigate_on_planet},
    {17, action_dock},
    {18, action_hyperjump},
    {52, action_resupply},
    {55, action_activate},
    {57, action_deactivate},
    {61, action_destroy},
    {62, action_flee},
    {63, action_launch},
    {65, action_invincible},
    {66, action_ignore},
    {71, action_takeover},
    {73, action_tow},
    {74, region_order<patrol>},
    {75, region_order<lay>},
    {76, region_order<order_sar>},
    {77, region_order<sweep>},
    {78, region_order<sad>},
    {79, region_order<sead>},
    {80, region_order<cap>},
    {81, action_rtb},
    {82, action_attack},
    {83, action_defend},
    {84, action_halt},
    {85, action_emit_sos},
    {86, action_cloaking},
    {87, action_cloak},
    {88, action_weapons},
    {89, action_launches},
    {90, action_flag},
    {91, action_flag},
    {92, action_flag},
    {93, action_flag},
    {94, action_flag},
    {95, action_flag},
    {96, action_flag},
    {97, action_flag},
    {98, action_flag},
    {102, action_signal},
    {103, action_sleep},
    {104, action_wakeup},
    {105, action_rebuild},
    {112, action_reenable},
    {113, action_reset_under_attack},
    {114, action_create_hostile},
    {122, action_fleet_rtb},
    {124, action_damage_object},
    {125, action_repair_object},
    {126, action_relocate},
    {128, action_recover},
    {130, action_capture},
    {131, action_slave},
    {143, action_mod_race_caste},
    {146, action_dock_with},
};

} // namespace

std::span<const ScriptActionEntry> script_object_actions()
{
    // The table is constant and lasts as long as the program, so the returned view stays valid.
    return entries;
}

void order_sar(DynamicObject* object, int region, int parameter)
{
    // A region outside the table leaves the old destination in place, but the mission still
    // changes. The test matters for launch follow-ups, which pass their operand on unchecked;
    // region_order has checked it before.
    if (region >= 0 && region < region_count) object->destination_region = static_cast<std::int16_t>(region);
    object->mission_parameter = static_cast<std::int16_t>(parameter);
    object->mission = MISSION_SAR;
}

void order_capture(DynamicObject* object, WorldObject* other)
{
    // No target, or the object itself as target, leaves its present orders untouched.
    if (!other || other == object) return;
    object->goal = object_set_target(object, other);
    object->action = ACTION_PURSUE;
    object->mission = MISSION_STRIKE;
    const DynamicObject* target = as_dynamic(other);
    // The order starts as a strike and becomes a capture only when an object of kind 23 or 24 goes
    // for one of kind 26. A missing definition counts as -1, which matches neither, so the strike
    // stands.
    const int kind = object->definition ? object->definition->kind : -1;
    if (target && (kind == 23 || kind == 24) && target->definition && target->definition->kind == 26)
        object->mission = MISSION_CAPTURE;
    relation_memory_add(object, other, true);
}

// Returns false, with the craft untouched, when its region has no zone of that name;
// action_navigate_on_planet() relies on this to know whether the old points were cleared.
bool script_navigate_on_planet(DynamicObject* craft, const std::uint8_t* r, bool clear_points)
{
    const char* zone_name = mission_text(script_i16(r, 5));
    const char* planet = craft->region && craft->region->name ? craft->region->name : "";
    double half_width = 0.0;
    const Mzone* zone = find_mzone(planet, zone_name, &half_width);
    if (!zone) return false;
    const float dx = script_f32(r, 7);
    const float dy = script_f32(r, 11);
    const std::int32_t feet = script_i32(r, 15);
    const bool land = script_u8(r, 21) != 0;
    // The axes are exchanged: x comes from zone_z and runs downwards, y from zone_x. With a half
    // width of 1024000, zone_z 2 and dy 1000, x is 1024000 - 409600 - 1000 = 613400; with zone_x 3
    // and dx 500, y is 614400 - 1024000 + 500 = -409100. A height of 1000 feet becomes 304.8.
    const Vector3d point(half_width - zone->zone_z * CELL_SIZE - dy, zone->zone_x * CELL_SIZE - half_width + dx,
                         feet * FEET);
    // Cleared only now, when the zone is known, so a bad zone name does not cost the craft its
    // route.
    if (clear_points) clear_patrol_points(craft);
    add_patrol_point(craft, point, script_i16(r, 19), land ? 1 : 0);
    craft->action = ACTION_TARGET_SEARCH;
    craft->mission = MISSION_NAVIGATE;
    debug_printf("NAVIGATE TO %s %s (%f,%f) %d %s\n", object_name(craft), zone_name, dx, dy, feet, land ? "LAND" : "");
    return true;
}
