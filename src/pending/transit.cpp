// Placeholders of the transit operations the goals, autopilot and docking call (pending/transit_services.h).
#include "pending/transit_services.h"

#include "pending/pending.h"

#include "core/vector3d.h"

#include <cstdio>

void load_cargo_craft(DynamicObject* craft, DynamicObject* other, int from, int to)
{
    ORVAX_PENDING();
    pending_record("load_cargo_craft", craft, other, from * 1000LL + to);
}
void deliver_cargo(DynamicObject* craft)
{
    ORVAX_PENDING();
    pending_record("deliver_cargo", craft);
}
const char* craft_group_label(int group)
{
    ORVAX_PENDING();
    pending_record("craft_group_label", nullptr, nullptr, group);
    return "";
}
