/*
 * Reduces an object's ratings to one condition value and carries out the disabling that a low
 * condition leads to. The object's kind selects which ratings count and the condition is their
 * mean, while a person's comes from its health or crew record. set_disabled zeroes disabled_flags,
 * and refresh_disabled_timer acts only when those flags are set and the timer is still above 0, so
 * flags have to be set after disabling, not before.
 */
#include "dynamics/condition.h"

#include "crew/crew_member.h"
#include "data/alliance.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "flight/orders.h"
#include "onfoot/person_actions.h"
#include "world/fleet_records.h"
#include "world/region_lists.h"

// Bit 1 selects structure, 2 weapons, 4 engine, and 8 or 16 systems. A kind outside the list
// yields 0, which gives a condition of 0 to anything but a person.
int ObjectDefinition::ConditionMask() const
{
    switch (kind) {
    case 1:
        return 2;
    case 2:
    case 3:
        return 16;
    case 10:
        return 10;
    case 11:
    case 17:
    case 21:
    case 24:
    case 25:
    case 26:
        return 15;
    case 12:
        return 12;
    case 13:
        return 8;
    case 14:
    case 15:
    case 18:
    case 19:
    case 22:
    case 23:
    case 27:
    case 28:
    case 32:
    case 33:
        return 14;
    case 20:
        return 13;
    default:
        return 0;
    }
}

void update_condition(DynamicObject* o)
{
    const int mask = o->definition ? o->definition->ConditionMask() : 0;
    int groups = 0;
    int sum = 0;
    if (mask & 1) {
        ++groups;
        sum += o->structure_rating;
    }
    if (mask & 2) {
        ++groups;
        sum += o->weapons_rating;
    }
    if (mask & 4) {
        ++groups;
        sum += o->engine_rating;
    }
    if (mask & (8 | 16)) {
        ++groups;
        sum += o->systems_rating;
    }
    // The mean is truncated: under mask 14, ratings of 100, 50 and 25 give 175 / 3 = 58. The test
    // for no groups avoids a division by zero.
    int condition = groups == 0 ? 0 : sum / groups;
    if (object_is_person(o))
        condition = o->crew_index < 0 ? o->structure_rating : crew_life_factor(crew_member_by_index(o->crew_index));
    o->condition = static_cast<std::int16_t>(condition);
    if (o->capture_ms == 0 && o->condition < o->condition_low) o->condition_low = o->condition;
}

void set_disabled(DynamicObject* o, int on)
{
    o->disabled = on ? 1 : 0;
    const bool person = object_is_person(o);
    // Enabling returns early, so the targets and relations dropped when the object was disabled
    // are not brought back.
    if (!on) {
        if (person) set_stance(o, 0);
        return;
    }
    if (person) set_stance(o, 2);
    o->effect_flags &= static_cast<std::uint8_t>(~0x0Cu);
    object_set_target(o, nullptr);
    o->target = nullptr;
    o->towed = nullptr;
    o->disabled_flags = 0;
    relation_memory_free(o);
    if (o->tracked)
        for (int i = 0; i < o->max_tracked; ++i) o->tracked[i] = nullptr;
    const ObjectDefinition* definition = o->definition;
    if (o->turrets && definition)
        for (int i = 0; i < definition->turret_count; ++i) o->turrets[i].target = nullptr;
    if (o->missile_tubes && definition)
        for (int i = 0; i < definition->tube_count; ++i) o->missile_tubes[i].target = nullptr;
}

void start_disabled_timer(DynamicObject* o)
{
    if (o->fleet_slot < 0 && !object_has_script_id(o)) o->disabled_timer_ms = DISABLED_TIMER_MS;
}

void refresh_disabled_timer(DynamicObject* o)
{
    if (o->disabled_timer_ms > 0 && o->disabled && o->disabled_flags != 0) start_disabled_timer(o);
}

void person_hit_reaction(DynamicObject* p, bool force)
{
    if (!p || p == player_object || !object_is_person(p)) return;
    if (p->gesture == 0 && (needs_medpak(p, 1) || needs_nutripak(p, 1) || needs_armor_repair(p, 1)))
        person_gesture(p, 13, 0);
    // An unforced hit leaves a running timer alone instead of extending it.
    if (force || p->pain_timer_ms == 0) p->pain_timer_ms = 3000;
}
