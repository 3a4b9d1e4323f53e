/*
 * Launches craft from a carrier's bays and steers computer-flown craft when they break off, leave
 * a region or need a tow. launch_from_carrier fills the launch slots; launch_defenders and
 * ai_send_rescue ask it for one craft at a time and then give the orders. Slot states link the
 * parts: 0 is ready, 1 is out, ai_break_off sets 2, and 3 or 4 return to 0 after their timer,
 * during a launch call with an attacker. A craft breaking off goes home or, without a home, heads
 * for a region feature; ai_pass_leadership can hand its followers to a successor.
 */
#include "flight/carrier_ai.h"

#include "core/frame_state.h"
#include "core/game_random.h"
#include "crew/crew_messages.h"
#include "crew/object_info.h"
#include "data/alliance.h"
#include "data/connect.h"
#include "data/routes.h"
#include "data/language_texts.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/launch.h"
#include "dynamics/orders.h"
#include "dynamics/towing.h"
#include "world/fleet_records.h"
#include "world/probes.h"
#include "world/region_lists.h"

#include <cstdio>
#include <string>

namespace {

constexpr std::uint32_t DEF_FIGHTER_LIKE = 0x20;
constexpr std::uint32_t DEF_SELF_GUIDED = 0x4000;

bool on_planet(const DynamicObject* o)
{
    return o->region && o->region->planet_surface;
}

// An object that is not dynamic or has no definition gives 0, so every flag test on it fails.
std::uint32_t flags_of(const WorldObject* o)
{
    const DynamicObject* d = as_dynamic(o);
    return d && d->definition ? d->definition->flags : 0;
}

// An index outside the table gives -1, which matches no kind a caller asks for.
int definition_kind_at(int index)
{
    if (index < 0 || index >= static_cast<int>(object_definitions.table.size())) return -1;
    return object_definitions.table[static_cast<std::size_t>(index)].kind;
}

// The group a defender's kind counts in: 0 persons, then kinds 18, 19, 20, 21, 22, 23, 24; -1 none.
int defender_class(const WorldObject* o)
{
    const DynamicObject* d = as_dynamic(o);
    if (!d || !d->definition) return -1;
    const int kind = d->definition->kind;
    // Persons are recognised before the kind range is looked at. The result indexes the wanted[8]
    // array of launch_defenders: kind 18 gives 1 and kind 24 gives 7.
    if (definition_is_person(d->definition)) return 0;
    return kind >= 18 && kind <= 24 ? kind - 17 : -1;
}

// The first of the player's fighters in flight (slots 1..16) whose selected target or own target is the
// object says the voice; with `all`, every such fighter says it.
void fighters_report(const DynamicObject* object, const char* voice, bool all)
{
    for (int k = 1; k <= 16; ++k) {
        const ShipRecord& r = fleet_records[k];
        if (r.slot_state != SLOT_IN_USE || (r.selected_target != object && r.target != object)) continue;
        pilot_voice_message(k, message_text(voice));
        if (!all) return;
    }
}

bool manned(const DynamicObject* o)
{
    return o->definition && o->definition->IsManned();
}

} // namespace

