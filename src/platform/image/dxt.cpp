/*
 * Expands DXT blocks into 32-bit B, G, R, A pixels and compresses such pixels back into blocks.
 * Each 4x4 block is handled by itself, left to right and top to bottom, and no state is kept
 * between calls. Decoding builds a small palette from a block's endpoints and looks up each
 * pixel's index. Encoding chooses endpoints from the block's own pixels, builds the same palette
 * and stores the nearest index. Both entry points size their data with dxt_image_bytes, which also
 * refuses unsuitable formats and sizes.
 */
#include "platform/image/dxt.h"

#include <cmath>
#include <bit>
#include <cstring>

#include "platform/image/image_limits.h"
#include "platform/image/pixel_format.h"

namespace {

// Blocks and pixels are read and written as little-endian words.
static_assert(std::endian::native == std::endian::little);

// Each channel must already be within 0 to 255, since nothing is masked here. Stored on a
// little-endian host, the word lies in memory as B, G, R, A.
inline uint32_t pack_bgra(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    return b | (g << 8) | (r << 16) | (a << 24);
}

// The four colours of a colour block as B, G, R, A words. DXT1 colours are opaque but for the
// transparent index 3 of its three-colour mode; the other formats get alpha 0, filled from their
// alpha half.
inline void colour_palette(const uint8_t* block, bool dxt1, uint32_t palette[4])
{
    const uint32_t c0 = block[0] | (block[1] << 8);
    const uint32_t c1 = block[2] | (block[3] << 8);
    uint32_t r0 = (c0 >> 11) & 31, g0 = (c0 >> 5) & 63, b0 = c0 & 31;
    uint32_t r1 = (c1 >> 11) & 31, g1 = (c1 >> 5) & 63, b1 = c1 & 31;
    // Repeating the top bits in the low ones stretches 5 or 6 bits over the full range: 0 stays 0,
    // 16 becomes 132 and 31 becomes 255.
    r0 = (r0 << 3) | (r0 >> 2);
    g0 = (g0 << 2) | (g0 >> 4);
    b0 = (b0 << 3) | (b0 >> 2);
    r1 = (r1 << 3) | (r1 >> 2);
    g1 = (g1 << 2) | (g1 >> 4);
    b1 = (b1 << 3) | (b1 >> 2);
    // decode_block ORs the alpha into these words, so the top byte has to be 0 for the formats
    // with an alpha half.
    const uint32_t a = dxt1 ? 255 : 0;
    palette[0] = pack_bgra(r0, g0, b0, a);
    palette[1] = pack_bgra(r1, g1, b1, a);
    // In DXT1 the order of the endpoints selects the mode; the other formats use four colours
    // whatever the order. Divisions round down, so reds of 255 and 0 give 170 and 85 in between.
    if (!dxt1 || c0 > c1) {
        palette[2] = pack_bgra((2 * r0 + r1) / 3, (2 * g0 + g1) / 3, (2 * b0 + b1) / 3, a);
        palette[3] = pack_bgra((r0 + 2 * r1) / 3, (g0 + 2 * g1) / 3, (b0 + 2 * b1) / 3, a);
    } else {
        palette[2] = pack_bgra((r0 + r1) / 2, (g0 + g1) / 2, (b0 + b1) / 2, a);
        // Transparent black: the colour channels are zero as well as the alpha.
        palette[3] = 0;
    }
}

// The eight alpha values of an interpolated alpha block, shifted into the top byte.
inline void alpha_palette(const uint8_t* block, uint32_t values[8])
{
    const uint32_t a0 = block[0], a1 = block[1];
    values[0] = a0 << 24;
    values[1] = a1 << 24;
    if (a0 > a1) {
        // Six steps between the endpoints: 255 and 0 give 218 at index 2 down to 36 at index 7.
        for (uint32_t i = 1; i < 7; ++i) values[i + 1] = (((7 - i) * a0 + i * a1) / 7) << 24;
    } else {
        // Four steps between the endpoints, leaving the last two indices for exact 0 and 255.
        // Endpoints 0 and 255 give 51, 102, 153 and 204.
        for (uint32_t i = 1; i < 5; ++i) values[i + 1] = (((5 - i) * a0 + i * a1) / 5) << 24;
        values[6] = 0;
        values[7] = 255u << 24;
    }
}

// How a block stores alpha: in the colour indices, as four bits a pixel, or as indices into
// interpolated values. It is a template argument, so the choice is made at compile time and not
// per pixel.
enum class Kind { kDxt1, kExplicit, kInterpolated };

// The 16 pixels of one block, row by row.
template <Kind kind> inline void decode_block(const uint8_t* block, uint32_t px[16])
{
    // In the 16-byte blocks the alpha half comes first and the colours follow.
    const uint8_t* colour = kind == Kind::kDxt1 ? block : block + 8;
    uint32_t palette[4];
    colour_palette(colour, kind == Kind::kDxt1, palette);
    // Two bits a pixel, the first pixel lowest. Copying the word avoids any demand on the
    // alignment of the block.
    uint32_t indices;
    std::memcpy(&indices, colour + 4, 4); // little-endian host
    if constexpr (kind == Kind::kDxt1) {
        for (int i = 0; i < 16; ++i) px[i] = palette[(indices >> (2 * i)) & 3];
    } else if constexpr (kind == Kind::kExplicit) {
        // Four bits a pixel; multiplying by 17 spreads 0 to 15 evenly over 0 to 255, so 8 becomes
        // 136 and 15 becomes 255.
        uint64_t bits;
        std::memcpy(&bits, block, 8);
        for (int i = 0; i < 16; ++i)
            px[i] = palette[(indices >> (2 * i)) & 3] | (static_cast<uint32_t>((bits >> (4 * i)) & 15) * 17) << 24;
    } else {
        uint32_t values[8];
        alpha_palette(block, values);
        // The 16 three-bit indices fill 48 bits, so only six bytes are copied and the upper two
        // stay zero. The highest shift is 45.
        uint64_t bits = 0;
        std::memcpy(&bits, block + 2, 6);
        for (int i = 0; i < 16; ++i) px[i] = palette[(indices >> (2 * i)) & 3] | values[(bits >> (3 * i)) & 7];
    }
}

// Output rows are width * 4 bytes with no padding. Buffer sizes are not checked here; dxt_decode
// does that for the input first.
template <Kind kind> void decode_image(const uint8_t* blocks, int width, int height, uint8_t* out)
{
    constexpr size_t block_bytes = kind == Kind::kDxt1 ? 8 : 16;
    // Rounded up, so a picture 5 pixels wide takes two blocks across.
    const int blocks_x = (width + 3) / 4, blocks_y = (height + 3) / 4;
    const size_t row_bytes = static_cast<size_t>(width) * 4;
    const uint8_t* block = blocks;
    uint32_t px[16];
    for (int by = 0; by < blocks_y; ++by) {
        // Rows of this block that lie inside the picture: with a height of 6, the second row of
        // blocks supplies 2.
        const int rows = height - by * 4 < 4 ? height - by * 4 : 4;
        uint8_t* out_rows = out + static_cast<size_t>(by) * 4 * row_bytes;
        for (int bx = 0; bx < blocks_x; ++bx, block += block_bytes) {
            decode_block<kind>(block, px);
            const int cols = width - bx * 4 < 4 ? width - bx * 4 : 4;
            uint8_t* o = out_rows + static_cast<size_t>(bx) * 16;
            // Whole blocks take four fixed-size copies. Edge blocks are clipped, as full copies
            // would run into the next row or past the end of the output.
            if (rows == 4 && cols == 4) {
                std::memcpy(o, px, 16);
                std::memcpy(o + row_bytes, px + 4, 16);
                std::memcpy(o + 2 * row_bytes, px + 8, 16);
                std::memcpy(o + 3 * row_bytes, px + 12, 16);
            } else {
                for (int y = 0; y < rows; ++y)
                    std::memcpy(o + y * row_bytes, px + 4 * y, static_cast<size_t>(cols) * 4);
            }
        }
    }
}

} // namespace

