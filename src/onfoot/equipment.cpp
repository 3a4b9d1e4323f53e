// Equipping a person on foot: its kit (a crew member's own, or one built from its class), its gear
// record, armour limit, air and weightlessness; the role code and the weapon's place on the hand.
#include "onfoot/equipment.h"

#include "core/debug_log.h"
#include "core/fatal_error.h"
#include "core/game_random.h"
#include "crew/crew_member.h"
#include "crew/gamer.h"
#include "data/class_database.h"
#include "data/connect.h"
#include "data/item_defs.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/object_release.h"
#include "crew/object_info.h"
#include "models/model_node.h"
#include "onfoot/fp_character.h"
#include "onfoot/person_actions.h"
#include "world/fleet_records.h"
#include "world/mission_files.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <new>

namespace {

// Builds the on-foot equipment of a person, with equip_person as the entry point. It finds the
// array of item counts that belongs to the person, fills that array from the person's class when
// no crew member stands behind it, and hands the pointer to a gear record. The record and
// person_kit then work on the same counts, so rounds taken from the stock later change the crew
// member's kit itself. The counts must be in place before the armour is capped, and a new record
// must have its gear models loaded before they are attached to the body.
constexpr int KIT_SIZE = FP_STOCK_COUNT;

// The main weapon groups of a person's kit: the weapon first, then its ammunition.
struct WeaponGroup {
    int items[4];
    int count;
};
// Unused places in a row are zero, so loops must stop at count. Ammunition ids repeat between rows
// (313 serves 328, 329 and 333), which is why trimming a kit compares items and not just rows. The
// draw in npc_kit_from_class uses the literal 18 and must change with the row count.
constexpr WeaponGroup weapon_groups[18] = {
    {{324, 306}, 2},      {{325, 307}, 2},      {{326, 308}, 2}, {{327, 312}, 2},      {{328, 313}, 2},
    {{329, 313}, 2},      {{321, 311, 302}, 3}, {{322, 311, 302}, 3},                   {{323, 302}, 2},
    {{341, 305}, 2},      {{342, 305}, 2},      {{343, 304, 311}, 3},                   {{344, 303, 302}, 3},
    {{330, 314}, 2},      {{340, 315}, 2},      {{331, 315}, 2}, {{332, 335, 336, 337}, 4}, {{333, 313}, 2},
};

// Sidearms with their ammunition.
constexpr int sidearms[4][2] = {{317, 309}, {318, 310}, {319, 311}, {320, 311}};

// Armour items in the order that decides, with the percent of the maximum armour each allows.
constexpr int armour_items[4][2] = {{291, 100}, {292, 75}, {293, 50}, {290, 25}};

constexpr int VAR_ITEM_LIST = 25;
constexpr int VAR_ITEM_ID = 29;

bool in_kit(int item)
{
    return item >= 0 && item < KIT_SIZE;
}

bool group_holds(const WeaponGroup& g, int item)
{
    for (int i = 0; i < g.count; ++i)
        if (g.items[i] == item) return true;
    return false;
}

// A missing value or one that is not an integer reads as 0, so a list entry with such a count adds
// nothing to the kit.
int value_number(ClassValue* v)
{
    if (!v) return 0;
    if (v->tag == class_tag_short) return v->short_value;
    if (v->tag == class_tag_int) return v->int_value;
    return 0;
}

ClassEntry* value_class(ClassValue* v)
{
    return v && v->tag == class_tag_class ? v->class_ref : nullptr;
}

// An id outside the kit is dropped here, so callers can pass the -1 of class_item_index without
// testing it. The sum is clamped because the counts are 16 bits wide.
void add_item(std::int16_t* kit, int item, int count)
{
    if (!in_kit(item)) return;
    kit[item] = static_cast<std::int16_t>(std::clamp(kit[item] + count, -32768, 32767));
}

bool is_list(const ClassValue* v)
{
    return v && (v->tag == class_tag_list || v->tag == class_tag_struct);
}

// A negative crew_index marks a person who is not in the crew. Such a person takes its kit from
// its own array and its role from the definition kind.
CrewMember* crew_of(const DynamicObject* person)
{
    return person && person->crew_index >= 0 ? crew_member_by_index(person->crew_index) : nullptr;
}

void list_inventory(const std::int16_t* kit)
{
    for (int i = 0; i < KIT_SIZE; ++i) {
        if (kit[i] == 0) continue;
        const ItemDefinition* item = item_at(i);
        debug_printf("%5d:%s\n", kit[i], item ? item->item_name.c_str() : "");
    }
    debug_printf("-----------------------------------------\n");
}

// Lowers the armour to the limit and leaves a smaller value as it is; putting on better armour
// does not refill it.
void lower_armor(DynamicObject* person)
{
    const int limit = person_max_armor(person);
    if (person->armor > limit) person->armor = limit;
}

} // namespace

