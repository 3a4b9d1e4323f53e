/*
 * Reads starting loadouts into one list, a record of ten numbers per usable line. Loading from the
 * resource set fetches the bytes and hands them to the byte loader, which verifies them and passes
 * the body to the parser. The parser only appends, so the loaders empty the list beforehand.
 */
#include "data/loadout_defs.h"

#include "data/definition_files.h"
#include "data/definition_reader.h"

#include <new>
#include <string>
#include <vector>

namespace {

constexpr size_t loadouts_line_width = 255;

const DefinitionFile loadouts_file = {"LOADOUTS.INI", "LOADOUTS.INI", DefinitionFamily::line};

std::vector<LoadoutRecord> loadout_list;

bool blank_line(std::string_view line)
{
    for (char c : line)
        if (c != ' ' && c != '\t') return false;
    return true;
}

// Reads up to ten comma-separated numbers; fields the line does not give stay 0. Returns how many
// numbers were read.
int parse_loadout(std::string_view line, LoadoutRecord& record)
{
    // A std::array has no initial values of its own, so the fill is what makes the missing fields
    // 0.
    record.fill(0);
    size_t p = 0;
    int n = 0;
    while (n < 10) {
        while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
        size_t start = p;
        if (p < line.size() && (line[p] == '-' || line[p] == '+')) ++p;
        size_t digits = p;
        while (p < line.size() && line[p] >= '0' && line[p] <= '9') ++p;
        // No digits ends the record: "5,,7" yields one number, and a lone sign yields none.
        if (p == digits) break;
        record[n++] = text_to_int(line.substr(start, p - start));
        // The comma must follow the digits directly. "12, 30" gives two numbers, but "12 ,30"
        // stops after the first.
        if (p >= line.size() || line[p] != ',') break;
        ++p;
    }
    return n;
}

} // namespace

void loadouts_parse(std::string_view body)
{
    LineReader reader(body, loadouts_line_width);
    std::string_view line;
    while (reader.Next(line)) {
        if (line.starts_with(';') || blank_line(line)) continue;
        LoadoutRecord record;
        // A line without a leading number is reported and skipped; the load goes on and can still
        // return 0.
        if (parse_loadout(line, record) == 0) {
            definition_error("LOADOUTS.INI line " + std::to_string(reader.LineNumber()) + " has no numbers");
            continue;
        }
        loadout_list.push_back(record);
    }
}

int loadouts_load_bytes(std::span<const std::uint8_t> file)
{
    loadout_list.clear();
    std::string body;
    // The list is already empty here, so a failed verification leaves no loadouts rather than the
    // earlier ones.
    if (int r = definition_file_verify(loadouts_file, file, body)) return r;
    try {
        loadouts_parse(body);
    } catch (const std::bad_alloc&) {
        definition_error("out of memory");
        return 1;
    }
    return 0;
}

int loadouts_load()
{
    loadout_list.clear();
    std::vector<std::uint8_t> bytes;
    if (int r = definition_file_fetch(loadouts_file, bytes)) return r;
    return loadouts_load_bytes(bytes);
}

void loadouts_free()
{
    loadout_list.clear();
    loadout_list.shrink_to_fit();
}

int loadout_count()
{
    return static_cast<int>(loadout_list.size());
}

const LoadoutRecord* loadout_table_entry(int m)
{
    return m >= 0 && static_cast<size_t>(m) < loadout_list.size() ? &loadout_list[m] : nullptr;
}
