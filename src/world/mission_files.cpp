/*
 * Reads a scenario's .MIS and .DAT files and turns them into region objects, wing entries, debris
 * fields, events, the mission chain and the mission texts. The parse functions check the bytes and
 * fill plain records, the apply functions put those records into the world or the globals, and the
 * load functions fetch the file and treat a failure as fatal. An apply function finishes its
 * parsing before it changes anything, so a damaged image leaves the world as it was. Objects are
 * made for one region at a time, while the other loaders serve the whole scenario.
 */
#include "world/mission_files.h"

#include "commands/object_queries.h"
#include "commands/recent_objects.h"
#include "platform/byte_reader.h"
#include "core/debug_log.h"
#include "core/error_log.h"
#include "core/fatal_error.h"
#include "core/integer_math.h"
#include "core/start_switches.h"
#include "data/class_database.h"
#include "data/connect.h"
#include "data/language_texts.h"
#include "data/load_failure.h"
#include "data/object_definitions.h"
#include "data/resource_access.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/motion_helpers.h"
#include "dynamics/object_init.h"
#include "dynamics/object_release.h"
#include "onfoot/fp_character.h"
#include "crew/gamer.h"
#include "world/events.h"
#include "world/region_lists.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <string>

int acm_count = 0;
std::vector<AcmRecord> acm_records;
AcmRecord* acm_current = nullptr;
// Game minute at which the current phase ends. In state 0 a value of 0 means not set yet; in
// phases 1 to 3 it is a time already passed.
int acm_next_minute = 0;
// 0 is a chain not yet started, 1 to 3 are the phases of the current record, and 4 is a chain
// switched off.
int acm_state = 0;
int acm_reminder_ms = 0;
std::uint8_t acm_skip_enabled = 0;
int career_loadout_index = -1;

