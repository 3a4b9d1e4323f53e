#pragma once

struct DynamicObject;
struct Vector3d;
struct WorldObject;

// The pieces the AI states of the tactical step share, and the states that have their own files.

// The values of one tactical step.
struct TacticalStep {
    int frame_ms = 0;
    float reach = 0.0f;   // the object's radius + 100, plus its navigation goal's radius when it has a target
    float seconds = 0.0f; // frame_ms x 0.001
    float damping = 0.0f; // frame_ms x 0.0005
    float halt = 0.0f;    // 1 - seconds x 0.9, within 0.5..0.99
};

// The steer point of the frame and the distance to it.
void tactical_steer_to(DynamicObject* object, const Vector3d& point);
// Speed control toward goal (null for none) unless a take-off runs, then the steering once the take-off
// has run two seconds.
void tactical_fly_with(DynamicObject* object, WorldObject* goal, const TacticalStep& step);
// Tells the scripts that the object reached `reached`; the work position is taken from the object again.
void tactical_signal_reach(DynamicObject* object, WorldObject* reached);
// Over a planet the steer point is not below the object.
void tactical_keep_level(DynamicObject* object);

// ENTER ORBIT, ORBIT, WAYFOLLOW, LEAVE PLANET and LAND.
void tactical_enter_orbit(DynamicObject* object, const TacticalStep& step);
void tactical_orbit(DynamicObject* object, const TacticalStep& step);
void tactical_wayfollow(DynamicObject* object, const TacticalStep& step);
void tactical_leave_planet(DynamicObject* object, const TacticalStep& step);
void tactical_land(DynamicObject* object, const TacticalStep& step);
// DEPLOY TEAM, BEAM UP, BEAM DOWN, the driving states 18..24 and LANDING OPS.
void tactical_deploy_team(DynamicObject* object, const TacticalStep& step);
void tactical_beam_up(DynamicObject* object, const TacticalStep& step);
void tactical_beam_down(DynamicObject* object, const TacticalStep& step);
void tactical_drive(DynamicObject* object, int state, const TacticalStep& step);
void tactical_landing_ops(DynamicObject* object, const TacticalStep& step);
