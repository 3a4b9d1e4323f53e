// The planet's day clock, the sky update, the climate by latitude and the weather level.
#include "terrain/day_clock.h"
#include "terrain/terrain_engine.h"

#include "data/connect.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

void set_climate(Climate& c, int low, int high, std::uint8_t r, std::uint8_t g, std::uint8_t b, int w_low,
                 int w_high)
{
    c.range_low = static_cast<std::uint8_t>(low);
    c.range_high = static_cast<std::uint8_t>(high);
    c.tint[0] = r;
    c.tint[1] = g;
    c.tint[2] = b;
    c.weather[0] = static_cast<std::uint8_t>(w_low);
    c.weather[1] = static_cast<std::uint8_t>(w_high);
}

WeatherKeyframe keyframe(int level, int sky_a, int rain, int light)
{
    WeatherKeyframe k;
    k.level = static_cast<std::uint8_t>(level);
    k.sky_a = static_cast<std::uint8_t>(sky_a);
    k.rain = static_cast<std::uint8_t>(rain);
    k.light_r = k.light_g = k.light_b = static_cast<std::uint8_t>(light);
    return k;
}

// A current planet of size 4 (819200 units across) with a day of `length` minutes, standing at the
// map's centre, with two climates and three weather keyframes.
class DayClock : public ::testing::Test {
  protected:
    void SetUp() override
    {
        type = std::make_unique<PlanetType>();
        type->climate_count = 2;
        set_climate(type->climates[0], 0, 99, 100, 0, 200, 0, 100);
        set_climate(type->climates[1], 150, 255, 200, 100, 0, 50, 250);
        def.size = 4;
        def.type = type.get();
        Current(1440);
        e.weather_keyframes = {keyframe(0, 0, 0, 250), keyframe(100, 50, 100, 150), keyframe(200, 150, 200, 50)};
    }
    void Current(int length)
    {
        e.current_planet = &def;
        e.current_planet_type = type.get();
        e.planet_extent = def.size * 204800;
        e.day_length = length;
        e.has_climate = 1;
        e.viewer_origin_x = e.viewer_origin_z = e.planet_extent / 2.0;
    }
    // One forced sky update.
    void Update()
    {
        e.refresh_forced = 1;
        e.UpdateSky();
    }

    TerrainEngine e;
    std::unique_ptr<PlanetType> type;
    PlanetDef def;
};

TEST_F(DayClock, SettingTheClockWrapsOnceAndForcesTheNextSkyUpdateOnlyOnAChange)
{
    struct Case {
        int clock, stored;
    } cases[] = {{1440 + 5, 5}, {-5, 1435}, {1440, 1440}, {700, 700}, {0, 0}};
    for (const Case& c : cases) {
        e.day_clock = 99;
        e.sky_update_counter = 3;
        e.SetDayClock(c.clock);
        EXPECT_EQ(e.GetDayClock(), c.stored) << c.clock;
        EXPECT_EQ(e.sky_update_counter, 60) << c.clock;
    }
    // The same value again does not force an update.
    e.sky_update_counter = 3;
    e.SetDayClock(0);
    EXPECT_EQ(e.sky_update_counter, 3);

    // A value equal to the day length is brought to 0 by the next sky update.
    e.SetDayClock(1440);
    e.UpdateSky();
    EXPECT_EQ(e.GetDayClock(), 0);

    // Without a planet (no day length) the clock keeps its value and the sky is not updated.
    TerrainEngine none;
    none.day_clock = 77;
    none.SetDayClock(100);
    none.SetDayClockMinutes(100);
    none.UpdateSky();
    EXPECT_EQ(none.GetDayClock(), 77);
    EXPECT_EQ(none.GetDayMinutes(), 0);
    EXPECT_EQ(none.sky_update_counter, 0);
}

