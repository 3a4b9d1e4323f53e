/*
 * Builds the region table from a galaxy image and publishes it through regions, region_count and
 * nulspace_region. connect_load drops the old table, reads the image and runs connect_parse, which
 * sizes the table first and then has a ConnectReader fill each region, its contents and their
 * links. Regions and contents point at each other with plain pointers into storage owned by
 * region_table, so that storage must not be resized after parsing, and regions_free invalidates
 * them all.
 */
#include "data/connect.h"

#include "platform/byte_reader.h"
#include "core/debug_log.h"
#include "data/load_failure.h"
#include "data/resource_access.h"
#include "data/string_intern.h"

#include <strings.h>

#include <memory>
#include <new>
#include <string>

// Views of region_table below, set by connect_load and cleared by regions_free; they own nothing.
Region* regions = nullptr;
int region_count = 0;
int nulspace_region = -1;

namespace {

RegionTable region_table;

// Texts of this file were copied into a 256-byte buffer: longer ones are outside the format.
constexpr int max_text_length = 255;

// Keeps two failure states: the byte reader's own for a short file, and bad_ for values outside
// the format. ok() joins them, so a run of reads can be checked once at its end.
class ConnectReader {
  public:
    ConnectReader(std::span<const std::uint8_t> image, RegionTable& table) : r_(image), t_(table) {}

    bool ok() const { return r_.ok() && !bad_; }

    // A counted string (i16 length n, n bytes, a zero byte), interned.
    const char* text()
    {
        // A length of 0 still has its zero byte in the file, so one more byte is consumed. The
        // limit of 255 leaves room in the buffer for the terminator written below.
        std::int16_t n = r_.i16();
        if (n < 0 || n > max_text_length) return fail();
        auto bytes = r_.view(static_cast<size_t>(n) + 1);
        if (!r_.ok()) return fail();
        char buffer[max_text_length + 1];
        size_t len = 0;
        while (len < static_cast<size_t>(n) && bytes[len] != 0) {
            buffer[len] = static_cast<char>(bytes[len]);
            ++len;
        }
        buffer[len] = 0;
        return string_intern(buffer);
    }

    Region* region_ref()
    {
        // The index is 0-based. A region not read yet is a valid target, because the table already
        // has its full size; only its address is taken here.
        int index = r_.u16();
        if (!r_.ok() || index >= static_cast<int>(t_.regions.size())) return fail();
        return &t_.regions[index];
    }

    bool read_region(int i)
    {
        Region& region = t_.regions[i];
        region.index = static_cast<std::int16_t>(i);
        region.name = text();
        region.system_name = text();
        region.third_name = text();
        region.location_name = text();
        region.quadrant_name = text();
        // Needed before the name is compared, since a failed text() leaves a null pointer that
        // strcasecmp must not receive.
        if (!ok()) return false;
        region.flags &= ~1;
        // The name matches in any letter case, and if several regions carry it the last one is
        // kept.
        if (strcasecmp(region.name, "nulspace") == 0) t_.nulspace_region = i;
        region.planet_surface = r_.u8();
        region.second_kind = r_.u8();
        if (region.planet_surface) {
            region.related = region_ref();
            region.surface_text1 = text();
            region.surface_text2 = text();
            region.palette_name = text();
        }
        int first = r_.u16();
        int count = r_.u16();
        if (!ok() || count > 0x7fff) return false;
        region.first_content_id = static_cast<std::int16_t>(first);
        region.content_count = static_cast<std::int16_t>(count);
        region.contents = nullptr;
        if (count) {
            std::unique_ptr<RegionContent[]> contents(new (std::nothrow) RegionContent[count]);
            if (!contents) throw std::bad_alloc();
            // The region gets a plain pointer before ownership moves to the table; after the move,
            // contents.get() would be null.
            region.contents = contents.get();
            t_.content_arrays.push_back(std::move(contents));
        }
        for (int k = 0; k < count; ++k)
            if (!read_content(region, first)) return false;
        return ok();
    }

  private:
    std::nullptr_t fail()
    {
        bad_ = true;
        return nullptr;
    }

