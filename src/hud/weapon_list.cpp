// The list of weapon types of the player's craft, stepping designation 0 through it, and the HUD
// readout of the weapon and its lock.
#include "hud/weapon_list.h"

#include "commands/craft_orders.h"
#include "core/display_state.h"
#include "core/frame_state.h"
#include "core/integer_math.h"
#include "crew/craft_readiness.h"
#include "crew/craft_weapons.h"
#include "crew/object_info.h"
#include "data/connect.h"
#include "data/language_texts.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "hud/g2d.h"
#include "hud/hud_drawer.h"
#include "world/fleet_records.h"

#include <cstdio>
#include <cstring>

// Keeps the player's weapon types as a list with one entry per item class, and moves designation 0
// through it. build_weapon_list fills the shared array from the loadout slots; cycle_weapon
// rebuilds it on each step before looking up the current class, so it never works from an old
// list. The designation stores a slot number, not a list position, and the lock panel reads it
// back through the slot's class. The functions work on player_object and do nothing useful without
// one.
WeaponListEntry weapon_list[WEAPON_LIST_SIZE];

namespace {

// Marks both an empty loadout slot and the free entry that ends the list.
constexpr int NO_ITEM = 9999;
constexpr int NO_WEAPON = 255;
constexpr int ITEM_GUN_ROUNDS = 283;
constexpr unsigned RANGE_GROUND_ATTACK = 0x400;
constexpr unsigned RANGE_GROUND = 0x800;
constexpr unsigned RANGE_SPACE = 0x1000;
// Text placements of draw_text: right edge at x and bottom at y; bottom at y.
constexpr int PLACE_RIGHT_BOTTOM = 6;
constexpr int PLACE_BOTTOM = 2;

int weapon_slot_count(const ShipRecord* p)
{
    return p->is_command_craft ? 20 : 10;
}

unsigned definition_category(int index)
{
    // An index outside the table gives no flags, and a weapon without flags reaches nothing.
    if (index < 0 || index >= static_cast<int>(object_definitions.names.size())) return 0;
    return static_cast<unsigned>(object_definitions.names[static_cast<std::size_t>(index)].name_flags);
}

MtdState* main_designation(ShipRecord* p)
{
    // Also takes a null craft, so callers can test the result alone before they use either
    // pointer.
    return p && p->mtd_states ? &p->mtd_states[0] : nullptr;
}

bool has_weapon(const MtdState* d)
{
    // The index is an unsigned byte read as signed: 255, the value for no weapon, becomes -1.
    return static_cast<std::int8_t>(d->weapon_index) >= 0;
}

// The entries in use: the list ends at the first whose count is 0.
int weapon_list_length()
{
    // A full list has no end entry, so the size has to stop the count as well.
    int n = 0;
    while (n < WEAPON_LIST_SIZE && weapon_list[n].slot_count != 0) ++n;
    return n;
}

} // namespace

void build_weapon_list(int rockets_only)
{
    // The end entry is written before the player is looked up, so the list reads as empty when
    // there is none.
    weapon_list[0] = {0, 0, NO_ITEM};
    ShipRecord* p = player_object;
    if (!p) return;
    const int slots = weapon_slot_count(p);
    for (int i = 0; i < slots; ++i) {
        const int t = loadout_slot_class(p, i);
        if (t == NO_ITEM || slot_on_hard_point(i) || weapon_slot_class_flagged(i)) continue;
        if (rockets_only && t != 273 && t != 277) continue;
        // A known class raises its count; a new one takes the end entry and moves the end on by
        // one. Slots holding 273, 277, 273 give {0, 2, 273} and {1, 1, 277}. Once the list is
        // full, further classes are left out.
        for (int e = 0; e < WEAPON_LIST_SIZE; ++e) {
            if (weapon_list[e].item == NO_ITEM) {
                weapon_list[e] = {i, 1, t};
                if (e + 1 < WEAPON_LIST_SIZE) weapon_list[e + 1] = {0, 0, NO_ITEM};
                break;
            }
            if (weapon_list[e].item == t) {
                ++weapon_list[e].slot_count;
                break;
            }
        }
    }
}

void cycle_weapon(int previous)
{
    ShipRecord* p = player_object;
    MtdState* d = main_designation(p);
    if (!d || !launchers_available(p)) return;
    if (p->is_other_craft) {
        bool empty = true;
        // Only when all ten slots are empty are they loaded with gun rounds, and the reserve is
        // asked again before each slot.
        for (int i = 0; i < 10 && empty; ++i) empty = loadout_slot_class(p, i) == NO_ITEM;
        if (empty)
            for (int i = 0; i < 10; ++i)
                if (craft_ammo_reserve(p) > 0) craft_reload_weapon_slot(p, i, ITEM_GUN_ROUNDS);
    }
    // Has to follow the reloading, so that rounds just loaded are in the list.
    build_weapon_list(0);
    const int n = weapon_list_length();
    if (has_weapon(d)) {
        const int c = craft_weapon_slot_class(p, 0);
        for (int e = 0; e < n; ++e) {
            if (weapon_list[e].item != c) continue;
            // No weapon is a stop of its own in both directions: with types A, B and C, stepping
            // on from C clears the designation and the next step gives A; stepping back from A
            // clears it and the next gives C.
            if (!previous) {
                if (e + 1 < n)
                    d->weapon_index = static_cast<std::uint8_t>(weapon_list[e + 1].first_slot);
                else
                    d->Clear();
            } else if (e > 0) {
                d->weapon_index = static_cast<std::uint8_t>(weapon_list[e - 1].first_slot);
            } else {
                d->Clear();
            }
            return;
        }
    }
    // Reached when nothing is designated or the designated class is not in the list: forward
    // starts at the first entry, backward at the last.
    if (!previous) {
        if (n > 0)
            d->weapon_index = static_cast<std::uint8_t>(weapon_list[0].first_slot);
        else
            d->Clear();
    } else if (n > 0) {
        d->weapon_index = static_cast<std::uint8_t>(weapon_list[n - 1].first_slot);
    }
}

