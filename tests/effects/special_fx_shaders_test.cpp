// The special-effects manager's shader effects on a recording device: the hyperspace tunnel and its
// flash, the beam passes, the cloak and hyperjump programs' constants and the manager's device objects
// around resets.
#include "gfx/texture_files.h"

#include "effects/model_effect_seams.h"
#include "effects/special_fx_manager.h"
#include "gfx/null_message_sink.h"
#include "gfx/shader_manager.h"
#include "gfx/shader_program.h"
#include "hud/scene_draw.h"
#include "hud/screen_batchers.h"
#include "models/mesh.h"
#include "platform/clock.h"
#include "platform/file_write.h"
#include "platform/render/render_codes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Must match the tunnel's vertices byte for byte, 32 bytes with two texture pairs, because the
// recorder copies them straight from the caller's memory.
struct TunnelVertex {
    float x, y, z;
    std::uint32_t colour;
    float u, v, u2, v2;
};
// The 24-byte layout of the beam buffers, used for ribbons and flares alike.
struct BeamVertex {
    float x, y, z;
    std::uint32_t colour;
    float u, v;
};

// A recording device that keeps what each indexed draw drew: from memory (the tunnel) the vertices,
// indices and the matrices and states it was drawn with; from buffers (the beams) the stage-0 texture
// and the quads of the bound vertex buffer.
class FxDevice : public RecordingDevice {
  public:
    using RecordingDevice::RecordingDevice;

    // Copies, not pointers: the caller's arrays need not outlive the draw call, and the matrices
    // and states are put back after the tunnel is drawn.
    struct MemoryDraw {
        std::vector<TunnelVertex> vertices;
        std::vector<std::uint16_t> indices;
        RenderMatrix world, view, projection;
        std::uint32_t cull = 0, z = 0, z_write = 0, blend = 0, src = 0, dest = 0;
    };
    struct BufferDraw {
        std::uint32_t texture = 0;
        std::vector<BeamVertex> vertices;
    };

    RenderResult DrawIndexedPrimitiveUP(std::uint32_t type, std::uint32_t min_index, std::uint32_t vertex_count,
                                        std::uint32_t primitive_count, const void* indices, int index_format,
                                        const void* vertices, std::uint32_t stride) override
    {
        MemoryDraw d;
        // A draw with another vertex size keeps an empty vertex list, so foreign data is not read
        // as tunnel vertices.
        if (stride == sizeof(TunnelVertex)) {
            const auto* v = static_cast<const TunnelVertex*>(vertices);
            d.vertices.assign(v, v + vertex_count);
        }
        const auto* i = static_cast<const std::uint16_t*>(indices);
        // Triangle lists with 16-bit indices are assumed: three per primitive, so 600 triangles
        // give 1800 indices.
        d.indices.assign(i, i + primitive_count * 3);
        GetTransform(kTransformWorld, &d.world);
        GetTransform(kTransformView, &d.view);
        GetTransform(kTransformProjection, &d.projection);
        GetRenderState(kRsCullMode, &d.cull);
        GetRenderState(kRsZEnable, &d.z);
        GetRenderState(kRsZWriteEnable, &d.z_write);
        GetRenderState(kRsAlphaBlendEnable, &d.blend);
        GetRenderState(kRsSrcBlend, &d.src);
        GetRenderState(kRsDestBlend, &d.dest);
        memory_draws.push_back(d);
        // The call still goes to the base device after the copy, so its own recording and result
        // are unaffected.
        return RecordingDevice::DrawIndexedPrimitiveUP(type, min_index, vertex_count, primitive_count, indices,
                                                       index_format, vertices, stride);
    }
    RenderResult DrawIndexedPrimitive(std::uint32_t type, std::int32_t base_vertex, std::uint32_t min_index,
                                      std::uint32_t vertex_count, std::uint32_t start_index,
                                      std::uint32_t primitive_count) override
    {
        BufferDraw d;
        d.texture = GetTexture(0).id;
        // The quads are copied now because a later batch can refill the same buffer, which has
        // room for 100 quads. With no buffer bound the list stays empty and the draw counts as
        // zero quads.
        if (const Resource* r = Find(state().streams[0].vb))
            for (std::uint32_t k = 0; k < primitive_count * 2 && (k + 1) * sizeof(BeamVertex) <= r->bytes.size(); ++k) {
                BeamVertex v;
                std::memcpy(&v, r->bytes.data() + k * sizeof(BeamVertex), sizeof v);
                d.vertices.push_back(v);
            }
        buffer_draws.push_back(d);
        return RecordingDevice::DrawIndexedPrimitive(type, base_vertex, min_index, vertex_count, start_index,
                                                     primitive_count);
    }

