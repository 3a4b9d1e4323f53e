#pragma once
#include <string>

#include "core/frame_state.h"

struct NavRegion;
struct NavSector;

// Where the commander is, resolved before a screen runs: the chart region and sector and the texts of
// the Navitron, Tradcom and Commlink screens.

// The outcome code that the Commlink shows ("K", "D", ... with an optional location): the game's
// screen message.
inline std::string& commlink_report_code = screen_message;

extern const NavRegion* current_nav_region;
extern const NavSector* current_nav_sector;
extern std::string navitron_location_label; // at most 10 characters
extern std::string commlink_location;

// Resolves the location for the active screen; the report code is used up.
void current_location_name();
// The chart location whose market became the commander's trading base, -1 for none.
extern int current_base_location;
// The location name the last current_location_name settled on.
extern std::string current_location_text;
// Forgets the resolved region, sector and texts.
void current_location_reset();
