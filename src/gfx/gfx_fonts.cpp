// Fonts and text: glyph textures rasterised once per font, text measured and queued as screen quads,
// drawn in batches at the end of the scene; and the device's font table.
#include "gfx/bitmap_font.h"
#include "core/fatal_error.h"
#include "gfx/gfx_device.h"
#include "platform/font_raster.h"
#include "platform/image/pixel_format.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <vector>

// Turns strings into textured screen quads. BitmapFont::Create rasterises characters 32 to 126
// once into a texture and notes their rectangles in glyphs; RestoreDeviceObjects then makes the
// vertex buffer and state blocks, so it has to follow Create. DrawText writes quads behind those
// already queued, and Flush draws the batch when the buffer is full or the device ends its scene.
// The fonts share one index buffer, counted by font_count. GfxDevice keeps its fonts by id and
// falls back on font 0.
int font_count = 0;
// Made by the font that raises font_count from 0 and released by the one that brings it back
// there. It holds just the index pattern, which fits the vertex buffer of any font.
IndexBufferHandle font_quad_indices;

namespace {

constexpr int kFirstChar = 32;
constexpr int kLastChar = 126;
constexpr int kDotsPerInch = 96;
constexpr int kQuadCount = kFontBufferVertices / 4;
// Past this many queued vertices the batch is drawn (the 50th glyph fills the buffer).
constexpr int kFlushAbove = kFontBufferVertices - 4;

// a x b / c rounded to the nearest, as the font height rule wants it.
int mul_div(int a, int b, int c)
{
    // A zero divisor answers -1. Otherwise half the divisor is added away from zero before the
    // truncating division: 20 x 96 / 72 becomes (1920 + 36) / 72, which is 27. The product is 64
    // bits wide, so it cannot overflow.
    if (c == 0) return -1;
    long long p = static_cast<long long>(a) * b;
    long long half = (c < 0 ? -static_cast<long long>(c) : c) / 2;
    return int((p + (p >= 0 ? half : -half)) / c);
}

bool printable(unsigned char c)
{
    return c >= 32 && c < 128;
}

// The saved and drawing state blocks hold the same states.
void record_text_states(RenderDevice* d, TextureHandle texture)
{
    d->SetTexture(0, texture);
    d->SetRenderState(kRsAlphaBlendEnable, 1);
    d->SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
    d->SetRenderState(kRsDestBlend, kBlendInvSrcAlpha);
    // Pixels whose alpha is below 8 of 255 are rejected, so the empty part of a glyph cell writes
    // nothing.
    d->SetRenderState(kRsAlphaTestEnable, 1);
    d->SetRenderState(kRsAlphaRef, 8);
    d->SetRenderState(kRsAlphaFunc, kCmpGreaterEqual);
    d->SetRenderState(kRsFillMode, kFillSolid);
    d->SetRenderState(kRsCullMode, kCullCcw);
    // Text is drawn over the scene whatever depth is already there.
    d->SetRenderState(kRsZEnable, 0);
    d->SetRenderState(kRsStencilEnable, 0);
    d->SetRenderState(kRsClipping, 1);
    d->SetRenderState(kRsVertexBlend, 0);
    d->SetRenderState(kRsClipPlaneEnable, 0);
    d->SetRenderState(kRsIndexedVertexBlendEnable, 0);
    d->SetRenderState(kRsFogEnable, 0);
    // The glyph texels are white, so multiplying by the vertex colour gives the text its colour,
    // while the texture's alpha shapes the letters.
    d->SetTextureStageState(0, kTssColorOp, kTopModulate);
    d->SetTextureStageState(0, kTssColorArg1, kTaTexture);
    d->SetTextureStageState(0, kTssColorArg2, kTaDiffuse);
    d->SetTextureStageState(0, kTssAlphaOp, kTopModulate);
    d->SetTextureStageState(0, kTssAlphaArg1, kTaTexture);
    d->SetTextureStageState(0, kTssAlphaArg2, kTaDiffuse);
    d->SetSamplerState(0, kSampMinFilter, kFilterPoint);
    d->SetSamplerState(0, kSampMagFilter, kFilterPoint);
    d->SetSamplerState(0, kSampMipFilter, kFilterNone);
    d->SetTextureStageState(0, kTssTexCoordIndex, 0);
    d->SetTextureStageState(0, kTssTextureTransformFlags, kTtfDisable);
    d->SetTextureStageState(1, kTssColorOp, kTopDisable);
    d->SetTextureStageState(1, kTssAlphaOp, kTopDisable);
}

} // namespace

