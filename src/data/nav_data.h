#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// "NAVDATA.INI": named numbers of the navigation places.

struct NavDataEntry {
    std::string name;
    int code = 0;
};

// NAVDATA.INI from the main resource set; nothing when the table is already loaded. 0, or 1 with its
// error-log line ("unable to access NAVDATA.INI", "File NAVDATA.INI authenticity verification failed").
int navdata_load();
int navdata_load_bytes(std::span<const std::uint8_t> file);
void navdata_parse(std::string_view body);
void navdata_free();

bool navdata_loaded();
int nav_data_count();
// Entry i in file order, or null.
const NavDataEntry* nav_data_at(int i);
// The number of a name (ignoring case), or -1 when the table lacks it.
int nav_data_code(std::string_view name);
