#pragma once

struct DynamicObject;

// Runs the triggers that wait for a user event of the mission.
void script_signal_user_event(int number);
// The delayed trigger change of an object's script at the offset.
void script_rst_detect(DynamicObject* object, int offset);