// The result is the craft that the launched ones escort, not the newest one: a craft already
// chasing the attacker if there is one, otherwise the first launched. The zeros for kind and
// definition_index mean that any will do; when both are given, a slot must match both.
DynamicObject* launch_from_carrier(DynamicObject* carrier, WorldObject* attacker, int kind, int definition_index,
                                   int count)
{
    // Bit 1 of launches_off or a structure rating under 15 stops all launching.
    if ((carrier->launches_off & 1) || carrier->structure_rating < 15) return nullptr;
    if (flags_of(attacker) & DEF_SELF_GUIDED) return nullptr;
    if (!carrier->launch_slots || !carrier->region) return nullptr;
    DynamicObject* escorted = nullptr;
    if (attacker) {
        for (int i = 0; i < carrier->n_launch_slots; ++i) {
            LaunchSlot& slot = carrier->launch_slots[i];
            // A slot is freed only when its timer lies before the game clock; an equal time still
            // waits.
            if ((slot.state == 3 || slot.state == 4) && slot.timer < game_clock_minutes) {
                slot.state = 0;
                slot.timer = 0;
            }
        }
        int chasing = 0;
        for (int i = 0; i < carrier->n_launch_slots; ++i) {
            const LaunchSlot& slot = carrier->launch_slots[i];
            DynamicObject* o = as_dynamic(slot.object);
            if (slot.state != 1 || !o || o->goal != attacker) continue;
            // With a single chaser, that craft becomes the leader and the new ones are sent to
            // escort it.
            escorted = o;
            if (++chasing == 2) return nullptr; // two already chase it
        }
        for (int i = 0; i < carrier->n_launch_slots; ++i) {
            const LaunchSlot& slot = carrier->launch_slots[i];
            DynamicObject* o = as_dynamic(slot.object);
            if (slot.state != 1 || !o || o->goal) continue;
            o->goal = attacker; // an idle one goes instead of a new one
            // Null tells the caller that nothing was launched, so it gives no further orders to
            // the craft that was sent.
            return nullptr;
        }
    }
    int launched = 0;
    for (int i = 0; i < carrier->n_launch_slots && launched < count; ++i) {
        LaunchSlot& slot = carrier->launch_slots[i];
        if (slot.state != 0) continue;
        if (definition_index != 0 && slot.class_id != definition_index) continue;
        if (kind != 0 && definition_kind_at(slot.class_id) != kind) continue;
        DynamicObject* o = as_dynamic(launch_object(carrier->region, LAUNCH_BAY, i, attacker, carrier, 0, nullptr, 1.0f, -1));
        // A failed launch leaves the slot at 0, and the next matching slot is tried.
        if (!o) continue;
        slot.object = o;
        slot.state = 1;
        ++launched;
        // Only the first craft gets a mission of its own. With a count of 3 and no chaser, the
        // first one strikes the attacker and the other two escort it.
        if (escorted) {
            o->mission = MISSION_ESCORT;
            o->escorted = escorted;
        } else {
            if (attacker) {
                o->mission = MISSION_STRIKE;
                relation_memory_add(o, attacker, true);
            } else {
                o->mission = MISSION_SAD;
            }
            escorted = o;
        }
        // Escorts are given the attacker as target as well, not just the leader.
        o->goal = object_set_target(o, attacker);
    }
    if (launched > 0) {
        const std::string carrier_name = object_name(carrier);
        int n = std::snprintf(probe_report_text, sizeof probe_report_text, "%s %s", carrier_name.c_str(),
                              message_text("DYN_AI_LAUNCH"));
        // snprintf returns the length it wanted, which may exceed the buffer. The attacker's name
        // is appended only when the first part fitted; otherwise the write would start past the
        // end.
        if (attacker && n >= 0 && n < PROBE_REPORT_TEXT_SIZE) {
            const std::string at = message_text("AT");
            std::snprintf(probe_report_text + n, sizeof probe_report_text - static_cast<std::size_t>(n), " %s %s",
                          at.c_str(), object_name(attacker));
        }
        probe_report_in_region(0, carrier->region);
    }
    return escorted;
}

