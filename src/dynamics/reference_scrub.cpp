/*
 * Takes one world object out of the pointers that dynamic objects and fleet records keep to it.
 * Bit flags from the caller choose which fields are visited. object_refers_to_any reads the same
 * fields of a dynamic object for several objects at once and changes nothing, so a caller can ask
 * it first and skip the scrub on false. The two walks must therefore cover the same fields.
 */
#include "dynamics/reference_scrub.h"

#include "core/debug_log.h"
#include "core/frame_state.h"
#include "crew/gamer.h"
#include "crew/object_info.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "flight/orders.h"
#include "world/fleet_records.h"

#include <algorithm>
#include <cstdint>

namespace {

// Takes the pointer by reference, so the caller's own field or array element is nulled. T may be a
// class derived from WorldObject; only addresses are compared.
template <typename T> void clear_if(T*& field, const WorldObject* o)
{
    if (field == o) field = nullptr;
}

void forget_relations(DynamicObject* d, const WorldObject* o)
{
    // link points at the pointer that leads to the node, be it the list head or a next field, so
    // the first node needs no special case. It stays put after a removal: with two nodes about o
    // in front of a third, both go and relations ends up at the third.
    for (RelationNode** link = &d->relations; *link;) {
        RelationNode* node = *link;
        if (node->object == o) {
            *link = node->next;
            // The list owns its nodes. The successor has to be read out of the node before this.
            delete node;
        } else {
            link = &node->next;
        }
    }
}

void empty_launch_slots(DynamicObject* d, const WorldObject* o)
{
    if (!d->launch_slots) return;
    // There is no early exit, so each slot that holds o is emptied.
    for (int i = 0; i < d->n_launch_slots; ++i) {
        LaunchSlot& slot = d->launch_slots[i];
        if (slot.object != o) continue;
        slot.state = 4;
        slot.object = nullptr;
        // An absolute time on the game clock, not a countdown: a craft lost at minute 600 gives
        // 2400.
        slot.timer = game_clock_minutes + LAUNCH_SLOT_RESUPPLY_MINUTES;
        debug_printf("%s fighter %d destroyed (resupply in %d minutes)\n", object_name(d), i,
                     LAUNCH_SLOT_RESUPPLY_MINUTES);
    }
}

} // namespace

bool scrub_object_references(DynamicObject* d, const WorldObject* o, std::uint32_t fields)
{
    if (!d || !o) return false;
    if (fields & SCRUB_RELATIONS) forget_relations(d, o);
    // Entries are nulled in place and the array is not closed up, so code that walks tracked has
    // to accept null gaps.
    if ((fields & SCRUB_TRACKED) && d->tracked)
        for (int i = 0; i < d->max_tracked; ++i) clear_if(d->tracked[i], o);
    if (fields & SCRUB_GOAL) clear_if(d->goal, o);
    bool lost_target = false;
    // Tested before the target is cleared, since the answer to the caller depends on it.
    if ((fields & SCRUB_TARGET) && object_target(d) == o) {
        object_set_target(d, nullptr);
        lost_target = true;
    }
    // The field is also cleared on its own, in case it still holds o. If only this field held o,
    // the function still answers false.
    if (fields & SCRUB_TARGET) clear_if(d->target, o);
    if (fields & SCRUB_LAUNCHER) clear_if(d->launcher, o);
    if (fields & SCRUB_LEADER) clear_if(d->leader, o);
    if (fields & SCRUB_ESCORTED) clear_if(d->escorted, o);
    if (fields & SCRUB_ORBIT_BODY) clear_if(d->orbit_body, o);
    if (fields & SCRUB_HOME) clear_if(d->home, o);
    if (fields & SCRUB_DOCK_TARGET) clear_if(d->dock_target, o);
    if (fields & SCRUB_TOWS) {
        clear_if(d->towed, o);
        clear_if(d->tractor_anchor, o);
        clear_if(d->attached_to, o);
        clear_if(d->landed_on, o);
        clear_if(d->towed_by, o);
        clear_if(d->tow_target, o);
    }
    // The narrower set, for ending a tow while tractor_anchor, attached_to and landed_on stay.
    // With both flags given this pass finds nothing left to clear.
    if (fields & SCRUB_TOW_LINKS) {
        clear_if(d->towed, o);
        clear_if(d->towed_by, o);
        clear_if(d->tow_target, o);
    }
    if (fields & SCRUB_ROUTE_STEP) clear_if(d->route_step, o);
    if (fields & SCRUB_LAUNCH_SLOTS) empty_launch_slots(d, o);
    const ObjectDefinition* definition = d->definition;
    // The array lengths come from the definition, so without one neither array can be walked. Each
    // array may also be null by itself.
    if ((fields & SCRUB_TURRETS) && definition) {
        if (d->turrets)
            for (int i = 0; i < definition->turret_count; ++i) clear_if(d->turrets[i].target, o);
        if (d->missile_tubes)
            for (int i = 0; i < definition->tube_count; ++i) clear_if(d->missile_tubes[i].target, o);
    }
    // The nodes stay in the list with a null object, unlike the relation nodes, which are freed.
    if (fields & SCRUB_ATTACHED)
        for (AttachedNode* node = d->attached; node; node = node->next) clear_if(node->object, o);
    // pr_count is not lowered; a cleared entry stays as a null in its place.
    if (fields & SCRUB_OBJECT_LIST) {
        if (d->pr)
            for (int i = 0; i < d->pr_count; ++i) clear_if(d->pr[i], o);
        clear_if(d->tdu_object, o);
    }
    if (fields & SCRUB_WORK_LINKS) {
        clear_if(d->escort_threat, o);
        clear_if(d->locked_object, o);
        clear_if(d->contact_object, o);
        clear_if(d->aim_target, o);
        clear_if(d->hostility_link, o);
    }
    return lost_target;
}

