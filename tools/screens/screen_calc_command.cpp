// screen-calc: the computer-screen helpers' answers for given values, one result line per value; no
// game directory needed.
#include "tools/common/tool_commands.h"
#include "tools/common/tool_numbers.h"

#include "crew/ptr_list.h"
#include "platform/image/pixel_format.h"
#include "screens/computer_helpers.h"
#include "screens/personal_gear.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

// Turns decimal numbers, hexadecimal pixels and names from the command line into calls of the
// screens' own helpers and prints what they return. tool_screen_calc picks the operation by its
// first argument together with the argument count, so a known operation with the wrong number of
// arguments ends at the usage text. Bad input returns 2 and a finished operation 0. No state is
// kept between calls.
const char usage[] = "usage: orvax-tool screen-calc OP ARGS...\n"
                     "  ratio-colour V F            the level colour of V out of F, as 0xAARRGGBB\n"
                     "  area CODE...                the ship area of each system index or duty code, a name a line\n"
                     "  brighten 565|888|8888 HEX... the pixels brightened, in upper-case hex of the input's width\n"
                     "  gauge PERCENT FILL_WIDTH    the columns of the fill picture a gauge draws\n"
                     "  prefix NAME CASTE RACE      the craft name with its affiliation prefix (a 28-byte name field)\n"
                     "  list-nth COUNT N            item N of a list of the items 0..COUNT-1, or none\n";

bool number(const std::string& text, const char* what, int& out)
{
    std::int64_t v = 0;
    // The limits of int are the accepted range, so the cast below cannot lose bits. On failure out
    // keeps its old value.
    if (!tool_parse_int64(text, what, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), v))
        return false;
    out = static_cast<int>(v);
    return true;
}

// A pixel of `digits` hexadecimal digits at most.
bool hex_pixel(const std::string& text, std::size_t digits, std::uint32_t& out)
{
    // The length limit keeps the shifts within 32 bits: brighten passes 4, 6 or 8 digits, and 8
    // fill the word exactly. Shorter input is right-aligned, so 1F is 0x001F.
    if (text.empty() || text.size() > digits) return false;
    out = 0;
    for (char ch : text) {
        const int digit = std::isdigit(static_cast<unsigned char>(ch)) ? ch - '0'
                          : std::isxdigit(static_cast<unsigned char>(ch))
                              ? std::toupper(static_cast<unsigned char>(ch)) - 'A' + 10
                              : -1;
        if (digit < 0) return false;
        out = out << 4 | static_cast<std::uint32_t>(digit);
    }
    return true;
}

int brighten(const ToolArgs& args)
{
    int format = 0;
    std::size_t bytes = 0;
    if (args[1] == "565") {
        format = kFormatR5G6B5;
        bytes = 2;
    } else if (args[1] == "888") {
        format = kFormatR8G8B8;
        bytes = 3;
    } else if (args[1] == "8888") {
        format = kFormatA8R8G8B8;
        bytes = 4;
    } else {
        std::fprintf(stderr, "orvax-tool screen-calc: brighten takes 565, 888 or 8888, not %s\n", args[1].c_str());
        return 2;
    }
    std::vector<std::uint8_t> row;
    for (std::size_t i = 2; i < args.size(); ++i) {
        std::uint32_t v = 0;
        if (!hex_pixel(args[i], bytes * 2, v)) {
            std::fprintf(stderr, "orvax-tool screen-calc: bad pixel %s\n", args[i].c_str());
            return 2;
        }
        // The lowest byte goes first: the 565 pixel F800 is stored as 00 F8. The loop after the
        // call must join the bytes in the same order.
        for (std::size_t b = 0; b < bytes; ++b) row.push_back(static_cast<std::uint8_t>(v >> (8 * b)));
    }
    const int width = static_cast<int>(args.size() - 2);
    // The pixels form a picture one row high, changed in place, so the pitch is the whole buffer:
    // three 888 pixels give a pitch of 9 and a width of 3.
    brighten_pixels(row.data(), format, static_cast<std::ptrdiff_t>(row.size()), width, 1);
    for (int i = 0; i < width; ++i) {
        std::uint32_t v = 0;
        for (std::size_t b = 0; b < bytes; ++b) v |= static_cast<std::uint32_t>(row[i * bytes + b]) << (8 * b);
        // Zero-padded to two digits a byte, so a 565 result of 0x1F prints as 001F.
        std::printf("%s%0*X", i ? " " : "", static_cast<int>(bytes * 2), v);
    }
    std::printf("\n");
    return 0;
}

} // namespace

int tool_screen_calc(const ToolArgs& args)
{
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        std::fputs(usage, args.empty() ? stderr : stdout);
        return args.empty() ? 2 : 0;
    }
    const std::string& op = args[0];
    int a = 0, b = 0;
    if (op == "ratio-colour" && args.size() == 3) {
        if (!number(args[1], "V", a) || !number(args[2], "F", b)) return 2;
        std::printf("0x%08X\n", ratio_colour(a, b));
        return 0;
    }
    if (op == "area" && args.size() >= 2) {
        for (std::size_t i = 1; i < args.size(); ++i) {
            // Names printed before a bad code stay in the output.
            if (!number(args[i], "CODE", a)) return 2;
            std::printf("%s\n", location_area_name(a));
        }
        return 0;
    }
    if (op == "brighten" && args.size() >= 3) return brighten(args);
    if (op == "gauge" && args.size() == 3) {
        if (!number(args[1], "PERCENT", a) || !number(args[2], "FILL_WIDTH", b)) return 2;
        std::printf("%d\n", gauge_fill_columns(a, b));
        return 0;
    }
    if (op == "prefix" && args.size() == 4) {
        if (!number(args[2], "CASTE", a) || !number(args[3], "RACE", b)) return 2;
        char name[28] = {};
        // string::copy writes no terminator; the zeroed array and the limit of 27 characters
        // provide it, and a longer name is cut.
        args[1].copy(name, sizeof name - 1);
        std::printf("%s\n", craft_name_prefix(name, sizeof name, a, b));
        return 0;
    }
    if (op == "list-nth" && args.size() == 3) {
        if (!number(args[1], "COUNT", a) || !number(args[2], "N", b)) return 2;
        // Checked before the vector is sized, as a negative count would become a huge size_t.
        if (a < 0 || a > 10000) {
            std::fprintf(stderr, "orvax-tool screen-calc: COUNT must be 0..10000\n");
            return 2;
        }
        // Sized in full before the list takes addresses, since growing the vector would move the
        // numbers away from the stored pointers.
        std::vector<int> items(static_cast<std::size_t>(a));
        PtrList<int> list(list_borrows);
        for (int i = 0; i < a; ++i) {
            items[static_cast<std::size_t>(i)] = i;
            list.append(&items[static_cast<std::size_t>(i)]);
        }
        const int* item = list_nth(&list, b);
        // A null item stands for an index the list does not have.
        item ? std::printf("%d\n", *item) : std::printf("none\n");
        return 0;
    }
    std::fputs(usage, stderr);
    return 2;
}