void launch_defenders(DynamicObject* carrier, WorldObject* attacker, int persons, int k18, int k19, int k22, int k23,
                      int k24, int k21, int k20)
{
    // A non-zero cloak_device stops the launch unless its bit 4 is set: 1 stops it, 5 does not.
    if (carrier->cloak_device != 0 && !(carrier->cloak_device & 4)) return;
    // By defender class: persons, 18, 19, 20, 21, 22, 23, 24.
    int wanted[8] = {persons, k18, k19, k20, k21, k22, k23, k24};
    for (int& w : wanted) w = std::max(w, 0);
    if (carrier->launch_slots) {
        // Defenders already after this attacker count towards the wish: with k18 at 3 and one of
        // kind 18 chasing, two are still wanted. All slots are counted before idle craft are sent,
        // so none goes when a later slot already fills the need.
        for (int i = 0; i < carrier->n_launch_slots; ++i) {
            const LaunchSlot& slot = carrier->launch_slots[i];
            const DynamicObject* o = as_dynamic(slot.object);
            if (slot.state != 1 || !o || !attacker || o->goal != attacker) continue;
            const int c = defender_class(o);
            if (c >= 0 && wanted[c] > 0) --wanted[c];
        }
        for (int i = 0; i < carrier->n_launch_slots; ++i) {
            const LaunchSlot& slot = carrier->launch_slots[i];
            DynamicObject* o = as_dynamic(slot.object);
            if (slot.state != 1 || !o || o->goal) continue;
            const int c = defender_class(o);
            if (c < 0 || wanted[c] == 0) continue;
            // Idle craft already out are used before new ones leave the bays.
            order_strike(o, attacker);
            --wanted[c];
        }
    }
    // What is still wanted is launched, a group stopping at its first failure.
    enum Orders { escort_only, escort_sad, escort_sad_strike };
    // The rows are in launch order, and `group` is the index into wanted. Kinds 21 and 20 stay as
    // escorts of the carrier, while kind 24 gets the search order but no strike.
    const struct {
        int group;
        int kind; // 0: persons
        Orders orders;
    } groups[] = {{0, 0, escort_sad_strike},  {1, 18, escort_sad_strike}, {2, 19, escort_sad_strike},
                  {5, 22, escort_sad_strike}, {6, 23, escort_sad_strike}, {7, 24, escort_sad},
                  {4, 21, escort_only},       {3, 20, escort_only}};
    for (const auto& g : groups) {
        for (int n = 0; n < wanted[g.group]; ++n) {
            int kind = g.kind;
            // Persons are launched as kind 7 in space and as kind 8 or 9, at random, on a planet.
            if (kind == 0) kind = on_planet(carrier) ? 8 + (game_rand() & 1) : 7;
            DynamicObject* o = launch_from_carrier(carrier, attacker, kind, 0, 1);
            // This ends the current group only; the next one still gets its try. Null also comes
            // back when two craft already chase the attacker or an idle one was sent instead.
            if (!o) break;
            order_escort(o, carrier);
            if (g.orders == escort_only) continue;
            order_sad(o, -1, -1);
            if (g.orders == escort_sad_strike && attacker) order_strike(o, attacker);
        }
    }
}

void ai_break_off(DynamicObject* object)
{
    if (!(flags_of(object) & DEF_FIGHTER_LIKE)) return;
    object->mission_parameter_word = 0;
    if (!object->home) {
        ai_leave_region(object, 0);
        return;
    }
    order_return_to_base(object);
    // The home is read again after the order, and a craft that no longer has one leaves the region
    // instead.
    if (!object->home) {
        ai_leave_region(object, 0);
        return;
    }
    // Craft in fleet slots from 1 up stop here: they pass on no leadership, and neither the voices
    // nor the launch slots are touched.
    if (object->fleet_slot >= 1) return;
    DynamicObject* home = as_dynamic(object->home);
    if (home && home->launch_slots) ai_pass_leadership(object);
    fighters_report(object, "PILOT_TARGET_BREAK", true);
    if (home && home->launch_slots)
        for (int i = 0; i < home->n_launch_slots; ++i)
            if (home->launch_slots[i].object == object) home->launch_slots[i].state = 2;
}

