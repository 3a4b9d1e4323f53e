// Placeholders of the flight, movement and craft AI, the dynamic objects' collision tests, effects and
// orders, the models' effects and the persons on foot.
#include "flight/terrain_following.h"
#include "flight/tactical_walk.h"
#include "flight/tactical_flight.h"
#include "flight/steering.h"
#include "flight/sensors.h"
#include "flight/person_movement.h"
#include "flight/person_ai.h"
#include "flight/craft_movement.h"
#include "flight/craft_ai.h"
#include "flight/base_avoidance.h"
#include "flight/atmosphere.h"
#include "flight/cargo_transfer.h"
#include "flight/object_update.h"
#include "flight/orders.h"
#include "flight/resupply.h"
#include "pending/frame_services.h"
#include "pending/pending.h"
#include "world/region_lists.h"

#include <cstring>

int view_sequence_phase = 0;

void update_player_dynamics(ShipRecord*, int)
{
    ORVAX_PENDING();
}
void fleet_slot_timers_step()
{
    ORVAX_PENDING();
}
void view_sequence_step()
{
    ORVAX_PENDING();
}
void AnnounceProximity()
{
    ORVAX_PENDING();
}

void remove_fleet_references(DynamicObject*)
{
    ORVAX_PENDING();
}
void object_toggle_cloak(DynamicObject*)
{
    ORVAX_PENDING();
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
void ai_update_craft(DynamicObject* object)
{
    ORVAX_PENDING();
    pending_record("ai_update_craft", object);
}
void ai_update_person(DynamicObject* object)
{
    ORVAX_PENDING();
    pending_record("ai_update_person", object);
}
void update_tracked_contacts(DynamicObject* object)
{
    ORVAX_PENDING();
    pending_record("update_tracked_contacts", object);
}
void steer_craft(DynamicObject*, float)
{
    ORVAX_PENDING();
}
void follow_terrain(DynamicObject* object, int ms)
{
    ORVAX_PENDING();
    pending_record("follow_terrain", object, nullptr, ms);
}
void move_craft(DynamicObject*, int)
{
    ORVAX_PENDING();
}
void keep_clear_of_bases(DynamicObject*)
{
    ORVAX_PENDING();
}
void move_person(DynamicObject*, int)
{
    ORVAX_PENDING();
}
void tactical_flight(DynamicObject*, int)
{
    ORVAX_PENDING();
}
void tactical_walk(DynamicObject*, int)
{
    ORVAX_PENDING();
}
void ai_break_off(DynamicObject* object)
{
    ORVAX_PENDING();
    pending_record("ai_break_off", static_cast<WorldObject*>(object));
}
void ai_leave_region(DynamicObject* object, int parameter)
{
    ORVAX_PENDING();
    pending_record("ai_leave_region", static_cast<WorldObject*>(object), nullptr, parameter);
}
void ai_pass_leadership(DynamicObject* object)
{
    ORVAX_PENDING();
    pending_record("ai_pass_leadership", static_cast<WorldObject*>(object));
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
void cargo_to_buffer(DynamicObject*)
{
    ORVAX_PENDING();
}
void cargo_from_buffer(DynamicObject*)
{
    ORVAX_PENDING();
}
void cargo_unpack_hold(DynamicObject*)
{
    ORVAX_PENDING();
}
