#pragma once
#include <cstdint>
#include <string>

// Number arguments of the orvax-tool subcommands: decimal, or hexadecimal after 0x. False (with a
// message naming the argument) when the text is not a whole number in the range.
bool tool_parse_int64(const std::string& text, const char* what, std::int64_t min, std::int64_t max, std::int64_t& out);
