// Placeholders of the world.
#include "pending/pending.h"
#include "world/fleet_records.h"
#include "world/group.h"
#include "world/mission_files.h"
#include "world/saved_game.h"
#include "world/scenario.h"
#include "world/world_random.h"

void randomise_start(int* a, int* b)
{
    ORVAX_PENDING();
    if (a) *a = 0;
    if (b) *b = 0;
}
void randomise(int)
{
    ORVAX_PENDING();
}
void fleet_records_init()
{
    ORVAX_PENDING();
}
void fleet_records_free_designations()
{
    ORVAX_PENDING();
}
void free_world()
{
    ORVAX_PENDING();
}
int save_game()
{
    ORVAX_PENDING();
    return 0;
}
void mission_texts_free()
{
    ORVAX_PENDING();
}

void model_instance_create(WorldObject*, bool)
{
    ORVAX_PENDING();
}
void model_instance_release(WorldObject*)
{
    ORVAX_PENDING();
}
