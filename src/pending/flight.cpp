// Placeholders of the flight area's services that later work builds: the cloak switch.
#include "pending/frame_services.h"
#include "pending/pending.h"

#include "dynamics/dynamic_object.h"

void object_toggle_cloak(DynamicObject* object)
{
    ORVAX_PENDING();
    pending_record("object_toggle_cloak", object);
}
