#pragma once
// Objects in a space region and a planet region for the steering, movement and tactical tests: a fighter
// definition like the demo's (flies, own power, engines), the work values reset, placeholder calls
// recorded.
#include "commands/menus.h"
#include "core/angles.h"
#include "core/frame_state.h"
#include "core/game_random.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/motion_helpers.h"
#include "core/vector3d.h"
#include "flight/view_sequences.h"
#include "support/call_log.h"
#include "world/fleet_records.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

struct FlightFixture : ::testing::Test {
    ObjectDefinition fighter; // flies, own power, engines
    Region space, planet;
    std::vector<std::unique_ptr<DynamicObject>> objects;

    FlightFixture()
    {
        fill_sine_table();
        fighter.kind = 22;
        fighter.flags = 0xa8;
        fighter.yaw_rate = 60;
        fighter.roll_rate = 180;
        fighter.pitch_rate = 90;
        fighter.max_speed = 2400;
        fighter.approach_speed = 1400;
        fighter.min_speed = 300;
        fighter.acceleration = 0.8f;
        fighter.arrival_distance = 150;
        fighter.gun_count = 0;
        space.index = 1;
        planet.index = 2;
        planet.planet_surface = 1;
        own_position = steer_point = goal_position = steer_direction = Vector3d();
        steer_point_valid = 0;
        engage_request = 0;
        player_object = nullptr;
        view_sequence_phase = 0;
        open_menu_count = 0;
        frame_ms = 20;
        logged_calls().clear();
        call_logging = true;
    }
    ~FlightFixture() override
    {
        call_logging = false;
        logged_calls().clear();
        player_object = nullptr;
        view_sequence_phase = 0;
        for (auto& o : objects) {
            delete[] o->pp;
            delete[] o->pa;
            delete[] o->gun_points;
        }
    }

    // An active object at `at` facing +x, engines full, on a strike mission; own_position is its position.
    DynamicObject* Make(ObjectDefinition* definition, Vector3d at = Vector3d(), Region* region = nullptr)
    {
        objects.push_back(std::make_unique<DynamicObject>());
        DynamicObject* o = objects.back().get();
        o->flags = OBJECT_WORLD | OBJECT_DYNAMIC;
        o->definition = definition;
        o->region = region ? region : &space;
        o->position = o->previous_position = o->frame_start_position = at;
        o->orientation.translation = at;
        o->radius = 10.0f;
        o->engine_rating = 100;
        o->nav_mode = NAV_FOLLOW;
        o->mission = MISSION_STRIKE;
        own_position = at;
        return o;
    }

    // The calls of one placeholder, as "OBJECT OTHER VALUE TEXT" with objects by index in `objects`.
    std::vector<std::string> Calls(const char* name) const
    {
        std::vector<std::string> out;
        for (const LoggedCall& c : logged_calls())
            if (c.name == name) out.push_back(Name(c.object) + " " + Name(c.other) + " " + std::to_string(c.value) +
                                              (c.text.empty() ? "" : " " + c.text));
        return out;
    }
    std::string Name(const void* p) const
    {
        if (!p) return "-";
        for (std::size_t i = 0; i < objects.size(); ++i)
            if (static_cast<const WorldObject*>(objects[i].get()) == p) return "o" + std::to_string(i);
        return "?";
    }

    static Vector3d Column(const DynamicObject* o, int k) { return matrix_column(o->orientation.rotation, k); }
};

// A fleet record a test changes, given back as it was.
struct RecordGuard {
    explicit RecordGuard(int slot) : record(fleet_records[slot]), saved(fleet_records[slot]) {}
    ~RecordGuard() { record = saved; }
    RecordGuard(const RecordGuard&) = delete;
    RecordGuard& operator=(const RecordGuard&) = delete;
    ShipRecord& record;
    ShipRecord saved;
};

inline void ExpectNear(const Vector3d& a, const Vector3d& b, double tolerance, const char* what = "")
{
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}
