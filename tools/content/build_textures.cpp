// The demo textures: procedural pictures written through the image writers.
#include "tools/content/build_textures.h"

#include "tools/content/menu_picture.h"
#include "tools/content/nebula_picture.h"

#include "data/nav_chart.h"
#include "platform/file_write.h"
#include "platform/image/bmp_codec.h"
#include "platform/image/dds_codec.h"
#include "platform/image/image.h"
#include "platform/image/image_filter.h"
#include "platform/image/image_limits.h"
#include "platform/image/pixel_format.h"
#include "platform/image/png_codec.h"
#include "platform/image/tga_codec.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The content folder being built (the galaxy map reads the navigation chart's source there).
fs::path content_root;

struct Picture {
    int width = 0, height = 0;
    int depth = 1;                   // slices of a volume picture
    int faces = 1;                   // 6 for a cube map (+X, -X, +Y, -Y, +Z, -Z)
    std::vector<std::uint32_t> argb; // rows top down, slice after slice, face after face

    std::uint32_t& at(int x, int y) { return argb[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

bool parse_colour(const std::string& text, std::uint32_t& out)
{
    auto r = std::from_chars(text.data(), text.data() + text.size(), out, 16);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

bool parse_int(const std::string& text, int& out)
{
    auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

std::uint32_t mix(std::uint32_t a, std::uint32_t b, int num, int den)
{
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        int ca = int(a >> shift & 0xff), cb = int(b >> shift & 0xff);
        out |= std::uint32_t(ca + (cb - ca) * num / den) << shift;
    }
    return out;
}

// The surface recipes below tile: their noise wraps at the picture's edges.
float hash01(std::uint32_t seed, int x, int y)
{
    std::uint32_t h = seed * 0x9E3779B9u ^ std::uint32_t(x) * 0x85EBCA6Bu ^ std::uint32_t(y) * 0xC2B2AE35u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return float(h & 0xffffu) / 65535.0f;
}

// Smooth value noise of cells CW x CH pixels, 0..1, wrapping at a W x H picture (W a multiple of CW,
// H of CH).
float tiled_noise(std::uint32_t seed, int x, int y, int cw, int ch, int w, int h)
{
    const int nx = std::max(1, w / cw), ny = std::max(1, h / ch);
    const int cx = x / cw, cy = y / ch;
    float fx = float(x % cw) / float(cw), fy = float(y % ch) / float(ch);
    fx = fx * fx * (3.0f - 2.0f * fx);
    fy = fy * fy * (3.0f - 2.0f * fy);
    const auto at = [&](int i, int j) { return hash01(seed, i % nx, j % ny); };
    const float top = at(cx, cy) + (at(cx + 1, cy) - at(cx, cy)) * fx;
    const float bottom = at(cx, cy + 1) + (at(cx + 1, cy + 1) - at(cx, cy + 1)) * fx;
    return top + (bottom - top) * fy;
}

// Two octaves of the noise above.
float tiled_fbm(std::uint32_t seed, int x, int y, int cw, int ch, int w, int h)
{
    return tiled_noise(seed, x, y, cw, ch, w, h) * 0.65f +
           tiled_noise(seed + 1, x, y, std::max(1, cw / 2), std::max(1, ch / 2), w, h) * 0.35f;
}

// COLOUR with its red, green and blue scaled by F (alpha kept).
std::uint32_t shade(std::uint32_t c, float f)
{
    std::uint32_t out = c & 0xff000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const float v = float(c >> shift & 0xff) * f;
        out |= std::uint32_t(std::clamp(v, 0.0f, 255.0f) + 0.5f) << shift;
    }
    return out;
}

// The blend of A and B at T (0..1).
std::uint32_t blend(std::uint32_t a, std::uint32_t b, float t)
{
    return mix(a, b, int(std::clamp(t, 0.0f, 1.0f) * 1024.0f + 0.5f), 1024);
}

// The texel rectangles (x0, x1, y0, y1, ends excluded) of the HUD's tab buttons and status icons on icon
// sheet 1: each gets an outlined cell with its number in a 3 x 5 font at twice the size, but the
// autopilot's lamp, which reads "A/P" (the autopilot's name in the ship's own texts) so that a player
// can tell it from the rest of the row.
// The system icon sheet: frames 0..31 of 32 x 32 in the top 128 rows, each a shape of its own drawn in
// the strip of rows 8..21 that the icons show; below, two 64 x 64 sights in rows 192..255.
void draw_system_icon_sheet(Picture& p, std::uint32_t c)
{
    for (std::uint32_t& texel : p.argb) texel = 0;
    // Eight base shapes about the strip's centre, each in four forms: filled, outlined, with a hole,
    // and with a bar beneath.
    const auto base = [](int shape, int fx, int fy) {
        const int ax = fx < 0 ? -fx : fx, ay = fy < 0 ? -fy : fy, r = 6;
        switch (shape) {
        case 0: return fx * fx + fy * fy <= r * r;
        case 1: return ax + ay <= r;
        case 2: return ax <= r + 4 && ay <= 2;
        case 3: return (ax <= 2 && ay <= r) || (ay <= 2 && ax <= r);
        case 4: return fy >= -r && fy <= r && 2 * ax <= fy + r;
        case 5: return ax <= r && ay <= r;
        case 6: return ax <= r && ay <= r && (ax - ay <= 1 && ay - ax <= 1);
        default: return ax <= 2 && ay <= r;
        }
    };
    for (int frame = 0; frame < 32 && (frame / 8 + 1) * 32 <= p.height; ++frame) {
        const int x0 = (frame % 8) * 32, y0 = (frame / 8) * 32, shape = frame % 8, form = frame / 8;
        const auto inside = [&](int fx, int fy) {
            if (fy < -6 || fy > 6) return form == 3 && fy == 7 && fx >= -9 && fx <= 9;
            return base(shape, fx, fy) && !(form == 2 && fx >= -1 && fx <= 1 && fy >= -1 && fy <= 1);
        };
        for (int y = 8; y <= 21; ++y)
            for (int x = 0; x < 32 && x0 + x < p.width; ++x) {
                const int fx = x - 16, fy = y - 14;
                bool in = inside(fx, fy);
                if (in && form == 1)
                    in = !(inside(fx - 1, fy) && inside(fx + 1, fy) && inside(fx, fy - 1) && inside(fx, fy + 1));
                if (in) p.at(x0 + x, y0 + y) = c;
            }
    }
    // The sights: a ring with a broken cross, and corner brackets around a dot.
    for (int y = 192; y < 256 && y < p.height; ++y)
        for (int x = 0; x < 128 && x < p.width; ++x) {
            const int fx = x % 64 - 32, fy = y - 224, ax = fx < 0 ? -fx : fx, ay = fy < 0 ? -fy : fy;
            bool on;
            if (x < 64) {
                const int d2 = fx * fx + fy * fy;
                on = (d2 >= 26 * 26 && d2 <= 28 * 28) || (ax == 0 && ay >= 6 && ay <= 20) || (ay == 0 && ax >= 6 && ax <= 20);
            } else {
                on = (ax <= 1 && ay <= 1) || ((ax == 24 || ay == 24) && ax <= 24 && ay <= 24 && (ax >= 16 || ay >= 16));
            }
            if (on) p.at(x, y) = c;
        }
}

void draw_hud_icon_cells(Picture& p, std::uint32_t c)
{
    static const int cells[][4] = {
        {98, 125, 136, 148},  {162, 189, 136, 148}, {130, 157, 136, 148}, {194, 221, 136, 148}, {226, 253, 104, 116},
        {2, 29, 136, 148},    {66, 93, 136, 148},   {34, 61, 136, 148},   {162, 189, 168, 180}, {226, 253, 136, 148},
        {130, 157, 168, 180}, {34, 61, 116, 128},   {34, 61, 168, 180},   {66, 93, 168, 180},   {98, 125, 117, 128},
        {98, 125, 168, 180},  {128, 160, 72, 84},   {160, 192, 72, 84},   {32, 64, 104, 116},   {224, 256, 72, 84},
        {192, 224, 72, 84},   {64, 96, 104, 116},   {96, 128, 104, 116},
        // The radar panel's target-only and warning lamps and the on-foot scanner modes 4 and 5.
        {2, 29, 116, 128},    {194, 221, 104, 116}, {162, 189, 104, 116}, {130, 157, 104, 116}, {130, 157, 148, 160},
        {98, 125, 148, 160},
    };
    // Rows of three bits, top first.
    static const int digits[10][5] = {{7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7},
                                      {5, 5, 7, 1, 1}, {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1},
                                      {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}};
    static const int letter_a[5] = {2, 5, 7, 5, 5}, letter_p[5] = {6, 5, 6, 4, 4}, slash[5] = {1, 1, 2, 4, 4};
    const auto glyph = [](char ch) -> const int* {
        if (ch >= '0' && ch <= '9') return digits[ch - '0'];
        return ch == 'A' ? letter_a : ch == 'P' ? letter_p : slash;
    };
    int number = 1;
    for (const auto& r : cells) {
        const int x0 = r[0], x1 = std::min(r[1], p.width), y0 = r[2], y1 = std::min(r[3], p.height);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                p.at(x, y) = x == x0 || x == x1 - 1 || y == y0 || y == y1 - 1 ? c : 0xc0202020u;
        const bool autopilot = r[0] == 96 && r[2] == 104;
        const std::string text = autopilot ? "A/P" : std::to_string(number);
        ++number;
        const int width = static_cast<int>(text.size()) * 8 - 2;
        const int left = (x0 + x1 - width) / 2, top = (y0 + y1 - 10) / 2;
        for (std::size_t i = 0; i < text.size(); ++i)
            for (int row = 0; row < 10; ++row)
                for (int col = 0; col < 6; ++col) {
                    const int x = left + static_cast<int>(i) * 8 + col, y = top + row;
                    if (x <= x0 || x >= x1 - 1 || y <= y0 || y >= y1 - 1) continue;
                    if (glyph(text[i])[row / 2] >> (2 - col / 2) & 1) p.at(x, y) = c;
                }
    }
}

// The recipes. Each takes its arguments after the size; false when they are wrong.
bool make_picture(const std::string& recipe, const std::vector<std::string>& args, Picture& p, std::string& error)
{
    auto colour = [&](std::size_t i, std::uint32_t& c) {
        if (i < args.size() && parse_colour(args[i], c)) return true;
        error = "colour " + std::to_string(i + 1) + " missing or not hexadecimal";
        return false;
    };
    if (recipe == "checker") {
        int cell;
        std::uint32_t a, b;
        if (args.empty() || !parse_int(args[0], cell) || cell < 1) return error = "bad cell size", false;
        if (!colour(1, a) || !colour(2, b)) return false;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) p.at(x, y) = ((x / cell + y / cell) & 1) ? b : a;
        return true;
    }
    if (recipe == "plates") {
        // Hull plating: plates of PW x PH pixels, rows staggered by half a plate when the rows are even in
        // number, each plate a little lighter or darker than the next, a dark panel line along its top and
        // left edges with a bright bevel inside it, a rivet near each corner and a faint grain over all.
        int pw, ph;
        std::uint32_t base, line, seed;
        if (args.size() < 2 || !parse_int(args[0], pw) || !parse_int(args[1], ph) || pw < 8 || ph < 8 ||
            p.width % pw || p.height % ph)
            return error = "plates want PW PH of at least 8 that divide the picture", false;
        if (!colour(2, base) || !colour(3, line)) return false;
        if (args.size() < 5 || !parse_colour(args[4], seed)) return error = "seed missing or not hexadecimal", false;
        const int columns = p.width / pw, rows = p.height / ph;
        const bool stagger = rows % 2 == 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const int row = y / ph, shifted = x + (stagger && row % 2 ? pw / 2 : 0);
                const int column = shifted / pw % columns, lx = shifted % pw, ly = y % ph;
                const float plate = 0.88f + 0.22f * hash01(seed, column, row);
                const float grain = 0.94f + 0.1f * tiled_noise(seed + 7, x, y, 4, 4, p.width, p.height);
                std::uint32_t c = shade(base, plate * grain);
                if (lx == 0 || ly == 0)
                    c = line;
                else if (lx == 1 || ly == 1)
                    c = shade(c, 1.14f);
                else if ((lx == 3 || lx == pw - 3) && (ly == 3 || ly == ph - 3))
                    c = blend(c, line, 0.6f);
                p.at(x, y) = c;
            }
        return true;
    }
    if (recipe == "metal") {
        // Dull metal: soft blotches and fine brushed streaks across, with, given a STAIN colour, patches of
        // it (rust or scorching) where the blotches are thickest.
        std::uint32_t base, seed, stain = 0;
        if (!colour(0, base)) return false;
        if (args.size() < 2 || !parse_colour(args[1], seed)) return error = "seed missing or not hexadecimal", false;
        const bool stained = args.size() > 2;
        if (stained && !colour(2, stain)) return false;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const float blotch = tiled_fbm(seed, x, y, 16, 16, p.width, p.height);
                const float streak = tiled_noise(seed + 3, x, y, std::max(1, p.width / 2), 1, p.width, p.height);
                const float speck = hash01(seed + 5, x, y);
                std::uint32_t c = shade(base, 0.84f + 0.2f * blotch + 0.08f * (streak - 0.5f) + 0.05f * (speck - 0.5f));
                if (stained) {
                    const float patch = tiled_fbm(seed + 11, x, y, 8, 8, p.width, p.height);
                    c = blend(c, shade(stain, 0.85f + 0.3f * speck), (patch - 0.55f) / 0.15f);
                }
                p.at(x, y) = c;
            }
        return true;
    }
    if (recipe == "mottle") {
        // Mottling of two colours through noise of CW x CH pixel cells: stone with round cells, wood and
        // bark with tall narrow ones.
        int cw, ch;
        std::uint32_t light, dark, seed;
        if (args.size() < 2 || !parse_int(args[0], cw) || !parse_int(args[1], ch) || cw < 1 || ch < 1 ||
            p.width % cw || p.height % ch)
            return error = "mottle wants CW CH that divide the picture", false;
        if (!colour(2, light) || !colour(3, dark)) return false;
        if (args.size() < 5 || !parse_colour(args[4], seed)) return error = "seed missing or not hexadecimal", false;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const float n = tiled_fbm(seed, x, y, cw, ch, p.width, p.height);
                const float speck = hash01(seed + 9, x, y);
                p.at(x, y) = shade(blend(light, dark, (n - 0.25f) * 2.0f), 0.93f + 0.14f * speck);
            }
        return true;
    }
    if (recipe == "cloth") {
        // Woven cloth: threads two pixels wide going over and under each other, a seam every SEAM pixels
        // both ways (the panels of a suit) and a soft unevenness of the dye.
        int seam;
        std::uint32_t base, seed;
        if (args.empty() || !parse_int(args[0], seam) || seam < 4) return error = "bad seam spacing", false;
        if (!colour(1, base)) return false;
        if (args.size() < 3 || !parse_colour(args[2], seed)) return error = "seed missing or not hexadecimal", false;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const bool warp = ((x / 2) + (y / 2)) % 2 == 0;
                const int across = warp ? x % 2 : y % 2;
                float f = across ? 0.9f : 1.04f;
                f *= 0.9f + 0.16f * tiled_noise(seed, x, y, 16, 16, p.width, p.height);
                if (x % seam == 0 || y % seam == 0) f *= 0.62f;
                else if (x % seam == 1 || y % seam == 1) f *= 1.1f;
                p.at(x, y) = shade(base, f);
            }
        return true;
    }
    if (recipe == "pad") {
        // A landing pad seen from above: worn concrete of BASE, a border of diagonal warning stripes in
        // MARK, and a ring round a bar cross in MARK at the centre.
        std::uint32_t base, mark;
        if (!colour(0, base) || !colour(1, mark)) return false;
        const int size = std::min(p.width, p.height), border = std::max(2, size / 10);
        const float cx = (p.width - 1) * 0.5f, cy = (p.height - 1) * 0.5f;
        const float ring = size * 0.32f, ring_half = std::max(1.0f, size / 40.0f);
        const int bar = std::max(1, size / 24), arm = size / 6;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const float wear = tiled_fbm(0x5ad, x, y, 8, 8, p.width, p.height);
                std::uint32_t c = shade(base, 0.86f + 0.16f * wear + 0.05f * (hash01(0x5ad, x, y) - 0.5f));
                const int edge = std::min(std::min(x, p.width - 1 - x), std::min(y, p.height - 1 - y));
                const float dx = x - cx, dy = y - cy, r = std::hypot(dx, dy);
                bool marked = false;
                if (edge < border)
                    marked = ((x + y) / border) % 2 == 0;
                else if (std::fabs(r - ring) <= ring_half)
                    marked = true;
                else if ((std::fabs(dx) <= bar && std::fabs(dy) <= arm) || (std::fabs(dy) <= bar && std::fabs(dx) <= arm))
                    marked = true;
                if (marked) c = shade(mark, 0.8f + 0.25f * wear);
                else if (edge < border) c = shade(base, 0.3f + 0.1f * wear);
                p.at(x, y) = c;
            }
        return true;
    }
    if (recipe == "gradient") {
        std::uint32_t top, bottom;
        if (!colour(0, top) || !colour(1, bottom)) return false;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) p.at(x, y) = mix(top, bottom, y, p.height > 1 ? p.height - 1 : 1);
        return true;
    }
    if (recipe == "glow") {
        // A round glow: CENTRE in the middle, fading to EDGE at the rim of the circle that fits the
        // picture, and EDGE beyond it. The fall-off is the square of the distance left to the rim, so
        // the glow has a bright core and a soft fringe with no visible edge.
        std::uint32_t centre, edge;
        if (!colour(0, centre) || !colour(1, edge)) return false;
        const double cx = (p.width - 1) * 0.5, cy = (p.height - 1) * 0.5;
        const double rim = std::min(p.width, p.height) * 0.5;
        constexpr int steps = 1024;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const double r = std::min(std::hypot(x - cx, y - cy) / rim, 1.0);
                const int weight = static_cast<int>((1.0 - r) * (1.0 - r) * steps + 0.5);
                p.at(x, y) = mix(edge, centre, weight, steps);
            }
        return true;
    }
    if (recipe == "streak") {
        // A round's streak, drawn stretched along its last move with the top row at its head: HEAD down
        // the middle column, fading to TAIL toward both sides and over the last fifth of the rows, so that
        // the tail end, which right after a shot lies at the muzzle before the eye, fades out.
        std::uint32_t head, tail;
        if (!colour(0, head) || !colour(1, tail)) return false;
        const double cx = (p.width - 1) * 0.5, half = p.width * 0.5;
        const double rows = p.height > 1 ? p.height - 1 : 1;
        constexpr int steps = 1024;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const double along = std::min(1.0, (rows - y) / (0.2 * rows));
                const double across = std::max(0.0, 1.0 - std::abs(x - cx) / half);
                const int weight = static_cast<int>(along * along * across * steps + 0.5);
                p.at(x, y) = mix(tail, head, weight, steps);
            }
        return true;
    }
    if (recipe == "bars") {
        // Upright bars and one cross bar, fully opaque; the gaps fully transparent (for the alpha test).
        int bar;
        std::uint32_t c;
        if (args.empty() || !parse_int(args[0], bar) || bar < 1) return error = "bad bar width", false;
        if (!colour(1, c)) return false;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                bool solid = (x / bar) % 2 == 0 || (y >= p.height / 2 - bar / 2 && y < p.height / 2 + bar / 2);
                p.at(x, y) = solid ? c : c & 0x00ffffffu;
            }
        return true;
    }
    if (recipe == "windows") {
        // A glow map: rows of lit slots on opaque black (a glow layer adds its colour wherever it is not
        // black, whatever the alpha).
        int cell;
        std::uint32_t c;
        if (args.empty() || !parse_int(args[0], cell) || cell < 4) return error = "bad cell size", false;
        if (!colour(1, c)) return false;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const int cx = x % cell, cy = y % cell;
                const bool lit =
                    cx >= cell / 4 && cx < cell - cell / 4 && cy >= cell * 3 / 8 && cy < cell - cell * 3 / 8;
                p.at(x, y) = lit ? c : 0xff000000u;
            }
        return true;
    }
    if (recipe == "cursor") {
        // An arrow pointing to the top-left pixel: a filled wedge with an outline, transparent around it.
        std::uint32_t fill, outline;
        if (!colour(0, fill) || !colour(1, outline)) return false;
        int h = p.height * 3 / 4;
        auto inside = [&](int x, int y) {
            if (x < 0 || y < 0 || y >= p.height || x >= p.width) return false;
            if (y < h) return x <= y * 2 / 3;
            // the tail
            return x >= y - h + 2 && x <= y - h + 5 && y < p.height - 1;
        };
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                if (!inside(x, y)) {
                    p.at(x, y) = 0;
                    continue;
                }
                bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
                p.at(x, y) = edge ? outline : fill;
            }
        return true;
    }
    // HUD art. Pictures saved as BMP are loaded as 1555 bitmaps, where black is transparent.
    if (recipe == "icons") {
        // A sheet of CELL-pixel frames, one simple shape in each, cycling through six shapes.
        int cell;
        std::uint32_t c;
        if (args.empty() || !parse_int(args[0], cell) || cell < 4) return error = "bad cell size", false;
        if (!colour(1, c)) return false;
        // "systems": the system icons and sights of the systems page and the instruments (below).
        // "hud": the frames fill the top 64 rows only, and the HUD's tab buttons and status icons have a
        // numbered cell each at their places below.
        const bool hud = args.size() > 2 && args[2] == "hud";
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                if (hud && y >= 64) {
                    p.at(x, y) = 0;
                    continue;
                }
                int frame = (y / cell) * (p.width / cell) + x / cell;
                int r = cell / 2 - 2, fx = x % cell - cell / 2, fy = y % cell - cell / 2;
                int ax = fx < 0 ? -fx : fx, ay = fy < 0 ? -fy : fy;
                bool in = false;
                switch (frame % 6) {
                case 0:
                    in = fx * fx + fy * fy <= r * r;
                    break;
                case 1:
                    in = ax + ay <= r;
                    break;
                case 2:
                    in = ax <= r && ay <= r / 4;
                    break;
                case 3:
                    in = (ax <= r / 4 && ay <= r) || (ay <= r / 4 && ax <= r);
                    break;
                case 4:
                    in = fy >= -r && fy <= r && 2 * ax <= fy + r;
                    break;
                default:
                    in = ax <= r && ay <= r && (ax >= r - 2 || ay >= r - 2);
                    break;
                }
                p.at(x, y) = in ? c : 0;
            }
        if (hud) draw_hud_icon_cells(p, c);
        if (args.size() > 2 && args[2] == "systems") draw_system_icon_sheet(p, c);
        return true;
    }
    if (recipe == "carets") {
        // The compass carets on black: a wedge pointing down in each of the three texel rectangles the
        // compass uses (the goal and target caret, the jump-point caret with a bar, the supply caret with
        // a fork), as wide as its rectangle.
        std::uint32_t c;
        if (!colour(0, c)) return false;
        std::fill(p.argb.begin(), p.argb.end(), 0xff000000u);
        struct Box {
            int x0, y0, x1, y1, extra;
        };
        const Box boxes[] = {{62, 0, 112, 29, 0}, {119, 0, 167, 29, 1}, {169, 0, 251, 56, 2}};
        for (const Box& b : boxes) {
            const double mid = (b.x0 + b.x1) / 2.0, half = (b.x1 - b.x0) / 2.0, rows = b.y1 - b.y0;
            for (int y = b.y0; y <= b.y1 && y < p.height; ++y)
                for (int x = b.x0; x <= b.x1 && x < p.width; ++x) {
                    const double t = (y - b.y0) / rows, reach = half * (1.0 - t), dx = std::fabs(x - mid);
                    bool on = dx <= reach && (dx >= reach - 3.0 || y - b.y0 < 3);
                    if (b.extra == 1) on = on || (dx <= 1.5 && t < 0.6);
                    if (b.extra == 2) on = on || (t < 0.5 && std::fabs(dx - half * 0.5 * (1.0 - 2.0 * t)) <= 1.5);
                    if (on) p.at(x, y) = c;
                }
        }
        return true;
    }
    if (recipe == "disc") {
        // A filled circle of COLOUR on black (black is transparent in 1555 bitmaps): a round window's mask.
        std::uint32_t c;
        if (!colour(0, c)) return false;
        const double cx = (p.width - 1) / 2.0, cy = (p.height - 1) / 2.0, r = std::min(p.width, p.height) / 2.0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) p.at(x, y) = std::hypot(x - cx, y - cy) < r ? c : 0xff000000u;
        return true;
    }
    if (recipe == "ring") {
        // A ring with TICKS ticks around it (compass roses and sights), black around it.
        int ticks;
        std::uint32_t c;
        if (args.empty() || !parse_int(args[0], ticks) || ticks < 0) return error = "bad tick count", false;
        if (!colour(1, c)) return false;
        double cx = (p.width - 1) / 2.0, cy = (p.height - 1) / 2.0, r = std::min(p.width, p.height) / 2.0 - 2;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                double dx = x - cx, dy = y - cy, d = std::sqrt(dx * dx + dy * dy);
                bool on = std::fabs(d - r) < 1.0;
                if (!on && ticks > 0 && d > r * 0.8 && d < r) {
                    double a = std::atan2(dy, dx) / (2 * 3.14159265358979) * ticks;
                    on = std::fabs(a - std::round(a)) * (2 * 3.14159265358979 * d / ticks) < 0.8;
                }
                p.at(x, y) = on ? c : 0xff000000u;
            }
        return true;
    }
    if (recipe == "vignette") {
        // A quarter of a round view mask whose centre is the bottom-right corner: clear inside, COLOUR
        // fading in towards the edge.
        std::uint32_t c;
        if (!colour(0, c)) return false;
        double r = std::min(p.width, p.height);
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                double dx = p.width - 1 - x, dy = p.height - 1 - y, d = std::sqrt(dx * dx + dy * dy) / r;
                double a = std::clamp((d - 0.8) / 0.15, 0.0, 1.0);
                p.at(x, y) = (c & 0x00ffffffu) | std::uint32_t(a * 255.0 + 0.5) << 24;
            }
        return true;
    }
    if (recipe == "label") {
        // A plain labelled icon (the HUD's weapon and gear icons): COLOUR TEXT [MARGIN [TOP]].
        std::uint32_t c;
        if (!colour(0, c)) return false;
        if (args.size() < 2 || args[1].empty()) return error = "label missing", false;
        for (char ch : args[1])
            if (!std::isupper(static_cast<unsigned char>(ch)) && !std::isdigit(static_cast<unsigned char>(ch)))
                return error = "a label holds capital letters and digits only", false;
        int margin = 4;
        if (args.size() > 2 && (!parse_int(args[2], margin) || margin < 0 || 2 * margin >= p.width))
            return error = "bad label margin", false;
        int top = 0;
        if (args.size() > 3 && (!parse_int(args[3], top) || top < 0 || top > p.height - 16))
            return error = "bad label top", false;
        draw_labelled_icon(p.width, p.height, args[1].c_str(), c, p.argb, margin, top);
        return true;
    }
    if (recipe == "portrait") {
        // A crew portrait: COLOUR SEED [CAPTION] (the caption's '_' are blanks).
        std::uint32_t c, seed;
        if (!colour(0, c)) return false;
        if (args.size() < 2 || !parse_colour(args[1], seed)) return error = "seed missing or not hexadecimal", false;
        std::string caption = args.size() > 2 ? args[2] : std::string();
        for (char& ch : caption) {
            if (ch == '_') ch = ' ';
            else if (!std::isupper(static_cast<unsigned char>(ch)) && !std::isdigit(static_cast<unsigned char>(ch)))
                return error = "a caption holds capital letters, digits and _ (a blank) only", false;
        }
        draw_portrait_picture(p.width, p.height, caption.c_str(), c, seed, p.argb);
        return true;
    }
    if (recipe == "panels") {
        // A screen's title picture: black (clear over the background) but for framed panels and labelled
        // tabs, each given as TOP,LEFT,BOTTOM,RIGHT[,LABEL] (inclusive bounds).
        std::uint32_t c;
        if (!colour(0, c)) return false;
        std::fill(p.argb.begin(), p.argb.end(), 0xff000000u);
        for (std::size_t i = 1; i < args.size(); ++i) {
            std::vector<std::string> parts;
            std::stringstream fields(args[i]);
            for (std::string part; std::getline(fields, part, ',');) parts.push_back(part);
            int r[4] = {};
            if (parts.size() < 4 || parts.size() > 5 || !parse_int(parts[0], r[0]) || !parse_int(parts[1], r[1]) ||
                !parse_int(parts[2], r[2]) || !parse_int(parts[3], r[3]) || r[0] < 0 || r[1] < 0 || r[2] < r[0] + 3 ||
                r[3] < r[1] + 3 || r[2] >= p.height || r[3] >= p.width)
                return error = "bad panel " + args[i], false;
            const int w = r[3] - r[1] + 1, h = r[2] - r[0] + 1;
            if (parts.size() == 5) {
                std::vector<std::uint32_t> icon;
                std::replace(parts[4].begin(), parts[4].end(), '_', ' '); // a label's spaces
                draw_labelled_icon(w, h, parts[4].c_str(), c, icon);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        if (const std::uint32_t v = icon[std::size_t(y) * std::size_t(w) + std::size_t(x)]; v >> 24)
                            p.at(r[1] + x, r[0] + y) = v | 0xff000000u;
                continue;
            }
            for (int y = r[0]; y <= r[2]; ++y)
                for (int x = r[1]; x <= r[3]; ++x)
                    if (y - r[0] < 2 || r[2] - y < 2 || x - r[1] < 2 || r[3] - x < 2) p.at(x, y) = c;
        }
        return true;
    }
    if (recipe == "arrow") {
        // A filled triangle pointing LEFT, RIGHT, UP or DOWN on black (black is transparent in keyed blits).
        std::uint32_t c;
        if (args.empty() || (args[0] != "LEFT" && args[0] != "RIGHT" && args[0] != "UP" && args[0] != "DOWN"))
            return error = "arrow wants LEFT, RIGHT, UP or DOWN", false;
        if (!colour(1, c)) return false;
        const bool across = args[0] == "LEFT" || args[0] == "RIGHT";
        const bool tip_first = args[0] == "LEFT" || args[0] == "UP";
        const int length = across ? p.width : p.height, breadth = across ? p.height : p.width;
        const double half = (breadth - 1) / 2.0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const int a = across ? x : y, b = across ? y : x;
                const double along = tip_first ? a : length - 1 - a; // 0 at the tip
                const double reach = half * along / std::max(1, length - 1);
                p.at(x, y) = std::fabs(b - half) <= reach + 0.5 ? c : 0xff000000u;
            }
        return true;
    }
    if (recipe == "title") {
        // A screen's title picture: black (transparent as a title) with the TITLE plate at the top and
        // labelled buttons along the bottom, each LEFT-RIGHT:LABEL in rows 430..456, or anywhere as
        // TOP,LEFT,BOTTOM,RIGHT,LABEL (inclusive bounds).
        std::uint32_t c;
        if (!colour(0, c)) return false;
        if (args.size() < 2) return error = "title missing", false;
        std::fill(p.argb.begin(), p.argb.end(), 0xff000000u);
        auto stamp = [&](int x0, int y0, int w, int h, const std::string& label) {
            std::vector<std::uint32_t> icon;
            draw_labelled_icon(w, h, label.c_str(), c, icon);
            for (int y = 0; y < h && y0 + y < p.height; ++y)
                for (int x = 0; x < w && x0 + x < p.width; ++x) {
                    const std::uint32_t v = icon[std::size_t(y) * std::size_t(w) + std::size_t(x)];
                    if (v >> 24) p.at(x0 + x, y0 + y) = v | 0xff000000u;
                }
        };
        // A plate placed as TOP,LEFT,BOTTOM,RIGHT,LABEL; false when the text is not one.
        auto placed = [&](const std::string& text) {
            std::vector<std::string> parts;
            std::stringstream fields(text);
            for (std::string part; std::getline(fields, part, ',');) parts.push_back(part);
            int r[4] = {};
            if (parts.size() != 5 || !parse_int(parts[0], r[0]) || !parse_int(parts[1], r[1]) ||
                !parse_int(parts[2], r[2]) || !parse_int(parts[3], r[3]) || r[0] < 0 || r[1] < 0 ||
                r[2] < r[0] + 8 || r[3] < r[1] + 8 || r[2] >= p.height || r[3] >= p.width || parts[4].empty())
                return false;
            stamp(r[1], r[0], r[3] - r[1] + 1, r[2] - r[0] + 1, parts[4]);
            return true;
        };
        // The title plate goes to the top centre unless it is placed (where the screen draws over the
        // centre).
        if (args[1].find(',') == std::string::npos)
            stamp(p.width / 2 - 160, 20, 320, 40, args[1]);
        else if (!placed(args[1]))
            return error = "a placed title is TOP,LEFT,BOTTOM,RIGHT,TITLE", false;
        for (std::size_t i = 2; i < args.size(); ++i) {
            if (args[i].find(',') != std::string::npos) {
                if (!placed(args[i])) return error = "a placed button is TOP,LEFT,BOTTOM,RIGHT,LABEL", false;
                continue;
            }
            int x0 = 0, x1 = 0;
            const std::size_t dash = args[i].find('-'), colon = args[i].find(':');
            if (dash == std::string::npos || colon == std::string::npos || colon < dash ||
                !parse_int(args[i].substr(0, dash), x0) || !parse_int(args[i].substr(dash + 1, colon - dash - 1), x1) ||
                x1 <= x0 + 8 || x1 >= p.width)
                return error = "a button is LEFT-RIGHT:LABEL", false;
            stamp(x0, 430, x1 - x0 + 1, 27, args[i].substr(colon + 1));
        }
        return true;
    }
    if (recipe == "popup") {
        // The screen-switch pop-up: COLOUR plain|lit LABEL,LABEL,...
        std::uint32_t c;
        if (!colour(0, c)) return false;
        if (args.size() < 3 || (args[1] != "plain" && args[1] != "lit")) return error = "popup wants plain or lit", false;
        std::vector<std::string> labels;
        std::string label;
        for (char ch : args[2] + ",") {
            if (ch != ',') {
                if (!std::isupper(static_cast<unsigned char>(ch)) && !std::isdigit(static_cast<unsigned char>(ch)) &&
                    ch != '_')
                    return error = "a popup label holds capital letters, digits and _ (a space) only", false;
                label += ch == '_' ? ' ' : ch;
                continue;
            }
            if (label.empty()) return error = "empty popup label", false;
            labels.push_back(label);
            label.clear();
        }
        draw_popup_picture(p.width, p.height, labels, c, args[1] == "lit", p.argb);
        return true;
    }
    if (recipe == "galaxy") {
        // The Navitron's map: every region of the navigation chart's source as a labelled dot at its
        // chart point.
        std::uint32_t c;
        if (!colour(0, c)) return false;
        const fs::path chart = content_root / "game" / "data" / "reslib1.zip" / "NAVCHART.INI";
        std::ifstream in(chart, std::ios::binary);
        if (!in) return error = "cannot read " + chart.string(), false;
        const std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        navchart_parse(body);
        std::vector<GalaxyDot> dots;
        for (int r = 0; r < nav_region_count(); ++r)
            if (const NavRegion* region = nav_region_at(r))
                dots.push_back({region->name, int(chart_region_map_x(*region)), int(chart_region_map_y(*region))});
        navchart_free();
        draw_galaxy_picture(p.width, p.height, dots, c, p.argb);
        return true;
    }
    if (recipe == "menu") {
        draw_menu_picture(p.width, p.height, p.argb);
        return true;
    }
    if (recipe == "fireball") {
        std::uint32_t core, rim, seed;
        if (args.empty() || !parse_int(args[0], p.depth) || p.depth < 1 || p.depth > 64)
            return error = "bad slice count", false;
        if (!colour(1, core) || !colour(2, rim)) return false;
        if (args.size() < 4 || !parse_colour(args[3], seed)) return error = "seed missing or not hexadecimal", false;
        draw_fireball(p.width, p.height, p.depth, core, rim, seed, p.argb);
        return true;
    }
    if (recipe == "normaliser" || recipe == "skycube") {
        if (p.width != p.height) return error = "a cube map needs square faces", false;
        p.faces = 6;
        if (recipe == "normaliser") {
            draw_normaliser_cube(p.width, p.argb);
        } else if (args.empty()) {
            draw_sky_cube_map(p.width, p.argb);
        } else {
            std::uint32_t tint, seed;
            if (args.size() < 2 || !parse_colour(args[0], tint) || !parse_colour(args[1], seed))
                return error = "expected no arguments or TINT SEED", false;
            draw_nebula_cube_map(p.width, tint & 0xffffffu, seed, p.argb);
        }
        return true;
    }
    if (recipe == "skyface") {
        if (args.empty() || !draw_sky_face(args[0].c_str(), p.width, p.height, p.argb))
            return error = "face missing or not one of _BK _FR _LF _RT _DN _UP", false;
        return true;
    }
    if (recipe == "nebula") {
        std::uint32_t tint, seed;
        if (args.size() < 3 || !parse_colour(args[1], tint) || !parse_colour(args[2], seed))
            return error = "expected FACE TINT SEED", false;
        if (!draw_nebula_face(args[0].c_str(), tint & 0xffffffu, seed, p.width, p.height, p.argb))
            return error = "unknown face " + args[0], false;
        return true;
    }
    if (recipe == "decay") {
        // Soft blotches of grey, the same value in alpha: the order in which a dissolving figure goes.
        std::uint32_t seed;
        if (args.empty() || !parse_colour(args[0], seed)) return error = "seed missing or not hexadecimal", false;
        const auto hash = [seed](int x, int y) {
            std::uint32_t h = seed * 0x9E3779B9u ^ std::uint32_t(x) * 0x85EBCA6Bu ^ std::uint32_t(y) * 0xC2B2AE35u;
            h ^= h >> 15;
            h *= 0x2C1B3C6Du;
            h ^= h >> 12;
            return float(h & 0xffffu) / 65535.0f;
        };
        const int cell = 8;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const int cx = x / cell, cy = y / cell;
                const float fx = float(x % cell) / cell, fy = float(y % cell) / cell;
                const float top = hash(cx, cy) + (hash(cx + 1, cy) - hash(cx, cy)) * fx;
                const float bottom = hash(cx, cy + 1) + (hash(cx + 1, cy + 1) - hash(cx, cy + 1)) * fx;
                const std::uint32_t v = std::uint32_t((top + (bottom - top) * fy) * 255.0f + 0.5f);
                p.at(x, y) = v << 24 | v << 16 | v << 8 | v;
            }
        return true;
    }
    if (recipe == "clouds") {
        std::uint32_t seed;
        if (args.empty() || !parse_colour(args[0], seed)) return error = "seed missing or not hexadecimal", false;
        draw_cloud_map(p.width, p.height, seed, p.argb);
        return true;
    }
    error = "unknown recipe " + recipe;
    return false;
}

