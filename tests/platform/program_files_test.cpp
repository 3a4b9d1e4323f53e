// Program files, the stage prelude, constant tables and the shader-model setting.
#include "platform/render/program_files.h"
#include "platform/render/recording_device.h"

#include "support/gl_test_device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Back-buffer size of the GL devices made here. Pixel checks index the read-back as y * kW + x, so
// another size moves what they look at: at 32 x 32, [4 * kW + 28] lies in the top right quarter
// and [16 * kW + 16] next to the centre.
constexpr std::uint32_t kW = 32, kH = 32;

// Reads a shader's raw bytes from the source tree, with reslib2.zip as a plain directory in the
// path. A file that can't be opened gives an empty string and no error, so a caller that needs the
// text has to check for that.
std::string program_file(const std::string& name)
{
    std::ifstream in(std::filesystem::path(ORVAX_SOURCE_DIR) / "content/game/data/reslib2.zip/shaders" / name,
                     std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every program the game builds from a file, with the profiles it asks for.
struct FileEntry {
    const char* file;
    const char* vs;
    const char* ps; // null: no pixel stage
};

// Tests below pick rows by position: [4] and [5] are the dlight pair, [7] is planet_2_0_hi and [9]
// is planetCloud_1_1_lo. Add rows at the end, or change those indices too. The two profiles of a
// row may differ, as in glowFullScreen_2_0, which pairs vs_1_1 with ps_2_0.
const FileEntry kFiles[] = {
    {"envmap_2_0_hi.vsh", "vs_2_0", "ps_2_0"},
    {"envmap_1_1_lo.vsh", "vs_1_1", "ps_1_1"},
    {"envmapSpec_2_0_hi.vsh", "vs_2_0", "ps_2_0"},
    {"envmapSpec_1_1_hi.vsh", "vs_1_1", "ps_1_1"},
    {"dlight_2_0_hi.vsh", "vs_2_0", "ps_2_0"},
    {"dlight_1_1_hi.vsh", "vs_1_1", "ps_1_1"},
    {"dlightSpec_2_0_hi.vsh", "vs_2_0", "ps_2_0"},
    {"planet_2_0_hi.vsh", "vs_2_0", "ps_2_0"},
    {"planet_1_1_hi.vsh", "vs_1_1", "ps_1_1"},
    {"planetCloud_1_1_lo.vsh", "vs_1_1", "ps_1_1"},
    {"planetglow_1_1.vsh", "vs_1_1", "ps_1_1"},
    {"glowFullScreen_2_0.vsh", "vs_1_1", "ps_2_0"},
    {"glowFullScreen_1_1.vsh", "vs_1_1", "ps_1_1"},
    {"glowFullScreen8Tap_2_0.vsh", "vs_1_1", "ps_2_0"},
    {"glowFullScreen2_1_1.vsh", "vs_1_1", "ps_1_1"},
    {"pos.vsh", "vs_1_1", nullptr},
    {"specularAdd_1_1.vsh", "vs_1_1", "ps_1_1"},
    {"specularAddSpec_1_1.vsh", "vs_1_1", "ps_1_1"},
    {"skelanim_1_1.vsh", "vs_1_1", "ps_1_1"},
    {"skelanimmatrix_2_0.vsh", "vs_1_1", "ps_2_0"},
    {"skelanim_unlit_1_1.vsh", "vs_1_1", "ps_1_1"},
    {"skelanim_depth_1_1.vsh", "vs_1_1", "ps_1_1"},
    {"skelanim_entropy_1_1.vsh", "vs_1_1", "ps_1_1"},
    {"skelanim_entropy_2_0.vsh", "vs_1_1", "ps_2_0"},
    {"cloak_1_1.vsh", "vs_1_1", "ps_1_1"},
    {"hjump_1_1.vsh", "vs_1_1", "ps_1_1"},
};

// Turns a table row into load options. The entry point names are left at their defaults.
ProgramEntry entry_of(const FileEntry& f)
{
    ProgramEntry e;
    e.vertex_profile = f.vs;
    e.has_pixel = f.ps != nullptr;
    // Without a pixel stage the profile keeps its default, and has_pixel = false is what marks the
    // stage as absent.
    if (f.ps) e.pixel_profile = f.ps;
    return e;
}

// Sets an environment variable for the life of the object.
struct ScopedEnv {
    std::string name;
    // The last argument of setenv makes it replace a value that is already set. The name is kept
    // as a copy because the destructor needs it again.
    ScopedEnv(const char* n, const char* value) : name(n) { setenv(n, value, 1); }
    ~ScopedEnv() { unsetenv(name.c_str()); }
};

// Ten floats, 40 bytes, in the order that the vertex format in draw_quad() declares. A field added
// or moved here needs the same change there, since the draw takes its stride from this struct.
struct ClipVertex { // XYZ, NORMAL, TEX2: the mesh layout
    float x, y, z, nx, ny, nz, u0, v0, u1, v1;
};

// Draws two triangles over the whole clip space, so a program that leaves positions alone fills
// the viewport. It returns void because ASSERT_EQ needs that; a failed draw ends this helper but
// not the calling test.
void draw_quad(RenderDevice& dev, float z = 0.5f)
{
    // Strip order is bottom left, top left, bottom right, top right. The first texture pair has v
    // = 1 at the bottom and 0 at the top; the second pair stays 0. The normal (0, 0, -1) points at
    // the viewer, which the lighting tests rely on.
    ClipVertex q[4] = {{-1, -1, z, 0, 0, -1, 0, 1, 0, 0},
                       {-1, 1, z, 0, 0, -1, 0, 0, 0, 0},
                       {1, -1, z, 0, 0, -1, 1, 1, 0, 0},
                       {1, 1, z, 0, 0, -1, 1, 0, 0, 0}};
    dev.SetFVF(kFvfXyz | kFvfNormal | kFvfTex2);
    ASSERT_EQ(dev.DrawPrimitiveUP(kPrimTriangleStrip, 2, q, sizeof q[0]), kRenderOk) << dev.GetLastErrorText();
}

} // namespace

// Covers the steps that need no device: parsing a profile name, turning the setting into the two
// version caps, and testing a profile against those caps.
TEST(ProgramFiles, ProfilesAndTheShaderModelSetting)
{
    bool vertex = false;
    int major = 0, minor = 0;
    EXPECT_TRUE(render_profile_version("ps_1_4", &vertex, &major, &minor));
    EXPECT_FALSE(vertex);
    // Both numbers are checked in one comparison: 1 * 10 + 4 = 14.
    EXPECT_EQ(major * 10 + minor, 14);
    // Names are matched exactly. Upper case, a trailing space, dots instead of underscores and
    // versions outside the accepted set are all refused.
    for (const char* bad : {"", "vs_1_0", "vs_3_0", "ps_3_0", "VS_1_1", "vs_1_1 ", "ps.1.1"})
        EXPECT_FALSE(render_profile_version(bad, &vertex, &major, &minor)) << bad;

    // A null setting stands for none given. Text that isn't recognised, such as "3.0" or "1.1 "
    // with its space, gives the same 2.0 caps as no setting. "1.4" raises just the pixel version,
    // so the vertex version stays at 1.1.
    struct {
        const char* setting;
        std::uint32_t vs, ps;
    } cases[] = {
        {nullptr, make_vertex_shader_version(2, 0), make_pixel_shader_version(2, 0)},
        {"2.0", make_vertex_shader_version(2, 0), make_pixel_shader_version(2, 0)},
        {"1.1", make_vertex_shader_version(1, 1), make_pixel_shader_version(1, 1)},
        {"1.4", make_vertex_shader_version(1, 1), make_pixel_shader_version(1, 4)},
        {"3.0", make_vertex_shader_version(2, 0), make_pixel_shader_version(2, 0)},
        {"1.1 ", make_vertex_shader_version(2, 0), make_pixel_shader_version(2, 0)},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "(none)");
        DeviceCaps caps;
        render_apply_shader_model(c.setting, &caps);
        EXPECT_EQ(caps.vertex_shader_version, c.vs);
        EXPECT_EQ(caps.pixel_shader_version, c.ps);
    }
    // With these caps vertex 1.1 and pixel 1.4 pass and both 2.0 profiles are refused. A name that
    // doesn't parse counts as unsupported.
    DeviceCaps caps;
    render_apply_shader_model("1.4", &caps);
    EXPECT_TRUE(render_profile_supported(caps, "ps_1_4"));
    EXPECT_TRUE(render_profile_supported(caps, "vs_1_1"));
    EXPECT_FALSE(render_profile_supported(caps, "ps_2_0"));
    EXPECT_FALSE(render_profile_supported(caps, "vs_2_0"));
    EXPECT_FALSE(render_profile_supported(caps, "bogus"));
}

