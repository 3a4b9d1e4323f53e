#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// "NAVCHART.INI": the sectors, regions and locations of the navigation chart.

struct NavSector {
    std::string name;     // 19 characters
    std::string species;  // 11
    std::string alliance; // 9
    std::string location; // 14
    std::uint8_t planets = 0;
    std::uint8_t starstations = 0;
    std::uint8_t starbases = 0;
    std::string image_filename; // 8
    std::int16_t x = 0;
    std::int16_t y = 0;
};

struct NavRegion {
    std::string name;             // 9 characters
    std::string sector_name;      // the sector line above it (31 characters)
    char type_code = 0;           // column 12
    std::uint8_t numbers[4] = {}; // columns 14, 17, 20, 23
    std::int16_t tenths = 0;      // "d.d" at column 26, in tenths
    char weather_code = 0;        // column 31
    char temperature_code = 0;    // column 34
    std::uint8_t satellites = 0;
    std::uint8_t lifeforms = 0;
    std::uint8_t minerals = 0;
    std::vector<int> station_locations; // location indices
    std::vector<int> other_locations;
    std::string map_name; // 8 characters
    std::uint16_t chart_x = 0;
    std::uint16_t chart_y = 0;
};
// Where a region sits on the galaxy picture, in its pixels.
inline std::uint16_t chart_region_map_x(const NavRegion& r) { return r.chart_x; }
inline std::uint16_t chart_region_map_y(const NavRegion& r) { return r.chart_y; }

struct NavLocation {
    std::uint8_t price_level = 0; // the market's price factor is 10 x level + 100
    std::string kind;             // two letters
    std::uint8_t stock_multiplier = 0;
    std::uint8_t base_security_level = 0; // not 0: restricted goods are traded
    std::uint8_t station = 0;
    std::string name;
};

// NAVCHART.INI from the main resource set; nothing when sectors and regions are loaded. 0, or 1 with
// its error-log line ("unable to access NAVCHART.INI", "File NAVCHART.INI authenticity verification
// failed").
int navchart_load();
int navchart_load_bytes(std::span<const std::uint8_t> file);
void navchart_parse(std::string_view body);
void navchart_free();

int nav_sector_count();
int nav_region_count();
int nav_location_count();
const NavSector* nav_sector_at(int i);
const NavRegion* nav_region_at(int i);
const NavLocation* location_vector_at(int i);
// The index of the first location of that name (ignoring case), -1 when the chart lacks it.
int location_index_by_name(std::string_view name);

// Locations of a region's station list (a) and other list (b).
int region_location_count_a(const NavRegion* region);
int region_location_count_b(const NavRegion* region);
const NavLocation* region_location_a(const NavRegion* region, int i);
const NavLocation* region_location_b(const NavRegion* region, int i);
