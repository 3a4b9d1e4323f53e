// terrain: the terrain engine's definition tables and scene scan, as the running game reads them.
#include "tools/common/tool_commands.h"
#include "tools/terrain/render_terrain.h"
#include "tools/content/build_terrain.h"
#include "tools/terrain/terrain_dump.h"
#include "tools/terrain/terrain_load_command.h"

#include "core/resource_set.h"
#include "gfx/gfx_device.h"
#include "platform/render/recording_device.h"
#include "platform/render/render_device_factory.h"
#include "terrain/planets.h"
#include "terrain/terrain_engine.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// Runs the terrain engine from the command line on a device that records, and prints its
// definition tables, a scene scan, a sky state or the outcome of a planet load. tool_terrain sorts
// the arguments into words and options, opens the file set, brings up the device and then the
// engine, runs one subcommand and takes things down again, engine before device. Device, engine
// and device factory are globals, so this factory is installed before the device is made and the
// platform's is put back afterwards. A separate entry point writes the zero-filled height table
// for content building.
std::unique_ptr<RenderDevice> make_recording(PlatformWindow*, const PresentParams& params, std::string*)
{
    return std::make_unique<RecordingDevice>(params);
}

// Gives back 2, so that a caller can refuse a command line in one statement; failures while
// running give 1.
int usage()
{
    std::fprintf(stderr, "usage: orvax-tool terrain defs [--set DIR]\n"
                         "       orvax-tool terrain scan PLANET XT ZT [--radius R] [--set DIR]\n"
                         "       orvax-tool terrain sky PLANET [--set DIR] [--day-clock C] [--weather L] "
                         "[--at XT,ZT]\n"
                         "       orvax-tool terrain load PLANET [--set DIR] [--seed S] [--radius R] [--at XT,YT,ZT]\n"
                         "              [--move DX,DY,DZ]... [--crater XT,ZT,R] [--height XT,ZT]... [--patch C,R]...\n"
                         "              [--colour-map FILE.png] [--cells FILE.png]\n"
                         "       orvax-tool terrain radix KEY...\n");
    return 2;
}

