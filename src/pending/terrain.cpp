// Placeholders of the planets and the terrain engine.
#include "terrain/terrain_height.h"
#include "terrain/surface_records.h"
#include "pending/pending.h"
#include "pending/terrain_engine.h"
#include "terrain/planets.h"

TerrainEngine* terrain_engine = nullptr;
Bitmap* planet_texture_slots[4] = {};
Bitmap* flat_planet_bitmap = nullptr;
void TerrainEngine::Shutdown()
{
    ORVAX_PENDING();
}

void pte_init()
{
    ORVAX_PENDING();
}
void pte_free()
{
    ORVAX_PENDING();
}
void planet_init()
{
    ORVAX_PENDING();
}
void planet_textures_free()
{
    ORVAX_PENDING();
}
void planet_texture_cache_clear()
{
    ORVAX_PENDING();
}
bool config_optimize_models()
{
    ORVAX_PENDING();
    return false;
}

int terrain_height_valid = 0;

float terrain_height(double, double)
{
    ORVAX_PENDING();
    terrain_height_valid = 0;
    return 0.0f;
}
void touch_referenced_tags(DynamicObject*)
{
    ORVAX_PENDING();
}
