/*
 * Wraps RenderDeviceCore so that calls leave a readable trace: an override typically hands its
 * arguments to the core's version, turns the call into one line of text and returns the core's
 * answer unchanged. Calls that answer a RenderResult go through Log, which adds the error text on
 * failure; those that answer nothing, a count or a bool go through Note. A line is added only
 * after the core has returned, so lines from overrides that the core calls on the way stand before
 * the line of the outer call. The flag logging_ gates both the text lines and the list of buffer
 * uploads, and has no influence on what the core does.
 */
#include "platform/render/recording_device.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Shared by Log and Note, which own the va_list and must call va_end themselves. The result holds
// at most 511 characters: vsnprintf cuts longer text and still ends it with a zero, so a long line
// loses its tail but never overruns the buffer.
std::string vformat(const char* fmt, va_list ap)
{
    char buf[512];
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    return buf;
}

// A null rectangle is written as "null", so a call without a rectangle can be told from one with a
// rectangle of zeros, "[0,0,0,0]". Four ints of up to 11 characters with brackets and commas take
// 49 characters, well inside the buffer.
std::string rect_text(const RenderRect* r)
{
    if (!r) return "null";
    char buf[80];
    std::snprintf(buf, sizeof buf, "[%d,%d,%d,%d]", r->left, r->top, r->right, r->bottom);
    return buf;
}

} // namespace

RecordingDevice::RecordingDevice(const PresentParams& params)
{
    description_ = "recording device";
    // Called from this body and not from a base constructor, so log_ and logging_ already exist
    // and virtual calls made inside InitDevice reach the overrides of this class. Lines they add
    // come before the CreateDevice line.
    RenderResult r = InitDevice(params);
    // A constructor cannot return the result, so here a failure shows as the error text at the end
    // of this line. Depth is written as 0 when no automatic depth surface is asked for, whatever
    // depth_stencil_format holds.
    Log(r, "CreateDevice(%ux%u, format %d, depth %d, multisample %u)", params.back_buffer_width,
        params.back_buffer_height, params.back_buffer_format,
        params.auto_depth_stencil ? params.depth_stencil_format : 0, params.multisample);
}

RecordingDevice::~RecordingDevice()
{
    // Must run here and not be left to the base destructor: by then log_ and buffer_uploads_ would
    // be gone and virtual calls would no longer reach this class.
    DestroyAll();
}

// A call's line, formatted only while logging is on: with the log off a call costs the device's own work
// and a test.
#define LOG_CALL(r, ...) (logging_ ? Log((r), __VA_ARGS__) : (r))

// Returns r untouched, so a caller can log and return in one expression. LOG_CALL names its first
// argument in both branches of a conditional, yet only one branch runs, so a core call written
// there happens exactly once with the log on or off. The remaining arguments are evaluated only
// with the log on and must have no side effects the device needs.
RenderResult RecordingDevice::Log(RenderResult r, const char* fmt, ...)
{
    // Tested again although LOG_CALL has tested it, because CheckFormat calls Log directly.
    if (!logging_) return r;
    va_list ap;
    va_start(ap, fmt);
    std::string line = vformat(fmt, ap);
    va_end(ap);
    // Added after vformat has cut the text to its limit, so the error stays visible even on a line
    // that was too long.
    if (render_failed(r)) line += std::string(" -> ") + render_result_text(r);
    log_.push_back(std::move(line));
    return r;
}

// For calls without a RenderResult: there is nothing to test for failure, so these lines never get
// an error suffix. Callers put a returned count or flag into the text themselves.
void RecordingDevice::Note(const char* fmt, ...)
{
    if (!logging_) return;
    va_list ap;
    va_start(ap, fmt);
    log_.push_back(vformat(fmt, ap));
    va_end(ap);
}

std::string RecordingDevice::LogText() const
{
    std::string out;
    // The last line gets a newline too; an empty log gives an empty string.
    for (const auto& l : log_) out += l + "\n";
    return out;
}

std::vector<std::string> RecordingDevice::LogLines(const std::string& prefix) const
{
    std::vector<std::string> out;
    // A line shorter than the prefix does not match, and an empty prefix matches all lines. The
    // match is on plain text, so "SetTexture" also finds "SetTextureStageState(...)" lines;
    // "SetTexture(" with the bracket finds only the texture calls.
    for (const auto& l : log_)
        if (l.compare(0, prefix.size(), prefix) == 0) out.push_back(l);
    return out;
}

