// The weather of planet surfaces: the condition table, the climate level it sets, the rain or snow
// effect around the camera, the ambience loops and the thunder with its lightning.
#include "hud/weather.h"

#include "audio/sound.h"
#include "core/fatal_error.h"
#include "core/game_random.h"
#include "core/vector3d.h"
#include "data/object_definitions.h"
#include "effects/effect_list.h"
#include "effects/weather_effects.h"
#include "hud/camera.h"
#include "platform/clock.h"
#include "terrain/planet_defs.h"
#include "terrain/terrain_engine.h"
#include "world/fleet_records.h"
#include "world/group.h"

#include <new>
#include <strings.h>

const WeatherCondition weather_conditions[WEATHER_CONDITION_COUNT] = {
    {"boiling", 0, 0.0f, 0.0f, 0.0f, 0, 0},    {"hot", 80, 0.0f, 0.0f, 0.0f, 0, 0},
    {"normal", 128, 0.0f, 0.9f, 0.0f, 0, 0},   {"overcast", 150, 0.0f, 1.0f, 0.0f, 0, 0},
    {"rain", 160, 0.0f, 0.95f, 0.9f, 0, 0},    {"snow", 200, 0.0f, 0.9f, 0.0f, 0, 0},
    {"storm", 255, 0.0f, 1.0f, 1.0f, 15, 30},
};

int weather_condition_index = 0;
WeatherEffect* weather_effect = nullptr;
std::int32_t weather_kind = 0;
Vector weather_origin;
bool weather_origin_set = false;
Matrix weather_matrix;
std::uint32_t planet_thunder_time = 0;
bool planet_thunder_started = false;
std::uint32_t storm_thunder_time = 0;
bool storm_thunder_started = false;
std::int32_t weather_row = 0;
float weather_rain_volume = 0.0f;
float weather_wind_volume = 0.0f;

namespace {

// Craft kinds open to the weather (the player hears the rain and sees the storm).
bool exposed_kind(int kind)
{
    switch (kind) {
    case 14: case 17: case 18: case 19: case 20: case 22: case 27: case 28: case 33:
        return true;
    default:
        return false;
    }
}

void play_thunder()
{
    sound_play("THUNDER_HEAVY.WAV", nullptr, nullptr, 0.0f, 1.0f, 0.0f);
}

// A thunder clock: started at the first frame that needs it; when it has passed, a clap, the next one
// `low` to `low + span` seconds on, and a flash three times in four.
void thunder_step(std::uint32_t& time, bool& started, std::uint32_t now, float span, float low)
{
    if (!started) {
        time = now;
        started = true;
    }
    if (time < now) {
        play_thunder();
        time = now + static_cast<std::uint32_t>((random_float(span) + low) * 1000.0f);
        if (game_rand() % 4 < 3) weather_lightning_flash();
    }
}

// The engine's current planet, when one is loaded.
TerrainEngine* planet_engine()
{
    return terrain_engine && terrain_engine->current_planet ? terrain_engine : nullptr;
}

void make_effect(int kind, float amount, const Vector& at)
{
    WeatherSettings s;
    s.SetDefaults();
    s.radius = 20.0f;
    if (kind == 1) {
        s.jitter = 0.4f;
        s.size_min = s.size_max = 0.15f;
        s.stretch = 4.0f;
        s.direction.y *= 5.0f;
    } else {
        s.jitter = 0.2f;
        s.size_min = 0.05f;
        s.size_max = 0.15f;
    }
    const int count = static_cast<int>(amount * 4000.0f);
    WeatherEffect* e = ORVAX_CHECK_ALLOC(new (std::nothrow) WeatherEffect(
        count, at, &s, 1, kind == 1 ? "particle_rain.tga" : "particle_snow.tga", 18));
    e->transform.SetParentMatrix(&weather_matrix);
    // The list owns the effect; when it deletes it (a cleared list) the pointer here is cleared too.
    e->SetHolder(weather_effect);
    effect_list.Add(e);
    weather_effect = e;
}

} // namespace

void weather_lightning_flash()
{
    WorldObject* player = player_object;
    ModelNode* node = player ? model_instance_get(player) : nullptr;
    Vector at(0.0f, 0.0f, 0.0f);
    at.x = random_float(400.0f) - 200.0f;
    const float floor = at.y;
    at.y += 1000.0f;
    at.z = random_float(1500.0f) + 500.0f;
    // Without a model to hang from, the bolt would stand at the world's origin: none is made.
    if (!node) return;
    LightningSettings s;
    s.SetDefaults();
    s.floor = floor;
    s.width = 15.0f;
    s.lifetime = 0.1f;
    s.length_min *= 10.0f;
    s.length_max *= 10.0f;
    auto* bolt = ORVAX_CHECK_ALLOC(new (std::nothrow) LightningEffect(at, &s, 0, "lightning.tga", 19));
    bolt->transform.SetParentNode(node);
    effect_list.Add(bolt);
}