// The variable may hold the id directly or as the first element of a list. An empty list, or a
// value of another type, gives -1.
int class_item_index(ClassEntry* item_class)
{
    ClassVariable* v = item_class ? class_find_variable(item_class, VAR_ITEM_ID) : nullptr;
    ClassValue* value = v ? v->value.get() : nullptr;
    if (!value) return -1;
    if (is_list(value)) return value->count > 0 ? value_number(class_struct_element(value, 0)) : -1;
    if (value->tag == class_tag_short || value->tag == class_tag_int) return value_number(value);
    return -1;
}

// Counts are added to what the array already holds, so the array must start zeroed and a second
// call would add the items again. The lists are read first, because the trimming to one weapon
// group works on the finished totals.
void npc_kit_from_class(DynamicObject* person)
{
    std::int16_t* kit = person ? person->cargo_unpacked : nullptr;
    if (!kit || !person->class_entry) return;
    if (ClassVariable* v = class_find_variable(person->class_entry, VAR_ITEM_LIST); v && is_list(v->value.get())) {
        ClassValue* list = v->value.get();
        for (int i = 0; i < list->count; ++i) add_item(kit, class_item_index(value_class(class_list_item(list, i))), 1);
    }
    for (int id : {28, 27, 26}) {
        ClassVariable* v = class_find_variable(person->class_entry, id);
        ClassValue* list = v ? v->value.get() : nullptr;
        if (!is_list(list)) continue;
        for (int i = 0; i < list->count; ++i) {
            ClassValue* entry = class_list_item(list, i);
            // An entry needs both a count and an item class; a shorter one is skipped and the rest
            // of the list is still read.
            if (!is_list(entry) || entry->count < 2) continue;
            const int count = value_number(class_struct_element(entry, 0));
            add_item(kit, class_item_index(value_class(class_struct_element(entry, 1))), count);
        }
    }
    // Without a main weapon there is nothing to trim, and the draw below would never end.
    bool any = false;
    for (const WeaponGroup& g : weapon_groups) any = any || kit[g.items[0]] != 0;
    if (!any) return;
    // Draws until a group is hit whose weapon the kit holds, which gives the held groups equal
    // chances. With just 324 and 330 in the kit, draws other than 0 and 13 are repeated.
    int drawn = game_rand() % 18;
    while (kit[weapon_groups[drawn].items[0]] == 0) drawn = game_rand() % 18;
    const WeaponGroup& keep = weapon_groups[drawn];
    for (const WeaponGroup& g : weapon_groups) {
        if (&g == &keep) continue;
        for (int i = 0; i < g.count; ++i) {
            const int item = g.items[i];
            // Items shared with the kept group stay: keeping 328 keeps its 313, though the rows of
            // 329 and 333 list it too. Items 335 to 339 are passed over whichever group was drawn.
            if (group_holds(keep, item) || (item >= 335 && item <= 339)) continue;
            bool sidearm_ammo = false;
            // Ammunition that a held sidearm also uses stays. Item 311 belongs to the rows of 321,
            // 322 and 343, but survives when 319 or 320 is in the kit.
            for (const auto& s : sidearms) sidearm_ammo = sidearm_ammo || (s[1] == item && kit[s[0]] != 0);
            if (!sidearm_ammo) kit[item] = 0;
        }
    }
}

// A crew member's kit takes precedence even when the person has an item array too. The result is
// the live array, so writing through it changes what the person owns.
std::int16_t* person_kit(DynamicObject* person)
{
    if (CrewMember* crew = crew_of(person)) return crew->kit;
    return person ? person->cargo_unpacked : nullptr;
}

// The first row of the table found in the kit decides, not the sum. With armor_max 200 and both
// 292 and 290 held, the limit is 200 * 75 / 100 = 150. No kit or no armour item gives 0. The
// product is taken in 64 bits so it cannot overflow before the division.
int person_max_armor(const DynamicObject* person)
{
    if (!person || !person->definition) return 0;
    const std::int16_t* kit = person_kit(const_cast<DynamicObject*>(person));
    int percent = 0;
    if (kit)
        for (const auto& a : armour_items)
            if (kit[a[0]] != 0) {
                percent = a[1];
                break;
            }
    return static_cast<int>(static_cast<std::int64_t>(person->definition->armor_max) * percent / 100);
}

bool fp_is_heavy_body(int body_class)
{
    return body_class == 2;
}

int person_body_class(int kind)
{
    if (kind == 7) return 2;
    if (kind == 8 || kind == 9 || (kind >= 34 && kind <= 37)) return 1;
    return 0;
}