RenderResult RecordingDevice::CheckFormat(std::uint32_t usage, std::uint32_t resource_type, int format) const
{
    RenderResult r = RenderDeviceCore::CheckFormat(usage, resource_type, format);
    // The query is const but Log is not, hence the cast; log_ is mutable, so adding the line is
    // valid even on a const device.
    const_cast<RecordingDevice*>(this)->Log(r, "CheckFormat(0x%x, %u, %d)", usage, resource_type, format);
    return r;
}

RenderResult RecordingDevice::CheckMultisample(std::uint32_t type) const
{
    // Passed straight on: this query leaves no line in the log.
    return RenderDeviceCore::CheckMultisample(type);
}

RenderResult RecordingDevice::TestCooperativeLevel()
{
    // The core call is the first argument of the macro, and its order against the text arguments
    // is not fixed by the language. This form therefore suits only calls whose text uses plain
    // inputs; where the text reads something the core writes, the result goes into a local first.
    return LOG_CALL(RenderDeviceCore::TestCooperativeLevel(), "TestCooperativeLevel()");
}

RenderResult RecordingDevice::Reset(const PresentParams& p)
{
    // Writes the same fields in the same form as the CreateDevice line, so the two can be
    // compared. Lines or uploads that the core causes while resetting are recorded before this
    // one.
    return LOG_CALL(RenderDeviceCore::Reset(p), "Reset(%ux%u, format %d, depth %d, multisample %u)", p.back_buffer_width,
               p.back_buffer_height, p.back_buffer_format, p.auto_depth_stencil ? p.depth_stencil_format : 0,
               p.multisample);
}

RenderResult RecordingDevice::BeginScene()
{
    return LOG_CALL(RenderDeviceCore::BeginScene(), "BeginScene()");
}
RenderResult RecordingDevice::EndScene()
{
    return LOG_CALL(RenderDeviceCore::EndScene(), "EndScene()");
}
RenderResult RecordingDevice::Present()
{
    return LOG_CALL(RenderDeviceCore::Present(), "Present()");
}

RenderResult RecordingDevice::Clear(std::uint32_t rect_count, const RenderRect* rects, std::uint32_t flags,
                                    std::uint32_t color, float z, std::uint32_t stencil)
{
    RenderResult r = RenderDeviceCore::Clear(rect_count, rects, flags, color, z, stencil);
    // Writes the number of rectangles but only the first of them: a clear of two shows the count 2
    // and one rectangle. With a count of zero the pointer is not followed and "null" is written.
    // The temporary string behind c_str() lives until the whole return expression ends, by which
    // time Log has copied it.
    return LOG_CALL(r, "Clear(%u, %s, %u, 0x%08X, %g, %u)", rect_count, rect_text(rect_count ? rects : nullptr).c_str(),
               flags, color, static_cast<double>(z), stencil);
}

void RecordingDevice::SimulateDeviceLoss()
{
    RenderDeviceCore::SimulateDeviceLoss();
    // Written after the core has finished, so the line marks the point from which later calls meet
    // the lost device.
    Note("SimulateDeviceLoss()");
}

void RecordingDevice::SimulateDeviceRestore()
{
    RenderDeviceCore::SimulateDeviceRestore();
    Note("SimulateDeviceRestore()");
}

RenderResult RecordingDevice::SetRenderState(std::uint32_t state, std::uint32_t value)
{
    return LOG_CALL(RenderDeviceCore::SetRenderState(state, value), "SetRenderState(%u, %u)", state, value);
}

RenderResult RecordingDevice::SetTextureStageState(std::uint32_t stage, std::uint32_t type, std::uint32_t value)
{
    return LOG_CALL(RenderDeviceCore::SetTextureStageState(stage, type, value), "SetTextureStageState(%u, %u, %u)", stage,
               type, value);
}

RenderResult RecordingDevice::SetSamplerState(std::uint32_t sampler, std::uint32_t type, std::uint32_t value)
{
    return LOG_CALL(RenderDeviceCore::SetSamplerState(sampler, type, value), "SetSamplerState(%u, %u, %u)", sampler, type,
               value);
}