TEST_F(DayClock, MinutesScaleWithTheDayLength)
{
    Current(2880);
    e.SetDayClockMinutes(720);
    EXPECT_EQ(e.GetDayClock(), 1440);
    EXPECT_EQ(e.GetDayMinutes(), 720);
    e.SetDayClockHM(18, 0);
    EXPECT_EQ(e.GetDayClock(), 2160);
    e.SetDayClockRaw(18, 0);
    EXPECT_EQ(e.GetDayClock(), 1080);
    EXPECT_EQ(e.GetDayMinutes(), 540);
    // Local time: at the map's largest x the clock runs half a day ahead, so the planet's clock is
    // half a day behind the local time asked for.
    e.viewer_origin_x = e.planet_extent;
    e.SetLocalTimeHM(30, 0);
    EXPECT_EQ(e.GetDayClock(), 1800 - 1440);
}

TEST_F(DayClock, LocalTimeAndDarknessFollowTheViewersLongitude)
{
    struct Case {
        int clock;
        double x_part; // of the extent
        int local, darkness;
    } cases[] = {
        {90, 0.5, 90, 227},      // minute 90: half way from 255 to 200
        {720, 0.5, 720, 40},     // noon
        {0, 0.5, 0, 255},        // midnight
        {0, 1.0, 720, 40},       // the largest x: half a day ahead
        {0, 0.0, 720, 40},       // the smallest x: half a day behind
        {1080, 0.75, 1440 - 0, 255}, // a quarter of a day ahead of 18:00: midnight
    };
    for (const Case& c : cases) {
        e.SetDayClock(c.clock);
        e.viewer_origin_x = e.planet_extent * c.x_part;
        Update();
        EXPECT_EQ(e.local_day_clock, c.local % 1440) << c.clock << " " << c.x_part;
        EXPECT_EQ(e.darkness, c.darkness) << c.clock << " " << c.x_part;
    }
    EXPECT_EQ(terrain_darkness_at(90), 227);
    EXPECT_EQ(terrain_darkness_at(1439), 254);
}

TEST_F(DayClock, TheSkyUpdateRunsEverySixtyFramesUnlessForced)
{
    e.SetDayClock(720);
    e.UpdateSky(); // forced by the change of the clock
    const std::uint32_t noon = e.sky_colour;
    EXPECT_NE(noon, 0u);
    e.refresh_forced = 0;
    e.refresh_pending = 0; // the terrain window has been refreshed
    e.day_clock = 0; // behind the setter's back: no update is asked for
    for (int i = 0; i < 59; ++i) e.UpdateSky();
    EXPECT_EQ(e.sky_colour, noon);
    e.UpdateSky();
    EXPECT_EQ(e.darkness, 255);
    EXPECT_NE(e.sky_colour, noon);
    // A change of the local time asks the terrain for a refresh.
    EXPECT_EQ(e.refresh_forced, 1);
}

TEST_F(DayClock, SkyColourAddsTheWeatherLightAndTakesTheDarknessAway)
{
    def.tint[0] = 200;
    def.tint[1] = 100;
    def.tint[2] = 0;
    e.planet_tint_r = 200, e.planet_tint_g = 100, e.planet_tint_b = 0;
    e.weather_high = 255;
    e.weather_level = 0;
    e.SetWeather(100); // light 150
    e.SetDayClock(720); // darkness 40
    Update();
    // The centre of the map is latitude 255: the second climate, tint 200, 100, 0.
    ASSERT_EQ(e.viewer_latitude, 255);
    EXPECT_EQ(e.climate_tint_r, 200);
    // ((P + C) >> 1) + light - darkness - 200, clamped.
    EXPECT_EQ(e.surface_colour[0], 200 + 150 - 40 - 200);
    EXPECT_EQ(e.surface_colour[1], 100 + 150 - 40 - 200);
    EXPECT_EQ(e.surface_colour[2], 0);
    EXPECT_EQ(e.sky_colour, 0xFF6E0A00u);

    // A planet with a gas giant in its sky: the sky takes the tints alone.
    def.gaseous = 1;
    Update();
    EXPECT_EQ(e.sky_colour, 0xFFC86400u);
    EXPECT_EQ(e.surface_colour[0], 110);
    // A gas giant: the tints alone everywhere.
    type->gaseous = 1;
    Update();
    EXPECT_EQ(e.surface_colour[0], 200);
}

