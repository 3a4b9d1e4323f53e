/*
 * Converts missions between a line-based text, a MissionSource in memory and the two binary
 * images, .MIS and .DAT. Text goes through tokenize and Parser into the source, which
 * mission_source_encode lays out as bytes; the way back runs from mission_source_decode to
 * mission_source_print. Scripts take their own path inside each object, as a tree of ScriptItem
 * read by Decoder and written by encode_items. The layouts table drives script reading, writing,
 * printing and parsing alike, so one changed entry changes all four. A script whose tree would not
 * give back the same bytes is kept as a flat list instead.
 */
#include "tools/content/mission_source.h"

#include "platform/byte_reader.h"
#include "world/script_code.h"

#include <strings.h>

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

// ---- Record layouts ----
//
// Operand fields after the code byte (after the block length for a trigger): b int8, B uint8, h int16,
// H uint16, i int32, f float32; n the int16 count of the list (computed), V that many int16 values,
// P that many int16 pairs.
struct Layout {
    // The first byte of the record, and the key that layout_of searches for.
    std::uint8_t code;
    const char* mnemonic; // null: the action's name, blanks as '_'
    // One letter per field in file order. A list letter, V or P, stands last and has an n
    // somewhere before it; encode_operands relies on this, because the list takes all values that
    // are left.
    const char* fields;
    // True for a record that carries a 16-bit block length after its code and holds the statements
    // that follow it within a section.
    bool trigger;
};

// Searched from the top, so the order has no meaning, but a code or mnemonic given twice would
// hide the later entry. Sections, conditions, skips and placements are handled by their own code.
// A record whose code is not listed is kept as raw bytes.
constexpr Layout layouts[] = {
    {6, "end_orders", "", false},
    {10, "orbit", "hiihh", false},
    {12, nullptr, "hb", false},
    {14, nullptr, "h", false},
    {15, nullptr, "hhb", false},
    {16, nullptr, "hhhffihB", false},
    {17, nullptr, "hi", false},
    {18, nullptr, "h", false},
    {20, "on_start", "", true},
    {21, "on_user", "h", true},
    {22, "on_attacked", "h", true},
    {23, "on_damage", "hb", true},
    {24, "on_reach", "bh", true},
    {25, "on_transit", "h", true},
    {26, "on_destroyed", "hh", true},
    {27, "on_captured", "hh", true},
    {28, "on_hit", "h", true},
    {29, "on_sensor", "h", true},
    {30, "on_sensor_fired", "h", true},
    {31, "on_sensor_filter", "iinhhhhV", true},
    {32, "on_sensor_filter_fired", "iinhhhhV", true},
    {33, "on_announced", "h", true},
    {34, "on_removed", "h", true},
    {35, "on_never", "h", true},
    {36, "on_region_clear", "h", true},
    {37, "on_begin", "", true},
    {45, "end_section", "", false},
    {47, nullptr, "hnP", false},
    {48, nullptr, "hnP", false},
    {49, nullptr, "hhnP", false},
    {50, nullptr, "hh", false},
    {51, nullptr, "h", false},
    {52, nullptr, "ihhb", false},
    {54, nullptr, "hhBB", false},
    {55, nullptr, "h", false},
    {56, nullptr, "Bh", false},
    {57, nullptr, "h", false},
    {58, nullptr, "bhh", false},
    {59, nullptr, "bhh", false},
    {60, nullptr, "hiinhhhhV", false},
    {61, nullptr, "hib", false},
    {62, nullptr, "", false},
    {63, nullptr, "hhhbhhhh", false},
    {64, nullptr, "hhhnV", false},
    {65, nullptr, "Bh", false},
    {66, nullptr, "Bh", false},
    {67, nullptr, "i", false},
    {68, nullptr, "i", false},
    {69, nullptr, "i", false},
    {70, nullptr, "B", false},
    {71, nullptr, "hh", false},
    {73, nullptr, "hbhb", false},
    {74, nullptr, "h", false},
    {75, nullptr, "hb", false},
    {76, nullptr, "hb", false},
    {77, nullptr, "hb", false},
    {78, nullptr, "hb", false},
    {79, nullptr, "hb", false},
    {80, nullptr, "hb", false},
    {81, nullptr, "h", false},
    {82, nullptr, "h", false},
    {83, nullptr, "h", false},
    {84, nullptr, "Bh", false},
    {85, nullptr, "Bh", false},
    {86, nullptr, "Bh", false},
    {87, nullptr, "Bh", false},
    {88, nullptr, "Bh", false},
    {89, nullptr, "Bh", false},
    {90, nullptr, "Bh", false},
    {91, nullptr, "Bh", false},
    {92, nullptr, "Bh", false},
    {93, nullptr, "Bh", false},
    {94, nullptr, "Bh", false},
    {95, nullptr, "Bh", false},
    {96, nullptr, "Bh", false},
    {97, nullptr, "Bh", false},
    {98, nullptr, "Bh", false},
    {99, "on_docked", "h", true},
    {100, "on_landed", "h", true},
    {102, nullptr, "hi", false},
    {103, nullptr, "h", false},
    {104, nullptr, "h", false},
    {105, nullptr, "h", false},
    {106, nullptr, "B", false},
    {107, nullptr, "", false},
    {108, nullptr, "B", false},
    {109, nullptr, "Bh", false},
    {110, nullptr, "Bh", false},
    {111, nullptr, "BB", false},
    {112, nullptr, "i", false},
    {113, nullptr, "h", false},
    {114, nullptr, "hhhhh", false},
    {115, nullptr, "h", false},
    {116, nullptr, "h", false},
    {117, nullptr, "h", false},
    {118, nullptr, "hh", false},
    {119, nullptr, "hh", false},
    {120, nullptr, "hhh", false},
    {121, nullptr, "B", false},
    {122, nullptr, "h", false},
    {123, nullptr, "BBb", false},
    {124, nullptr, "hbbbbbbb", false},
    {125, nullptr, "h", false},
    {126, nullptr, "hBhhffih", false},
    {127, nullptr, "", false},
    {128, nullptr, "hb", false},
    {129, nullptr, "i", false},
    {130, nullptr, "h", false},
    {131, nullptr, "Bh", false},
    {132, nullptr, "B", false},
    {133, nullptr, "B", false},
    {134, nullptr, "B", false},
    {135, nullptr, "h", false},
    {136, nullptr, "hhhffih", false},
    {137, nullptr, "nP", false},
    {138, nullptr, "B", false},
    {139, nullptr, "H", false},
    {140, nullptr, "hBiBh", false},
    {141, nullptr, "h", false},
    {142, nullptr, "h", false},
    {143, nullptr, "hhh", false},
    {144, nullptr, "h", false},
    {145, nullptr, "B", false},
    {146, nullptr, "hB", false},
    {162, nullptr, "", false},
};

// Fields of the placement record (code 5): hidden time, kind, then by kind.
constexpr const char* placement_fields(int kind)
{
    // The letters include the leading hidden time (i, four bytes) and the kind itself (b). With
    // the code byte in front, the kind therefore sits at byte 5 of the record. A null result makes
    // the decoder keep the record raw and the parser refuse the line.
    switch (kind) {
    case 8:
        return "ibhih";
    case 9:
        return "ibhhffih";
    case 10:
        return "ibhiihh";
    case 11:
        return "ib";
    case 12:
        return "ibhib";
    default:
        return nullptr;
    }
}

// The index is the condition's code byte in the file: near_capital_ship is 0, near_player is 1,
// flag_0x10 is 9. Moving or inserting a name would change the bytes that existing sources assemble
// to, so new names belong at the end.
const char* const condition_names[] = {
    "near_capital_ship",
    "near_player",
    "near_player_or_ship",
    "chain_record",
    "announced",
    "destroyed",
    "docked",
    "sos",
    "hit",
    "flag_0x10",
    "flag1",
    "flag2",
    "flag3",
    "flag4",
    "flag5",
    "flag6",
    "flag7",
    "flag8",
    "flag9",
    "in_region",
    "towed",
    "towed_by",
    "holds",
    "always",
    "near",
    "race_caste",
    "under_attack",
    "condition_at_most",
    "court_martialled",
    "experience_at_least",
    "rank_is",
    "captured",
    "player_race",
    "player_caste",
    "landed",
};
// Codes from this count upward have no name; they are printed, and may be written, as plain
// numbers.
constexpr int condition_name_count = static_cast<int>(sizeof condition_names / sizeof condition_names[0]);

// Returns a pointer into the constant table, or null for an unlisted code. Callers that
// dereference it directly depend on the item having come from the parser or decoder, which create
// records and triggers just for listed codes.
const Layout* layout_of(int code)
{
    for (const Layout& l : layouts)
        if (l.code == code) return &l;
    return nullptr;
}