TEST(ProgramFiles, TheEnvironmentVariableForcesTheOlderModelOnBothDevices)
{
    // Must come before the two devices, whose caps are expected to show the value as soon as they
    // exist. Being declared first, it is also destroyed last.
    ScopedEnv env("ORVAX_SHADER_MODEL", "1.1");
    RecordingDevice rec;
    EXPECT_EQ(rec.GetCaps().pixel_shader_version, make_pixel_shader_version(1, 1));
    auto dev = make_test_gl_device(kW, kH);
    ASSERT_TRUE(dev);
    EXPECT_EQ(dev->GetCaps().vertex_shader_version, make_vertex_shader_version(1, 1));
    // The 2.0 programs are refused, the 1.1 ones load.
    LoadedProgram p;
    std::string error;
    // The row asks for vs_2_0 and ps_2_0, and the message has to name the vertex profile. The
    // refused load leaves p empty, so p and error can be used again for the 1.1 program.
    EXPECT_EQ(load_program_file(*dev, program_file("dlight_2_0_hi.vsh"), entry_of(kFiles[4]), &p, &error),
              kErrNotAvailable);
    EXPECT_NE(error.find("vs_2_0"), std::string::npos) << error;
    EXPECT_FALSE(p.vertex);
    EXPECT_EQ(load_program_file(*dev, program_file("dlight_1_1_hi.vsh"), entry_of(kFiles[5]), &p, &error), kRenderOk)
        << error;
    release_program(*dev, &p);
}