void ai_pass_leadership(DynamicObject* leader)
{
    Region* region = leader->region;
    if (!region) return;
    const bool leader_fleet = leader->fleet_slot >= 0;
    DynamicObject* successor = nullptr;
    for (DynamicObject* q = region->objects; q; q = next_dynamic(q)) {
        if (q->escorted != leader) continue;
        // A leader outside the fleet is not succeeded by a fleet craft or by an object with a
        // script id, even if these escort it.
        if (!leader_fleet && (q->fleet_slot >= 0 || object_has_script_id(q))) continue;
        if (!successor) {
            successor = q;
            continue;
        }
        const int qk = q->definition ? q->definition->kind : 0;
        const int sk = successor->definition ? successor->definition->kind : 0;
        if ((q->region == region || successor->region != region) && qk >= sk && q->condition <= successor->condition)
            successor = q;
    }
    if (!successor) return;
    // The successor takes over the leader's goal, escort duty, target and mission, so the group
    // carries on with the same task.
    successor->goal = leader->goal;
    successor->escorted = leader->escorted;
    successor->escort_threat = leader->escort_threat;
    object_set_target(successor, leader->target);
    successor->mission = leader->mission;
    // Objects that had the leader as their goal are turned to the successor too, not just its
    // escorts. The successor has already taken the leader's own `escorted`, so it is not made to
    // escort itself.
    for (DynamicObject* o = region->objects; o; o = next_dynamic(o)) {
        if (o->escorted == leader) o->escorted = successor;
        if (o->goal == leader) o->goal = successor;
    }
}

// The second group (types 4 to 6) comes before the first (types 1 to 3) in the parameters.
WorldObject* random_region_feature(DynamicObject* object, int second_group, int first_group)
{
    Region* region = object->region;
    if (!region || region->planet_surface || region->content_count <= 0 || !region->contents) return nullptr;
    // Ten random draws are made, not a search, so null does not prove that no feature matches.
    // With one match among ten contents, about one call in three finds nothing.
    for (int tries = 0; tries < 10; ++tries) {
        const RegionContent& c = region->contents[game_rand() % region->content_count];
        if ((c.type >= 1 && c.type <= 3 && first_group) || (c.type >= 4 && c.type <= 6 && second_group))
            return c.object;
    }
    return nullptr;
}

void ai_leave_region(DynamicObject* object, int /*parameter*/)
{
    if (object->surface_tag || !(flags_of(object) & DEF_FIGHTER_LIKE) || !manned(object)) return;
    if (object_is_immobile(object) || object->nav_mode == NAV_FIXED_ORBIT) return;
    order_return_to_base(object);
    // With an active home the return order is enough, and no feature is needed.
    if (object->home && object->home->IsActive()) return;
    // Types 1 to 3 are preferred; types 4 to 6 are let in only when the first draws found nothing.
    WorldObject* feature = random_region_feature(object, 0, 1);
    if (!feature) feature = random_region_feature(object, 1, 1);
    object->goal = object_set_target(object, feature);
    object->action = ACTION_COLLIDE;
    object->nav_mode = NAV_FOLLOW;
    // A craft already leaving gets a fresh target but does not set off the pilot's voice again.
    if (object->mission == MISSION_LEAVE) return;
    object->mission = MISSION_LEAVE;
    fighters_report(object, "PILOT_TARGET_FLEE", false);
}

void ai_leave_to_feature(DynamicObject* object)
{
    if (!manned(object) || object_is_immobile(object) || object->nav_mode == NAV_FIXED_ORBIT) return;
    if (on_planet(object) && object->surface_tag) {
        object->mission = MISSION_SAD;
        object->action = ACTION_HALT;
        return;
    }
    Region* region = object->region;
    int n = 0;
    // Counting first and then picking the k-th match gives each feature of types 1 to 3 the same
    // chance and cannot miss, unlike random_region_feature. A null region leaves n at 0, so the
    // second loop needs no null test.
    for (int i = 0; region && region->contents && i < region->content_count; ++i)
        if (region->contents[i].type >= 1 && region->contents[i].type <= 3) ++n;
    if (n == 0) {
        ai_leave_region(object, 0);
        return;
    }
    int k = game_rand() % n;
    for (int i = 0; i < region->content_count; ++i) {
        const RegionContent& c = region->contents[i];
        // k is lowered only for matching types, because the type tests come first. With types 5,
        // 2, 1, 3 and k = 1, the 5 is passed over, the 2 brings k to 0 and the 1 is chosen.
        if (c.type < 1 || c.type > 3 || k-- != 0) continue;
        object->goal = object_set_target(object, c.object);
        break;
    }
    object->mission = MISSION_LEAVE;
    object->action = ACTION_COLLIDE;
    object->nav_mode = NAV_FOLLOW;
}