// The text form splits words at blanks, so a record name with spaces must be joined with '_'
// before it can serve as one word.
std::string mnemonic_of(const Layout& layout)
{
    if (layout.mnemonic) return layout.mnemonic;
    std::string name = script_record_name(layout.code);
    for (char& c : name)
        if (c == ' ') c = '_';
    return name;
}

// Compares without regard to case, unlike the keywords that script_line tests itself: ON_START is
// found here, but Section is not taken for section. The name is rebuilt for each entry tried.
const Layout* layout_by_mnemonic(const std::string& word)
{
    for (const Layout& l : layouts)
        if (strcasecmp(mnemonic_of(l).c_str(), word.c_str()) == 0) return &l;
    return nullptr;
}

// An unlisted code counts as no trigger.
bool is_trigger_code(int code)
{
    const Layout* l = layout_of(code);
    return l && l->trigger;
}

// True for letters that stand for exactly one operand in the text. The count n is left out because
// it is computed, and V and P because they take a varying number of operands.
bool field_is_value(char f)
{
    return f != 'n' && f != 'V' && f != 'P';
}

// The default of four bytes is meant for i and f. The letters n, V and P would land there too, so
// they must be sorted out before the call.
int field_size(char f)
{
    switch (f) {
    case 'b':
    case 'B':
        return 1;
    case 'h':
    case 'H':
        return 2;
    default:
        return 4;
    }
}

// The range a field takes in the text: either signedness of its width.
void field_range(char f, std::int64_t& min, std::int64_t& max)
{
    // For b this gives -128 to 255, for h -32768 to 65535. Thus 200 and -56 are both accepted for
    // a one-byte field and store the same byte. The 64-bit type is needed to hold the upper end of
    // a 32-bit field.
    const int bits = (f == 'V' || f == 'P') ? 16 : field_size(f) * 8;
    min = -(std::int64_t(1) << (bits - 1));
    max = (std::int64_t(1) << bits) - 1;
}

// The letter decides the sign here, so a b field written as 255 is printed back as -1. A float is
// carried as its unsigned bit pattern, which keeps every pattern intact until float_text turns it
// into text.
std::int64_t read_field(ByteReader& in, char f)
{
    switch (f) {
    case 'b':
        return in.i8();
    case 'B':
        return in.u8();
    case 'h':
        return in.i16();
    case 'H':
        return in.u16();
    case 'f':
        return in.u32();
    default:
        return in.i32();
    }
}

void write_field(ByteWriter& out, char f, std::int64_t v)
{
    // Signedness does not matter when writing: the cast keeps the low bits, so -1 and 65535 both
    // become FF FF in a two-byte field. Floats are already bit patterns and go out as four bytes.
    switch (field_size(f)) {
    case 1:
        out.u8(static_cast<std::uint8_t>(v));
        break;
    case 2:
        out.u16(static_cast<std::uint16_t>(v));
        break;
    default:
        out.u32(static_cast<std::uint32_t>(v));
        break;
    }
}

// The operand fields of a record item (null when the code or placement kind has none).
const char* item_fields(std::uint8_t code, const std::vector<std::int64_t>& values)
{
    // The kind is the second operand, after the hidden time, so at least two values must be there
    // before it can pick the fields.
    if (code == SCRIPT_PLACEMENT) return values.size() >= 2 ? placement_fields(static_cast<int>(values[1])) : nullptr;
    const Layout* l = layout_of(code);
    return l ? l->fields : nullptr;
}

// Decodes the operands of a record (its whole length given); false when they do not fill it exactly.
bool decode_operands(std::span<const std::uint8_t> record, bool trigger, std::vector<std::int64_t>& values)
{
    // Values are appended while reading, so a false result can leave some behind; the caller has
    // to drop them.
    ByteReader in(record);
    const std::uint8_t code = in.u8();
    // Steps over the trigger's block length, which is recomputed on encoding and therefore is not
    // an operand.
    if (trigger) in.skip(2);
    const char* fields = nullptr;
    if (code == SCRIPT_PLACEMENT) {
        // Byte 5, the kind, must exist before it is read.
        if (record.size() < 6) return false;
        fields = placement_fields(static_cast<std::int8_t>(record[5]));
    } else if (const Layout* l = layout_of(code)) {
        fields = l->fields;
    }
    if (!fields) return false;
    // The count is remembered because fixed fields may stand between it and its list, as in
    // "iinhhhhV".
    int count = 0;
    for (const char* f = fields; *f; ++f) {
        if (*f == 'n') {
            count = in.i16();
        } else if (*f == 'V' || *f == 'P') {
            // Pairs are stored as single values one after the other, so a count of 3 for P reads
            // six numbers.
            const int n = count * (*f == 'P' ? 2 : 1);
            // Testing ok() in the loop stops a count larger than the record from filling the
            // vector with useless values.
            for (int i = 0; i < n && in.ok(); ++i) values.push_back(in.i16());
        } else {
            values.push_back(read_field(in, *f));
        }
    }
    // Bytes left over count as failure just like missing ones: they would be lost when the record
    // is encoded again.
    return in.ok() && in.at_end();
}

// Works out the list count from the number of values. For "iinhhhhV" and eight values, six are
// fixed and two remain, so n is written as 2 after the second int32. On failure error receives a
// phrase without a subject, such as "takes 2 operands"; encode_item puts the record and line in
// front of it.
bool encode_operands(ByteWriter& out, const char* fields, const std::vector<std::int64_t>& values, std::string& error)
{
    std::size_t fixed = 0;
    char list = 0;
    for (const char* f = fields; *f; ++f) {
        if (field_is_value(*f)) ++fixed;
        if (*f == 'V' || *f == 'P') list = *f;
    }
    // With a list, extra values belong to it and only a shortage is wrong; without one the number
    // must match exactly.
    if (values.size() < fixed || (!list && values.size() != fixed)) {
        error = "takes " + std::to_string(fixed) + (list ? " or more" : "") + " operands";
        return false;
    }
    const std::size_t list_values = values.size() - fixed;
    if (list == 'P' && list_values % 2 != 0) {
        error = "takes its list in pairs";
        return false;
    }
    // For P the count is in pairs: six list values give 3. It is stored as a signed 16-bit number,
    // hence the limit below.
    const std::size_t n = list == 'P' ? list_values / 2 : list_values;
    if (n > 32767) {
        error = "has too long a list";
        return false;
    }
    // One index walks through the values for fixed fields and list alike. The count takes no
    // value, so next does not move on n.
    std::size_t next = 0;
    for (const char* f = fields; *f; ++f) {
        if (*f == 'n') {
            out.i16(static_cast<std::int16_t>(n));
        } else if (*f == 'V' || *f == 'P') {
            while (next < values.size()) out.i16(static_cast<std::int16_t>(values[next++]));
        } else {
            write_field(out, *f, values[next++]);
        }
    }
    return true;
}

// ---- Scripts: decoding ----

struct Decoder {
    // A view of the caller's bytes, which must outlive the decoder. Positions p and end in the
    // methods are offsets into it, including in nested blocks.
    std::span<const std::uint8_t> bytes;

    // Shows the length routine no bytes past end, so that a record is measured within its own
    // block. A result of 0 is treated as undecodable by the callers.
    std::size_t length_at(std::size_t p, std::size_t end) const
    {
        return script_record_length(bytes.subspan(p, end - p));
    }

    // A record of known length at p: its item, raw when it has no layout.
    ScriptItem record_item(std::size_t p, std::size_t length) const
    {
        ScriptItem item;
        item.code = bytes[p];
        const auto record = bytes.subspan(p, length);
        // Operands that do not fit the layout turn the record into raw bytes, so one odd record
        // does not spoil the tree around it. Values already read are cleared, because a raw item
        // is written from raw alone.
        if (!decode_operands(record, false, item.values)) {
            item.kind = ScriptItem::Kind::raw;
            item.values.clear();
            item.raw.assign(record.begin(), record.end());
        }
        return item;
    }

