// The supply platform's and the transport pads' questions, waiting times and menu chains.
#include "flight/supply_platforms.h"

#include "audio/sound.h"
#include "commands/menus.h"
#include "core/display_state.h"
#include "core/fatal_error.h"
#include "core/input_queues.h"
#include "crew/crew_messages.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/launch.h"
#include "dynamics/surface_operations.h"
#include "hud/object_models.h"
#include "models/instance_list.h"
#include "models/model_node.h"
#include "onfoot/person_actions.h"
#include "core/vector3d.h"
#include "terrain/planet_defs.h"
#include "terrain/scene_defs.h"
#include "terrain/terrain_engine.h"
#include "world/fleet_records.h"

#include <cstdio>
#include <cstring>
#include <new>

// Asks the player whether to use a supply platform or a transport pad and, once the matching wait
// timer is zero, runs the menus behind it. Each menu handler works in two phases: a null menu
// builds the text, and a later call with a choice acts on it. The pad chain narrows from region to
// zone to scene to portal, or goes straight to nearby portals, and ends by beaming the player.
// Choices travel between the menus in file-level variables, so a menu must be built after the
// choice it depends on. Portal points come from the instance lists of scene objects, shifted into
// game axes.
std::uint8_t menu_click_consumed = 0;
TerrainRegion* djp_chosen_region = nullptr;
Mzone* djp_chosen_zone = nullptr;
MzoneScene* djp_chosen_scene = nullptr;
PortalPoints scene_portal_points;
PortalPoints local_portal_points;

namespace {

constexpr int WAIT_AFTER_USE_PROMPT = 4;
constexpr int SUPPLY_PROMPT = 16;
constexpr int DJP_PROMPT = 17;
constexpr int QUESTION_COLOUR = 271;
// append_item counts the closing NUL against this limit, so the text itself can hold at most 2047
// characters.
constexpr std::size_t MENU_TEXT_LIMIT = 2048; // the menu texts' buffer, its closing NUL included
constexpr double NEAREST_PAD_RANGE = 200000.0;
// The literal is split because a hex escape takes every hex digit that follows: joined to the
// first part, the letter c would become part of the escape.
const char FIRST_ITEM_COLOUR[] = "\x1b" "c" "\x0f";

// These counts are set when a menu is built and bound the choices accepted later. They count only
// the items that fitted, so a choice can't reach an entry that was never shown.
int region_count_listed = 0;
int zone_count_listed = 0;
int scene_count_listed = 0;

// Pairs nodes and names by index. An instance without a matching name keeps an empty one, and a
// null node still takes its slot so that later names don't shift.
std::vector<ListedInstance> read_instance_list(const char* file_name)
{
    std::vector<ModelNode*> nodes = LoadInstanceList(file_name);
    const std::vector<std::string> names = ReadInstanceNames(file_name);
    std::vector<ListedInstance> out;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        ListedInstance instance;
        if (i < names.size()) instance.name = names[i];
        if (nodes[i]) {
            WorldObject probe;
            object_set_from_node_transform(nodes[i], &probe);
            instance.position = probe.position;
        } else {
            instance.placed = false;
        }
        out.push_back(instance);
    }
    // The nodes belong to this function once loaded. Only positions were copied out, so they can
    // go now, and deleting a null entry does nothing.
    for (ModelNode* node : nodes) delete node;
    return out;
}

// Half the current planet's map width.
double half_map_width()
{
    // A planet of size 10 gives 10 * 800 * 256 / 2 = 1024000. The double factors keep the product
    // out of integer arithmetic.
    return current_planet ? current_planet->size * 800.0 * 256.0 * 0.5 : 0.0;
}

// While the timer runs the player is told how long to wait: true then.
bool refuse_while_waiting(std::int32_t timer_ms)
{
    if (timer_ms == 0) return false;
    static char text[64];
    // Whole minutes are rounded down and one is added: 150000 ms gives 150000 / 60000 + 1 = 3
    // minutes, and exactly 60000 ms gives 2.
    if (timer_ms >= 60000)
        std::snprintf(text, sizeof text, "YOU MUST WAIT ANOTHER %d MINUTES", timer_ms / 60000 + 1);
    else
        std::snprintf(text, sizeof text, "YOU MUST WAIT ANOTHER MINUTE");
    const char* voices[2] = {"BEEP01.WAV", nullptr};
    crew_message(0, text, voices, 1000, 15, WAIT_AFTER_USE_PROMPT);
    return true;
}

