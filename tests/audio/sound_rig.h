/*
 * Surrounds each test with a working sound layer and clears it away afterwards. Setting up writes
 * generated tones to a temporary directory, opens it as the main set, resets the global game state
 * and only then starts the sound. A test moves on by running the channels' step and rendering a
 * stretch of audio, and judges by the measured levels, the channels' own fields or the list of
 * events the observer fills. Since the sound layer, the fleet records and the view are globals,
 * tearing down has to restore them for the next test.
 */
#pragma once
// A game directory with WAV files in its main set, the sound layer on a loopback device over it, and
// the measures the tests take of what the device renders.
#include "audio/sound.h"
#include "audio/sound_system.h"
#include "core/frame_state.h"
#include "core/game_config.h"
#include "core/start_switches.h"
#include "data/main_set.h"
#include "hud/camera.h"
#include "hud/g2d.h"
#include "hud/view_state.h"
#include "models/model_node.h"
#include "tools/common/tool_commands.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/wave_file.h"
#include "support/temp_dir.h"
#include "tools/common/box_model.h"
#include "world/fleet_records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A sine of `freq` Hz, `ms` long, at 0.5 of full scale, as a WAV image.
inline std::string tone_wav(int ms, double freq = 440.0, int channels = 1, int bits = 16, int rate = 22050)
{
    // Whole frames only: 100 ms at 22050 Hz gives 2205, and a fraction is cut off.
    const std::size_t frames = std::size_t(rate) * std::size_t(ms) / 1000;
    std::vector<std::uint8_t> pcm;
    for (std::size_t i = 0; i < frames; ++i) {
        const double v = 0.5 * std::sin(2.0 * 3.14159265358979 * freq * double(i) / rate);
        for (int c = 0; c < channels; ++c) {
            if (bits == 8) {
                // 8-bit WAV samples are unsigned with silence at 128, so half scale swings between
                // about 64 and 192.
                pcm.push_back(std::uint8_t(std::lround(128.0 + v * 127.0)));
            } else {
                // Going through the unsigned type keeps the two's complement bits, which are then
                // stored low byte first as WAV requires.
                const std::uint16_t q = std::uint16_t(std::int16_t(std::lround(v * 32767.0)));
                pcm.push_back(std::uint8_t(q & 0xff));
                pcm.push_back(std::uint8_t(q >> 8));
            }
        }
    }
    const std::vector<std::uint8_t> w = wave_file_bytes(channels, rate, bits, pcm.data(), pcm.size());
    return std::string(w.begin(), w.end());
}

// The name is held as a string of its own, so an entry stays valid after the sound's buffer is
// gone; the defaulted comparison lets a test check a whole list at once.
struct ChannelEvent {
    int channel;
    SoundEvent event;
    std::string name;
    bool operator==(const ChannelEvent&) const = default;
};

inline std::vector<ChannelEvent>& channel_events()
{
    // One list for the whole process, which outlives each fixture; SetUp empties it before the
    // observer is installed.
    static std::vector<ChannelEvent> events;
    return events;
}

class SoundRig : public ::testing::Test {
  protected:
    // The sounds of every test: short ones, long ones, the fixed names of the channels.
    void SetUp() override
    {
        for (const char* n : {"SHORT.WAV", "NEXT.WAV", "VOICE1.WAV", "VOICE2.WAV", "gun1.wav", "gun2.wav", "gun3.wav",
                              "SHIP_CHATTER1.WAV", "SHIP_CHATTER2.WAV", "SHIP_CHATTER3.WAV", "SHIP_CHATTER4.WAV"})
            dir.write(std::string("data/") + n, tone_wav(100));
        // At two seconds these outlast the few hundred milliseconds a test usually renders, while
        // the 100 ms tones above end within one Render(200).
        for (const char* n : {"LONG.WAV", "WIND_HEAVY.WAV", "RAIN.WAV", "CC_ENGINE_ON1.WAV", "GUN4.WAV",
                              "JETPACK_ON.WAV", "FIGHTER_ENGINE_ON_SPACE1.WAV", "FIGHTER_ENGINE_ON_PLANET1.WAV",
                              "VEHICLE_ENGINE_ON2.WAV", "PLAYER_O2_REBREATHER.WAV", "PLAYER_O2_REBREATHER2.WAV"})
            dir.write(std::string("data/") + n, tone_wav(2000));
        dir.write("data/STEREO.WAV", tone_wav(500, 440.0, 2));
        ASSERT_TRUE(open_test_main_set(dir));
        game_config.SetSettings(game_settings, game_setting_count);
        game_config.SetBool("Effects", true);
        game_config.SetBool("Music", false);
        game_config.SetBool("BridgeCommsChatter", true);
        game_config.SetInt("SoundFXVolume", 9);
        fleet_records_init();
        player_object = nullptr;
        view_mode = 0;
        external_view = 0;
        game_clock_minutes = 100;
        sound_listener_camera_reset();
        channel_events().clear();
        // Installed before Open, so events raised while the sound starts are recorded too.
        sound_event_observer = [](int c, SoundEvent e, const char* n) { channel_events().push_back({c, e, n}); };
        Open(1);
    }

