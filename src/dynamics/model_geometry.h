#pragma once
#include <cstdint>

#include "core/vector.h"
#include "core/vector3d.h"

// The geometric tests of the collision code: a segment against the triangles of a model's group tree,
// the swept test of one object's motion against another object's model, the surface height along a
// segment and an interceptor's lead. Results besides the return values go to the contact state below,
// which callers read right after the call.

struct Group;
struct Region;
struct WorldObject;
struct MovingObject;

// The contact state, overwritten by every test.
extern Vector3d contact_point;    // world point of the last contact of a sweep, a ray or a pair test
extern Vector contact_normal;     // normal of the face hit, in the model axes of the group holding it
extern std::int32_t contact_face; // three times the number of the triangle hit; -1 none
extern Vector3d surface_normal;   // world normal of the surface found by the last height query
extern bool surface_found;        // the last height query found a surface
extern bool ray_hit;              // the last ray_test crossed the object's model
// Back to the start state (tests).
void contact_state_reset();

// Model geometry uses model axes (x_m, y_m, z_m) = (-y, z, x) of the world axes of an object's frame.
inline Vector3d to_model_axes(const Vector3d& w)
{
    return {-w.y, w.z, w.x};
}
inline Vector3d from_model_axes(const Vector3d& m)
{
    return {m.z, -m.x, m.y};
}
inline Vector to_model_axes(const Vector& w)
{
    return {-w.y, w.z, w.x};
}
inline Vector from_model_axes(const Vector& m)
{
    return {m.z, -m.x, m.y};
}

// The segment from `start` to `end` (in the frame of the group's parent, model axes) against the group's
// tree. `t` is the nearest hit so far as a fraction of the segment (0: none yet) and receives the hit;
// hits beyond the end (t > 1) count, the callers decide. Coarse mode tests the root group only, as its
// box widened by `margin`. True when a triangle was accepted; contact_face and contact_normal describe
// it.
bool segment_hits_model(Group* group, float& t, const Vector& start, const Vector& end, bool coarse, float margin);

// The mover's motion of this frame (sweep_start to previous_position) against the target's model, the
// motion taken relative to `reference` (the target's own sweep_start in the collision code). A non-exact
// test lengthens the motion by the mover's extent. On true contact_point holds the world contact.
bool sweep_test_object(WorldObject* target, MovingObject* mover, Vector3d reference, int exact, bool coarse,
                       float margin);
// A segment from `start` to `end` that many sweeps of a probe of no extent and no person head take in
// turn (a line of fire against every object of a region), with what the objects share made once.
struct SweepLine {
    Vector3d start;
    Vector3d u; // end - start
    double lu = 0.0;
    double inv_uu = 0.0;
    bool usable = false; // short, long or far lines are left to the sweeps
    // The clearances shared by the targets of one reach within near_start of the start (see
    // sweep_surely_misses).
    double near_start = 0.0;
    struct Clearance {
        double reach = -1.0, stretch = -1.0, shift = -1.0; // the reach of the model
        double need = 0.0;                                 // the squared distance the line must keep
        double slack = 0.0;
    };
    Clearance near[2];
    int near_next = 0; // the one to replace
};
SweepLine sweep_line(const Vector3d& start, const Vector3d& end);
// Whether sweep_test_object(target, probe, target->position, 1, false, 0.0f) of that probe surely answers
// false, leaving nothing behind but contact_face at -1: the target has no model, or the line passes far
// enough from the reach of its faces (then only when an earlier sweep made the boxes of its tree). False
// says nothing. Much cheaper than the sweep.
bool sweep_surely_misses(SweepLine& line, const WorldObject* target);
// Whether a sweep that is not coarse first asks whether the segment passes the model's faces by far, and
// then leaves the faces alone (on by default; off only to compare the two).
extern bool sweep_reach_enabled;

// The surface height along the segment from `from` to `to`: the model of `object`, or the terrain under
// `from` when there is no object or its model is missed. Sets ray_hit, surface_found, surface_normal
// and, on a hit of the model, contact_point. The region is not used.
float ray_test(Region* region, const Vector3d& from, const Vector3d& to, WorldObject* object);

// The lead of an interceptor: the time a projectile of `speed` needs for the target's distance, with the
// target's closing speed taken out, and where the target will be then. False, outputs unchanged, when the
// projectile is not faster than the target.
bool intercept_point(Vector3d* out_position, float& out_time, const Vector3d& target_position,
                     const Vector3d& target_velocity, const Vector3d& shooter_position, float speed);
