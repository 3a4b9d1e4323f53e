#pragma once

// Filling a freshly allocated record in place. Neither operation links the object into a region.

struct Region;
struct MovingObject;
struct DynamicObject;
class ModelNode;

// Fills the MovingObject head (all that a Shot gets): side, model group, definition, speeds, lifetime
// and launcher. The launcher may be null. Returns the object.
MovingObject* init_moving_head(MovingObject* object, Region* region, int definition_index, MovingObject* launcher);

// Fills a whole DynamicObject from its definition and class and the tags of its model group's model,
// allocating its weapon and store arrays (release_dynamic frees them). With keep_identity the fleet
// slot, crew index and both script ids stay as they are. A definition index without a class is fatal.
void init_dynamic(DynamicObject* object, Region* region, int definition_index, DynamicObject* launcher,
                  bool keep_identity);

// The weapon and store part of init_dynamic, with the tags read from the given tree (init_dynamic passes
// its group's model): cockpit control point, missile tubes and loads, fighter bays and launch slots,
// turrets, guns, the tracked-contact array and the escape pods. The tag counts and points are cached in
// the definition by the first object made from it.
void init_dynamic_stores(DynamicObject* object, ModelNode* tree);