// The font.

BitmapFont::BitmapFont(const char* face, unsigned h, unsigned f, const LogFont* d) : height(h), flags(f)
{
    // Longer names are cut to the field.
    std::snprintf(face_name, sizeof face_name, "%s", face ? face : "");
    // The descriptor is copied and `descriptor` points at the copy, so Create can read it after
    // the caller's own is gone.
    if (d) {
        descriptor_copy_ = *d;
        descriptor = &descriptor_copy_;
    }
}

// The order matters: a locked buffer is unlocked before its release, and DeleteDeviceObjects comes
// last because it clears `device`, which the releases before it need.
BitmapFont::~BitmapFont()
{
    UnlockVertices();
    InvalidateDeviceObjects();
    DeleteDeviceObjects();
}

// Chooses a texture size, lays the characters out, draws them into an 8-bit canvas and uploads
// that. The font is counted at the very end, so a failed Create leaves font_count alone.
RenderResult BitmapFont::Create(RenderDevice* d)
{
    device = d;
    if (!device) return kErrFail;
    scale = 1.0f;
    // Heights up to 20 start at 256, up to 40 at 512, and larger ones at 1024. If the device
    // allows only 512 where 1024 was wanted, scale becomes 0.5: the glyphs are rasterised at half
    // size and DrawText divides by scale to enlarge them again.
    int size = height > 40 ? 1024 : height > 20 ? 512 : 256;
    int max_size = int(device->GetCaps().max_texture_width);
    if (max_size > 0 && max_size < size) {
        scale = float(max_size) / float(size);
        size = max_size;
    }

    FontRequest request;
    if (descriptor) {
        // The descriptor's own face name wins when it has one. The length is bounded by 32 because
        // the field may be filled without a terminator.
        request.face = descriptor->face_name[0] ? std::string(descriptor->face_name, strnlen(descriptor->face_name, 32))
                                                : std::string(face_name);
        request.height = descriptor->height;
        request.width = descriptor->width;
        request.weight = descriptor->weight;
        request.italic = descriptor->italic != 0;
        request.antialiased = descriptor->quality != 3; // non-antialiased quality
    } else {
        request.face = face_name;
        // Points become pixels at 96 dots per inch: height 12 gives 12 x 96 / 72 = 16. The minus
        // sign follows the LogFont convention, where a negative height means the character height
        // without internal leading.
        request.height = -mul_div(int(height), int(kDotsPerInch * scale), 72);
        request.weight = (flags & 1) ? 700 : 400;
        request.italic = (flags & 2) != 0;
    }
    std::unique_ptr<FontRaster> raster = FontRaster::Open(request);
    if (!raster) return kErrFail;

    // Lay the glyphs out in rows. A font too large for its texture gets a larger one, up to the
    // device's limit, so that no glyph is placed outside the texture.
    int limit = max_size > 0 ? max_size : 4096;
    int cx[kLastChar + 1] = {}, cy = 0;
    for (int c = kFirstChar; c <= kLastChar; ++c) {
        char s[1] = {char(c)};
        raster->Measure(std::string_view(s, 1), &cx[c], &cy);
    }
    // A trial run of the layout, which must break rows exactly as the drawing loop further down
    // does. With glyphs 10 wide and 16 high, a cell takes 11 columns, so a 256 texture holds 23 in
    // a row; 95 characters need 5 rows, the last starting at 68 and ending at 84. Otherwise the
    // size doubles until the last row fits or the limit is reached.
    for (;;) {
        int x = 0, y = 0;
        for (int c = kFirstChar; c <= kLastChar; ++c) {
            if (x + cx[c] + 1 > size) {
                x = 0;
                y += cy + 1;
            }
            x += cx[c] + 1;
        }
        if (y + cy <= size || size * 2 > limit) break;
        size *= 2;
    }
    texture_width = texture_height = size;

    // The managed pool lets the glyphs live through a device reset, so InvalidateDeviceObjects
    // leaves this texture alone.
    RenderResult r =
        device->CreateTexture(std::uint32_t(size), std::uint32_t(size), 1, 0, kFormatA4R4G4B4, kPoolManaged, &texture);
    if (render_failed(r)) {
        texture = TextureHandle();
        return r;
    }

    std::vector<std::uint8_t> canvas(std::size_t(size) * std::size_t(size), 0);
    std::memset(glyphs, 0, sizeof glyphs);
    int x = 0, y = 0;
    for (int c = kFirstChar; c <= kLastChar; ++c) {
        if (x + cx[c] + 1 > size) {
            x = 0;
            y += cy + 1;
        }
        float* g = glyphs[c - kFirstChar];
        // A glyph that does not fit even the largest texture keeps an empty entry.
        if (y + cy <= size) {
            // Each character is drawn on its own opaque (black) cell.
            for (int row = y; row < y + cy; ++row)
                std::fill_n(canvas.begin() + std::ptrdiff_t(row) * size + x, std::min(cx[c], size - x), 0);
            char s[1] = {char(c)};
            raster->Draw(std::string_view(s, 1), x, y, canvas.data(), size, size, size);
            // The entry holds left, top, right and bottom as fractions of the texture: a cell at x
            // 11, 10 wide in a 256 texture, runs from 11/256 to 21/256. Text widths are computed
            // back from these.
            g[0] = float(x) / float(size);
            g[1] = float(y) / float(size);
            g[2] = float(x + cx[c]) / float(size);
            g[3] = float(y + cy) / float(size);
        }
        x += cx[c] + 1;
    }

    SurfaceHandle level;
    if (render_ok(device->GetSurfaceLevel(texture, 0, &level))) {
        LockedRect locked_rect;
        if (render_ok(device->LockRect(level, nullptr, &locked_rect, 0))) {
            for (int row = 0; row < size; ++row) {
                // Rows are stepped by the pitch, which may be larger than the 2 x size bytes that
                // are written.
                auto* dst = static_cast<std::uint8_t*>(locked_rect.bits) + std::ptrdiff_t(row) * locked_rect.pitch;
                const std::uint8_t* src = canvas.data() + std::ptrdiff_t(row) * size;
                for (int col = 0; col < size; ++col) {
                    // The upper four bits of the coverage become alpha over white: 200 gives 12
                    // and the texel 0xCFFF, stored low byte first. Coverage below 16 gives an
                    // all-zero texel.
                    unsigned a = src[col] >> 4;
                    unsigned texel = a == 0 ? 0u : (a << 12) | 0x0fffu;
                    dst[2 * col] = std::uint8_t(texel);
                    dst[2 * col + 1] = std::uint8_t(texel >> 8);
                }
            }
            device->UnlockRect(level);
        }
        device->Release(level);
    }

    if (font_count == 0) {
        IndexBufferHandle ib;
        if (render_ok(
                device->CreateIndexBuffer(kQuadCount * 6 * 2, kUsageWriteOnly, kFormatIndex16, kPoolManaged, &ib))) {
            void* p = nullptr;
            if (render_ok(device->LockIndexBuffer(ib, 0, 0, &p, 0))) {
                auto* idx = static_cast<std::uint16_t*>(p);
                // Quad 1 gets the indices 5, 4, 7, 6, 7, 4. With DrawText's vertex order of top
                // left, bottom left, top right and bottom right, both triangles run clockwise and
                // so pass the culling set for text. Changing either order alone would make glyphs
                // vanish.
                for (int q = 0; q < kQuadCount; ++q) {
                    std::uint16_t b = std::uint16_t(4 * q);
                    std::uint16_t quad[6] = {std::uint16_t(b + 1), b, std::uint16_t(b + 3), std::uint16_t(b + 2),
                                             std::uint16_t(b + 3), b};
                    std::copy(quad, quad + 6, idx + 6 * q);
                }
                device->UnlockIndexBuffer(ib);
            }
            font_quad_indices = ib;
        }
    }
    ++font_count;
    counted_ = true;
    return kRenderOk;
}

