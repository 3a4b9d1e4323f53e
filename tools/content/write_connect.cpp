/*
 * Serialises a list of regions, each followed by its contents, into one byte array. connect_write
 * puts a region count first, then for each region its strings, kinds, optional surface fields and
 * content count, and passes each content to write_content. Nothing marks the optional parts, so a
 * reader has to work out their presence from the kind and type values written before them.
 */
#include "tools/content/write_connect.h"

#include "platform/byte_reader.h"

namespace {

// The count leaves out the zero byte that ends the string, so an empty string has count 0 and
// still takes that byte.
void counted_string(ByteWriter& w, const std::string& s)
{
    w.i16(static_cast<std::int16_t>(s.size()));
    w.c_string(s);
}

void write_content(ByteWriter& w, const ConnectContentSource& c)
{
    w.u16(static_cast<std::uint16_t>(c.id));
    w.u16(static_cast<std::uint16_t>(c.type));
    w.u16(static_cast<std::uint16_t>(c.value));
    for (double p : c.position) w.f64(p);
    w.u16(static_cast<std::uint16_t>(c.links.size()));
    for (int l : c.links) w.u16(static_cast<std::uint16_t>(l));
    counted_string(w, c.name);
    counted_string(w, c.second_name);
    // Types 10 and 12 get a shorter record, without the parameter, byte and text; other types end
    // after the names.
    if (c.type >= 1 && c.type <= 3) {
        w.u32(c.gate_value);
        w.u32(c.gate_parameter);
        w.u8(static_cast<std::uint8_t>(c.gate_byte));
        w.i16(static_cast<std::int16_t>(c.lower_range));
        w.i16(static_cast<std::int16_t>(c.upper_range));
        w.i16(static_cast<std::int16_t>(c.third_range));
        counted_string(w, c.gate_text);
    } else if (c.type == 10 || c.type == 12) {
        w.u32(c.gate_value);
        w.i16(static_cast<std::int16_t>(c.lower_range));
        w.i16(static_cast<std::int16_t>(c.upper_range));
        w.i16(static_cast<std::int16_t>(c.third_range));
    }
}

} // namespace

std::vector<std::uint8_t> connect_write(const std::vector<ConnectRegionSource>& regions)
{
    ByteWriter w;
    w.u16(static_cast<std::uint16_t>(regions.size()));
    for (const auto& r : regions) {
        counted_string(w, r.name);
        counted_string(w, r.system_name);
        counted_string(w, r.third_name);
        counted_string(w, r.location_name);
        counted_string(w, r.quadrant_name);
        w.u8(static_cast<std::uint8_t>(r.kind));
        w.u8(static_cast<std::uint8_t>(r.second_kind));
        if (r.kind) {
            w.u16(static_cast<std::uint16_t>(r.related));
            counted_string(w, r.surface_text1);
            counted_string(w, r.surface_text2);
            counted_string(w, r.palette_name);
        }
        w.u16(static_cast<std::uint16_t>(r.first_content_id));
        w.u16(static_cast<std::uint16_t>(r.contents.size()));
        for (const auto& c : r.contents) write_content(w, c);
    }
    return std::move(w.buffer());
}
