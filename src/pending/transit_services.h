#pragma once
// Transit operations of other areas that the goals, the autopilot and the docking call: the docking,
// towing, drone and vehicle retrieval of the dynamic objects, the region transfer and jumps, the cargo
// craft and the craft group labels. Placeholders in src/pending/transit.cpp until their areas land.

#include "dynamics/capture.h"
#include "dynamics/docking.h"
#include "dynamics/surface_operations.h"
#include "dynamics/towing.h"
#include "flight/cargo_transfer.h"
#include "flight/player_control.h"
#include "flight/region_transit.h"

struct DynamicObject;
struct Region;
struct RegionContent;
struct ShipRecord;
struct Vector3d;
struct WorldObject;

// The label of a craft group number ("CC", "FC1", "SC1", "OC1", "TEAM1" ...).
const char* craft_group_label(int group);

// The tow that arrived for the disabled capital ship takes it to the station (the yes of its question).
void tow_transit();
