// The effects that draw their own geometry (ring, sphere, arc, light cone, shield) drawn by OpenGL,
// headless, through the effect runner of orvax-tool effect, against reference pictures.
#include "core/game_random.h"
#include "platform/image/tga_codec.h"
#include "support/reference_image.h"
#include "support/temp_dir.h"
#include "tools/effects/effect_runner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// Samples argb at texel centres, so u and v never reach 0 or 1: with size 32 they run from 1/64 to
// 63/64. The file lands under four/, the directory that the RESLIB4 entry of the test's
// qxsetup.ini names.
void write_texture(TempDir& dir, const char* name, int size, const std::function<std::uint32_t(float, float)>& argb)
{
    std::vector<std::uint8_t> bgra;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const std::uint32_t c = argb((float(x) + 0.5f) / float(size), (float(y) + 0.5f) / float(size));
            // The colour is 0xAARRGGBB and is stored lowest byte first, which gives the B, G, R, A
            // order of the buffer: 0xFFFFA040 becomes 40 A0 FF FF.
            bgra.insert(bgra.end(), {std::uint8_t(c), std::uint8_t(c >> 8), std::uint8_t(c >> 16), std::uint8_t(c >> 24)});
        }
    const std::vector<std::uint8_t> tga = tga_encode(bgra.data(), size, size);
    dir.write(std::string("four/") + name, std::string(tga.begin(), tga.end()));
}

// Scales the tint's three colour channels by v and always returns an opaque colour; the tint's own
// alpha is ignored. With v = 0.5, 0xFFFFA040 becomes 0xFF7F5020.
std::uint32_t grey(float v, std::uint32_t tint)
{
    // The clamp lets the texture formulas run outside 0 to 1. Without it a v of 1.6 would turn 255
    // into 408 and spill into the neighbouring channel, and a negative v would make the conversion
    // to unsigned undefined.
    const auto c = [v](std::uint32_t channel) { return std::uint32_t(float(channel) * std::fmin(1.0f, std::fmax(0.0f, v))); };
    return 0xFF000000u | c((tint >> 16) & 0xff) << 16 | c((tint >> 8) & 0xff) << 8 | c(tint & 0xff);
}

// One case: name is both the test's name and the key of its reference picture, and setup changes
// the options that differ from the common ones.
struct Picture {
    const char* name;
    std::function<void(EffectRunOptions&)> setup;
};

class GeometryEffectReference : public ::testing::TestWithParam<Picture> {};

TEST_P(GeometryEffectReference, MatchesItsPicture)
{
    // Declared before cwd, so it is destroyed after it, and the directory outlives the scope that
    // works inside it.
    TempDir dir;
    dir.write("qxsetup.ini", "[RESOURCE]\narchive=RESLIB4.RES\ndirectory=four\\\ninclude=*.*\n"
                             "archive=RESLIB2.RES\ndirectory=two\\\ninclude=*.*\n");
    // Stripes across the ring, brightest between its edges.
    write_texture(dir, "shock7.tga", 32, [](float u, float v) {
        // Two sine waves along u, between 0.2 and 1, times a ramp that is 1 at v = 0.5 and 0 at
        // both edges. The factor 1.6 pushes the middle of the bright stripes past 1, where grey
        // cuts it to a flat band.
        return grey((0.6f + 0.4f * std::sin(u * 6.2831853f * 2.0f)) * (1.0f - std::fabs(2.0f * v - 1.0f)) * 1.6f,
                    0xFFFFA040u);
    });
    write_texture(dir, "shock8.tga", 32, [](float, float v) { return grey(0.5f + 0.5f * v, 0xFF60C0FFu); });
    // Reaches 0 at 5/6 of the way from the middle to either side, so the outermost of the 16
    // columns goes negative and is clamped to black.
    write_texture(dir, "bolt.tga", 16, [](float u, float) { return grey(1.0f - std::fabs(2.0f * u - 1.0f) * 1.2f, 0xFFC0D0FFu); });
    write_texture(dir, "cone.tga", 32, [](float u, float v) {
        return grey(1.0f - std::hypot(u - 0.5f, v - 0.5f) * 2.0f, 0xFFFFFFFFu);
    });
    ScopedCwd cwd(dir.path());

    EffectRunOptions o;
    // The first frame counts as time 0, so n frames show the effect (n - 1) * 100 ms after its
    // first update: 6 frames give 0.5 s and 3 give 0.2 s.
    o.frame_ms = 100;
    o.gl = true;
    o.width = 320;
    o.height = 240;
    // Runs after the common values are set, so a case can replace them; the size must stay 320
    // wide for the check below.
    GetParam().setup(o);
    EffectRunResult result;
    std::string error;
    // The generator is shared by the whole test program. A fixed seed makes random shapes
    // repeatable, and the old state is put back before the first assertion, so that a failed run
    // cannot leave it changed for later tests.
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
    // Half a second after the first update, seen from above and behind.
    {"shock_ring",
     [](EffectRunOptions& o) {
         o.kind = "shockwave";
         o.sets = {{"OuterScaleSpeed", "80"}, {"InnerScaleSpeed", "40"}, {"TextureTiling", "6"}};
         o.frames = 6;
         o.eye = Vector(0.0f, 60.0f, -100.0f);
     }},
    {"shock_sphere",
     [](EffectRunOptions& o) {
         o.kind = "shockwave3d";
         o.sets = {{"RadiusSpeed", "60"}, {"nrUSegs", "24"}, {"nrVSegs", "16"}};
         o.frames = 6;
         o.eye = Vector(0.0f, 40.0f, -100.0f);
     }},
    {"electric_arc",
     [](EffectRunOptions& o) {
         o.kind = "electricity";
         o.at = Vector(-40.0f, -20.0f, 0.0f);
         o.end = Vector(40.0f, 20.0f, 0.0f);
         o.texture = "bolt.tga";
         o.texture_given = true;
         o.sets = {{"Thickness", "1.5"}, {"Spread", "5"}, {"MaxTreeDepth", "4"}};
         o.frames = 1;
     }},
    {"light_cone",
     [](EffectRunOptions& o) {
         o.kind = "light";
         o.at = Vector(-30.0f, 10.0f, 0.0f);
         o.texture = "cone.tga";
         o.texture_given = true;
         o.fields = {{"direction", "1,-0.4,0"}, {"range", "70"}, {"cone", "0.7"}, {"colour", "FFFF9040"}};
         o.frames = 1;
     }},
    // 0.2 s after a mode-0 hit on the side that faces the camera, up and to the right.
    {"shield_hit",
     [](EffectRunOptions& o) {
         o.kind = "shield";
         o.fields = {{"radius", "40"}, {"scale", "1,0.6,0.8"}};
         o.hits = {{Vector(25.0f, 15.0f, -25.0f), 0.5f, 0, 1}};
         o.frames = 3;
     }},
};

// The picture's name becomes part of the test name, so googletest needs it to be unique and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Effects, GeometryEffectReference, ::testing::ValuesIn(pictures),
                         [](const ::testing::TestParamInfo<Picture>& info) { return std::string(info.param.name); });

} // namespace
