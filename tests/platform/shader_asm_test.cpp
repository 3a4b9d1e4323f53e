// The shader-assembly translator: the texts the game embeds, what the subset refuses, and programs
// drawn through the GL device.
#include "platform/render/recording_device.h"
#include "platform/render/shader_asm.h"

#include "support/gl_test_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// The shield's pixel program.
const char* kShield = "ps.1.1 tex t0 mov r0.rgb, t0 +mad_sat r0.a, v0.a, c0.b, c0.a ";

// The water surface's vertex program.
const char* kWater =
    "vs_1_1\ndcl_position v0\ndcl_texcoord v1\ndcl_texcoord1 v2\ndcl_color v3\ndp4 r0.x, v0, c0\ndp4 r0.y, v0, c1 "
    "\ndp4 r0.z, v0, c2 \ndp4 r0.w, v0, c3\t\t; transform position to view distance\nmov oPos, r0\nmad r2.w, r0.w, "
    "c9.x, -c9.y\nmov oD0.xyz, c10.xyz\t\t\t; copy original vertex color \nadd oD0.w, c9.w, -r2.w\t; set vertex "
    "color fade \nadd oT0.xy, v1.xy, c11.xy \nmov oT1, v2 \n";

// The cloud layer's vertex program, in both of its forms, and its pixel program.
const char* kCloudVertex =
    "vs_1_1 \ndcl_position v0\ndcl_texcoord0 v7\nm4x4 oPos, v0, c4        //transformed position \nfrc r0.xy, "
    "c0.x          //tex coords + time (1st set) \nadd  oT0.xy, v7,  r0 \nadd  oT1.xy, v7, -r0 \nmov r0.x, -c0.y     "
    "     //tex coords + time (2nd set) \nmov r0.y, c0.y \nfrc r0.xy, r0 \nadd  oT2.xy, v7,  r0 \nadd  oT3.xy, v7, -r0 "
    "\nmov oT4, v7              //original tex coord \n";
// This form differs from the one above only by the line //mov oD0, c1, which is commented out. The
// translator has to drop everything from the slashes to the end of that line. If it read the mov
// as an instruction, the program would also write a vertex colour.
const char* kCloudVertexOld =
    "vs_1_1 \ndcl_position v0\ndcl_texcoord0 v7\nm4x4 oPos, v0, c4        //transformed position \nfrc r0.xy, "
    "c0.x          //tex coords + time (1st set) \nadd  oT0.xy, v7,  r0 \nadd  oT1.xy, v7, -r0 \nmov r0.x, -c0.y     "
    "     //tex coords + time (2nd set) \nmov r0.y, c0.y \nfrc r0.xy, r0 \nadd  oT2.xy, v7,  r0 \nadd  oT3.xy, v7, -r0 "
    "\n//mov oD0, c1 \nmov oT4, v7              //original tex coord \n";
// The part before phase samples the perturbation maps and moves the cloud coordinates by them:
// r0_bx2 stretches a texel from 0..1 to -1..1, c1 and c3 scale it, and r2 or r3 is added. The part
// after phase reads the textures again at those computed coordinates, which makes the reads
// dependent ones. Lines starting with + are co-issued with the line before, so both halves of a
// pair read the registers as they stood before the pair.
const char* kCloudPixel =
    "ps.1.4 \ntexld  r0, t1                 //perturbation map 0\t \ntexld  r1, t3                 //perturbation map "
    "1 "
    "\ntexcrd r2.rgb, t0             //cloud layer 0 tex coord  \ntexcrd r3.rgb, t2             //cloud layer 1 tex "
    "coord \nmad r0.rgb, c1, r0_bx2, r2 //perturb base map coords by cloud coords \nmad r1.rgb, c3, r1_bx2, r3 "
    "//perturb base map coords by cloud coords \nphase \ntexld r0, r0 \ntexld r1, r1 \ntexcrd r2.rgb, t4 "
    "\nmul_x2_sat r4.rgb, r0.a, c2      //cloud layer 0, multiply by color \n+mul r4.a, r0.a, c2.a            "
    "//cloud layer 0, alpha scale\t \nmul_x2_sat r3.rgb, r1.a, c4      //cloud layer 1, multiply by color \n+mul "
    "r3.a, r1.a, c4.a            //cloud layer 1, alpha scale\t \nlrp r0.rgb, r0.a, r4, r3         //interpolate "
    "between layers 0 and 1 \n+add_sat r0.a, r3.a, r4.a        //add transparency values for layer \nmov r2, "
    "r2.y\nlrp r2, r2.y, c5, c6             //create background vudediv \nlrp_sat r0, r0.a, r0, r2         "
    "//interpolate between clouds and vudediv \n";

