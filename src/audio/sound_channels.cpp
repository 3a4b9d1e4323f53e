/*
 * Runs the game's sound effects over a fixed set of channels, each holding at most one buffer,
 * either shared from the manager's cache or a duplicate of its own. Requests come in through the
 * free functions, which start no effect while effects are off, and reach SoundChannel::Start by
 * way of LoadSound. sound_update is the frame step: it drives the music, takes the player's
 * velocity, then lets Step start voices and chatter and place the sounds. IsPlaying has to be
 * polled, because it releases ended sounds and starts their follow-ups. sound_init comes first,
 * since it makes the manager.
 */
#include "audio/sound.h"
#include "audio/sound_system.h"

#include "core/fatal_error.h"
#include "core/frame_state.h"
#include "core/game_config.h"
#include "core/game_random.h"
#include "core/start_switches.h"
#include "data/connect.h"
#include "hud/camera.h"
#include "hud/contact_markers.h"
#include "hud/view_state.h"
#include "models/model_node.h"
#include "world/fleet_records.h"
#include "world/group.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <strings.h>

SoundChannelManager* sound_channel_manager = nullptr;
int effects_on = 0;
int music_on = 0;
std::unique_ptr<DelayedSound> delayed_queue;
SoundBuffer* music_sound = nullptr;
Vector player_sound_velocity(0.0f, 0.0f, 0.0f);
// What sound_update_engine last acted on. -1 matches no engine or thrust value it computes, so the
// next call sees a change.
std::int32_t last_engine_on = -1, last_thrust_kind = -1, last_fleet_slot = -1, last_region_kind = -1;
void (*sound_event_observer)(int channel, SoundEvent event, const char* name) = nullptr;
void (*sound_request_observer)(const SoundRequest& request) = nullptr;

namespace {

std::uint32_t sound_rand_value = 1;

constexpr float kVoiceVolume = 0.955f;
constexpr float kChatterVolume = 0.855f;
constexpr float kGunVolume = 0.8f;
constexpr float kMinimumDistance = 1000.0f;
constexpr float kMaximumDistance = 100000.0f;
constexpr int kChaseView = 31;
const char* const kChatter[4] = {"SHIP_CHATTER1.WAV", "SHIP_CHATTER2.WAV", "SHIP_CHATTER3.WAV",
                                 "SHIP_CHATTER4.WAV"};

void tell(int channel, SoundEvent event, const char* name)
{
    if (sound_event_observer) sound_event_observer(channel, event, name ? name : "");
}

void request(const char* operation, const char* name, const char* follow_up, WorldObject* source, float volume,
             int delay, float loudness = 0.0f)
{
    if (sound_request_observer) sound_request_observer({operation, name, follow_up, source, volume, delay, loudness});
}

void copy_name(char (&out)[32], const char* text)
{
    // Cuts at 31 characters so the terminating zero fits; a null text gives an empty name.
    std::size_t n = 0;
    for (; text && text[n] && n < sizeof out - 1; ++n) out[n] = text[n];
    out[n] = 0;
}

void forget_engine_loops()
{
    last_engine_on = last_thrust_kind = last_fleet_slot = last_region_kind = -1;
}

// Where the engine and ambience loops of the player's own craft sit: around the listener by the view
// direction, half the model's depth away.
Vector own_loop_position(WorldObject* source)
{
    Vector at(0.0f, 0.0f, 0.0f);
    ModelNode* model = source->model;
    if (!model) return at;
    Vector lo, hi;
    model->GetMeshBounds(lo, hi);
    // Half the depth: a model from z = -30 to 50 gives h = 40, so the default view puts the loop
    // at z = -40, or at -20 when the player's object is a capital ship.
    const float h = (hi.z - lo.z) * 0.5f;
    switch (view_mode) {
    case 2: case 8: case 14: case 26: case 30: at.x = -h; break;
    case 3: case 9: case 15: case 21: case 27: at.x = h; break;
    case 1: case 7: case 13: case 19: case 25:
    case 4: case 5: case 10: case 11: case 16: case 17: case 22: case 23: case 28: case 29: break;
    default: at.z = -h; break;
    }
    if (player_object && player_object->is_capital_ship) at.z *= 0.5f;
    return at;
}

} // namespace

