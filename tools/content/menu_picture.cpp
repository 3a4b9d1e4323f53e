// Pictures drawn from scratch for the demo data: the start menu and the explosion fireballs.
#include "tools/content/menu_picture.h"
#include "tools/content/nebula_picture.h"

#include "game/start_menu.h"
#include "gfx/sky_cube.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Paints the demo images one pixel at a time into vectors of 32-bit pixels, with alpha in the top
// byte and then red, green and blue. A drawing function first sizes the caller's vector, then
// writes through a Canvas that refers to it, or straight into it by index. Colours are mixed as
// floats on a 0 to 255 scale and are rounded and clamped when pack turns them into a pixel.
// Clouds, stars and turbulence come from one integer hash, so the same arguments give the same
// picture. Cube maps first draw six flat faces, then look up each texel by its direction.
struct Rgb {
    float r = 0, g = 0, b = 0;
};

Rgb rgb(std::uint32_t argb)
{
    // Shifts bind tighter than &, so each channel is moved down before it is masked. The alpha
    // byte is dropped.
    return {float(argb >> 16 & 0xff), float(argb >> 8 & 0xff), float(argb & 0xff)};
}

Rgb mix(Rgb a, Rgb b, float t)
{
    // Linear blend: t = 0 gives a, t = 1 gives b. t is not clamped here, so a caller that may
    // leave 0..1 has to clamp it, as Canvas::blend does.
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb scaled(Rgb a, float k)
{
    return {a.r * k, a.g * k, a.b * k};
}

Rgb added(Rgb a, Rgb b)
{
    // Sums may pass 255; they stay that way until pack clamps them.
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}

std::uint32_t pack(Rgb c, float alpha = 255.0f)
{
    // Rounds to nearest and then clamps, so 300 becomes 255 and -4 becomes 0. Without the clamp an
    // overbright channel would spill into the bits of its neighbour.
    auto byte = [](float v) { return std::uint32_t(std::clamp(int(std::lround(v)), 0, 255)); };
    return byte(alpha) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

// A well-mixed 32-bit hash of a lattice point and a seed.
std::uint32_t hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed)
{
    // Unsigned arithmetic wraps, which the mixing relies on. The shifts and multiplications below
    // spread each input bit, so that neighbouring points get unrelated values.
    std::uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return h;
}

float lattice(int x, int y, std::uint32_t seed)
{
    // Uses the low 16 bits, so the result runs from 0 to 1 with both ends included. Negative
    // coordinates wrap to large unsigned values and still hash consistently.
    return float(hash(std::uint32_t(x), std::uint32_t(y), seed) & 0xffff) / 65535.0f;
}

// Smoothly interpolated value noise, 0..1.
float noise(float x, float y, std::uint32_t seed)
{
    // floor rather than a plain cast, which rounds towards zero: -0.5 must fall in cell -1 with
    // fraction 0.5, or the noise would show a seam at zero.
    int ix = int(std::floor(x)), iy = int(std::floor(y));
    float fx = x - float(ix), fy = y - float(iy);
    // Eases the fraction so that the slope is zero at both cell borders and no creases show along
    // the lattice: 0.25 becomes 0.0625 x 2.5 = 0.156.
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    float a = lattice(ix, iy, seed), b = lattice(ix + 1, iy, seed);
    float c = lattice(ix, iy + 1, seed), d = lattice(ix + 1, iy + 1, seed);
    // Bilinear interpolation multiplied out: with fx = fy = 1 all terms but d cancel, and with
    // both 0 only a is left.
    return a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy;
}

// Four octaves of noise, 0..1.
float fbm(float x, float y, std::uint32_t seed)
{
    // The weights 0.5, 0.25, 0.125 and 0.0625 add up to 0.9375, so dividing by their total brings
    // the sum back to the full 0..1 range.
    float sum = 0, weight = 0.5f, total = 0;
    for (int octave = 0; octave < 4; ++octave) {
        sum += noise(x, y, seed + std::uint32_t(octave)) * weight;
        total += weight;
        // Slightly more than double, so that the lattice points of successive octaves do not line
        // up. periodic_fbm needs an exact 2 instead.
        x *= 2.03f;
        y *= 2.03f;
        weight *= 0.5f;
    }
    return sum / total;
}

// Upper-case letters, digits, the space and the full stop on a 5 x 7 grid; each row's bit 4 is the left
// column.
const std::uint8_t* glyph(char c)
{
    static const std::uint8_t digits[10][7] = {
        {14, 17, 19, 21, 25, 17, 14}, {4, 12, 4, 4, 4, 4, 14},     {14, 17, 1, 2, 4, 8, 31},
        {30, 1, 1, 14, 1, 1, 30},     {2, 6, 10, 18, 31, 2, 2},    {31, 16, 30, 1, 1, 17, 14},
        {6, 8, 16, 30, 17, 17, 14},   {31, 1, 2, 4, 8, 8, 8},      {14, 17, 17, 14, 17, 17, 14},
        {14, 17, 17, 15, 1, 2, 12},
    };
    if (c >= '0' && c <= '9') return digits[c - '0'];
    // Each number is one row of five bits: the 14 that starts the A is 01110, which lights the
    // three middle columns.
    static const std::uint8_t letters[26][7] = {
        {14, 17, 17, 31, 17, 17, 17}, {30, 17, 17, 30, 17, 17, 30}, {14, 17, 16, 16, 16, 17, 14},
        {30, 17, 17, 17, 17, 17, 30}, {31, 16, 16, 30, 16, 16, 31}, {31, 16, 16, 30, 16, 16, 16},
        {14, 17, 16, 23, 17, 17, 15}, {17, 17, 17, 31, 17, 17, 17}, {14, 4, 4, 4, 4, 4, 14},
        {7, 2, 2, 2, 2, 18, 12},      {17, 18, 20, 24, 20, 18, 17}, {16, 16, 16, 16, 16, 16, 31},
        {17, 27, 21, 21, 17, 17, 17}, {17, 17, 25, 21, 19, 17, 17}, {14, 17, 17, 17, 17, 17, 14},
        {30, 17, 17, 30, 16, 16, 16}, {14, 17, 17, 17, 21, 18, 13}, {30, 17, 17, 30, 20, 18, 17},
        {15, 16, 16, 14, 1, 1, 30},   {31, 4, 4, 4, 4, 4, 4},       {17, 17, 17, 17, 17, 17, 14},
        {17, 17, 17, 17, 17, 10, 4},  {17, 17, 17, 21, 21, 21, 10}, {17, 17, 10, 4, 10, 17, 17},
        {17, 17, 10, 4, 4, 4, 4},     {31, 1, 2, 4, 8, 16, 31},
    };
    static const std::uint8_t stop[7] = {0, 0, 0, 0, 0, 12, 12};
    static const std::uint8_t blank[7] = {};
    if (c >= 'A' && c <= 'Z') return letters[c - 'A'];
    // Any other character, lower case included, comes out blank but still takes up its place in
    // the line.
    return c == '.' ? stop : blank;
}

// A drawing view on a pixel vector owned by the caller. The vector must already hold width x
// height pixels, and must neither shrink nor go away while the canvas is in use. Writing clips at
// the borders, so shapes and text may hang over the edge.
class Canvas {
  public:
    Canvas(int width, int height, std::vector<std::uint32_t>& argb) : w(width), h(height), px(argb) {}

    // Does no bounds check; blend tests the point before it calls this.
    Rgb get(int x, int y) const { return rgb(px[std::size_t(y) * std::size_t(w) + std::size_t(x)]); }
    void put(int x, int y, Rgb c)
    {
        // pack's default alpha makes each written pixel opaque, whatever alpha it had before. Code
        // that needs a partly clear pixel writes to the vector itself.
        if (x >= 0 && y >= 0 && x < w && y < h) px[std::size_t(y) * std::size_t(w) + std::size_t(x)] = pack(c);
    }
    void blend(int x, int y, Rgb c, float alpha)
    {
        // Mixes with the colour already there and stores the result opaque. alpha is the share of
        // the new colour, and values outside 0..1 are clamped, so callers may pass unclamped
        // products.
        if (x >= 0 && y >= 0 && x < w && y < h) put(x, y, mix(get(x, y), c, std::clamp(alpha, 0.0f, 1.0f)));
    }
    void block(int x0, int y0, int size, Rgb c)
    {
        for (int y = y0; y < y0 + size; ++y)
            for (int x = x0; x < x0 + size; ++x) put(x, y, c);
    }

    // Text of the 5 x 7 font, `size` pixels per grid cell, the top left at (x, y); `colour` gives the
    // colour of character i at grid row `row`.
    template <class Colour> void text(const char* s, int x, int y, int size, Colour colour)
    {
        // A character advances six cells, five for the glyph and one for the gap. Column 0 tests
        // bit 4, the leftmost, and each set bit becomes a square of `size` pixels.
        for (int i = 0; s[i]; ++i) {
            const std::uint8_t* rows = glyph(s[i]);
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col)
                    if (rows[row] >> (4 - col) & 1)
                        block(x + (i * 6 + col) * size, y + row * size, size, colour(i, row));
        }
    }
    // The gap after the last character is not counted: QUIT at size 1 is 4 x 6 - 1 = 23 pixels
    // wide.
    static int text_width(const char* s, int size) { return (int(std::strlen(s)) * 6 - 1) * size; }

    int w, h;

  private:
    std::vector<std::uint32_t>& px;
};

