/*
 * Reads the volume and lighting options from game_config at each call, bounding the volumes and
 * turning null text into an empty string.
 */
#include "screens/game_options.h"

#include "core/game_config.h"

#include <algorithm>

int option_sound_fx_volume()
{
    return std::clamp(game_config.GetInt("SoundFXVolume"), 0, 10);
}

int option_music_volume()
{
    return std::clamp(game_config.GetInt("MusicVolume"), 0, 10);
}

const char* option_lighting_quality()
{
    const char* text = game_config.GetString("LightingQuality");
    return text ? text : "";
}