    std::vector<MemoryDraw> memory_draws;
    std::vector<BufferDraw> buffer_draws;
};

// Installed as the device factory in SetUp. This is what makes the cast in rec() valid.
std::unique_ptr<RenderDevice> make_fx_device(PlatformWindow*, const PresentParams& params, std::string*)
{
    return std::make_unique<FxDevice>(params);
}

// At namespace scope because the message observer is a plain function with no fixture to write to.
// TearDown empties it between tests.
std::vector<std::string> messages;
void note_message(const char* text)
{
    messages.emplace_back(text);
}

// The effects manager and the shader manager are single instances that outlive a test, so this
// fixture resets them on both sides and builds the device only when a test calls start().
class SpecialFxShaders : public TextureFilesTest {
  protected:
    void SetUp() override
    {
        TextureFilesTest::SetUp();
        // Has to be in place before start() makes the device, or rec() would cast a device of
        // another type.
        render_device_factory = make_fx_device;
        // The game's own shader files are copied into the test's data directory, so the programs
        // are built from the real sources.
        const fs::path shaders = fs::path(ORVAX_SOURCE_DIR) / "content/game/data/reslib2.zip/shaders";
        for (const auto& e : fs::directory_iterator(shaders))
            dir.write("two/" + e.path().filename().string(), read(e.path()));
        // The clock is fixed before the manager's clocks are reset, so that the tests' frame times
        // count on from 1000 ms.
        platform_clock_set_manual(1000);
        fx().ResetTunnelClock();
        fx().ResetClock();
        NullMessageSink::observer = note_message;
    }
    // Releases come first, while the device is still there to take its objects back. The base
    // fixture is torn down last.
    void TearDown() override
    {
        fx().ClearBeams();
        fx().ReleaseShaders();
        fx().ResetTunnelClock();
        fx().ResetClock();
        fx().tunnel_orientation = Matrix();
        ShaderManager& m = *ShaderManager::Instance();
        m.ReleaseShaders();
        m.Release();
        // Releasing gives up the device objects. The assignment then returns the remaining fields
        // of the single instance to their initial values.
        m = ShaderManager();
        projection_matrix = Matrix();
        screen_batches_reset();
        NullMessageSink::observer = nullptr;
        messages.clear();
        platform_clock_set_real();
        TextureFilesTest::TearDown();
    }
    static std::string read(const fs::path& p)
    {
        std::string out;
        EXPECT_TRUE(read_file(p.string(), out));
        return out;
    }
    static SpecialFxManager& fx() { return *SpecialFxManager::Instance(); }
    FxDevice& rec() { return *static_cast<FxDevice*>(device->render()); }