// Called after Create and again after each device reset. It overwrites the handles without
// releasing them, so InvalidateDeviceObjects must have run if they were in use.
RenderResult BitmapFont::RestoreDeviceObjects()
{
    if (!device) return kErrFail;
    RenderResult r =
        device->CreateVertexBuffer(kFontBufferVertices * sizeof(FontVertex), kUsageDynamic | kUsageWriteOnly,
                                   kFontVertexFormat, kPoolDefault, &vertex_buffer);
    if (render_failed(r)) {
        vertex_buffer = VertexBufferHandle();
        return r;
    }
    for (StateBlockHandle* block : {&saved_block, &drawing_block}) {
        // Between the begin and end calls the device records states instead of applying them. The
        // values recorded in saved_block do not matter, since Flush and DrawLine capture the
        // current ones into it before use.
        device->BeginStateBlock();
        record_text_states(device, texture);
        r = device->EndStateBlock(block);
        if (render_failed(r)) {
            *block = StateBlockHandle();
            return r;
        }
    }
    return kRenderOk;
}

// Drops the default-pool vertex buffer and the state blocks, which would make a device reset fail.
// The null handles let it be called repeatedly.
RenderResult BitmapFont::InvalidateDeviceObjects()
{
    UnlockVertices();
    if (device) {
        if (vertex_buffer) device->Release(vertex_buffer);
        if (saved_block) device->Release(saved_block);
        if (drawing_block) device->Release(drawing_block);
    }
    vertex_buffer = VertexBufferHandle();
    saved_block = drawing_block = StateBlockHandle();
    return kRenderOk;
}

