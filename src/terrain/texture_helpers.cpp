// Texture loading, binding, quads and pixel access for the terrain passes.
#include "terrain/texture_helpers.h"

#include "gfx/gfx_device.h"
#include "platform/render/render_codes.h"
#include "terrain/terrain_engine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Wraps the graphics device for the terrain passes and works on texture pixels in system memory.
// The pixel helpers lock a texture through a scoped object, convert between its format and 8-bit
// channels, and unlock it on every return path. For billboards the data runs in three steps:
// TextureAlphaPlane copies out the alpha, AlphaDrawnExtent finds which part of a quad can show
// anything, and CutBillboard shrinks the quad's uv and offsets together. The last two need no
// device and work on plain arrays.
constexpr int format_a8r8g8b8 = 21, format_x8r8g8b8 = 22, format_r5g6b5 = 23, format_a1r5g5b5 = 25,
              format_a4r4g4b4 = 26;
constexpr std::uint32_t grey = 0x00808080u;

std::uint32_t widen5(std::uint32_t c)
{
    // Repeating the top bits in the low ones makes the range reach both ends: 31 becomes 248 | 7 =
    // 255 and 16 becomes 132. A plain shift would leave white at 248.
    return (c << 3) | (c >> 2);
}

// The red, green and blue of one pixel of a locked texture row.
void pixel_rgb(const std::uint8_t* row, int x, int format, std::uint32_t rgb[3])
{
    if (format == format_a8r8g8b8 || format == format_x8r8g8b8) {
        const std::uint8_t* p = row + 4 * x;
        rgb[0] = p[2];
        rgb[1] = p[1];
        rgb[2] = p[0];
        return;
    }
    // The copy reads two bytes without assuming how the row is aligned or typed.
    std::uint16_t v;
    std::memcpy(&v, row + 2 * x, 2);
    if (format == format_a1r5g5b5) {
        rgb[0] = widen5((v >> 10) & 31);
        rgb[1] = widen5((v >> 5) & 31);
    } else {
        rgb[0] = widen5((v >> 11) & 31);
        // Green has six bits in 5-6-5, so it is widened by its own top two bits: 63 gives 255.
        const std::uint32_t g = (v >> 5) & 63;
        rgb[1] = (g << 2) | (g >> 4);
    }
    rgb[2] = widen5(v & 31);
}

bool writable_format(int format)
{
    // Both pixel_rgb and put_pixel take a format they don't recognise for 5-6-5, so callers must
    // pass this test before using either.
    return format == format_a8r8g8b8 || format == format_x8r8g8b8 || format == format_r5g6b5 ||
           format == format_a1r5g5b5;
}

// Stores one 0xAARRGGBB pixel at column x of a locked row in the texture's format.
void put_pixel(std::uint8_t* row, int x, int format, std::uint32_t s)
{
    if (format == format_a8r8g8b8 || format == format_x8r8g8b8) {
        std::memcpy(row + 4 * x, &s, 4);
        return;
    }
    // The 16-bit formats keep only the top bits of each channel, without rounding or dithering. In
    // 5-6-5, 0xFF8040C0 gives 0x8000 | 0x0200 | 0x0018 = 0x8218. In 1-5-5-5 the alpha bit is the
    // top bit of the 8-bit alpha, so it is set from 128 up.
    std::uint16_t v;
    if (format == format_a1r5g5b5)
        v = static_cast<std::uint16_t>(((s >> 16) & 0x8000) | ((s >> 9) & 0x7C00) | ((s >> 6) & 0x03E0) |
                                       ((s >> 3) & 0x001F));
    else
        v = static_cast<std::uint16_t>(((s >> 8) & 0xF800) | ((s >> 5) & 0x07E0) | ((s >> 3) & 0x001F));
    std::memcpy(row + 2 * x, &v, 2);
}

// A texture locked for the length of one helper.
struct LockedTexture {
    int id;
    std::uint8_t* bits = nullptr;
    int format = 0, pitch = 0, width = 0, height = 0;