    // Statements and blocks in [p, end); `top` allows sections.
    bool statements(std::size_t p, std::size_t end, bool top, std::vector<ScriptItem>& out) const
    {
        // Calls itself for each nested block with that block's bounds. A false result anywhere
        // gives up the whole tree, and script_decode then falls back to decode_flat; out may hold
        // part of the items by then.
        while (p < end) {
            const std::uint8_t code = bytes[p];
            if (code == SCRIPT_IF || code == SCRIPT_UNLESS) {
                if (end - p < SCRIPT_CONDITION_SIZE) return false;
                // The head is the code, a condition byte, two int16 arguments and, at offset 6,
                // the int16 length of the block that follows.
                const int s = script_i16(bytes.data() + p, 6);
                // The size test above keeps the subtraction from wrapping. Comparing against what
                // is left also ensures the block ends within its parent.
                if (s < 0 || static_cast<std::size_t>(s) > end - p - SCRIPT_CONDITION_SIZE) return false;
                ScriptItem item;
                item.kind = ScriptItem::Kind::condition;
                item.code = code;
                item.values = {bytes[p + 1], script_i16(bytes.data() + p, 2), script_i16(bytes.data() + p, 4)};
                const std::size_t block = p + SCRIPT_CONDITION_SIZE;
                if (!statements(block, block + static_cast<std::size_t>(s), false, item.children)) return false;
                out.push_back(std::move(item));
                p = block + static_cast<std::size_t>(s);
            } else if (code == SCRIPT_SKIP) {
                if (end - p < 3) return false;
                // A skip has a three-byte head, the code and an int16 length, and the length
                // counts just the bytes after the head.
                const int n = script_i16(bytes.data() + p, 1);
                if (n < 0 || static_cast<std::size_t>(n) > end - p - 3) return false;
                ScriptItem item;
                item.kind = ScriptItem::Kind::skip;
                item.code = code;
                if (!statements(p + 3, p + 3 + static_cast<std::size_t>(n), false, item.children)) return false;
                out.push_back(std::move(item));
                p += 3 + static_cast<std::size_t>(n);
            } else if (code == SCRIPT_SECTION) {
                // Sections are accepted at the outermost level alone. section() checks the stored
                // length before it is used to advance, so p grows by at least 6 and stays within
                // end.
                if (!top || !section(p, end, out)) return false;
                p += static_cast<std::size_t>(script_i16(bytes.data() + p, 3));
            } else if (code == SCRIPT_SECTION_END || is_trigger_code(code)) {
                // Triggers are consumed by section(), so one met here, or a stray section end,
                // means that the nesting does not hold.
                return false;
            } else {
                const std::size_t length = length_at(p, end);
                // Without a length there is no way to tell where the next record begins, so the
                // tree cannot be continued.
                if (length == 0) return false;
                out.push_back(record_item(p, length));
                p += length;
            }
        }
        return true;
    }

    // Reads a head of five bytes (code, int16 id, int16 length), then triggers back to back, then
    // the end byte.
    bool section(std::size_t p, std::size_t end, std::vector<ScriptItem>& out) const
    {
        if (end - p < 6) return false;
        const int length = script_i16(bytes.data() + p, 3);
        // The length runs from the section's code through its end byte. Six is the least possible:
        // the five-byte head plus that end byte.
        if (length < 6 || static_cast<std::size_t>(length) > end - p) return false;
        const std::size_t last = p + static_cast<std::size_t>(length) - 1;
        // The end byte must stand exactly where the length says, otherwise the length cannot be
        // relied on to find the next record.
        if (bytes[last] != SCRIPT_SECTION_END) return false;
        ScriptItem item;
        item.kind = ScriptItem::Kind::section;
        item.code = SCRIPT_SECTION;
        item.values = {script_i16(bytes.data() + p, 1)};
        // Runs up to the end byte but not over it. Anything but a trigger directly inside the
        // section is refused, and three bytes are needed for its code and length.
        for (std::size_t t = p + 5; t < last;) {
            if (!is_trigger_code(bytes[t]) || last - t < 3) return false;
            // A trigger's length leaves out its own code byte, hence the + 1 below. An empty
            // on_start stores 2, for the length field itself, and takes up three bytes.
            const int l = script_i16(bytes.data() + t, 1);
            if (l < 0 || static_cast<std::size_t>(l) + 1 > last - t) return false;
            const std::size_t block = static_cast<std::size_t>(l) + 1;
            // This measures the trigger's own record: code, length and operands. The statements
            // fill the rest of the block, from t + head to t + block.
            const std::size_t head = length_at(t, t + block);
            if (head == 0) return false;
            ScriptItem trigger;
            trigger.kind = ScriptItem::Kind::trigger;
            trigger.code = bytes[t];
            if (!decode_operands(bytes.subspan(t, head), true, trigger.values)) return false;
            if (!statements(t + head, t + block, false, trigger.children)) return false;
            item.children.push_back(std::move(trigger));
            t += block;
        }
        out.push_back(std::move(item));
        return true;
    }
};

// One record a line; what has no layout or carries a computed length goes out verbatim.
std::vector<ScriptItem> decode_flat(std::span<const std::uint8_t> bytes)
{
    std::vector<ScriptItem> out;
    // Appends to the preceding raw item when there is one, so a run of undecodable bytes becomes
    // one bytes line instead of many.
    auto raw = [&out](std::span<const std::uint8_t> run) {
        if (out.empty() || out.back().kind != ScriptItem::Kind::raw) {
            out.emplace_back();
            out.back().kind = ScriptItem::Kind::raw;
        }
        out.back().raw.insert(out.back().raw.end(), run.begin(), run.end());
    };
    for (std::size_t p = 0; p < bytes.size();) {
        const std::uint8_t code = bytes[p];
        const std::size_t length = script_record_length(bytes.subspan(p));
        // An unmeasurable byte is taken alone and reading resumes at the next one, so the loop
        // moves forward on every pass and loses no byte.
        if (length == 0) {
            raw(bytes.subspan(p, 1));
            ++p;
            continue;
        }
        ScriptItem item;
        item.code = code;
        // These records are written in the text as nested blocks or carry a length computed from
        // one. A flat list has no blocks, so their stored bytes are kept as they are.
        const bool structural = code == SCRIPT_SECTION || code == SCRIPT_SECTION_END || code == SCRIPT_IF ||
                                code == SCRIPT_UNLESS || code == SCRIPT_SKIP || is_trigger_code(code);
        if (structural || !decode_operands(bytes.subspan(p, length), false, item.values))
            raw(bytes.subspan(p, length));
        else
            out.push_back(std::move(item));
        p += length;
    }
    return out;
}

// ---- Scripts: encoding ----

bool encode_items(const std::vector<ScriptItem>& items, ByteWriter& out, std::string& error);

// Fills in a length that was written as 0 before the size of the block was known. The position at
// is an offset into the whole buffer, and the low byte goes first. The limit is that of a signed
// 16-bit number, which is how the decoder reads it back.
bool patch_length(ByteWriter& out, std::size_t at, std::size_t value, const ScriptItem& item, std::string& error)
{
    if (value > 32767) {
        error = "line " + std::to_string(item.line) + ": the block is too long";
        return false;
    }
    out.buffer()[at] = static_cast<std::uint8_t>(value);
    out.buffer()[at + 1] = static_cast<std::uint8_t>(value >> 8);
    return true;
}

// Blocks are written in one pass: the head with a zero length, the children, then patch_length
// with the size that resulted. After a failure the writer holds an incomplete item, and the caller
// is expected to discard it.
bool encode_item(const ScriptItem& item, ByteWriter& out, std::string& error)
{
    // Lengths and patch positions are measured from here, because the writer may already hold
    // earlier records.
    const std::size_t start = out.size();
    switch (item.kind) {
    case ScriptItem::Kind::raw:
        // Raw bytes are written unchecked; even wrong lengths in them survive a round trip.
        out.bytes(item.raw.data(), item.raw.size());
        return true;
    case ScriptItem::Kind::record: {
        const char* fields = item_fields(item.code, item.values);
        out.u8(item.code);
        std::string why;
        if (!fields || !encode_operands(out, fields, item.values, why)) {
            error = "line " + std::to_string(item.line) + ": record " + std::to_string(item.code) + " " +
                    (fields ? why : "has no layout");
            return false;
        }
        return true;
    }
    case ScriptItem::Kind::section:
        out.u8(SCRIPT_SECTION);
        // A section needs one value and a condition three; at() throws when a hand-built item has
        // fewer.
        out.i16(static_cast<std::int16_t>(item.values.at(0)));
        out.i16(0);
        if (!encode_items(item.children, out, error)) return false;
        out.u8(SCRIPT_SECTION_END);
        // Here the length covers everything from the code to the end byte. A section holding one
        // empty on_start is 5 + 3 + 1 bytes and stores 9.
        return patch_length(out, start + 3, out.size() - start, item, error);
    case ScriptItem::Kind::trigger: {
        out.u8(item.code);
        out.i16(0);
        std::string why;
        // The layout is dereferenced without a test, so a trigger item must have a listed code.
        // Operands come after the length and before the children, the order Decoder::section reads
        // them in.
        if (!encode_operands(out, layout_of(item.code)->fields, item.values, why)) {
            error = "line " + std::to_string(item.line) + ": trigger " + why;
            return false;
        }
        if (!encode_items(item.children, out, error)) return false;
        // The code byte is not counted, which matches the + 1 in the decoder.
        return patch_length(out, start + 1, out.size() - start - 1, item, error);
    }
    case ScriptItem::Kind::condition:
        out.u8(item.code);
        out.u8(static_cast<std::uint8_t>(item.values.at(0)));
        out.i16(static_cast<std::int16_t>(item.values.at(1)));
        out.i16(static_cast<std::int16_t>(item.values.at(2)));
        out.i16(0);
        if (!encode_items(item.children, out, error)) return false;
        // Unlike section and trigger lengths, this one counts the children alone: a body of four
        // bytes stores 4, and an empty one stores 0.
        return patch_length(out, start + 6, out.size() - start - SCRIPT_CONDITION_SIZE, item, error);
    case ScriptItem::Kind::skip:
        out.u8(SCRIPT_SKIP);
        out.i16(0);
        if (!encode_items(item.children, out, error)) return false;
        // Subtracts the three-byte head, so that the length is again that of the children.
        return patch_length(out, start + 1, out.size() - start - 3, item, error);
    }
    return false;
}