void draw_weather()
{
    const std::uint32_t now = platform_clock_ms();

    bool exposed = false;
    float factor = 0.9f;
    if (player_object) {
        const ObjectDefinition* d = player_object->definition;
        exposed = d && exposed_kind(d->kind);
        if (player_object->on_foot) {
            factor = 1.0f;
            exposed = true;
        }
    }

    TerrainEngine* engine = planet_engine();
    const PlanetType* type = engine ? engine->current_planet_type : nullptr;
    const bool class_one = type && type->gaseous == 1;
    const bool gaseous_sky = engine && engine->current_planet->gaseous == 1;
    if (class_one || (gaseous_sky && exposed))
        thunder_step(planet_thunder_time, planet_thunder_started, now, 20.0f, 10.0f);

    Vector3d p;
    camera_position(p);
    const Vector render(static_cast<float>(p.y), static_cast<float>(p.z), static_cast<float>(p.x));
    if (!weather_origin_set) {
        weather_origin = render;
        weather_origin_set = true;
    }
    const Vector rel(render.x - weather_origin.x, render.y - weather_origin.y, render.z - weather_origin.z);

    // The climate of the chosen condition; a planet without a running engine has no climate.
    const int index = weather_condition_index < 0 || weather_condition_index >= WEATHER_CONDITION_COUNT
                          ? 0
                          : weather_condition_index;
    int level = weather_conditions[index].level;
    int snow = 0, rain = 0;
    if (engine) {
        engine->SetWeather(level);
        level = engine->weather_level;
        snow = engine->current_weather.snow;
        rain = engine->current_weather.rain;
    }
    // The last row whose level is reached. A level below every row (an engine that never set one: a gas
    // giant, or before the first planet) takes the first row rather than indexing before the table.
    int row = 0;
    while (row + 1 < WEATHER_CONDITION_COUNT && weather_conditions[row + 1].level <= level) ++row;
    weather_row = row;
    const WeatherCondition& c = weather_conditions[row];

    int kind = 2;
    float amount = static_cast<float>(snow);
    if (snow < rain) {
        kind = 1;
        amount = static_cast<float>(rain);
    }
    if (strcasecmp(c.name, "rain") == 0) {
        kind = 1;
        amount = static_cast<float>(rain);
    } else if (strcasecmp(c.name, "snow") == 0) {
        kind = 2;
        amount = static_cast<float>(snow);
    }
    amount *= 0.01f;

    if (kind != weather_kind) {
        weather_kind = kind;
        if (weather_effect) {
            WeatherEffect* old = weather_effect;
            weather_effect = nullptr;
            effect_list.Remove(old);
        }
        make_effect(kind, amount, rel);
    }

    if (weather_effect) {
        weather_effect->SetPosition(Vector(0.0f, 0.0f, 0.0f));
        if (p.z >= -0.5) {
            weather_effect->Resume();
        } else {
            weather_effect->Suspend();
            exposed = false;
        }
    }

    weather_rain_volume = exposed ? factor * c.rain_volume : 0.0f;
    weather_wind_volume = exposed ? factor * c.wind_volume : 0.0f;
    sound_set_rain(weather_rain_volume);
    sound_set_wind(weather_wind_volume);

    if (c.thunder_min >= 1 && exposed)
        thunder_step(storm_thunder_time, storm_thunder_started, now, static_cast<float>(c.thunder_max - c.thunder_min),
                     static_cast<float>(c.thunder_min));
}

void weather_suspend(bool suspended)
{
    if (weather_effect) {
        if (suspended)
            weather_effect->Suspend();
        else
            weather_effect->Resume();
    }
    if (suspended) weather_origin_set = false;
}

void weather_reset()
{
    weather_effect = nullptr;
    weather_kind = 0;
    weather_origin = Vector();
    weather_origin_set = false;
    weather_matrix = Matrix();
    planet_thunder_time = storm_thunder_time = 0;
    planet_thunder_started = storm_thunder_started = false;
    weather_row = 0;
    weather_rain_volume = weather_wind_volume = 0.0f;
}
