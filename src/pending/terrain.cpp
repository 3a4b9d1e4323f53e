// Placeholders of the planets and the terrain engine.
#include "pending/pending.h"
#include "terrain/planets.h"

Bitmap* planet_texture_slots[4] = {};
Bitmap* flat_planet_bitmap = nullptr;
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
    pending_record("planet_texture_cache_clear", nullptr);
}
