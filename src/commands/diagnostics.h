#pragma once
// The cheat mode's diagnostic menu: rebuilding the player's object or target as another class, making
// objects, race, caste and cargo, taking over any fleet craft, and the engine switches that turn single
// passes off.
#include <cstdint>

#include "commands/order_request.h"

struct ClassEntry;
struct DynamicObject;
struct Menu;

// What the class and object menus act on: 0 the player's object, 1 the player's target, 2 a new object
// made in diag_region beside diag_object (other names of the order request's diagnostic fields).
inline int& diag_mode = diagnostic_mode;
inline Region*& diag_region = diagnostic_region;
inline WorldObject*& diag_object = diagnostic_object;
// The class chosen in Select Class, and the object Create made; both null when the menu opens.
extern ClassEntry* diag_class;
extern DynamicObject* diag_created;

// Engine switches (0 off, 1 on) read by the passes they name. The collision, planet, object, laser,
// beam, shield-effect, text and bitmap switches live with their passes; these live here.
extern std::uint8_t disable_object_tracking;  // AI craft and persons skip their threat reaction
extern std::uint8_t disable_missile_tracking; // stations leave their missile tubes alone
extern std::uint8_t disable_gun_tracking;
extern std::uint8_t disable_turret_tracking;  // no turret aims and no tactical engagement request

// The menus, in the convention of commands/menus.h.
Menu* menu_diagnostic(Menu* menu, int choice);
Menu* menu_modify(Menu* menu, int choice);
Menu* menu_select_class(Menu* menu, int choice);
Menu* menu_select_object(Menu* menu, int choice);
Menu* menu_set_race(Menu* menu, int choice);
Menu* menu_set_caste(Menu* menu, int choice);
Menu* menu_set_cargo(Menu* menu, int choice);
Menu* menu_switch_to(Menu* menu, int choice);
Menu* menu_check_colours(Menu* menu, int choice);

// The diagnostic menus forget an object that leaves the world.
void diagnostics_forget_object(const WorldObject* object);
// Every switch off and the menus' state forgotten (a test).
void diagnostics_reset();
