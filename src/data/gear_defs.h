#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// "FPGear.INI": the first-person gear profiles of each career.

struct GearItem {
    std::string name;
    float real = 0;
    int i1 = 0; // the count
    int i2 = 0;
    int item = 0; // item number of the ITM_ name
};

enum GearList { gear_standard, gear_primary, gear_secondary, gear_auxiliary, gear_ammo, gear_armor, gear_list_count };

struct PersonalLoadout {
    std::string name;
    std::vector<GearItem> lists[gear_list_count]; // STANDARD, PRIMARY, SECONDARY, AUXILIARY, AMMO, ARMOR
};

struct GearRecord {
    std::string career;
    std::vector<PersonalLoadout> profiles;
};

// Loads "FPGear.ini" into the gear list (emptied first): 0, -1 missing, 1 digest failed ("File
// FPGear.INI authenticity verification failed" in the error log).
int fpgear_load();
int fpgear_load_bytes(std::span<const std::uint8_t> file);
void fpgear_parse(std::string_view body);
void gear_free();

int gear_count();
const GearRecord* gear_at(int i);
// The gear record of a career (ignoring case), or null.
const GearRecord* gear_by_career(std::string_view career);