namespace {

// The texts of the ".DAT" file: entry i is text i (empty where the file has none).
std::vector<std::string> mission_texts;
bool mission_texts_loaded = false;

// Bytes of a wing entry and of a debris item in the file.
constexpr std::size_t wing_entry_size = 22;
constexpr std::size_t debris_item_size = 12;

// The end of a reader that met a missing or damaged file.
[[noreturn]] void mission_fatal(const char* key, const std::string& file)
{
    data_load_fatal(std::string(message_text(key)) + " " + file, 1);
}

std::string scenario_file_name(const char* extension)
{
    const char* base = gamer ? gamer->scenario_file : "";
    // The name may fill its whole field without a zero byte, so the field's size bounds the
    // length. Without a gamer the result is the extension alone.
    return std::string(base, gamer ? strnlen(base, sizeof gamer->scenario_file) : 0) + extension;
}

// The scenario's file of that extension from the main resource set; fatal with `key` when absent.
std::vector<std::uint8_t> read_scenario_file(const char* extension, const char* key)
{
    const std::string name = scenario_file_name(extension);
    std::vector<std::uint8_t> image;
    if (!main_resource_read(name.c_str(), image)) mission_fatal(key, name);
    return image;
}

// A negative offset is refused before the cast, which would turn it into a huge position. Offset 0
// is accepted, so a caller for which 0 means absent must test it first.
bool seek(ByteReader& in, std::int32_t offset)
{
    return offset >= 0 && in.seek(static_cast<std::size_t>(offset));
}

// A count of records that each take at least `smallest` bytes: false when the rest of the file
// cannot hold that many.
bool count_fits(const ByteReader& in, std::int64_t count, std::size_t smallest)
{
    // With 100 bytes left, 2 records of 40 fit and 3 do not. The callers test this before they
    // size their vectors, so a damaged count cannot cause a huge allocation.
    return count >= 0 && static_cast<std::uint64_t>(count) * smallest <= in.remaining();
}

bool read_object_record(ByteReader& in, MissionObjectRecord& r)
{
    bool ok = true;
    r.script_id = in.i16();
    r.class_number = in.i32();
    for (auto& text : r.texts) text.reset(mis_read_string(in, ok));
    r.shield = in.u8();
    r.armour = in.u8();
    mis_read_bytes(r.ratings, 1, 4, in);
    r.cloak = in.i8();
    r.class_id = in.i16();
    r.race = in.u8();
    r.caste = in.u8();
    r.spare = in.u8();
    r.script_length = in.i16();
    // Both ok and the reader keep a failure once it has happened, so this one test covers the
    // reads above. It must come before script_length is used as a size.
    if (!ok || !in.ok() || r.script_length < 0) return false;
    const auto n = static_cast<std::size_t>(r.script_length);
    // The script's buffer carries one end byte after the script.
    r.script.reset(new (std::nothrow) std::uint8_t[n + 1]);
    if (!r.script) out_of_memory("scripts", __LINE__);
    if (!mis_read_bytes(r.script.get(), 1, n, in)) return false;
    r.script[n] = 0xDD;
    return true;
}

// The fields add up to wing_entry_size: 4 + 4 + 2 + 2 + 2 + 2 + 3 + 1 + 2 = 22. Nothing is checked
// here because the caller has already made sure that its entries fit.
AgEntry read_wing_entry(ByteReader& in, std::int16_t region)
{
    AgEntry e;
    e.interval = in.i32();
    e.value = in.i32();
    e.probability = in.u16();
    e.region_index = region;
    e.race_selector = in.u16();
    e.caste_selector = in.u16();
    e.class_id = in.i16();
    mis_read_bytes(e.carried, 1, 3, in);
    e.boarder_mask = in.u8();
    e.boarder_probability = in.u16();
    return e;
}

// A new array freed with delete[].
template <typename T> T* new_array(std::size_t n)
{
    T* p = new (std::nothrow) T[n];
    if (!p) out_of_memory("scripts", __LINE__);
    return p;
}

// Makes one object of a record in the region.
void create_mission_object(Region* region, MissionObjectRecord& r)
{
    auto* object = new (std::nothrow) DynamicObject();
    if (!object) out_of_memory("scripts", __LINE__);
    // Until it is linked the object is freed when its making ends early (a fatal error that a fuzz
    // target traps).
    struct Unlinked {
        DynamicObject* object;
        ~Unlinked()
        {
            if (!object) return;
            release_dynamic(object, false);
            delete object;
        }
    } unlinked{object};
    // This comes before the record's values are copied in, so that they replace whatever it set.
    init_dynamic(object, region, r.class_id, nullptr, false);
    // Class numbers in the file count from 1, so 3 asks for class_at(2). With 0, a negative number
    // or an unknown class the object's entry stays as it is.
    if (r.class_number > 0)
        if (ClassEntry* entry = class_at(r.class_number - 1)) object->class_entry = entry;
    object->race = r.race;
    object->caste = r.caste;
    object->script_id = r.script_id;
    object->script_id2 = 0;
    // The object takes over the strings and the script and leaves the record without them, so a
    // record can make one object only.
    object->craft_text = r.texts[0].release();
    object->pilot_name = r.texts[1].release();
    object->display_name = r.texts[2].release();
    object->extra_text_a = r.texts[3].release();
    object->extra_text_b = r.texts[4].release();
    object->script = r.script.release();
    object->script_length = r.script_length;
    // Percentages above 100 are the mission's to choose.
    object->shield = muldiv_saturating(object->shield_max, r.shield, 100);
    // An armor_max of 400 with 150 in the record gives 600.
    object->armor = muldiv_saturating(object->armor_max, r.armour, 100);
    object->engine_rating = r.ratings[0];
    object->weapons_rating = r.ratings[1];
    object->structure_rating = r.ratings[2];
    object->systems_rating = r.ratings[3];
    object->ai_flags = r.cloak != 0 ? 1 : 0;
    if (r.cloak != 0) cloak_now(object);
    const bool person = object->definition && definition_is_person(object->definition);
    if (person) equip_person(object);
    region_add_object(region, object, nullptr);
    // The region now holds the object, so the guard must let go of it; otherwise it would delete
    // an object that is still linked.
    unlinked.object = nullptr;
    if (person) recent_object_push(2, object);
}

} // namespace

