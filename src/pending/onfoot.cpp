// Placeholders of the persons on foot and their first-person gear.
#include "onfoot/person_actions.h"
#include "onfoot/fp_character.h"
#include "onfoot/naval.h"
#include "onfoot/player_person.h"
#include "pending/frame_services.h"
#include "pending/pending.h"
#include "dynamics/dynamic_object.h"
#include "world/fleet_records.h"

void grenade_fuse_step(DynamicObject* person, int ms)
{
    ORVAX_PENDING();
    pending_record("grenade_fuse_step", person, nullptr, ms);
}
void person_combat_step(DynamicObject* person, WorldObject* goal)
{
    ORVAX_PENDING();
    pending_record("person_combat_step", person, goal);
}
void person_aim_and_fire(DynamicObject* person)
{
    ORVAX_PENDING();
    pending_record("person_aim_and_fire", person);
}

void person_engagement_step(DynamicObject* person)
{
    ORVAX_PENDING();
    pending_record("person_engagement_step", static_cast<WorldObject*>(person));
}

// s125: the gear commands of the key commands on foot.
void person_fire_weapon(DynamicObject* person, int release)
{
    ORVAX_PENDING();
    pending_record("person_fire_weapon", person, nullptr, release);
}
void restart_person_animation(DynamicObject* person)
{
    ORVAX_PENDING();
    pending_record("restart_person_animation", person);
}
