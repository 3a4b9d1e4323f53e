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

int rand_step(std::uint32_t& state)
{
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7fff);
}

int game_rand()
{
    ++draws;
    return rand_step(rand_state);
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

Vector3d random_signed_unit_vector(int (*draw)())
{
    const auto component = [draw] {
        const int value = draw();
        return (draw() & 1) ? value : -value;
    };
    int x, y, z;
    do {
        x = component();
        y = component();
        z = component();
    } while (x == 0 || y == 0 || z == 0);
    return Vector3d(x, y, z).Normalized();
}
