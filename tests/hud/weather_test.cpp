// The weather of planet surfaces: the condition rows and the climate they set, the rain or snow effect
// around the camera, the ambience by exposure, the thunder clocks and the lightning.
#include "support/test_planet.h"

#include "core/game_random.h"
#include "data/object_definitions.h"
#include "effects/effect_list.h"
#include "effects/weather_effects.h"
#include "hud/camera.h"
#include "hud/g2d.h"
#include "hud/weather.h"
#include "models/model_node.h"
#include "support/call_log.h"
#include "platform/clock.h"
#include "terrain/planet_defs.h"
#include "world/fleet_records.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// The weather lives in globals, so the fixture puts them in a known state before a test and
// restores them after it. A test picks a condition row, steps frames with Frame and reads the
// result from the globals, the effect list and the call log.
class Weather : public ::testing::Test {
  protected:
    void SetUp() override
    {
        weather_reset();
        // The fixed seed makes the random thunder gaps and bolts repeat from run to run, and the
        // manual clock below moves only when a test advances it.
        game_srand(7);
        platform_clock_set_manual(1000);
        call_logging = true;
        player->definition = &definition;
        player->model = &model;
        player_object = player.get();
        Height(10.0);
    }
    void TearDown() override
    {
        // Clearing the list deletes the effects and also nulls weather_effect, so the list goes
        // first and the reset after it meets no dead pointer.
        effect_list.Clear();
        weather_reset();
        weather_condition_index = 0;
        platform_clock_set_real();
        call_logging = false;
        logged_calls().clear();
        // The model is a fixture member declared after the player, so it is destroyed first; the
        // record must let go of it here.
        player->model = nullptr;
        player_object = nullptr;
        render_origin = Vector3d();
        camera_transform = Transform();
    }

    // The camera at world height z, over (x, y).
    void Height(double z, double x = 0.0, double y = 0.0) { render_origin = Vector3d(x, y, z); }
    // Kind and on_foot together decide the exposure: in the cases below kinds 14 and 33 are open
    // craft, kind 3 is enclosed, and being on foot exposes even kind 3.
    void Player(int kind, bool on_foot = false)
    {
        definition.kind = static_cast<std::int16_t>(kind);
        player->on_foot = on_foot ? 1 : 0;
    }
    // One frame: the weather step, then the clock moves on.
    void Frame(std::uint32_t ms = 20)
    {
        // The step runs before the clock moves, so after Frame(ms) the step's own time is
        // platform_clock_ms() - ms. The gap arithmetic in the storm test relies on this order.
        draw_weather();
        platform_clock_advance(ms);
    }
    int Thunders()
    {
        int n = 0;
        for (const LoggedCall& c : logged_calls())
            if (c.name == "sound_play" && c.text == "THUNDER_HEAVY.WAV") ++n;
        // Reading empties the whole log, so each call counts only the claps since the last one,
        // and a second call straight after gives 0.
        logged_calls().clear();
        return n;
    }
    std::vector<LightningEffect*> Bolts()
    {
        std::vector<LightningEffect*> out;
        for (ParticleEffect* e : effect_list.Effects())
            if (auto* b = dynamic_cast<LightningEffect*>(e)) out.push_back(b);
        return out;
    }

    ObjectDefinition definition;
    std::unique_ptr<ShipRecord> player = std::make_unique<ShipRecord>();
    ModelNode model;
};