    // The effect pictures in the main set (all but `missing`), then the device with the manager's
    // device objects made.
    GfxDevice& start(const std::string& missing = "")
    {
        for (const char* name : {"hspace.png", "hjFlare.png", "bolt.png", "beam18.tga", "flare7.bmp"})
            if (missing != name) picture(std::string("four/") + name, 4, 4);
        GfxDevice& g = make();
        // CreateShaders takes no device argument, so the global has to point at the new device
        // before the call.
        gfx_device = &g;
        g.default_texture_format = kFormatA8R8G8B8;
        fx().CreateShaders();
        return g;
    }
    // One frame entry of the manager at `ms`, with or without a tunnel request.
    void Frame(std::uint32_t ms, bool request, const Matrix& orientation = Matrix())
    {
        platform_clock_set_manual(ms);
        // A request holds for one drawn frame, so it is made again for each frame that should show
        // the tunnel, and before the draw that uses it.
        if (request) fx().RequestHyperspaceTunnel(orientation);
        // Cleared just before drawing, so afterwards the lists hold this frame's draws alone.
        rec().memory_draws.clear();
        rec().buffer_draws.clear();
        fx().DrawHyperspaceTunnel();
    }
    std::string TextureName(std::uint32_t handle)
    {
        // Goes from the render device's handle back to the picture's name, so that batches can be
        // compared by file. A handle without a record gives "-".
        for (const auto& [id, t] : device->textures)
            if (t.texture.id == handle) return t.name;
        return "-";
    }
    // The quads of each beam pass draw: (texture name, quads).
    std::vector<std::pair<std::string, int>> Batches()
    {
        std::vector<std::pair<std::string, int>> out;
        for (const FxDevice::BufferDraw& d : rec().buffer_draws)
            out.emplace_back(TextureName(d.texture), int(d.vertices.size() / 4));
        return out;
    }
    // Reads back a constant by name from the recorded vertex shader. An unknown shader or name
    // gives an empty list, which fails a comparison with expected values instead of reading past
    // the end.
    std::vector<float> Constant(const std::unique_ptr<ShaderProgram>& p, const char* name)
    {
        const Resource* r = rec().Find(p->vertex_shader.id);
        if (!r) return {};
        const auto it = r->named_constant_index.find(name);
        return it == r->named_constant_index.end() ? std::vector<float>() : r->named_constants[it->second].values;
    }
};

// Compares within 1e-5, since the expected matrix and the drawn one may come from differently
// ordered multiplications.
bool same(const RenderMatrix& a, const Matrix& b)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (std::fabs(a.at(i, j) - b.m[i][j]) > 1e-5f) return false;
    return true;
}

} // namespace