// The terrain detail program.
const char* kDetail =
    "vs_1_1\ndcl_position v0\ndcl_color v3\ndcl_texcoord v7\ndcl_texcoord1 v9\ndp4 r0.x, v0, c0 "
    "\ndp4 r0.y, v0, c1 \ndp4 r0.z, v0, c2 \ndp4 r0.w, v0, c3 \nmov oPos, r0\nmad r1.w, r0.w, c4.x, "
    "-c4.y\nadd r0.w, -r1.w, v3.w\nmin oD0.w, r0.w, v3.w\nmov oD0.xyz, v3\nmov oT0, v7\nmov oT1, v9\n";

// The billboard programs of trees and grass, written from their description: the corner offset o
// (texture coordinates 1) is turned by c6..c8, the fade is c4.w - (d * c4.x - c4.y) with d = p . c3,
// and grass sways by the sine series x - x^3/6 + x^5/120 - x^7/5040 (c10) of a wrapped phase.
const char* kTree = "vs_1_1\n"
                    "dcl_position v0\ndcl_color v3\ndcl_texcoord v7\ndcl_texcoord1 v8\n"
                    "dp3 r0.x, v8, c6\ndp3 r0.y, v8, c7\ndp3 r0.z, v8, c8\n"
                    "add r0.xyz, v0, r0          ; p: the corner turned to face the camera\n"
                    "mov r0.w, v0.w\n"
                    "dp4 r1.w, r0, c3            ; d\n"
                    "mad r1.w, r1.w, c4.x, -c4.y\n"
                    "add r1.w, c4.w, -r1.w       ; fade\n"
                    "min oD0.w, r1.w, v3.w\nmov oD0.xyz, v3\n"
                    "m4x4 oPos, r0, c0\nmov oT0, v7\n";
// The fade is finished before the sway is added to r0.x, so swaying does not change it. The phase
// grows with sqrt(o.x^2 + 0.5^2), obtained as rsq followed by rcp. r4 collects x, x^3, x^5 and x^7
// by repeated multiplication with r3.x = x^2, and a single dp4 with c10 sums the series. The
// result is multiplied by v8.y, so a corner whose offset has y = 0 stays where it is.
const char* kGrass = "vs_1_1\n"
                     "dcl_position v0\ndcl_color v3\ndcl_texcoord v7\ndcl_texcoord1 v8\n"
                     "dp3 r0.x, v8, c6\ndp3 r0.y, v8, c7\ndp3 r0.z, v8, c8\n"
                     "add r0.xyz, v0, r0\nmov r0.w, v0.w\n"
                     "dp4 r1.w, r0, c3\nmad r1.w, r1.w, c4.x, -c4.y\nadd r1.w, c4.w, -r1.w\n"
                     "min oD0.w, r1.w, v3.w\nmov oD0.xyz, v3\n"
                     "mul r2.x, v8.x, v8.x\nmad r2.x, c12.y, c12.y, r2.x\n"
                     "rsq r2.y, r2.x\nrcp r2.y, r2.y              ; sqrt(o.x^2 + 0.5^2)\n"
                     "mul r2.x, r2.y, c12.x\n"
                     "add r2.x, r2.x, c13.x\nmul r2.x, r2.x, c13.y\nfrc r2.y, r2.x\n"
                     "mad r2.x, r2.y, c13.z, -c13.x  ; the phase in -pi..pi\n"
                     "mul r3.x, r2.x, r2.x\nmov r4.x, r2.x\nmul r4.y, r2.x, r3.x\nmul r4.z, r4.y, r3.x\n"
                     "mul r4.w, r4.z, r3.x\ndp4 r4.x, r4, c10          ; the sine\n"
                     "mul r4.x, r4.x, v8.y\nmad r0.x, r4.x, c9.z, r0.x\n"
                     "m4x4 oPos, r0, c0\nmov oT0, v7\n";

