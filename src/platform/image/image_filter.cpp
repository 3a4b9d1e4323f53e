/*
 * Resamples packed 32-bit pictures and builds mip chains from them. bgra_resize works one axis at
 * a time: make_taps lists the source pixels and weights behind each destination column and row, a
 * first pass blends across into floats, and a second blends down and rounds to bytes.
 * bgra_box_halve does a single halving in integers and also covers depth. image_build_mips derives
 * each level from the one above, choosing between the two by filter and depth.
 */
#include "platform/image/image_filter.h"

#include <cmath>

#include "platform/image/pixel_format.h"

namespace {

// The source taps of one destination index along one axis.
struct Taps {
    // May be negative, and first + count may pass the end. Readers must put each position through
    // clamp_index, which repeats the edge pixel.
    std::vector<int> first;     // first tap of each destination index
    std::vector<int> count;     // taps of each destination index
    std::vector<float> weights; // count[i] weights per destination index, summing to 1
    // Needed because the number of taps can differ between indices while the weights share one
    // flat array.
    std::vector<size_t> offset; // where index i's weights start
};

Taps make_taps(int src, int dst, ImageFilter filter)
{
    Taps t;
    t.first.resize(dst);
    t.count.resize(dst);
    t.offset.resize(dst);
    const double scale = static_cast<double>(src) / dst;
    // When shrinking, the filter grows to cover every source pixel that falls into a destination
    // pixel; when enlarging it stays at one source pixel. Going from 8 to 2 gives a scale of 4, so
    // the tent reaches 4 pixels to each side and the box 2.
    const double widen = scale > 1.0 ? scale : 1.0;
    for (int i = 0; i < dst; ++i) {
        t.offset[i] = t.weights.size();
        // Pixel centres lie at half positions, hence the two halves. Going from 4 to 2, index 0
        // lands on 0.5, midway between source pixels 0 and 1.
        const double centre = (i + 0.5) * scale - 0.5; // in source pixel coordinates
        if (filter == ImageFilter::kNone) {
            // Takes the source pixel that contains the destination centre: from 4 to 2, the
            // indices 0 and 1 read pixels 1 and 3.
            int j = static_cast<int>(std::floor((i + 0.5) * scale));
            if (j >= src) j = src - 1;
            t.first[i] = j;
            t.count[i] = 1;
            t.weights.push_back(1.0f);
            continue;
        }
        const double radius = filter == ImageFilter::kTriangle ? widen : 0.5 * widen;
        // The range is rounded outwards, so its end taps may get no weight; they are trimmed
        // further down. Enlarging 2 to 4 with the tent, index 0 has its centre at -0.25 and tries
        // -2 to 1, of which -1 and 0 remain with weights 0.25 and 0.75.
        int lo = static_cast<int>(std::floor(centre - radius));
        int hi = static_cast<int>(std::ceil(centre + radius));
        double sum = 0;
        std::vector<double> w;
        for (int j = lo; j <= hi; ++j) {
            const double d = std::fabs(j - centre);
            double weight;
            if (filter == ImageFilter::kTriangle) {
                weight = 1.0 - d / radius;
            } else {
                // Overlap of source pixel j with the destination pixel's footprint.
                const double a = std::fmax(j - 0.5, centre - radius), b = std::fmin(j + 0.5, centre + radius);
                weight = b - a;
            }
            // Taps outside the filter come out negative here, and rounding can leave tiny
            // remnants. Both become exactly zero, which the trimming compares against.
            if (weight < 1e-9) weight = 0;
            w.push_back(weight);
            sum += weight;
        }
        // Trim zero taps at both ends, then clamp the remaining positions to the picture.
        size_t a = 0, b = w.size();
        while (a < b && w[a] == 0) ++a;
        while (b > a && w[b - 1] == 0) --b;
        // With no usable weight, the nearest pixel inside the picture stands in, so an index has
        // at least one tap and the division by `sum` is never by zero.
        if (a == b || sum <= 0) {
            int j = static_cast<int>(std::lround(centre));
            j = j < 0 ? 0 : (j >= src ? src - 1 : j);
            t.first[i] = j;
            t.count[i] = 1;
            t.weights.push_back(1.0f);
            continue;
        }
        t.first[i] = lo + static_cast<int>(a);
        t.count[i] = static_cast<int>(b - a);
        // Dividing by the sum keeps a flat colour at its value, however many taps there are.
        for (size_t k = a; k < b; ++k) t.weights.push_back(static_cast<float>(w[k] / sum));
    }
    return t;
}

inline int clamp_index(int j, int n)
{
    return j < 0 ? 0 : (j >= n ? n - 1 : j);
}

// Adding a half rounds to nearest for the non-negative sums the filters give; the clamp catches
// float error just above 255.
inline uint8_t to_byte(float v)
{
    const int i = static_cast<int>(v + 0.5f);
    return static_cast<uint8_t>(i < 0 ? 0 : (i > 255 ? 255 : i));
}

} // namespace