// The split into stages yields plain text, so the two sources can be searched without compiling
// them.
TEST(ProgramFiles, StagesGetTheirPreludeAndEntryPoints)
{
    ProgramEntry e;
    // This differs from the default name, so the vertex source must gain a vs_main() that forwards
    // to transform(). The vertex profile is left at its default, which the checks show to be
    // vs_1_1.
    e.vertex_entry = "transform";
    e.pixel_profile = "ps_1_4";
    std::string vs, ps, error;
    ASSERT_TRUE(program_file_stages("void transform() {}\n", e, &vs, &ps, &error)) << error;
    EXPECT_NE(vs.find("#define ORVAX_VERTEX_STAGE 1\n"), std::string::npos);
    EXPECT_NE(vs.find("#define ORVAX_VS_1_1 1\n"), std::string::npos);
    // The value is major * 10 + minor of the stage's own profile: 11 for vs_1_1 here and 14 for
    // ps_1_4 below. Two stages of one program can therefore see different values.
    EXPECT_NE(vs.find("#define ORVAX_SHADER_MODEL 11\n"), std::string::npos);
    EXPECT_NE(vs.find("void vs_main()\n{\n    transform();\n}"), std::string::npos);
    EXPECT_NE(ps.find("#define ORVAX_PIXEL_STAGE 1\n"), std::string::npos);
    EXPECT_NE(ps.find("#define ORVAX_SHADER_MODEL 14\n"), std::string::npos);
    EXPECT_EQ(ps.find("void ps_main()\n{"), std::string::npos); // the default entry needs no forwarding

    // Each row spoils one option. A profile of the other stage counts as unknown. Entry names are
    // pasted into the forwarding function, so they must be identifiers: "vs_main(); } void x() {"
    // would otherwise close that function and open another.
    struct {
        const char* vs_entry;
        const char* vs_profile;
        const char* ps_entry;
        const char* ps_profile;
        const char* message;
    } bad[] = {
        {"vs_main", "ps_1_1", "ps_main", "ps_1_1", "unknown vertex profile"},
        {"vs_main", "vs_1_1", "ps_main", "vs_1_1", "unknown pixel profile"},
        {"vs_main", "vs_3_0", "ps_main", "ps_1_1", "unknown vertex profile"},
        {"", "vs_1_1", "ps_main", "ps_1_1", "bad entry point"},
        {"vs_main(); } void x() {", "vs_1_1", "ps_main", "ps_1_1", "bad entry point"},
        {"vs_main", "vs_1_1", "9lives", "ps_1_1", "bad entry point"},
    };
    for (auto b : bad) {
        SCOPED_TRACE(b.message);
        ProgramEntry be;
        be.vertex_entry = b.vs_entry;
        be.vertex_profile = b.vs_profile;
        be.pixel_entry = b.ps_entry;
        be.pixel_profile = b.ps_profile;
        // An empty source will do, because the expected message is about the options and not the
        // text.
        EXPECT_FALSE(program_file_stages("", be, &vs, &ps, &error));
        EXPECT_NE(error.find(b.message), std::string::npos) << error;
    }
}

