/*
 * Turns the image of the object definition file into the global object_definitions table and
 * answers lookups on it by index or pointer. objdefs_load fetches the bytes, objdefs_parse walks
 * them in file order (header, fixed-size records, names, one final index), and a failure ends in
 * data_load_fatal. A record's position ties together its table entry, its name entry and its class
 * in the class database. The ClassValue methods work out that position from their own address, so
 * they belong on entries of the loaded table, not on copies.
 */
#include "data/object_definitions.h"

#include "platform/byte_reader.h"
#include "core/debug_log.h"
#include "data/class_database.h"
#include "data/load_failure.h"
#include "data/language_texts.h"
#include "data/resource_access.h"

#include <strings.h>

ObjectDefinitions object_definitions;

namespace {

void read_vector(ByteReader& r, Vector3d& v)
{
    v.x = r.f64();
    v.y = r.f64();
    v.z = r.f64();
}

// One 213-byte record, field by field. The pointer slots are skipped, the ground clearance cache
// starts as "not computed".
void read_record(ByteReader& r, ObjectDefinition& d)
{
    d.damage = r.i16();
    d.damage_high = r.i16();
    read_vector(r, d.cockpit_position);
    d.lifetime_ms = r.i32();
    d.shield_max = r.i32();
    d.armor_max = r.i32();
    d.kind = r.i16();
    d.flags = r.u32();
    r.bytes(d.reserved_46, 4);
    d.wreck_minutes = r.i32();
    // The four stored bytes are read and dropped; without this read, engage_floor would be taken
    // from offset 54 instead of 58.
    r.f32();
    d.ground_clearance = -1.0f;
    d.engage_floor = r.f32();
    d.engage_ceiling = r.f32();
    d.arrival_distance = r.f32();
    d.acceleration = r.f32();
    r.bytes(d.reserved_74, 4);
    d.thrust = r.i32();
    d.top_speed = r.i32();
    d.launch_speed = r.i32();
    d.jump_time = r.i32();
    d.jump_pause_ms = r.i32();
    for (auto& s : d.spin_rates) s = r.i32();
    d.yaw_rate = r.f32();
    d.roll_rate = r.f32();
    d.pitch_rate = r.f32();
    d.bounce = r.f32();
    d.rearm_time = r.i32();
    d.weapon_range = r.i32();
    d.gun_reload_ms = r.i32();
    d.tube_reload_ms = r.i32();
    d.lock_time = r.i32();
    r.bytes(d.reserved_146, 4);
    d.engage_range_low = r.f32();
    d.engage_range_high = r.f32();
    d.subtype = r.u8();
    d.turret_count = r.i16();
    r.skip(4);
    d.gun_count = r.i16();
    r.skip(4);
    d.tube_count = r.i16();
    r.skip(4);
    d.bay_count = r.i16();
    r.skip(4);
    d.pod_count = r.i16();
    r.skip(4);
    // The skip above passes the pod pointer slot at 185, this one the model pointer at 189.
    r.skip(4);
    d.model_data = nullptr;
    r.bytes(d.reserved_193, 4);
    d.model_value = r.i32();
    d.class_value_30 = r.i32();
    d.class_value_31 = r.f32();
    d.class_value_32 = r.f32();
}

// An i16 length n, then n bytes of text and a zero byte (which n = 0 still has).
bool read_counted_string(ByteReader& r, std::string& out)
{
    std::int16_t n = r.i16();
    if (!r.ok() || n < 0) return false;
    // The zero byte is part of the view, so a length of 6 uses up 9 bytes of the file: two for the
    // length, six of text and one more. An inner zero byte shortens the text but not the stretch
    // consumed, which keeps the next field in step.
    auto bytes = r.view(static_cast<size_t>(n) + 1);
    if (!r.ok()) return false;
    // Used as a C text: it ends at the first zero byte.
    size_t len = 0;
    while (len < static_cast<size_t>(n) && bytes[len] != 0) ++len;
    out.assign(reinterpret_cast<const char*>(bytes.data()), len);
    return true;
}

} // namespace

