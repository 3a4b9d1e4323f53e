#include "screens/game_options.h"

#include "core/game_config.h"

int option_sound_fx_volume()
{
    return game_config.GetInt("SoundFXVolume");
}

int option_music_volume()
{
    return game_config.GetInt("MusicVolume");
}
