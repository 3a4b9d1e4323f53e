// Compares a PNG written by a run of the game with a reference picture, for the headless tests that
// drive the game itself:
//   orvax-compare-reference REFERENCE ACTUAL OUTPUT_DIR TOLERANCE MAX_BAD_PIXELS
// Exit status 0 when the pictures match (or ORVAX_UPDATE_REFERENCES=1 wrote the reference), 1 when they
// do not (the actual and difference pictures are then in OUTPUT_DIR), 2 on bad arguments or input.
#include "platform/image/png_codec.h"
#include "support/reference_image.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

bool parse_count(const char* text, int& value)
{
    const char* end = text + std::strlen(text);
    auto r = std::from_chars(text, end, value);
    return r.ec == std::errc() && r.ptr == end && value >= 0;
}

} // namespace

int main(int argc, char** argv)
{
    int tolerance = 0, max_bad = 0;
    if (argc != 6 || !parse_count(argv[4], tolerance) || !parse_count(argv[5], max_bad)) {
        std::fprintf(stderr, "usage: orvax-compare-reference REFERENCE ACTUAL OUTPUT_DIR TOLERANCE MAX_BAD_PIXELS\n");
        return 2;
    }
    std::ifstream f(argv[2], std::ios::binary);
    if (!f) {
        std::fprintf(stderr, "cannot read %s\n", argv[2]);
        return 2;
    }
    std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    Image actual;
    std::string error;
    if (!png_decode(file, actual, &error)) {
        std::fprintf(stderr, "%s is not a readable PNG: %s\n", argv[2], error.c_str());
        return 2;
    }
    // One A8R8G8B8 level: bytes B, G, R, A; rows packed for the comparison.
    const ImageLevel& level = actual.at(0, 0);
    const int width = level.width, height = level.height;
    std::vector<std::uint8_t> bgra(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        std::memcpy(bgra.data() + std::size_t(y) * width * 4, level.data.data() + std::size_t(y) * level.row_pitch,
                    std::size_t(width) * 4);
    ReferenceResult result = compare_reference_image(argv[1], argv[3], bgra.data(), width, height, tolerance, max_bad);
    if (!result.message.empty()) std::fprintf(result.ok ? stdout : stderr, "%s\n", result.message.c_str());
    return result.ok ? 0 : 1;
}