// One embedded text with the stage and version its translation must report. The name only labels
// failures.
struct Embedded {
    const char* name;
    const char* text;
    AsmStage stage;
    // Expected minor version. There is no field for the major one, because the test requires 1 for
    // every entry.
    int minor;
};

// Three tests walk this table: translation, creation on the recording device, and compiling on the
// GL device. A text added here is covered by all three, but what it draws needs a test of its own.
const Embedded kEmbedded[] = {
    {"shield", kShield, AsmStage::Pixel, 1},
    {"water", kWater, AsmStage::Vertex, 1},
    {"cloud vertex", kCloudVertex, AsmStage::Vertex, 1},
    {"cloud vertex, old cards", kCloudVertexOld, AsmStage::Vertex, 1},
    {"cloud pixel", kCloudPixel, AsmStage::Pixel, 4},
    {"detail", kDetail, AsmStage::Vertex, 1},
    {"tree", kTree, AsmStage::Vertex, 1},
    {"grass", kGrass, AsmStage::Vertex, 1},
};

// Size of the test back buffer. Pixel (x, y) is read as px[y * kW + x]. The shield test writes its
// quad edges as plain numbers (31.5 = 32 - 0.5), so they must change together with these.
constexpr std::uint32_t kW = 32, kH = 32;

// The field order must match kFvfXyz | kFvfTex1, since sizeof is passed as the stride: 3 + 2
// floats, 20 bytes.
struct ClipVertex { // XYZ, TEX1
    float x, y, z, u, v;
};

// Already transformed vertices, in the order kFvfXyzRhw | kFvfDiffuse | kFvfTex1 asks for: 16
// bytes of position, 4 of colour and 8 of coordinates, 28 in all.
struct TlTexVertex { // XYZRHW, DIFFUSE, TEX1
    float x, y, z, rhw;
    std::uint32_t color;
    float u, v;
};

// Fills four constant registers from first on with the rows of an identity matrix. The vertex
// programs take the dot product of the position with each row, so clip position equals input
// position and w is 1. The value of first has to be where the program looks: c0 for water, c4 for
// the clouds.
void set_identity_rows(RenderDevice& dev, std::uint32_t first)
{
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    dev.SetVertexProgramConstantF(first, m, 4);
}

} // namespace

// Checks the translation alone, without a device. ASSERT_TRUE ends the whole test at the first
// text that is refused, because the remaining checks would look at a program that was not filled
// in.
TEST(ShaderAsm, EveryEmbeddedTextTranslates)
{
    for (const Embedded& e : kEmbedded) {
        SCOPED_TRACE(e.name);
        AsmProgram p;
        std::string error;
        ASSERT_TRUE(shader_asm_translate(e.text, &p, &error)) << error;
        EXPECT_EQ(p.stage, e.stage);
        EXPECT_EQ(p.major, 1);
        EXPECT_EQ(p.minor, e.minor);
        // The entry point's name depends on the stage, so a text translated for the wrong stage is
        // caught here too.
        EXPECT_NE(p.glsl.find(e.stage == AsmStage::Vertex ? "void vs_main()" : "void ps_main()"), std::string::npos);
    }
}

