// Placeholders of the terrain layers the planet-surface pass draws; each records its call.
#include "pending/terrain_layers.h"

#include "pending/pending.h"
#include "terrain/terrain_engine.h"

void terrain_draw_sky_dome(TerrainEngine& engine)
{
    ORVAX_PENDING();
    pending_record("DrawSkyDome", &engine);
}
void terrain_draw_backdrop(TerrainEngine& engine)
{
    ORVAX_PENDING();
    pending_record("DrawBackdrop", &engine);
}
void terrain_draw_water(TerrainEngine& engine)
{
    ORVAX_PENDING();
    pending_record("DrawWater", &engine);
}
void terrain_draw_clouds(TerrainEngine& engine)
{
    ORVAX_PENDING();
    pending_record("DrawClouds", &engine);
}
void terrain_draw_trees(TerrainEngine& engine)
{
    ORVAX_PENDING();
    pending_record("DrawTrees", &engine);
}
void terrain_draw_flocks(TerrainEngine& engine)
{
    ORVAX_PENDING();
    pending_record("DrawFlocks", &engine);
}
void terrain_draw_grass(TerrainEngine& engine)
{
    ORVAX_PENDING();
    pending_record("DrawGrass", &engine);
}
// Until the sky dome picks them: a grey haze and a dark blue water.
std::uint32_t terrain_fog_colour(const TerrainEngine&)
{
    ORVAX_PENDING();
    return static_cast<std::uint32_t>(pending_answer("terrain_fog_colour", 0xFF8C8C96));
}
std::uint32_t terrain_water_fog_colour(const TerrainEngine&)
{
    ORVAX_PENDING();
    return static_cast<std::uint32_t>(pending_answer("terrain_water_fog_colour", 0xFF102840));
}