// Writes the items in order and stops at the first failure. An empty list writes nothing and
// succeeds.
bool encode_items(const std::vector<ScriptItem>& items, ByteWriter& out, std::string& error)
{
    for (const ScriptItem& item : items)
        if (!encode_item(item, out, error)) return false;
    return true;
}

// ---- Text: printing ----

std::string quote(const std::string& text)
{
    std::string out = "\"";
    // Taking each character as unsigned keeps bytes from 0x80 up positive. A signed one would be
    // widened with its sign and print more than two digits.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c >= 0x7f) {
            // Exactly two digits are printed, which is the form tokenize demands, so a digit that
            // follows in the text is not taken into the escape. Byte E9 becomes \xE9.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string float_text(std::int64_t bits)
{
    const auto b = static_cast<std::uint32_t>(bits);
    float f;
    std::memcpy(&f, &b, 4);
    char text[32];
    // Infinities and NaNs are written as their bits, infinity as 0x7F800000, so that the exact
    // pattern comes back through parse_float.
    if (!std::isfinite(f)) {
        std::snprintf(text, sizeof text, "0x%08" PRIX32, b);
        return text;
    }
    // Gives the shortest decimal that reads back to the same float. to_chars writes no closing
    // zero, so the string is cut at result.ptr.
    const auto result = std::to_chars(text, text + sizeof text, f);
    return std::string(text, result.ptr);
}

// Puts a blank before every operand and leaves out the count. For "hnP" and the values 3 1 2 5 6
// the text is " 3 1 2 5 6", from which encode_operands finds the two pairs again.
std::string operands_text(const char* fields, const std::vector<std::int64_t>& values)
{
    std::string out;
    std::size_t i = 0;
    char list = 0;
    for (const char* f = fields; *f; ++f) {
        if (*f == 'V' || *f == 'P') list = *f;
        if (!field_is_value(*f)) continue;
        if (i >= values.size()) break;
        out += ' ';
        out += *f == 'f' ? float_text(values[i]) : std::to_string(values[i]);
        ++i;
    }
    if (list)
        for (; i < values.size(); ++i) out += ' ' + std::to_string(values[i]);
    return out;
}

// Prints the tree in the form script_line reads, two blanks per depth. The indentation is for the
// reader alone, as the parser finds the nesting from the words.
void print_items(const std::vector<ScriptItem>& items, int depth, std::string& out)
{
    const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
    for (const ScriptItem& item : items) {
        switch (item.kind) {
        case ScriptItem::Kind::raw: {
            out += indent + "bytes";
            // Room for a blank, two digits and the closing zero.
            char hex[4];
            for (std::uint8_t b : item.raw) {
                std::snprintf(hex, sizeof hex, " %02X", b);
                out += hex;
            }
            out += '\n';
            break;
        }
        case ScriptItem::Kind::record:
            if (item.code == SCRIPT_PLACEMENT)
                out += indent + "place" + operands_text(item_fields(item.code, item.values), item.values) + '\n';
            else
                out += indent + mnemonic_of(*layout_of(item.code)) +
                       operands_text(layout_of(item.code)->fields, item.values) + '\n';
            break;
        case ScriptItem::Kind::section:
            out += indent + "section " + std::to_string(item.values.at(0)) + '\n';
            print_items(item.children, depth + 1, out);
            out += indent + "end_section\n";
            break;
        // A trigger gets no closing line: the next trigger or end_section ends it, and
        // Parser::close_blocks_to relies on the same rule.
        case ScriptItem::Kind::trigger:
            out += indent + mnemonic_of(*layout_of(item.code)) +
                   operands_text(layout_of(item.code)->fields, item.values) + '\n';
            print_items(item.children, depth + 1, out);
            break;
        case ScriptItem::Kind::condition: {
            // A code past the named conditions is printed as a number, so 35 appears as 35, while
            // 34 appears as landed.
            const int code = static_cast<int>(item.values.at(0));
            out += indent + (item.code == SCRIPT_IF ? "if " : "unless ") +
                   (code < condition_name_count ? condition_names[code] : std::to_string(code)) + ' ' +
                   std::to_string(item.values.at(1)) + ' ' + std::to_string(item.values.at(2)) + '\n';
            print_items(item.children, depth + 1, out);
            out += indent + "end\n";
            break;
        }
        case ScriptItem::Kind::skip:
            out += indent + "skip\n";
            print_items(item.children, depth + 1, out);
            out += indent + "end\n";
            break;
        }
    }
}

// ---- Text: reading ----

struct Token {
    std::string text;
    // Keeps a number in quotes from passing as a number, and a bare word from passing as a text.
    bool quoted = false;
};

// Splits a line into words and quoted texts; a '#' outside a text starts a comment.
bool tokenize(const std::string& line, std::vector<Token>& out, std::string& error)
{
    // The vector is reused from line to line, so it is emptied first. A blank line or pure comment
    // succeeds with no tokens.
    out.clear();
    for (std::size_t i = 0; i < line.size();) {
        const char c = line[i];
        // The carriage return counts as a blank, so files with CRLF line ends read the same.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        // Tested just where a token would begin. Within an unquoted word '#' is an ordinary
        // character, so 5#x stays one word.
        if (c == '#') break;
        Token token;
        if (c != '"') {
            const std::size_t end = line.find_first_of(" \t\r", i);
            token.text = line.substr(i, end == std::string::npos ? std::string::npos : end - i);
            i = end == std::string::npos ? line.size() : end;
            out.push_back(std::move(token));
            continue;
        }
        token.quoted = true;
        // Starts behind the opening quote. A text must close on its own line, since only that line
        // is visible here.
        for (++i;; ++i) {
            if (i >= line.size()) {
                error = "unterminated text";
                return false;
            }
            char d = line[i];
            if (d == '"') {
                ++i;
                break;
            }
            if (d == '\\') {
                if (++i >= line.size()) {
                    error = "unterminated text";
                    return false;
                }
                d = line[i];
                if (d == 'n') {
                    d = '\n';
                } else if (d == 't') {
                    d = '\t';
                } else if (d == 'x') {
                    unsigned value = 0;
                    // The end pointer must land exactly two characters on, which refuses \x4 and
                    // \x4g and a line that stops too soon. \x41 gives 'A'. Zero is refused, as
                    // texts are stored with a closing zero byte.
                    const auto r =
                        std::from_chars(line.data() + i + 1, line.data() + std::min(line.size(), i + 3), value, 16);
                    if (r.ec != std::errc() || r.ptr != line.data() + i + 3 || value == 0) {
                        error = "\\x takes two hexadecimal digits (not 00)";
                        return false;
                    }
                    d = static_cast<char>(value);
                    // Moves to the second digit; the loop's own ++i then steps past it.
                    i += 2;
                } else if (d != '"' && d != '\\') {
                    error = std::string("unknown escape \\") + d;
                    return false;
                }
            }
            token.text += d;
        }
        out.push_back(std::move(token));
    }
    return true;
}

// Takes an optional minus, then decimal digits or 0x and hexadecimal ones: -0x10 is -16. The whole
// word must be used up. On failure out keeps its old value.
bool parse_integer(const std::string& text, std::int64_t min, std::int64_t max, std::int64_t& out)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    bool negative = false;
    if (begin != end && *begin == '-') {
        negative = true;
        ++begin;
    }
    int base = 10;
    // Needs at least one character after the prefix, and strips it because from_chars does not
    // accept 0x itself.
    if (end - begin > 2 && begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X')) {
        base = 16;
        begin += 2;
    }
    std::uint64_t magnitude = 0;
    if (begin == end || *begin == '-' || *begin == '+') return false;
    const auto [ptr, ec] = std::from_chars(begin, end, magnitude, base);
    // The bound of 2^62 makes both the conversion to a signed number and the negation fit in 64
    // bits before the caller's range is applied.
    if (ec != std::errc() || ptr != end || magnitude > (std::uint64_t(1) << 62)) return false;
    const std::int64_t value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    if (value < min || value > max) return false;
    out = value;
    return true;
}

