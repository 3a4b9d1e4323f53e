#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// File search and file times with the rules of the original platform: names are matched without
// regard to case, '*' and '?' are wildcards, "." and ".." are never listed, and folders are listed
// along with files when their names match.

struct FileSearchResult {
    std::string name; // the name as spelt on disk, without its folder
    bool is_directory = false;
    std::uint64_t write_time = 0; // last write, as a file time (see below)
};

// Lists the entries that match `pattern`: a folder path (backslashes or slashes, any case, relative
// to the current directory or absolute) followed by a name pattern, e.g. "data\\*.zip" or
// "data\\RES*". A pattern ending in ".*" also matches names without a dot ("*.*" matches every
// name). Results are sorted by name without regard to case. Empty when the folder does not exist.
std::vector<FileSearchResult> file_search(std::string_view pattern);

// File times count 100-nanosecond units since 1 January 1601 (UTC).
inline constexpr std::uint64_t file_time_unix_epoch = 116444736000000000ull;
// Seconds since 1970 as a file time; 0 for a time before 1601.
std::uint64_t file_time_from_unix(std::int64_t seconds);
// A zip member's DOS date and time as a file time; 0 when the date or time is not valid.
std::uint64_t file_time_from_dos(std::uint16_t dos_date, std::uint16_t dos_time);
// The last-write time of an existing file or folder (path resolved without regard to case), in
// whole seconds as a file time; false when it does not exist.
bool file_last_write_time(std::string_view path, std::uint64_t& out);
