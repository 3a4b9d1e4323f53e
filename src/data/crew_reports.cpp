/*
 * Loads the crew's report lines from SOUNDFX.INI into a table indexed by report code. soundfx_load
 * fetches the file, soundfx_load_bytes verifies it, and soundfx_parse builds the table that
 * crew_report_at reads.
 */
#include "data/crew_reports.h"

#include "data/definition_files.h"
#include "data/definition_reader.h"

#include <memory>
#include <new>
#include <vector>

namespace {

constexpr size_t soundfx_line_width = 254;

const DefinitionFile soundfx_file = {"SOUNDFX.INI", "SOUNDFX.INI", DefinitionFamily::line};

// Null means not loaded; otherwise it holds crew_report_count entries, of which the first
// report_lines came from the file.
std::unique_ptr<std::vector<CrewReportDef>> crew_report_table;
int report_lines = 0;

// Upper case, except the letter after each '%', so "%s" and "%d" keep working as formats.
std::string report_text(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            out += c;
            // The letter is copied here and skipped by the loop: "Hull at %d" becomes "HULL AT
            // %d".
            if (i + 1 < text.size()) out += text[++i];
            continue;
        }
        out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return out;
}

} // namespace

// A report line: the voice file name, a blank, then the text in double quotes. '!' lines are comments
// and a '$' line ends the table.
void soundfx_parse(std::string_view body)
{
    // Built aside and moved in at the end, so running out of memory leaves the previous table in
    // place.
    auto table = std::make_unique<std::vector<CrewReportDef>>(crew_report_count);
    int count = 0;
    LineReader reader(body, soundfx_line_width);
    std::string_view line;
    while (count < crew_report_count && reader.Next(line)) {
        if (line.starts_with('$')) break;
        if (line.starts_with('!')) continue;
        size_t blank = line.find(' ');
        std::string_view voice = line.substr(0, blank);
        std::string_view rest = blank == std::string_view::npos ? std::string_view{} : line.substr(blank);
        size_t open = rest.find('"');
        // Skipped lines use up no entry, so a code is the position among accepted lines only.
        if (open == std::string_view::npos) continue;
        std::string_view text = rest.substr(open + 1);
        // Without a closing quote, the text runs to the end of the line.
        text = text.substr(0, text.find('"'));
        if (text.empty()) continue;
        CrewReportDef& entry = (*table)[count++];
        // The name is cut at its first dot: "eng1.wav" gives "eng1".
        entry.voice = std::string(voice.substr(0, voice.find('.')));
        entry.text = report_text(text);
    }
    crew_report_table = std::move(table);
    report_lines = count;
}

int soundfx_load_bytes(std::span<const std::uint8_t> file)
{
    std::string body;
    if (int r = definition_file_verify(soundfx_file, file, body)) return r;
    try {
        soundfx_parse(body);
    } catch (const std::bad_alloc&) {
        definition_error("out of memory");
        return 1;
    }
    return 0;
}

int soundfx_load()
{
    // Only this function keeps a loaded table; soundfx_load_bytes replaces it.
    if (crew_report_table) return 0;
    std::vector<std::uint8_t> bytes;
    if (int r = definition_file_fetch(soundfx_file, bytes)) return r;
    return soundfx_load_bytes(bytes);
}

void soundfx_free()
{
    crew_report_table.reset();
    report_lines = 0;
}

bool crew_reports_loaded()
{
    return crew_report_table != nullptr;
}

const CrewReportDef* crew_report_at(int code)
{
    // A code past the lines read, but below crew_report_count, yields a default entry instead of
    // null.
    return crew_report_table && code >= 0 && code < crew_report_count ? &(*crew_report_table)[code] : nullptr;
}

int crew_report_lines()
{
    return report_lines;
}