const char* hot_spot_label(int code)
{
    // Codes without a label give nullptr, which makes draw_menu_picture leave that spot blank.
    switch (code) {
    case 23:
        return "INSTANT ACTION";
    case 24:
        return "OPTIONS";
    case 16:
        return "QUIT";
    case 46:
        return "CAREER";
    case 49:
        return "NEW CAREER";
    case 19:
        return "RESTORE";
    default:
        return nullptr;
    }
}

} // namespace

void draw_menu_picture(int width, int height, std::vector<std::uint32_t>& argb)
{
    argb.assign(std::size_t(width) * std::size_t(height), 0xff000000u);
    Canvas c(width, height, argb);
    // sx and sy stretch positions to the picture, while s, the smaller one, scales shapes that
    // must stay round. At 1280 x 720 these are 2, 1.5 and 1.5.
    const float sx = float(width) / 640.0f, sy = float(height) / 480.0f, s = std::min(sx, sy);

    // The sky: deep blue to black with a faint violet haze.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The max keeps a picture of a single row from dividing by zero.
            float t = float(y) / float(std::max(height - 1, 1));
            Rgb sky = mix(Rgb{8, 14, 42}, Rgb{0, 0, 6}, t);
            // Noise below 0.45 gives no haze at all, and squaring softens the rest: noise of 0.7
            // gives 0.5, which adds a quarter of the violet.
            float haze = std::max(fbm(float(x) / (150 * s), float(y) / (150 * s), 7) - 0.45f, 0.0f) * 2.0f;
            c.put(x, y, added(sky, scaled(Rgb{70, 30, 90}, haze * haze)));
        }
    // The count follows the area, so the density stays the same: 900 stars at 640 x 480 and 3600
    // at twice that size. An empty picture has none, so the remainders below never divide by zero.
    const int stars = int(900 * sx * sy);
    for (int i = 0; i < stars; ++i) {
        // One hash supplies everything about a star from different bits: its place, brightness,
        // tint and whether it sparkles.
        std::uint32_t r = hash(std::uint32_t(i), 1, 99);
        int x = int(r % std::uint32_t(width)), y = int((r >> 11) % std::uint32_t(height));
        // The top byte gives a brightness from 0.25 to 1.0.
        float bright = 0.25f + float(r >> 24) / 340.0f;
        // A quarter of the values are warm, a quarter bluish and half white.
        Rgb tint = (r & 3) == 0 ? Rgb{255, 220, 190} : (r & 3) == 1 ? Rgb{190, 210, 255} : Rgb{255, 255, 255};
        c.blend(x, y, tint, bright);
        // About one star in sixteen also gets a cross of four half-bright neighbours; blend clips
        // arms that leave the picture.
        if ((r >> 20 & 15) == 0)
            for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
                c.blend(x + dx, y + dy, tint, bright * 0.5f);
    }

    // A banded planet lit from the upper left, with an atmosphere and a tilted ring: the far half of the
    // ring first, the planet over it, then the near half.
    const float cx = 455 * sx, cy = 250 * sy, radius = 140 * s;
    // Direction towards the light, close to unit length. Rows count downwards, so negative x and y
    // mean upper left, and positive z points to the viewer.
    const float lx = -0.62f, ly = -0.48f, lz = 0.62f;
    const float tilt = -0.21f, ct = std::cos(tilt), st = std::sin(tilt);
    auto ring = [&](bool near) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
                // Turns the pixel's offset into the ring's own axes: u along its long axis, v
                // across it.
                float u = dx * ct + dy * st, v = -dx * st + dy * ct;
                // v grows down the screen, so the lower half counts as near. Each pixel passes in
                // just one of the two calls and is not blended twice.
                if ((v >= 0) != near) continue;
                // Dividing v by 0.24 undoes the flattening, which makes e the distance in the
                // ring's plane, in planet radii. A pixel at u = 0 and v = 0.36 radii has e = 1.5
                // and lies in the ring.
                float e = std::sqrt(u * u + (v / 0.24f) * (v / 0.24f)) / radius;
                if (e < 1.35f || e > 1.95f) continue;
                // The product of two sines gives uneven stripes, between 0.1 and 1.0 in strength.
                float stripe = 0.55f + 0.45f * std::sin(e * 38.0f) * std::sin(e * 11.0f);
                // Fades the ring in and out over 0.05 radii at its inner and outer edges.
                float edge = std::min({(e - 1.35f) / 0.05f, (1.95f - e) / 0.05f, 1.0f});
                c.blend(x, y, Rgb{205, 185, 150}, 0.6f * stripe * edge);
            }
    };
    ring(false);
    for (int y = int(cy - radius - 12 * s); y <= int(cy + radius + 12 * s); ++y)
        for (int x = int(cx - radius - 12 * s); x <= int(cx + radius + 12 * s); ++x) {
            float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
            float d = std::sqrt(dx * dx + dy * dy);
            if (d < radius) {
                // Treats the disc as a sphere seen head on: nz completes (nx, ny) to unit length.
                // The max guards the root against a tiny negative value from rounding at the limb.
                float nx = dx / radius, ny = dy / radius, nz = std::sqrt(std::max(1 - nx * nx - ny * ny, 0.0f));
                float light = std::max(nx * lx + ny * ly + nz * lz, 0.0f);
                // Bands follow the height on the disc, and the noise shifts their phase by up to 3
                // radians so that they waver.
                float band = 0.5f + 0.5f * std::sin(ny * 14.0f + 3.0f * fbm(nx * 3 + 5, ny * 9, 3));
                Rgb surface = mix(Rgb{28, 104, 118}, Rgb{196, 168, 116}, band);
                // The 0.06 keeps the night side faintly visible instead of black.
                c.put(x, y, scaled(surface, 0.06f + 0.94f * light));
                // A rim of air on the lit side.
                float rim = std::pow(1 - nz, 3.0f) * light;
                c.blend(x, y, Rgb{120, 190, 255}, rim * 0.8f);
            } else if (d < radius + 12 * s) {
                // Falls from 1 at the limb to 0 at 12 x s pixels out, and is squared below for a
                // soft outer edge.
                float fall = 1 - (d - radius) / (12 * s);
                float lit = std::max((dx * lx + dy * ly) / d, 0.0f);
                c.blend(x, y, Rgb{90, 160, 255}, fall * fall * (0.15f + 0.7f * lit));
            }
        }
    ring(true);

    // The title with a shadow, gold fading down to amber.
    const int cell = std::max(1, int(std::lround(11 * s)));
    const int tx = int(44 * sx), ty = int(40 * sy);
    // The shadow goes first so that the title covers it. At a cell of 11 pixels it is offset by 11
    // / 3 + 1 = 4 pixels both ways.
    c.text("ORVAX", tx + cell / 3 + 1, ty + cell / 3 + 1, cell, [](int, int) { return Rgb{0, 0, 0}; });
    c.text("ORVAX", tx, ty, cell, [](int, int row) { return mix(Rgb{255, 226, 120}, Rgb{214, 122, 24}, row / 6.0f); });

    // The strip behind the hot spots, and each spot's label centred in it with the key's letter in gold.
    const int strip = int(450 * sy);
    for (int y = strip; y < height; ++y)
        for (int x = 0; x < width; ++x) c.blend(x, y, Rgb{4, 8, 22}, 0.85f);
    for (int x = 0; x < width; ++x) c.blend(x, strip, Rgb{255, 204, 29}, 0.7f);
    // Labels scale in whole pixels and are at least one pixel per cell, however small the picture
    // is.
    const int label_cell = std::max(1, int(std::lround(s)));
    for (const HotSpot& spot : start_menu_hot_spots) {
        const char* label = hot_spot_label(spot.code);
        if (!label) continue;
        int x1 = int(float(spot.x1) * sx), x2 = int(float(spot.x2) * sx);
        int y1 = int(float(spot.y1) * sy), y2 = int(float(spot.y2) * sy);
        // Half the text width is taken off the middle of the spot. With x1 = 100 and x2 = 199 the
        // middle is 150, and QUIT at size 1 starts at 150 - 11 = 139.
        int lx0 = (x1 + x2 + 1) / 2 - Canvas::text_width(label, label_cell) / 2;
        int ly0 = (y1 + y2 + 1) / 2 - 7 * label_cell / 2;
        c.text(label, lx0, ly0, label_cell, [](int i, int) { return i == 0 ? Rgb{255, 204, 29} : Rgb{200, 214, 232}; });
    }
}

