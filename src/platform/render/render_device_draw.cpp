// Drawing, binding and the surface copies of RenderDeviceCore.
#include "platform/render/render_device_core.h"

#include "platform/image/pixel_format.h"
#include "platform/render/render_pixels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Right and bottom are exclusive, so on a 640 by 480 surface {0, 0, 640, 480} passes and {0, 0,
// 641, 480} does not. Empty and inverted rectangles fail too, which lets the copy code below
// divide by a width or height without testing for zero.
bool rect_inside(const RenderRect& r, const SurfaceData& sd)
{
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
           r.right <= static_cast<std::int32_t>(sd.width) && r.bottom <= static_cast<std::int32_t>(sd.height);
}

RenderRect whole(const SurfaceData& sd)
{
    return RenderRect{0, 0, static_cast<std::int32_t>(sd.width), static_cast<std::int32_t>(sd.height)};
}

// With exclusive right and bottom edges, rectangles that only touch do not overlap: {0, 0, 10, 10}
// and {10, 0, 20, 10} give false because 10 < 10 fails.
bool overlap(const RenderRect& a, const RenderRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

std::uint32_t read_index(const std::uint8_t* p, int format, std::uint32_t i)
{
    // Put together byte by byte, low byte first, so the pointer needs no alignment: bytes 0x34,
    // 0x12 give 0x1234.
    if (format == kFormatIndex16) return p[2 * i] | p[2 * i + 1] << 8;
    std::uint32_t v;
    // The copy avoids reading a 32-bit value through a pointer that may not be aligned for it.
    std::memcpy(&v, p + 4 * std::size_t{i}, 4);
    return v;
}

} // namespace

// The binding setters share one pattern. Arguments are checked first, even while recording; then a
// recording takes the value together with its mask bit and leaves state_ alone, otherwise state_
// changes at once. An id of 0 skips the lookup and clears the binding.
RenderResult RenderDeviceCore::SetTexture(std::uint32_t sampler, TextureHandle tex)
{
    // Tested before the range check, so these samplers get success rather than an error; nothing
    // is stored or recorded for them.
    if (sampler >= 257 && sampler <= 260) return kRenderOk; // vertex-texture samplers: not used here
    if (sampler >= kMaxSamplers) return Fail(kErrInvalidCall, "SetTexture: sampler");
    if (tex.id) {
        Resource* r = Find(tex.id);
        if (!r || !r->is_texture()) return Fail(kErrInvalidCall, "SetTexture: not a texture");
    }
    if (Recording()) {
        Rec().values.textures[sampler] = tex.id;
        Rec().mask.textures.set(sampler);
        return kRenderOk;
    }
    state_.textures[sampler] = tex.id;
    return kRenderOk;
}

// Reads state_ alone, so a texture set while recording does not show up here. A sampler out of
// range gives the default handle instead of an error.
TextureHandle RenderDeviceCore::GetTexture(std::uint32_t sampler) const
{
    TextureHandle h;
    if (sampler < kMaxSamplers) h.id = state_.textures[sampler];
    return h;
}

// The format is not checked here. CurrentLayout turns it into elements at the next draw, and a
// format that yields none is refused there.
RenderResult RenderDeviceCore::SetFVF(std::uint32_t fvf)
{
    if (Recording()) {
        Rec().values.fvf = fvf;
        Rec().values.decl = 0;
        // Both bits are set so that the recording carries the zeroed declaration along with the
        // format; otherwise the two could end up set together, and CurrentLayout would prefer the
        // declaration.
        Rec().mask.fvf = Rec().mask.decl = true;
        return kRenderOk;
    }
    state_.fvf = fvf;
    state_.decl = 0; // a vertex format replaces the declaration
    return kRenderOk;
}

// The counterpart of SetFVF: at most one of decl and fvf is nonzero after either call. Passing
// handle 0 clears both, after which CurrentLayout finds no layout and draws are refused.
RenderResult RenderDeviceCore::SetVertexDeclaration(VertexDeclHandle decl)
{
    if (decl.id) {
        Resource* r = Find(decl.id);
        if (!r || r->kind != ResourceKind::VertexDecl) return Fail(kErrInvalidCall, "SetVertexDeclaration");
    }
    if (Recording()) {
        Rec().values.decl = decl.id;
        Rec().values.fvf = 0;
        Rec().mask.fvf = Rec().mask.decl = true;
        return kRenderOk;
    }
    state_.decl = decl.id;
    state_.fvf = 0;
    return kRenderOk;
}

