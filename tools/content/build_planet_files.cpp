// The demo planets' generated terrain files.
#include "tools/content/build_planet_files.h"

#include "platform/image/tga_codec.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// A small hash of lattice points: the same seed always gives the same files.
std::uint32_t mix(std::uint32_t a, std::uint32_t b, std::uint32_t seed)
{
    std::uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ seed * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

float lattice(int x, int y, std::uint32_t seed)
{
    return static_cast<float>(mix(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), seed) & 0xFFFF) / 65535.0f;
}

// Smooth noise over a grid of `period` x `period` lattice cells that repeats every `size` samples.
float periodic_noise(int x, int y, int size, int period, std::uint32_t seed)
{
    const float step = static_cast<float>(size) / static_cast<float>(period);
    const float fx = static_cast<float>(x) / step, fy = static_cast<float>(y) / step;
    const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    const float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
    const auto s = [](float t) { return t * t * (3.0f - 2.0f * t); };
    const int x1 = (x0 + 1) % period, y1 = (y0 + 1) % period;
    const float a = lattice(x0, y0, seed), b = lattice(x1, y0, seed), c = lattice(x0, y1, seed), d = lattice(x1, y1, seed);
    const float top = a + (b - a) * s(tx), bottom = c + (d - c) * s(tx);
    return top + (bottom - top) * s(ty);
}

float fractal(int x, int y, int size, std::uint32_t seed)
{
    float sum = 0.0f, weight = 1.0f, total = 0.0f;
    for (int period = 8; period <= 256 && period <= size; period *= 2) {
        sum += weight * periodic_noise(x, y, size, period, seed + static_cast<std::uint32_t>(period));
        total += weight;
        weight *= 0.5f;
    }
    return sum / total;
}

std::string bytes_of(const std::vector<std::uint8_t>& v)
{
    return std::string(v.begin(), v.end());
}

// The planet's height map: about a third of the samples lie below 90, the climates' water level.
std::string height_map(std::uint32_t seed)
{
    constexpr int size = 1024;
    std::vector<float> field(static_cast<std::size_t>(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) field[static_cast<std::size_t>(y * size + x)] = fractal(x, y, size, seed);
    std::vector<float> sorted = field;
    const auto third = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 3);
    std::nth_element(sorted.begin(), third, sorted.end());
    const float low = *std::min_element(field.begin(), field.end());
    const float high = *std::max_element(field.begin(), field.end());
    const float sea = *third;
    std::vector<std::uint8_t> map(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        const float f = field[i];
        const float h = f < sea ? 89.0f * (f - low) / std::max(sea - low, 1e-6f)
                                : 90.0f + 165.0f * (f - sea) / std::max(high - sea, 1e-6f);
        map[i] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(h), 0, 255));
    }
    return bytes_of(map);
}

// The global map: gentle swells around 112, which leaves the height map's level as it is.
std::string global_height_map(std::uint32_t seed)
{
    std::vector<std::uint8_t> map(512 * 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 512; ++x)
            map[static_cast<std::size_t>(y * 512 + x)] =
                static_cast<std::uint8_t>(100 + static_cast<int>(24.0f * periodic_noise(x, y * 2, 512, 8, seed + 77)));
    return bytes_of(map);
}

std::string tga_file(const std::vector<std::uint8_t>& bgra, int size)
{
    return bytes_of(tga_encode(bgra.data(), size, size));
}

// A 256 x 256 atlas of 4 x 4 tiles of 64 x 64 texels around one colour; every tile differs in shade
// and grain.
std::string atlas(std::uint32_t rgb, std::uint32_t seed)
{
    std::vector<std::uint8_t> bgra(256 * 256 * 4);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const int tile = (y / 64) * 4 + x / 64;
            const float shade = 0.75f + 0.03f * static_cast<float>(tile) + 0.2f * lattice(x, y, seed + static_cast<std::uint32_t>(tile));
            std::uint8_t* p = &bgra[static_cast<std::size_t>((y * 256 + x) * 4)];
            for (int k = 0; k < 3; ++k)
                p[k] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(static_cast<float>((rgb >> (8 * k)) & 255u) * shade), 0, 255));
            p[3] = 255;
        }
    }
    return tga_file(bgra, 256);
}