void ai_send_rescue(DynamicObject* carrier)
{
    if (!carrier->launch_slots) return;
    for (int i = 0; i < carrier->n_launch_slots; ++i) {
        const LaunchSlot& slot = carrier->launch_slots[i];
        DynamicObject* o = as_dynamic(slot.object);
        if ((slot.state != 1 && slot.state != 2) || !o || !o->IsActive() || o->towed_by) continue;
        // Help is needed when the craft is disabled in either way or its engine rating is under
        // 10.
        if (!o->disabled_state && !o->disabled && o->engine_rating >= 10) continue;
        bool towed_already = false;
        for (int j = 0; j < carrier->n_launch_slots && !towed_already; ++j) {
            const LaunchSlot& other = carrier->launch_slots[j];
            const DynamicObject* x = as_dynamic(other.object);
            if (j == i || (other.state != 1 && other.state != 2) || !x) continue;
            // A tow counts only while the towing craft is active and not disabled itself; if it
            // breaks down, another rescuer may be sent.
            towed_already = x->IsActive() && !x->disabled && !x->disabled_state && x->towed == o;
        }
        if (towed_already) continue;
        // Without an attacker the launch goes straight to the first ready bay of kind 20, and
        // slots waiting on a timer are not freed.
        DynamicObject* rescuer = launch_from_carrier(carrier, nullptr, 20, 0, 1);
        if (!rescuer) continue;
        order_halt(o);
        // Persons are picked up; anything else is towed back to this carrier.
        if (object_is_person(o))
            order_recover(rescuer, o, 0);
        else
            tow_object(rescuer, o, 0, carrier, 0);
    }
}

void ai_tow_disabled_to_station(DynamicObject* tower)
{
    Region* region = tower->region;
    DynamicObject* candidate = nullptr;
    WorldObject* station = nullptr;
    for (DynamicObject* x = region ? region->objects : nullptr; x; x = next_dynamic(x)) {
        if (x == tower) continue;
        // Both ends of a tow are checked, the object's own towed_by and the `towed` of everything
        // in the region, so that two craft do not go for the same wreck.
        bool towed_by_someone = x->towed_by != nullptr;
        for (DynamicObject* y = region->objects; y && !towed_by_someone; y = next_dynamic(y))
            towed_by_someone = y->towed == x;
        if ((x->disabled_state || x->disabled) && x->IsActive() && object_is_towable(x) && !towed_by_someone)
            candidate = x;
        else if (object_is_station(x) && !object_is_hostile(tower, x, false))
            station = x;
    }
    if (candidate) {
        order_halt(candidate);
        // A friendly station in the same region is preferred; the wider search runs only when
        // there is none.
        if (!station) station = find_nearest_friendly_of_kind(tower, 26, 43, 43);
        if (station) tow_object(tower, candidate, 0, station, 0);
        return;
    }
    // With nothing to tow, or no region, the craft goes home.
    order_return_to_base(tower);
}

void ai_break_off_all_with_id(int id)
{
    for (int r = 0; r < region_count; ++r)
        for (DynamicObject* o = regions[r].objects; o;) {
            // The next object is read before the break-off, so the walk does not depend on what
            // that call does to this one's place in the list.
            DynamicObject* next = next_dynamic(o);
            if (o->launcher_id == id) ai_break_off(o);
            o = next;
        }
}
