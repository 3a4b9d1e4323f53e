// The planet pictures and the gas giant's map on arbitrary bytes: the input is "gasmap.ref" of any
// length, read and mixed at a few scrolls, and, decoded as a TGA picture of any size, a planet
// picture for the cache.
#include "gfx/bitmap_readers.h"
#include "gfx/bitmaps.h"
#include "terrain/gas_giant.h"
#include "terrain/planet_meshes.h"
#include "terrain/planets.h"
#include "terrain/terrain_engine.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), data ? size : 0);
    terrain_file_reader = [&bytes](const char* name, std::string& out) {
        if (std::string(name) != "gasmap.ref") return false;
        out = bytes;
        return true;
    };
    static TerrainEngine engine;
    static GasGiant gas;
    gas.LoadMap(engine);
    for (float scroll : {0.0f, 255.5f, 511.9f, 512.0f}) {
        gas.scroll_a = scroll;
        gas.scroll_b = 512.0f - scroll;
        gas.UpdateMap(engine, -1);
    }
    terrain_file_reader = nullptr;

    TgaReader tga;
    if (data && tga.Open(data, size) && std::size_t(tga.width()) * std::size_t(tga.height()) <= 1 << 21) {
        Bitmap* picture = bitmap_alloc(tga.width(), tga.height(), "fuzz", kBitmapFromFile | kBitmap8888, false);
        for (int r = 0; r < picture->height; ++r) tga.ReadRow(picture->rows[std::size_t(r)], r, kBitmapFormat8888);
        planet_texture_accept(picture);
    }
    for (Bitmap*& slot : planet_texture_slots) {
        bitmap_free(slot);
        slot = nullptr;
    }
    planet_texture_cache_clear();
    return 0;
}
