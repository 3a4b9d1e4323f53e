#pragma once
#include <cstdint>

// What dynamic objects read from their models: the tags that mark weapon muzzles, the cockpit control
// point, escape-pod exits, fighter bays and emitters (tag kinds of models/model_node.h), the turning
// weapon mounts found through node names, the wheels of ground vehicles, and the trail and exhaust
// effects attached to emitter tags.
//
// Tag vectors are in model axes; in world axes x = model z, y = -model x, z = model y.

struct Vector;
struct Vector3d;
struct Matrix;
struct TagPointPair;
struct WorldObject;
struct DynamicObject;
struct WheelRecord;
struct EffectSection;
class ModelNode;

// The tag vector transformed by the matrix, in world axes.
void tag_vector_to_world(Vector3d& out, const Vector& tag_vector, const Matrix& matrix);

// Adds to the counter the tags of that key in the node and all its descendants.
void count_model_tags(int key, int& counter, const ModelNode* node);

// For each tag of that key, depth first in child order, writes its position and direction point in
// world axes at the cursor (transformed by the matrix, and for each child by its own matrix first) and
// advances the cursor. Writing stops at `end`. A zero-length pair is logged with the object's name.
void collect_tag_vectors(int key, TagPointPair*& cursor, TagPointPair* end, const ModelNode* node, const Matrix& matrix,
                         const WorldObject* object);

// The first tag of that key of the node itself (children are not searched); false when the node is
// null or has none.
bool find_tag_vectors(const ModelNode* node, Vector3d& position, Vector3d& direction_point, int key,
                      const Matrix& matrix);

// Fills the wheel table (at most 8 entries, counted by counter) from the children named "tire", depth
// first.
void collect_tire_tags(WheelRecord* wheels, const ModelNode* node, int& counter);

// Whether mount `mount` (0..3) of group `group` (0 guns, 1 turrets, 2 missiles) exists on the object's
// model. The first query of an object with a model fills its twelve mounts.
bool weapon_mount_exists(DynamicObject* object, int group, int mount);

// The owner name under which an object's emitters are looked up, by definition kind; null for kinds
// without trails.
const char* trail_owner_name(const DynamicObject* object);

void attach_trail_effects(DynamicObject* object);
void detach_trail_effects(DynamicObject* object);
// (Re)builds the effect of every emitter tag of the tree for that owner; sets found when there was one.
void attach_named_emitters(ModelNode* node, const char* owner, bool& found);
// Removes and deletes the effects and emitters of every emitter tag of the tree.
void detach_model_emitters(ModelNode* node);

// Sets value from the decimal text of a key of an effect definition section; unchanged when absent.
void read_effect_size(EffectSection* section, const char* key, float& value);