// Returns 0 both for a format without blocks and for a size out of range, and callers treat that
// as a refusal. A 5x5 DXT1 picture takes 2 * 2 * 8 = 32 bytes.
size_t dxt_image_bytes(int d3d_format, int width, int height)
{
    const int block_bytes = pixel_format_block_bytes(d3d_format);
    if (block_bytes == 0 || !image_size_ok(width, height)) return 0;
    return static_cast<size_t>((width + 3) / 4) * static_cast<size_t>((height + 3) / 4) * block_bytes;
}

// Input longer than needed is accepted and the rest ignored. The output must have room for width *
// height * 4 bytes, which cannot be checked from the arguments.
bool dxt_decode(int d3d_format, const uint8_t* blocks, size_t size, int width, int height, uint8_t* bgra_out)
{
    const size_t needed = dxt_image_bytes(d3d_format, width, height);
    if (needed == 0 || size < needed || blocks == nullptr || bgra_out == nullptr) return false;
    // DXT2 and DXT4 decode just like DXT3 and DXT5: colours premultiplied by alpha come out as
    // stored and are not divided back.
    if (d3d_format == kFormatDXT1)
        decode_image<Kind::kDxt1>(blocks, width, height, bgra_out);
    else if (d3d_format == kFormatDXT2 || d3d_format == kFormatDXT3)
        decode_image<Kind::kExplicit>(blocks, width, height, bgra_out);
    else
        decode_image<Kind::kInterpolated>(blocks, width, height, bgra_out);
    return true;
}

