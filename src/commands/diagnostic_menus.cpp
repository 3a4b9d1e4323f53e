/*
 * Lets a tester change the running game from a tree of menus: alter or replace the player's object
 * or its target, create new objects, take over another fleet record and flip engine switches.
 * diag_mode, set in the top menu, tells the shared submenus what they act on: 0 the player, 1 the
 * target, 2 a new object. Creating runs from class to object, then on to cargo for a cargo pod or
 * to race and caste for anything else. The chosen class and the created object are kept between
 * these steps, and the created object must be forgotten when it goes away.
 */
#include "commands/diagnostics.h"

#include "commands/menus.h"
#include "commands/object_queries.h"
#include "core/fatal_error.h"
#include "crew/crew_member.h"
#include "crew/gamer.h"
#include "data/class_database.h"
#include "data/object_definitions.h"
#include "dynamics/destruction.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/motion_helpers.h"
#include "dynamics/object_init.h"
#include "dynamics/object_release.h"
#include "dynamics/orders.h"
#include "dynamics/region_update.h"
#include "flight/cargo_transfer.h"
#include "flight/player_control.h"
#include "hud/contact_list.h"
#include "hud/g2d.h"
#include "hud/object_drawing.h"
#include "hud/view_overlays.h"
#include "hud/view_state.h"
#include "hud/world_pass.h"
#include "onfoot/fp_character.h"
#include "onfoot/person_actions.h"
#include "world/fleet_records.h"
#include "world/region_lists.h"

#include <new>
#include <string>
#include <vector>

// Set by the Select Class menu and used by Select Object to keep only the subclasses of that
// class.
ClassEntry* diag_class = nullptr;
// The object the race, caste and cargo menus work on in create mode. It is cleared when the top
// menu opens and by diagnostics_forget_object, so it does not outlive the object.
DynamicObject* diag_created = nullptr;
std::uint8_t disable_object_tracking = 0;
std::uint8_t disable_missile_tracking = 0;
std::uint8_t disable_gun_tracking = 0;
std::uint8_t disable_turret_tracking = 0;

namespace {

// One engine switch of the menu: its item text and its byte (or, for the 2D layer's, its flag).
struct EngineSwitch {
    // Exactly one of the two pointers is set in each table row; when `byte` is null, `flag` is
    // used without a check.
    const char* text;
    std::uint8_t* byte;
    bool* flag;