void draw_fireball(int width, int height, int depth, std::uint32_t core, std::uint32_t rim, std::uint32_t seed,
                   std::vector<std::uint32_t>& argb)
{
    argb.assign(std::size_t(width) * std::size_t(height) * std::size_t(depth), 0);
    const Rgb hot = rgb(core), cool = rgb(rim);
    for (int z = 0; z < depth; ++z) {
        // Time is taken at the middle of a slice: with 16 slices it runs from 1/32 to 31/32, so
        // neither the first nor the last slice falls on an extreme.
        const float t = (float(z) + 0.5f) / float(depth);
        const float size = 0.3f + 0.65f * t;      // the ball swells ...
        const float glow = std::pow(1 - t, 0.8f); // ... and dies down
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                float dx = (float(x) + 0.5f) / float(width) * 2 - 1, dy = (float(y) + 0.5f) / float(height) * 2 - 1;
                // Distance in units of the ball's present radius, so 1 is its nominal edge at any
                // moment.
                float d = std::sqrt(dx * dx + dy * dy) / size;
                // Adding time to the y coordinate slides the noise through the ball, so successive
                // slices change smoothly instead of jumping.
                float turbulence = fbm(dx * 3 + 10, dy * 3 + t * 2.5f, seed) - 0.5f;
                // The turbulence lies within +-0.5 and moves the edge by up to 0.225 either way,
                // which makes the outline ragged.
                float v = std::clamp(1 - d + 0.45f * turbulence, 0.0f, 1.0f);
                // The same v looks cooler later on: v = 0.5 gives a heat of 0.65 at t = 0.1 but
                // 0.25 at t = 0.9, which shifts the mix from core towards rim.
                float heat = std::clamp(v * (1.4f - t), 0.0f, 1.0f);
                float alpha = std::pow(v, 1.3f) * glow;
                // Slices lie one after another, rows within a slice. The colour is already
                // multiplied by alpha, so colour and alpha both reach zero where the ball ends.
                argb[(std::size_t(z) * std::size_t(height) + std::size_t(y)) * std::size_t(width) + std::size_t(x)] =
                    pack(scaled(mix(cool, hot, heat), alpha), alpha * 255);
            }
    }
}

