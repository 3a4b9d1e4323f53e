// The demo planet's sky, water and cloud files.
#include "tools/content/build_sky_files.h"

#include "platform/image/tga_codec.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// Scrambles two integers into 32 bits with unsigned arithmetic alone, which wraps by definition,
// so a given pair yields the same value on every run. The offset added to b keeps the pair (0, 0)
// from hashing to 0.
std::uint32_t hash(std::uint32_t a, std::uint32_t b)
{
    std::uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

// Uses the low 16 bits, giving 65536 even steps from 0 to 1 with both ends included: 0xFFFF gives
// exactly 1.
float unit(std::uint32_t a, std::uint32_t b)
{
    return static_cast<float>(hash(a, b) & 0xFFFF) / 65535.0f;
}

// Smooth noise that repeats every `size` texels, from a lattice of `period` cells.
float noise(int x, int y, int size, int period, std::uint32_t seed)
{
    // The width of a lattice cell in texels: size 64 and period 4 give 16, so x = 24 lies at fx =
    // 1.5, midway between columns 1 and 2.
    const float step = static_cast<float>(size) / static_cast<float>(period);
    const float fx = static_cast<float>(x) / step, fy = static_cast<float>(y) / step;
    const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    const float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
    // The curve is flat at 0 and 1, so neighbouring cells join without a visible crease.
    const auto s = [](float t) { return t * t * (3.0f - 2.0f * t); };
    // The last cell blends back into column or row 0, which makes the picture tile: with period 4,
    // x0 = 3 gives x1 = 0.
    const int x1 = (x0 + 1) % period, y1 = (y0 + 1) % period;
    const auto at = [seed, period](int i, int j) { return unit(static_cast<std::uint32_t>(i + period * j), seed); };
    const float top = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * s(tx);
    const float bottom = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * s(tx);
    return top + (bottom - top) * s(ty);
}

// Adds octaves of noise, doubling the period and cutting the weight to 0.55 each time; size 64
// uses periods 4, 8, 16 and 32. Dividing by the total weight keeps the result in 0..1. The size
// must be at least 8, or no octave runs and the total stays 0.
float fractal(int x, int y, int size, std::uint32_t seed)
{
    float sum = 0.0f, weight = 1.0f, total = 0.0f;
    for (int period = 4; period <= size / 2; period *= 2) {
        // Adding the period to the seed gives each octave a lattice of its own.
        sum += weight * noise(x, y, size, period, seed + static_cast<std::uint32_t>(period));
        total += weight;
        weight *= 0.55f;
    }
    return sum / total;
}

std::uint8_t byte(float v)
{
    return static_cast<std::uint8_t>(std::clamp(static_cast<int>(std::lround(v)), 0, 255));
}

// A square picture from a function giving (red, green, blue, alpha) in 0..255.
template <class F> std::string picture(int size, F texel)
{
    std::vector<std::uint8_t> bgra(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Starts uninitialised, so the texel function must set all four channels.
            float c[4];
            texel(x, y, c);
            std::uint8_t* p = &bgra[static_cast<std::size_t>((y * size + x) * 4)];
            // The encoder is handed blue first, so red and blue swap places here.
            p[0] = byte(c[2]), p[1] = byte(c[1]), p[2] = byte(c[0]), p[3] = byte(c[3]);
        }
    const std::vector<std::uint8_t> file = tga_encode(bgra.data(), size, size);
    return std::string(file.begin(), file.end());
}

// A moment in minutes after midnight with its two colours, channels in 0..255. Keys must stand in
// rising order of minute, because colour_at divides by the gap between neighbours.
struct Key {
    float minute;
    float dome[3];
    float fog[3];
};

// The day's colours: night, dawn at 6:00, noon, dusk at 18:00.
const Key day_keys[] = {
    {0.0f, {6, 8, 26}, {10, 12, 24}},         {270.0f, {10, 12, 36}, {14, 16, 30}},
    {330.0f, {90, 70, 110}, {80, 70, 90}},     {360.0f, {235, 150, 100}, {200, 160, 140}},
    {420.0f, {140, 180, 230}, {170, 180, 190}}, {720.0f, {90, 150, 240}, {190, 205, 220}},
    {1020.0f, {130, 170, 230}, {175, 185, 195}}, {1080.0f, {230, 120, 80}, {190, 140, 120}},
    {1140.0f, {40, 34, 70}, {40, 36, 56}},      {1440.0f, {6, 8, 26}, {10, 12, 24}},
};

// Blends linearly between the two keys around the minute: 345 lies halfway from 330 to 360, so the
// dome's first channel is (90 + 235) / 2 = 162.5. A minute past 1440 matches no pair and leaves
// both outputs unset.
void colour_at(float minute, float dome[3], float fog[3])
{
    for (std::size_t k = 1; k < std::size(day_keys); ++k) {
        const Key &a = day_keys[k - 1], &b = day_keys[k];
        if (minute > b.minute) continue;
        const float t = (minute - a.minute) / (b.minute - a.minute);
        for (int c = 0; c < 3; ++c) {
            dome[c] = a.dome[c] + (b.dome[c] - a.dome[c]) * t;
            fog[c] = a.fog[c] + (b.fog[c] - a.fog[c]) * t;
        }
        return;
    }
}

// 512 steps of fog and dome colour; step s shows minute (s - 128) x 2.8125 of the day.
std::string fog_table()
{
    // Eight bytes a step: fog in bytes 0 to 2, dome in 4 to 6, while bytes 3 and 7 stay zero.
    std::string table(4096, '\0');
    for (int s = 0; s < 512; ++s) {
        float minute = static_cast<float>(s - 128) * 2.8125f;
        // Step 0 comes to -360 and wraps to 1080, the dusk key; step 128 is midnight and step 511
        // ends at 1077.1875, just short of dusk again.
        if (minute < 0.0f) minute += 1440.0f;
        float dome[3], fog[3];
        colour_at(minute, dome, fog);
        for (int c = 0; c < 3; ++c) {
            table[static_cast<std::size_t>(8 * s + c)] = static_cast<char>(byte(fog[c]));
            table[static_cast<std::size_t>(8 * s + 4 + c)] = static_cast<char>(byte(dome[c]));
        }
    }
    return table;
}

// Generated stars, one a line: right ascension hhmmss.s, declination +-ddmmss, magnitude -1.5 .. 6,
// most of them faint.
std::string star_file()
{
    std::string text;
    char line[64];
    for (std::uint32_t n = 0; n < 400; ++n) {
        const float ra = unit(n, 1) * 24.0f;
        // The arcsine of an even spread over -1..1 scatters the stars evenly over the sphere;
        // evenly spread angles would crowd them at the poles.
        const float dec = std::asin(unit(n, 2) * 2.0f - 1.0f) * 57.29578f;
        // The exponent below 1 pushes values up, towards faint: 0.5 becomes about 0.66, hence
        // magnitude 3.45 instead of 2.25.
        const float magnitude = -1.5f + 7.5f * std::pow(unit(n, 3), 0.6f);
        const int h = static_cast<int>(ra), m = static_cast<int>((ra - static_cast<float>(h)) * 60.0f);
        const float s = (ra - static_cast<float>(h) - static_cast<float>(m) / 60.0f) * 3600.0f;
        // Splitting the absolute value lets truncation work alike on both sides of the equator.
        // The sign is printed from dec itself, since -0.5 degrees has a degree part of 0 and would
        // lose it.
        const float d = std::fabs(dec);
        const int dd = static_cast<int>(d), dm = static_cast<int>((d - static_cast<float>(dd)) * 60.0f);
        const int ds = static_cast<int>((d - static_cast<float>(dd) - static_cast<float>(dm) / 60.0f) * 3600.0f);
        // Capping the seconds at 59.9 stops a value such as 59.97 from being printed as 60.0.
        std::snprintf(line, sizeof line, "%02d%02d%04.1f %c%02d%02d%02d %.2f\r\n", h, m, std::min(s, 59.9f),
                      dec < 0.0f ? '-' : '+', dd, dm, std::min(ds, 59), magnitude);
        text += line;
    }
    return text;
}

// Cloud density: soft patches with gaps between them.
float density(int x, int y, int size)
{
    const float f = fractal(x, y, size, 77);
    // Noise up to 0.42 is an empty gap and noise from about 0.73 is full density; 0.5 gives 0.256,
    // or about 65 of 255.
    return std::clamp((f - 0.42f) * 3.2f, 0.0f, 1.0f) * 255.0f;
}

} // namespace

