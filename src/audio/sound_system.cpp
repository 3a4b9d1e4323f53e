/*
 * Plays sounds through one shared audio device: WAV images from the main resource set become
 * voices over their samples, and music files become queues that are refilled as they play. Load
 * builds either kind, and the methods of the sound it returns work on the queue or the voice,
 * whichever is there. Streams that are ready sit in a table from which Update refills one entry
 * per call, so it has to be called regularly while music plays. Create and Destroy count
 * references to the device; loading needs it open, while the listener's place is remembered either
 * way.
 */
#include "audio/sound_system.h"

#include "core/debug_log.h"
#include "core/error_log.h"
#include "core/fatal_error.h"
#include "core/resource_set.h"
#include "audio/music/music_stream.h"
#include "screens/game_options.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

SoundSystem* sound_system = nullptr;
int sound_3d_mode = 0;
// The first streaming_count entries are in use without gaps: Load appends, and a destroyed sound's
// slot is taken by the last entry. The table does not own the sounds.
SoundBuffer* streaming_sounds[SOUND_STREAM_SLOTS] = {};
int streaming_count = 0;
AudioDeviceKind sound_device_kind = AudioDeviceKind::system_default;

const std::int32_t volume_offsets[11] = {0, -1000, -698, -522, -397, -301, -221, -154, -96, -45, 0};

namespace {

int device_references = 0;
// Update advances this before using it, modulo the current count, so a value left from a longer
// table comes back into range.
int stream_turn = 0;

void copy_name(char (&out)[32], const char* text)
{
    std::size_t n = 0;
    for (; text && text[n] && n < sizeof out - 1; ++n) out[n] = text[n];
    out[n] = 0;
}
Vector listener_position(0.0f, 0.0f, 0.0f);
Vector listener_front(0.0f, 0.0f, 1.0f);
Vector listener_top(0.0f, 1.0f, 0.0f);

std::uint32_t le32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

std::uint16_t le16(const std::uint8_t* p)
{
    return std::uint16_t(p[0] | p[1] << 8);
}

// Both channels of 8- or 16-bit stereo samples averaged into 16-bit mono.
std::vector<std::uint8_t> mix_to_mono(const WaveData& w)
{
    const std::size_t step = std::size_t(w.bits / 8);
    const std::size_t frames = w.bytes / (step * 2);
    std::vector<std::uint8_t> out(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        int sum = 0;
        for (std::size_t c = 0; c < 2; ++c) {
            const std::uint8_t* p = w.samples + (i * 2 + c) * step;
            // 8-bit WAV samples are unsigned around 128, so they are centred and scaled to 16
            // bits: 0 becomes -32768 and 255 becomes 32512.
            sum += w.bits == 8 ? (int(p[0]) - 128) * 256 : int(std::int16_t(le16(p)));
        }
        const std::uint16_t v = std::uint16_t(std::int16_t(sum / 2));
        out[i * 2] = std::uint8_t(v & 0xff);
        out[i * 2 + 1] = std::uint8_t(v >> 8);
    }
    return out;
}

} // namespace

// Volume runs linearly in decibels, not in amplitude, and the option level takes off a further
// share. For v 0.5 at level 4 the linear part is -5000 and the offset -301 x 3.3 = -993.3, and the
// sum truncates to -5993. At v 0 the result is -10000 at any level, while level 0 alone takes off
// only 3300.
int sound_volume_hundredths(float v, int level)
{
    level = std::clamp(level, 0, 9);
    const float linear = v * 10000.0f - 10000.0f;
    const double h = std::trunc(std::trunc(double(linear)) + double(volume_offsets[level + 1]) * 3.3);
    return int(std::clamp(h, -10000.0, 0.0));
}

float sound_gain_of_hundredths(int hundredths)
{
    // The floor is exact silence instead of the tiny gain the formula would give; -2000 gives 0.1
    // and 0 gives 1.
    if (hundredths <= -10000) return 0.0f;
    return float(std::pow(10.0, double(hundredths) / 2000.0));
}

