/*
 * Computes all demo pictures from sine waves, so no source images are needed and each run of the
 * same build gives the same pixels. One function gathers the finished bytes in a map from file
 * name to content, and the other writes that map to disk, stopping at the first failure. The
 * pictures tile because their waves complete a whole number of turns across the wrapped direction.
 */
#include "tools/content/build_gas_files.h"

#include "platform/image/tga_codec.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr double pi = 3.14159265358979323846;

std::string bytes_of(const std::vector<std::uint8_t>& v)
{
    return std::string(v.begin(), v.end());
}

// Bands across the rows, bent by a slow wave along them; both repeat over 256 samples.
std::uint8_t band_value(int x, int y, double bands, double bend, double phase)
{
    // The rows repeat after 256 only for a whole number of `bands`; gas_map passes 7 and 11.
    const double wave = std::sin((y + bend * std::sin(2.0 * pi * x / 256.0 + phase)) * 2.0 * pi * bands / 256.0);
    const double grain = std::sin(2.0 * pi * (3 * x + 5 * y) / 256.0);
    // The sum stays between 128 - 92 = 36 and 128 + 92 = 220, so the clamp is only a guard.
    return std::uint8_t(std::clamp(128.0 + 80.0 * wave + 12.0 * grain, 0.0, 255.0));
}

std::string gas_map()
{
    // 131072 is 512 x 256: each row holds 256 bytes of the left layer followed by 256 bytes of the
    // right one.
    std::vector<std::uint8_t> map(131072);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            map[std::size_t(y * 512 + x)] = band_value(x, y, 7.0, 9.0, 0.0);
            map[std::size_t(y * 512 + 256 + x)] = band_value(x, y, 11.0, 5.0, 1.3);
        }
    return bytes_of(map);
}

// White cloud wisps whose coverage is the alpha.
std::string band_texture(double bands, double phase)
{
    constexpr int size = 64;
    std::vector<std::uint8_t> bgra(size * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            std::uint8_t* p = &bgra[std::size_t((y * size + x) * 4)];
            p[0] = p[1] = p[2] = 255;
            const double v = std::sin(2.0 * pi * (y * bands + 4.0 * std::sin(2.0 * pi * x / size + phase)) / size);
            // Alpha swings between 10 and 210, so no pixel is fully clear or fully opaque.
            p[3] = std::uint8_t(std::clamp(110.0 + 100.0 * v, 0.0, 255.0));
        }
    return bytes_of(tga_encode(bgra.data(), size, size));
}

// A planet picture of 1024 x 512: latitude bands of two colours, seas and a grain, with the same
// colour along the left and right edges so that the sphere closes.
std::string planet_picture(const std::uint8_t land[3], const std::uint8_t sea[3], std::uint32_t seed)
{
    constexpr int w = 1024, h = 512;
    std::vector<std::uint8_t> bgra(std::size_t(w * h * 4));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // `lat` is measured from the top row, 0 to pi, so its cosine is largest at the poles.
            // `lon` enters the sines below only in whole multiples, which closes the seam between
            // columns 1023 and 0.
            const double lon = 2.0 * pi * x / w, lat = pi * y / h;
            const double shape = std::sin(3.0 * lon + seed) * std::sin(2.0 * lat) + 0.5 * std::sin(5.0 * lon + 2.0 * lat + seed);
            const bool is_land = shape > 0.1;
            // The eighth power keeps the pale caps near the poles: the weight is 1 at the top row,
            // 0.0625 at row 128 and 0 at the equator.
            const double polar = std::pow(std::abs(std::cos(lat)), 8.0);
            const double grain = 0.9 + 0.1 * std::sin(40.0 * lon + 17.0 * lat);
            std::uint8_t* p = &bgra[std::size_t((y * w + x) * 4)];
            for (int k = 0; k < 3; ++k) {
                const double base = (is_land ? land[k] : sea[k]) * grain;
                p[k] = std::uint8_t(std::clamp(base * (1.0 - polar) + 235.0 * polar, 0.0, 255.0));
            }
            p[3] = 255;
        }
    return bytes_of(tga_encode(bgra.data(), w, h));
}

} // namespace

std::map<std::string, std::string> demo_gas_files()
{
    std::map<std::string, std::string> files;
    files["gasmap.ref"] = gas_map();
    files["skyplane.tga"] = band_texture(2.0, 0.0);
    files["gasband.tga"] = band_texture(3.0, 0.7);
    // Blue, green, red.
    const std::uint8_t green_land[3] = {60, 130, 80}, blue_sea[3] = {140, 70, 20};
    const std::uint8_t ochre[3] = {70, 150, 200}, rust[3] = {40, 80, 160};
    files["temperate.tga"] = planet_picture(green_land, blue_sea, 1);
    files["grassland.tga"] = planet_picture(green_land, blue_sea, 2);
    files["jovian.tga"] = planet_picture(ochre, rust, 3);
    return files;
}

bool build_gas_files(const std::filesystem::path& set_folder)
{
    std::error_code ec;
    std::filesystem::create_directories(set_folder, ec);
    for (const auto& [name, bytes] : demo_gas_files()) {
        const std::filesystem::path path = set_folder / name;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) {
            std::fprintf(stderr, "build-content: cannot write %s\n", path.c_str());
            return false;
        }
        const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        // fclose comes first in the test so that the file is closed even after a short write. Its
        // result counts too, since buffered bytes may fail only when they are flushed.
        if (std::fclose(f) != 0 || !ok) {
            std::fprintf(stderr, "build-content: cannot write %s\n", path.c_str());
            return false;
        }
    }
    return true;
}