    bool on() const { return byte ? *byte != 0 : *flag; }
    void flip() const
    {
        // Any nonzero byte counts as on and becomes 0, so flipping twice leaves 1 and not the
        // earlier value.
        if (byte)
            *byte = *byte ? 0 : 1;
        else
            *flag = !*flag;
    }
};

// The order is part of the menu: choices 7..18 index this table as choice - 7, and the top menu
// prints the rows in the same order.
const EngineSwitch engine_switches[12] = {
    {"Disable Collision Detect", &collision_detect_off, nullptr},
    {"Disable Object Tracking", &disable_object_tracking, nullptr},
    {"Disable Missile Tracking", &disable_missile_tracking, nullptr},
    {"Disable Gun Tracking", &disable_gun_tracking, nullptr},
    {"Disable Turret Tracking", &disable_turret_tracking, nullptr},
    {"Disable Beam Rendering", &diagnostic_hide_beams, nullptr},
    {"Disable Laser Rendering", &diagnostic_hide_lasers, nullptr},
    {"Disable Planet Rendering", &diagnostic_hide_planets, nullptr},
    {"Disable Dynamic Rendering", &diagnostic_hide_dynamic, nullptr},
    {"Disable Shield Anims", &diagnostic_hide_shield_anims, nullptr},
    {"Disable Font Display", nullptr, &hide_text},
    {"Disable Icon Display", nullptr, &hide_bitmaps},
};

constexpr int kMaxClassItems = 100;
constexpr int kCargoPodKind = 4;
constexpr int kCargoCount = 450;

// The entries the open Select Class and Select Object menus offer, by item.
std::vector<ClassEntry*> class_items;
std::vector<ClassEntry*> object_items;

ShipRecord* player()
{
    return player_object;
}

// Null without a player, without a target, or when the target is not a dynamic object.
DynamicObject* player_target()
{
    ShipRecord* p = player();
    return p && p->hud_target ? as_dynamic(p->hud_target) : nullptr;
}

// The object the race and caste menus change in the current mode, null for none.
WorldObject* race_caste_object()
{
    switch (diag_mode) {
    case 0: return player();
    case 1: return player() ? player()->hud_target : nullptr;
    default: return diag_created;
    }
}

// The menus built here all share a single result variable.
Menu* build(const std::string& text, MenuHandler handler)
{
    static int result = 0;
    return menu_build(&result, text, handler);
}

// Rebuilds a placed object as definition d where it stands, keeping its place in the region's list.
void rebuild(DynamicObject* o, int d, bool as_person)
{
    // Both links are saved before the object is released and set up again. Without `next` put
    // back, the objects after this one would drop out of the region's list.
    WorldObject* const next = o->next;
    WorldObject* const home = o->home;
    release_dynamic(o, false);
    init_dynamic(o, o->region, d, as_dynamic(home), true);
    o->next = next;
    if (as_person) equip_person(o);
    contact_count = -1;
}

// Places the new object next to diag_object in diag_region and does nothing if either is missing.
void create(int d)
{
    Region* region = diag_region;
    WorldObject* beside = diag_object;
    if (!region || !beside) return;
    DynamicObject* o = check_alloc(new (std::nothrow) DynamicObject, "diagnostic_menus", __LINE__);
    diag_created = o;
    init_dynamic(o, region, d, nullptr, false);
    if (definition_is_person_kind(o->definition)) {
        equip_person(o);
        choose_person_animation(o, 0);
    }
    // The offset along x is the sum of both radii, so with radii 50 and 20 the centres are 70
    // apart and the two just touch. It must follow init_dynamic, as the new object's radius is
    // needed.
    orient_from_launcher(beside, o, Vector3d(beside->radius + o->radius, 0, 0), Vector3d(1048576, 0, 0));
    // Starts at rest, then takes over the velocity of a moving neighbour so that the two do not
    // drift apart at once.
    o->velocity = Vector3d();
    if (beside->IsDynamic() || beside->IsShot()) o->velocity = static_cast<MovingObject*>(beside)->velocity;
    order_halt(o);
    region_add_object(region, o, beside);
    contact_count = -1;
    // An object created beside the player becomes his target, so Modify Target can be used on it
    // next.
    if (ShipRecord* p = player(); p && beside == p) p->hud_target = o;
}

} // namespace

// Separators do not count as items: 1 to 6 are the fixed entries, 7 to 18 the engine switches and
// 19 the colour check.
Menu* menu_diagnostic(Menu* menu, int choice)
{
    if (!menu) {
        diag_created = nullptr;
        diag_class = nullptr;
        std::string text = "Diagnostic Menu|-|Modify Self @|Modify Target @|Create @|-|Switch To @|-|Kill Alter Ego|"
                           "Destroy Alter Ego Asset";
        for (const EngineSwitch& s : engine_switches) {
            text += "|" + std::string(s.text) + " ~";
            if (s.on()) text += "*";
        }
        text += "|-|Check Menu Colours";
        return build(text, menu_diagnostic);
    }
    switch (choice) {
    case 1:
    case 2:
        // Maps Modify Self to mode 0 and Modify Target to mode 1. It must be set before the
        // submenu opens, because the later steps read it.
        diag_mode = choice - 1;
        menu_modify(nullptr, 0);
        return menu;
    case 3:
        diag_mode = 2;
        menu_select_class(nullptr, 0);
        return menu;
    case 4:
        menu_switch_to(nullptr, 0);
        return menu;
    case 5:
        if (gamer)
            if (CrewMember* commander = gamer->crew_member(0)) commander->kill();
        return menu_close_chain();
    case 6:
        if (ShipRecord* p = player()) kill_object(p, nullptr, 0, "Menu Cheat");
        return menu_close_chain();
    case 19:
        menu_check_colours(nullptr, 0);
        return menu;
    default:
        if (choice >= 7 && choice <= 18) {
            // Choice 17, for example, is row 10, the font display. The menu closes afterwards, and
            // the ticks are worked out anew the next time it opens.
            engine_switches[choice - 7].flip();
            return menu_close_chain();
        }
        return menu;
    }
}

