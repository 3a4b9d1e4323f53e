#include "world/group_file.h"

#include "platform/byte_reader.h"
#include "core/debug_log.h"
#include "core/fatal_error.h"
#include "core/resource_set.h"
#include "core/start_switches.h"
#include "data/connect.h"
#include "data/language_texts.h"
#include "data/load_failure.h"
#include "dynamics/moving_object.h"
#include "world/group.h"
#include "world/region_lists.h"

#include <bit>
#include <memory>
#include <cstring>
#include <strings.h>
#include <new>
#include <string>
#include <vector>

namespace {

// Content ids above this one are not region contents.
constexpr int content_id_limit = 2047;
// The smallest a child can take in the file: an empty name (two length bytes and one byte).
constexpr std::size_t smallest_child = 3;

// A string of the file: an int16 length n, then n + 1 bytes (the text and its zero byte); n = 0 gives
// no text.
bool read_string(ByteReader& in, std::string& out, bool& present)
{
    const std::int16_t n = in.i16();
    if (!in.ok() || n < 0) return false;
    const auto bytes = in.view(static_cast<std::size_t>(n) + 1);
    if (!in.ok()) return false;
    std::size_t length = 0;
    while (length < static_cast<std::size_t>(n) && bytes[length] != 0) ++length;
    out.assign(reinterpret_cast<const char*>(bytes.data()), length);
    present = n > 0;
    return true;
}

Vector3d read_vector(ByteReader& in)
{
    Vector3d v;
    v.x = in.f64();
    v.y = in.f64();
    v.z = in.f64();
    return v;
}

// The image of a Group: counts, file data, offset, radius and flags; the pointer slots are skipped.
bool read_group_image(ByteReader& in, Group* group, int image_size)
{
    group->point_count = in.i16();
    group->object_count = in.i16();
    group->child_count = in.i16();
    in.skip(12); // points, statics, children
    in.bytes(group->file_data, sizeof group->file_data);
    in.skip(4); // name
    group->offset = read_vector(in);
    group->radius = in.f32();
    std::int16_t flags = in.i16();
    in.skip(8); // list links
    in.skip(static_cast<std::size_t>(image_size - GROUP_IMAGE_SIZE));
    if (!in.ok() || group->point_count < 0 || group->object_count < 0 || group->child_count < 0) return false;
    // What describes this run's state is not taken from the file: the group is not linked yet, and a
    // cached box needs the two points that hold it.
    flags = static_cast<std::int16_t>(flags & ~GROUP_LINKED);
    if (group->point_count < 2) flags = static_cast<std::int16_t>(flags & ~(GROUP_BOX_DONE | GROUP_BOX_VALID));
    group->flags = flags;
    return true;
}

// A static-object image: the world-object part of a record. Its list link, region, scenery and model
// slots are ignored; the group slot holds a child index, returned in `child_index`.
bool read_static(ByteReader& in, MovingObject* object, std::int32_t& child_index)
{
    const std::int16_t length = in.i16();
    if (!in.ok() || length < STATIC_IMAGE_SIZE) return false;
    const auto image = in.view(static_cast<std::size_t>(length));
    if (!in.ok()) return false;
    ByteReader r(image.first(STATIC_IMAGE_SIZE));
    r.skip(4); // next
    // A static is neither a shot nor a dynamic object, whatever the file says: those records are larger.
    object->flags = r.u32() & ~(OBJECT_SHOT | OBJECT_DYNAMIC);
    object->position = read_vector(r);
    object->radius = r.f32();
    object->reserved_word_a = r.u32();
    object->reserved_word_b = r.u32();
    r.bytes(object->reserved_bytes, sizeof object->reserved_bytes);
    object->view_depth = r.f32();
    child_index = r.i32();
    for (auto& row : object->orientation.rotation)
        for (float& value : row) value = r.f32();
    object->orientation.translation = read_vector(r);
    object->orientation.changed = r.u8();
    object->definition_index = r.i16();
    object->life_state = r.i8();
    object->hit_points = r.u8();
    r.skip(4); // region
    object->race = r.u8();
    object->caste = r.u8();
    object->disabled = r.u8();
    object->marker_counter = r.u8();
    r.skip(8); // scenery source, model
    object->bounds_a = read_vector(r);
    object->bounds_b = read_vector(r);
    object->reserved_int_a = r.i32();
    object->reserved_int_b = r.i32();
    object->bounds_state = r.u8();
    r.bytes(object->reserved_flags, sizeof object->reserved_flags);
    return r.ok();
}

char* copy_text(const std::string& text)
{
    char* copy = new (std::nothrow) char[text.size() + 1];
    if (!copy) out_of_memory("Group", __LINE__);
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

Group* new_group()
{
    Group* group = new (std::nothrow) Group();
    if (!group) out_of_memory("Group", __LINE__);
    return group;
}

[[noreturn]] void group_fatal(const std::string& text)
{
    data_load_fatal(text, 1);
}

} // namespace

GroupFileStatus load_group_object(ByteReader& cursor, Group* group, std::int32_t size, int depth, std::string* missing)
{
    if (size < GROUP_IMAGE_SIZE) return GroupFileStatus::damaged;
    const std::size_t block = static_cast<std::size_t>(size) - GROUP_IMAGE_SIZE;
    if (block > cursor.remaining()) return GroupFileStatus::damaged;
    const std::size_t start = cursor.pos();

    const auto points = static_cast<std::size_t>(group->point_count);
    if (points > 0) {
        if (points * 24 > block) return GroupFileStatus::damaged;
        group->points = new (std::nothrow) Vector3d[points];
        if (!group->points) out_of_memory("Group", __LINE__);
        group->points_capacity = group->point_count;
        for (std::size_t i = 0; i < points; ++i) group->points[i] = read_vector(cursor);
    }
    cursor.skip(static_cast<std::size_t>(group->child_count) * 4); // the child array is filled below

    // The statics in file order; each one's child index is kept until the children exist.
    std::vector<std::int32_t> child_indices;
    WorldObject** link = &group->statics;
    for (int i = 0; i < group->object_count; ++i) {
        if (!cursor.ok() || cursor.pos() - start >= block) return GroupFileStatus::damaged;
        auto* object = new (std::nothrow) MovingObject();
        if (!object) out_of_memory("Group", __LINE__);
        *link = object;
        link = &object->next;
        std::int32_t child_index = 0;
        if (!read_static(cursor, object, child_index)) return GroupFileStatus::damaged;
        object->group = nullptr;
        child_indices.push_back(child_index);
    }
    if (!cursor.ok() || cursor.pos() - start > block) return GroupFileStatus::damaged;

    const auto children = static_cast<std::size_t>(group->child_count);
    if (children > 0) {
        if (children * smallest_child > cursor.remaining()) return GroupFileStatus::damaged;
        group->children = new (std::nothrow) Group*[children]();
        if (!group->children) out_of_memory("Group", __LINE__);
        for (std::size_t i = 0; i < children; ++i) {
            std::string name;
            bool named = false;
            if (!read_string(cursor, name, named)) return GroupFileStatus::damaged;
            if (named && name.find(".3D") != std::string::npos) {
                Group* model = group_find_by_model(name.c_str());
                if (!model) {
                    if (missing) *missing = name;
                    return GroupFileStatus::missing_model;
                }
                group->children[i] = model;
                continue;
            }
            if (depth + 1 > GROUP_FILE_DEPTH_LIMIT) return GroupFileStatus::damaged;
            const std::int32_t child_size = cursor.i32();
            Group* child = new_group();
            group->children[i] = child;
            if (named) child->name = copy_text(name);
            if (!read_group_image(cursor, child, GROUP_CHILD_IMAGE_SIZE)) return GroupFileStatus::damaged;
            const GroupFileStatus status = load_group_object(cursor, child, child_size, depth + 1, missing);
            if (status != GroupFileStatus::ok) return status;
        }
    }

    // A static of the world takes its model group from its child index; any other keeps none, as a
    // pointer cannot come from a file.
    std::size_t i = 0;
    for (WorldObject* object = group->statics; object; object = object->next, ++i) {
        if (!(object->flags & OBJECT_WORLD)) continue;
        const std::int32_t index = child_indices[i];
        if (index < 0 || index >= group->child_count) return GroupFileStatus::damaged;
        object->group = group->children[index];
    }
    return GroupFileStatus::ok;
}

GroupFileStatus group_file_read(std::span<const std::uint8_t> image, Group*& out, std::string* missing)
{
    out = nullptr;
    ByteReader in(image);
    const std::uint32_t magic = in.u32();
    if (!in.ok() || magic != GROUP_FILE_MAGIC) return GroupFileStatus::bad_magic;
    std::string discarded;
    bool named = false;
    if (!read_string(in, discarded, named)) return GroupFileStatus::damaged;
    const std::int32_t size = in.i32();
    // Freed with what it holds when the read fails or does not come back (a ".3D" child's file may be
    // fatal).
    std::unique_ptr<Group, void (*)(Group*)> root(new_group(), group_free);
    GroupFileStatus status = GroupFileStatus::damaged;
    if (read_group_image(in, root.get(), GROUP_IMAGE_SIZE))
        status = load_group_object(in, root.get(), size, 0, missing);
    if (status != GroupFileStatus::ok) return status;
    out = root.release();
    return GroupFileStatus::ok;
}

bool group_bind_region(Group* group, Region* region, std::string* unbound)
{
    region->content_group = group;
    while (region->tags) region_remove_tag(region, region->tags);
    for (int i = 0; i < region->content_count; ++i) {
        region->contents[i].object = nullptr;
        region->contents[i].group_slot = 0;
    }
    for (WorldObject* object = group->statics; object; object = object->next) {
        if (!(object->flags & OBJECT_WORLD)) continue;
        object->region = region;
        const int id = object->definition_index;
        const int slot = id - region->first_content_id;
        // A content id beyond the region's slots binds nothing (a shared NULL.3DC serves regions with
        // fewer contents).
        if (id < region->first_content_id || id > content_id_limit || slot >= region->content_count) continue;
        RegionContent& content = region->contents[slot];
        object->position = object->orientation.translation;
        content.object = static_cast<MovingObject*>(object);
        switch (content.type) {
        case 1:
        case 2:
        case 3:
        case 10:
        case 12:
            object->radius = std::bit_cast<float>(content.gate_value) * 1000000.0f;
            break;
        default:
            if (object->group) object->radius = object->group->radius;
            break;
        }
    }
    for (int i = 0; i < region->content_count; ++i) {
        if (region->contents[i].object) continue;
        if (unbound) *unbound = region->contents[i].name ? region->contents[i].name : "";
        return false;
    }
    return true;
}

Group* load_group(const char* name, Region* region)
{
    // A file may reach itself through its model children ("NULL.3DC" naming "NULL.3DC", or a chain of
    // such files): a file already being read, or too long a chain, is a damaged file.
    static std::vector<std::string> reading;
    for (const std::string& open : reading)
        if (strcasecmp(open.c_str(), name) == 0 || reading.size() >= size_t(GROUP_FILE_DEPTH_LIMIT))
            group_fatal(std::string(message_text("SCRIPT_BAD_GROUP")) + " " + name);
    reading.emplace_back(name);
    struct Done {
        ~Done() { reading.pop_back(); }
    } done;

    const int handle = resource_handles[3];
    ResourceEntry* entry = resource_find(handle, name);
    if (!entry) entry = resource_find(handle, name);
    if (!entry || entry->size < 0) group_fatal(std::string(message_text("SCRIPT_BAD_GROUP")) + " " + name);
    if (debug_level > 3) debug_printf("Loading group %s\n", name);
    const std::uint8_t* data = resource_load(handle, entry);
    if (!data) group_fatal(std::string(message_text("SCRIPT_BAD_GROUP")) + " " + name);
    // Loading the models of ".3D" children reuses the shared load buffer: read from a copy.
    const std::vector<std::uint8_t> image(data, data + entry->size);

    Group* group = nullptr;
    std::string missing;
    switch (group_file_read(image, group, &missing)) {
    case GroupFileStatus::ok:
        break;
    case GroupFileStatus::bad_magic:
        return nullptr;
    case GroupFileStatus::damaged:
        group_fatal(std::string(message_text("SCRIPT_BAD_GROUP")) + " " + name);
    case GroupFileStatus::missing_model:
        group_fatal(std::string(message_text("ERROR_LOADING")) + " " + missing);
    }

    if (region) {
        std::string unbound;
        if (!group_bind_region(group, region, &unbound))
            group_fatal(std::string(region->name ? region->name : "") + " " + message_text("SCRIPT_REGION_STATIC_ERR") +
                        " " + unbound);
    }
    group->name = copy_text(name);
    if (!region) {
        group_free(group);
        return nullptr;
    }
    group_link(group);
    return group;
}