bool config_effects_on(ConfigFile& config)
{
    return config.GetBool("Effects");
}

bool config_music_on(ConfigFile& config)
{
    return config.GetBool("Music");
}

bool config_bridge_chatter_on(ConfigFile& config)
{
    return config.GetBool("BridgeCommsChatter");
}

float sound_loudness_distance(float loudness)
{
    // 90 dB gives 10^3 = 1000, and 60 dB gives 1.
    return float(std::pow(10.0, (double(loudness) - 60.0) * 0.1));
}

// ---- SoundChannel ----

SoundChannel::~SoundChannel()
{
    Release();
}

// The value is kept even when nothing plays, so callers set the volume first and Start applies it.
void SoundChannel::SetVolume(float v)
{
    volume = v;
    if (state == 1 && buffer) buffer->SetVolume(v);
}

void SoundChannel::SetPan(float p)
{
    pan = p;
    if (state == 1 && buffer) buffer->SetPan(p);
}

// Drops the channel's hold on its buffer. A duplicate is the channel's own and is deleted; a
// shared buffer stays in loaded_sounds for its next use. state is left alone, so code that ends a
// sound clears it separately.
void SoundChannel::Release()
{
    if (!buffer) return;
    buffer->Stop();
    buffer->Release();
    if (owns_duplicate) {
        delete buffer;
        owns_duplicate = 0;
    }
    buffer = nullptr;
}

void SoundChannel::Stop()
{
    if (buffer && state == 1) tell(index, SoundEvent::stop, buffer->name);
    state = 0;
    Release();
}

// Plays a buffer with the volume, pan, loop and source already set on the channel. Returns 0 on a
// null buffer, a failed duplicate or a failed Play, and the channel then holds no buffer.
int SoundChannel::Start(SoundBuffer* b)
{
    // A sound still playing here (a gun shot over the last one) plays on by itself; a duplicate of the
    // channel's own is kept until it ends rather than lost.
    if (buffer && owns_duplicate && sound_channel_manager) {
        sound_channel_manager->orphans.emplace_back(buffer);
        owns_duplicate = 0;
    }
    buffer = b;
    if (!b) return 0;
    // A buffer that is already sounding, here or on another channel, is left to play on, and this
    // channel plays a copy that it owns.
    if (b->GetStatus() & 1) {
        SoundBuffer* copy = SoundSystem::Duplicate(b);
        if (!copy) {
            buffer = nullptr;
            return 0;
        }
        buffer = copy;
        owns_duplicate = 1;
    } else {
        owns_duplicate = 0;
    }
    buffer->AddRef();
    buffer->SetVolume(volume);
    buffer->SetPan(pan);
    Place3D();
    if (buffer->Play(loop) != 0) {
        state = 0;
        Release();
        return 0;
    }
    buffer->SetVolume(volume);
    buffer->SetPan(pan);
    state = 1;
    tell(index, SoundEvent::start, buffer->name);
    return 1;
}

// Not a plain query: when the buffer has ended, it tells the observer, releases the buffer and
// starts the follow-up if one is named. A channel whose follow-up has just been started counts as
// busy.
bool SoundChannel::IsPlaying()
{
    if (!buffer) return false;
    if (buffer->GetStatus() & 1) return true;
    if (state == 1) tell(index, SoundEvent::end, buffer->name);
    if (!follow_up[0]) {
        state = 0;
        Release();
        return false;
    }
    Release();
    SoundBuffer* next = sound_channel_manager ? sound_channel_manager->LoadSound(follow_up, false) : nullptr;
    if (next) next->SetVolume(volume);
    // Cleared before Start so that the follow-up plays once. If its load or start fails, this call
    // still returns true, and the next one finds no buffer and returns false.
    follow_up[0] = 0;
    if (!Start(next)) state = 0;
    return true;
}

