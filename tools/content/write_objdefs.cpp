/*
 * Serializes object definitions into one byte buffer: a small header, fixed-size records, then the
 * names and a closing 16-bit value. Both entry points go through the same record routine, so a
 * single appended record has the same bytes as one inside a full table. The order and width of the
 * writer calls are the format: no field carries a tag, so moving or resizing one shifts everything
 * after it.
 */
#include "tools/content/write_objdefs.h"

#include "platform/byte_reader.h"

namespace {

void write_record(ByteWriter& w, const ObjectDefinition& d)
{
    w.i16(d.damage);
    w.i16(d.damage_high);
    w.f64(d.cockpit_position.x);
    w.f64(d.cockpit_position.y);
    w.f64(d.cockpit_position.z);
    w.i32(d.lifetime_ms);
    w.i32(d.shield_max);
    w.i32(d.armor_max);
    w.i16(d.kind);
    w.u32(d.flags);
    // The fields so far take 2+2+24+12+2+4 = 46 bytes, so this block starts at offset 46.
    w.bytes(d.reserved_46, 4);
    w.i32(d.wreck_minutes);
    w.f32(d.ground_clearance);
    w.f32(d.engage_floor);
    w.f32(d.engage_ceiling);
    w.f32(d.arrival_distance);
    w.f32(d.acceleration);
    w.bytes(d.reserved_74, 4);
    w.i32(d.thrust);
    w.i32(d.top_speed);
    w.i32(d.launch_speed);
    w.i32(d.jump_time);
    w.i32(d.jump_pause_ms);
    for (auto s : d.spin_rates) w.i32(s);
    w.f32(d.yaw_rate);
    w.f32(d.roll_rate);
    w.f32(d.pitch_rate);
    w.f32(d.bounce);
    w.i32(d.rearm_time);
    w.i32(d.weapon_range);
    w.i32(d.gun_reload_ms);
    w.i32(d.tube_reload_ms);
    w.i32(d.lock_time);
    w.bytes(d.reserved_146, 4);
    w.f32(d.engage_range_low);
    w.f32(d.engage_range_high);
    w.u8(d.subtype);
    // Each count is followed by a four-byte zero slot, so the five pairs take 5 * 6 = 30 bytes.
    for (std::int16_t count : {d.turret_count, d.gun_count, d.tube_count, d.bay_count, d.pod_count}) {
        w.i16(count);
        w.u32(0);
    }
    w.u32(0);
    w.bytes(d.reserved_193, 4);
    w.i32(d.model_value);
    w.i32(d.class_value_30);
    w.f32(d.class_value_31);
    w.f32(d.class_value_32);
}

void write_counted_string(ByteWriter& w, const std::string& s)
{
    w.i16(static_cast<std::int16_t>(s.size()));
    w.c_string(s);
}

} // namespace

void objdefs_write_record(std::vector<std::uint8_t>& out, const ObjectDefinition& def)
{
    ByteWriter w;
    write_record(w, def);
    out.insert(out.end(), w.buffer().begin(), w.buffer().end());
}

std::vector<std::uint8_t> objdefs_write(const std::vector<ObjectDefinition>& defs,
                                        const std::vector<ObjectDefinitionName>& names,
                                        std::uint16_t depleted_definition_index)
{
    ByteWriter w;
    // The count has 16 bits, so defs may hold at most 65535 entries; with the zero word after it,
    // record i starts at byte 4 + 213 * i.
    w.u16(static_cast<std::uint16_t>(defs.size()));
    w.u16(0);
    for (const auto& d : defs) write_record(w, d);
    // The loop follows defs, not names: with three definitions and one name, the last two get a
    // default name entry, and surplus names are ignored.
    for (size_t i = 0; i < defs.size(); ++i) {
        const ObjectDefinitionName empty;
        const auto& n = i < names.size() ? names[i] : empty;
        write_counted_string(w, n.model_file);
        write_counted_string(w, n.display_name);
        w.i32(n.name_flags);
    }
    w.u16(depleted_definition_index);
    return std::move(w.buffer());
}
