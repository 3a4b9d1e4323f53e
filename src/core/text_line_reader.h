#pragma once
#include <istream>
#include <string>

// Reads lines that end in CR LF from a character stream the caller keeps alive, such as a description
// file's bytes in memory. A line of 256 or more characters, a CR without its LF and the end of the text
// (a last line without CR LF too) read as null; lines ending in LF alone are therefore not lines.
class TextLineReader {
  public:
    // Reading starts at the stream's present position.
    void set_text_reader_stream(std::istream* in) { stream = in; }
    // The next line without its CR LF, in the reader's buffer until the next read; null when no
    // well-formed line could be read (the stream stays where the read stopped).
    const char* read_text_line();
    // Reads lines until one begins with the prefix (case-sensitive; an empty prefix takes the next
    // line); that line, or null. The lines passed over are consumed.
    const char* find_text_line(const char* prefix);

  private:
    std::istream* stream = nullptr;
    char line[256] = {};
};