TEST_F(DayClock, WeatherBlendsTheKeyframesAroundTheLevel)
{
    struct Case {
        int level, stored, sky_a, rain, light;
    } cases[] = {
        {100, 100, 50, 100, 150}, // a keyframe's own level
        {0, 0, 0, 0, 250},
        {150, 150, 100, 150, 100}, // half way
        {175, 175, 125, 175, 75},
        {255, 255, 150, 200, 50},  // past the last keyframe: the last one's values
        {300, 255, 150, 200, 50},  // clamped
        {-4, 0, 0, 0, 250},
    };
    for (const Case& c : cases) {
        e.weather_level = -1;
        e.refresh_forced = 0;
        e.SetWeather(c.level);
        EXPECT_EQ(e.weather_level, c.stored) << c.level;
        EXPECT_EQ(e.current_weather.sky_a, c.sky_a) << c.level;
        EXPECT_EQ(e.current_weather.rain, c.rain) << c.level;
        EXPECT_EQ(e.current_weather.light_g, c.light) << c.level;
        EXPECT_EQ(e.refresh_forced, 1) << c.level;
    }

    // Two keyframes of one level: the second one's values, no division by zero.
    e.weather_keyframes = {keyframe(50, 10, 10, 10), keyframe(50, 90, 90, 90), keyframe(200, 0, 0, 0)};
    e.weather_level = -1;
    e.SetWeather(10);
    EXPECT_EQ(e.current_weather.sky_a, 90);
    // No keyframes at all: every value 0.
    e.weather_keyframes.clear();
    e.weather_level = -1;
    e.SetWeather(50);
    EXPECT_EQ(e.current_weather.light_r, 0);
    EXPECT_EQ(e.weather_level, 50);

    // The level already held: nothing changes.
    e.refresh_forced = 0;
    e.SetWeather(50);
    EXPECT_EQ(e.refresh_forced, 0);
}

TEST_F(DayClock, OnAGasGiantTheWeatherClearsRainAndSnowAndKeepsItsLevel)
{
    type->gaseous = 1;
    e.weather_level = 40;
    e.current_weather.rain = e.current_weather.snow = 9;
    e.current_weather.sky_a = 7;
    e.refresh_forced = 0;
    e.SetWeather(120);
    EXPECT_EQ(e.weather_level, 40);
    EXPECT_EQ(e.current_weather.rain, 0);
    EXPECT_EQ(e.current_weather.snow, 0);
    EXPECT_EQ(e.current_weather.sky_a, 7);
    EXPECT_EQ(e.refresh_forced, 0);
}

TEST_F(DayClock, TheClimateBlendsBetweenBandsAndTheWeatherStaysInItsBounds)
{
    struct Case {
        int latitude, tint_r, low, high;
    } cases[] = {
        {50, 100, 0, 100},   // inside the first band
        {99, 100, 0, 100},   // its upper edge
        {150, 200, 50, 250}, // the second band's lower edge
        {125, 150, 25, 176}, // between: w = (150 - 125) / 51 of the first, the rest of the second
        {100, 101, 0, 102},  // just above the first band: nearly all the first
    };
    for (const Case& c : cases) {
        e.viewer_latitude = c.latitude;
        e.ChooseClimate();
        EXPECT_EQ(e.climate_tint_r, c.tint_r) << c.latitude;
        EXPECT_EQ(e.weather_low, c.low) << c.latitude;
        EXPECT_EQ(e.weather_high, c.high) << c.latitude;
    }
    // Past the last band (here the second ends at 200): its own values, no entry beyond the table.
    type->climates[1].range_high = 200;
    e.viewer_latitude = 230;
    e.ChooseClimate();
    EXPECT_EQ(e.climate_tint_r, 200);
    EXPECT_EQ(e.weather_high, 250);

    // The sky update keeps the level inside the climate's bounds.
    e.viewer_origin_z = 0.0; // latitude 0: the first band, weather 0..100
    e.weather_level = 180;
    e.refresh_pending = 1;
    e.UpdateSky();
    e.refresh_pending = 0;
    Update();
    EXPECT_EQ(e.weather_level, 100);
    EXPECT_EQ(e.current_weather.light_r, 150);
}