// Offset and stride are stored unchecked, because whether they fit depends on the layout and the
// vertices drawn. ValidateLayout tests them at draw time, including a stride of 0.
RenderResult RenderDeviceCore::SetStreamSource(std::uint32_t stream, VertexBufferHandle vb, std::uint32_t offset,
                                               std::uint32_t stride)
{
    if (stream >= kMaxStreams) return Fail(kErrInvalidCall, "SetStreamSource: stream");
    if (vb.id) {
        Resource* r = Find(vb.id);
        if (!r || r->kind != ResourceKind::VertexBuffer) return Fail(kErrInvalidCall, "SetStreamSource");
    }
    StreamBinding b{vb.id, offset, stride};
    if (Recording()) {
        Rec().values.streams[stream] = b;
        Rec().mask.streams.set(stream);
        return kRenderOk;
    }
    state_.streams[stream] = b;
    return kRenderOk;
}

// Only the handle is kept. The element size comes from the buffer's own format when
// DrawIndexedPrimitive runs.
RenderResult RenderDeviceCore::SetIndices(IndexBufferHandle ib)
{
    if (ib.id) {
        Resource* r = Find(ib.id);
        if (!r || r->kind != ResourceKind::IndexBuffer) return Fail(kErrInvalidCall, "SetIndices");
    }
    if (Recording()) {
        Rec().values.indices = ib.id;
        Rec().mask.indices = true;
        return kRenderOk;
    }
    state_.indices = ib.id;
    return kRenderOk;
}

RenderResult RenderDeviceCore::SetVertexProgram(VertexProgramHandle program)
{
    if (program.id) {
        Resource* r = Find(program.id);
        if (!r || r->kind != ResourceKind::VertexProgram) return Fail(kErrInvalidCall, "SetVertexProgram");
    }
    if (Recording()) {
        Rec().values.vertex_program = program.id;
        Rec().mask.vertex_program = true;
        return kRenderOk;
    }
    state_.vertex_program = program.id;
    return kRenderOk;
}

RenderResult RenderDeviceCore::SetPixelProgram(PixelProgramHandle program)
{
    if (program.id) {
        Resource* r = Find(program.id);
        if (!r || r->kind != ResourceKind::PixelProgram) return Fail(kErrInvalidCall, "SetPixelProgram");
    }
    if (Recording()) {
        Rec().values.pixel_program = program.id;
        Rec().mask.pixel_program = true;
        return kRenderOk;
    }
    state_.pixel_program = program.id;
    return kRenderOk;
}

RenderResult RenderDeviceCore::SetVertexProgramConstantF(std::uint32_t start, const float* data, std::uint32_t count)
{
    // Written as a subtraction because start + count could wrap: start 4 with count 0xFFFFFFFF
    // would sum to 3 and pass. The test on start comes first, so the subtraction itself cannot go
    // below zero.
    if (!data || start > kVertexConstantCount || count > kVertexConstantCount - start)
        return Fail(kErrInvalidCall, "SetVertexProgramConstantF");
    auto& dst = Recording() ? Rec().values.vs_const : state_.vs_const;
    // One constant is four floats, 16 bytes, so a count of 3 copies 48 bytes.
    std::memcpy(dst[start], data, std::size_t{count} * 16);
    if (Recording()) {
        // Each register has its own mask bit, so a recording holds exactly the registers written
        // and not the rest of the array.
        for (std::uint32_t i = 0; i < count; ++i) Rec().mask.vs_const.set(start + i);
    } else {
        // The version moves only when the live constants are written, even if the new values equal
        // the old ones. A recorded write leaves it alone.
        ++vs_const_version_;
    }
    return kRenderOk;
}

// Works as SetVertexProgramConstantF does, with its own limit, mask and version counter, so a
// change to one kind of constant does not mark the other as changed.
RenderResult RenderDeviceCore::SetPixelProgramConstantF(std::uint32_t start, const float* data, std::uint32_t count)
{
    if (!data || start > kPixelConstantCount || count > kPixelConstantCount - start)
        return Fail(kErrInvalidCall, "SetPixelProgramConstantF");
    auto& dst = Recording() ? Rec().values.ps_const : state_.ps_const;
    std::memcpy(dst[start], data, std::size_t{count} * 16);
    if (Recording()) {
        for (std::uint32_t i = 0; i < count; ++i) Rec().mask.ps_const.set(start + i);
    } else {
        ++ps_const_version_;
    }
    return kRenderOk;
}

