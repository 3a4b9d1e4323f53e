#include "world/saved_game.h"

#include "commands/key_commands.h"
#include "commands/recent_objects.h"
#include "commands/tacops.h"
#include "core/debug_log.h"
#include "core/error_log.h"
#include "core/fatal_error.h"
#include "core/game_config.h"
#include "core/working_dir.h"
#include "crew/crew_messages.h"
#include "crew/fleet_command.h"
#include "crew/gamer.h"
#include "crew/object_info.h"
#include "data/alliance.h"
#include "data/anomalies.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "data/routes.h"
#include "data/class_database.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/hit_effects.h"
#include "dynamics/motion_helpers.h"
#include "dynamics/object_init.h"
#include "dynamics/object_release.h"
#include "core/frame_state.h"
#include "core/game_random.h"
#include "effects/scenery.h"
#include "flight/cargo_transfer.h"
#include "hud/camera.h"
#include "hud/contact_list.h"
#include "hud/view_state.h"
#include "onfoot/fp_character.h"
#include "platform/byte_reader.h"
#include "platform/file_write.h"
#include "platform/paths.h"
#include "world/awards.h"
#include "world/events.h"
#include "world/fleet_records.h"
#include "world/group.h"
#include "world/mission_files.h"
#include "world/region_lists.h"
#include "world/region_load.h"
#include "world/scenario.h"
#include "world/script_commander_actions.h"
#include "world/script_interpreter.h"
#include "world/script_signals.h"
#include "world/visitors.h"
#include "world/waypoints.h"
#include "world/wing_generation.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <unordered_map>

int loaded_profile = -1;
std::int32_t save_format_number = 0;

namespace {

constexpr const char* SAVE_FILE = "player.sav";
constexpr std::int32_t SAVE_FORMAT = 3;
constexpr std::size_t DYNAMIC_PART_BYTES = 4042;
constexpr int SPEAKER_SLOTS = 15;
// The jump's states of an anomaly while its traveller shimmers away and back.
constexpr std::int32_t ANOMALY_SHIMMERING = 2;
constexpr std::int32_t ANOMALY_SHIMMERING_BACK = 5;

// A crater of a planet region's crater list and a node of its node list: plain records of the
// region's two record lists (freed with the region).
struct NodeRecord : PlainRecord {
    std::uint8_t bytes[30] = {}; // bytes 4..33 of the node (0..3 are its link)
};
// The order in which the file carries the node's bytes: 4-11, 12-19, 20-23, 29, 30-33, 28, 24-27.
constexpr int node_order[][2] = {{4, 8}, {12, 8}, {20, 4}, {29, 1}, {30, 4}, {28, 1}, {24, 4}};

constexpr std::size_t crew_block_sizes[] = {0, 1561, 870, 1683};

struct SaveCorrupt {
    std::size_t offset;
    std::string message;
};

// The instance numbers of a save: every world object's region index and its number in the region.
using Numbering = std::unordered_map<const WorldObject*, std::pair<std::int16_t, std::int32_t>>;

Numbering number_instances()
{
    Numbering numbers;
    for (int r = 0; r < region_count; ++r) {
        Region* region = &regions[r];
        if (region->content_group) region_relink_statics(region);
        std::int32_t n = 0;
        for (WorldObject* o = region_first_object(region); o; o = region_next_object(region))
            if (o->flags & OBJECT_WORLD) numbers[o] = {static_cast<std::int16_t>(r), ++n};
    }
    return numbers;
}

// A reference read from the file, filled once every object is read.
struct Fixup {
    void* slot;
    bool dynamic_only; // the slot holds a DynamicObject*
    std::int16_t region;
    std::int32_t number;
};

// Writing: every field operation puts the value into the image.
class Out {
  public:
    static constexpr bool reading = false;
    static constexpr bool build = true; // the live values are written
    ByteWriter w;
    const Numbering* numbers = nullptr;
    Region* current_region = nullptr; // the region whose contents block is being written

    template <class T> void u8(T& v) { w.u8(static_cast<std::uint8_t>(v)); }
    template <class T> void i8(T& v) { w.i8(static_cast<std::int8_t>(v)); }
    template <class T> void i16(T& v) { w.i16(static_cast<std::int16_t>(v)); }
    template <class T> void u16(T& v) { w.u16(static_cast<std::uint16_t>(v)); }
    template <class T> void i32(T& v) { w.i32(static_cast<std::int32_t>(v)); }
    void f32(float& v) { w.f32(v); }
    void f64(double& v) { w.f64(v); }
    void vec(Vector3d& v)
    {
        w.f64(v.x);
        w.f64(v.y);
        w.f64(v.z);
    }
    void raw(void* p, std::size_t n) { w.bytes(p, n); }
    void zeros(std::size_t n) { w.zeros(n); }
    void skip(std::size_t n) { w.zeros(n); }
    std::int32_t constant32(std::int32_t v)
    {
        w.i32(v);
        return v;
    }
    void label(const char* text) { save_write_string(w, text); }
    void str(char*& text) { save_write_string(w, text); }
    template <class T> void ref(T*& object) { write_ref(object); }
    void region(Region*& region) { save_write_region_ref(w, region); }
    // The anomaly's number in the list of the region being written (numbered by its contents block);
    // an anomaly of another region is no reference.
    void anomaly(Anomaly*& anomaly)
    {
        std::int16_t number = 0;
        for (Anomaly* a = current_region ? current_region->anomalies : nullptr; a; a = a->next)
            if (a == anomaly) {
                number = a->id;
                break;
            }
        w.i16(number);
        if (number != 0) w.i16(0);
    }
    template <class T> T& sink(T& live) { return live; }
    void note(const char*, ...) {}

  private:
    void write_ref(const WorldObject* object)
    {
        if (object && numbers) {
            auto it = numbers->find(object);
            if (it != numbers->end()) {
                w.i32(it->second.second);
                w.i16(it->second.first);
                return;
            }
        }
        w.i32(0);
    }
};

// Reading: a bounded cursor over the image; any read past the end, and every check that fails, stops
// the read with a SaveCorrupt. `build` reads into the world; without it the fields land in scratch
// records and the world is left alone.
class In {
  public:
    static constexpr bool reading = true;
    In(std::span<const std::uint8_t> data, bool build_world, std::string* dump_text)
        : data_(data), build(build_world), dump(dump_text)
    {
    }

    std::span<const std::uint8_t> data_;
    std::size_t pos = 0;
    bool build;
    std::string* dump;
    bool mission_known = true; // the scenario's AG entries and chain are loaded: references into them are checked
    Region* current_region = nullptr; // the region whose contents block is being read
    std::vector<Fixup> fixups;
    std::size_t objects_count = 0;               // the object records read, in the file's order
    std::vector<DynamicObject*> objects_read;    // those objects, when building

    [[noreturn]] void corrupt(const char* message) { throw SaveCorrupt{pos, message}; }
    std::uint64_t le(std::size_t n)
    {
        if (n > data_.size() - pos) corrupt("Save file Corrupt, unexpected end of file");
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(data_[pos + i]) << (8 * i);
        pos += n;
        return v;
    }
    std::uint8_t get_u8() { return static_cast<std::uint8_t>(le(1)); }
    std::int16_t get_i16() { return static_cast<std::int16_t>(le(2)); }
    std::int32_t get_i32() { return static_cast<std::int32_t>(le(4)); }
    bool at_end() const { return pos >= data_.size(); }
    std::size_t remaining() const { return pos < data_.size() ? data_.size() - pos : 0; }

