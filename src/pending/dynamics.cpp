// Placeholders of the dynamic objects: orders, hit effects and the persons' weapons.
#include "dynamics/weapon_mounts.h"
#include "dynamics/weapon_flight.h"
#include "dynamics/riders.h"
#include "dynamics/surface_placement.h"
#include "dynamics/timed_node.h"
#include "dynamics/speed_control.h"
#include "dynamics/destruction.h"
#include "dynamics/condition.h"
#include "dynamics/cargo.h"
#include "dynamics/hit_effects.h"
#include "dynamics/orders.h"
#include "dynamics/person_weapon.h"
#include "dynamics/wreck_textures.h"
#include "pending/pending.h"

Bitmap* damage_texture_slots[4] = {};

bool caste_default_order(DynamicObject*)
{
    ORVAX_PENDING();
    return false;
}
void apply_damage_textures(DynamicObject*)
{
    ORVAX_PENDING();
}
void player_death(DynamicObject*, int)
{
    ORVAX_PENDING();
}
int person_choose_weapon(DynamicObject*)
{
    ORVAX_PENDING();
    return 0;
}
void order_halt(DynamicObject*)
{
    ORVAX_PENDING();
}
void kill_object(DynamicObject* object, WorldObject* culprit, int flag, const char* reason)
{
    ORVAX_PENDING();
    pending_record("kill_object", object, culprit, flag, reason);
}
void vanish_object(DynamicObject* object)
{
    ORVAX_PENDING();
    pending_record("vanish_object", object);
}
void expire_timed_nodes(DynamicObject*)
{
    ORVAX_PENDING();
}
void set_disabled(DynamicObject* object, int on)
{
    ORVAX_PENDING();
    pending_record("set_disabled", object, nullptr, on);
}
void start_disabled_timer(DynamicObject*)
{
    ORVAX_PENDING();
}
void refresh_disabled_timer(DynamicObject*)
{
    ORVAX_PENDING();
}
void update_condition(DynamicObject*)
{
    ORVAX_PENDING();
}
void check_ground_impact(DynamicObject* object, int dt)
{
    ORVAX_PENDING();
    pending_record("check_ground_impact", object, nullptr, dt);
}
void ground_impact(DynamicObject* object, float)
{
    ORVAX_PENDING();
    pending_record("ground_impact", object);
}
void aim_weapon_mount(DynamicObject*, int, int, WorldObject*)
{
    ORVAX_PENDING();
}
void update_missile_tubes(DynamicObject*)
{
    ORVAX_PENDING();
}
void update_turrets(DynamicObject*)
{
    ORVAX_PENDING();
}
void update_speed(DynamicObject*, WorldObject*, int)
{
    ORVAX_PENDING();
}
const char* vehicle_slot_name(const DynamicObject*)
{
    ORVAX_PENDING();
    return nullptr;
}
void order_return_to_base(DynamicObject* object)
{
    ORVAX_PENDING();
    pending_record("order_return_to_base", object);
}
void update_mine(DynamicObject*)
{
    ORVAX_PENDING();
}
float ground_clearance(DynamicObject*)
{
    ORVAX_PENDING();
    return 0.0f;
}
void detach_from_surface(DynamicObject*)
{
    ORVAX_PENDING();
}
std::int16_t cargo_count(const DynamicObject*, int)
{
    ORVAX_PENDING();
    return 0;
}