// Positions are in view coordinates, with the listener fixed at the origin, and velocities are
// relative to player_sound_velocity. Without a source the sound sits at the listener.
void SoundChannel::Place3D()
{
    if (!buffer || !buffer->Has3D()) return;
    Vector position(0.0f, 0.0f, 0.0f), velocity(0.0f, 0.0f, 0.0f);
    // Only an object that already has its model instance is placed: asking for one would make it, and
    // a sound must not change the world it plays in.
    if (source && source->model) {
        if (index >= 2 && index <= 5 && !external_view) {
            position = own_loop_position(source);
        } else {
            const Vector3d p = view_point(camera_transform, source->position);
            position = Vector(float(p.x), float(p.y), float(p.z));
            Vector v;
            object_velocity_axes(source, &v);
            velocity = Vector(v.x - player_sound_velocity.x, v.y - player_sound_velocity.y,
                              v.z - player_sound_velocity.z);
        }
    }
    buffer->SetPosition(position);
    buffer->SetVelocity(velocity);
}

// ---- SoundChannelManager ----

SoundChannelManager::SoundChannelManager()
{
    for (std::size_t i = 0; i < channels.size(); ++i) channels[i].index = int(i);
    if (!sound_system) {
        sound_system = ORVAX_CHECK_ALLOC(new (std::nothrow) SoundSystem());
        // Mode 0 keeps every sound flat, 2 and 3 use an HRTF, every other value is plain 3D.
        const int mode = sound_system_mode == 0 || sound_system_mode == 2 || sound_system_mode == 3 ? sound_system_mode : 1;
        SoundSystem::Create(mode);
    }
    SoundSystem::SetDoppler(0.01f);
    music_build_playlist();
}

SoundChannelManager::~SoundChannelManager()
{
    effects_on = 0;
    // The channels let go first: their buffers may belong to loaded_sounds, which is cleared
    // below.
    for (SoundChannel& c : channels) {
        c.state = 0;
        c.Release();
    }
    orphans.clear();
    loaded_sounds.clear();
}

// Returns the cached sound of this name, letter case ignored, or loads it; the manager keeps
// ownership. positional counts only on the first load: a cached sound comes back flat or 3D as it
// was made. A failed load is not cached, so the next request tries again.
SoundBuffer* SoundChannelManager::LoadSound(const char* name, bool positional)
{
    if (!name) return nullptr;
    // Sounds keep 31 characters of their names, so a longer name is matched by those.
    char key[32];
    copy_name(key, name);
    for (const std::unique_ptr<SoundBuffer>& s : loaded_sounds)
        if (strcasecmp(s->name, key) == 0) return s.get();
    SoundBuffer* sound = SoundSystem::Load(name, positional ? SOUND_3D : 0);
    if (!sound) return nullptr;
    if (positional) {
        sound->SetMinDistance(kMinimumDistance);
        sound->SetMaxDistance(kMaximumDistance);
    }
    loaded_sounds.emplace_back(sound);
    return sound;
}

int SoundChannelManager::StartOn(int channel, const char* name, bool positional, float minimum, float maximum)
{
    if (channel < 0 || channel >= SOUND_CHANNEL_COUNT || !name) return 0;
    SoundBuffer* sound = LoadSound(name, positional);
    if (!sound) return 0;
    if (positional) {
        // The distances sit on the shared buffer, so they are set again at each positional start;
        // otherwise a sound would keep the range of its last use.
        sound->SetMinDistance(minimum);
        sound->SetMaxDistance(maximum);
    }
    return channels[std::size_t(channel)].Start(sound);
}

// Polls from channel 7 up and gives the first idle one, or -1 when none is idle or effects are
// off. The poll may start a follow-up, and that channel is then passed over.
int SoundChannelManager::FreeChannel()
{
    if (!effects_on) return -1;
    for (int i = SOUND_FIRST_FREE_CHANNEL; i < SOUND_CHANNEL_COUNT; ++i)
        if (!channels[std::size_t(i)].IsPlaying()) return i;
    return -1;
}

int SoundChannelManager::Play(const char* name, const char* follow_up, WorldObject* source, float pan, float volume,
                              float loudness)
{
    const int n = FreeChannel();
    if (n < 0) {
        // "WARNING: Can't find free sound channel" goes to the message sink, which drops it.
        tell(-1, SoundEvent::dropped, name);
        return 0;
    }
    SoundChannel& c = channels[std::size_t(n)];
    c.SetVolume(volume);
    c.SetPan(pan);
    c.source = source;
    copy_name(c.follow_up, follow_up);
    const bool positional = source != nullptr;
    float minimum = kMinimumDistance, maximum = kMaximumDistance;
    // A loudness of 90 dB gives a range of 1 to 1000 instead of the default 1000 to 100000.
    if (positional && loudness != 0.0f) {
        minimum = 1.0f;
        maximum = sound_loudness_distance(loudness);
    }
    return StartOn(n, name, positional, minimum, maximum);
}

