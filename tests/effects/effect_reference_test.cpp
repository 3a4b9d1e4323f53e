// Effects drawn by OpenGL, headless, through the effect runner of orvax-tool effect, against reference
// pictures.
#include "core/game_random.h"
#include "platform/image/tga_codec.h"
#include "support/reference_image.h"
#include "support/temp_dir.h"
#include "tools/effects/effect_runner.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A folder with round pictures that fade to black at their edge (drawn adding their colour, black is
// clear), by name and centre colour, as the game's texture sets.
void write_glows(TempDir& dir, std::initializer_list<std::pair<const char*, std::uint32_t>> glows)
{
    dir.write("qxsetup.ini", "[RESOURCE]\narchive=RESLIB4.RES\ndirectory=four\\\ninclude=*.*\n"
                             "archive=RESLIB2.RES\ndirectory=two\\\ninclude=*.*\n");
    for (const auto& [name, rgb] : glows) {
        std::vector<std::uint8_t> bgra;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const float r = std::hypot(float(x) - 7.5f, float(y) - 7.5f) / 8.0f;
                const float f = r >= 1.0f ? 0.0f : 1.0f - r;
                bgra.insert(bgra.end(), {std::uint8_t(float(rgb & 0xff) * f), std::uint8_t(float((rgb >> 8) & 0xff) * f),
                                         std::uint8_t(float((rgb >> 16) & 0xff) * f), std::uint8_t(255.0f * f)});
            }
        const std::vector<std::uint8_t> tga = tga_encode(bgra.data(), 16, 16);
        dir.write(std::string("four/") + name, std::string(tga.begin(), tga.end()));
    }
}

// Runs the options on the GL device with the generator seeded, and compares the last frame.
void expect_reference(EffectRunOptions o, const char* name)
{
    o.gl = true;
    o.width = 320;
    o.height = 240;
    EffectRunResult result;
    std::string error;
    const std::uint32_t rand_state = game_rand_state();
    game_srand(1);
    const bool ran = effect_run(o, result, error);
    game_rand_set_state(rand_state);
    ASSERT_TRUE(ran) << error;
    ASSERT_EQ(result.width, 320);
    const ReferenceResult r =
        compare_test_reference("effects", name, result.bgra.data(), result.width, result.height, 8, 40);
    EXPECT_TRUE(r.ok) << r.message;
}

TEST(EffectReference, SparksFountainWithFlare)
{
    TempDir dir;
    write_glows(dir, {{"flare.tga", 0xffffff}, {"spark.tga", 0xffffff}});
    ScopedCwd cwd(dir.path());

    EffectRunOptions o;
    o.kind = "sparks";
    o.count = 120;
    o.texture = "spark.tga";
    o.texture_given = true;
    o.fields = {{"use_direction", "1"}, {"direction", "0,1,0"}, {"speed", "30"},          {"variation", "12"},
                {"gravity", "-15"},     {"colorify", "1"},      {"size", "4"},            {"flare_texture", "flare.tga"},
                {"flare_size", "10"},    {"fade_flare", "1"},    {"decay_speed", "120"}};
    o.frames = 16; // 1.5 s after the first update
    o.frame_ms = 100;
    o.eye = Vector(0.0f, 60.0f, -100.0f);
    expect_reference(o, "sparks_fountain");
}

TEST(EffectReference, SmokeTrailOnAMovingNode)
{
    // An endless stream of puffs on a node that moves to the right: the puffs live in the node's frame,
    // so at 2 s they travel with it, rising on their wind, swelling and thinning out as they age.
    TempDir dir;
    write_glows(dir, {{"smoke.tga", 0xa0a0a0}});
    ScopedCwd cwd(dir.path());
    EffectRunOptions o;
    o.kind = "smoke";
    o.count = 40;
    o.texture = "smoke.tga";
    o.texture_given = true;
    o.at = Vector(-40.0f, 0.0f, 0.0f);
    o.move = Vector(4.0f, 0.0f, 0.0f);
    o.move_given = true;
    o.fields = {{"always_alive", "1"}, {"birth_rate", "20"},      {"energy_speed", "4"},
                {"init_energy_min", "4"}, {"init_energy_max", "10"}, {"init_size_min", "2"},
                {"init_size_max", "4"},  {"scale_speed", "4"},      {"wind_direction", "0,8,0"}};
    o.frames = 21; // 2 s after the first update
    o.frame_ms = 100;
    expect_reference(o, "smoke_trail");
}

TEST(EffectReference, LaserWithItsFlare)
{
    // A beam across the view with a scrolling texture, fading toward its far end, and its flare (drawn
    // over everything) at the start, which points a little toward the camera.
    TempDir dir;
    write_glows(dir, {{"beam.tga", 0x40a0ff}, {"flare.tga", 0xffffe0}});
    ScopedCwd cwd(dir.path());
    EffectRunOptions o;
    o.kind = "laser";
    o.texture = "beam.tga";
    o.texture_given = true;
    o.at = Vector(-40.0f, -10.0f, 0.0f);
    o.end = Vector(50.0f, 20.0f, 20.0f);
    o.end_given = true;
    o.fields = {{"start_alpha_speed", "0"}, {"end_alpha", "60"},   {"end_alpha_speed", "0"},
                {"thickness", "4"},         {"tiling", "6"},       {"scroll_speed", "0.5"},
                {"flare_texture", "flare.tga"}, {"flare_size", "6"}};
    o.frames = 5;
    o.frame_ms = 100;
    expect_reference(o, "laser_flare");
}

TEST(EffectReference, SpiralAtAFifthOfASecond)
{
    TempDir dir;
    write_glows(dir, {{"fire.tga", 0xffc060}});
    ScopedCwd cwd(dir.path());
    EffectRunOptions o;
    o.kind = "spiral";
    o.count = 600;
    o.texture = "fire.tga";
    o.texture_given = true;
    o.at = Vector(0.0f, -10.0f, 0.0f);
    o.fields = {{"continuous", "1"}, {"size", "1.5"}, {"radial_speed", "40"}, {"speed", "30"}};
    o.frames = 5; // 0.2 s after the first update
    o.frame_ms = 50;
    o.eye = Vector(0.0f, 40.0f, -80.0f);
    expect_reference(o, "spiral");
}

} // namespace
