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

bool pending_flat_ground = false;
float pending_flat_ground_height = 0.0f;

// No planet is loaded until the terrain engine exists, unless a test lays a flat ground.
float terrain_height(double, double)
{
    ORVAX_PENDING();
    surface_normal = Vector3d(0.0, 0.0, 1.0);
    surface_found = pending_flat_ground;
    return pending_flat_ground ? pending_flat_ground_height : 0.0f;
}
void touch_referenced_tags(DynamicObject*)
{
    ORVAX_PENDING();
}