void SoundChannelManager::Step()
{
    // Voices, one at a time and in queue order; a voice whose minute has passed is dropped unheard.
    SoundChannel& voice = channels[0];
    while (!voice.IsPlaying() && delayed_queue) {
        // A voice due at minute 102 may still start during 102 and is dropped from 103 on.
        if (game_clock_minutes > delayed_queue->due_minute) {
            delayed_queue = std::move(delayed_queue->next);
            continue;
        }
        voice.SetVolume(kVoiceVolume);
        StartOn(0, delayed_queue->name.c_str(), false, kMinimumDistance, kMaximumDistance);
        // Taken off the queue only once it plays; a voice that fails to start stays at the head
        // and is tried again until its minute has passed.
        if (voice.IsPlaying()) delayed_queue = std::move(delayed_queue->next);
        break;
    }

    // Bridge chatter while the player commands from the capital ship's bridge.
    SoundChannel& chatter = channels[1];
    chatter.source = nullptr;
    if (player_object && player_object->is_capital_ship && view_mode != kChaseView &&
        config_bridge_chatter_on(game_config)) {
        chatter.SetVolume(kChatterVolume);
        if (!chatter.IsPlaying()) StartOn(1, kChatter[sound_rand() % 4], false, kMinimumDistance, kMaximumDistance);
        // IsPlaying empties follow_up when it starts it, so the next clip is drawn here and the
        // chatter goes on clip after clip.
        if (!chatter.follow_up[0]) copy_name(chatter.follow_up, kChatter[sound_rand() % 4]);
    } else if (chatter.IsPlaying()) {
        // The clip under way is not cut off but plays out in silence; returning to the bridge
        // before its end makes it audible again.
        chatter.follow_up[0] = 0;
        chatter.SetVolume(0.0f);
    }

    for (int i = 2; i < SOUND_CHANNEL_COUNT; ++i)
        if (channels[std::size_t(i)].IsPlaying()) channels[std::size_t(i)].Place3D();

    std::erase_if(orphans, [](const std::unique_ptr<SoundBuffer>& s) { return !(s->GetStatus() & 1); });
}

// Has to be called before an object goes away, because Place3D reads source while the sound plays.
void SoundChannelManager::ForgetObject(const WorldObject* object)
{
    for (SoundChannel& c : channels)
        if (c.source == object) c.source = nullptr;
}

void SoundChannelManager::StopAll()
{
    for (SoundChannel& c : channels)
        if (c.IsPlaying()) c.Stop();
}

// ---- the game's operations ----

void sound_srand(std::uint32_t seed)
{
    sound_rand_value = seed;
}

int sound_rand()
{
    // The unsigned product wraps at 32 bits. From state 1 the next state is 2745024, whose upper
    // bits give 41; results lie in 0..32767.
    sound_rand_value = sound_rand_value * 214013u + 2531011u;
    return int((sound_rand_value >> 16) & 0x7fffu);
}

std::uint32_t sound_rand_state()
{
    return sound_rand_value;
}

int sound_init()
{
    sound_shutdown();
    effects_on = 0;
    music_on = 0;
    forget_engine_loops();
    // Seeded before the manager is made, because its constructor draws the playlist order.
    sound_srand(game_rand_state());
    if (!sound_channel_manager) sound_channel_manager = ORVAX_CHECK_ALLOC(new (std::nothrow) SoundChannelManager());
    if (config_music_on(game_config)) music_on = 1;
    if (config_effects_on(game_config) && sound_channel_manager) effects_on = 1;
    return config_effects_on(game_config) ? 1 : 0;
}

void sound_shutdown()
{
    if (!sound_channel_manager) return;
    if (effects_on) sound_stop_all_channels();
    delete music_sound;
    music_sound = nullptr;
    // With effects off the manager is kept, and the next sound_init uses it again, playlist
    // included.
    if (effects_on) {
        delayed_queue.reset();
        delete sound_channel_manager;
        sound_channel_manager = nullptr;
    }
    effects_on = 0;
}

