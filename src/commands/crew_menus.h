#pragma once
// The menus of a shuttle and the vehicle it carries: the people aboard, the away team and the teams on
// foot (crew_menus.cpp), the holds (cargo_menus.cpp), and setting the vehicle and the drone down on a
// planet (vehicle_menus.cpp). They act on the craft of menu_craft_index and menu_craft_class
// (commands/hud_hot_spots.h): 2 a shuttle, 3 a vehicle. Every menu here is a menu function
// (commands/menus.h).
#include <cstdint>
#include <vector>

struct Menu;

constexpr int PERSON_MARK_COUNT = 237;
constexpr int CARGO_MARK_COUNT = 462;

// One byte per roster index, 1 when marked in a crew list; the deployed-teams menu indexes them by its
// own line position instead.
extern std::uint8_t person_marks[PERSON_MARK_COUNT];
void person_marks_clear();
// The roster index last chosen in a crew list.
extern int chosen_person;
// What the crew transfer offers: 1 the shuttle, 2 the vehicle, 4 the away team.
extern int transfer_destinations;
// "SC-1 Team" .. "SC-4 Team" (49..52), "OC-1 Team" .. "OC-4 Team" (53..56), "Transporter Team" (57),
// else "No Team".
const char* team_name(int t);

Menu* menu_sc_crew(Menu* menu, int choice);
Menu* menu_oc_crew(Menu* menu, int choice);
Menu* menu_sc_crew_list(Menu* menu, int choice);
Menu* menu_oc_crew_list(Menu* menu, int choice);
Menu* menu_crew_transfer(Menu* menu, int choice);
Menu* menu_away_team(Menu* menu, int choice);
Menu* menu_deploy_team(Menu* menu, int choice);
Menu* menu_deployed_teams(Menu* menu, int choice);
// The orders of the persons on foot in selected_objects (commands/order_request.h).
Menu* menu_team_orders(Menu* menu, int choice);

// The marked amount of each item type (0: the line is not marked).
extern std::int16_t cargo_marks[CARGO_MARK_COUNT];
void cargo_marks_clear();
// The item type of each cargo line of the open cargo menu, in line order.
extern std::vector<int> cargo_line_types;
// What the cargo transfer offers: 1 the shuttle, 2 the vehicle, 4 a cargo pod.
extern int cargo_destinations;
// Where the marked cargo is: 0 the shuttle's hold, 1 the vehicle's.
extern int cargo_source;

Menu* menu_sc_cargo(Menu* menu, int choice);
Menu* menu_oc_cargo(Menu* menu, int choice);
Menu* menu_cargo_transfer(Menu* menu, int choice);

// The drone whose cargo menu_drone_cargo shows.
extern int menu_drone_index;

Menu* menu_atv_options(Menu* menu, int choice);
Menu* menu_atv_extract(Menu* menu, int choice);
Menu* menu_drone_options(Menu* menu, int choice);
Menu* menu_target_drone(Menu* menu, int choice);
Menu* menu_drone_extract(Menu* menu, int choice);
Menu* menu_drone_cargo_list(Menu* menu, int choice);
Menu* menu_drone_cargo(Menu* menu, int choice);

// Forgets the marks and choices of these menus (a new world, tests).
void crew_menus_reset();
