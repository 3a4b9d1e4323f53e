#pragma once

// The effect definitions ("qxsfx.ini"): sections named [owner.Kind.instance] of key and value texts.
// Names and keys match without regard to ASCII letter case. One process-wide tree, read once at the
// graphics start-up; the write operations only change the tree in memory.

#include "core/vector.h"

#include <istream>
#include <string>
#include <vector>

// A named entry of the tree; names match byte by byte with A..Z folded to lower case.
struct NamedEntry {
    std::string name;
    bool Matches(const char* text) const;
};
struct EffectKeyEntry : NamedEntry {
    std::string value;
};
struct EffectSection : NamedEntry {
    std::vector<EffectKeyEntry> keys;
};
struct EffectKindEntry : NamedEntry {
    std::vector<EffectSection> sections;
};
struct EffectOwnerEntry : NamedEntry {
    std::vector<EffectKindEntry> kinds;
};

// The tree, in insertion order at every level.
extern std::vector<EffectOwnerEntry> effect_definitions;

class EffectDefinitionStore {
  public:
    // Empties the store, then reads the definitions from the text stream; 0. A line longer than a line
    // may be (255 characters for a header, 254 for any other) ends the reading.
    static int Load(std::istream& in);
    // Empties the store.
    static void Reset();
    static bool HasSection(const char* owner, const char* kind, const char* instance);
    // The section, or null when a name is missing or no section matches. The pointer is good until the
    // next section or key is added.
    static EffectSection* FindSection(const char* owner, const char* kind, const char* instance);
    // The section, made with its missing levels; null when a name is missing.
    static EffectSection* AddSection(const char* owner, const char* kind, const char* instance);
    // The value of a key, or null when the section or the key is missing.
    static const char* GetString(EffectSection* section, const char* key);
    // The typed getters leave `out` as it was when the key is missing; each returns 0.
    // A decimal number: sign, digits, point and exponent only; 0 when the value starts with none.
    static int GetFloat(EffectSection* section, const char* key, float& out);
    // Yes, on or true in any letter case.
    static int GetBool(EffectSection* section, const char* key, bool& out);
    // A decimal integer, held at the int range's ends when it is beyond them.
    static int GetInt(EffectSection* section, const char* key, int& out);
    // Up to three numbers separated by a comma and optional blanks, into x, y and z; the parts not
    // read stay.
    static int GetVector(EffectSection* section, const char* key, Vector& out);
    // Stores the value under the key (both trimmed); -1 and nothing stored when the section or key is
    // missing or either text is empty once trimmed.
    static int SetString(EffectSection* section, const char* key, const char* value);
    // Four significant digits, trailing zeros dropped ("1.", "0.5", "2.e-002", "1.235e+004").
    static int SetFloat(EffectSection* section, const char* key, float value);
    static int SetBool(EffectSection* section, const char* key, bool value);
    static int SetInt(EffectSection* section, const char* key, int value);
    // "(x, y, z)" with three decimals, a form GetVector does not read back.
    static int SetVector(EffectSection* section, const char* key, const Vector& value);
};

// The text SetFloat stores for a value.
std::string effect_float_text(float value);