    template <class T> void u8(T& v) { v = static_cast<T>(get_u8()); }
    template <class T> void i8(T& v) { v = static_cast<T>(static_cast<std::int8_t>(le(1))); }
    template <class T> void i16(T& v) { v = static_cast<T>(get_i16()); }
    template <class T> void u16(T& v) { v = static_cast<T>(static_cast<std::uint16_t>(le(2))); }
    template <class T> void i32(T& v) { v = static_cast<T>(get_i32()); }
    void f32(float& v)
    {
        const std::uint32_t bits = static_cast<std::uint32_t>(le(4));
        std::memcpy(&v, &bits, 4);
    }
    void f64(double& v)
    {
        const std::uint64_t bits = le(8);
        std::memcpy(&v, &bits, 8);
    }
    void vec(Vector3d& v)
    {
        f64(v.x);
        f64(v.y);
        f64(v.z);
    }
    void raw(void* p, std::size_t n)
    {
        if (n > data_.size() - pos) corrupt("Save file Corrupt, unexpected end of file");
        if (n) std::memcpy(p, data_.data() + pos, n);
        pos += n;
    }
    void zeros(std::size_t n) { skip(n); }
    void skip(std::size_t n)
    {
        if (n > data_.size() - pos) corrupt("Save file Corrupt, unexpected end of file");
        pos += n;
    }
    std::int32_t constant32(std::int32_t) { return get_i32(); }
    void label(const char*) { read_text(); }
    // A string: a new buffer, or null for a stored length of 0.
    void str(char*& text)
    {
        std::string s;
        const bool present = read_text(&s);
        delete[] text;
        text = nullptr;
        if (!present) return;
        text = ORVAX_CHECK_ALLOC(new (std::nothrow) char[s.size() + 1]);
        std::memcpy(text, s.c_str(), s.size() + 1);
    }
    bool read_text(std::string* out = nullptr)
    {
        const std::uint8_t n = get_u8();
        if (n == 0) return false;
        if (static_cast<std::size_t>(n) + 1 > data_.size() - pos) corrupt("Save file Corrupt, unexpected end of file");
        if (out) out->assign(reinterpret_cast<const char*>(data_.data() + pos), n);
        pos += n + 1u;
        return true;
    }
    template <class T> void ref(T*& object)
    {
        object = nullptr;
        const std::int32_t number = get_i32();
        if (number == 0) return;
        const std::int16_t region = get_i16();
        if (build) fixups.push_back({&object, !std::is_same_v<T, WorldObject>, region, number});
    }
    void region(Region*& region)
    {
        const std::int16_t v = get_i16();
        if (v < 0 || v > region_count) corrupt("Save file Corrupt, invalid region reference");
        region = v ? &regions[v - 1] : nullptr;
    }
    // Resolved at once against the anomalies of the region being read, which come before its objects;
    // a number that names none is no link.
    void anomaly(Anomaly*& anomaly)
    {
        anomaly = nullptr;
        const std::int16_t number = get_i16();
        if (number == 0) return;
        get_i16();
        note("anomaly link %d", number);
        if (!build || !current_region) return;
        for (Anomaly* a = current_region->anomalies; a; a = a->next)
            if (a->id == number) {
                anomaly = a;
                return;
            }
    }
    // The live value when building, else a scratch copy that is thrown away.
    template <class T> T& sink(T& live)
    {
        if (build) return live;
        static T scratch;
        scratch = T{};
        return scratch;
    }
    void note(const char* format, ...)
    {
        if (!dump) return;
        char line[256];
        va_list args;
        va_start(args, format);
        std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        char head[32];
        std::snprintf(head, sizeof head, "%8zu  ", pos);
        *dump += head;
        *dump += line;
        *dump += '\n';
    }
};

// --- The object record ---

const ObjectDefinition* definition_of(int index)
{
    return index >= 0 && index < object_definitions.count ? object_definition_at(index) : nullptr;
}

template <class A> void check_definition(A& a, int index)
{
    if constexpr (A::reading)
        if (!definition_of(index)) a.corrupt("Save file Corrupt, invalid definition index");
}

// A count read from the file: never negative, and never more items than bytes left (every counted item
// takes at least one byte, so the file would end first), which ends the reading before anything is
// allocated for a damaged count.
template <class A> void check_count(A& a, long count, const char* message)
{
    if constexpr (A::reading) {
        if (count < 0) a.corrupt(message);
        if (static_cast<unsigned long>(count) > a.remaining()) a.corrupt("Save file Corrupt, unexpected end of file");
    }
}

// Reallocates an array for a count read from the file (new[] as the object's arrays are).
template <class T> void reallocate(T*& array, int count)
{
    delete[] array;
    array = count > 0 ? ORVAX_CHECK_ALLOC(new (std::nothrow) T[static_cast<std::size_t>(count)]()) : nullptr;
}

int tag_count(std::int16_t count)
{
    return count > 0 ? count : 0;
}

// The person's gear record block. Reading into the world gives a person without a record a new one
// over its item counts before the block is read; any other read lands in a scratch record.
template <class A> void xfer_fp_block(A& a, DynamicObject& o, const ObjectDefinition* def, bool person)
{
    if constexpr (!A::reading) {
        FpCharacter scratch;
        fp_save_ammo(o.fp_character ? o.fp_character : &scratch, a.w);
    } else {
        FpCharacter scratch;
        FpCharacter* c = o.fp_character ? o.fp_character : &scratch;
        if (a.build && person && !o.fp_character) {
            if (!o.cargo_unpacked)
                o.cargo_unpacked = ORVAX_CHECK_ALLOC(new (std::nothrow) std::int16_t[COMMODITY_COUNT]());
            o.fp_character = ORVAX_CHECK_ALLOC(new (std::nothrow) FpCharacter);
            c = o.fp_character;
            const int kind = def ? def->kind : 0;
            const int body = kind == 7 ? 2 : (kind == 8 || kind == 9 || (kind >= 34 && kind <= 37)) ? 1 : 0;
            fp_equip(c, o.cargo_unpacked, 0, body, &o);
            fp_set_model(c, o.model);
        }
        ByteReader r(a.data_.subspan(a.pos));
        const bool ok = fp_load_ammo(c, r);
        if (!r.ok()) a.corrupt("Save file Corrupt, unexpected end of file");
        a.pos += r.pos();
        if (!ok) a.corrupt("Save file Corrupt, invalid ammunition entry");
        if (c != &scratch) fp_set_posture(c, c->posture);
    }
}

template <class A> void xfer_header(A& a, DynamicObject& o, std::string* group_name)
{
    if constexpr (A::reading) {
        std::string name;
        a.read_text(&name);
        if (group_name) *group_name = name;
    } else {
        save_write_string(a.w, o.group ? o.group->name : nullptr);
    }
    a.i16(o.definition_index);
    check_definition(a, o.definition_index);
    a.i8(o.life_state);
    a.u8(o.hit_points);
    for (auto& row : o.orientation.rotation)
        for (float& v : row) a.f32(v);
    a.vec(o.orientation.translation);
    a.u8(o.orientation.changed);
    a.vec(o.position);
    a.f32(o.radius);
    a.u8(o.race);
    a.u8(o.caste);
    a.u8(o.disabled);
    a.i32(o.reserved_int_a);
    a.i32(o.reserved_int_b);
}

template <class A> void xfer_points(A& a, std::int16_t& count, std::int16_t& index, PathPoint*& points, const char* bad)
{
    a.i16(count);
    a.i16(index);
    check_count(a, count, bad);
    if constexpr (A::reading) reallocate(points, count);
    for (int i = 0; i < count; ++i) {
        PathPoint dummy;
        PathPoint& p = points ? points[i] : dummy;
        a.vec(p.position);
        a.i32(p.value);
        a.u8(p.flag);
    }
}

template <class A> void xfer_body(A& a, DynamicObject& o, const ObjectDefinition* def)
{
    a.f32(o.reserved_float_a);
    a.f32(o.reserved_float_b);
    std::int32_t class_index = -1;
    if constexpr (!A::reading)
        for (int i = 0; o.class_entry && i < static_cast<int>(class_table.classes.size()); ++i)
            if (class_table.classes[i].get() == o.class_entry) class_index = i;
    a.i32(class_index);
    if constexpr (A::reading) {
        if (class_index >= static_cast<int>(class_table.classes.size()))
            a.corrupt("Save file Corrupt, invalid class index");
        if (class_index >= 0) o.class_entry = class_table.classes[class_index].get();
    }
    a.i16(o.fleet_slot);
    a.i16(o.crew_index);
    a.u8(o.mission);
    a.u8(o.action);
    a.u8(o.nav_mode);
    a.u8(o.jink_kind);
    a.i32(o.jink_ms);
    a.i32(o.capture_ms);
    a.i32(o.disabled_timer_ms);
    // The file keeps the pair count in one byte: a larger hold keeps its first 255 kinds, and says so.
    if constexpr (!A::reading)
        if (is_npc_person(&o)) cargo_pack_hold(&o);
    int pairs = std::clamp(o.cargo_pairs, 0, 255);
    if constexpr (!A::reading)
        if (o.cargo_pairs > 255)
            append_debug_log(std::string("Saved game: ") + object_name_plain(&o) + " holds " +
                             std::to_string(o.cargo_pairs) + " item kinds; only 255 are saved");
    a.u8(pairs);
    if constexpr (A::reading) o.cargo_pairs = pairs;
    a.ref(o.target);
    a.ref(o.leader);
    a.ref(o.goal);
    a.ref(o.escorted);
    a.u8(o.max_tracked);
    if constexpr (A::reading) {
        if (o.max_tracked < 0) a.corrupt("Save file Corrupt, invalid max_tracked count");
        reallocate(o.tracked, o.max_tracked);
    }
    for (int i = 0; i < o.max_tracked; ++i) a.ref(o.tracked[i]);
    a.ref(o.home);
    a.ref(o.orbit_body);
    a.ref(o.route_step);
    a.ref(o.tractor_anchor);
    a.ref(o.attached_to);
    a.ref(o.landed_on);
    a.vec(o.avoid_direction);
    a.i32(o.avoid_timer_ms);
    a.i32(o.tactical_timer_ms);
    a.constant32(0);
    std::int32_t m = 0;
    if constexpr (!A::reading)
        for (AttachedNode* n = o.attached; n; n = n->next) m += n->object != nullptr;
    a.i32(m);
    if constexpr (A::reading) {
        check_count(a, m, "Save file Corrupt, invalid attached node count");
        while (o.attached) {
            AttachedNode* n = o.attached;
            o.attached = n->next;
            delete n;
        }
        for (std::int32_t i = 0; i < m; ++i) {
            if (a.at_end()) a.corrupt("Save file Corrupt, unexpected end of file");
            auto* n = ORVAX_CHECK_ALLOC(new (std::nothrow) AttachedNode);
            n->next = o.attached;
            o.attached = n;
        }
        for (AttachedNode* n = o.attached; n; n = n->next) {
            a.ref(n->object);
            a.vec(n->offset);
        }
    } else {
        for (AttachedNode* n = o.attached; n; n = n->next) {
            if (!n->object) continue;
            a.ref(n->object);
            a.vec(n->offset);
        }
    }
    a.ref(o.towed);
    a.ref(o.towed_by);
    a.ref(o.tow_target);
    a.i32(o.mission_parameter_word);
    a.i16(o.waypoint_step);
    a.i16(o.reserved_short_b);
    a.i32(o.ai_think_ms);
    a.i32(o.ai_think_left_ms);
    a.i32(o.wreck_ms);
    a.i32(o.damage_texture_slot);
    a.f32(o.goal_distance);
    a.f32(o.ground_clearance);
    a.f32(o.ground_reference);
    a.f32(o.aim_pitch);
    a.f32(o.turn_rate);
    a.f32(o.reserved_float_c);
    a.constant32(-1);
    if constexpr (A::reading) o.contact_slot = -1;
    a.vec(o.waypoint_position);
    a.vec(o.ground_normal);
    a.i32(o.orbit_altitude);
    a.vec(o.velocity);
    for (std::int32_t& v : o.spin_angles) a.i32(v);
    a.i16(o.orbit_angle_a);
    a.i16(o.orbit_angle_b);
    a.vec(o.spin_axis);
    a.i32(o.spin_rate);
    std::int16_t again = o.definition_index;
    a.i16(again);
    a.f32(o.speed);
    a.f32(o.max_speed);
    a.i32(o.lifetime_ms);
    a.i32(o.launcher_hold_ms);
    a.i32(o.jump_ms);
    a.i32(o.gun_ready_ms);
    a.i32(o.shield);
    a.i32(o.shield_max);
    a.i32(o.armor);
    a.i32(o.armor_max);

    const int bays = tag_count(def->bay_count);
    for (int i = 0; i < bays; ++i) {
        std::int16_t v = o.fighter_slots ? o.fighter_slots[i] : -1;
        a.i16(v);
        if (o.fighter_slots) o.fighter_slots[i] = v;
    }
    if constexpr (A::reading) {
        // Values of -1 before the launch-slot count are passed over.
        std::int16_t n = a.get_i16();
        while (n == -1) n = a.get_i16();
        if (n < 0) a.corrupt("Allocation Error loading save game");
        if (n != o.n_launch_slots) {
            // The classes of the slots stay those the initialisation gave where it made slots.
            auto* slots = n > 0 ? ORVAX_CHECK_ALLOC(new (std::nothrow) LaunchSlot[static_cast<std::size_t>(n)]()) : nullptr;
            for (int i = 0; i < n && i < o.n_launch_slots; ++i) slots[i].class_id = o.launch_slots[i].class_id;
            delete[] o.launch_slots;
            o.launch_slots = slots;
            o.n_launch_slots = n;
        }
    } else {
        a.i16(o.n_launch_slots);
    }
    for (int i = 0; i < o.n_launch_slots; ++i) {
        LaunchSlot& s = o.launch_slots[i];
        a.i16(s.state);
        a.ref(s.object);
        a.u8(s.flag);
        a.i32(s.timer);
    }
    const int tubes = tag_count(def->tube_count);
    for (int i = 0; i < tubes; ++i) {
        MissileTube dummy;
        MissileTube& t = o.missile_tubes ? o.missile_tubes[i] : dummy;
        a.i32(t.lock_ms);
        a.i32(t.reload_ms);
        a.ref(t.target);
    }
    a.i16(o.n_missiles);
    a.i16(o.missile_capacity);
    if constexpr (A::reading) {
        check_count(a, o.n_missiles, "Save file Corrupt, invalid n_missiles count");
        reallocate(o.missiles, o.n_missiles);
    }
    for (int i = 0; i < o.n_missiles; ++i) {
        a.i16(o.missiles[i].count);
        a.i16(o.missiles[i].definition_index);
        check_definition(a, o.missiles[i].definition_index);
    }
    const int turrets = tag_count(def->turret_count);
    for (int i = 0; i < turrets; ++i) {
        Turret dummy;
        Turret& t = o.turrets ? o.turrets[i] : dummy;
        a.i32(t.retarget_ms);
        a.constant32(0); // the target's slot: the reference follows
        a.i32(t.reload_ms);
        a.i32(t.hold_ms);
        a.i16(t.round_definition);
        a.i32(t.beam_ms);
        a.vec(t.beam_start);
        a.zeros(15);     // the rest of the 61 bytes: no field of ours
        a.constant32(0); // the aim time word
        a.ref(t.target);
        if constexpr (A::reading) t.retarget_ms = t.reload_ms = t.beam_ms = 0;
    }
    if constexpr (A::reading) reallocate(o.cargo_packed, o.cargo_pairs);
    for (int i = 0; i < pairs; ++i) {
        CargoPair dummy;
        CargoPair& p = o.cargo_packed ? o.cargo_packed[i] : dummy;
        a.i16(p.commodity);
        a.i16(p.count);
        if constexpr (A::reading)
            if (p.commodity < 0 || p.commodity >= COMMODITY_COUNT) a.corrupt("Save file Corrupt, invalid commodity");
    }
    std::int16_t r = 0;
    if constexpr (!A::reading)
        for (RelationNode* n = o.relations; n; n = n->next) ++r;
    a.i16(r);
    if constexpr (A::reading) {
        while (o.relations) {
            RelationNode* n = o.relations;
            o.relations = n->next;
            delete n;
        }
        // Appended, so the list keeps its saved order.
        RelationNode** tail = &o.relations;
        for (int i = 0; i < r; ++i) {
            auto* n = ORVAX_CHECK_ALLOC(new (std::nothrow) RelationNode);
            n->next = nullptr;
            *tail = n;
            tail = &n->next;
            a.ref(n->object);
            a.u8(n->grudge);
            a.i32(n->level);
            a.i32(n->damage);
        }
    } else {
        for (RelationNode* n = o.relations; n; n = n->next) {
            a.ref(n->object);
            a.u8(n->grudge);
            a.i32(n->level);
            a.i32(n->damage);
        }
    }
    a.i16(o.damage);
    a.u8(o.launch_bay);
    a.str(o.pilot_name);
    a.str(o.display_name);
    a.str(o.extra_text_a);
    a.str(o.extra_text_b);
    a.str(o.craft_text);

    std::int16_t length = o.script ? o.script_length : 0;
    a.i16(length);
    std::uint8_t** positions[] = {&o.script_order, &o.script_reserved, &o.script_sections};
    if constexpr (A::reading) {
        delete[] o.script;
        o.script = nullptr;
        for (std::uint8_t** p : positions) *p = nullptr;
        o.script_length = length;
        if (length > 0) {
            o.script = ORVAX_CHECK_ALLOC(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(length) + 1]);
            a.raw(o.script, static_cast<std::size_t>(length));
            o.script[length] = 0xDD;
            for (std::uint8_t** p : positions) {
                const std::int32_t offset = a.get_i32();
                if (offset == -1) continue;
                if (offset < 0 || offset > length) a.corrupt("Save file Corrupt, invalid script offset");
                *p = o.script + offset;
            }
        }
    } else if (length > 0) {
        a.raw(o.script, static_cast<std::size_t>(length));
        for (std::uint8_t** p : positions) a.constant32(*p ? static_cast<std::int32_t>(*p - o.script) : -1);
    }
    a.i16(o.script_id);
    a.i16(o.script_id2);
    a.i16(o.launcher_script_id);
    a.i16(o.condition);
    a.i16(o.condition_low);
    a.i16(o.attack_count);
    a.vec(o.aim_point);
    a.vec(o.post_direction);
    a.i32(o.post_slot);
    a.anomaly(o.anomaly_link);
    a.vec(o.attack_offset);
    a.vec(o.goal_position);
    a.i16(o.waypoint_slot);
    if constexpr (A::reading)
        if (o.waypoint_slot < -1 || o.waypoint_slot >= WAYPOINT_LIST_COUNT)
            a.corrupt("Save file Corrupt, invalid waypoint index");
    a.region(o.waypoint_region);
    a.region(o.home_region);
    a.i32(o.progress_ms);
    a.i32(o.cloak_state);
    a.i32(o.cloak_ready_ms);
    a.i32(o.cloak_timer_ms);
    a.i32(o.takeoff_ms);
    a.i32(o.listing_ms);
    a.i32(o.sinking_ms);
    a.i32(o.designation_ms);
    a.i32(o.stranded_ms);
    a.i8(o.burn_level);
    a.u8(o.on_ground);
    a.i16(o.route_start_region);
    a.u8(o.route_index);

