#pragma once
#include "core/vector3d.h"

#include <cstdint>

// The game's one pseudo-random generator. It follows the classic C runtime recurrence
// (state = state * 214013 + 2531011, result = bits 16..30 of the new state), so a given seed always
// gives the same world. Game code draws from here only, never from the C library or <random>: the
// results depend on the exact sequence of draws.

constexpr int GAME_RAND_MAX = 0x7fff;

// Seeds the generator (the state becomes the seed).
void game_srand(std::uint32_t seed);
// The next 15-bit value, 0..GAME_RAND_MAX.
int game_rand();

// The 97-entry random-number table that the start-up fills.
extern int random_table[97];

// The number of values drawn since the process started, for the simulation traces.
std::uint64_t game_rand_draws();

// The raw 32-bit state, for the saved game and for tests.
std::uint32_t game_rand_state();
void game_rand_set_state(std::uint32_t state);

// A pseudo-random float from 0 to x inclusive: r * x / 32767 with r the next value of the generator
// (x itself comes out when r is 32767).
float random_float(float x);

// One step of the same recurrence on a state the caller keeps: the state advances and its next 15-bit
// value comes out. For a generator apart from the world's, whose draws must not move the world's.
int rand_step(std::uint32_t& state);

// A random direction: three components drawn x, y, z, each a value with its sign from a draw of its own
// (odd: positive), all three drawn again while any is 0; the vector made unit length. The values come
// from `draw`: the world's generator unless another is given.
Vector3d random_signed_unit_vector(int (*draw)() = game_rand);