int sound_play(const char* wav, const char* follow_up, WorldObject* source, float pan, float volume, float loudness)
{
    request("sound_play", wav, follow_up, source, volume, 0, loudness);
    if (!effects_on || !sound_channel_manager) return 0;
    return sound_channel_manager->Play(wav, follow_up, source, pan, volume, loudness);
}

void sound_queue_delayed(const char* wav, int delay)
{
    request("sound_queue_delayed", wav, nullptr, nullptr, 1.0f, delay);
    if (!effects_on || !wav) return;
    DelayedSound* tail = nullptr;
    for (DelayedSound* d = delayed_queue.get(); d; d = d->next.get()) {
        // The pointer is compared, not the text: the same address re-times its entry without
        // moving it in the queue, while an equal text at another address joins the tail as a new
        // voice.
        if (d->identity == wav) {
            d->due_minute = game_clock_minutes + delay;
            return;
        }
        tail = d;
    }
    std::unique_ptr<DelayedSound> node(ORVAX_CHECK_ALLOC(new (std::nothrow) DelayedSound()));
    node->identity = wav;
    node->name = wav;
    node->due_minute = game_clock_minutes + delay;
    if (tail) tail->next = std::move(node);
    else delayed_queue = std::move(node);
}

void sound_update()
{
    // Music has its own switch, so it is updated before the effects check.
    music_update();
    if (!effects_on || !sound_channel_manager) return;
    // Needed before Step, because Place3D subtracts it from the source's velocity.
    if (player_object) object_velocity_axes(player_object, &player_sound_velocity);
    else player_sound_velocity = Vector(0.0f, 0.0f, 0.0f);
    // The placements of the frame take effect together at the commit.
    audio_defer();
    sound_channel_manager->Step();
    // The listener stays at the origin because Place3D has already turned positions into view
    // coordinates.
    SoundSystem::SetListenerPosition(Vector(0.0f, 0.0f, 0.0f));
    SoundSystem::SetListenerOrientation(Vector(0.0f, 0.0f, 1.0f), Vector(0.0f, 1.0f, 0.0f));
    SoundSystem::Update();
}

// Acts only when the thrust kind, engine state, surface or slot differs from the recorded one.
// Changing a playing loop takes two calls: the first stops the old sound, and the next still sees
// a difference and starts the new one. A change of slot stops both loops at once, so the new ones
// can start in the same call.
void sound_update_engine(ShipRecord* record)
{
    if (!effects_on || !sound_channel_manager || !record) return;
    // t is 0 for none, 1 for thrust or jetpack, and 2 while fire_ms of the first gun point is not
    // 0, which outranks thrust.
    int t = 0;
    if (record->on_foot) t = record->jetpack_thrust != 0 ? 1 : 0;
    else t = ((record->thrust_flags & 1) || (record->reverse_held & 1)) && !record->is_other_craft ? 1 : 0;
    if (record->gun_points && record->gun_points[0].fire_ms != 0) t = 2;
    // A person's loop is its breathing: the top bit of the status byte, set while it breathes from its
    // air supply. A craft's is its engines.
    const int e = record->on_foot ? ((record->status_byte & 0x80) ? 1 : 0) : (record->engines_running ? 1 : 0);
    const int r = record->region ? record->region->planet_surface : 0;
    // A record inside fleet_records goes by its index, one outside by its own fleet_slot.
    const int slot = record >= fleet_records && record < fleet_records + FLEET_RECORD_COUNT
                         ? int(record - fleet_records)
                         : record->fleet_slot;
    if (t == last_thrust_kind && e == last_engine_on && r == last_region_kind && slot == last_fleet_slot) return;
    SoundChannel& engine = sound_channel_manager->channels[2];
    SoundChannel& thrust = sound_channel_manager->channels[3];
    if (slot != last_fleet_slot) {
        last_engine_on = 0;
        last_thrust_kind = 0;
        engine.Stop();
        thrust.Stop();
    }
    if (thrust.IsPlaying() && t != last_thrust_kind) {
        thrust.Stop();
        last_thrust_kind = 0;
    } else {
        if (t != 0) {
            thrust.Release();
            const char* name = t == 2 ? "GUN4.WAV" : record->on_foot ? "JETPACK_ON.WAV" : "CC_ENGINE_ON1.WAV";
            SoundBuffer* sound = sound_channel_manager->LoadSound(name, true);
            if (sound) {
                thrust.loop = 1;
                thrust.SetVolume(1.0f);
                thrust.source = record;
                thrust.Start(sound);
            }
        }
        last_thrust_kind = t;
    }
    if (e == last_engine_on && r == last_region_kind && slot == last_fleet_slot) return;
    if (engine.IsPlaying()) {
        // Returns without recording the new values, so that the next call still sees the
        // difference and starts the new loop.
        engine.Stop();
        return;
    }
    if (e != 0) {
        const char* name = "FIGHTER_ENGINE_ON_SPACE1.WAV";
        float volume = 0.9f;
        if (record->is_capital_ship) {
            name = "CC_ENGINE_ON1.WAV";
        } else if (record->on_foot) {
            name = record->nav_mode == 11 || record->nav_mode == 12 ? "PLAYER_O2_REBREATHER2.WAV"
                                                                    : "PLAYER_O2_REBREATHER.WAV";
        } else if (record->is_other_craft) {
            name = "VEHICLE_ENGINE_ON2.WAV";
            volume = 1.0f;
        } else if (r != 0) {
            name = "FIGHTER_ENGINE_ON_PLANET1.WAV";
        }
        SoundBuffer* sound = sound_channel_manager->LoadSound(name, true);
        if (sound) {
            engine.loop = 1;
            engine.SetVolume(volume);
            engine.source = record;
            engine.Start(sound);
        }
    }
    // Recorded even when no sound was loaded, so a failed loop is not tried again until something
    // changes.
    last_engine_on = e;
    last_fleet_slot = slot;
    last_region_kind = r;
}

