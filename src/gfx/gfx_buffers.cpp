// Vertex and index buffers by id, the draw calls over them and over vertices in the caller's memory,
// and the pixel shaders assembled from text.
#include "gfx/gfx_device.h"

#include "platform/render/shader_asm.h"

#include <cstring>

// Keeps vertex buffers, index buffers and pixel shaders in maps keyed by id, and turns those ids
// into calls on the render device. A create call checks its arguments, makes the device object and
// only then files a record under a fresh id; locks, draws and releases look that record up, and an
// id with no record gives a failure value, an empty answer or no action. A draw calls FlushStates,
// sets the vertex program or format it needs, binds its data and draws. Failed results of create,
// lock and draw calls go to StoreError, where GetLastErrorText finds them.
int GfxDevice::CreateVertexBuffer(int count, int type, std::uint32_t usage)
{
    if (count <= 0 || !render_) return -1;
    std::uint32_t fvf = gfx_vertex_type_fvf(type);
    int stride = gfx_vertex_type_stride(type);
    // A type outside the table has format 0, so it is refused here, before the device is asked for
    // anything.
    if (fvf == 0 || stride <= 0) return -1;
    // Sizes past what a buffer can address are refused rather than wrapped.
    if (std::uint64_t(count) * std::uint64_t(stride) > 0x7fffffffu) return -1;
    VertexBufferRecord rec;
    // As in Direct3D, a dynamic buffer cannot live in the managed pool, so the usage flag decides
    // the pool as well.
    std::uint32_t pool = (usage & kUsageDynamic) ? kPoolDefault : kPoolManaged;
    // The product fits an int because of the check above: with a 24-byte stride, 89478485 vertices
    // make 2147483640 bytes and pass, while one more vertex is refused.
    RenderResult r = render_->CreateVertexBuffer(std::uint32_t(count * stride), usage, fvf, pool, &rec.buffer);
    if (render_failed(r)) {
        StoreError(r);
        return -1;
    }
    rec.type = type;
    rec.count = count;
    rec.stride = stride;
    rec.usage = usage;
    // The id is taken only once the device has made the buffer, so a failed call uses up no id.
    rec.id = gfx_next_vertex_buffer_id++;
    int id = rec.id;
    vertex_buffers[id] = rec;
    return id;
}

// Returns 0, or -1 for an id with no record. The device object is released before the record goes,
// since the record holds the handle; a second release of the same id finds nothing and gives -1.
int GfxDevice::ReleaseVertexBuffer(int id)
{
    auto it = vertex_buffers.find(id);
    if (it == vertex_buffers.end()) return -1;
    if (render_ && it->second.buffer) render_->Release(it->second.buffer);
    vertex_buffers.erase(it);
    return 0;
}

// Takes `first` and `count` in vertices and turns them into bytes with the recorded stride: first
// 10, count 4 and stride 24 lock 96 bytes from byte 240. Returns null when the id is unknown, an
// argument is negative or the device refuses. A successful lock must be ended with
// UnlockVertexBuffer before the buffer is drawn.
void* GfxDevice::LockVertexBuffer(int id, int first, int count, std::uint32_t flags)
{
    auto it = vertex_buffers.find(id);
    if (it == vertex_buffers.end() || !render_ || first < 0 || count < 0) return nullptr;
    VertexBufferRecord& vb = it->second;
    // With discard, the old contents are given up, as in Direct3D, so the caller has to write
    // every vertex it is going to draw and cannot count on earlier data.
    if (vb.usage & kUsageDynamic) flags |= kLockDiscard;
    // Ranges past what a buffer can address are refused rather than wrapped round.
    std::uint64_t offset = std::uint64_t(first) * std::uint64_t(vb.stride);
    std::uint64_t size = std::uint64_t(count) * std::uint64_t(vb.stride);
    // The sum is made in 64 bits, so the casts to 32 bits below cannot cut anything off.
    if (offset + size > 0xffffffffu) return nullptr;
    void* data = nullptr;
    RenderResult r = render_->LockVertexBuffer(vb.buffer, std::uint32_t(offset), std::uint32_t(size), &data, flags);
    if (render_failed(r)) {
        StoreError(r);
        return nullptr;
    }
    return data;
}

