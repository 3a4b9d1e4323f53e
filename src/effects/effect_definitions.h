#pragma once

// The effect definitions ("qxsfx.ini"): sections named [owner.Kind.instance] of key and value texts.
// Names and keys match without regard to case.

#include <istream>

struct EffectSection;

class EffectDefinitionStore {
  public:
    // Empties the store, then reads the definitions from the text stream; 0.
    static int Load(std::istream& in);
    static bool HasSection(const char* owner, const char* kind, const char* instance);
    // The section, or null when a name is missing or no section matches.
    static EffectSection* FindSection(const char* owner, const char* kind, const char* instance);
    // The value of a key, or null when the section or the key is missing.
    static const char* GetString(EffectSection* section, const char* key);
};
