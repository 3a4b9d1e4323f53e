#pragma once
#include <cstdint>

// Field accessors of definition records that the trading, log and loadout screens read; a null
// record gives an empty text or 0.

struct AssetClass;
struct ItemDefinition;
struct NavLocation;
struct NavRegion;
struct NavSector;

// The item type text; for an asset class its type text ("armed transport" ...).
const char* item_type_code(const ItemDefinition* item);
const char* item_type_code(const AssetClass* asset);
// The item's system-component text.
const char* item_system_text(const ItemDefinition* item);

const char* star_system_species(const NavSector* system);
const char* star_system_alliance(const NavSector* system);
const char* star_system_location(const NavSector* system);
std::uint8_t star_system_planets(const NavSector* system);
std::uint8_t star_system_stations(const NavSector* system);
std::uint8_t star_system_bases(const NavSector* system);

char region_type_letter(const NavRegion* region);
char region_weather_letter(const NavRegion* region);
char region_temperature_letter(const NavRegion* region);
std::uint8_t region_satellites(const NavRegion* region);
std::uint8_t region_lifeforms(const NavRegion* region); // percent
std::uint8_t region_minerals(const NavRegion* region);  // percent

const char* location_class_level(const NavLocation* location);

// Sets the configuration's "PlayerProfile".
void option_set_player_profile(int profile);
