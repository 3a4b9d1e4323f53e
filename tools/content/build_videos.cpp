/*
 * Draws small test pictures in memory and has write_avi turn them into AVI files under gfx/avi/.
 * build_videos drives the work: it renders the numbered frames once, encodes that one set for
 * every row of demo_videos, then adds the two logo videos, whose pictures and tone come from
 * logo_video. The first file that cannot be written ends the run.
 */
#include "tools/content/build_videos.h"

#include "platform/file_write.h"
#include "tools/content/write_avi.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace fs = std::filesystem;

const DemoVideo demo_videos[3] = {{"count24", 24, false}, {"count32", 32, false}, {"count16", 16, true}};

namespace {

constexpr int kSize = 64;
constexpr int kFrames = 8;

// Digits 0..9 on a 3x5 grid, a row in three bits (the top bit the left column).
constexpr std::uint8_t kDigits[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 2, 2, 2}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

} // namespace

std::vector<std::uint32_t> demo_video_frame(int n)
{
    std::vector<std::uint32_t> p(std::size_t(kSize) * kSize);
    // Backgrounds a step of 32 apart in red and blue, so every depth keeps them apart.
    const std::uint32_t background = 0xff000000u | std::uint32_t(32 * (n % 8)) << 16 | 0x4000u |
                                     std::uint32_t(224 - 32 * (n % 8));
    // Frame 3 gets red 96, green 64 and blue 128: red climbs as blue falls, and n % 8 keeps both
    // within a byte.
    for (std::uint32_t& v : p) v = background;
    // The number, eight pixels a cell, centred.
    const std::uint8_t* glyph = kDigits[n % 10];
    // The glyph covers 24x40 pixels, hence the margins of 20 and 12 in a 64x64 picture. Bit 2 - gx
    // picks the column: a row value of 6 is 110, which fills the left and middle cells.
    for (int gy = 0; gy < 5; ++gy)
        for (int gx = 0; gx < 3; ++gx)
            if (glyph[gy] >> (2 - gx) & 1)
                for (int y = 0; y < 8; ++y)
                    for (int x = 0; x < 8; ++x)
                        p[std::size_t(12 + gy * 8 + y) * kSize + std::size_t(20 + gx * 8 + x)] = 0xffffffffu;
    return p;
}

std::vector<std::uint8_t> logo_video(int which)
{
    constexpr int kLogoWidth = 80, kLogoHeight = 60, kLogoFrames = 16, kRate = 22050;
    AviWriteOptions o;
    o.width = kLogoWidth;
    o.height = kLogoHeight;
    o.bits = 16;
    o.bit_fields = true;
    o.rate = 8;
    std::vector<std::vector<std::uint32_t>> frames;
    const std::uint32_t background = which == 1 ? 0xff203080u : 0xff602010u;
    for (int n = 0; n < kLogoFrames; ++n) {
        std::vector<std::uint32_t> p(std::size_t(kLogoWidth) * kLogoHeight, background);
        // A white bar that crosses the picture, one step a frame.
        const int x0 = n * kLogoWidth / kLogoFrames;
        // 80 / 16 makes the bar five pixels wide; in the last frame it starts at 75 and ends at
        // the right edge, so no write leaves the row.
        for (int y = 20; y < 40; ++y)
            for (int x = x0; x < x0 + kLogoWidth / kLogoFrames; ++x) p[std::size_t(y) * kLogoWidth + std::size_t(x)] = 0xffffffffu;
        frames.push_back(std::move(p));
    }
    // Two seconds of a tone, mono 16-bit.
    const double freq = which == 1 ? 440.0 : 660.0;
    // The length matches sixteen frames at 8 a second, so sound and picture end together.
    for (int i = 0; i < 2 * kRate; ++i) {
        // A peak of 8000 fits a signed 16-bit sample. Negative samples become their two's
        // complement pattern, and the low byte is stored first.
        const auto v = std::uint16_t(std::int16_t(std::lround(8000.0 * std::sin(2.0 * std::numbers::pi * freq * i / kRate))));
        o.audio.push_back(std::uint8_t(v));
        o.audio.push_back(std::uint8_t(v >> 8));
    }
    o.audio_rate = kRate;
    o.audio_channels = 1;
    o.audio_bits = 16;
    return write_avi(o, frames);
}

bool build_videos(const fs::path& tree)
{
    std::vector<std::vector<std::uint32_t>> frames;
    for (int n = 0; n < kFrames; ++n) frames.push_back(demo_video_frame(n));
    std::error_code ec;
    fs::create_directories(tree / "gfx" / "avi", ec);
    for (const DemoVideo& v : demo_videos) {
        AviWriteOptions o;
        o.width = o.height = kSize;
        o.bits = v.bits;
        o.bit_fields = v.bit_fields;
        const fs::path file = tree / "gfx" / "avi" / (std::string(v.name) + ".avi");
        if (!write_file_atomic(file.string(), write_avi(o, frames))) {
            std::fprintf(stderr, "build-content: cannot write %s\n", file.c_str());
            return false;
        }
    }
    // The logo videos played at start-up.
    for (int which = 1; which <= 2; ++which) {
        const fs::path file = tree / "gfx" / "avi" / ("logo" + std::to_string(which) + ".avi");
        if (!write_file_atomic(file.string(), logo_video(which))) {
            std::fprintf(stderr, "build-content: cannot write %s\n", file.c_str());
            return false;
        }
    }
    return true;
}