    void Open(int mode)
    {
        // Device kind and mode must be in place before sound_init runs.
        sound_device_kind = AudioDeviceKind::loopback;
        sound_system_mode = mode;
        sound_init();
        ASSERT_TRUE(audio_present());
        ASSERT_EQ(effects_on, 1);
    }

    void Close()
    {
        // Channels are stopped while their manager still exists. The pointers are nulled after
        // deletion so that the next test does not meet freed objects.
        sound_stop_all_channels();
        sound_shutdown();
        delete sound_channel_manager;
        sound_channel_manager = nullptr;
        delete sound_system;
        sound_system = nullptr;
        effects_on = music_on = 0;
    }

    void TearDown() override
    {
        // The sound goes first, so no channel is still at work when the models are deleted.
        Close();
        for (ModelNode* m : models) delete m;
        // The record table outlives the test, but its pointers may lead to this test's models or
        // to locals of the test body, such as a GunPoint.
        for (ShipRecord& r : fleet_records) {
            r.model = nullptr;
            r.gun_points = nullptr;
            r.region = nullptr;
        }
        fleet_records_init();
        player_object = nullptr;
        sound_event_observer = nullptr;
        sound_device_kind = AudioDeviceKind::system_default;
        sound_system_mode = 1;
        view_mode = -1;
        external_view = 0;
        game_clock_minutes = 0;
        camera_transform.SetIdentity();
        close_test_main_set();
        game_config.SetSettings(nullptr, 0);
    }

  public:
    // A box model of half-size h, owned by the test.
    ModelNode* Box(double h, double depth_half = -1.0)
    {
        // A negative depth_half, the default, means a cube: Box(5.0) spans -5 to 5 on each axis.
        const double d = depth_half < 0 ? h : depth_half;
        const double lo[3] = {-h, -h, -d}, hi[3] = {h, h, d};
        models.push_back(box_model(lo, hi, false));
        return models.back();
    }

    // Renders `ms` of sound; the channels' levels (root mean square, full scale 1).
    std::pair<double, double> Render(int ms)
    {
        // The output is interleaved left and right, two samples a frame. ms must yield at least
        // one frame, since the sums are divided by the count.
        const int frames = audio_loopback_rate * ms / 1000;
        std::vector<std::int16_t> out(std::size_t(frames) * 2);
        audio_render(out.data(), frames);
        double l = 0, r = 0;
        for (int i = 0; i < frames; ++i) {
            l += double(out[std::size_t(i) * 2]) * out[std::size_t(i) * 2];
            r += double(out[std::size_t(i) * 2 + 1]) * out[std::size_t(i) * 2 + 1];
        }
        return {std::sqrt(l / frames) / 32768.0, std::sqrt(r / frames) / 32768.0};
    }

    // One frame: the channels' step, then `ms` rendered.
    std::pair<double, double> Frame(int ms = 20)
    {
        // The step comes before the rendering, so a moved source is heard in this frame, while a
        // sound that ends during the rendering is noticed by the next step.
        sound_update();
        return Render(ms);
    }

  protected:
    SoundChannel& Channel(int n) { return sound_channel_manager->channels[std::size_t(n)]; }
    // An idle channel gives an empty string, not null, so tests can compare it directly.
    const char* Playing(int n) { return Channel(n).IsPlaying() && Channel(n).buffer ? Channel(n).buffer->name : ""; }

    TempDir dir;
    std::vector<ModelNode*> models;
};