    bool read_content(Region& region, int first)
    {
        int id = r_.u16();
        // The id decides the slot, so contents may come in any order: with first = 100, id 103
        // fills slot 3. An id that is repeated replaces the earlier slot, and one that is left out
        // keeps its default values.
        int slot_index = id - first;
        if (!r_.ok() || slot_index < 0 || slot_index >= region.content_count) return false;
        RegionContent& slot = region.contents[slot_index];
        slot = RegionContent{};
        slot.id = static_cast<std::int16_t>(id);
        slot.type = static_cast<std::int16_t>(r_.u16());
        slot.value = static_cast<std::int16_t>(r_.u16());
        slot.position.x = r_.f64();
        slot.position.y = r_.f64();
        slot.position.z = r_.f64();
        int links = r_.u16();
        if (!r_.ok() || links > 0x7fff || static_cast<size_t>(links) * 2 > r_.remaining()) return false;
        slot.link_count = static_cast<std::int16_t>(links);
        if (links) {
            std::unique_ptr<Region*[]> slots(new (std::nothrow) Region*[links]);
            if (!slots) throw std::bad_alloc();
            slot.links = slots.get();
            t_.link_arrays.push_back(std::move(slots));
            // A bad index stores null and sets bad_; the ok() test after the two names then
            // refuses the file.
            for (int l = 0; l < links; ++l) slot.links[l] = region_ref();
        }
        slot.name = text();
        slot.second_name = text();
        if (!ok()) return false;

        switch (slot.type) {
        case content_planet:
        case content_moon:
        case content_surface_body:
            if (slot.link_count > 0 && slot.links[0]) {
                // The link is followed backwards, so the surface region knows the content that
                // leads to it; the last such content read wins. The address of the slot stays
                // valid because the contents array is never resized. A moon, type 2, sets the kind
                // byte to 5.
                Region* surface = slot.links[0];
                surface->gate_entry = &slot;
                // Overwritten again by the region's own kind byte when that region comes later.
                static const std::uint8_t kinds[] = {0, 7, 5, 6};
                surface->planet_surface = kinds[slot.type];
            }
            // The data after the names depends on the type, and the entries carry no size. Each
            // case must therefore consume exactly its own fields, or the next content would be
            // read from the wrong offset.
            slot.gate_value = r_.u32();
            slot.gate_parameter = r_.u32();
            slot.gate_byte = r_.u8();
            slot.lower_range = r_.i16();
            slot.upper_range = r_.i16();
            slot.third_range = r_.i16();
            slot.gate_text = text();
            break;
        case 10:
        case 12:
            slot.gate_value = r_.u32();
            slot.lower_range = r_.i16();
            slot.upper_range = r_.i16();
            slot.third_range = r_.i16();
            break;
        default:
            break;
        }
        return ok();
    }

    ByteReader r_;
    RegionTable& t_;
    bool bad_ = false;
};

} // namespace

ConnectResult connect_parse(std::span<const std::uint8_t> image, RegionTable& out)
{
    out = RegionTable{};
    ByteReader head(image);
    int count = head.u16();
    if (!head.ok() || count > 0x7fff) return ConnectResult::bad_file;
    // Every region entry takes at least 5 counted strings (3 bytes each) and 6 bytes more.
    if (static_cast<size_t>(count) * 21 > head.remaining()) return ConnectResult::bad_file;
    // A file whose tables cannot be allocated is refused like a damaged one.
    try {
        out.regions.resize(count);
        // The count was read through a separate reader, so this one starts just behind its two
        // bytes.
        ConnectReader reader(image.subspan(2), out);
        for (int i = 0; i < count; ++i)
            if (!reader.read_region(i)) return ConnectResult::bad_file;
    } catch (const std::bad_alloc&) {
        out = RegionTable{};
        return ConnectResult::bad_file;
    }
    if (out.nulspace_region < 0) return ConnectResult::no_nulspace;
    return ConnectResult::ok;
}

void connect_load(const char* path)
{
    debug_printf("Loading %s\n", path);
    std::vector<std::uint8_t> image;
    // Clears the public pointers before region_table is rebuilt, so they never refer to storage
    // that is being replaced.
    regions_free();
    ConnectResult result = ConnectResult::bad_file;
    if (main_resource_read(path, image)) result = connect_parse(image, region_table);
    if (result == ConnectResult::bad_file) {
        region_table = RegionTable{};
        data_load_fatal(std::string("Error Loading ") + path, 1);
    }
    regions = region_table.regions.empty() ? nullptr : region_table.regions.data();
    region_count = static_cast<int>(region_table.regions.size());
    nulspace_region = region_table.nulspace_region;
    if (result == ConnectResult::no_nulspace) {
        debug_printf("NULLSPACE region not found\n");
        data_load_fatal("NULLSPACE region not found", 1);
    }
}

void regions_free()
{
    // Regions, contents and link arrays go together, so any Region or RegionContent pointer kept
    // elsewhere becomes invalid.
    region_table = RegionTable{};
    regions = nullptr;
    region_count = 0;
    nulspace_region = -1;
}

Region* region_at(int index)
{
    if (index < 0 || index >= region_count) return nullptr;
    return &regions[index];
}
