#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// "SYSTEMS.INI": the 107 ship systems (0..64 the capital ship's, 65..80 a fighter's, 81..92 a
// shuttle's, 93..106 a ground vehicle's) with their component lists.

constexpr int system_definition_count = 107;
constexpr int system_component_slots = 20;

struct SystemDefinition {
    std::string name;             // the display name, fixed by the table order
    std::int16_t fields[22] = {}; // the line's 22 numbers, as read
    std::int16_t component_count() const { return fields[0]; }
    // Component i (item kinds; the first may be 990..993 for the fitted upgrade, or 999 for none).
    std::int16_t component(int i) const;
    // Entries of the component list in use: the count field held to the list's 20 slots.
    int components_used() const;
    std::int16_t repair_hours() const { return fields[21]; }
};

// SYSTEMS.INI from the main resource set; nothing when the table is already loaded. 0, or 1 with its
// error-log line ("unable to access SYSTEMS.INI", "File SYSTEMS.INI authenticity verification failed").
int systems_load();
// The same from the bytes of a file in memory (always read again).
int systems_load_bytes(std::span<const std::uint8_t> file);
void systems_parse(std::string_view body);
void systems_free();

bool systems_loaded();
// The component count of a definition; 0 for none.
int record_count_30(const SystemDefinition* definition);

// Record i, or null outside 0..106 or before loading.
const SystemDefinition* system_definition_at(int i);
// The display name of system i (empty outside the table).
std::string_view system_display_name(int i);
// Component item type i of a definition, and the hours of a full repair.
inline std::int16_t system_def_component(const SystemDefinition& d, int i) { return d.component(i); }
inline std::int16_t system_def_repair_time(const SystemDefinition& d) { return d.repair_hours(); }