// ---- Reading the files ----

bool mis_read_bytes(void* destination, std::size_t size, std::size_t count, ByteReader& cursor)
{
    if (size != 0 && count > std::numeric_limits<std::size_t>::max() / size) {
        cursor.skip(cursor.remaining() + 1); // puts the cursor in its failed state
        return false;
    }
    return cursor.bytes(destination, size * count);
}

// The length n is followed by n + 1 bytes, so a text of 5 takes 8 bytes in all, and its last byte
// must be zero. Null with ok unchanged is an empty string; a failure shows only in ok, which the
// caller must start as true. The caller owns the array and frees it with delete[].
char* mis_read_string(ByteReader& cursor, bool& ok)
{
    const std::int16_t n = cursor.i16();
    if (!cursor.ok() || n < 0) {
        ok = false;
        return nullptr;
    }
    const auto bytes = cursor.view(static_cast<std::size_t>(n) + 1);
    if (!cursor.ok() || bytes[static_cast<std::size_t>(n)] != 0) {
        ok = false;
        return nullptr;
    }
    if (n == 0) return nullptr;
    char* text = new_array<char>(static_cast<std::size_t>(n) + 1);
    std::memcpy(text, bytes.data(), static_cast<std::size_t>(n) + 1);
    return text;
}

// The file opens with the offsets of the wings and debris, the user events and the chain, in that
// order. Their values are not checked here; the parsers do that when they seek.
bool mis_section_offsets(std::span<const std::uint8_t> image, std::int32_t offsets[3])
{
    ByteReader in(image);
    for (int i = 0; i < 3; ++i) offsets[i] = in.i32();
    return in.ok();
}

// The table follows the three section offsets, so region 5 is read at byte 32. This cannot tell
// where the table ends: past it, unrelated bytes would come back as an offset, which is why
// mission_objects_apply asks for the slot count first.
bool mis_region_list_offset(std::span<const std::uint8_t> image, int region, std::int32_t& offset)
{
    offset = 0;
    ByteReader in(image);
    if (region < 0 || !in.seek(12 + 4 * static_cast<std::size_t>(region))) return false;
    offset = in.i32();
    return in.ok();
}

// The count is worked out by walking the table, where each positive offset can pull the end
// closer. If the lowest section offset is 100, there is room for 22 slots; if slot 3 then points
// to 60, the table ends there and the count is 12. A result of -1 means a damaged file.
int mis_region_slot_count(std::span<const std::uint8_t> image)
{
    std::int32_t offsets[3];
    if (!mis_section_offsets(image, offsets)) return -1;
    // The header's region table ends where the first thing it points to begins; with nothing pointed
    // to it runs to the end of the file.
    constexpr std::int64_t none = std::numeric_limits<std::int64_t>::max();
    std::int64_t first = none;
    for (std::int32_t o : offsets)
        if (o > 0) first = std::min<std::int64_t>(first, o);
    int slots = 0;
    for (;; ++slots) {
        const std::int64_t end = 12 + 4 * std::int64_t(slots) + 4;
        if (end > first) break;
        std::int32_t offset = 0;
        if (!mis_region_list_offset(image, slots, offset)) {
            if (first == none) break;
            return -1; // the file ends inside its table
        }
        if (offset > 0) first = std::min<std::int64_t>(first, offset);
    }
    return slots;
}

bool mis_parse_object_list(std::span<const std::uint8_t> image, std::int32_t offset,
                           std::vector<MissionObjectRecord>& out)
{
    out.clear();
    ByteReader in(image);
    if (!seek(in, offset)) return false;
    const std::int16_t count = in.i16();
    // A record takes at least 35 bytes: its fixed fields, five empty strings and an empty script.
    if (!in.ok() || !count_fits(in, count, 35)) return false;
    out.resize(static_cast<std::size_t>(count));
    for (MissionObjectRecord& record : out)
        if (!read_object_record(in, record)) return false;
    return true;
}