void sound_forget_object(const WorldObject* object)
{
    if (sound_channel_manager) sound_channel_manager->ForgetObject(object);
}

void sound_mute_channels()
{
    // With the last values forgotten, the next calls of sound_update_engine start the loops anew
    // at their own volumes.
    forget_engine_loops();
    if (!sound_channel_manager) return;
    for (SoundChannel& c : sound_channel_manager->channels)
        if (c.IsPlaying()) c.SetVolume(0.0f);
}

void sound_stop_all_channels()
{
    forget_engine_loops();
    if (effects_on && sound_channel_manager) sound_channel_manager->StopAll();
}

void sound_enable()
{
    if (sound_channel_manager && !effects_on) effects_on = 1;
}

void sound_disable()
{
    if (!sound_channel_manager || !effects_on) return;
    // Called while effects_on is still set, because sound_stop_all_channels stops nothing without
    // it.
    sound_stop_all_channels();
    effects_on = 0;
}

namespace {

// Can be called repeatedly with a changing volume: a playing loop just takes the new value, and
// only an idle channel is started.
void set_ambience(int n, const char* name, float volume)
{
    if (!effects_on || !sound_channel_manager) return;
    SoundChannel& c = sound_channel_manager->channels[std::size_t(n)];
    if (volume <= 0.0f) {
        c.Stop();
        return;
    }
    c.loop = 1;
    c.SetVolume(volume);
    if (!c.IsPlaying()) sound_channel_manager->StartOn(n, name, false, kMinimumDistance, kMaximumDistance);
}

} // namespace

void sound_set_wind(float volume)
{
    set_ambience(4, "WIND_HEAVY.WAV", volume);
}

void sound_set_rain(float volume)
{
    set_ambience(5, "RAIN.WAV", volume);
}

void sound_play_gun()
{
    request("sound_play_gun", nullptr, nullptr, nullptr, kGunVolume, 0);
    if (!effects_on || !sound_channel_manager) return;
    SoundChannel& c = sound_channel_manager->channels[6];
    c.loop = 0;
    c.SetVolume(kGunVolume);
    char name[16];
    // A draw of 41 gives 41 % 3 + 1 = 3, so gun3.wav.
    std::snprintf(name, sizeof name, "gun%d.wav", sound_rand() % 3 + 1);
    // Channel 6 is given no source here, so Place3D puts the shot at the listener.
    sound_channel_manager->StartOn(6, name, true, kMinimumDistance, kMaximumDistance);
}
