#pragma once
// The effect runners' field values: numbers, flags and vectors written as "X,Y,Z", and a settings
// record's fields set by name from tables of its float, flag and vector members.
#include "core/vector.h"

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

inline bool parse_effect_float(const std::string& text, float& out)
{
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0') return false;
    out = float(v);
    return true;
}

inline bool parse_effect_bool(const std::string& text, bool& out)
{
    if (text == "1" || text == "yes" || text == "true" || text == "on") return out = true, true;
    if (text == "0" || text == "no" || text == "false" || text == "off") return out = false, true;
    return false;
}

inline bool parse_effect_vector(const std::string& text, Vector& out)
{
    float v[3];
    std::size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        const std::size_t end = i < 2 ? text.find(',', at) : std::string::npos;
        if (i < 2 && end == std::string::npos) return false;
        if (!parse_effect_float(text.substr(at, end == std::string::npos ? std::string::npos : end - at), v[i]))
            return false;
        at = end + 1;
    }
    out = Vector(v[0], v[1], v[2]);
    return true;
}

// One field of a settings record by its name, from tables of float, bool and vector fields.
template <class Settings>
struct FieldTables {
    std::vector<std::pair<const char*, float Settings::*>> floats;
    std::vector<std::pair<const char*, bool Settings::*>> bools;
    std::vector<std::pair<const char*, Vector Settings::*>> vectors;
};

template <class Settings>
bool set_field(const FieldTables<Settings>& t, Settings& s, const std::string& name, const std::string& value)
{
    for (const auto& [n, f] : t.floats)
        if (name == n) return parse_effect_float(value, s.*f);
    for (const auto& [n, f] : t.bools)
        if (name == n) return parse_effect_bool(value, s.*f);
    for (const auto& [n, f] : t.vectors)
        if (name == n) return parse_effect_vector(value, s.*f);
    return false;
}
