#pragma once
#include <cstdint>

struct DynamicObject;
struct Vector3d;
struct WeaponMount;
struct WorldObject;

// Missile tubes, turrets, gun points and the visible weapon mounts: the per-frame fire control of the
// tubes and turrets from the sensor contacts, the engagement tests, the line-of-fire probes, the gun
// point beams and the aiming of the mounts.

// Bits of DynamicObject::ai_flags and effect_flags that the fire control reads.
inline constexpr std::uint8_t AI_MAY_FIRE = 0x04;
inline constexpr std::uint8_t EFFECT_ATTACKED_PLAYER = 0x08;
inline constexpr std::uint8_t EFFECT_NOT_ENGAGED = 0x20; // the radar-hidden bit (DynamicObject::EFFECT_RADAR_HIDDEN)
// Name flags of a definition: the surroundings a missile suits.
inline constexpr int NAME_GROUND_ATTACK = 0x400;
inline constexpr int NAME_GROUND = 0x800;
inline constexpr int NAME_SPACE = 0x1000;

// Turns mount (group, index) toward the target, or back to rest without one.
void aim_weapon_mount(DynamicObject* object, int group, int index, WorldObject* target);
// The per-frame fire control of the tubes and the turrets.
void update_missile_tubes(DynamicObject* object);
void update_turrets(DynamicObject* object);
// Tube `tube` and the target: mode 1 acquires it (the tube's target, lock 0), mode 0 fires once the lock
// count has reached the missile's lock time. A target that is gone or suited by no carried missile
// clears the tube.
void missile_tube_fire(DynamicObject* object, int tube, WorldObject* target, int mode);
// Whether missile definition `missile` suits the target in the target's region.
bool missile_suits_target(int missile, const WorldObject* target);
// Whether turret `turret` of the object may engage the other object.
bool can_engage(DynamicObject* object, WorldObject* other, int turret);
// The nearest object on the line of fire of turret `turret` or gun point `gun`; null when the line
// meets nothing or something that is not a dynamic object.
DynamicObject* turret_line_of_fire(DynamicObject* object, int turret);
DynamicObject* gun_line_of_fire(DynamicObject* object, int gun);
// Whether those searches pass over the objects their line surely misses without a sweep (on by default;
// off only to compare the two).
extern bool line_of_fire_skips_misses;
// The two tag vectors (position and direction point) of barrel k of the mount, in the object's frame;
// false when the barrel has none.
bool mount_tag_vectors(WeaponMount* mount, Vector3d& position, Vector3d& direction_point, int k);
// Aims every gun point of the object straight ahead and fires it as a beam (the special volley).
void update_gun_points(DynamicObject* object);
