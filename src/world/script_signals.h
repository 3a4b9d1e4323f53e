#pragma once

struct DynamicObject;
struct Region;

// Runs the triggers that wait for a user event of the mission.
void script_signal_user_event(int number);
// The delayed trigger change of an object's script at the offset.
void script_rst_detect(DynamicObject* object, int offset);
// Starts the script of an object of the region.
void script_start_object(Region* region, DynamicObject* object);
