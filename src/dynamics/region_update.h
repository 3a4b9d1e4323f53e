#pragma once
#include <cstdint>

// The per-frame update of one simulated region: the census of missiles and persons into the region's
// flag word, the per-object updates with engagement, the player's fire requests and the riders carried
// along, the shots moved and aged, the collision pass and the sweep of the dead.

struct Region;
struct MovingObject;
struct DynamicObject;

// Census bits of the region flag word, recomputed by every update of the region.
constexpr std::int16_t REGION_MISSILES_MANY = 0x0100;         // more than 16 non-fleet missiles
constexpr std::int16_t REGION_STATION_MISSILES_MANY = 0x0200; // more than 8 of them from stations
constexpr std::int16_t REGION_CARRIER_MISSILES_MANY = 0x0400; // more than 4 of them from carriers
constexpr std::int16_t REGION_PERSONS_MANY = 0x0800;          // more than 8 persons that are no crew
constexpr std::int16_t REGION_STATION_PERSONS_MANY = 0x1000;  // more than 4 persons from stations
constexpr std::int16_t REGION_CARRIER_PERSONS_MANY = 0x2000;  // more than 4 persons from carriers
constexpr std::int16_t REGION_CENSUS_BITS = 0x3F00;

// Switches of the frame (engage_request, which the update clears before each object, is with the
// work values in dynamics/motion_helpers.h). The fire requests come from the flight keys; the
// launcher fires once per press: the latch holds it until the keys clear it.
extern std::uint8_t fire_guns_request;
extern std::uint8_t fire_launchers_request;
extern std::uint8_t launchers_fired_latch;
extern std::uint8_t collision_detect_off; // the diagnostic switch: no collision pass

// The per-object update the region update runs for each object that is not towed: the flight area's
// update_dynamic_object. Tests and the simulation tool put straight_line_update in its place.
extern void (*object_update_step)(DynamicObject* object, int frame_ms);
// The collision pass the region update runs after the objects and shots moved: collide_region_objects.
// The combat benchmark times it through this pointer.
extern void (*collision_pass_step)(Region* region);
// Moves an object along its velocity for one frame and counts its launcher credit down, nothing more.
void straight_line_update(DynamicObject* object, int frame_ms);

// One frame of the region; focus is non-zero for the region the player watches.
void update_region_objects(int frame_ms, Region* region, int focus);
// The shot pass for one shot: its launcher credit and lifetime counted down, moved while it lives (or
// coasts), and a round whose energy is used up turned into the depleted round and killed.
void update_shot(MovingObject* shot, int frame_ms);
// Moves and turns one shot for one frame.
void move_shot(MovingObject* shot, int frame_ms);
