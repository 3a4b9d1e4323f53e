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


// Stands in for the end of a grenade by handing the object's address to pending_record. A kept
// entry does not own the object and may outlive it, so compare the pointer rather than follow it.
void grenade_end(DynamicObject* object)
{
    ORVAX_PENDING();
    pending_record("grenade_end", object);
}