    a.i16(o.pz_count);
    a.i16(o.pz_index);
    check_count(a, o.pz_count, "Save file Corrupt, invalid PZ count");
    if constexpr (A::reading) reallocate(o.pz, o.pz_count);
    for (int i = 0; i < o.pz_count; ++i) a.i16(o.pz[i]);
    a.i16(o.pr_count);
    a.i16(o.pr_index);
    check_count(a, o.pr_count, "Save file Corrupt, invalid PR count");
    if constexpr (A::reading) reallocate(o.pr, o.pr_count);
    for (int i = 0; i < o.pr_count; ++i) a.ref(o.pr[i]);
    xfer_points(a, o.pp_count, o.pp_index, o.pp, "Save file Corrupt, invalid PP count");
    xfer_points(a, o.pa_count, o.pa_index, o.pa, "Save file Corrupt, invalid PA count");
    a.i32(o.mission_wait_ms);
    a.u8(o.disabled_flags);
    a.u8(o.halted);
    a.u8(o.weapons_off);
    a.u8(o.launches_off);
    a.u8(o.cloak_held);
    a.u8(o.invulnerable);
    a.u8(o.hostility_override);
    a.u8(o.slaved);
    for (std::uint8_t& v : o.ratings) a.u8(v);
    a.u8(o.ai_flags);
    a.u8(o.escape_pods);
    a.i32(o.spawn_value);
    a.i16(o.destination_region);
    a.ref(o.dock_target);
    a.i32(o.dock_delay_ms);
    a.vec(o.sweep_start);
    a.vec(o.previous_position);
    a.f32(o.stance_value);
    a.i32(o.reach_id);

    std::int32_t kind = o.crew_block ? o.crew_block_kind : 0;
    if (kind < 0 || kind > 3) kind = 0;
    a.i32(kind);
    if constexpr (A::reading) {
        if (kind < 0 || kind > 3) a.corrupt("Save file Corrupt, invalid crew block kind");
        delete[] o.crew_block;
        o.crew_block = kind ? ORVAX_CHECK_ALLOC(new (std::nothrow) std::uint8_t[crew_block_sizes[kind]]) : nullptr;
        o.crew_block_kind = kind;
    }
    if (kind) a.raw(o.crew_block, crew_block_sizes[kind]);

