#pragma once
#include <cstdint>

// Temporary: the terrain engine's layers that the planet-surface pass draws and whose passes are not
// built yet (the sky dome with its fog colours, the far-terrain backdrop, water, clouds, trees, flocks
// and grass). Each becomes a member of TerrainEngine when its layer lands, and this file goes.
class TerrainEngine;

void terrain_draw_sky_dome(TerrainEngine& engine);
void terrain_draw_backdrop(TerrainEngine& engine);
void terrain_draw_water(TerrainEngine& engine);
void terrain_draw_clouds(TerrainEngine& engine);
void terrain_draw_trees(TerrainEngine& engine);
void terrain_draw_flocks(TerrainEngine& engine);
void terrain_draw_grass(TerrainEngine& engine);
// The fog colours the sky dome picked (ARGB): above water and under water.
std::uint32_t terrain_fog_colour(const TerrainEngine& engine);
std::uint32_t terrain_water_fog_colour(const TerrainEngine& engine);
