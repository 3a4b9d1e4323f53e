/*
 * Measures, steps through and names the records of a script's byte code. A record's length comes
 * from the kind byte of a placement record, from a count stored inside a variable record, or from
 * a table indexed by code, and 0 stands for every record that cannot be measured or does not fit.
 * The stepping functions check that a record lies in the object's buffer, measure it against the
 * bytes left and turn a 0 into null, which ends the caller's scan. The action test and the debug
 * names depend on the code byte and need no object. All tables are constant and the script is only
 * read.
 */
#include "world/script_code.h"

#include "core/debug_log.h"
#include "crew/object_info.h"
#include "dynamics/dynamic_object.h"
#include "world/mission_files.h"

#include <array>
#include <cstdio>

namespace {

// Lengths of the records of fixed size, code byte included.
struct CodeLength {
    std::uint8_t code;
    std::uint8_t length;
};
// Codes whose length depends on their content (5, 31, 32, 47 to 49, 60, 64 and 137) must stay out
// of this list, as script_record_length measures them before it turns to the table. A length that
// is wrong here makes a scan read operand bytes as the next code.
constexpr CodeLength fixed_lengths[] = {
    {6, 1},    {10, 15}, {12, 4},  {14, 3},  {15, 6},  {16, 22}, {17, 7},  {18, 3},   {19, 5},   {20, 3},   {21, 5},
    {22, 5},   {23, 6},  {24, 6},  {25, 5},  {26, 7},  {27, 7},  {28, 5},  {29, 5},   {30, 5},   {33, 5},   {34, 5},
    {35, 5},   {36, 5},  {37, 3},  {45, 1},  {50, 5},  {51, 3},  {52, 10}, {54, 7},   {55, 3},   {56, 4},   {57, 3},
    {58, 6},   {59, 6},  {61, 8},  {62, 1},  {63, 16}, {65, 4},  {66, 4},  {67, 5},   {68, 5},   {69, 5},   {70, 2},
    {71, 5},   {73, 7},  {74, 3},  {75, 4},  {76, 4},  {77, 4},  {78, 4},  {79, 4},   {80, 4},   {81, 3},   {82, 3},
    {83, 3},   {84, 4},  {85, 4},  {86, 4},  {87, 4},  {88, 4},  {89, 4},  {90, 4},   {91, 4},   {92, 4},   {93, 4},
    {94, 4},   {95, 4},  {96, 4},  {97, 4},  {98, 4},  {99, 5},  {100, 5}, {102, 7},  {103, 3},  {104, 3},  {105, 3},
    {106, 2},  {107, 1}, {108, 2}, {109, 4}, {110, 4}, {111, 3}, {112, 5}, {113, 3},  {114, 11}, {115, 3},  {116, 3},
    {117, 3},  {118, 5}, {119, 5}, {120, 7}, {121, 2}, {122, 3}, {123, 4}, {124, 10}, {125, 3},  {126, 22}, {127, 1},
    {128, 4},  {129, 5}, {130, 3}, {131, 4}, {132, 2}, {133, 2}, {134, 2}, {135, 3},  {136, 21}, {138, 2},  {139, 3},
    {140, 11}, {141, 3}, {142, 3}, {143, 7}, {144, 3}, {145, 2}, {146, 4}, {157, 8},  {158, 8},  {162, 1},  {163, 3},
};

// By code; 0 for the codes without a length and the variable records.
constexpr std::array<std::uint8_t, 256> build_length_table()
{
    // The zero fill matters: a code that is not listed keeps 0, which callers take as the end of
    // the scan. If a code were listed twice, the later entry would win.
    std::array<std::uint8_t, 256> table{};
    for (const CodeLength& c : fixed_lengths) table[c.code] = c.length;
    return table;
}
constexpr std::array<std::uint8_t, 256> length_table = build_length_table();

// A variable record: its fixed part, the offset of its int16 count n and the bytes per counted item.
struct VariableRecord {
    int fixed;
    // Counted from the code byte, like the operand offsets, so the count occupies this byte and
    // the next.
    int count_offset;
    int item_size;
};

// Fills out only when it returns true. The total length is fixed + n * item_size; the count itself
// is part of the fixed bytes.
bool variable_record(int code, VariableRecord& out)
{
    switch (code) {
    case 31:
    case 32:
    case 60:
        out = {21, 11, 2};
        return true;
    case 47:
    case 48:
        out = {5, 3, 4};
        return true;
    case 49:
        out = {7, 5, 4};
        return true;
    case 64:
        out = {9, 7, 2};
        return true;
    case 137:
        out = {3, 1, 4};
        return true;
    default:
        return false;
    }
}

// The placement record's length by its kind byte at offset 5.
std::size_t placement_length(std::span<const std::uint8_t> rest)
{
    // The kind byte is the sixth byte, so a shorter rest must be turned away before it is read.
    if (rest.size() < 6) return 0; // its fields do not fit
    switch (rest[5]) {
    case 8:
        return 14;
    case 9:
        return 24;
    case 10:
        return 20;
    case 11:
        return 6;
    case 12:
        return 13;
    default:
        return 1;
    }
}

struct NamedCode {
    std::uint8_t code;
    const char* name;
};

constexpr NamedCode action_names[] = {
    {12, "escort"},
    {14, "jump"},
    {15, "navigate near"},
    {16, "navigate on planet"},
    {17, "dock"},
    {18, "hyperjump"},
    {47, "add_store"},
    {48, "del_store"},
    {49, "move_store"},
    {50, "move_all_store"},
    {51, "jettison_store"},
    {52, "resupply"},
    {54, "alliance"},
    {55, "activate"},
    {56, "autogen"},
    {57, "deactivate"},
    {58, "say"},
    {59, "broadcast"},
    {60, "create"},
    {61, "destroy"},
    {62, "flee"},
    {63, "Launch"},
    {64, "patrolz"},
    {65, "invincible"},
    {66, "ignore"},
    {67, "violation_add"},
    {68, "ep_add"},
    {69, "ep_dec"},
    {70, "courtmartial"},
    {71, "takeover"},
    {73, "tow"},
    {74, "patrol "},
    {75, "lay"},
    {76, "sar"},
    {77, "minesweep"},
    {78, "sad"},
    {79, "sead"},
    {80, "cap"},
    {81, "rtb"},
    {82, "attack"},
    {83, "defend"},
    {84, "halt"},
    {85, "emit sos"},
    {86, "cloaking"},
    {87, "cloak"},
    {88, "weapons"},
    {89, "launches"},
    {90, "flag1"},
    {91, "flag2"},
    {92, "flag3"},
    {93, "flag4"},
    {94, "flag5"},
    {95, "flag6"},
    {96, "flag7"},
    {97, "flag8"},
    {98, "flag9"},
    {102, "signal"},
    {103, "sleep"},
    {104, "wakeup"},
    {105, "rebuild"},
    {106, "acm_off"},
    {107, "acm_next"},
    {108, "acm_skip_enable"},
    {109, "set_career"},
    {110, "set_career_f"},
    {111, "add_medal"},
    {112, "reenable"},
    {113, "reset under attack"},
    {114, "create_hostile"},
    {115, "clear_intruder"},
    {116, "clear_prisoner"},
    {117, "clear_guest"},
    {118, "create_intruder"},
    {119, "create_prisoner"},
    {120, "create_guest"},
    {121, "set_fc_loadout"},
    {122, "fleetrtb"},
    {123, "damage system"},
    {124, "damage object"},
    {125, "repair object"},
    {126, "relocate"},
    {127, "nop"},
    {128, "recover"},
    {129, "violation_dec"},
    {130, "capture"},
    {131, "slave"},
    {132, "set_rank"},
    {133, "set_race"},
    {134, "set_caste"},
    {135, "set_craft"},
    {136, "set_region"},
    {137, "set_item"},
    {138, "Set Weather"},
    {139, "Set TOD"},
    {140, "Set Sound"},
    {141, "set_playername"},
    {142, "set_assetname"},
    {143, "mod_racecaste"},
    {144, "destroy planet"},
    {145, "fleetcmd"},
    {146, "dockwith"},
    {162, "return"},
    {163, "skip"},
};

} // namespace

