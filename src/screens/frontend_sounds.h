#pragma once

// The shell's pictures and sounds, shared by every screen: loaded when the outermost front-end
// dispatch starts and freed when it ends (the slots are here; the dispatcher fills them).
#include "screens/screen_image.h"

class SoundBuffer;

extern ScreenImage shell_arrows[6][2];   // "ar%d%d.bmp"
// Loads (true) or frees the shell's arrows.
void shell_arrows_load(bool load);
extern ScreenImage shell_popups[12];     // "imenu%d.bmp", two per permission row
extern ScreenImage shell_corners[2][2];  // "menu-tl.bmp", "menu-tr.bmp", "menu-bl.bmp", "menu-br.bmp"
extern ScreenImage shell_box;            // "thebox.bmp"
extern int shell_font;                   // the front-end font, -1 for none

extern SoundBuffer* frontend_slide_sound;  // "fe09.wav"
extern SoundBuffer* frontend_click_sound;  // "fe03.wav"
extern SoundBuffer* frontend_popup_sound;  // "fe04.wav"
extern SoundBuffer* frontend_select_sound; // "fe01.wav"
extern SoundBuffer* frontend_screen_sound; // "fe06.wav"
extern SoundBuffer* frontend_spare_sound;  // "fe05.wav"

// A plain sound of the main resource set; null without a sound system.
SoundBuffer* frontend_sound_load(const char* file);
// Plays at full volume, once, when sound effects are on and the sound exists.
void frontend_sound_play(SoundBuffer* sound);
void frontend_sound_stop(SoundBuffer* sound);
void frontend_sound_free(SoundBuffer*& sound);

// Sees every sound the front end plays (file name, true: only while sound effects are on) or stops (false).
extern void (*frontend_sound_observer)(const char* file, bool play);
