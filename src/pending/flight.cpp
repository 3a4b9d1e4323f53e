// Placeholders of the flight, movement and craft AI.
#include "flight/orders.h"
#include "flight/resupply.h"
#include "pending/frame_services.h"
#include "pending/pending.h"

int view_sequence_phase = 0;

void update_player_dynamics(ShipRecord*, int)
{
    ORVAX_PENDING();
}
void wreck_timer_step(DynamicObject*, int)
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

WorldObject* object_set_target(DynamicObject*, WorldObject* target)
{
    ORVAX_PENDING();
    return target;
}
void order_escort(DynamicObject*, WorldObject*)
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
