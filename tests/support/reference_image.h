#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

// Reference pictures for rendering tests. A test renders headless, reads the frame back and compares
// it with a PNG kept in the repository (tests/<area>/reference/<name>.png) within a per-test
// tolerance. On a mismatch the actual picture and a difference picture (bad pixels red over the
// dimmed actual) are written to <build>/test-output/ and the message names them.
//
// References are made or remade deliberately: run the test with ORVAX_UPDATE_REFERENCES=1 and it
// writes its picture as the new reference (and passes); review the PNG before committing it.
struct ReferenceResult {
    bool ok = false;
    std::string message;
};

// `bgra` holds width x height pixels, rows packed, bytes B, G, R, A. A pixel is bad when one of its
// colour channels differs by more than `tolerance`; the comparison fails when more than
// `max_bad_pixels` are bad. Alpha is ignored (back buffers need not keep it).
ReferenceResult compare_reference_image(const std::filesystem::path& reference, const std::filesystem::path& output_dir,
                                        const std::uint8_t* bgra, int width, int height, int tolerance,
                                        int max_bad_pixels = 0);

#ifdef ORVAX_SOURCE_DIR
// The reference of a test of `area` (tests/<area>/reference/<name>.png) with output under the build tree.
inline ReferenceResult compare_test_reference(const std::string& area, const std::string& name,
                                              const std::uint8_t* bgra, int width, int height, int tolerance,
                                              int max_bad_pixels = 0)
{
    return compare_reference_image(
        std::filesystem::path(ORVAX_SOURCE_DIR) / "tests" / area / "reference" / (name + ".png"),
        std::filesystem::path(ORVAX_BINARY_DIR) / "test-output", bgra, width, height, tolerance, max_bad_pixels);
}
#endif
