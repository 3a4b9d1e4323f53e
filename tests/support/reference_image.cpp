/*
 * Compares a rendered frame with a stored PNG pixel by pixel, or stores the frame as the new PNG
 * when the environment asks for it. Checks that make a comparison impossible (no file, no valid
 * PNG, another size) return early with a message and ok still false. The pixel loop counts bad
 * pixels and builds the difference picture in one pass, but files are written only once the count
 * is over the limit.
 */
#include "support/reference_image.h"

#include "platform/image/image.h"
#include "platform/image/png_codec.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// The error of create_directories is not looked at, because a folder that is still missing makes
// the open fail, and the stream then returns false.
bool write_bytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

} // namespace

ReferenceResult compare_reference_image(const std::filesystem::path& reference, const std::filesystem::path& output_dir,
                                        const std::uint8_t* bgra, int width, int height, int tolerance,
                                        int max_bad_pixels)
{
    ReferenceResult result;
    const char* update = std::getenv("ORVAX_UPDATE_REFERENCES");
    // Only the exact value "1" remakes the reference; "0" or an empty value compares as usual.
    if (update && std::strcmp(update, "1") == 0) {
        result.ok = write_bytes(reference, png_encode(bgra, width, height, 0, false));
        result.message = (result.ok ? "wrote reference " : "cannot write reference ") + reference.string();
        return result;
    }
    std::ifstream f(reference, std::ios::binary);
    if (!f) {
        result.message = "missing reference " + reference.string() + " (run with ORVAX_UPDATE_REFERENCES=1 to make it)";
        return result;
    }
    // The extra parentheses round the first argument keep this from being parsed as a function
    // declaration.
    std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    Image ref;
    std::string error;
    if (!png_decode(file, ref, &error)) {
        result.message = "unreadable reference " + reference.string() + ": " + error;
        return result;
    }
    // The loop below uses the same x and y for both pictures, so unequal sizes must stop here.
    if (ref.width() != width || ref.height() != height) {
        result.message = "reference " + reference.string() + " is " + std::to_string(ref.width()) + "x" +
                         std::to_string(ref.height()) + ", the picture " + std::to_string(width) + "x" +
                         std::to_string(height);
        return result;
    }
    const ImageLevel& level = ref.at(0, 0);
    std::vector<std::uint8_t> diff(static_cast<std::size_t>(width) * height * 4);
    int bad = 0, worst = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* a = bgra + (static_cast<std::size_t>(y) * width + x) * 4;
            // Rows of the decoded picture are row_pitch bytes apart, while those of bgra are
            // packed at width * 4.
            const std::uint8_t* r = level.data.data() + static_cast<std::size_t>(y) * level.row_pitch + x * 4;
            std::uint8_t* d = diff.data() + (static_cast<std::size_t>(y) * width + x) * 4;
            int delta = 0;
            // The largest channel difference decides, not the sum: (10, 20, 30) against (12, 20,
            // 25) gives 5, which is bad at tolerance 4 but not at 5.
            for (int c = 0; c < 3; ++c) delta = std::max(delta, std::abs(int{a[c]} - int{r[c]}));
            worst = std::max(worst, delta);
            bool is_bad = delta > tolerance;
            bad += is_bad;
            // In B, G, R order a bad pixel becomes pure red; others keep a quarter of their
            // brightness, 200 becoming 50.
            d[0] = is_bad ? 0 : static_cast<std::uint8_t>(a[0] / 4);
            d[1] = is_bad ? 0 : static_cast<std::uint8_t>(a[1] / 4);
            d[2] = is_bad ? 255 : static_cast<std::uint8_t>(a[2] / 4);
            d[3] = 255;
        }
    }
    if (bad <= max_bad_pixels) {
        result.ok = true;
        return result;
    }
    std::string stem = reference.stem().string();
    auto actual_path = output_dir / (stem + "-actual.png"), diff_path = output_dir / (stem + "-diff.png");
    write_bytes(actual_path, png_encode(bgra, width, height, 0, false));
    write_bytes(diff_path, png_encode(diff.data(), width, height, 0, false));
    result.message = std::to_string(bad) + " pixels differ from " + reference.string() + " by more than " +
                     std::to_string(tolerance) + " (largest difference " + std::to_string(worst) + "); see " +
                     actual_path.string() + " and " + diff_path.string();
    return result;
}
