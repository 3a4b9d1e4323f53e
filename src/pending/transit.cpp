// Placeholders of the transit operations the goals, autopilot and docking call (pending/transit_services.h).
#include "pending/transit_services.h"

#include "pending/pending.h"

#include "core/vector3d.h"

#include <cstdio>

const char* craft_group_label(int group)
{
    ORVAX_PENDING();
    pending_record("craft_group_label", nullptr, nullptr, group);
    return "";
}

// s125: the tow's arrival question.
void tow_transit()
{
    ORVAX_PENDING();
    pending_record("tow_transit", nullptr);
}