// The order of the tests matters. No planet surface gives 6 to everybody, the player included;
// then the player or crew index 0 goes by career, a person outside the crew by definition kind,
// and the remaining crew by the range their index falls in.
int person_role_code(const DynamicObject* person)
{
    if (!person) return 13;
    if (!person->region || person->region->planet_surface == 0) return 6;
    if (person == static_cast<const DynamicObject*>(player_object) || person->crew_index == 0) {
        static const int by_career[] = {1, 3, 3, 5, 4, 7, 8, 9, 10, 6};
        const int career = gamer ? gamer->career : 0;
        // Career 0, which is also assumed when there is no gamer, gives role 0 with loadout 1 and
        // otherwise role 1 from the table.
        if (career == 0 && career_loadout_index == 1) return 0;
        return career >= 0 && career <= 9 ? by_career[career] : 13;
    }
    if (!crew_of(person)) {
        switch (person->definition ? person->definition->kind : 0) {
        case 7: return 6;
        case 8: return 5;
        case 9: return 4;
        case 34: return 7;
        case 35: return 8;
        case 36: return 9;
        case 37: return 10;
        default: return 13;
        }
    }
    const int index = person->crew_index;
    if (is_marine_index(index)) {
        // Role codes are compared relative to 0x1008: 0x100B gives 3 and so role 6. Offsets
        // without a case, such as 0 and 2, fall to role 5.
        switch (crew_role_code(index) - 0x1008) {
        case 1: return 4;
        case 3: return 6;
        case 4: return 7;
        case 5: return 8;
        case 6: return 9;
        case 7: return 10;
        default: return 5;
        }
    }
    if (is_officer_index(index)) return 2;
    if (is_pilot_index(index)) return 3;
    if (is_medic_index(index)) return 11;
    if (is_system_engineer_index(index) || is_flight_engineer_index(index)) return 12;
    return 13;
}

void weapon_on_hand_node(DynamicObject* person)
{
    if (!person || person_role_code(person) > 10) return;
    // The body in the gear record comes before the person's own model, since the two can differ.
    ModelNode* body = person->fp_character && person->fp_character->model ? person->fp_character->model : person->model;
    ModelNode* hand = body ? body->FindNodeByMeshName("~rweapon") : nullptr;
    ModelNode* weapon = hand ? hand->children[0] : nullptr;
    if (!weapon) return;
    weapon->SetAngles(Vector(0.0f, 0.0f, 0.0f));
    weapon->SetTranslation(Vector(0.0f, 0.0f, 0.0f));
}

void equip_person(DynamicObject* person)
{
    if (!person) return;
    if (!person->region || person->region->planet_surface == 0) person->weightless = 1;
    person->oxygen_ms = max_oxygen_ms(person);
    const bool person_kind = definition_is_person(person->definition);
    // A person who already has a record keeps its rounds and weapon, because this branch returns
    // without calling fp_equip, which would reset them.
    if (FpCharacter* c = person->fp_character) {
        // A record read from a saved game was made before the person's crew link was known: it takes
        // the crew member's kit (and the commander's gear sounds) as a new record would.
        if (CrewMember* crew = crew_of(person)) {
            c->stock = crew->kit;
            c->gear_sounds = person->crew_index == 0 ? 1 : 0;
        }
        if (!c->model) fp_set_model(c, person->model);
        lower_armor(person);
        fp_attach_gear(c);
        if (!c->owner) c->owner = person;
        return;
    }
    FpCharacter* c = ORVAX_CHECK_ALLOC(new (std::nothrow) FpCharacter);
    person->fp_character = c;
    const int body = person_body_class(person->definition ? person->definition->kind : 0);
    if (CrewMember* crew = crew_of(person)) {
        if (debug_log_is_open()) {
            debug_printf("--------- Inventory for person id: %2d --\n", person->crew_index);
            list_inventory(crew->kit);
        }
        fp_equip(c, crew->kit, person->crew_index == 0 ? 1 : 0, body, person);
    } else {
        // The trailing parentheses zero the array, which npc_kit_from_class relies on because it
        // adds to the counts.
        if (!person->cargo_unpacked)
            person->cargo_unpacked = ORVAX_CHECK_ALLOC(new (std::nothrow) std::int16_t[KIT_SIZE]());
        npc_kit_from_class(person);
        if (debug_log_is_open() && items_loaded()) {
            debug_printf("--------- Inventory for NPC Person %s ------\n", object_name(person));
            list_inventory(person->cargo_unpacked);
        }
        fp_equip(c, person->cargo_unpacked, 0, body, person);
    }
    // The body is set after fp_equip, which has loaded the gear models, and before fp_attach_gear,
    // which hangs them on it. Other kinds of object get a record without a body.
    if (person_kind) fp_set_model(c, person->model);
    lower_armor(person);
    if (person_kind) fp_attach_gear(c);
}
