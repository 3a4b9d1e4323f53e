/*
 * Reads strict CR LF lines into one fixed buffer, and searches by reading line after line through
 * the same routine.
 */
#include "core/text_line_reader.h"

#include <cstring>

const char* TextLineReader::read_text_line()
{
    line[0] = '\0';
    if (!stream) return nullptr;
    std::istream& in = *stream;
    std::size_t taken = 0;
    while (taken < sizeof line - 1) {
        // Peeking leaves the CR unread for the check below. A 255-character line fills the buffer
        // and still passes, because its CR comes next.
        const int next = in.peek();
        if (next == std::char_traits<char>::eof() || next == '\r') break;
        line[taken++] = static_cast<char>(in.get());
    }
    line[taken] = '\0';
    if (in.get() != '\r') return nullptr;
    if (in.get() != '\n') return nullptr;
    return line;
}

const char* TextLineReader::find_text_line(const char* prefix)
{
    const std::string wanted(prefix ? prefix : "");
    while (stream && stream->peek() != std::char_traits<char>::eof()) {
        const char* text = read_text_line();
        if (!text) return nullptr;
        if (std::strncmp(text, wanted.c_str(), wanted.size()) == 0) return text;
    }
    return nullptr;
}
