/*
 * Builds the table of system definitions from SYSTEMS.INI and hands out its entries. systems_load
 * fetches the file, systems_load_bytes verifies it into a text body, and systems_parse pairs each
 * definition line with the built-in name at the same index. The finished table is put in place in
 * one move, and a non-null system_table is what marks the data as loaded. Until then
 * system_definition_at gives null, while the display names are available without a load.
 */
#include "data/system_defs.h"

#include "data/definition_files.h"
#include "data/definition_reader.h"

#include <algorithm>
#include <memory>
#include <new>

namespace {

// Covers the last field read by systems_parse: it starts at column 88 and its four columns end at
// 91.
constexpr size_t systems_line_width = 92;

const DefinitionFile systems_file = {"SYSTEMS.INI", "SYSTEMS.INI", DefinitionFamily::line};

// The order must follow the lines of the file, since names and lines are joined by index alone.
// Names such as ENGINE and SHIELD occur in several groups, so the index identifies a system and
// the name does not.
const std::string_view display_names[system_definition_count] = {
    // The capital ship.
    "BRIDGEVIEWER", "BRIDGE", "NAVITRON COMPUTER", "MAIN COMPUTER", "COMMLINK COMPUTER", "AUX. LIFE SUPPORT",
    "TRANSPORTER ROOM", "OPERATIONS", "PERSONNEL QTRS 1", "TROOP QTRS", "PERSONNEL QTRS 2", "GUEST QTRS",
    "TACTICAL COMPUTER", "WEAPONS COMPUTER", "MAIN LIFE SUPPORT", "LOGISTIX COMPUTER", "OFFICERS QTRS", "MEDIBAY",
    "RESEARCH LAB", "DETENTION HOLD", "CLOAKING SYSTEM", "CARGO BAY 1", "CARGO BAY 2", "CLONING MODULE",
    "ION-DISRUPTOR ARRAY", "WEAPONS POD 1", "MINE LAUNCH BAY", "PRIMARY TURRET ARRAY", "WEAPONS POD 2",
    "TRACTOR BEAM CONTROL", "PROBE LAUNCH BAY", "ENGINEERING", "FC CHARGER 1", "FC CHARGER 2", "FC BAY 1", "FC BAY 2",
    "FC BAY 3", "FC BAY 4", "FC BAY 5", "FC BAY 6", "FC BAY 7", "FC BAY 8", "FC BAY 9", "FC BAY 10", "FC BAY 11",
    "FC BAY 12", "FC BAY 13", "FC BAY 14", "FC BAY 15", "FC BAY 16", "N/REACTOR COOLING SYSTEM", "N/REACTOR", "ENGINE",
    "S/REACTOR", "N/REACTOR CORE", "FLIGHT DECK", "SOLAR PANEL 1", "AUXILIARY CHARGER", "SHUTTLE LAUNCH BAY",
    "SOLAR PANEL 2", "TROOP DEPLOYMENT BAY", "SECONDARY TURRET ARRAY", "AUXILIARY TURRET ARRAY", "HULL/ARMOR", "SHIELD",
    // Fighters.
    "HEADS UP DISPLAY", "INBOUND LAUNCH DISPLAY", "ELECTROMAGNETICDISRUPTOR", "COMPUTER VIDEO DISPLAY",
    "COMMUNICATIONS", "WEAPON PODS", "NUCLEAR REACTOR", "ENGINE", "SHIELD", "MAIN LIFE SUPPORT", "MAIN COMPUTER", "GUN",
    "NAVIGATION COMPUTER", "HULL INTEGRITY DISPLAY", "TACSCAN COMPUTER", "HULL/ARMOR",
    // Shuttles.
    "HEADS UP DISPLAY", "COMPUTER VIDEO DISPLAY", "COMMUNICATIONS", "NUCLEAR REACTOR", "ENGINE", "NAVIGATION COMPUTER",
    "HULL INTEGRITY DISPLAY", "TACSCAN COMPUTER", "MAIN COMPUTER", "MAIN LIFE SUPPORT", "TRACTOR BEAM", "HULL/ARMOR",
    // Ground vehicles.
    "HEADS UP DISPLAY", "INBOUND LAUNCH DISPLAY", "COMPUTER VIDEO DISPLAY", "COMMUNICATIONS", "WEAPON PODS",
    "NUCLEAR REACTOR", "ENGINE", "NAVIGATION COMPUTER", "GUN", "HULL INTEGRITY DISPLAY", "TACSCAN COMPUTER",
    "MAIN COMPUTER", "MAIN LIFE SUPPORT", "HULL/ARMOR"};

std::unique_ptr<SystemDefinition[]> system_table;

// A number of up to three characters (sign included) at `column`, after leading blanks.
std::int16_t field_at(std::string_view line, size_t column)
{
    if (column >= line.size()) return 0;
    size_t p = column;
    while (p < line.size() && line[p] == ' ') ++p;
    return static_cast<std::int16_t>(text_to_int(line.substr(p, 3)));
}

} // namespace

std::int16_t SystemDefinition::component(int i) const
{
    // fields[0] holds the used count, so component i sits one place further on: component 0 is
    // fields[1], read from column 8 of the line.
    return i >= 0 && i < system_component_slots ? fields[1 + i] : 0;
}

int SystemDefinition::components_used() const
{
    // Clamped so that a negative or too large number in the file cannot lead a loop over
    // component() past the slots.
    return std::clamp<int>(fields[0], 0, system_component_slots);
}

void systems_parse(std::string_view body)
{
    auto table = std::make_unique<SystemDefinition[]>(system_definition_count);
    LineReader reader(body, systems_line_width);
    std::string_view line;
    for (int i = 0; i < system_definition_count; ++i) {
        SystemDefinition& s = table[i];
        s.name = display_names[i];
        bool have = false;
        while ((have = reader.Next(line)) && line.starts_with(';')) {
        }
        if (!have) continue; // a short file leaves the remaining systems empty
        // Field k starts at column 4 * k: k = 1 reads column 4 into fields[0], k = 22 reads column
        // 88 into fields[21]. Columns 0 to 3 are not read.
        for (int k = 1; k <= 22; ++k) s.fields[k - 1] = field_at(line, 4 * static_cast<size_t>(k));
    }
    // Reached only when the whole body has been parsed, so running out of memory earlier keeps the
    // previous table. The move frees that table, and pointers into it become invalid.
    system_table = std::move(table);
}

int systems_load_bytes(std::span<const std::uint8_t> file)
{
    std::string body;
    if (int r = definition_file_verify(systems_file, file, body)) return r;
    try {
        systems_parse(body);
    } catch (const std::bad_alloc&) {
        definition_error("out of memory");
        return 1;
    }
    return 0;
}

int systems_load()
{
    // A table already in place counts as success and the file is not read again; systems_free must
    // come first for a fresh load. systems_load_bytes has no such test and replaces the table.
    if (system_table) return 0;
    std::vector<std::uint8_t> bytes;
    if (int r = definition_file_fetch(systems_file, bytes)) return r;
    return systems_load_bytes(bytes);
}

void systems_free()
{
    system_table.reset();
}

bool systems_loaded()
{
    return system_table != nullptr;
}

int record_count_30(const SystemDefinition* definition)
{
    return definition ? definition->component_count() : 0;
}

const SystemDefinition* system_definition_at(int i)
{
    return system_table && i >= 0 && i < system_definition_count ? &system_table[i] : nullptr;
}

std::string_view system_display_name(int i)
{
    return i >= 0 && i < system_definition_count ? display_names[i] : std::string_view{};
}
