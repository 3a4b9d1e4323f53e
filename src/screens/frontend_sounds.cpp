/*
 * Holds the pictures and sounds the screens share and wraps the sound system for them; the sound
 * slots are null until the dispatcher loads them, and play, stop and free all accept null.
 */
#include "screens/frontend_sounds.h"

#include "audio/sound.h"
#include "audio/sound_system.h"
#include "core/game_config.h"

#include <memory>

ScreenImage shell_arrows[6][2];
ScreenImage shell_popups[12];
ScreenImage shell_corners[2][2];
ScreenImage shell_box;
int shell_font = -1;

SoundBuffer* frontend_slide_sound = nullptr;
SoundBuffer* frontend_click_sound = nullptr;
SoundBuffer* frontend_popup_sound = nullptr;
SoundBuffer* frontend_select_sound = nullptr;
SoundBuffer* frontend_screen_sound = nullptr;
SoundBuffer* frontend_spare_sound = nullptr;

void (*frontend_sound_observer)(const char*, bool) = nullptr;

SoundBuffer* frontend_sound_load(const char* file)
{
    return SoundSystem::Load(file, 0);
}

void frontend_sound_play(SoundBuffer* sound)
{
    if (!config_effects_on(game_config) || !sound) return;
    if (frontend_sound_observer) frontend_sound_observer(sound->name, true);
    sound->SetVolume(1.0f);
    sound->Play(0);
}

void frontend_sound_stop(SoundBuffer* sound)
{
    if (frontend_sound_observer && sound) frontend_sound_observer(sound->name, false);
    if (sound) sound->Stop();
}

void frontend_sound_free(SoundBuffer*& sound)
{
    // Takes ownership, so the buffer is deleted on return. The slot is null by then, and freeing
    // it again does nothing.
    std::unique_ptr<SoundBuffer> owned(sound);
    sound = nullptr;
}
