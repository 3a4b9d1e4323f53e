// Reading "qxsetup.ini": the definitions of the resource sets.
#include "core/resource_set.h"

#include "platform/paths.h"

#include <cstdio>
#include <filesystem>
#include <set>
#include <system_error>

namespace {

constexpr size_t max_line_length = 1023;
// Folders nested deeper than this are not expanded by "/s" (a guard against link loops).
constexpr int max_expand_depth = 64;

std::string ascii_lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The full path of a directory line's value: joined to the current directory unless it starts at
// the root, with "." and ".." folded away. A trailing separator stays (files are found by appending
// their names and patterns to the path). The separators are slashes.
std::string make_absolute(std::string_view value, const std::string& current_dir)
{
    std::string v = path_normalize(value);
    bool from_root = !v.empty() && v[0] == '/';
    std::string joined = from_root ? v : path_normalize(current_dir) + "/" + v;
    bool rooted = !joined.empty() && joined[0] == '/';
    bool trailing = !v.empty() && v.back() == '/';
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= joined.size()) {
        size_t end = joined.find('/', start);
        if (end == std::string::npos) end = joined.size();
        std::string part = joined.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!rooted)
                parts.push_back(part);
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string out = rooted ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += '/';
        out += parts[i];
    }
    if (trailing && !out.empty() && out.back() != '/') out += '/';
    return out;
}

bool is_blank(char c)
{
    return c == ' ';
}

// Finds the options "/s" and "/z" where they stand as words of their own; returns where the first
// one starts (npos when none). A path such as /usr/share keeps its "/s".
size_t find_options(const std::string& v, bool& subdirs, bool& zips)
{
    size_t first = std::string::npos;
    for (size_t i = 0; i + 1 < v.size(); ++i) {
        if (v[i] != '/' || (v[i + 1] != 's' && v[i + 1] != 'z')) continue;
        if (i > 0 && !is_blank(v[i - 1])) continue;
        if (i + 2 < v.size() && !is_blank(v[i + 2])) continue;
        (v[i + 1] == 's' ? subdirs : zips) = true;
        if (first == std::string::npos) first = i;
    }
    return first;
}

class SetupParser {
  public:
    SetupParser(const std::string& current_dir, ResourceFileSearch search) : current_dir_(current_dir), search_(search)
    {
    }

    void Line(std::string line)
    {
        if (line.empty() || line[0] == ';') return;
        line = ascii_lower(line);
        if (line[0] == '[') {
            in_section_ = line == "[resource]";
            return;
        }
        if (!in_section_) return;
        enum { ARCHIVE, DIRECTORY, INCLUDE } kind;
        if (line.find("archive") != std::string::npos)
            kind = ARCHIVE;
        else if (line.find("directory") != std::string::npos)
            kind = DIRECTORY;
        else if (line.find("include") != std::string::npos)
            kind = INCLUDE;
        else
            return;
        size_t eq = line.find('=');
        if (eq == std::string::npos) return;
        size_t start = line.find_first_not_of(' ', eq + 1);
        if (start == std::string::npos) return;
        std::string value = line.substr(start);
        if (kind == INCLUDE) {
            if (current_def_ >= 0 && source_def_ >= 0)
                SourceDef().sources[static_cast<size_t>(current_source_)].include_patterns.push_back(value);
            return;
        }
        RunPending();
        if (kind == ARCHIVE) {
            current_def_ = -1;
            for (size_t i = 0; i < resource_definitions.size(); ++i) {
                if (value.find(resource_definitions[i].name) != std::string::npos) {
                    current_def_ = static_cast<int>(i);
                    break;
                }
            }
            if (current_def_ < 0) {
                resource_definitions.push_back({value, {}});
                current_def_ = static_cast<int>(resource_definitions.size()) - 1;
            }
            // The current source stays: include lines after an archive line go on adding to it.
            return;
        }
        if (current_def_ < 0) return;
        size_t options = find_options(value, pending_subdirs_, pending_zips_);
        std::string path = value.substr(0, options);
        while (!path.empty() && is_blank(path.back())) path.pop_back();
        if (path.empty()) return;
        Def().sources.push_back({make_absolute(path, current_dir_), {}});
        source_def_ = current_def_;
        current_source_ = static_cast<int>(Def().sources.size()) - 1;
    }

