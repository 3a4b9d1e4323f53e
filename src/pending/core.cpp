// Placeholders of core operations that are not built yet.
#include "core/input_queues.h"
#include "pending/frame_services.h"
#include "pending/pending.h"
#include "world/fleet_records.h"

// The strategic step and the per-frame ship actions.
void strategic_prepare()
{
    ORVAX_PENDING();
}
void elapse_time()
{
    ORVAX_PENDING();
}
void strategic_finish()
{
    ORVAX_PENDING();
}
void fighter_crew_status()
{
    ORVAX_PENDING();
}
void power_balance_step()
{
    ORVAX_PENDING();
}
void launch_mtd_missiles()
{
    ORVAX_PENDING();
}
void capital_ship_resource_step()
{
    ORVAX_PENDING();
}
WorldObject* ship_fire_weapon(ShipRecord* ship, int group)
{
    ORVAX_PENDING();
    pending_record("ship_fire_weapon", static_cast<WorldObject*>(ship), nullptr, group);
    return nullptr;
}
