#pragma once

struct DynamicObject;
struct Region;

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