TEST_F(SpecialFxShaders, TheTunnelDrawsThreeLayersInnermostLastAroundTheCamera)
{
    GfxDevice& g = start();
    // Unusual values, so that the projection used for the tunnel can be told from the one on the
    // device's own stack, which must be back at the end.
    projection_matrix.m[0][0] = 1.5f;
    projection_matrix.m[3][2] = -2.0f;
    // The view turned and moved; the craft turned about y and placed far away.
    Matrix view;
    view.RotateLocalZ(30.0f);
    view.m[3][0] = 500.0f;
    g.SetWVM(view);
    Matrix craft;
    craft.RotateLocalY(45.0f);
    // Large translations on the craft and the view make it obvious if either leaks into the
    // tunnel, which must stay centred on the camera.
    craft.m[3][2] = 9000.0f;
    const int z_before = g.GetState(kStateZEnable), cull_before = g.GetState(kStateCullMode);

    Frame(1000, true, craft);
    ASSERT_EQ(rec().memory_draws.size(), 3u);
    const float radii[3] = {7.0f, 6.0f, 5.0f};
    Matrix turned = craft, plain_view = view;
    turned.m[3][2] = 0.0f;
    plain_view.m[3][0] = 0.0f;
    // Craft first, then view: the tube is turned with the craft and the result is seen through the
    // camera's rotation. The reverse order gives another matrix for these two turns.
    const Matrix expected_view = gfx_matrix_multiply(turned, plain_view);
    for (int s = 0; s < 3; ++s) {
        const FxDevice::MemoryDraw& d = rec().memory_draws[std::size_t(s)];
        // 11 rings of 31 points make 341 vertices. 10 bands of 30 cells with 6 indices each make
        // 1800.
        ASSERT_EQ(d.vertices.size(), 341u);
        ASSERT_EQ(d.indices.size(), 1800u);
        EXPECT_NEAR(std::hypot(d.vertices[0].x, d.vertices[0].y), radii[s], 1e-4f) << s;
        // Vertex 100 is point 7 of ring 3 (3 x 31 + 7), so the radius is checked away from the end
        // of the tube as well.
        EXPECT_NEAR(std::hypot(d.vertices[100].x, d.vertices[100].y), radii[s], 1e-4f) << s;
        EXPECT_TRUE(same(d.world, Matrix()));
        EXPECT_TRUE(same(d.view, expected_view)) << "the craft's and the view's rotations, no translation";
        EXPECT_TRUE(same(d.projection, projection_matrix));
        EXPECT_EQ(d.cull, std::uint32_t(kCullNone));
        EXPECT_EQ(d.z, 0u);
        EXPECT_EQ(d.z_write, 0u);
        EXPECT_EQ(d.blend, 1u);
        // Source alpha added to what is already there: the vertex alpha sets how strongly a ring
        // shows, and alpha 0 adds nothing.
        EXPECT_EQ(d.src, std::uint32_t(kBlendSrcAlpha));
        EXPECT_EQ(d.dest, std::uint32_t(kBlendOne));
    }
    // Rings by alpha: clear at both ends, opaque in the middle; the tube runs from -75 to +75.
    const std::uint32_t alphas[11] = {0, 31, 84, 255, 255, 255, 255, 255, 84, 31, 0};
    const FxDevice::MemoryDraw& inner = rec().memory_draws[2];
    for (int ring = 0; ring < 11; ++ring)
        for (int p : {0, 15, 30}) {
            const TunnelVertex& v = inner.vertices[std::size_t(ring * 31 + p)];
            EXPECT_EQ(v.colour >> 24, alphas[ring]) << "ring " << ring;
            EXPECT_EQ(v.colour & 0xffffffu, 0xffffffu);
            EXPECT_EQ(v.z, float(ring * 15 - 75));
        }
    // The last point of a ring closes it where the first one lies.
    EXPECT_EQ(inner.vertices[30].x, inner.vertices[0].x);
    EXPECT_EQ(inner.vertices[30].y, inner.vertices[0].y);
    // Two triangles per cell: the first cell and the last one.
    const std::vector<std::uint16_t> first(inner.indices.begin(), inner.indices.begin() + 6);
    const std::vector<std::uint16_t> last(inner.indices.end() - 6, inner.indices.end());
    // A cell joins points p and p + 1 of one ring to the same points of the next, 31 further on.
    // For the last cell, ring 9 and point 29, that is 9 x 31 + 29 = 308, 309 and then 340, 339.
    EXPECT_EQ(first, (std::vector<std::uint16_t>{0, 1, 32, 32, 31, 0}));
    EXPECT_EQ(last, (std::vector<std::uint16_t>{308, 309, 340, 340, 339, 308}));

    // Everything comes back: the states and the three matrix stacks.
    EXPECT_EQ(g.GetState(kStateZEnable), z_before);
    EXPECT_EQ(g.GetState(kStateCullMode), cull_before);
    Matrix after;
    g.GetWVM(after);
    // Compared byte for byte: the view must be restored from a saved copy, not worked back by an
    // inverse.
    EXPECT_EQ(std::memcmp(after.m, view.m, sizeof after.m), 0);
    g.GetPM(after);
    EXPECT_NE(after.m[0][0], 1.5f);
}

TEST_F(SpecialFxShaders, TheTunnelScrollsOnlyInFramesThatDrawIt)
{
    start();
    Frame(1000, false);
    // Undrawn frames still move the frame clock on. The drawn frame at 1040 therefore measures 20
    // ms from here, not 40 ms from the first.
    Frame(1020, false);
    EXPECT_EQ(fx().tunnel_scroll_ms, 0.0) << "no request, no scroll";
    EXPECT_TRUE(rec().memory_draws.empty());
    // A drawn frame 20 ms after the last grows the scroll by 20 ms at each of its 1023 vertices; each
    // vertex uses the value reached at its turn.
    Frame(1040, true);
    // Three layers of 341 vertices make 1023 steps of 20 ms within a single frame.
    EXPECT_EQ(fx().tunnel_scroll_ms, 1023.0 * 20.0);
    const TunnelVertex& first = rec().memory_draws[0].vertices[0];
    // The outermost layer scrolls at 3 x 0.25 and the innermost at 1 x 0.25. The very first vertex
    // has one step behind it, so v moves by 0.02 x 0.0025 x 0.75 = 0.0000375.
    const double k = 3 * 0.25, a = 20.0 / 1000.0;
    EXPECT_NEAR(first.u, 0.5f, 1e-6f);
    EXPECT_NEAR(first.v, 0.5 + a * 0.0025 * k, 1e-6);
    EXPECT_NEAR(first.u2, 0.5 + a * 0.000125 * k, 1e-6);
    const TunnelVertex& last = rec().memory_draws[2].vertices[340];
    // The last vertex of the last layer has the full 1023 steps behind it: 1023 x 0.02 x 0.0025 x
    // 0.25 is about 0.0128.
    EXPECT_NEAR(last.v, 10.0 / 11.0 + 1023 * a * 0.0025 * 0.25, 1e-5);
    Frame(1060, false);
    EXPECT_EQ(fx().tunnel_scroll_ms, 1023.0 * 20.0);
}