// The values belong to the program resource, not to the device state, so they take effect at once
// even while recording. Here count is in single floats, not in groups of four, which is why the
// limit is 4 * kVertexConstantCount; that limit holds for pixel programs too.
RenderResult RenderDeviceCore::SetProgramConstant(RenderHandle program, std::string_view name, const float* data,
                                                  std::uint32_t count)
{
    Resource* r = Find(program.id);
    if (!r || (r->kind != ResourceKind::VertexProgram && r->kind != ResourceKind::PixelProgram) || !data ||
        count == 0 || count > 4 * kVertexConstantCount || name.empty())
        return Fail(kErrInvalidCall, "SetProgramConstant");
    auto it = r->named_constant_index.find(name);
    if (it == r->named_constant_index.end()) {
        // The index stored is the size before the push_back below, so the first name gets slot 0
        // and the next slot 1. The two steps must stay paired, or the map would point at the wrong
        // entries.
        it = r->named_constant_index.emplace(std::string(name), std::uint32_t(r->named_constants.size())).first;
        r->named_constants.push_back(Resource::NamedConstant{it->first, {}, 0});
    }
    Resource::NamedConstant& c = r->named_constants[it->second];
    // Replaces the length as well as the values, so a shorter array leaves no old tail behind.
    c.values.assign(data, data + count);
    // The program's counter rises with each set and the constant takes the new value. A constant
    // whose version is above a remembered counter has therefore been set since then.
    c.version = ++r->constants_version;
    return kRenderOk;
}

// ---------------------------------------------------------------------------------------------
// Draws

const std::vector<VertexElement>* RenderDeviceCore::CurrentLayout(std::uint32_t* fvf_out)
{
    *fvf_out = 0;
    // A declaration wins over a vertex format, and *fvf_out stays 0 in that case. If the
    // declaration no longer resolves, the result is null and there is no fallback to the format.
    if (state_.decl) {
        Resource* d = Find(state_.decl);
        return d ? &d->elements : nullptr;
    }
    if (!state_.fvf) return nullptr;
    // Consecutive draws usually share a format, so the last one skips the map lookup. The kept
    // pointer relies on fvf_layouts_ leaving its entries in place as it grows.
    if (state_.fvf != last_fvf_) {
        auto it = fvf_layouts_.find(state_.fvf);
        if (it == fvf_layouts_.end()) it = fvf_layouts_.emplace(state_.fvf, render_fvf_to_decl(state_.fvf)).first;
        last_fvf_ = state_.fvf;
        last_fvf_layout_ = &it->second;
    }
    // An empty layout means the format could not be turned into elements. It stays cached, so the
    // conversion is not repeated for each draw that uses it.
    if (last_fvf_layout_->empty()) return nullptr;
    *fvf_out = state_.fvf;
    return last_fvf_layout_;
}

// Needs call.layout to be non-null, and for user-pointer draws up_vertices and up_stride as well.
// Such draws are checked against the stride alone; their callers work out the byte size.
RenderResult RenderDeviceCore::ValidateLayout(DrawCall& call, std::uint32_t first_vertex, std::uint32_t last_vertex)
{
    // Per stream, the bytes one vertex reads.
    std::uint32_t extent[kMaxStreams] = {};
    bool used[kMaxStreams] = {};
    for (const auto& e : *call.layout) {
        // Stream 0xFF marks the end of the element list.
        if (e.stream == 0xFF) break;
        used[e.stream] = true;
        // The farthest end of any element counts, not the sum of sizes: a 12-byte element at
        // offset 0 and a 4-byte one at 20 give 24.
        extent[e.stream] = std::max<std::uint32_t>(extent[e.stream], e.offset + render_decl_type_size(e.type));
    }
    if (call.up_vertices) {
        for (std::uint32_t s = 1; s < kMaxStreams; ++s)
            if (used[s]) return Fail(kErrInvalidCall, "DrawPrimitiveUP: declaration uses another stream");
        if (extent[0] > call.up_stride) return Fail(kErrInvalidCall, "DrawPrimitiveUP: stride below the vertex size");
        return kRenderOk;
    }
    for (std::uint32_t s = 0; s < kMaxStreams; ++s) {
        if (!used[s]) continue;
        const StreamBinding& b = state_.streams[s];
        Resource* vb = Find(b.vb);
        if (!vb || b.stride == 0) return Fail(kErrInvalidCall, "Draw: no vertex buffer on a stream");
        // The last vertex needs only the bytes it reads, not a full stride. Offset 64, last vertex
        // 99, stride 32 and 24 bytes read need 64 + 3168 + 24 = 3256 bytes. The sum is 64-bit so
        // that large indices do not wrap.
        std::uint64_t need = std::uint64_t{b.offset} + std::uint64_t{last_vertex} * b.stride + extent[s];
        (void)first_vertex;
        if (need > vb->bytes.size()) return Fail(kErrInvalidCall, "Draw: vertices beyond the buffer");
    }
    return kRenderOk;
}

