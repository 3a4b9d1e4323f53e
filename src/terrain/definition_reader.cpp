/*
 * Turns a definition text held in memory into tokens, one line at a time. Each read takes the line
 * at the stream's position, moves the position past it and leaves the pieces in the one shared
 * definition_tokens, so a caller must use or copy them before reading on. Seeking a section cuts
 * lines the same way but leaves the tokens alone, so after a seek they still hold the line read
 * before it.
 */
#include "terrain/definition_reader.h"

#include "core/debug_log.h"

#include <cstdlib>
#include <cstring>

DefinitionTokens definition_tokens;

// Parses the leading decimal number, so "12abc" gives 12; a missing token reads as empty text and
// gives 0.
int DefinitionTokens::Int(int i) const
{
    return static_cast<int>(std::strtol((*this)[i], nullptr, 10));
}

float DefinitionTokens::Real(int i) const
{
    return static_cast<float>(std::strtod((*this)[i], nullptr));
}

namespace {

// The next line without its line feed; false at the end of the stream. A line longer than `limit` is
// cut (the rest of it is skipped).
bool next_line(DefinitionStream& stream, std::size_t limit, std::string_view& line)
{
    const std::string_view text = stream.text;
    if (stream.position >= text.size()) return false;
    std::size_t end = text.find('\n', stream.position);
    if (end == std::string_view::npos) end = text.size();
    line = text.substr(stream.position, end - stream.position);
    // A last line without a line feed leaves the position at the text's size, which makes the next
    // call return false.
    stream.position = end < text.size() ? end + 1 : end;
    if (line.size() > limit) {
        debug_printf("Definition line cut to %zu characters\n", limit);
        // Only the view is shortened; the position already stands behind the whole line.
        line = line.substr(0, limit);
    }
    return true;
}

bool is_separator(char c, bool comma)
{
    return c == ' ' || c == '=' || c == ':' || c == '\t' || c == '\n' || (comma && c == ',');
}

} // namespace

int ReadDefinitionLine(DefinitionStream& stream)
{
    DefinitionTokens& t = definition_tokens;
    t.count = 0;
    for (std::string& s : t.token) s.clear();
    std::string_view line;
    if (!next_line(stream, definition_line_length, line)) return -1;
    if (!line.empty() && line[0] == ';') return 0;
    // CR LF and LF line ends read alike: only a carriage return is dropped.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    bool warned = false;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && is_separator(line[i], true)) ++i;
        if (i >= line.size()) break;
        std::size_t j = i;
        while (j < line.size() && !is_separator(line[j], true)) ++j;
        std::string_view piece = line.substr(i, j - i);
        i = j;
        // A token that starts with ';' ends the line, but a ';' inside a token stays part of it,
        // as in "a;b".
        if (piece[0] == ';') break;
        if (t.count >= definition_token_limit) {
            if (!warned) debug_printf("Definition line has more than %d tokens\n", definition_token_limit);
            warned = true;
            break;
        }
        if (piece.size() > definition_token_length) {
            debug_printf("Definition token cut to %zu characters\n", definition_token_length);
            piece = piece.substr(0, definition_token_length);
        }
        t.token[t.count++] = std::string(piece);
    }
    return t.count;
}

// Searches onward from the current position without rewinding, and leaves the stream just after
// the matching line.
int SeekDefinitionSection(const char* header, DefinitionStream& stream)
{
    std::string_view line;
    while (next_line(stream, 1023, line)) {
        std::size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && is_separator(line[i], false)) ++i;
            std::size_t j = i;
            while (j < line.size() && !is_separator(line[j], false)) ++j;
            if (j > i && line.substr(i, j - i).find(header) != std::string_view::npos) return 1;
            i = j;
        }
    }
    return -1;
}

void copy_definition_name(char* field, std::size_t size, const char* text, const char* what)
{
    const std::size_t n = std::strlen(text);
    if (n >= size) debug_printf("%s %s cut to %zu characters\n", what, text, size - 1);
    // One byte is kept for the closing zero, so `size` must be at least 1: a 40-character name in
    // a 32-byte field keeps 31.
    const std::size_t k = n < size ? n : size - 1;
    std::memcpy(field, text, k);
    std::memset(field + k, 0, size - k);
}