TEST_F(DayClock, LatitudeIsZeroAtTheEdgesAndFullInTheMiddle)
{
    const int extent = 819200;
    EXPECT_EQ(terrain_latitude(0.0, extent), 0);
    EXPECT_EQ(terrain_latitude(extent / 2.0, extent), 255);
    EXPECT_EQ(terrain_latitude(extent / 4.0, extent), 127);
    EXPECT_EQ(terrain_latitude(extent * 0.75, extent), 128);
    EXPECT_EQ(terrain_latitude(extent - 1.0, extent), 1);
    EXPECT_EQ(terrain_latitude(100.0, 0), 0);
}

TEST_F(DayClock, ClimateTablesBlendTheGapsAndLaterBandsOverwriteEarlierOnes)
{
    Climate& a = type->climates[0];
    Climate& b = type->climates[1];
    a.water = 10, a.scale = 1.0f, a.texture_height_count = 2, a.texture_heights[0] = 20, a.texture_heights[1] = 200;
    b.water = 30, b.scale = 3.0f, b.texture_height_count = 1, b.texture_heights[0] = 120;
    b.range_low = 90; // overlaps the first band from 90 to 99
    e.BuildClimateTables();
    EXPECT_FLOAT_EQ(e.climate_water[50], 10.0f);
    EXPECT_EQ(e.climate_texture_heights[50][1], 200);
    EXPECT_FLOAT_EQ(e.climate_water[95], 30.0f);          // the later climate wins
    EXPECT_EQ(e.climate_texture_heights[95][0], 120);
    EXPECT_EQ(e.climate_texture_heights[95][1], 200);     // beyond its count: the earlier value stays
    EXPECT_EQ(e.climate_texture_height_count, 1);

    b.range_low = 150;
    TerrainEngine fresh;
    fresh.current_planet_type = type.get();
    fresh.BuildClimateTables();
    // Half way through the gap from 99 to 150 (x = 25 / 51).
    EXPECT_NEAR(fresh.climate_water[125], 10.0f * 25 / 51 + 30.0f * 26 / 51, 1e-4);
    EXPECT_EQ(fresh.climate_texture_heights[125][0], int(25.0f / 51 * 20 + 26.0f / 51 * 120));
    EXPECT_FLOAT_EQ(fresh.climate_scale[150], 3.0f);
    EXPECT_NEAR(fresh.climate_water[100], 10.0f * 50 / 51 + 30.0f * 1 / 51, 1e-4);
}

TEST(PlanetDayLength, TheRegionsPlanetDefinitionByItsWholeNameCaseIgnored)
{
    TerrainEngine engine;
    engine.planet_defs.resize(2);
    std::snprintf(engine.planet_defs[0].name, sizeof engine.planet_defs[0].name, "%s", "Tarsis");
    engine.planet_defs[0].planet_day = 1000;
    std::snprintf(engine.planet_defs[1].name, sizeof engine.planet_defs[1].name, "%s", "TarsisPrime");
    engine.planet_defs[1].planet_day = 2880;
    Region region;
    region.name = "tarsisprime";
    EXPECT_EQ(planet_day_length(&region), 0); // no engine yet
    terrain_engine = &engine;
    EXPECT_EQ(planet_day_length(&region), 2880);
    region.name = "TARSIS";
    EXPECT_EQ(planet_day_length(&region), 1000);
    region.name = "tarsisp";
    EXPECT_EQ(planet_day_length(&region), 0);
    region.name = nullptr;
    EXPECT_EQ(planet_day_length(&region), 0);
    EXPECT_EQ(planet_day_length(nullptr), 0);
    terrain_engine = nullptr;
}

} // namespace