// On success out.samples points into bytes, so the image must outlive every use of it. On failure
// the format fields may already be filled in.
bool parse_wave(const std::uint8_t* bytes, std::size_t size, WaveData& out)
{
    out = WaveData{};
    if (!bytes || size < 12 || std::memcmp(bytes, "RIFF", 4) != 0) return false;
    std::size_t at = 8;
    if (std::memcmp(bytes + 8, "WAVE", 4) == 0) at = 12;
    bool have_format = false;
    while (at + 8 <= size) {
        const std::uint8_t* chunk = bytes + at;
        const std::size_t length = le32(chunk + 4);
        const std::uint8_t* body = chunk + 8;
        const std::size_t present = size - at - 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0 && !have_format) {
            if (length < 16 || present < 16) return false;
            out.channels = le16(body + 2);
            out.rate = int(le32(body + 4) & 0x7fffffffu);
            out.bits = le16(body + 14);
            have_format = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!have_format || out.channels < 1 || out.channels > 2 || (out.bits != 8 && out.bits != 16) ||
                out.rate <= 0)
                return false;
            out.samples = body;
            out.bytes = std::min(length, present);
            const std::size_t block = std::size_t(out.channels) * std::size_t(out.bits / 8);
            // Whole frames only: 1003 bytes of 16-bit stereo, four bytes a frame, become 1000.
            out.bytes -= out.bytes % block;
            return true;
        }
        // After this check the step ends at size at the latest, and each round moves on by at
        // least eight bytes, so the walk ends.
        if (length > present) return false;
        at += 8 + length;
    }
    return false;
}

// ---- SoundBuffer ----

SoundBuffer::~SoundBuffer()
{
    if (buffer) buffer->Stop();
    buffer.reset();
    queue.reset();
    stream.reset();
    // Only a sound that Load put in the table is found here. With three entries, removing slot 0
    // moves slot 2 into it and lowers the count to 2, which keeps the used part free of gaps.
    for (int i = 0; i < streaming_count; ++i) {
        if (streaming_sounds[i] != this) continue;
        streaming_sounds[i] = streaming_sounds[streaming_count - 1];
        streaming_sounds[streaming_count - 1] = nullptr;
        --streaming_count;
        break;
    }
}

// The loop argument only reaches sounds with a voice; a queued stream ignores it. The answer is 0
// also when the stream was already playing.
int SoundBuffer::Play(std::uint8_t loop)
{
    if (queue && stream) {
        // A stream that ran to its end starts again with its buffer of silence.
        if (queue->Queued() == 0 && !stream->Prime(*queue)) return 1;
        stream->running = true;
        if (queue->Playing()) return 0;
        return queue->Play() ? 0 : 1;
    }
    if (!buffer) return 1;
    return buffer->Play(loop || streaming) ? 0 : 1;
}

int SoundBuffer::Stop()
{
    if (queue && stream) {
        // Paused, so that the next Play goes on where it stopped.
        queue->Pause();
        stream->running = false;
        return 0;
    }
    if (!buffer) return 1;
    buffer->Stop();
    return 0;
}

// The option level is read here and not kept, so a changed volume option reaches a sound only when
// its volume is set again.
int SoundBuffer::SetVolume(float v)
{
    if (queue) {
        volume_hundredths = sound_volume_hundredths(v, option_music_volume());
        queue->SetGain(sound_gain_of_hundredths(volume_hundredths));
        return 0;
    }
    if (!buffer) return 1;
    volume_hundredths = sound_volume_hundredths(v, streaming ? option_music_volume() : option_sound_fx_volume());
    buffer->SetGain(sound_gain_of_hundredths(volume_hundredths));
    return 0;
}

int SoundBuffer::SetPan(float p)
{
    if (!buffer || buffer3d) return 1;
    buffer->SetPan(std::trunc(p * 10000.0f) / 10000.0f);
    return 0;
}

int SoundBuffer::GetStatus()
{
    if (queue && stream) return stream->running ? 1 : 0;
    if (!buffer) return 0;
    return buffer->Playing() ? 1 : 0;
}

int SoundBuffer::SetMinDistance(float d)
{
    if (!buffer || !buffer3d) return 1;
    // The voice takes both distances together, so the other one is read back and passed on
    // unchanged.
    buffer->SetDistances(d, buffer->maximum_distance());
    return 0;
}