std::size_t script_record_length(std::span<const std::uint8_t> rest)
{
    // Reached when a scan stands on the end byte's position, where no script bytes are left and
    // there is no code to read.
    if (rest.empty()) return 0;
    const int code = rest[0];
    std::size_t length = 0;
    VariableRecord variable{};
    if (code == SCRIPT_PLACEMENT) {
        length = placement_length(rest);
    } else if (variable_record(code, variable)) {
        // Both bytes of the count must lie in the script before it is read. For code 60 the count
        // is at 11, so at least 13 bytes are needed.
        if (rest.size() < static_cast<std::size_t>(variable.count_offset) + 2) return 0;
        const int n = script_i16(rest.data(), variable.count_offset);
        // A negative count would become a huge number in the unsigned arithmetic below.
        if (n < 0) return 0;
        // Code 60 with n = 3 gives 21 + 3 * 2 = 27 bytes; code 47 with n = 2 gives 5 + 2 * 4 = 13.
        // The largest int16 count stays far below the range of size_t, so the sum cannot wrap.
        length = static_cast<std::size_t>(variable.fixed) + static_cast<std::size_t>(n) * variable.item_size;
    } else {
        // A code is one byte, so it cannot index outside the 256 entries.
        length = length_table[static_cast<std::size_t>(code)];
    }
    // A record may end exactly at the end of the script; one byte more yields 0, the same answer
    // as for a code without a length.
    return length <= rest.size() ? length : 0;
}

std::span<const std::uint8_t> script_bytes(const DynamicObject* object)
{
    // A negative length has to be caught before the cast, which would turn it into an enormous
    // span.
    if (!object || !object->script || object->script_length < 0) return {};
    return {object->script, static_cast<std::size_t>(object->script_length)};
}

