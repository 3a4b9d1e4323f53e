#pragma once
#include "platform/file_search.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ZipArchive;

// Resource sets: named groups of zip archives and directories, defined in "qxsetup.ini". Almost
// every data file of the game is found by its base name (lower case, no path) in one set and read
// into one shared load buffer. Up to 16 sets are open at once, referred to by handles 1..16.

// One source of a set definition: a directory (its full path, ending in a separator, used as a
// prefix of file-search patterns) or a zip archive (a path that contains ".zip"), with the include
// patterns that choose which of its files are indexed.
struct ResourceSource {
    std::string path;
    std::vector<std::string> include_patterns;
};

struct ResourceSetDefinition {
    std::string name; // lower case
    std::vector<ResourceSource> sources;
};

// The definitions in the order "qxsetup.ini" introduces them; read once at process start.
extern std::vector<ResourceSetDefinition> resource_definitions;

// Values of ResourceEntry::source from this one on are archive members (0x10000 + archive number).
inline constexpr std::uint32_t resource_archive_source = 0x10000;

struct ResourceEntry {
    std::string name;      // archive member: its full name in the archive; directory file: its name (lower case)
    std::int32_t size = 0; // bytes; 0 until the first lookup computes it
    std::uint32_t source = 0;
    std::uint64_t time = 0; // modification time as a file time (100 ns units since 1601)
    std::string disk_name;  // directory file: the name as spelt on disk, used to open it
};

class ResourceSet {
  public:
    // Builds the set from the first definition whose name occurs in `set_name` (case ignored).
    // False when there is none or it has no sources; the set is left empty then.
    bool Open(const char* set_name);
    // The entry of a file by name: the part after the last backslash, lower-cased, is the key.
    ResourceEntry* Find(const char* file_name);
    // The entry's bytes in the shared load buffer (exactly entry->size bytes, not terminated).
    std::uint8_t* Load(ResourceEntry* entry);
    const char* FindFirst(const char* pattern);
    const char* FindNext();
    // Releases the archives and the index (and the shared load buffer); the slot becomes free.
    void Close();

    bool opened = false;
    std::map<std::string, ResourceEntry> index;
    std::vector<std::string> directories;
    std::vector<std::unique_ptr<ZipArchive>> archives;
    std::map<std::string, ResourceEntry>::iterator find_cursor;
    std::string find_pattern;
    std::string name;

  private:
    // Empties the set without touching the shared load buffer.
    void Clear();
    void IndexCandidate(ResourceEntry candidate);
    // The folder on disk where each directory source's files were found (empty when it is absent).
    std::vector<std::filesystem::path> directory_folders_;
};

inline constexpr int resource_set_count = 16;
extern ResourceSet resource_sets[resource_set_count];

// The sets the start-up opened: the five in their order, and the first language set.
extern int resource_handles[5];
extern int resource_main;

// Opens a set by name (e.g. "RESLIB2.RES") in the lowest free slot: its handle 1..16, or 0 when the
// name is null or empty, no definition matches, the definition has no sources or no slot is free.
int resource_open(const char* set_name);
// The entry of a file in an open set, with its size filled in; null for a handle that is not an
// open set, an absent file or one whose size cannot be determined.
ResourceEntry* resource_find(int handle, const char* file_name);
// The entry's bytes: valid until the next load on any set or until any set is closed. Null for a
// handle that is not an open set, a null entry or a failed read (a damaged member among them).
std::uint8_t* resource_load(int handle, ResourceEntry* entry);
// resource_find then resource_load; null when either fails.
std::uint8_t* resource_find_load(int handle, const char* file_name);
// Key text of the first entry, in key order, that matches the pattern; null when none. The text
// stays valid while the set stays open.
const char* resource_find_first(int handle, const char* pattern);
// The next match of the pattern of the last resource_find_first on that set; null after the last.
const char* resource_find_next(int handle);
// Closes all 16 slots.
void resource_close_all();
// Rebuilds every open set from its definition; each stays open under its handle.
void resource_reindex_all();

// Matching of keys in the find operations: '?' is any one character, '*' at the end takes the rest,
// "*." skips to after the next '.' of both, other characters compare without regard to case.
bool resource_wildcard_match(const char* pattern, const char* key);

// ---- qxsetup.ini ----

inline constexpr char resource_setup_file_name[] = "qxsetup.ini";

// Reads "qxsetup.ini" from the current directory into resource_definitions (read-only). When it
// cannot be opened, "Could not open qxsetup.ini" goes to standard error and the result is false;
// the process entry then ends with exit code -1.
bool resource_setup_read();

// Builds resource_definitions from the text of a set-up file (replacing what they held). Relative
// directory paths are made absolute against `current_dir`; "/s" and "/z" expand through `search`.
using ResourceFileSearch = std::vector<FileSearchResult> (*)(std::string_view pattern);
void resource_setup_parse(std::string_view text, const std::string& current_dir,
                          ResourceFileSearch search = file_search);
