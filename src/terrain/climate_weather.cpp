// The climate at the viewer's latitude, the per-latitude climate tables and the weather level.
#include "terrain/terrain_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// w x a + (1 - w) x b, truncated.
int blend(float w, int a, int b)
{
    return static_cast<int>(w * static_cast<float>(a) + (1.0f - w) * static_cast<float>(b));
}

std::uint8_t blend_byte(float w, int a, int b)
{
    return static_cast<std::uint8_t>(std::clamp(blend(w, a, b), 0, 255));
}

} // namespace

void TerrainEngine::ChooseClimate()
{
    const PlanetType* type = current_planet_type;
    if (!type || type->climate_count <= 0) return;
    const int count = std::min(type->climate_count, planet_type_climate_limit);
    const int lat = viewer_latitude;
    for (int i = 0; i < count; ++i) {
        const Climate& c = type->climates[i];
        if (c.range_low <= lat && lat <= c.range_high) {
            climate = &c;
            climate_tint_r = c.tint[0];
            climate_tint_g = c.tint[1];
            climate_tint_b = c.tint[2];
            weather_low = c.weather[0];
            weather_high = c.weather[1];
            climate_tree_set = c.tree_sets;
            climate_flock_set = c.flock_sets;
            climate_texture_height_count = c.texture_height_count;
            return;
        }
    }
    // Between two bands: the band below and the next one blend linearly. Past the last band there is
    // no next one, and bands that touch give no width to blend over: the next band's values hold.
    int ia = 0;
    for (int i = 0; i < count; ++i)
        if (type->climates[i].range_high < lat) ia = i;
    const int ib = std::min(ia + 1, count - 1);
    const Climate& a = type->climates[ia];
    const Climate& b = type->climates[ib];
    const int width = b.range_low - a.range_high;
    const float w = width != 0 ? std::clamp(static_cast<float>(b.range_low - lat) / static_cast<float>(width), 0.0f, 1.0f)
                               : 0.0f;
    climate = &a;
    climate_tint_r = blend(w, a.tint[0], b.tint[0]);
    climate_tint_g = blend(w, a.tint[1], b.tint[1]);
    climate_tint_b = blend(w, a.tint[2], b.tint[2]);
    weather_low = blend_byte(w, a.weather[0], b.weather[0]);
    weather_high = blend_byte(w, a.weather[1], b.weather[1]);
    climate_tree_set = a.tree_sets;
    climate_flock_set = a.flock_sets;
    climate_texture_height_count = a.texture_height_count;
}

void TerrainEngine::BuildClimateTables()
{
    const PlanetType* type = current_planet_type;
    if (!type) return;
    const int count = std::clamp(type->climate_count, 0, planet_type_climate_limit);
    for (int i = 0; i < 256; ++i) {
        for (int j = 0; j < count; ++j) {
            const Climate& c = type->climates[j];
            const int heights = std::clamp(c.texture_height_count, 0, 16);
            if (c.range_low <= i && i <= c.range_high) {
                climate_water[i] = c.water;
                climate_scale[i] = c.scale;
                for (int k = 0; k < heights; ++k) climate_texture_heights[i][k] = c.texture_heights[k];
                climate_texture_height_count = c.texture_height_count;
            } else if (j + 1 < count && c.range_high < i && i <= type->climates[j + 1].range_low) {
                // The gap up to the next band; it has width, since range_high < i <= next range_low.
                const Climate& n = type->climates[j + 1];
                const float x = static_cast<float>(n.range_low - i) / static_cast<float>(n.range_low - c.range_high);
                climate_water[i] = x * c.water + (1.0f - x) * n.water;
                climate_scale[i] = x * c.scale + (1.0f - x) * n.scale;
                for (int k = 0; k < heights; ++k)
                    climate_texture_heights[i][k] = blend(x, c.texture_heights[k], n.texture_heights[k]) & 0xFF;
            }
        }
    }
}

void TerrainEngine::UpdateWeather()
{
    if (weather_level < weather_low) SetWeather(weather_low);
    if (weather_level > weather_high) SetWeather(weather_high);
}

void TerrainEngine::SetWeather(int level)
{
    if (level == weather_level) return;
    if (current_planet_type && current_planet_type->gaseous) {
        current_weather.snow = 0;
        current_weather.rain = 0;
        return;
    }
    level = std::clamp(level, 0, 255);
    weather_level = level;
    refresh_forced = 1;
    if (weather_keyframes.empty()) {
        current_weather = CurrentWeather();
        return;
    }
    // c: the last keyframe below the level (the first when none is); b the next one, or c itself past
    // the last. Keyframes of one level take b's values.
    std::size_t ic = 0;
    for (std::size_t i = 0; i < weather_keyframes.size(); ++i)
        if (weather_keyframes[i].level < level) ic = i;
    const std::size_t ib = std::min(ic + 1, weather_keyframes.size() - 1);
    const WeatherKeyframe& c = weather_keyframes[ic];
    const WeatherKeyframe& b = weather_keyframes[ib];
    const int span = b.level - c.level;
    const float e = span != 0 ? static_cast<float>(b.level - level) / static_cast<float>(span) : 0.0f;
    current_weather.snow = blend_byte(e, c.snow, b.snow);
    current_weather.rain = blend_byte(e, c.rain, b.rain);
    current_weather.sky_a = blend_byte(e, c.sky_a, b.sky_a);
    current_weather.sky_b = blend_byte(e, c.sky_b, b.sky_b);
    current_weather.light_r = blend_byte(e, c.light_r, b.light_r);
    current_weather.light_g = blend_byte(e, c.light_g, b.light_g);
    current_weather.light_b = blend_byte(e, c.light_b, b.light_b);
}
