#pragma once
// The sound layer under the channels: the device, the listener, sounds read from WAV files of the main
// resource set and the table of streaming sounds. It never fails towards its callers: a sound that
// cannot be made is an object without a device buffer, on which every operation does nothing.
#include "core/vector.h"
#include "platform/audio/audio_device.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class MusicStream;

// Load flags.
inline constexpr int SOUND_STREAMING = 1;
inline constexpr int SOUND_3D = 2;
inline constexpr int SOUND_STREAM_SLOTS = 8;

class SoundBuffer {
  public:
    virtual ~SoundBuffer();

    // Each returns 1 when the buffer is missing, 0 when done (the getters 0 when missing).
    int Play(std::uint8_t loop);
    int Stop();
    int SetVolume(float v);
    int SetPan(float p);
    // Bit 0: playing (a streaming sound plays from Play to Stop or the end of its track).
    int GetStatus();
    int SetMinDistance(float d);
    int SetMaxDistance(float d);
    int SetPosition(const Vector& v);
    int SetVelocity(const Vector& v);
    int AddRef() { return ++use_count; }
    int Release() { return --use_count; }
    void Prepare();
    int Refill();

    float GetMinDistance() const;
    float GetMaxDistance() const;
    bool Has3D() const { return buffer3d; }

    int use_count = 0;
    bool buffer3d = false;
    // The voice over the sound's samples; null when the sound could not be made.
    std::unique_ptr<AudioVoice> buffer;
    std::uint8_t streaming = 0;
    char name[32] = {};
    std::unique_ptr<MusicStream> stream;
    // The queue of device buffers a streaming sound plays; null for other sounds and for a music file
    // that could not be opened.
    std::unique_ptr<AudioStream> queue;
    // The volume last set in hundredths of a decibel.
    int volume_hundredths = 0;
};

// The hundredths of a decibel of a volume option s (1..10): trunc(1000 x log10(s / 10)).
extern const std::int32_t volume_offsets[11];
// The level in hundredths of a decibel for a volume v (0..1) at an option level (clamped to 0..9).
int sound_volume_hundredths(float v, int level);
// The gain of hundredths of a decibel: 10^(h / 2000), 0 at -10000 and below.
float sound_gain_of_hundredths(int hundredths);

// A WAV file's samples, as the reader found them.
struct WaveData {
    int channels = 0;
    int rate = 0;
    int bits = 0;
    const std::uint8_t* samples = nullptr;
    std::size_t bytes = 0;
};
// Walks a RIFF/WAVE image: the first "fmt " chunk (16 bytes or more) and the first "data" chunk,
// cut to the bytes present. False for anything else, for 0 or more than 2 channels and for sample
// sizes other than 8 and 16 bits.
bool parse_wave(const std::uint8_t* bytes, std::size_t size, WaveData& out);

class SoundSystem {
  public:
    virtual ~SoundSystem();
    SoundSystem() = default;
    // Opens the device for a 3D mode 0..3; a second creation only counts another reference. 0 when no
    // device could be opened (every load then gives null).
    static int Create(int mode);
    // A new sound (streaming or from a WAV file of the main set); null without a device.
    static SoundBuffer* Load(const char* name, int flags);
    // A second voice over the sound's samples; null without a device, for a sound without a buffer
    // and for a streaming sound.
    static SoundBuffer* Duplicate(const SoundBuffer* sound);
    // The samples of a WAV file of the main set, mixed to mono when `flags` asks for 3D; null when the
    // file is missing or unreadable.
    static std::shared_ptr<AudioData> ReadWave(const char* name, int flags);
    // Services streaming sounds, then commits the deferred 3D settings.
    static int Update();
    static int SetListenerPosition(const Vector& v);
    static int SetListenerOrientation(const Vector& front, const Vector& top);
    static int SetRolloff(float factor);
    static int SetDoppler(float factor);
    static int GetListenerPosition(Vector& out);
    static int GetListenerOrientation(Vector& front, Vector& top);
    // Drops a reference to the device and closes it with the last.
    static void Destroy();
};

// Null while no sound system exists.
extern SoundSystem* sound_system;
// The mode the device was opened with (0 no 3D, 1 plain 3D, 2 and 3 with HRTF).
extern int sound_3d_mode;
// The streaming sounds and their count.
extern SoundBuffer* streaming_sounds[SOUND_STREAM_SLOTS];
extern int streaming_count;
// The device kind a new sound system opens; tests and tools choose the loopback device.
extern AudioDeviceKind sound_device_kind;
