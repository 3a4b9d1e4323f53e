// Placeholders of the HUD's panels, instruments and markers, the menus, the crew's queries, the terrain
// names and the on-foot gear that the cockpit layer calls.
#include "pending/hud_services.h"
#include "commands/menus.h"
#include "core/input_queues.h"

#include "pending/pending.h"

#include <cstdio>
#include <string>



WorldObject* person_aim_trace(DynamicObject*)
{
    ORVAX_PENDING();
    return reinterpret_cast<WorldObject*>(pending_answer("person_aim_trace", 0));
}