namespace {

// A few objects looked for among pointers; the bounds of their addresses turn most pointers away at once.
class ObjectSet {
public:
    // Keeps the caller's array without copying it, so the array must outlive the set. A null entry
    // does no harm: it only pulls the lower bound to 0, and Holds turns null away by itself.
    ObjectSet(const WorldObject* const* objects, std::size_t count) : objects_(objects), count_(count)
    {
        for (std::size_t i = 0; i < count; ++i) {
            const auto at = reinterpret_cast<std::uintptr_t>(objects[i]);
            lo_ = std::min(lo_, at);
            hi_ = std::max(hi_, at);
        }
    }
    bool Holds(const WorldObject* p) const
    {
        // Compared as integers because the order of pointers to unrelated objects is not defined
        // by the language.
        const auto at = reinterpret_cast<std::uintptr_t>(p);
        // With objects at 0x1000 and 0x5000, a pointer 0x6000 is turned away here, while 0x3000
        // passes and is refused by the loop below.
        if (!p || at < lo_ || at > hi_) return false;
        for (std::size_t i = 0; i < count_; ++i)
            if (objects_[i] == p) return true;
        return false;
    }

private:
    const WorldObject* const* objects_;
    std::size_t count_;
    // The bounds start crossed, so the first object sets both of them and an empty set holds
    // nothing.
    std::uintptr_t lo_ = UINTPTR_MAX;
    std::uintptr_t hi_ = 0;
};

} // namespace