// Each text breaks one rule, and the message shows which rule was hit, so a refusal for another
// reason also fails. Several cases sit just past a limit: c256 is refused as a source, and m4x4
// from c253 would need c253 to c256. Others depend on the version or stage: texld is refused in
// 1.1 and tex in 1.4, while def and nop are unknown instructions only in a vertex program.
TEST(ShaderAsm, RefusesWhatIsOutsideTheSubset)
{
    struct Case {
        const char* text;
        const char* message; // part of the error
    } cases[] = {
        {"", "no version"},
        {"// only a comment", "no version"},
        {"vs_2_0\nmov oPos, v0", "unknown version"},
        {"ps.2.0\nmov r0, v0", "unknown version"},
        {"ps_1_5 mov r0, v0", "unknown version"},
        {"vs_1_1\nmov r0, v0", "oPos is never written"},
        {"vs_1_1\nmov oPos, v0\nexp r0, v0", "unknown instruction"},
        {"vs_1_1\ndef c0, 1, 0, 0, 0\nmov oPos, v0", "unknown instruction"},
        {"ps.1.1\ndp4 r0, v0, c0", "unknown instruction"},
        {"ps.1.1\ntexld r0, t0", "not of this version"},
        {"ps.1.4\ntex t0", "not of this version"},
        {"ps.1.1\nmov r2, v0", "bad destination"},
        {"ps.1.1\nmov r0, c8", "bad source"},
        {"ps.1.1\nmov r0, t4", "bad source"},
        {"ps.1.4\nmov r0, t0", "cannot be read"},
        {"vs_1_1\nmov oPos, v16", "bad source"},
        {"vs_1_1\nmov oPos, c256", "bad source"},
        {"vs_1_1\nmov oPos, c[a0.x]", "bad source"},
        {"vs_1_1\nmov oPos, oD0", "cannot be read"},
        {"vs_1_1\nmov v0, c0", "cannot be written"},
        {"vs_1_1\nmov oPos.yx, v0", "bad write mask"},
        {"vs_1_1\nmov oPos, v0.xq", "bad swizzle"},
        {"vs_1_1\nmov_sat oPos, v0", "modifier in a vertex program"},
        {"vs_1_1\nmov oPos, v0_bx2", "bad source modifier"},
        {"ps.1.1\nmov_x8 r0, v0", "unknown modifier"},
        {"ps.1.1\nmov r0, v0_abs", "bad source modifier"},
        {"ps.1.1\nmul r0, v0", "expected a comma"},
        {"ps.1.1\nmul r0, v0,", "missing operand"},
        {"ps.1.1\n+mov r0, v0", "co-issue without"},
        {"vs_1_1\nmov oPos, v0\n+mov r0, v0", "co-issue without"},
        {"ps.1.1\nmov r0, v0 /* never closed", "comment without its end"},
        {"vs_1_1\ndcl_binormal v0\nmov oPos, v0", "unsupported declaration"},
        {"vs_1_1\ndcl_position v0\ndcl_normal v0\nmov oPos, v0", "declared twice"},
        {"ps.1.1\ndcl_color v0\nmov r0, v0", "declaration in a pixel program"},
        {"ps.1.4\nphase\nphase\nmov r0, v0", "unexpected phase"},
        {"ps.1.1\nphase\nmov r0, v0", "unexpected phase"},
        {"ps.1.4\ntexld r0, r1\nmov r0, v0", "bad source"},
        {"ps.1.1\ntex_sat t0", "cannot be modified"},
        {"vs_1_1\nm4x4 oPos, v0, c253", "bad matrix"},
        {"ps.1.1\nmov r0, c0.xy", "bad swizzle"},
        {"ps.1.1\nmov r0, v0\ndef c0, 1, 0, 0, 1", "def after an instruction"},
        {"ps.1.1\ndef c0, 1, 0, 0, 1\ndef c0, 0, 0, 0, 1\nmov r0, c0", "constant defined twice"},
        {"ps.1.1\ndef c8, 1, 0, 0, 1\nmov r0, v0", "bad constant register"},
        {"ps.1.1\ndef r0, 1, 0, 0, 1\nmov r0, v0", "bad constant register"},
        {"ps.1.1\ndef c0.x, 1, 0, 0, 1\nmov r0, v0", "bad constant register"},
        {"ps.1.1\ndef c0, 1, 0, nan, 1\nmov r0, v0", "bad number"},
        {"ps.1.1\ndef c0, 1, 0, 0.5f, 1\nmov r0, v0", "bad number"},
        {"ps.1.1\ndef c0, 1, 0, 0\nmov r0, v0", "expected a comma"},
        {"ps.1.1\nmov r0, v0\n+def c0, 1, 0, 0, 1", "def cannot be co-issued"},
        {"ps.1.1\nmov r0, v0\n+nop", "nop cannot be"},
        {"vs_1_1\nnop\nmov oPos, v0", "unknown instruction"},
    };
    // EXPECT rather than ASSERT is used inside, so one run reports every case that goes wrong.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        AsmProgram p;
        std::string error;
        EXPECT_FALSE(shader_asm_translate(c.text, &p, &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // A line number is demanded even for the empty text, which has no line with an instruction
        // to point at.
        EXPECT_NE(error.find("line "), std::string::npos) << error;
    }
}

TEST(ShaderAsm, ErrorsNameTheLine)
{
    AsmProgram p;
    std::string error;
    EXPECT_FALSE(shader_asm_translate("vs_1_1\n; a comment\nmov oPos, v0\n\nbogus r0, r1", &p, &error));
    // With a start position of 0, rfind can match only at the very beginning, so the error must
    // open with the line number, not just contain it.
    EXPECT_EQ(error.rfind("line 5:", 0), 0u) << error;
}

// Runs without a GL context: it checks that the recording device takes the same translated text
// that the GL device gets.
TEST(ShaderAsm, TranslatedProgramsAreAcceptedByTheRecordingDevice)
{
    RecordingDevice rec;
    for (const Embedded& e : kEmbedded) {
        AsmProgram p;
        // The error pointer may be null when the caller does not want the text.
        ASSERT_TRUE(shader_asm_translate(e.text, &p, nullptr));
        if (p.stage == AsmStage::Vertex) {
            VertexProgramHandle h;
            EXPECT_EQ(rec.CreateVertexProgram(p.glsl, &h), kRenderOk);
        } else {
            PixelProgramHandle h;
            EXPECT_EQ(rec.CreatePixelProgram(p.glsl, &h), kRenderOk);
        }
    }
}

// A missing GL device fails this test instead of skipping it. On a failed creation the device's
// error is printed with the generated GLSL, since the driver's messages refer to that text and not
// to the assembly.
TEST(ShaderAsmGl, EveryEmbeddedTextCompilesAndLinks)
{
    auto dev = make_test_gl_device(kW, kH);
    ASSERT_TRUE(dev);
    for (const Embedded& e : kEmbedded) {
        SCOPED_TRACE(e.name);
        AsmProgram p;
        ASSERT_TRUE(shader_asm_translate(e.text, &p, nullptr));
        // Creation compiles the text and links it with a generated partner stage.
        if (p.stage == AsmStage::Vertex) {
            VertexProgramHandle h;
            EXPECT_EQ(dev->CreateVertexProgram(p.glsl, &h), kRenderOk) << dev->GetLastErrorText() << "\n" << p.glsl;
            dev->Release(h);
        } else {
            PixelProgramHandle h;
            EXPECT_EQ(dev->CreatePixelProgram(p.glsl, &h), kRenderOk) << dev->GetLastErrorText() << "\n" << p.glsl;
            dev->Release(h);
        }
    }
}

// Draws one quad per case over the whole buffer and reads a pixel from each half. Colour must come
// from the texture and alpha from the vertex, which exercises the co-issued rgb and alpha pair of
// the program.
TEST(ShaderAsmGl, ShieldTakesTheTextureColourAndScalesTheVertexAlpha)
{
    auto dev = make_test_gl_device(kW, kH);
    ASSERT_TRUE(dev);
    AsmProgram p;
    ASSERT_TRUE(shader_asm_translate(kShield, &p, nullptr));
    PixelProgramHandle shield;
    ASSERT_EQ(dev->CreatePixelProgram(p.glsl, &shield), kRenderOk) << dev->GetLastErrorText();
    // Left half of the texture red, right half blue; both halves opaque.
    TextureHandle tex = make_test_texture(
        *dev, 2, 1, [](std::uint32_t x, std::uint32_t) { return x == 0 ? 0xFFFF0000u : 0xFF0000FFu; });
    dev->SetTexture(0, tex);
    dev->SetPixelProgram(shield);
    // alpha = saturate(vertex alpha x c0.b + c0.a)
    struct {
        std::uint32_t vertex_alpha;
        float scale, bias;
    } cases[] = {{0x80, 0.5f, 0.25f}, {0xFF, 1.0f, 0.5f}, {0x40, -1.0f, 0.1f}, {0xFF, 1.0f, 0.0f}};
    // The cases cover the plain range and both ends of the clamp: 0x80 gives 0.502 x 0.5 + 0.25 =
    // 0.501, 0xFF with bias 0.5 gives 1.5 and is cut to 1, and 0x40 with scale -1 gives -0.151 and
    // is cut to 0.
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << c.vertex_alpha << " " << c.scale << " " << c.bias);
        dev->Clear(0, nullptr, kClearTarget, 0x00000000, 1.0f, 0);
        // The program reads c0.b and c0.a, so the scale goes in the third place and the bias in
        // the fourth.
        float c0[4] = {0, 0, c.scale, c.bias};
        dev->SetPixelProgramConstantF(0, c0, 1);
        // The colour part is white, so a program that passed on the vertex colour would show white
        // instead of red and blue.
        std::uint32_t color = c.vertex_alpha << 24 | 0x00FFFFFF;
        // Pixel centres lie at whole coordinates here, so edges at -0.5 and 31.5 cover exactly 32
        // pixels. At x = 4 the coordinate u is 4.5 / 32 = 0.14, in the red texel; at x = 28 it is
        // 0.89, in the blue one.
        TlTexVertex q[4] = {{-0.5f, -0.5f, 0.5f, 1, color, 0, 0},
                            {31.5f, -0.5f, 0.5f, 1, color, 1, 0},
                            {-0.5f, 31.5f, 0.5f, 1, color, 0, 1},
                            {31.5f, 31.5f, 0.5f, 1, color, 1, 1}};
        dev->SetFVF(kFvfXyzRhw | kFvfDiffuse | kFvfTex1);
        ASSERT_EQ(dev->DrawPrimitiveUP(kPrimTriangleStrip, 2, q, sizeof q[0]), kRenderOk) << dev->GetLastErrorText();
        auto px = read_test_back_buffer(*dev);
        double a = std::clamp(c.vertex_alpha / 255.0 * c.scale + c.bias, 0.0, 1.0) * 255.0;
        EXPECT_EQ(px[10 * kW + 4] & 0xFFFFFF, 0xFF0000u);
        EXPECT_EQ(px[10 * kW + 28] & 0xFFFFFF, 0x0000FFu);
        EXPECT_NEAR(test_channel(px[10 * kW + 4], 3), a, 1.0);
    }
    // An empty handle unbinds the program before its own handle is released. The other drawing
    // tests keep the same order.
    dev->SetPixelProgram(PixelProgramHandle());
    dev->Release(shield);
    dev->Release(tex);
}