    // A craft carrying the commander's character aboard writes no gear block for it: the character
    // keeps neither its model name nor its gear selector and counts, so a restore could not make it
    // again and drops it (a new one is made when he leaves the craft). A stored file's block is still
    // read over.
    const bool person = definition_is_person(def);
    std::uint8_t flags = 0;
    if constexpr (!A::reading)
        flags = static_cast<std::uint8_t>((o.state_flags >> 3 & 1) | (o.fp_character && person ? 2 : 0) |
                                          (o.state_flags >> 2 & 1) << 2 | (o.spawn_flags & 1) << 3 |
                                          (o.spawn_flags >> 1 & 1) << 4 |
                                          ((o.flags & OBJECT_SCRIPT_VISIBLE) ? 1 << 5 : 0));
    a.u8(flags);
    if constexpr (A::reading) {
        o.state_flags = static_cast<std::uint8_t>((o.state_flags & 0x03) | (flags & 1) << 3 | (flags >> 2 & 1) << 2);
        o.spawn_flags = static_cast<std::uint8_t>((o.spawn_flags & ~3) | (flags >> 3 & 1) | (flags >> 4 & 1) << 1);
        // Placed visible by its script (bit 5; a file without it leaves the object unplaced).
        if (flags >> 5 & 1)
            o.flags |= OBJECT_SCRIPT_VISIBLE;
        else
            o.flags &= ~OBJECT_SCRIPT_VISIBLE;
        o.mark = nullptr;
    }
    if (person || (flags & 2)) {
        if (person) {
            a.u8(o.person_mode);
            a.u8(o.hud_flag);
            xfer_fp_block(a, o, def, true);
            a.u8(o.reserved_person_bytes[0]);
            a.u8(o.reserved_person_bytes[1]);
            a.i32(o.person_timer_ms);
            a.u8(o.person_grade);
            a.i8(o.injury);
            a.i8(o.armor_damage);
            a.i32(o.fatigue);
            a.i32(o.fatigue_rest);
            a.i32(o.oxygen_ms);
            a.i32(o.care_timer_ms);
            a.i32(o.transport_timer_ms);
            a.i32(o.self_care_stage);
            a.i32(o.weapon_item);
            a.zeros(32);
        } else {
            // The gear block of a character carried aboard (only a stored file has one): its model
            // name, gear selector, the gear counter, the 462 item counts and the character's block,
            // read over.
            char* name = nullptr;
            a.str(name);
            delete[] name;
            a.constant32(0);
            a.constant32(0);
            a.zeros(2 * COMMODITY_COUNT);
            xfer_fp_block(a, o, def, false);
        }
    }
    a.i32(o.tactical_ms);
    a.i32(o.age_ms);
    a.zeros(24);
    std::uint8_t end = '$';
    a.u8(end);
    if constexpr (A::reading) {
        if (end != '$' && debug_log_is_open()) {
            debug_printf("%s in %s: Missing End Marker, attempting recovery\n",
                         o.group && o.group->name ? o.group->name : "", region_name(o.region));
            while (end != '$' && !a.at_end()) end = a.get_u8();
        }
        if (end != '$') a.corrupt("Save file Corrupt, invalid Dynamic end marker");
    }
}

// What the restore does with an object once its record is read.
void object_after_read(DynamicObject& o)
{
    if (o.shield > o.shield_max) o.shield = o.shield_max;
    if (o.shield < 0) o.shield = 0;
    if (o.armor > o.armor_max) o.armor = o.armor_max;
    if (o.armor < 0) o.armor = 0;
    o.launcher = nullptr;
    o.scenery_source = nullptr;
    if (o.cargo_pairs && o.crew_index < 0 && definition_is_person(o.definition)) cargo_unpack_hold(&o);
    if (o.damage_texture_slot >= 0 && o.life_state == LIFE_DEAD && o.wreck_ms != 0) apply_damage_textures(&o);
    if (definition_is_person(o.definition)) {
        o.person_flag = 0;
        o.grenade_state = 0;
    }
    // A shimmer under way is not kept: the traveller comes back past it, travelling or arrived.
    if (o.anomaly_link) {
        if (o.anomaly_link->state == ANOMALY_SHIMMERING) o.anomaly_link->state = ANOMALY_GROWING;
        else if (o.anomaly_link->state == ANOMALY_SHIMMERING_BACK) o.anomaly_link->state = ANOMALY_REMOVE;
    }
    cloak_state_after_load(&o);
}

// --- The fleet record block: the record's fleet part at its offsets, pointer slots 0 ---

template <class A> void xfer_motion(A& a, ShipMotion& m)
{
    a.vec(m.vector);
    for (std::int32_t& v : m.values) a.i32(v);
}

template <class A> void xfer_ship_block(A& a, ShipRecord& r)
{
    a.zeros(DYNAMIC_PART_BYTES); // the object part: the record that follows carries what is kept
    xfer_motion(a, r.motion_a);
    xfer_motion(a, r.motion_b);
    // The commanded speed rides in the first bytes of the record's spare flight fields: without it a
    // continued game would brake the craft to a stop. The shield display value follows it, so that the
    // display goes on easing from where it stood (a file without it has 0 there, and the display rises
    // again from empty). Then the autopilot, the orbit held and the automatic weapons, so that a continued
    // game flies on as it was saved (a file without them has 0 there: all three off).
    a.i32(r.thrust_setting);
    a.i32(r.shield_level);
    a.u8(r.automation);
    a.u8(r.orbit_state);
    a.u8(r.auto_weapons);
    a.raw(r.unused_a + 11, sizeof r.unused_a - 11);
    a.vec(r.saved_position);
    a.vec(r.orbit_centre);
    a.vec(r.track_point);
    a.raw(r.unused_b, sizeof r.unused_b);
    a.i32(r.hearing_date);
    a.i32(r.menu_level);
    a.i32(r.unused_c);
    for (std::uint8_t* b : {&r.hud_colour_scheme, &r.contact_symbols, &r.show_portraits, &r.menu_choice, &r.hud_choice,
                            &r.course_view, &r.radar_mode, &r.radar_panel_on, &r.info_panel_on, &r.display_panel_on})
        a.u8(*b);
    a.i32(r.radar_filter);
    a.u8(r.iod_setting);
    a.u8(r.pta_setting);
    a.raw(r.display_subpage, 8);
    a.raw(r.page_list_index, 8);
    a.raw(r.unused_d, 4);
    a.raw(r.unused_e, 4);
    a.zeros(8); // the two ordered objects: references among the craft's extras
    for (ProbeSlot& p : r.probe_slots) {
        a.zeros(4); // the probe: a reference among the capital ship's extras
        a.i32(p.launched_at);
        a.i32(p.state);
        a.i32(p.busy);
        a.i32(p.spare);
        a.i32(p.kind);
        a.i32(p.number);
    }
    a.zeros(16 * 4); // drone slots: references among the capital ship's extras
    a.i32(r.tactical_flight);
    a.u8(r.state);
    a.u8(r.reactor_status);
    a.i16(r.unused_f);
    a.u8(r.weapons_armed);
    a.u8(r.unused_g);
    a.u8(r.unused_h);
    a.u8(r.engines_running);
    a.u8(r.reactor_running);
    a.u8(r.scanner_mode);
    a.raw(r.unused_i, 3);
    a.u8(r.notice_second);
    a.u8(r.nav_flags);
    a.zeros(6); // the class flags are set at start-up and kept
    a.u8(r.medical_state);
    a.u8(r.hover_state);
    a.raw(r.unused_j, 2);
    a.raw(r.frame_counters, 5);
    a.u8(r.hostile_seen);
    a.u8(r.boarder_race);
    a.raw(r.unused_k, 8);
    a.vec(r.draw_point);
    a.i32(r.unused_l);
    a.i32(r.unused_m);
    a.i32(r.shield_drain);
    a.i32(r.weapon_charge);
    a.raw(r.unused_n, 12);
    a.i32(r.energy_charge);
    a.i32(r.shield_reserve);
    a.i16(r.power_a);
    a.i16(r.power_b);
    a.i16(r.shield_setting);
    a.i16(r.pilot_life);
    a.i16(r.copilot_life);
    a.u8(r.iod_active);
    a.u8(r.unused_o);
    a.i32(r.cloak_reserve);
    a.i32(r.hold_timer_ms);
    a.zeros(4); // the designations stay the record's own
    a.raw(r.view_shake, 15);
    for (WorkSlot& s : r.work_slots) {
        a.i32(s.demand);
        a.i32(s.granted);
        a.i32(s.value);
        a.i32(s.scale);
        a.i32(s.time_base);
    }
    for (auto& row : r.iod_transform.rotation)
        for (float& v : row) a.f32(v);
    a.vec(r.iod_transform.translation);
    a.u8(r.iod_transform.changed);
    a.raw(r.crew_ids, 64);
    a.i32(r.cloak_exposure_ms);
    a.u8(r.status_byte);
    a.i32(r.last_hit_system);
    a.i32(r.critical_systems);
    a.i32(r.flight_controls);
    a.i32(r.unused_p);
    a.u8(r.unused_q);
    a.raw(r.tail, sizeof r.tail);
    a.zeros(2); // to the record's 5120 bytes
}

// The extras of a fleet craft after its object record. `slot` gives the class facts, which the
// records keep from start-up.
template <class A> void xfer_craft_extras(A& a, ShipRecord& r, int slot)
{
    const ShipRecord& kept = fleet_records[slot];
    a.region(r.region);
    std::int16_t entry = -1;
    std::int16_t related = -1;
    if constexpr (!A::reading)
        if (r.region && r.region->related) related = r.region->related->index;
    a.i16(entry);
    a.i16(related);
    if constexpr (A::reading) {
        if (related < -1 || related >= region_count) a.corrupt("Save file Corrupt, invalid region reference");
        r.planet_data = nullptr;
    }
    a.ref(r.order_target);
    a.ref(r.order_object);
    if (kept.is_capital_ship) {
        for (WorldObject*& d : r.drone_slots) a.ref(d);
        for (ProbeSlot& p : r.probe_slots) a.ref(p.probe);
    } else if constexpr (A::reading) {
        for (WorldObject*& d : r.drone_slots) d = nullptr;
    }
    if (kept.designations) {
        const int count = fleet_designation_count(&kept);
        for (int i = 0; i < count; ++i) {
            MtdState scratch;
            MtdState& s = A::reading && !a.build ? scratch : kept.designations[i];
            a.i16(s.x);
            a.i16(s.y);
            a.u8(s.state);
            a.i32(s.scan_a);
            a.i32(s.scan_b);
            a.u8(s.weapon_index);
            a.ref(s.target);
        }
    }
}

