#pragma once
#include <cstdint>

class SoundBuffer;

// The Tactical computer (screen 19): the ship's computer for the people aboard and what the craft carry.
// Its main screen is a background with four page buttons in zone layer 1 that stay live on every page;
// a click on one ends the running loop with the page's value, and the loop below opens that page.

inline constexpr int TACTICAL_SCREEN = 19;
enum : int { TACTICAL_LOADOUT_PAGE = 1, TACTICAL_LAUNCH_PAGE = 2, TACTICAL_CREW_PAGE = 3, TACTICAL_MEDIBAY_PAGE = 4 };

// The page buttons, rectangles row first (top, left, bottom, right) and the page value, in the order
// crew, launch, loadout, medibay.
inline constexpr int TACTICAL_PAGE_BUTTONS = 4;
extern const std::int32_t tactical_page_buttons[TACTICAL_PAGE_BUTTONS][5];

// "fe02.wav", held while the screen is open; the loadout pages play it.
extern SoundBuffer* tactical_sound;
// The front-end font the screen makes for its pages' headers and names (-1 while closed).
extern int tactical_font;

int tactical_screen();
// The launch button is there when the second figure of the ship class's CREW entry of pilots is not 0.
bool tactical_launch_button_shown();
// The computer works while docked; undocked it needs ship systems 3 and 12.
bool tactical_computer_destroyed();
// Layer 1: the hover catcher and the page buttons the class allows.
void tactical_add_page_buttons();
// Runs pages by the values their loops end with until one ends with something other than a page value;
// the first comes from the main screen's own loop.
int tactical_page_loop();

// The pages: each runs its own loop under the page buttons and answers a page value 1..4 or a screen id.
int loadout_page();           // 1
int tactical_launch_screen(); // 2
int crew_page();              // 3, screens/crew_page.h
int medibay_page();           // 4
