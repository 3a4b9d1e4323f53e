#pragma once
#include <cstdint>

#include "dynamics/collision_avoidance.h"
#include "dynamics/collision_responses.h"

// The collision pass of a region, run once per frame after every object and shot of the region moved:
// the pairs of objects that touched during the frame's motion, the beams of gun points and turrets, the
// shots against the objects and the shots against the debris particles of asteroid fields. Each contact
// goes to its response (collision_responses.h) with the contact state of model_geometry.h describing it.

struct Region;
struct MovingObject;

// Bits of DynamicObject::state_flags that the pass rebuilds every frame.
constexpr std::uint8_t COLLISION_TAKES_PART = 0x01; // takes part in this frame's pass
constexpr std::uint8_t COLLISION_MOVED = 0x02;      // already set back by a collision response this frame

// The shots that coast (WorldObject::flags 0x10) are the debris particles of asteroid fields.
constexpr std::uint32_t DEBRIS_PARTICLE = 0x10u;

// Statistics of the frame: candidates counted by the beam and shot searches, and those that came close
// enough for a model test. The game update clears them once per frame (collision_counters_clear).
extern std::int32_t collision_pairs_tested;
extern std::int32_t collision_pairs_close;
void collision_counters_clear();

// Set by collision_test_pair when the closest approach came within the collision distance.
extern bool near_miss;

// The pair and shot searches look only at the objects a hash grid finds near each one; off, they walk
// every object of the region (both give the same pairs in the same order). On by default.
extern bool collision_grid_enabled;
// After a contact or a strike the searches' table of motions is checked against the region and mended
// where it differs; off, it is built again from scratch (the same results, far slower). On by default.
extern bool collision_table_mending;
// The pair search's cheap reject of pairs too far apart for the pair test; off, every pair of objects taking
// part goes to the pair's rules and test (the same results, far slower). On by default.
extern bool collision_pair_reject;
// Sees every pair of objects that passes the cheap reject and goes to the pair test, in order (tools and
// tests); null when nobody watches.
struct DynamicObject;
extern void (*collision_pair_observer)(DynamicObject* a, DynamicObject* b);

// The whole pass over a region.
void collide_region_objects(Region* region);

// Whether a and b touched during the frame's motion. Mode 0 (a small target) and 1 test the distance
// only, mode 2 the model of the larger against the smaller one's motion (coarse: the model's box only).
// A same-target pair is given more room. On true contact_point and contact_normal describe the contact.
bool collision_test_pair(MovingObject* a, MovingObject* b, int mode, bool same_target, bool coarse);

// A shot against one debris particle of an asteroid field.
void shot_hits_debris(MovingObject* shot, MovingObject* debris);