std::vector<std::uint8_t> bgra_bytes(const Picture& p)
{
    std::vector<std::uint8_t> out(p.argb.size() * 4);
    std::uint8_t* o = out.data();
    for (std::uint32_t v : p.argb) {
        o[0] = std::uint8_t(v);
        o[1] = std::uint8_t(v >> 8);
        o[2] = std::uint8_t(v >> 16);
        o[3] = std::uint8_t(v >> 24);
        o += 4;
    }
    return out;
}

// The file bytes by extension: TGA (32 bits), BMP (24 bits), or DDS as DXT1 with a full mip chain; a
// volume picture as a DDS volume of one level in A8R8G8B8.
bool encode(const fs::path& name, const Picture& p, std::vector<std::uint8_t>& out, std::string& error)
{
    std::string ext = name.extension().string();
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    std::vector<std::uint8_t> bgra = bgra_bytes(p);
    if (p.faces == 6) {
        if (ext != ".dds") return error = "a cube map needs a .dds file", false;
        Image cube;
        cube.format = cube.source_format = kFormatA8R8G8B8;
        cube.kind = ImageKind::kCube;
        cube.faces = 6;
        const std::size_t face_bytes = std::size_t(p.width) * std::size_t(p.height) * 4;
        for (int f = 0; f < 6; ++f) {
            ImageLevel level = image_level_make(kFormatA8R8G8B8, p.width, p.height);
            level.data.assign(bgra.begin() + std::ptrdiff_t(face_bytes * std::size_t(f)),
                              bgra.begin() + std::ptrdiff_t(face_bytes * std::size_t(f + 1)));
            cube.surfaces.push_back(std::move(level));
        }
        out = dds_encode(cube);
    } else if (p.depth > 1) {
        if (ext != ".dds") return error = "a volume picture needs a .dds file", false;
        Image volume;
        volume.format = volume.source_format = kFormatA8R8G8B8;
        volume.kind = ImageKind::kVolume;
        ImageLevel level = image_level_make(kFormatA8R8G8B8, p.width, p.height, p.depth);
        level.data = bgra;
        volume.surfaces.push_back(std::move(level));
        out = dds_encode(volume);
    } else if (ext == ".tga") {
        out = tga_encode(bgra.data(), p.width, p.height);
    } else if (ext == ".png") {
        out = png_encode(bgra.data(), p.width, p.height);
    } else if (ext == ".bmp") {
        out = bmp_encode(bgra.data(), p.width, p.height);
    } else if (ext == ".dds") {
        Image image;
        image.format = kFormatA8R8G8B8;
        image.source_format = kFormatA8R8G8B8;
        ImageLevel level = image_level_make(kFormatA8R8G8B8, p.width, p.height);
        level.data = bgra;
        image.surfaces.push_back(std::move(level));
        Image dxt;
        if (!image_build_mips(image, 0, ImageFilter::kBox) || !image_convert(image, kFormatDXT1, dxt))
            return error = "cannot convert to DXT1", false;
        out = dds_encode(dxt);
    } else {
        return error = "unknown file type " + ext, false;
    }
    if (out.empty()) return error = "cannot encode", false;
    return true;
}

} // namespace

