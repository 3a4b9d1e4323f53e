// Placeholders of the flight, movement and craft AI, the dynamic objects' collision tests, effects and
// orders, the models' effects and the persons on foot.
#include "flight/object_update.h"
#include "flight/resupply.h"
#include "pending/frame_services.h"
#include "pending/pending.h"

int view_sequence_phase = 0;

void update_player_dynamics(ShipRecord*, int)
{
    ORVAX_PENDING();
}
void update_dynamic_object(DynamicObject*, int)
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

void rearm_object(DynamicObject*)
{
    ORVAX_PENDING();
}
void clear_pending_launch_slots(DynamicObject*)
{
    ORVAX_PENDING();
}
void repair_object_full(DynamicObject*)
{
    ORVAX_PENDING();
}
float ray_test(Region*, const Vector3d&, const Vector3d&, WorldObject*)
{
    ORVAX_PENDING();
    return 0.0f;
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