// The fields read here are those scrub_object_references clears, flag for flag.
bool object_refers_to_any(const DynamicObject* d, const WorldObject* const* objects, std::size_t count,
                          std::uint32_t fields)
{
    if (!d || count == 0) return false;
    const ObjectSet set(objects, count);
    if (fields & SCRUB_RELATIONS)
        for (const RelationNode* node = d->relations; node; node = node->next)
            if (set.Holds(node->object)) return true;
    if ((fields & SCRUB_TRACKED) && d->tracked)
        for (int i = 0; i < d->max_tracked; ++i)
            if (set.Holds(d->tracked[i])) return true;
    if ((fields & SCRUB_GOAL) && set.Holds(d->goal)) return true;
    // Both places are asked because the scrub clears both, and they need not agree.
    if ((fields & SCRUB_TARGET) && (set.Holds(object_target(d)) || set.Holds(d->target))) return true;
    if ((fields & SCRUB_LAUNCHER) && set.Holds(d->launcher)) return true;
    if ((fields & SCRUB_LEADER) && set.Holds(d->leader)) return true;
    if ((fields & SCRUB_ESCORTED) && set.Holds(d->escorted)) return true;
    if ((fields & SCRUB_ORBIT_BODY) && set.Holds(d->orbit_body)) return true;
    if ((fields & SCRUB_HOME) && set.Holds(d->home)) return true;
    if ((fields & SCRUB_DOCK_TARGET) && set.Holds(d->dock_target)) return true;
    // These three belong to either tow flag; the other three are asked for only under SCRUB_TOWS.
    if ((fields & (SCRUB_TOWS | SCRUB_TOW_LINKS)) &&
        (set.Holds(d->towed) || set.Holds(d->towed_by) || set.Holds(d->tow_target)))
        return true;
    if ((fields & SCRUB_TOWS) &&
        (set.Holds(d->tractor_anchor) || set.Holds(d->attached_to) || set.Holds(d->landed_on)))
        return true;
    if ((fields & SCRUB_ROUTE_STEP) && set.Holds(d->route_step)) return true;
    if ((fields & SCRUB_LAUNCH_SLOTS) && d->launch_slots)
        for (int i = 0; i < d->n_launch_slots; ++i)
            if (set.Holds(d->launch_slots[i].object)) return true;
    const ObjectDefinition* definition = d->definition;
    if ((fields & SCRUB_TURRETS) && definition) {
        if (d->turrets)
            for (int i = 0; i < definition->turret_count; ++i)
                if (set.Holds(d->turrets[i].target)) return true;
        if (d->missile_tubes)
            for (int i = 0; i < definition->tube_count; ++i)
                if (set.Holds(d->missile_tubes[i].target)) return true;
    }
    if (fields & SCRUB_ATTACHED)
        for (const AttachedNode* node = d->attached; node; node = node->next)
            if (set.Holds(node->object)) return true;
    if (fields & SCRUB_OBJECT_LIST) {
        if (d->pr)
            for (int i = 0; i < d->pr_count; ++i)
                if (set.Holds(d->pr[i])) return true;
        if (set.Holds(d->tdu_object)) return true;
    }
    if ((fields & SCRUB_WORK_LINKS) &&
        (set.Holds(d->escort_threat) || set.Holds(d->locked_object) || set.Holds(d->contact_object) ||
         set.Holds(d->aim_target) || set.Holds(d->hostility_link)))
        return true;
    // A false lets the caller skip the scrub, so a field added there but not here would leave a
    // stale pointer behind.
    return false;
}

void scrub_fleet_record(ShipRecord* record, const WorldObject* o, std::uint32_t fields)
{
    if (!record || !o) return;
    if (fields & SCRUB_FLEET_ORDERS) {
        clear_if(record->order_target, o);
        clear_if(record->order_object, o);
    }
    if (fields & SCRUB_FLEET_DESIGNATIONS) {
        const int count = fleet_designation_count(record);
        for (int i = 0; i < count; ++i) {
            MtdState& designation = record->designations[i];
            if (designation.target != o) continue;
            // Slot 0 keeps its other members and loses only target and state. If o is the target
            // of slots 0 and 3, slot 3 is cleared whole.
            if (i == 0) {
                designation.target = nullptr;
                designation.state = 0;
            } else {
                designation.Clear();
            }
        }
    }
    // Orders and designations are handled above for any record; the probe and drone slots below
    // only for capital ships, so this return has to stay between them.
    if (!record->is_capital_ship) return;
    if (fields & SCRUB_FLEET_PROBES) {
        for (int i = 0; i < 10; ++i) {
            ProbeSlot& slot = record->probe_slots[i];
            if (slot.probe != o) continue;
            // The reload goes by slot index to the global gamer, not to the record. Without a
            // gamer the slot is still reset.
            if (gamer) gamer->reload_probe(i);
            debug_printf("Probe in slot %d detached\n", i);
            probe_slot_reset(&slot);
        }
    }
    // The loop variable is a reference to the pointer, so the array entry itself is nulled and not
    // a copy.
    if (fields & SCRUB_FLEET_DRONES)
        for (WorldObject*& object : record->carried_objects) clear_if(object, o);
}