TEST_F(Weather, AStormThundersEveryFifteenToThirtySecondsWithLightningMostTimes)
{
    Player(0, true);
    weather_condition_index = 6;
    Frame();
    EXPECT_EQ(weather_row, 6);
    EXPECT_EQ(Thunders(), 0);
    Frame();
    EXPECT_EQ(Thunders(), 1) << "the second frame thunders";
    int claps = 1;
    // Takes back the 20 ms that Frame added after the clap: the frames step at 1000 and 1020, the
    // clock then reads 1040, and last becomes 1020.
    std::uint32_t last = platform_clock_ms() - 20;
    const std::size_t first_bolts = Bolts().size();
    std::size_t bolts = first_bolts;
    while (claps < 24) {
        Frame(100);
        if (Thunders() == 0) continue;
        const std::uint32_t gap = platform_clock_ms() - 100 - last;
        EXPECT_GE(gap, 15000u);
        // A clap is noticed only on a frame, so a gap may overshoot 30 s by up to one 100 ms step.
        EXPECT_LE(gap, 30100u);
        last = platform_clock_ms() - 100;
        ++claps;
        // This is a running total, not this clap's bolts: Frame steps only the weather, so earlier
        // bolts stay in the list despite their 0.1 s lifetime.
        bolts = Bolts().size();
    }
    // Some claps flash and some do not (three in four on average).
    EXPECT_GT(bolts, 12u);
    // Three in four of 24 claps would be 18; the bounds accept 13 to 23, which rules out a flash
    // with every clap.
    EXPECT_LT(bolts, 24u);

    for (LightningEffect* b : Bolts()) {
        EXPECT_EQ(b->kind, 19);
        EXPECT_EQ(b->texture_name, "lightning.tga");
        EXPECT_EQ(b->transform.parent_node, &model);
        EXPECT_FLOAT_EQ(b->settings.floor, 0.0f);
        EXPECT_FLOAT_EQ(b->settings.width, 15.0f);
        EXPECT_FLOAT_EQ(b->settings.lifetime, 0.1f);
        EXPECT_FLOAT_EQ(b->settings.length_min, 100.0f);
        EXPECT_FLOAT_EQ(b->settings.length_max, 300.0f);
        // The offset is relative to the player's model. Height is fixed, while x and z are random
        // and can only be checked by range.
        const Vector& at = b->transform.offset;
        EXPECT_GE(at.x, -200.0f);
        EXPECT_LE(at.x, 200.0f);
        EXPECT_FLOAT_EQ(at.y, 1000.0f);
        EXPECT_GE(at.z, 500.0f);
        EXPECT_LE(at.z, 2000.0f);
    }
}

