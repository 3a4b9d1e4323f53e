#pragma once

// The mission zones of planets: named squares of the terrain map that scripts place objects in.

// A zone names two terrain cells (cells of 204800 units).
struct MissionZone {
    const char* name = nullptr;
    int cell_a = 0;
    int cell_b = 0;
};

// The zone of that name on the planet of that name (any case), or null; `half_width` gets half the
// planet's map width.
MissionZone* find_mzone(const char* planet, const char* zone, double* half_width);