namespace {

// The direction of texel (x, y) of a cube face, faces in the order +X, -X, +Y, -Y, +Z, -Z (the layout
// every cube texture shares: on +Z, right is +x and down is -y).
void cube_texel_direction(int face, int x, int y, int edge, float d[3])
{
    // Texel centres mapped to -1..1: with an edge of 4, x = 0 gives -0.75. The direction is not
    // normalised; its component along the face's axis is exactly 1 or -1.
    float s = (float(x) + 0.5f) / float(edge) * 2 - 1, t = (float(y) + 0.5f) / float(edge) * 2 - 1;
    const float dirs[6][3] = {{1, -t, -s}, {-1, -t, s}, {s, 1, t}, {s, -1, -t}, {s, -t, 1}, {-s, -t, -1}};
    for (int i = 0; i < 3; ++i) d[i] = dirs[face][i];
}

struct SkyFaceLook {
    const char* suffix;
    const char* label;
    Rgb tint;
};
// An entry's position also feeds the seed in draw_sky_face, so reordering the table changes the
// haze and stars of the faces.
const SkyFaceLook sky_faces[6] = {
    {"_BK", "BK", {60, 110, 255}}, {"_FR", "FR", {255, 80, 60}},  {"_LF", "LF", {70, 220, 90}},
    {"_RT", "RT", {240, 210, 60}}, {"_DN", "DN", {170, 120, 80}}, {"_UP", "UP", {90, 220, 230}},
};

} // namespace