// Ends a lock and tells the device how much was written. A negative `vertices_written` means the
// whole lock; 4 vertices of a 24-byte stride are passed on as 96 bytes.
void GfxDevice::UnlockVertexBuffer(int id, int vertices_written)
{
    auto it = vertex_buffers.find(id);
    if (it == vertex_buffers.end() || !render_) return;
    std::uint32_t bytes = kWholeLock;
    if (vertices_written >= 0) {
        std::uint64_t n = std::uint64_t(vertices_written) * std::uint64_t(it->second.stride);
        // A byte count that reaches kWholeLock is passed as kWholeLock itself, so the cast never
        // wraps to a small number.
        bytes = n < kWholeLock ? std::uint32_t(n) : kWholeLock;
    }
    render_->UnlockVertexBuffer(it->second.buffer, bytes);
}

int GfxDevice::GetVertexBufferCount(int id)
{
    auto it = vertex_buffers.find(id);
    return it != vertex_buffers.end() ? it->second.count : 0;
}

int GfxDevice::GetVertexBufferType(int id)
{
    auto it = vertex_buffers.find(id);
    // 9 is one past the last vertex type, so gfx_vertex_type_fvf answers 0 for it and the create
    // and draw calls that check the format refuse it.
    return it != vertex_buffers.end() ? it->second.type : 9;
}

namespace {

// Does the work of both index buffer creators. `*result` stays kRenderOk when the arguments are
// refused and takes the device's answer otherwise, so a return of -1 alone does not tell which of
// the two happened.
int create_index_buffer(RenderDevice* render, int count, bool dynamic, std::map<int, IndexBufferRecord>& buffers,
                        RenderResult* result)
{
    *result = kRenderOk;
    // Indices are 16-bit, so the largest count allowed, 0x3fffffff, makes 2147483646 bytes, which
    // still fits a signed 32-bit size.
    if (count <= 0 || !render || count > 0x3fffffff) return -1;
    IndexBufferRecord rec;
    std::uint32_t usage = kUsageWriteOnly | (dynamic ? kUsageDynamic : 0u);
    *result = render->CreateIndexBuffer(std::uint32_t(count) * 2, usage, kFormatIndex16,
                                        dynamic ? kPoolDefault : kPoolManaged, &rec.buffer);
    if (render_failed(*result)) return -1;
    rec.count = count;
    rec.dynamic = dynamic;
    rec.id = gfx_next_index_buffer_id++;
    buffers[rec.id] = rec;
    return rec.id;
}

} // namespace

int GfxDevice::CreateIndexBuffer(int count)
{
    RenderResult r;
    int id = create_index_buffer(render_.get(), count, false, index_buffers, &r);
    // Only a device failure is stored; a count that was refused returns -1 and leaves the last
    // error text as it was.
    if (render_failed(r)) StoreError(r);
    return id;
}

// Differs from CreateIndexBuffer in usage and pool, and in how the buffer is locked later:
// LockIndexBuffer ignores the range asked for on a dynamic buffer.
int GfxDevice::CreateDynamicIndexBuffer(int count)
{
    RenderResult r;
    int id = create_index_buffer(render_.get(), count, true, index_buffers, &r);
    if (render_failed(r)) StoreError(r);
    return id;
}

int GfxDevice::ReleaseIndexBuffer(int id)
{
    auto it = index_buffers.find(id);
    if (it == index_buffers.end()) return -1;
    if (render_ && it->second.buffer) render_->Release(it->second.buffer);
    index_buffers.erase(it);
    return 0;
}

