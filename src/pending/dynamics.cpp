// Placeholders of the dynamic objects: orders, hit effects and the persons' weapons.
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
