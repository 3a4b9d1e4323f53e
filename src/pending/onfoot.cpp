// Placeholders of the persons on foot and their first-person gear.
#include "onfoot/fp_character.h"
#include "pending/pending.h"

void fp_character_delete(FpCharacter*, const ModelNode*)
{
    ORVAX_PENDING();
}
void equip_person(DynamicObject*)
{
    ORVAX_PENDING();
}
