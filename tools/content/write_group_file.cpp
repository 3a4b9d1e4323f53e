#include "tools/content/write_group_file.h"

#include "platform/byte_reader.h"

namespace {

constexpr std::uint32_t magic = 0x0B6AD3D5u;
constexpr std::int16_t static_image_size = 195;

void put_string(ByteWriter& w, const std::string& s)
{
    w.i16(static_cast<std::int16_t>(s.size()));
    w.c_string(s); // n = 0 still takes its one byte
}

void put_vector(ByteWriter& w, const double v[3])
{
    for (int i = 0; i < 3; ++i) w.f64(v[i]);
}

// The 84-byte image of a group, 96 with the model and owned-object slots of a child; pointers are 0.
void put_image(ByteWriter& w, const GroupFileGroup& g, bool child)
{
    w.i16(static_cast<std::int16_t>(g.points.size()));
    w.i16(static_cast<std::int16_t>(g.statics.size()));
    w.i16(static_cast<std::int16_t>(g.children.size()));
    w.zeros(12); // points, statics, children
    w.zeros(24); // file data
    w.zeros(4);  // name
    put_vector(w, g.offset);
    w.f32(g.radius);
    w.i16(g.flags);
    w.zeros(8); // list links
    if (child) w.zeros(12);
}

void put_static(ByteWriter& w, const GroupFileStatic& s)
{
    w.i16(static_image_size);
    w.zeros(4); // next
    w.u32(s.flags);
    put_vector(w, s.position);
    w.f32(s.radius);
    w.zeros(8);  // reserved words
    w.zeros(2);  // reserved bytes
    w.f32(0.0f); // view depth
    w.i32(s.child_index);
    for (const auto& row : s.rotation)
        for (float v : row) w.f32(v);
    put_vector(w, s.position);
    w.u8(0); // changed
    w.i16(s.content_id);
    w.i8(s.life_state);
    w.u8(s.hit_points);
    w.zeros(4); // region
    w.u8(s.race);
    w.u8(s.caste);
    w.u8(0);     // disabled
    w.u8(0);     // marker counter
    w.zeros(8);  // scenery source, model
    w.zeros(48); // bounds
    w.zeros(8);  // reserved ints
    w.u8(0);     // bounds state
    w.zeros(3);
}

// The data block: points, child slots and statics.
std::vector<std::uint8_t> data_block(const GroupFileGroup& g)
{
    ByteWriter w;
    for (const auto& p : g.points) put_vector(w, p.data());
    w.zeros(4 * g.children.size());
    for (const GroupFileStatic& s : g.statics) put_static(w, s);
    return std::move(w.buffer());
}

void put_group_body(ByteWriter& w, const GroupFileGroup& g, bool child)
{
    const std::vector<std::uint8_t> block = data_block(g);
    w.i32(static_cast<std::int32_t>(84 + block.size()));
    put_image(w, g, child);
    w.bytes(block.data(), block.size());
    for (const GroupFileGroup& c : g.children) {
        put_string(w, c.name);
        if (c.name.find(".3D") != std::string::npos) continue;
        put_group_body(w, c, true);
    }
}

} // namespace

std::vector<std::uint8_t> group_file_write(const std::string& header_name, const GroupFileGroup& root)
{
    ByteWriter w;
    w.u32(magic);
    put_string(w, header_name);
    put_group_body(w, root, false);
    return std::move(w.buffer());
}
