/*
 * Lists the folder entries whose names fit a wildcard pattern, and brings Unix and DOS times onto
 * one scale of 100-nanosecond units. A search splits the normalized pattern at its last slash,
 * resolves the folder part on disk, tests each entry's name against the rest and sorts the hits.
 * Times from stat and from DOS fields both end in file_time_from_unix, which alone adds the offset
 * from 1601 to 1970.
 */
#include "platform/file_search.h"

#include "platform/paths.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool name_matches(std::string_view pattern, std::string_view name)
{
    if (path_wildcard_match(pattern, name)) return true;
    // "name.*" also takes "name": the dot and an empty extension match the end of a name.
    return pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
           path_wildcard_match(pattern.substr(0, pattern.size() - 2), name);
}

bool less_nocase(const std::string& a, const std::string& b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        int ca = std::toupper(static_cast<unsigned char>(a[i]));
        int cb = std::toupper(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb;
    }
    // A name that is a prefix of the other sorts first. Names that differ only in case fall back
    // to a byte comparison, so their order does not depend on how the directory lists them.
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

std::uint64_t write_time_of(const fs::path& p)
{
    struct stat st;
    // An entry whose stat fails is still listed, with time 0.
    if (::stat(p.c_str(), &st) != 0) return 0;
    return file_time_from_unix(static_cast<std::int64_t>(st.st_mtime));
}

} // namespace

std::vector<FileSearchResult> file_search(std::string_view pattern)
{
    std::vector<FileSearchResult> out;
    std::string normal = path_normalize(pattern);
    size_t slash = normal.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : normal.substr(0, slash + 1);
    std::string name_pattern = slash == std::string::npos ? normal : normal.substr(slash + 1);
    if (name_pattern.empty()) return out;
    fs::path dir = folder.empty() ? fs::path(".") : path_resolve_existing(folder);
    if (dir.empty()) return out;
    std::error_code ec;
    // The error_code forms keep directory errors from throwing; an error midway ends the loop, and
    // the entries found so far are returned.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name == "." || name == ".." || !name_matches(name_pattern, name)) continue;
        FileSearchResult r;
        r.name = name;
        // A separate code, so that a failed type query does not end the loop through `ec`.
        std::error_code dec;
        r.is_directory = it->is_directory(dec);
        r.write_time = write_time_of(it->path());
        out.push_back(std::move(r));
    }
    std::sort(out.begin(), out.end(),
              [](const FileSearchResult& a, const FileSearchResult& b) { return less_nocase(a.name, b.name); });
    return out;
}

std::uint64_t file_time_from_unix(std::int64_t seconds)
{
    constexpr std::int64_t seconds_1601_to_1970 = 11644473600;
    if (seconds < -seconds_1601_to_1970) return 0;
    return static_cast<std::uint64_t>(seconds + seconds_1601_to_1970) * 10000000ull;
}

std::uint64_t file_time_from_dos(std::uint16_t dos_date, std::uint16_t dos_time)
{
    // Example: date 0x5821 gives day 1, month 1 and 1980 + 44, so 1 January 2024. Seconds are
    // stored halved.
    int day = dos_date & 31, month = (dos_date >> 5) & 15, year = 1980 + (dos_date >> 9);
    int second = (dos_time & 31) * 2, minute = (dos_time >> 5) & 63, hour = dos_time >> 11;
    static const int month_days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (month < 1 || month > 12 || day < 1) return 0;
    if (day > month_days[month - 1] + (month == 2 && leap ? 1 : 0)) return 0;
    if (hour > 23 || minute > 59 || second > 59) return 0;
    // Days since 1970-01-01 of a civil date (proleptic Gregorian).
    int y = year - (month <= 2 ? 1 : 0);
    // Years are counted from March, which puts the leap day last: 1 March has doy 0 and 1 January
    // has doy 306.
    int era = y / 400;
    int yoe = y - era * 400;
    int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    std::int64_t days = std::int64_t(era) * 146097 + doe - 719468;
    return file_time_from_unix(days * 86400 + hour * 3600 + minute * 60 + second);
}

bool file_last_write_time(std::string_view path, std::uint64_t& out)
{
    fs::path p = path_resolve_existing(path);
    struct stat st;
    if (p.empty() || ::stat(p.c_str(), &st) != 0) return false;
    out = file_time_from_unix(static_cast<std::int64_t>(st.st_mtime));
    return true;
}