// Returns a pointer to 16-bit indices, or null. For a static buffer it points at index `first`;
// for a dynamic one it points at index 0 whatever `first` is, so the caller must fill the buffer
// from its start.
std::uint16_t* GfxDevice::LockIndexBuffer(int id, int first, int count)
{
    auto it = index_buffers.find(id);
    if (it == index_buffers.end() || !render_) return nullptr;
    IndexBufferRecord& ib = it->second;
    void* data = nullptr;
    RenderResult r;
    // A dynamic buffer is always taken whole and discarded, so that the driver need not wait for it.
    if (ib.dynamic) {
        r = render_->LockIndexBuffer(ib.buffer, 0, 0, &data, kLockDiscard);
    } else {
        if (first < 0 || count < 0 || std::uint64_t(first) * 2 + std::uint64_t(count) * 2 > 0xffffffffu) return nullptr;
        // Two bytes to an index: first 6 and count 3 lock 6 bytes from byte 12.
        r = render_->LockIndexBuffer(ib.buffer, std::uint32_t(first) * 2, std::uint32_t(count) * 2, &data, 0);
    }
    if (render_failed(r)) {
        StoreError(r);
        return nullptr;
    }
    return static_cast<std::uint16_t*>(data);
}

void GfxDevice::UnlockIndexBuffer(int id)
{
    auto it = index_buffers.find(id);
    if (it != index_buffers.end() && render_) render_->UnlockIndexBuffer(it->second.buffer);
}

int GfxDevice::GetIndexBufferCount(int id)
{
    auto it = index_buffers.find(id);
    return it != index_buffers.end() ? it->second.count : 0;
}

// ---- Draws ----

RenderResult GfxDevice::DrawVB(int vb, int start, int primitives, int type)
{
    auto it = vertex_buffers.find(vb);
    if (it == vertex_buffers.end() || !render_) return kErrInvalidCall;
    FlushStates();
    const VertexBufferRecord& v = it->second;
    // An empty handle unbinds the vertex program, so that the vertices go through the fixed
    // pipeline by the format set next; a program left from an earlier draw would otherwise still
    // run.
    render_->SetVertexProgram(VertexProgramHandle());
    render_->SetFVF(gfx_vertex_type_fvf(v.type));
    render_->SetStreamSource(0, v.buffer, 0, std::uint32_t(v.stride));
    // `start` counts vertices but `primitives` counts whole shapes: 2 primitives of a triangle
    // list read 6 vertices.
    RenderResult r = render_->DrawPrimitive(std::uint32_t(type), std::uint32_t(start), std::uint32_t(primitives));
    if (render_failed(r)) StoreError(r);
    return r;
}

namespace {

// The arguments of one indexed draw. The callers fill it by position and all the fields are ints,
// so a change of order here compiles without complaint and draws the wrong thing.
struct IndexedDraw {
    int vb, min_index, vertices, ib, start_index, primitives, type;
};

} // namespace

// The indexed draw shared by the three forms; `prepare` sets the vertex program and format first.
template <typename Prepare>
static RenderResult draw_indexed(RenderDevice* render, std::map<int, VertexBufferRecord>& vbs,
                                 std::map<int, IndexBufferRecord>& ibs, const IndexedDraw& d, Prepare prepare)
{
    auto v = vbs.find(d.vb);
    auto i = ibs.find(d.ib);
    if (v == vbs.end() || i == ibs.end() || !render) return kErrInvalidCall;
    // The callback gets the vertex record because the format to set depends on the type the buffer
    // was made with.
    prepare(v->second);
    render->SetStreamSource(0, v->second.buffer, 0, std::uint32_t(v->second.stride));
    render->SetIndices(i->second.buffer);
    // The 0 is the base added to each index. `min_index` and `vertices` bound the vertices that
    // the indices may name: a quad on vertices 8 to 11 passes 8 and 4, with 2 triangles reading 6
    // indices from `start_index`.
    return render->DrawIndexedPrimitive(std::uint32_t(d.type), 0, std::uint32_t(d.min_index), std::uint32_t(d.vertices),
                                        std::uint32_t(d.start_index), std::uint32_t(d.primitives));
}