bool draw_sky_face(const char* suffix, int width, int height, std::vector<std::uint32_t>& argb)
{
    const SkyFaceLook* look = nullptr;
    for (const SkyFaceLook& f : sky_faces)
        if (suffix && std::strcmp(suffix, f.suffix) == 0) look = &f;
    // Returns before argb is touched, so the caller's vector keeps its contents. A null suffix
    // ends here too.
    if (!look) return false;
    argb.assign(std::size_t(width) * std::size_t(height), 0xff000000u);
    Canvas c(width, height, argb);
    const int seed = int(look - sky_faces) + 40;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float u = (float(x) + 0.5f) / float(width), v = (float(y) + 0.5f) / float(height);
            float haze = fbm(u * 5, v * 5, std::uint32_t(seed));
            // Squaring the haze keeps most of the face dark; the brightness stays between 0.08 and
            // 0.30 of the tint.
            c.put(x, y, scaled(look->tint, 0.08f + 0.22f * haze * haze));
        }
    // One star per 90 pixels: a face of 256 x 256 gets 728.
    const int stars = width * height / 90;
    for (int i = 0; i < stars; ++i) {
        std::uint32_t r = hash(std::uint32_t(i), 7, std::uint32_t(seed));
        c.blend(int(r % std::uint32_t(width)), int((r >> 11) % std::uint32_t(height)), Rgb{255, 255, 255},
                0.3f + float(r >> 24) / 400.0f);
    }
    // A grid of eight cells a side and a bright border, so that the faces' meeting edges show.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            bool border = x < 2 || y < 2 || x >= width - 2 || y >= height - 2;
            // A pixel is on a grid line if its right or lower neighbour falls in another eighth.
            // At a width of 256, x = 31 qualifies, as 31 x 8 / 256 is 0 and 32 x 8 / 256 is 1.
            bool line = (x * 8 / width != (x + 1) * 8 / width) || (y * 8 / height != (y + 1) * 8 / height);
            if (border)
                c.put(x, y, look->tint);
            else if (line)
                c.blend(x, y, look->tint, 0.35f);
        }
    // Letter cells follow the smaller side: at 256 x 256 a cell is 10 pixels and the two letters
    // span 110.
    const int cell = std::max(1, std::min(width, height) / 24);
    const int tx = width / 2 - Canvas::text_width(look->label, cell) / 2, ty = height / 2 - 7 * cell / 2;
    c.text(look->label, tx, ty, cell, [&](int, int) { return mix(look->tint, Rgb{255, 255, 255}, 0.6f); });
    // Mirrored left to right: seen from inside the cube it reads the right way round.
    for (int y = 0; y < height; ++y)
        std::reverse(argb.begin() + std::ptrdiff_t(y) * width, argb.begin() + std::ptrdiff_t(y + 1) * width);
    return true;
}

namespace {

// Declared ahead because both cube map functions below call it before its definition. The array
// reference makes the compiler insist on exactly six faces.
void cube_map_from_faces(int edge, const std::vector<std::uint32_t> (&faces)[6], std::vector<std::uint32_t>& argb);

} // namespace

void draw_sky_cube_map(int edge, std::vector<std::uint32_t>& argb)
{
    std::vector<std::uint32_t> faces[6];
    // The order of the suffixes fixes the face numbers. cube_map_from_faces uses the same numbers
    // for sky_cube_corners and its own face_of table, so the three must agree. The suffixes must
    // be ones draw_sky_face knows, since each face is read as edge x edge pixels.
    for (int f = 0; f < 6; ++f) draw_sky_face(sky_cube_face_suffixes[f], edge, edge, faces[f]);
    cube_map_from_faces(edge, faces, argb);
}

void draw_nebula_cube_map(int edge, std::uint32_t tint, std::uint32_t seed, std::vector<std::uint32_t>& argb)
{
    std::vector<std::uint32_t> faces[6];
    for (int f = 0; f < 6; ++f) draw_nebula_face(sky_cube_face_suffixes[f], tint, seed, edge, edge, faces[f]);
    cube_map_from_faces(edge, faces, argb);
}

namespace {

void cube_map_from_faces(int edge, const std::vector<std::uint32_t> (&faces)[6], std::vector<std::uint32_t>& argb)
{
    // The faces lie one after another, edge x edge texels each, and out walks through them in step
    // with the loops.
    argb.assign(std::size_t(edge) * std::size_t(edge) * 6, 0xff000000u);
    std::size_t out = 0;
    for (int cube_face = 0; cube_face < 6; ++cube_face)
        for (int y = 0; y < edge; ++y)
            for (int x = 0; x < edge; ++x, ++out) {
                float d[3];
                cube_texel_direction(cube_face, x, y, edge, d);
                // The sky face the direction meets, by its major axis, and the point it meets there.
                int axis = std::fabs(d[0]) >= std::fabs(d[1]) && std::fabs(d[0]) >= std::fabs(d[2]) ? 0
                           : std::fabs(d[1]) >= std::fabs(d[2])                                     ? 1
                                                                                                    : 2;
                static const int face_of[3][2] = {{3, 2}, {4, 5}, {1, 0}}; // [axis][positive]
                // The sign picks the column: a direction mainly along +X reads face 2 and one
                // along -X face 3.
                int f = face_of[axis][d[axis] > 0 ? 1 : 0];
                float m = std::fabs(d[axis]);
                // Projects the direction onto the cube with sides at -1 and 1. For directions from
                // cube_texel_direction m is already 1; the division would also handle other
                // lengths.
                float p[3] = {d[0] / m, d[1] / m, d[2] / m};
                // Corner 0 is the picture's top left, corner 1 the end of its top row and corner 3
                // the end of its left column, so du and dv span the face.
                const SkyFaceCorner* k = sky_cube_corners[f];
                float c0[3] = {float(k[0].x), float(k[0].y), float(k[0].z)};
                float du[3] = {float(k[1].x) - c0[0], float(k[1].y) - c0[1], float(k[1].z) - c0[2]};
                float dv[3] = {float(k[3].x) - c0[0], float(k[3].y) - c0[1], float(k[3].z) - c0[2]};
                float u = 0, v = 0;
                for (int i = 0; i < 3; ++i) {
                    // Dot product with the edge, divided by its squared length. The 4 assumes
                    // edges of length 2, that is corners at -1 and 1; then u is 0 at corner 0 and
                    // 1 at corner 1.
                    u += (p[i] - c0[i]) * du[i] / 4.0f;
                    v += (p[i] - c0[i]) * dv[i] / 4.0f;
                }
                // Clamped because u or v may land on 1 or just outside the range through rounding,
                // which would index past the row or the face.
                int fx = std::clamp(int(u * float(edge)), 0, edge - 1),
                    fy = std::clamp(int(v * float(edge)), 0, edge - 1);
                // Takes the nearest pixel without filtering, which works since the faces and the
                // cube map share the same edge length.
                argb[out] = faces[f][std::size_t(fy) * std::size_t(edge) + std::size_t(fx)];
            }
}

} // namespace