int SoundBuffer::SetMaxDistance(float d)
{
    if (!buffer || !buffer3d) return 1;
    buffer->SetDistances(buffer->minimum_distance(), d);
    return 0;
}

float SoundBuffer::GetMinDistance() const
{
    return buffer && buffer3d ? buffer->minimum_distance() : 1.0f;
}

float SoundBuffer::GetMaxDistance() const
{
    return buffer && buffer3d ? buffer->maximum_distance() : 0.0f;
}

int SoundBuffer::SetPosition(const Vector& v)
{
    if (!buffer || !buffer3d) return 1;
    buffer->SetPosition(v.x, v.y, v.z);
    return 0;
}

int SoundBuffer::SetVelocity(const Vector& v)
{
    if (!buffer || !buffer3d) return 1;
    buffer->SetVelocity(v.x, v.y, v.z);
    return 0;
}

void SoundBuffer::Prepare()
{
    if (!buffer) return;
    // Taken from the voice itself and not from the load flags. The 3D setters and SetPan rely on
    // it, so this must follow each new buffer.
    buffer3d = buffer->positional();
}

// ---- SoundSystem ----

namespace {

// Said once a process: the sound system is restarted whenever a sound setting changes.
bool sound_off_said = false;

void say_sound_off()
{
    if (sound_off_said) return;
    sound_off_said = true;
    // The player's word for any failure to open or start the device: what the library says about it
    // (an error code of its own, the name it gives itself) tells a player nothing.
    const std::string line = "no sound device could be opened, the game plays silent";
    append_debug_log(line);
    if (debug_log_is_open()) debug_printf("%s\n", line.c_str());
    std::fprintf(stderr, "%s\n", line.c_str());
}

} // namespace

SoundSystem::~SoundSystem()
{
    Destroy();
}

// While a reference exists the mode argument is ignored and the device stays as it was opened. A
// failed open leaves the count at 0, so the next call tries again.
int SoundSystem::Create(int mode)
{
    if (device_references > 0) {
        ++device_references;
        return 1;
    }
    sound_3d_mode = mode;
    std::fill(std::begin(streaming_sounds), std::end(streaming_sounds), nullptr);
    streaming_count = 0;
    listener_position = Vector(0.0f, 0.0f, 0.0f);
    listener_front = Vector(0.0f, 0.0f, 1.0f);
    listener_top = Vector(0.0f, 1.0f, 0.0f);
    // Light and full HRTF are one here: the device has a single HRTF filter.
    if (!audio_open(sound_device_kind, mode >= 2)) {
        say_sound_off();
        return 0;
    }
    device_references = 1;
    return 1;
}

void SoundSystem::Destroy()
{
    // Emptying the table deletes no sound. One destroyed afterwards finds no entry and leaves the
    // table alone.
    std::fill(std::begin(streaming_sounds), std::end(streaming_sounds), nullptr);
    streaming_count = 0;
    if (device_references <= 0) return;
    if (--device_references == 0) audio_close();
}

// The caller owns the sound returned. A missing or unreadable file still gives an object, only
// without a voice or queue.
SoundBuffer* SoundSystem::Load(const char* name, int flags)
{
    if (!audio_present()) return nullptr;
    if (sound_3d_mode == 0) flags &= ~SOUND_3D;
    SoundBuffer* sound = ORVAX_CHECK_ALLOC(new (std::nothrow) SoundBuffer());
    sound->streaming = flags & SOUND_STREAMING ? 1 : 0;
    if (!sound->streaming) copy_name(sound->name, name);
    if (sound->streaming) {
        // At most eight streaming sounds exist at once; a ninth stays without a buffer.
        if (streaming_count >= SOUND_STREAM_SLOTS) return sound;
        sound->stream.reset(ORVAX_CHECK_ALLOC(new (std::nothrow) MusicStream()));
        if (sound->stream->Open(name) != 0) return sound;
        // The queue is made in the decoder's format and starts with a buffer of silence.
        sound->queue = AudioStream::Create(sound->stream->channels, sound->stream->sample_rate);
        if (!sound->queue || !sound->stream->Prime(*sound->queue)) {
            // SetVolume tests the queue alone, so a queue that could not be primed must not stay.
            sound->queue.reset();
            return sound;
        }
        streaming_sounds[streaming_count++] = sound;
        return sound;
    }
    std::shared_ptr<AudioData> data = ReadWave(name, flags);
    if (data) sound->buffer = AudioVoice::Create(data, (flags & SOUND_3D) != 0);
    sound->Prepare();
    return sound;
}

