// Placeholders of the dynamic objects: orders, hit effects and the persons' weapons.
#include "dynamics/weapon_mounts.h"
#include "dynamics/surface_placement.h"
#include "dynamics/timed_node.h"
#include "dynamics/destruction.h"
#include "dynamics/condition.h"
#include "dynamics/cargo.h"
#include "dynamics/hit_effects.h"
#include "dynamics/orders.h"
#include "dynamics/person_weapon.h"
#include "dynamics/wreck_textures.h"
#include "dynamics/capture.h"
#include "dynamics/object_release.h"
#include "dynamics/towing.h"
#include "pending/frame_services.h"
#include "pending/pending.h"
#include "dynamics/collisions.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/engagement.h"

#include <cstdio>
#include <string>


std::int16_t cargo_count(const DynamicObject*, int)
{
    ORVAX_PENDING();
    return 0;
}

// Towing, capture, the scripts' switches and the placement in planet zones.
DynamicObject* tow_object(DynamicObject* tower, WorldObject* towed, int value, WorldObject* tow_target, int flag)
{
    ORVAX_PENDING();
    char text[32];
    std::snprintf(text, sizeof text, "%d", flag);
    pending_record("tow_object", static_cast<WorldObject*>(tower), towed, value, text);
    (void)tow_target;
    return tower;
}

void grenade_end(DynamicObject* object)
{
    ORVAX_PENDING();
    pending_record("grenade_end", object);
}