TEST_F(SpecialFxShaders, TenRequestedFramesFlashAtTheStartAndAtTheEnd)
{
    start();
    std::vector<int> shades;
    for (int f = 1; f <= 45; ++f) {
        Frame(1000 + std::uint32_t(f) * 20, f <= 10);
        shades.push_back(fx().last_flash_shade);
    }
    std::vector<int> expected;
    // The shade is eight times a counter that falls by one in each of these frames. 32 x 8 = 256
    // is capped to 255, then 248 and so on, down to 184 in the tenth frame.
    for (int c = 32; c > 22; --c) expected.push_back(std::min(255, c * 8)); // the start's flash, cut short
    // When the requests stop, the counter starts again at 32 instead of running on from 22. It
    // needs 32 frames to reach 8.
    for (int c = 32; c > 0; --c) expected.push_back(std::min(255, c * 8));  // the end's, whole
    // 10 + 32 frames flash, and the last three of the 45 must be dark.
    expected.resize(45, 0);
    EXPECT_EQ(shades, expected);
}

TEST_F(SpecialFxShaders, BeamsAreDrawnInBatchesWithTheirFlares)
{
    start();
    const int z_write_before = device->GetState(kStateZWrite);
    // 250 beams before the camera: ribbons in batches of 100, 100 and 50, then 500 flares.
    for (int i = 0; i < 250; ++i)
        fx().AddBeam(Vector(float(i), 0.0f, 100.0f), Vector(float(i), 10.0f, 300.0f), Vector(), Matrix());
    fx().DrawBeams(false);
    using Batch = std::pair<std::string, int>;
    EXPECT_EQ(Batches(), (std::vector<Batch>{{"beam18.tga", 100}, {"beam18.tga", 100}, {"beam18.tga", 50},
                                              {"flare7.bmp", 100}, {"flare7.bmp", 100}, {"flare7.bmp", 100},
                                              {"flare7.bmp", 100}, {"flare7.bmp", 100}}));
    EXPECT_EQ(device->GetState(kStateCullMode), kCullCcw) << "culling is left counter-clockwise";
    EXPECT_EQ(device->GetState(kStateZWrite), z_write_before) << "the depth-write state comes back";
    // The queue is emptied here so that the next case draws its single beam and nothing left over.
    fx().ClearBeams();
    EXPECT_FALSE(fx().HasBeams());

    // One beam from behind the camera, seen from an eye at the origin: a ribbon 45 wide turned towards
    // the eye, the flare where it crosses depth 1 (half side 90), then those of its ends (22.5 and 45).
    rec().buffer_draws.clear();
    // Depth runs from -9 to 11 and reaches 1 after 10 of 20 units, halfway, so the crossing flare
    // sits at y = 5.
    fx().AddBeam(Vector(0.0f, 0.0f, -9.0f), Vector(0.0f, 10.0f, 11.0f), Vector(), Matrix());
    fx().DrawBeams(false);
    ASSERT_EQ(Batches(), (std::vector<Batch>{{"beam18.tga", 1}, {"flare7.bmp", 3}}));
    const std::vector<BeamVertex>& ribbon = rec().buffer_draws[0].vertices;
    // Vertices 0 and 1 are the two sides of the ribbon at one end. The beam lies in the plane x =
    // 0 with the eye, so the whole width shows in x and their y is equal.
    EXPECT_NEAR(std::fabs(ribbon[0].x - ribbon[1].x), 45.0f, 1e-3f);
    EXPECT_NEAR(ribbon[0].y, ribbon[1].y, 1e-3f);
    const std::vector<BeamVertex>& flares = rec().buffer_draws[1].vertices;
    // Quads start at every fourth vertex: the crossing flare at 0, the first end at 4, the second
    // at 8. With a half side of 90, its first corner is at x = -90 and y = 5 - 90 = -85.
    EXPECT_NEAR(flares[0].x, -90.0f, 1e-3f);
    EXPECT_NEAR(flares[0].y, 5.0f - 90.0f, 1e-3f);
    EXPECT_NEAR(flares[0].z, 1.0f, 1e-5f);
    EXPECT_NEAR(flares[2].x, 90.0f, 1e-3f);
    EXPECT_NEAR(flares[4].x, -22.5f, 1e-3f);
    EXPECT_NEAR(flares[8].x, -45.0f, 1e-3f);
    EXPECT_EQ(flares[0].colour, 0xffffffffu);
    fx().ClearBeams();

    // A beam parallel to the screen with an end behind the camera never crosses depth 1: its two end
    // flares only, nothing out of a division by zero.
    rec().buffer_draws.clear();
    // Equal depths make the depth difference zero, the divisor when the crossing point is sought.
    fx().AddBeam(Vector(0.0f, 0.0f, -5.0f), Vector(10.0f, 0.0f, -5.0f), Vector(), Matrix());
    fx().DrawBeams(false);
    ASSERT_EQ(Batches(), (std::vector<Batch>{{"beam18.tga", 1}, {"flare7.bmp", 2}}));
    for (const BeamVertex& v : rec().buffer_draws[1].vertices) EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
}

