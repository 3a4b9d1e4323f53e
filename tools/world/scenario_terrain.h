#pragma once
#include <string>
#include <vector>

struct Gamer;

// `orvax-tool scenario` on a planet surface: the start fields of a surface start, the terrain engine
// started on a recording device when the start region is a planet surface, and the actions that print
// the game's ground queries.

struct SurfaceStartFields {
    std::string place, zone, scene;
    bool day_offset_set = false;
    long long day_offset = 0;
};

// Takes a start field (--place, --zone, --scene, --day-offset) with its value; false when the option is
// none of them, `error` set when the value is refused.
bool scenario_surface_field(const std::string& option, const std::string& value, SurfaceStartFields& fields,
                            std::string& error);
void scenario_surface_fill(Gamer& g, const SurfaceStartFields& fields);
// The day offset, which a scenario start clears, set again and the current planet's clock set by it.
void scenario_surface_after_restart(const SurfaceStartFields& fields);

// Whether the option is a terrain action (--view N, --ground X,Y, --names X,Y, --time X,Y); its numbers.
bool scenario_terrain_action(const std::string& option);
bool scenario_terrain_parse(const std::string& option, const std::string& value, std::vector<double>& numbers);
// Prints what the action asks; false when it cannot run.
bool scenario_terrain_perform(const std::string& option, const std::vector<double>& numbers);

// Starts the terrain engine on a recording device when the named start region is a planet surface; the
// engine and device stay until scenario_terrain_stop.
void scenario_terrain_start(const std::string& region_name);
void scenario_terrain_stop();
