#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Profile files: "[section]" lines, each followed by "key=value" lines, read and written by the rules
// of the Windows profile-string functions that the settings rely on:
// - sections and keys are matched without regard to case (ASCII);
// - a key is found in a section of that name; the first occurrence in the file wins;
// - a value is the text after the first '=', blanks trimmed, a pair of surrounding quotes (" or ')
//   stripped, and cut to the caller's buffer (size - 1 bytes);
// - CR-LF and LF line ends are both read; lines whose first non-blank character is ';' or '#' are
//   comments, other lines without '=' are kept but never match;
// - writing replaces the first occurrence of a key in place, appends a missing key after the last line
//   of the first section of that name, and appends a missing section at the end of the file; every
//   other line, comment and line end is kept as it was.

// The documented buffer of one value: 256 bytes, so at most 255 characters count.
inline constexpr std::size_t profile_value_size = 256;

class ProfileIni {
  public:
    // Reads a file; a missing file is an empty profile. False when the file exists but cannot be read
    // (the profile is then empty).
    bool Load(std::string_view path);
    void Parse(std::string_view text);

    // The value of a key, or the default when the file lacks it; at most size - 1 bytes of either.
    std::string Get(std::string_view section, std::string_view key, std::string_view default_value,
                    std::size_t size = profile_value_size) const;
    bool Has(std::string_view section, std::string_view key) const;

    // Stores a value. A value is one line: it ends at its first line break. False (nothing changed) for
    // an empty section or key, a section with ']' or a line break, or a key that could not be read back
    // (one with '=' or a line break, or one that starts with '[', ';' or '#').
    bool Set(std::string_view section, std::string_view key, std::string_view value);

    // The file's text as it would be written.
    std::string Text() const;
    // Writes the text through a temporary file and a rename. False when that fails.
    bool Save(std::string_view path) const;

  private:
    enum class Kind { other, comment, section, key };
    struct Line {
        std::string text; // without its line end
        std::string end;  // "\r\n", "\n" or "" (the last line of a file without a final line end)
        Kind kind = Kind::other;
        std::string name; // section name or key, blanks trimmed
    };

    static Line Classify(std::string text, std::string end);
    // Index of the line of the key's first occurrence, -1 when absent.
    long FindKey(std::string_view section, std::string_view key) const;

    std::vector<Line> lines_;
    std::string newline_ = "\n"; // the line end of lines that are added
};

// The profile-string functions over a file, each reading (and writing) the whole file.
std::string profile_get_string(std::string_view section, std::string_view key, std::string_view default_value,
                               std::string_view path, std::size_t size = profile_value_size);
bool profile_write_string(std::string_view section, std::string_view key, std::string_view value,
                          std::string_view path);