RenderResult GfxDevice::DrawIndexedVB(int vb, int min_index, int vertices, int ib, int start_index, int primitives,
                                      int type)
{
    // Checked before FlushStates, so a draw with an unknown id leaves the device's states alone.
    if (!vertex_buffers.count(vb) || !index_buffers.count(ib)) return kErrInvalidCall;
    FlushStates();
    // The bound vertex program reads the buffer's own vertices: its format replaces whatever declaration
    // the program was activated with (a program such as the plain position one serves buffers of more
    // than one vertex type).
    RenderDevice* render = render_.get();
    RenderResult r = draw_indexed(render, vertex_buffers, index_buffers,
                                  {vb, min_index, vertices, ib, start_index, primitives, type},
                                  [render](const VertexBufferRecord& v) { render->SetFVF(gfx_vertex_type_fvf(v.type)); });
    if (render_failed(r)) StoreError(r);
    return r;
}

// Draws like DrawIndexedVB but through the fixed pipeline: the bound vertex program is taken off
// before the buffer's format is set.
RenderResult GfxDevice::DrawIndexedVBFixed(int vb, int min_index, int vertices, int ib, int start_index, int primitives,
                                           int type)
{
    if (!vertex_buffers.count(vb) || !index_buffers.count(ib)) return kErrInvalidCall;
    FlushStates();
    RenderDevice* render = render_.get();
    RenderResult r = draw_indexed(render, vertex_buffers, index_buffers,
                                  {vb, min_index, vertices, ib, start_index, primitives, type},
                                  [render](const VertexBufferRecord& v) {
                                      render->SetVertexProgram(VertexProgramHandle());
                                      render->SetFVF(gfx_vertex_type_fvf(v.type));
                                  });
    if (render_failed(r)) StoreError(r);
    return r;
}

// Draws with the vertex program given. The callback ignores the vertex record and sets no format,
// so the layout the program reads has to match the buffer already. The program stays bound after
// the draw.
RenderResult GfxDevice::DrawIndexedVBWithShader(int vb, int min_index, int vertices, int ib, int start_index,
                                                int primitives, VertexProgramHandle shader, int type)
{
    if (!vertex_buffers.count(vb) || !index_buffers.count(ib)) return kErrInvalidCall;
    FlushStates();
    RenderDevice* render = render_.get();
    RenderResult r = draw_indexed(render, vertex_buffers, index_buffers,
                                  {vb, min_index, vertices, ib, start_index, primitives, type},
                                  [render, shader](const VertexBufferRecord&) { render->SetVertexProgram(shader); });
    if (render_failed(r)) StoreError(r);
    return r;
}

// Draws from the caller's memory with no vertex program. `stride` is the distance in bytes between
// vertices and has to agree with `fvf`. The vertices are needed only during the call, which is why
// DrawTriangle can pass an array on its stack.
RenderResult GfxDevice::DrawPrimitiveUP(const void* vertices, int primitives, int stride, std::uint32_t fvf, int type)
{
    if (!render_) return kErrInvalidCall;
    FlushStates();
    render_->SetVertexProgram(VertexProgramHandle());
    render_->SetFVF(fvf);
    RenderResult r =
        render_->DrawPrimitiveUP(std::uint32_t(type), std::uint32_t(primitives), vertices, std::uint32_t(stride));
    if (render_failed(r)) StoreError(r);
    return r;
}

// Like DrawPrimitiveUP with `shader` bound in place of the fixed pipeline; no format is set, so
// the program must already know how the vertices are laid out.
RenderResult GfxDevice::DrawPrimitiveUPWithShader(const void* vertices, int primitives, int stride,
                                                  VertexProgramHandle shader, int type)
{
    if (!render_) return kErrInvalidCall;
    FlushStates();
    render_->SetVertexProgram(shader);
    RenderResult r =
        render_->DrawPrimitiveUP(std::uint32_t(type), std::uint32_t(primitives), vertices, std::uint32_t(stride));
    if (render_failed(r)) StoreError(r);
    return r;
}