RenderResult BitmapFont::DeleteDeviceObjects()
{
    UnlockVertices();
    if (device && texture) device->Release(texture);
    texture = TextureHandle();
    // Only a font that raised the count lowers it, so the shared indices stay while any font uses them.
    if (counted_) {
        counted_ = false;
        if (--font_count <= 0) {
            font_count = 0;
            if (device && font_quad_indices) device->Release(font_quad_indices);
            font_quad_indices = IndexBufferHandle();
        }
    }
    // Cleared after the releases that need it; from here on DrawText, Flush with queued quads and
    // the line calls answer kErrFail until the next Create.
    device = nullptr;
    return kRenderOk;
}

// The width is that of the widest row; the height is one row plus one for each newline reached, so
// even an empty string has a row's height. A negative count measures the whole string. Only
// printable characters use up the count: with 3, "ab\ncd" is measured up to the c.
RenderResult BitmapFont::GetTextExtent(const char* text, int count, int* width, int* out_height)
{
    if (!text || !width || !out_height) return kErrFail;
    if (count < 0) count = 0x7fffffff;
    float row_height = (glyphs[0][3] - glyphs[0][1]) * float(texture_height);
    float row_width = 0, widest = 0, total = row_height;
    for (const char* p = text; *p && count > 0; ++p) {
        auto c = static_cast<unsigned char>(*p);
        if (c == '\n') {
            total += row_height;
            row_width = 0;
            continue;
        }
        if (!printable(c)) continue;
        const float* g = glyphs[c - kFirstChar];
        row_width += (g[2] - g[0]) * float(texture_width);
        widest = std::max(widest, row_width);
        --count;
    }
    *width = int(widest);
    *out_height = int(total);
    return kRenderOk;
}

// One bit for each side the point lies beyond: 1 left, 2 right, 4 above, 8 below. A point above
// and to the left gives 5; one exactly on an edge counts as inside.
int BitmapFont::Outcode(float x, float y, const RenderRect& clip)
{
    int code = 0;
    if (x < float(clip.left)) code |= 1;
    if (x > float(clip.right)) code |= 2;
    if (y < float(clip.top)) code |= 4;
    if (y > float(clip.bottom)) code |= 8;
    return code;
}

