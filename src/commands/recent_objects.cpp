/*
 * Keeps three short tables of object pointers in order of recency and turns one object into a menu
 * row. Pushing and forgetting reach a table by its list number, while the priority checks use the
 * priority_list reference to the same storage. recent_object_note tests for a duplicate and for
 * room before it pushes, so it never drops an entry; a direct push can. Removal leaves null holes,
 * which the next push of an unlisted object closes. The tables hold plain pointers, so an object
 * has to be forgotten before it is destroyed.
 */
#include "commands/recent_objects.h"

#include "crew/object_info.h"
#include "data/connect.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/object_state_names.h"
#include "hud/contact_list.h"
#include "hud/panel_text.h"
#include "world/fleet_records.h"

#include <cstdio>
#include <span>

RecentObjectTables recent_object_tables;

namespace {

constexpr unsigned KIND_FLAG_NO_DAMAGE = 0x1000000;

std::span<WorldObject*> table(int list)
{
    switch (list) {
    case 0:
        return recent_object_tables.recently_observed_objects;
    case 1:
        return recent_object_tables.recently_ordered_objects;
    case 2:
        return recent_object_tables.priority_list;
    default:
        // An unknown list number gives an empty span, so a push returns early and a loop over it
        // does nothing.
        return {};
    }
}

// A data text as it may stand inside a menu item: the bytes that start, cut or split items, make
// columns or colours become blanks, so that a name cannot change which item is which.
std::string menu_safe(const char* text)
{
    std::string s(text ? text : "");
    for (char& c : s)
        switch (static_cast<unsigned char>(c)) {
        case '|':
        case '@':
        case '*':
        case '~':
        case '\t':
        case 0x1b:
        case 0xdd:
            c = ' ';
            break;
        default:
            break;
        }
    return s;
}

std::string region_text(const WorldObject* object)
{
    return menu_safe(region_display_name(object->region ? object->region->name : nullptr).c_str());
}

} // namespace

void recent_object_push(int list, WorldObject* object)
{
    const std::span<WorldObject*> t = table(list);
    if (!object || t.empty()) return;
    const std::size_t n = t.size();
    for (std::size_t i = 0; i < n; ++i)
        if (t[i] == object) {
            // Only the entries ahead of the old place shift: pushing C into A B C D gives C A B D.
            for (std::size_t k = i; k > 0; --k) t[k] = t[k - 1];
            t[0] = object;
            return;
        }
    // Close the holes, keeping the filled slots in their order, then make room at the front.
    std::size_t filled = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (t[i]) t[filled++] = t[i];
    for (std::size_t i = filled; i < n; ++i) t[i] = nullptr;
    // The holes are closed by now, so the last slot holds an object only if the table was full;
    // only then does an entry fall off.
    for (std::size_t k = n - 1; k > 0; --k) t[k] = t[k - 1];
    t[0] = object;
}

bool priority_contains(const WorldObject* object)
{
    // A null argument matches an empty slot, so the result also tests the argument: null never
    // counts as listed.
    for (const WorldObject* o : priority_list)
        if (o == object) return object != nullptr;
    return false;
}

void priority_remove(const WorldObject* object)
{
    for (WorldObject*& o : priority_list)
        if (o == object) o = nullptr;
}

bool priority_has_room()
{
    for (const WorldObject* o : priority_list)
        if (!o) return true;
    return false;
}

void recent_object_note(WorldObject* object)
{
    if (object && !priority_contains(object) && priority_has_room()) recent_object_push(2, object);
}

void recent_objects_clear()
{
    recent_object_tables = RecentObjectTables{};
}

void recent_objects_forget(const WorldObject* object)
{
    if (!object) return;
    for (int list = 0; list < 3; ++list)
        for (WorldObject*& o : table(list))
            if (o == object) o = nullptr;
}

void append_object_row(std::string& text, WorldObject* object)
{
    if (!object) return;
    DynamicObject* d = as_dynamic(object);
    if (!d) {
        text += "|" + region_text(object) + "\t\t\t" + menu_safe(object_name_plain(object));
        return;
    }
    // This colour code is added outside menu_safe, which would blank its escape byte.
    text += "|\033c";
    text += static_cast<char>(contact_colour(object, 0));
    text += region_text(object) + "\t";
    text += menu_safe(race_code(d->race)) + "\t" + menu_safe(affiliation_code(d->caste)) + "\t" +
            menu_safe(object_name_plain(object)) + "\t" + menu_safe(mission_name(d)) + "\t";
    if (d->target && d->target != object) text += menu_safe(object_name_plain(d->target));
    text += "\t";
    if (object_kind_flags(object) & KIND_FLAG_NO_DAMAGE) {
        // Three tabs, as many as the values below use, keep the range in the same column.
        text += "\t\t\t";
    } else {
        char values[96];
        std::snprintf(values, sizeof values, "\tSHE:%d\tHUL:%d\tINT:%d", d->shield, d->armor, d->condition);
        text += values;
    }
    if (player_object && object->region == player_object->region)
        text += format_named_value("\tRNG:", player_object->position.Minus(object->position).Length());
}