// The common end of the four draw calls, which have already checked their vertex and index ranges.
// It looks the layout up again to fill call.fvf, which the callers leave unset.
RenderResult RenderDeviceCore::Draw(DrawCall& call)
{
    if (call.type < kPrimPointList || call.type > kPrimTriangleFan)
        return RefuseDraw(kErrInvalidCall, "Draw: primitive type");
    if (call.primitive_count > caps_.max_primitive_count) return RefuseDraw(kErrInvalidCall, "Draw: too many primitives");
    call.layout = CurrentLayout(&call.fvf);
    if (!call.layout) return RefuseDraw(kErrInvalidCall, "Draw: no vertex format or declaration");
    // Comes after the checks, so a bad call is still reported while the device is lost or when
    // nothing is to be drawn. Neither of these cases raises draw_count_ or reaches the backend.
    if (loss_ != Loss::None || call.primitive_count == 0) return kRenderOk;
    call.vertex_count = render_vertex_count(call.type, call.primitive_count);
    ++draw_count_;
    return BackendDraw(call);
}

RenderResult RenderDeviceCore::DrawPrimitive(std::uint32_t type, std::uint32_t start_vertex,
                                             std::uint32_t primitive_count)
{
    DrawCall call;
    call.type = type;
    call.primitive_count = primitive_count;
    call.start_vertex = start_vertex;
    std::uint32_t n = render_vertex_count(type, primitive_count);
    std::uint32_t fvf;
    call.layout = CurrentLayout(&fvf);
    // With no layout the range check is skipped and Draw makes the refusal. The test on n keeps n
    // - 1 from wrapping when there is nothing to draw.
    if (call.layout && n > 0) {
        if (std::uint64_t{start_vertex} + n - 1 > 0xFFFFFFFFu) return RefuseDraw(kErrInvalidCall, "DrawPrimitive");
        // ValidateLayout has already reported its error through Fail, so the result goes to
        // CountRefusal and not to RefuseDraw.
        if (RenderResult r = ValidateLayout(call, start_vertex, start_vertex + n - 1); render_failed(r))
            return CountRefusal(r);
    }
    return Draw(call);
}

