// The planet's day clock and the per-frame sky update.
#include "terrain/day_clock.h"
#include "terrain/gas_giant.h"

#include "data/connect.h"
#include "terrain/terrain_engine.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>

namespace {

// One darkness value for each 180 minutes from minute 0 to minute 1440.
constexpr int darkness_curve[9] = {255, 200, 80, 60, 40, 60, 80, 200, 255};

// One day length off a value above the day length, then one on a negative value; a value equal to the
// day length stays as it is (the next sky update brings it to 0).
int wrap_clock(std::int64_t clock, int length)
{
    if (clock > length) clock -= length;
    if (clock < 0) clock += length;
    return static_cast<int>(clock);
}

// The clock offset of the viewer's longitude: half a day ahead at the map's largest x, half behind at 0.
std::int64_t longitude_offset(const TerrainEngine& e)
{
    if (e.planet_extent <= 0) return 0;
    const double half = static_cast<double>(e.planet_extent / 2);
    // With an extent of 1000, a day of 2880 and x at 750 the offset is 0.25 x 2880 = 720.
    return static_cast<std::int64_t>(std::trunc((e.viewer_origin_x - half) / e.planet_extent * e.day_length));
}

int clamp_byte(int v)
{
    return std::clamp(v, 0, 255);
}

bool same_name(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        const int ca = std::toupper(static_cast<unsigned char>(*a));
        const int cb = std::toupper(static_cast<unsigned char>(*b));
        if (ca != cb) return false;
        if (!ca) return true;
    }
}

} // namespace

int planet_day_length(const Region* region)
{
    // The definitions exist once the engine has started.
    if (!region || !region->name || !terrain_engine) return 0;
    for (const PlanetDef& def : terrain_engine->planet_defs)
        if (same_name(def.name, region->name)) return def.planet_day;
    return 0;
}

int terrain_darkness_at(int minute)
{
    // Holding the minute to 1439 keeps s at 7 or below, so s + 1 stays inside the nine entries.
    // Minute 270 gives s 1 and f 0.5: 200 - 120 x 0.5 = 140.
    minute = std::clamp(minute, 0, 1439);
    const int s = minute / 180;
    const float f = static_cast<float>(minute % 180) / 180.0f;
    return static_cast<int>(static_cast<float>(darkness_curve[s]) +
                            static_cast<float>(darkness_curve[s + 1] - darkness_curve[s]) * f);
}

int terrain_latitude(double z, int extent)
{
    if (extent <= 0) return 0;
    // The scale runs from 0 at one edge to 255 in the middle and back to 0 at the other. With
    // extent 1000, z 250 gives 127 and z 750 gives 382, folded to 128.
    int v = static_cast<int>(std::trunc(z / extent * 510.0));
    if (v >= 255) v = 510 - v;
    return std::clamp(v, 0, 255);
}

// Without a planet (a day of no length) the clock keeps its value.
void TerrainEngine::SetDayClock(int clock)
{
    if (day_length <= 0) return;
    const int value = wrap_clock(clock, day_length);
    // Lifts the counter to UpdateSky's threshold, so the sky follows on its next call instead of
    // up to 60 calls later.
    if (value != day_clock) sky_update_counter = 60;
    day_clock = value;
}

int TerrainEngine::GetDayClock()
{
    return day_clock;
}

void TerrainEngine::SetDayClockMinutes(int minutes)
{
    if (day_length <= 0) return;
    // Scales minutes of a 1440-minute day to clock units: with a day of 2880, minute 360 becomes
    // 720. The 64-bit product avoids overflow.
    day_clock = wrap_clock(static_cast<std::int64_t>(day_length) * minutes / 1440, day_length);
}

void TerrainEngine::SetDayClockHM(int hours, int minutes)
{
    SetDayClockMinutes(hours * 60 + minutes);
}

