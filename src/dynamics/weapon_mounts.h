#pragma once

struct DynamicObject;

// Missile tubes, turrets and the visible weapon mounts.
struct WorldObject;
// Turns mount (group, index) toward the target, or back to rest without one.
void aim_weapon_mount(DynamicObject* object, int group, int index, WorldObject* target);
// The per-frame fire control of the tubes and the turrets.
void update_missile_tubes(DynamicObject* object);
void update_turrets(DynamicObject* object);
