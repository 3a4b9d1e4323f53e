/*
 * Plays sound through OpenAL Soft over one process-wide device and context, and skips its OpenAL
 * calls while the context is null. Samples go into an AudioData buffer; a voice holds that data by
 * shared pointer and binds either it or its panned copy, while a stream owns a queue of
 * short-lived buffers. Live voices are listed as raw pointers, added on creation and removed by
 * the destructor, so that a listener move can recompute their distance mute. audio_open must
 * succeed before anything can be created. Stored positions stay in game coordinates, with z
 * negated only on the way into OpenAL.
 */
#include "platform/audio/audio_device.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

namespace {

ALCdevice* device = nullptr;
ALCcontext* context = nullptr;
bool loopback = false;
float listener_at[3] = {};
std::vector<AudioVoice*> voices;

// Answers 0 for any layout other than mono or stereo at 8 or 16 bits, and the Create methods take
// that 0 as a refusal.
ALenum al_format(int channels, int bits)
{
    if (channels == 1) return bits == 8 ? AL_FORMAT_MONO8 : bits == 16 ? AL_FORMAT_MONO16 : 0;
    if (channels == 2) return bits == 8 ? AL_FORMAT_STEREO8 : bits == 16 ? AL_FORMAT_STEREO16 : 0;
    return 0;
}

// Brings both widths to the 16-bit range. Unsigned 8-bit samples are centred on 128, so 128 gives
// 0, 255 gives 32512 and 0 gives -32768.
float sample_value(const std::uint8_t* p, int bits)
{
    if (bits == 8) return (float(p[0]) - 128.0f) * 256.0f;
    return float(std::int16_t(std::uint16_t(p[0] | p[1] << 8)));
}

// Clamping comes before the narrowing cast, since 40000 would otherwise wrap to -25536.
std::int16_t clamp_sample(float v)
{
    return std::int16_t(std::lround(std::clamp(v, -32768.0f, 32767.0f)));
}

} // namespace

bool audio_open(AudioDeviceKind kind, bool hrtf)
{
    audio_close();
    loopback = kind == AudioDeviceKind::loopback;
    device = loopback ? alcLoopbackOpenDeviceSOFT(nullptr) : alcOpenDevice(nullptr);
    if (!device) return false;
    std::vector<ALCint> attributes;
    if (loopback) {
        attributes = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                      ALC_FREQUENCY, audio_loopback_rate};
    }
    if (alcIsExtensionPresent(device, "ALC_SOFT_HRTF")) {
        attributes.push_back(ALC_HRTF_SOFT);
        attributes.push_back(hrtf ? ALC_TRUE : ALC_FALSE);
    }
    attributes.push_back(0);
    context = alcCreateContext(device, attributes.data());
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        context = nullptr;
        alcCloseDevice(device);
        device = nullptr;
        return false;
    }
    // Gain is minimum / distance past the minimum distance: with a minimum of 2, a source 8 away
    // plays at 0.25. Beyond the maximum this model only stops falling, and the silence there comes
    // from AudioVoice::Refresh.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    const ALfloat orientation[6] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f};
    alListenerfv(AL_ORIENTATION, orientation);
    // A new context has its listener at the origin, and the copy used for distances must agree.
    std::memset(listener_at, 0, sizeof listener_at);
    return true;
}

void audio_close()
{
    // The context has to be released as current before it is destroyed, and it goes before its
    // device. Once the pointer is null, destructors of sounds that are still alive skip their
    // OpenAL calls.
    if (context) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        context = nullptr;
    }
    if (device) alcCloseDevice(device);
    device = nullptr;
    loopback = false;
}

bool audio_present()
{
    return context != nullptr;
}

bool audio_is_loopback()
{
    return context && loopback;
}

bool audio_hrtf_active()
{
    if (!device || !alcIsExtensionPresent(device, "ALC_SOFT_HRTF")) return false;
    ALCint on = 0;
    alcGetIntegerv(device, ALC_HRTF_SOFT, 1, &on);
    return on == ALC_TRUE;
}

bool audio_render(std::int16_t* out, int frames)
{
    if (frames <= 0) return true;
    if (!audio_is_loopback()) {
        std::memset(out, 0, std::size_t(frames) * 2 * sizeof(std::int16_t));
        return false;
    }
    alcRenderSamplesSOFT(device, out, frames);
    return true;
}