void ask(const char* question, int prompt)
{
    const char* voices[2] = {"BEEP12.WAV", nullptr};
    crew_message(0, question, voices, 0, QUESTION_COLOUR, prompt);
}

Menu* build_menu(const std::string& text, MenuHandler handler)
{
    Menu* menu = menu_new(1);
    menu_from_text(nullptr, menu, text.c_str(), screen_width / 2, screen_height / 2, 1, 0);
    menu->Centre(0, 0);
    menu->handler = handler;
    return menu;
}

// A menu text's start: the title and the first item in the item colour.
std::string menu_head(const char* title, const char* first_item)
{
    return std::string(title) + "|" + FIRST_ITEM_COLOUR + first_item;
}

// Appends "|item" when the text stays within the menu buffer; false (nothing appended) when not.
bool append_item(std::string& text, const std::string& item)
{
    // The two extra ones are the separator and the closing NUL. With 2040 characters already in
    // the text, an item of 6 still fits (2040 + 1 + 6 + 1 = 2048) and one of 7 does not.
    if (text.size() + 1 + item.size() + 1 > MENU_TEXT_LIMIT) return false;
    text += "|";
    text += item;
    return true;
}

// Returns null so that a handler can close and return in one statement; a handler whose menu stays
// open returns that menu instead.
Menu* close_chain()
{
    menu_click_consumed = 1;
    menu_close_all();
    return nullptr;
}

// Counts from 0 in the same list order as the region menu; null when the list ends first or there
// is no planet.
TerrainRegion* nth_region(int n)
{
    TerrainRegion* r = current_planet ? current_planet->first_region : nullptr;
    while (r && n-- > 0) r = r->next;
    return r;
}

// The n-th zone (from 0) of the chosen region, in list order.
Mzone* nth_zone_of_region(int n)
{
    // The region test comes first, so n counts down only on zones of the chosen region and zones
    // of other regions don't use up a number.
    for (Mzone* z = current_planet ? current_planet->first_mzone : nullptr; z; z = z->next)
        if (z->region == djp_chosen_region && n-- == 0) return z;
    return nullptr;
}

// The portal menu of a table that the caller has filled.
Menu* build_portal_menu(PortalPoints& table, const char* title, MenuHandler handler)
{
    // One point or none leaves no choice to offer, so no menu is built and the caller gets null.
    if (table.count < 2) return nullptr;
    const Vector3d here = player_object ? player_object->position : Vector3d();
    double best = NEAREST_PAD_RANGE;
    table.nearest = -1;
    for (int i = 0; i < table.count; ++i) {
        const Vector3d d = here.Minus(table.points[i]);
        if (vec3_inside_radius(d, best)) {
            // The radius shrinks to each closer pad found, so the last hit is the nearest. When no
            // pad lies within the starting range, nearest stays -1 and every point is offered.
            best = d.Length();
            table.nearest = i;
        }
    }
    std::string text = menu_head(title, "EXIT");
    table.listed = 0;
    table.item_map[0] = 0;
    for (int i = 0; i < table.count; ++i) {
        // The pad nearest the player is left out, but the others keep their own numbers. With
        // three points and index 1 nearest, the items are Portal 1 and Portal 3 and item_map holds
        // 0, 1, 3.
        if (i == table.nearest) continue;
        char item[32];
        std::snprintf(item, sizeof item, "Portal %d", i + 1);
        if (!append_item(text, item)) break;
        table.item_map[++table.listed] = i + 1;
    }
    return build_menu(text, handler);
}

// A choice beyond the portals listed is ignored: it names no point.
Menu* portal_choice(Menu* menu, PortalPoints& table, int choice)
{
    if (choice == 1) return close_chain();
    if (choice < 2 || choice > table.listed + 1) return menu;
    // Choice 1 is EXIT, so choice - 1 is the portal item. In a menu of Portal 1 and Portal 3,
    // choice 3 reads item_map[2] = 3 and so points[2].
    const Vector3d point = table.points[table.item_map[choice - 1] - 1];
    if (player_object) {
        WorldObject* pad = player_object->selected_target;
        // The cast is valid only for a dynamic object; with any other target, or none, null is
        // passed along with the point.
        DynamicObject* destination = pad && pad->IsDynamic() ? static_cast<DynamicObject*>(pad) : nullptr;
        beam_to_position(player_object, destination, point);
    }
    return close_chain();
}

} // namespace