// ---- Compression ---------------------------------------------------------------------------------

namespace {

struct Rgb {
    int r, g, b;
};

// Adding 127, about half of 255, rounds to the nearest level: 128 in red gives (3968 + 127) / 255
// = 16. Inputs must be within 0 to 255.
inline uint16_t to_565(int r, int g, int b)
{
    const int r5 = (r * 31 + 127) / 255;
    const int g6 = (g * 63 + 127) / 255;
    const int b5 = (b * 31 + 127) / 255;
    return static_cast<uint16_t>((r5 << 11) | (g6 << 5) | b5);
}

// Expands exactly as colour_palette does, so the encoder measures its errors against the colours a
// decoder will show.
inline Rgb from_565(uint16_t c)
{
    const int r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

// Squared distance with equal weight for the channels; at most 3 * 255 * 255 = 195075, well within
// an int.
inline int distance2(const Rgb& a, const Rgb& b)
{
    const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

// Writes an 8-byte colour block for the 16 pixels; pixels with used[i] false are don't-care, pixels
// with transparent[i] true take DXT1's transparent index (three-colour mode).
void encode_colour_block(const Rgb px[16], const bool used[16], const bool transparent[16], bool allow_three,
                         uint8_t* out)
{
    // Principal axis of the colours by a few rounds of power iteration on their covariance.
    double mean[3] = {0, 0, 0};
    // Only visible pixels inside the picture shape the endpoints; padding and transparent pixels
    // would pull them towards colours nobody sees.
    int count = 0;
    for (int i = 0; i < 16; ++i) {
        if (!used[i] || transparent[i]) continue;
        mean[0] += px[i].r;
        mean[1] += px[i].g;
        mean[2] += px[i].b;
        ++count;
    }
    bool any_transparent = false;
    for (int i = 0; i < 16; ++i) any_transparent |= used[i] && transparent[i];

    // Both stay 0 when no pixel counts. A fully transparent block then has equal endpoints, which
    // three-colour mode allows.
    uint16_t c0 = 0, c1 = 0;
    if (count > 0) {
        for (double& m : mean) m /= count;
        // The matrix is symmetric, so six sums are enough: rr, rg, rb, gg, gb, bb.
        double cov[6] = {0, 0, 0, 0, 0, 0};
        for (int i = 0; i < 16; ++i) {
            if (!used[i] || transparent[i]) continue;
            const double d[3] = {px[i].r - mean[0], px[i].g - mean[1], px[i].b - mean[2]};
            cov[0] += d[0] * d[0];
            cov[1] += d[0] * d[1];
            cov[2] += d[0] * d[2];
            cov[3] += d[1] * d[1];
            cov[4] += d[1] * d[2];
            cov[5] += d[2] * d[2];
        }
        double axis[3] = {1, 1, 1};
        for (int k = 0; k < 8; ++k) {
            const double x = cov[0] * axis[0] + cov[1] * axis[1] + cov[2] * axis[2];
            const double y = cov[1] * axis[0] + cov[3] * axis[1] + cov[4] * axis[2];
            const double z = cov[2] * axis[0] + cov[4] * axis[1] + cov[5] * axis[2];
            double m = x * x + y * y + z * z;
            // The product vanishes when the colours do not vary, as in a flat block. Stopping here
            // avoids dividing by zero and keeps the last axis.
            if (m < 1e-12) break;
            m = 1.0 / std::sqrt(m);
            axis[0] = x * m;
            axis[1] = y * m;
            axis[2] = z * m;
        }
        // The endpoints are the two actual pixels that lie furthest apart along the axis, not
        // points fitted between them.
        double lo = 1e30, hi = -1e30;
        Rgb lo_c{}, hi_c{};
        for (int i = 0; i < 16; ++i) {
            if (!used[i] || transparent[i]) continue;
            const double t = px[i].r * axis[0] + px[i].g * axis[1] + px[i].b * axis[2];
            if (t < lo) lo = t, lo_c = px[i];
            if (t > hi) hi = t, hi_c = px[i];
        }
        c0 = to_565(hi_c.r, hi_c.g, hi_c.b);
        c1 = to_565(lo_c.r, lo_c.g, lo_c.b);
    }

    const bool three = any_transparent && allow_three;
    // Four-colour mode needs c0 > c1, three-colour mode c0 <= c1.
    if (three ? c0 > c1 : c0 < c1) {
        // Swapping has to happen before the palette is built, because the indices refer to the
        // final order.
        const uint16_t t = c0;
        c0 = c1;
        c1 = t;
    }
    // Different colours can also round to the same 565 value. Equal endpoints put DXT1 in
    // three-colour mode, where index 3 is transparent, so the indices are written as zero without
    // a search.
    if (!three && c0 == c1) {
        // One colour: every index 0 reads c0 in either mode.
        out[0] = static_cast<uint8_t>(c0);
        out[1] = static_cast<uint8_t>(c0 >> 8);
        out[2] = static_cast<uint8_t>(c1);
        out[3] = static_cast<uint8_t>(c1 >> 8);
        out[4] = out[5] = out[6] = out[7] = 0;
        return;
    }
    // The palette starts from the rounded endpoints, since those are what the block stores.
    const Rgb e0 = from_565(c0), e1 = from_565(c1);
    Rgb palette[4];
    palette[0] = e0;
    palette[1] = e1;
    int colours = 4;
    if (three) {
        palette[2] = {(e0.r + e1.r) / 2, (e0.g + e1.g) / 2, (e0.b + e1.b) / 2};
        // Keeps index 3 out of the nearest-colour search, as it would turn an opaque pixel
        // transparent.
        colours = 3;
    } else {
        palette[2] = {(2 * e0.r + e1.r) / 3, (2 * e0.g + e1.g) / 3, (2 * e0.b + e1.b) / 3};
        palette[3] = {(e0.r + 2 * e1.r) / 3, (e0.g + 2 * e1.g) / 3, (e0.b + 2 * e1.b) / 3};
    }
    uint32_t indices = 0;
    for (int i = 0; i < 16; ++i) {
        // Pixels outside the picture keep index 0. On equal distances the lower index wins,
        // because only a strictly smaller one replaces it.
        uint32_t best = 0;
        if (three && transparent[i]) {
            best = 3;
        } else if (used[i]) {
            int best_d = distance2(px[i], palette[0]);
            for (int k = 1; k < colours; ++k) {
                const int d = distance2(px[i], palette[k]);
                if (d < best_d) best_d = d, best = static_cast<uint32_t>(k);
            }
        }
        indices |= best << (2 * i);
    }
    out[0] = static_cast<uint8_t>(c0);
    out[1] = static_cast<uint8_t>(c0 >> 8);
    out[2] = static_cast<uint8_t>(c1);
    out[3] = static_cast<uint8_t>(c1 >> 8);
    for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<uint8_t>(indices >> (8 * i));
}

// Takes the largest and smallest alpha as endpoints and gives each pixel the nearest of eight
// values. With 200 and 60 the steps are 180, 160, 140, 120, 100 and 80; an alpha of 150 is equally
// far from 160 and 140 and takes the earlier one, index 3.
void encode_interpolated_alpha(const int alpha[16], const bool used[16], uint8_t* out)
{
    int lo = 255, hi = 0;
    for (int i = 0; i < 16; ++i) {
        if (!used[i]) continue;
        if (alpha[i] < lo) lo = alpha[i];
        if (alpha[i] > hi) hi = alpha[i];
    }
    // Holds only when no pixel was used; the block is then written as opaque.
    if (lo > hi) lo = hi = 255;
    // Eight-value mode (a0 > a1) unless the block is flat.
    const int a0 = hi, a1 = lo;
    int values[8];
    values[0] = a0;
    values[1] = a1;
    for (int i = 1; i < 7; ++i) values[i + 1] = ((7 - i) * a0 + i * a1) / 7;
    if (a0 == a1) {
        // a0 <= a1 selects six-value mode, where index 0 is still a0.
        for (int i = 1; i < 5; ++i) values[i + 1] = a0;
        values[6] = 0;
        values[7] = 255;
    }
    uint64_t bits = 0;
    for (int i = 0; i < 16; ++i) {
        int best = 0, best_d = 1 << 30;
        if (used[i]) {
            for (int k = 0; k < 8; ++k) {
                const int d = alpha[i] > values[k] ? alpha[i] - values[k] : values[k] - alpha[i];
                if (d < best_d) best_d = d, best = k;
            }
        }
        // Three bits a pixel from the lowest up, the order decode_block reads them in.
        bits |= static_cast<uint64_t>(best) << (3 * i);
    }
    out[0] = static_cast<uint8_t>(a0);
    out[1] = static_cast<uint8_t>(a1);
    for (int i = 0; i < 6; ++i) out[2 + i] = static_cast<uint8_t>(bits >> (8 * i));
}

} // namespace

// The input is tightly packed rows of B, G, R, A. The caller must provide dxt_image_bytes bytes at
// blocks_out, as its size is not passed in.
bool dxt_encode(int d3d_format, const uint8_t* bgra, int width, int height, uint8_t* blocks_out)
{
    if (dxt_image_bytes(d3d_format, width, height) == 0 || bgra == nullptr || blocks_out == nullptr) return false;
    const bool dxt1 = d3d_format == kFormatDXT1;
    const bool premultiply = d3d_format == kFormatDXT2 || d3d_format == kFormatDXT4;
    const bool interpolated = d3d_format == kFormatDXT4 || d3d_format == kFormatDXT5;
    const int blocks_x = (width + 3) / 4, blocks_y = (height + 3) / 4;
    uint8_t* out = blocks_out;
    for (int by = 0; by < blocks_y; ++by) {
        for (int bx = 0; bx < blocks_x; ++bx) {
            Rgb px[16];
            int alpha[16];
            bool used[16], transparent[16];
            for (int i = 0; i < 16; ++i) {
                const int x = bx * 4 + (i & 3), y = by * 4 + (i >> 2);
                // At the right and bottom edges a block reaches past the picture. Those pixels are
                // marked and not read, so they neither touch memory outside the input nor
                // influence the endpoints.
                used[i] = x < width && y < height;
                transparent[i] = false;
                px[i] = {0, 0, 0};
                alpha[i] = 255;
                if (!used[i]) continue;
                const uint8_t* p = bgra + (static_cast<size_t>(y) * width + x) * 4;
                px[i] = {p[2], p[1], p[0]};
                alpha[i] = p[3];
                // Scales colour by alpha with rounding: 200 at alpha 128 becomes (25600 + 127) /
                // 255 = 100. The alpha itself is stored unscaled.
                if (premultiply)
                    px[i] = {(p[2] * p[3] + 127) / 255, (p[1] * p[3] + 127) / 255, (p[0] * p[3] + 127) / 255};
                // DXT1 has a single bit of alpha, so 127 becomes transparent and 128 opaque.
                transparent[i] = dxt1 && p[3] < 128;
            }
            if (dxt1) {
                encode_colour_block(px, used, transparent, true, out);
                out += 8;
                continue;
            }
            if (interpolated) {
                encode_interpolated_alpha(alpha, used, out);
            } else {
                uint64_t bits = 0;
                // Rounds to the nearest of 16 levels: 128 gives 136 / 17 = 8, which decodes to
                // 136, and 255 gives 15.
                for (int i = 0; i < 16; ++i) bits |= static_cast<uint64_t>((alpha[i] + 8) / 17) << (4 * i);
                for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(bits >> (8 * i));
            }
            // Three-colour mode is ruled out because these formats are decoded with four colours
            // whatever the endpoint order. Transparency lives in the alpha half written just
            // before.
            encode_colour_block(px, used, transparent, false, out + 8);
            out += 16;
        }
    }
    return true;
}