std::string upper(const char* text)
{
    std::string s(text);
    // The cast to unsigned char comes first because toupper is undefined for negative values,
    // which a plain char above 127 can hold.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Makes a planet current as planet loading picks it and sets its tints, textures and day length; the
// first definition when no name matches. False when there are no definitions.
bool make_planet_current(TerrainEngine& e, const std::string& name)
{
    if (e.planet_defs.empty()) return false;
    PlanetDef* def = &e.planet_defs.front();
    // Both names are folded to upper case, so case does not matter, and the first match in table
    // order wins.
    for (PlanetDef& p : e.planet_defs)
        if (upper(p.name) == upper(name.c_str())) {
            def = &p;
            break;
        }
    e.current_planet = def;
    // The distance from the table's start is the index, so def must point into planet_defs: the
    // third definition gives 2.
    e.current_planet_index = static_cast<std::int32_t>(def - e.planet_defs.data());
    e.current_planet_type = def->type;
    std::snprintf(e.planet_name, sizeof e.planet_name, "%s", def->name);
    e.planet_size = def->size;
    // A size of 2 gives an extent of 409600; print_sky halves the extent for its default viewer's
    // place.
    e.planet_extent = def->size * 204800;
    e.planet_tint_r = def->tint[0];
    e.planet_tint_g = def->tint[1];
    e.planet_tint_b = def->tint[2];
    const PlanetType* type = def->type;
    // A planet without a type sets no slot, and a type's count is cut at the limit. Slots past the
    // count keep what they held.
    const int textures = type ? std::min(type->texture_count, planet_type_texture_limit) : 0;
    for (int i = 0; i < textures; ++i) {
        std::snprintf(e.texture_slots[static_cast<std::size_t>(i)].name, sizeof e.texture_slots[0].name, "%s",
                      type->texture_name[i]);
        e.texture_slots[static_cast<std::size_t>(i)].value = type->texture_value_a[i];
    }
    // Only the type's first climate is used here. Without one, has_climate is 0 and the tint is
    // 255 in all three channels.
    const bool climates = type && type->climate_count > 0;
    e.has_climate = climates ? 1 : 0;
    e.climate_tint_r = climates ? type->climates[0].tint[0] : 255;
    e.climate_tint_g = climates ? type->climates[0].tint[1] : 255;
    e.climate_tint_b = climates ? type->climates[0].tint[2] : 255;
    // Has to follow the tint above, which it overrides: a gaseous type or a gaseous planet ends at
    // 0,0,0 even with climates, while has_climate keeps its value.
    if ((type && type->gaseous) || def->gaseous) e.climate_tint_r = e.climate_tint_g = e.climate_tint_b = 0;
    e.day_length = def->planet_day;
    return true;
}

// The defaults stand for options that were not given. x and z count only when `at` is set;
// otherwise print_sky takes the middle of the planet.
struct SkyRequest {
    std::string planet;
    int day_clock = 0;
    int weather = 128;
    bool at = false;
    double x = 0.0, z = 0.0;
};

// As the planet loader: the clock at minute 0 and a forced sky update, then the weather level; then the
// clock and the viewer's place asked for and one more forced update.
int print_sky(TerrainEngine& e, const SkyRequest& r)
{
    if (!make_planet_current(e, r.planet)) {
        std::fprintf(stderr, "terrain: no planet definitions\n");
        return 1;
    }
    e.BuildClimateTables();
    e.SetDayClockMinutes(0);
    // Raised for this one update and lowered again before the weather is set; the last update
    // below is forced through refresh_forced instead.
    e.refresh_pending = 1;
    e.UpdateSky();
    e.refresh_pending = 0;
    e.weather_level = 0;
    e.SetWeather(r.weather);
    e.SetDayClock(r.day_clock);
    // Half the extent on both axes is the middle of the map: 102400 for a planet of size 1.
    e.viewer_origin_x = r.at ? r.x : e.planet_extent / 2.0;
    e.viewer_origin_z = r.at ? r.z : e.planet_extent / 2.0;
    // Set once the clock and the viewer's place are in, so that the forced update works with both
    // and the values printed below come from it.
    e.refresh_forced = 1;
    e.UpdateSky();
    const CurrentWeather& w = e.current_weather;
    std::printf("clock day=%d length=%d local=%d minutes=%d darkness=%d\n", e.day_clock, e.day_length,
                e.local_day_clock, e.GetDayMinutes(), e.darkness);
    std::printf("climate latitude=%d tint=%d,%d,%d weather=%d..%d\n", e.viewer_latitude, e.climate_tint_r,
                e.climate_tint_g, e.climate_tint_b, e.weather_low, e.weather_high);
    std::printf("weather level=%d sky_a=%d sky_b=%d snow=%d rain=%d light=%d,%d,%d\n", e.weather_level, w.sky_a,
                w.sky_b, w.snow, w.rain, w.light_r, w.light_g, w.light_b);
    std::printf("sky 0x%08X\n", e.sky_colour);
    return 0;
}

// The whole text must be one decimal number: "12x" and an empty text are refused and leave `out`
// alone. Where long has 64 bits, strtol's clamped result for a huge number still lies outside the
// int range and is refused too.
bool parse_int(const std::string& text, int& out)
{
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || !end || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

} // namespace

// The words and the sky options are checked before anything is opened, so a usage error leaves the
// globals untouched. The options of load are the exception: terrain_load_run checks them once the
// engine is up.
int tool_terrain(const ToolArgs& args)
{
    if (args.empty()) return usage();
    // Leaves before the option loop with its arguments whole, and needs neither the files nor the
    // device.
    if (args[0] == "radix") return terrain_radix(args);
    std::string folder;
    double radius = 19200.0;
    SkyRequest sky_request;
    ToolArgs words, load_options;
    const bool load = args[0] == "load";
    for (std::size_t i = 0; i < args.size(); ++i) {
        // An option that ends the line without its value is taken as a word: in `sky X --weather`
        // it becomes the third word, and the word count below refuses it.
        if (args[i] == "--set" && i + 1 < args.size()) {
            folder = args[++i];
        } else if (load && i >= 2) {
            // Apart from --set, whatever follows the planet goes to terrain_load_run in its order,
            // so --radius and --at are not read here for load. `load X --set D --seed 5` leaves
            // the words load, X and the options --seed, 5. The planet must therefore be the second
            // argument.
            load_options.push_back(args[i]);
        } else if (args[i] == "--radius" && i + 1 < args.size()) {
            radius = std::strtod(args[++i].c_str(), nullptr);
        } else if (args[i] == "--day-clock" && i + 1 < args.size()) {
            if (!parse_int(args[++i], sky_request.day_clock)) return usage();
        } else if (args[i] == "--weather" && i + 1 < args.size()) {
            if (!parse_int(args[++i], sky_request.weather)) return usage();
        } else if (args[i] == "--at" && i + 1 < args.size()) {
            const std::string& at = args[++i];
            const std::size_t comma = at.find(',');
            char* end_x = nullptr;
            char* end_z = nullptr;
            if (comma == std::string::npos) return usage();
            const std::string xs = at.substr(0, comma), zs = at.substr(comma + 1);
            sky_request.x = std::strtod(xs.c_str(), &end_x);
            sky_request.z = std::strtod(zs.c_str(), &end_z);
            // Both halves must be used up by strtod: "10,20" passes, while "1,2,3" fails because
            // the second half is "2,3" and reading stops at its comma.
            if (xs.empty() || zs.empty() || *end_x || *end_z) return usage();
            sky_request.at = true;
        } else {
            words.push_back(args[i]);
        }
    }
    if (words.empty()) return usage();
    const bool defs = words[0] == "defs" && words.size() == 1;
    const bool scan = words[0] == "scan" && words.size() == 4;
    const bool sky = words[0] == "sky" && words.size() == 2;
    if (!defs && !scan && !sky && !(load && words.size() == 2)) return usage();
    if (sky) sky_request.planet = words[1];
    if (!open_terrain_set(folder)) {
        std::fprintf(stderr, "terrain: cannot open the terrain files%s%s\n", folder.empty() ? "" : " in ", folder.c_str());
        return 1;
    }

    render_device_factory = make_recording;
    auto device = std::make_unique<GfxDevice>(0);
    gfx_device = device.get();
    device->SetDisplaySettings(1, 640, 480, 32, 2, 0);
    int status = 0;
    // A failure here only skips the engine; the teardown after the branches still runs, so the
    // globals are reset either way.
    if (device->Create(nullptr) != 1 || !device->render()) {
        std::fprintf(stderr, "terrain: no graphics device\n");
        status = 1;
    } else {
        // Slot 2 holds the set that open_terrain_set opened, so this comes after it. The source is
        // handed over before pte_init, and terrain_engine is used only after that call.
        device->SetTextureSources(0, resource_handles[2]);
        pte_init();
        TerrainEngine& e = *terrain_engine;
        if (load) {
            status = terrain_load_run(e, words[1], load_options);
        } else if (sky) {
            status = print_sky(e, sky_request);
        } else if (defs) {
            std::fputs(terrain_definitions_dump(e).c_str(), stdout);
        } else {
            // The name must match exactly, case included, unlike in make_planet_current. Failing
            // that, the word is read as an index, so "3" means planet 3 unless a planet bears that
            // name; other text passes -1 to the scan.
            int planet = -1;
            for (const PlanetDef& p : e.planet_defs)
                if (words[1] == p.name) planet = p.index;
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
        // Stands inside the branch because only there was the engine started, and runs while the
        // device still exists.
        pte_free();
    }
    device->Shutdown();
    device.reset();
    gfx_device = nullptr;
    render_device_factory = platform_create_render_device;
    resource_close_all();
    // The flush is tested so that output that could not be written also counts as failure. Every
    // nonzero status leaves as 1, including the 2 that terrain_load_run gives for a bad option.
    return status == 0 && std::fflush(stdout) == 0 ? 0 : 1;
}

// The engine's coast height table of the demo: all zeros.
bool build_terrain_files(const std::filesystem::path& set_folder)
{
    std::error_code ec;
    // The error code is not looked at, since a folder that could not be made shows when the file
    // fails to open.
    std::filesystem::create_directories(set_folder, ec);
    std::FILE* f = std::fopen((set_folder / "coastheight.ref").c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "build-content: cannot write %s\n", (set_folder / "coastheight.ref").c_str());
        return false;
    }
    const std::string zeros(65536, '\0');
    const bool ok = std::fwrite(zeros.data(), 1, zeros.size(), f) == zeros.size();
    // fclose comes first in the condition so that the file is closed even after a short write; it
    // can also report a failed flush of buffered bytes.
    return std::fclose(f) == 0 && ok;
}