RenderResult RenderDeviceCore::DrawIndexedPrimitive(std::uint32_t type, std::int32_t base_vertex,
                                                    std::uint32_t min_index, std::uint32_t vertex_count,
                                                    std::uint32_t start_index, std::uint32_t primitive_count)
{
    DrawCall call;
    call.type = type;
    call.primitive_count = primitive_count;
    call.indexed = true;
    call.base_vertex = base_vertex;
    call.min_index = min_index;
    call.num_vertices = vertex_count;
    call.start_index = start_index;
    std::uint32_t n = render_vertex_count(type, primitive_count);
    Resource* ib = Find(state_.indices);
    if (!ib) return RefuseDraw(kErrInvalidCall, "DrawIndexedPrimitive: no index buffer");
    std::uint32_t index_size = ib->format == kFormatIndex16 ? 2 : 4;
    // In 64 bits, so a large start_index cannot wrap past the check. Start 6 with 36 indices ends
    // at 42, which takes 84 bytes of 16-bit indices.
    std::uint64_t index_end = std::uint64_t{start_index} + n;
    if (index_end * index_size > ib->bytes.size())
        return RefuseDraw(kErrInvalidCall, "DrawIndexedPrimitive: indices beyond the buffer");
    std::uint32_t fvf;
    call.layout = CurrentLayout(&fvf);
    if (call.layout && n > 0) {
        // The largest index of the whole buffer usually settles it; otherwise look at the range drawn.
        std::uint32_t lo = 0, hi = ib->max_index;
        std::int64_t last = std::int64_t{base_vertex} + hi;
        // Failing here is not yet an error, it only leads to the exact scan. With base 100, a
        // largest index of 500 and room for 300 vertices the quick test fails, yet a draw using
        // indices 0 to 50 reaches only vertex 150 and passes. A negative base is always scanned,
        // since the lowest index decides whether it is valid.
        if (base_vertex < 0 || last > 0xFFFFFFFFll ||
            render_failed(ValidateLayout(call, 0, static_cast<std::uint32_t>(last)))) {
            lo = 0xFFFFFFFFu;
            hi = 0;
            for (std::uint32_t i = start_index; i < index_end; ++i) {
                std::uint32_t v = read_index(ib->bytes.data(), ib->format, i);
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
            // Signed 64-bit, because a negative base is allowed as long as no vertex falls below
            // 0: base -10 with lowest index 10 starts at vertex 0.
            std::int64_t first = std::int64_t{base_vertex} + lo;
            last = std::int64_t{base_vertex} + hi;
            if (first < 0 || last > 0xFFFFFFFFll) return RefuseDraw(kErrInvalidCall, "DrawIndexedPrimitive: index range");
            if (RenderResult r =
                    ValidateLayout(call, static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(last));
                render_failed(r))
                return CountRefusal(r);
        }
    }
    return Draw(call);
}

RenderResult RenderDeviceCore::DrawPrimitiveUP(std::uint32_t type, std::uint32_t primitive_count, const void* vertices,
                                               std::uint32_t stride)
{
    if (!vertices || stride == 0) return RefuseDraw(kErrInvalidCall, "DrawPrimitiveUP");
    DrawCall call;
    call.type = type;
    call.primitive_count = primitive_count;
    call.up_vertices = vertices;
    call.up_stride = stride;
    std::uint32_t n = render_vertex_count(type, primitive_count);
    call.up_vertex_bytes = n * stride;
    // The 32-bit product above may have wrapped; this 64-bit test turns such a call away before
    // up_vertex_bytes is used.
    if (std::uint64_t{n} * stride > 0x7FFFFFFF) return RefuseDraw(kErrInvalidCall, "DrawPrimitiveUP: too much data");
    std::uint32_t fvf;
    call.layout = CurrentLayout(&fvf);
    if (call.layout)
        if (RenderResult r = ValidateLayout(call, 0, n); render_failed(r)) return CountRefusal(r);
    RenderResult r = Draw(call);
    // Also done when Draw fails, while the earlier refusals leave the binding as it was. A later
    // DrawPrimitive that reads stream 0 needs SetStreamSource first.
    state_.streams[0] = StreamBinding(); // as on the original: the user pointer is not kept as stream 0
    return r;
}

RenderResult RenderDeviceCore::DrawIndexedPrimitiveUP(std::uint32_t type, std::uint32_t min_index,
                                                      std::uint32_t vertex_count, std::uint32_t primitive_count,
                                                      const void* indices, int index_format, const void* vertices,
                                                      std::uint32_t stride)
{
    if (!vertices || !indices || stride == 0 || vertex_count == 0 ||
        (index_format != kFormatIndex16 && index_format != kFormatIndex32))
        return RefuseDraw(kErrInvalidCall, "DrawIndexedPrimitiveUP");
    std::uint32_t n = render_vertex_count(type, primitive_count);
    // The vertex array is addressed from vertex 0, so its size counts the vertices below min_index
    // too. With min_index 10, 20 vertices and stride 24, indices 10 to 29 are allowed and 30 * 24
    // = 720 bytes are passed on.
    std::uint64_t end = std::uint64_t{min_index} + vertex_count;
    if (end * stride > 0x7FFFFFFF) return RefuseDraw(kErrInvalidCall, "DrawIndexedPrimitiveUP: too much data");
    const auto* ip = static_cast<const std::uint8_t*>(indices);
    // There is no buffer with a stored largest index here, so each index is looked at before the
    // draw.
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint32_t v = read_index(ip, index_format, i);
        if (v < min_index || v >= end)
            return RefuseDraw(kErrInvalidCall, "DrawIndexedPrimitiveUP: index outside the vertices");
    }
    DrawCall call;
    call.type = type;
    call.primitive_count = primitive_count;
    call.indexed = true;
    call.min_index = min_index;
    call.num_vertices = vertex_count;
    call.up_vertices = vertices;
    call.up_stride = stride;
    call.up_vertex_bytes = static_cast<std::uint32_t>(end * stride);
    call.up_indices = indices;
    call.up_index_format = index_format;
    std::uint32_t fvf;
    call.layout = CurrentLayout(&fvf);
    if (call.layout)
        if (RenderResult r = ValidateLayout(call, 0, 0); render_failed(r)) return CountRefusal(r);
    RenderResult r = Draw(call);
    // As in DrawPrimitiveUP, stream 0 is cleared after the draw, and here the index buffer as
    // well, so neither binding survives the call.
    state_.streams[0] = StreamBinding();
    state_.indices = 0;
    return r;
}

// ---------------------------------------------------------------------------------------------
// Copies and fills

RenderResult RenderDeviceCore::StretchRect(SurfaceHandle src, const RenderRect* src_rect, SurfaceHandle dst,
                                           const RenderRect* dst_rect, std::uint32_t filter)
{
    Resource *so = nullptr, *dout = nullptr;
    SurfaceData* s = FindSurface(src.id, &so);
    SurfaceData* d = FindSurface(dst.id, &dout);
    if (!s || !d || s->pixels.empty() || d->pixels.empty() || pixel_format_is_dxt(s->format) ||
        pixel_format_is_dxt(d->format) || s->locked || d->locked)
        return Fail(kErrInvalidCall, "StretchRect");
    RenderRect sr = src_rect ? *src_rect : whole(*s), dr = dst_rect ? *dst_rect : whole(*d);
    if (!rect_inside(sr, *s) || !rect_inside(dr, *d)) return Fail(kErrInvalidCall, "StretchRect: rectangle");
    // Copies within one surface are allowed if the rectangles are apart, which also keeps the row
    // memcpy in BackendStretchRect from having overlapping ranges.
    if (s == d && overlap(sr, dr)) return Fail(kErrInvalidCall, "StretchRect: overlapping copy");
    if (loss_ != Loss::None) return kRenderOk;
    return BackendStretchRect(*so, *s, sr, *dout, *d, dr, filter);
}

