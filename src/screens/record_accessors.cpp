/*
 * Reads single fields out of item, asset and navigation records for the screens, so that a caller
 * can pass on the result of a failed lookup without testing it. The record texts are handed out as
 * pointers, not copies, so they must not outlive the record they came from. At the end are a
 * configuration setter and three small methods of Gamer.
 */
#include "screens/record_accessors.h"

#include "core/game_config.h"
#include "crew/gamer.h"
#include "data/asset_classes.h"
#include "data/item_defs.h"
#include "data/nav_chart.h"

const char* item_type_code(const ItemDefinition* item)
{
    return item ? item->item_type.c_str() : "";
}

const char* item_type_code(const AssetClass* asset)
{
    return asset ? asset_type_text(asset).c_str() : "";
}

const char* item_system_text(const ItemDefinition* item)
{
    return item ? item->sys_component.c_str() : "";
}

const char* star_system_species(const NavSector* system)
{
    return system ? system->species.c_str() : "";
}

const char* star_system_alliance(const NavSector* system)
{
    return system ? system->alliance.c_str() : "";
}

const char* star_system_location(const NavSector* system)
{
    return system ? system->location.c_str() : "";
}

std::uint8_t star_system_planets(const NavSector* system)
{
    return system ? system->planets : 0;
}

std::uint8_t star_system_stations(const NavSector* system)
{
    return system ? system->starstations : 0;
}

std::uint8_t star_system_bases(const NavSector* system)
{
    return system ? system->starbases : 0;
}

char region_type_letter(const NavRegion* region)
{
    // The zero character ends a C text, so a caller that prints it within one gets nothing after
    // it.
    return region ? region->type_code : '\0';
}

char region_weather_letter(const NavRegion* region)
{
    return region ? region->weather_code : '\0';
}

char region_temperature_letter(const NavRegion* region)
{
    return region ? region->temperature_code : '\0';
}

std::uint8_t region_satellites(const NavRegion* region)
{
    return region ? region->satellites : 0;
}

std::uint8_t region_lifeforms(const NavRegion* region)
{
    return region ? region->lifeforms : 0;
}

std::uint8_t region_minerals(const NavRegion* region)
{
    return region ? region->minerals : 0;
}

const char* location_class_level(const NavLocation* location)
{
    return location ? location->kind.c_str() : "";
}

void option_set_player_profile(int profile)
{
    // Changes the value held in game_config; no save is asked for here.
    game_config.SetInt("PlayerProfile", profile);
}

Gamer* Gamer::set_service_points(std::int16_t value)
{
    // The points are kept in demerits, the field that the statistics panel shows as violations.
    demerits = value;
    return this;
}

const char* Gamer::current_loc() const
{
    // Points into the commander's own buffer, so a later change of location shows through a
    // pointer that was kept.
    return location_text;
}

const char* Gamer::hsd_nav_point_text() const
{
    return hsd_nav_point;
}