std::vector<uint8_t> bgra_resize(const uint8_t* bgra, int width, int height, int new_width, int new_height,
                                 ImageFilter filter)
{
    if (width <= 0 || height <= 0 || new_width <= 0 || new_height <= 0 || bgra == nullptr) return {};
    if (width == new_width && height == new_height)
        return std::vector<uint8_t>(bgra, bgra + static_cast<size_t>(width) * height * 4);

    // Across first into a float buffer, then down.
    const Taps tx = make_taps(width, new_width, filter);
    const Taps ty = make_taps(height, new_height, filter);
    // Has the new width but still the old height. Keeping floats between the passes means each
    // channel is rounded once, at the end.
    std::vector<float> across(static_cast<size_t>(new_width) * height * 4);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = bgra + static_cast<size_t>(y) * width * 4;
        float* out = &across[static_cast<size_t>(y) * new_width * 4];
        for (int x = 0; x < new_width; ++x, out += 4) {
            float acc[4] = {0, 0, 0, 0};
            const float* w = &tx.weights[tx.offset[x]];
            for (int k = 0; k < tx.count[x]; ++k) {
                const uint8_t* p = row + static_cast<size_t>(clamp_index(tx.first[x] + k, width)) * 4;
                for (int c = 0; c < 4; ++c) acc[c] += w[k] * p[c];
            }
            for (int c = 0; c < 4; ++c) out[c] = acc[c];
        }
    }
    std::vector<uint8_t> result(static_cast<size_t>(new_width) * new_height * 4);
    for (int y = 0; y < new_height; ++y) {
        uint8_t* out = &result[static_cast<size_t>(y) * new_width * 4];
        const float* w = &ty.weights[ty.offset[y]];
        for (int x = 0; x < new_width; ++x, out += 4) {
            float acc[4] = {0, 0, 0, 0};
            for (int k = 0; k < ty.count[y]; ++k) {
                const float* p =
                    &across[(static_cast<size_t>(clamp_index(ty.first[y] + k, height)) * new_width + x) * 4];
                for (int c = 0; c < 4; ++c) acc[c] += w[k] * p[c];
            }
            for (int c = 0; c < 4; ++c) out[c] = to_byte(acc[c]);
        }
    }
    return result;
}

std::vector<uint8_t> bgra_box_halve(const uint8_t* bgra, int width, int height, int depth)
{
    if (width <= 0 || height <= 0 || depth <= 0 || bgra == nullptr) return {};
    // Odd sizes round down: a width of 5 gives 2, built from columns 0 to 3, and column 4 is not
    // read.
    const int nw = image_mip_size(width, 1), nh = image_mip_size(height, 1), nd = image_mip_size(depth, 1);
    std::vector<uint8_t> out(static_cast<size_t>(nw) * nh * nd * 4);
    // A size of 1 halves to 1: both taps read the same pixel.
    const int dx = width > 1 ? 1 : 0, dy = height > 1 ? 1 : 0, dz = depth > 1 ? 1 : 0;
    const size_t row = static_cast<size_t>(width) * 4, slice = row * height;
    uint8_t* d = out.data();
    for (int z = 0; z < nd; ++z) {
        for (int y = 0; y < nh; ++y) {
            for (int x = 0; x < nw; ++x, d += 4) {
                const uint8_t* p = bgra + static_cast<size_t>(2 * z) * dz * slice + (2 * y) * dy * row +
                                   static_cast<size_t>(2 * x) * dx * 4;
                const size_t ox = dx * 4, oy = dy * row, oz = dz * slice;
                for (int c = 0; c < 4; ++c) {
                    // When a side is 1 its offset is 0 and the same pixels are counted twice, so
                    // the divisor stays the same. The added half divisor rounds to nearest: 1, 2,
                    // 2, 2 sum to 7, and (7 + 2) / 4 gives 2.
                    unsigned sum = p[c] + p[c + ox] + p[c + oy] + p[c + ox + oy];
                    if (depth > 1) {
                        sum += p[c + oz] + p[c + oz + ox] + p[c + oz + oy] + p[c + oz + ox + oy];
                        d[c] = static_cast<uint8_t>((sum + 4) / 8);
                    } else {
                        d[c] = static_cast<uint8_t>((sum + 2) / 4);
                    }
                }
            }
        }
    }
    return out;
}

// Level 0 of each face must have packed rows and the size of face 0, since the filters take no
// pitch and the level sizes come from that face.
bool image_build_mips(Image& image, int levels, ImageFilter filter)
{
    if (image.format != kFormatA8R8G8B8 || image.surfaces.empty() || image.faces < 1) return false;
    const int w = image.width(), h = image.height(), d = image.depth();
    const int full = image_full_chain(w, h, d);
    if (levels <= 0 || levels > full) levels = full;
    std::vector<ImageLevel> surfaces;
    surfaces.reserve(static_cast<size_t>(image.faces) * levels);
    for (int face = 0; face < image.faces; ++face) {
        // at() steps by the old image.levels, so that field must not change until every face has
        // been taken out.
        ImageLevel base = std::move(image.at(face, 0));
        surfaces.push_back(std::move(base));
        for (int level = 1; level < levels; ++level) {
            const ImageLevel& above = surfaces.back();
            ImageLevel next;
            next.width = image_mip_size(w, level);
            next.height = image_mip_size(h, level);
            next.depth = image_mip_size(d, level);
            next.row_pitch = static_cast<size_t>(next.width) * 4;
            next.slice_pitch = next.row_pitch * next.height;
            // bgra_resize knows only two dimensions, so a volume is halved with the box whatever
            // the filter; once its depth is down to 1, the chosen filter applies.
            if (above.depth > 1 || filter == ImageFilter::kBox)
                next.data = bgra_box_halve(above.data.data(), above.width, above.height, above.depth);
            else
                next.data = bgra_resize(above.data.data(), above.width, above.height, next.width, next.height, filter);
            surfaces.push_back(std::move(next));
        }
    }
    image.surfaces = std::move(surfaces);
    image.levels = levels;
    return true;
}
