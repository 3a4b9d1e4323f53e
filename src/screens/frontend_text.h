#pragma once
#include <cstdint>
#include <string>

// Text of the front-end screens in the front-end font and the current text colour, and the keyboard and
// mouse helpers of the screens. The print functions take x first, the aligned ones y first.

extern std::uint32_t current_text_colour;    // starts white
extern std::uint32_t text_background_colour; // box behind every text; 0xff000000 means no box

// Sees every front-end text drawn: where it starts (after alignment), the text and its colour.
extern void (*frontend_text_observer)(int x, int y, const char* text, std::uint32_t colour);

// Alignment: 0 left/top, 1 right/bottom, 2 centre.
void fe_draw_text(const char* text, int x, int y, std::uint32_t colour, int horizontal, int vertical);
void print_left(const char* text, int x, int y);
void print_right(const char* text, int x, int y);
void print_centre(const char* text, int x, int y);
int text_width(const char* text);
int text_height(const char* text);
// The text as it fits in `room` pixels of the current font: whole when it fits, else cut short and ended
// in a full stop (the roster's way with a long name); empty when not even the stop fits.
std::string text_cut_to_width(const char* text, int room);
int text_align_x(int x, int alignment, const char* text);
void text_aligned(int y, int x, int alignment, const char* text);
void text_right_yx(int y, int x, const char* text);
void text_centre_yx(int y, int x, const char* text);
void text_left_yx(int y, int x, const char* text);
void text_right(const char* text, int y, int x);
void text_centre(const char* text, int y, int x);
void text_left(const char* text, int y, int x);
void text_colour(std::uint32_t argb);
void text_background(std::uint32_t argb);

// The font of the "JXFEFontName", "JXFEFontSize" and "JXFEFontFlags" settings into `handle` (-1 when it
// cannot be made); true on success.
bool frontend_font_load(int& handle);
void frontend_font_free(int& handle);
// Null: the shell's font; a handle below 0 selects the device's font 1.
void frontend_font_select(const int* handle);

// The lowest Windows virtual key held, leaving out the mouse buttons and the modifiers; 0 for none.
int first_pressed_vkey();
// The next typed character, 0 when none is waiting.
int next_typed_char();
// The next typed character in upper case; else a mouse click (13 left, 32 right); else the modifiers
// held in the high byte (2 Alt, 1 Shift, 4 Ctrl).
int key_with_modifiers();
// 13 for a new press of the left button, 32 of the right, reported once per press; else 0.
int mouse_click();
// Shift, Alt and Ctrl held (the core's shift_down and alt_down are the window procedure's own state).
bool shift_held();
bool alt_held();
bool ctrl_held();

// One masked text entry outside the hot zones, following the text-field rules: begin draws the caret;
// each key returns 1 on Enter (finished text), -1 on Escape (emptied), else 0.
void masked_text_entry_begin(const char* mask, int x, int y);
int masked_text_entry(int key);
const char* masked_text_entry_text();
void masked_text_entry_free();

// The commander's caste has rank titles (castes 0, 1, 2 and 6).
bool caste_has_ranks();