namespace {
std::string matrix_text(const RenderMatrix& m)
{
    // Writes the 16 values in storage order, separated by single spaces, with none before the
    // first. %g keeps six significant digits, so matrices that differ only beyond that print
    // alike. A value takes at most 12 characters, which makes 209 for the whole text and leaves
    // room for the rest of the line in vformat.
    std::string s = "[";
    for (int i = 0; i < 16; ++i) {
        char buf[32];
        std::snprintf(buf, sizeof buf, i ? " %g" : "%g", static_cast<double>(m.m[i]));
        s += buf;
    }
    return s + "]";
}
} // namespace

RenderResult RecordingDevice::SetTransform(std::uint32_t slot, const RenderMatrix& m)
{
    const RenderResult r = RenderDeviceCore::SetTransform(slot, m);
    // The test stands outside the call so that the matrix is turned into text only when the line
    // is kept.
    return logging_ ? Log(r, "SetTransform(%u, %s)", slot, matrix_text(m).c_str()) : r;
}

RenderResult RecordingDevice::MultiplyTransform(std::uint32_t slot, const RenderMatrix& m)
{
    // The core forms the product through SetTransform; log the one call the caller made.
    std::size_t mark = log_.size();
    // SetTransform is virtual, so the core's inner call lands in the override above and adds its
    // own line. With 5 lines before, the log holds 6 after this call; cutting back to the mark
    // leaves 5, and the MultiplyTransform line becomes the sixth. With logging off the size has
    // not changed and the cut does nothing.
    RenderResult r = RenderDeviceCore::MultiplyTransform(slot, m);
    log_.resize(mark);
    return logging_ ? Log(r, "MultiplyTransform(%u, %s)", slot, matrix_text(m).c_str()) : r;
}

RenderResult RecordingDevice::SetViewport(const RenderViewport& vp)
{
    return LOG_CALL(RenderDeviceCore::SetViewport(vp), "SetViewport(%u, %u, %u, %u, %g, %g)", vp.x, vp.y, vp.width,
               vp.height, static_cast<double>(vp.min_z), static_cast<double>(vp.max_z));
}

RenderResult RecordingDevice::SetScissorRect(const RenderRect& r)
{
    // The address of a reference is never null, so this line always shows four numbers.
    return LOG_CALL(RenderDeviceCore::SetScissorRect(r), "SetScissorRect(%s)", rect_text(&r).c_str());
}

RenderResult RecordingDevice::SetMaterial(const RenderMaterial& m)
{
    // Only the diffuse colour and the power are written; a check of other material fields cannot
    // rely on this line.
    return LOG_CALL(RenderDeviceCore::SetMaterial(m), "SetMaterial(diffuse %g %g %g %g, power %g)",
               static_cast<double>(m.diffuse.r), static_cast<double>(m.diffuse.g), static_cast<double>(m.diffuse.b),
               static_cast<double>(m.diffuse.a), static_cast<double>(m.power));
}

RenderResult RecordingDevice::SetLight(std::uint32_t index, const RenderLight& l)
{
    // Writes the index and the type alone, so two lights of the same type in the same slot give
    // the same line.
    return LOG_CALL(RenderDeviceCore::SetLight(index, l), "SetLight(%u, type %u)", index, l.type);
}

RenderResult RecordingDevice::LightEnable(std::uint32_t index, bool enable)
{
    return LOG_CALL(RenderDeviceCore::LightEnable(index, enable), "LightEnable(%u, %d)", index, enable ? 1 : 0);
}

RenderResult RecordingDevice::BeginStateBlock()
{
    return LOG_CALL(RenderDeviceCore::BeginStateBlock(), "BeginStateBlock()");
}

RenderResult RecordingDevice::EndStateBlock(StateBlockHandle* out)
{
    // The core must run before the line is built, because the text reads the id it stores in *out.
    // The other calls that hand back a handle follow the same order. A null out is written as #0.
    RenderResult r = RenderDeviceCore::EndStateBlock(out);
    return LOG_CALL(r, "EndStateBlock() = #%u", out ? out->id : 0);
}

RenderResult RecordingDevice::CreateStateBlock(std::uint32_t kind, StateBlockHandle* out)
{
    RenderResult r = RenderDeviceCore::CreateStateBlock(kind, out);
    return LOG_CALL(r, "CreateStateBlock(%u) = #%u", kind, out ? out->id : 0);
}

