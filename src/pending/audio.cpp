// Placeholders of the music player and the cut-scenes.
#include "audio/cutscene.h"
#include "audio/sound.h"
#include "audio/sound_system.h"
#include "pending/frame_services.h"
#include "pending/music_stream.h"
#include "pending/pending.h"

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
void music_mute()
{
    ORVAX_PENDING();
    pending_record("music_mute", nullptr);
}
void music_unmute()
{
    ORVAX_PENDING();
    pending_record("music_unmute", nullptr);
}
void music_build_playlist()
{
    ORVAX_PENDING();
}
int MusicStream::Open(const char*, SoundBuffer*)
{
    ORVAX_PENDING();
    // Zero reports a failed open, so a caller gets no stream whatever name it passes.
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

