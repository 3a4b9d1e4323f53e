#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

// The byte code of mission scripts. Every scripted object carries its script in a buffer of its own:
// the script's bytes from the mission file and one end byte 0xDD. A record is a code byte and its
// operands (little-endian, unaligned); its length follows from the code and, for the variable records,
// from a count inside it. A script is an order list (a placement record, orders, an end record), then
// sections: a header (code 19: int16 mission-chain id, int16 section length counted from the header to
// the section's end byte 45 inclusive), triggers, the end byte. A trigger is its code, an int16 block
// length L (the next trigger starts L + 1 bytes after the code), its parameters and its statements:
// conditions and actions, run in order until a record that is no action.
//
// Records are addressed by their position in the object's buffer. Every step is checked against that
// buffer: a step that would not move forward or would leave the script ends the scan.

struct DynamicObject;

enum : std::uint8_t {
    SCRIPT_PLACEMENT = 5,
    SCRIPT_END_ORDERS = 6,
    SCRIPT_ORBIT = 10,
    SCRIPT_SECTION = 19,
    SCRIPT_SECTION_END = 45,
    SCRIPT_CREATE = 60,
    SCRIPT_NOP = 127,
    SCRIPT_IF = 157,     // condition: the block is run when the condition holds
    SCRIPT_UNLESS = 158, // condition: the block is run when it does not
    SCRIPT_RETURN = 162,
    SCRIPT_SKIP = 163,
    SCRIPT_END = 0xDD, // the end byte after every script
};

// Bytes of a condition record: code, condition, int16 A, int16 B, int16 skip length S.
constexpr std::size_t SCRIPT_CONDITION_SIZE = 8;

// Operands of a record at a byte offset.
inline std::uint8_t script_u8(const std::uint8_t* record, int offset)
{
    return record[offset];
}
inline std::int8_t script_i8(const std::uint8_t* record, int offset)
{
    return static_cast<std::int8_t>(record[offset]);
}
inline std::int16_t script_i16(const std::uint8_t* record, int offset)
{
    return static_cast<std::int16_t>(record[offset] | record[offset + 1] << 8);
}
inline std::uint16_t script_u16(const std::uint8_t* record, int offset)
{
    return static_cast<std::uint16_t>(script_i16(record, offset));
}
inline std::int32_t script_i32(const std::uint8_t* record, int offset)
{
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(record[offset]) | static_cast<std::uint32_t>(record[offset + 1]) << 8 |
        static_cast<std::uint32_t>(record[offset + 2]) << 16 | static_cast<std::uint32_t>(record[offset + 3]) << 24);
}
inline float script_f32(const std::uint8_t* record, int offset)
{
    const std::uint32_t bits = static_cast<std::uint32_t>(script_i32(record, offset));
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

// The length of the record at the start of `rest`, the bytes from the record to the end of its script
// (the end byte not included), by the length table. 0 when the code has no length (0xDD among them),
// its count is negative, or the record does not fit in `rest`.
std::size_t script_record_length(std::span<const std::uint8_t> rest);

// The bytes of an object's script without the end byte (empty without a script).
std::span<const std::uint8_t> script_bytes(const DynamicObject* object);
// Whether `record` lies in the object's buffer (the end byte's position included).
bool script_holds(const DynamicObject* object, const std::uint8_t* record);

// The record after `record` in the object's script, or null when its code has no length, when it does
// not fit in the script, or for null.
const std::uint8_t* script_next_record(const DynamicObject* object, const std::uint8_t* record);
// As script_next_record, except that a "skip" record (163) steps over its block: 3 + n bytes, n being
// its int16 at 1 (null when n is negative or the block leaves the script).
const std::uint8_t* script_next_statement(const DynamicObject* object, const std::uint8_t* record);
// 1 for an action code (12 to 163 but 13, 19 to 46, 53, 72, 99 to 101, 147 to 156 and 159 to 161).
int script_is_action(const std::uint8_t* record);
int script_code_is_action(int code);

// The debug name of an action code, null for a code without one. The launch, weather, time and sound
// actions (63, 138, 139, 140) are named by the first words of their debug texts.
const char* script_record_name(int code);
// The debug text of an action record: its name, a text formatted into `buffer` for codes 63, 138, 139
// and 140, or "(code)" for a code without a name.
const char* script_action_name(const std::uint8_t* record, char* buffer, std::size_t size);