bool objdefs_parse(std::span<const std::uint8_t> image, ObjectDefinitions& out)
{
    out = ObjectDefinitions{};
    ByteReader r(image);
    int count = r.u16();
    r.u16();
    // Checked before the tables are sized, so a wrong count cannot cause a large allocation: 100
    // records need 21300 bytes after the header.
    if (!r.ok() || static_cast<size_t>(count) * object_definition_size > r.remaining()) return false;

    // Built aside and moved into out at the end, so a failure among the names leaves out in its
    // reset state.
    ObjectDefinitions defs;
    defs.count = count;
    defs.table.resize(count);
    defs.names.resize(count);
    for (auto& d : defs.table) {
        ByteReader rec(r.view(object_definition_size));
        read_record(rec, d);
    }
    for (int i = 0; i < count; ++i) {
        auto& name = defs.names[i];
        if (!read_counted_string(r, name.model_file) || !read_counted_string(r, name.display_name)) return false;
        name.name_flags = r.i32();
        if (strcasecmp(name.model_file.c_str(), "DJP.3D") == 0) defs.djp_definition = i;
        if (strcasecmp(name.model_file.c_str(), "SUPPLY_PLATFORM.3D") == 0) defs.supply_platform_definition = i;
    }
    defs.depleted_definition_index = r.u16();
    if (!r.ok()) return false;
    out = std::move(defs);
    return true;
}

void objdefs_load(const char* path)
{
    debug_printf("Loading %s\n", path);
    std::vector<std::uint8_t> image;
    if (!main_resource_read(path, image) || !objdefs_parse(image, object_definitions)) {
        debug_printf("%s %s\n", message_text("ERROR_LOADING"), "objdefs.dat");
        data_load_fatal("Error Loading OBJDEFS.DAT", 1);
    }
}

void objdefs_free()
{
    object_definitions = ObjectDefinitions{};
}

int object_definition_index_of(const ObjectDefinition* def)
{
    // Pointer subtraction, so def must point into the current table: the entry at position 7 gives
    // 7, while null or a copy has no meaningful index.
    return static_cast<int>(def - object_definitions.table.data());
}

const ObjectDefinition* object_definition_at(int index)
{
    if (index < 0 || index >= static_cast<int>(object_definitions.table.size())) return nullptr;
    return &object_definitions.table[static_cast<std::size_t>(index)];
}

int object_name_flags_at(int index)
{
    if (index < 0 || index >= static_cast<int>(object_definitions.names.size())) return 0;
    return object_definitions.names[static_cast<std::size_t>(index)].name_flags;
}

bool definition_is_main_craft(const ObjectDefinition* def)
{
    return def && (def->kind == 22 || def->kind == 23 || def->kind == 24);
}

namespace {

// The value of class variable `id` of the definition's class, as an int; false when the class has no
// such variable or it holds no number.
bool class_number(const ObjectDefinition* def, int id, int& out)
{
    // out is written only when true is returned, which lets the callers leave their v
    // uninitialised.
    ClassEntry* cls = class_for_object_def(object_definition_index_of(def));
    ClassVariable* var = class_find_variable(cls, id);
    if (!var || !var->value) return false;
    if (var->value->tag == class_tag_int) {
        out = var->value->int_value;
        return true;
    }
    if (var->value->tag == class_tag_short) {
        out = var->value->short_value;
        return true;
    }
    return false;
}

} // namespace

int ObjectDefinition::ClassValue30()
{
    if (class_value_30 < 0) {
        // The default goes in first, so a class without the variable is asked once and then
        // answers 0. A negative class number is returned as it is but still counts as not read, so
        // the next call looks it up again.
        class_value_30 = 0;
        int v;
        if (class_number(this, 30, v)) class_value_30 = v;
    }
    return class_value_30;
}

float ObjectDefinition::ClassValue31()
{
    if (class_value_31 < 0) {
        class_value_31 = 1.0f;
        int v;
        // The class number is in hundredths: 150 gives 1.5. Zero is a valid result and stays
        // cached, since only a negative value triggers the lookup.
        if (class_number(this, 31, v)) class_value_31 = static_cast<float>(v * 0.01);
    }
    return class_value_31;
}

float ObjectDefinition::ClassValue32()
{
    if (class_value_32 < 0) {
        class_value_32 = 1.0f;
        int v;
        if (class_number(this, 32, v)) class_value_32 = static_cast<float>(v * 0.01);
    }
    return class_value_32;
}
