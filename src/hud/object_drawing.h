#pragma once
#include <cstdint>

struct Matrix;
struct Region;
struct Transform;
struct Viewport;
struct WorldObject;
class ModelNode;

// The object pass of the 3D view: every placed object of a region drawn through its model, with its
// lighting, its wreck texture and its matrices; and the extreme points of a model for the tractor beams.

// A process-wide switch of the glow layers, cleared while a wreck draws.
extern std::uint8_t glow_enabled;
// Switches of the diagnostic menu: dynamic objects and gun rounds are not drawn.
extern std::uint8_t diagnostic_hide_dynamic;
extern std::uint8_t diagnostic_hide_lasers;

// Draws the region's objects (camera on the world-view stack during the pass). On the first object drawn
// while `first_viewport` is set, viewport 0 takes the objects' depth range and the flag is cleared. The
// sun and fill lights are switched off at the end.
void draw_region_objects(Region* region, const Transform& camera, bool& first_viewport);
// Draws one object's model under `view` (its transform relative to the render origin). `lit` false draws
// it flat; `second` is handed to the model as its mesh flag and `strict` as its effects flag, and strict
// also hides hidden and cloaked objects.
void draw_object_model(Region* region, WorldObject* object, const Transform& view, bool lit, bool second,
                       bool strict);
// Fills the anchor block of the object's group (its points 2..9) with the extreme vertices of the model,
// once per group: call with a null matrix; the recursion passes each child's offset matrix.
void object_bounding_corners(WorldObject* object, ModelNode* node, const Matrix* matrix);

// The visibility effect an object's model is running: 2 cloaking, 3 decloaking, 4 transporting out,
// 5 transporting in; 0 when none runs (other timed effects, such as a hyperjump, are not one).
int visibility_effect_mode(const WorldObject* object);

// The view model of the weapon in the player's hand while the first-person view shows it (on foot, from
// his own eye, no sight zoom, the weapon held and he alive); null otherwise. Its world matrix is in the
// eye's axes.
ModelNode* first_person_weapon();

// Viewport 0 over the screen with the current field of view and the given depth planes, selected.
void select_depth_viewport(Viewport& record, float near_distance, float far_distance);
