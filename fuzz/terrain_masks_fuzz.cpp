// The two mask atlases of the detail grid: the input's first two bytes give the length of the
// transition atlas, the rest after it is the coast atlas, both of any length and bytes. The layer
// starts on them and builds its grid over a small window whose cells take every mask, rotation and
// coast case in turn, a third of them for each input.
#include "terrain/terrain_detail.h"
#include "terrain/terrain_engine.h"
#include "terrain/terrain_window.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace {

std::string lines(std::initializer_list<const char*> text)
{
    std::string s;
    for (const char* l : text) s += std::string(l) + "\r\n";
    return s;
}

// A window of half-size 2 over rising ground, every patch with the base and layers asked for.
void fill_window(TerrainEngine& e, int round)
{
    PatchList& list = *e.patch_list;
    constexpr int q = 2, w = 2 * q + 1;
    list.vertex_count = w * w;
    list.patch_count = (w - 1) * (w - 1);
    for (int r = 0; r < w; ++r)
        for (int c = 0; c < w; ++c) {
            WindowVertex& v = list.vertices[static_cast<std::size_t>(r * w + c)];
            v.x = static_cast<float>(c - q) * 800.0f;
            v.z = static_cast<float>(q - r) * 800.0f;
            v.height = static_cast<float>((c * 37 + r * 11 + round * 5) % 23) * 3.0f - 20.0f;
        }
    static constexpr int bases[] = {0, 64, 2, 130, 3, 0, 1, 64, 200};
    for (int r = 0; r < w - 1; ++r)
        for (int c = 0; c < w - 1; ++c) {
            const int n = r * (w - 1) + c;
            TerrainPatch& p = list.patches[static_cast<std::size_t>(n)];
            p = TerrainPatch{};
            const int v = r * w + c;
            p.corners[0] = v + 1, p.corners[1] = v + w + 1, p.corners[2] = v, p.corners[3] = v + w;
            p.base_texture = static_cast<std::uint8_t>(bases[(n + round) % 9]);
            p.in_use = 1;
            p.flattened = static_cast<std::uint8_t>((n + round) % 7 == 0);
            p.layer_count = static_cast<std::uint8_t>((n + round) % 6);
            for (int k = 0; k < 5; ++k) {
                const int step = (n * 5 + k) + round * 45;
                p.layer_textures[k] = static_cast<std::uint8_t>(k % 2 ? 1 + k : 128 + k);
                p.layer_masks[k] = static_cast<std::uint8_t>(step % 18);
                p.layer_rotations[k] = static_cast<std::uint8_t>((step / 18) % 6);
            }
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), data ? size : 0);
    std::size_t first = input.size() >= 2 ? static_cast<std::uint8_t>(input[0]) * 256u + static_cast<std::uint8_t>(input[1]) : 0;
    const std::string rest = input.size() >= 2 ? input.substr(2) : std::string();
    first = std::min(first, rest.size());

    static std::map<std::string, std::string> files;
    files["pteObjects.ini"] = lines({"[object]", "name PAD", "[endobject]"});
    files["pteScene.ini"] = lines({"[scene]", "name S", "object PAD 0 0 0 0 0 0", "[endscene]"});
    files["ptetypes.ini"] = lines({"[planettype]", "type T", "watermap w1 w2", "[endplanettype]"});
    files["ptedefs.ini"] = lines({"[planet]", "name p", "type T", "[endplanet]"});
    files["coastheight.ref"] = std::string(65536, '\0');
    files["gasmap.ref"] = std::string(131072, '\0');
    files["trans2.raw"] = rest.substr(0, first);
    files["transcoast.raw"] = rest.substr(first);
    terrain_file_reader = [](const char* name, std::string& bytes) {
        auto it = files.find(name);
        if (it == files.end()) return false;
        bytes = it->second;
        return true;
    };

    // The engine starts once; every input starts the detail layer again on its atlases.
    static TerrainEngine engine;
    static bool started = false;
    if (!started) {
        engine.Init();
        engine.current_planet_type = &engine.planet_types.front();
        engine.current_planet_type->has_water = 1;
        for (int k = 0; k < 8; ++k)
            engine.texture_slots[static_cast<std::size_t>(k)].height_table.assign(1024, static_cast<std::uint8_t>(k * 30));
        engine.viewer_zone_cell_x = 5, engine.viewer_zone_cell_z = 7;
        started = true;
    }
    detail_layer.FreeTiles();
    detail_layer.engine = &engine;
    detail_layer.Init();
    // A third of the mask and rotation cases per input, the next third with the next length.
    const int round = static_cast<int>(size % 3);
    fill_window(engine, round);
    detail_layer.TakeBlock(*engine.patch_list, 2);
    detail_layer.RebuildTiles();
    for (int step = -40; step < 140; step += 13)
        detail_layer.HeightAt(static_cast<float>(4 * 800 + step * 25), static_cast<float>(6 * 800 + step * 19), nullptr, nullptr);
    return 0;
}