// The debris fields follow the last wing directly, without an offset of their own, so the wings
// must be read through to reach them.
bool mis_parse_wings(std::span<const std::uint8_t> image, std::int32_t offset, std::vector<MissionWingRegion>& wings,
                     std::vector<MissionDebrisField>& debris)
{
    wings.clear();
    debris.clear();
    ByteReader in(image);
    if (!seek(in, offset)) return false;
    const std::int16_t count = in.i16();
    if (!in.ok() || !count_fits(in, count, 4)) return false;
    wings.resize(static_cast<std::size_t>(count));
    for (MissionWingRegion& w : wings) {
        w.region = in.i16();
        const std::int16_t m = in.i16();
        if (!in.ok() || !count_fits(in, m, wing_entry_size)) return false;
        w.entries.reserve(static_cast<std::size_t>(m));
        for (int i = 0; i < m; ++i) w.entries.push_back(read_wing_entry(in, w.region));
    }
    // The debris list ends with a negative content id; a list without one is damaged.
    for (;;) {
        const std::int16_t content_id = in.i16();
        if (!in.ok()) return false;
        if (content_id < 0) break;
        MissionDebrisField field;
        field.content_id = content_id;
        field.region = in.i16();
        const std::int16_t k = in.i16();
        if (!in.ok() || !count_fits(in, k, debris_item_size)) return false;
        field.items.resize(static_cast<std::size_t>(k));
        for (DebrisItem& item : field.items) {
            item.a = in.i16();
            item.b = in.i16();
            item.c = in.i16();
            item.d = in.i16();
            item.e = in.i32();
        }
        debris.push_back(std::move(field));
    }
    return in.ok();
}

bool mis_parse_user_events(std::span<const std::uint8_t> image, std::int32_t offset, std::vector<MissionUserEvent>& out)
{
    out.clear();
    ByteReader in(image);
    if (!seek(in, offset)) return false;
    const std::int16_t count = in.i16();
    if (!in.ok() || !count_fits(in, count, 4)) return false;
    out.resize(static_cast<std::size_t>(count));
    for (MissionUserEvent& group : out) {
        group.number = in.i16();
        const std::int16_t j = in.i16();
        if (!in.ok() || !count_fits(in, j, 8)) return false;
        for (int i = 0; i < j; ++i) {
            const std::int32_t due = in.i32();
            const std::int32_t period = in.i32();
            group.dues.emplace_back(due, period);
        }
    }
    return in.ok();
}

bool mis_parse_chain(std::span<const std::uint8_t> image, std::int32_t offset, std::vector<AcmRecord>& out)
{
    out.clear();
    ByteReader in(image);
    if (!seek(in, offset)) return false;
    const std::int32_t count = in.i32();
    // Ten int32 fields make 40 bytes. The text numbers that follow them vary in count and are
    // checked for each record.
    if (!in.ok() || !count_fits(in, count, 40)) return false;
    out.resize(static_cast<std::size_t>(count));
    for (AcmRecord& r : out) {
        r.id = in.i32();
        r.region = in.i32();
        r.start_event = in.i32();
        r.phase1_event = in.i32();
        r.phase2_event = in.i32();
        r.reminder_event = in.i32();
        r.phase1_minutes = in.i32();
        r.phase2_minutes = in.i32();
        r.phase3_minutes = in.i32();
        r.text_count = in.i32();
        if (!in.ok() || !count_fits(in, r.text_count, 2)) return false;
        r.texts.resize(static_cast<std::size_t>(r.text_count));
        for (std::int16_t& t : r.texts) t = in.i16();
    }
    return in.ok();
}