Menu* menu_modify(Menu* menu, int choice)
{
    if (!menu) return build("Modify|-|Race @|Caste @|Class @", menu_modify);
    static const MenuHandler children[3] = {menu_set_race, menu_set_caste, menu_select_class};
    if (choice >= 1 && choice <= 3) children[choice - 1](nullptr, 0);
    return menu;
}

Menu* menu_select_class(Menu* menu, int choice)
{
    if (!menu) {
        class_items.clear();
        std::string text = "Select Class|-";
        for (const auto& entry : class_table.classes) {
            // An entry with definition index 0 is a class without an object of its own. Such
            // entries are listed here, and the others in Select Object.
            if (!entry || entry->definition_index != 0) continue;
            // Tested after the filter, so the limit of 100 counts listed entries and not table
            // entries.
            if (static_cast<int>(class_items.size()) == kMaxClassItems) break;
            class_items.push_back(entry.get());
            text += "|" + std::string(entry->name_text()) + "@";
        }
        return build(text, menu_select_class);
    }
    if (choice < 1 || choice > static_cast<int>(class_items.size())) return menu;
    // Set before the next menu is built, which shows nothing without a class.
    diag_class = class_items[std::size_t(choice - 1)];
    menu_select_object(nullptr, 0);
    return menu;
}

Menu* menu_select_object(Menu* menu, int choice)
{
    if (!menu) {
        object_items.clear();
        std::string text = "Select Object|-";
        for (const auto& entry : class_table.classes) {
            if (!entry || entry->definition_index == 0 || !diag_class) continue;
            if (!class_is_subclass_of(entry.get(), diag_class)) continue;
            if (static_cast<int>(object_items.size()) == kMaxClassItems) break;
            object_items.push_back(entry.get());
            text += "|" + std::string(entry->name_text()) + "@";
        }
        return build(text, menu_select_object);
    }
    if (choice < 1 || choice > static_cast<int>(object_items.size())) return menu;
    const int d = object_items[std::size_t(choice - 1)]->definition_index;
    switch (diag_mode) {
    case 0:
        // The player's object is always equipped as a person, whatever definition was picked; a
        // target only when the new definition is of a person kind.
        if (ShipRecord* p = player()) rebuild(p, d, true);
        return menu_close_chain();
    case 1:
        if (DynamicObject* t = player_target())
            rebuild(t, d, definition_is_person_kind(object_definition_at(d)));
        return menu_close_chain();
    default:
        create(d);
        if (!diag_created) return menu_close_chain();
        // A cargo pod goes on to the choice of its load, and everything else to race and then
        // caste.
        if (diag_created->definition && diag_created->definition->kind == kCargoPodKind)
            menu_set_cargo(nullptr, 0);
        else
            menu_set_race(nullptr, 0);
        return menu;
    }
}

Menu* menu_set_race(Menu* menu, int choice)
{
    if (!menu)
        return build("Set Race|-|Mixed|Terran|Empirian|Vesperon|Credian|Kandorian|Mandorian|Zelon|Valkerie|"
                     "Falkerie|Gammulan|Syrion|Droidan|Galaxian|Unexplored",
                     menu_set_race);
    if (choice < 1 || choice > 15) return menu;
    // The stored value is the item's position less one, so Mixed is 0 and Terran is 1. Reordering
    // the names would change what gets stored.
    const auto race = static_cast<std::uint8_t>(choice - 1);
    if (WorldObject* o = race_caste_object()) o->race = race;
    // In self mode the change is also applied through apply_player_race_caste; setting the field
    // on the object is only the first half.
    if (diag_mode == 0 && player()) apply_player_race_caste(player());
    contact_count = -1;
    // Only a newly created object moves straight on to the caste; for the player or the target the
    // menus close here.
    if (diag_mode == 2 && diag_created) {
        menu_set_caste(nullptr, 0);
        return menu;
    }
    return menu_close_chain();
}

