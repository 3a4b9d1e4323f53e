/*
 * Reads the launch base list from fixed-column text and keeps it in one table shared by the whole
 * program. Loading fetches the file, verifies it and parses the verified body, and a failure at
 * any step is returned as a nonzero code. Access by index works at any time, yielding a count of 0
 * and null pointers until a table exists.
 */
#include "data/base_defs.h"

#include "data/definition_files.h"
#include "data/definition_reader.h"

#include <memory>
#include <new>
#include <vector>

namespace {

constexpr size_t bases_line_width = 255;

const DefinitionFile bases_file = {"LBASES.INI", "LBASES.INI", DefinitionFamily::line};

std::unique_ptr<std::vector<LaunchBase>> base_table;

} // namespace

// A line that starts with a blank carries the three texts of the base above it. Several continuation
// lines make copies of the base, one per line.
void bases_parse(std::string_view body)
{
    // Built aside and installed only at the end, so running out of memory midway leaves the
    // previous table intact.
    auto table = std::make_unique<std::vector<LaunchBase>>();
    LineReader reader(body, bases_line_width);
    std::string_view line;
    bool last_was_base = false;
    while (reader.Next(line)) {
        if (line.empty() || line.starts_with(';')) continue;
        if (line[0] == ' ' || line[0] == '\t') {
            if (table->empty()) {
                definition_error("LBASES.INI line " + std::to_string(reader.LineNumber()) + " continues no base");
                continue;
            }
            // The first continuation overwrites the base's own texts; a second one copies the base
            // first, giving two entries that differ only in their texts.
            if (!last_was_base) table->push_back(table->back());
            std::string_view rest = line.substr(1);
            LaunchBase& base = table->back();
            base.text1 = text_columns(rest, 0, 32, true);
            base.text2 = text_columns(rest, 32, 32, true);
            base.text3 = text_columns(rest, 64, 32, true);
            last_was_base = false;
            continue;
        }
        LaunchBase base;
        base.location = text_columns(line, 0, 16, true);
        base.name = text_columns(line, 16, 16, true);
        base.race = text_columns(line, 32, 10, true);
        base.affiliation = text_columns(line, 42, 12, true);
        base.text1 = text_columns(line, 54, 32, true);
        base.text2 = text_columns(line, 86, 32, true);
        base.text3 = text_columns(line, 118, 32, true);
        table->push_back(std::move(base));
        last_was_base = true;
    }
    base_table = std::move(table);
}

int bases_load_bytes(std::span<const std::uint8_t> file)
{
    std::string body;
    if (int r = definition_file_verify(bases_file, file, body)) return r;
    try {
        bases_parse(body);
    } catch (const std::bad_alloc&) {
        definition_error("out of memory");
        return 1;
    }
    return 0;
}

int bases_load()
{
    // A loaded table is kept as it is; call bases_free first to read the file again.
    if (base_table) return 0;
    std::vector<std::uint8_t> bytes;
    if (int r = definition_file_fetch(bases_file, bytes)) return r;
    return bases_load_bytes(bytes);
}

void bases_free()
{
    base_table.reset();
}

bool bases_loaded()
{
    return base_table != nullptr;
}

int launch_base_count()
{
    return base_table ? static_cast<int>(base_table->size()) : 0;
}

// The pointer goes stale once bases_free or another parse drops the table.
const LaunchBase* launch_base_at(int i)
{
    return i >= 0 && i < launch_base_count() ? &(*base_table)[i] : nullptr;
}
