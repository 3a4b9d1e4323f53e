// Placeholders of the dynamic objects: orders, hit effects and the persons' weapons.
#include "dynamics/weapon_mounts.h"
#include "dynamics/surface_placement.h"
#include "dynamics/timed_node.h"
#include "dynamics/destruction.h"
#include "dynamics/condition.h"
#include "dynamics/hit_effects.h"
#include "dynamics/orders.h"
#include "dynamics/person_weapon.h"
#include "dynamics/wreck_textures.h"
#include "dynamics/capture.h"
#include "dynamics/object_release.h"
#include "pending/frame_services.h"
#include "pending/pending.h"
#include "dynamics/collisions.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/engagement.h"

#include <cstdio>
#include <string>


bool object_is_commandable(const DynamicObject*)
{
    ORVAX_PENDING();
    return pending_answer("object_is_commandable", 0) != 0;
}
bool can_acquire_into_fleet(const DynamicObject* object)
{
    ORVAX_PENDING();
    return object && pending_answer("can_acquire_into_fleet", 0) != 0;
}

const char* vehicle_slot_name(const DynamicObject*)
{
    ORVAX_PENDING();
    return nullptr;
}
void place_on_surface(DynamicObject* object, double, double)
{
    ORVAX_PENDING();
    pending_record("place_on_surface", object);
}
float ground_clearance(DynamicObject*)
{
    ORVAX_PENDING();
    return 0.0f;
}

// Capture, the scripts' switches and the placement in planet zones.
void capture_object(DynamicObject* captured, DynamicObject* captor)
{
    ORVAX_PENDING();
    pending_record("capture_object", static_cast<WorldObject*>(captured), static_cast<WorldObject*>(captor));
}
void place_in_planet_zone(DynamicObject* object, Region*, const char* zone, float, float, int feet, int)
{
    ORVAX_PENDING();
    pending_record("place_in_planet_zone", static_cast<WorldObject*>(object), nullptr, feet, zone);
}

void grenade_end(DynamicObject* object)
{
    ORVAX_PENDING();
    pending_record("grenade_end", object);
}