TEST(ShaderAsmGl, WaterProgramFadesByDistanceAndShiftsItsCoordinates)
{
    auto dev = make_test_gl_device(kW, kH);
    ASSERT_TRUE(dev);
    AsmProgram p;
    ASSERT_TRUE(shader_asm_translate(kWater, &p, nullptr));
    VertexProgramHandle water;
    ASSERT_EQ(dev->CreateVertexProgram(p.glsl, &water), kRenderOk) << dev->GetLastErrorText();
    // Only texel (1, 2) of the 4x4 texture is white: the coordinates (0, 0) + c11 = (0.3, 0.6) land on it.
    TextureHandle tex = make_test_texture(
        *dev, 4, 4, [](std::uint32_t x, std::uint32_t y) { return x == 1 && y == 2 ? 0xFFFFFFFFu : 0xFF000000u; });
    dev->SetTexture(0, tex);
    // No pixel program is set, so the texture stage combines the results: texture times diffuse.
    // The white texel leaves c10 unchanged, while any black one would turn the colour to 0, which
    // is how a wrong coordinate shift shows up.
    dev->SetTextureStageState(0, kTssColorOp, kTopModulate);
    dev->SetTextureStageState(0, kTssColorArg1, kTaTexture);
    dev->SetTextureStageState(0, kTssColorArg2, kTaDiffuse);
    // Alpha is taken from the diffuse colour alone, so the fade reaches the buffer without the
    // texture's alpha.
    dev->SetTextureStageState(0, kTssAlphaOp, kTopSelectArg2);
    dev->SetTextureStageState(0, kTssAlphaArg2, kTaDiffuse);
    dev->SetVertexProgram(water);
    set_identity_rows(*dev, 0);
    // c10.w is deliberately outside 0..1 but never reaches the output: the program copies only
    // c10.xyz and computes alpha from c9.
    const float c9[4] = {0.0008f, 1.0f, 0.5f, -0.5f}, c10[4] = {0.2f, 0.4f, 0.6f, 1.5f}, c11[4] = {0.3f, 0.6f, 0, 0};
    dev->SetVertexProgramConstantF(9, c9, 1);
    dev->SetVertexProgramConstantF(10, c10, 1);
    dev->SetVertexProgramConstantF(11, c11, 1);
    dev->Clear(0, nullptr, kClearTarget, 0, 1.0f, 0);
    // Position, colour and two coordinate sets, 32 bytes, in the order of kFvfXyz | kFvfDiffuse |
    // kFvfTex2. Colour and coordinates are all zero, so whatever shows in the picture comes from
    // the constants.
    struct V {
        float x, y, z;
        std::uint32_t color;
        float u0, v0, u1, v1;
    } q[4] = {{-1, -1, 0.5f, 0, 0, 0, 0, 0},
              {-1, 1, 0.5f, 0, 0, 0, 0, 0},
              {1, -1, 0.5f, 0, 0, 0, 0, 0},
              {1, 1, 0.5f, 0, 0, 0, 0, 0}};
    dev->SetFVF(kFvfXyz | kFvfDiffuse | kFvfTex2);
    ASSERT_EQ(dev->DrawPrimitiveUP(kPrimTriangleStrip, 2, q, sizeof q[0]), kRenderOk) << dev->GetLastErrorText();
    std::uint32_t c = read_test_back_buffer(*dev)[16 * kW + 16];
    // w = 1: alpha = c9.w - (1 x c9.x - c9.y); the colour is c10.
    EXPECT_NEAR(test_channel(c, 2), 0.2 * 255, 1.0);
    EXPECT_NEAR(test_channel(c, 1), 0.4 * 255, 1.0);
    EXPECT_NEAR(test_channel(c, 0), 0.6 * 255, 1.0);
    // r2.w = 1 x 0.0008 - 1 = -0.9992, and alpha = -0.5 + 0.9992 = 0.4992, about 127 of 255.
    EXPECT_NEAR(test_channel(c, 3), (-0.5 - (0.0008 - 1.0)) * 255, 1.0);
    dev->SetVertexProgram(VertexProgramHandle());
    dev->Release(water);
    dev->Release(tex);
}

