// The holds of a shuttle and its vehicle: marking whole item lines, moving the marked cargo into the
// other craft or into a new cargo pod on the ground, and collecting a targeted pod.
#include "commands/crew_menus.h"

#include "commands/craft_menu_helpers.h"
#include "commands/hud_hot_spots.h"
#include "commands/menus.h"
#include "commands/object_queries.h"
#include "core/display_state.h"
#include "core/vector3d.h"
#include "crew/crew_messages.h"
#include "crew/gamer.h"
#include "data/connect.h"
#include "data/item_defs.h"
#include "data/language_texts.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/launch.h"
#include "dynamics/model_geometry.h"
#include "dynamics/orders.h"
#include "flight/cargo_transfer.h"
#include "world/fleet_records.h"
#include "world/placement.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

std::int16_t cargo_marks[CARGO_MARK_COUNT] = {};
std::vector<int> cargo_line_types;
int cargo_destinations = 0;
int cargo_source = 0;

namespace {

constexpr int CARGO_POD_KIND = 4;
// The kinds a collected pod keeps (people and the like are never loaded into a hold).
constexpr int FIRST_KEPT_KIND = 445;
constexpr int LAST_KEPT_KIND = 461;

int cargo_result = 0, transfer_result = 0;
std::string transfer_codes;

// The vehicle the vehicle cargo menu shows: vehicle k itself, or the one shuttle k carries.
int menu_vehicle()
{
    if (menu_craft_class == 3) return craft_index_valid(menu_craft_index) ? menu_craft_index : -1;
    return shuttle_vehicle(menu_craft_index);
}

std::int16_t* shuttle_hold(int k)
{
    return gamer && craft_index_valid(k) ? gamer->shuttles[k].cargo : nullptr;
}

std::int16_t* vehicle_hold(int v)
{
    return gamer && craft_index_valid(v) ? gamer->other_craft[v].cargo : nullptr;
}

void refuse(const char* text)
{
    crew_message(0, text, nullptr, 1000, 15, 0);
}

void hold_full(const char* format, int number)
{
    char text[128];
    std::snprintf(text, sizeof text, format, number, message_text("DYN_AI_FULL"));
    refuse(text);
}

std::string item_label(int t)
{
    const ItemDefinition* item = item_at(t);
    return item ? item->item_name : std::string();
}

// The hold menu: the heading, "transfer to", "Collect" and one toggle line per item type held.
Menu* build_hold_menu(const char* prefix, int number, const std::int16_t* hold, MenuHandler handler)
{
    cargo_line_types.clear();
    Menu* m = menu_new(1);
    m->result = &cargo_result;
    char line[160];
    std::snprintf(line, sizeof line, "%s-%d %s", prefix, number, menu_text_or_key("MENU_GEN_CARGO").c_str());
    m->AddItem(MENU_ITEM, line, 1, 0);
    m->AddItem(MENU_SEPARATOR, std::string(), 0, 0);
    m->AddItem(MENU_ITEM, "transfer to@", 2, 0);
    m->AddItem(MENU_ITEM, "Collect", 3, 0);
    m->AddItem(MENU_SEPARATOR, std::string(), 0, 0);
    for (int t = 0; hold && t < CARGO_MARK_COUNT; ++t) {
        if (hold[t] <= 0) continue;
        std::snprintf(line, sizeof line, "%d \tx %s ~", hold[t], item_label(t).c_str());
        m->AddItem(MENU_ITEM, line, t + 4, 0);
        cargo_line_types.push_back(t);
    }
    m->LayoutColumns(menu_anchor.x, menu_anchor.y, screen_height - 1);
    m->handler = handler;
    cargo_marks_clear();
    menu_note_open(m);
    return m;
}

bool any_marked()
{
    return std::any_of(std::begin(cargo_marks), std::end(cargo_marks), [](std::int16_t m) { return m != 0; });
}

// A pod of the craft's region takes the craft's cargo: the craft's record, its target and the refusals.
void collect_pod(DynamicObject* c)
{
    WorldObject* target = static_cast<ShipRecord*>(c)->hud_target;
    if (!target) return refuse("NO CARGO POD TARGETTED");
    DynamicObject* p = as_dynamic(target);
    if (!p || !p->definition || p->definition->kind != CARGO_POD_KIND) return refuse("TARGET IS NOT A CARGO POD");
    const int r = static_cast<int>(c->radius + 100.0f + p->radius);
    if (!vec3_inside_radius(c->position.Minus(p->position), r)) return refuse("CARGO POD IS TOO FAR AWAY");
    load_cargo_craft(c, p, FIRST_KEPT_KIND, LAST_KEPT_KIND);
}

// A choice in a hold menu of the hold `hold`, the craft `craft` collecting.
Menu* hold_choice(Menu* menu, int choice, const std::int16_t* hold, DynamicObject* craft, bool vehicle)
{
    if (choice >= 4) {
        // The lines are not sorted: the choice is the line's ordinal, whose type the build noted.
        const std::size_t line = static_cast<std::size_t>(choice - 4);
        if (line < cargo_line_types.size() && hold) {
            const int t = cargo_line_types[line];
            cargo_marks[t] = cargo_marks[t] == 0 ? hold[t] : 0;
            menu->ToggleSelected();
        }
        return menu;
    }
    if (choice == 2) {
        if (!any_marked()) return menu;
        if (vehicle) {
            cargo_destinations = menu_craft_class == 2 ? 1 : 4;
            cargo_source = 1;
        } else {
            cargo_destinations = shuttle_vehicle(menu_craft_index) >= 0 ? 6 : 4;
            cargo_source = 0;
        }
        return menu_open_child(menu, menu_cargo_transfer);
    }
    if (choice == 3) {
        if (craft) {
            if (vehicle && !craft_can_carry_cargo(craft))
                refuse("CANNOT COLLECT CARGO POD");
            else
                collect_pod(craft);
        }
        return menu_close_chain();
    }
    return menu;
}

// Moves the marked units from one hold into another while they fit (the message names the full craft),
// and never more than the source still holds.
void move_marked(std::int16_t* from, std::int16_t* to, int space, const char* full_format, int number)
{
    if (!from || !to) return;
    for (int t = 0; t < CARGO_MARK_COUNT; ++t) {
        const int size = item_component_disp(t);
        for (int unit = 0; unit < cargo_marks[t] && from[t] > 0 && to[t] < INT16_MAX; ++unit) {
            if (space - size < 0) return hold_full(full_format, number);
            space -= size;
            ++to[t];
            --from[t];
        }
    }
}

// The marked cargo leaves the source hold in a new pod set on the ground below it, facing the craft.
void drop_pod(DynamicObject* craft, std::int16_t* from)
{
    if (!craft || !from) return;
    std::int16_t amounts[CARGO_MARK_COUNT] = {};
    bool any = false;
    for (int t = 0; t < CARGO_MARK_COUNT; ++t) {
        amounts[t] = static_cast<std::int16_t>(std::clamp<int>(std::min<int>(cargo_marks[t], from[t]), 0, INT16_MAX));
        any = any || amounts[t] > 0;
    }
    if (!any) return;
    DynamicObject* pod =
        as_dynamic(launch_object(craft->region, LAUNCH_BEHIND, 0, nullptr, craft, 0, "CARGO2.3D", 1.0f, -1));
    if (!pod) return;
    order_halt(pod);
    pod->lifetime_ms = 0;
    clear_cargo_buffer();
    std::copy(std::begin(amounts), std::end(amounts), cargo_transfer_buffer);
    cargo_from_buffer(pod);
    const Vector3d a = matrix_column(pod->orientation.rotation, 2).Times(pod->radius);
    Vector3d c = pod->position;
    c.z = ray_test(craft->region, c.Plus(a), c.Minus(a), craft);
    object_place_facing(pod, c, craft->position);
    for (int t = 0; t < CARGO_MARK_COUNT; ++t) from[t] = static_cast<std::int16_t>(from[t] - amounts[t]);
}

} // namespace