TEST_F(Weather, RainAndSnowEffectsTakeTheirSettingsAndTheClimatesAmount)
{
    // A climate whose every level rains 50 % and snows 100 %.
    TestPlanet planet("wet", 4);
    planet.engine.weather_keyframes.resize(2);
    planet.engine.weather_keyframes[1].level = 255;
    // Both keyframes carry the same amounts, so the result does not depend on where the row's
    // level falls between them.
    for (WeatherKeyframe& k : planet.engine.weather_keyframes) {
        k.rain = 50;
        k.snow = 100;
    }
    // Starts from a level no row sets here, so the 160 below shows that the frame wrote it.
    planet.engine.weather_level = -1;
    weather_condition_index = 4;
    Frame();
    ASSERT_NE(weather_effect, nullptr);
    EXPECT_EQ(planet.engine.weather_level, 160);
    // Row 4 gives rain (kind 1) although the climate's snow amount is the larger one.
    EXPECT_EQ(weather_kind, 1);
    // This reference is good only until the kind changes, because the switch to snow deletes the
    // rain effect.
    WeatherEffect& rain = *weather_effect;
    // The total is the climate's percentage of 4000: 50 % gives 2000 here, and the snow's 100 %
    // gives 4000 below.
    EXPECT_EQ(rain.particle_total, 2000);
    EXPECT_EQ(rain.texture_name, "particle_rain.tga");
    EXPECT_EQ(rain.kind, 18);
    EXPECT_EQ(rain.blend_mode, 1);
    EXPECT_EQ(rain.transform.parent_matrix, &weather_matrix);
    EXPECT_FLOAT_EQ(rain.settings.radius, 20.0f);
    EXPECT_FLOAT_EQ(rain.settings.jitter, 0.4f);
    EXPECT_FLOAT_EQ(rain.settings.size_min, 0.15f);
    EXPECT_FLOAT_EQ(rain.settings.size_max, 0.15f);
    EXPECT_FLOAT_EQ(rain.settings.stretch, 4.0f);
    EXPECT_FLOAT_EQ(rain.settings.direction.x, 1.0f);
    EXPECT_FLOAT_EQ(rain.settings.direction.y, -10.0f);
    EXPECT_FLOAT_EQ(rain.settings.direction.z, 0.5f);
    EXPECT_TRUE(effect_list.Contains(&rain));

    // The snow row forces snow: the rain effect goes once and a snow effect of 100 % takes its place.
    weather_condition_index = 5;
    Frame();
    ASSERT_NE(weather_effect, nullptr);
    // The rain effect is gone (its address may already hold the snow, so look at what lives).
    int live = 0, rain_left = 0;
    for (ParticleEffect* e : effect_list.Effects())
        if (auto* w = dynamic_cast<WeatherEffect*>(e)) {
            ++live;
            rain_left += w->texture_name == "particle_rain.tga";
        }
    EXPECT_EQ(rain_left, 0);
    EXPECT_EQ(live, 1);
    EXPECT_EQ(weather_kind, 2);
    EXPECT_EQ(weather_effect->particle_total, 4000);
    EXPECT_EQ(weather_effect->texture_name, "particle_snow.tga");
    EXPECT_FLOAT_EQ(weather_effect->settings.jitter, 0.2f);
    EXPECT_FLOAT_EQ(weather_effect->settings.size_min, 0.05f);
    EXPECT_FLOAT_EQ(weather_effect->settings.size_max, 0.15f);
    EXPECT_FLOAT_EQ(weather_effect->settings.direction.y, -2.0f);
    const WeatherEffect* snow = weather_effect;
    Frame();
    EXPECT_EQ(weather_effect, snow) << "the same kind keeps its effect";
}

TEST_F(Weather, WithoutClimateEqualAmountsMakeAnEmptySnowEffect)
{
    Player(14);
    weather_condition_index = 3;
    Frame();
    ASSERT_NE(weather_effect, nullptr);
    // With no planet the two amounts are equal and the tie goes to snow. The effect is still made,
    // but with a total of 0.
    EXPECT_EQ(weather_kind, 2);
    EXPECT_EQ(weather_effect->particle_total, 0);
    EXPECT_EQ(weather_row, 3);
    // An open craft hears 0.9 of the row's wind, here 1.0; on foot the wind comes at full volume.
    EXPECT_FLOAT_EQ(weather_wind_volume, 0.9f * 1.0f);
    EXPECT_FLOAT_EQ(weather_rain_volume, 0.0f);
}