RenderResult RecordingDevice::CaptureStateBlock(StateBlockHandle b)
{
    return LOG_CALL(RenderDeviceCore::CaptureStateBlock(b), "CaptureStateBlock(#%u)", b.id);
}

RenderResult RecordingDevice::ApplyStateBlock(StateBlockHandle b)
{
    return LOG_CALL(RenderDeviceCore::ApplyStateBlock(b), "ApplyStateBlock(#%u)", b.id);
}

RenderResult RecordingDevice::CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                                            std::uint32_t usage, int format, std::uint32_t pool, TextureHandle* out)
{
    RenderResult r = RenderDeviceCore::CreateTexture(width, height, levels, usage, format, pool, out);
    // The handle follows the bracket, as in "CreateTexture(256, 256, 1, 0x0, 21, 1) = #5", and the
    // later lines that use the texture name it by that #5. On failure the error text comes after
    // the handle, which then shows whatever *out holds once the core has returned.
    return LOG_CALL(r, "CreateTexture(%u, %u, %u, 0x%x, %d, %u) = #%u", width, height, levels, usage, format, pool,
               out ? out->id : 0);
}

RenderResult RecordingDevice::CreateCubeTexture(std::uint32_t edge, std::uint32_t levels, std::uint32_t usage,
                                                int format, std::uint32_t pool, TextureHandle* out)
{
    RenderResult r = RenderDeviceCore::CreateCubeTexture(edge, levels, usage, format, pool, out);
    return LOG_CALL(r, "CreateCubeTexture(%u, %u, 0x%x, %d, %u) = #%u", edge, levels, usage, format, pool,
               out ? out->id : 0);
}

RenderResult RecordingDevice::CreateVolumeTexture(std::uint32_t width, std::uint32_t height, std::uint32_t depth,
                                                  std::uint32_t levels, std::uint32_t usage, int format,
                                                  std::uint32_t pool, TextureHandle* out)
{
    RenderResult r = RenderDeviceCore::CreateVolumeTexture(width, height, depth, levels, usage, format, pool, out);
    return LOG_CALL(r, "CreateVolumeTexture(%u, %u, %u, %u, 0x%x, %d, %u) = #%u", width, height, depth, levels, usage,
               format, pool, out ? out->id : 0);
}

RenderResult RecordingDevice::CreateOffscreenPlainSurface(std::uint32_t width, std::uint32_t height, int format,
                                                          std::uint32_t pool, SurfaceHandle* out)
{
    RenderResult r = RenderDeviceCore::CreateOffscreenPlainSurface(width, height, format, pool, out);
    return LOG_CALL(r, "CreateOffscreenPlainSurface(%u, %u, %d, %u) = #%u", width, height, format, pool, out ? out->id : 0);
}

RenderResult RecordingDevice::CreateRenderTarget(std::uint32_t width, std::uint32_t height, int format,
                                                 std::uint32_t multisample, bool lockable, SurfaceHandle* out)
{
    RenderResult r = RenderDeviceCore::CreateRenderTarget(width, height, format, multisample, lockable, out);
    // The bool is written as 0 or 1, so the fifth number is the lockable flag; in the depth
    // surface line below the same place holds discard.
    return LOG_CALL(r, "CreateRenderTarget(%u, %u, %d, %u, %d) = #%u", width, height, format, multisample, lockable ? 1 : 0,
               out ? out->id : 0);
}

RenderResult RecordingDevice::CreateDepthStencilSurface(std::uint32_t width, std::uint32_t height, int format,
                                                        std::uint32_t multisample, bool discard, SurfaceHandle* out)
{
    RenderResult r = RenderDeviceCore::CreateDepthStencilSurface(width, height, format, multisample, discard, out);
    return LOG_CALL(r, "CreateDepthStencilSurface(%u, %u, %d, %u, %d) = #%u", width, height, format, multisample,
               discard ? 1 : 0, out ? out->id : 0);
}

RenderResult RecordingDevice::CreateVertexBuffer(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf,
                                                 std::uint32_t pool, VertexBufferHandle* out)
{
    RenderResult r = RenderDeviceCore::CreateVertexBuffer(length, usage, fvf, pool, out);
    return LOG_CALL(r, "CreateVertexBuffer(%u, 0x%x, 0x%x, %u) = #%u", length, usage, fvf, pool, out ? out->id : 0);
}

