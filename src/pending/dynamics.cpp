// Placeholders of the dynamic objects: motion helpers, orders, cloaking, hit effects and the
// persons' weapons.
#include "dynamics/cloak.h"
#include "dynamics/hit_effects.h"
#include "dynamics/orders.h"
#include "dynamics/person_weapon.h"
#include "dynamics/object_motion.h"
#include "pending/pending.h"

void matrix_from_direction(Transform&, const Vector3d&)
{
    ORVAX_PENDING();
}
bool caste_default_order(DynamicObject*)
{
    ORVAX_PENDING();
    return false;
}
void cloak_now(DynamicObject*)
{
    ORVAX_PENDING();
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
