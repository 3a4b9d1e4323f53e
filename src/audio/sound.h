#pragma once
// The game's sound effects: 32 channels over the sound layer (audio/sound_system.h). Channel 0 plays
// the queued voices, 1 the bridge chatter, 2 and 3 the engine and thrust loops of the player's craft or
// person, 4 and 5 the wind and rain, 6 the other craft's guns; sound_play hands out 7..31.
#include "core/vector.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ConfigFile;
class SoundBuffer;
struct WorldObject;
struct ShipRecord;

inline constexpr int SOUND_CHANNEL_COUNT = 32;
inline constexpr int SOUND_FIRST_FREE_CHANNEL = 7;

class SoundChannel {
  public:
    ~SoundChannel();
    int Start(SoundBuffer* b);
    void Stop();
    void Release();
    void SetVolume(float v);
    void SetPan(float p);
    void Place3D();
    bool IsPlaying();

    SoundBuffer* buffer = nullptr;
    std::uint8_t loop = 0;
    WorldObject* source = nullptr;
    std::int32_t state = 0;
    char follow_up[32] = {};
    float volume = 0.0f;
    float pan = 0.0f;
    std::uint8_t owns_duplicate = 0;
    // The channel's number, for the event observer.
    int index = 0;
};

class SoundChannelManager {
  public:
    SoundChannelManager();
    ~SoundChannelManager();
    SoundBuffer* LoadSound(const char* name, bool positional);
    int FreeChannel();
    int StartOn(int channel, const char* name, bool positional, float minimum, float maximum);
    int Play(const char* name, const char* follow_up, WorldObject* source, float pan, float volume, float loudness);
    void Step();
    void ForgetObject(const WorldObject* object);
    void StopAll();

    std::vector<std::unique_ptr<SoundBuffer>> loaded_sounds;
    std::array<SoundChannel, SOUND_CHANNEL_COUNT> channels;
    // Duplicates a channel started over while they still played; each is deleted once it has ended.
    std::vector<std::unique_ptr<SoundBuffer>> orphans;
};

// One waiting voice: a copy of its name, the caller's text pointer as its identity, and the game minute
// after which it is dropped unheard.
struct DelayedSound {
    std::unique_ptr<DelayedSound> next;
    const char* identity = nullptr;
    std::string name;
    std::int32_t due_minute = 0;
};

extern SoundChannelManager* sound_channel_manager;
extern int effects_on;
extern int music_on;
extern std::unique_ptr<DelayedSound> delayed_queue;
extern SoundBuffer* music_sound;
extern Vector player_sound_velocity;
extern std::int32_t last_engine_on, last_thrust_kind, last_fleet_slot, last_region_kind;

int sound_init();
void sound_shutdown();
void music_play();
void music_stop();
// Keeps the music playlist going (starts the next track when none plays); called every frame while
// music plays. 1 when the playlist is empty, else 0.
int music_update();
// The previous or next track of the music playlist.
void music_previous_track();
void music_next_track();
// Silences the music and gives it back (the pause).
void music_mute();
void music_unmute();
// Builds the playlist from the music folder.
void music_build_playlist();

// Plays a sound effect on a free channel, placed at the source object when one is given; 1 when it
// started. A loudness in decibels (0: the default) sets the distances a placed sound carries.
int sound_play(const char* wav, const char* follow_up, WorldObject* source, float pan, float volume, float loudness);
// Queues a voice for channel 0; it is dropped unheard when the delay (game minutes) has passed before
// its turn. A second call with the same text pointer re-times the waiting voice.
void sound_queue_delayed(const char* wav, int delay);
// The per-frame sound step.
void sound_update();
// The engine and breathing loops of the object the player controls.
void sound_update_engine(ShipRecord* record);
// The channels that play for the object forget it as their source.
void sound_forget_object(const WorldObject* object);
// Every playing channel goes silent (it plays on) and the engine loops start again.
void sound_mute_channels();
void sound_stop_all_channels();
void sound_enable();
void sound_disable();
// The wind and rain ambience loops at a volume; 0 or less stops them.
void sound_set_wind(float volume);
void sound_set_rain(float volume);
// One of the three gun sounds, played for another craft's gun fire.
void sound_play_gun();
// The generator of the sound choices (the chatter clip, the gun sound, the playlist order): the same
// recurrence as the game's, with a state of its own, so that what a sound draws and when a sound ends
// never moves the world. sound_init seeds it from the game generator's state (read, not drawn).
void sound_srand(std::uint32_t seed);
int sound_rand();
std::uint32_t sound_rand_state();
bool config_effects_on(ConfigFile& config);
bool config_music_on(ConfigFile& config);
bool config_bridge_chatter_on(ConfigFile& config);
// The maximum distance of a placed sound of a loudness in decibels: 10^((dB - 60) / 10).
float sound_loudness_distance(float loudness);

// What the channels do, for test hooks and tools: a start, the end of a sound, a stop, and a
// sound_play dropped for want of a free channel (channel -1).
enum class SoundEvent { start, end, stop, dropped };
extern void (*sound_event_observer)(int channel, SoundEvent event, const char* name);

// Every request of the game's code as it is made, effects on or not: tests of the callers read them.
struct SoundRequest {
    const char* operation; // "sound_play", "sound_queue_delayed" or "sound_play_gun"
    const char* name;
    const char* follow_up;
    WorldObject* source;
    float volume;
    int delay;
    float loudness; // of a placed sound, in decibels
};
extern void (*sound_request_observer)(const SoundRequest& request);
