/*
 * Reads the place table and keeps it in two forms: a vector in file order for lookup by index or
 * name, and the shared nav_name_tree for lookup by code. The parser builds both, so they change
 * together, and freeing the table must also drop the tree. Loading runs from fetch through
 * verification to the parser, and is skipped while a table exists.
 */
#include "data/nav_data.h"

#include "data/definition_files.h"
#include "data/definition_reader.h"
#include "data/nav_names.h"

#include <memory>
#include <new>
#include <vector>

namespace {

constexpr size_t navdata_line_width = 254;

const DefinitionFile navdata_file = {"NAVDATA.INI", "NAVDATA.INI", DefinitionFamily::line};

// Null means not loaded; a file without entries still leaves an empty vector, which counts as
// loaded.
std::unique_ptr<std::vector<NavDataEntry>> navdata_table;

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

} // namespace

// Lines of three comma-separated fields: the first is not used, the second is the name and the third
// its number. ':' lines are headings; a '$' line ends the table.
void navdata_parse(std::string_view body)
{
    // Filled aside and moved into place only after the last line, so running out of memory while
    // reading keeps the earlier table.
    auto table = std::make_unique<std::vector<NavDataEntry>>();
    LineReader reader(body, navdata_line_width);
    std::string_view line;
    while (reader.Next(line)) {
        if (line.starts_with('$')) break;
        if (line.starts_with(':') || trim(line).empty()) continue;
        size_t a = line.find(',');
        // A missing first comma carries npos over to b, so the single test below catches lines
        // with one comma or none.
        size_t b = a == std::string_view::npos ? a : line.find(',', a + 1);
        if (b == std::string_view::npos) {
            definition_error("NAVDATA.INI line " + std::to_string(reader.LineNumber()) + " has no name and number");
            continue;
        }
        // For "7,Earth Base,12" the commas are at 1 and 12: the name is the 10 characters from 2,
        // and the number is read from "12". Anything after a third comma is cut off.
        std::string_view third = line.substr(b + 1);
        third = third.substr(0, third.find(','));
        table->push_back({std::string(trim(line.substr(a + 1, b - a - 1))), text_to_int(third)});
    }
    navdata_table = std::move(table);
    // The place-name tree follows the table: the root first, then every place in file order.
    nav_name_tree_free(nav_name_tree);
    nav_name_tree = nav_name_node_init();
    for (const NavDataEntry& entry : *navdata_table) nav_name_insert(nav_name_tree, entry.name, entry.code);
}

int navdata_load_bytes(std::span<const std::uint8_t> file)
{
    std::string body;
    if (int r = definition_file_verify(navdata_file, file, body)) return r;
    try {
        navdata_parse(body);
    } catch (const std::bad_alloc&) {
        definition_error("out of memory");
        return 1;
    }
    return 0;
}

int navdata_load()
{
    if (navdata_table) return 0;
    std::vector<std::uint8_t> bytes;
    if (int r = definition_file_fetch(navdata_file, bytes)) return r;
    return navdata_load_bytes(bytes);
}

void navdata_free()
{
    navdata_table.reset();
    nav_name_tree_free(nav_name_tree);
    // The pointer must be reset, because the next parse frees whatever it holds and would delete
    // the old root twice.
    nav_name_tree = nullptr;
}

bool navdata_loaded()
{
    return navdata_table != nullptr;
}

int nav_data_count()
{
    return navdata_table ? static_cast<int>(navdata_table->size()) : 0;
}

const NavDataEntry* nav_data_at(int i)
{
    return i >= 0 && i < nav_data_count() ? &(*navdata_table)[i] : nullptr;
}

int nav_data_code(std::string_view name)
{
    // A scan in file order, so the first of several equal names decides.
    for (int i = 0; i < nav_data_count(); ++i)
        if (text_equals_nocase((*navdata_table)[i].name, name)) return (*navdata_table)[i].code;
    return -1;
}