// Format and stride both come from `vertex_type`, so `vertices` must be packed exactly as that
// type. A type without a format is refused before any state is sent.
RenderResult GfxDevice::DrawIndexedPrimitiveUP(const void* vertices, int vertex_type, int vertex_count,
                                               const std::uint16_t* indices, int primitives, int type)
{
    if (!render_) return kErrInvalidCall;
    std::uint32_t fvf = gfx_vertex_type_fvf(vertex_type);
    if (fvf == 0) return kErrInvalidCall;
    FlushStates();
    render_->SetVertexProgram(VertexProgramHandle());
    render_->SetFVF(fvf);
    RenderResult r = render_->DrawIndexedPrimitiveUP(std::uint32_t(type), 0, std::uint32_t(vertex_count),
                                                     std::uint32_t(primitives), indices, kFormatIndex16, vertices,
                                                     std::uint32_t(gfx_vertex_type_stride(vertex_type)));
    if (render_failed(r)) StoreError(r);
    return r;
}

// Draws one opaque white triangle. Each of `t0`, `t1` and `t2` points at a u, v pair or is null,
// which gives that corner 0, 0.
RenderResult GfxDevice::DrawTriangle(const Vector& p0, const Vector& p1, const Vector& p2, const float* t0,
                                     const float* t1, const float* t2)
{
    struct Vertex {
        float x, y, z;
        std::uint32_t colour;
        float u, v;
    };
    // This layout has to match vertex type 1, whose format is passed below; a field added here
    // without a change there would make the device misread each vertex after the first.
    static_assert(sizeof(Vertex) == 24);
    const Vector* p[3] = {&p0, &p1, &p2};
    const float* t[3] = {t0, t1, t2};
    Vertex v[3];
    for (int i = 0; i < 3; ++i) {
        v[i] = Vertex{p[i]->x, p[i]->y, p[i]->z, 0xffffffffu, t[i] ? t[i][0] : 0.0f, t[i] ? t[i][1] : 0.0f};
    }
    return DrawPrimitiveUP(v, 1, sizeof(Vertex), gfx_vertex_type_fvf(1), kPrimTriangleList);
}

// ---- Pixel shaders ----

int GfxDevice::AssemblePixelShader(const char* text, int length)
{
    if (!text || !render_) return -1;
    // A negative length means the text ends at its zero byte; otherwise exactly `length`
    // characters are read and no terminator is needed.
    std::size_t size = length < 0 ? std::strlen(text) : std::size_t(length);
    AsmProgram program;
    if (!shader_asm_translate(std::string_view(text, size), &program, nullptr) || program.stage != AsmStage::Pixel)
        return -1;
    // Text that does not translate, or that is not a pixel shader, has returned -1 by now without
    // touching the last error; from here on a failure is the device's and is stored.
    std::string glsl = std::move(program.glsl);
    PixelShaderRecord rec;
    RenderResult r = render_->CreatePixelProgram(glsl, &rec.shader);
    if (render_failed(r)) {
        StoreError(r);
        return -1;
    }
    // The translated source is kept in the record beside the handle, moved only after the device
    // has read it.
    rec.code = std::move(glsl);
    rec.id = gfx_next_pixel_shader_id++;
    int id = rec.id;
    pixel_shaders[id] = std::move(rec);
    return id;
}

// Binds the shader with this id. A negative or unknown id binds the empty handle, which takes the
// current shader off, so -1 serves as "no shader". The result is true in each case.
bool GfxDevice::SetPixelShader(int id)
{
    if (!render_) return true;
    auto it = id >= 0 ? pixel_shaders.find(id) : pixel_shaders.end();
    render_->SetPixelProgram(it != pixel_shaders.end() ? it->second.shader : PixelProgramHandle());
    return true;
}

void GfxDevice::SetPixelShaderConstant(int first, const float* values, int count)
{
    if (!render_ || !values || first < 0 || count <= 0) return;
    render_->SetPixelProgramConstantF(std::uint32_t(first), values, std::uint32_t(count));
}

// Releases the device's shader and drops its record; false means that the id had none.
bool GfxDevice::DeletePixelShader(int id)
{
    auto it = pixel_shaders.find(id);
    if (it == pixel_shaders.end()) return false;
    if (render_ && it->second.shader) render_->Release(it->second.shader);
    pixel_shaders.erase(it);
    return true;
}
