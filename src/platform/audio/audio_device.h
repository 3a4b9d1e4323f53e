#pragma once
// The sound device over OpenAL Soft: one device and context for the process, static sample data,
// voices that play it (flat or placed in 3D), one streaming voice kind and the listener.
//
// Coordinates are the game's listener space: left-handed, x right, y up, z ahead. The layer turns
// them into OpenAL's right-handed space by negating z. 3D voices fall off by the inverse distance
// clamped to their minimum distance and are silent beyond their maximum distance. Without a device
// every creation gives null and every operation on the device does nothing.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

enum class AudioDeviceKind {
    system_default, // the system's default output
    loopback,       // rendered on request by audio_render (tests and tools)
};

// Sample rate and layout of the loopback device: 16-bit stereo.
inline constexpr int audio_loopback_rate = 44100;

// Opens the device with HRTF on or off. False when no device could be opened (the game then runs
// silent). A device already open is closed first.
bool audio_open(AudioDeviceKind kind, bool hrtf);
void audio_close();
bool audio_present();
bool audio_is_loopback();
// True when the device actually mixes through an HRTF.
bool audio_hrtf_active();
// Renders `frames` stereo frames (2 x frames samples) on the loopback device. False, with the output
// cleared, for any other device.
bool audio_render(std::int16_t* out, int frames);

// Settings made between audio_defer and audio_commit take effect together at the commit.
void audio_defer();
void audio_commit();

void audio_listener_position(float x, float y, float z);
void audio_listener_velocity(float x, float y, float z);
void audio_listener_orientation(float fx, float fy, float fz, float tx, float ty, float tz);
void audio_doppler_factor(float factor);

// Immutable PCM samples in a device buffer, shared by the voices that play them.
class AudioData {
  public:
    // 8-bit unsigned or 16-bit signed little-endian samples, 1 or 2 channels. Null without a device or
    // for a format the device refuses.
    static std::shared_ptr<AudioData> Create(const std::uint8_t* pcm, std::size_t bytes, int channels, int bits,
                                             int rate);
    ~AudioData();
    AudioData(const AudioData&) = delete;
    AudioData& operator=(const AudioData&) = delete;

    int channels() const { return channels_; }
    int bits() const { return bits_; }
    int rate() const { return rate_; }
    std::size_t bytes() const { return pcm_.size(); }
    std::size_t frames() const;
    unsigned id() const { return id_; }
    // A stereo copy of mono samples with the far channel lowered by |pan| x 100 dB (pan -1 left,
    // +1 right); kept for the next request of the same pan. Null for stereo samples.
    std::shared_ptr<AudioData> Panned(float pan);

  private:
    AudioData() = default;
    unsigned id_ = 0;
    int channels_ = 0, bits_ = 0, rate_ = 0;
    std::vector<std::uint8_t> pcm_;
    float panned_for_ = 0.0f;
    std::shared_ptr<AudioData> panned_;
};

// One playing source over shared samples.
class AudioVoice {
  public:
    // A positional voice is placed in 3D; a flat voice sits at the listener (or on one side by its
    // pan). Null without a device.
    static std::unique_ptr<AudioVoice> Create(std::shared_ptr<AudioData> data, bool positional);
    ~AudioVoice();
    AudioVoice(const AudioVoice&) = delete;
    AudioVoice& operator=(const AudioVoice&) = delete;

    // Plays from the start, or on from where it was while it plays already.
    bool Play(bool loop);
    // Stops and rewinds.
    void Stop();
    bool Playing() const;
    void SetGain(float gain);
    // Flat mono voices only; takes effect at once, keeping the playing position.
    void SetPan(float pan);
    void SetPosition(float x, float y, float z);
    void SetVelocity(float x, float y, float z);
    void SetDistances(float minimum, float maximum);

    bool positional() const { return positional_; }
    float gain() const { return gain_; }
    float pan() const { return pan_; }
    float minimum_distance() const { return minimum_; }
    float maximum_distance() const { return maximum_; }
    void position(float out[3]) const;
    void velocity(float out[3]) const;
    const std::shared_ptr<AudioData>& data() const { return data_; }

    // Gain with the mute beyond the maximum distance applied; refreshed when the listener moves.
    void Refresh();

  private:
    AudioVoice() = default;
    void BindBuffer();
    unsigned source_ = 0;
    bool positional_ = false;
    bool looping_ = false;
    float gain_ = 1.0f, pan_ = 0.0f;
    float minimum_ = 1.0f, maximum_ = 1.0e9f;
    float position_[3] = {}, velocity_[3] = {};
    std::shared_ptr<AudioData> data_;
    std::shared_ptr<AudioData> bound_;
};

// A flat voice fed with a queue of device buffers of 16-bit samples; a buffer that has been played is
// "processed" and may be taken back and filled again.
class AudioStream {
  public:
    static std::unique_ptr<AudioStream> Create(int channels, int rate);
    ~AudioStream();
    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;

    // Queues a copy of the samples; false when the device refuses them.
    bool Queue(const std::uint8_t* pcm, std::size_t bytes);
    // Buffers played since they were queued.
    int Processed() const;
    int Queued() const;
    // Takes the oldest processed buffer back; false when none is processed.
    bool Unqueue();
    bool Play();
    void Stop();
    // Holds the queue where it is; Play goes on from there.
    void Pause();
    bool Playing() const;
    void SetGain(float gain);
    int channels() const { return channels_; }
    int rate() const { return rate_; }

  private:
    AudioStream() = default;
    unsigned source_ = 0;
    int channels_ = 0, rate_ = 0;
};
