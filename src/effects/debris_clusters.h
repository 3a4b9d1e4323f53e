#pragma once
#include "core/vector3d.h"

#include <cstdint>

struct Region;
struct RegionContent;
struct MovingObject;

// The asteroids of one cell of a debris field's 32 x 32 x 32 grid. A cell always gets the same rocks:
// the generator is seeded with the cell's index while they are made.
struct DebrisCluster {
    DebrisCluster* next = nullptr; // next cluster of the region
    Region* region = nullptr;
    RegionContent* field = nullptr; // the debris field content
    Vector3d position;              // the cell's lower corner in world space
    std::int32_t cell = 0;          // x + 32 y + 1024 z, each 0..31
    std::int32_t count = 0;         // object slots: the field's asteroids per cluster
    MovingObject** objects = nullptr; // null slots: refused, outside the field or forgotten
    std::int32_t seen = 0;          // debris_clock when the cell was last in view
    std::uint8_t dead = 0;          // due for deletion

    DebrisCluster(Region* region, int cell, RegionContent* field);
    ~DebrisCluster();
    DebrisCluster(const DebrisCluster&) = delete;
    DebrisCluster& operator=(const DebrisCluster&) = delete;

    // Lets go of the asteroids the cluster still owns (they vanish with the next sweep of their region;
    // fragments stay) and frees the slots.
    void Destroy();
};

// The first object definition whose model is "ASTEROID1.3D" (any case); -1 until one is found.
extern int asteroid_definition_base;
extern const int asteroid_variants_a[16];
extern const int asteroid_variants_b[10];

// A new asteroid of slot `slot` of the cluster `cell` at `position`, linked into the region as a static
// object under its tag; null without the asteroid definitions or when the slot's object still exists.
MovingObject* create_asteroid(int cell, int slot, Region* region, const Vector3d& position, RegionContent* field);

// The side of a cluster's cube of random positions: twice the cell, at least 1.
int debris_cluster_spread(float field_radius);

// Frees the region's clusters without touching the objects (the region's own freeing removes them).
void debris_free_region(Region* region);
