#pragma once
#include <cstdint>

#include "core/vector3d.h"

// What happens to two things that touched: the exchange of momentum along the contact normal, the
// tumble of small unshielded objects, the damage of ship against ship and ship against asteroid,
// weapons going off, the damage of a shot's strike, and the contact of two ordinary objects (landing,
// walkers backing off, persons pushed aside, big objects acting as fixed). Every response reads
// contact_point (model_geometry.h) as the collision pass left it for the contact.
//
// While an object keeps touching the same other object, its `launcher` names that object and
// `launcher_hold_ms` is 1000: a continuous scrape is damaged and sounded once until the hold runs out.

struct WorldObject;
struct MovingObject;
struct DynamicObject;

// Fixed scenery (a scenery source with bit 0x20) or an object in a fixed orbit: two of them never
// collide, and others bounce off them.
bool object_is_anchored(const DynamicObject* object);

// The momentum exchange along the normal from the contact point to the second position. The sizes give
// the masses ((4 s)^2 on a planet surface, (4 s)^3 elsewhere); a closing speed below 1000 is replaced by
// separating speeds of the size sum before the exchange. An object not kept takes its new velocity,
// capped at its definition's thrust.
void impulse_along_normal(const Vector3d& contact, const Vector3d& second_position, const Vector3d& first_velocity,
                          const Vector3d& second_velocity, MovingObject* first, MovingObject* second, float first_size,
                          float second_size, float restitution, bool planet, bool keep_first, bool keep_second);

// A round or weapon object y strikes x.
void collision_impulse(DynamicObject* x, MovingObject* y);
// A small unshielded object that flies in planet regions and is not on the ground starts to tumble.
void apply_collision_tumble(DynamicObject* x, std::int32_t strength, const Vector3d& relative_velocity);
// A ship runs into an asteroid (which keeps its motion); the collision damage passes the shield.
void collide_ship_asteroid(DynamicObject* ship, MovingObject* asteroid);
// Two ships touch; with damage both take collision damage unless they belong together.
void collide_ship_ship(DynamicObject* a, DynamicObject* b, bool damage, bool keep_a, bool keep_b);
// Two objects with one target nearly met: the smaller moves its aim point aside (both when equal).
void spread_aim_points(DynamicObject* a, DynamicObject* b);
// A weapon object goes off at the contact point, damaging what it struck (when given).
void weapon_hits_object(DynamicObject* weapon, DynamicObject* struck);
// The damage of a shot's strike; an ordinary shot ends with it.
void debris_hits_object(DynamicObject* struck, MovingObject* shot);
// The contact of two objects that are not weapons.
void resolve_contact(DynamicObject* a, DynamicObject* b);

// Fourteen test cargo pods of the "CARGO1.3D" definition scattered round the player, and the removal of
// every object of that definition and the twelve after it from the player's region.
void drop_cargo_pods();
void remove_cargo_pods();
