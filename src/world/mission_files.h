#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "data/connect.h"
#include "world/ag_entry.h"

// A scenario's two mission files, named after the commander's scenario and found in the main resource
// set: "%s.MIS" (per region the scripted objects with their byte-code scripts, the wing-generation
// entries, the debris fields, the timed user events, the mission chain) and "%s.DAT" (the numbered
// texts the scripts refer to). Integers are little-endian and unaligned. A string of the files is an
// int16 length n and n + 1 bytes (the text and its zero); n = 0 is one byte and no text.
//
// The ".MIS" header: int32 offsets of the wing-generation section (the debris list follows it), of
// the user-event section and of the mission-chain section, then one int32 offset per region index of
// the region's object list (0: none). Every count, length and offset is checked against the file: a
// file that cannot hold what it claims is damaged, and a damaged or missing file ends the game.

class ByteReader;
struct DynamicObject;

// ---- Reading the files ----

// Copies size x count bytes from the cursor. False, with nothing copied, when the file holds fewer.
bool mis_read_bytes(void* destination, std::size_t size, std::size_t count, ByteReader& cursor);
// A string of the file into a new allocation of n + 1 bytes (freed with delete[]), or null for n = 0.
// `ok` becomes false for a negative length, a text past the end of the file or one without its zero.
char* mis_read_string(ByteReader& cursor, bool& ok);

// One record of a region's object list.
struct MissionObjectRecord {
    std::int16_t script_id = 0;
    std::int32_t class_number = 0; // > 0: the class table's entry (class number - 1)
    // The five texts in file order: craft text, pilot name, display name, extra texts A and B.
    std::unique_ptr<char[]> texts[5];
    std::uint8_t shield = 0; // percent of the maximum, 0..255
    std::uint8_t armour = 0;
    std::uint8_t ratings[4] = {}; // engines, weapons, structure, systems
    std::int8_t cloak = 0;
    std::int16_t class_id = 0; // the definition the object is made of
    std::uint8_t race = 0;
    std::uint8_t caste = 0;
    std::uint8_t spare = 0; // read and not used
    std::int16_t script_length = 0;
    std::unique_ptr<std::uint8_t[]> script; // script_length bytes and the end byte 0xDD
};

// A region entry of the wing-generation section: the region's new wing entries (region index set).
struct MissionWingRegion {
    std::int16_t region = 0;
    std::vector<AgEntry> entries;
};

struct MissionDebrisField {
    std::int16_t content_id = 0;
    std::int16_t region = 0;
    std::vector<DebrisItem> items;
};

// A group of the user-event section: due game minutes and periods (0: once) of one event number.
struct MissionUserEvent {
    std::int16_t number = 0;
    std::vector<std::pair<std::int32_t, std::int32_t>> dues; // (due minute, period in minutes)
};

// A record of the mission chain: its steps run on the game clock (three timed phases), each step
// signalling a user event; its texts are the headquarters' orders.
struct AcmRecord {
    std::int32_t id = 0; // script sections and chain conditions compare with it
    std::int32_t region = 0;
    std::int32_t start_event = 0;
    std::int32_t phase1_event = 0;
    std::int32_t phase2_event = 0;
    std::int32_t reminder_event = 0;
    std::int32_t phase1_minutes = 0;
    std::int32_t phase2_minutes = 0;
    std::int32_t phase3_minutes = 0;
    std::int32_t text_count = 0;
    std::vector<std::int16_t> texts; // mission-text numbers, text_count of them
};

// Parsers of the parts of a ".MIS" image; each is false when the image cannot hold what it reads.
// The offset of region r's object list (0: none); false when the header has no slot r.
bool mis_region_list_offset(std::span<const std::uint8_t> image, int region, std::int32_t& offset);
// The number of region slots of the header's table: those before the first offset anything points to;
// -1 when the file ends before its header does.
int mis_region_slot_count(std::span<const std::uint8_t> image);
// The three section offsets of the header (wing generation, user events, mission chain).
bool mis_section_offsets(std::span<const std::uint8_t> image, std::int32_t offsets[3]);
bool mis_parse_object_list(std::span<const std::uint8_t> image, std::int32_t offset,
                           std::vector<MissionObjectRecord>& out);
// The wing-generation section at `offset` and the debris list after it (up to its negative id).
bool mis_parse_wings(std::span<const std::uint8_t> image, std::int32_t offset, std::vector<MissionWingRegion>& wings,
                     std::vector<MissionDebrisField>& debris);
bool mis_parse_user_events(std::span<const std::uint8_t> image, std::int32_t offset,
                           std::vector<MissionUserEvent>& out);
bool mis_parse_chain(std::span<const std::uint8_t> image, std::int32_t offset, std::vector<AcmRecord>& out);
// A ".DAT" image: entry i is text i, absent where the file gives offset 0 (entry 0 is never read).
bool mission_texts_parse(std::span<const std::uint8_t> image, std::vector<std::optional<std::string>>& out);

// ---- The world's side ----

// Creates the region's scripted objects from its object list of the mission file. An object whose
// script id a dynamic object of the region carries already is not made again.
void load_mission_objects(Region* region);
// 1 when a dynamic object of the region has that id (object_id), else 0.
int region_has_object_id(const Region* region, int id);
// At a scenario start: the wing entries of the regions, the debris fields and the timed user events.
void load_mission_ag();
// At a scenario start: clears the chain state, then reads the chain's records.
void load_mission_acm();
// Frees the chain's records and clears its state (the world is flushed).
void mission_acm_free();

// Mission text `number`: an empty text when the file has none of that number. Reads the texts on
// first use.
const char* mission_text(std::int16_t number);
// Reads the scenario's ".DAT" file (freeing earlier texts).
void mission_texts_load();
void mission_texts_free();

// The image parts as the world applies them (the loaders above read the scenario's file and call
// these; tests and the fuzz target call them directly). Each reads its whole part first and is false,
// having changed nothing, when the image is damaged; the loaders then end the game.
bool mission_objects_apply(Region* region, std::span<const std::uint8_t> image);
bool mission_ag_apply(std::span<const std::uint8_t> image);
bool mission_acm_apply(std::span<const std::uint8_t> image);
bool mission_texts_apply(std::span<const std::uint8_t> image);

// The mission chain's state, saved with the game.
extern int acm_count;
extern std::vector<AcmRecord> acm_records;
extern AcmRecord* acm_current;        // the current record, null before the chain starts
extern int acm_next_minute;           // game minute of the next step, 0 = not set
extern int acm_state;                 // 0 not started, 1..3 the phases, 4 the scenario ended
extern int acm_reminder_ms;           // time to the next reminder event
extern std::uint8_t acm_skip_enabled; // the skip command may end the current phase
// The loadout list entry of the commander's career that the scripts chose, -1 none.
extern int career_loadout_index;
