#pragma once
// The options the game reads from the configuration.

// "SoundFXVolume" and "MusicVolume": 0..10 on the configuration screen, but any integer in the file.
int option_sound_fx_volume();
int option_music_volume();
