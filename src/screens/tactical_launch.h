#pragma once
#include "screens/screen_chrome.h"
#include "screens/screen_image.h"

#include <cstdint>
#include <string>

struct HotZone;
class SoundBuffer;

// The Tactical computer's launch control page: one craft of the capital ship (kind 1 fighters, 2
// shuttles, 3 other craft) with its flight status, systems, reactor charge and crew; a fighter's
// mission, automatic arming, flight engineers, pilot and co-pilot, a shuttle's or other craft's order.
// Every change is written into the commander record at once.

// The craft shown: the craft selection of the computer screens.
inline std::int32_t& launch_kind = craft_selection_kind;
inline std::int32_t& launch_craft = craft_selection_index;

// "lamenu0.bmp" and "lamenu1.bmp" (highlighted): one row of 23 pixels per kind.
extern ScreenImage launch_kind_strips[2];
// "fe08.wav" while the page is open.
extern SoundBuffer* launch_sound;
// The pilot post whose portrait is shown, -1 none.
extern std::int32_t launch_hovered_pilot;

int tactical_launch_screen();
void launch_page_draw();
// Fighters in state 3 or 13; shuttles, other craft and drones (kind 5) in state 3.
bool craft_destroyed(int kind, int index);

// The kind menu over the kind selector; a kind the class has no craft of changes nothing.
void launch_kind_menu();
// Steps the fighter's mission (0..9), the shuttle's order (0..8) or the other craft's order (0..3).
void launch_step_order(int delta);
// Automatic arming 11 <-> manual 12.
void launch_toggle_arming();
// delta 1: a flight engineer on station readies the fighter (at most two); below 1 the first one
// readying it goes back on station.
void launch_flight_engineers(int delta);
void launch_pilot_roster();
// A pilot post, or -1 to dismiss.
void launch_assign_pilot(int post);
void launch_assign_copilot(int post);
std::int32_t launch_pilot_hover(HotZone* zone);

// Texts of the page's value rows, as drawn.
std::string launch_engineers_text(int k);
// "VACANT", "COMMANDER" or the pilot's name of roster pilot number `pilot` (0..7, 253, 255).
std::string launch_pilot_name(int pilot);
