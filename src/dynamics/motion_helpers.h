#pragma once
#include <cstdint>

#include "core/transform.h"
#include "core/vector3d.h"

// Small operations on one object that the flight, weapon, collision and placement code share: evasive
// jinks, limited-rate turns, orientation matrices, committing a new position, the navigation goal and
// the point to steer at, the hook point of a tow, the tumble of thrown objects, the cloak's states and
// the readiness of weapons and engines.

struct WorldObject;
struct DynamicObject;

// The work values of the object being updated: one set, valid only during its update (one thread).
// The flight code knows several under a second name; both names share one storage.
// The position the movement step of this frame computed for the object being updated.
extern Vector3d work_position;
extern Vector3d work_steer_point;     // the point the steering turns toward
extern std::uint8_t work_steer_valid; // 1 when work_steer_point holds a point
extern Vector3d work_goal_point;      // the goal's point of the tactical step
extern Vector3d steer_direction;      // the direction the steering wants
extern std::uint8_t engage_request;   // raised by a tactical step: the region update engages for it
inline Vector3d& own_position = work_position;
inline Vector3d& steer_point = work_steer_point;
inline std::uint8_t& steer_point_valid = work_steer_valid;
inline Vector3d& goal_position = work_goal_point;

// Cloak states (DynamicObject::cloak_state).
enum : std::int32_t {
    CLOAK_VISIBLE = 0,
    CLOAK_CLOAKING = 1, // the cloak effect runs
    CLOAK_CLOAKED = 2,
    CLOAK_DECLOAKING = 3, // the decloak effect runs
    CLOAK_REENGAGE = 4,   // restored from a saved game while cloaking or cloaked
};

// Starts an evasive jink of a fighter (only with the "-J" switch).
void jink(WorldObject* object);

// Turns toward direction d at a limited rate, in steps of 65536 binary units. Without v, the object's
// axis a turns toward d; with v, v turns from d toward a instead and the object stays as it is. The
// selector (1, 2, 3) names the component of d in the object's frame that tells ahead from behind.
// Returns the step turned (negative when a forced turn went the other way), 0 when nothing turned.
int turn_toward(DynamicObject* object, int selector, const Vector3d& d, const Vector3d& a, float rate, int largest,
                bool force, Vector3d* v);
// The object's up axis turns toward world up.
void turn_upright(DynamicObject* object, int frame_ms);

// A rotation whose first column is the direction and whose third leans to world up.
void matrix_from_direction(Transform& rotation, const Vector3d& direction);

void set_object_position(WorldObject* object, const Vector3d& point);
// Makes work_position the object's position, re-orthonormalising a turned orientation.
void commit_position(DynamicObject* object);
// Places a launched child at the first point facing the second, both given in the launcher's frame.
void orient_from_launcher(WorldObject* launcher, WorldObject* child, const Vector3d& first, const Vector3d& second);

// The object to steer toward: a gate on the way to the destination or the target's region, the target
// itself, or the object. Null when the object had to halt.
WorldObject* navigation_goal(DynamicObject* object);
// The point to steer at; with raised, some kinds aim a tenth of the goal's model height above it.
Vector3d goal_point(DynamicObject* object, bool raised);
// Where a towed object hangs: behind and below the tower.
Vector3d tow_point(const DynamicObject* object);

// The tumbling fall of a thrown object over dt seconds.
void apply_spin(DynamicObject* object, float dt);
void grenade_bounce(DynamicObject* object);

// Readiness in percent.
int weapons_percent(DynamicObject* object);
int engines_percent(DynamicObject* object);
int tow_speed_percent(DynamicObject* object);

void reset_fleet_waypoints(DynamicObject* object);

// The cloak.
void cloak_engage(DynamicObject* object);
void cloak_disengage(DynamicObject* object);
// Cloaked at once; the fleet forgets the vessel.
void cloak_now(DynamicObject* object);
void cloak_clear(DynamicObject* object);
// A restored object re-engages a cloak that was on; a decloak in progress is finished.
void cloak_state_after_load(DynamicObject* object);
// A collision shakes a cloak loose.
void break_cloak_on_collision(DynamicObject* object);
