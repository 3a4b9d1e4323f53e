#pragma once
#include "core/vector3d.h"

// Where the world's generator is seeded, and the random directions, offsets and fighter kinds that
// placement and wing generation draw from it (core/game_random.h).

// Seeds the generator with 4 and gives its next two results (51 and 17945).
void randomise_start(int* a, int* b);
// Seeds the generator with a.
void randomise(int a);

// 256 unit vectors, filled on first use from a fixed seed of their own (the same set in every run;
// filling them draws nothing from the world's generator).
extern Vector3d unit_vector_table[256];
// First and last object-definition index of a fighter other than the eject pod; both 0 until found.
extern int fighter_definition_first;
extern int fighter_definition_last;

// One of the table's vectors, picked by one draw.
void random_unit_vector(Vector3d* out);
// A random direction of length minimum + k * (maximum - minimum) / steps, k in 0..steps-1. The draw
// for k comes before the one that picks the direction.
void random_vector_scaled(Vector3d* out, float minimum, float maximum, int steps);
// A definition index from the first to the last fighter definition (0 when there is none). The range
// is only right when the fighter definitions are contiguous.
int random_fighter_definition();

// Forgets the table and the fighter range, so that both are built again on next use (tests, or after
// the definitions were replaced).
void world_random_forget();