// A grey picture with alpha: `alpha` gives each texel's coverage.
template <class F> std::string alpha_picture(int size, F alpha)
{
    std::vector<std::uint8_t> bgra(static_cast<std::size_t>(size * size * 4));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            std::uint8_t* p = &bgra[static_cast<std::size_t>((y * size + x) * 4)];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<std::uint8_t>(std::clamp(alpha(x, y), 0, 255));
        }
    return tga_file(bgra, size);
}

// A picture of 0xAARRGGBB texels made by `texel`.
template <class F> std::string colour_picture(int size, F texel)
{
    std::vector<std::uint8_t> bgra(static_cast<std::size_t>(size * size * 4));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const std::uint32_t c = texel(x, y);
            std::uint8_t* p = &bgra[static_cast<std::size_t>((y * size + x) * 4)];
            for (int k = 0; k < 4; ++k) p[k] = static_cast<std::uint8_t>(c >> (8 * k));
        }
    return tga_file(bgra, size);
}

// The billboard atlases of the trees and the grass: 4 x 4 cells of 64 texels. A cell is laid out as
// the quads read it: the quad's height runs along x (its top at the cell's left edge), its width along
// y. `shape` answers a texel's colour for h (0..1 across the quad) and t (0 at its top, 1 at its base).
template <class F> std::string billboard_atlas(F shape)
{
    return colour_picture(256, [&shape](int x, int y) -> std::uint32_t {
        const int cell = (y / 64) * 4 + x / 64;
        const int cx = x % 64, cy = y % 64;
        // A clear margin keeps the neighbouring cells out of the filtered edges.
        if (cx < 2 || cx > 61 || cy < 2 || cy > 61) return 0u;
        const float t = static_cast<float>(cx - 2) / 59.0f, h = static_cast<float>(cy - 2) / 59.0f;
        return shape(cell, h, t);
    });
}

// Trees by cell: a round crown, a cone of needles, a slim light crown, a palm's fronds; each on a trunk.
std::uint32_t tree_texel(int cell, float h, float t)
{
    const float dh = h - 0.5f;
    const int kind = cell % 4;
    const float trunk_top = kind == 3 ? 0.3f : 0.55f;
    const float trunk_width = kind == 2 ? 0.035f : 0.05f;
    if (t > trunk_top && std::fabs(dh) < trunk_width) return kind == 2 ? 0xFFE8E4DCu : 0xFF5A3C22u;
    const float shade = 0.8f + 0.2f * (1.0f - t) + 0.1f * std::sin(37.0f * h + 23.0f * t);
    const auto green = [shade](std::uint32_t r, std::uint32_t g, std::uint32_t b) {
        const auto c = [shade](std::uint32_t v) { return static_cast<std::uint32_t>(std::clamp(static_cast<float>(v) * shade, 0.0f, 255.0f)); };
        return 0xFF000000u | c(r) << 16 | c(g) << 8 | c(b);
    };
    switch (kind) {
    case 0: { // oak
        const float dt = t - 0.38f;
        return dh * dh + dt * dt < 0.36f * 0.36f ? green(60, 120, 40) : 0u;
    }
    case 1: // pine
        return t > 0.02f && t < 0.85f && std::fabs(dh) < 0.45f * t ? green(30, 90, 50) : 0u;
    case 2: { // birch
        const float dt = (t - 0.35f) / 1.6f;
        return dh * dh + dt * dt * 4.0f < 0.22f * 0.22f * 4.0f ? green(120, 170, 60) : 0u;
    }
    default: { // palm: fronds hanging from the top of the trunk
        const float dt = t - 0.3f;
        const float frond = std::fabs(dt - 0.6f * dh * dh);
        return std::fabs(dh) < 0.48f && frond < 0.06f ? green(70, 140, 50) : 0u;
    }
    }
}

// Grass by cell: a tuft of tapering blades of a few greens; the cells of low wet ground are darker. The
// blades fill only the lowest 18 to 38 hundredths of the cell: a billboard of the tallest size (2.49
// units, its foot 0.2 under the ground) then ends below the eye of a person standing in it.
std::uint32_t grass_texel(int cell, float h, float t)
{
    for (int blade = 0; blade < 7; ++blade) {
        const float centre = 0.1f + 0.13f * static_cast<float>(blade) + 0.03f * static_cast<float>((cell * 5 + blade * 3) % 4);
        const float top = 0.62f + 0.05f * static_cast<float>((cell + blade * 7) % 5);
        if (t < top) continue;
        const float lean = 0.08f * (1.0f - t) * static_cast<float>(blade % 3 - 1);
        const float width = 0.035f * (t - top) / (1.0f - top) + 0.005f;
        if (std::fabs(h - centre - lean) < width) {
            const std::uint32_t g = 110 + static_cast<std::uint32_t>(80.0f * (1.0f - t)) + (cell < 12 ? 20u : 0u);
            const std::uint32_t r = cell < 12 ? 60 + static_cast<std::uint32_t>(blade * 6) : 40;
            return 0xFF000000u | r << 16 | g << 8 | 30u;
        }
    }
    return 0u;
}

