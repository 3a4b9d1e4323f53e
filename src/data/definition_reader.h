#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Readers shared by the text definition files.
//
// Section files are nested keyword sections in braces:
//
//     CLASS {
//       ASSET { type, role, name, model, 1 }
//     }
//
// A position is an offset into the file's body; `ini_npos` stands for "no position". Every operation
// stays inside the text it is given, whatever the braces and lengths in it.

constexpr size_t ini_npos = static_cast<size_t>(-1);

// Position just after the '{' that opens the first section with `keyword` (a case-blind prefix of the
// line) at the nesting level of `pos`; ini_npos at the end of the text or when the section holding
// `pos` closes first.
size_t ini_find_keyword(std::string_view text, size_t pos, std::string_view keyword);

// Position just after the '}' that closes the section holding `pos`; ini_npos at the end of the text.
size_t ini_section_end(std::string_view text, size_t pos);

// Copies the next token of a value list into `token` and returns the characters consumed, 0 when the
// list has no further token. A token ends at ';', ',' or '}'; a closing '}' is left in place so the
// next call returns 0.
size_t ini_next_token(std::string_view text, size_t pos, std::string& token);

// All tokens of the value list at `pos` (the content of a section), in order; at most `limit` kept.
void ini_read_tokens(std::string_view text, size_t pos, std::vector<std::string>& out, size_t limit = 4096);

// Tokens of the first section `keyword` at the level of `pos`, in order; false when there is none.
// `limit` caps how many are kept (the rest are read and dropped).
bool ini_section_tokens(std::string_view text, size_t pos, std::string_view keyword, std::vector<std::string>& out,
                        size_t limit = 4096);

// The characters of `text` from column `start` over `width` columns (stopping at the end), with
// trailing blanks, line feeds and carriage returns cut when `trim` is set. A start beyond the text
// gives an empty text.
std::string text_columns(std::string_view text, size_t start, size_t width, bool trim);

// Decimal number at the start of `text` after leading blanks, as atoi reads it, saturated to the int
// range; 0 when there is none.
int text_to_int(std::string_view text);

// Real number at the start of `text` after leading blanks, read in the "C" locale; 0 when there is none.
double text_to_real(std::string_view text);

// Whether `text` starts with `prefix`, ignoring letter case.
bool text_starts_with_nocase(std::string_view text, std::string_view prefix);
bool text_equals_nocase(std::string_view a, std::string_view b);

// `text` cut to at most `n` characters (the fixed text fields of the records).
std::string text_clip(std::string_view text, size_t n);

// Reads a line file's body one line at a time. A line ends at a line feed; a carriage return before it
// is dropped. Lines longer than the file's width are cut to it.
class LineReader {
  public:
    LineReader(std::string_view body, size_t max_width) : body_(body), max_width_(max_width) {}

    // The next line, or false at the end of the body.
    bool Next(std::string_view& line);
    // Number of the line returned last, from 1.
    int LineNumber() const { return line_number_; }

  private:
    std::string_view body_;
    size_t pos_ = 0;
    size_t max_width_;
    int line_number_ = 0;
};
