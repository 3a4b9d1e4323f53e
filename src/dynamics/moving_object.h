#pragma once
#include <cstdint>

#include "dynamics/world_object.h"

// The head shared by gun rounds and dynamic objects: the world-object part plus motion, lifetime,
// launcher and the positions of the swept collision tests. A Shot is exactly a MovingObject, allocated
// at this size and marked by OBJECT_SHOT; it lives in its region's shot list.

struct ObjectDefinition;
class ParticleEffect;

struct MovingObject : WorldObject {
    WorldObject* home = nullptr; // carrier or base it returns to; for rounds and missiles the firer
    Vector3d velocity;           // world units per second
    ObjectDefinition* head_definition = nullptr;
    // Current scalar speed. The flight code calls it thrust: the speed change along the forward axis a
    // frame applies, and the speed a fixed orbit flies at; a person's walking speed, which its movement
    // step applies along the ahead axis.
    union {
        float speed = 0.0f;
        float thrust;
        float walk_speed;
    };
    float max_speed = 0.0f;       // top speed; a round lives range x 1000 / max_speed ms
    std::int32_t lifetime_ms = 0; // life left: 0 unlimited, -1 expired, -2 energy depleted (rounds)
    std::int16_t damage = 0;      // damage a round deals on a hit
    std::uint8_t reserved_short[2] = {};
    WorldObject* launcher = nullptr;   // credited with this object's hits
    std::int32_t launcher_hold_ms = 0; // when it passes below 0, launcher is forgotten
    union {                            // axis of a tumble
        Vector3d spin_axis{};
        Vector3d tumble_axis;
    };
    union { // tumble rate in 1/65536 turn per second; 0 = the definition's rates
        std::int32_t spin_rate = 0;
        std::int32_t tumble_rate;
    };
    union { // position at the start of this frame's move
        Vector3d sweep_start{};
        Vector3d frame_start_position;
    };
    Vector3d previous_position; // committed position (for a shot: the one of this frame's move)
    float stance_value = 0.0f;  // value of the persons' stance and walking code
    float reserved_float_a = 0.0f;
    float reserved_float_b = 0.0f;
    ParticleEffect* blast_effect = nullptr; // attached by a blast, released when the object is swept

    // Clears the motion part (object_reset_motion) and the four vectors of the head.
    MovingObject();
    MovingObject(const MovingObject&) = default;
    MovingObject& operator=(const MovingObject&) = default;
    // Releases the model instance.
    ~MovingObject();
};

using Shot = MovingObject;
