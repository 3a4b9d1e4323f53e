// Buffers, draw calls, queued quads, pixel shaders and the cursor, at the level of the render device's
// calls.
#include "texture_files.h"

namespace {

// Creating a buffer takes the next id from gfx_next_vertex_buffer_id, and a refused count or type
// must leave that counter alone. The loop relies on this when it expects type 0 to get `first` and
// type 8 to get `first + 8`.
TEST_F(GfxDeviceTest, VertexBuffersOfTheNineTypes)
{
    GfxDevice& d = make();
    // Each stride follows from the format below it. 0x212 is position 12, normal 12 and two
    // texture sets of 8 bytes, which makes 40. 0x280312 has three sets, and its high bits widen
    // the last two to four floats: 24 + 8 + 16 + 16 = 64.
    const int strides[9] = {16, 24, 32, 32, 40, 20, 28, 44, 64};
    const std::uint32_t formats[9] = {0x42, 0x142, 0x242, 0x112, 0x212, 0x44, 0x144, 0x252, 0x280312};
    int first = gfx_next_vertex_buffer_id;
    EXPECT_EQ(d.CreateVertexBuffer(0, 1, 0), -1);
    EXPECT_EQ(d.CreateVertexBuffer(-3, 1, 0), -1);
    EXPECT_EQ(d.CreateVertexBuffer(4, 9, 0), -1) << "no such type";
    EXPECT_EQ(gfx_next_vertex_buffer_id, first) << "failures use no id";
    for (int type = 0; type < 9; ++type) {
        rec().ClearLog();
        int id = d.CreateVertexBuffer(10, type, 0);
        ASSERT_EQ(id, first + type);
        EXPECT_EQ(gfx_vertex_type_stride(type), strides[type]);
        EXPECT_EQ(d.vertex_buffers[id].stride, strides[type]);
        EXPECT_EQ(d.GetVertexBufferType(id), type);
        EXPECT_EQ(d.GetVertexBufferCount(id), 10);
        char text[96];
        // The logged size is count times stride, so type 4 gives 10 x 40 = 400 bytes. Only the
        // start of the log line is compared, which leaves whatever follows the fourth argument
        // open.
        std::snprintf(text, sizeof text, "CreateVertexBuffer(%d, 0x0, 0x%x, 1)", 10 * strides[type], formats[type]);
        EXPECT_EQ(lines("CreateVertexBuffer")[0].rfind(text, 0), 0u) << lines("CreateVertexBuffer")[0];
    }
    // Type 9, one past the last valid type, is the answer for an id that is not registered, while
    // the count falls back to 0. A released id behaves the same way, as the last check of this
    // test shows.
    EXPECT_EQ(d.GetVertexBufferType(12345), 9);
    EXPECT_EQ(d.GetVertexBufferCount(12345), 0);
    EXPECT_EQ(d.ReleaseVertexBuffer(first), 0);
    EXPECT_EQ(d.ReleaseVertexBuffer(first), -1);
    EXPECT_EQ(d.GetVertexBufferType(first), 9);
}

// Callers give offsets and sizes in vertices or indices, and the log shows them in bytes. Both
// dynamic buffers are locked with 0x2000 although no caller here passes that flag, so it has to
// come from how the buffer was created.
TEST_F(GfxDeviceTest, DynamicBuffersAreLockedWithDiscard)
{
    GfxDevice& d = make();
    int stat = d.CreateVertexBuffer(8, 1, 0);
    int dyn = d.CreateVertexBuffer(8, 1, kUsageDynamic | kUsageWriteOnly);
    // 8 vertices of 24 bytes are 192, and 0x208 is the dynamic and write-only usage combined. The
    // last argument is the pool: 0 here, against 1 for the static buffers in the test above.
    EXPECT_NE(lines("CreateVertexBuffer").back().find("(192, 0x208, 0x142, 0)"), std::string::npos)
        << "dynamic: default pool";
    rec().ClearLog();
    ASSERT_NE(d.LockVertexBuffer(stat, 2, 3, 0), nullptr);
    d.UnlockVertexBuffer(stat);
    ASSERT_NE(d.LockVertexBuffer(dyn, 2, 3, 0), nullptr);
    d.UnlockVertexBuffer(dyn);
    std::vector<std::string> locks = lines("LockVertexBuffer");
    ASSERT_EQ(locks.size(), 2u);
    // Type 1 has a stride of 24, so starting at vertex 2 for 3 vertices becomes offset 48 and size
    // 72.
    EXPECT_NE(locks[0].find(", 48, 72, 0x0)"), std::string::npos) << locks[0];
    EXPECT_NE(locks[1].find(", 48, 72, 0x2000)"), std::string::npos) << locks[1];
    EXPECT_EQ(d.LockVertexBuffer(stat, -1, 2, 0), nullptr);
    // 0x0AAAAAAB x 24 is 2^32 + 8. In 32 bits that is offset 8, which lies inside the 192-byte
    // buffer, so a range check made after the multiplication would let it through.
    EXPECT_EQ(d.LockVertexBuffer(stat, 0x0AAAAAAB, 1, 0), nullptr) << "an offset that would wrap round to 8";
    EXPECT_EQ(d.LockVertexBuffer(999, 0, 1, 0), nullptr);

    int ib = d.CreateIndexBuffer(30);
    int dib = d.CreateDynamicIndexBuffer(30);
    EXPECT_EQ(d.CreateIndexBuffer(0), -1);
    EXPECT_EQ(d.GetIndexBufferCount(ib), 30);
    EXPECT_EQ(d.GetIndexBufferCount(-1), 0);
    rec().ClearLog();
    ASSERT_NE(d.LockIndexBuffer(ib, 6, 12), nullptr);
    d.UnlockIndexBuffer(ib);
    ASSERT_NE(d.LockIndexBuffer(dib, 6, 12), nullptr);
    d.UnlockIndexBuffer(dib);
    locks = lines("LockIndexBuffer");
    ASSERT_EQ(locks.size(), 2u);
    // Indices are 16 bits wide, so index 6 and count 12 become offset 12 and size 24. The dynamic
    // buffer ignores the requested range and logs 0, 0 instead.
    EXPECT_NE(locks[0].find(", 12, 24, 0x0)"), std::string::npos) << locks[0];
    EXPECT_NE(locks[1].find(", 0, 0, 0x2000)"), std::string::npos) << "whole, discarded: " << locks[1];
    EXPECT_EQ(d.ReleaseIndexBuffer(ib), 0);
    EXPECT_EQ(d.ReleaseIndexBuffer(ib), -1);
}

// The whole log is compared in order, so an added, missing or reordered device call in a draw path
// fails here. The two fixed paths unbind the vertex program first, while DrawIndexedVB leaves it
// bound.
TEST_F(GfxDeviceTest, DrawsBindTheirBuffersAndFormats)
{
    GfxDevice& d = make();
    int vb = d.CreateVertexBuffer(6, 4, 0);
    int ib = d.CreateIndexBuffer(6);
    std::uint16_t* idx = d.LockIndexBuffer(ib, 0, 6);
    for (int i = 0; i < 6; ++i) idx[i] = std::uint16_t(i);
    d.UnlockIndexBuffer(ib);
    // The log names buffers by the device's handle, not by the id that CreateVertexBuffer returns,
    // so the expected lines are built from the records.
    std::string vbh = "#" + std::to_string(d.vertex_buffers[vb].buffer.id);
    std::string ibh = "#" + std::to_string(d.index_buffers[ib].buffer.id);

    // Flushing first leaves nothing pending, so the flipped lighting state is the only one the
    // next draw has to send. The log is cleared after SetState, which means the line can only come
    // from the draw itself.
    d.FlushStates();
    d.SetState(12, d.states[12].wanted ? 0 : 1);
    std::string lighting = "SetRenderState(137, " + std::to_string(d.states[12].wanted) + ")";
    rec().ClearLog();
    EXPECT_EQ(d.DrawVB(vb, 0, 2, kPrimTriangleList), kRenderOk);
    EXPECT_EQ(rec().log(),
              (std::vector<std::string>{lighting, "SetVertexProgram(#0)", "SetFVF(0x212)",
                                        "SetStreamSource(0, " + vbh + ", 0, 40)", "DrawPrimitive(4, 0, 2)"}))
        << "the changed cached states go first";

    // No render state line is expected this time, because the previous draw already sent the
    // lighting change.
    rec().ClearLog();
    EXPECT_EQ(d.DrawIndexedVBFixed(vb, 0, 6, ib, 0, 2, kPrimTriangleList), kRenderOk);
    EXPECT_EQ(rec().log(), (std::vector<std::string>{
                               "SetVertexProgram(#0)", "SetFVF(0x212)", "SetStreamSource(0, " + vbh + ", 0, 40)",
                               "SetIndices(" + ibh + ")", "DrawIndexedPrimitive(4, 0, 0, 6, 0, 2)"}));
    rec().ClearLog();
    EXPECT_EQ(d.DrawIndexedVB(vb, 0, 6, ib, 0, 2, kPrimTriangleList), kRenderOk);
    EXPECT_EQ(rec().log(), (std::vector<std::string>{"SetFVF(0x212)", "SetStreamSource(0, " + vbh + ", 0, 40)",
                                                     "SetIndices(" + ibh + ")",
                                                     "DrawIndexedPrimitive(4, 0, 0, 6, 0, 2)"}))
        << "the bound program stays and reads the buffer's own vertex format, not the one it was made for";

    // One unknown id is enough to refuse the draw, whether it names the vertex or the index
    // buffer. The check must come before the device's draw call, since no draw may be logged.
    rec().ClearLog();
    EXPECT_NE(d.DrawVB(777, 0, 2, kPrimTriangleList), kRenderOk);
    EXPECT_NE(d.DrawIndexedVB(vb, 0, 6, 777, 0, 2, kPrimTriangleList), kRenderOk);
    EXPECT_NE(d.DrawIndexedVBFixed(777, 0, 6, ib, 0, 2, kPrimTriangleList), kRenderOk);
    EXPECT_NE(d.DrawIndexedVBWithShader(vb, 0, 6, 777, 0, 2, VertexProgramHandle(), kPrimTriangleList), kRenderOk);
    EXPECT_TRUE(lines("Draw").empty()) << "unregistered ids draw nothing";

    // Vertices in the caller's memory take the stride of their type.
    std::vector<std::uint8_t> vertices(6 * 64);
    // The array above is sized for the largest stride, 64 bytes, so one block of memory serves
    // every type in the loop.
    const std::uint16_t indices[3] = {0, 1, 2};
    for (auto [type, stride] : {std::pair{5, 20}, {7, 44}, {8, 64}, {0, 16}}) {
        rec().ClearLog();
        EXPECT_EQ(d.DrawIndexedPrimitiveUP(vertices.data(), type, 3, indices, 1, kPrimTriangleList), kRenderOk);
        ASSERT_EQ(lines("DrawIndexedPrimitiveUP").size(), 1u);
        EXPECT_EQ(lines("DrawIndexedPrimitiveUP")[0],
                  "DrawIndexedPrimitiveUP(4, 0, 3, 1, format 101, stride " + std::to_string(stride) + ")");
        char fvf[32];
        std::snprintf(fvf, sizeof fvf, "SetFVF(0x%x)", gfx_vertex_type_fvf(type));
        EXPECT_EQ(lines("SetFVF"), std::vector<std::string>{fvf});
    }
    EXPECT_NE(d.DrawIndexedPrimitiveUP(vertices.data(), 9, 3, indices, 1, kPrimTriangleList), kRenderOk);
}

// Quads are queued in the order 0, 1, 2 and must be bound in the order 2, 1, 0. Drawing empties
// the queue and puts back the render states it changed.
TEST_F(GfxDeviceTest, QueuedQuadsAreDrawnNewestFirstAndAdditive)
{
    GfxDevice& d = make();
    int tex[3];
    for (int& t : tex) t = d.CreateTexture(4, 4, nullptr, 0, 0);
    Vector corners[4] = {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    Matrix m;
    d.QueueQuad(m, tex[0], true, false, corners, uv);
    d.QueueQuad(m, tex[1], false, true, corners, uv);
    d.QueueQuad(m, tex[2], true, false, corners, uv);
    // These values differ from the additive blending and disabled culling used for the quads, so
    // the draw has to change them and a forgotten restore shows up. The flush sends them now and
    // keeps them out of the log examined below.
    d.SetState(3, kBlendSrcAlpha);
    d.SetState(4, kBlendInvSrcAlpha);
    d.SetState(5, kCullCcw);
    d.FlushStates();
    std::int32_t before[16];
    for (int i = 0; i < 16; ++i) before[i] = d.states[i].wanted;
    rec().ClearLog();
    d.DrawQueuedQuads();

    std::vector<std::string> binds;
    // Handle #0 is an unbind, so it is dropped to leave only the order of the real textures.
    for (const std::string& l : lines("SetTexture(0, #"))
        if (l != "SetTexture(0, #0)") binds.push_back(l);
    std::vector<std::string> expected;
    for (int i : {2, 1, 0})
        expected.push_back("SetTexture(0, #" + std::to_string(d.GetTextureRecord(tex[i])->texture.id) + ")");
    EXPECT_EQ(binds, expected);
    // Three quads of two triangles each give six calls, each with one triangle of three 24-byte
    // vertices.
    EXPECT_EQ(lines("DrawPrimitiveUP").size(), 6u);
    EXPECT_EQ(lines("DrawPrimitiveUP")[0], "DrawPrimitiveUP(4, 1, stride 24)");
    std::string log = rec().LogText();
    EXPECT_NE(log.find("SetRenderState(19, 2)"), std::string::npos) << "source blend ONE";
    EXPECT_NE(log.find("SetRenderState(20, 2)"), std::string::npos) << "destination blend ONE";
    EXPECT_NE(log.find("SetRenderState(22, 1)"), std::string::npos) << "no culling";
    // Only the second quad was queued with its last flag true, so this stage state comes from that
    // one.
    EXPECT_NE(log.find("SetTextureStageState(0, 4, 3)"), std::string::npos) << "depth-writing quad: alpha from arg 2";
    EXPECT_TRUE(d.queued_quads.empty());
    for (int i : {3, 4, 5, 9, 12}) EXPECT_EQ(d.states[i].wanted, before[i]) << "state " << i;
    EXPECT_EQ(d.mwm_top, 0);

    // Forgetting must drop the quad without drawing it, so the later call finds an empty queue.
    d.QueueQuad(m, tex[0], true, false, corners, uv);
    d.ForgetQueuedQuads();
    rec().ClearLog();
    d.DrawQueuedQuads();
    EXPECT_TRUE(lines("Draw").empty());
}

TEST_F(GfxDeviceTest, DrawTriangleSendsThreeWhiteVerticesOfTypeOne)
{
    GfxDevice& d = make();
    rec().ClearLog();
    float t0[2] = {0, 0}, t1[2] = {1, 0}, t2[2] = {0, 1};
    EXPECT_EQ(d.DrawTriangle(Vector(0, 0, 0), Vector(1, 0, 0), Vector(0, 1, 0), t0, t1, t2), kRenderOk);
    // Format 0x142 is position, colour and one texture set: 12 + 4 + 8 = 24 bytes, the stride in
    // the draw line.
    EXPECT_EQ(lines("SetFVF"), std::vector<std::string>{"SetFVF(0x142)"});
    EXPECT_EQ(lines("DrawPrimitiveUP"), std::vector<std::string>{"DrawPrimitiveUP(4, 1, stride 24)"});
}

TEST_F(GfxDeviceTest, PixelShadersFromAssemblyLiveAcrossAReset)
{
    GfxDevice& d = make();
    int id = d.AssemblePixelShader("ps.1.1 tex t0 mov r0.rgb, t0 +mad_sat r0.a, v0.a, c0.b, c0.a ", -1);
    ASSERT_GE(id, 0);
    EXPECT_EQ(d.AssemblePixelShader("ps.1.1 frobnicate r0", -1), -1);
    // The first 17 characters end just after "v0", so "garbage" is never parsed; -1 in the calls
    // above reads the whole string. Getting `id + 1` also shows that the failed assembly before it
    // used up no id.
    EXPECT_EQ(d.AssemblePixelShader("ps.1.1 mov r0, v0 garbage", 17), id + 1) << "only the given length is read";
    PixelProgramHandle shader = d.pixel_shaders[id].shader;
    rec().ClearLog();
    EXPECT_TRUE(d.SetPixelShader(id));
    EXPECT_TRUE(d.SetPixelShader(-1));
    // An unknown id is not an error: it unbinds the shader just as -1 does and still returns true.
    EXPECT_TRUE(d.SetPixelShader(5555));
    EXPECT_EQ(rec().log(), (std::vector<std::string>{"SetPixelProgram(#" + std::to_string(shader.id) + ")",
                                                     "SetPixelProgram(#0)", "SetPixelProgram(#0)"}));
    // The count is in registers of four floats, so these eight values fill constants 0 and 1.
    const float c[8] = {0, 0, 0.5f, 0.25f, 1, 1, 1, 1};
    d.SetPixelShaderConstant(0, c, 2);
    EXPECT_EQ(lines("SetPixelProgramConstantF"), std::vector<std::string>{"SetPixelProgramConstantF(0, 2)"});

    rec().SimulateDeviceLoss();
    rec().SimulateDeviceRestore();
    // By the time Flip returns after the simulated loss and restore, the shader must have a new
    // device handle under its old id, so callers can keep the id across a reset.
    d.Flip(-1, 0, 0);
    ASSERT_TRUE(d.pixel_shaders[id].shader);
    EXPECT_NE(d.pixel_shaders[id].shader.id, shader.id) << "made again from the kept code";
    EXPECT_TRUE(d.DeletePixelShader(id));
    EXPECT_FALSE(d.DeletePixelShader(id));
    EXPECT_EQ(d.pixel_shaders.count(id), 0u);
}

// Begin and End must pair up: End fails with nothing begun, and a second Begin fails while the
// first is active. A refused Begin must not count as begun, which is why End is tried right after
// two of them.
TEST_F(GfxDeviceTest, RenderToTextureNeedsARenderTargetAndDoesNotNest)
{
    GfxDevice& d = make();
    int plain = d.CreateTexture(64, 64, "plain", 0, 0);
    int target = d.CreateTexture(64, 64, "target", 0, kTexRenderTarget);
    EXPECT_FALSE(d.BeginRenderToTexture(plain));
    EXPECT_FALSE(d.BeginRenderToTexture(-1));
    EXPECT_FALSE(d.EndRenderToTexture());
    ASSERT_TRUE(d.BeginRenderToTexture(target));
    EXPECT_FALSE(d.BeginRenderToTexture(target)) << "already rendering to a texture";
    rec().ClearLog();
    SurfaceHandle rt;
    ASSERT_EQ(rec().GetRenderTarget(0, &rt), kRenderOk);
    EXPECT_EQ(rt.id, d.GetTextureRecord(target)->surface.id);
    // The handle is released before `rt` is filled again by the next GetRenderTarget.
    rec().Release(rt);
    EXPECT_TRUE(d.EndRenderToTexture());
    ASSERT_EQ(rec().GetRenderTarget(0, &rt), kRenderOk);
    SurfaceHandle back;
    rec().GetBackBuffer(&back);
    // Ending must put the back buffer back as render target, and comparing handle ids proves it is
    // the same surface.
    EXPECT_EQ(rt.id, back.id);
    rec().Release(rt);
    rec().Release(back);
}

TEST_F(TextureFilesTest, TheCursorImageComesFromTheMainSet)
{
    picture("one/cursor01.tga", 16, 16);
    picture("four/other.tga", 16, 16);
    GfxDevice& d = open();
    rec().ClearLog();
    EXPECT_EQ(d.SetCursorImage("cursor01.tga", 3, 4), 0);
    std::vector<std::string> props = lines("SetCursorProperties");
    ASSERT_EQ(props.size(), 1u);
    EXPECT_EQ(props[0].rfind("SetCursorProperties(3, 4, #", 0), 0u);
    EXPECT_EQ(d.cursor.name, "cursor01.tga");
    EXPECT_EQ(d.cursor.hot_x, 3);
    // The picture exists under "four", so this failure comes from where the search looks, unlike
    // the name below, which exists nowhere.
    EXPECT_EQ(d.SetCursorImage("other.tga", 0, 0), -1) << "only the main set is searched";
    EXPECT_EQ(d.SetCursorImage("missing.tga", 0, 0), -1);
    EXPECT_NE(d.GetLastErrorText(), nullptr);
    // A failed call leaves the previous cursor in place, so the later reset has a valid image to
    // set again.
    EXPECT_EQ(d.cursor.name, "cursor01.tga");
    d.ShowCursor(1);
    EXPECT_TRUE(d.cursor.shown);
    EXPECT_EQ(d.SetCursorPosition(10, 20), 0);
    EXPECT_EQ(lines("SetCursorPosition"), std::vector<std::string>{"SetCursorPosition(10, 20)"});
    // A reset sets the image again.
    rec().ClearLog();
    EXPECT_TRUE(d.Reset());
    EXPECT_EQ(lines("SetCursorProperties").size(), 1u);
}

} // namespace