void audio_defer()
{
    if (context) alDeferUpdatesSOFT();
}

void audio_commit()
{
    if (context) alProcessUpdatesSOFT();
}

void audio_listener_position(float x, float y, float z)
{
    if (!context) return;
    listener_at[0] = x;
    listener_at[1] = y;
    listener_at[2] = z;
    alListener3f(AL_POSITION, x, y, -z);
    for (AudioVoice* v : voices) v->Refresh();
}

void audio_listener_velocity(float x, float y, float z)
{
    if (context) alListener3f(AL_VELOCITY, x, y, -z);
}

void audio_listener_orientation(float fx, float fy, float fz, float tx, float ty, float tz)
{
    if (!context) return;
    const ALfloat v[6] = {fx, fy, -fz, tx, ty, -tz};
    alListenerfv(AL_ORIENTATION, v);
}

void audio_doppler_factor(float factor)
{
    if (context) alDopplerFactor(factor);
}

// ---- AudioData ----

std::shared_ptr<AudioData> AudioData::Create(const std::uint8_t* pcm, std::size_t bytes, int channels, int bits,
                                             int rate)
{
    const ALenum format = al_format(channels, bits);
    if (!context || !format || rate <= 0) return nullptr;
    const std::size_t block = std::size_t(channels) * std::size_t(bits / 8);
    // Drops a trailing partial frame: with 16-bit stereo a block is 4 bytes, so 10 bytes become 8.
    // The format test above has already ruled out a block of zero.
    bytes -= bytes % block;
    std::shared_ptr<AudioData> d(new (std::nothrow) AudioData());
    if (!d) return nullptr; // out of memory: no sound
    d->channels_ = channels;
    d->bits_ = bits;
    d->rate_ = rate;
    d->pcm_.assign(pcm, pcm + bytes);
    // Clears any older error, so the checks below report on these calls alone.
    alGetError();
    alGenBuffers(1, &d->id_);
    if (alGetError() != AL_NO_ERROR) return nullptr;
    alBufferData(d->id_, format, d->pcm_.data(), ALsizei(bytes), rate);
    if (alGetError() != AL_NO_ERROR) return nullptr;
    return d;
}

AudioData::~AudioData()
{
    if (context && id_) alDeleteBuffers(1, &id_);
}

std::size_t AudioData::frames() const
{
    return pcm_.size() / (std::size_t(channels_) * std::size_t(bits_ / 8));
}

std::shared_ptr<AudioData> AudioData::Panned(float pan)
{
    if (channels_ != 1) return nullptr;
    pan = std::clamp(pan, -1.0f, 1.0f);
    // Only the last pan is kept. Voices bound to an earlier copy keep it alive through their own
    // shared pointer.
    if (panned_ && panned_for_ == pan) return panned_;
    // Each 0.2 of pan takes 20 dB off the far side: pan 0.2 gives 10^-1 = 0.1 and pan 1 gives
    // 0.00001.
    const float far_gain = std::pow(10.0f, -5.0f * std::fabs(pan));
    const float left = pan > 0.0f ? far_gain : 1.0f;
    const float right = pan < 0.0f ? far_gain : 1.0f;
    const std::size_t n = frames();
    std::vector<std::uint8_t> out(n * 4);
    const int step = bits_ / 8;
    for (std::size_t i = 0; i < n; ++i) {
        const float s = sample_value(&pcm_[i * std::size_t(step)], bits_);
        const std::int16_t l = clamp_sample(s * left), r = clamp_sample(s * right);
        out[i * 4 + 0] = std::uint8_t(std::uint16_t(l) & 0xff);
        out[i * 4 + 1] = std::uint8_t(std::uint16_t(l) >> 8);
        out[i * 4 + 2] = std::uint8_t(std::uint16_t(r) & 0xff);
        out[i * 4 + 3] = std::uint8_t(std::uint16_t(r) >> 8);
    }
    panned_ = Create(out.data(), out.size(), 2, 16, rate_);
    panned_for_ = pan;
    return panned_;
}

// ---- AudioVoice ----