bool build_textures(const fs::path& content, const fs::path& tree)
{
    content_root = content;
    fs::path source = content / "textures.txt";
    std::ifstream in(source);
    if (!in) {
        std::fprintf(stderr, "build-content: cannot read %s\n", source.c_str());
        return false;
    }
    std::string line;
    int number = 0;
    bool ok = true;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string folder, file, recipe, w, h;
        if (!(words >> folder) || folder[0] == '#') continue;
        std::vector<std::string> args;
        for (std::string a; words >> a;) args.push_back(a);
        std::string error;
        Picture p;
        std::vector<std::uint8_t> bytes;
        if (args.size() < 4) {
            error = "expected: folder file recipe width height arguments";
        } else {
            file = args[0];
            recipe = args[1];
            if (!parse_int(args[2], p.width) || !parse_int(args[3], p.height) || !image_size_ok(p.width, p.height) ||
                p.width > 4096 || p.height > 4096) {
                error = "bad size";
            } else {
                p.argb.assign(std::size_t(p.width) * std::size_t(p.height), 0);
                args.erase(args.begin(), args.begin() + 4);
                if (make_picture(recipe, args, p, error)) encode(file, p, bytes, error);
            }
        }
        if (!error.empty()) {
            std::fprintf(stderr, "build-content: %s:%d: %s\n", source.c_str(), number, error.c_str());
            ok = false;
            continue;
        }
        fs::path target = tree / folder / file;
        std::error_code ec;
        fs::create_directories(target.parent_path(), ec);
        if (ec || !write_file_atomic(target.string(), bytes)) {
            std::fprintf(stderr, "build-content: cannot write %s\n", target.c_str());
            ok = false;
        }
    }
    return ok;
}