void draw_normaliser_cube(int edge, std::vector<std::uint32_t>& argb)
{
    argb.assign(std::size_t(edge) * std::size_t(edge) * 6, 0);
    std::size_t out = 0;
    for (int face = 0; face < 6; ++face)
        for (int y = 0; y < edge; ++y)
            for (int x = 0; x < edge; ++x, ++out) {
                float d[3];
                cube_texel_direction(face, x, y, edge, d);
                // Normalises and scales in one factor. The 128 added below is 127.5 plus 0.5 for
                // rounding: a component of 0 gives 128, -1 gives 0, and 1 gives 255.5, which the
                // min holds at 255.
                float scale = 127.5f / std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                // c / length x 0.5 + 0.5 in 0..255, rounded.
                auto byte = [scale](float c) { return std::uint32_t(std::min(c * scale + 128.0f, 255.0f)); };
                argb[out] = 0xff000000u | byte(d[0]) << 16 | byte(d[1]) << 8 | byte(d[2]);
            }
}

namespace {

// Value noise whose lattice repeats every `period` cells along x, and five octaves of it (each octave
// doubles the frequency and the period), 0..1.
float periodic_noise(float x, float y, int period, std::uint32_t seed)
{
    int ix = int(std::floor(x)), iy = int(std::floor(y));
    float fx = x - float(ix), fy = y - float(iy);
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    // In C++ the remainder of a negative number is negative, hence the second step: with a period
    // of 8, cell -1 becomes 7 and cell 8 becomes 0. Only x wraps; y runs on freely.
    auto at = [&](int cx, int cy) { return lattice(((cx % period) + period) % period, cy, seed); };
    float a = at(ix, iy), b = at(ix + 1, iy), c = at(ix, iy + 1), d = at(ix + 1, iy + 1);
    return a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy;
}

float periodic_fbm(float x, float y, int period, std::uint32_t seed)
{
    float sum = 0, weight = 0.5f, total = 0;
    for (int octave = 0; octave < 5; ++octave) {
        sum += periodic_noise(x, y, period, seed + std::uint32_t(octave)) * weight;
        total += weight;
        // x and period must grow by the same whole factor, so that each octave closes at the same
        // place on the map: 8 cells, then 16, then 32.
        x *= 2;
        y *= 2;
        period *= 2;
        weight *= 0.5f;
    }
    return sum / total;
}

} // namespace

void draw_cloud_map(int width, int height, std::uint32_t seed, std::vector<std::uint32_t>& argb)
{
    argb.assign(std::size_t(width) * std::size_t(height), 0);
    const float pi = 3.14159265f;
    const int period = 8; // cells across the map, so that its left and right edges meet
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float u = (float(x) + 0.5f) / float(width), v = (float(y) + 0.5f) / float(height);
            // The picture's shape sets the number of cells down the map. At 512 x 256 there are 8
            // each way, 64 pixels wide and 32 tall, so the clouds stretch sideways.
            float n =
                periodic_fbm(u * float(period), v * float(period) * 0.5f * float(width) / float(height), period, seed);
            // Bands along the latitude, bent by the same noise so that they do not run straight.
            float bands = 0.5f + 0.5f * std::sin(v * 11.0f + n * 4.0f);
            // Cuts off thin cloud and steepens the rest: n = 0.6 and bands = 0.5 give (0.42 + 0.15
            // - 0.42) x 3.2 = 0.48.
            float density = std::clamp((n * 0.7f + bands * 0.3f - 0.42f) * 3.2f, 0.0f, 1.0f);
            // Broken up by a finer noise, so that the thickest places show as many clouds with gaps
            // between them rather than one unbroken sheet.
            const float fine = periodic_fbm(u * float(period * 4), v * float(period * 2) * float(width) / float(height),
                                            period * 4, seed + 7u);
            // Fine noise below 0.4 opens a gap, and above 0.65 leaves the density as it was.
            density *= std::clamp((fine - 0.4f) * 4.0f, 0.0f, 1.0f);
            // Thin towards the poles.
            density *= std::clamp(std::sin(v * pi) * 1.6f, 0.0f, 1.0f);
            argb[std::size_t(y) * std::size_t(width) + std::size_t(x)] = pack(Rgb{255, 255, 255}, density * 255.0f);
        }
}

