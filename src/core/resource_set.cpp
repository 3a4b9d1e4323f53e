/*
 * Builds sets of files from directories and zip archives, then finds, loads and searches those
 * files by base name. ResourceSet::Open picks a definition and passes the files of its sources
 * through IndexCandidate, which keeps one winner per key. Find fills in an entry's size, and Load
 * relies on that size to read the bytes into one buffer that all sets share, so a load overwrites
 * the one before. The resource_ functions turn a handle into a slot of resource_sets and forward
 * to it.
 */
#include "core/resource_set.h"

#include "core/message_pump.h"
#include "platform/paths.h"
#include "platform/zip_reader.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <sys/stat.h>

std::vector<ResourceSetDefinition> resource_definitions;
ResourceSet resource_sets[resource_set_count];
int resource_handles[5] = {};
int resource_main = 0;

namespace {

// The one load buffer shared by all sets. It only grows; closing any set releases it.
std::unique_ptr<std::uint8_t[]> resource_load_buffer;
std::size_t resource_load_capacity = 0;

// Pointer and capacity change together, because Load compares the capacity with the size it needs
// before reusing the buffer.
void release_load_buffer()
{
    resource_load_buffer.reset();
    resource_load_capacity = 0;
}

// At the program's exit the sets go before objects of other files that may still close them (a device
// held in a global closes them in its destructor): once they are gone, closing them does nothing.
bool resource_sets_gone = false;
struct ResourceSetsEnd {
    // Made at run time after the sets (not constant-initialised), so it is destroyed before them.
    ResourceSetsEnd() { resource_sets_gone = false; }
    ~ResourceSetsEnd()
    {
        for (ResourceSet& set : resource_sets) set.Close();
        release_load_buffer();
        // Set last: from here on resource_close_all returns before it touches a set.
        resource_sets_gone = true;
    }
} resource_sets_end;

std::string lower(std::string_view s)
{
    std::string out(s);
    // The cast to unsigned char matters: std::tolower is undefined for negative values other than
    // EOF, which a signed char above 127 would give.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool is_archive_path(std::string_view path)
{
    return lower(path).find(".zip") != std::string::npos;
}

// The key of a candidate: its name after the last '\' or '/'; a separator at the very start is kept.
std::string candidate_key(const std::string& name)
{
    // "models/ship.dat" gives "ship.dat", while "models/" gives an empty key that IndexCandidate
    // drops.
    size_t cut = name.find_last_of("\\/");
    if (cut == std::string::npos || cut == 0) return name;
    return name.substr(cut + 1);
}

// The folder part of a directory source's path: where its file searches look.
std::filesystem::path folder_of(const std::string& path)
{
    std::string normal = path_normalize(path);
    size_t slash = normal.rfind('/');
    if (slash == std::string::npos) return ".";
    // The cut keeps the slash, so a path that ends in one is resolved whole.
    return path_resolve_existing(normal.substr(0, slash + 1));
}

// Size of a regular file; false for anything else.
bool regular_file_size(const std::filesystem::path& p, std::int32_t& size)
{
    struct stat st;
    if (::stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // Sizes are kept as signed 32-bit values, so a file of 2 GiB or more counts as having no
    // usable size.
    if (st.st_size > std::numeric_limits<std::int32_t>::max()) return false;
    size = static_cast<std::int32_t>(st.st_size);
    return true;
}

ResourceSet* open_set(int handle)
{
    // Handles are slot numbers plus one, which leaves 0 free to mean failure; a closed slot gives
    // null just like a handle out of range.
    if (handle < 1 || handle > resource_set_count) return nullptr;
    ResourceSet& set = resource_sets[handle - 1];
    return set.opened ? &set : nullptr;
}

} // namespace

// ---- Building a set ----

void ResourceSet::IndexCandidate(ResourceEntry candidate)
{
    std::string key = candidate_key(candidate.name);
    if (key.empty()) return; // a folder entry of an archive: nothing can ever look it up
    auto it = index.find(key);
    if (it == index.end()) {
        index.emplace(std::move(key), std::move(candidate));
        return;
    }
    const ResourceEntry& old = it->second;
    bool candidate_is_member = candidate.source >= resource_archive_source;
    bool old_is_member = old.source >= resource_archive_source;
    // A directory file beats an archive member; within one kind the strictly newer one wins.
    bool replace = candidate_is_member ? (old_is_member && old.time < candidate.time)
                                       : (old_is_member || old.time < candidate.time);
    if (replace) it->second = std::move(candidate);
}

bool ResourceSet::Open(const char* set_name)
{
    // Source numbers restart at zero with each build, so entries of an earlier build must go
    // first.
    Clear();
    if (!set_name || !*set_name) return false;
    name = lower(set_name);
    const ResourceSetDefinition* def = nullptr;
    for (const auto& d : resource_definitions) {
        // The definition's name is searched for inside the requested one: "reslib2.res" matches a
        // definition "reslib2", and the earliest match wins.
        if (name.find(d.name) != std::string::npos) {
            def = &d;
            break;
        }
    }
    if (!def || def->sources.empty()) {
        Clear();
        return false;
    }
    for (const ResourceSource& source : def->sources) {
        // Handles waiting messages between sources; a WM_QUIT among them ends the process in the
        // middle of the build.
        pump_messages();
        if (is_archive_path(source.path)) {
            auto archive = ZipArchive::Open(source.path);
            if (!archive) continue; // skipped with its include patterns
            // The position the archive takes when it is pushed after its members are indexed. An
            // archive that fails to open uses up no number.
            std::uint32_t number = static_cast<std::uint32_t>(archives.size());
            for (const std::string& pattern : source.include_patterns) {
                // The first character is dropped and the rest is searched for anywhere in the
                // member's full name: "*.dat" becomes ".dat". "*.*" becomes ".*" and takes every
                // member, as does an empty pattern.
                std::string part = pattern.empty() ? std::string() : lower(pattern.substr(1));
                bool every_member = part == ".*";
                for (int i = 0; i < archive->MemberCount(); ++i) {
                    const ZipMember& m = *archive->Member(i);
                    std::string member_name = lower(m.name);
                    if (!every_member && member_name.find(part) == std::string::npos) continue;
                    ResourceEntry e;
                    e.name = std::move(member_name);
                    e.source = resource_archive_source + number;
                    e.time = file_time_from_dos(m.dos_date, m.dos_time);
                    IndexCandidate(std::move(e));
                }
            }
            archives.push_back(std::move(archive));
        } else {
            // One number indexes both directories and directory_folders_, so the two must grow
            // together.
            std::uint32_t number = static_cast<std::uint32_t>(directories.size());
            directories.push_back(source.path);
            directory_folders_.push_back(folder_of(source.path));
            for (const std::string& pattern : source.include_patterns) {
                for (const FileSearchResult& r : file_search(source.path + pattern)) {
                    ResourceEntry e;
                    e.name = lower(r.name);
                    e.disk_name = r.name;
                    e.source = number;
                    e.time = r.write_time;
                    IndexCandidate(std::move(e));
                }
            }
        }
    }
    // Until FindFirst is called, FindNext finds nothing.
    find_cursor = index.end();
    opened = true;
    return true;
}

void ResourceSet::Close()
{
    // The buffer belongs to all sets, so closing one also ends the bytes loaded through another.
    release_load_buffer();
    Clear();
}

void ResourceSet::Clear()
{
    archives.clear();
    index.clear();
    directories.clear();
    directory_folders_.clear();
    // Clearing the map invalidates a cursor that stood on an entry, so it is reset afterwards.
    find_cursor = index.end();
    find_pattern.clear();
    name.clear();
    opened = false;
}

// ---- Lookup and loading ----

ResourceEntry* ResourceSet::Find(const char* file_name)
{
    if (!opened || !file_name) return nullptr;
    const char* base = std::strrchr(file_name, '\\');
    std::string key = lower(base ? base + 1 : file_name);
    if (key.empty()) return nullptr;
    auto it = index.find(key);
    if (it == index.end()) return nullptr;
    ResourceEntry& e = it->second;
    // Size 0 doubles as "not known yet", so a truly empty file is looked up again each time. The
    // result is stored in the index, and the returned pointer lasts until the set is closed or
    // rebuilt.
    if (e.size == 0) {
        if (e.source >= resource_archive_source) {
            std::uint32_t number = e.source - resource_archive_source;
            if (number >= archives.size()) return nullptr;
            const ZipMember* m = archives[number]->FindMember(e.name);
            if (!m || m->size > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) return nullptr;
            e.size = static_cast<std::int32_t>(m->size);
        } else {
            if (e.source >= directory_folders_.size() || directory_folders_[e.source].empty()) return nullptr;
            if (!regular_file_size(directory_folders_[e.source] / e.disk_name, e.size)) return nullptr;
        }
    }
    return &e;
}

// The entry must come from Find, since an entry never looked up still has size 0.
std::uint8_t* ResourceSet::Load(ResourceEntry* entry)
{
    if (!opened || !entry || entry->size < 0) return nullptr;
    std::size_t size = static_cast<std::size_t>(entry->size);
    // Never a null buffer, so an empty file loads like any other.
    if (!resource_load_buffer || resource_load_capacity < size) {
        // The old block goes before the new one is requested, so earlier pointers die even when
        // the allocation fails.
        release_load_buffer();
        std::size_t capacity = size ? size : 1;
        resource_load_buffer.reset(new (std::nothrow) std::uint8_t[capacity]);
        if (!resource_load_buffer) return nullptr;
        resource_load_capacity = capacity;
    }
    std::uint8_t* buffer = resource_load_buffer.get();
    if (entry->source >= resource_archive_source) {
        std::uint32_t number = entry->source - resource_archive_source;
        if (number >= archives.size()) return nullptr;
        const ZipMember* m = archives[number]->FindMember(entry->name);
        if (!m || m->size != size) return nullptr;
        auto stream = archives[number]->OpenStream(*m);
        if (!stream) return nullptr;
        std::size_t got = stream->Read(buffer, size);
        // A full count is not enough: the stream must also have reached its end without reporting
        // a failure.
        return got == size && stream->Done() && !stream->Failed() ? buffer : nullptr;
    }
    if (entry->source >= directory_folders_.size() || directory_folders_[entry->source].empty()) return nullptr;
    std::filesystem::path p = directory_folders_[entry->source] / entry->disk_name;
    std::int32_t actual = 0;
    if (!regular_file_size(p, actual)) return nullptr;
    std::FILE* f = std::fopen(p.c_str(), "rb");
    if (!f) return nullptr;
    // A file that has shrunk since its size was recorded gives too few bytes and fails.
    bool ok = std::fread(buffer, 1, size, f) == size;
    std::fclose(f);
    return ok ? buffer : nullptr;
}

// ---- Wildcard search ----

bool resource_wildcard_match(const char* pattern, const char* key)
{
    if (!pattern || !key) return false;
    auto fold = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
    for (;;) {
        char p = *pattern, k = *key;
        if (p == '?') {
            if (!k) return false;
            ++pattern;
            ++key;
            continue;
        }
        if (p == '*') {
            if (pattern[1] == '\0') return true;
            if (pattern[1] == '.') {
                pattern += 2;
                // Only the first dot counts: "*.dat" matches "ship.dat" but not "ship.old.dat",
                // where "dat" meets "old.dat". A key without a dot matches only if the pattern
                // ends after "*.".
                const char* dot = std::strchr(key, '.');
                if (!dot) return *pattern == '\0';
                key = dot + 1;
                continue;
            }
            // Any other '*' is an ordinary wildcard over the rest.
            return path_wildcard_match(pattern, key);
        }
        if (p && fold(p) == fold(k)) {
            ++pattern;
            ++key;
            continue;
        }
        // Reached at a mismatch or an end; only both texts ending together is a match.
        return !p && !k;
    }
}

const char* ResourceSet::FindFirst(const char* pattern)
{
    if (!opened || !pattern) return nullptr;
    // The pattern is copied, so the caller's text may go. Each set holds one search, and a new one
    // replaces it.
    find_pattern = pattern;
    find_cursor = index.begin();
    return FindNext();
}

const char* ResourceSet::FindNext()
{
    if (!opened) return nullptr;
    while (find_cursor != index.end()) {
        // The cursor moves on before the test, so the next call resumes after a returned match.
        auto it = find_cursor++;
        if (resource_wildcard_match(find_pattern.c_str(), it->first.c_str())) return it->first.c_str();
    }
    return nullptr;
}

// ---- Handles ----

int resource_open(const char* set_name)
{
    if (!set_name || !*set_name) return 0;
    for (int i = 0; i < resource_set_count; ++i) {
        if (resource_sets[i].opened) continue;
        // Only the first free slot is tried; when Open fails the slot stays free.
        return resource_sets[i].Open(set_name) ? i + 1 : 0;
    }
    return 0;
}

ResourceEntry* resource_find(int handle, const char* file_name)
{
    ResourceSet* set = open_set(handle);
    return set ? set->Find(file_name) : nullptr;
}

std::uint8_t* resource_load(int handle, ResourceEntry* entry)
{
    ResourceSet* set = open_set(handle);
    return set ? set->Load(entry) : nullptr;
}

std::uint8_t* resource_find_load(int handle, const char* file_name)
{
    ResourceEntry* entry = resource_find(handle, file_name);
    return entry ? resource_load(handle, entry) : nullptr;
}

const char* resource_find_first(int handle, const char* pattern)
{
    ResourceSet* set = open_set(handle);
    return set ? set->FindFirst(pattern) : nullptr;
}

const char* resource_find_next(int handle)
{
    ResourceSet* set = open_set(handle);
    return set ? set->FindNext() : nullptr;
}

void resource_close_all()
{
    if (resource_sets_gone) return;
    for (ResourceSet& set : resource_sets) set.Close();
    release_load_buffer();
}

void resource_reindex_all()
{
    for (ResourceSet& set : resource_sets) {
        if (!set.opened) continue;
        // The copy is needed because Open clears the set's name before it reads its argument.
        // Entry pointers and key texts obtained earlier end here, but the load buffer is left
        // alone.
        std::string set_name = set.name;
        set.Open(set_name.c_str());
    }
}
