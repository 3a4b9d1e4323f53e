// Placeholders of the flight, movement and craft AI.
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