InstanceListReader portal_instance_reader = read_instance_list;

void ask_use_supply_station()
{
    ask("USE SUPPLY STATION (Y/N)", SUPPLY_PROMPT);
}

void ask_use_djp()
{
    ask("USE DJP (Y/N)", DJP_PROMPT);
}

void use_supply_station()
{
    if (!player_object || refuse_while_waiting(player_object->supply_wait_ms)) return;
    sound_play("USE_STATION.WAV", nullptr, player_object, 0.0f, 1.0f, 0.0f);
    // Menus still open are closed first, so that the new one starts as the root.
    if (root_menu) menu_close_all();
    supply_station_menu(nullptr, 0);
}

// Waits on the pad timer, separate from the supply timer, so using one installation doesn't by
// itself hold up the other here.
void open_region_menu()
{
    if (!player_object || refuse_while_waiting(player_object->pad_timer_ms)) return;
    if (root_menu) menu_close_all();
    region_menu_root(nullptr, 0);
}

Menu* supply_station_menu(Menu* menu, int choice)
{
    if (!menu) return build_menu(menu_head("ACTION ?", "LEAVE") + "|MEDICAL|WEAPONS|REPAIR", supply_station_menu);
    if (choice == 1) {
        close_chain();
        mouse_x = screen_width / 2;
        mouse_warp();
        return nullptr;
    }
    // MEDICAL, WEAPONS and REPAIR are choices 2 to 4 and become requests 0 to 2. The menu stays
    // open, so several can be asked for in turn.
    if (choice >= 2 && choice <= 4 && player_object) request_self_care(player_object, choice - 2);
    return menu;
}

Menu* region_menu_root(Menu* menu, int choice)
{
    if (!menu) return build_menu(menu_head("SELECT DJP DESTINATION", "EXIT") + "|NEARBY|PLANET", region_menu_root);
    if (choice == 1) return close_chain();
    // The submenu's result is not needed: this handler returns its own menu, even when too few
    // portals are found to build one.
    if (choice == 2) region_menu_local_portals(nullptr, 0);
    if (choice == 3) region_menu_regions(nullptr, 0);
    return menu;
}

Menu* region_menu_regions(Menu* menu, int choice)
{
    if (!menu) {
        std::string text = menu_head("SELECT REGION", "EXIT");
        region_count_listed = 0;
        int number = 1;
        for (TerrainRegion* r = current_planet ? current_planet->first_region : nullptr; r; r = r->next, ++number) {
            char item[64];
            // The precision limits the name to 32 characters, which keeps the line within the
            // buffer and needs no NUL within those 32.
            std::snprintf(item, sizeof item, "Region %2d %.32s", number, r->name_a);
            if (!append_item(text, item)) break;
            ++region_count_listed;
        }
        return build_menu(text, region_menu_regions);
    }
    if (choice == 1) return close_chain();
    if (choice >= 2 && choice <= region_count_listed + 1) {
        // Choice 2 is the first region, index 0, because EXIT takes choice 1.
        djp_chosen_region = nth_region(choice - 2);
        region_menu_zones(nullptr, 0);
    }
    return menu;
}

Menu* region_menu_zones(Menu* menu, int choice)
{
    if (!menu) {
        std::string text = menu_head("SELECT ZONE", "EXIT");
        zone_count_listed = 0;
        for (Mzone* z = current_planet ? current_planet->first_mzone : nullptr; z; z = z->next) {
            // This filter and list order must match nth_zone_of_region, which turns the choice
            // back into a zone by counting the same way.
            if (z->region != djp_chosen_region) continue;
            if (!append_item(text, std::string(z->name, strnlen(z->name, sizeof z->name)))) break;
            ++zone_count_listed;
        }
        return build_menu(text, region_menu_zones);
    }
    if (choice == 1) return close_chain();
    if (choice >= 2 && choice <= zone_count_listed + 1) {
        djp_chosen_zone = nth_zone_of_region(choice - 2);
        region_menu_scenes(nullptr, 0);
    }
    return menu;
}

