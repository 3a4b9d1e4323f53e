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


