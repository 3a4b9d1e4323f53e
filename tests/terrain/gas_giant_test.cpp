// The gas giant's bands: the viewer's height, the cross-fade between bands, the flicker, the sky plane
// near the ground, the bands a planet load makes, and the map mixed from "gasmap.ref".
#include "terrain/gas_giant.h"

#include "core/fatal_error.h"
#include "core/game_random.h"
#include "terrain/terrain_engine.h"
#include "terrain_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

class GasBands : public ::testing::Test {
  protected:
    void SetUp() override
    {
        saved = gas_giant;
        giant_type.gaseous = 1;
        engine.current_planet_type = &giant_type;
        engine.current_planet = &def;
        engine.terrain_visible = 1;
        game_srand(7);
        gas_giant.band_count = 254;
        // No calm band starts to flicker: rand() mod the divisor is 1 only for a draw of 1.
        gas_giant.flash_divisor = 0x10000;
        for (SkyBand& b : gas_giant.bands) {
            b = SkyBand();
            b.alpha = 200;
            b.colour = 0xBEBEBE;
            b.scale = 1;
        }
    }
    void TearDown() override { gas_giant = saved; }
    // Draws at height h (after the clamp) and answers the four alphas.
    std::vector<int> Draw(float h)
    {
        engine.viewer_y = h;
        engine.DrawGasGiant();
        return std::vector<int>(std::begin(gas_giant.drawn_alpha), std::end(gas_giant.drawn_alpha));
    }

    GasGiant saved;
    TerrainEngine engine;
    PlanetType giant_type, surface_type;
    PlanetDef def;
};

TEST_F(GasBands, HeightPicksAndCrossFadesTheFourBandsAround)
{
    struct Case {
        float height, held_at;
        int first_band;
        std::vector<int> alpha;
    } const cases[] = {
        {100.0f, 400.0f, 3, {200, 0, 200, 0}}, // lifted to the lowest height
        {30000.0f, 20000.0f, 100, {200, 0, 200, 0}},
        {1200.0f, 1200.0f, 6, {200, 0, 200, 0}}, // an exact multiple: below and above full, others clear
        {1300.0f, 1300.0f, 6, {100, 100, 100, 100}}, // halfway all half
        {1350.0f, 1350.0f, 6, {50, 150, 50, 150}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Draw(c.height), c.alpha) << c.height;
        EXPECT_EQ(engine.viewer_y, c.held_at) << c.height;
        EXPECT_EQ(gas_giant.drawn_bands[0], c.first_band) << c.height;
        EXPECT_EQ(gas_giant.drawn_bands[3], c.first_band + 3) << c.height;
    }
    // The highest bands are not passed: at most band_count - 3 comes first.
    gas_giant.band_count = 50;
    Draw(20000.0f);
    EXPECT_EQ(gas_giant.drawn_bands[0], 47);

    // Nothing is drawn while the terrain is hidden.
    engine.terrain_visible = 0;
    gas_giant.drawn_bands[0] = -1;
    Draw(1200.0f);
    EXPECT_EQ(gas_giant.drawn_bands[0], -1);
}

TEST_F(GasBands, AFlickerRisesPastAHundredAndFallsBackToCalm)
{
    gas_giant.flash_divisor = 3;
    engine.viewer_y = 1200.0f;
    SkyBand& band = gas_giant.bands[6];
    int previous = 0, starts = 0, peaks = 0;
    bool falling = false;
    for (int frame = 0; frame < 3000; ++frame) {
        engine.DrawGasGiant();
        const int now = band.flash;
        ASSERT_GE(now, 0);
        ASSERT_LE(std::abs(now - previous), 4) << frame;
        if (previous == 0 && now > 0) ++starts;
        // Past 100 the step turns to 0..-4 until the band is calm again.
        if (falling) {
            ASSERT_LE(now, previous) << frame;
        }
        if (now > 100 && !falling) {
            ++peaks;
            falling = true;
        }
        if (now == 0) falling = false;
        previous = now;
    }
    EXPECT_GT(starts, 0);
    EXPECT_GT(peaks, 0) << "a flicker with a step above 0 reaches past 100";
}

