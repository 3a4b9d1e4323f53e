// Placeholders of the persons on foot and their first-person gear.
#include "onfoot/person_actions.h"
#include "onfoot/fp_character.h"
#include "onfoot/naval.h"
#include "onfoot/player_person.h"
#include "pending/frame_services.h"
#include "pending/pending.h"
#include "dynamics/dynamic_object.h"
#include "world/fleet_records.h"

void restart_person_animation(DynamicObject* person)
{
    ORVAX_PENDING();
    pending_record("restart_person_animation", person);
}
