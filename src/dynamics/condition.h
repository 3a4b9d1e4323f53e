#pragma once

struct DynamicObject;

// Disabling and the condition of an object.
// Sets or clears `disabled`.
void set_disabled(DynamicObject* object, int on);
// Start, or keep running, the 300000 ms timer of a disabled, abandoned object.
void start_disabled_timer(DynamicObject* object);
void refresh_disabled_timer(DynamicObject* object);
// condition = the mean of the ratings that apply to the kind.
void update_condition(DynamicObject* object);