// Rows of 20 bytes follow the int32 count, so the row of text 3 starts at byte 64. The check of n
// covers every row, which is why the seek to a row needs no test. Row 0 is passed over and entry 0
// stays without a text.
bool mission_texts_parse(std::span<const std::uint8_t> image, std::vector<std::optional<std::string>>& out)
{
    out.clear();
    ByteReader in(image);
    const std::int32_t n = in.i32();
    if (!in.ok() || !count_fits(in, n, 20)) return false;
    out.resize(static_cast<std::size_t>(n));
    for (std::int32_t i = 1; i < n; ++i) {
        ByteReader row(image);
        row.seek(4 + 20 * static_cast<std::size_t>(i));
        const std::int32_t offset = row.i32();
        if (offset == 0) continue; // no text of that number
        // Two bytes before the text are not read.
        ByteReader text(image);
        if (!seek(text, offset) || !text.skip(2)) return false;
        std::string value = text.c_string();
        if (!text.ok()) return false;
        out[static_cast<std::size_t>(i)] = std::move(value);
    }
    return true;
}

// ---- The world's side ----

int region_has_object_id(const Region* region, int id)
{
    for (const DynamicObject* o = region->objects; o; o = next_dynamic(o))
        if (object_id(o) == id) return 1;
    return 0;
}

bool mission_objects_apply(Region* region, std::span<const std::uint8_t> image)
{
    std::int32_t offset = 0;
    std::vector<MissionObjectRecord> records;
    // A file made for a smaller galaxy has no slot for the regions past its table: they have no
    // mission objects (what lies past the table is no region's offset).
    const int slots = mis_region_slot_count(image);
    if (slots < 0) return false;
    if (region->index >= slots) {
        const char* name = region_name(region);
        append_debug_log(scenario_file_name(".MIS") + " has no slot for region " + std::to_string(region->index) +
                         " (" + (name ? name : "") + "): it has no mission objects");
        return true;
    }
    if (!mis_region_list_offset(image, region->index, offset)) return false;
    // Offset 0 is a region without a list. Passed on, it would make the parser read the file's
    // header as a list.
    if (offset == 0) return true;
    if (!mis_parse_object_list(image, offset, records)) return false;
    // An object with the same id already in the region stays as it is, and the record is dropped
    // with its strings and script.
    for (MissionObjectRecord& record : records)
        if (!region_has_object_id(region, record.script_id)) create_mission_object(region, record);
    return true;
}

void load_mission_objects(Region* region)
{
    const std::vector<std::uint8_t> image = read_scenario_file(".MIS", "SCRIPT_BAD_MISSION");
    if (!mission_objects_apply(region, image)) mission_fatal("SCRIPT_BAD_MISSION", scenario_file_name(".MIS"));
}

// Wing and debris arrays are replaced, not extended: when two items name the same region or
// content slot, the later one wins. Events are added without removing earlier ones, so applying
// the same file twice would enter them twice.
bool mission_ag_apply(std::span<const std::uint8_t> image)
{
    std::int32_t offsets[3];
    std::vector<MissionWingRegion> wings;
    std::vector<MissionDebrisField> debris;
    std::vector<MissionUserEvent> events;
    if (!mis_section_offsets(image, offsets) || !mis_parse_wings(image, offsets[0], wings, debris) ||
        !mis_parse_user_events(image, offsets[1], events))
        return false;

    // Entries for regions outside the galaxy are passed over.
    for (MissionWingRegion& w : wings) {
        Region* region = region_at(w.region);
        if (!region) continue;
        delete[] region->ag_entries;
        region->ag_entries = nullptr;
        region->ag_count = static_cast<std::int16_t>(w.entries.size());
        if (w.entries.empty()) continue;
        region->ag_entries = new_array<AgEntry>(w.entries.size());
        std::copy(w.entries.begin(), w.entries.end(), region->ag_entries);
    }

    if (debug_log_is_open()) debug_printf("Reading Debris Field Info\n");
    for (const MissionDebrisField& field : debris) {
        Region* region = region_at(field.region);
        // With a first_content_id of 120, content id 123 is slot 3. Debris for an unknown region
        // or a slot outside its contents is passed over.
        const int slot = region ? field.content_id - region->first_content_id : -1;
        if (!region || !region->contents || slot < 0 || slot >= region->content_count) continue;
        RegionContent& content = region->contents[slot];
        if (debug_level > 1)
            debug_printf("Debris %d,%d,%d,%s\n", field.region, field.content_id, static_cast<int>(field.items.size()),
                         content.name ? content.name : "");
        delete[] content.debris;
        content.debris = nullptr;
        content.debris_count = static_cast<std::int16_t>(field.items.size());
        if (field.items.empty()) continue;
        content.debris = new_array<DebrisItem>(field.items.size());
        std::copy(field.items.begin(), field.items.end(), content.debris);
        if (debug_level > 1)
            for (const DebrisItem& d : field.items)
                debug_printf("Debris %d,%d,%d,%d,%d,%d,%d\n", field.region, field.content_id, d.a, d.b, d.c, d.d, d.e);
    }

    for (const MissionUserEvent& group : events)
        for (const auto& [due, period] : group.dues) {
            if (period != 0)
                add_event(EVENT_CYCLIC, nullptr, due, minute_events, period, group.number, 0);
            else
                add_event(EVENT_ONE_OFF, nullptr, due, minute_events, 0, group.number, 0);
        }
    return true;
}

