#pragma once
#include <cstdint>

#include "core/vector3d.h"

// A group: a set of static world objects loaded together (a region's group file, the model of an
// object kind, or a model-instance list). Groups live in one process-wide list so that every file is
// loaded once; the radius of an object made from a group's model is the group's.

struct WorldObject;
struct Matrix;
struct Vector;
class ModelNode;

// Bits of Group::flags.
constexpr std::int16_t GROUP_INSTANCES = 0x01;    // built from a model-instance list
constexpr std::int16_t GROUP_LINKED = 0x04;       // linked into group_list
constexpr std::int16_t GROUP_KEEP = 0x08;         // passed over by groups_flush
constexpr std::int16_t GROUP_BOX_DONE = 0x10;     // group_bounding_box has run
constexpr std::int16_t GROUP_BOX_VALID = 0x20;    // points[0] and points[1] hold the box
constexpr std::int16_t GROUP_POINTS_OWNED = 0x40; // cleared when the box had to allocate the points

struct Group {
    std::int16_t point_count = 0;
    std::int16_t object_count = 0; // static objects in `statics` (for a region's group also its dynamics)
    std::int16_t child_count = 0;
    Vector3d* points = nullptr;      // once the box is computed, entries 0 and 1 hold its corners
    WorldObject* statics = nullptr;  // the group's static world objects
    Group** children = nullptr;      // child_count child groups
    std::uint8_t file_data[24] = {}; // carried from the group file, unused
    char* name = nullptr;            // file or model name (owned)
    Vector3d offset;
    float radius = 0.0f;    // the model's bounding radius
    std::int16_t flags = 0; // GROUP_* bits
    Group* next = nullptr;
    Group* prev = nullptr;
    ModelNode* model = nullptr;       // the group's model node tree (owned by a model group, borrowed by
                                      // the child groups built from its nodes)
    Vector* face_normals = nullptr;   // per-triangle normals of the model's mesh, made on first use (owned)
    Matrix* frame_matrix = nullptr;   // the model node's own matrix (owned)
    std::int32_t points_capacity = 0; // entries allocated in `points` (at least point_count)
    // How far from the model's origin the faces of the tree reach, for the sweeps: made on first use for
    // `reach_model` (model_geometry.cpp), made again when the children are loaded anew.
    const ModelNode* reach_model = nullptr;
    std::int8_t reach_state = 0; // 0 not made, 1 known, -1 no bound
    double reach = 0.0;          // the faces' largest distance from the origin
    double reach_stretch = 0.0;  // how much the frames of the tree can magnify a rounding error
    double reach_shift = 0.0;    // the largest translation of a frame, so magnified
    // A sweep has made the boxes of the whole tree (make_group_boxes) since they were last cleared or the
    // children loaded, so a sweep that passes the faces by far leaves nothing behind but contact_face.
    bool sweep_boxes_made = false;
};

// The loaded groups, most recently linked first.
extern Group* group_list;
extern Group* group_list_tail;

// Puts the group at the head of group_list and sets GROUP_LINKED.
void group_link(Group* group);
// Frees one group of group_list, walking from the tail: every group met on the way loses its model
// (with its children and its statics' model instances); groups with GROUP_KEEP are passed over, the
// first other one is unlinked and freed. True when one was freed.
bool groups_flush();
// Takes a group out of group_list (a group that is not linked stays as it is); the others forget it.
void group_unlink(Group* group);
// Frees a group that is not in group_list, with its children; nothing for null or a linked group.
void group_free(Group* group);
// Clears GROUP_KEEP everywhere and flushes until group_list is empty (the world is being freed).
void groups_free_all();

// The loaded group of a model, loading it on first use; null when the model cannot be loaded. A final
// "C" of a ".3DC" name is cut, so "X.3DC" and "X.3D" name the same group.
Group* group_find_by_model(const char* model_name);
// The group of a model-instance list (".3dg"): one static object for each instance named like an object
// definition. Null when the list has no instances.
Group* group_load_instances(const char* list_name);
// A group built from a model file: the model's node tree and a child group for each of its nodes.
Group* load_named_group(const char* name);
// Gives the group the node's matrix and a child group (not linked) for each child node, recursively.
void load_group_children(Group* group, ModelNode* node);

// The box of the group's geometry, its children's included, mapped by `transform`; computed once and
// then cached in points[0] (minimum) and points[1] (maximum). False when the group has no box.
bool group_bounding_box(Group* group, const Matrix& transform);

// Creates the model instance of an object from its group's model when it has none; animated when asked
// and the object is not a person.
void model_instance_create(WorldObject* object, bool animated);
// The object's model instance, created on first use (animated as the OptimizeModels setting says); null
// when the object has no model.
ModelNode* model_instance_get(WorldObject* object);
// Deletes the model instance of an object and clears the pointer.
void model_instance_release(WorldObject* object);

// The velocity of a dynamic object or shot in listener axes (z, -x, y) and 0; a zero vector and 1 for
// other objects.
int object_velocity_axes(const WorldObject* object, Vector* out);
// Distance between the centres less both radii; 0x3fffffff when b is null.
float object_gap(const WorldObject* a, const WorldObject* b);
// The fleet slot of a dynamic object, -1 for other objects.
int object_fleet_slot(const WorldObject* object);