std::map<std::string, std::string> demo_sky_set_files()
{
    std::map<std::string, std::string> files;
    files["fog_temperate.raw"] = fog_table();
    files["yale65.txt"] = star_file();
    files["mapDet.tga"] = picture(64, [](int x, int y, float c[4]) {
        const float g = 170.0f + 85.0f * fractal(x, y, 64, 5);
        c[0] = c[1] = c[2] = g;
        c[3] = 255.0f;
    });
    files["clouds1.tga"] = picture(64, [](int x, int y, float c[4]) {
        c[0] = c[1] = c[2] = 255.0f;
        c[3] = density(x, y, 64);
    });
    return files;
}

std::map<std::string, std::string> demo_sky_game_files()
{
    std::map<std::string, std::string> files;
    const auto water = [](float r, float g, float b, float alpha) {
        // Captures by value, because the returned function runs after the colour parameters of
        // water are gone.
        return [=](int x, int y, float c[4]) {
            // Brightness swings between 0.75 and 1.25 of the given colour, while alpha stays
            // constant.
            const float w = 0.75f + 0.5f * fractal(x, y, 128, 11);
            c[0] = r * w, c[1] = g * w, c[2] = b * w;
            c[3] = alpha;
        };
    };
    files["water1r.tga"] = picture(128, water(40, 110, 150, 210));
    files["water1.tga"] = picture(128, water(50, 100, 150, 200));
    files["water_fb.tga"] = picture(128, water(45, 95, 140, 190));
    // Signed offsets around 128 in red and green, the luminance in blue.
    files["Waterbump3.tga"] = picture(64, [](int x, int y, float c[4]) {
        // Both angles make one full turn over the 64 texels, so the bumps tile; the inner sines
        // bend the wave fronts.
        const float a = 6.2831853f * static_cast<float>(x) / 64.0f, b = 6.2831853f * static_cast<float>(y) / 64.0f;
        c[0] = 128.0f + 60.0f * std::sin(a + 2.0f * std::sin(b));
        c[1] = 128.0f + 60.0f * std::cos(b + 2.0f * std::sin(a));
        c[2] = 255.0f;
        c[3] = 255.0f;
    });
    // For the pixel program the colour perturbs and the alpha is the density.
    files["cloudsP.tga"] = picture(128, [](int x, int y, float c[4]) {
        // Separate seeds make the two perturbing channels independent. The density has its own
        // fixed seed, so the cloud shapes match those of the two white textures below.
        c[0] = 255.0f * fractal(x, y, 128, 21);
        c[1] = 255.0f * fractal(x, y, 128, 22);
        c[2] = 128.0f;
        c[3] = density(x, y, 128);
    });
    const auto white = [](int x, int y, float c[4]) {
        c[0] = c[1] = c[2] = 255.0f;
        c[3] = density(x, y, 128);
    };
    files["cloudsN.tga"] = picture(128, white);
    files["clouds_fb.tga"] = picture(128, white);
    return files;
}

// Stops at the first file that fails; those already written stay on disk.
bool build_sky_files(const std::filesystem::path& set_folder, const std::filesystem::path& game_folder)
{
    const auto write = [](const std::filesystem::path& path, const std::string& bytes) {
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        std::FILE* f = std::fopen(path.c_str(), "wb");
        const bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        // A short write still closes the file, and the result of closing counts too, because
        // buffered bytes may fail only when flushed.
        if (!f || std::fclose(f) != 0 || !ok) {
            std::fprintf(stderr, "build-content: cannot write %s\n", path.c_str());
            return false;
        }
        return true;
    };
    for (const auto& [name, bytes] : demo_sky_set_files())
        if (!write(set_folder / name, bytes)) return false;
    for (const auto& [name, bytes] : demo_sky_game_files())
        if (!write(game_folder / "pte3" / "ptetex" / name, bytes)) return false;
    return true;
}
