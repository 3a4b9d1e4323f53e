#include "core/game_random.h"

namespace {

// The C runtime starts as if seeded with 1.
std::uint32_t rand_state = 1;
std::uint64_t draws = 0;

} // namespace

void game_srand(std::uint32_t seed)
{
    rand_state = seed;
}

int random_table[97] = {};

int game_rand()
{
    ++draws;
    rand_state = rand_state * 214013u + 2531011u;
    return static_cast<int>((rand_state >> 16) & 0x7fff);
}

std::uint64_t game_rand_draws()
{
    return draws;
}

std::uint32_t game_rand_state()
{
    return rand_state;
}

void game_rand_set_state(std::uint32_t state)
{
    rand_state = state;
}

float random_float(float x)
{
    // The product of a 15-bit value and a float is exact in double precision, so r = 32767 gives x.
    return static_cast<float>(static_cast<double>(game_rand()) * x / 32767.0);
}

Vector3d random_signed_unit_vector()
{
    const auto component = [] {
        const int value = game_rand();
        return (game_rand() & 1) ? value : -value;
    };
    int x, y, z;
    do {
        x = component();
        y = component();
        z = component();
    } while (x == 0 || y == 0 || z == 0);
    return Vector3d(x, y, z).Normalized();
}