bool BitmapFont::ClipQuad(float& x0, float& y0, float& x1, float& y1, float& u0, float& v0, float& u1, float& v1,
                          const RenderRect& clip)
{
    int c[4] = {Outcode(x0, y0, clip), Outcode(x1, y0, clip), Outcode(x0, y1, clip), Outcode(x1, y1, clip)};
    // A bit common to all four corners means that the whole quad lies beyond one side. No bit at
    // all means it is inside and stays unchanged.
    if (c[0] & c[1] & c[2] & c[3]) return false;
    if ((c[0] | c[1] | c[2] | c[3]) == 0) return true;
    float l = float(clip.left), t = float(clip.top), r = float(clip.right), b = float(clip.bottom);
    float w = x1 - x0, h = y1 - y0;
    // An empty quad is dropped here, which also keeps the divisions below from dividing by zero.
    if (w <= 0 || h <= 0) return false;
    float nx0 = std::max(x0, l), nx1 = std::min(x1, r), ny0 = std::max(y0, t), ny1 = std::min(y1, b);
    if (nx1 <= nx0 || ny1 <= ny0) return false;
    float du = u1 - u0, dv = v1 - v0;
    // Texture coordinates are cut in the same proportion as the sides. A quad from x 95 to 105
    // clipped at 100 keeps its left half, so u from 0.2 to 0.4 now ends at 0.3.
    float nu0 = u0 + du * (nx0 - x0) / w, nu1 = u0 + du * (nx1 - x0) / w;
    float nv0 = v0 + dv * (ny0 - y0) / h, nv1 = v0 + dv * (ny1 - y0) / h;
    x0 = nx0, x1 = nx1, y0 = ny0, y1 = ny1;
    u0 = nu0, u1 = nu1, v0 = nv0, v1 = nv1;
    return true;
}

// Queues the glyphs and leaves the drawing to Flush. The buffer stays locked between calls, so
// several strings gather in one batch. The position is the top left of the first row, and a
// newline returns to that x.
RenderResult BitmapFont::DrawText(float x, float y, std::uint32_t colour, const char* text, const RenderRect* clip)
{
    if (!device) return kErrFail;
    if (!text) return kRenderOk;
    if (!locked) {
        RenderResult r = LockVertices();
        if (render_failed(r)) return r;
    }
    float start_x = x;
    float row_height = (glyphs[0][3] - glyphs[0][1]) * float(texture_height);
    for (const char* p = text; *p; ++p) {
        auto c = static_cast<unsigned char>(*p);
        if (c == '\n') {
            x = start_x;
            y += row_height;
            continue;
        }
        if (!printable(c)) continue;
        const float* g = glyphs[c - kFirstChar];
        float w = (g[2] - g[0]) * float(texture_width) / scale;
        float h = (g[3] - g[1]) * float(texture_height) / scale;
        // The shift by half a pixel lines texel centres up with pixel centres, so with point
        // sampling at scale 1 the letters stay sharp.
        float x0 = x - 0.5f, y0 = y - 0.5f, x1 = x + w - 0.5f, y1 = y + h - 0.5f;
        float u0 = g[0], v0 = g[1], u1 = g[2], v1 = g[3];
        // The pen moves on before clipping, so a glyph that is clipped away still takes up its
        // width.
        x += w;
        if (clip && !ClipQuad(x0, y0, x1, y1, u0, v0, u1, v1, *clip)) continue;
        // The pointer is null when the lock after a flush failed; the remaining glyphs are then
        // skipped.
        if (!write) continue;
        write[0] = {x0, y0, 0.9f, 1.0f, colour, u0, v0};
        write[1] = {x0, y1, 0.9f, 1.0f, colour, u0, v1};
        write[2] = {x1, y0, 0.9f, 1.0f, colour, u1, v0};
        write[3] = {x1, y1, 0.9f, 1.0f, colour, u1, v1};
        write += 4;
        vertices += 4;
        triangles += 2;
        // Flush finds the buffer locked and locks it again, so when the loop goes on `write`
        // points to the buffer's start.
        if (vertices > kFlushAbove) {
            RenderResult r = Flush();
            if (render_failed(r)) return r;
        }
    }
    return kRenderOk;
}

RenderResult BitmapFont::LockVertices()
{
    if (!device || !vertex_buffer) return kErrFail;
    if (vertices > kFlushAbove) vertices = 0;
    void* p = nullptr;
    // An empty queue discards the old contents, so the device need not finish drawing from them
    // first. With vertices queued, the lock promises not to overwrite them, and writing behind
    // them keeps that promise.
    RenderResult r = device->LockVertexBuffer(vertex_buffer, 0, 0, &p, vertices == 0 ? kLockDiscard : kLockNoOverwrite);
    if (render_failed(r) || !p) return render_failed(r) ? r : kErrFail;
    // Queued vertices are kept: writing goes on behind them.
    write = static_cast<FontVertex*>(p) + vertices;
    locked = true;
    return kRenderOk;
}

