#pragma once
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "world/mission_files.h"

// The text form of a scenario's mission files ("%s.MIS" and "%s.DAT"), which orvax-tool assembles
// (mis-asm) and prints back (mis-dump). Lines; '#' starts a comment; texts are in double quotes with
// the escapes \" \\ \n \t \xHH; numbers are decimal or 0x hexadecimal. The lines, in the order the
// dump prints them:
//
//   regions N                      slots of the header's region table (default: highest region + 1)
//   region R                       the object list of region R; the objects follow
//   object ID                      a scripted object, then its fields (any order, each optional):
//     class N   craft "T"   pilot "T"   name "T"   text_a "T"   text_b "T"   shield P   armour P
//     ratings E W S Y   cloak C   class_id D   race R   caste C   spare B
//     script ... end_script      its script, one record a line (below)
//   wings R                        a region entry of the wing-generation section, then its entries:
//     wing INTERVAL VALUE CHANCE RACE CASTE CLASS B0 B1 B2 MASK BOARDER_CHANCE
//   debris CONTENT_ID R            a debris field, then its items:   item A B C D E
//   event N                        a user event, then its times:     at MINUTE PERIOD
//   chain ID R START P1_EVENT P2_EVENT REMINDER P1_MIN P2_MIN P3_MIN [TEXT...]
//   text N "T"                     mission text N (the ".DAT" file)
//
// A script line is a mnemonic and the record's operands in record order; counts of lists and all
// lengths are computed. Mnemonics are the action names with '_' for a blank ("patrol_" is the patrol
// action, whose name ends in a blank); "place HIDDEN KIND ..." is the placement record,
// "end_orders" ends the order list, "orbit" is the orbit order. `section ID` ... `end_section` is a
// section; a trigger line ("on_begin", "on_user N", ... see the table in mission_source.cpp) starts a
// trigger whose statements follow up to the next trigger or the end of the section; `if COND A B` ...
// `end` and `unless COND A B` ... `end` are condition blocks (COND a name or a number); `skip` ... `end`
// is a skipped block. `bytes HH HH ...` writes bytes as they stand: the dump prints with it what does
// not decode, so a damaged script comes back byte for byte. A float operand may be given as 0x bits.

// One line of a script: a record, a verbatim byte run, or a structure with its contents.
struct ScriptItem {
    enum class Kind { record, raw, section, trigger, condition, skip };
    Kind kind = Kind::record;
    std::uint8_t code = 0;            // record, trigger; 157 or 158 for a condition
    std::vector<std::int64_t> values; // operands (float operands as their bits); section: its id;
                                      // condition: code, A, B
    std::vector<std::uint8_t> raw;
    std::vector<ScriptItem> children; // section: triggers; trigger, condition, skip: statements
    int line = 0;                     // source line (0 when decoded)
};

struct SourceObject {
    std::int16_t script_id = 0;
    std::int32_t class_number = 0;
    std::string texts[5]; // craft, pilot, name, text_a, text_b
    std::uint8_t shield = 100;
    std::uint8_t armour = 100;
    std::uint8_t ratings[4] = {100, 100, 100, 100};
    std::int8_t cloak = 0;
    std::int16_t class_id = 0;
    std::uint8_t race = 0;
    std::uint8_t caste = 0;
    std::uint8_t spare = 0;
    std::vector<ScriptItem> script;
};

struct MissionSource {
    int region_slots = -1; // -1: highest region with an object list + 1
    std::map<int, std::vector<SourceObject>> regions;
    std::vector<MissionWingRegion> wings;
    std::vector<MissionDebrisField> debris;
    std::vector<MissionUserEvent> events;
    std::vector<AcmRecord> chain;
    std::map<int, std::string> texts;
};

// Reads the text form; false with "NAME:LINE: what" in `error`.
bool mission_source_parse(const std::string& text, const std::string& name, MissionSource& out, std::string& error);
// Prints the text form.
std::string mission_source_print(const MissionSource& source);
// Writes the two files in the canonical layout: header, region object lists in region order, wing
// section, debris list ended by -1, user events, chain; ".DAT": N = highest text + 1, rows of five
// int32 (row 0 and columns 2-5 zero), each text as int16 length, the text and its zero. False with the
// reason in `error` when something does not fit the format.
bool mission_source_encode(const MissionSource& source, std::vector<std::uint8_t>& mis, std::vector<std::uint8_t>& dat,
                           std::string& error);
// Reads the two files (`dat` may be empty: no texts). False with the reason in `error` when the ".MIS"
// image is damaged beyond its scripts.
bool mission_source_decode(std::span<const std::uint8_t> mis, std::span<const std::uint8_t> dat, MissionSource& out,
                           std::string& error);

// The script of the bytes: structured when the bytes decode and encode back to themselves, else one
// record a line with verbatim runs for what has no decoding.
std::vector<ScriptItem> script_decode(std::span<const std::uint8_t> bytes);
// The bytes of a script; false with the reason (and its line) in `error`.
bool script_encode(const std::vector<ScriptItem>& items, std::vector<std::uint8_t>& out, std::string& error);
// The record layout of a code for the text form: its mnemonic and operand fields, or null.
const char* script_mnemonic(int code);
// The bytes of a record of that code with the given operands and empty lists (tests compare their
// length with the game's length table); empty when the code has no layout.
std::vector<std::uint8_t> script_layout_sample(int code);