// Loads each row of kFiles with its own profiles on a GL device and draws with it once, so a file
// that compiles but can't be used in a draw fails as well.
TEST(ProgramFilesGl, EveryProgramFileCompilesAndLinks)
{
    auto dev = make_test_gl_device(kW, kH);
    ASSERT_TRUE(dev);
    for (const FileEntry& f : kFiles) {
        SCOPED_TRACE(f.file);
        std::string text = program_file(f.file);
        // Stops at a missing file, which program_file() reports just by returning nothing.
        ASSERT_FALSE(text.empty());
        LoadedProgram p;
        std::string error;
        ASSERT_EQ(load_program_file(*dev, text, entry_of(f), &p, &error), kRenderOk) << error;
        EXPECT_TRUE(p.vertex);
        // A row without a pixel profile, such as pos.vsh, must produce neither a pixel program nor
        // a pixel constant table.
        EXPECT_EQ(static_cast<bool>(p.pixel), f.ps != nullptr);
        EXPECT_EQ(static_cast<bool>(p.pixel_constants), f.ps != nullptr);
        // Linked together and drawn once.
        dev->SetVertexProgram(p.vertex);
        dev->SetPixelProgram(p.pixel);
        // The stages are linked when they are first drawn together, so a mismatch between them
        // shows up here as a failed draw and not at loading.
        draw_quad(*dev);
        // Both stages are unbound before the release, so the device holds no released program when
        // the next file is loaded.
        dev->SetVertexProgram(VertexProgramHandle());
        dev->SetPixelProgram(PixelProgramHandle());
        release_program(*dev, &p);
        EXPECT_FALSE(p.vertex);
    }
}

TEST(ProgramFilesGl, FailuresNameTheFileLineAndLeaveNothing)
{
    auto dev = make_test_gl_device(kW, kH);
    ASSERT_TRUE(dev);
    ProgramEntry e;
    LoadedProgram p;
    std::string error;
    // The pixel stage fails: the vertex stage made before it is released again.
    const char* text = "#ifdef ORVAX_VERTEX_STAGE\nvoid vs_main() { gl_Position = a_position; }\n#endif\n"
                       "#ifdef ORVAX_PIXEL_STAGE\nvoid ps_main() { orvax_color = undefined_thing; }\n#endif\n";
    EXPECT_EQ(load_program_file(*dev, text, e, &p, &error), kErrInvalidCall);
    EXPECT_NE(error.find("pixel program"), std::string::npos) << error;
    // The undefined name is on the fifth row of the text, counting the #ifdef rows and the vertex
    // stage. The message must give that 5 even though a prelude is put in front of the stage
    // before it is compiled.
    EXPECT_NE(error.find(":5"), std::string::npos) << error; // the file's own line
    EXPECT_FALSE(p.vertex);
    EXPECT_FALSE(p.pixel);
}