RenderResult BitmapFont::UnlockVertices()
{
    if (locked && device && vertex_buffer) device->UnlockVertexBuffer(vertex_buffer);
    locked = false;
    write = nullptr;
    return kRenderOk;
}

// The buffer must be unlocked before it is drawn from. The states listed in the blocks are
// captured first and put back after the draw; the vertex program, vertex format, stream and
// indices are not in that list, so later drawing has to set its own.
RenderResult BitmapFont::Flush()
{
    if (triangles == 0) return kRenderOk;
    if (!device) return kErrFail;
    bool was_locked = locked;
    UnlockVertices();
    device->CaptureStateBlock(saved_block);
    device->ApplyStateBlock(drawing_block);
    device->SetVertexProgram(VertexProgramHandle());
    device->SetFVF(kFontVertexFormat);
    device->SetStreamSource(0, vertex_buffer, 0, sizeof(FontVertex));
    device->SetIndices(font_quad_indices);
    // Four vertices make two triangles, so 2 x triangles is the vertex count: 10 glyphs give 20
    // triangles and 40 vertices.
    RenderResult r = device->DrawIndexedPrimitive(kPrimTriangleList, 0, 0, std::uint32_t(2 * triangles), 0,
                                                  std::uint32_t(triangles));
    // The counts return to 0 before the buffer is locked again, which makes that lock a discarding
    // one that starts at the first vertex.
    triangles = 0;
    vertices = 0;
    device->ApplyStateBlock(saved_block);
    if (was_locked) LockVertices();
    return r;
}

// Borrows the text states, then overrides them so that the vertex colour alone is used and the
// glyph texture has no effect. A negative `depth` keeps the depth test off, as the text states
// have it. The line is drawn at once, so text still queued comes out on top of it.
RenderResult BitmapFont::DrawLine(const void* v, std::uint32_t fvf, std::uint32_t stride, int depth)
{
    if (!device) return kErrFail;
    device->CaptureStateBlock(saved_block);
    device->ApplyStateBlock(drawing_block);
    device->SetVertexProgram(VertexProgramHandle());
    device->SetFVF(fvf);
    if (depth >= 0) device->SetRenderState(kRsZEnable, std::uint32_t(depth));
    device->SetTextureStageState(0, kTssColorOp, kTopSelectArg2);
    device->SetTextureStageState(0, kTssColorArg2, kTaDiffuse);
    device->SetTextureStageState(0, kTssAlphaOp, kTopSelectArg2);
    device->SetTextureStageState(0, kTssAlphaArg2, kTaDiffuse);
    RenderResult r = device->DrawPrimitiveUP(kPrimLineList, 1, v, stride);
    device->ApplyStateBlock(saved_block);
    return r;
}

RenderResult BitmapFont::DrawLine2D(float x1, float y1, float x2, float y2, std::uint32_t colour)
{
    // These points are already in screen pixels: the fourth value marks them as transformed, so no
    // matrix applies.
    struct V {
        float x, y, z, rhw;
        std::uint32_t colour;
    } v[2] = {{x1, y1, 0.9f, 1.0f, colour}, {x2, y2, 0.9f, 1.0f, colour}};
    return DrawLine(v, kFvfXyzRhw | kFvfDiffuse, sizeof(V), -1);
}

RenderResult BitmapFont::DrawLine3D(float x1, float y1, float z1, float x2, float y2, float z2, std::uint32_t colour)
{
    struct V {
        float x, y, z;
        std::uint32_t colour;
    } v[2] = {{x1, y1, z1, colour}, {x2, y2, z2, colour}};
    return DrawLine(v, kFvfXyz | kFvfDiffuse, sizeof(V), 1);
}

RenderResult BitmapFont::DrawLine3DNoDepth(float x1, float y1, float z1, float x2, float y2, float z2,
                                           std::uint32_t colour)
{
    struct V {
        float x, y, z;
        std::uint32_t colour;
    } v[2] = {{x1, y1, z1, colour}, {x2, y2, z2, colour}};
    return DrawLine(v, kFvfXyz | kFvfDiffuse, sizeof(V), 0);
}

