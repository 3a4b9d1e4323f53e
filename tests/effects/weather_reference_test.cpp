// Rain, a lightning bolt, a spark ring, blood with its splats and a decal drawn by OpenGL, headless,
// through the effect runner of orvax-tool effect, against reference pictures.
#include "core/game_random.h"
#include "platform/image/tga_codec.h"
#include "support/reference_image.h"
#include "support/temp_dir.h"
#include "tools/effects/effect_runner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

void write_texture(TempDir& dir, const std::string& name, int size, const std::function<std::uint32_t(float, float)>& argb)
{
    std::vector<std::uint8_t> bgra;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const std::uint32_t c = argb((float(x) + 0.5f) / float(size), (float(y) + 0.5f) / float(size));
            bgra.insert(bgra.end(), {std::uint8_t(c), std::uint8_t(c >> 8), std::uint8_t(c >> 16), std::uint8_t(c >> 24)});
        }
    const std::vector<std::uint8_t> tga = tga_encode(bgra.data(), size, size);
    dir.write("four/" + name, std::string(tga.begin(), tga.end()));
}

// A round spot of the colour, fading to transparent at the rim.
std::uint32_t spot(float u, float v, std::uint32_t rgb)
{
    const float d = std::fmin(1.0f, std::hypot(u - 0.5f, v - 0.5f) * 2.0f);
    return std::uint32_t((1.0f - d) * 255.0f) << 24 | (rgb & 0xFFFFFFu);
}

struct Picture {
    const char* name;
    std::function<void(EffectRunOptions&)> setup;
};

class WeatherEffectReference : public ::testing::TestWithParam<Picture> {};

TEST_P(WeatherEffectReference, MatchesItsPicture)
{
    TempDir dir;
    dir.write("qxsetup.ini", "[RESOURCE]\narchive=RESLIB4.RES\ndirectory=four\\\ninclude=*.*\n"
                             "archive=RESLIB2.RES\ndirectory=two\\\ninclude=*.*\n");
    write_texture(dir, "rain.tga", 32, [](float u, float v) { return spot(u, v, 0xC0D0FF); });
    write_texture(dir, "fire.tga", 16, [](float u, float v) { return spot(u, v, 0xFFA040); });
    write_texture(dir, "blood.tga", 16, [](float u, float v) { return spot(u, v, 0xC01010); });
    write_texture(dir, "bolt.tga", 16, [](float u, float) {
        const float c = std::fmax(0.0f, 1.0f - std::fabs(2.0f * u - 1.0f));
        return 0xFF000000u | std::uint32_t(c * 200.0f) << 16 | std::uint32_t(c * 220.0f) << 8 | std::uint32_t(c * 255.0f);
    });
    // Four frames of a sequence: a cross turning a quarter each frame.
    for (int f = 0; f < 4; ++f)
        write_texture(dir, "mark0" + std::to_string(f) + ".tga", 16, [f](float u, float v) {
            const bool bar = f % 2 == 0 ? std::fabs(u - 0.5f) < 0.15f : std::fabs(v - 0.5f) < 0.15f;
            return bar ? 0xFFFFE040u : 0x40402000u;
        });
    ScopedCwd cwd(dir.path());

    EffectRunOptions o;
    o.frame_ms = 100;
    o.gl = true;
    o.width = 320;
    o.height = 240;
    o.texture_given = true;
    GetParam().setup(o);
    EffectRunResult result;
    std::string error;
    const std::uint32_t rand_state = game_rand_state();
    game_srand(7);
    const bool ran = effect_run(o, result, error);
    game_rand_set_state(rand_state);
    ASSERT_TRUE(ran) << error;
    ASSERT_EQ(result.width, 320);
    const ReferenceResult r =
        compare_test_reference("effects", GetParam().name, result.bgra.data(), result.width, result.height, 8, 40);
    EXPECT_TRUE(r.ok) << r.message;
}

const Picture pictures[] = {
    // Three seconds of rain around a camera looking down at 56 degrees.
    {"rain",
     [](EffectRunOptions& o) {
         o.kind = "weather";
         o.texture = "rain.tga";
         o.blend = 1;
         o.count = 2000;
         o.fields = {{"radius", "20"},   {"jitter", "0.4"},  {"size_min", "0.6"}, {"size_max", "0.6"},
                     {"stretch", "4"},   {"direction", "1,-10,0.5"}};
         o.frames = 30;
         o.eye = Vector(0.0f, 6.0f, -4.0f);
     }},
    {"lightning_bolt",
     [](EffectRunOptions& o) {
         o.kind = "lightning";
         o.texture = "bolt.tga";
         o.at = Vector(0.0f, 60.0f, 0.0f);
         o.fields = {{"width", "1.5"}};
         o.frames = 1;
     }},
    // Two seconds into its turn, with a steady stream of sparks.
    {"spark_ring",
     [](EffectRunOptions& o) {
         o.kind = "sparkring";
         o.texture = "fire.tga";
         o.fields = {{"birth_rate", "20"}};
         o.frames = 21;
     }},
    // Drops thrown up from 5 units above the ground, and their splats, seen from above.
    {"blood_splats",
     [](EffectRunOptions& o) {
         o.kind = "blood";
         o.texture = "blood.tga";
         o.blend = 1;
         o.at = Vector(0.0f, 5.0f, 0.0f);
         o.fields = {{"use_direction", "1"}, {"speed", "8"}, {"gravity", "-6"}, {"size", "4"},
                     {"variation", "2"},     {"splat_texture", "blood.tga"}, {"splat_size", "1.5"}};
         o.frames = 25;
         o.eye = Vector(0.0f, 20.0f, -40.0f);
     }},
    // Upright, facing the camera, at its third picture (0.2 s at 15 pictures a second).
    {"decal_frame",
     [](EffectRunOptions& o) {
         o.kind = "decal";
         o.texture = "mark";
         o.blend = 1;
         o.fields = {{"axis_point", "0,1,0"}, {"plane_point", "1,0,0"}, {"half_size", "30"}};
         o.frames = 3;
     }},
};

INSTANTIATE_TEST_SUITE_P(Effects, WeatherEffectReference, ::testing::ValuesIn(pictures),
                         [](const ::testing::TestParamInfo<Picture>& info) { return std::string(info.param.name); });

} // namespace