bool script_holds(const DynamicObject* object, const std::uint8_t* record)
{
    const auto bytes = script_bytes(object);
    // The upper bound is inclusive so that a scan may rest on the end byte. With a negative script
    // length the span is empty with a null start, and the comparison fails for every record.
    return record && object && object->script && record >= object->script && record <= bytes.data() + bytes.size();
}

const std::uint8_t* script_next_record(const DynamicObject* object, const std::uint8_t* record)
{
    if (!script_holds(object, record)) return nullptr;
    const auto bytes = script_bytes(object);
    const auto rest = bytes.subspan(static_cast<std::size_t>(record - bytes.data()));
    const std::size_t length = script_record_length(rest);
    // Zero must not be added to the record: the scan would stay on the same record for ever. On
    // the end byte's position rest is empty, so the scan ends without a message.
    if (length == 0) {
        // The end byte and unknown codes end a scan as the design has it; anything else is damage.
        if (!rest.empty() && debug_log_is_open())
            debug_printf("Script for %s: record %d at %d does not fit\n", object_name(object), rest[0],
                         static_cast<int>(record - bytes.data()));
        return nullptr;
    }
    // The length was measured against rest, so the result is at most the end byte's position.
    return record + length;
}

const std::uint8_t* script_next_statement(const DynamicObject* object, const std::uint8_t* record)
{
    // Everything but a skip is stepped by its own length. script_next_record would move only 3
    // bytes over a skip, into the block that is to be passed over.
    if (!record || *record != SCRIPT_SKIP) return script_next_record(object, record);
    if (!script_holds(object, record)) return nullptr;
    const auto bytes = script_bytes(object);
    const auto rest = bytes.subspan(static_cast<std::size_t>(record - bytes.data()));
    // The skip's own 3 bytes must fit before its count is read; the -1 sends a cut-off record down
    // the same failure path as a negative count.
    const int n = rest.size() >= 3 ? script_i16(record, 1) : -1;
    // With 10 bytes left, n = 7 is accepted and lands on the end byte's position, while n = 8 is
    // refused.
    if (n < 0 || static_cast<std::size_t>(n) + 3 > rest.size()) {
        if (debug_log_is_open()) debug_printf("Script for %s: skip of %d leaves the script\n", object_name(object), n);
        return nullptr;
    }
    if (debug_log_is_open()) debug_printf("Script for %s skipping\n", object_name(object));
    return record + 3 + n;
}

int script_code_is_action(int code)
{
    // Orders below 12 and the end byte 0xDD (221) fall outside this range.
    if (code < 12 || code > 163) return 0;
    // The section end byte 45 is among the excluded codes, so a run of statements stops there. The
    // conditions 157 and 158, the return 162 and the skip 163 do count as actions, so a run goes
    // on through them.
    if (code == 13 || (code >= 19 && code <= 46) || code == 53 || code == 72 || (code >= 99 && code <= 101) ||
        (code >= 147 && code <= 156) || (code >= 159 && code <= 161))
        return 0;
    return 1;
}

int script_is_action(const std::uint8_t* record)
{
    return record ? script_code_is_action(*record) : 0;
}

const char* script_record_name(int code)
{
    // A linear search through the list; the result points to constant text that the caller must
    // not free.
    for (const NamedCode& n : action_names)
        if (n.code == code) return n.name;
    return nullptr;
}

// The result is either the buffer or a constant name, so callers must use the returned pointer and
// not the buffer, which stays untouched when a name is found. The operands are read without a
// length check: the record must be non-null and fit in its script.
const char* script_action_name(const std::uint8_t* record, char* buffer, std::size_t size)
{
    const int code = *record;
    switch (code) {
    case 63:
        // The operands fill the record's 16 bytes: three int16 at 1 to 6, a signed byte at 7, then
        // four int16 at 8 to 15. Unlike the other texts, this one ends with a newline.
        std::snprintf(buffer, size, "Launch %d,%d,%d,%d,%d,%d,%d,%d\n", script_i16(record, 1), script_i16(record, 3),
                      script_i16(record, 5), script_i8(record, 7), script_i16(record, 8), script_i16(record, 10),
                      script_i16(record, 12), script_i16(record, 14));
        return buffer;
    case 138:
        // The remainder keeps the printed number within 0 to 6; an operand of 9 prints as 2.
        std::snprintf(buffer, size, "Set Weather %d", script_u8(record, 1) % 7);
        return buffer;
    case 140:
        std::snprintf(buffer, size, "Set Sound %s %d,%d,%d,%d", mission_text(script_i16(record, 1)),
                      script_u8(record, 3), script_i32(record, 4), script_u8(record, 8), script_i16(record, 9));
        return buffer;
    default:
        break;
    }
    if (const char* name = script_record_name(code)) return name;
    std::snprintf(buffer, size, "(%d)", code);
    return buffer;
}