RenderResult RecordingDevice::CreateIndexBuffer(std::uint32_t length, std::uint32_t usage, int format,
                                                std::uint32_t pool, IndexBufferHandle* out)
{
    RenderResult r = RenderDeviceCore::CreateIndexBuffer(length, usage, format, pool, out);
    return LOG_CALL(r, "CreateIndexBuffer(%u, 0x%x, %d, %u) = #%u", length, usage, format, pool, out ? out->id : 0);
}

RenderResult RecordingDevice::CreateVertexDeclaration(const VertexElement* elements, VertexDeclHandle* out)
{
    RenderResult r = RenderDeviceCore::CreateVertexDeclaration(elements, out);
    std::string text;
    // Walks the list up to the closing element with stream 0xFF, which is not written. The null
    // and result tests come first, so elements are read only from a list the core has accepted;
    // after a failure the brackets stay empty.
    for (int i = 0; elements && r == kRenderOk && elements[i].stream != 0xFF; ++i) {
        char buf[64];
        const VertexElement& e = elements[i];
        // One element becomes stream:offset:type:usage:usage_index, so elements at offsets 0 and
        // 12 of stream 0 may read "0:0:2:0:0 0:12:2:3:0". The space goes before all but the first.
        std::snprintf(buf, sizeof buf, "%s%u:%u:%u:%u:%u", i ? " " : "", e.stream, e.offset, e.type, e.usage,
                      e.usage_index);
        text += buf;
    }
    return LOG_CALL(r, "CreateVertexDeclaration(%s) = #%u", text.c_str(), out ? out->id : 0);
}

RenderResult RecordingDevice::CreateVertexProgram(const std::string& glsl, VertexProgramHandle* out)
{
    RenderResult r = RenderDeviceCore::CreateVertexProgram(glsl, out);
    // Only the length of the program text is written, so two programs of equal size differ in the
    // log by their handle alone.
    return LOG_CALL(r, "CreateVertexProgram(%zu bytes) = #%u", glsl.size(), out ? out->id : 0);
}

RenderResult RecordingDevice::CreatePixelProgram(const std::string& glsl, PixelProgramHandle* out)
{
    RenderResult r = RenderDeviceCore::CreatePixelProgram(glsl, out);
    return LOG_CALL(r, "CreatePixelProgram(%zu bytes) = #%u", glsl.size(), out ? out->id : 0);
}

std::uint32_t RecordingDevice::AddRef(RenderHandle h)
{
    // The count is taken from the core before the line is written and is the caller's return value
    // as well, so the log shows the same number the caller saw.
    std::uint32_t n = RenderDeviceCore::AddRef(h);
    Note("AddRef(#%u) = %u", h.id, n);
    return n;
}

std::uint32_t RecordingDevice::Release(RenderHandle h)
{
    // The id is read from the caller's own copy of the handle, so it can still be written after
    // the core has dropped the reference.
    std::uint32_t n = RenderDeviceCore::Release(h);
    Note("Release(#%u) = %u", h.id, n);
    return n;
}

RenderResult RecordingDevice::GetSurfaceLevel(TextureHandle tex, std::uint32_t level, SurfaceHandle* out)
{
    RenderResult r = RenderDeviceCore::GetSurfaceLevel(tex, level, out);
    return LOG_CALL(r, "GetSurfaceLevel(#%u, %u) = #%u", tex.id, level, out ? out->id : 0);
}

RenderResult RecordingDevice::GetCubeMapSurface(TextureHandle tex, std::uint32_t face, std::uint32_t level,
                                                SurfaceHandle* out)
{
    RenderResult r = RenderDeviceCore::GetCubeMapSurface(tex, face, level, out);
    return LOG_CALL(r, "GetCubeMapSurface(#%u, %u, %u) = #%u", tex.id, face, level, out ? out->id : 0);
}

RenderResult RecordingDevice::LockRect(SurfaceHandle surface, const RenderRect* rect, LockedRect* out,
                                       std::uint32_t flags)
{
    RenderResult r = RenderDeviceCore::LockRect(surface, rect, out, flags);
    // The pitch is read after the core has filled *out, and is written as 0 for a null out. The
    // address of the pixels is left out, which keeps the line free of values that change from run
    // to run.
    return LOG_CALL(r, "LockRect(#%u, %s, 0x%x) pitch %d", surface.id, rect_text(rect).c_str(), flags, out ? out->pitch : 0);
}

