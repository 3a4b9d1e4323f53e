// Placeholders of sound, music and the cut-scenes, and the profile and configuration screens.
#include "audio/cutscene.h"
#include "audio/sound.h"
#include "core/frame_state.h"
#include "world/fleet_records.h"
#include "core/input_queues.h"
#include "crew/gamer.h"
#include "crew/record_image.h"
#include "pending/frame_services.h"
#include "pending/pending.h"
#include "pending/music_stream.h"
#include "audio/sound_system.h"
#include "screens/options_screen.h"
#include "screens/profiles.h"

void music_play()
{
    ORVAX_PENDING();
}
void music_stop()
{
    ORVAX_PENDING();
}
void music_update()
{
    ORVAX_PENDING();
}
void music_previous_track()
{
    ORVAX_PENDING();
    pending_record("music_previous_track", nullptr);
}
void music_next_track()
{
    ORVAX_PENDING();
    pending_record("music_next_track", nullptr);
}
void music_build_playlist()
{
    ORVAX_PENDING();
}
int MusicStream::Open(const char*, SoundBuffer*)
{
    ORVAX_PENDING();
    return 0;
}
int SoundBuffer::Refill()
{
    ORVAX_PENDING();
    return 1;
}

int PlayCutscene(const char*, PlatformWindow*, void*, int)
{
    ORVAX_PENDING();
    return 0;
}

int save_profile(int value)
{
    ORVAX_PENDING();
    pending_record("save_profile", nullptr, nullptr, value);
    return 0;
}
void options_screen(int)
{
    ORVAX_PENDING();
}
