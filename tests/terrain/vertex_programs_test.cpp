// The terrain's vertex programs: translation, declarations, constants and the shader-version probe.
#include "terrain/vertex_programs.h"

#include "gfx/gfx_test_device.h"
#include "gfx/null_message_sink.h"
#include "platform/render/render_codes.h"
#include "platform/render/shader_asm.h"
#include "support/gl_test_device.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

namespace {

std::vector<std::string> sink_messages;

class TerrainPrograms : public GfxDeviceTest {
  protected:
    void SetUp() override
    {
        GfxDeviceTest::SetUp();
        make();
        gfx_device = device.get();
        sink_messages.clear();
        NullMessageSink::observer = [](const char* text) { sink_messages.emplace_back(text); };
    }
    void TearDown() override
    {
        NullMessageSink::observer = nullptr;
        terrain_programs_forget();
        pixel_shader_version = vertex_shader_version = 0.0f;
        grass_time = 90.0f;
        gfx_device = nullptr;
        GfxDeviceTest::TearDown();
    }
    const float* Constant(int reg) { return rec().state().vs_const[reg]; }
    void ExpectConstant(int reg, float x, float y, float z, float w)
    {
        const float* c = Constant(reg);
        EXPECT_NEAR(c[0], x, 1e-6) << "c" << reg;
        EXPECT_NEAR(c[1], y, 1e-6) << "c" << reg;
        EXPECT_NEAR(c[2], z, 1e-6) << "c" << reg;
        EXPECT_NEAR(c[3], w, 1e-6) << "c" << reg;
    }
};

TEST_F(TerrainPrograms, TheThreeTextsTranslateAndDrawWithA32ByteLayout)
{
    for (std::string_view text : {detail_program_text, tree_program_text, grass_program_text}) {
        AsmProgram program;
        std::string error;
        EXPECT_TRUE(shader_asm_translate(text, &program, &error)) << error;
        EXPECT_EQ(program.stage, AsmStage::Vertex);
    }
    rec().ClearLog();
    CreateDetailProgram();
    CreateTreeProgram();
    CreateGrassProgram();
    EXPECT_EQ(lines("CreateVertexProgram").size(), 3u);
    const std::vector<std::string> decls = lines("CreateVertexDeclaration");
    ASSERT_EQ(decls.size(), 3u);
    // Every declaration ends with the second uv pair at offset 24: no element reads past a 32-byte vertex.
    for (const std::string& d : decls)
        EXPECT_EQ(d.rfind("CreateVertexDeclaration(0:0:2:0:0 0:12:4:10:0 0:16:1:5:0 0:24:1:5:1) = #", 0), 0u) << d;
    for (const TerrainProgram* p : {&detail_program, &tree_program, &grass_program}) {
        EXPECT_TRUE(p->program);
        EXPECT_TRUE(p->declaration);
    }
    EXPECT_TRUE(sink_messages.empty());
}

TEST_F(TerrainPrograms, DetailConstantsFadeByFiveTimesTheFactor)
{
    CreateDetailProgram();
    RenderMatrix view, projection;
    view.at(3, 2) = 10.0f;       // moved 10 along z
    projection.at(0, 0) = 2.0f;  // x doubled
    rec().SetTransform(kTransformView, view);
    rec().SetTransform(kTransformProjection, projection);
    for (float k : {0.1f, 0.001f, 0.0001f}) {
        SCOPED_TRACE(k);
        SetDetailConstants(k);
        ExpectConstant(4, 5.0f * k, 2.0f, 0.5f, 1.0f);
        // c0..c3: the transpose of view x projection (columns as registers).
        ExpectConstant(0, 2.0f, 0.0f, 0.0f, 0.0f);
        ExpectConstant(2, 0.0f, 0.0f, 1.0f, 10.0f);
        EXPECT_EQ(rec().state().vertex_program, detail_program.program.id);
    }
}

TEST_F(TerrainPrograms, TreeAndGrassConstantsTurnTowardTheCameraAndSwayTheGrass)
{
    // The fade 2 - k d of the tree program: opaque at 300 units, half at 500, gone past 667 (k = 0.003).
    SetTreeConstants(0.003f);
    const float* c4 = Constant(4);
    EXPECT_FLOAT_EQ(c4[0], 0.003f);
    for (auto [d, fade] : {std::pair{300.0f, 1.1f}, {500.0f, 0.5f}, {667.0f, 0.0f}})
        EXPECT_NEAR(c4[3] - (d * c4[0] - c4[1]), fade, 2e-3) << d;

    // Identity view: the third row is (0, 0, 1), so dx = 0 and dz = -1: the angle is atan(-inf) - pi/2.
    const float a = -std::numbers::pi_v<float>;
    ExpectConstant(6, std::cos(a), 0.0f, -std::sin(a), 0.0f);
    ExpectConstant(8, std::sin(a), 0.0f, std::cos(a), 0.0f);
    ExpectConstant(9, 0.0f, 0.0f, 0.0f, 1.0f);

    SetGrassConstants(0.1f);
    EXPECT_FLOAT_EQ(grass_time, 90.01f);
    ExpectConstant(9, std::sin(grass_time) / 10.0f, 0.5f, 0.1f, 0.0f);
    ExpectConstant(10, 1.0f, -1.0f / 6, 1.0f / 120, -1.0f / 5040);
    ExpectConstant(12, 3.0f * grass_time, 0.5f, 0.5f, 1.0f);
    SetGrassConstants(0.1f);
    EXPECT_FLOAT_EQ(grass_time, 90.02f);
}

TEST_F(TerrainPrograms, BillboardAngleFollowsTheViewsThirdRow)
{
    constexpr float pi = std::numbers::pi_v<float>;
    struct Case {
        float m31, m33, angle;
    } cases[] = {
        {0.0f, 1.0f, -pi},                     // dx 0, dz -1: atan(-inf) = -pi/2, then -pi/2
        {0.0f, -1.0f, 0.0f},                   // dx 0, dz 1: atan(+inf) - pi/2
        {1.0f, 0.0f, pi / 2},                  // dx > 0: + pi/2
        {-1.0f, -1.0f, -pi / 4 - pi / 2 + 0.0f}, // dz / dx = -1
        {0.0f, 0.0f, -pi / 2},                 // straight down: no ground direction
    };
    for (const Case& c : cases) {
        RenderMatrix view;
        view.at(2, 0) = c.m31;
        view.at(2, 1) = 0.5f;
        view.at(2, 2) = c.m33;
        const float angle = billboard_angle(view);
        EXPECT_FALSE(std::isnan(angle));
        EXPECT_NEAR(angle, c.angle, 1e-5) << c.m31 << " " << c.m33;
    }
}

TEST_F(TerrainPrograms, ProbeReadsTheDeviceVersionsAndTakesOverrides)
{
    ProbeShaderVersions(0.0f, 0.0f);
    EXPECT_FLOAT_EQ(pixel_shader_version, 2.0f);
    EXPECT_FLOAT_EQ(vertex_shader_version, 2.0f);
    ProbeShaderVersions(1.0f, 0.0f);
    EXPECT_FLOAT_EQ(pixel_shader_version, 1.0f);

    // The older model forced through the environment.
    device.reset();
    gfx_device = nullptr;
    setenv("ORVAX_SHADER_MODEL", "1.1", 1);
    make();
    unsetenv("ORVAX_SHADER_MODEL");
    gfx_device = device.get();
    ProbeShaderVersions(0.0f, 0.0f);
    EXPECT_NEAR(pixel_shader_version, 1.1f, 1e-6);
    EXPECT_NEAR(vertex_shader_version, 1.1f, 1e-6);

    // Without a device both stay as they were.
    gfx_device = nullptr;
    pixel_shader_version = vertex_shader_version = 0.0f;
    ProbeShaderVersions(0.0f, 0.0f);
    EXPECT_EQ(pixel_shader_version, 0.0f);
}

// The tree and grass programs drawn on the GL device: the fade with distance and the wind's sway.
class TerrainProgramsGl : public ::testing::Test {
  protected:
    static constexpr std::uint32_t size = 64;
    struct Vertex {
        float x, y, z;
        std::uint32_t colour;
        float u0, v0, ox, oy;
    };
    void SetUp() override
    {
        dev = make_test_gl_device(size, size);
        ASSERT_TRUE(dev);
        dev->SetTextureStageState(0, kTssColorOp, kTopSelectArg1);
        dev->SetTextureStageState(0, kTssColorArg1, kTaDiffuse);
        dev->SetTextureStageState(0, kTssAlphaOp, kTopSelectArg1);
        dev->SetTextureStageState(0, kTssAlphaArg1, kTaDiffuse);
        dev->SetFVF(kFvfXyz | kFvfDiffuse | kFvfTex2);
        // No turn: the offset adds to x and y.
        Constant(6, 1, 0, 0, 0);
        Constant(7, 0, 1, 0, 0);
        Constant(8, 0, 0, 1, 0);
    }
    void TearDown() override
    {
        if (!dev) return;
        dev->SetVertexProgram(VertexProgramHandle());
        if (program) dev->Release(program);
    }
    void Use(std::string_view text)
    {
        AsmProgram p;
        ASSERT_TRUE(shader_asm_translate(text, &p, nullptr));
        ASSERT_EQ(dev->CreateVertexProgram(p.glsl, &program), kRenderOk) << dev->GetLastErrorText();
        dev->SetVertexProgram(program);
    }
    void Constant(std::uint32_t reg, float x, float y, float z, float w)
    {
        const float v[4] = {x, y, z, w};
        dev->SetVertexProgramConstantF(reg, v, 1);
    }
    std::vector<std::uint32_t> Draw(const Vertex (&strip)[4])
    {
        dev->Clear(0, nullptr, kClearTarget, 0, 1.0f, 0);
        EXPECT_EQ(dev->DrawPrimitiveUP(kPrimTriangleStrip, 2, strip, sizeof strip[0]), kRenderOk)
            << dev->GetLastErrorText();
        return read_test_back_buffer(*dev);
    }

