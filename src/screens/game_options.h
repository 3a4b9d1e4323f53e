#pragma once
// The options the game reads from the configuration.

// "SoundFXVolume" and "MusicVolume": 0..10, the index of the configuration screen's choice; a value
// outside that range in the file is taken as the nearest end.
int option_sound_fx_volume();
int option_music_volume();
// "LightingQuality": "HIGH", "MEDIUM" or "LOW" (any other text of the file as it is).
const char* option_lighting_quality();
