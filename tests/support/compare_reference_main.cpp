// Compares a PNG written by a run of the game with a reference picture, for the headless tests that
// drive the game itself:
//   orvax-compare-reference REFERENCE ACTUAL OUTPUT_DIR TOLERANCE MAX_BAD_PIXELS [X,Y,W,H]
// With X,Y,W,H the reference is only that rectangle of the actual picture (one button, say).
// Exit status 0 when the pictures match (or ORVAX_UPDATE_REFERENCES=1 wrote the reference), 1 when they
// do not (the actual and difference pictures are then in OUTPUT_DIR), 2 on bad arguments or input.
//   orvax-compare-reference --pixels ACTUAL X,Y ...
// prints "X,Y R G B" for each point of the picture, one a line (status 2 for a point outside it).
#include "platform/image/png_codec.h"
#include "support/reference_image.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <iterator>
#include <vector>

namespace {

bool parse_count(const char* text, int& value)
{
    const char* end = text + std::strlen(text);
    auto r = std::from_chars(text, end, value);
    return r.ec == std::errc() && r.ptr == end && value >= 0;
}

// "X,Y,W,H": a rectangle of at least one pixel.
bool parse_rectangle(const char* text, int (&value)[4])
{
    const char* at = text;
    const char* end = text + std::strlen(text);
    for (int i = 0; i < 4; ++i) {
        auto r = std::from_chars(at, end, value[i]);
        if (r.ec != std::errc() || value[i] < 0 || (i < 3 ? r.ptr == end || *r.ptr != ',' : r.ptr != end))
            return false;
        at = r.ptr + 1;
    }
    return value[2] > 0 && value[3] > 0;
}

bool read_png(const char* path, Image& image)
{
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        std::fprintf(stderr, "cannot read %s\n", path);
        return false;
    }
    std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::string error;
    if (!png_decode(file, image, &error)) {
        std::fprintf(stderr, "%s is not a readable PNG: %s\n", path, error.c_str());
        return false;
    }
    return true;
}

int print_pixels(int argc, char** argv)
{
    Image image;
    if (argc < 4 || !read_png(argv[2], image)) return 2;
    const ImageLevel& level = image.at(0, 0);
    for (int k = 3; k < argc; ++k) {
        int x = -1, y = -1;
        const char* comma = std::strchr(argv[k], ',');
        if (!comma || !parse_count(std::string(argv[k], static_cast<std::size_t>(comma - argv[k])).c_str(), x) || !parse_count(comma + 1, y) ||
            x >= level.width || y >= level.height) {
            std::fprintf(stderr, "%s is no point of the picture\n", argv[k]);
            return 2;
        }
        const std::uint8_t* p = level.data.data() + std::size_t(y) * level.row_pitch + std::size_t(x) * 4;
        std::printf("%d,%d %d %d %d\n", x, y, p[2], p[1], p[0]);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--pixels") == 0) return print_pixels(argc, argv);
    int tolerance = 0, max_bad = 0;
    int crop[4] = {};
    if (argc < 6 || argc > 7 || !parse_count(argv[4], tolerance) || !parse_count(argv[5], max_bad) ||
        (argc == 7 && !parse_rectangle(argv[6], crop))) {
        std::fprintf(stderr,
                     "usage: orvax-compare-reference REFERENCE ACTUAL OUTPUT_DIR TOLERANCE MAX_BAD_PIXELS [X,Y,W,H]\n");
        return 2;
    }
    Image actual;
    if (!read_png(argv[2], actual)) return 2;
    // One A8R8G8B8 level: bytes B, G, R, A; rows packed for the comparison.
    const ImageLevel& level = actual.at(0, 0);
    if (argc == 7 && (crop[0] + crop[2] > level.width || crop[1] + crop[3] > level.height)) {
        std::fprintf(stderr, "%s lies outside the %dx%d picture\n", argv[6], level.width, level.height);
        return 2;
    }
    const int width = argc == 7 ? crop[2] : level.width, height = argc == 7 ? crop[3] : level.height;
    std::vector<std::uint8_t> bgra(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        std::memcpy(bgra.data() + std::size_t(y) * width * 4,
                    level.data.data() + std::size_t(y + crop[1]) * level.row_pitch + std::size_t(crop[0]) * 4,
                    std::size_t(width) * 4);
    ReferenceResult result = compare_reference_image(argv[1], argv[3], bgra.data(), width, height, tolerance, max_bad);
    if (!result.message.empty()) std::fprintf(result.ok ? stdout : stderr, "%s\n", result.message.c_str());
    return result.ok ? 0 : 1;
}
