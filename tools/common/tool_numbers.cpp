/*
 * Parses a signed whole number by taking off the sign and the 0x prefix, reading the rest as an
 * unsigned magnitude and then applying sign and range. On failure it prints the message and leaves
 * the output as it was.
 */
#include "tools/common/tool_numbers.h"

#include <charconv>
#include <cinttypes>
#include <cstdio>

bool tool_parse_int64(const std::string& text, const char* what, std::int64_t min, std::int64_t max, std::int64_t& out)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    bool negative = false;
    if (begin != end && *begin == '-') {
        negative = true;
        ++begin;
    }
    int base = 10;
    // A bare "0x" stays decimal and fails at the x. "-0x10" becomes magnitude 16 and then -16.
    if (end - begin > 2 && begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X')) {
        base = 16;
        begin += 2;
    }
    std::uint64_t magnitude = 0;
    // from_chars would take a second sign; the sign was taken above.
    const bool digits = begin != end && *begin != '-' && *begin != '+';
    const auto [ptr, ec] = digits ? std::from_chars(begin, end, magnitude, base)
                                  : std::from_chars_result{begin, std::errc::invalid_argument};
    // Trailing characters are refused: "12a" stops before the end.
    bool ok = digits && ec == std::errc() && ptr == end;
    std::int64_t value = 0;
    if (ok) {
        if (negative) {
            // The negative side reaches one further than the positive, so INT64_MIN is accepted;
            // the unsigned subtraction avoids signed overflow.
            ok = magnitude <= static_cast<std::uint64_t>(INT64_MAX) + 1;
            value = ok ? static_cast<std::int64_t>(0 - magnitude) : 0;
        } else {
            ok = magnitude <= static_cast<std::uint64_t>(INT64_MAX);
            value = ok ? static_cast<std::int64_t>(magnitude) : 0;
        }
    }
    if (!ok || value < min || value > max) {
        std::fprintf(stderr, "orvax-tool: %s must be a whole number from %" PRId64 " to %" PRId64 ", not '%s'\n", what,
                     min, max, text.c_str());
        return false;
    }
    out = value;
    return true;
}
