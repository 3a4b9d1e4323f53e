// weather: the weather step of a planet surface, frame by frame, for a player of a given kind.
#include "tools/common/tool_commands.h"
#include "tools/common/tool_numbers.h"

#include "audio/sound.h"
#include "core/game_random.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "effects/effect_list.h"
#include "effects/weather_effects.h"
#include "hud/camera.h"
#include "hud/g2d.h"
#include "hud/weather.h"
#include "models/model_node.h"
#include "core/transform.h"
#include "core/vector3d.h"
#include "platform/clock.h"
#include "terrain/planet_defs.h"
#include "terrain/terrain_engine.h"
#include "world/fleet_records.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>

namespace {

const char usage[] =
    "usage: orvax-tool weather [--condition N] [--kind K | --on-foot] [--class1] [--gaseous] [--height Z]\n"
    "                          [--frames N] [--frame-ms M] [--seed S]\n"
    "  A player of definition kind K (default 0; --on-foot: a person on foot) on a planet surface, the camera\n"
    "  at world height Z (default 10), the weather condition N (0..6, default 0); --class1 puts the player on\n"
    "  a gas giant, --gaseous on a planet with a gaseous sky (without either, no planet runs: no climate).\n"
    "  The weather step runs once a frame (default 1) on a manual clock of M ms (default 20). Prints per frame\n"
    "  'frame F row I \"NAME\" kind P suspended S rain R wind W', and when they happen 'effect rain|snow\n"
    "  particles P', 'thunder' and 'lightning X Y Z'.\n";

// Requests counted since the frame began: the frame loop sets it to zero before the weather step
// and prints one line for each afterwards.
int thunders = 0;

void count_thunder(const SoundRequest& r)
{
    // A request may come without a name, so the pointer is tested before strcmp reads it.
    if (r.name && std::strcmp(r.name, "THUNDER_HEAVY.WAV") == 0) ++thunders;
}

} // namespace