TEST_F(SpecialFxShaders, TheGlowPassLeavesOutFarBeamsAndDrawsNarrower)
{
    start();
    using Batch = std::pair<std::string, int>;
    // The same far beam goes through both passes, so its absence from the glow pass is due to the
    // pass and not to the beam. The near beam then shows that the glow pass does draw, 25 wide
    // instead of 45.
    struct Case {
        float depth;
        bool glow;
        std::vector<Batch> batches;
    } cases[] = {
        {12000.0f, true, {}},
        {12000.0f, false, {{"beam18.tga", 1}, {"flare7.bmp", 2}}},
        {100.0f, true, {{"beam18.tga", 1}, {"flare7.bmp", 2}}},
    };
    for (const Case& c : cases) {
        rec().buffer_draws.clear();
        fx().AddBeam(Vector(0.0f, 0.0f, c.depth), Vector(0.0f, 10.0f, c.depth + 100.0f), Vector(), Matrix());
        fx().DrawBeams(c.glow);
        EXPECT_EQ(Batches(), c.batches) << c.depth << (c.glow ? " glow" : " main");
        if (!c.batches.empty()) {
            const std::vector<BeamVertex>& v = rec().buffer_draws[0].vertices;
            EXPECT_NEAR(std::fabs(v[0].x - v[1].x), c.glow ? 25.0f : 45.0f, 1e-3f);
        }
        // Without this the far beam would still be queued in the next case and add to its batches.
        fx().ClearBeams();
    }
}