// Releases a scratch object of the walk.
struct ScratchGuard {
    DynamicObject* object;
    ~ScratchGuard()
    {
        if (object) release_dynamic(object, false);
    }
};

// Tag counts still to be counted from the model are counted by making one object of the definition.
void resolve_definition_counts(int index, Region* region)
{
    const ObjectDefinition* def = definition_of(index);
    if (!def || (def->bay_count >= 0 && def->tube_count >= 0 && def->turret_count >= 0)) return;
    auto scratch = std::make_unique<DynamicObject>();
    init_dynamic(scratch.get(), region, index, nullptr, false);
    release_dynamic(scratch.get(), false);
}

// --- Sections ---

// A cached route without its link: the header's four words and all 32 steps.
template <class A> void xfer_route(A& a, Route& r)
{
    a.i16(r.references);
    a.i16(r.from_region);
    a.i16(r.to_region);
    a.i16(r.spare);
    for (RouteStep& step : r.steps) {
        a.i16(step.content_id);
        a.i16(step.from_region);
        a.i16(step.to_region);
    }
    if constexpr (A::reading) r.hops = static_cast<std::int16_t>(route_count_steps(&r));
}

template <class A> void xfer_region_state(A& a, Region& region)
{
    std::uint8_t loaded = region.loaded ? 1 : 0;
    a.u8(loaded);
    if constexpr (A::reading) {
        Group* group = nullptr;
        if (loaded && a.build) {
            region_load(&region, 0, 0);
            group = region.content_group;
        }
        // The statics are numbered first in their region, in group order.
        WorldObject* o = group ? group->statics : nullptr;
        std::int32_t number = 0;
        for (std::int16_t wanted = loaded ? a.get_i16() : 0; wanted != 0; wanted = a.get_i16()) {
            std::int8_t life = 0;
            std::uint8_t hit_points = 0;
            a.i8(life);
            a.u8(hit_points);
            while (o && number + 1 < wanted) {
                o = o->next;
                ++number;
            }
            if (o && number + 1 == wanted) {
                o->life_state = life;
                o->hit_points = hit_points;
            }
        }
    } else if (loaded) {
        std::int16_t number = 0;
        for (WorldObject* o = region.content_group ? region.content_group->statics : nullptr; o; o = o->next) {
            ++number;
            if (o->life_state == LIFE_ACTIVE && o->hit_points == 255) continue;
            a.i16(number);
            a.i8(o->life_state);
            a.u8(o->hit_points);
        }
        std::int16_t end = 0;
        a.i16(end);
    }
    a.i16(a.sink(region.flags));
    a.i32(a.sink(region.ag_word));

    // Craters, then nodes; a restored list keeps its saved order.
    PlainRecord** lists[] = {&region.records_a, &region.records_b};
    for (int list = 0; list < 2; ++list) {
        PlainRecord** tail = lists[list];
        if constexpr (A::reading)
            if (a.build)
                while (*tail) tail = &(*tail)->next;
        std::int32_t count = 0;
        if constexpr (!A::reading)
            for (PlainRecord* p = *lists[list]; p; p = p->next) ++count;
        a.i32(count);
        check_count(a, count, "Save file Corrupt, invalid record count");
        std::vector<PlainRecord*> records;
        if constexpr (!A::reading)
            for (PlainRecord* p = *lists[list]; p; p = p->next) records.push_back(p);
        for (std::int32_t i = 0; i < count; ++i) {
            if (list == 0) {
                CraterRecord scratch;
                CraterRecord& c = A::reading ? scratch : *static_cast<CraterRecord*>(records[i]);
                a.f64(c.x);
                a.f64(c.z);
                a.f32(c.radius);
                if constexpr (A::reading)
                    if (a.build) {
                        auto* copy = static_cast<CraterRecord*>(std::calloc(1, sizeof(CraterRecord)));
                        *copy = c;
                        copy->next = nullptr;
                        *tail = copy;
                        tail = &copy->next;
                    }
            } else {
                NodeRecord scratch;
                NodeRecord& n = A::reading ? scratch : *static_cast<NodeRecord*>(records[i]);
                for (const auto& part : node_order) a.raw(n.bytes + part[0] - 4, static_cast<std::size_t>(part[1]));
                if constexpr (A::reading)
                    if (a.build) {
                        auto* copy = static_cast<NodeRecord*>(std::calloc(1, sizeof(NodeRecord)));
                        *copy = n;
                        copy->next = nullptr;
                        *tail = copy;
                        tail = &copy->next;
                    }
            }
        }
    }
    if constexpr (A::reading)
        if (a.build) {
            region_marks_clear(&region);
            region.probe_coverage_cache = 0;
        }
}

// The objects of a region's contents block.
template <class A> void xfer_contents(A& a, Region& region, int index)
{
    a.note("region %d %s", index, region_name(&region));
    a.current_region = &region;
    // The anomalies, numbered 1..k in list order: the objects' anomaly references use these numbers.
    std::int16_t anomalies = 0;
    if constexpr (!A::reading)
        for (Anomaly* t = region.anomalies; t; t = t->next) ++anomalies;
    a.i16(anomalies);
    check_count(a, anomalies, "Save file Corrupt, invalid anomaly count");
    Anomaly* next = nullptr;
    if constexpr (A::reading) {
        // A restored list keeps the saved order: k blank anomalies, then filled from the head on.
        if (a.build)
            for (int i = 0; i < anomalies; ++i) anomaly_create(&region, 0);
        next = a.build ? region.anomalies : nullptr;
    } else {
        next = region.anomalies;
    }
    for (std::int16_t i = 1; i <= anomalies; ++i) {
        Anomaly scratch;
        Anomaly& t = next ? *next : scratch;
        if (next) next = next->next;
        if constexpr (!A::reading) t.id = i;
        a.i16(t.id);
        a.i32(t.timer_ms);
        a.i32(t.duration_ms);
        a.i32(t.state);
        a.vec(t.entry_point);
        a.vec(t.exit_point);
        a.note("anomaly %d state %d timer %d of %d", t.id, t.state, t.timer_ms, t.duration_ms);
    }
    std::int16_t tags = 0;
    std::vector<SurfaceTag*> written;
    if constexpr (!A::reading)
        for (SurfaceTag* t = region.tags; t; t = t->next)
            if (!(t->flags & 0x80)) written.push_back(t);
    tags = static_cast<std::int16_t>(written.size());
    a.i16(tags);
    check_count(a, tags, "Save file Corrupt, invalid TIO count");
    // A restored list keeps the saved order: each tag goes after the ones read before it.
    SurfaceTag** tail = &region.tags;
    if constexpr (A::reading)
        while (*tail) tail = &(*tail)->next;
    for (int i = 0; i < tags; ++i) {
        SurfaceTag scratch;
        SurfaceTag& t = A::reading ? scratch : *written[static_cast<std::size_t>(i)];
        a.vec(t.position);
        a.i32(t.key1);
        a.i32(t.key2);
        a.i32(t.keep_alive);
        a.i32(t.flags);
        if constexpr (A::reading) {
            if (a.build) {
                auto* tag = ORVAX_CHECK_ALLOC(new (std::nothrow) SurfaceTag(t));
                tag->next = nullptr;
                *tail = tag;
                tail = &tag->next;
                a.ref(tag->object);
            } else {
                a.ref(t.object);
            }
        } else {
            if (!t.object && debug_log_is_open())
                debug_printf("TI TAG NULL instance pointer %d,%d,%02X\n", t.key1, t.key2, t.flags);
            a.ref(t.object);
        }
    }
}

// One object of a contents block, from its marker on.
void write_object(Out& out, DynamicObject& o)
{
    const bool craft = o.fleet_slot >= 0 && o.fleet_slot < FLEET_RECORD_COUNT && is_fleet_record(&o);
    const ObjectDefinition* def = definition_of(o.definition_index);
    out.w.u8(craft ? 'C' : 'D');
    if (craft) {
        out.label("\n==== CRAFT ====");
        out.w.i16(o.fleet_slot);
        xfer_ship_block(out, static_cast<ShipRecord&>(o));
    } else {
        out.label("\n==== DYN ====");
    }
    out.w.i16(o.definition_index);
    xfer_header(out, o, nullptr);
    static const ObjectDefinition none{};
    xfer_body(out, o, def ? def : &none);
    if (craft) xfer_craft_extras(out, static_cast<ShipRecord&>(o), o.fleet_slot);
}