// A float operand: a decimal number, or its bits after 0x.
bool parse_float(const std::string& text, std::int64_t& bits)
{
    // With the prefix the number is the bit pattern: 0x3FC00000 and 1.5 give the same operand.
    // Without it the text is read as a decimal, so a plain 5 means the float 5.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        return parse_integer(text, 0, 0xFFFFFFFFll, bits);
    float f = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), f);
    if (ec != std::errc() || ptr != text.data() + text.size()) return false;
    std::uint32_t b;
    std::memcpy(&b, &f, 4);
    bits = b;
    return true;
}

// Reads the text line by line into the MissionSource, stopping at the first error. Outside a
// script, context_ names the last opening line and decides which lines may follow. Inside one,
// stack_ holds the open blocks. Helpers that fail put the reason in why_, and run adds the place.
// An instance is good for one run, as its state is not reset.
class Parser {
  public:
    Parser(const std::string& name, MissionSource& out) : name_(name), out_(out) {}

    bool run(const std::string& text)
    {
        std::size_t start = 0;
        // The <= lets an empty text, or the empty rest after a last line break, pass as one blank
        // line.
        while (start <= text.size()) {
            const std::size_t end = text.find('\n', start);
            const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            ++line_;
            // A line without tokens is skipped, so statement() may rely on a first token being
            // there.
            if (!tokenize(line, tokens_, why_) || (!tokens_.empty() && !statement())) return fail();
            if (end == std::string::npos) break;
            start = end + 1;
        }
        // A script left open at the end of the text would otherwise be accepted as if complete.
        if (in_script_) {
            why_ = "script without end_script";
            return fail();
        }
        return true;
    }

    // Set by a failed run, in the form name:line: reason. The line is that of the statement being
    // read.
    std::string error;

  private:
    bool fail()
    {
        error = name_ + ":" + std::to_string(line_) + ": " + why_;
        return false;
    }

    // Does no range check; the callers test the number of tokens first, mostly through count().
    const std::string& word(std::size_t i) const { return tokens_[i].text; }

    // Demands exactly n values after the keyword, which is why the size is compared with n + 1.
    bool count(std::size_t n)
    {
        if (tokens_.size() == n + 1) return true;
        why_ = word(0) + " takes " + std::to_string(n) + " value" + (n == 1 ? "" : "s");
        return false;
    }

    bool number(std::size_t i, std::int64_t min, std::int64_t max, std::int64_t& out)
    {
        if (!tokens_[i].quoted && parse_integer(word(i), min, max, out)) return true;
        why_ = "'" + word(i) + "' is not a number from " + std::to_string(min) + " to " + std::to_string(max);
        return false;
    }

    // A field of the file's width, written with either sign.
    template <typename T> bool value(std::size_t i, T& out)
    {
        // For a one-byte T the range is -128 to 255, and for two bytes -32768 to 65535. The cast
        // then gives the value its stored form, so -1 in an unsigned 16-bit field becomes 65535.
        constexpr int bits = 8 * sizeof(T);
        std::int64_t v = 0;
        if (!number(i, -(std::int64_t(1) << (bits - 1)), (std::int64_t(1) << bits) - 1, v)) return false;
        out = static_cast<T>(v);
        return true;
    }

    bool text_value(std::size_t i, std::string& out)
    {
        if (!tokens_[i].quoted) {
            why_ = "expected a text in double quotes";
            return false;
        }
        // Text lengths are stored in the file as signed 16-bit numbers.
        if (tokens_[i].text.size() > 32767) {
            why_ = "text too long";
            return false;
        }
        out = tokens_[i].text;
        return true;
    }

    bool statement()
    {
        if (tokens_[0].quoted) {
            why_ = "a line begins with a word";
            return false;
        }
        // Comes before the other words, so that within a script a line such as text or region is
        // judged as a script record.
        if (in_script_) return script_line();
        const std::string& w = word(0);
        if (w == "regions") {
            std::int64_t v;
            if (!count(1) || !number(1, 0, 1000000, v)) return false;
            out_.region_slots = static_cast<int>(v);
        } else if (w == "region") {
            std::int64_t v;
            if (!count(1) || !number(1, 0, 1000000, v)) return false;
            // The subscript creates the region when it is new. A region named again continues the
            // same list, and one without objects is still written out, with a count of 0.
            region_ = &out_.regions[static_cast<int>(v)];
            // Without this reset, fields following the region line could still find the last
            // object of the region before.
            object_ = nullptr;
            context_ = w;
        } else if (w == "object") {
            if (!region_) {
                why_ = "object outside a region";
                return false;
            }
            region_->emplace_back();
            // Taken anew for each object, because growing the vector may move those already in it.
            object_ = &region_->back();
            context_ = w;
            if (!count(1) || !value(1, object_->script_id)) return false;
        } else if (w == "wings") {
            out_.wings.emplace_back();
            context_ = w;
            if (!count(1) || !value(1, out_.wings.back().region)) return false;
        } else if (w == "wing") {
            // This check also guarantees that out_.wings has a last element: context_ is "wings"
            // just after one was added.
            if (context_ != "wings") {
                why_ = "wing outside wings";
                return false;
            }
            AgEntry e;
            // The region is stated once on the wings line and copied into each entry, since the
            // wing lines do not repeat it.
            e.region_index = out_.wings.back().region;
            if (!count(11) || !value(1, e.interval) || !value(2, e.value) || !value(3, e.probability) ||
                !value(4, e.race_selector) || !value(5, e.caste_selector) || !value(6, e.class_id) ||
                !value(7, e.carried[0]) || !value(8, e.carried[1]) || !value(9, e.carried[2]) ||
                !value(10, e.boarder_mask) || !value(11, e.boarder_probability))
                return false;
            out_.wings.back().entries.push_back(e);
        } else if (w == "debris") {
            out_.debris.emplace_back();
            context_ = w;
            if (!count(2) || !value(1, out_.debris.back().content_id) || !value(2, out_.debris.back().region))
                return false;
            // The debris list in the file has no count and ends at -1, so a negative id would cut
            // off all that follows. The test is made on the stored value, after the conversion to
            // its width.
            if (out_.debris.back().content_id < 0) {
                why_ = "a negative content id ends the debris list";
                return false;
            }
        } else if (w == "item") {
            if (context_ != "debris") {
                why_ = "item outside debris";
                return false;
            }
            DebrisItem d;
            if (!count(5) || !value(1, d.a) || !value(2, d.b) || !value(3, d.c) || !value(4, d.d) || !value(5, d.e))
                return false;
            out_.debris.back().items.push_back(d);
        } else if (w == "event") {
            out_.events.emplace_back();
            context_ = w;
            if (!count(1) || !value(1, out_.events.back().number)) return false;
        } else if (w == "at") {
            if (context_ != "event") {
                why_ = "at outside event";
                return false;
            }
            // An event may have several such pairs; they are kept in the order of the lines.
            std::int32_t due = 0, period = 0;
            if (!count(2) || !value(1, due) || !value(2, period)) return false;
            out_.events.back().dues.emplace_back(due, period);
        } else if (w == "chain") {
            context_ = w;
            // Ten tokens are the keyword and its nine values. The texts may be absent, and then
            // the list stays empty.
            if (tokens_.size() < 10) {
                why_ = "chain takes nine values and its texts";
                return false;
            }
            AcmRecord r;
            // The order here is the order on the line. mission_source_print and
            // mission_source_encode list the same nine fields in the same order, so a change must
            // be made in all three.
            std::int32_t* fields[] = {&r.id,
                                      &r.region,
                                      &r.start_event,
                                      &r.phase1_event,
                                      &r.phase2_event,
                                      &r.reminder_event,
                                      &r.phase1_minutes,
                                      &r.phase2_minutes,
                                      &r.phase3_minutes};
            for (std::size_t i = 0; i < 9; ++i)
                if (!value(i + 1, *fields[i])) return false;
            for (std::size_t i = 10; i < tokens_.size(); ++i) {
                std::int16_t t = 0;
                if (!value(i, t)) return false;
                r.texts.push_back(t);
            }
            r.text_count = static_cast<std::int32_t>(r.texts.size());
            out_.chain.push_back(std::move(r));
        } else if (w == "text") {
            std::int64_t n;
            std::string t;
            if (!count(2) || !number(1, 1, 32767, n) || !text_value(2, t)) return false;
            // emplace leaves an existing entry alone and reports it, so a repeated number is an
            // error and does not replace the first text. Numbers start at 1, as the decoder does
            // not read slot 0.
            if (!out_.texts.emplace(static_cast<int>(n), t).second) {
                why_ = "text " + std::to_string(n) + " given twice";
                return false;
            }
        } else if (object_ && context_ == "object") {
            // Reached while the last opening line is an object. object_ alone would not do, as it
            // stays set after a wings or event line.
            return object_field();
        } else {
            why_ = "unknown line '" + w + "'";
            return false;
        }
        return true;
    }

