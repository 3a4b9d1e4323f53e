#include "platform/image/dxt.h"

#include <cmath>

#include "platform/image/image_limits.h"
#include "platform/image/pixel_format.h"

namespace {

inline uint32_t pack_bgra(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    return b | (g << 8) | (r << 16) | (a << 24);
}

inline void store_pixel(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

// The four colours of a colour block, alpha 255 (index 3 transparent black in DXT1's three-colour mode).
inline void colour_palette(const uint8_t* block, bool dxt1, uint32_t palette[4])
{
    const uint32_t c0 = block[0] | (block[1] << 8);
    const uint32_t c1 = block[2] | (block[3] << 8);
    uint32_t r[4], g[4], b[4];
    r[0] = (c0 >> 11) & 31;
    g[0] = (c0 >> 5) & 63;
    b[0] = c0 & 31;
    r[1] = (c1 >> 11) & 31;
    g[1] = (c1 >> 5) & 63;
    b[1] = c1 & 31;
    for (int i = 0; i < 2; ++i) {
        r[i] = (r[i] << 3) | (r[i] >> 2);
        g[i] = (g[i] << 2) | (g[i] >> 4);
        b[i] = (b[i] << 3) | (b[i] >> 2);
    }
    palette[0] = pack_bgra(r[0], g[0], b[0], 255);
    palette[1] = pack_bgra(r[1], g[1], b[1], 255);
    if (!dxt1 || c0 > c1) {
        palette[2] = pack_bgra((2 * r[0] + r[1]) / 3, (2 * g[0] + g[1]) / 3, (2 * b[0] + b[1]) / 3, 255);
        palette[3] = pack_bgra((r[0] + 2 * r[1]) / 3, (g[0] + 2 * g[1]) / 3, (b[0] + 2 * b[1]) / 3, 255);
    } else {
        palette[2] = pack_bgra((r[0] + r[1]) / 2, (g[0] + g[1]) / 2, (b[0] + b[1]) / 2, 255);
        palette[3] = 0;
    }
}

// The 16 alpha values of a block, shifted into the top byte.
inline void explicit_alpha(const uint8_t* block, uint32_t alpha[16])
{
    for (int i = 0; i < 8; ++i) {
        alpha[2 * i] = static_cast<uint32_t>((block[i] & 15) * 17) << 24;
        alpha[2 * i + 1] = static_cast<uint32_t>((block[i] >> 4) * 17) << 24;
    }
}

inline void interpolated_alpha(const uint8_t* block, uint32_t alpha[16])
{
    const uint32_t a0 = block[0], a1 = block[1];
    uint32_t values[8];
    values[0] = a0;
    values[1] = a1;
    if (a0 > a1) {
        for (uint32_t i = 1; i < 7; ++i) values[i + 1] = ((7 - i) * a0 + i * a1) / 7;
    } else {
        for (uint32_t i = 1; i < 5; ++i) values[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        values[6] = 0;
        values[7] = 255;
    }
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i) bits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i) alpha[i] = values[(bits >> (3 * i)) & 7] << 24;
}

} // namespace

size_t dxt_image_bytes(int d3d_format, int width, int height)
{
    const int block_bytes = pixel_format_block_bytes(d3d_format);
    if (block_bytes == 0 || !image_size_ok(width, height)) return 0;
    return static_cast<size_t>((width + 3) / 4) * static_cast<size_t>((height + 3) / 4) * block_bytes;
}

bool dxt_decode(int d3d_format, const uint8_t* blocks, size_t size, int width, int height, uint8_t* bgra_out)
{
    const size_t needed = dxt_image_bytes(d3d_format, width, height);
    if (needed == 0 || size < needed || blocks == nullptr || bgra_out == nullptr) return false;

    const bool dxt1 = d3d_format == kFormatDXT1;
    const bool interpolated = d3d_format == kFormatDXT4 || d3d_format == kFormatDXT5;
    const int block_bytes = dxt1 ? 8 : 16;
    const int blocks_x = (width + 3) / 4;
    const int blocks_y = (height + 3) / 4;
    const size_t row_bytes = static_cast<size_t>(width) * 4;

    const uint8_t* block = blocks;
    for (int by = 0; by < blocks_y; ++by) {
        const int rows = height - by * 4 < 4 ? height - by * 4 : 4;
        uint8_t* out_rows = bgra_out + static_cast<size_t>(by) * 4 * row_bytes;
        for (int bx = 0; bx < blocks_x; ++bx, block += block_bytes) {
            const int cols = width - bx * 4 < 4 ? width - bx * 4 : 4;
            const uint8_t* colour = dxt1 ? block : block + 8;
            uint32_t palette[4];
            colour_palette(colour, dxt1, palette);
            const uint32_t indices = colour[4] | (colour[5] << 8) | (colour[6] << 16) | (uint32_t{colour[7]} << 24);
            uint8_t* out = out_rows + static_cast<size_t>(bx) * 16;

            if (dxt1) {
                for (int y = 0; y < rows; ++y) {
                    uint8_t* p = out + y * row_bytes;
                    for (int x = 0; x < cols; ++x) store_pixel(p + 4 * x, palette[(indices >> (2 * (4 * y + x))) & 3]);
                }
                continue;
            }
            uint32_t alpha[16];
            if (interpolated)
                interpolated_alpha(block, alpha);
            else
                explicit_alpha(block, alpha);
            for (int y = 0; y < rows; ++y) {
                uint8_t* p = out + y * row_bytes;
                for (int x = 0; x < cols; ++x) {
                    const int i = 4 * y + x;
                    store_pixel(p + 4 * x, (palette[(indices >> (2 * i)) & 3] & 0x00ffffffu) | alpha[i]);
                }
            }
        }
    }
    return true;
}

