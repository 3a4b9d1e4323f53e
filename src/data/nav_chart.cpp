/*
 * Turns the chart text into three flat vectors of sectors, regions and locations, and answers
 * lookups by index or name. The first character of a line picks its parser, and line order carries
 * the hierarchy: a region takes the name of the latest sector, and a location is listed under the
 * latest region. Regions hold indices into the location vector, so the three vectors must be
 * filled and cleared together. Pointers handed out by the lookups point into these vectors and do
 * not outlive the next parse or free.
 */
#include "data/nav_chart.h"

#include "data/definition_files.h"
#include "data/definition_reader.h"

#include <new>

namespace {

constexpr size_t navchart_line_width = 254;

const DefinitionFile navchart_file = {"NAVCHART.INI", "NAVCHART.INI", DefinitionFamily::line};

std::vector<NavSector> sectors;
std::vector<NavRegion> regions;
std::vector<NavLocation> locations;

int number_in(std::string_view line, size_t start, size_t width)
{
    // The check is needed because substr throws when the start lies past the end. A short line
    // thus reads as 0 in its absent columns.
    if (start >= line.size()) return 0;
    return text_to_int(line.substr(start, width));
}

char char_at(std::string_view line, size_t column)
{
    return column < line.size() ? line[column] : 0;
}

void parse_sector(std::string_view line)
{
    std::vector<std::string> f;
    std::string_view rest = line.substr(1);
    for (;;) {
        size_t comma = rest.find(',');
        // With no comma left, the count is npos and substr takes the whole remainder, so the last
        // field is kept before the loop ends.
        f.emplace_back(rest.substr(0, comma));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    // Exactly ten fields from here on: a short line gets empty strings for the rest, and surplus
    // fields are dropped. The fixed indices below rely on this.
    f.resize(10);
    NavSector s;
    s.name = text_clip(f[0], 19);
    s.species = text_clip(f[1], 11);
    s.alliance = text_clip(f[2], 9);
    s.location = text_clip(f[3], 14);
    s.planets = static_cast<std::uint8_t>(text_to_int(f[4]));
    s.starstations = static_cast<std::uint8_t>(text_to_int(f[5]));
    s.starbases = static_cast<std::uint8_t>(text_to_int(f[6]));
    s.image_filename = text_clip(f[7], 8);
    s.x = static_cast<std::int16_t>(text_to_int(f[8]));
    s.y = static_cast<std::int16_t>(text_to_int(f[9]));
    sectors.push_back(std::move(s));
}

void parse_region(std::string_view line)
{
    NavRegion r;
    r.name = text_columns(line, 1, 9, true);
    // The name is copied, not linked. A region line that precedes every sector line gets an empty
    // sector name.
    r.sector_name = sectors.empty() ? std::string() : text_clip(sectors.back().name, 31);
    r.type_code = char_at(line, 12);
    for (int k = 0; k < 4; ++k) r.numbers[k] = static_cast<std::uint8_t>(number_in(line, 14 + 3 * k, 3));
    char digit = char_at(line, 26);
    int whole = digit >= '0' && digit <= '9' ? digit - '0' : 0;
    // Units digit and tenths are read separately, skipping column 27: a '2' in column 26 and a 5
    // read from column 28 give 10 * 2 + 5 = 25.
    r.tenths = static_cast<std::int16_t>(10 * whole + number_in(line, 28, 3));
    r.weather_code = char_at(line, 31);
    r.temperature_code = char_at(line, 34);
    r.satellites = static_cast<std::uint8_t>(number_in(line, 36, 3));
    r.lifeforms = static_cast<std::uint8_t>(number_in(line, 39, 3));
    r.minerals = static_cast<std::uint8_t>(number_in(line, 42, 3));
    r.map_name = text_columns(line, 45, 8, true);
    r.chart_x = static_cast<std::uint16_t>(number_in(line, 55, 5));
    // The line length serves as a width that reaches past the end; substr cuts it, so the last
    // field takes all that remains.
    r.chart_y = static_cast<std::uint16_t>(number_in(line, 60, line.size()));
    regions.push_back(std::move(r));
}

void parse_location(std::string_view line)
{
    NavLocation l;
    l.name = text_columns(line, 1, 14, true);
    char flag = char_at(line, 16);
    l.station = flag == 's' || flag == 'S';
    l.price_level = static_cast<std::uint8_t>(number_in(line, 19, 2));
    l.kind = text_columns(line, 21, 2, true);
    l.stock_multiplier = static_cast<std::uint8_t>(number_in(line, 25, 3));
    l.base_security_level = static_cast<std::uint8_t>(number_in(line, 28, line.size()));
    // Taken before the push, the size is the index the new location will have.
    int index = static_cast<int>(locations.size());
    locations.push_back(std::move(l));
    // A location before any region line belongs to no region.
    if (!regions.empty()) {
        // Indices stay right when the location vector grows and moves its elements, which pointers
        // would not. The station flag puts each location in just one of the two lists.
        auto& list = locations.back().station ? regions.back().station_locations : regions.back().other_locations;
        list.push_back(index);
    }
}

const NavLocation* location_of(const std::vector<int>& list, int i)
{
    // Two range checks apply: i against the region's list here, then the stored index against the
    // location vector.
    return i >= 0 && static_cast<size_t>(i) < list.size() ? location_vector_at(list[i]) : nullptr;
}

} // namespace

void navchart_parse(std::string_view body)
{
    // Each parse replaces the whole chart, which also keeps the region indices in step with a
    // location vector that starts at 0.
    navchart_free();
    LineReader reader(body, navchart_line_width);
    std::string_view line;
    while (reader.Next(line)) {
        if (line.starts_with('$')) break;
        // Lines with any other first character, and empty lines, are passed over without an error.
        if (line.starts_with(':'))
            parse_sector(line);
        else if (line.starts_with('.'))
            parse_region(line);
        else if (line.starts_with(','))
            parse_location(line);
    }
}

int navchart_load_bytes(std::span<const std::uint8_t> file)
{
    std::string body;
    // Verification comes before the parse, so a rejected file leaves the present chart untouched.
    if (int r = definition_file_verify(navchart_file, file, body)) return r;
    try {
        navchart_parse(body);
    } catch (const std::bad_alloc&) {
        // Drops the half-built chart; otherwise a later navchart_load could find sectors and
        // regions present and take it as complete.
        navchart_free();
        definition_error("out of memory");
        return 1;
    }
    return 0;
}

int navchart_load()
{
    // Both must be filled to count as loaded, so a chart with sectors but no regions is read
    // again.
    if (!sectors.empty() && !regions.empty()) return 0;
    std::vector<std::uint8_t> bytes;
    if (int r = definition_file_fetch(navchart_file, bytes)) return r;
    return navchart_load_bytes(bytes);
}

void navchart_free()
{
    sectors.clear();
    regions.clear();
    locations.clear();
}

int nav_sector_count()
{
    return static_cast<int>(sectors.size());
}
int nav_region_count()
{
    return static_cast<int>(regions.size());
}
int nav_location_count()
{
    return static_cast<int>(locations.size());
}

const NavSector* nav_sector_at(int i)
{
    return i >= 0 && i < nav_sector_count() ? &sectors[i] : nullptr;
}
const NavRegion* nav_region_at(int i)
{
    return i >= 0 && i < nav_region_count() ? &regions[i] : nullptr;
}
const NavLocation* location_vector_at(int i)
{
    return i >= 0 && i < nav_location_count() ? &locations[i] : nullptr;
}

int location_index_by_name(std::string_view name)
{
    for (int i = 0; i < nav_location_count(); ++i)
        if (text_equals_nocase(locations[static_cast<size_t>(i)].name, name)) return i;
    return -1;
}

int region_location_count_a(const NavRegion* region)
{
    return region ? static_cast<int>(region->station_locations.size()) : 0;
}
int region_location_count_b(const NavRegion* region)
{
    return region ? static_cast<int>(region->other_locations.size()) : 0;
}
const NavLocation* region_location_a(const NavRegion* region, int i)
{
    return region ? location_of(region->station_locations, i) : nullptr;
}
const NavLocation* region_location_b(const NavRegion* region, int i)
{
    return region ? location_of(region->other_locations, i) : nullptr;
}