// A texture's height table: gentle bumps of a few units over its 32 x 32 texels, repeating at the edges
// so that neighbouring cells meet.
std::string height_table(std::uint32_t seed)
{
    std::string table(1024, '\0');
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            table[static_cast<std::size_t>(y * 32 + x)] =
                static_cast<char>(4 + static_cast<int>(20.0f * periodic_noise(x, y, 32, 4, seed)));
    return table;
}

std::string slot_table(std::uint32_t seed)
{
    std::string table(1024, '\0');
    for (int i = 0; i < 1024; ++i) table[static_cast<std::size_t>(i)] = static_cast<char>(mix(static_cast<std::uint32_t>(i), 3, seed) & 255u);
    return table;
}

// The crater patch: a bowl with a raised rim; its floor shows code 3, the slope 2 and the rim 1.
std::string crater_patch()
{
    std::string patch(32768, '\0');
    for (int v = 0; v < 128; ++v) {
        for (int u = 0; u < 128; ++u) {
            const float dx = (static_cast<float>(u) - 64.0f) / 64.0f, dz = (static_cast<float>(v) - 64.0f) / 64.0f;
            const float r = std::sqrt(dx * dx + dz * dz);
            int height = 128, code = 0;
            if (r < 1.0f) {
                height = 128 - static_cast<int>(90.0f * (1.0f - r * r)) + static_cast<int>(30.0f * std::exp(-std::pow((r - 0.85f) / 0.1f, 2.0f)));
                code = r < 0.4f ? 3 : r < 0.7f ? 2 : 1;
            }
            patch[static_cast<std::size_t>(v * 256 + u)] = static_cast<char>(std::clamp(height, 0, 255));
            patch[static_cast<std::size_t>(v * 256 + 128 + u)] = static_cast<char>(code);
        }
    }
    return patch;
}

// A transition mask in its first rotation at (u, v) of the cell, u toward the neighbour at +x and v
// toward the neighbour at -z: full cover at the sides and corners where the neighbouring texture lies,
// fading toward the middle over `width` of the cell. Codes follow the neighbour patterns: 1 one side,
// 3 two sides meeting in a corner, 4 two corners along a side, 5 one corner, 7 three corners, 8 four,
// 9 and 10 a side and one opposite corner, 11 a side and both opposite corners, 12 two sides and the
// corner opposite them, 13 two opposite sides, 14 three sides, 15 all four.
int mask_value(int code, float u, float v, float width)
{
    enum { top = 1, bottom = 2, left = 4, right = 8, top_left = 16, top_right = 32, bottom_left = 64, bottom_right = 128 };
    static constexpr int shapes[16] = {0,
                                       top,
                                       0,
                                       left | top,
                                       bottom_left | bottom_right,
                                       bottom_left,
                                       0,
                                       bottom_left | bottom_right | top_left,
                                       top_left | top_right | bottom_left | bottom_right,
                                       bottom | top_left,
                                       bottom | top_right,
                                       bottom | top_left | top_right,
                                       bottom | left | top_right,
                                       top | bottom,
                                       right | bottom | top,
                                       top | bottom | left | right};
    const int shape = code >= 0 && code < 16 ? shapes[code] : 0;
    float d = 2.0f;
    if (shape & top) d = std::min(d, v);
    if (shape & bottom) d = std::min(d, 1.0f - v);
    if (shape & left) d = std::min(d, u);
    if (shape & right) d = std::min(d, 1.0f - u);
    const auto corner = [&](float cu, float cv) { return std::hypot(u - cu, v - cv) * 0.8f; };
    if (shape & top_left) d = std::min(d, corner(0.0f, 0.0f));
    if (shape & top_right) d = std::min(d, corner(1.0f, 0.0f));
    if (shape & bottom_left) d = std::min(d, corner(0.0f, 1.0f));
    if (shape & bottom_right) d = std::min(d, corner(1.0f, 1.0f));
    const float t = std::clamp(1.0f - d / width, 0.0f, 1.0f);
    return static_cast<int>(255.0f * t * t * (3.0f - 2.0f * t));
}