void cargo_marks_clear()
{
    std::memset(cargo_marks, 0, sizeof cargo_marks);
}

Menu* menu_sc_cargo(Menu* menu, int choice)
{
    const int k = menu_craft_index;
    if (!menu) return build_hold_menu("SC", k + 1, shuttle_hold(k), menu_sc_cargo);
    DynamicObject* craft = craft_index_valid(k) ? &fleet_records[FIRST_SHUTTLE_SLOT + k] : nullptr;
    return hold_choice(menu, choice, shuttle_hold(k), craft, false);
}

Menu* menu_oc_cargo(Menu* menu, int choice)
{
    const int v = menu_vehicle();
    if (!menu) return build_hold_menu("OC", (v >= 0 ? v : menu_craft_index) + 1, vehicle_hold(v), menu_oc_cargo);
    DynamicObject* craft = v >= 0 ? &fleet_records[FIRST_VEHICLE_SLOT + v] : nullptr;
    return hold_choice(menu, choice, vehicle_hold(v), craft, true);
}

Menu* menu_cargo_transfer(Menu* menu, int choice)
{
    if (!menu) {
        std::string text = menu_text_or_key("MENU_GEN_TRANSFERTO") + "|-";
        transfer_codes.clear();
        if (cargo_destinations & 2) menu_code_item(text, transfer_codes, menu_text_or_key("MENU_GEN_ATV"), 1);
        if (cargo_destinations & 1) menu_code_item(text, transfer_codes, menu_text_or_key("MENU_GEN_SHUTTLE"), 2);
        if (cargo_destinations & 4) menu_code_item(text, transfer_codes, "CARGO POD", 3);
        return menu_build(&transfer_result, text, menu_cargo_transfer);
    }
    const int k = menu_craft_index;
    const int code = menu_code_of(transfer_codes, choice);
    const int v = shuttle_vehicle(k);
    if (code == 1 && v >= 0)
        move_marked(shuttle_hold(k), vehicle_hold(v), gamer->oc_cargo_space(v), "OC%d: %s", v + 1);
    else if (code == 2 && v >= 0)
        move_marked(vehicle_hold(v), shuttle_hold(k), gamer->shuttle_cargo_space(k), "SC-%d: %s", k + 1);
    else if (code == 3 && craft_index_valid(k) && (menu_craft_class == 2 || menu_craft_class == 3)) {
        DynamicObject* craft = &fleet_records[(menu_craft_class == 2 ? FIRST_SHUTTLE_SLOT : FIRST_VEHICLE_SLOT) + k];
        std::int16_t* from = cargo_source == 0 ? shuttle_hold(k) : vehicle_hold(menu_craft_class == 3 ? k : v);
        drop_pod(craft, from);
    }
    cargo_marks_clear();
    return menu_close_chain();
}