    bool object_field()
    {
        SourceObject& o = *object_;
        const std::string& w = word(0);
        // The position in this list is the index into o.texts. mission_source_print has the same
        // list and must keep the same order.
        static const char* const text_fields[] = {"craft", "pilot", "name", "text_a", "text_b"};
        for (int i = 0; i < 5; ++i)
            if (w == text_fields[i]) return count(1) && text_value(1, o.texts[i]);
        if (w == "class") return count(1) && value(1, o.class_number);
        if (w == "shield") return count(1) && value(1, o.shield);
        if (w == "armour") return count(1) && value(1, o.armour);
        if (w == "ratings")
            return count(4) && value(1, o.ratings[0]) && value(2, o.ratings[1]) && value(3, o.ratings[2]) &&
                   value(4, o.ratings[3]);
        if (w == "cloak") return count(1) && value(1, o.cloak);
        if (w == "class_id") return count(1) && value(1, o.class_id);
        if (w == "race") return count(1) && value(1, o.race);
        if (w == "caste") return count(1) && value(1, o.caste);
        if (w == "spare") return count(1) && value(1, o.spare);
        if (w == "script") {
            if (!count(0)) return false;
            // A second script for the same object replaces the first instead of adding to it.
            o.script.clear();
            in_script_ = true;
            // The bottom entry stands for the script itself. Its kind, record, matches none of the
            // block kinds, so no closing word can take it off.
            stack_ = {Open{&o.script, ScriptItem::Kind::record}};
            return true;
        }
        why_ = "unknown object field '" + w + "'";
        return false;
    }

    // The containers open in a script: the script itself (kind record), a section, a trigger, a
    // condition or skip block.
    struct Open {
        // Points at the vector that receives new items. It stays valid while the block is open
        // because items are added to the top entry alone: a parent's vector, which holds the
        // block, does not grow until the block is popped.
        std::vector<ScriptItem>* items;
        ScriptItem::Kind kind;
    };

    // Adds the item to the innermost open block. The reference holds until the next item is added
    // to that same block. The line number is kept for errors that surface later, in encoding.
    ScriptItem& add(ScriptItem::Kind kind, std::uint8_t code)
    {
        stack_.back().items->emplace_back();
        ScriptItem& item = stack_.back().items->back();
        item.kind = kind;
        item.code = code;
        item.line = line_;
        return item;
    }

    // Reads tokens from index from onward, one per value field, and gives the rest to the list if
    // the layout has one. Whether a P list is even is not tested here; encode_operands does that
    // and reports the item's line.
    bool operands(std::size_t from, const char* fields, std::vector<std::int64_t>& values)
    {
        std::size_t i = from;
        char list = 0;
        for (const char* f = fields; *f; ++f) {
            if (*f == 'V' || *f == 'P') list = *f;
            if (!field_is_value(*f)) continue;
            if (i >= tokens_.size()) {
                why_ = "'" + word(0) + "' takes more operands";
                return false;
            }
            std::int64_t v = 0;
            std::int64_t min, max;
            field_range(*f, min, max);
            // number() sets its own reason, but parse_float does not, so the float case adds one.
            if (*f == 'f' ? !parse_float(word(i), v) : !number(i, min, max, v)) {
                if (*f == 'f') why_ = "'" + word(i) + "' is not a number";
                return false;
            }
            values.push_back(v);
            ++i;
        }
        for (; i < tokens_.size(); ++i) {
            if (!list) {
                why_ = "'" + word(0) + "' takes fewer operands";
                return false;
            }
            std::int64_t v = 0;
            // List values are 16 bits wide and may be written with either sign.
            if (!number(i, -32768, 65535, v)) return false;
            values.push_back(v);
        }
        return true;
    }

    // Ends open triggers until a block of the wanted kind is on top, without removing that block.
    // With script, section and trigger open, a new trigger line pops the old trigger and finds the
    // section. A condition or skip in the way is an error, because those need their own end. If no
    // such block exists it returns false with why_ still empty.
    bool close_blocks_to(ScriptItem::Kind kind)
    {
        while (stack_.size() > 1 && stack_.back().kind != kind) {
            if (stack_.back().kind == ScriptItem::Kind::condition || stack_.back().kind == ScriptItem::Kind::skip) {
                why_ = "a block is still open (end missing)";
                return false;
            }
            stack_.pop_back();
        }
        return stack_.back().kind == kind;
    }

    bool script_line()
    {
        const std::string w = word(0);
        if (w == "end_script") {
            // Just the bottom entry may be left, which means that every section and block has been
            // closed.
            if (stack_.size() > 1) {
                why_ = "end_script inside a section or block";
                return false;
            }
            in_script_ = false;
            return count(0);
        }
        if (w == "bytes") {
            // May stand at any level, even directly in a section, since raw bytes are written
            // without regard to nesting.
            ScriptItem& item = add(ScriptItem::Kind::raw, 0);
            for (std::size_t i = 1; i < tokens_.size(); ++i) {
                std::int64_t v = 0;
                // The prefix selects base 16, and the size test demands two digits: 7 and 123 are
                // refused, 07 is accepted. A sign as in -1 fails too, as it would follow the
                // prefix.
                if (tokens_[i].quoted || !parse_integer("0x" + word(i), 0, 255, v) || word(i).size() != 2) {
                    why_ = "bytes takes two-digit hexadecimal bytes";
                    return false;
                }
                item.raw.push_back(static_cast<std::uint8_t>(v));
            }
            return true;
        }
        if (w == "section") {
            if (stack_.size() != 1) {
                why_ = "section inside a section or block";
                return false;
            }
            ScriptItem& item = add(ScriptItem::Kind::section, SCRIPT_SECTION);
            std::int64_t id = 0;
            if (!count(1) || !number(1, -32768, 65535, id)) return false;
            item.values = {id};
            stack_.push_back({&item.children, ScriptItem::Kind::section});
            return true;
        }
        if (w == "end_section") {
            if (!count(0)) return false;
            // Closes the last trigger, if one is open; the section itself is popped afterwards.
            if (!close_blocks_to(ScriptItem::Kind::section)) {
                // A reason already given, that of the open block, is more exact and is kept.
                if (why_.empty()) why_ = "end_section outside a section";
                return false;
            }
            stack_.pop_back();
            return true;
        }
        if (w == "if" || w == "unless") {
            if (!count(3)) return false;
            // The file has nothing but triggers directly within a section, and Decoder::section
            // refuses anything else there.
            if (stack_.back().kind == ScriptItem::Kind::section) {
                why_ = "a statement before the first trigger of the section";
                return false;
            }
            std::int64_t code = -1;
            // Names are tried first. If none matches, code stays -1 and the word must be a number
            // from 0 to 255, which keeps unnamed conditions writable.
            for (int i = 0; i < condition_name_count; ++i)
                if (word(1) == condition_names[i]) code = i;
            std::int64_t a = 0, b = 0;
            if ((code < 0 && !number(1, 0, 255, code)) || !number(2, -32768, 65535, a) || !number(3, -32768, 65535, b))
                return false;
            ScriptItem& item = add(ScriptItem::Kind::condition, w == "if" ? SCRIPT_IF : SCRIPT_UNLESS);
            item.values = {code, a, b};
            stack_.push_back({&item.children, ScriptItem::Kind::condition});
            return true;
        }
        if (w == "skip") {
            if (!count(0)) return false;
            if (stack_.back().kind == ScriptItem::Kind::section) {
                why_ = "a statement before the first trigger of the section";
                return false;
            }
            ScriptItem& item = add(ScriptItem::Kind::skip, SCRIPT_SKIP);
            stack_.push_back({&item.children, ScriptItem::Kind::skip});
            return true;
        }
        if (w == "end") {
            if (!count(0)) return false;
            // end closes conditions and skips alone; triggers and sections close in their own
            // ways.
            if (stack_.back().kind != ScriptItem::Kind::condition && stack_.back().kind != ScriptItem::Kind::skip) {
                why_ = "end without if, unless or skip";
                return false;
            }
            stack_.pop_back();
            return true;
        }
        if (w == "place") {
            if (stack_.back().kind == ScriptItem::Kind::section) {
                why_ = "a statement before the first trigger of the section";
                return false;
            }
            std::int64_t kind = 0;
            // Looks ahead to the second operand, the kind, since it determines which fields the
            // line has. operands() then reads the line again from the first operand. The size test
            // must come first so that token 2 exists.
            if (tokens_.size() < 3 || !number(2, -128, 255, kind)) {
                if (tokens_.size() < 3) why_ = "place takes its hidden time, kind and fields";
                return false;
            }
            const char* fields = placement_fields(static_cast<std::int8_t>(kind));
            if (!fields) {
                why_ = "placement kind " + std::to_string(kind) + " has no fields (write it with bytes)";
                return false;
            }
            ScriptItem& item = add(ScriptItem::Kind::record, SCRIPT_PLACEMENT);
            return operands(1, fields, item.values);
        }
        const Layout* layout = layout_by_mnemonic(w);
        // A lower-case end_section was handled above. As the table is searched without regard to
        // case, another spelling such as END_SECTION would arrive here, and it is refused.
        if (!layout || layout->code == SCRIPT_SECTION_END) {
            why_ = "unknown script record '" + w + "'";
            return false;
        }
        if (layout->trigger) {
            if (stack_.size() == 1) {
                why_ = "a trigger outside a section";
                return false;
            }
            // Ends the previous trigger so that the new one becomes its sibling in the section,
            // not its child.
            if (!close_blocks_to(ScriptItem::Kind::section)) return false;
            ScriptItem& item = add(ScriptItem::Kind::trigger, layout->code);
            if (!operands(1, layout->fields, item.values)) return false;
            // Pushed after the operands are read; the statements on the following lines go into
            // this trigger's children.
            stack_.push_back({&item.children, ScriptItem::Kind::trigger});
            return true;
        }
        if (stack_.back().kind == ScriptItem::Kind::section) {
            why_ = "a statement before the first trigger of the section";
            return false;
        }
        ScriptItem& item = add(ScriptItem::Kind::record, layout->code);
        return operands(1, layout->fields, item.values);
    }

