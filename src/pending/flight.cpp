// Placeholders of the flight, movement and craft AI, the dynamic objects' collision tests, effects and
// orders, the models' effects and the persons on foot.
#include "flight/terrain_following.h"
#include "flight/person_movement.h"
#include "flight/person_ai.h"
#include "flight/base_avoidance.h"
#include "flight/atmosphere.h"
#include "flight/cargo_transfer.h"
#include "flight/object_update.h"
#include "flight/orders.h"
#include "flight/resupply.h"
#include "flight/autopilot.h"
#include "flight/floating.h"
#include "flight/goals.h"
#include "flight/ground_contact.h"
#include "flight/hyperspace_transit.h"
#include "flight/region_transit.h"
#include "flight/tactical_states.h"
#include "flight/view_sequences.h"
#include "pending/frame_services.h"
#include "pending/pending.h"
#include "world/region_lists.h"
#include "world/fleet_records.h"
#include "world/waypoints.h"
#include "dynamics/motion_helpers.h"

#include "core/vector3d.h"
#include "data/connect.h"
#include "dynamics/dynamic_object.h"

#include <cstdio>
#include <cstring>
#include <string>

int view_sequence_phase = 0;

void view_sequence_step()
{
    ORVAX_PENDING();
}
void AnnounceProximity()
{
    ORVAX_PENDING();
}

void object_toggle_cloak(DynamicObject* object)
{
    ORVAX_PENDING();
    pending_record("object_toggle_cloak", object);
}
float stance_height_factor(const DynamicObject*)
{
    ORVAX_PENDING();
    return 1.2f;
}

void gaseous_atmosphere_check(DynamicObject*)
{
    ORVAX_PENDING();
}
void burning_effects(DynamicObject*)
{
    ORVAX_PENDING();
}
void keep_clear_of_bases(DynamicObject*)
{
    ORVAX_PENDING();
}
void begin_loss_view_sequence()
{
    ORVAX_PENDING();
    pending_record("begin_loss_view_sequence", nullptr);
}
void begin_ship_loss_view_sequence()
{
    ORVAX_PENDING();
    pending_record("begin_ship_loss_view_sequence", nullptr);
}

std::int16_t cargo_transfer_buffer[COMMODITY_COUNT] = {};
void clear_cargo_buffer()
{
    ORVAX_PENDING();
    std::memset(cargo_transfer_buffer, 0, sizeof cargo_transfer_buffer);
}
// Until the holds are built, an object's unpacked counts (when it has them) stand for its cargo.
void cargo_to_buffer(DynamicObject* object)
{
    ORVAX_PENDING();
    pending_record("cargo_to_buffer", object);
    if (!object || !object->cargo_unpacked) return;
    for (int i = 0; i < COMMODITY_COUNT; ++i)
        cargo_transfer_buffer[i] = static_cast<std::int16_t>(cargo_transfer_buffer[i] + object->cargo_unpacked[i]);
}
void cargo_from_buffer(DynamicObject* object)
{
    ORVAX_PENDING();
    pending_record("cargo_from_buffer", object);
    if (!object || !object->cargo_unpacked) return;
    std::memcpy(object->cargo_unpacked, cargo_transfer_buffer, sizeof cargo_transfer_buffer);
}
void cargo_unpack_hold(DynamicObject*)
{
    ORVAX_PENDING();
}

// The movement steps of other places: hyperspace, water, the ground of planets.
void hyperspace_transit(DynamicObject* object, int frame_ms)
{
    ORVAX_PENDING();
    pending_record("hyperspace_transit", object, nullptr, frame_ms);
}
void float_and_sink(DynamicObject* object, int frame_ms)
{
    ORVAX_PENDING();
    pending_record("float_and_sink", object, nullptr, frame_ms);
}
void begin_planetfall(const Vector3d&)
{
    ORVAX_PENDING();
    pending_record("begin_planetfall", nullptr);
}

// A person in water and its air supply.
void wade_and_swim(DynamicObject* object, int ms)
{
    ORVAX_PENDING();
    pending_record("wade_and_swim", object, nullptr, ms);
}
void breathe(DynamicObject* object, int ms, int rate)
{
    ORVAX_PENDING();
    pending_record("breathe", object, nullptr, ms, std::to_string(rate).c_str());
}

// The AI states of the tactical step that have their own files.
void tactical_deploy_team(DynamicObject* object, const TacticalStep&)
{
    ORVAX_PENDING();
    pending_record("tactical_deploy_team", object);
}
void tactical_beam_up(DynamicObject* object, const TacticalStep&)
{
    ORVAX_PENDING();
    pending_record("tactical_beam_up", object);
}
void tactical_beam_down(DynamicObject* object, const TacticalStep&)
{
    ORVAX_PENDING();
    pending_record("tactical_beam_down", object);
}
void tactical_drive(DynamicObject* object, int state, const TacticalStep&)
{
    ORVAX_PENDING();
    pending_record("tactical_drive", object, nullptr, state);
}
void tactical_landing_ops(DynamicObject* object, const TacticalStep&)
{
    ORVAX_PENDING();
    pending_record("tactical_landing_ops", object);
}

void begin_launch_view_sequence(int view, int ms)
{
    ORVAX_PENDING();
    pending_record("begin_launch_view_sequence", nullptr, nullptr, view, std::to_string(ms).c_str());
}

// Services of the flight keys.
bool player_eject(int flag)
{
    ORVAX_PENDING();
    pending_record("player_eject", nullptr, nullptr, flag);
    return pending_answer("player_eject", 0) != 0;
}