// Checks as StretchRect does, and like it reports bad arguments even while the device is lost,
// when a valid call succeeds without filling anything.
RenderResult RenderDeviceCore::ColorFill(SurfaceHandle surface, const RenderRect* rect, std::uint32_t color)
{
    Resource* owner = nullptr;
    SurfaceData* sd = FindSurface(surface.id, &owner);
    if (!sd || sd->pixels.empty() || pixel_format_is_dxt(sd->format) || sd->locked)
        return Fail(kErrInvalidCall, "ColorFill");
    RenderRect r = rect ? *rect : whole(*sd);
    if (!rect_inside(r, *sd)) return Fail(kErrInvalidCall, "ColorFill: rectangle");
    if (loss_ != Loss::None) return kRenderOk;
    return BackendColorFill(*owner, *sd, r, color);
}

RenderResult RenderDeviceCore::UpdateSurface(SurfaceHandle src, const RenderRect* src_rect, SurfaceHandle dst,
                                             std::int32_t dst_x, std::int32_t dst_y)
{
    Resource *so = nullptr, *dout = nullptr;
    SurfaceData* s = FindSurface(src.id, &so);
    SurfaceData* d = FindSurface(dst.id, &dout);
    if (!s || !d || s == d || s->pixels.empty() || d->pixels.empty() || s->format != d->format || s->locked ||
        d->locked)
        return Fail(kErrInvalidCall, "UpdateSurface");
    RenderRect sr = src_rect ? *src_rect : whole(*s);
    // The destination takes the source's size, so this copy never scales; only its position is
    // chosen by the caller.
    RenderRect dr{dst_x, dst_y, dst_x + (sr.right - sr.left), dst_y + (sr.bottom - sr.top)};
    if (!rect_inside(sr, *s) || !rect_inside(dr, *d)) return Fail(kErrInvalidCall, "UpdateSurface: rectangle");
    bool dxt = pixel_format_is_dxt(s->format);
    // Blocks are 4 by 4 pixels. OR-ing the four values shows whether any has a low bit set: 8, 4,
    // 0 and 6 leave 2, so the copy is refused.
    if (dxt && ((sr.left | sr.top | dr.left | dr.top) & 3)) return Fail(kErrInvalidCall, "UpdateSurface: alignment");
    SyncToCpu(*so, *s);
    // The destination is synced too, because only part of it may be overwritten and the rest must
    // be current before BackendUpload.
    SyncToCpu(*dout, *d);
    std::size_t unit = dxt ? pixel_format_block_bytes(s->format) : pixel_format_bytes_per_pixel(s->format);
    int step = dxt ? 4 : 1;
    // Rounds up to whole blocks, so a width of 10 copies (10 + 3) / 4 = 3 blocks. For other
    // formats step is 1 and this is simply the width times the pixel size.
    std::size_t row_bytes = std::size_t((sr.right - sr.left + step - 1) / step) * unit;
    // y runs in pixels, but each pass copies one row of units: with blocks, top 8 and y 4 give
    // block row 3.
    for (std::int32_t y = 0; y < sr.bottom - sr.top; y += step) {
        const std::uint8_t* sp =
            s->pixels.data() + std::size_t((sr.top + y) / step) * s->pitch + std::size_t(sr.left / step) * unit;
        std::uint8_t* dp =
            d->pixels.data() + std::size_t((dr.top + y) / step) * d->pitch + std::size_t(dr.left / step) * unit;
        std::memcpy(dp, sp, row_bytes);
    }
    BackendUpload(*dout, *d);
    return kRenderOk;
}

RenderResult RenderDeviceCore::GetRenderTargetData(SurfaceHandle render_target, SurfaceHandle dst)
{
    Resource *so = nullptr, *dout = nullptr;
    SurfaceData* s = FindSurface(render_target.id, &so);
    SurfaceData* d = FindSurface(dst.id, &dout);
    if (!s || !d || s == d || s->pixels.empty() || s->format != d->format || s->width != d->width ||
        s->height != d->height || d->locked || dout->multisample != kMultisampleNone)
        return Fail(kErrInvalidCall, "GetRenderTargetData");
    SyncToCpu(*so, *s);
    // The whole pixel store is replaced, which the equal format, width and height checked above
    // allow. Since nothing of the old content remains, the destination needs no SyncToCpu, only
    // the mark that its CPU pixels are valid.
    d->pixels = s->pixels;
    d->cpu_valid = true;
    BackendUpload(*dout, *d);
    return kRenderOk;
}

