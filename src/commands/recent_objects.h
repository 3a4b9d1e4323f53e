#pragma once
#include <string>

// The commander's three short most-recent-first tables of objects: the priority targets (list 2), the
// objects recently given orders (list 1) and those recently looked at on the tactical display (list 0).
// Slot 0 is the most recent; an empty slot is null. The saved game keeps the tables by these names.

struct WorldObject;

constexpr int PRIORITY_LIST_SIZE = 20;
constexpr int RECENTLY_ORDERED_SIZE = 10;
constexpr int RECENTLY_OBSERVED_SIZE = 10;

struct RecentObjectTables {
    WorldObject* priority_list[PRIORITY_LIST_SIZE] = {};
    WorldObject* recently_ordered_objects[RECENTLY_ORDERED_SIZE] = {};
    WorldObject* recently_observed_objects[RECENTLY_OBSERVED_SIZE] = {};
};
extern RecentObjectTables recent_object_tables;
inline WorldObject* (&priority_list)[PRIORITY_LIST_SIZE] = recent_object_tables.priority_list;
inline WorldObject* (&recent_objects)[PRIORITY_LIST_SIZE] = recent_object_tables.priority_list;
inline WorldObject* (&recently_ordered_objects)[RECENTLY_ORDERED_SIZE] = recent_object_tables.recently_ordered_objects;
inline WorldObject* (&recently_observed_objects)[RECENTLY_OBSERVED_SIZE] =
    recent_object_tables.recently_observed_objects;

// Moves the object to slot 0 of table `list` (0 observed, 1 ordered, 2 priority): a listed object
// moves up; otherwise the table closes its holes, the last entry drops and the object goes first.
// Nothing for a null object or another list number.
void recent_object_push(int list, WorldObject* object);
// Some slot of the priority list holds the object.
bool priority_contains(const WorldObject* object);
// Every slot of the priority list that holds the object becomes empty; the others stay where they are.
void priority_remove(const WorldObject* object);
// The priority list has an empty slot.
bool priority_has_room();
// Puts the object first in the priority list unless it is null, listed already or the list is full.
void recent_object_note(WorldObject* object);
// Empties the three tables (a new scenario).
void recent_objects_clear();
// Every slot of the three tables that holds the object becomes empty (the object leaves the world).
void recent_objects_forget(const WorldObject* object);
// Appends the menu item that describes the object in a list menu: for a dynamic object its region,
// race, caste, name, mission, target, shield, armour, integrity and, in the player's region, range; for
// any other its region and name. Nothing for a null object.
void append_object_row(std::string& text, WorldObject* object);