RenderResult RecordingDevice::UnlockRect(SurfaceHandle surface)
{
    return LOG_CALL(RenderDeviceCore::UnlockRect(surface), "UnlockRect(#%u)", surface.id);
}

RenderResult RecordingDevice::LockBox(TextureHandle volume, std::uint32_t level, const RenderBox* box, LockedBox* out,
                                      std::uint32_t flags)
{
    RenderResult r = RenderDeviceCore::LockBox(volume, level, box, out, flags);
    // The box is not written, so a lock of part of a level looks the same as a lock of all of it.
    return LOG_CALL(r, "LockBox(#%u, %u, 0x%x)", volume.id, level, flags);
}

RenderResult RecordingDevice::UnlockBox(TextureHandle volume, std::uint32_t level)
{
    return LOG_CALL(RenderDeviceCore::UnlockBox(volume, level), "UnlockBox(#%u, %u)", volume.id, level);
}

RenderResult RecordingDevice::LockVertexBuffer(VertexBufferHandle vb, std::uint32_t offset, std::uint32_t size,
                                               void** out, std::uint32_t flags)
{
    RenderResult r = RenderDeviceCore::LockVertexBuffer(vb, offset, size, out, flags);
    return LOG_CALL(r, "LockVertexBuffer(#%u, %u, %u, 0x%x)", vb.id, offset, size, flags);
}

RenderResult RecordingDevice::UnlockVertexBuffer(VertexBufferHandle vb, std::uint32_t bytes_written)
{
    RenderResult r = RenderDeviceCore::UnlockVertexBuffer(vb, bytes_written);
    // kWholeLock means the caller gave no byte count, and the line then leaves it out:
    // "UnlockVertexBuffer(#3)" against "UnlockVertexBuffer(#3, 96 bytes)". The core has already
    // run once above, so both branches only write text.
    if (bytes_written == kWholeLock) return LOG_CALL(r, "UnlockVertexBuffer(#%u)", vb.id);
    return LOG_CALL(r, "UnlockVertexBuffer(#%u, %u bytes)", vb.id, bytes_written);
}

void RecordingDevice::BackendBufferUpdate(Resource& r, std::uint32_t offset, std::uint32_t size,
                                          std::uint32_t lock_flags)
{
    // Called by the core, not by the user of the device. It copies the numbers and moves no data,
    // and adds no text line. The four values follow the order of the fields in BufferUpload; as
    // they share one type, a swap would compile without complaint.
    if (logging_) buffer_uploads_.push_back(BufferUpload{r.id, offset, size, lock_flags});
}

RenderResult RecordingDevice::LockIndexBuffer(IndexBufferHandle ib, std::uint32_t offset, std::uint32_t size,
                                              void** out, std::uint32_t flags)
{
    RenderResult r = RenderDeviceCore::LockIndexBuffer(ib, offset, size, out, flags);
    return LOG_CALL(r, "LockIndexBuffer(#%u, %u, %u, 0x%x)", ib.id, offset, size, flags);
}

RenderResult RecordingDevice::UnlockIndexBuffer(IndexBufferHandle ib)
{
    return LOG_CALL(RenderDeviceCore::UnlockIndexBuffer(ib), "UnlockIndexBuffer(#%u)", ib.id);
}

RenderResult RecordingDevice::GetBackBuffer(SurfaceHandle* out)
{
    RenderResult r = RenderDeviceCore::GetBackBuffer(out);
    return LOG_CALL(r, "GetBackBuffer() = #%u", out ? out->id : 0);
}

RenderResult RecordingDevice::GetRenderTarget(std::uint32_t index, SurfaceHandle* out)
{
    RenderResult r = RenderDeviceCore::GetRenderTarget(index, out);
    return LOG_CALL(r, "GetRenderTarget(%u) = #%u", index, out ? out->id : 0);
}

RenderResult RecordingDevice::SetRenderTarget(std::uint32_t index, SurfaceHandle surface)
{
    return LOG_CALL(RenderDeviceCore::SetRenderTarget(index, surface), "SetRenderTarget(%u, #%u)", index, surface.id);
}

RenderResult RecordingDevice::GetDepthStencilSurface(SurfaceHandle* out)
{
    RenderResult r = RenderDeviceCore::GetDepthStencilSurface(out);
    return LOG_CALL(r, "GetDepthStencilSurface() = #%u", out ? out->id : 0);
}