void draw_labelled_icon(int width, int height, const char* label, std::uint32_t colour, std::vector<std::uint32_t>& argb,
                        int margin, int top)
{
    argb.assign(std::size_t(width) * std::size_t(height), 0u);
    Canvas c(width, height, argb);
    const Rgb ink = rgb(colour);
    // A rounded frame over a dim, half-clear plate, in the rows from `top` down.
    const int h = height - top;
    // At least 2, so that r - 2 in the edge test below does not go negative.
    const int r = std::max(2, std::min(width, h) / 8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < width; ++x) {
            // How far the pixel lies beyond the centre of the nearest corner arc, or 0 between the
            // arcs. Both are above zero only in the corners, so the d2 test trims just those: with
            // r = 8 on a 64 x 64 plate, (0, 0) gives 128 > 64 and stays clear.
            const int dx = std::max({r - x, x - (width - 1 - r), 0}), dy = std::max({r - y, y - (h - 1 - r), 0});
            const int d2 = dx * dx + dy * dy;
            if (d2 > r * r) continue;
            const bool edge = x < 2 || y < 2 || x >= width - 2 || y >= h - 2 || d2 > (r - 2) * (r - 2);
            // Written straight into argb because Canvas::put would make the plate opaque.
            argb[std::size_t(y + top) * std::size_t(width) + std::size_t(x)] =
                edge ? pack(ink) : pack(scaled(ink, 0.25f), 128.0f);
        }
    // Grows while the next size still fits, with 8 rows spare in height. On 64 x 64 with a margin
    // of 4, two letters reach size 5, as 11 x 5 = 55 fits in 56. A label too long even for size 1
    // is still drawn at size 1.
    int size = 1;
    while (Canvas::text_width(label, size + 1) <= width - 2 * margin && 7 * (size + 1) <= h - 8) ++size;
    const int tx = width / 2 - Canvas::text_width(label, size) / 2, ty = top + h / 2 - 7 * size / 2;
    c.text(label, tx, ty, size, [&](int, int) { return mix(ink, Rgb{255, 255, 255}, 0.5f); });
}

void draw_portrait_picture(int width, int height, const char* caption, std::uint32_t colour, std::uint32_t seed,
                           std::vector<std::uint32_t>& argb)
{
    // The seed's bytes pick the skin, the hair, the hair's cut and the uniform's shade, so that every
    // crew member of the demo looks like somebody of his own.
    static const Rgb skins[] = {{236, 196, 164}, {212, 164, 124}, {176, 124, 88}, {124, 84, 60}, {226, 184, 150}};
    static const Rgb hairs[] = {{40, 30, 24}, {96, 60, 30}, {200, 160, 90}, {150, 150, 150}, {120, 40, 24}};
    const Rgb ink = rgb(colour);
    // The lowest byte picks the skin and the next the hair. A seed of 0x00010203 gives skin 3,
    // hair 2, cut 1 and the darkest uniform.
    const Rgb skin = skins[(seed >> 0 & 0xff) % 5], hair = hairs[(seed >> 8 & 0xff) % 5];
    const int cut = int(seed >> 16 & 0xff) % 3;
    const Rgb uniform = scaled(ink, 0.35f + 0.1f * float(seed >> 24 & 3));
    argb.assign(std::size_t(width) * std::size_t(height), 0u);
    Canvas c(width, height, argb);
    // A null or empty caption takes no strip, and the figure then uses the full height.
    const int caption_h = caption && caption[0] ? 12 : 0;
    const int ph = height - caption_h; // the picture above the caption
    // A backdrop darkening downwards, so that no pixel is black (black is clear in the screens' blits).
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) c.put(x, y, mix(scaled(ink, 0.45f), Rgb{16, 20, 28}, float(y) / float(height)));
    // Sizes are fractions of the picture, so the figure scales with it. The half-pixel centre
    // keeps it symmetric: at a width of 64 it is 31.5, equally far from columns 0 and 63.
    const float cx = (width - 1) / 2.0f, hy = ph * 0.40f, rx = width * 0.21f, ry = ph * 0.25f;
    for (int y = 0; y < ph; ++y)
        for (int x = 0; x < width; ++x) {
            const float dx = (x - cx) / rx, dy = (y - hy) / ry;
            // Shoulders: a wide half ellipse from the neck down, with a collar in the ink colour.
            const float sx = (x - cx) / (width * 0.46f), sy = (y - ph) / (ph * 0.30f);
            // Tested before the neck and the head, so the shoulders win wherever they overlap.
            if (sx * sx + sy * sy <= 1.0f) {
                const bool collar = std::fabs(x - cx) < width * 0.10f && y < ph - ph * 0.18f;
                c.put(x, y, collar ? ink : mix(uniform, Rgb{0, 0, 0}, 0.3f * std::fabs(sx)));
                continue;
            }
            const float d = dx * dx + dy * dy;
            // The neck, below the head and behind it: the chin and the mouth stay in front.
            if (d > 1.0f && std::fabs(x - cx) < rx * 0.45f && y > hy && y < ph - ph * 0.22f) {
                // Darker than the face, so that the chin stands out against it.
                c.put(x, y, scaled(skin, 0.8f));
                continue;
            }
            if (d > 1.0f) {
                // Hair around the head for the longer cuts.
                if (cut == 2 && d <= 1.35f && dy < 0.6f) c.put(x, y, hair);
                // Outside the figure the backdrop painted earlier stays.
                continue;
            }
            // Cut 0 has a high hairline and bare sides. The other cuts start lower and also cover
            // the sides of the head down to dy = 0.3.
            const bool cap = dy < (cut == 0 ? -0.55f : -0.35f) || (cut != 0 && std::fabs(dx) > 0.85f && dy < 0.3f);
            Rgb v = cap ? hair : mix(skin, Rgb{0, 0, 0}, 0.35f * std::max(0.0f, dx)); // lit from the left
            // Eyes, brows and a mouth.
            const float ex = std::fabs(dx) - 0.38f, ey = dy + 0.08f;
            // Using |dx| draws both eyes with one test, and the factor 4 makes them half as tall
            // as wide. The pupil must follow the white, since it overwrites its middle.
            if (!cap && ex * ex + ey * ey * 4.0f < 0.012f) v = Rgb{250, 250, 250};
            if (!cap && ex * ex + ey * ey * 4.0f < 0.004f) v = Rgb{30, 40, 60};
            if (!cap && std::fabs(dy + 0.26f) < 0.05f && std::fabs(dx) > 0.2f && std::fabs(dx) < 0.6f) v = hair;
            if (!cap && std::fabs(dy - 0.5f) < 0.05f && std::fabs(dx) < 0.28f) v = Rgb{150, 70, 70};
            c.put(x, y, v);
        }
    // Painted after the figure so that the strip is clean. The 7-pixel text starts 3 rows down in
    // its 12.
    if (caption_h) {
        for (int y = ph; y < height; ++y)
            for (int x = 0; x < width; ++x) c.put(x, y, Rgb{20, 24, 32});
        const int tx = width / 2 - Canvas::text_width(caption, 1) / 2;
        c.text(caption, tx, ph + 3, 1, [&](int, int) { return mix(ink, Rgb{255, 255, 255}, 0.5f); });
    }
    // A thin frame in the ink colour.
    for (int x = 0; x < width; ++x) c.put(x, 0, ink), c.put(x, height - 1, ink);
    // The frame comes last so that neither the shoulders nor the caption strip cover it.
    for (int y = 0; y < height; ++y) c.put(0, y, ink), c.put(width - 1, y, ink);
}

