// The fixed-function pipeline generated as GLSL: texture stages, alpha test, fog, lighting, texture
// coordinates, flat shading, point sprites, bump mapping and the text state block, drawn headless and
// checked against the formulas of the fixed-function pipeline.
#include "platform/render/ffp_generator.h"

#include "support/gl_test_device.h"
#include "support/reference_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>

namespace {

// The checks hard-code pixel positions that follow from this size. With identity transforms (0, 0)
// lands on pixel (32, 24) and (-0.5, 0.5) on (16, 12), so a new size means new sample points and a
// new reference image.
constexpr std::uint32_t kW = 64, kH = 48;

using Rgba = std::array<double, 4>; // r, g, b, a in 0..1

// Alpha sits in the top byte but goes last in the result. 0xC0804020 becomes about {0.502, 0.251,
// 0.125, 0.753}, so index 3 is alpha in all the formulas below.
Rgba rgba(std::uint32_t c)
{
    return {((c >> 16) & 0xff) / 255.0, ((c >> 8) & 0xff) / 255.0, (c & 0xff) / 255.0, (c >> 24) / 255.0};
}

// Render and stage states are 32-bit integers, and those that hold a float expect its bit pattern,
// not its value: 1.0f must go in as 0x3F800000. Copying the bytes avoids reading a float through
// an integer pointer.
std::uint32_t bits(float f)
{
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// The field order and the 32-byte size must match kTlFvf, because the vertices are handed over as
// raw memory with sizeof as the stride. A field added or moved here needs the same change in the
// format.
struct TlVertex { // XYZRHW, DIFFUSE, SPECULAR, TEX1
    float x, y, z, rhw;
    std::uint32_t diffuse, specular;
    float u, v;
};
constexpr std::uint32_t kTlFvf = kFvfXyzRhw | kFvfDiffuse | kFvfSpecular | kFvfTex1;

// 28 bytes, laid out as kLitFvf says. The position is untransformed, so these vertices go through
// the matrices, the lighting and the computed fog, which pre-transformed ones skip.
struct LitVertex { // XYZ, NORMAL, DIFFUSE
    float x, y, z, nx, ny, nz;
    std::uint32_t diffuse;
};
constexpr std::uint32_t kLitFvf = kFvfXyz | kFvfNormal | kFvfDiffuse;

// 20 bytes without normal or diffuse colour. The test that uses it selects the texture alone in
// stage 0, so no vertex colour reaches its result.
struct TexVertex { // XYZ, TEX1
    float x, y, z, u, v;
};

// Each test gets its own device, so states set by one do not reach the next. Within a test they do
// persist: helpers and cases change just the states they name, and the order of the calls matters.
class Ffp : public ::testing::Test {
  protected:
    void SetUp() override
    {
        dev = make_test_gl_device(kW, kH);
        // A fatal failure here makes the test body be skipped, but TearDown still runs, which is
        // why that checks dev before using it.
        ASSERT_TRUE(dev);
        Clear();
    }

    // The flags name the colour target alone, so the depth and stencil values passed along have no
    // effect.
    void Clear(std::uint32_t color = 0xFF000000) { dev->Clear(0, nullptr, kClearTarget, color, 1.0f, 0); }

    // A quad over the pixels x0..x1-1, y0..y1-1 with one colour pair and one texture coordinate.
    void Quad(int x0, int y0, int x1, int y1, std::uint32_t diffuse, std::uint32_t specular = 0, float u = 0.5f,
              float v = 0.5f, float z = 0.5f)
    {
        // Pixel centres lie at whole coordinates for pre-transformed vertices, so the edges are
        // moved by half a pixel. For 0 to 8 they run from -0.5 to 7.5 and enclose the centres 0 to
        // 7 exactly; without the shift the edges would run through pixel centres.
        float l = static_cast<float>(x0) - 0.5f, t = static_cast<float>(y0) - 0.5f;
        float r = static_cast<float>(x1) - 0.5f, b = static_cast<float>(y1) - 0.5f;
        TlVertex q[4] = {{l, t, z, 1, diffuse, specular, u, v},
                         {r, t, z, 1, diffuse, specular, u, v},
                         {l, b, z, 1, diffuse, specular, u, v},
                         {r, b, z, 1, diffuse, specular, u, v}};
        dev->SetFVF(kTlFvf);
        // A fatal assertion leaves this helper, not the test that called it. The test goes on and
        // its colour checks then fail as well.
        ASSERT_EQ(dev->DrawPrimitiveUP(kPrimTriangleStrip, 2, q, sizeof q[0]), kRenderOk) << dev->GetLastErrorText();
    }

    // A lit point of three by three pixels; the transforms are identity unless a test sets them, so
    // (x, y) is also where it lands on the screen.
    void LitPoint(float x, float y, float z, std::uint32_t diffuse = 0xFFFFFFFF, float nx = 0, float ny = 0,
                  float nz = -1)
    {
        // Three pixels leave room for rounding: a sample computed one pixel beside the centre
        // still hits the point. The size stays set for later point draws until a test changes it.
        dev->SetRenderState(kRsPointSize, bits(3.0f));
        LitVertex v{x, y, z, nx, ny, nz, diffuse};
        dev->SetFVF(kLitFvf);
        ASSERT_EQ(dev->DrawPrimitiveUP(kPrimPointList, 1, &v, sizeof v), kRenderOk) << dev->GetLastErrorText();
    }

    // Every call reads back the whole target to return one pixel, with row 0 at the top. x must
    // stay below kW and y below kH, as the index is not checked. Code that needs many pixels
    // should read the buffer once, as the point size check does.
    std::uint32_t At(int x, int y) { return read_test_back_buffer(*dev)[static_cast<std::size_t>(y) * kW + x]; }

    // The tolerance counts in steps of 1/255. The wanted value is clamped first, so callers can
    // pass the raw result of a formula: 1.3 is expected as 255 and -0.4 as 0, as the target
    // saturates. Failures do not stop the test, so each wrong channel is reported.
    static void ExpectColor(std::uint32_t got, const Rgba& want, double tolerance = 1.5, bool alpha = true)
    {
        Rgba g = rgba(got);
        const char* names = "rgba";
        for (int i = 0; i < (alpha ? 4 : 3); ++i)
            EXPECT_NEAR(g[i] * 255, std::clamp(want[i], 0.0, 1.0) * 255, tolerance)
                << "channel " << names[i] << std::hex << " of 0x" << got;
    }

    // The third argument, the result register, the coordinate index and the transform flags are
    // left as they were. Tests that need them set them separately, and they survive later calls
    // for the same stage.
    void Stage(std::uint32_t stage, std::uint32_t cop, std::uint32_t c1, std::uint32_t c2, std::uint32_t aop,
               std::uint32_t a1, std::uint32_t a2)
    {
        dev->SetTextureStageState(stage, kTssColorOp, cop);
        dev->SetTextureStageState(stage, kTssColorArg1, c1);
        dev->SetTextureStageState(stage, kTssColorArg2, c2);
        dev->SetTextureStageState(stage, kTssAlphaOp, aop);
        dev->SetTextureStageState(stage, kTssAlphaArg1, a1);
        dev->SetTextureStageState(stage, kTssAlphaArg2, a2);
    }

    // All four texels are equal, so the sample does not depend on coordinates or filtering. The
    // handle is put on the list that TearDown releases; textures made elsewhere have to be added
    // to it by hand.
    TextureHandle Solid(std::uint32_t color)
    {
        TextureHandle t = make_test_texture(*dev, 2, 2, [=](std::uint32_t, std::uint32_t) { return color; });
        textures.push_back(t);
        return t;
    }

    void TearDown() override
    {
        if (!dev) return;
        // Unbinding comes first so that no stage still refers to a texture when it is released.
        // The device itself goes later, with the fixture's members.
        for (std::uint32_t s = 0; s < 8; ++s) dev->SetTexture(s, TextureHandle());
        for (TextureHandle t : textures) dev->Release(t);
    }

    std::unique_ptr<GlRenderDevice> dev;
    std::vector<TextureHandle> textures;
};

// The three alphas differ (about 0.75, 0.5 and 0.25), so a blend that takes its factor from the
// wrong source gives a visibly different colour. Red and blue differ within each colour too, which
// shows up swapped channels.
const std::uint32_t kTex = 0xC0804020, kDiffuse = 0x80204080, kFactor = 0x40FF8000;

} // namespace

// One quad is drawn per table row and compared with the formula in that row. The first stage has
// no earlier result, so its current colour is the diffuse colour; that is why blending by current
// alpha expects the same as blending by diffuse alpha.
TEST_F(Ffp, TextureStageOperationsFollowTheirFormulas)
{
    Rgba t = rgba(kTex), d = rgba(kDiffuse), f = rgba(kFactor);
    dev->SetTexture(0, Solid(kTex));
    dev->SetRenderState(kRsTextureFactor, kFactor);
    // The formulas are left unclamped. In red the texture has 128 and the diffuse colour 32, so
    // modulate gives 16, the 4x form 64 and add signed 32.5. Subtract in blue gives 32 - 128,
    // which ExpectColor clamps to 0. An arg0 of 0 stands in the rows whose operation takes two
    // arguments.
    struct Case {
        const char* name;
        std::uint32_t op, arg1, arg2, arg0;
        std::function<double(int)> want; // per channel r, g, b (alpha: the texture's, or the dot product)
    } cases[] = {
        {"select 1", kTopSelectArg1, kTaTexture, kTaDiffuse, 0, [&](int i) { return t[i]; }},
        {"select 2", kTopSelectArg2, kTaTexture, kTaDiffuse, 0, [&](int i) { return d[i]; }},
        {"modulate", kTopModulate, kTaTexture, kTaDiffuse, 0, [&](int i) { return t[i] * d[i]; }},
        {"modulate 2x", kTopModulate2x, kTaTexture, kTaDiffuse, 0, [&](int i) { return 2 * t[i] * d[i]; }},
        {"modulate 4x", kTopModulate4x, kTaTexture, kTaDiffuse, 0, [&](int i) { return 4 * t[i] * d[i]; }},
        {"add", kTopAdd, kTaTexture, kTaDiffuse, 0, [&](int i) { return t[i] + d[i]; }},
        {"add signed", kTopAddSigned, kTaTexture, kTaDiffuse, 0, [&](int i) { return t[i] + d[i] - 0.5; }},
        {"add signed 2x", kTopAddSigned2x, kTaTexture, kTaDiffuse, 0, [&](int i) { return 2 * (t[i] + d[i] - 0.5); }},
        {"subtract", kTopSubtract, kTaTexture, kTaDiffuse, 0, [&](int i) { return t[i] - d[i]; }},
        {"add smooth", kTopAddSmooth, kTaTexture, kTaDiffuse, 0, [&](int i) { return t[i] + d[i] - t[i] * d[i]; }},
        {"blend diffuse alpha", kTopBlendDiffuseAlpha, kTaTexture, kTaDiffuse, 0,
         [&](int i) { return t[i] * d[3] + d[i] * (1 - d[3]); }},
        {"blend texture alpha", kTopBlendTextureAlpha, kTaTexture, kTaDiffuse, 0,
         [&](int i) { return t[i] * t[3] + d[i] * (1 - t[3]); }},
        {"blend factor alpha", kTopBlendFactorAlpha, kTaTexture, kTaDiffuse, 0,
         [&](int i) { return t[i] * f[3] + d[i] * (1 - f[3]); }},
        {"blend current alpha", kTopBlendCurrentAlpha, kTaTexture, kTaDiffuse, 0,
         [&](int i) { return t[i] * d[3] + d[i] * (1 - d[3]); }},
        {"blend texture alpha pm", kTopBlendTextureAlphaPm, kTaTexture, kTaDiffuse, 0,
         [&](int i) { return t[i] + d[i] * (1 - t[3]); }},
        {"modulate alpha add color", kTopModulateAlphaAddColor, kTaTexture, kTaDiffuse, 0,
         [&](int i) { return t[i] + t[3] * d[i]; }},
        {"multiply add", kTopMultiplyAdd, kTaTexture, kTaDiffuse, kTaTFactor,
         [&](int i) { return f[i] + t[i] * d[i]; }},
        {"lerp", kTopLerp, kTaTexture, kTaDiffuse, kTaTFactor, [&](int i) { return f[i] * t[i] + (1 - f[i]) * d[i]; }},
        {"complement", kTopSelectArg1, kTaTexture | kTaComplement, kTaDiffuse, 0, [&](int i) { return 1 - t[i]; }},
        {"alpha replicate", kTopSelectArg1, kTaDiffuse | kTaAlphaReplicate, kTaDiffuse, 0, [&](int) { return d[3]; }},
        {"texture factor", kTopSelectArg1, kTaTFactor, kTaDiffuse, 0, [&](int i) { return f[i]; }},
        {"dot product", kTopDotProduct3, kTaTexture, kTaDiffuse, 0,
         [&](int) {
             // Both colours are expanded from 0..1 to -1..1 before the products are summed. Here
             // that is about -0.003 + 0.248 - 0.003 = 0.242, or 62 of 255. The channel index is
             // unused because the sum goes to every channel.
             double s = 0;
             for (int k = 0; k < 3; ++k) s += (2 * t[k] - 1) * (2 * d[k] - 1);
             return s;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage(0, c.op, c.arg1, c.arg2, kTopSelectArg1, kTaTexture, kTaDiffuse);
        dev->SetTextureStageState(0, kTssColorArg0, c.arg0);
        // Each case covers the same cell completely, so nothing of the previous case remains and
        // no clear is needed between them.
        Quad(0, 0, 8, 8, kDiffuse);
        // The dot product is written to alpha as well and overrides the stage's alpha operation.
        // In the other cases alpha is the texture's, as selected above.
        Rgba want = {c.want(0), c.want(1), c.want(2), c.op == kTopDotProduct3 ? c.want(0) : t[3]};
        ExpectColor(At(4, 4), want, 2.0);
    }
}

TEST_F(Ffp, StagesChainThroughCurrentTempAndSpecular)
{
    Rgba t0 = rgba(kTex), t1 = rgba(0xFF40C0FF), d = rgba(kDiffuse), f = rgba(kFactor), s = rgba(0x00302010);
    dev->SetTexture(0, Solid(kTex));
    dev->SetTexture(1, Solid(0xFF40C0FF));
    dev->SetRenderState(kRsTextureFactor, kFactor);
    // Stage 0 modulates into the temporary register, stage 1 takes the second texture, stage 2 adds the
    // temporary and stage 3 blends towards the texture factor by the current alpha; then the specular
    // colour is added.
    Stage(0, kTopModulate, kTaTexture, kTaDiffuse, kTopModulate, kTaTexture, kTaDiffuse);
    // With the result sent to the temporary register, current keeps the diffuse colour. Stage 1
    // relies on this for its alpha, and so does the last check of this test.
    dev->SetTextureStageState(0, kTssResultArg, kTaTemp);
    Stage(1, kTopSelectArg1, kTaTexture, kTaCurrent, kTopSelectArg2, kTaTexture, kTaCurrent);
    // The vertices carry a single set of coordinates, while a stage by default uses the set with
    // its own number. Stage 1 is therefore pointed at set 0.
    dev->SetTextureStageState(1, kTssTexCoordIndex, 0);
    Stage(2, kTopAdd, kTaCurrent, kTaTemp, kTopAdd, kTaCurrent, kTaTemp);
    Stage(3, kTopBlendCurrentAlpha, kTaTFactor, kTaCurrent, kTopSelectArg1, kTaCurrent, kTaCurrent);
    dev->SetRenderState(kRsSpecularEnable, 1);
    Quad(0, 0, 8, 8, kDiffuse, 0x00302010);
    Rgba want;
    // Traced: the temporary alpha is 0.753 x 0.502 = 0.378, stage 1 passes on 0.502, and stage 2
    // adds them to 0.880. That is the weight of the texture factor in stage 3.
    double temp_a = t0[3] * d[3], cur_a = d[3] + temp_a; // stage 1 keeps the diffuse alpha as current
    for (int i = 0; i < 3; ++i) {
        double temp = t0[i] * d[i];
        // Every stage saturates before the next one reads it. In blue 255 + 16 becomes 255 here;
        // without the clamp the excess would leak into the blend of stage 3.
        double cur = std::min(1.0, t1[i] + temp);
        double a = std::min(1.0, cur_a);
        want[i] = f[i] * a + cur * (1 - a) + s[i];
    }
    want[3] = std::min(1.0, cur_a);
    ExpectColor(At(4, 4), want, 2.0);
    // A disabled stage ends the chain there.
    dev->SetTextureStageState(1, kTssColorOp, kTopDisable);
    dev->SetRenderState(kRsSpecularEnable, 0);
    Quad(0, 0, 8, 8, kDiffuse);
    ExpectColor(At(4, 4), {d[0], d[1], d[2], d[3]}, 1.5); // current stays the diffuse colour: the result went to temp
}

// The three alphas lie just below, at and just above the reference. That gives each of the eight
// functions its own pattern of passes, so no two of them can be confused.
TEST_F(Ffp, AlphaTestComparesWithTheReference)
{
    Stage(0, kTopSelectArg2, kTaTexture, kTaDiffuse, kTopSelectArg2, kTaTexture, kTaDiffuse);
    dev->SetRenderState(kRsAlphaTestEnable, 1);
    dev->SetRenderState(kRsAlphaRef, 0x80);
    const std::uint32_t alphas[3] = {0x7F, 0x80, 0x81};
    struct {
        std::uint32_t func;
        bool pass[3];
    } cases[] = {
        {kCmpNever, {false, false, false}},      {kCmpLess, {true, false, false}},
        {kCmpEqual, {false, true, false}},       {kCmpLessEqual, {true, true, false}},
        {kCmpGreater, {false, false, true}},     {kCmpNotEqual, {true, false, true}},
        {kCmpGreaterEqual, {false, true, true}}, {kCmpAlways, {true, true, true}},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.func);
        dev->SetRenderState(kRsAlphaFunc, c.func);
        // A rejected quad leaves the pixel as it was, so the white of the previous function has to
        // be removed first.
        Clear();
        for (int i = 0; i < 3; ++i) Quad(i * 8, 0, i * 8 + 8, 8, alphas[i] << 24 | 0xFFFFFF);
        // Alpha is masked out: white shows that the quad passed, while the black of the clear
        // shows that it was rejected.
        for (int i = 0; i < 3; ++i) EXPECT_EQ((At(i * 8 + 4, 4) & 0xFFFFFF) == 0xFFFFFF, c.pass[i]) << i;
    }
}

TEST_F(Ffp, FogPerVertexAndPerPixel)
{
    // A perspective projection: clip (x, y, z / 2, z), so w is the distance along the view.
    RenderMatrix proj;
    // Vectors are rows, so the element at (2, 3) copies z into w, and (3, 3) must be 0 or w would
    // be z + 1. A point at z = 5 gets clip z 2.5 and w 5, which is a depth of 0.5.
    proj.at(2, 2) = 0.5f;
    proj.at(2, 3) = 1.0f;
    proj.at(3, 3) = 0.0f;
    Stage(0, kTopSelectArg2, kTaTexture, kTaDiffuse, kTopSelectArg2, kTaTexture, kTaDiffuse);
    // Without lighting the vertex colour reaches the stage unchanged, so just the fog alters the
    // red of the points.
    dev->SetRenderState(kRsLighting, 0);
    dev->SetRenderState(kRsFogEnable, 1);
    dev->SetRenderState(kRsFogColor, 0xFF00FF00);
    // At distance 5 these values give a linear factor of (10 - 5) / 8 = 0.625. The density of 0.1
    // below gives exp(-0.5) = 0.607 and, squared, exp(-0.25) = 0.779.
    dev->SetRenderState(kRsFogStart, bits(2.0f));
    dev->SetRenderState(kRsFogEnd, bits(10.0f));
    dev->SetRenderState(kRsFogDensity, bits(0.1f));
    // The factor is the share of the point's own colour that remains: 1 is no fog, 0 is fog colour
    // alone. The range row measures the true distance, sqrt(2 x 2 + 4 x 4) = 4.47, for 0.691 where
    // z alone would give 0.75. The row without perspective has w = 1 everywhere, so its fog
    // distance is the depth 0.5.
    struct Case {
        const char* name;
        std::uint32_t table, vertex;
        bool range, perspective;
        float x, y, z; // where the point lies in camera space
        double factor;
    } cases[] = {
        {"vertex linear", kFogNone, kFogLinear, false, true, 0, 0, 5, (10 - 5) / 8.0},
        {"vertex exp", kFogNone, kFogExp, false, true, 0, 0, 5, std::exp(-0.5)},
        {"vertex exp2", kFogNone, kFogExp2, false, true, 0, 0, 5, std::exp(-0.25)},
        {"vertex linear, range", kFogNone, kFogLinear, true, true, 2, 0, 4, (10 - std::sqrt(20.0)) / 8.0},
        {"pixel linear from w", kFogLinear, kFogNone, false, true, 0, 0, 5, (10 - 5) / 8.0},
        {"pixel exp from w", kFogExp, kFogNone, false, true, 0, 0, 5, std::exp(-0.5)},
        {"pixel exp from depth", kFogExp, kFogNone, false, false, 0, 0, 0.5f, std::exp(-0.05)},
        {"vertex mode ignored under a table mode", kFogLinear, kFogExp, false, true, 0, 0, 5, (10 - 5) / 8.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dev->SetTransform(kTransformProjection, c.perspective ? proj : RenderMatrix());
        dev->SetRenderState(kRsFogTableMode, c.table);
        dev->SetRenderState(kRsFogVertexMode, c.vertex);
        dev->SetRenderState(kRsRangeFogEnable, c.range);
        Clear();
        LitPoint(c.x, c.y, c.z, 0xFFFF0000);
        // Maps the position after the perspective divide from -1..1 to the 64 columns. The range
        // case has x / z = 0.5 and lands on 48, the others on 32.
        int px = static_cast<int>((c.perspective ? c.x / c.z : c.x) * 0.5f * kW + kW / 2);
        // A red point under green fog shows the factor directly in red and the rest in green.
        // Alpha is not fogged and stays 1.
        ExpectColor(At(px, kH / 2), {c.factor, 1 - c.factor, 0, 1}, 1.5);
    }
    // Pre-transformed vertices take their fog factor from the specular alpha.
    dev->SetRenderState(kRsFogTableMode, kFogNone);
    dev->SetRenderState(kRsFogVertexMode, kFogLinear);
    Quad(0, 0, 8, 8, 0xFFFF0000, 0x40000000);
    ExpectColor(At(4, 4), {0x40 / 255.0, 1 - 0x40 / 255.0, 0, 1}, 1.5);
    // Without fog the colour is untouched.
    dev->SetRenderState(kRsFogEnable, 0);
    Quad(0, 0, 8, 8, 0xFFFF0000, 0x40000000);
    EXPECT_EQ(At(4, 4), 0xFFFF0000u);
}

// Stage 0 passes the diffuse colour through, so a pixel shows the lit vertex colour itself. The
// lighting states build up from step to step: a step that changes the vertex colour source, a
// light or the specular state leaves it so for those after it unless it is set back.
TEST_F(Ffp, LightsFollowTheLightingEquation)
{
    Stage(0, kTopSelectArg2, kTaTexture, kTaDiffuse, kTopSelectArg2, kTaTexture, kTaDiffuse);
    dev->SetRenderState(kRsLighting, 1);
    dev->SetRenderState(kRsAmbient, 0x00202020);
    dev->SetRenderState(kRsSpecularEnable, 0);
    RenderMaterial m;
    m.diffuse = {0.5f, 0.5f, 0.5f, 0.75f};
    m.ambient = {1, 1, 1, 1};
    m.emissive = {0.1f, 0, 0, 0};
    m.specular = {1, 1, 1, 1};
    m.power = 10;
    dev->SetMaterial(m);
    const double ga = 0x20 / 255.0;
    const Rgba ld = {1, 0.5, 0.25, 1}, la = {0.2, 0.2, 0.2, 1};
    // Base light for the steps below, which copy it and change what they test. It shines along +z,
    // straight against the default normal (0, 0, -1) of LitPoint, so N.L is 1 unless a step says
    // otherwise.
    auto light = [&](std::uint32_t type) {
        RenderLight l;
        l.type = type;
        l.diffuse = {1, 0.5f, 0.25f, 1};
        l.ambient = {0.2f, 0.2f, 0.2f, 1};
        l.specular = {0.2f, 0.2f, 0.2f, 1};
        l.direction = {0, 0, 1};
        l.range = 10;
        l.attenuation0 = 1;
        return l;
    };
    // Emissive + material ambient x (global ambient + light ambient x a) + material diffuse x light x N.L x a.
    auto expect = [&](double atten_spot, double nl, const Rgba& md, double specular = 0) {
        Rgba w;
        // For the plain directional light red is 0.1 + 0.125 + 0.2 + 0.5 x 1 = 0.925 and green
        // 0.125 + 0.2 + 0.5 x 0.5 = 0.575. The material's ambient colour is 1 and so does not
        // appear as a factor. Attenuation and spot factor arrive as one product and scale the
        // light's ambient part too.
        for (int i = 0; i < 3; ++i)
            w[i] = (i == 0 ? 0.1 : 0) + (ga + la[i] * atten_spot) + md[i] * ld[i] * nl * atten_spot + specular;
        // Lights do not change alpha: it is that of the diffuse source, the material or the
        // vertex.
        w[3] = md[3];
        return w;
    };
    const Rgba md = {0.5, 0.5, 0.5, 0.75};
    const std::uint32_t colorless = 0xFFFFFFFF;

    SCOPED_TRACE("directional");
    dev->SetLight(0, light(kLightDirectional));
    dev->LightEnable(0, true);
    dev->SetRenderState(kRsColorVertex, 0);
    LitPoint(0, 0, 0.5f, colorless);
    ExpectColor(At(32, 24), expect(1, 1, md));

    // The vertex colour replaces the material's diffuse colour when it is the source.
    dev->SetRenderState(kRsColorVertex, 1);
    LitPoint(0, 0, 0.5f, 0x80408020);
    ExpectColor(At(32, 24), expect(1, 1, rgba(0x80408020)));
    dev->SetRenderState(kRsColorVertex, 0);

    // A point light at the camera: attenuation 1 / (1 + 2d) at d = 0.5, nothing beyond its range.
    RenderLight point = light(kLightPoint);
    point.attenuation1 = 2;
    dev->SetLight(0, point);
    LitPoint(0, 0, 0.5f);
    ExpectColor(At(32, 24), expect(0.5, 1, md));
    // The vertex is 0.5 away, beyond this range, so the light drops out with its ambient part too.
    // Emissive and global ambient remain.
    point.range = 0.4f;
    dev->SetLight(0, point);
    LitPoint(0, 0, 0.5f);
    ExpectColor(At(32, 24), expect(0, 1, md));

    // A spot light along the view: inside the inner cone, in the penumbra, outside the outer cone.
    RenderLight spot = light(kLightSpot);
    // Both angles span the full cone, so the cosines used below are those of half of them, 0.2 and
    // 0.4.
    spot.theta = 0.4f;
    spot.phi = 0.8f;
    spot.falloff = 1;
    dev->SetLight(0, spot);
    LitPoint(0, 0, 0.5f);
    ExpectColor(At(32, 24), expect(1, 1, md));
    // rho is the cosine of the angle between the spot's axis and the line to the vertex: 0.5 /
    // 0.522 = 0.958. With 0.980 inside and 0.921 outside the spot factor is 0.623. The normal is
    // parallel to the axis, so rho is N.L as well and is passed twice.
    double rho = 0.5 / std::sqrt(0.15 * 0.15 + 0.25);
    double inner = std::cos(0.2), outer = std::cos(0.4);
    Clear();
    LitPoint(0.15f, 0, 0.5f);
    ExpectColor(At(32 + static_cast<int>(0.15 * 32), 24), expect((rho - outer) / (inner - outer), rho, md));
    Clear();
    LitPoint(0.5f, 0, 0.5f);
    // At 45 degrees the vertex is outside the cone, so the factor is 0 and the N.L passed here
    // makes no difference.
    ExpectColor(At(48, 24), expect(0, rho, md));

    // Two directional lights add; the specular highlight of the second is added after the stages.
    dev->SetLight(0, light(kLightDirectional));
    RenderLight side = light(kLightDirectional);
    side.direction = {1, 0, 0}; // grazing: no diffuse, only its ambient
    dev->SetLight(1, side);
    dev->LightEnable(1, true);
    dev->SetRenderState(kRsSpecularEnable, 1);
    LitPoint(0, 0, 0.5f);
    Rgba w = expect(1, 1, md, 0.2); // N.H = 1 for the first light
    // The grazing light contributes its ambient colour and nothing else. Red now passes 1 and
    // saturates, so green and blue carry the check.
    for (int i = 0; i < 3; ++i) w[i] += la[i];
    ExpectColor(At(32, 24), w);
    dev->LightEnable(1, false);
    dev->SetRenderState(kRsSpecularEnable, 0);

    // A world matrix that scales by 2 shortens the normal to one half unless normals are normalised.
    RenderMatrix scale;
    // Normals are transformed by the inverse transpose, which turns a scale of 2 into one half,
    // and N.L halves with it. The vertex is drawn at z = 0.25 so that it still ends up at 0.5.
    scale.at(0, 0) = scale.at(1, 1) = scale.at(2, 2) = 2;
    dev->SetTransform(kTransformWorld, scale);
    LitPoint(0, 0, 0.25f);
    ExpectColor(At(32, 24), expect(1, 0.5, md));
    dev->SetRenderState(kRsNormalizeNormals, 1);
    LitPoint(0, 0, 0.25f);
    ExpectColor(At(32, 24), expect(1, 1, md));
}

TEST_F(Ffp, TextureCoordinatesAreTransformedGeneratedAndProjected)
{
    // Only texel (1, 2) of the 4x4 texture is white.
    TextureHandle tex = make_test_texture(
        *dev, 4, 4, [](std::uint32_t x, std::uint32_t y) { return x == 1 && y == 2 ? 0xFFFFFFFFu : 0xFF000000u; });
    textures.push_back(tex);
    dev->SetTexture(0, tex);
    Stage(0, kTopSelectArg1, kTaTexture, kTaDiffuse, kTopSelectArg1, kTaTexture, kTaDiffuse);
    // All four corners have the same coordinates, so the whole target shows one texel and the
    // centre pixel tells which. (0.3, 0.6) x 4 = (1.2, 2.4) falls into the white texel (1, 2).
    auto draw = [&](float u, float v) -> std::uint32_t {
        // This order of corners makes the strip clockwise on the screen, so culling of
        // counter-clockwise faces keeps it.
        TexVertex q[4] = {{-1, -1, 0.5f, u, v}, {-1, 1, 0.5f, u, v}, {1, -1, 0.5f, u, v}, {1, 1, 0.5f, u, v}};
        dev->SetFVF(kFvfXyz | kFvfTex1);
        // A fatal assertion cannot be used here, because the lambda returns a value.
        EXPECT_EQ(dev->DrawPrimitiveUP(kPrimTriangleStrip, 2, q, sizeof q[0]), kRenderOk) << dev->GetLastErrorText();
        return At(32, 24);
    };
    EXPECT_EQ(draw(0.3f, 0.6f), 0xFFFFFFFFu);
    EXPECT_EQ(draw(0.0f, 0.0f), 0xFF000000u);
    // Two coordinates transformed: the third row of the matrix translates them.
    RenderMatrix m;
    // A coordinate pair enters the matrix as (u, v, 1), so the row with index 2 is the one that
    // translates.
    m.at(2, 0) = 0.3f;
    m.at(2, 1) = 0.6f;
    dev->SetTransform(kTransformTexture0, m);
    dev->SetTextureStageState(0, kTssTextureTransformFlags, kTtfCount2);
    EXPECT_EQ(draw(0.0f, 0.0f), 0xFFFFFFFFu);
    // Three coordinates projected: divided by the third.
    m.at(2, 0) = 0.6f;
    m.at(2, 1) = 1.2f;
    // (0, 0, 1) becomes (0.6, 1.2, 2.0), and dividing by 2 gives (0.3, 0.6) again. Without the
    // division the sample would miss the white texel.
    m.at(2, 2) = 2.0f;
    dev->SetTransform(kTransformTexture0, m);
    dev->SetTextureStageState(0, kTssTextureTransformFlags, kTtfCount3 | kTtfProjected);
    EXPECT_EQ(draw(0.0f, 0.0f), 0xFFFFFFFFu);
    // Camera-space positions as coordinates: the quad's corner at (-0.5, 0.5) wraps onto (0.5, 0.5),
    // which the matrix moves by (-0.2, 0.1) onto the white texel.
    RenderMatrix shift;
    // A position has four components with a last one of 1, so here the translation is in row 3,
    // not row 2. The result (-0.7, 0.6) wraps to (0.3, 0.6).
    shift.at(3, 0) = -0.2f;
    shift.at(3, 1) = 0.1f;
    dev->SetTransform(kTransformTexture0, shift);
    dev->SetTextureStageState(0, kTssTextureTransformFlags, kTtfCount2);
    dev->SetTextureStageState(0, kTssTexCoordIndex, kTciCameraSpacePosition);
    Clear();
    dev->SetRenderState(kRsPointSize, bits(3.0f));
    // A point has a single position and therefore a single generated coordinate. Its own (0, 0)
    // would select a black texel, so white shows that it was not used. It lands on pixel (16, 12).
    TexVertex p{-0.5f, 0.5f, 0.5f, 0, 0};
    dev->SetFVF(kFvfXyz | kFvfTex1);
    ASSERT_EQ(dev->DrawPrimitiveUP(kPrimPointList, 1, &p, sizeof p), kRenderOk);
    EXPECT_EQ(At(16, 12), 0xFFFFFFFFu);
}

// OpenGL by default takes a flat colour from the last vertex of a triangle, while the
// fixed-function rules take the first. Blue instead of red would mean that this difference was not
// bridged.
TEST_F(Ffp, FlatShadingTakesTheFirstVertexColour)
{
    Stage(0, kTopSelectArg2, kTaTexture, kTaDiffuse, kTopSelectArg2, kTaTexture, kTaDiffuse);
    TlVertex tri[3] = {{2, 2, 0.5f, 1, 0xFFFF0000, 0, 0, 0},
                       {40, 2, 0.5f, 1, 0xFF00FF00, 0, 0, 0},
                       {2, 40, 0.5f, 1, 0xFF0000FF, 0, 0, 0}};
    dev->SetFVF(kTlFvf);
    dev->SetRenderState(kRsShadeMode, kShadeFlat);
    ASSERT_EQ(dev->DrawPrimitiveUP(kPrimTriangleList, 1, tri, sizeof tri[0]), kRenderOk);
    EXPECT_EQ(At(10, 10), 0xFFFF0000u);
    // A second sample near the green corner shows that the colour is constant over the triangle
    // and not just mostly red near its first vertex.
    EXPECT_EQ(At(30, 5), 0xFFFF0000u);
    dev->SetRenderState(kRsShadeMode, kShadeGouraud);
    ASSERT_EQ(dev->DrawPrimitiveUP(kPrimTriangleList, 1, tri, sizeof tri[0]), kRenderOk);
    EXPECT_NE(At(10, 10), 0xFFFF0000u);
}

TEST_F(Ffp, PointSpritesSpanTheTextureFromTheTopLeft)
{
    // Texels run row by row: red and green on top, blue and white below. The four colours reveal
    // both a mirrored and an upside-down sprite.
    const std::uint32_t quads[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    TextureHandle tex =
        make_test_texture(*dev, 2, 2, [&](std::uint32_t x, std::uint32_t y) { return quads[y * 2 + x]; });
    textures.push_back(tex);
    dev->SetTexture(0, tex);
    Stage(0, kTopSelectArg1, kTaTexture, kTaDiffuse, kTopSelectArg1, kTaTexture, kTaDiffuse);
    dev->SetRenderState(kRsPointSpriteEnable, 1);
    dev->SetRenderState(kRsPointSize, bits(16.0f));
    TlVertex p{32, 24, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0};
    dev->SetFVF(kTlFvf);
    ASSERT_EQ(dev->DrawPrimitiveUP(kPrimPointList, 1, &p, sizeof p), kRenderOk);
    // The sprite covers the pixels 24 to 39 across and 16 to 31 down, so the four samples lie near
    // the middle of its quarters. The vertex coordinates are all (0, 0), so the spread must come
    // from the sprite itself.
    EXPECT_EQ(At(28, 20), quads[0]);
    EXPECT_EQ(At(36, 20), quads[1]);
    EXPECT_EQ(At(28, 28), quads[2]);
    EXPECT_EQ(At(36, 28), quads[3]);
    EXPECT_EQ(At(32 - 9, 24), 0xFF000000u); // 16 pixels across
    // With scaling, the size falls with the distance: viewport height x size x sqrt(1 / (a + b d + c d^2)),
    // here 48 x 1/3 x sqrt(1 / (16 x 0.25)) = 8 pixels at d = 0.5.
    dev->SetRenderState(kRsPointSpriteEnable, 0);
    dev->SetRenderState(kRsPointScaleEnable, 1);
    dev->SetRenderState(kRsPointScaleA, bits(0.0f));
    dev->SetRenderState(kRsPointScaleC, bits(16.0f));
    dev->SetRenderState(kRsPointSize, bits(1.0f / 3.0f));
    // The upper limit lies well above the 8 pixels expected, so it cannot cut the scaled size.
    dev->SetRenderState(kRsPointSizeMax, bits(64.0f));
    Clear();
    Stage(0, kTopSelectArg2, kTaTexture, kTaDiffuse, kTopSelectArg2, kTaTexture, kTaDiffuse);
    // Scaling needs a distance from the camera, so this vertex is untransformed, unlike the sprite
    // above.
    LitVertex v{0, 0, 0.5f, 0, 0, -1, 0xFFFFFFFF};
    dev->SetFVF(kLitFvf);
    ASSERT_EQ(dev->DrawPrimitiveUP(kPrimPointList, 1, &v, sizeof v), kRenderOk);
    auto px = read_test_back_buffer(*dev);
    int lit = 0;
    // Counts the white pixels of the row through the point's centre, which is its width.
    for (std::uint32_t x = 0; x < kW; ++x) lit += px[24 * kW + x] == 0xFFFFFFFFu;
    EXPECT_EQ(lit, 8);
}

TEST_F(Ffp, BumpMappingMovesTheNextStagesCoordinates)
{
    // The bump texture says (du, dv) = (0.3, 0.6); the matrix keeps them; stage 1 reads its texture at
    // (0, 0) + (0.3, 0.6), texel (1, 2).
    dev->SetTexture(0, Solid(0xFF4C9900));
    TextureHandle tex = make_test_texture(
        *dev, 4, 4, [](std::uint32_t x, std::uint32_t y) { return x == 1 && y == 2 ? 0xFFFFFFFFu : 0xFF000000u; });
    textures.push_back(tex);
    dev->SetTexture(1, tex);
    dev->SetTextureStageState(0, kTssColorOp, kTopBumpEnvMap);
    // The offset is (du, dv) times this 2x2 matrix. Red 0x4C is 0.298 and green 0x99 is 0.6, so
    // the diagonal of ones gives texel (1.19, 2.4), rounded down to (1, 2).
    dev->SetTextureStageState(0, kTssBumpEnvMat00, bits(1.0f));
    dev->SetTextureStageState(0, kTssBumpEnvMat11, bits(1.0f));
    Stage(1, kTopSelectArg1, kTaTexture, kTaCurrent, kTopSelectArg1, kTaTexture, kTaCurrent);
    // The bumped stage reads the same set as stage 0, and the quad passes (0, 0) in it. All of the
    // movement then comes from the bump texture.
    dev->SetTextureStageState(1, kTssTexCoordIndex, 0);
    Quad(0, 0, 8, 8, 0xFFFFFFFF, 0, 0, 0);
    EXPECT_EQ(At(4, 4), 0xFFFFFFFFu);
    // With a zero matrix the same bump texel moves nothing and stage 1 reads the black texel (0,
    // 0). This shows that the offset goes through the matrix.
    dev->SetTextureStageState(0, kTssBumpEnvMat00, bits(0.0f));
    dev->SetTextureStageState(0, kTssBumpEnvMat11, bits(0.0f));
    Quad(0, 0, 8, 8, 0xFFFFFFFF, 0, 0, 0);
    EXPECT_EQ(At(4, 4), 0xFF000000u);
}

TEST_F(Ffp, TextStateBlockDrawsGlyphsOverTheFrame)
{
    // A glyph texture as the fonts make it: A4R4G4B4, white with 4-bit coverage.
    const std::uint16_t coverage[4] = {0x0FFF, 0x7FFF, 0x8FFF, 0xFFFF};
    TextureHandle glyphs;
    ASSERT_EQ(dev->CreateTexture(4, 1, 1, 0, kFormatA4R4G4B4, kPoolManaged, &glyphs), kRenderOk);
    textures.push_back(glyphs);
    SurfaceHandle level;
    dev->GetSurfaceLevel(glyphs, 0, &level);
    LockedRect lr;
    ASSERT_EQ(dev->LockRect(level, nullptr, &lr, 0), kRenderOk);
    // The texture is one row high, so the eight bytes can be copied at once without regard to the
    // pitch.
    std::memcpy(lr.bits, coverage, sizeof coverage);
    dev->UnlockRect(level);
    dev->Release(level);

    // The drawing block, recorded as the fonts record it.
    ASSERT_EQ(dev->BeginStateBlock(), kRenderOk);
    dev->SetTexture(0, glyphs);
    dev->SetRenderState(kRsAlphaBlendEnable, 1);
    dev->SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
    dev->SetRenderState(kRsDestBlend, kBlendInvSrcAlpha);
    dev->SetRenderState(kRsAlphaTestEnable, 1);
    // Coverage 0 gives alpha 0 and is cut, while coverage 7 with the text's alpha gives about 90
    // of 255 and passes.
    dev->SetRenderState(kRsAlphaRef, 8);
    dev->SetRenderState(kRsAlphaFunc, kCmpGreaterEqual);
    dev->SetRenderState(kRsFillMode, kFillSolid);
    dev->SetRenderState(kRsCullMode, kCullCcw);
    dev->SetRenderState(kRsZEnable, 0);
    dev->SetRenderState(kRsStencilEnable, 0);
    dev->SetRenderState(kRsClipping, 1);
    dev->SetRenderState(kRsVertexBlend, 0);
    dev->SetRenderState(kRsClipPlaneEnable, 0);
    dev->SetRenderState(kRsIndexedVertexBlendEnable, 0);
    dev->SetRenderState(kRsFogEnable, 0);
    Stage(0, kTopModulate, kTaTexture, kTaDiffuse, kTopModulate, kTaTexture, kTaDiffuse);
    // Point sampling gives each glyph quad the coverage of exactly one texel. Filtering would mix
    // neighbouring columns and spoil the expected values.
    dev->SetSamplerState(0, kSampMinFilter, kFilterPoint);
    dev->SetSamplerState(0, kSampMagFilter, kFilterPoint);
    dev->SetSamplerState(0, kSampMipFilter, kFilterNone);
    dev->SetTextureStageState(0, kTssTexCoordIndex, 0);
    dev->SetTextureStageState(0, kTssTextureTransformFlags, kTtfDisable);
    dev->SetTextureStageState(1, kTssColorOp, kTopDisable);
    dev->SetTextureStageState(1, kTssAlphaOp, kTopDisable);
    StateBlockHandle block;
    ASSERT_EQ(dev->EndStateBlock(&block), kRenderOk);

    // Fog left on by the scene does not reach the text.
    dev->SetRenderState(kRsFogEnable, 1);
    dev->SetRenderState(kRsFogColor, 0xFF00FF00);
    Clear(0xFF204060);
    // The block has to be applied after the scene's states, because it is the fog state recorded
    // in it that switches the fog off again.
    ASSERT_EQ(dev->ApplyStateBlock(block), kRenderOk);
    // One glyph per coverage value, 8x8 pixels each, as indexed quads of four vertices (top left,
    // bottom left, top right, bottom right) with the font's index pattern.
    struct GlyphVertex {
        // 28 bytes in the order of the format set before the draw. It has no specular colour,
        // which is why TlVertex cannot be used here.
        float x, y, z, rhw;
        std::uint32_t color;
        float u, v;
    };
    std::vector<GlyphVertex> v;
    std::vector<std::uint16_t> idx;
    for (int g = 0; g < 4; ++g) {
        // Glyph g spans column g of the texture and starts at pixel 4 + 12g, with the same
        // half-pixel shift as Quad. The sample points 8 + 12g below are the middles of the quads.
        float x = 4.0f + g * 12.0f - 0.5f, y = 4.0f - 0.5f, u0 = g / 4.0f, u1 = (g + 1) / 4.0f;
        std::uint32_t color = 0xC0FFC080;
        v.push_back({x, y, 0.9f, 1, color, u0, 0});
        v.push_back({x, y + 8, 0.9f, 1, color, u0, 1});
        v.push_back({x + 8, y, 0.9f, 1, color, u1, 0});
        v.push_back({x + 8, y + 8, 0.9f, 1, color, u1, 1});
        std::uint16_t b = static_cast<std::uint16_t>(4 * g);
        // The triangles are bottom left, top left, bottom right and top right, bottom right, top
        // left. Both run clockwise on the screen and survive the culling in the block.
        for (std::uint16_t i : {1, 0, 3, 2, 3, 0}) idx.push_back(static_cast<std::uint16_t>(b + i));
    }
    dev->SetFVF(kFvfXyzRhw | kFvfDiffuse | kFvfTex1);
    ASSERT_EQ(dev->DrawIndexedPrimitiveUP(kPrimTriangleList, 0, 16, 8, idx.data(), kFormatIndex16, v.data(),
                                          sizeof(GlyphVertex)),
              kRenderOk)
        << dev->GetLastErrorText();
    Rgba bg = rgba(0xFF204060), text = rgba(0xC0FFC080);
    for (int g = 0; g < 4; ++g) {
        SCOPED_TRACE(g);
        // Four bits widen to eight by a factor of 17, so 7 becomes 119 and 15 becomes 255. For the
        // second glyph the blend weight is 119 / 255 x 0.753 = 0.351.
        double a = (coverage[g] >> 12) * 17 / 255.0 * text[3];
        std::uint32_t got = At(8 + g * 12, 8);
        if (g == 0) {
            EXPECT_EQ(got & 0xFFFFFF, 0x204060u); // no coverage: cut by the alpha test
            continue;
        }
        Rgba want;
        for (int i = 0; i < 3; ++i) want[i] = text[i] * a + bg[i] * (1 - a);
        // Alpha is left out, as the blend factors also act on the alpha written to the target and
        // the formula above covers colour alone.
        ExpectColor(got, want, 1.5, false);
    }
    // The counter-clockwise culling of the block removes a glyph drawn the other way round.
    std::swap(idx[18], idx[19]);
    // The last glyph owns the indices 18 to 23. Exchanging the first two of each of its triangles
    // reverses their direction while the vertices stay the same.
    std::swap(idx[21], idx[22]);
    Clear(0xFF204060);
    ASSERT_EQ(dev->DrawIndexedPrimitiveUP(kPrimTriangleList, 0, 16, 8, idx.data(), kFormatIndex16, v.data(),
                                          sizeof(GlyphVertex)),
              kRenderOk);
    EXPECT_EQ(At(8 + 36, 8) & 0xFFFFFF, 0x204060u);
    // The third glyph kept its order and must still be there, so an empty frame cannot pass as
    // successful culling.
    EXPECT_NE(At(8 + 24, 8) & 0xFFFFFF, 0x204060u);
    dev->Release(block);
}

TEST_F(Ffp, ProgramsAreMadeOncePerKey)
{
    Stage(0, kTopSelectArg2, kTaTexture, kTaDiffuse, kTopSelectArg2, kTaTexture, kTaDiffuse);
    Quad(0, 0, 8, 8, 0xFFFFFFFF);
    // The count is taken after a draw, so it already includes the program for this setup. The
    // checks compare with it instead of a fixed number.
    std::size_t n = dev->program_count();
    // Values that only change numbers reuse the program.
    dev->SetRenderState(kRsFogColor, 0xFF123456);
    dev->SetRenderState(kRsTextureFactor, 0x80808080);
    // Here the comparison function stays as it was. Switching the test on must not lead to another
    // program either.
    dev->SetRenderState(kRsAlphaTestEnable, 1);
    Quad(0, 0, 8, 8, 0xFF00FFFF);
    EXPECT_EQ(dev->program_count(), n);
    // A different operation makes a new one, and going back finds the old one.
    Stage(0, kTopModulate, kTaTexture, kTaDiffuse, kTopSelectArg2, kTaTexture, kTaDiffuse);
    Quad(0, 0, 8, 8, 0xFFFFFFFF);
    EXPECT_EQ(dev->program_count(), n + 1);
    Stage(0, kTopSelectArg2, kTaTexture, kTaDiffuse, kTopSelectArg2, kTaTexture, kTaDiffuse);
    Quad(0, 0, 8, 8, 0xFFFFFFFF);
    EXPECT_EQ(dev->program_count(), n + 1);
}

// Works on a plain state structure without a device, so it can check directly what goes into the
// keys that select a program.
TEST(FfpKey, IgnoresStatesThatDoNotShapeTheStages)
{
    DeviceState s;
    render_default_state(s, true);
    std::vector<VertexElement> tl = render_fvf_to_decl(kTlFvf);
    // Lighting states do not matter to pre-transformed vertices.
    FfVertexKey a = ff_vertex_key(s, tl);
    s.rs[kRsAmbient] = 0xFFFFFFFF;
    s.rs[kRsNormalizeNormals] = 1;
    s.lights[0].enabled = true;
    FfVertexKey b = ff_vertex_key(s, tl);
    // The whole structure is compared byte by byte, padding included, so the key must be filled
    // the same way each time, unused fields too.
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
    EXPECT_EQ(b.lighting, 0);
    // Lights in index order, at most eight, only enabled ones of a known type.
    std::vector<VertexElement> lit = render_fvf_to_decl(kLitFvf);
    s.lights.clear();
    // The lights sit at the indices 0, 3, 6 and so on, even ones spot and odd ones point. The
    // third has an unknown type and the fifth is off. The eight that remain are numbers 0, 1, 3,
    // 5, 6, 7, 8 and 9; the last two exceed the limit.
    for (std::uint32_t i = 0; i < 12; ++i) {
        s.lights[i * 3].light.type = i == 2 ? 7u : (i % 2 ? kLightPoint : kLightSpot);
        s.lights[i * 3].enabled = i != 4;
    }
    FfVertexKey c = ff_vertex_key(s, lit);
    const std::uint8_t want[8] = {kLightSpot, kLightPoint, kLightPoint, kLightPoint,
                                  kLightSpot, kLightPoint, kLightSpot,  kLightPoint};
    EXPECT_EQ(std::memcmp(c.lights, want, 8), 0);
    // The pixel key stops at the first disabled stage and ignores unknown operations.
    std::uint8_t kinds[8] = {1, 1, 1, 0, 0, 0, 0, 0};
    s.tss[1][kTssColorOp] = kTopModulate;
    s.tss[2][kTssColorOp] = 99;
    s.tss[3][kTssColorOp] = kTopModulate;
    FfPixelKey p = ff_pixel_key(s, kinds, true);
    // Stages 0 and 1 count. The unknown operation of stage 2 ends the chain as a disabled stage
    // would, so the valid one in stage 3 is not reached.
    EXPECT_EQ(p.stage_count, 2);
}

// Draws all groups into one frame and compares it with a stored image. This covers combinations
// and gradients that the formula tests do not sample. The order of the groups matters, as each
// sets or resets the states that the next one relies on.
TEST_F(Ffp, ReferenceGrid)
{
    // Rows of 8x8 cells: texture stage operations, alpha test functions, fog modes and lights.
    TextureHandle gradient = make_test_texture(*dev, 8, 8, [](std::uint32_t x, std::uint32_t y) {
        // Alpha and green rise from left to right, red falls and blue rises from top to bottom.
        // One cell thus shows an operation over many inputs.
        return (x * 32u) << 24 | (255 - y * 32u) << 16 | (x * 32u) << 8 | (y * 32u);
    });
    textures.push_back(gradient);
    dev->SetTexture(0, gradient);
    dev->SetRenderState(kRsTextureFactor, kFactor);
    Clear(0xFF102030);
    // The coordinates run from 0 to 1 over eight pixels, so each pixel of the cell shows one texel
    // of the gradient. The specular colour is passed each time but shows just where the specular
    // state is on.
    auto cell = [&](int col, int row, std::uint32_t diffuse) {
        float l = col * 8.0f - 0.5f, t = row * 8.0f - 0.5f;
        TlVertex q[4] = {{l, t, 0.5f, 1, diffuse, 0x00202020, 0, 0},
                         {l + 8, t, 0.5f, 1, diffuse, 0x00202020, 1, 0},
                         {l, t + 8, 0.5f, 1, diffuse, 0x00202020, 0, 1},
                         {l + 8, t + 8, 0.5f, 1, diffuse, 0x00202020, 1, 1}};
        dev->SetFVF(kTlFvf);
        dev->DrawPrimitiveUP(kPrimTriangleStrip, 2, q, sizeof q[0]);
    };
    const std::uint32_t ops[8] = {kTopModulate,          kTopAdd,         kTopSubtract, kTopAddSigned,
                                  kTopBlendTextureAlpha, kTopDotProduct3, kTopLerp,     kTopModulate4x};
    // Of the operations in this row, the interpolation is the one that takes a third argument.
    dev->SetTextureStageState(0, kTssColorArg0, kTaTFactor);
    for (int i = 0; i < 8; ++i) {
        Stage(0, ops[i], kTaTexture, kTaDiffuse, kTopModulate, kTaTexture, kTaDiffuse);
        cell(i, 0, 0xFF80C040);
    }
    // Modulated by diffuse colours, with the specular colour added on the right half.
    Stage(0, kTopModulate, kTaTexture, kTaDiffuse, kTopSelectArg1, kTaTexture, kTaDiffuse);
    for (int i = 0; i < 8; ++i) {
        dev->SetRenderState(kRsSpecularEnable, i >= 4);
        // Red climbs from 0x30 to 0xC0 and blue falls from 0xFF to 0x6F over four cells. Both
        // halves use the same four colours, so they differ by the specular colour alone.
        cell(i, 1, 0xFF000000u | (0x30u * (i % 4 + 1)) << 16 | 0xFF00u | (0xFFu - 0x30u * (i % 4)));
    }
    dev->SetRenderState(kRsSpecularEnable, 0);
    dev->SetRenderState(kRsAlphaTestEnable, 1);
    dev->SetRenderState(kRsAlphaRef, 0x70);
    for (int i = 0; i < 8; ++i) {
        // Steps through the eight functions, which relies on their constants being consecutive.
        // The gradient's alpha is a multiple of 32, so columns 0 to 3 are below the reference
        // 0x70, the others above it and none equal to it.
        dev->SetRenderState(kRsAlphaFunc, static_cast<std::uint32_t>(kCmpNever + i));
        cell(i, 2, 0xFFFFFFFF);
    }
    dev->SetRenderState(kRsAlphaTestEnable, 0);
    dev->SetTexture(0, TextureHandle());
    Stage(0, kTopSelectArg2, kTaTexture, kTaDiffuse, kTopSelectArg2, kTaTexture, kTaDiffuse);
    // Fog: a strip of quads going away from the camera, per vertex and per pixel.
    RenderMatrix proj;
    proj.at(2, 2) = 0.5f;
    proj.at(2, 3) = 1.0f;
    proj.at(3, 3) = 0.0f;
    dev->SetTransform(kTransformProjection, proj);
    dev->SetRenderState(kRsFogEnable, 1);
    dev->SetRenderState(kRsFogColor, 0xFFC0C0C0);
    dev->SetRenderState(kRsFogStart, bits(0.5f));
    dev->SetRenderState(kRsFogEnd, bits(3.0f));
    dev->SetRenderState(kRsFogDensity, bits(0.6f));
    const std::uint32_t modes[4] = {kFogLinear, kFogExp, kFogExp2, kFogLinear};
    for (int row = 0; row < 2; ++row)
        for (int m = 0; m < 4; ++m) {
            // The upper row sets the vertex mode and the lower one the table mode, with the other
            // off. A table mode would override the vertex mode.
            dev->SetRenderState(kRsFogTableMode, row ? modes[m] : kFogNone);
            dev->SetRenderState(kRsFogVertexMode, row ? kFogNone : modes[m]);
            // The fourth column repeats linear fog with range switched on, for comparison with the
            // first.
            dev->SetRenderState(kRsRangeFogEnable, m == 3);
            // 16 pixels wide, from z 1 at the left to z 8 at the right; clip x = x / z.
            float x0 = (m * 16.0f) / 32 - 1, y0 = 1 - (3 + row) * 8.0f / 24, y1 = y0 - 8.0f / 24;
            float z0 = 1, z1 = 8;
            // x and y are multiplied by z to cancel the division by w, so the strip keeps its
            // shape on the screen. For the first cell the right edge is -0.5 x 8 = -4, which the
            // projection divides by 8 to -0.5 again.
            float xa = x0 * z0, xb = (x0 + 0.5f) * z1;
            LitVertex q[4] = {{xa, y0 * z0, z0, 0, 0, -1, 0xFFFF4020},
                              {xb, y0 * z1, z1, 0, 0, -1, 0xFFFF4020},
                              {xa, y1 * z0, z0, 0, 0, -1, 0xFFFF4020},
                              {xb, y1 * z1, z1, 0, 0, -1, 0xFFFF4020}};
            dev->SetFVF(kLitFvf);
            dev->DrawPrimitiveUP(kPrimTriangleStrip, 2, q, sizeof q[0]);
        }
    dev->SetRenderState(kRsFogEnable, 0);
    // The light cells are placed directly in clip coordinates and need the identity projection
    // back.
    dev->SetTransform(kTransformProjection, RenderMatrix());
    // Lights on a row of spheres' worth of normals: each cell is a quad whose corner normals fan out.
    dev->SetRenderState(kRsLighting, 1);
    dev->SetRenderState(kRsAmbient, 0x00181818);
    dev->SetRenderState(kRsSpecularEnable, 1);
    RenderMaterial mat;
    mat.diffuse = {0.8f, 0.8f, 0.8f, 1};
    mat.ambient = {1, 1, 1, 1};
    mat.specular = {1, 1, 1, 1};
    mat.power = 8;
    dev->SetMaterial(mat);
    const std::uint32_t types[4] = {kLightDirectional, kLightPoint, kLightSpot, kLightDirectional};
    for (int i = 0; i < 8; ++i) {
        // One light slot is reused for every cell. The four types repeat in the second half with
        // the local viewer off, and the bits of i vary the light's red and blue.
        RenderLight l;
        l.type = types[i % 4];
        l.diffuse = {i & 1 ? 1.0f : 0.4f, 0.7f, i & 2 ? 1.0f : 0.3f, 1};
        l.specular = {0.5f, 0.5f, 0.5f, 1};
        l.position = {i * 0.25f - 0.875f, -1.0f, 0.0f}; // in front of the cell's centre
        l.direction = l.type == kLightSpot ? RenderVector3{0, 0, 1} : RenderVector3{0.3f, -0.3f, 1};
        l.range = 5;
        l.attenuation0 = 0.5f;
        l.attenuation1 = 0.5f;
        l.theta = 0.3f;
        l.phi = 1.6f;
        l.falloff = 1;
        dev->SetLight(0, l);
        dev->LightEnable(0, true);
        dev->SetRenderState(kRsLocalViewer, i < 4);
        // The quads start at pixel row 40 and are 16 rows high, so their lower half lies outside
        // the target. The light's y of -1 is the middle of the full quad, at the lower edge of the
        // image.
        float x0 = i * 0.25f - 1, x1 = x0 + 0.25f, y0 = 1 - 5 * 8.0f / 24, y1 = y0 - 16.0f / 24;
        LitVertex q[4] = {{x0, y0, 0.5f, -0.6f, 0.6f, -1, 0xFFFFFFFF},
                          {x1, y0, 0.5f, 0.6f, 0.6f, -1, 0xFFFFFFFF},
                          {x0, y1, 0.5f, -0.6f, -0.6f, -1, 0xFFFFFFFF},
                          {x1, y1, 0.5f, 0.6f, -0.6f, -1, 0xFFFFFFFF}};
        // The corner normals are about 1.31 long, so they have to be normalised for the lighting
        // to stay in proportion.
        dev->SetRenderState(kRsNormalizeNormals, 1);
        dev->SetFVF(kLitFvf);
        dev->DrawPrimitiveUP(kPrimTriangleStrip, 2, q, sizeof q[0]);
    }
    SurfaceHandle bb;
    dev->GetBackBuffer(&bb);
    LockedRect lr;
    ASSERT_EQ(dev->LockRect(bb, nullptr, &lr, kLockReadOnly), kRenderOk);
    // The comparison reads the locked pixels in place, so it has to finish before the surface is
    // unlocked. The verdict is checked after the release, so a mismatch does not leave the buffer
    // locked.
    ReferenceResult r = compare_test_reference("platform", "ffp_grid", static_cast<std::uint8_t*>(lr.bits),
                                               static_cast<int>(kW), static_cast<int>(kH), 3, 8);
    dev->UnlockRect(bb);
    dev->Release(bb);
    EXPECT_TRUE(r.ok) << r.message;
}