RenderResult RecordingDevice::SetDepthStencilSurface(SurfaceHandle surface)
{
    return LOG_CALL(RenderDeviceCore::SetDepthStencilSurface(surface), "SetDepthStencilSurface(#%u)", surface.id);
}

RenderResult RecordingDevice::StretchRect(SurfaceHandle src, const RenderRect* src_rect, SurfaceHandle dst,
                                          const RenderRect* dst_rect, std::uint32_t filter)
{
    RenderResult r = RenderDeviceCore::StretchRect(src, src_rect, dst, dst_rect, filter);
    // Each call of rect_text returns its own string, so the two rectangles cannot overwrite each
    // other within one line.
    return LOG_CALL(r, "StretchRect(#%u, %s, #%u, %s, %u)", src.id, rect_text(src_rect).c_str(), dst.id,
               rect_text(dst_rect).c_str(), filter);
}

RenderResult RecordingDevice::ColorFill(SurfaceHandle surface, const RenderRect* rect, std::uint32_t color)
{
    return LOG_CALL(RenderDeviceCore::ColorFill(surface, rect, color), "ColorFill(#%u, %s, 0x%08X)", surface.id,
               rect_text(rect).c_str(), color);
}

RenderResult RecordingDevice::UpdateSurface(SurfaceHandle src, const RenderRect* src_rect, SurfaceHandle dst,
                                            std::int32_t dst_x, std::int32_t dst_y)
{
    // The target position is signed and written with %d, so a negative value passed by the caller
    // appears as such.
    return LOG_CALL(RenderDeviceCore::UpdateSurface(src, src_rect, dst, dst_x, dst_y), "UpdateSurface(#%u, %s, #%u, %d, %d)",
               src.id, rect_text(src_rect).c_str(), dst.id, dst_x, dst_y);
}

RenderResult RecordingDevice::GetRenderTargetData(SurfaceHandle render_target, SurfaceHandle dst)
{
    return LOG_CALL(RenderDeviceCore::GetRenderTargetData(render_target, dst), "GetRenderTargetData(#%u, #%u)",
               render_target.id, dst.id);
}

RenderResult RecordingDevice::SetTexture(std::uint32_t sampler, TextureHandle tex)
{
    return LOG_CALL(RenderDeviceCore::SetTexture(sampler, tex), "SetTexture(%u, #%u)", sampler, tex.id);
}

RenderResult RecordingDevice::SetFVF(std::uint32_t fvf)
{
    return LOG_CALL(RenderDeviceCore::SetFVF(fvf), "SetFVF(0x%x)", fvf);
}

RenderResult RecordingDevice::SetVertexDeclaration(VertexDeclHandle decl)
{
    return LOG_CALL(RenderDeviceCore::SetVertexDeclaration(decl), "SetVertexDeclaration(#%u)", decl.id);
}

RenderResult RecordingDevice::SetStreamSource(std::uint32_t stream, VertexBufferHandle vb, std::uint32_t offset,
                                              std::uint32_t stride)
{
    return LOG_CALL(RenderDeviceCore::SetStreamSource(stream, vb, offset, stride), "SetStreamSource(%u, #%u, %u, %u)",
               stream, vb.id, offset, stride);
}

RenderResult RecordingDevice::SetIndices(IndexBufferHandle ib)
{
    return LOG_CALL(RenderDeviceCore::SetIndices(ib), "SetIndices(#%u)", ib.id);
}

RenderResult RecordingDevice::SetVertexProgram(VertexProgramHandle program)
{
    return LOG_CALL(RenderDeviceCore::SetVertexProgram(program), "SetVertexProgram(#%u)", program.id);
}

RenderResult RecordingDevice::SetPixelProgram(PixelProgramHandle program)
{
    return LOG_CALL(RenderDeviceCore::SetPixelProgram(program), "SetPixelProgram(#%u)", program.id);
}

RenderResult RecordingDevice::SetVertexProgramConstantF(std::uint32_t start, const float* data, std::uint32_t count)
{
    // The first register and the number of registers are written, the float values are not; the
    // same holds for the pixel constants below.
    return LOG_CALL(RenderDeviceCore::SetVertexProgramConstantF(start, data, count), "SetVertexProgramConstantF(%u, %u)",
               start, count);
}

