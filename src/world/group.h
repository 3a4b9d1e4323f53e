#pragma once
#include <cstdint>

#include "core/vector3d.h"

// A group: a set of static world objects loaded together (a region's group file, the model of an
// object kind, or a model-instance list). Groups live in one process-wide list so that every file is
// loaded once; the radius of an object made from a group's model is the group's.

struct WorldObject;
class ModelNode;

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
    std::int16_t flags = 0; // 1 instance list, 4 linked into the group list, 8 kept at a flush,
                            // 0x10 box computed, 0x20 box valid, 0x40 points allocated by the box
    Group* next = nullptr;
    Group* prev = nullptr;
    ModelNode* model = nullptr; // the group's model node tree (owned)
};

// Creates the model instance of an object from its group's model when it has none; animated when asked
// and the object is not a person.
void model_instance_create(WorldObject* object, bool animated);
// Deletes the model instance of an object and clears the pointer.
void model_instance_release(WorldObject* object);

// The loaded group of a model, loading it on first use; null when the model cannot be loaded.
Group* group_find_by_model(const char* model_name);
