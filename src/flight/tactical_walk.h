#pragma once

struct DynamicObject;
struct FpCharacter;
struct WorldObject;

// The tactical step of a person: walks what the last re-think chose.
void tactical_walk(DynamicObject* object, int dt);
// A follower takes the posture of the person it escorts; with a weapon ready in the leader's hand it
// chooses its standing animation again.
void follow_leader_stance(DynamicObject* person);

// What the persons' AI asks of the on-foot code: moving, turning and aiming the body. The game's
// entries are the on-foot operations; tests and the simulation put a plain walker in their place.
struct WalkServices {
    // Walks toward the goal object (or stands without one) and fights.
    void (*combat_step)(DynamicObject* person, WorldObject* goal);
    // Turns body and weapon toward the frame's steer point.
    void (*aim_and_fire)(DynamicObject* person);
    void (*stop)(DynamicObject* person, WorldObject* facing, int dt);
    // Traces the line of fire; the end point is left in the person's aim point.
    WorldObject* (*aim_trace)(DynamicObject* person);
    int (*set_stance)(DynamicObject* person, int posture);
    int (*current_weapon)(const FpCharacter* character);
};
extern WalkServices walk_services;
// The on-foot operations of the game.
WalkServices default_walk_services();