std::unique_ptr<AudioVoice> AudioVoice::Create(std::shared_ptr<AudioData> data, bool positional)
{
    if (!context || !data) return nullptr;
    std::unique_ptr<AudioVoice> v(new (std::nothrow) AudioVoice());
    if (!v) return nullptr;
    alGetError();
    alGenSources(1, &v->source_);
    if (alGetError() != AL_NO_ERROR) {
        v->source_ = 0;
        return nullptr;
    }
    v->positional_ = positional;
    v->data_ = std::move(data);
    if (positional) {
        alSourcei(v->source_, AL_SOURCE_RELATIVE, AL_FALSE);
        alSourcef(v->source_, AL_ROLLOFF_FACTOR, 1.0f);
    } else {
        // A flat voice stays at the listener's own origin without rolloff, so neither listener
        // movement nor distance changes its loudness.
        alSourcei(v->source_, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcef(v->source_, AL_ROLLOFF_FACTOR, 0.0f);
        alSource3f(v->source_, AL_POSITION, 0.0f, 0.0f, 0.0f);
    }
    v->BindBuffer();
    v->SetDistances(v->minimum_, v->maximum_);
    voices.push_back(v.get());
    return v;
}

AudioVoice::~AudioVoice()
{
    voices.erase(std::remove(voices.begin(), voices.end(), this), voices.end());
    if (context && source_) {
        alSourceStop(source_);
        // OpenAL will not delete a buffer still attached to a source, so it is detached before the
        // shared data is released.
        alSourcei(source_, AL_BUFFER, 0);
        alDeleteSources(1, &source_);
    }
}

// Chooses the buffer to play: the panned copy for a flat mono voice off centre, otherwise the
// plain data, also when no copy could be made. OpenAL refuses to change the buffer of a playing
// source, so the caller stops it first.
void AudioVoice::BindBuffer()
{
    std::shared_ptr<AudioData> want = data_;
    if (!positional_ && pan_ != 0.0f && data_->channels() == 1) {
        std::shared_ptr<AudioData> panned = data_->Panned(pan_);
        if (panned) want = panned;
    }
    if (want == bound_) return;
    bound_ = want;
    alSourcei(source_, AL_BUFFER, ALint(bound_->id()));
}

bool AudioVoice::Play(bool loop)
{
    if (!context) return false;
    looping_ = loop;
    alSourcei(source_, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    // Starting a playing source again would rewind it, so only the loop flag changes here.
    if (Playing()) return true;
    alGetError();
    alSourcePlay(source_);
    return alGetError() == AL_NO_ERROR;
}

void AudioVoice::Stop()
{
    if (context) alSourceStop(source_);
}

bool AudioVoice::Playing() const
{
    if (!context) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

void AudioVoice::SetGain(float gain)
{
    gain_ = gain;
    Refresh();
}

void AudioVoice::SetPan(float pan)
{
    pan = std::clamp(pan, -1.0f, 1.0f);
    if (positional_ || pan == pan_ || !context) {
        pan_ = pan;
        return;
    }
    pan_ = pan;
    const bool playing = Playing();
    ALint offset = 0;
    // Stopping resets the offset, so it is read first. It counts sample frames, which match
    // between the mono data and its stereo copy, so playback resumes at the same moment.
    if (playing) {
        alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
        alSourceStop(source_);
    }
    BindBuffer();
    if (playing) {
        alSourcei(source_, AL_SAMPLE_OFFSET, offset);
        alSourcePlay(source_);
    }
}

void AudioVoice::SetPosition(float x, float y, float z)
{
    position_[0] = x;
    position_[1] = y;
    position_[2] = z;
    if (!positional_ || !context) return;
    alSource3f(source_, AL_POSITION, x, y, -z);
    Refresh();
}

void AudioVoice::SetVelocity(float x, float y, float z)
{
    velocity_[0] = x;
    velocity_[1] = y;
    velocity_[2] = z;
    if (positional_ && context) alSource3f(source_, AL_VELOCITY, x, y, -z);
}

void AudioVoice::SetDistances(float minimum, float maximum)
{
    minimum_ = minimum;
    maximum_ = maximum;
    if (!context) return;
    alSourcef(source_, AL_REFERENCE_DISTANCE, std::max(minimum, 0.0f));
    alSourcef(source_, AL_MAX_DISTANCE, std::max(maximum, 0.0f));
    Refresh();
}

void AudioVoice::position(float out[3]) const
{
    std::memcpy(out, position_, sizeof position_);
}

void AudioVoice::velocity(float out[3]) const
{
    std::memcpy(out, velocity_, sizeof velocity_);
}

void AudioVoice::Refresh()
{
    if (!context) return;
    // The stored gain keeps the value asked for; only the value sent is raised to zero or muted,
    // so coming back into range restores it.
    float g = std::max(gain_, 0.0f);
    if (positional_) {
        const double dx = double(position_[0]) - listener_at[0], dy = double(position_[1]) - listener_at[1],
                     dz = double(position_[2]) - listener_at[2];
        // A voice exactly at the maximum distance is still heard: with a maximum of 100, an offset
        // of (60, 80, 0) plays and (60, 81, 0) is silent.
        if (std::sqrt(dx * dx + dy * dy + dz * dz) > double(maximum_)) g = 0.0f;
    }
    alSourcef(source_, AL_GAIN, g);
}

// ---- AudioStream ----

std::unique_ptr<AudioStream> AudioStream::Create(int channels, int rate)
{
    if (!context || !al_format(channels, 16) || rate <= 0) return nullptr;
    std::unique_ptr<AudioStream> s(new (std::nothrow) AudioStream());
    if (!s) return nullptr;
    alGetError();
    alGenSources(1, &s->source_);
    if (alGetError() != AL_NO_ERROR) {
        s->source_ = 0;
        return nullptr;
    }
    s->channels_ = channels;
    s->rate_ = rate;
    alSourcei(s->source_, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(s->source_, AL_ROLLOFF_FACTOR, 0.0f);
    return s;
}

AudioStream::~AudioStream()
{
    if (!context || !source_) return;
    alSourceStop(source_);
    ALint queued = 0;
    // Stopping a source that was playing marks its whole queue as processed, which OpenAL requires
    // before buffers can be unqueued and deleted.
    alGetSourcei(source_, AL_BUFFERS_QUEUED, &queued);
    std::vector<ALuint> ids(std::size_t(std::max(queued, 0)));
    if (!ids.empty()) {
        alSourceUnqueueBuffers(source_, ALsizei(ids.size()), ids.data());
        alDeleteBuffers(ALsizei(ids.size()), ids.data());
    }
    alDeleteSources(1, &source_);
}

bool AudioStream::Queue(const std::uint8_t* pcm, std::size_t bytes)
{
    if (!context) return false;
    bytes -= bytes % (std::size_t(channels_) * 2);
    ALuint id = 0;
    alGetError();
    alGenBuffers(1, &id);
    if (alGetError() != AL_NO_ERROR) return false;
    alBufferData(id, al_format(channels_, 16), pcm, ALsizei(bytes), rate_);
    if (alGetError() == AL_NO_ERROR) alSourceQueueBuffers(source_, 1, &id);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &id);
        return false;
    }
    return true;
}

int AudioStream::Processed() const
{
    ALint n = 0;
    if (context) alGetSourcei(source_, AL_BUFFERS_PROCESSED, &n);
    return n;
}

// Counts played buffers too until Unqueue takes them, so what is still to be heard is Queued minus
// Processed.
int AudioStream::Queued() const
{
    ALint n = 0;
    if (context) alGetSourcei(source_, AL_BUFFERS_QUEUED, &n);
    return n;
}

// The buffer is deleted rather than reused, because Queue generates a new one for each block.
bool AudioStream::Unqueue()
{
    if (Processed() <= 0) return false;
    ALuint id = 0;
    alSourceUnqueueBuffers(source_, 1, &id);
    alDeleteBuffers(1, &id);
    return true;
}

// A paused stream goes on from its place. One that ran dry has stopped and needs Play again after
// Queue; unqueue the processed buffers first, or they are heard again.
bool AudioStream::Play()
{
    if (!context) return false;
    alGetError();
    alSourcePlay(source_);
    return alGetError() == AL_NO_ERROR;
}

void AudioStream::Stop()
{
    if (context) alSourceStop(source_);
}

void AudioStream::Pause()
{
    if (context) alSourcePause(source_);
}

bool AudioStream::Playing() const
{
    ALint state = AL_STOPPED;
    if (context) alGetSourcei(source_, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

void AudioStream::SetGain(float gain)
{
    if (context) alSourcef(source_, AL_GAIN, std::max(gain, 0.0f));
}