    void End() { RunPending(); }

  private:
    ResourceSetDefinition& Def() { return resource_definitions[static_cast<size_t>(current_def_)]; }
    // The definition that holds the current source (the last directory line's), which an archive line
    // does not change.
    ResourceSetDefinition& SourceDef() { return resource_definitions[static_cast<size_t>(source_def_)]; }

    void RunPending()
    {
        if (source_def_ >= 0) {
            if (pending_subdirs_) {
                std::set<std::string> visited;
                ExpandSubdirs(static_cast<size_t>(current_source_), 0, visited);
            }
            if (pending_zips_) ExpandZips(static_cast<size_t>(current_source_));
        }
        pending_subdirs_ = pending_zips_ = false;
    }

    // A folder's identity for the loop guard: its real path when it exists.
    static std::string FolderKey(const std::string& path)
    {
        std::error_code ec;
        std::filesystem::path real = path_resolve_existing(path);
        if (real.empty()) return path;
        std::string key = std::filesystem::canonical(real, ec).string();
        return ec ? path : key;
    }

    void ExpandSubdirs(size_t source, int depth, std::set<std::string>& visited)
    {
        ResourceSource copy = SourceDef().sources[source];
        if (depth == 0) visited.insert(FolderKey(copy.path));
        if (depth >= max_expand_depth) return;
        for (const FileSearchResult& r : search_(copy.path + "*")) {
            if (!r.is_directory || r.name == "." || r.name == "..") continue;
            std::string path = copy.path + r.name + "/";
            if (!visited.insert(FolderKey(path)).second) continue; // a link back to a folder already taken
            SourceDef().sources.push_back({path, copy.include_patterns});
            ExpandSubdirs(SourceDef().sources.size() - 1, depth + 1, visited);
        }
    }

    void ExpandZips(size_t source)
    {
        ResourceSource copy = SourceDef().sources[source];
        for (const FileSearchResult& r : search_(copy.path + "*.zip")) {
            if (r.is_directory) continue;
            SourceDef().sources.push_back({copy.path + r.name, copy.include_patterns});
        }
    }

    const std::string& current_dir_;
    ResourceFileSearch search_;
    bool in_section_ = false;
    int current_def_ = -1;
    int source_def_ = -1; // -1: no current source yet
    int current_source_ = -1;
    bool pending_subdirs_ = false;
    bool pending_zips_ = false;
};

} // namespace

void resource_setup_parse(std::string_view text, const std::string& current_dir, ResourceFileSearch search)
{
    resource_definitions.clear();
    SetupParser parser(current_dir, search ? search : file_search);
    std::string line;
    for (char c : text) {
        if (c == '\r') continue;
        if (c == '\n') {
            parser.Line(std::move(line));
            line.clear();
            continue;
        }
        line += c == '\t' ? ' ' : c;
        if (line.size() == max_line_length) {
            parser.Line(std::move(line));
            line.clear();
        }
    }
    parser.Line(std::move(line));
    parser.End();
}

bool resource_setup_read()
{
    // Read-only: an installation on a read-only medium must still start.
    std::FILE* f = path_fopen(resource_setup_file_name, "rb");
    if (!f) {
        std::fprintf(stderr, "Could not open %s\n", resource_setup_file_name);
        return false;
    }
    std::string text;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
    std::error_code ec;
    std::string current_dir = std::filesystem::current_path(ec).string();
    resource_setup_parse(text, ec ? std::string(".") : current_dir);
    return true;
}
