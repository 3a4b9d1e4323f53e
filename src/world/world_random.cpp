#include "world/world_random.h"

#include "core/game_random.h"
#include "data/object_definitions.h"

#include <cstdint>
#include <strings.h>

Vector3d unit_vector_table[256];
int fighter_definition_first = 0;
int fighter_definition_last = 0;

namespace {

bool unit_table_filled = false;

// The table is a fixed set of directions: it is drawn from a generator of its own, with the game's
// recurrence and a fixed seed, so that filling it moves no draw of the world's generator and its
// entries do not depend on when it was first used (first in this process, or after a restore).
constexpr std::uint32_t UNIT_TABLE_SEED = 0;

std::uint32_t unit_table_state = UNIT_TABLE_SEED;

int unit_table_rand()
{
    return rand_step(unit_table_state);
}

void fill_unit_table()
{
    unit_table_state = UNIT_TABLE_SEED;
    for (Vector3d& entry : unit_vector_table) entry = random_signed_unit_vector(unit_table_rand);
    unit_table_filled = true;
}

void find_fighter_range()
{
    const int count = static_cast<int>(object_definitions.table.size());
    for (int i = 1; i < count; ++i) {
        if (object_definitions.table[i].kind != 22) continue;
        if (i < static_cast<int>(object_definitions.names.size()) &&
            strcasecmp(object_definitions.names[i].model_file.c_str(), "EJECTPOD.3D") == 0)
            continue;
        if (fighter_definition_first == 0 && fighter_definition_last == 0) fighter_definition_first = i;
        fighter_definition_last = i;
    }
}

} // namespace

void randomise_start(int* a, int* b)
{
    game_srand(4);
    const int first = game_rand();
    const int second = game_rand();
    if (a) *a = first;
    if (b) *b = second;
}

void randomise(int a)
{
    game_srand(static_cast<std::uint32_t>(a));
}

void random_unit_vector(Vector3d* out)
{
    if (!unit_table_filled) fill_unit_table();
    *out = unit_vector_table[game_rand() & 0xff];
}

void random_vector_scaled(Vector3d* out, float minimum, float maximum, int steps)
{
    // A step count below 1 would divide by zero; it means a single step.
    if (steps < 1) steps = 1;
    const float step = (maximum - minimum) / static_cast<float>(steps);
    const int k = game_rand() % steps;
    random_unit_vector(out);
    *out = out->Times(static_cast<float>(k) * step + minimum);
}

int random_fighter_definition()
{
    if (fighter_definition_first == 0 && fighter_definition_last == 0) find_fighter_range();
    return fighter_definition_last - game_rand() % (fighter_definition_last - fighter_definition_first + 1);
}

void world_random_forget()
{
    unit_table_filled = false;
    fighter_definition_first = 0;
    fighter_definition_last = 0;
}
