/*
 * Lets callers name files with backslashes and in any letter case, even where the file system
 * tells case apart. A path is normalised, then walked component by component, each one matched
 * against what the disk holds. Lookups and removal need every component to exist, while opening
 * keeps the unmatched tail so that new files can be created. The wildcard matcher works on text
 * alone and never touches the disk.
 */
#include "platform/paths.h"

#include <cctype>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Folds one byte at a time; the casts matter because std::tolower is undefined for negative char
// values.
bool equal_nocase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Resolves `component` inside `dir`; empty when absent.
fs::path match_component(const fs::path& dir, const std::string& component)
{
    std::error_code ec;
    fs::path exact = dir / component;
    // An exact spelling wins over case variants and saves scanning the directory.
    if (fs::exists(exact, ec)) return exact;
    fs::path base = dir.empty() ? fs::path(".") : dir;
    // The error_code forms make a missing or unreadable directory end the search without throwing.
    for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (equal_nocase(name, component)) return dir / name;
    }
    return {};
}

// Resolves as many leading components as exist; returns the resolved prefix and how many matched.
fs::path resolve_prefix(const fs::path& p, size_t& matched, size_t& total)
{
    fs::path out;
    matched = total = 0;
    // Turns false at the first missing component; the rest are then appended as written and not
    // counted as matched. With only "data" on disk, "Data\New\a.txt" gives "data/New/a.txt",
    // matched 1 of 3.
    bool ok = true;
    for (const auto& part : p) {
        std::string s = part.string();
        // A trailing slash yields an empty last part, which is dropped.
        if (s.empty()) continue;
        ++total;
        if (part == p.root_path() || s == "/" ) {
            out /= part;
            ++matched;
            continue;
        }
        if (ok && (s == "." || s == "..")) {
            out /= part;
            ++matched;
            continue;
        }
        if (ok) {
            fs::path m = match_component(out, s);
            if (!m.empty()) {
                out = m;
                ++matched;
                continue;
            }
            ok = false;
        }
        out /= part;
    }
    return out;
}

}  // namespace

std::string path_normalize(std::string_view path)
{
    std::string s(path);
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

fs::path path_resolve_existing(std::string_view path)
{
    if (path.empty()) return {};
    fs::path p(path_normalize(path));
    size_t matched = 0, total = 0;
    fs::path out = resolve_prefix(p, matched, total);
    return matched == total ? out : fs::path{};
}

// An existing file in another case is reused, so writing does not create a second one beside it.
fs::path path_resolve(std::string_view path)
{
    fs::path p(path_normalize(path));
    size_t matched = 0, total = 0;
    return resolve_prefix(p, matched, total);
}

std::FILE* path_fopen(std::string_view path, const char* mode)
{
    if (path.empty()) return nullptr;
    return std::fopen(path_resolve(path).c_str(), mode);
}

bool path_exists(std::string_view path) { return !path_resolve_existing(path).empty(); }

bool path_remove(std::string_view path)
{
    fs::path p = path_resolve_existing(path);
    if (p.empty()) return false;
    std::error_code ec;
    // A failed removal, such as a directory that is not empty, returns false instead of throwing.
    return fs::remove(p, ec);
}

bool path_wildcard_match(std::string_view pattern, std::string_view name)
{
    size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
    auto lower = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || lower(pattern[p]) == lower(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string_view::npos) {
            // On a mismatch the latest star swallows one more character and matching resumes just
            // after it. For "*.tga" against "a.b.tga", the first dot fails at 'b', mark moves on
            // to 2 and then 3, and ".tga" fits.
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}