TEST(ProgramFilesGl, ConstantsSetByNameReachTheProgram)
{
    auto dev = make_test_gl_device(kW, kH);
    ASSERT_TRUE(dev);
    const char* text = R"(
uniform mat4 place;
uniform vec4 tint;
uniform vec4 palette[3];
uniform float scale;
uniform bool use_palette;
#ifdef ORVAX_VERTEX_STAGE
void vs_main() { gl_Position = place * vec4(a_position.xyz, 1.0); }
#endif
#ifdef ORVAX_PIXEL_STAGE
void ps_main() { orvax_color = use_palette ? palette[2] * scale : tint; }
#endif
)";
    LoadedProgram p;
    std::string error;
    // The default options fit because the text calls its stages vs_main and ps_main.
    ASSERT_EQ(load_program_file(*dev, text, ProgramEntry(), &p, &error), kRenderOk) << error;
    dev->SetVertexProgram(p.vertex);
    dev->SetPixelProgram(p.pixel);

    // A row-vector translation by (0.5, 0.5) passed transposed, as the game passes its matrices:
    // the program applies it as matrix x column vector. The unit quad lands in the top right quarter.
    RenderMatrix move;
    // at() takes row, then column, so the offset goes in the fourth column. With the scale of 0.5,
    // x' = 0.5x + 0.5 maps -1..1 to 0..1, and y likewise. On the 32 x 32 target that is columns 16
    // to 31 and rows 0 to 15.
    move.at(0, 3) = 0.5f;
    move.at(1, 3) = 0.5f;
    move.at(0, 0) = move.at(1, 1) = 0.5f;
    EXPECT_EQ(p.vertex_constants.SetMatrix("place", move), kRenderOk);
    const float tint[4] = {1, 0, 0, 1};
    // use_palette hasn't been set yet. A GL uniform starts at zero, so it reads as false and tint
    // decides the colour.
    EXPECT_EQ(p.pixel_constants.SetVector("tint", tint), kRenderOk);
    EXPECT_EQ(p.pixel_constants.SetFloat("not_in_the_program", 3.0f), kRenderOk); // harmless
    dev->Clear(0, nullptr, kClearTarget, 0xFF000000, 1.0f, 0);
    draw_quad(*dev);
    auto px = read_test_back_buffer(*dev);
    // Column 28, row 4 lies inside the moved quad. Column 4, row 20 is outside it and keeps the
    // clear colour.
    EXPECT_EQ(px[4 * kW + 28], 0xFFFF0000u);
    EXPECT_EQ(px[20 * kW + 4], 0xFF000000u);

    // Only the third vector is non-zero, so the draw comes out right just when the whole array
    // arrives and palette[2] is read.
    const float palette[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0.2f, 0.4f, 0.1f, 1.0f};
    // The count is in vectors, not floats: 3 for these 12 values. A count of 0 is refused, as
    // checked further down.
    EXPECT_EQ(p.pixel_constants.SetVectorArray("palette", palette, 3), kRenderOk);
    EXPECT_EQ(p.pixel_constants.SetFloat("scale", 2.0f), kRenderOk);
    EXPECT_EQ(p.pixel_constants.SetBool("use_palette", true), kRenderOk);
    draw_quad(*dev);
    std::uint32_t c = read_test_back_buffer(*dev)[4 * kW + 28];
    // Channels 2, 1 and 0 are red, green and blue. Scaled by 2, the vector (0.2, 0.4, 0.1) gives
    // 102, 204 and 51, with one step allowed for rounding.
    EXPECT_NEAR(test_channel(c, 2), 0.4 * 255, 1);
    EXPECT_NEAR(test_channel(c, 1), 0.8 * 255, 1);
    EXPECT_NEAR(test_channel(c, 0), 0.2 * 255, 1);

    // A table of no program refuses.
    ConstantTable none;
    // Compare this with the unknown name above: on a table that belongs to a program that is
    // kRenderOk, while a table without one returns an error even for a name used elsewhere.
    EXPECT_EQ(none.SetFloat("scale", 1.0f), kErrInvalidCall);
    EXPECT_EQ(p.pixel_constants.SetVectorArray("palette", palette, 0), kErrInvalidCall);
    dev->SetVertexProgram(VertexProgramHandle());
    dev->SetPixelProgram(PixelProgramHandle());
    release_program(*dev, &p);
}

TEST(ProgramFilesGl, PlanetProgramTakesTheSceneLightByName)
{
    auto dev = make_test_gl_device(kW, kH);
    ASSERT_TRUE(dev);
    LoadedProgram p;
    std::string error;
    ASSERT_EQ(load_program_file(*dev, program_file("planet_2_0_hi.vsh"), entry_of(kFiles[7]), &p, &error), kRenderOk)
        << error;
    // One colour all over, so the texture coordinates don't affect the result: red 0x80, green
    // 0xC0, blue 0xFF.
    TextureHandle tex = make_test_texture(*dev, 2, 2, [](std::uint32_t, std::uint32_t) { return 0xFF80C0FFu; });
    dev->SetTexture(0, tex);
    dev->SetVertexProgram(p.vertex);
    dev->SetPixelProgram(p.pixel);
    RenderMatrix identity;
    // Identity matrices leave the quad in clip space and its normal at (0, 0, -1).
    p.vertex_constants.SetMatrix("view_proj_matrix", identity);
    p.vertex_constants.SetMatrix("normal_matrix", identity);
    const float light_color[4] = {1.0f, 0.5f, 0.25f, 1}, ambient[4] = {0.2f, 0.2f, 0.2f, 1};
    p.pixel_constants.SetVector("dlightColor", light_color);
    p.pixel_constants.SetVector("ambient", ambient);
    // The quad faces the camera (normal -z). A light travelling into the screen lights it fully; one
    // travelling out of it leaves the ambient colour.
    struct {
        float z;
        double factor[3];
    } cases[] = {{1.0f, {1.0, 0.5, 0.25}}, {-1.0f, {0.2, 0.2, 0.2}}};
    for (auto c : cases) {
        SCOPED_TRACE(c.z);
        const float light[4] = {0, 0, c.z, 1};
        p.pixel_constants.SetVector("dlightPos", light);
        draw_quad(*dev);
        std::uint32_t got = read_test_back_buffer(*dev)[16 * kW + 16];
        // Lit: 128 * 1 = 128, 192 * 0.5 = 96 and 255 * 0.25 = 63.75. Unlit: one fifth of the
        // texture, 25.6, 38.4 and 51. The lit factors are the light colour alone, with no ambient
        // added.
        EXPECT_NEAR(test_channel(got, 2), 0x80 * c.factor[0], 1.5);
        EXPECT_NEAR(test_channel(got, 1), 0xC0 * c.factor[1], 1.5);
        EXPECT_NEAR(test_channel(got, 0), 0xFF * c.factor[2], 1.5);
    }
    dev->SetVertexProgram(VertexProgramHandle());
    dev->SetPixelProgram(PixelProgramHandle());
    dev->Release(tex);
    release_program(*dev, &p);
}