    std::string name_;
    MissionSource& out_;
    // Counts from 1, as it is raised before each line is read.
    int line_ = 0;
    std::vector<Token> tokens_;
    // Stays empty until the first failure, which ends the run; close_blocks_to's callers make use
    // of that.
    std::string why_;
    // The last opening word: region, object, wings, debris, event or chain. The lines regions and
    // text leave it unchanged, so they may stand between an object's fields.
    std::string context_;
    std::vector<SourceObject>* region_ = nullptr;
    SourceObject* object_ = nullptr;
    bool in_script_ = false;
    // Filled at a script line, with the script at the bottom and the innermost open block on top.
    std::vector<Open> stack_;
};

void write_string(ByteWriter& out, const std::string& text)
{
    // The length leaves out the closing zero, so "abc" takes 2 + 3 + 1 bytes. Callers must keep
    // texts within 32767 bytes, as text_value does, for the cast to hold.
    out.i16(static_cast<std::int16_t>(text.size()));
    out.bytes(text.data(), text.size());
    out.u8(0);
}

} // namespace

// ---- Interface ----

const char* script_mnemonic(int code)
{
    // Keeps the built names for the life of the program, so the returned pointer stays valid. A
    // code that has a layout fits the table's byte and so this array; others leave before it is
    // indexed.
    static std::string names[256];
    if (code == SCRIPT_PLACEMENT) return "place";
    const Layout* l = layout_of(code);
    if (!l) return nullptr;
    std::string& name = names[code];
    if (name.empty()) name = mnemonic_of(*l);
    return name.c_str();
}

// Builds the shortest record of a layout: zero operands, a count of 0 and no list. Code 31,
// "iinhhhhV", gives 1 + 2 + 18 = 21 bytes. A trigger's block length is left at 0, so this is a
// sample for measuring and not a usable block. Unlisted codes give an empty vector.
std::vector<std::uint8_t> script_layout_sample(int code)
{
    const Layout* l = layout_of(code);
    if (!l) return {};
    ByteWriter out;
    out.u8(static_cast<std::uint8_t>(code));
    if (l->trigger) out.i16(0);
    for (const char* f = l->fields; *f; ++f) {
        if (*f == 'n')
            out.i16(0);
        else if (field_is_value(*f))
            write_field(out, *f, 0);
    }
    return out.buffer();
}

// Tries the nested form first and keeps it if encoding it again yields the very same bytes. If
// reading fails or one byte differs, the flat form is used. This cannot fail: whatever has no
// better form ends up as raw bytes.
std::vector<ScriptItem> script_decode(std::span<const std::uint8_t> bytes)
{
    Decoder decoder{bytes};
    std::vector<ScriptItem> items;
    if (decoder.statements(0, bytes.size(), true, items)) {
        ByteWriter check;
        std::string error;
        // The sizes are compared first because std::equal is given no end for the second range.
        if (encode_items(items, check, error) && check.buffer().size() == bytes.size() &&
            std::equal(bytes.begin(), bytes.end(), check.buffer().begin()))
            return items;
    }
    return decode_flat(bytes);
}

bool script_encode(const std::vector<ScriptItem>& items, std::vector<std::uint8_t>& out, std::string& error)
{
    ByteWriter writer;
    if (!encode_items(items, writer, error)) return false;
    // An object record stores the script's length as a signed 16-bit number. out is replaced only
    // after this test, so a failure leaves it unchanged.
    if (writer.size() > 32767) {
        error = "the script is too long";
        return false;
    }
    out = std::move(writer.buffer());
    return true;
}

bool mission_source_parse(const std::string& text, const std::string& name, MissionSource& out, std::string& error)
{
    // Starts from an empty source, so nothing of an earlier one remains. After a failure out holds
    // what was read up to the error.
    out = MissionSource{};
    Parser parser(name, out);
    if (parser.run(text)) return true;
    error = parser.error;
    return false;
}

std::string mission_source_print(const MissionSource& source)
{
    std::string out;
    int slots = source.region_slots;
    // A negative slot number means that none was given; it is then one more than the highest
    // region. Regions 0 and 3 give 4 slots, and no regions give 0.
    if (slots < 0) slots = source.regions.empty() ? 0 : source.regions.rbegin()->first + 1;
    out += "regions " + std::to_string(slots) + '\n';
    static const char* const text_fields[] = {"craft", "pilot", "name", "text_a", "text_b"};
    for (const auto& [region, objects] : source.regions) {
        out += "\nregion " + std::to_string(region) + '\n';
        for (const SourceObject& o : objects) {
            out += "object " + std::to_string(o.script_id) + '\n';
            out += "  class " + std::to_string(o.class_number) + '\n';
            for (int i = 0; i < 5; ++i) out += std::string("  ") + text_fields[i] + ' ' + quote(o.texts[i]) + '\n';
            out += "  shield " + std::to_string(o.shield) + "\n  armour " + std::to_string(o.armour) + '\n';
            out += "  ratings " + std::to_string(o.ratings[0]) + ' ' + std::to_string(o.ratings[1]) + ' ' +
                   std::to_string(o.ratings[2]) + ' ' + std::to_string(o.ratings[3]) + '\n';
            out += "  cloak " + std::to_string(o.cloak) + "\n  class_id " + std::to_string(o.class_id) + '\n';
            out += "  race " + std::to_string(o.race) + "\n  caste " + std::to_string(o.caste) + "\n  spare " +
                   std::to_string(o.spare) + '\n';
            out += "  script\n";
            // Depth 2 sets the script four blanks in, below its script line.
            print_items(o.script, 2, out);
            out += "  end_script\n";
        }
    }
    for (const MissionWingRegion& w : source.wings) {
        out += "\nwings " + std::to_string(w.region) + '\n';
        for (const AgEntry& e : w.entries) {
            // Large enough for the longest line: eleven numbers of at most eleven characters with
            // their blanks and the word stay below 160.
            char line[160];
            // The selectors are cast to signed so that 65535 is shown as -1; the parser turns -1
            // back into 65535.
            std::snprintf(line, sizeof line, "  wing %d %d %u %d %d %d %u %u %u %u %u\n", e.interval, e.value,
                          e.probability, static_cast<std::int16_t>(e.race_selector),
                          static_cast<std::int16_t>(e.caste_selector), e.class_id, e.carried[0], e.carried[1],
                          e.carried[2], e.boarder_mask, e.boarder_probability);
            out += line;
        }
    }
    for (const MissionDebrisField& d : source.debris) {
        out += "\ndebris " + std::to_string(d.content_id) + ' ' + std::to_string(d.region) + '\n';
        for (const DebrisItem& i : d.items)
            out += "  item " + std::to_string(i.a) + ' ' + std::to_string(i.b) + ' ' + std::to_string(i.c) + ' ' +
                   std::to_string(i.d) + ' ' + std::to_string(i.e) + '\n';
    }
    for (const MissionUserEvent& e : source.events) {
        out += "\nevent " + std::to_string(e.number) + '\n';
        for (const auto& [due, period] : e.dues)
            out += "  at " + std::to_string(due) + ' ' + std::to_string(period) + '\n';
    }
    if (!source.chain.empty()) out += '\n';
    for (const AcmRecord& r : source.chain) {
        out += "chain";
        for (std::int32_t v : {r.id, r.region, r.start_event, r.phase1_event, r.phase2_event, r.reminder_event,
                               r.phase1_minutes, r.phase2_minutes, r.phase3_minutes})
            out += ' ' + std::to_string(v);
        for (std::int16_t t : r.texts) out += ' ' + std::to_string(t);
        out += '\n';
    }
    if (!source.texts.empty()) out += '\n';
    for (const auto& [n, t] : source.texts) out += "text " + std::to_string(n) + ' ' + quote(t) + '\n';
    return out;
}