void draw_popup_picture(int width, int height, const std::vector<std::string>& labels, std::uint32_t colour, bool lit,
                        std::vector<std::uint32_t>& argb)
{
    // A dark plate (never pure black, which the pop-up's blits leave out) with a frame, and one row of
    // 19 pixels per label from row 11 on; the lit picture fills the rows and whitens the labels.
    const Rgb ink = rgb(colour);
    const Rgb plate{24, 30, 40};
    argb.assign(std::size_t(width) * std::size_t(height), pack(plate));
    Canvas c(width, height, argb);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (x < 2 || y < 2 || x >= width - 2 || y >= height - 2) c.put(x, y, ink);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        // Rows start at 11, 30, 49 and so on. The highlight fills 17 of the 19 pixels, which
        // leaves a dark gap between neighbouring rows.
        const int top = 11 + 19 * int(i);
        if (lit)
            for (int y = top + 1; y < top + 18 && y < height; ++y)
                for (int x = 4; x < width - 4; ++x) c.put(x, y, scaled(ink, 0.45f));
        const Rgb text_colour = lit ? Rgb{255, 255, 255} : mix(ink, Rgb{255, 255, 255}, 0.3f);
        // Double size if it fits with 12 pixels free on either side: at a width of 120, eight
        // letters take 94 of the 96 allowed, while nine would take 106 and drop to size 1.
        const int size = Canvas::text_width(labels[i].c_str(), 2) <= width - 24 ? 2 : 1;
        // Centres the text in its row: 2 pixels down at size 2 and 6 at size 1.
        c.text(labels[i].c_str(), 12, top + (19 - 7 * size) / 2, size, [&](int, int) { return text_colour; });
    }
}

void draw_galaxy_picture(int width, int height, const std::vector<GalaxyDot>& dots, std::uint32_t colour,
                         std::vector<std::uint32_t>& argb)
{
    argb.assign(std::size_t(width) * std::size_t(height), 0xff000000u);
    Canvas c(width, height, argb);
    // A dim sky with a faint grid every 64 pixels, so that scrolling shows.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Rgb sky{6.0f, 8.0f, 20.0f + 10.0f * fbm(float(x) / 180.0f, float(y) / 180.0f, 7u)};
            if (x % 64 == 0 || y % 64 == 0) sky = added(sky, Rgb{10.0f, 14.0f, 24.0f});
            const std::uint32_t h = hash(std::uint32_t(x), std::uint32_t(y), 0x5eedu);
            // About one pixel in 997 becomes a star, its brightness from 0.3 to 0.9 taken from the
            // same hash. Testing each pixel keeps the density equal at any map size without a star
            // count.
            if (h % 997 == 0) sky = added(sky, scaled(Rgb{255.0f, 255.0f, 255.0f}, 0.3f + float(h % 7) / 10.0f));
            c.put(x, y, sky);
        }
    const Rgb ink = rgb(colour);
    for (const GalaxyDot& dot : dots) {
        // A filled disc of radius 4, nine pixels across; put clips dots that lie near or beyond
        // the border.
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx)
                if (dx * dx + dy * dy <= 16) c.put(dot.x + dx, dot.y + dy, ink);
        // Starting 3 rows above the dot's centre puts the 7-row text level with it, and 8 pixels
        // to the right clears the disc.
        c.text(dot.name.c_str(), dot.x + 8, dot.y - 3, 1, [&](int, int) { return mix(ink, Rgb{255, 255, 255}, 0.5f); });
    }
}