// Does the copy on the CPU pixels and hands the result to BackendUpload. It relies on StretchRect
// having checked the rectangles, formats and overlap.
RenderResult RenderDeviceCore::BackendStretchRect(Resource& src_owner, SurfaceData& s, const RenderRect& sr,
                                                  Resource& dst_owner, SurfaceData& d, const RenderRect& dr,
                                                  std::uint32_t filter)
{
    SyncToCpu(src_owner, s);
    SyncToCpu(dst_owner, d);
    int sw = sr.right - sr.left, sh = sr.bottom - sr.top, dw = dr.right - dr.left, dh = dr.bottom - dr.top;
    std::size_t sbpp = pixel_format_bytes_per_pixel(s.format), dbpp = pixel_format_bytes_per_pixel(d.format);
    auto src_px = [&](int x, int y) {
        return render_unpack_pixel(s.format, s.pixels.data() + std::size_t(y) * s.pitch + std::size_t(x) * sbpp);
    };
    // Same size and format need no unpacking, so rows are copied as bytes. Anything else goes
    // through a common 32-bit colour, which also converts the format.
    if (sw == dw && sh == dh && s.format == d.format) {
        for (int y = 0; y < sh; ++y)
            std::memcpy(d.pixels.data() + std::size_t(dr.top + y) * d.pitch + std::size_t(dr.left) * dbpp,
                        s.pixels.data() + std::size_t(sr.top + y) * s.pitch + std::size_t(sr.left) * sbpp,
                        std::size_t(sw) * sbpp);
    } else {
        // At equal size the sample point falls exactly on a pixel centre, so a copy that only
        // changes the format has no use for blending.
        bool linear = filter >= kFilterLinear && (sw != dw || sh != dh);
        for (int y = 0; y < dh; ++y) {
            for (int x = 0; x < dw; ++x) {
                std::uint32_t c;
                // Centre of the destination pixel, in source pixels.
                double fx = sr.left + (x + 0.5) * sw / dw, fy = sr.top + (y + 0.5) * sh / dh;
                if (!linear) {
                    // Stretching 2 pixels to 4 puts fx at 0.25, 0.75, 1.25 and 1.75, so source
                    // pixels 0, 0, 1, 1 are read. The min keeps rounding from stepping past the
                    // rectangle.
                    int ix = std::min(sr.right - 1, static_cast<int>(fx));
                    int iy = std::min(sr.bottom - 1, static_cast<int>(fy));
                    c = src_px(ix, iy);
                } else {
                    // Shifts to coordinates where whole numbers are pixel centres. In the 2 to 4
                    // stretch, x = 1 gives 0.25: three quarters of pixel 0 and one quarter of
                    // pixel 1.
                    double ux = fx - 0.5, uy = fy - 0.5;
                    // floor and not a plain cast, which would round -0.25 to 0 and make the weight
                    // negative. Here it gives x0 = -1 and ax = 0.75, and both neighbours then
                    // clamp to the first pixel.
                    int x0 = static_cast<int>(std::floor(ux)), y0 = static_cast<int>(std::floor(uy));
                    double ax = ux - x0, ay = uy - y0;
                    // Clamped to the source rectangle, not the surface, so pixels beside the
                    // rectangle do not bleed into its edges.
                    auto clampx = [&](int v) {
                        return std::clamp(v, static_cast<int>(sr.left), static_cast<int>(sr.right) - 1);
                    };
                    auto clampy = [&](int v) {
                        return std::clamp(v, static_cast<int>(sr.top), static_cast<int>(sr.bottom) - 1);
                    };
                    std::uint32_t p00 = src_px(clampx(x0), clampy(y0)), p10 = src_px(clampx(x0 + 1), clampy(y0));
                    std::uint32_t p01 = src_px(clampx(x0), clampy(y0 + 1)),
                                  p11 = src_px(clampx(x0 + 1), clampy(y0 + 1));
                    c = 0;
                    // Blends each 8-bit channel on its own. The four weights add up to 1, so the
                    // result stays within 0 to 255 and cannot spill into the next channel: 100 and
                    // 200 with ax 0.25 and ay 0 give 125.
                    for (int sh8 = 0; sh8 < 32; sh8 += 8) {
                        double v = ((p00 >> sh8) & 0xff) * (1 - ax) * (1 - ay) + ((p10 >> sh8) & 0xff) * ax * (1 - ay) +
                                   ((p01 >> sh8) & 0xff) * (1 - ax) * ay + ((p11 >> sh8) & 0xff) * ax * ay;
                        c |= static_cast<std::uint32_t>(std::lround(v)) << sh8;
                    }
                }
                render_pack_pixel(
                    d.format, c, d.pixels.data() + std::size_t(dr.top + y) * d.pitch + std::size_t(dr.left + x) * dbpp);
            }
        }
    }
    BackendUpload(dst_owner, d);
    return kRenderOk;
}

