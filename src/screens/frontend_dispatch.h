#pragma once
#include <cstdint>

// The front end's entry from the game and its screen dispatcher. Every screen is a function running its
// own modal loop and returning the id of the next screen: 0 to leave, 20 to fly. The dispatcher chains
// them through a table indexed by screen id.

using ScreenFunction = int (*)();

// The screen functions by id (null: not a screen of the table). Tests may replace entries and put them
// back with frontend_screens_reset.
inline constexpr int kScreenIdCount = 100;
extern ScreenFunction frontend_screens[kScreenIdCount];
void frontend_screens_reset();

extern std::uint8_t scenario_choice_pending; // a new career must still pick its scenario on the Miscon
extern std::int16_t last_entry_screen;       // the id the front end was last entered with; -1 at first
extern std::int32_t front_end_visited;       // set on entry with a new id, cleared when play resumes
extern std::int32_t shell_use_count;         // nesting depth of frontend_dispatch
extern std::uint8_t navitron_visited;        // the Navitron ran; its course goes to the ship on return
extern std::int32_t current_save_slot;       // -1 for none

// Called by the game loop whenever active_screen is not 20; the new session result.
int frontend_from_game();
// Runs the dispatcher from a screen id (18 becomes 17 when there is no ship to run it on).
int frontend_enter(int screen);
// Runs screens until one yields 0 or the session result is set; the last id acted on.
int frontend_dispatch(int screen);
// The quit confirmation: true for yes.
bool quit_confirm_screen();
// Hands a Navitron destination to the player's craft after the front end.
void apply_navitron_course();
// The game loop's step after a scenario start.
void post_restart_step();

// The shell art and sounds every screen shares, loaded by the outermost dispatch.
void frontend_load_shell();
void frontend_free_shell();

// Sees the dispatcher (for the tools): each id acted on, each screen function run (by the table's name),
// the shell's load and free and each resize of the window.
struct FrontendObserver {
    void (*dispatch)(int id) = nullptr;
    void (*screen)(const char* name) = nullptr;
    void (*shell)(bool loaded) = nullptr;
    void (*resize)(int width, int height) = nullptr;
};
extern FrontendObserver frontend_observer;

// Forgets the front end's process-wide state (the tools and tests).
void frontend_reset();
