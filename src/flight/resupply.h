#pragma once

struct DynamicObject;

// The steps of a completed resupply.
void rearm_object(DynamicObject* object);
void clear_pending_launch_slots(DynamicObject* object);
void repair_object_full(DynamicObject* object);