// Reads the objects of a region until its '$'.
void read_objects(In& in, Region& region, bool used[FLEET_RECORD_COUNT])
{
    DynamicObject* previous = nullptr;
    for (;;) {
        const std::size_t at = in.pos;
        const std::uint8_t marker = in.get_u8();
        if (marker == '$') return;
        if (marker != 'C' && marker != 'D') in.corrupt("Save file Corrupt, missing object marker");
        const bool craft = marker == 'C';
        in.label(nullptr);
        int slot = -1;
        if (craft) {
            slot = in.get_i16();
            if (slot < 0 || slot >= FLEET_RECORD_COUNT || used[slot])
                in.corrupt("Save file Corrupt, invalid craft slot");
            used[slot] = true;
        }
        std::unique_ptr<ShipRecord> scratch_record;
        std::unique_ptr<DynamicObject> scratch_object;
        DynamicObject* o = nullptr;
        if (craft) {
            if (in.build) {
                o = &fleet_records[slot];
            } else {
                scratch_record = std::make_unique<ShipRecord>();
                o = scratch_record.get();
            }
            xfer_ship_block(in, static_cast<ShipRecord&>(*o));
        }
        const std::int16_t index = in.get_i16();
        const ObjectDefinition* def = definition_of(index);
        if (!def) in.corrupt("Save file Corrupt, invalid definition index");
        in.note("%s definition %d slot %d (marker at %zu)", craft ? "craft" : "object", index, slot, at);
        if (!craft) {
            if (in.build) {
                o = ORVAX_CHECK_ALLOC(new (std::nothrow) DynamicObject);
            } else {
                scratch_object = std::make_unique<DynamicObject>();
                o = scratch_object.get();
            }
        }
        ScratchGuard guard{in.build ? nullptr : o};
        if (in.build) {
            init_dynamic(o, &region, index, nullptr, false);
            region_add_object(&region, o, previous);
            previous = o;
        } else {
            resolve_definition_counts(index, &region);
            o->definition_index = index;
        }
        std::string group_name;
        xfer_header(in, *o, &group_name);
        if (o->definition_index != index) in.corrupt("Save file Corrupt, invalid definition index");
        if (in.build) {
            Group* group = group_name.empty() ? nullptr : group_find_by_model(group_name.c_str());
            if (group) o->group = group;
        }
        xfer_body(in, *o, def);
        if (craft) {
            if (o->fleet_slot != slot) in.corrupt("Save file Corrupt, invalid craft slot");
            xfer_craft_extras(in, static_cast<ShipRecord&>(*o), slot);
        } else if (o->fleet_slot >= 0 && o->fleet_slot < FLEET_RECORD_COUNT) {
            in.corrupt("Save file Corrupt, invalid craft slot");
        }
        if (in.build) {
            if (definition_is_person(def)) equip_person(o);
            object_after_read(*o);
            in.objects_read.push_back(o);
        }
        ++in.objects_count;
    }
}

template <class A> void xfer_waypoints(A& a)
{
    for (int i = 0; i < WAYPOINT_LIST_COUNT; ++i) {
        WaypointList& list = a.sink(waypoint_table[i]);
        for (int k = 0; k < WAYPOINTS_PER_LIST; ++k) {
            a.u8(list.kinds[k]);
            if constexpr (A::reading)
                if (list.kinds[k] > WAYPOINT_TARGET) a.corrupt("Save file Corrupt, invalid waypoint kind");
            if (list.kinds[k] == WAYPOINT_POSITION) {
                a.vec(list.positions[k]);
                a.region(list.regions[k]);
            } else if (list.kinds[k] == WAYPOINT_TARGET) {
                a.ref(list.targets[k]);
            }
            a.i8(list.flags[k]);
            a.u8(list.actions[k]);
        }
        a.i8(list.current);
        a.i8(list.reached);
        a.i32(list.wait_until);
        static std::int8_t scratch_map[CREW_WAYPOINT_MAP_SIZE];
        a.raw(!A::reading || a.build ? crew_waypoint_map : scratch_map, CREW_WAYPOINT_MAP_SIZE);
    }
}

// The objects' launcher links, last in the file (a file without them restores every object unlinked):
// the count of linked objects, then for each its place among the object records in the file's order
// and the reference of the object it names. An object keeps a launcher while its hold runs (a launched
// craft its carrier, two colliders each other) and does not collide with it meanwhile.
void xfer_launcher_links(Out& out)
{
    std::vector<std::pair<std::int32_t, WorldObject*>> links;
    std::int32_t place = 0;
    for (int r = 0; r < region_count; ++r)
        for (DynamicObject* o = regions[r].objects; o; o = next_dynamic(o), ++place)
            if (o->launcher && out.numbers && out.numbers->contains(o->launcher)) links.emplace_back(place, o->launcher);
    out.note("launcher links");
    std::int32_t count = static_cast<std::int32_t>(links.size());
    out.i32(count);
    for (auto& [at, launcher] : links) {
        out.i32(at);
        out.ref(launcher);
    }
}

void xfer_launcher_links(In& in)
{
    if (in.at_end()) return;
    in.note("launcher links");
    const std::int32_t count = in.get_i32();
    if (count < 0 || static_cast<std::size_t>(count) > in.objects_count)
        in.corrupt("Save file Corrupt, invalid launcher link count");
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t at = in.get_i32();
        if (at < 0 || static_cast<std::size_t>(at) >= in.objects_count)
            in.corrupt("Save file Corrupt, invalid launcher link");
        WorldObject* scratch = nullptr;
        in.ref(in.build ? in.objects_read[static_cast<std::size_t>(at)]->launcher : scratch);
    }
}

// What an object's record in the fixed layout above has no room for: the flight, AI and person state
// that the frames carry on from one to the next. A record without these (an older file, or a record cut
// short) leaves the object's values as its start-up made them.
template <class A> void xfer_object_state(A& a, DynamicObject& o)
{
    if constexpr (A::reading)
        if (a.at_end()) return;
    a.f32(o.pitch_turn);
    a.f32(o.roll_turn);
    a.f32(o.yaw_turn);
    a.ref(o.escort_threat);
}

// The section of those records, after the launcher links: the object count, then for each object in the
// file's order the size of its record and the record. A reader reads the fields a record holds and
// passes over any it does not know.
void xfer_object_states(Out& out)
{
    out.note("object states");
    const std::size_t count_at = out.w.size();
    out.w.i32(0);
    std::uint32_t count = 0;
    for (int r = 0; r < region_count; ++r)
        for (DynamicObject* o = regions[r].objects; o; o = next_dynamic(o), ++count) {
            const std::size_t at = out.w.size();
            out.w.i32(0);
            xfer_object_state(out, *o);
            out.w.patch_u32(at, static_cast<std::uint32_t>(out.w.size() - at - 4));
        }
    out.w.patch_u32(count_at, count);
}

void xfer_object_states(In& in)
{
    if (in.at_end()) return;
    in.note("object states");
    const std::int32_t count = in.get_i32();
    if (count < 0 || static_cast<std::size_t>(count) != in.objects_count)
        in.corrupt("Save file Corrupt, invalid object state count");
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t size = in.get_i32();
        if (size < 0 || static_cast<std::size_t>(size) > in.remaining())
            in.corrupt("Save file Corrupt, invalid object state size");
        const std::size_t end = in.pos + static_cast<std::size_t>(size);
        if (in.build) {
            // The record is read through a cursor that ends with it.
            In record(in.data_.first(end), true, nullptr);
            record.pos = in.pos;
            record.mission_known = in.mission_known;
            xfer_object_state(record, *in.objects_read[static_cast<std::size_t>(i)]);
            for (const Fixup& f : record.fixups) in.fixups.push_back(f);
        }
        in.pos = end;
    }
}

// The clock phase, last: the milliseconds left in the game minute, the strategic step's timer, the
// physics ramp and then the game minute's distance from the commander record's clock, taken back by the
// scenario start once its own clock settings are made (restore_clock_phase). The start takes the game
// minute from the record's clock, but the two run apart (each steps at its own point of the minute, and
// a save finishes the record's minute first), so the game minute may stand a minute or two off it.
struct ClockPhase {
    bool present = false;
    std::int32_t minute_ms = 0;
    std::int32_t strategic_ms = 0;
    float ramp = 0.0f;
    bool minute_present = false;
    std::int32_t minute = 0; // the game minute less the record's clock
};

std::int32_t record_clock()
{
    return gamer ? gamer->clock : 0;
}
ClockPhase restored_phase;

template <class A> void xfer_clock_phase(A& a)
{
    ClockPhase phase{true, game_clock_ms, strategic_timer_ms, ramp_factor, true, game_clock_minutes - record_clock()};
    if constexpr (A::reading)
        if (a.at_end()) return;
    a.note("clock phase");
    a.i32(phase.minute_ms);
    a.i32(phase.strategic_ms);
    a.f32(phase.ramp);
    // A file that ends before the offset (an older one) leaves the game minute at the record's clock.
    if constexpr (A::reading) phase.minute_present = !a.at_end();
    if (phase.minute_present) {
        a.note("game minute offset");
        a.i32(phase.minute);
    }
    if constexpr (A::reading) {
        // The two timers are taken as they stood, even below 0 (a long pass or a time skip leaves them
        // there until the next frame catches up); the ramp only ever runs from 0 to 1.
        if (!(phase.ramp >= 0.0f && phase.ramp <= 1.0f)) a.corrupt("Save file Corrupt, invalid clock phase");
        if (a.build) restored_phase = phase;
    }
}