TEST_F(Weather, ExposureDecidesTheAmbienceAndTheThunder)
{
    struct Case {
        const char* what;
        int kind;
        bool on_foot;
        int planet; // 0 none, 1 a gas giant's type, 2 a gaseous sky
        int condition;
        float rain, wind;
        int thunders; // in the second frame
    };
    // Thunder does not simply follow the ambience: the enclosed craft on a gas giant hears no rain
    // or wind but still gets its clap, while under a gaseous sky only the open craft does.
    const Case cases[] = {
        {"open craft in a storm", 14, false, 0, 6, 0.9f, 0.9f, 1},
        {"on foot in the rain", 3, true, 0, 4, 0.9f, 0.95f, 0},
        {"enclosed craft in a storm", 3, false, 0, 6, 0.0f, 0.0f, 0},
        {"enclosed craft on a gas giant", 3, false, 1, 6, 0.0f, 0.0f, 1},
        {"enclosed craft under a gaseous sky", 3, false, 2, 2, 0.0f, 0.0f, 0},
        {"open craft under a gaseous sky", 33, false, 2, 2, 0.0f, 0.9f * 0.9f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built afresh for each case and left empty for planet 0, so those cases run without a
        // climate.
        std::optional<TestPlanet> planet;
        PlanetType type;
        if (c.planet) {
            planet.emplace("p", 4);
            type.gaseous = c.planet == 1 ? 1 : 0;
            planet->def->gaseous = c.planet == 2 ? 1 : 0;
            planet->engine.current_planet_type = &type;
            // In the gas giant case nothing replaces this -1, and the row check below expects row
            // 0 for it.
            planet->engine.weather_level = -1;
        }
        Player(c.kind, c.on_foot);
        weather_condition_index = c.condition;
        Frame();
        // The first frame is silent and a due clap comes in the second, so one frame would show no
        // thunder at all.
        Frame();
        EXPECT_FLOAT_EQ(weather_rain_volume, c.rain);
        EXPECT_FLOAT_EQ(weather_wind_volume, c.wind);
        EXPECT_EQ(Thunders(), c.thunders);
        // A gas giant's type never sets a weather level: the first row stands, not one before the table.
        if (c.planet == 1) {
            EXPECT_EQ(weather_row, 0);
        }
        effect_list.Clear();
        // Restarts the thunder clocks too, so that the next case again claps in its second frame.
        weather_reset();
    }
}

TEST_F(Weather, UnderWaterTheEffectHoldsAndTheStormIsSilent)
{
    Player(0, true);
    weather_condition_index = 6;
    Height(-0.6);
    // The steps fall at 0, 20 and 40 s, beyond the longest gap of 30 s, so a storm above water
    // would have thundered by now.
    for (int i = 0; i < 3; ++i) Frame(20000);
    ASSERT_NE(weather_effect, nullptr);
    EXPECT_TRUE(weather_effect->suspended);
    EXPECT_FLOAT_EQ(weather_rain_volume, 0.0f);
    EXPECT_FLOAT_EQ(weather_wind_volume, 0.0f);
    EXPECT_EQ(Thunders(), 0);
    // The limit lies between the two heights: -0.6 counts as under water, -0.5 no longer does, and
    // the same effect resumes on the next frame.
    Height(-0.5);
    Frame();
    EXPECT_FALSE(weather_effect->suspended);
    EXPECT_FLOAT_EQ(weather_wind_volume, 1.0f);
}

TEST_F(Weather, ASpaceStayHoldsTheEffectAndTheAnchorIsTakenAgain)
{
    weather_condition_index = 2;
    // Height takes z first, so this is world (100, 200, 10), which becomes (200, 10, 100) in
    // render axes.
    Height(10.0, 100.0, 200.0);
    Frame();
    ASSERT_TRUE(weather_origin_set);
    // Render axes: (world y, world z, world x).
    EXPECT_FLOAT_EQ(weather_origin.x, 200.0f);
    EXPECT_FLOAT_EQ(weather_origin.y, 10.0f);
    EXPECT_FLOAT_EQ(weather_origin.z, 100.0f);

    weather_suspend(true);
    EXPECT_TRUE(weather_effect->suspended);
    // Suspending drops the anchor, so the first frame after the stay must take a new one.
    EXPECT_FALSE(weather_origin_set);
    EXPECT_TRUE(effect_list.Contains(weather_effect)) << "kept in the list while in space";
    weather_suspend(false);
    EXPECT_FALSE(weather_effect->suspended);

    Height(20.0, 300.0, 400.0);
    Frame();
    // The camera moved to world (300, 400, 20) meanwhile; an anchor kept from before would still
    // read 200 and 100.
    EXPECT_FLOAT_EQ(weather_origin.x, 400.0f);
    EXPECT_FLOAT_EQ(weather_origin.z, 300.0f);

    // A list cleared under the weather (the game's end) leaves no pointer to the deleted effect.
    effect_list.Clear();
    EXPECT_EQ(weather_effect, nullptr);
}

} // namespace
