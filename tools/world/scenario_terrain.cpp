// `orvax-tool scenario` on a planet surface: the surface start fields, the engine on a recording device
// and the printed ground queries.
#include "tools/world/scenario_terrain.h"

#include "commands/object_queries.h"
#include "core/frame_state.h"
#include "crew/gamer.h"
#include "crew/record_image.h"
#include "data/connect.h"
#include "dynamics/dynamic_object.h"
#include "gfx/gfx_device.h"
#include "hud/camera.h"
#include "platform/render/recording_device.h"
#include "platform/render/render_device_factory.h"
#include "core/resource_set.h"
#include "terrain/day_clock.h"
#include "terrain/mission_zones.h"
#include "terrain/planets.h"
#include "terrain/pte_facade.h"
#include "terrain/terrain_engine.h"
#include "terrain/terrain_height.h"
#include "tools/common/tool_numbers.h"
#include "world/fleet_records.h"
#include "world/scenario.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <strings.h>

namespace {

// Owns the device that the global gfx_device points to between scenario_terrain_start and
// scenario_terrain_stop. It is null when this tool started none, which scenario_terrain_stop uses
// as its test.
std::unique_ptr<GfxDevice> terrain_device;

// Has the signature render_device_factory expects. The window and the error text go unused, since
// a recording device is built from the present parameters alone.
std::unique_ptr<RenderDevice> make_recording(PlatformWindow*, const PresentParams& params, std::string*)
{
    return std::make_unique<RecordingDevice>(params);
}

// "X,Y" as two numbers.
bool parse_pair(const std::string& text, std::vector<double>& out)
{
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos) return false;
    char* end = nullptr;
    const double x = std::strtod(text.c_str(), &end);
    // The first number must end exactly at the comma, so "12x,5" is refused. The second must have
    // digits and run to the end of the text; "12.5,-3" gives 12.5 and -3. The output is written
    // after both have passed.
    if (end != text.c_str() + comma) return false;
    const char* second = text.c_str() + comma + 1;
    const double y = std::strtod(second, &end);
    if (end == second || *end) return false;
    out = {x, y};
    return true;
}

const char* object_label(const DynamicObject* o)
{
    // Static so that the returned pointer outlives the call. The next call overwrites the text, so
    // one printf can use only one label.
    static std::string text;
    text = o ? std::to_string(object_id(o)) : "-";
    return text.c_str();
}

} // namespace

bool scenario_surface_field(const std::string& option, const std::string& value, SurfaceStartFields& fields,
                            std::string& error)
{
    if (option == "--place") {
        fields.place = value;
    } else if (option == "--zone") {
        fields.zone = value;
    } else if (option == "--scene") {
        fields.scene = value;
    } else if (option == "--day-offset") {
        std::int64_t minutes = 0;
        // The limits keep the value within an int, which scenario_surface_after_restart casts it
        // to. A refused value still returns true, because the option was recognised; the caller
        // has to look at the error text as well.
        if (!tool_parse_int64(value, "M", -1000000000, 1000000000, minutes)) {
            error = "--day-offset takes minutes";
            return true;
        }
        fields.day_offset = minutes;
        fields.day_offset_set = true;
    } else {
        return false;
    }
    // The limits come from the record's own text fields, with one byte kept for the terminator: a
    // field of 32 bytes takes 31 characters. The value is already stored in the start fields at
    // this point, so a caller must stop on the error before filling the record.
    const std::size_t limit = option == "--place" ? sizeof(Gamer::primary_launch_base) : sizeof(Gamer::primary_launch_zone);
    if (option != "--day-offset" && value.size() >= limit)
        error = option + " \"" + value + "\" is longer than " + std::to_string(limit - 1) + " characters";
    return true;
}

void scenario_surface_fill(Gamer& g, const SurfaceStartFields& fields)
{
    // An empty field means the option was not given, and the record keeps the text it has.
    if (!fields.place.empty()) set_text(g.primary_launch_base, fields.place.c_str());
    if (!fields.zone.empty()) set_text(g.primary_launch_zone, fields.zone.c_str());
    if (!fields.scene.empty()) set_text(g.primary_launch_scene, fields.scene.c_str());
}

void scenario_surface_after_restart(const SurfaceStartFields& fields)
{
    if (!fields.day_offset_set) return;
    // Set before the checks below, so the offset holds even when no planet is loaded and there is
    // no clock to set.
    planet_clock_offset = static_cast<int>(fields.day_offset);
    const Region* region = player_object ? player_object->region : nullptr;
    const int length = planet_day_length(region);
    // The length is the divisor below, so a day of zero or negative length must stop here.
    if (!terrain_engine || !terrain_engine->current_planet || length <= 0) return;
    // Minutes into the planet's day: a game clock of 1000 with an offset of 600 makes 1600, and a
    // day of 1440 minutes leaves 160. Unsigned arithmetic keeps the remainder from 0 to length -
    // 1.
    const std::uint32_t minutes = static_cast<std::uint32_t>(game_clock_minutes) + static_cast<std::uint32_t>(planet_clock_offset);
    terrain_engine->SetDayClock(static_cast<int>(minutes % static_cast<std::uint32_t>(length)));
}

bool scenario_terrain_action(const std::string& option)
{
    return option == "--view" || option == "--ground" || option == "--names" || option == "--time";
}

