#pragma once
// The save slots of a player profile and the screens that list them: ten files per profile, each a
// whole commander save file (the record, the captain's log and the world's saved game) under a name the
// player gave it. The profile column (left) and the slot column (right) are shared by the save-game
// screen and the career screen.
#include "screens/screen_image.h"

#include <cstdint>
#include <string>

class Gamer;
struct HotZone;

inline constexpr int kSlotCount = 10;
inline constexpr int kProfileCount = 10;
inline constexpr int kNoProfile = 99;
inline constexpr int kSlotNameLength = 25; // what the slot-name dialog takes
extern const char* const slot_available_name; // "AVAILABLE"

// The slot column: each slot's name ("AVAILABLE" when the slot holds nothing usable) and whether its
// row is a button.
extern char slot_names[kSlotCount][32];
extern std::uint8_t slot_selectable[kSlotCount];
// The profile column: 0 not a button, 1 a career exists, 3 an empty profile; the text of each row.
extern int profile_row_state[kProfileCount];
extern std::string profile_row_text[kProfileCount];
extern int profile_row_current;          // the row profile_row_draw draws next
extern std::uint8_t profile_row_loaded;  // the record being drawn came from a saved game
extern int selected_slot;                // -1 none
extern int slot_screen_mode;             // 0 restore, 1 save, 2 new career
extern std::uint8_t prompt_open;         // the confirmation prompt is open: row clicks are ignored

// The pictures of the slot screens: the row button and its highlighted copy, the buttons by kind (0 save,
// 1 leave, 2 delete, 3 restore) and state (0 dead, 1 live), the slot-name dialog.
struct SlotScreenImages {
    ScreenImage row, row_lit;
    ScreenImage buttons[4][2];
    ScreenImage dialog;
};
extern SlotScreenImages slot_images;
void slot_screen_images_load(bool dialog);
void slot_screen_images_free();

// PlayerProfile when it is 0..9, else 99 (no profile).
int current_profile();
// "save/player<p>.sg<s>" through the save folder's path helper.
std::string save_slot_path(int profile, int slot);
// A typed slot name as it is stored: at most 25 characters, without trailing blanks or control bytes.
std::string slot_name_trimmed(const char* name);

// Reads the names of the ten slots of a profile (no drawing): a slot that is missing, fails its digest
// or carries another tag is "AVAILABLE". A row is selectable with `all_selectable`, else when its name
// is neither "<BLANK>" nor "AVAILABLE".
void save_slot_names_read(int all_selectable, int profile);
// Reads the names and draws the slot column, its rows buttons in layer 3 (not in the new-career mode).
void save_slot_list(int all_selectable, int profile);
// Writes slot `slot` of the current profile from the running career (the world's saved game renewed
// first, a line in the captain's log). False, the old slot file and the log as they were and "Error
// saving profile" in the error log, when it cannot be written.
bool save_slot(int slot, const char* name);
// Makes slot `slot` of the current profile the running career: the file is read and checked whole first,
// then the captain's log, the world's saved game and the record are replaced. False with the reason, and
// nothing changed, for a missing, damaged or foreign file.
bool restore_slot(int slot, std::string& reason);

std::int32_t slot_row_clicked(HotZone* zone);
// Draws a row's button plain or highlighted (with its text again) and presents the frame; nothing for a
// row below 0.
void slot_row_highlight(int row, bool highlighted, bool slot_column);
void slot_screen_cancel_button();
// Draws profile row profile_row_current for the record (the profile's commander, or a blank one).
void profile_row_draw(Gamer& record);
std::int32_t profile_row_clicked(HotZone* zone);
