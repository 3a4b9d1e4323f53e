#pragma once
#include <cstdint>
#include <string>

// The game as a whole: start-up, the outer loop between the start menu and the game, and shutdown.

class GfxDevice;
class Gamer;
struct ShipRecord;
class FrameScope;

extern Gamer* gamer;               // the commander record, null when none exists
extern ShipRecord* player_object;  // the fleet craft the player controls, null before a scenario
extern GfxDevice* gfx_device;      // the one graphics device
extern std::int16_t active_screen; // front-end screen ids
extern std::int16_t return_screen;
extern FrameScope* frame_scope; // the open frame, null between frames
extern int random_table[97];
extern int resource_main;                  // the first language set
extern int resource_handles[5];            // the five sets opened by init, in their order
extern std::uint8_t* contact_list_storage; // the radar contact list's 8500 bytes
extern int loaded_profile;                 // the profile of the saved game last restored, -1 when none
extern int shutdown_done;
extern int resources_opened;
extern std::string working_dir; // the current directory taken by game_main

// Runs the whole game; returns the value of shutdown.
int game_main();
// Builds every process-wide table and device; ends the process itself on failure.
void init();
// Releases everything the initialisation built; only the first call releases (the explosion settings
// file is closed on every call). Returns 0.
int shutdown();
void free_static_data();
// Loads language n - 1 for n in 1..10 (as a 16-bit value); other values do nothing.
void language_select(int n);

// The file names of the five resource sets for language_index, in the order init opens them. An index
// outside 0..4 is first set to 0 (and language 1 selected).
void resource_set_names(const char* names[5]);

// One rendered frame: the constructor ends the previous frame and begins a new one; the destructor ends
// the scene, pumps the messages and presents.
class FrameScope {
  public:
    FrameScope();
    ~FrameScope();
    FrameScope(const FrameScope&) = delete;
    FrameScope& operator=(const FrameScope&) = delete;
};
