/*
 * Scans definition text for two kinds of file. For section files, one brace scan finds keywords
 * and section ends, and its positions feed the token readers; callers walk sibling sections by
 * searching again from the end of the last one. For line files, LineReader hands out lines, from
 * which fixed columns are cut and turned into numbers. The functions keep no state between calls,
 * and malformed or absent input gives an empty text, 0, false or ini_npos.
 */
#include "data/definition_reader.h"

#include <charconv>
#include <climits>

namespace {

// Bytes the section grammar skips before a line or a token starts: controls and DEL. Bytes of 0x80 and
// above count as printable so that names in UTF-8 keep their letters.
bool skippable(unsigned char c)
{
    // The space is not included, so the callers test for it themselves. Tabs and line ends are.
    return c < 0x20 || c == 0x7f;
}

bool line_end_char(char c)
{
    return c == '\n' || c == '\r';
}

char lower(char c)
{
    // Folds A to Z alone and ignores the locale, so UTF-8 bytes must match exactly.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The brace scan behind ini_find_keyword and ini_section_end. With a keyword it answers the position
// after the '{' of the first matching section of the starting level; without one, the position after
// the '}' that closes the section holding `pos`.
size_t ini_scan(std::string_view text, size_t pos, std::string_view keyword, bool find_end)
{
    // Passing ini_npos through lets callers nest a search around ini_section_end and test the
    // result once.
    if (pos == ini_npos) return ini_npos;
    // Depth is relative to `pos`: 0 is the level of `pos` itself, and -1 means that its own
    // section has closed.
    int depth = 0;
    bool found = false;
    size_t p = pos;
    while (p < text.size()) {
        while (p < text.size() && skippable(static_cast<unsigned char>(text[p]))) ++p;
        if (p >= text.size()) break;
        size_t end = p;
        while (end < text.size() && !line_end_char(text[end])) ++end;
        size_t q = p;
        while (q < end && (text[q] == ' ' || text[q] == '\t')) ++q;
        if (q < end && text[q] != ';') {
            // The keyword is tested once per line, at its first non-blank character, and as a
            // prefix: "TYPE" also matches "TYPES". `found` outlives the line, so the '{' may stand
            // on a later one.
            if (!find_end && depth == 0 && text_starts_with_nocase(text.substr(q, end - q), keyword)) found = true;
            for (size_t i = q; i < end; ++i) {
                char c = text[i];
                // The rest of the line is a comment, and braces in it must not change the depth.
                if (c == ';') break;
                if (c == '{') {
                    ++depth;
                    if (found && depth == 1) return i + 1;
                } else if (c == '}') {
                    --depth;
                    // From just inside "A { B { x } }" the depth runs 0, 1, 0, -1, so the second
                    // '}' is the one that closes A. A keyword search gives up here, which keeps it
                    // from straying into the sections after A.
                    if (depth < 0) return find_end ? i + 1 : ini_npos;
                }
            }
        }
        p = end;
    }
    return ini_npos;
}

} // namespace

bool text_starts_with_nocase(std::string_view text, std::string_view prefix)
{
    if (prefix.size() > text.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (lower(text[i]) != lower(prefix[i])) return false;
    return true;
}

bool text_equals_nocase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && text_starts_with_nocase(a, b);
}

std::string text_clip(std::string_view text, size_t n)
{
    return std::string(text.substr(0, n));
}

size_t ini_find_keyword(std::string_view text, size_t pos, std::string_view keyword)
{
    return ini_scan(text, pos, keyword, false);
}

size_t ini_section_end(std::string_view text, size_t pos)
{
    return ini_scan(text, pos, {}, true);
}

size_t ini_next_token(std::string_view text, size_t pos, std::string& token)
{
    token.clear();
    if (pos == ini_npos || pos >= text.size()) return 0;
    size_t p = pos;
    while (p < text.size() && (text[p] == ' ' || skippable(static_cast<unsigned char>(text[p])))) ++p;
    size_t start = p;
    while (p < text.size() && text[p] != ';' && text[p] != ',' && text[p] != '}') ++p;
    size_t end = p;
    while (end > start && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
    // An empty value ends the list just as '}' does: "a,,b" yields "a" and then 0.
    if (end == start) return 0;
    token.assign(text.substr(start, end - start));
    size_t consumed = p - pos;
    // The separator is consumed along with the token. For " x, y }" the first call returns 3 with
    // "x", the second returns 3 with "y" and stops at the '}'.
    if (p < text.size() && text[p] != '}') ++consumed;
    return consumed;
}

void ini_read_tokens(std::string_view text, size_t pos, std::vector<std::string>& out, size_t limit)
{
    out.clear();
    std::string token;
    // A token found means at least one character consumed, so the loop moves forward until the 0.
    while (size_t n = ini_next_token(text, pos, token)) {
        if (out.size() < limit) out.push_back(token);
        pos += n;
    }
}

bool ini_section_tokens(std::string_view text, size_t pos, std::string_view keyword, std::vector<std::string>& out,
                        size_t limit)
{
    out.clear();
    size_t p = ini_find_keyword(text, pos, keyword);
    if (p == ini_npos) return false;
    ini_read_tokens(text, p, out, limit);
    return true;
}

std::string text_columns(std::string_view text, size_t start, size_t width, bool trim)
{
    // substr throws when the start lies beyond the end, so short lines must be caught first.
    if (start >= text.size()) return {};
    std::string_view s = text.substr(start, width);
    if (trim) {
        size_t n = s.size();
        while (n > 0 && (s[n - 1] == ' ' || line_end_char(s[n - 1]))) --n;
        s = s.substr(0, n);
    }
    return std::string(s);
}

int text_to_int(std::string_view text)
{
    size_t p = 0;
    while (p < text.size() && (text[p] == ' ' || (text[p] >= '\t' && text[p] <= '\r'))) ++p;
    bool negative = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
    long long value = 0;
    for (; p < text.size() && text[p] >= '0' && text[p] <= '9'; ++p) {
        value = value * 10 + (text[p] - '0');
        // Clamping at 2147483648, one above INT_MAX, keeps long digit runs from overflowing and
        // still lets the negated value reach INT_MIN. The positive case is brought down to INT_MAX
        // below.
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    return static_cast<int>(value);
}

double text_to_real(std::string_view text)
{
    size_t p = 0;
    while (p < text.size() && (text[p] == ' ' || (text[p] >= '\t' && text[p] <= '\r'))) ++p;
    bool negative = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
    // from_chars accepts a minus sign of its own, so without this check "--5" would be read as 5.
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) return 0.0;
    double value = 0.0;
    auto res = std::from_chars(text.data() + p, text.data() + text.size(), value, std::chars_format::general);
    // Covers both text that is no number and a value out of range. Characters after a valid number
    // are ignored, so "1.5x" gives 1.5.
    if (res.ec != std::errc()) return 0.0;
    return negative ? -value : value;
}

bool LineReader::Next(std::string_view& line)
{
    // A line feed at the very end of the body adds no empty last line, while a last line without
    // one is still returned.
    if (pos_ >= body_.size()) return false;
    size_t end = body_.find('\n', pos_);
    size_t next = end == std::string_view::npos ? body_.size() : end + 1;
    if (end == std::string_view::npos) end = body_.size();
    line = body_.substr(pos_, end - pos_);
    // The carriage return goes before the width is applied, so it does not use up a column. The
    // line is a view into the body, which must outlive it.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() > max_width_) line = line.substr(0, max_width_);
    // Moves past the whole line even when it was cut, so the excess never turns up as a line of
    // its own.
    pos_ = next;
    ++line_number_;
    return true;
}
