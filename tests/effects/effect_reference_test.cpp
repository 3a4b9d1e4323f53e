// A sparks fountain drawn by OpenGL, headless, through the effect runner of orvax-tool effect, against a
// reference picture.
#include "core/game_random.h"
#include "platform/image/tga_codec.h"
#include "support/reference_image.h"
#include "support/temp_dir.h"
#include "tools/effect_runner.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(EffectReference, SparksFountainWithFlare)
{
    TempDir dir;
    dir.write("qxsetup.ini", "[RESOURCE]\narchive=RESLIB4.RES\ndirectory=four\\\ninclude=*.*\n"
                             "archive=RESLIB2.RES\ndirectory=two\\\ninclude=*.*\n");
    // Round pictures that fade to black at their edge, for the flare and the sparks (both drawn adding
    // their colour, so black is clear).
    for (const char* name : {"four/flare.tga", "four/spark.tga"}) {
        std::vector<std::uint8_t> bgra;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const float r = std::hypot(float(x) - 7.5f, float(y) - 7.5f) / 8.0f;
                const auto v = std::uint8_t(r >= 1.0f ? 0 : int((1.0f - r) * 255.0f));
                bgra.insert(bgra.end(), {v, v, v, 255});
            }
        const std::vector<std::uint8_t> tga = tga_encode(bgra.data(), 16, 16);
        dir.write(name, std::string(tga.begin(), tga.end()));
    }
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
        compare_test_reference("effects", "sparks_fountain", result.bgra.data(), result.width, result.height, 8, 40);
    EXPECT_TRUE(r.ok) << r.message;
}

} // namespace