// Name and distances are carried over; volume, pan and position are not, so the caller sets them
// on the copy. The voice is made first so that its failure leaves nothing to undo.
SoundBuffer* SoundSystem::Duplicate(const SoundBuffer* sound)
{
    if (!audio_present() || !sound || !sound->buffer || sound->streaming) return nullptr;
    std::unique_ptr<AudioVoice> voice = AudioVoice::Create(sound->buffer->data(), sound->buffer->positional());
    if (!voice) return nullptr;
    SoundBuffer* copy = ORVAX_CHECK_ALLOC(new (std::nothrow) SoundBuffer());
    std::memcpy(copy->name, sound->name, sizeof copy->name);
    copy->buffer = std::move(voice);
    copy->buffer->SetDistances(sound->buffer->minimum_distance(), sound->buffer->maximum_distance());
    copy->Prepare();
    return copy;
}

std::shared_ptr<AudioData> SoundSystem::ReadWave(const char* name, int flags)
{
    if (!name || !*name) return nullptr;
    ResourceEntry* entry = resource_find(resource_main, name);
    if (!entry || entry->size <= 0) return nullptr;
    const std::uint8_t* bytes = resource_load(resource_main, entry);
    if (!bytes) return nullptr;
    WaveData w;
    if (!parse_wave(bytes, std::size_t(entry->size), w)) return nullptr;
    // A stereo sound asked for in 3D is mixed to mono: only mono sounds can be placed.
    if ((flags & SOUND_3D) && w.channels == 2) {
        // The mix is 16-bit whatever the source had, and it lives only until this block ends, so
        // the data object may not keep a pointer into it.
        const std::vector<std::uint8_t> mono = mix_to_mono(w);
        return AudioData::Create(mono.data(), mono.size(), 1, 16, w.rate);
    }
    return AudioData::Create(w.samples, w.bytes, w.channels, w.bits, w.rate);
}

int SoundSystem::Update()
{
    // One streaming sound is serviced per call, in turn.
    if (streaming_count > 0) {
        // The slots come round in turn, so with eight streams each is refilled on every eighth
        // call and its queue has to last that long.
        stream_turn = (stream_turn + 1) % streaming_count;
        if (streaming_sounds[stream_turn]) streaming_sounds[stream_turn]->Refill();
    }
    if (!audio_present()) return 1;
    audio_commit();
    return 0;
}

int SoundSystem::SetListenerPosition(const Vector& v)
{
    // Stored before the device check, so GetListenerPosition gives back the last value set even
    // without a device, until Create resets it.
    listener_position = v;
    if (!audio_present()) return 1;
    audio_listener_position(v.x, v.y, v.z);
    return 0;
}

int SoundSystem::SetListenerOrientation(const Vector& front, const Vector& top)
{
    listener_front = front;
    listener_top = top;
    if (!audio_present()) return 1;
    audio_listener_orientation(front.x, front.y, front.z, top.x, top.y, top.z);
    return 0;
}

int SoundSystem::SetRolloff(float)
{
    // Every 3D voice falls off with factor 1.
    return audio_present() ? 0 : 1;
}

int SoundSystem::SetDoppler(float factor)
{
    if (!audio_present()) return 1;
    audio_doppler_factor(factor);
    return 0;
}

int SoundSystem::GetListenerPosition(Vector& out)
{
    out = listener_position;
    return audio_present() ? 0 : 1;
}

int SoundSystem::GetListenerOrientation(Vector& front, Vector& top)
{
    front = listener_front;
    top = listener_top;
    return audio_present() ? 0 : 1;
}