TEST_F(GasBands, TheSkyPlaneFadesTowardTheGround)
{
    engine.current_planet_type = &surface_type;
    def.gaseous = 1;
    struct Case {
        float ground;
        int lowest_alpha;
    } const cases[] = {
        {0.0f, 200},    // the band 1000 above the ground
        {900.0f, 78},   // 100 above: 100 x 200 / 255
        {1000.0f, 0},   // at the ground
    };
    for (const Case& c : cases) {
        engine.ground_height = c.ground;
        EXPECT_EQ(Draw(1200.0f)[0], c.lowest_alpha) << c.ground;
    }
    // A gas giant has no ground to fade toward.
    engine.current_planet_type = &giant_type;
    engine.ground_height = 1000.0f;
    EXPECT_EQ(Draw(1200.0f)[0], 200);
}

TEST_F(GasBands, APlanetLoadMakesAllBands)
{
    std::strcpy(def.sky_name, "Jovian");
    gas_giant.band_count = 7;
    engine.MakeSkyBands();
    EXPECT_EQ(gas_giant.band_count, 254);
    EXPECT_EQ(engine.sky_band_count, 255);
    EXPECT_EQ(gas_giant.flash_divisor, 300);
    const SkyBand& b = gas_giant.bands[3];
    EXPECT_EQ(b.alpha, 190 * 254 / 256);
    EXPECT_EQ(b.colour, 0xBEBEBEu);
    EXPECT_FLOAT_EQ(b.speed_v, 0.00001f * 253);
    EXPECT_FLOAT_EQ(b.speed_u, 0.00002f * 253);
    EXPECT_TRUE(b.scale == 1 || b.scale == 2);
    EXPECT_EQ(b.flash_step, 1);

    engine.current_planet_type = &surface_type;
    def.gaseous = 1;
    engine.MakeSkyBands();
    EXPECT_EQ(gas_giant.flash_divisor, 100);
    EXPECT_FLOAT_EQ(gas_giant.bands[3].speed_v, 0.00001f * float(190 * 254 / 256));
}

TEST(GasMap, MixesTheTwoLayersTintedByThePlanetAndWrapsInside)
{
    GasGiant gas;
    gas.map.assign(GasGiant::map_size, 0);
    for (int row = 0; row < 256; ++row)
        for (int x = 0; x < 256; ++x) {
            gas.map[std::size_t(row * 512 + x)] = std::uint8_t(x);          // layer A
            gas.map[std::size_t(row * 512 + 256 + x)] = std::uint8_t(row); // layer B
        }
    TerrainEngine engine;
    engine.planet_tint_r = 100;
    engine.planet_tint_g = 0;
    engine.planet_tint_b = 255;
    const auto pixel = [&](int g) {
        return 0xFF000000u | std::uint32_t((g + 100) >> 1) << 16 | std::uint32_t(g >> 1) << 8 |
               std::uint32_t((g + 255) >> 1);
    };
    gas.UpdateMap(engine, -1);
    EXPECT_EQ(gas.map_pixels[10 * 256 + 30], pixel((30 + 10) >> 1));

    // At the end of the scroll, every coordinate wraps by 255 until it lies within its layer.
    gas.scroll_a = gas.scroll_b = 512.0f;
    gas.UpdateMap(engine, -1);
    const int x1 = 256 + 255 - 255 - 255, x2 = 256 + 255 - 255 - 255;
    EXPECT_EQ(gas.map_pixels[255 * 256 + 255], pixel((x1 + x2) >> 1));
}

TEST(GasMap, AShortFileIsPaddedAndAMissingOneIsFatal)
{
    TerrainFiles files;
    files.files["gasmap.ref"] = std::string(1000, '\x07');
    files.Serve();
    TerrainEngine engine;
    GasGiant gas;
    gas.LoadMap(engine);
    ASSERT_EQ(gas.map.size(), GasGiant::map_size);
    EXPECT_EQ(gas.map[999], 7);
    EXPECT_EQ(gas.map[1000], 0);

    files.files["gasmap.ref"] = std::string(GasGiant::map_size + 5000, '\x09');
    gas.LoadMap(engine);
    EXPECT_EQ(gas.map.size(), GasGiant::map_size);

    files.files.erase("gasmap.ref");
    set_fatal_error_trap(true);
    try {
        gas.LoadMap(engine);
        ADD_FAILURE() << "a missing map goes on";
    } catch (const FatalErrorTrapped& e) {
        EXPECT_NE(e.text.find("gasmap.ref"), std::string::npos);
    }
    set_fatal_error_trap(false);
}

} // namespace
