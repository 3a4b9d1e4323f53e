// 10,000 textured, alpha-blended 16x16 quads at 640x480 on the GL render device: drawn one by one
// from user memory (the "UP" path) and from one static vertex buffer. The goal is that the first
// takes at most 1.5 times as long as the second. Run headless with SDL_VIDEODRIVER=offscreen.
#include "platform/image/pixel_format.h"
#include "platform/render/gl_render_device.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kQuads = 10000;

// The field order has to agree with the 0x144 format given to CreateVertexBuffer and SetFVF. The
// size, 4 floats, a 32-bit colour and 2 floats, is 28 bytes and serves as the stride in both
// benchmarks.
struct Vertex {
    float x, y, z, rhw;
    std::uint32_t color;
    float u, v;
};

struct Scene {
    std::unique_ptr<GlRenderDevice> dev;
    TextureHandle texture;
    VertexBufferHandle buffer;
    std::vector<Vertex> vertices; // four per quad, a triangle strip each
};

// Built on the first call and then shared by both benchmarks, so they draw the same vertices with
// the same render state, and the set-up stays out of their loops. If the device can't be created,
// dev stays null and callers must check it before drawing.
Scene& scene()
{
    static Scene s = [] {
        Scene sc;
        std::string error;
        sc.dev = GlRenderDevice::Create(nullptr, PresentParams{640, 480, kFormatX8R8G8B8, 0, true, true, kFormatD24S8},
                                        &error);
        if (!sc.dev) {
            std::fprintf(stderr, "no render device: %s\n", error.c_str());
            return sc;
        }
        RenderDevice& d = *sc.dev;
        d.CreateTexture(16, 16, 1, 0, kFormatA8R8G8B8, kPoolManaged, &sc.texture);
        SurfaceHandle level;
        d.GetSurfaceLevel(sc.texture, 0, &level);
        LockedRect lr;
        d.LockRect(level, nullptr, &lr, 0);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // Alpha grows with x and green varies with y: x = 3, y = 2 gives 0x30000000 |
                // 0x00FF8040 | 0x2000 = 0x30FFA040.
                std::uint32_t c =
                    static_cast<std::uint32_t>(x * 16) << 24 | 0x00FF8040u | static_cast<std::uint32_t>(y * 16) << 8;
                // Rows are stepped by the pitch the lock returned, which need not equal 16 * 4
                // bytes.
                std::memcpy(static_cast<std::uint8_t*>(lr.bits) + y * lr.pitch + x * 4, &c, 4);
            }
        d.UnlockRect(level);
        d.Release(level);
        // Positions from a fixed linear congruential sequence, so every run draws the same frame.
        std::uint32_t seed = 12345;
        // The shift drops the low bits, which repeat with short periods in a generator of this
        // kind, and leaves 24-bit values.
        auto next = [&] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
        for (int i = 0; i < kQuads; ++i) {
            // 624 is 640 - 16 and 464 is 480 - 16, so the far edges reach at most 638.5 and 478.5
            // and no quad runs off the right or bottom.
            float x = static_cast<float>(next() % 624) - 0.5f, y = static_cast<float>(next() % 464) - 0.5f;
            // The fixed alpha 0xC0 keeps each quad translucent while the generator picks the other
            // 24 bits.
            std::uint32_t color = 0xC0000000u | (next() & 0xFFFFFF);
            // Strip order: top left, top right, bottom left, bottom right, so two triangles share
            // the diagonal.
            sc.vertices.push_back({x, y, 0.5f, 1, color, 0, 0});
            sc.vertices.push_back({x + 16, y, 0.5f, 1, color, 1, 0});
            sc.vertices.push_back({x, y + 16, 0.5f, 1, color, 0, 1});
            sc.vertices.push_back({x + 16, y + 16, 0.5f, 1, color, 1, 1});
        }
        std::uint32_t bytes = static_cast<std::uint32_t>(sc.vertices.size() * sizeof(Vertex));
        d.CreateVertexBuffer(bytes, kUsageWriteOnly, 0x144, kPoolManaged, &sc.buffer);
        void* p;
        d.LockVertexBuffer(sc.buffer, 0, 0, &p, 0);
        std::memcpy(p, sc.vertices.data(), bytes);
        d.UnlockVertexBuffer(sc.buffer);

        d.SetRenderState(kRsLighting, 0);
        // All quads lie at z 0.5 and are blended, so the order of drawing alone decides what
        // covers what.
        d.SetRenderState(kRsZEnable, 0);
        d.SetRenderState(kRsCullMode, kCullNone);
        d.SetRenderState(kRsAlphaBlendEnable, 1);
        d.SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
        d.SetRenderState(kRsDestBlend, kBlendInvSrcAlpha);
        d.SetTexture(0, sc.texture);
        d.SetTextureStageState(0, kTssColorOp, kTopModulate);
        d.SetTextureStageState(0, kTssAlphaOp, kTopModulate);
        // Texture alpha is multiplied by the vertex alpha: 0xF0 with 0xC0 gives about 240 * 192 /
        // 255 = 181.
        d.SetTextureStageState(0, kTssAlphaArg2, kTaDiffuse);
        d.SetSamplerState(0, kSampMinFilter, kFilterLinear);
        d.SetSamplerState(0, kSampMagFilter, kFilterLinear);
        d.SetFVF(0x144);
        return sc;
    }();
    return s;
}

void frame_start(RenderDevice& d)
{
    d.Clear(0, nullptr, kClearTarget, 0xFF000000, 1.0f, 0);
    d.BeginScene();
}

// Finish runs inside each timed iteration, so its cost counts equally in both benchmarks.
void frame_end(GlRenderDevice& d)
{
    d.EndScene();
    d.Finish();
}

void BM_QuadsFromUserMemory(benchmark::State& state)
{
    Scene& s = scene();
    if (!s.dev) {
        state.SkipWithError("no render device");
        return;
    }
    for (auto _ : state) {
        frame_start(*s.dev);
        // Each quad is its own call, passing a pointer to its four vertices: quad 1 starts at
        // vertex 4.
        for (int i = 0; i < kQuads; ++i)
            s.dev->DrawPrimitiveUP(kPrimTriangleStrip, 2, &s.vertices[i * 4], sizeof(Vertex));
        frame_end(*s.dev);
    }
}

void BM_QuadsFromStaticBuffer(benchmark::State& state)
{
    Scene& s = scene();
    if (!s.dev) {
        state.SkipWithError("no render device");
        return;
    }
    for (auto _ : state) {
        frame_start(*s.dev);
        // scene() fills the buffer but doesn't bind it, so it is bound here, once a frame and
        // within the timed loop.
        s.dev->SetStreamSource(0, s.buffer, 0, sizeof(Vertex));
        // The start vertex selects the quad; the last, 9999, uses vertices 39996 to 39999.
        for (int i = 0; i < kQuads; ++i) s.dev->DrawPrimitive(kPrimTriangleStrip, static_cast<std::uint32_t>(i * 4), 2);
        frame_end(*s.dev);
    }
}

} // namespace

// Both run for at least 2 s and report milliseconds a frame, so the two lines can be divided
// directly to get the ratio.
BENCHMARK(BM_QuadsFromUserMemory)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_QuadsFromStaticBuffer)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_MAIN();