TEST_F(SpecialFxShaders, TheProgramsTakeTheMeshSizeAndTheProgress)
{
    start();
    ASSERT_TRUE(fx().cloak_program && !fx().cloak_program->IsEmpty());
    ASSERT_TRUE(fx().hyperjump_program && !fx().hyperjump_program->IsEmpty());
    EXPECT_EQ(fx().cloak_program->file_name, "cloak_1_1.vsh");
    EXPECT_EQ(fx().hyperjump_program->layout.size(), 4u) << "the mesh's 40-byte layout";
    Mesh mesh;
    // The box has different half sizes so that the one used can be recognised. The programs are
    // given 8, the largest, and not the half diagonal, which would be about 8.6.
    const float lo[3] = {-3.0f, -1.0f, -8.0f}, hi[3] = {3.0f, 1.0f, 8.0f};
    std::memcpy(mesh.box_min, lo, sizeof lo);
    std::memcpy(mesh.box_max, hi, sizeof hi);

    draw_cloaked_mesh(0.25f, &mesh, Matrix());
    EXPECT_EQ(Constant(fx().cloak_program, "blendParams"), (std::vector<float>{8.0f, 0.25f, 0.25f, 0.25f}));
    EXPECT_EQ(Constant(fx().cloak_program, "outerRadius"), std::vector<float>{8.0f});
    // The program has three time constants, and one progress value goes to them all.
    for (const char* t : {"time_A", "time", "time_B"})
        EXPECT_EQ(Constant(fx().cloak_program, t), std::vector<float>{0.25f}) << t;
    EXPECT_EQ(rec().state().vertex_program, fx().cloak_program->vertex_shader.id) << "the program is active";

    struct Case {
        float value;
        float time;
        bool direction;
    } cases[] = {{-0.75f, 0.75f, true}, {0.5f, 0.5f, false}};
    // The sign of the value carries the direction: -0.75 sets the flag and sends time 0.75, while
    // 0.5 clears it and sends 0.5.
    for (const Case& c : cases) {
        draw_hyperjump_mesh(c.value, &mesh, Matrix());
        EXPECT_EQ(Constant(fx().hyperjump_program, "time"), std::vector<float>{c.time});
        EXPECT_EQ(Constant(fx().hyperjump_program, "blendParams")[0], 8.0f);
        // The size is asserted before indexing, because Constant() returns an empty list for a
        // name it does not find.
        ASSERT_EQ(Constant(fx().hyperjump_program, "direction").size(), 1u);
        EXPECT_EQ(Constant(fx().hyperjump_program, "direction")[0] != 0.0f, c.direction) << c.value;
    }
    // The last case left the flag at zero, so a non-zero value now shows that this call sets the
    // constant at once, with no mesh drawn in between.
    hyperjump_set_direction(true);
    EXPECT_NE(Constant(fx().hyperjump_program, "direction")[0], 0.0f);

    // After a callback the fixed-function stages are set for the glow material.
    const auto tss = [&](std::uint32_t stage, std::uint32_t type) {
        std::uint32_t v = 0;
        rec().GetTextureStageState(stage, type, &v);
        return v;
    };
    EXPECT_EQ(device->GetState(kStateCullMode), kCullCw);
    EXPECT_EQ(rec().state().pixel_program, 0u);
    // Stage 0 takes its colour from the texture and its alpha from the vertex colour. Stage 1
    // multiplies that colour by its own texture and has its alpha operation disabled.
    EXPECT_EQ(tss(0, kTssColorOp), std::uint32_t(kTopSelectArg1));
    EXPECT_EQ(tss(0, kTssColorArg1), std::uint32_t(kTaTexture));
    EXPECT_EQ(tss(0, kTssAlphaOp), std::uint32_t(kTopSelectArg1));
    EXPECT_EQ(tss(0, kTssAlphaArg1), std::uint32_t(kTaDiffuse));
    EXPECT_EQ(tss(1, kTssColorOp), std::uint32_t(kTopModulate));
    EXPECT_EQ(tss(1, kTssColorArg1), std::uint32_t(kTaCurrent));
    EXPECT_EQ(tss(1, kTssColorArg2), std::uint32_t(kTaTexture));
    EXPECT_EQ(tss(1, kTssAlphaOp), std::uint32_t(kTopDisable));
}