// The device's font table.

namespace {

// A new font entered in the device's table under the next id; a failed allocation ends the program.
int add_font(std::map<int, BitmapFont*>& fonts, int& next_id, BitmapFont* font)
{
    if (!font) out_of_memory("gfx", __LINE__);
    try {
        fonts[next_id] = font;
    } catch (const std::bad_alloc&) {
        out_of_memory("gfx", __LINE__);
    }
    return next_id++;
}

} // namespace

// Create has to come before RestoreDeviceObjects, which uses the device and the glyph texture it
// stores. The id is returned whether or not these two succeed.
int GfxDevice::CreateFont(const char* face, int height, int font_flags)
{
    auto* font = new (std::nothrow) BitmapFont(face, unsigned(height), unsigned(font_flags), nullptr);
    int id = add_font(fonts, next_font_id, font);
    font->Create(render_.get());
    font->RestoreDeviceObjects();
    return id;
}

// `face` counts only when the descriptor names none. With a descriptor, the 20 merely chooses the
// starting texture size, as the descriptor brings its own height.
int GfxDevice::CreateFontFromLogFont(const char* face, const LogFont* descriptor)
{
    auto* font = new (std::nothrow) BitmapFont(face, 20, 0, descriptor);
    int id = add_font(fonts, next_font_id, font);
    font->Create(render_.get());
    font->RestoreDeviceObjects();
    return id;
}

void GfxDevice::DeleteFont(int id)
{
    auto it = fonts.find(id);
    if (it == fonts.end()) return;
    // The current font must not keep pointing at a deleted object. Font 0 takes over, or none when
    // font 0 is the one being deleted.
    if (current_font == it->second) {
        auto first = fonts.find(0);
        current_font = first != fonts.end() && first != it ? first->second : nullptr;
    }
    delete it->second;
    fonts.erase(it);
}

void GfxDevice::SelectFont(int id)
{
    auto it = fonts.find(id);
    // An unknown id selects font 0; without one there is no current font.
    if (it == fonts.end()) it = fonts.find(0);
    current_font = it != fonts.end() ? it->second : nullptr;
}

// Alignment 1 makes the text end at the given position, 2 centres it there, and other values start
// it there: for a width of 50 and x 100, the text starts at 50, 75 or 100. The answer is 0 in each
// case, and errors go to StoreError.
int GfxDevice::DrawText(const char* text, int x, int y, std::uint32_t colour, int horizontal, int vertical,
                        const RenderRect* clip, std::uint32_t background)
{
    if (!current_font) SelectFont(0);
    if (!current_font) return 0;
    int width = 0, text_height = 0;
    current_font->GetTextExtent(text, -1, &width, &text_height);
    if (width == 0 || text_height == 0) return 0;
    if (horizontal == 1)
        x -= width;
    else if (horizontal == 2)
        x -= width / 2;
    if (vertical == 1)
        y -= text_height;
    else if (vertical == 2)
        y -= text_height / 2;
    // Opaque black stands for no background here, so a black box cannot be asked for with that
    // value.
    if (background != 0xff000000u) FillRect(x, y, x + width, y + text_height, background);
    RenderResult r;
    // Outside a scene one is opened for this text alone, and its EndScene draws the glyphs at
    // once. Inside a scene they wait for the outermost EndScene or a full buffer.
    if (!IsInScene()) {
        BeginScene();
        r = current_font->DrawText(float(x), float(y), colour, text, clip);
        EndScene();
    } else {
        r = current_font->DrawText(float(x), float(y), colour, text, clip);
    }
    if (r < 0) StoreError(r);
    return 0;
}

int GfxDevice::GetTextWidth(const char* text, int count)
{
    // Unlike DrawText, measuring does not select font 0 by itself; without a current font the
    // answer is 0.
    if (!current_font) return 0;
    int width = 0, text_height = 0;
    current_font->GetTextExtent(text, count, &width, &text_height);
    return width;
}

int GfxDevice::GetTextHeight(const char* text, int count)
{
    if (!current_font) return 0;
    int width = 0, text_height = 0;
    current_font->GetTextExtent(text, count, &width, &text_height);
    // One pixel is added to the whole text, not to each row: two rows of 16 give 33.
    return text_height + 1;
}