// Runs both cloud programs together and compares the centre pixel with the same formula worked out
// on the CPU. The textures are of one colour, so the test checks the arithmetic and the co-issue
// order, not which texel a perturbed coordinate reaches.
TEST(ShaderAsmGl, CloudProgramsReadDependentTexturesAndCoIssue)
{
    auto dev = make_test_gl_device(kW, kH);
    ASSERT_TRUE(dev);
    AsmProgram vp, pp;
    ASSERT_TRUE(shader_asm_translate(kCloudVertex, &vp, nullptr));
    ASSERT_TRUE(shader_asm_translate(kCloudPixel, &pp, nullptr));
    VertexProgramHandle vh;
    PixelProgramHandle ph;
    ASSERT_EQ(dev->CreateVertexProgram(vp.glsl, &vh), kRenderOk) << dev->GetLastErrorText();
    ASSERT_EQ(dev->CreatePixelProgram(pp.glsl, &ph), kRenderOk) << dev->GetLastErrorText();
    // One colour per texture, so that every dependent read finds the same texel.
    const std::uint32_t a = 0xB0402080, b = 0x60C0A010;
    TextureHandle ta = make_test_texture(*dev, 2, 2, [&](std::uint32_t, std::uint32_t) { return a; });
    TextureHandle tb = make_test_texture(*dev, 2, 2, [&](std::uint32_t, std::uint32_t) { return b; });
    // In version 1.4 the destination register of texld picks the stage, so ta feeds r0 and tb
    // feeds r1, both before and after phase.
    dev->SetTexture(0, ta);
    dev->SetTexture(1, tb);
    dev->SetVertexProgram(vh);
    dev->SetPixelProgram(ph);
    set_identity_rows(*dev, 4);
    // These values move the coordinates in oT0 to oT3, which the solid textures hide. oT4 is the
    // untouched input coordinate.
    const float time[4] = {0.3f, 0.7f, 0, 0};
    dev->SetVertexProgramConstantF(0, time, 1);
    // Row i is loaded into pixel constant ci. c0 is not read; c1 and c3 scale the perturbation, c2
    // and c4 hold colour and alpha scale of the two layers, and c5 and c6 are the ends of the
    // background blend.
    const float pc[7][4] = {{0, 0, 0, 0},
                            {0.1f, 0.1f, 0.1f, 0},
                            {0.9f, 0.6f, 0.3f, 0.8f},
                            {0.2f, 0.2f, 0.2f, 0},
                            {0.2f, 0.5f, 0.7f, 1.0f},
                            {1.0f, 0.8f, 0.6f, 1.0f},
                            {0.1f, 0.2f, 0.3f, 0.5f}};
    dev->SetPixelProgramConstantF(0, pc[0], 7);
    dev->Clear(0, nullptr, kClearTarget, 0, 1.0f, 0);
    // All four corners carry the same coordinates, so t4.y is 0.75 at every pixel. That is where
    // the weights 0.75 and 0.25 in the expected background come from.
    ClipVertex q[4] = {{-1, -1, 0.5f, 0.25f, 0.75f},
                       {-1, 1, 0.5f, 0.25f, 0.75f},
                       {1, -1, 0.5f, 0.25f, 0.75f},
                       {1, 1, 0.5f, 0.25f, 0.75f}};
    dev->SetFVF(kFvfXyz | kFvfTex1);
    ASSERT_EQ(dev->DrawPrimitiveUP(kPrimTriangleStrip, 2, q, sizeof q[0]), kRenderOk) << dev->GetLastErrorText();
    std::uint32_t got = read_test_back_buffer(*dev)[16 * kW + 16];

    // The same arithmetic on the CPU, channels r, g, b, a.
    auto ch = [](std::uint32_t c, int i) { return test_channel(c, i == 3 ? 3 : 2 - i) / 255.0; };
    auto sat = [](double v) { return std::clamp(v, 0.0, 1.0); };
    // Named after the registers of the pixel program, so each line below can be compared with its
    // instruction.
    double r4[4], r3[4], r0[4], r2[4], want[4];
    for (int i = 0; i < 3; ++i) {
        // The doubling comes before the clamp, as in mul_x2_sat. Red of layer 0 is 2 x 0.690 x 0.9
        // = 1.24 and is cut to 1, while green stays at 0.83.
        r4[i] = sat(2 * ch(a, 3) * pc[2][i]);
        r3[i] = sat(2 * ch(b, 3) * pc[4][i]);
    }
    // The co-issued alpha halves are plain mul, without doubling or clamp: 0.690 x 0.8 = 0.552
    // here and 0.376 x 1 for layer 1.
    r4[3] = ch(a, 3) * pc[2][3];
    r3[3] = ch(b, 3) * pc[4][3];
    // The weight is the alpha of the texel, 0.690, giving 0.737 for red. Had the lerp seen the new
    // r0.a of 0.929, red would be about 0.94, far outside the tolerance.
    for (int i = 0; i < 3; ++i) r0[i] = ch(a, 3) * r4[i] + (1 - ch(a, 3)) * r3[i];
    r0[3] = sat(r3[3] + r4[3]); // co-issued: the lerp above read the old r0.a
    for (int i = 0; i < 4; ++i) r2[i] = 0.75 * pc[5][i] + 0.25 * pc[6][i];
    // The final blend uses the new r0.a for all four channels, alpha included. Red becomes 0.929 x
    // 0.737 + 0.071 x 0.775 = 0.74.
    for (int i = 0; i < 4; ++i) want[i] = sat(r0[3] * r0[i] + (1 - r0[3]) * r2[i]);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(ch(got, i) * 255, want[i] * 255, 2.0) << "channel " << i;

    dev->SetVertexProgram(VertexProgramHandle());
    dev->SetPixelProgram(PixelProgramHandle());
    dev->Release(vh);
    dev->Release(ph);
    dev->Release(ta);
    dev->Release(tb);
}