    // bits stays null without a device or when the lock fails. Every helper tests it before
    // touching pixels, and the destructor unlocks only when it is set.
    explicit LockedTexture(int texture) : id(texture)
    {
        if (!gfx_device) return;
        bits = static_cast<std::uint8_t*>(gfx_device->LockTexture(id, &format, &pitch));
        width = gfx_device->GetTextureWidth(id);
        height = gfx_device->GetTextureHeight(id);
        // Without a usable pitch from the device, rows are taken as tightly packed at 4 or 2 bytes
        // a pixel.
        if (bits && pitch <= 0) pitch = width * (format == format_a8r8g8b8 || format == format_x8r8g8b8 ? 4 : 2);
    }
    ~LockedTexture()
    {
        if (bits) gfx_device->UnlockTexture(id);
    }
    // A copy would unlock the same texture a second time.
    LockedTexture(const LockedTexture&) = delete;
    LockedTexture& operator=(const LockedTexture&) = delete;
};

} // namespace

int TerrainLoadTexture(const char* name, int format, int flags)
{
    if (!gfx_device) return -1;
    return gfx_device->LoadTexture(name, format, flags | kTexSecondSet, 0, 0);
}

int TerrainLoadAlphaTexture(const char* name, int flags)
{
    if (!gfx_device) return -1;
    const int format = gfx_device->default_texture_format == format_a8r8g8b8 ? format_a8r8g8b8 : format_a4r4g4b4;
    return gfx_device->LoadTexture(name, format, flags | kTexSecondSet, 0, 0);
}

void TerrainSetTexture(int id, int stage)
{
    if (gfx_device) gfx_device->SetTexture(id, stage);
}

int TerrainReleaseTexture(int id)
{
    if (gfx_device && id != 0) gfx_device->ReleaseTexture(id);
    return 0;
}

int TerrainDrawQuad(const void* vertices, int primitive_type)
{
    if (!gfx_device) return 0;
    // Two primitives from four vertices suit a strip or a fan; a triangle list would read six
    // vertices. The 24 bytes and the vertex format flags must describe the same layout.
    return static_cast<int>(gfx_device->DrawPrimitiveUP(vertices, 2, 24, kFvfXyz | kFvfDiffuse | kFvfTex1,
                                                        primitive_type));
}

int TerrainDrawQuad2(const void* vertices, int primitive_type)
{
    if (!gfx_device) return 0;
    return static_cast<int>(gfx_device->DrawPrimitiveUP(vertices, 2, 32, kFvfXyz | kFvfDiffuse | kFvfTex2,
                                                        primitive_type));
}

int TerrainReloadTextures()
{
    if (!gfx_device) return 0;
    gfx_device->ReloadTextures();
    terrain_engine_object().refresh_pending = 1;
    return 0;
}

std::uint32_t TextureAverageColour(int id, int x, int y, int width, int height)
{
    LockedTexture t(id);
    if (!t.bits) return grey;
    const bool known = writable_format(t.format);
    // Only the part of the rectangle that lies on the texture is read.
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + width, t.width), y1 = std::min(y + height, t.height);
    if (!known || x1 <= x0 || y1 <= y0) return grey;
    // A 32-bit sum holds 255 for each texel of a 4096 x 4096 rectangle; a larger bright one could
    // overflow.
    std::uint32_t sum[3] = {}, count = 0;
    for (int r = y0; r < y1; ++r) {
        const std::uint8_t* row = t.bits + static_cast<std::ptrdiff_t>(r) * t.pitch;
        for (int c = x0; c < x1; ++c) {
            std::uint32_t rgb[3];
            pixel_rgb(row, c, t.format, rgb);
            for (int k = 0; k < 3; ++k) sum[k] += rgb[k];
            ++count;
        }
    }
    // count is at least 1 because empty rectangles have returned already. Each average is at most
    // 255, so the additions never carry into the next channel.
    return ((sum[0] / count) << 16) + ((sum[1] / count) << 8) + sum[2] / count;
}

void TextureWritePixels(int id, const std::uint32_t* pixels)
{
    LockedTexture t(id);
    if (!t.bits || !pixels || !writable_format(t.format)) return;
    const int w = std::min(t.width, 256), h = std::min(t.height, 256);
    for (int r = 0; r < h; ++r) {
        std::uint8_t* row = t.bits + static_cast<std::ptrdiff_t>(r) * t.pitch;
        // The picture's rows are w pixels apart, not always 256: a texture 128 wide reads row 1
        // from index 128. On a texture larger than 256 x 256 only the top-left part is written.
        for (int c = 0; c < w; ++c) put_pixel(row, c, t.format, pixels[r * w + c]);
    }
}