// A 4 x 4 atlas of the masks, `size` texels square, one byte per texel.
std::vector<std::uint8_t> mask_atlas(int size, float width)
{
    std::vector<std::uint8_t> atlas(static_cast<std::size_t>(size * size));
    const int cell = size / 4;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float u = (static_cast<float>(x % cell) + 0.5f) / static_cast<float>(cell);
            const float v = (static_cast<float>(y % cell) + 0.5f) / static_cast<float>(cell);
            atlas[static_cast<std::size_t>(y * size + x)] =
                static_cast<std::uint8_t>(mask_value((y / cell) * 4 + x / cell, u, v, width));
        }
    return atlas;
}

} // namespace

std::map<std::string, std::string> demo_planet_files(std::uint32_t seed)
{
    std::map<std::string, std::string> files;
    files["tarsis1.pte"] = height_map(seed);
    files["tarsisg.ghm"] = global_height_map(seed);
    // Ground textures of the planet types, with their detail tables, then the shared ones.
    const struct {
        const char* name;
        std::uint32_t rgb;
        bool tables;
    } textures[] = {{"sand1", 0xC8B48Cu, true},  {"grass1", 0x4C8A38u, true}, {"grass2", 0x6A9A40u, true},
                    {"rock1", 0x807870u, true},  {"snow1", 0xEEF0F6u, true}, {"dust1", 0xA09A90u, true},
                    {"ash1", 0x403C3Au, true},   {"rock2", 0x686058u, false}, {"mud2", 0x5A4632u, false},
                    {"water2", 0x2A5A8Au, false}, {"detail", 0x808080u, false}, {"site_pad", 0x9A9A9Au, false},
                    {"site_base", 0x7A7468u, false}};
    std::uint32_t n = 0;
    for (const auto& t : textures) {
        files[std::string(t.name) + ".tga"] = atlas(t.rgb, seed + 1000 * ++n);
        if (!t.tables) continue;
        files[std::string(t.name) + "_ht.raw"] = height_table(seed + n);
        files[std::string(t.name) + "_fm.raw"] = slot_table(seed + 100 + n);
    }
    files["water1.tga"] = alpha_picture(256, [](int x, int y) { return 140 + (x ^ y) % 40; });
    // The transition masks: a 4 x 4 atlas of the neighbour shapes, as a texture for the far ground and
    // as raw bytes for the detail grid, with softer shores in the coast atlas.
    const std::vector<std::uint8_t> masks = mask_atlas(256, 0.45f);
    files["trans1.tga"] = alpha_picture(256, [&masks](int x, int y) { return static_cast<int>(masks[static_cast<std::size_t>(y * 256 + x)]); });
    files["trans2.raw"] = bytes_of(mask_atlas(128, 0.45f));
    files["transcoast.raw"] = bytes_of(mask_atlas(128, 0.7f));
    files["detail2.tga"] = alpha_picture(64, [seed](int x, int y) {
        return static_cast<int>(20.0f + 90.0f * periodic_noise(x, y, 64, 16, seed + 31));
    });
    files["treeall01.tga"] = billboard_atlas(tree_texel);
    files["grass01.tga"] = billboard_atlas(grass_texel);
    files["mask1.tga"] = alpha_picture(64, [](int x, int) { return x * 4; });
    files["scorch.tga"] = alpha_picture(64, [](int x, int y) {
        const int dx = x - 32, dy = y - 32;
        return 255 - (dx * dx + dy * dy) / 4;
    });
    std::vector<std::uint8_t> black(256 * 256 * 4, 0);
    for (std::size_t i = 3; i < black.size(); i += 4) black[i] = 255;
    files["tmap.tga"] = tga_file(black, 256);
    files["crater1.pcr"] = crater_patch();
    return files;
}

bool build_planet_files(const std::filesystem::path& set_folder)
{
    for (const auto& [name, bytes] : demo_planet_files()) {
        const std::filesystem::path path = set_folder / name;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        const bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        if (!f || std::fclose(f) != 0 || !ok) {
            std::fprintf(stderr, "build-content: cannot write %s\n", path.c_str());
            return false;
        }
    }
    return true;
}
