// terrain: the terrain engine's definition tables and scene scan, as the running game reads them.
#include "tools/tool_commands.h"
#include "tools/build_terrain.h"
#include "tools/terrain_dump.h"
#include "tools/terrain_load_command.h"

#include "core/resource_set.h"
#include "gfx/gfx_device.h"
#include "platform/render/recording_device.h"
#include "platform/render/render_device_factory.h"
#include "terrain/planets.h"
#include "terrain/terrain_engine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// Opens one resource set as the terrain engine's file source, brings up a graphics device that
// records instead of drawing, and runs one of three subcommands on the started engine: a dump of
// its tables, a scan for scenes, or a planet load handed on to terrain_load_run. The set's handle
// goes through a global slot that the device is given before its creation, and the engine lives
// between pte_init and pte_free inside the device's lifetime. A separate builder writes the
// zero-filled height table for a content folder.
std::unique_ptr<RenderDevice> make_recording(PlatformWindow*, const PresentParams& params, std::string*)
{
    return std::make_unique<RecordingDevice>(params);
}

// The engine's file source: a set over the folder, or the game directory's RESLIB3.RES.
bool open_terrain_set(const std::string& folder)
{
    if (folder.empty()) {
        if (!resource_setup_read()) return false;
        resource_handles[2] = resource_open("RESLIB3.RES");
    } else {
        std::error_code ec;
        const std::filesystem::path dir = std::filesystem::absolute(folder, ec);
        if (ec || !std::filesystem::is_directory(dir, ec)) return false;
        // resource_open finds a set by its definition's name, so the folder is registered under a
        // temporary name, opened and unregistered again. The pop matches this push on success and
        // failure alike, as the handle is tested afterwards.
        resource_definitions.push_back({"terrainfolder", {{dir.string() + "/", {"*.*"}}}});
        resource_handles[2] = resource_open("terrainfolder");
        resource_definitions.pop_back();
    }
    return resource_handles[2] != 0;
}

int usage()
{
    std::fprintf(stderr, "usage: orvax-tool terrain defs [--set DIR]\n"
                         "       orvax-tool terrain scan PLANET XT ZT [--radius R] [--set DIR]\n"
                         "       orvax-tool terrain load PLANET [--set DIR] [--seed S] [--radius R] [--at XT,YT,ZT]\n"
                         "              [--move DX,DY,DZ]... [--crater XT,ZT,R] [--height XT,ZT]... [--patch C,R]...\n"
                         "              [--colour-map FILE.png] [--cells FILE.png]\n");
    return 2;
}

} // namespace

int tool_terrain(const ToolArgs& args)
{
    if (args.empty()) return usage();
    std::string folder;
    double radius = 19200.0;
    ToolArgs words, load_options;
    const bool load = args[0] == "load";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--set" && i + 1 < args.size()) {
            folder = args[++i];
        } else if (load && i >= 2) {
            // From the third word on, load's words are passed through unread, except --set and its
            // folder, which are taken at any position. `load X --radius 5` gives the words load, X
            // and the options --radius, 5, so the local radius stays 19200 and terrain_load_run
            // reads the 5.
            load_options.push_back(args[i]);
        } else if (args[i] == "--radius" && i + 1 < args.size()) {
            radius = std::strtod(args[++i].c_str(), nullptr);
        } else {
            words.push_back(args[i]);
        }
    }
    if (words.empty()) return usage();
    const bool defs = words[0] == "defs" && words.size() == 1;
    const bool scan = words[0] == "scan" && words.size() == 4;
    if (!defs && !scan && !(load && words.size() == 2)) return usage();
    if (!open_terrain_set(folder)) {
        std::fprintf(stderr, "terrain: cannot open the terrain files%s%s\n", folder.empty() ? "" : " in ", folder.c_str());
        return 1;
    }

    // The factory has to be replaced before Create, which is where the device makes its renderer;
    // the platform's own factory is put back at the end.
    render_device_factory = make_recording;
    auto device = std::make_unique<GfxDevice>(0);
    gfx_device = device.get();
    device->SetDisplaySettings(1, 640, 480, 32, 2, 0);
    device->SetTextureSources(0, resource_handles[2]);
    int status = 0;
    if (device->Create(nullptr) != 1 || !device->render()) {
        std::fprintf(stderr, "terrain: no graphics device\n");
        status = 1;
    } else {
        pte_init();
        const TerrainEngine& e = *terrain_engine;
        if (load) {
            status = terrain_load_run(*terrain_engine, words[1], load_options);
        } else if (defs) {
            std::fputs(terrain_definitions_dump(e).c_str(), stdout);
        } else {
            int planet = -1;
            for (const PlanetDef& p : e.planet_defs)
                if (words[1] == p.name) planet = p.index;
            // A planet's name wins; the word is read as an index when no name matched, and then it
            // must be a number to its last character.
            if (planet < 0) {
                char* end = nullptr;
                const long n = std::strtol(words[1].c_str(), &end, 10);
                if (end && *end == '\0' && !words[1].empty()) planet = static_cast<int>(n);
            }
            const int count = terrain_engine->ScanScenes(planet, std::strtod(words[2].c_str(), nullptr),
                                                         std::strtod(words[3].c_str(), nullptr),
                                                         static_cast<float>(radius), 0);
            std::fputs(terrain_scan_dump(e, count).c_str(), stdout);
        }
        pte_free();
    }
    // Shutdown comes before the object is destroyed and the global pointer is cleared after it,
    // and the resource files are closed last because the device was given a handle to them.
    device->Shutdown();
    device.reset();
    gfx_device = nullptr;
    render_device_factory = platform_create_render_device;
    resource_close_all();
    return status == 0 && std::fflush(stdout) == 0 ? 0 : 1;
}

// The engine's coast height table of the demo: all zeros.
bool build_terrain_files(const std::filesystem::path& set_folder)
{
    std::error_code ec;
    std::filesystem::create_directories(set_folder, ec);
    std::FILE* f = std::fopen((set_folder / "coastheight.ref").c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "build-content: cannot write %s\n", (set_folder / "coastheight.ref").c_str());
        return false;
    }
    const std::string zeros(65536, '\0');
    const bool ok = std::fwrite(zeros.data(), 1, zeros.size(), f) == zeros.size();
    // fclose stands first in the condition so that the file is closed even after a short write; a
    // failure of either one makes the result false.
    return std::fclose(f) == 0 && ok;
}