void TerrainEngine::SetDayClockRaw(int hours, int minutes)
{
    if (day_length <= 0) return;
    // Here the time counts directly as clock units, with no scaling to the day length.
    day_clock = wrap_clock(static_cast<std::int64_t>(hours) * 60 + minutes, day_length);
}

void TerrainEngine::SetLocalTimeHM(int hours, int minutes)
{
    SetLocalClock(hours * 60 + minutes);
}

void TerrainEngine::SetLocalClock(int clock)
{
    if (day_length <= 0) return;
    // Undoes the offset that LocalDayClock adds. For a clock within the day and a viewer on the
    // map the difference lies at most half a day outside the range, so one wrap is enough.
    day_clock = wrap_clock(clock - longitude_offset(*this), day_length);
}

int TerrainEngine::GetDayMinutes()
{
    if (day_length <= 0) return 0;
    // Can return 1440, since the setters let day_clock equal day_length until UpdateSky wraps it.
    return static_cast<int>(static_cast<std::int64_t>(day_clock) * 1440 / day_length);
}

int TerrainEngine::LocalDayClock() const
{
    if (day_length <= 0) return day_clock;
    std::int64_t local = (longitude_offset(*this) + day_clock) % day_length;
    if (local < 0) local += day_length;
    return static_cast<int>(local);
}

void TerrainEngine::UpdateSky()
{
    if (day_length <= 0) return;
    ++sky_update_counter;
    if (sky_update_counter < 60 && !refresh_pending && !refresh_forced) return;
    sky_update_counter = 0;

    // Uses the limits of the climate chosen last; a climate chosen further down bounds the weather
    // only on the next pass. A changed level can set refresh_forced, which also carries this call
    // past the second check.
    UpdateWeather();
    viewer_latitude = terrain_latitude(viewer_origin_z, planet_extent);
    if (day_clock >= day_length) day_clock -= day_length;
    if (day_clock < 0) day_clock += day_length;

    local_day_clock = LocalDayClock();
    darkness = terrain_darkness_at(static_cast<int>(static_cast<std::int64_t>(local_day_clock) * 1440 / day_length));
    if (local_day_clock != last_local_day_clock) refresh_forced = 1;
    last_local_day_clock = local_day_clock;
    // Has to stand before the local gas_giant below, which hides the global object of that name.
    if (current_planet_type && current_planet_type->gaseous) gas_giant.UpdateMap(*this, tmap_texture);

    const bool latitude_changed = viewer_latitude != last_latitude;
    if (darkness == last_darkness && !latitude_changed && !refresh_pending && !refresh_forced) return;
    if (has_climate && (latitude_changed || refresh_pending)) ChooseClimate();

    const bool gas_giant = current_planet_type && current_planet_type->gaseous;
    const bool gas_in_sky = current_planet && current_planet->gaseous;
    const int tint[3] = {(planet_tint_r + climate_tint_r) >> 1, (planet_tint_g + climate_tint_g) >> 1,
                         (planet_tint_b + climate_tint_b) >> 1};
    const int light[3] = {current_weather.light_r, current_weather.light_g, current_weather.light_b};
    int sky[3];
    for (int c = 0; c < 3; ++c) {
        // With tint 180, light 220 and darkness 40 the channel is 160; at darkness 255 it is -55
        // and clamps to 0. A gaseous type keeps its tint at any hour.
        const int colour = gas_giant ? tint[c] : tint[c] + light[c] - darkness - 200;
        surface_colour[c] = clamp_byte(colour);
        sky[c] = clamp_byte(gas_in_sky ? tint[c] : colour);
    }
    sky_colour = (0xFFu << 24) | (static_cast<std::uint32_t>(sky[0]) << 16) |
                 (static_cast<std::uint32_t>(sky[1]) << 8) | static_cast<std::uint32_t>(sky[2]);
    // Stored only after a full pass, so the next comparison is against the values the colours were
    // made from.
    last_darkness = darkness;
    last_latitude = viewer_latitude;
}