// Builds both images in memory and hands them over at the end, so mis and dat are unchanged when
// it returns false. Section offsets are written as zero first and patched once each section's
// position is known.
bool mission_source_encode(const MissionSource& source, std::vector<std::uint8_t>& mis, std::vector<std::uint8_t>& dat,
                           std::string& error)
{
    int slots = source.region_slots;
    if (slots < 0) slots = source.regions.empty() ? 0 : source.regions.rbegin()->first + 1;
    // Every region needs its own slot in the offset table; without this test the patch below would
    // land behind the table.
    if (!source.regions.empty() && source.regions.rbegin()->first >= slots) {
        error = "region " + std::to_string(source.regions.rbegin()->first) + " lies beyond the " +
                std::to_string(slots) + " regions";
        return false;
    }
    ByteWriter out;
    // The header is three 4-byte section offsets and one 4-byte offset per slot. Four slots make
    // 28 bytes, so the first object list starts at 28. A slot left at zero means the region has no
    // list.
    out.zeros(12 + 4 * static_cast<std::size_t>(slots));
    for (const auto& [region, objects] : source.regions) {
        out.patch_u32(12 + 4 * static_cast<std::size_t>(region), static_cast<std::uint32_t>(out.size()));
        if (objects.size() > 32767) {
            error = "too many objects in region " + std::to_string(region);
            return false;
        }
        out.i16(static_cast<std::int16_t>(objects.size()));
        for (const SourceObject& o : objects) {
            std::vector<std::uint8_t> script;
            if (!script_encode(o.script, script, error)) {
                // Puts the object's number in front of a message that already names the line or
                // record.
                error = "object " + std::to_string(o.script_id) + ": " + error;
                return false;
            }
            // The sequence and width of these writes are the file format of an object; reordering
            // them would change every field that follows.
            out.i16(o.script_id);
            out.i32(o.class_number);
            for (const std::string& t : o.texts) write_string(out, t);
            out.u8(o.shield);
            out.u8(o.armour);
            out.bytes(o.ratings, 4);
            out.i8(o.cloak);
            out.i16(o.class_id);
            out.u8(o.race);
            out.u8(o.caste);
            out.u8(o.spare);
            out.i16(static_cast<std::int16_t>(script.size()));
            out.bytes(script.data(), script.size());
        }
    }
    // The first header offset covers wings and debris together; the decoder passes the same offset
    // for both.
    out.patch_u32(0, static_cast<std::uint32_t>(out.size()));
    out.i16(static_cast<std::int16_t>(source.wings.size()));
    for (const MissionWingRegion& w : source.wings) {
        out.i16(w.region);
        out.i16(static_cast<std::int16_t>(w.entries.size()));
        for (const AgEntry& e : w.entries) {
            out.i32(e.interval);
            out.i32(e.value);
            out.u16(e.probability);
            out.u16(e.race_selector);
            out.u16(e.caste_selector);
            out.i16(e.class_id);
            out.bytes(e.carried, 3);
            out.u8(e.boarder_mask);
            out.u16(e.boarder_probability);
        }
    }
    // The debris fields follow the wings directly and have no count in front, although the items
    // within each field do.
    for (const MissionDebrisField& d : source.debris) {
        out.i16(d.content_id);
        out.i16(d.region);
        out.i16(static_cast<std::int16_t>(d.items.size()));
        for (const DebrisItem& i : d.items) {
            out.i16(i.a);
            out.i16(i.b);
            out.i16(i.c);
            out.i16(i.d);
            out.i32(i.e);
        }
    }
    // Ends the debris list: the reader finds -1 where the next content id would be.
    out.i16(-1);
    out.patch_u32(4, static_cast<std::uint32_t>(out.size()));
    out.i16(static_cast<std::int16_t>(source.events.size()));
    for (const MissionUserEvent& e : source.events) {
        out.i16(e.number);
        out.i16(static_cast<std::int16_t>(e.dues.size()));
        for (const auto& [due, period] : e.dues) {
            out.i32(due);
            out.i32(period);
        }
    }
    out.patch_u32(8, static_cast<std::uint32_t>(out.size()));
    // The chain counts its records and their texts in 32 bits, unlike the 16-bit counts of the
    // other sections.
    out.i32(static_cast<std::int32_t>(source.chain.size()));
    for (const AcmRecord& r : source.chain) {
        for (std::int32_t v : {r.id, r.region, r.start_event, r.phase1_event, r.phase2_event, r.reminder_event,
                               r.phase1_minutes, r.phase2_minutes, r.phase3_minutes})
            out.i32(v);
        // Takes the size of the list itself and not r.text_count, so the number always matches the
        // texts written after it.
        out.i32(static_cast<std::int32_t>(r.texts.size()));
        for (std::int16_t t : r.texts) out.i16(t);
    }
    mis = std::move(out.buffer());

    // Texts are found by number, so the table reaches to the highest one, with slot 0 included
    // even when there are no texts.
    const int n = source.texts.empty() ? 1 : source.texts.rbegin()->first + 1;
    ByteWriter d;
    d.i32(n);
    // Each slot is 20 bytes, of which only the first four are filled in here. With text 3 alone
    // there are 4 slots, the text starts at 4 + 80 = 84, and that offset goes to position 4 + 60 =
    // 64.
    d.zeros(20 * static_cast<std::size_t>(n));
    for (const auto& [number, text] : source.texts) {
        d.patch_u32(4 + 20 * static_cast<std::size_t>(number), static_cast<std::uint32_t>(d.size()));
        d.i16(static_cast<std::int16_t>(text.size()));
        d.c_string(text);
    }
    dat = std::move(d.buffer());
    return true;
}

bool mission_source_decode(std::span<const std::uint8_t> mis, std::span<const std::uint8_t> dat, MissionSource& out,
                           std::string& error)
{
    // Decoding fills out as it goes, so after a failure it holds the parts read before the damage.
    out = MissionSource{};
    std::int32_t offsets[3];
    if (!mis_section_offsets(mis, offsets)) {
        error = "the header is cut short";
        return false;
    }
    const int slots = mis_region_slot_count(mis);
    if (slots < 0) {
        error = "the header is cut short";
        return false;
    }
    out.region_slots = slots;
    for (int r = 0; r < slots; ++r) {
        std::int32_t offset = 0;
        mis_region_list_offset(mis, r, offset);
        // A zero offset marks a slot without a list. No region entry is made for it, and encoding
        // leaves the slot at zero again.
        if (offset == 0) continue;
        std::vector<MissionObjectRecord> records;
        if (!mis_parse_object_list(mis, offset, records)) {
            error = "the object list of region " + std::to_string(r) + " is damaged";
            return false;
        }
        // Creates the region even when its list is empty, so that an empty list and an absent one
        // stay distinct.
        std::vector<SourceObject>& objects = out.regions[r];
        for (const MissionObjectRecord& rec : records) {
            SourceObject o;
            o.script_id = rec.script_id;
            o.class_number = rec.class_number;
            // A missing text becomes an empty string, because the source has no way to mark its
            // absence.
            for (int i = 0; i < 5; ++i) o.texts[i] = rec.texts[i] ? rec.texts[i].get() : "";
            o.shield = rec.shield;
            o.armour = rec.armour;
            std::memcpy(o.ratings, rec.ratings, 4);
            o.cloak = rec.cloak;
            o.class_id = rec.class_id;
            o.race = rec.race;
            o.caste = rec.caste;
            o.spare = rec.spare;
            // Passes the script by its stored length, not up to a zero byte, since scripts contain
            // zeros.
            o.script = script_decode({rec.script.get(), static_cast<std::size_t>(rec.script_length)});
            objects.push_back(std::move(o));
        }
    }
    // The three offsets stand in the order the encoder patched them: wings with debris, user
    // events, chain.
    if (!mis_parse_wings(mis, offsets[0], out.wings, out.debris)) {
        error = "the wing section or the debris list is damaged";
        return false;
    }
    if (!mis_parse_user_events(mis, offsets[1], out.events)) {
        error = "the user-event section is damaged";
        return false;
    }
    if (!mis_parse_chain(mis, offsets[2], out.chain)) {
        error = "the mission chain is damaged";
        return false;
    }
    // Empty data means that there is no .DAT beside the mission, which is no error; the source
    // then has no texts.
    if (!dat.empty()) {
        std::vector<std::optional<std::string>> texts;
        if (!mission_texts_parse(dat, texts)) {
            error = "the mission texts are damaged";
            return false;
        }
        // Slot 0 is passed over, and unused slots leave gaps in the numbering, so every text keeps
        // its own number.
        for (std::size_t i = 1; i < texts.size(); ++i)
            if (texts[i]) out.texts[static_cast<int>(i)] = *texts[i];
    }
    return true;
}
