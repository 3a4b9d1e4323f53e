// The live effect list on the recording device: the passes, the batches of one texture and blend mode,
// the ring of eight 192-vertex chunks and the buffers around a device reset.
#include "effect_fixture.h"

#include "effects/quad_chunks.h"

#include <cstdio>
#include <cstring>

namespace {

using EffectListTest = EffectTest;

// A plain effect of `count` live particles with a texture id of our choosing.
ParticleEffect* live_plain(int count, int texture_id, int blend)
{
    auto* e = new ParticleEffect(count, Vector(), blend, "", 0);
    e->LoadTexture();
    e->texture_id = texture_id;
    return effect_list.Add(e);
}

std::vector<std::string> lock_flags_and_draws(RecordingDevice& rec)
{
    std::vector<std::string> out;
    for (const std::string& l : rec.log())
        if (l.rfind("LockVertexBuffer", 0) == 0 || l.rfind("DrawIndexedPrimitive(", 0) == 0) out.push_back(l);
    return out;
}

TEST_F(EffectListTest, EffectsOfOneTextureAndBlendShareABatch)
{
    live_plain(3, 5, 0);
    live_plain(2, 5, 0);
    live_plain(4, 5, 1);
    live_plain(1, 6, 0);
    Frame(1000);
    ASSERT_EQ(effect_list.batches.size(), 3u);
    const int expected[3][3] = {{0, 5, 5}, {1, 5, 4}, {0, 6, 1}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(effect_list.batches[std::size_t(i)].blend_mode, expected[i][0]);
        EXPECT_EQ(effect_list.batches[std::size_t(i)].texture_id, expected[i][1]);
        EXPECT_EQ(effect_list.batches[std::size_t(i)].quads.size(), std::size_t(expected[i][2]));
    }
    EXPECT_EQ(lines("DrawIndexedPrimitive(").size(), 3u) << "one chunk per batch";
}

TEST_F(EffectListTest, QuadsGoThroughTheRingInChunksOf48)
{
    live_plain(49, -1, 0);
    rec().ClearLog();
    Frame(1000);
    // 49 quads: 48 then 1, each chunk in the next 192-vertex slot, the first discarding.
    std::vector<std::string> expected = {"LockVertexBuffer(#", "DrawIndexedPrimitive(4, 0, 0, 192, 0, 96)",
                                         "LockVertexBuffer(#", "DrawIndexedPrimitive(4, 192, 0, 4, 0, 2)"};
    std::vector<std::string> got = lock_flags_and_draws(rec());
    ASSERT_EQ(got.size(), 4u);
    EXPECT_NE(got[0].find(", 0, 4608, 0x2000)"), std::string::npos) << got[0];
    EXPECT_EQ(got[1], expected[1]);
    EXPECT_NE(got[2].find(", 4608, 4608, 0x1000)"), std::string::npos) << got[2];
    EXPECT_EQ(got[3], expected[3]);
    EXPECT_EQ(effect_list.next_vertex, 384);

    // Four frames more make eight chunks in all: the ring is back at 0 and the next lock discards.
    for (std::uint32_t ms : {1100u, 1200u, 1300u}) Frame(ms);
    EXPECT_EQ(effect_list.next_vertex, 0);
    rec().ClearLog();
    Frame(1400);
    got = lock_flags_and_draws(rec());
    ASSERT_EQ(got.size(), 4u);
    EXPECT_NE(got[0].find(", 0, 4608, 0x2000)"), std::string::npos) << got[0];
}

// Quads that each cover the whole view (the eye inside a cloud of particles): a software rasterizer draws
// the first twelve of one chunked draw and leaves out the rest, a graphics card draws them all; quads that
// leave a corner of the view open are always drawn.
TEST_F(EffectListTest, ASoftwareRasterizerDrawsTwelveQuadsOverTheWholeViewAtMost)
{
    live_plain(1, -1, 0);
    Frame(1000); // makes the list's buffers
    const Matrix identity;
    device->SetMWM(identity);
    device->SetWVM(identity);
    device->SetPM(identity); // so that the corners below are in clip space with w 1
    struct Layers {
        std::uint32_t colour(std::size_t) const { return 0xffffffffu; }
        void write(std::size_t i, std::uint32_t colour, EffectVertex* v) const
        {
            // Quads 0..19 cover the view; 20..29 leave its right edge open.
            const float right = i < 20 ? 2.0f : 0.5f;
            const float corners[4][2] = {{-2.0f, -2.0f}, {right, -2.0f}, {right, 2.0f}, {-2.0f, 2.0f}};
            for (int k = 0; k < 4; ++k) v[k] = EffectVertex{corners[k][0], corners[k][1], 0.5f, colour, 0, 0};
        }
    };
    struct Case {
        const char* description;
        int quads;
    };
    for (const Case& c :
         {Case{"OpenGL 4.5: llvmpipe (LLVM 15.0.6, 256 bits)", 12 + 10}, Case{"OpenGL 4.6: a card", 30}}) {
        rec().SetDescription(c.description);
        rec().ClearLog();
        draw_quad_chunks(effect_list, 30, Layers{});
        int drawn = 0;
        for (const std::string& l : lines("DrawIndexedPrimitive(")) {
            unsigned base = 0, min = 0, vertices = 0, start = 0, triangles = 0;
            ASSERT_EQ(std::sscanf(l.c_str(), "DrawIndexedPrimitive(4, %u, %u, %u, %u, %u)", &base, &min, &vertices,
                                  &start, &triangles),
                      5)
                << l;
            drawn += int(vertices / 4);
        }
        EXPECT_EQ(drawn, c.quads) << c.description;
    }
}

TEST_F(EffectListTest, QuadsOfDeadParticlesAndColourZeroAreNotDrawn)
{
    ParticleEffect* e = live_plain(4, -1, 0);
    e->particles[1].set_alive(false);
    e->particles[2].alpha = 0.0f; // Update lets it go
    Frame(1000);
    EXPECT_EQ(e->live_count, 2);
    EXPECT_EQ(effect_list.batches[0].quads.size(), 2u);
    EXPECT_EQ(e->quads[1].colour, 0u);

    // A kind that draws its own quads skips those of colour 0.
    rec().ClearLog();
    e->quads[0].colour = 0;
    ASSERT_EQ(effect_list.next_vertex, 192);
    e->DrawQuads();
    EXPECT_EQ(lines("DrawIndexedPrimitive("), std::vector<std::string>{"DrawIndexedPrimitive(4, 192, 0, 4, 0, 2)"});
}

TEST_F(EffectListTest, BuffersAreMadeAgainAfterAReset)
{
    effect_list_register_device_client();
    live_plain(2, -1, 0);
    Frame(1000);
    ASSERT_TRUE(effect_list.quad_vertex_buffer);
    rec().SimulateDeviceLoss();
    rec().SimulateDeviceRestore();
    ASSERT_TRUE(device->Reset());
    EXPECT_FALSE(effect_list.quad_vertex_buffer) << "released by the device's hook before the reset";
    rec().ClearLog();
    Frame(1100);
    EXPECT_EQ(lines("CreateVertexBuffer").size(), 1u);
    EXPECT_EQ(lines("DrawIndexedPrimitive(").size(), 1u);

    // The index pattern of the shared buffer: 0 1 2 0 2 3, then the same per quad.
    void* p = nullptr;
    ASSERT_EQ(rec().LockIndexBuffer(effect_list.quad_index_buffer, 0, 24, &p, kLockReadOnly), kRenderOk);
    std::uint16_t first[12];
    std::memcpy(first, p, sizeof first);
    rec().UnlockIndexBuffer(effect_list.quad_index_buffer);
    EXPECT_EQ(std::vector<std::uint16_t>(first, first + 12),
              (std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));

    // Clear with nothing listed only gives the buffers back.
    while (effect_list.Count() > live_before) effect_list.Remove(effect_list.Effects().back());
    EffectList empty;
    empty.Clear();
    EXPECT_EQ(empty.Count(), 0u);
}

TEST_F(EffectListTest, AddMakesTheListCurrent)
{
    EffectList other;
    std::unique_ptr<ParticleEffect> e(create_plain_effect(Vector(), "", 0));
    other.Remove(other.Add(e.release()));
    EXPECT_EQ(current_effect_list, &other);
    effect_list.Remove(effect_list.Add(create_plain_effect(Vector(), "", 0)));
    EXPECT_EQ(current_effect_list, &effect_list);
    effect_list.Remove(nullptr);
}

} // namespace