TEST_F(SpecialFxShaders, EverythingComesBackAfterAResetAndGoesWithTheRelease)
{
    // Registered before the device objects are made, so the shader manager takes part when the
    // device is later lost and reset.
    ShaderManager::RegisterDeviceClient();
    GfxDevice& g = start();
    // Run before and after the reset. The buffers must have room for 100 beams, at 4 vertices and
    // 6 indices each, and the textures are checked for a live device object, since a record can
    // outlast its texture.
    const auto all_there = [&]() {
        bool ok = fx().cloak_program && fx().hyperjump_program && fx().beam_capacity == 100 &&
                  g.GetVertexBufferCount(fx().beam_vertex_buffer) == 400 &&
                  g.GetIndexBufferCount(fx().beam_index_buffer) == 600;
        for (int id : {fx().tunnel_texture, fx().flare_texture, fx().bolt_texture}) {
            const TextureRecord* t = g.GetTextureRecord(id);
            ok = ok && t && t->texture;
        }
        return ok;
    };
    ASSERT_TRUE(all_there());
    EXPECT_EQ(fx().BoltTexture(), fx().bolt_texture);
    EXPECT_EQ(hyperjump_flare_texture(), fx().flare_texture);
    EXPECT_EQ(g.GetTextureRecord(fx().tunnel_texture)->name, "hspace.png");
    // The device has to be lost and then become restorable before Reset() can succeed, so these
    // calls keep that order.
    rec().SimulateDeviceLoss();
    rec().SimulateDeviceRestore();
    ASSERT_TRUE(g.Reset());
    EXPECT_TRUE(all_there());

    const std::size_t textures_before = g.textures.size();
    fx().ReleaseShaders();
    EXPECT_FALSE(fx().cloak_program || fx().hyperjump_program);
    // The tunnel, flare and bolt textures go with the release. Other textures of the device stay.
    EXPECT_EQ(g.textures.size(), textures_before - 3);
    EXPECT_EQ(g.GetVertexBufferCount(fx().beam_vertex_buffer), 0);
    EXPECT_EQ(fx().BoltTexture(), -1);
    EXPECT_EQ(hyperjump_flare_texture(), -1);
    // Beams queued without buffers are not drawn.
    rec().buffer_draws.clear();
    // AddBeam still accepts beams after the release. It is DrawBeams that must notice the missing
    // buffers and draw nothing.
    fx().AddBeam(Vector(0.0f, 0.0f, 100.0f), Vector(0.0f, 10.0f, 200.0f), Vector(), Matrix());
    fx().DrawBeams(false);
    EXPECT_TRUE(rec().buffer_draws.empty());
}

TEST_F(SpecialFxShaders, AMissingPictureLeavesOnlyItsOwnEffectBare)
{
    struct Case {
        const char* missing;
        const char* message;
    } cases[] = {{"hspace.png", "Couldn't load hspace.png!\n"}, {"hjFlare.png", "Couldn't load hjFlare.png!\n"},
                 {"bolt.png", "Couldn't load bolt.png!\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        // start() writes pictures but removes none, so the files left by the previous case have to
        // go first, or the missing one would still be found.
        for (const char* name : {"hspace.png", "hjFlare.png", "bolt.png"}) fs::remove(dir.path() / "four" / name);
        messages.clear();
        GfxDevice& g = start(c.missing);
        // Exactly one message: a repeated or absent report both fail.
        EXPECT_EQ(std::count(messages.begin(), messages.end(), c.message), 1);
        const struct {
            const char* name;
            int id;
        } textures[] = {{"hspace.png", fx().tunnel_texture},
                        {"hjFlare.png", fx().flare_texture},
                        {"bolt.png", fx().bolt_texture}};
        // A negative id marks a texture that did not load. It must be so for the missing picture
        // and for neither of the other two.
        for (const auto& t : textures) EXPECT_EQ(t.id < 0, std::string(t.name) == c.missing) << t.name;
        EXPECT_EQ(fx().beam_capacity, 100) << "the beam buffers are made all the same";
        EXPECT_GT(g.GetVertexBufferCount(fx().beam_vertex_buffer), 0);
        // The manager gives its objects back while the device exists. Then the global pointer is
        // cleared before the device is destroyed, so it never points at a dead one, and the next
        // pass builds a new device.
        fx().ReleaseShaders();
        gfx_device = nullptr;
        device.reset();
    }

    // Without the ribbon picture the ribbons are left out and the flares still drawn.
    fs::remove(dir.path() / "four/beam18.tga");
    start("beam18.tga");
    fx().AddBeam(Vector(0.0f, 0.0f, 100.0f), Vector(0.0f, 10.0f, 200.0f), Vector(), Matrix());
    fx().DrawBeams(false);
    EXPECT_EQ(Batches(), (std::vector<std::pair<std::string, int>>{{"flare7.bmp", 2}}));
}
