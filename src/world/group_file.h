#pragma once
#include <cstdint>
#include <span>
#include <string>

// Group files (".3DC"): a region's static contents, found by name in the fourth resource set. The file
// holds a magic number, a name, and the root group: its 84-byte image, its data block (points, child
// slots, static-object images) and its children, each either a model named with ".3D" or a group
// written inline in the same layout. Images are read field by field; their pointer slots are ignored.

class ByteReader;
struct Group;
struct Region;

constexpr std::uint32_t GROUP_FILE_MAGIC = 0x0B6AD3D5u;
// Bytes of a group image (a child's image carries 12 more) and of a static-object image.
constexpr int GROUP_IMAGE_SIZE = 84;
constexpr int GROUP_CHILD_IMAGE_SIZE = 96;
constexpr int STATIC_IMAGE_SIZE = 195;
// Deepest nesting of inline child groups a file may have.
constexpr int GROUP_FILE_DEPTH_LIMIT = 16;

enum class GroupFileStatus {
    ok,
    bad_magic,     // not a group file
    damaged,       // a count, size, child index or nesting that the file cannot hold
    missing_model, // a ".3D" child whose model group cannot be loaded
};

// Reads a group-file image. On ok `out` is the root group (not linked, without a name); otherwise out
// is null and nothing is left allocated (model groups loaded for ".3D" children stay loaded). For
// missing_model the child's name goes to `missing`.
GroupFileStatus group_file_read(std::span<const std::uint8_t> image, Group*& out, std::string* missing = nullptr);

// Reads the rest of a group after its image: the data block (size - 84 bytes: points, child slots,
// statics), then the children, then each static's group from its child index. `depth` counts the
// inline groups above this one.
GroupFileStatus load_group_object(ByteReader& cursor, Group* group, std::int32_t size, int depth, std::string* missing);

// Gives the region its content group: the content slots are bound to the statics whose definition
// index holds their content id. False, with the first unbound slot's name in `unbound`, when a content
// slot is left without a static.
bool group_bind_region(Group* group, Region* region, std::string* unbound);

// Loads a group file by name (from the fourth resource set). A missing or damaged file is fatal
// (SCRIPT_BAD_GROUP), as is a ".3D" child whose model cannot be loaded (ERROR_LOADING); a file without
// the magic number gives null. With a region the group becomes its content group (a content slot
// without a static is fatal: SCRIPT_REGION_STATIC_ERR), is linked and returned; without one the group
// is built and freed again and the result is null.
Group* load_group(const char* name, Region* region);
