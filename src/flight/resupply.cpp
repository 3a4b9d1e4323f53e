#include "flight/resupply.h"

#include "core/fatal_error.h"
#include "data/class_database.h"
#include "data/object_definitions.h"
#include "dynamics/condition.h"
#include "dynamics/dynamic_object.h"
#include "world/region_lists.h"

#include <algorithm>
#include <new>

namespace {

constexpr int VAR_MISSILES = 3;
constexpr std::int16_t SLOT_WAITS_FOR_RESUPPLY = 4;
constexpr std::uint32_t SURFACE_DESTROYED = 0x2;

// Class values come from the class database file: a value of an unexpected shape reads as 0.
int item_count(const ClassValue* v)
{
    return v && (v->tag == class_tag_list || v->tag == class_tag_struct) ? static_cast<int>(v->items.size()) : 0;
}

const ClassValue* item(const ClassValue* v, int i)
{
    return i < item_count(v) ? v->items[i].get() : nullptr;
}

std::int16_t short_of(long v)
{
    return static_cast<std::int16_t>(std::clamp<long>(v, -32768, 32767));
}

int number_of(const ClassValue* v)
{
    if (!v) return 0;
    if (v->tag == class_tag_short) return v->short_value;
    if (v->tag == class_tag_int) return v->int_value;
    return 0;
}

// A missile is named by its class (the class's definition) or by a plain definition index.
int definition_of(const ClassValue* v)
{
    if (v && v->tag == class_tag_class) return v->class_ref ? v->class_ref->definition_index : 0;
    return number_of(v);
}

} // namespace

void rearm_object(DynamicObject* object)
{
    const ObjectDefinition* def = object->definition;
    if (object->missile_tubes && def)
        for (int i = 0; i < def->tube_count; ++i) object->missile_tubes[i] = MissileTube{};

    ClassVariable* variable = object->class_entry ? class_find_variable(object->class_entry, VAR_MISSILES) : nullptr;
    if (!variable || !variable->value) return;
    const ClassValue* list = variable->value.get();
    const int n = std::min(item_count(list), 32767);

    // The array is reused while the list keeps its length; a list of another length gets an array of its
    // own size, so that no pair is written past the end.
    if (!object->missiles || n != object->n_missiles) {
        delete[] object->missiles;
        object->missiles = nullptr;
        if (n > 0) {
            object->missiles = new (std::nothrow) MissileStore[n]();
            if (!object->missiles) out_of_memory("Dyn_ai", __LINE__);
        }
    }
    object->n_missiles = static_cast<std::int16_t>(n);
    // Each entry is (count, missile class), the layout the initialisation reads.
    for (int i = 0; i < n; ++i) {
        const ClassValue* entry = item(list, i);
        object->missiles[i].count = short_of(number_of(item(entry, 0)));
        object->missiles[i].definition_index = short_of(definition_of(item(entry, 1)));
    }
}

void clear_pending_launch_slots(DynamicObject* object)
{
    for (int i = 0; i < object->n_launch_slots && object->launch_slots; ++i) {
        LaunchSlot& slot = object->launch_slots[i];
        if (slot.state != SLOT_WAITS_FOR_RESUPPLY) continue;
        slot.state = 0;
        slot.timer = 0;
    }
}

void repair_object_full(DynamicObject* object)
{
    set_disabled(object, 0);
    object->shield = object->shield_max;
    object->armor = object->armor_max;
    for (std::uint8_t& r : object->ratings) r = 100;
    object->disabled_state = 0;
    object->condition = 100;
    object->condition_mark = 100;
    if (object->surface_tag) static_cast<SurfaceTag*>(object->surface_tag)->flags &= ~SURFACE_DESTROYED;
}
