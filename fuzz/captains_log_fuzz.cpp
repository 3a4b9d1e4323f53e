// Fuzz target: the Commlink's reading of the captain's log (records split at NUL, CR and LF) and the
// wrapping of each record into display lines.
#include "fuzz_support.h"
#include "screens/commlink_screen.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int fixed_width(const char* text)
{
    return 7 * int(std::strlen(text));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz_enter_scratch_dir(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::FILE* f = std::fopen("player.log", "wb");
    if (!f) return 0;
    const bool written = size == 0 || std::fwrite(data, 1, size, f) == size;
    std::fclose(f);
    if (!written) return 0;
    std::vector<std::string> records;
    long total = 0;
    if (!commlink_log_records("player.log", records, total)) __builtin_trap();
    long counted = 0;
    for (const std::string& r : records) {
        if (r.size() > 255 || r.find_first_of(std::string("\0\r\n", 3)) != std::string::npos) __builtin_trap();
        counted += long(r.size()) + 1;
        for (const std::string& line : commlink_wrap(r, 500, fixed_width))
            if (line.empty()) __builtin_trap();
    }
    if (counted != total) __builtin_trap();
    return 0;
}