Menu* region_menu_scenes(Menu* menu, int choice)
{
    if (!menu) {
        std::string text = menu_head("SELECT SCENE", "EXIT");
        scene_count_listed = 0;
        const int n = djp_chosen_zone ? djp_chosen_zone->SceneCount() : 0;
        for (int i = 0; i < n; ++i) {
            const MzoneScene* placement = djp_chosen_zone->SceneAt(i);
            const SceneDef* scene = placement ? placement->scene : nullptr;
            // A placement without a scene still gets an item with an empty name. Skipping it would
            // break the match between choice - 2 and the index given to SceneAt.
            const std::string name = scene ? std::string(scene->name, strnlen(scene->name, sizeof scene->name)) : "";
            if (!append_item(text, name + "@")) break;
            ++scene_count_listed;
        }
        return build_menu(text, region_menu_scenes);
    }
    if (choice == 1) return close_chain();
    if (choice >= 2 && choice <= scene_count_listed + 1 && djp_chosen_zone) {
        djp_chosen_scene = djp_chosen_zone->SceneAt(choice - 2);
        region_menu_portals(nullptr, 0);
    }
    return menu;
}

Menu* region_menu_portals(Menu* menu, int choice)
{
    if (!menu) {
        // The collector appends from the current count, so the table is emptied first. It then has
        // to stay unchanged until portal_choice reads it.
        scene_portal_points = PortalPoints{};
        collect_scene_portal_points(djp_chosen_scene, scene_portal_points.count, scene_portal_points.points);
        return build_portal_menu(scene_portal_points, "AVAILABLE PORTALS", region_menu_portals);
    }
    return portal_choice(menu, scene_portal_points, choice);
}

Menu* region_menu_local_portals(Menu* menu, int choice)
{
    if (!menu) {
        local_portal_points = PortalPoints{};
        if (player_object)
            collect_local_portal_points(player_object->position.x, player_object->position.y, local_portal_points.count,
                                        local_portal_points.points);
        return build_portal_menu(local_portal_points, "LOCAL PORTALS", region_menu_local_portals);
    }
    return portal_choice(menu, local_portal_points, choice);
}

// Takes the instances from the first start point object whose list yields any, then keeps those
// whose model name resolves to the pad definition. A missing placement, scene or reader adds
// nothing.
void collect_scene_portal_points(const MzoneScene* placement, int& count, Vector3d* points)
{
    if (!placement || !placement->scene || !portal_instance_reader) return;
    const SceneDef* scene = placement->scene;
    std::vector<ListedInstance> instances;
    // An empty result moves on to the next start point; the first list with instances ends the
    // search.
    for (int i = 0; i < scene->StartPointCount() && instances.empty(); ++i) {
        const SceneObjectPlacement* entry = scene->StartPointAt(i);
        if (!entry || !entry->definition) continue;
        const std::string list = std::string(entry->definition->name, strnlen(entry->definition->name, 32)) + ".3dg";
        instances = portal_instance_reader(list.c_str());
    }
    const double h = half_map_width();
    // Turns the placement's map position into game axes: x = h - z and y = x - h. With h = 1000, a
    // placement at z 300 and x 1200 gives the offset (700, 200, 0), and heights stay as listed.
    const Vector3d offset(h - placement->z, placement->x - h, 0.0);
    const int djp = object_definitions.djp_definition;
    for (const ListedInstance& instance : instances) {
        // The count runs on across calls for several placements, so this check keeps the shared
        // table from overflowing.
        if (count >= PORTAL_POINT_LIMIT) break;
        if (!instance.placed || djp < 0) continue;
        const int index = definition_by_model_name(instance.name.c_str());
        if (index < 0 || index >= object_definitions.count || index != djp) continue;
        points[count++] = instance.position.Plus(offset);
    }
}

void collect_local_portal_points(double x, double y, int& count, Vector3d* points)
{
    if (!current_planet) return;
    const double h = half_map_width();
    // The inverse of the offset used for the pads: with h = 1000, game position (700, 200) gives z
    // 300 and x 1200.
    const double engine_z = h - x;
    const double engine_x = y + h;
    for (const Mzone* zone = current_planet->first_mzone; zone; zone = zone->next) {
        const int n = zone->SceneCount();
        for (int i = 0; i < n; ++i) {
            const MzoneScene* placement = zone->SceneAt(i);
            if (!placement || !placement->scene) continue;
            // The extents are relative to the placement, in the order low z, low x, high z, high
            // x, with the edges included. A placement at z 300 with e[0] = -50 and e[2] = 50
            // covers z 250 to 350.
            const double* e = placement->scene->extents;
            if (placement->z + e[0] <= engine_z && engine_z <= placement->z + e[2] && placement->x + e[1] <= engine_x &&
                engine_x <= placement->x + e[3])
                collect_scene_portal_points(placement, count, points);
        }
    }
}
