#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// "LBASES.INI": the bases where a career can start.

struct LaunchBase {
    std::string name;
    std::string location;    // the region's name; a final 'Z' marks a region in space
    std::string race;        // or "MIXED"
    std::string affiliation; // the caste: MILITARY, INSURGENT, EARTHCOM ...
    std::string text1;       // the zone
    std::string text2;
    std::string text3;
};

// LBASES.INI from the main resource set; nothing when the table is already loaded. 0, or 1 with its
// error-log line ("unable to access LBASES.INI", "File LBASES.INI authenticity verification failed").
int bases_load();
int bases_load_bytes(std::span<const std::uint8_t> file);
void bases_parse(std::string_view body);
void bases_free();

bool bases_loaded();
int launch_base_count();
// Base i, or null when i is not below the count (where the table's terminator stands).
const LaunchBase* launch_base_at(int i);