bool scenario_terrain_parse(const std::string& option, const std::string& value, std::vector<double>& numbers)
{
    if (option == "--view") {
        std::int64_t frames = 0;
        if (!tool_parse_int64(value, "N", 1, 100000, frames)) return false;
        numbers = {static_cast<double>(frames)};
        return true;
    }
    if (!parse_pair(value, numbers)) {
        std::fprintf(stderr, "orvax-tool scenario: %s takes X,Y\n", option.c_str());
        return false;
    }
    return true;
}

// The numbers must come from scenario_terrain_parse for the same option: one frame count for
// --view, two coordinates for the others. They are indexed without a size check.
bool scenario_terrain_perform(const std::string& option, const std::vector<double>& numbers)
{
    ShipRecord* player = player_object;
    Region* region = player ? player->region : nullptr;
    if (option == "--view") {
        int placed = 0;
        // The creation counter runs on across calls, so the difference from this start value gives
        // the objects made by these frames.
        const int before = pte_objects_created;
        double lift = 0.0;
        for (int frame = 0; frame < static_cast<int>(numbers[0]); ++frame) {
            // The player's camera as the surface pass finds it placed: the eye at the player.
            WorldObject* view_object = nullptr;
            Region* shown = camera_place(view_object);
            camera_view_conversion();
            // Replaced on each frame, so the printed value is that of the last one, while the lift
            // is summed over them all. A region without a planet surface counts as 0.
            placed = shown && shown->planet_surface ? pte_update_view(shown, camera_transform, false, true) : 0;
            lift += pte_last_lift;
        }
        const TerrainEngine* e = terrain_engine;
        const double h = pte_half_extent;
        const bool on = e && e->current_planet;
        // The engine's origin is measured from a corner and with other axes, so the printed pair
        // is converted: with a half extent of 1000, an origin z of 400 prints as 600 and an origin
        // x of 1250 as 250. Without a current planet the viewer prints as zeros.
        std::printf("view placed=%d loads=%d viewer=%.3f,%.3f,%.3f lift=%.3f objects=%d\n", placed, pte_planet_loads,
                    on ? h - e->viewer_origin_z : 0.0, on ? e->viewer_origin_x - h : 0.0,
                    on ? static_cast<double>(e->viewer_y) : 0.0, lift, pte_objects_created - before);
        return true;
    }
    const double x = numbers[0], y = numbers[1];
    if (option == "--ground") {
        const float height = terrain_height(x, y);
        // These globals are copied straight after the height query and before the two calls below,
        // so the line reports them as they stood for this point.
        const bool valid = terrain_height_valid;
        const int fine = terrain_fine_grid;
        const Vector3d n = surface_normal;
        const bool loaded = terrain_loaded_at(x, y);
        const DynamicObject* below = surface_object_below(region, Vector3d(x, y, 0.0));
        std::printf("ground %.3f,%.3f height=%.3f valid=%d fine=%d normal=%.3f,%.3f,%.3f loaded=%d below=%s\n", x, y,
                    static_cast<double>(height), valid ? 1 : 0, fine, n.x, n.y, n.z, loaded ? 1 : 0, object_label(below));
        return true;
    }
    const PlanetDef* planet = terrain_engine ? terrain_engine->current_planet : nullptr;
    if (option == "--names") {
        const std::string r = pte_region_name_at(x, y, 0.0, '/', planet);
        const std::string z = pte_mzone_name_at(x, y, 0.0, planet);
        const std::string s = pte_scene_name_at(x, y, 0.0, planet);
        std::printf("names %.3f,%.3f region=\"%s\" zone=\"%s\" scene=\"%s\"\n", x, y, r.c_str(), z.c_str(), s.c_str());
        return true;
    }
    int minutes = -1;
    // Set back to -1 on failure, so that nothing the query may have left in the variable is
    // printed as a time.
    if (!local_planet_time(region, x, y, 0.0, minutes)) minutes = -1;
    std::printf("time %.3f,%.3f minutes=%d text=\"%s\"\n", x, y, minutes, local_planet_time_text(region, x, y).c_str());
    return true;
}

void scenario_terrain_start(const std::string& region_name)
{
    const Region* start = nullptr;
    for (int i = 0; i < region_count; ++i)
        if (regions[i].name && strcasecmp(regions[i].name, region_name.c_str()) == 0) start = &regions[i];
    // Does nothing for a region off a planet surface. It also leaves a graphics device that
    // already exists in place, including one from an earlier start.
    if (!start || !start->planet_surface || gfx_device) return;
    // The factory has to be in place before Create is called, so that the device is built on a
    // recording device and not on the platform's renderer.
    render_device_factory = make_recording;
    terrain_device = std::make_unique<GfxDevice>(0);
    gfx_device = terrain_device.get();
    terrain_device->SetDisplaySettings(1, 640, 480, 32, 2, 0);
    // Create reports success as 1. On failure the stop function undoes the global device pointer
    // and the factory set above, and the engine is not started.
    if (terrain_device->Create(nullptr) != 1 || !terrain_device->render()) {
        scenario_terrain_stop();
        return;
    }
    terrain_device->SetTextureSources(0, resource_handles[2]);
    pte_init();
}

void scenario_terrain_stop()
{
    // Makes a second call harmless, and keeps a device that this tool did not create from being
    // shut down.
    if (!terrain_device) return;
    // The engine is freed while the device still exists. The global pointer and the factory are
    // then put back, so later code does not reach the destroyed device and a new start is
    // possible.
    pte_free();
    terrain_device->Shutdown();
    terrain_device.reset();
    gfx_device = nullptr;
    render_device_factory = platform_create_render_device;
}
