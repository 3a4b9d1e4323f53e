#pragma once
#include <cstdint>

struct DynamicObject;
struct Region;
struct WorldObject;

// The triggers of a destruction (victim and killer), a removal, a first attack, a fall of the lowest
// condition past a level, and a hit.
void script_signal_destroyed(DynamicObject* victim, WorldObject* killer);
void script_signal_removed(DynamicObject* object);
void script_signal_attacked(DynamicObject* object);
void script_signal_damage_level(DynamicObject* object, int old_level, int new_level);
void script_signal_hit(DynamicObject* object);

// Bit 1 of the object's mission-script id word (tested only while its mission state is set).
bool script_id_flag_test(DynamicObject* object);
// The scripts learn that the object started (once) and the objects watching it that it is back.
void script_signal_start(DynamicObject* object);
void script_signal_watchers(DynamicObject* object);
// Runs the triggers that wait for a user event of the mission.
void script_signal_user_event(int number);
// The delayed trigger change of an object's script at the offset.
void script_rst_detect(DynamicObject* object, int offset);
// Starts the script of an object of the region.
void script_start_object(Region* region, DynamicObject* object);
// The object reached the reach point of that id: every script trigger waiting for it runs (a script may
// clear the object's patrol points).
void script_signal_reach(DynamicObject* object, int id, int key);