// The cloud program draws the planet's surface (stage 0) under the clouds of the cloud map (stage 1):
// a clear sky shows the surface as the planet program would, a full cover whitens it without hiding it.
TEST(ProgramFilesGl, CloudProgramKeepsTheSurfaceUnderItsClouds)
{
    auto dev = make_test_gl_device(kW, kH);
    ASSERT_TRUE(dev);
    LoadedProgram p;
    std::string error;
    ASSERT_EQ(load_program_file(*dev, program_file("planetCloud_1_1_lo.vsh"), entry_of(kFiles[9]), &p, &error),
              kRenderOk)
        << error;
    // The surface's channels, red 0x20, green 0x60 and blue 0xA0, are the starting values of the
    // expected sums below.
    TextureHandle surface = make_test_texture(*dev, 2, 2, [](std::uint32_t, std::uint32_t) { return 0xFF2060A0u; });
    dev->SetTexture(0, surface);
    dev->SetVertexProgram(p.vertex);
    dev->SetPixelProgram(p.pixel);
    RenderMatrix identity;
    p.vertex_constants.SetMatrix("view_proj_matrix", identity);
    p.vertex_constants.SetMatrix("normal_matrix", identity);
    // Kept at 0 for both cases, so the two draws differ in nothing but the cloud map.
    p.vertex_constants.SetFloat("cloudTime", 0.0f);
    // White light travelling into the screen lights the quad fully, so a clear sky must return the
    // surface colour unchanged.
    const float white[4] = {1, 1, 1, 1}, ambient[4] = {0.2f, 0.2f, 0.2f, 1}, light[4] = {0, 0, 1, 1};
    p.pixel_constants.SetVector("dlightColor", white);
    p.pixel_constants.SetVector("ambient", ambient);
    p.pixel_constants.SetVector("dlightPos", light);
    // Both cloud maps are white and differ only in alpha. Alpha 0 is a clear sky; alpha 255 is
    // expected to move the surface 0.7 of the way to white.
    struct {
        std::uint32_t cloud;
        double cover;
    } cases[] = {{0x00FFFFFFu, 0.0}, {0xFFFFFFFFu, 0.7}};
    for (auto c : cases) {
        SCOPED_TRACE(c.cover);
        TextureHandle clouds = make_test_texture(*dev, 2, 2, [&](std::uint32_t, std::uint32_t) { return c.cloud; });
        dev->SetTexture(1, clouds);
        draw_quad(*dev);
        std::uint32_t got = read_test_back_buffer(*dev)[16 * kW + 16];
        // Each channel moves from the surface value towards 255 by the cover. At 0.7, red is 32 +
        // 223 * 0.7 = 188.1, green 207.3 and blue 226.5.
        EXPECT_NEAR(test_channel(got, 2), 0x20 + (255 - 0x20) * c.cover, 1.5);
        EXPECT_NEAR(test_channel(got, 1), 0x60 + (255 - 0x60) * c.cover, 1.5);
        EXPECT_NEAR(test_channel(got, 0), 0xA0 + (255 - 0xA0) * c.cover, 1.5);
        // The map is unbound before its release, and the next case binds a new one to the same
        // stage.
        dev->SetTexture(1, TextureHandle());
        dev->Release(clouds);
    }
    dev->SetVertexProgram(VertexProgramHandle());
    dev->SetPixelProgram(PixelProgramHandle());
    dev->Release(surface);
    release_program(*dev, &p);
}