template <class A> void xfer_trailer(A& a)
{
    std::uint8_t race = static_cast<std::uint8_t>(player_race);
    std::uint8_t caste = static_cast<std::uint8_t>(player_caste);
    a.u8(race);
    a.u8(caste);
    std::int16_t controlled = player_object ? player_object->fleet_slot : 0;
    a.i16(controlled);
    if constexpr (A::reading)
        if (controlled < 0 || controlled >= FLEET_RECORD_COUNT)
            a.corrupt("Save file Corrupt, invalid controlled craft slot");
    std::int16_t wings = static_cast<std::int16_t>(wing_generation_on);
    std::int16_t view = static_cast<std::int16_t>(view_mode);
    std::int16_t cockpit = hud_hidden ? 1 : 0;
    std::int16_t external = static_cast<std::int16_t>(external_view);
    a.i16(wings);
    a.i16(view);
    a.i16(cockpit);
    a.i16(external);
    std::int32_t yaw = chase_angles.yaw;
    std::int32_t pitch = chase_angles.pitch;
    float distance = chase_distance;
    a.i32(yaw);
    a.i32(pitch);
    a.f32(distance);
    a.ref(a.sink(camera_target));
    a.ref(a.sink(camera_second_object));
    std::uint8_t toggles =
        static_cast<std::uint8_t>((key_command_display_toggle ? 1 : 0) | (acm_skip_enabled ? 2 : 0) |
                                  (alternative_control_mode ? 4 : 0) | (fleet_command_override ? 8 : 0));
    std::uint8_t stations = static_cast<std::uint8_t>(stations_taken);
    a.u8(toggles);
    a.u8(stations);
    a.zeros(2);
    std::int32_t next_minute = acm_next_minute;
    std::int32_t state = acm_state;
    std::int32_t chain = -1;
    if (acm_current && !acm_records.empty() && acm_current >= acm_records.data() &&
        acm_current < acm_records.data() + acm_records.size())
        chain = static_cast<std::int32_t>(acm_current - acm_records.data());
    std::int32_t time_offset = planet_time_offset;
    a.note("mission chain");
    a.i32(next_minute);
    a.i32(state);
    a.i32(chain);
    if constexpr (A::reading)
        if (chain < -1 || (a.mission_known && chain >= static_cast<std::int32_t>(acm_records.size())))
            a.corrupt("Save file Corrupt, invalid mission chain record");
    a.i32(time_offset);
    for (WorldObject*& o : recently_observed_objects) a.ref(a.sink(o));
    for (WorldObject*& o : recently_ordered_objects) a.ref(a.sink(o));
    for (WorldObject*& o : priority_list) a.ref(a.sink(o));
    static std::uint8_t scratch_relations[RACE_COUNT][RACE_COUNT];
    a.raw(!A::reading || a.build ? &race_relations[0][0] : &scratch_relations[0][0], sizeof race_relations);

    if constexpr (A::reading) {
        // The visitor lists: checked whole before a list changes.
        const std::size_t start = a.pos;
        for (int list = 0; list < VISITOR_LIST_COUNT; ++list) {
            std::uint16_t count = 0;
            a.u16(count);
            a.skip(static_cast<std::size_t>(count) * 4);
        }
        if (a.build) {
            ByteReader reader(a.data_.subspan(start, a.pos - start));
            if (!visitor_load_all(reader)) a.corrupt("Save file Corrupt, invalid visitor list");
        }
    } else {
        visitor_save_all(a.w);
    }
    static std::uint32_t scratch_flags[SCRIPT_FLAG_COUNT];
    std::uint32_t* flags = !A::reading || a.build ? script_id_flags : scratch_flags;
    for (int i = 0; i < SCRIPT_FLAG_COUNT; ++i) a.i32(flags[i]);

    a.note("commlink");
    std::int32_t delay = commlink_delay;
    std::int32_t icons = commlink_icons;
    std::int32_t lines = commlink_lines;
    a.i32(delay);
    a.i32(icons);
    a.i32(lines);
    std::int32_t used = 0;
    if constexpr (!A::reading)
        for (char* text : commlink_speaker_texts) used += text != nullptr;
    a.i32(used);
    if constexpr (A::reading) {
        if (used < 0 || used > SPEAKER_SLOTS) a.corrupt("Save file Corrupt, invalid speaker count");
        for (int i = 0; i < used; ++i) {
            if (a.build)
                a.str(commlink_speaker_texts[i]);
            else
                a.read_text();
        }
    } else {
        for (char* text : commlink_speaker_texts)
            if (text) save_write_string(a.w, text);
    }
    std::int32_t tactical_flags = tacops_display_flags;
    std::int32_t tactical_filter = tacops_object_filter;
    // Then the mission chain's reminder clock, so that a restored game reminds where the saved one stood.
    std::int32_t reminder = acm_reminder_ms;
    bool reminded = true;
    // Then where the world's generator stands, so that a restored game draws on as the saved one would.
    std::uint32_t generator = game_rand_state();
    bool generated = true;
    if constexpr (A::reading) {
        // The last words may be missing (a file written without them): the settings then stay, the
        // reminder starts its count again and the generator goes on from where it stands.
        if (!a.at_end()) {
            a.i32(tactical_flags);
            a.i32(tactical_filter);
        }
        reminded = !a.at_end();
        if (reminded) {
            a.note("chain reminder");
            a.i32(reminder);
        }
        generated = !a.at_end();
        if (generated) {
            a.note("world generator");
            a.i32(generator);
        }
    } else {
        a.i32(tactical_flags);
        a.i32(tactical_filter);
        a.note("chain reminder");
        a.i32(reminder);
        a.note("world generator");
        a.i32(generator);
    }
    xfer_launcher_links(a);
    xfer_object_states(a);
    xfer_clock_phase(a);

    if constexpr (A::reading) {
        if (!a.build) return;
        player_race = race;
        player_caste = caste;
        player_object = &fleet_records[controlled];
        wing_generation_on = wings;
        view_mode = view;
        hud_hidden = cockpit ? 1 : 0;
        external_view = external;
        chase_angles.yaw = yaw;
        chase_angles.pitch = pitch;
        chase_angles.roll = 0;
        chase_distance = distance;
        camera_third_object = nullptr;
        key_command_display_toggle = toggles & 1;
        acm_skip_enabled = toggles >> 1 & 1;
        alternative_control_mode = toggles >> 2 & 1;
        fleet_command_override = toggles >> 3 & 1;
        stations_taken = stations;
        acm_next_minute = next_minute;
        acm_state = state;
        acm_current = chain >= 0 ? &acm_records[static_cast<std::size_t>(chain)] : nullptr;
        planet_time_offset = time_offset;
        commlink_delay = delay >= 0 && delay <= 9 ? delay : 2;
        commlink_icons = icons >= 1 && icons <= 8 ? icons : 8;
        commlink_lines = lines >= 2 && lines <= 8 ? lines : 8;
        tacops_display_flags = tactical_flags;
        tacops_object_filter = tactical_filter;
        if (reminded) acm_reminder_ms = reminder;
        if (generated) game_rand_set_state(generator);
    }
}

template <class A> void write_events(A& a)
{
    save_events(a.w, minute_events);
    save_events(a.w, ms_events);
}

// The shape of an event list alone, for a walk without the scenario's AG entries.
void skip_events(In& in)
{
    const std::int32_t count = in.get_i32();
    check_count(in, count, "Save file Corrupt, invalid event list");
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t kind = in.get_i32();
        in.get_i32();
        switch (kind) {
        case 2:
            in.skip(6);
            break;
        case 3:
            in.skip(2);
            break;
        case 4:
        case 6:
            in.skip(8);
            break;
        case 5:
            in.skip(6);
            break;
        case 7: {
            const std::int32_t length = in.get_i32();
            if (length < 1) in.corrupt("Save file Corrupt, invalid event list");
            in.skip(static_cast<std::size_t>(length) + 6);
            break;
        }
        default:
            break;
        }
    }
}

void read_events(In& in)
{
    if (!in.build && !in.mission_known) {
        skip_events(in);
        skip_events(in);
        return;
    }
    if (in.build) {
        free_events(minute_events);
        free_events(ms_events);
    }
    for (Event** list : {&minute_events, &ms_events}) {
        Event* scratch = nullptr;
        Event*& target = in.build ? *list : scratch;
        ByteReader reader(in.data_.subspan(in.pos));
        std::string fatal_text;
        const EventLoad result = load_events_checked(reader, target, &fatal_text);
        if (!in.build) free_events(scratch);
        if (result == EventLoad::fatal) in.corrupt(fatal_text.c_str());
        if (result != EventLoad::ok) {
            // The list's shape tells a cut file from a damaged list.
            skip_events(in);
            in.corrupt("Save file Corrupt, invalid event list");
        }
        in.pos += reader.pos();
    }
}

// The whole file after the header: the one description that writing, walking and restoring share.
void write_sections(Out& out)
{
    out.label("\n==== REGIONS ====");
    for (int r = 0; r < region_count; ++r) xfer_region_state(out, regions[r]);
    out.label("\n==== ROUTES ====");
    std::int16_t routes = 0;
    for (Route* r = route_cache; r; r = r->next) ++routes;
    out.w.i16(routes);
    for (Route* r = route_cache; r; r = r->next) xfer_route(out, *r);
    out.label("\n==== CONTENTS ====");
    for (int r = 0; r < region_count; ++r) {
        xfer_contents(out, regions[r], r);
        for (DynamicObject* o = regions[r].objects; o; o = next_dynamic(o)) write_object(out, *o);
        out.w.u8('$');
    }
    out.label("\n==== EVENTS ====");
    write_events(out);
    out.label("\n== WAYPOINTS ====");
    xfer_waypoints(out);
    xfer_trailer(out);
}

void resolve_fixups(In& in)
{
    // Each active region's world objects by number.
    std::unordered_map<std::int64_t, WorldObject*> by_number;
    for (Region* region = active_regions; region; region = region->next_active) {
        std::int32_t n = 0;
        for (WorldObject* o = region_first_object(region); o; o = region_next_object(region)) {
            if (!(o->flags & OBJECT_WORLD)) continue;
            if (o->IsDynamic()) o->region = region;
            const std::int64_t key = static_cast<std::int64_t>(region->index) << 32 | static_cast<std::uint32_t>(++n);
            by_number.emplace(key, o);
        }
    }
    for (const Fixup& f : in.fixups) {
        const std::int64_t key = static_cast<std::int64_t>(f.region) << 32 | static_cast<std::uint32_t>(f.number);
        auto it = by_number.find(key);
        WorldObject* o = it == by_number.end() ? nullptr : it->second;
        if (f.dynamic_only)
            *static_cast<DynamicObject**>(f.slot) = as_dynamic(o);
        else
            *static_cast<WorldObject**>(f.slot) = o;
    }
    in.fixups.clear();
}