// Runs the weather step for the frames asked and prints what each one did. The arguments are read
// before any global is changed, so the early returns have nothing to restore.
int tool_weather(const ToolArgs& args)
{
    std::int64_t condition = 0, kind = 0, frames = 1, frame_ms = 20, seed = 1;
    double height = 10.0;
    bool on_foot = false, class1 = false, gaseous = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option that lacks its value fails the tests below and ends in the last branch, with
        // the usage and status 2.
        const bool has_value = i + 1 < args.size();
        if (a == "--on-foot") {
            on_foot = true;
        } else if (a == "--class1") {
            class1 = true;
        } else if (a == "--gaseous") {
            gaseous = true;
        } else if (a == "--height" && has_value) {
            char* end = nullptr;
            height = std::strtod(args[++i].c_str(), &end);
            // strtod leaves end at the first character it did not use; anything but the terminator
            // there, as in "10m", is refused.
            if (!end || *end) {
                std::fprintf(stderr, "weather: --height needs a number, not \"%s\"\n", args[i].c_str());
                return 2;
            }
        } else if ((a == "--condition" || a == "--kind" || a == "--frames" || a == "--frame-ms" || a == "--seed") &&
                   has_value) {
            const std::string& v = args[++i];
            // The condition above lets in five names only, so the last case can be nothing but
            // --frame-ms.
            bool ok = a == "--condition" ? tool_parse_int64(v, "--condition", 0, 6, condition)
                      : a == "--kind"    ? tool_parse_int64(v, "--kind", 0, 42, kind)
                      : a == "--frames"  ? tool_parse_int64(v, "--frames", 0, 1000000, frames)
                      : a == "--seed"    ? tool_parse_int64(v, "--seed", 0, 0xFFFFFFFF, seed)
                                         : tool_parse_int64(v, "--frame-ms", 0, 100000, frame_ms);
            if (!ok) return 2;
        } else {
            std::fputs(usage, a == "--help" ? stdout : stderr);
            return a == "--help" ? 0 : 2;
        }
    }

    game_srand(static_cast<std::uint32_t>(seed));
    weather_reset();
    // Set after weather_reset, so the reset cannot replace the condition asked for.
    weather_condition_index = static_cast<int>(condition);

    // The player's craft (or person) with a bare model for the lightning to hang from.
    ObjectDefinition definition;
    definition.kind = static_cast<std::int16_t>(kind);
    // The record is owned here; player_object only borrows it and is cleared before the function
    // returns.
    auto player = std::make_unique<ShipRecord>();
    player->definition = &definition;
    player->on_foot = on_foot ? 1 : 0;
    auto model = std::make_unique<ModelNode>();
    player->model = model.get();
    player_object = player.get();

    // A planet in the engine only when one is asked for: a gas giant's type, or a gaseous sky.
    TerrainEngine& engine = terrain_engine_object();
    // Kept for the end of the run. Without --class1 or --gaseous the global engine pointer is left
    // as it was.
    TerrainEngine* saved_engine = terrain_engine;
    PlanetType type;
    PlanetDef planet;
    if (class1 || gaseous) {
        std::snprintf(planet.name, sizeof planet.name, "%s", "weather");
        // The two options set different flags, one in the planet's type and one in the planet
        // itself, and may be given together.
        type.gaseous = class1 ? 1 : 0;
        planet.gaseous = gaseous ? 1 : 0;
        planet.type = &type;
        // The engine now points at two locals of this function, so these pointers must be cleared
        // before it returns.
        engine.current_planet = &planet;
        engine.current_planet_type = &type;
        terrain_engine = &engine;
    }

    // The camera at the height asked, looking along +x.
    render_origin = Vector3d(0.0, 0.0, height);
    camera_transform = Transform();

    // The clock moves only at the end of each frame: with the default 20 ms, frame 0 runs at 1000
    // and frame 3 at 1060.
    platform_clock_set_manual(1000);
    sound_request_observer = count_thunder;
    std::set<const ParticleEffect*> seen;
    // Effects listed before the run count as seen, so the loop reports only those that appear
    // during it.
    for (const ParticleEffect* e : effect_list.Effects()) seen.insert(e);

    for (std::int64_t f = 0; f < frames; ++f) {
        // Only compared with the pointer after the step, never followed, since the step may have
        // replaced the effect.
        const WeatherEffect* before = weather_effect;
        thunders = 0;
        draw_weather();
        // Read after the step, so the line shows the state that the step left.
        const WeatherCondition& c = weather_conditions[weather_row];
        std::printf("frame %lld row %d \"%s\" kind %d suspended %d rain %.2f wind %.2f\n", static_cast<long long>(f),
                    weather_row, c.name, weather_kind, weather_effect && weather_effect->suspended ? 1 : 0,
                    double(weather_rain_volume), double(weather_wind_volume));
        if (weather_effect && weather_effect != before)
            std::printf("effect %s particles %d\n", weather_kind == 1 ? "rain" : "snow", weather_effect->particle_total);
        for (int t = 0; t < thunders; ++t) std::printf("thunder\n");
        for (const ParticleEffect* e : effect_list.Effects()) {
            // insert tells whether the effect is new to the set, so one that stays listed for
            // several frames is reported once.
            if (!seen.insert(e).second) continue;
            // Other kinds of effect give null here; they are remembered as seen but print nothing.
            if (const auto* bolt = dynamic_cast<const LightningEffect*>(e))
                std::printf("lightning %.1f %.1f %.1f\n", double(bolt->transform.offset.x),
                            double(bolt->transform.offset.y), double(bolt->transform.offset.z));
        }
        // With --frame-ms 0 the clock stands still and each frame runs at the same time.
        platform_clock_advance(static_cast<std::uint32_t>(frame_ms));
    }

    sound_request_observer = nullptr;
    platform_clock_set_real();
    // The effects go while the player's model still exists, as the lightning hangs from it.
    effect_list.Clear();
    weather_reset();
    if (class1 || gaseous) {
        // planet and type end with this function, so the engine must let go of them before the old
        // pointer is put back.
        engine.current_planet = nullptr;
        engine.current_planet_type = nullptr;
        terrain_engine = saved_engine;
    }
    // The node belongs to its own unique_ptr, so the record gives up its pointer before both are
    // destroyed.
    player->model = nullptr;
    player_object = nullptr;
    return 0;
}
