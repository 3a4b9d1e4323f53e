// A fireball with its burst on a fighter-sized box node, a quarter of a second in, drawn by OpenGL,
// headless, through the emitter runner of orvax-tool emitter, against a reference picture.
#include "core/game_random.h"
#include "platform/image/dds_codec.h"
#include "platform/image/image.h"
#include "platform/image/pixel_format.h"
#include "platform/image/png_codec.h"
#include "support/reference_image.h"
#include "support/temp_dir.h"
#include "tools/effects/emitter_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// A round glow of `size` pixels whose brightness falls with the distance from the centre and, in a
// volume, with the slice (the fire cools as it ages).
std::vector<std::uint8_t> glow(int size, float level, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    std::vector<std::uint8_t> bgra;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float d = std::hypot(float(x) - (size - 1) / 2.0f, float(y) - (size - 1) / 2.0f) / (size / 2.0f);
            const float v = std::max(0.0f, 1.0f - d) * level;
            bgra.insert(bgra.end(), {std::uint8_t(b * v), std::uint8_t(g * v), std::uint8_t(r * v), std::uint8_t(255 * v)});
        }
    return bgra;
}

std::string volume_dds(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    Image image;
    image.format = kFormatA8R8G8B8;
    image.kind = ImageKind::kVolume;
    ImageLevel level;
    level.width = level.height = 16;
    level.depth = 4;
    level.row_pitch = 16 * 4;
    level.slice_pitch = 16 * 16 * 4;
    for (int s = 0; s < 4; ++s) {
        const std::vector<std::uint8_t> slice = glow(16, 1.0f - 0.2f * float(s), r, g, b);
        level.data.insert(level.data.end(), slice.begin(), slice.end());
    }
    image.surfaces.push_back(level);
    const std::vector<std::uint8_t> bytes = dds_encode(image);
    return std::string(bytes.begin(), bytes.end());
}

TEST(EmitterReference, FireballWithItsBurstAtAQuarterSecond)
{
    TempDir dir;
    dir.write("qxsetup.ini", "[RESOURCE]\narchive=RESLIB4.RES\ndirectory=four\\\ninclude=*.*\n"
                             "archive=RESLIB2.RES\ndirectory=two\\\ninclude=*.*\n");
    dir.write("four/explosion.dds", volume_dds(255, 200, 80));
    dir.write("four/explosion2.dds", volume_dds(255, 160, 60));
    dir.write("four/explosion3.dds", volume_dds(255, 230, 120));
    const std::vector<std::uint8_t> puff = glow(16, 1.0f, 255, 255, 255);
    const std::vector<std::uint8_t> png = png_encode(puff.data(), 16, 16);
    dir.write("four/particle_1.png", std::string(png.begin(), png.end()));
    ScopedCwd cwd(dir.path());

    EmitterRunOptions o;
    o.kind = "fireball";
    o.frames = 6; // 0.25 s after the first step
    o.frame_ms = 50;
    o.eye_distance = 20.0f;
    o.gl = true;
    o.width = 320;
    o.height = 240;
    EmitterRunResult result;
    std::string error;
    const std::uint32_t rand_state = game_rand_state();
    game_srand(1);
    const bool ran = emitter_run(o, result, error);
    game_rand_set_state(rand_state);
    ASSERT_TRUE(ran) << error;
    ASSERT_EQ(result.width, 320);
    const ReferenceResult r =
        compare_test_reference("effects", "fireball_burst", result.bgra.data(), result.width, result.height, 8, 40);
    EXPECT_TRUE(r.ok) << r.message;
}

} // namespace