void select_weapon_by_type(int item)
{
    ShipRecord* p = player_object;
    MtdState* d = main_designation(p);
    if (!d) return;
    const int slots = p->is_command_craft ? 30 : 10;
    for (int i = 0; i < slots; ++i)
        if (loadout_slot_class(p, i) == item && !slot_on_hard_point(i)) {
            // The first slot with the item wins. When none has it, the selection steps on as
            // cycle_weapon does.
            d->weapon_index = static_cast<std::uint8_t>(i);
            return;
        }
    cycle_weapon(0);
}

bool any_weapon_designated()
{
    const ShipRecord* p = player_object;
    // With weapons not armed the answer is false, whatever the designations hold. A true answer
    // also proves mtd_states is not null, which the lock panel relies on.
    if (!p || !p->weapons_armed || !p->mtd_states) return false;
    const int n = p->is_command_craft ? 9 : 1;
    for (int i = 0; i < n; ++i)
        if (p->mtd_states[i].weapon_index != NO_WEAPON) return true;
    return false;
}

int weapon_reaches_target(int weapon_type, const WorldObject* target)
{
    // Zero stands for no weapon, which lets the function return the type itself as its yes.
    if (weapon_type == 0 || !target) return 0;
    const unsigned w = definition_category(weapon_type);
    const unsigned t = object_kind_flags(target);
    // On a surface one shared ground flag is enough: a weapon with 0x400 and 0x800 reaches a
    // target with 0x800, but one with only 0x400 does not.
    if (target->region && target->region->planet_surface != 0)
        return (w & t & (RANGE_GROUND_ATTACK | RANGE_GROUND)) ? weapon_type : 0;
    // Elsewhere, also for a target without a region, both need the space flag, and a weapon that
    // carries 0x400 as well is refused.
    return (t & RANGE_SPACE) && (w & RANGE_SPACE) && !(w & RANGE_GROUND_ATTACK) ? weapon_type : 0;
}

void draw_missile_lock_panel(int state_x, int state_y, int name_x, int name_y, int reach_x, int reach_y)
{
    ShipRecord* p = player_object;
    if (!p) return;
    const int colour = hud_colour();
    const int sy = design_y(state_y);
    const char* mode = "NAV";
    if (p->weapons_armed) {
        if (any_weapon_designated()) {
            const int t = craft_weapon_slot_class(p, 0);
            const char* name = probe_kind_text(t);
            if (!name) name = "";
            char text[128];
            if (p->is_other_craft) {
                int count = 0;
                // Counts the slots that hold the designated class, so the number shown is of
                // slots.
                for (int i = 0; i < 10; ++i) count += loadout_slot_class(p, i) == t ? 1 : 0;
                std::snprintf(text, sizeof text, "%s X %d", name, count);
            } else {
                std::snprintf(text, sizeof text, "%s", name);
            }
            // The name proper follows a three-letter class code and a blank; a shorter text shows
            // nothing there rather than whatever lies past its end.
            const std::size_t length = std::strlen(text);
            if (length > 4) draw_text(text + 4, design_x(name_x), design_y(name_y), PLACE_RIGHT_BOTTOM, 0, colour, false);
            // Cuts the text down to the class code, which is what the reach line shows. length was
            // taken before the cut.
            if (length > 3) text[3] = 0;
            const int reach = weapon_reaches_target(weapon_class_by_item(t), p->hud_target);
            if (reach != 0)
                draw_text(text, design_x(reach_x), design_y(reach_y), PLACE_RIGHT_BOTTOM, 0, colour, false);
            else if (hud_blink)
                draw_text(text, design_x(reach_x), design_y(reach_y), PLACE_RIGHT_BOTTOM, 0, 4, false);
            // The reach line is steady within reach and blinks in colour 4 otherwise. Of the lock
            // states only 2 blinks, and an unknown one draws nothing.
            switch (p->mtd_states[0].state) {
            case 0: draw_text(message_text("HUD_ML_SCAN"), state_x, sy, PLACE_BOTTOM, 0, colour, false); break;
            case 1: draw_text(message_text("HUD_ML_TRACK"), state_x, sy, PLACE_BOTTOM, 0, colour, false); break;
            case 2:
                if (hud_blink) draw_text(message_text("HUD_ML_LOCK"), state_x, sy, PLACE_BOTTOM, 0, 79, false);
                break;
            case 3: draw_text(message_text("HUD_ML_JAM"), state_x, sy, PLACE_BOTTOM, 0, colour, false); break;
            default: break;
            }
        } else if (craft_out_of_weapons(p, 1, 1)) {
            // Shown only while nothing is designated; a designated weapon takes this place for its
            // name.
            draw_text(message_text("HUD_NO_WEAPONS"), design_x(name_x), design_y(name_y), PLACE_RIGHT_BOTTOM, 0,
                      colour, false);
        }
        // Set for armed weapons whether or not one is designated.
        mode = "TAC";
    }
    if (p->definition && (p->definition->flags & 0x20))
        draw_text(mode, state_x, design_y(state_y - 30), PLACE_BOTTOM, 0, colour, false);
}
