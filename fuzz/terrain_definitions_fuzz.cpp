// The terrain engine's definition files: one input holds "pteObjects.ini", "pteScene.ini",
// "ptetypes.ini", "ptedefs.ini" and "coastheight.ref" in this order, split at lines "%%%"; the engine
// reads them from memory, then every lookup and a scan run over what it read.
#include "fuzz_support.h"
#include "terrain/terrain_engine.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // A missing part ends the input through the fatal path, which writes its log here.
    fuzz_enter_scratch_dir(argc, argv);
    // Zero tells the fuzzer that set-up is done and that it can start feeding inputs.
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Null data is taken as an empty input, so the view never pairs a null pointer with a length.
    const std::string_view input(reinterpret_cast<const char*>(data), data ? size : 0);
    static const char* const names[] = {"pteObjects.ini", "pteScene.ini", "ptetypes.ini", "ptedefs.ini",
                                        "coastheight.ref"};
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (parts.size() < 5) {
        // The mark counts with both its line ends, five bytes in all: "a\n%%%\nb" gives the parts
        // "a" and "b". A "%%%" on the very first line has no line end before it and stays text.
        // The fifth part also stops at a mark, and whatever follows it is dropped.
        const std::size_t mark = input.find("\n%%%\n", start);
        parts.emplace_back(input.substr(start, mark == std::string_view::npos ? std::string_view::npos : mark - start));
        if (mark == std::string_view::npos) break;
        start = mark + 5;
    }
    // The reader holds a reference to the local parts, so it has to be taken out again before this
    // function returns.
    terrain_file_reader = [&parts](const char* name, std::string& bytes) {
        // This file is not part of the input; a fixed block of zero bytes keeps the engine's
        // request for it from failing.
        if (std::string_view(name) == "gasmap.ref") {
            bytes.assign(131072, '\0');
            return true;
        }
        // The bound is the number of parts found, not five: an input with two parts answers for
        // the first two names and reports the others as missing.
        for (std::size_t i = 0; i < parts.size(); ++i)
            if (std::string_view(name) == names[i]) {
                bytes = parts[i];
                return true;
            }
        return false;
    };

    TerrainEngine engine;
    if (fuzz_read_until_fatal([&] { engine.Init(); })) {
        // Fixed words, among them the empty one, join the names just read, so the lookups also run
        // on words that no definition needs to contain.
        std::vector<std::string> words = {"", "GASEOUS", "destroyed", "base_", "TEMPERATE"};
        for (const PlanetType& t : engine.planet_types) words.emplace_back(t.name);
        for (const PlanetDef& p : engine.planet_defs) words.emplace_back(p.name);
        for (const SceneDef* s = engine.scene_defs; s; s = s->next) words.emplace_back(s->name);
        for (const PteObjectDef* d = engine.object_defs; d; d = d->next) words.emplace_back(d->name);
        for (const TreeKind* k = engine.tree_kinds.tree_kinds_head; k; k = k->next) words.emplace_back(k->name);
        for (const FlockKind* k = engine.flock_kinds.first; k; k = k->next) words.emplace_back(k->name);
        for (const std::string& w : words) {
            engine.FindPlanetType(w.c_str());
            engine.FindPlanetDef(w.c_str());
            engine.FindObjectDef(w.c_str());
            engine.FindSceneDef(w.c_str());
            engine.tree_kinds.Find(w.c_str());
            engine.flock_kinds.Find(w.c_str());
        }
        for (const PlanetDef& p : engine.planet_defs) {
            for (Mzone* z = p.first_mzone; z; z = z->next) {
                PlanetDef::MzoneAt(p.first_mzone, z->index);
                for (int i = 0; i < z->SceneCount(); ++i) z->SceneAt(i);
                for (const MzoneScene* s = z->first_scene; s; s = s->next)
                    engine.ScanScenes(p.index, s->x, s->z, 19200.0f, 0);
            }
            // Runs once for each planet after its zones, so a planet without zones is scanned too.
            engine.ScanScenes(p.index, 102400.0, 102400.0, 1e9f, 0);
        }
    }
    // Runs on both outcomes, also when reading ended early and the lookups were skipped.
    engine.Shutdown();
    terrain_file_reader = nullptr;
    return 0;
}
