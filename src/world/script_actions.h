#pragma once
#include <cstdint>
#include <span>

#include "world/script_interpreter.h"

// The actions of mission scripts on objects: orders to craft, switches on objects, mission flags,
// signals and flow, spawned wings and relocation. Operands are read from the record (little-endian,
// offsets from the code byte); an object operand is a script id looked up for the running object, and
// an action whose object is not found does nothing. Region operands of the region orders are a region
// index, or the region count for the running object's own region; any other value does nothing.

struct DynamicObject;
struct WorldObject;

// The entries of the dispatch table for these actions.
std::span<const ScriptActionEntry> script_object_actions();

// Search and rescue over a region (an index outside the table keeps the destination).
void order_sar(DynamicObject* object, int region, int parameter);
// Strike `other` and take it as the goal; a boarding craft (kinds 23, 24) sent at a station (kind 26)
// goes to capture it. Other becomes a grudge. Nothing for null or the object itself.
void order_capture(DynamicObject* object, WorldObject* other);
// The "navigate on planet" record (an action, or an order of the order list) for a craft: a patrol point
// at the offset (x, y, height in feet) of a mission zone of the craft's planet. With clear_points the
// craft's patrol points go first. False, with nothing done, when the zone is unknown.
bool script_navigate_on_planet(DynamicObject* craft, const std::uint8_t* record, bool clear_points);