Menu* menu_set_caste(Menu* menu, int choice)
{
    if (!menu)
        return build("Set Caste|-|Military|Explorer|Colonist|Scientist|Earthcom|Police|Raider|Insurgent|Assassin|"
                     "Diplomat|Mercenary|Paramedic|Hacker|Trader|Criminal|Commercial|Journalist|Worker|Tourist|Hazard",
                     menu_set_caste);
    if (choice < 1 || choice > 20) return menu;
    if (WorldObject* o = race_caste_object()) o->caste = static_cast<std::uint8_t>(choice - 1);
    if (diag_mode == 0 && player()) apply_player_race_caste(player());
    contact_count = -1;
    return menu_close_chain();
}

Menu* menu_set_cargo(Menu* menu, int choice)
{
    if (!menu) return build("Set Cargo|-|Radine|Plutonium|Iridium", menu_set_cargo);
    // Entries of the cargo buffer in item order, so choosing Plutonium, item 2, sets entry 67.
    static const int commodities[3] = {71, 67, 58};
    if (choice < 1 || choice > 3) return menu;
    if (DynamicObject* pod = diag_created) {
        // The buffer is shared, so it is emptied before the pod's load passes through it. One
        // entry is then overwritten and the load put back, which replaces that commodity's amount
        // instead of adding to it.
        clear_cargo_buffer();
        cargo_to_buffer(pod);
        cargo_transfer_buffer[commodities[choice - 1]] = kCargoCount;
        cargo_from_buffer(pod);
    }
    contact_count = -1;
    return menu_close_chain();
}

Menu* menu_switch_to(Menu* menu, int choice)
{
    if (!menu) {
        std::string text = "Switch To|-|CC";
        for (const char* group : {"FC", "SC", "OV"})
            for (int i = 1; i <= 16; ++i) text += "|" + std::string(group) + std::to_string(i);
        text += "|FP";
        return build(text, menu_switch_to);
    }
    if (choice < 1 || choice > 50) return menu;
    // The choices follow the fleet slots: CC is slot 0, FC1 is choice 2 and slot 1, SC1 is choice
    // 18 and slot 17, OV16 is choice 49 and slot 48. The last item, FP, has its own slot constant.
    const int slot = choice == 50 ? FLEET_ON_FOOT : choice - 1;
    ShipRecord* record = &fleet_records[slot];
    // Picking a record that is not in use changes nothing and only closes the menus.
    if (record->state == SLOT_IN_USE) {
        // Kept before player_object is replaced, because take_control_of_object is handed the
        // former object.
        ShipRecord* previous = player_object;
        player_object = record;
        take_control_of_object(previous, view_mode);
    }
    return menu_close_chain();
}

Menu* menu_check_colours(Menu* menu, int choice)
{
    if (!menu) {
        static const struct {
            const char* name;
            int code;
        } colours[] = {{"Friendly", 10}, {"Independent", 101}, {"Enemy", 79},   {"Disabled", 7},   {"Threat", 15},
                       {"Tractor", 11},  {"Fatal", 14},        {"Undefined/Neutral", 9}, {"SOS", 8},  {nullptr, 0},
                       {"Planet", 99},   {"Moon", 40},         {"Jumpgate", 111}, {"Fluxfield", 92}, {"Wormhole", 127},
                       {"Blackhole/Debris Field/Hazard", 74}};
        std::string text = "Check Menu Colours|-";
        for (const auto& c : colours) {
            // The row without a name stands for a separator.
            if (!c.name) {
                text += "|-";
                continue;
            }
            // A colour is written as the escape byte, the letter c and one byte with the colour
            // code. The literal is split because c is also a hex digit and would otherwise be read
            // as part of the \x1b escape.
            text += "|\x1b" "c";
            text += static_cast<char>(c.code);
            text += c.name;
        }
        return build(text, menu_check_colours);
    }
    (void)choice;
    return menu_close_chain();
}

// To be called when an object goes away, so that diag_created is not left pointing at it. Other
// objects and null leave it alone.
void diagnostics_forget_object(const WorldObject* object)
{
    if (object && object == diag_created) diag_created = nullptr;
}

void diagnostics_reset()
{
    // Flipping only the switches that are on leaves all of them off.
    for (const EngineSwitch& s : engine_switches)
        if (s.on()) s.flip();
    diag_class = nullptr;
    diag_created = nullptr;
    // Both lists hold plain pointers to entries owned by the class table, so they must not be kept
    // once that table is replaced.
    class_items.clear();
    object_items.clear();
}