RenderResult RenderDeviceCore::BackendColorFill(Resource& owner, SurfaceData& sd, const RenderRect& r,
                                                std::uint32_t color)
{
    bool whole_surface = r.left == 0 && r.top == 0 && r.right == static_cast<std::int32_t>(sd.width) &&
                         r.bottom == static_cast<std::int32_t>(sd.height);
    // A partial fill keeps the other pixels, so they must be current first. A full fill overwrites
    // everything and saves the sync.
    if (!whole_surface) SyncToCpu(owner, sd);
    sd.cpu_valid = true;
    std::uint8_t px[4];
    const std::size_t n = static_cast<std::size_t>(render_pack_pixel(sd.format, color, px));
    // The first row by doubling what is written of it, the other rows as copies of it. A pixel at a time,
    // the frames' clears took most of the time of a game run on the recording device.
    const std::size_t row_bytes = r.right > r.left ? std::size_t(r.right - r.left) * n : 0;
    if (row_bytes > 0 && r.top < r.bottom) {
        std::uint8_t* first = sd.pixels.data() + std::size_t(r.top) * sd.pitch + std::size_t(r.left) * n;
        std::memcpy(first, px, n);
        for (std::size_t done = n; done < row_bytes;) {
            // Never more than is already written, so source and target do not overlap, and never
            // past the row. For 40 bytes of 4-byte pixels, done goes 4, 8, 16, 32, and the last
            // step copies 8.
            const std::size_t more = std::min(done, row_bytes - done);
            std::memcpy(first + done, first, more);
            done += more;
        }
        // Rows are a pitch apart, but only row_bytes are written, so pixels left and right of the
        // rectangle are not touched.
        for (std::int32_t y = r.top + 1; y < r.bottom; ++y)
            std::memcpy(first + std::size_t(y - r.top) * sd.pitch, first, row_bytes);
    }
    BackendUpload(owner, sd);
    return kRenderOk;
}

RenderResult RenderDeviceCore::BackendClear(std::uint32_t rect_count, const RenderRect* rects, std::uint32_t flags,
                                            std::uint32_t color, float, std::uint32_t)
{
    // Only colour has CPU pixels; depth and stencil live with the backend.
    if (!(flags & kClearTarget)) return kRenderOk;
    Resource* owner = nullptr;
    // Only render target 0 is filled. Without one the clear succeeds and does nothing.
    SurfaceData* sd = FindSurface(render_targets_[0], &owner);
    if (!sd) return kRenderOk;
    const RenderViewport& vp = state_.viewport;
    RenderRect area{static_cast<std::int32_t>(vp.x), static_cast<std::int32_t>(vp.y),
                    static_cast<std::int32_t>(vp.x + vp.width), static_cast<std::int32_t>(vp.y + vp.height)};
    // The scissor rectangle narrows the viewport only while its test is enabled. The result may be
    // empty or inverted, which fill catches.
    if (state_.rs[kRsScissorTestEnable]) {
        area.left = std::max(area.left, state_.scissor.left);
        area.top = std::max(area.top, state_.scissor.top);
        area.right = std::min(area.right, state_.scissor.right);
        area.bottom = std::min(area.bottom, state_.scissor.bottom);
    }
    // Takes the rectangle by value, since it is clipped in place. With a viewport of 640 by 480
    // and scissor {100, 100, 200, 200}, a rectangle {150, 50, 300, 150} fills {150, 100, 200,
    // 150}.
    auto fill = [&](RenderRect r) {
        r.left = std::max(r.left, area.left);
        r.top = std::max(r.top, area.top);
        r.right = std::min(r.right, area.right);
        r.bottom = std::min(r.bottom, area.bottom);
        if (r.left < r.right && r.top < r.bottom) BackendColorFill(*owner, *sd, r, color);
    };
    // No rectangles means the whole clipped area, not an empty clear. If that is the full surface,
    // BackendColorFill can skip its sync.
    if (rect_count == 0) {
        fill(area);
    } else {
        for (std::uint32_t i = 0; i < rect_count; ++i) fill(rects[i]);
    }
    return kRenderOk;
}