void read_sections(In& in)
{
    in.note("header");
    while (in.get_u8() != 0x1A) {
    }
    const std::int32_t format = in.get_i32();
    if (in.build) save_format_number = format;
    in.note("regions");
    in.label(nullptr);
    if (in.build) {
        active_regions = nullptr;
        for (int r = 0; r < region_count; ++r) {
            Region& region = regions[r];
            region.next_active = nullptr;
            region.objects = nullptr;
            region.shots = nullptr;
            region.content_group = nullptr;
            region.anomalies = nullptr;
            region.object_count = 0;
            region.probe_coverage_cache = 0;
            region.tags = nullptr;
            region.loaded = 0;
        }
    }
    for (int r = 0; r < region_count; ++r) {
        in.note("region state %d %s", r, region_name(&regions[r]));
        xfer_region_state(in, regions[r]);
        if (in.build) {
            char text[160];
            std::snprintf(text, sizeof text, "CREATING: %s", region_name(&regions[r]));
            restore_progress(text);
        }
    }
    in.note("routes");
    in.label(nullptr);
    const std::int16_t routes = in.get_i16();
    check_count(in, routes, "Save file Corrupt, invalid route count");
    if (in.build) route_cache_free();
    Route** tail = &route_cache;
    for (int i = 0; i < routes; ++i) {
        Route scratch;
        xfer_route(in, scratch);
        in.note("route %d to %d, %d steps, %d references", scratch.from_region, scratch.to_region, scratch.hops,
                scratch.references);
        if (!in.build) continue;
        // Appended, so the cache keeps its saved order.
        Route* route = ORVAX_CHECK_ALLOC(new (std::nothrow) Route(scratch));
        route->next = nullptr;
        *tail = route;
        tail = &route->next;
    }
    in.note("contents");
    in.label(nullptr);
    bool used[FLEET_RECORD_COUNT] = {};
    for (int r = 0; r < region_count; ++r) {
        if (in.build) {
            char text[160];
            std::snprintf(text, sizeof text, "LOCATION: %s", region_name(&regions[r]));
            restore_progress(text);
        }
        xfer_contents(in, regions[r], r);
        read_objects(in, regions[r], used);
    }
    if (in.build) restore_progress(nullptr);
    in.note("events");
    in.label(nullptr);
    read_events(in);
    in.note("waypoints");
    in.label(nullptr);
    xfer_waypoints(in);
    in.note("trailer");
    xfer_trailer(in);
    in.note("end");
    if (in.build) {
        restore_progress("LINKING OBJECTS");
        resolve_fixups(in);
        restore_progress("LINKING SURFACE STRUCTURES");
        for (int r = 0; r < region_count; ++r)
            for (SurfaceTag* t = regions[r].tags; t; t = t->next) {
                if (t->object) {
                    t->object_serial = t->object->serial;
                    t->object->scenery_source = t;
                    if (DynamicObject* d = as_dynamic(t->object)) d->surface_tag = t;
                }
                if (!debug_log_is_open()) continue;
                if (t->object)
                    debug_printf("TI TAG %d,%d,%02X linked to %s\n", t->key1, t->key2, t->flags,
                                 object_name(t->object));
                else
                    debug_printf("TI TAG NULL object reference %d,%d,%02X\n", t->key1, t->key2, t->flags);
            }
    }
}

SaveReadResult read_image(std::span<const std::uint8_t> image, bool build, std::string* dump, bool mission_known)
{
    SaveReadResult result;
    if (image.empty()) return result;
    // No end of the header line: no saved game.
    if (std::memchr(image.data(), 0x1A, image.size()) == nullptr) return result;
    In in(image, build, dump);
    in.mission_known = mission_known;
    if (build) restored_phase = ClockPhase{};
    try {
        read_sections(in);
        result.status = 1;
    } catch (const SaveCorrupt& e) {
        result.status = -1;
        result.offset = e.offset;
        result.message = e.message;
        if (dump) {
            char line[64];
            std::snprintf(line, sizeof line, "%8zu  ", e.offset);
            *dump += line + e.message + "\n";
        }
    }
    return result;
}

} // namespace

void save_write_string(ByteWriter& out, const char* text)
{
    std::size_t n = text ? std::strlen(text) : 0;
    if (n > 255) n = 255; // the length byte holds no more
    out.u8(static_cast<std::uint8_t>(n));
    if (n == 0) return;
    out.bytes(text, n);
    out.u8(0);
}

void save_write_object_ref(ByteWriter& out, const WorldObject* object)
{
    if (!object || !object->region) {
        out.i32(0);
        return;
    }
    // Outside a save the number is the object's place among its region's world objects.
    Region* region = object->region;
    std::int32_t n = 0;
    for (WorldObject* o = region_first_object(region); o; o = region_next_object(region)) {
        if (!(o->flags & OBJECT_WORLD)) continue;
        ++n;
        if (o == object) {
            out.i32(n);
            out.i16(region->index);
            return;
        }
    }
    out.i32(0);
}

void save_write_region_ref(ByteWriter& out, const Region* region)
{
    const bool in_table = region && region >= regions && region < regions + region_count;
    out.i16(in_table ? static_cast<std::int16_t>(region - regions + 1) : 0);
}

bool player_craft_present()
{
    return player_object && player_object->state != SLOT_FREE && player_object->region;
}

// The starfield drawn again around the player's craft (the camera's place without one) from where the
// world's generator stands, which is left there, as is the camera's place: the save draws it so, and so
// does a restore, from the state the file keeps, so that both games have the same stars and the same draws
// ahead of them (a star that drifts out of reach is put back with the world's draws).
static void redraw_stars_in_place()
{
    const std::uint32_t kept = game_rand_state();
    const Vector3d camera = view_origin;
    if (player_object) view_origin = player_object->position;
    stars_init();
    view_origin = camera;
    game_rand_set_state(kept);
}

void restore_progress(const char* text)
{
    show_loading_text("RESTORING GAME, PLEASE WAIT...", text);
}

int save_build_image(std::vector<std::uint8_t>& image)
{
    image.clear();
    if (gamer && gamer->instant_action_kind) return 0;
    view_sub_mode = 1;
    redraw_stars_in_place();
    if (loaded_profile < 0 || loaded_profile > 9) {
        player_object = nullptr;
        return 0;
    }
    Out out;
    const Numbering numbers = number_instances();
    // The numbering put every region's statics back in their group order, which the restore reads them
    // in, but the radar contact list was built in the order the last depth sort left. The file does not
    // hold the list: the saving game builds it again at its next use, as the restored game does, from the
    // same order.
    contact_count = -1;
    out.numbers = &numbers;
    char header[64];
    std::snprintf(header, sizeof header, "QX Save Game, Saved using %s %s\n", "", " 0.03.24");
    out.w.bytes(header, std::strlen(header));
    out.w.u8(0x1A);
    out.w.i32(SAVE_FORMAT);
    write_sections(out);
    image = std::move(out.w.buffer());
    return 1;
}

void restore_clock_phase()
{
    if (!restored_phase.present) return;
    game_clock_ms = restored_phase.minute_ms;
    strategic_timer_ms = restored_phase.strategic_ms;
    ramp_factor = restored_phase.ramp;
    if (restored_phase.minute_present) game_clock_minutes = record_clock() + restored_phase.minute;
    restored_phase = ClockPhase{};
}

SaveReadResult save_walk(std::span<const std::uint8_t> image, std::string* dump, bool mission_known)
{
    return read_image(image, false, dump, mission_known);
}

SaveReadResult save_restore_image(std::span<const std::uint8_t> image)
{
    return read_image(image, true, nullptr, true);
}

int save_game()
{
    if (gamer && gamer->instant_action_kind) return 0;
    const std::string path = save_path(SAVE_FILE);
    // A world without the player's craft (a start that found none) could never be played again.
    if (loaded_profile >= 0 && loaded_profile <= 9 && !player_craft_present()) {
        append_debug_log("Saved game not written: no player craft");
        return 0;
    }
    std::vector<std::uint8_t> image;
    if (!save_build_image(image)) {
        if (loaded_profile < 0 || loaded_profile > 9) append_debug_log("Saved game not written: no player profile");
        return 0;
    }
    const SaveReadResult walked = save_walk(image, nullptr, true);
    if (walked.status != 1) {
        append_debug_log("Saved game not written: " + walked.message + " at byte " + std::to_string(walked.offset));
        return 0;
    }
    if (debug_log_is_open()) debug_printf("saving %s\n", path.c_str());
    std::error_code ec;
    std::filesystem::create_directories(path_resolve(save_path("")), ec);
    if (!write_file_atomic(path, image)) {
        append_debug_log("Error saving game " + path);
        return 0;
    }
    return 1;
}

int restore_game()
{
    std::memset(script_id_flags, 0, sizeof script_id_flags);
    if (!gamer) return 0;
    loaded_profile = game_config.GetPlayerProfile();
    const std::string path = save_path(SAVE_FILE);
    if (debug_log_is_open()) debug_printf("Attempting to load %s\n", path.c_str());
    std::string bytes;
    if (!read_file(path, bytes) || bytes.empty()) return 0;
    const std::span<const std::uint8_t> image(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    const SaveReadResult result = save_restore_image(image);
    if (result.status == 0) return 0;
    if (result.status < 0) {
        fatal_error(result.message.c_str());
        std::_Exit(1);
    }
    if (!player_craft_present()) {
        // Refused: the saved world has no craft of the player's to go on in. The career starts again
        // from its scenario on a world made afresh.
        append_debug_log("Saved game refused: " + path + " holds no player craft");
        restore_progress("SAVED GAME HOLDS NO PLAYER CRAFT, STARTING THE SCENARIO");
        free_world();
        player_object = nullptr;
        wing_generation_on = 1;
        load_mission_acm();
        load_mission_ag();
        init_message_queue();
        return 0;
    }
    redraw_stars_in_place();
    stars_ready = 1;
    if (debug_log_is_open()) debug_printf("Loaded %s\n", path.c_str());
    restore_progress("GAME LOADED OK");
    return 1;
}