void load_mission_ag()
{
    const std::vector<std::uint8_t> image = read_scenario_file(".MIS", "SCRIPT_BAD_ACM");
    if (!mission_ag_apply(image)) mission_fatal("SCRIPT_BAD_ACM", scenario_file_name(".MIS"));
}

void mission_acm_free()
{
    acm_records.clear();
    acm_records.shrink_to_fit();
    acm_count = 0;
    acm_current = nullptr;
    acm_next_minute = 0;
    acm_state = 0;
    acm_reminder_ms = 0;
    acm_skip_enabled = 0;
}

// Replacing the records makes an old acm_current invalid, so it is cleared. acm_state is left
// alone, and mission_log_step picks the first record only in state 0, so the caller must reset the
// state, as load_mission_acm does.
bool mission_acm_apply(std::span<const std::uint8_t> image)
{
    std::int32_t offsets[3];
    std::vector<AcmRecord> records;
    if (!mis_section_offsets(image, offsets) || !mis_parse_chain(image, offsets[2], records)) return false;
    acm_records = std::move(records);
    acm_count = static_cast<int>(acm_records.size());
    acm_current = nullptr;
    return true;
}

void load_mission_acm()
{
    acm_records.clear();
    acm_count = 0;
    acm_current = nullptr;
    acm_next_minute = 0;
    acm_state = 0;
    career_loadout_index = -1;
    const std::vector<std::uint8_t> image = read_scenario_file(".MIS", "SCRIPT_BAD_ACM");
    if (!mission_acm_apply(image)) mission_fatal("SCRIPT_BAD_ACM", scenario_file_name(".MIS"));
}

bool mission_texts_apply(std::span<const std::uint8_t> image)
{
    std::vector<std::optional<std::string>> texts;
    if (!mission_texts_parse(image, texts)) return false;
    mission_texts.clear();
    mission_texts.reserve(texts.size());
    for (auto& text : texts) mission_texts.push_back(text ? std::move(*text) : std::string());
    mission_texts_loaded = true;
    return true;
}

void mission_texts_load()
{
    mission_texts_free();
    const std::vector<std::uint8_t> image = read_scenario_file(".DAT", "SCRIPT_BAD_ACM");
    if (!mission_texts_apply(image)) mission_fatal("SCRIPT_BAD_ACM", scenario_file_name(".DAT"));
}

void mission_texts_free()
{
    mission_texts.clear();
    mission_texts.shrink_to_fit();
    mission_texts_loaded = false;
}

// The first request loads the texts, so a bad file can turn fatal here. A number outside the list
// gives an empty string, never null. The pointer is valid until the texts are loaded anew or
// freed.
const char* mission_text(std::int16_t number)
{
    if (!mission_texts_loaded) mission_texts_load();
    if (number < 0 || static_cast<std::size_t>(number) >= mission_texts.size()) return "";
    return mission_texts[static_cast<std::size_t>(number)].c_str();
}
