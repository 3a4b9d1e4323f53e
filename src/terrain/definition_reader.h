#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// The line reader of the terrain engine's definition files: lines of tokens separated by blanks,
// commas, '=', ':' and tabs, ';' comments, and bracketed section words.

// A definition file in memory and the read position that every call continues from.
struct DefinitionStream {
    std::string_view text;
    std::size_t position = 0;
    void Rewind() { position = 0; }
};

inline constexpr int definition_token_limit = 68;
inline constexpr std::size_t definition_token_length = 63;
inline constexpr std::size_t definition_line_length = 511;

// The shared tokens of the last line read. Every line starts with all of them empty, so a value
// that a line does not give never comes from an earlier line.
struct DefinitionTokens {
    std::string token[definition_token_limit];
    int count = 0;
    const char* operator[](int i) const { return i >= 0 && i < definition_token_limit ? token[i].c_str() : ""; }
    int Int(int i) const;
    float Real(int i) const;
};
extern DefinitionTokens definition_tokens;

// Reads one line into definition_tokens: the number of tokens, 0 for a comment line, -1 at the end of
// the stream. Lines may end in CR LF or in LF alone (a CR before the LF is dropped).
int ReadDefinitionLine(DefinitionStream& stream);
// Reads lines until one holds a token that contains `header` (comment lines included): 1, or -1 at the
// end of the stream.
int SeekDefinitionSection(const char* header, DefinitionStream& stream);

// Whether the first token of the last line read is `key`.
inline bool definition_key_is(const char* key)
{
    return definition_tokens.token[0] == key;
}

// Reads the lines of one block up to its end word (or the end of the stream) and hands the token count
// of each line with tokens to `line`.
template <typename Line> void read_definition_block(DefinitionStream& stream, const char* end_word, Line line)
{
    for (;;) {
        const int n = ReadDefinitionLine(stream);
        if (n < 0) return;
        if (n == 0) continue;
        if (definition_key_is(end_word)) return;
        line(n);
    }
}

// Copies a name into a fixed field; a longer name is cut to fit, with a debug-log line.
void copy_definition_name(char* field, std::size_t size, const char* text, const char* what);
