// Placeholders of sound, music and the cut-scenes, and the profile screens.
#include "audio/cutscene.h"
#include "audio/sound.h"
#include "pending/pending.h"
#include "pending/sound_system.h"
#include "screens/profiles.h"

SoundSystem* sound_system = nullptr;
SoundSystem::~SoundSystem()
{
    ORVAX_PENDING();
}
void SoundSystem::Update()
{
    ORVAX_PENDING();
}

void sound_init()
{
    ORVAX_PENDING();
}
void sound_shutdown()
{
    ORVAX_PENDING();
}
void music_play()
{
    ORVAX_PENDING();
}
void music_stop()
{
    ORVAX_PENDING();
}

int PlayCutscene(const char*, PlatformWindow*, void*, int)
{
    ORVAX_PENDING();
    return 0;
}

int save_profile(int)
{
    ORVAX_PENDING();
    return 0;
}
