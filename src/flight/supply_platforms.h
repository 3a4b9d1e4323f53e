#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/vector3d.h"

struct Menu;
struct Mzone;
struct MzoneScene;
struct TerrainRegion;

// The installations the commander on foot uses: the supply platform (medical care, a weapons reload,
// an armour repair) and the transport pads, which beam him to another pad nearby or anywhere on the
// planet through a chain of menus (terrain region, mission zone, scene, portal).

// The pads a portal menu offers: at most eight points, the one nearest the player (-1 none), and for
// each listed portal item j (from 1) the point number (index + 1) it stands for; entry 0 is 0.
constexpr int PORTAL_POINT_LIMIT = 8;
struct PortalPoints {
    Vector3d points[PORTAL_POINT_LIMIT];
    int count = 0;
    int nearest = -1;
    int item_map[PORTAL_POINT_LIMIT + 1] = {};
    int listed = 0; // portal items listed after EXIT
};

// Set by a choice that closes a menu chain here, so that the click does nothing else.
extern std::uint8_t menu_click_consumed;
// What the pad menus have chosen so far.
extern TerrainRegion* djp_chosen_region;
extern Mzone* djp_chosen_zone;
extern MzoneScene* djp_chosen_scene;
extern PortalPoints scene_portal_points;
extern PortalPoints local_portal_points;

// The questions the use key asks at a supply platform and at a pad.
void ask_use_supply_station();
void ask_use_djp();
// The answers yes: unless the installation's waiting time runs, its menu opens as the root menu.
void use_supply_station();
void open_region_menu();

// Menu handlers: with a null menu they build their menu, with their menu and a choice (from 1) they act.
Menu* supply_station_menu(Menu* menu, int choice);
Menu* region_menu_root(Menu* menu, int choice);
Menu* region_menu_regions(Menu* menu, int choice);
Menu* region_menu_zones(Menu* menu, int choice);
Menu* region_menu_scenes(Menu* menu, int choice);
Menu* region_menu_portals(Menu* menu, int choice);
Menu* region_menu_local_portals(Menu* menu, int choice);

// Appends to `points` (a table of PORTAL_POINT_LIMIT) the pads of every scene placement whose extents
// hold the game position, or of one placement; collection stops when the table is full.
void collect_local_portal_points(double x, double y, int& count, Vector3d* points);
void collect_scene_portal_points(const MzoneScene* placement, int& count, Vector3d* points);

// One instance of a scene object's instance list: its name and its position in game axes (`placed`
// false when its model is missing).
struct ListedInstance {
    std::string name;
    Vector3d position;
    bool placed = true;
};
// Reads an instance list (".3dg") into instances; empty when it cannot be read. Tests put a reader of
// their own lists here.
using InstanceListReader = std::vector<ListedInstance> (*)(const char* file_name);
extern InstanceListReader portal_instance_reader;