    std::unique_ptr<GlRenderDevice> dev;
    VertexProgramHandle program;
};

TEST_F(TerrainProgramsGl, TreesFadeBetweenOnceAndTwiceTheInverseFactor)
{
    Use(tree_program_text);
    // x and y pass through, the distance d is z, which also divides: a quad at (+-d, +-d, d) fills the screen.
    Constant(0, 1, 0, 0, 0);
    Constant(1, 0, 1, 0, 0);
    Constant(2, 0, 0, 0.5f, 0);
    Constant(3, 0, 0, 1, 0);
    Constant(4, 0.003f, 1.0f, 0.5f, 1.0f);
    for (auto [d, alpha] : {std::pair{300.0f, 255.0}, {500.0f, 127.5}, {700.0f, 0.0}}) {
        const Vertex q[4] = {{-d, -d, d, 0xFFFFFFFFu, 0, 0, 0, 0},
                             {-d, d, d, 0xFFFFFFFFu, 0, 0, 0, 0},
                             {d, -d, d, 0xFFFFFFFFu, 0, 0, 0, 0},
                             {d, d, d, 0xFFFFFFFFu, 0, 0, 0, 0}};
        const std::uint32_t c = Draw(q)[size / 2 * size + size / 2];
        EXPECT_NEAR(double(c >> 24), alpha, 1.0) << d;
        EXPECT_EQ(c & 0xFFFFFFu, 0xFFFFFFu) << d;
    }
}

TEST_F(TerrainProgramsGl, TheWindMovesTheTopOfABladeAndNeverItsBase)
{
    Use(grass_program_text);
    Constant(0, 1, 0, 0, 0);
    Constant(1, 0, 1, 0, 0);
    Constant(2, 0, 0, 0, 0.5f);
    Constant(3, 0, 0, 0, 1);
    Constant(4, 0, 1.0f, 0.5f, 1.0f);
    const float pi = std::numbers::pi_v<float>;
    // A phase of about pi/2 (sqrt(o.x^2 + 0.25) x pi): the sine is nearly 1, the sway 0.1 per unit of height.
    Constant(9, 0, 0.5f, 0.1f, 0);
    Constant(10, 1.0f, -1.0f / 6, 1.0f / 120, -1.0f / 5040);
    Constant(12, pi, 0.5f, 0.5f, 1.0f);
    Constant(13, pi, 1.0f / (2 * pi), 2 * pi, 0.05f);
    // A blade 0.1 wide from y = -0.5 (its base, offset y 0) to 0.5 (offset y 1).
    const Vertex q[4] = {{0, -0.5f, 0, 0xFFFFFFFFu, 0, 0, -0.05f, 0},
                         {0, -0.5f, 0, 0xFFFFFFFFu, 0, 0, -0.05f, 1},
                         {0, -0.5f, 0, 0xFFFFFFFFu, 0, 0, 0.05f, 0},
                         {0, -0.5f, 0, 0xFFFFFFFFu, 0, 0, 0.05f, 1}};
    const std::vector<std::uint32_t> px = Draw(q);
    const auto lit = [&](int x, int row) { return px[std::size_t(row) * size + std::size_t(x)] != 0; };
    // Near the base the blade covers pixels 30..33; near the top it has moved about 3 pixels right.
    EXPECT_TRUE(lit(31, 47));
    EXPECT_TRUE(lit(32, 47));
    EXPECT_FALSE(lit(35, 47));
    EXPECT_TRUE(lit(35, 17));
    EXPECT_FALSE(lit(31, 17));
}

} // namespace
