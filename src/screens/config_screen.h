#pragma once
#include <cstdint>
#include <utility>
#include <vector>

// The configuration screen (screen 7): the player's settings of qxconfig.ini as rows of choices stepped
// with arrow buttons, a controls page with the flight-controller rows and the joystick bindings, and
// buttons to store the choices, reload them from the configuration and leave.

inline constexpr int kOptionChoiceMax = 12;
inline constexpr int kOptionRowCount = 27; // 22 option rows, then 5 controller rows
inline constexpr int kControllerRowFirst = 22;
inline constexpr int kBindingRowMax = 60;

struct OptionRow {
    std::int32_t slot; // index into config_choices
    const char* key;
    const char* label;
    const char* choices[kOptionChoiceMax]; // ended by a null or an empty text
    std::int32_t default_choice;
    std::int32_t width; // widest choice + 2 pixels, measured when the screen opens
};

struct BindingRow {
    const char* label;   // null ends the group; "" for the blank rows under the controller rows
    std::int32_t command; // 0: none (the blank rows)
    char binding[256];
};

struct BindingGroup {
    const char* title;
    BindingRow rows[kBindingRowMax];
};

extern OptionRow option_rows[kOptionRowCount];
extern BindingGroup binding_groups[2];
// The current choice of each row, by slot.
extern std::int16_t config_choices[kOptionRowCount];
// Set by options_screen: the screen opens and closes a scene of its own.
extern int config_in_game;
// The Resolution setting as last loaded: shown when it is none of the listed sizes (or the list is empty).
extern char config_stored_resolution[32];

// Runs the screen; the id of the screen to go back to.
int config_screen();

// Configuration -> bindings and current choices; current choices and bindings -> configuration.
void config_load_values();
void config_store_values();

// The Resolution row's choices from the current adapter's display modes; the list form takes the
// (width, height) pairs directly.
void display_mode_list();
void display_mode_list(const std::vector<std::pair<int, int>>& modes);

// The number of choices of a row (at most `limit`), and the choice one step forward or back from the
// row's current one (the current one when the row has no choices).
int option_choice_count(const OptionRow& row, int limit);
int option_step(int row, bool forward, int limit);
// The text of a row's current choice as the screen shows it.
const char* option_choice_text(int row);

// The binding editor on row `row` of the shown group: waits (through screen_flip) for a control and
// binds it, or a plain click cancels. True when a binding was taken.
bool binding_edit(int row);
