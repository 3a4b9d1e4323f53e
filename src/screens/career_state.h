#pragma once
// What the career screen shares with the character creation form that it opens on an empty profile.
#include <cstdint>

extern int selected_profile;      // the selected profile row of the career screen, -1 none
extern uint8_t career_form_open;  // set while the character creation form is open: the buttons are dead
extern uint16_t profile_changed;  // set by a new career or a restored slot; the career screen clears it

// Redraws the career and save-game screens' buttons for the current mode and state.
void slot_screen_buttons();

// The character creation form over the career screen: 0 or more when the choices are accepted, a
// negative value when the player cancelled.
int character_form();
// Turns the form's choices into the fresh commander record the career screen has just made.
void apply_new_career();