RenderResult RecordingDevice::SetPixelProgramConstantF(std::uint32_t start, const float* data, std::uint32_t count)
{
    return LOG_CALL(RenderDeviceCore::SetPixelProgramConstantF(start, data, count), "SetPixelProgramConstantF(%u, %u)",
               start, count);
}

RenderResult RecordingDevice::SetProgramConstant(RenderHandle program, std::string_view name, const float* data,
                                                 std::uint32_t count)
{
    // A string_view need not end in a zero, so the length goes along through %.*s, which takes it
    // as an int. A name "tint" with one value on program 7 reads "SetProgramConstant(#7, tint,
    // 1)".
    return LOG_CALL(RenderDeviceCore::SetProgramConstant(program, name, data, count), "SetProgramConstant(#%u, %.*s, %u)",
               program.id, static_cast<int>(name.size()), name.data(), count);
}

RenderResult RecordingDevice::DrawPrimitive(std::uint32_t type, std::uint32_t start_vertex,
                                            std::uint32_t primitive_count)
{
    return LOG_CALL(RenderDeviceCore::DrawPrimitive(type, start_vertex, primitive_count), "DrawPrimitive(%u, %u, %u)", type,
               start_vertex, primitive_count);
}

RenderResult RecordingDevice::DrawIndexedPrimitive(std::uint32_t type, std::int32_t base_vertex,
                                                   std::uint32_t min_index, std::uint32_t vertex_count,
                                                   std::uint32_t start_index, std::uint32_t primitive_count)
{
    // The base vertex is the one signed number here and needs %d: a base of -8 must not show as
    // 4294967288.
    return LOG_CALL(RenderDeviceCore::DrawIndexedPrimitive(type, base_vertex, min_index, vertex_count, start_index,
                                                      primitive_count),
               "DrawIndexedPrimitive(%u, %d, %u, %u, %u, %u)", type, base_vertex, min_index, vertex_count, start_index,
               primitive_count);
}

RenderResult RecordingDevice::DrawPrimitiveUP(std::uint32_t type, std::uint32_t primitive_count, const void* vertices,
                                              std::uint32_t stride)
{
    return LOG_CALL(RenderDeviceCore::DrawPrimitiveUP(type, primitive_count, vertices, stride),
               "DrawPrimitiveUP(%u, %u, stride %u)", type, primitive_count, stride);
}

RenderResult RecordingDevice::DrawIndexedPrimitiveUP(std::uint32_t type, std::uint32_t min_index,
                                                     std::uint32_t vertex_count, std::uint32_t primitive_count,
                                                     const void* indices, int index_format, const void* vertices,
                                                     std::uint32_t stride)
{
    // The numbers follow the order of the parameters, with the primitive count after the vertex
    // count. The index and vertex pointers are passed to the core but not written.
    return LOG_CALL(RenderDeviceCore::DrawIndexedPrimitiveUP(type, min_index, vertex_count, primitive_count, indices,
                                                        index_format, vertices, stride),
               "DrawIndexedPrimitiveUP(%u, %u, %u, %u, format %d, stride %u)", type, min_index, vertex_count,
               primitive_count, index_format, stride);
}

RenderResult RecordingDevice::SetCursorProperties(std::uint32_t hot_x, std::uint32_t hot_y, SurfaceHandle image)
{
    return LOG_CALL(RenderDeviceCore::SetCursorProperties(hot_x, hot_y, image), "SetCursorProperties(%u, %u, #%u)", hot_x,
               hot_y, image.id);
}

bool RecordingDevice::ShowCursor(bool show)
{
    bool old = RenderDeviceCore::ShowCursor(show);
    // The number after the equals sign is the core's answer, not the new setting, and it is also
    // what the caller gets back.
    Note("ShowCursor(%d) = %d", show ? 1 : 0, old ? 1 : 0);
    return old;
}

void RecordingDevice::SetCursorPosition(std::int32_t x, std::int32_t y)
{
    RenderDeviceCore::SetCursorPosition(x, y);
    Note("SetCursorPosition(%d, %d)", x, y);
}

void RecordingDevice::SetGammaRamp(const GammaRamp& ramp)
{
    RenderDeviceCore::SetGammaRamp(ramp);
    // Samples entries 0, 128 and 255 of the red channel; a ramp that differs anywhere else gives
    // the same line.
    Note("SetGammaRamp(%u %u %u)", ramp.red[0], ramp.red[128], ramp.red[255]);
}
