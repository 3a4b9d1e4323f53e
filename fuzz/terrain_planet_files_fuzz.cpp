// A planet's own files: one input holds the height map, the global height map, a texture's height and
// feature tables and the crater patch, in this order, split at lines "%%%". A part that starts with '*'
// stands for its remaining bytes repeated to the file's full size, so that inputs stay small; any other
// part is the file as it is. A small definition set names them; a crater is added, the planet loaded
// and the viewer moved about.
#include "core/game_random.h"
#include "fuzz_support.h"
#include "terrain/terrain_engine.h"

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string lines(std::initializer_list<const char*> text)
{
    std::string s;
    for (const char* l : text) s += std::string(l) + "\r\n";
    return s;
}

std::string part_file(std::string_view part, std::size_t size)
{
    if (part.empty() || part[0] != '*' || part.size() == 1) return std::string(part);
    const std::string_view pattern = part.substr(1);
    std::string file(size, '\0');
    for (std::size_t at = 0; at < size; at += pattern.size())
        file.replace(at, std::min(pattern.size(), size - at), pattern.substr(0, std::min(pattern.size(), size - at)));
    return file;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // A file of the wrong size ends the input through the fatal path, which writes its log here.
    fuzz_enter_scratch_dir(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), data ? size : 0);
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (parts.size() < 5) {
        const std::size_t mark = input.find("\n%%%\n", start);
        parts.push_back(input.substr(start, mark == std::string_view::npos ? std::string_view::npos : mark - start));
        if (mark == std::string_view::npos) break;
        start = mark + 5;
    }
    parts.resize(5);

    // The definitions stay; the engine keeps its ground storage from one input to the next.
    static std::map<std::string, std::string> files;
    files["pteObjects.ini"] = lines({"[object]", "name PAD", "[endobject]"});
    files["pteScene.ini"] = lines({"[scene]", "name S", "object PAD 0 0 0 0 0 0 1 128", "texture 1 1 128 1", "[endscene]"});
    files["ptetypes.ini"] =
        lines({"[sitetextures]", "128 pad", "[endsitetextures]", "[cratersystem]", "crater", "[endcratersystem]",
               "[planettype]", "type T", "watermap w1 w2", "[textures]", "ground 0 0 d", "hill 0 0 d", "[endtextures]",
               "[climate]", "name c", "range 0 255", "texhgt 0 100", "scale 1.0", "water 80", "[endclimate]",
               "[endplanettype]"});
    files["ptedefs.ini"] = lines({"[planet]", "name p", "type T", "size 4", "heightmap m", "gheightmap g",
                                  "[mzone] z 1 1", "[scene] S 102400 102400", "[endplanet]"});
    files["coastheight.ref"] = std::string(65536, '\0');
    files["gasmap.ref"] = std::string(131072, '\0');
    files["m.pte"] = part_file(parts[0], 1024 * 1024);
    files["g.ghm"] = part_file(parts[1], 512 * 256);
    files["ground_ht.raw"] = part_file(parts[2], 1024);
    files["ground_fm.raw"] = part_file(parts[3], 1024);
    files["crater.pcr"] = part_file(parts[4], 32768);
    terrain_file_reader = [](const char* name, std::string& bytes) {
        auto it = files.find(name);
        if (it == files.end()) return false;
        bytes = it->second;
        return true;
    };

    static TerrainEngine engine;
    game_srand(1);
    fuzz_read_until_fatal([&] {
        engine.Init();
        // The crater goes in first, so that the load's own rebuilds press it into the cells.
        engine.AddCrater("p", 409600.0 + 3000.0, 409600.0 - 2000.0, 12);
        engine.LoadPlanet("p", 1);
        for (const float step : {800.0f, -1600.0f})
            engine.SetViewer(engine.viewer_origin_x + step, engine.viewer_y, engine.viewer_origin_z - step);
        engine.HeightAtWorld(engine.viewer_origin_x, engine.viewer_origin_z);
    });
    engine.Shutdown();
    terrain_file_reader = nullptr;
    return 0;
}
