#pragma once
#include "core/vector3d.h"

struct Region;
struct DynamicObject;
struct MovingObject;
struct WorldObject;

// Launch types of launch_object.
enum : int {
    LAUNCH_GUN = 1,         // a round of gun point `index`
    LAUNCH_TURRET = 2,      // a turret round straight along the turret
    LAUNCH_TURRET_LEAD = 3, // a turret round at the target's lead point
    LAUNCH_MISSILE = 4,     // a missile of definition `value` from tube `index`
    LAUNCH_BAY = 5,         // the craft of launch slot `index`
    LAUNCH_ESCAPE_POD = 6,  // pod list item `index` of the class from pod exit `index`
    LAUNCH_PROBE = 7,       // a probe of definition `value` from pod exit `index`
    LAUNCH_AHEAD = 9,       // an object of model `name` created beside the launcher
    LAUNCH_BEHIND = 10,
    LAUNCH_LEFT = 11,
    LAUNCH_RIGHT = 12,
    LAUNCH_CARGO1 = 13, // a cargo pod from pod exit `index`
    LAUNCH_CARGO2 = 14,
    LAUNCH_PERSON_GUN = 15, // a person's round of model `name`
    LAUNCH_PERSON_GUN_2 = 16,
    LAUNCH_PERSON_ROCKET = 17, // a person's launcher
    LAUNCH_THROW = 18,         // a thrown grenade or device
};

// Puts a child object into the world next to its launcher: rounds, missiles, craft out of bays, pods,
// probes, created objects and the weapons of persons (type), from the launcher's tag `index`, aimed at
// `target`; `value` is a definition index (missiles, probes), `name` a model name (created objects,
// person weapons), `size` the muzzle-flash size of person weapons and `crew_index` the roster index of
// a created person. The new object, or null when nothing was launched; a refused launch changes
// nothing, except that types 1 and 15..18 have added the reload time to the launcher's gun_ready_ms.
MovingObject* launch_object(Region* region, int type, int index, WorldObject* target, DynamicObject* launcher,
                            int value, const char* name, float size, int crew_index);

// The definition whose model file is `model_name` (any case), searched from index 1; -1 when none.
int definition_by_model_name(const char* model_name);

// Appends the two muzzle-flash records (125 ms) to the launcher's timed nodes: at `muzzle`, toward
// `direction_point` (both in the launcher's frame), of `size` and `kind`.
void add_muzzle_flash(DynamicObject* launcher, const Vector3d& muzzle, const Vector3d& direction_point, float size,
                      int kind);
