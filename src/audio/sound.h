#pragma once

void sound_init();
void sound_shutdown();
void music_play();
void music_stop();
// Keeps the music playlist going; called every frame while music plays.
void music_update();
// The previous or next track of the music playlist.
void music_previous_track();
void music_next_track();

struct WorldObject;
struct ShipRecord;

// Plays a sound effect on a free channel, placed at the source object when one is given.
int sound_play(const char* wav, const char* follow_up, WorldObject* source, float pan, float volume, float loudness);
// Queues a sound to play on the voice channel after the delay.
void sound_queue_delayed(const char* wav, int delay_ms);
// The per-frame sound step.
void sound_update();
// The engine and breathing loops of the object the player controls.
void sound_update_engine(ShipRecord* record);
// The channels that play for the object forget it as their source.
void sound_forget_object(const WorldObject* object);
// One of the three gun sounds, played for another craft's gun fire.
void sound_play_gun();
