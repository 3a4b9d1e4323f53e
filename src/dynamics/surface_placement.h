#pragma once

struct DynamicObject;

// Objects on planet surfaces: heights, drones and ground vehicles.

// The name entry of the capital ship's drone slot the object stands in, or null.
const char* vehicle_slot_name(const DynamicObject* object);
// The height of the lowest point of the object's model below its origin (cached in the definition).
float ground_clearance(DynamicObject* object);