// ---- Compression ---------------------------------------------------------------------------------

namespace {

struct Rgb {
    int r, g, b;
};

inline uint16_t to_565(int r, int g, int b)
{
    const int r5 = (r * 31 + 127) / 255;
    const int g6 = (g * 63 + 127) / 255;
    const int b5 = (b * 31 + 127) / 255;
    return static_cast<uint16_t>((r5 << 11) | (g6 << 5) | b5);
}

inline Rgb from_565(uint16_t c)
{
    const int r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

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

    uint16_t c0 = 0, c1 = 0;
    if (count > 0) {
        for (double& m : mean) m /= count;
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
            if (m < 1e-12) break;
            m = 1.0 / std::sqrt(m);
            axis[0] = x * m;
            axis[1] = y * m;
            axis[2] = z * m;
        }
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
        const uint16_t t = c0;
        c0 = c1;
        c1 = t;
    }
    if (!three && c0 == c1) {
        // One colour: every index 0 reads c0 in either mode.
        out[0] = static_cast<uint8_t>(c0);
        out[1] = static_cast<uint8_t>(c0 >> 8);
        out[2] = static_cast<uint8_t>(c1);
        out[3] = static_cast<uint8_t>(c1 >> 8);
        out[4] = out[5] = out[6] = out[7] = 0;
        return;
    }
    const Rgb e0 = from_565(c0), e1 = from_565(c1);
    Rgb palette[4];
    palette[0] = e0;
    palette[1] = e1;
    int colours = 4;
    if (three) {
        palette[2] = {(e0.r + e1.r) / 2, (e0.g + e1.g) / 2, (e0.b + e1.b) / 2};
        colours = 3;
    } else {
        palette[2] = {(2 * e0.r + e1.r) / 3, (2 * e0.g + e1.g) / 3, (2 * e0.b + e1.b) / 3};
        palette[3] = {(e0.r + 2 * e1.r) / 3, (e0.g + 2 * e1.g) / 3, (e0.b + 2 * e1.b) / 3};
    }
    uint32_t indices = 0;
    for (int i = 0; i < 16; ++i) {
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

void encode_interpolated_alpha(const int alpha[16], const bool used[16], uint8_t* out)
{
    int lo = 255, hi = 0;
    for (int i = 0; i < 16; ++i) {
        if (!used[i]) continue;
        if (alpha[i] < lo) lo = alpha[i];
        if (alpha[i] > hi) hi = alpha[i];
    }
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
        bits |= static_cast<uint64_t>(best) << (3 * i);
    }
    out[0] = static_cast<uint8_t>(a0);
    out[1] = static_cast<uint8_t>(a1);
    for (int i = 0; i < 6; ++i) out[2 + i] = static_cast<uint8_t>(bits >> (8 * i));
}

} // namespace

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
                used[i] = x < width && y < height;
                transparent[i] = false;
                px[i] = {0, 0, 0};
                alpha[i] = 255;
                if (!used[i]) continue;
                const uint8_t* p = bgra + (static_cast<size_t>(y) * width + x) * 4;
                px[i] = {p[2], p[1], p[0]};
                alpha[i] = p[3];
                if (premultiply)
                    px[i] = {(p[2] * p[3] + 127) / 255, (p[1] * p[3] + 127) / 255, (p[0] * p[3] + 127) / 255};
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
                for (int i = 0; i < 16; ++i) bits |= static_cast<uint64_t>((alpha[i] + 8) / 17) << (4 * i);
                for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(bits >> (8 * i));
            }
            encode_colour_block(px, used, transparent, false, out + 8);
            out += 16;
        }
    }
    return true;
}