void TextureWritePixelsWrapped(int id, const std::uint32_t* pixels)
{
    LockedTexture t(id);
    if (!t.bits || !pixels || !writable_format(t.format)) return;
    const TerrainEngine& e = terrain_engine_object();
    // The masks wrap negative origins as well. With window_origin_x 10, x0 is -118 & 255 = 138, so
    // texture column 128 reads picture column (128 + 138) & 255 = 10, the origin itself.
    const int x0 = (e.window_origin_x - 128) & 255, z0 = (e.window_origin_z - 128) & 255;
    for (int r = 0; r < t.height; ++r) {
        std::uint8_t* row = t.bits + static_cast<std::ptrdiff_t>(r) * t.pitch;
        for (int c = 0; c < t.width; ++c)
            put_pixel(row, c, t.format, pixels[((r + z0) & 255) * 256 + ((c + x0) & 255)]);
    }
}

// Works in texel units: it finds which texture axis is the quad's height, scans the texels under
// the quad, widens the bounds of the drawn ones by the reach of filtering, and turns those bounds
// into shares of the quad.
BillboardExtent AlphaDrawnExtent(const std::vector<std::uint8_t>& alpha, int width, int height,
                                 const float (&uv)[4][2], int level)
{
    BillboardExtent whole;
    if (width <= 0 || height <= 0 || alpha.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return whole;
    // The axis the height runs along: each side's top and bottom corners differ on it alone.
    int axis = -1;
    // Axis 1 is an upright picture and axis 0 one turned a quarter. Mirrored quads pass too, since
    // only equality of the coordinates counts. A slanted quad or one without area matches neither.
    for (int a = 0; a < 2; ++a) {
        const int o = 1 - a;
        if (uv[0][a] != uv[3][a] && uv[0][a] == uv[1][a] && uv[3][a] == uv[2][a] && uv[0][o] == uv[3][o] &&
            uv[1][o] == uv[2][o] && uv[0][o] != uv[1][o])
            axis = a;
    }
    if (axis < 0) return whole;
    const int other = 1 - axis;
    const float size[2] = {static_cast<float>(width), static_cast<float>(height)};
    const float top = uv[0][axis] * size[axis], base = uv[3][axis] * size[axis];
    const float left = uv[0][other] * size[other], right = uv[1][other] * size[other];
    // A quad over more than the whole texture (a repeated one) is left whole.
    if (std::fabs(top - base) > size[axis] || std::fabs(right - left) > size[other]) return whole;
    // Rounding outwards takes in texels that the quad covers only in part.
    const int i0 = static_cast<int>(std::floor(std::min(top, base))), i1 = static_cast<int>(std::ceil(std::max(top, base)));
    const int j0 = static_cast<int>(std::floor(std::min(left, right))), j1 = static_cast<int>(std::ceil(std::max(left, right)));
    // A texel of the coarsest level is sampled up to one of its own widths from its centre; a finer one reaches
    // less far. Along each axis: the lowest and highest coordinates a drawn texel can colour.
    const float block = static_cast<float>(1 << std::clamp(level, 0, 15));
    float low[2] = {INFINITY, INFINITY}, high[2] = {-INFINITY, -INFINITY}; // along the height, across
    for (int i = i0; i < i1; ++i)
        for (int j = j0; j < j1; ++j) {
            const int x = axis == 0 ? i : j, y = axis == 0 ? j : i;
            // A quad may lie outside 0..1 and wrap round. The second remainder brings negatives
            // into range: -1 becomes width - 1.
            const int wx = (x % width + width) % width, wy = (y % height + height) % height;
            if (alpha[static_cast<std::size_t>(wy) * static_cast<std::size_t>(width) + static_cast<std::size_t>(wx)] == 0)
                continue;
            const int at[2] = {i, j};
            for (int k = 0; k < 2; ++k) {
                // At level 2 a block is 4 texels wide. Texel 9 lies in block 2, which spans 8 to
                // 12 with its centre at 10, so it can colour coordinates from 6 to 14.
                const float b = std::floor(static_cast<float>(at[k]) / block);
                low[k] = std::min(low[k], (b - 0.5f) * block);
                high[k] = std::max(high[k], (b + 1.5f) * block);
            }
        }
    // No drawn texel was found, so the bounds are still infinite and must not reach the shares
    // below.
    if (low[0] > high[0]) return BillboardExtent{0.0f, 0.0f, 1.0f};
    const auto share = [](float v, float from, float to) { return std::clamp((v - from) / (to - from), 0.0f, 1.0f); };
    BillboardExtent e;
    // On a picture whose top has the smaller coordinate, the lowest bound is the highest drawn
    // point; on a flipped one it is the other way round. With top 0, base 64 and a low bound of
    // 16, the share is (16 - 64) / (0 - 64) = 0.75.
    e.top = share(top < base ? low[0] : high[0], base, top);
    e.left = share(left < right ? low[1] : high[1], left, right);
    e.right = share(left < right ? high[1] : low[1], left, right);
    return e;
}

std::vector<std::uint8_t> TextureAlphaPlane(int id, int& width, int& height)
{
    width = height = 0;
    LockedTexture t(id);
    if (!t.bits || t.width <= 0 || t.height <= 0) return {};
    if (t.format != format_a8r8g8b8 && t.format != format_a4r4g4b4 && t.format != format_a1r5g5b5) return {};
    std::vector<std::uint8_t> alpha(static_cast<std::size_t>(t.width) * static_cast<std::size_t>(t.height));
    for (int r = 0; r < t.height; ++r) {
        const std::uint8_t* row = t.bits + static_cast<std::ptrdiff_t>(r) * t.pitch;
        for (int c = 0; c < t.width; ++c) {
            std::uint8_t a;
            if (t.format == format_a8r8g8b8) {
                a = row[4 * c + 3];
            } else {
                std::uint16_t v;
                std::memcpy(&v, row + 2 * c, 2);
                // These alphas keep their own scale, 0..15 or 0..1, instead of being spread to
                // 255. That is enough for AlphaDrawnExtent, which only tests for 0.
                a = static_cast<std::uint8_t>(t.format == format_a4r4g4b4 ? v >> 12 : v >> 15);
            }
            alpha[static_cast<std::size_t>(r) * static_cast<std::size_t>(t.width) + static_cast<std::size_t>(c)] = a;
        }
    }
    width = t.width;
    height = t.height;
    return alpha;
}

void CutBillboard(const BillboardExtent& extent, float (&uv)[4][2], float (&offset)[4][2])
{
    // An uncut quad keeps its exact values, free of rounding.
    if (extent.top == 1.0f && extent.left == 0.0f && extent.right == 1.0f) return;
    // The loop overwrites the corners one by one while later ones still interpolate from all four,
    // so it needs copies.
    const float from_uv[4][2] = {{uv[0][0], uv[0][1]}, {uv[1][0], uv[1][1]}, {uv[2][0], uv[2][1]}, {uv[3][0], uv[3][1]}};
    const float from_offset[4][2] = {{offset[0][0], offset[0][1]}, {offset[1][0], offset[1][1]},
                                     {offset[2][0], offset[2][1]}, {offset[3][0], offset[3][1]}};
    // A point of the quad by its shares across (from the left) and up (from the base).
    const auto at = [](const float (&c)[4][2], float across, float up, int k) {
        const float bottom = c[3][k] + (c[2][k] - c[3][k]) * across;
        const float top = c[0][k] + (c[1][k] - c[0][k]) * across;
        return bottom + (top - bottom) * up;
    };
    const float corner[4][2] = {{extent.left, extent.top}, {extent.right, extent.top}, {extent.right, 0.0f}, {extent.left, 0.0f}};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 2; ++k) {
            // The same shares cut uv and offset, so the picture keeps its place and scale. With
            // top 0.75, an offset height of 1 becomes 0.75 and a v running from 0 at the top to 1
            // at the base becomes 0.25.
            uv[i][k] = at(from_uv, corner[i][0], corner[i][1], k);
            offset[i][k] = at(from_offset, corner[i][0], corner[i][1], k);
        }
}
