/*
 * Serialises a class table into bytes through a ByteWriter: a 16-bit class count, then each class
 * with its parents and variables. Values are tagged and may nest, so write_value calls itself for
 * lists; objclass_write_value exposes the same encoding for a single value.
 */
#include "tools/content/write_objclass.h"

#include "platform/byte_reader.h"

namespace {

// The length goes first and counts only the characters of s; an empty string is the zero length
// alone.
void class_string(ByteWriter& w, const std::string& s)
{
    w.u16(static_cast<std::uint16_t>(s.size()));
    if (!s.empty()) w.c_string(s);
}

void write_value(ByteWriter& w, const ClassValueSource& v)
{
    // The tag decides the form of what follows, and one without a case is written with no payload.
    w.u16(static_cast<std::uint16_t>(v.tag));
    switch (v.tag) {
    case 1:
        w.i16(static_cast<std::int16_t>(v.number));
        break;
    case 2:
    case 4:
        w.u16(static_cast<std::uint16_t>(v.items.size()));
        for (const auto& item : v.items) write_value(w, item);
        break;
    case 3:
        w.u16(static_cast<std::uint16_t>(v.enum_items.size()));
        for (int e : v.enum_items) w.i16(static_cast<std::int16_t>(e));
        break;
    case 5:
        w.i32(v.number);
        break;
    case 6:
        class_string(w, v.text);
        break;
    case 7:
        w.u16(static_cast<std::uint16_t>(v.number));
        break;
    default:
        break;
    }
}

} // namespace

void objclass_write_value(std::vector<std::uint8_t>& out, const ClassValueSource& value)
{
    ByteWriter w;
    write_value(w, value);
    out.insert(out.end(), w.buffer().begin(), w.buffer().end());
}

std::vector<std::uint8_t> objclass_write(const std::vector<ClassSource>& classes)
{
    ByteWriter w;
    w.u16(static_cast<std::uint16_t>(classes.size()));
    for (const auto& c : classes) {
        class_string(w, c.name);
        w.u16(static_cast<std::uint16_t>(c.class_id));
        w.u16(static_cast<std::uint16_t>(c.parents.size()));
        w.u16(static_cast<std::uint16_t>(c.definition_index));
        for (int p : c.parents) w.u16(static_cast<std::uint16_t>(p));
        for (const auto& v : c.variables) {
            w.u16(static_cast<std::uint16_t>(v.id));
            write_value(w, v.value);
        }
        // Variables have no count; this word ends the list in the place of a next id.
        w.u16(0x8000);
    }
    return std::move(w.buffer());
}
