#pragma once

struct DynamicObject;
struct Vector3d;
struct WeaponMount;

// Missile tubes, turrets and the visible weapon mounts.
struct WorldObject;
// Turns mount (group, index) toward the target, or back to rest without one.
void aim_weapon_mount(DynamicObject* object, int group, int index, WorldObject* target);
// The per-frame fire control of the tubes and the turrets.
void update_missile_tubes(DynamicObject* object);
void update_turrets(DynamicObject* object);
// The two tag vectors (position and direction point) of barrel k of the mount, in the object's frame;
// false when the barrel has none.
bool mount_tag_vectors(WeaponMount* mount, Vector3d& position, Vector3d& direction_point, int k);
// Aims every gun point of the object straight ahead and fires it as a beam (the special volley).
void update_gun_points(DynamicObject* object);
