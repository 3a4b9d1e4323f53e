// The sky light ramp of planet surfaces: the level for the time of day, the ramp it writes, when it is
// written again, and the regions that keep their palette.
#include "world/world_fixture.h"

#include "effects/palette.h"
#include "terrain/terrain_engine.h"

#include <cstdio>

#include <gtest/gtest.h>

namespace {

class SkyPalette : public WorldTest {
  protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        // The surface region lies at a planet content of the first region.
        links_[0] = &region(2);
        planet_.type = 1;
        planet_.links = links_;
        planet_.link_count = 1;
        region(0).contents = &planet_;
        region(0).content_count = 1;
        region(0).first_content_id = 1;
        region(2).planet_surface = 3; // a surface with a day cycle
        region(2).name = "surface";
        // The day length comes from the planet's definition on the terrain engine.
        engine_.planet_defs.resize(1);
        std::snprintf(engine_.planet_defs[0].name, sizeof engine_.planet_defs[0].name, "%s", "surface");
        terrain_engine = &engine_;
        player_ = &fleet(1);
        player_->region = &region(2);
        player_object = player_;
        palette_load(nullptr, 0);
        sky_light_level = -1;
    }
    void TearDown() override
    {
        player_object = nullptr;
        region(0).contents = nullptr;
        region(0).content_count = 0;
        sky_light_level = -1;
        palette_load(nullptr, 0);
        terrain_engine = nullptr;
        region(2).name = nullptr;
        WorldTest::TearDown();
    }
    void At(int minute, int day = 1440)
    {
        game_clock_minutes = minute;
        engine_.planet_defs[0].planet_day = day;
        update_sky_palette();
    }
    static void ExpectEntry(int index, int r, int g, int b, const char* what)
    {
        const PaletteEntry& e = current_palette[index];
        EXPECT_EQ(int(e.r), r) << what << " entry " << index;
        EXPECT_EQ(int(e.g), g) << what << " entry " << index;
        EXPECT_EQ(int(e.b), b) << what << " entry " << index;
    }

    TerrainEngine engine_;
    RegionContent planet_;
    Region* links_[1] = {};
    ShipRecord* player_ = nullptr;
};

TEST_F(SkyPalette, TheRampFollowsTheTimeOfDay)
{
    struct Case {
        const char* what;
        int minute, day, level;
        int first[3], last[3];
    } cases[] = {
        {"midnight", 0, 1440, 10, {7, 7, 10}, {12, 10, 10}},
        {"just before dawn (t = 240)", 346, 1440, 10, {7, 7, 10}, {12, 10, 10}},
        {"mid-morning (t = 265)", 382, 1440, 35, {26, 26, 35}, {55, 35, 35}},
        {"noon", 720, 1440, 60, {45, 45, 60}, {63, 60, 60}},
        {"evening (t = 750), a later day", 1440 * 7 + 1080, 1440, 20, {15, 15, 20}, {40, 20, 20}},
        {"a short day at its noon", 1050, 100, 60, {45, 45, 60}, {63, 60, 60}},
    };
    for (const Case& c : cases) {
        sky_light_level = -1;
        At(c.minute, c.day);
        EXPECT_EQ(sky_light_level, c.level) << c.what;
        ExpectEntry(240, c.first[0], c.first[1], c.first[2], c.what);
        ExpectEntry(254, c.last[0], c.last[1], c.last[2], c.what);
        // The ramp's blue is the level throughout; the entries around it are left alone.
        for (int i = 240; i <= 254; ++i) EXPECT_EQ(int(current_palette[i].b), c.level) << c.what << " " << i;
        ExpectEntry(239, 0, 0, 0, c.what);
        ExpectEntry(255, 63, 63, 63, c.what);
    }
}

TEST_F(SkyPalette, TheSameLevelRewritesNothingUntilTheLevelIsForgotten)
{
    At(720);
    current_palette[247] = {1, 2, 3};
    At(700); // t = 486: still the noon level
    ExpectEntry(247, 1, 2, 3, "same level");
    sky_light_level = -1;
    At(700);
    EXPECT_NE(int(current_palette[247].r), 1);
    // A loaded palette by name keeps the ramp; a reset blanks it.
    palette_load("tarsis", 0);
    EXPECT_NE(int(current_palette[247].r), 0);
    palette_load(nullptr, 0);
    ExpectEntry(247, 0, 0, 0, "reset");
}

TEST_F(SkyPalette, RegionsWithoutASkyKeepTheirEntries)
{
    struct Case {
        const char* what;
        int region_index, kind, day;
        bool player;
    } cases[] = {
        {"space", 0, 0, 1440, true},
        {"a surface without a day cycle", 2, 1, 1440, true},
        {"a planet without a day length", 2, 3, 0, true},
        {"no player", 2, 3, 1440, false},
    };
    for (const Case& c : cases) {
        current_palette[240] = {5, 6, 7};
        sky_light_level = -1;
        region(c.region_index).planet_surface = std::uint8_t(c.kind);
        player_->region = &region(c.region_index);
        player_object = c.player ? player_ : nullptr;
        At(720, c.day);
        ExpectEntry(240, 5, 6, 7, c.what);
        EXPECT_EQ(sky_light_level, -1) << c.what;
    }
}

} // namespace
