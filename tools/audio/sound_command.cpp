// sound: the sound channels on a loopback device in a game directory, driven step by step.
#include "tools/common/box_model.h"
#include "tools/common/tool_commands.h"

#include "audio/sound.h"
#include "audio/sound_system.h"
#include "core/frame_state.h"
#include "core/game_config.h"
#include "core/resource_set.h"
#include "core/start_switches.h"
#include "data/connect.h"
#include "data/resource_access.h"
#include "dynamics/dynamic_object.h"
#include "hud/camera.h"
#include "hud/g2d.h"
#include "hud/view_state.h"
#include "models/model_node.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/wave_file.h"
#include "platform/file_write.h"
#include "world/fleet_records.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Drives the sound channels with a small script given as command line words. A fixed scene is set
// up first: resources, configuration, a camera at the origin and a loopback device. Each step then
// calls one sound function or changes the state those functions work with, and only the frames
// step moves time on and renders samples. Channel events come back through an observer, which
// prints them and leaves the channel number for the play step to pick up. Failures set a status
// instead of returning once the device has been started, so one teardown serves all cases. A
// second, separate command reads a WAV file and prints its level for each channel.
const char usage[] =
    "usage: orvax-tool sound [--mode N] [--fx-level L] [--music-level L] [--frame-ms M] [--render FILE] STEP...\n"
    "  in a game directory; the camera sits at the origin facing +x, up +z. Steps:\n"
    "    play NAME [follow=NAME] [at=F,R,U] [pan=P] [volume=V] [db=D]   (a source F ahead, R right, U up)\n"
    "    queue NAME MINUTES [same]     wind V     rain V     gun     mute     stop-all\n"
    "    engine capital|fighter|vehicle|foot [jet] [thrust] [gun] [off] [planet]\n"
    "    view MODE [chase]     chatter on|off     frames N     volume V LEVEL\n"
    "  Prints 'play NAME -> channel C 3d|flat min MIN max MAX' (or '-> dropped' when no channel is free,\n"
    "  '-> not loaded' when the sound cannot be read), 'volume V level L -> H' (hundredths of a decibel),\n"
    "  'frame F channel C start|end|stop NAME' for each channel event and, with --render, last,\n"
    "  'render N frames left RMS right RMS' (sample frames; RMS of full scale 1).\n";

// Raised by run_frames before each update and read by the observer, so events from steps ahead of
// the first frames step carry the number of the last frame run.
long frame_number = 0;
// This and last_dropped are how the play step learns what became of its sound. The observer sets
// them during the call, and play clears them beforehand.
int last_start_channel = -1;
bool last_dropped = false;

// Called by the sound code for each channel event. A dropped sound has no channel to name, so it
// is only noted here and the play step prints it.
void print_event(int channel, SoundEvent event, const char* name)
{
    if (event == SoundEvent::dropped) {
        last_dropped = true;
        return;
    }
    if (event == SoundEvent::start) last_start_channel = channel;
    const char* what = event == SoundEvent::start ? "start" : event == SoundEvent::end ? "end" : "stop";
    std::printf("frame %ld channel %d %s %s\n", frame_number, channel, what, name);
}

// Reads exactly count numbers parted by commas. For three, 1,2,3 passes, 1,2 fails at the missing
// comma and 1,2,3, fails on the text left over. On failure out may already hold the first values,
// so callers must not use it.
bool parse_floats(const std::string& text, float* out, int count)
{
    const char* p = text.c_str();
    for (int i = 0; i < count; ++i) {
        char* end = nullptr;
        out[i] = std::strtof(p, &end);
        if (end == p) return false;
        p = end;
        if (i + 1 < count) {
            if (*p != ',') return false;
            ++p;
        }
    }
    return *p == 0;
}

bool parse_float(const std::string& text, float& out)
{
    return parse_floats(text, &out, 1);
}

// The objects a run makes: sound sources with a box model each, and the player's record.
struct Scene {
    // Held by pointer so that an object's address stays the same when the vector grows, since
    // sound_play is given that address. They are kept until the run ends.
    std::vector<std::unique_ptr<DynamicObject>> sources;
    Region space, surface;
    // Lent to a fleet record by the gun word of an engine step; the record never owns it.
    GunPoint gun;
    // A deque leaves its strings in place when one is added at the end, so the character pointers
    // handed to sound_queue_delayed stay valid. A vector could move them.
    std::deque<std::string> queued;
    // Frees the box models made during the run. It runs as tool_sound returns, after the sound
    // system is gone, so no channel can still be looking at a model.
    ~Scene()
    {
        for (auto& s : sources) {
            delete s->model;
            s->model = nullptr;
        }
        for (ShipRecord& r : fleet_records) {
            if (r.model) delete r.model;
            r.model = nullptr;
        }
    }
};

// A cube centred on the object, with size as half its side: 10 gives a box 20 wide. The caller
// owns the model.
ModelNode* make_box(double size)
{
    const double lo[3] = {-size, -size, -size}, hi[3] = {size, size, size};
    return box_model(lo, hi, false);
}

} // namespace

void sound_listener_camera_reset()
{
    // View x (right) is world +y, view y world +z, view z (ahead) world +x.
    camera_transform.SetIdentity();
    // Each row loses the 1 that SetIdentity put on the diagonal and gets it on another axis,
    // giving (0,1,0), (0,0,1) and (1,0,0). This only cycles the axes, so it is a true rotation
    // without mirroring.
    camera_transform.rotation[0][0] = 0.0f;
    camera_transform.rotation[0][1] = 1.0f;
    camera_transform.rotation[1][1] = 0.0f;
    camera_transform.rotation[1][2] = 1.0f;
    camera_transform.rotation[2][2] = 0.0f;
    camera_transform.rotation[2][0] = 1.0f;
    render_origin = Vector3d();
}

int tool_sound(const ToolArgs& args)
{
    int mode = 1, fx_level = 9, music_level = 9, ms_per_frame = 33;
    std::string render;
    std::size_t i = 0;
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(usage, stdout);
        return 0;
    }
    // Options come in pairs, and i is left on the first word that does not begin with two dashes,
    // where the steps start.
    for (; i < args.size() && args[i].rfind("--", 0) == 0; i += 2) {
        if (i + 1 >= args.size()) {
            std::fputs(usage, stderr);
            return 2;
        }
        const std::string& v = args[i + 1];
        if (args[i] == "--mode") mode = std::atoi(v.c_str());
        else if (args[i] == "--fx-level") fx_level = std::atoi(v.c_str());
        else if (args[i] == "--music-level") music_level = std::atoi(v.c_str());
        else if (args[i] == "--frame-ms") ms_per_frame = std::atoi(v.c_str());
        else if (args[i] == "--render") render = v;
        else {
            std::fputs(usage, stderr);
            return 2;
        }
    }
    if (ms_per_frame <= 0 || ms_per_frame > 60000) {
        std::fprintf(stderr, "orvax-tool sound: --frame-ms must be 1..60000\n");
        return 2;
    }
    // Nothing shared has been changed up to here, so these early returns need no teardown.
    if (!std::filesystem::exists(resource_setup_file_name) || !resource_setup_read()) {
        std::fprintf(stderr, "orvax-tool sound: run it in a game directory (no %s here)\n", resource_setup_file_name);
        return 1;
    }
    const char* names[5];
    resource_set_names(names);
    for (int k = 0; k < 5; ++k) resource_handles[k] = resource_open(names[k]);
    resource_main = resource_handles[0];
    game_config.SetSettings(game_settings, game_setting_count);
    game_config.SetBool("Effects", true);
    game_config.SetBool("Music", false);
    game_config.SetBool("BridgeCommsChatter", true);
    game_config.SetInt("SoundFXVolume", fx_level);
    game_config.SetInt("MusicVolume", music_level);
    fleet_records_init();

    sound_listener_camera_reset();
    view_mode = 0;
    external_view = 0;
    player_object = nullptr;
    // The same length that run_frames renders, so that game time and audio time advance together.
    frame_ms = ms_per_frame;

    sound_device_kind = AudioDeviceKind::loopback;
    sound_system_mode = mode;
    // Installed before sound_init so that no channel event goes unseen.
    sound_event_observer = print_event;
    sound_init();
    int status = 0;
    if (!audio_present()) {
        std::fprintf(stderr, "orvax-tool sound: no loopback sound device\n");
        // No return here: a nonzero status skips the steps and the render, and the teardown below
        // still runs.
        status = 1;
    }

    Scene scene;
    scene.surface.planet_surface = 1;
    std::vector<std::int16_t> rendered;
    long remainder = 0;
    // One frame is an update followed by the samples for its length. The remainder keeps the
    // fraction: at 44100 Hz, say, 33 ms is 1455.3 frames, so three frames render 1455 samples a
    // side and the fourth 1456.
    auto run_frames = [&](long count) {
        for (long f = 0; f < count; ++f) {
            ++frame_number;
            sound_update();
            const long total = long(ms_per_frame) * audio_loopback_rate + remainder;
            const long samples = total / 1000;
            remainder = total % 1000;
            std::vector<std::int16_t> block(std::size_t(samples) * 2);
            audio_render(block.data(), int(samples));
            if (!render.empty()) rendered.insert(rendered.end(), block.begin(), block.end());
        }
    };

    // The helpers below move i over the words a step uses, and the loop then moves past the last
    // one. Any nonzero status ends the script.
    for (; status == 0 && i < args.size(); ++i) {
        const std::string& step = args[i];
        // Fails without moving i when no words are left. The step's branch is then not taken and
        // the chain ends at the bad step message.
        auto next = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        // Takes the next word only if it matches; otherwise it stays to be read as the next step.
        auto optional_word = [&](const char* word) {
            if (i + 1 < args.size() && args[i + 1] == word) {
                ++i;
                return true;
            }
            return false;
        };
        std::string a, b;
        if (step == "play" && next(a)) {
            std::string follow;
            bool placed = false;
            float at[3] = {}, pan = 0.0f, volume = 1.0f, db = 0.0f;
            bool ok = true;
            // Options are recognised by their equals sign, which no step name has, so the first
            // word without one begins the next step. at=100,0,5 splits into the key at and the
            // value 100,0,5.
            while (ok && i + 1 < args.size() && args[i + 1].find('=') != std::string::npos) {
                const std::string opt = args[++i];
                const std::string key = opt.substr(0, opt.find('=')), value = opt.substr(opt.find('=') + 1);
                if (key == "follow") follow = value;
                else if (key == "at") ok = placed = parse_floats(value, at, 3);
                else if (key == "pan") ok = parse_float(value, pan);
                else if (key == "volume") ok = parse_float(value, volume);
                else if (key == "db") ok = parse_float(value, db);
                else ok = false;
            }
            if (!ok) {
                std::fprintf(stderr, "orvax-tool sound: bad option of play %s\n", a.c_str());
                status = 2;
                break;
            }
            DynamicObject* source = nullptr;
            if (placed) {
                scene.sources.push_back(std::make_unique<DynamicObject>());
                source = scene.sources.back().get();
                // Ahead, right and up go straight into x, y and z, because the camera looks along
                // +x with +y to its right and +z up.
                source->position = Vector3d(at[0], at[1], at[2]);
                source->model = make_box(10.0);
            }
            // Cleared so that a channel from an earlier play cannot be taken for this one's.
            last_start_channel = -1;
            last_dropped = false;
            const int started = sound_play(a.c_str(), follow.empty() ? nullptr : follow.c_str(), source, pan, volume, db);
            // The buffer is looked up only when the call reports success and a start event named a
            // channel. Otherwise the observer's flag decides between dropped and not loaded.
            const SoundBuffer* sb = started && last_start_channel >= 0
                                        ? sound_channel_manager->channels[std::size_t(last_start_channel)].buffer
                                        : nullptr;
            if (!sb) {
                std::printf("play %s -> %s\n", a.c_str(), last_dropped ? "dropped" : "not loaded");
            } else if (sb->Has3D()) {
                std::printf("play %s -> channel %d 3d min %g max %g\n", a.c_str(), last_start_channel,
                            double(sb->GetMinDistance()), double(sb->GetMaxDistance()));
            } else {
                std::printf("play %s -> channel %d flat min - max -\n", a.c_str(), last_start_channel);
            }
        } else if (step == "queue" && next(a) && next(b)) {
            // With same, the text pointer of an earlier equal name is used again, so the queue
            // gets the identical address. Without it, or with no earlier match, the name is stored
            // anew and equal text arrives at a different address.
            const bool same = optional_word("same");
            const char* text = nullptr;
            if (same)
                for (const std::string& q : scene.queued)
                    if (q == a) text = q.c_str();
            if (!text) {
                scene.queued.push_back(a);
                text = scene.queued.back().c_str();
            }
            sound_queue_delayed(text, std::atoi(b.c_str()));
        } else if ((step == "wind" || step == "rain") && next(a)) {
            float v = 0.0f;
            if (!parse_float(a, v)) {
                status = 2;
                break;
            }
            if (step == "wind") sound_set_wind(v);
            else sound_set_rain(v);
        } else if (step == "gun") {
            sound_play_gun();
        } else if (step == "mute") {
            sound_mute_channels();
        } else if (step == "stop-all") {
            sound_stop_all_channels();
        } else if (step == "engine" && next(a)) {
            // Each kind has a fleet record of its own, and -1 marks an unknown word. A fighter is
            // the case where none of the three kind flags below is set.
            const int slot = a == "capital" ? 0 : a == "fighter" ? 1 : a == "vehicle" ? 33 : a == "foot" ? 66 : -1;
            if (slot < 0) {
                std::fprintf(stderr, "orvax-tool sound: engine capital|fighter|vehicle|foot\n");
                status = 2;
                break;
            }
            ShipRecord& r = fleet_records[slot];
            r.is_capital_ship = slot == 0;
            r.is_other_craft = slot == 33;
            r.on_foot = slot == 66;
            // The state is set afresh on each engine step, so words such as thrust or off do not
            // carry over from an earlier one. Only the model is kept once made.
            r.engines_running = 1;
            r.thrust_flags = 0;
            r.jetpack_thrust = 0;
            r.gun_points = nullptr;
            r.region = &scene.space;
            if (!r.model) r.model = make_box(slot == 0 ? 200.0 : 5.0);
            // The extra words may come in any order, and the first word that is none of them ends
            // the list.
            for (;;) {
                if (optional_word("jet")) r.jetpack_thrust = 1;
                else if (optional_word("thrust")) r.thrust_flags = 1;
                else if (optional_word("gun")) {
                    scene.gun.fire_ms = 100;
                    r.gun_points = &scene.gun;
                } else if (optional_word("off")) r.engines_running = 0;
                else if (optional_word("planet")) r.region = &scene.surface;
                else break;
            }
            // The record stays the player's object for the steps that follow, until another engine
            // step replaces it.
            player_object = &r;
            sound_update_engine(&r);
        } else if (step == "view" && next(a)) {
            view_mode = std::atoi(a.c_str());
            // Leaving out chase switches the external view off again.
            external_view = optional_word("chase") ? 1 : 0;
        } else if (step == "chatter" && next(a) && (a == "on" || a == "off")) {
            game_config.SetBool("BridgeCommsChatter", a == "on");
        } else if (step == "frames" && next(a)) {
            run_frames(std::atol(a.c_str()));
        } else if (step == "volume" && next(a) && next(b)) {
            float v = 0.0f;
            if (!parse_float(a, v)) {
                status = 2;
                break;
            }
            std::printf("volume %s level %s -> %d\n", a.c_str(), b.c_str(), sound_volume_hundredths(v, std::atoi(b.c_str())));
        } else {
            std::fprintf(stderr, "orvax-tool sound: bad step '%s'\n%s", step.c_str(), usage);
            status = 2;
        }
    }

    // RMS is the root of the mean squared sample, with 32768 as full scale: a steady 16384 gives
    // 0.5. An empty render prints 0 and avoids dividing by zero.
    if (status == 0 && !render.empty()) {
        double sum[2] = {};
        const std::size_t n = rendered.size() / 2;
        for (std::size_t k = 0; k < n; ++k)
            for (int c = 0; c < 2; ++c) {
                const double s = rendered[k * 2 + std::size_t(c)] / 32768.0;
                sum[c] += s * s;
            }
        // The span refers to a temporary, which lives until the call has finished.
        if (!write_file_atomic(render, std::span<const std::uint8_t>(wave_file_bytes(2, audio_loopback_rate, rendered)))) {
            std::fprintf(stderr, "orvax-tool sound: cannot write %s\n", render.c_str());
            status = 1;
        } else {
            std::printf("render %zu frames left %.5f right %.5f\n", n, n ? std::sqrt(sum[0] / double(n)) : 0.0,
                        n ? std::sqrt(sum[1] / double(n)) : 0.0);
        }
    }

    // Removed first, so the stops caused by the teardown are not printed.
    sound_event_observer = nullptr;
    sound_stop_all_channels();
    sound_shutdown();
    delete sound_channel_manager;
    sound_channel_manager = nullptr;
    delete sound_system;
    sound_system = nullptr;
    sound_device_kind = AudioDeviceKind::system_default;
    player_object = nullptr;
    // These point into scene, which is destroyed on return, while the records outlive it. The
    // models are left for its destructor to free.
    for (ShipRecord& r : fleet_records) r.gun_points = nullptr, r.region = nullptr;
    resource_close_all();
    for (int& handle : resource_handles) handle = 0;
    resource_main = 0;
    return status;
}

// Reads the whole file into memory, has it parsed and prints the format and the RMS level of each
// channel. Bad usage gives 2, an unreadable or unsupported file 1.
int tool_wav_info(const ToolArgs& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: orvax-tool wav-info FILE\n");
        return 2;
    }
    std::FILE* f = std::fopen(args[0].c_str(), "rb");
    if (!f) {
        std::fprintf(stderr, "orvax-tool wav-info: cannot read %s\n", args[0].c_str());
        return 1;
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
    WaveData w;
    if (!parse_wave(bytes.data(), bytes.size(), w)) {
        std::fprintf(stderr, "orvax-tool wav-info: %s is not a WAV file of 1 or 2 channels of 8 or 16 bits\n",
                     args[0].c_str());
        return 1;
    }
    // A frame is one sample from each channel: 16-bit stereo takes 4 bytes, so 1000 bytes are 250
    // frames. The division drops an incomplete frame at the end.
    const std::size_t step = std::size_t(w.bits / 8), frames = w.bytes / (step * std::size_t(w.channels));
    double sum[2] = {};
    for (std::size_t k = 0; k < frames; ++k)
        for (int c = 0; c < w.channels; ++c) {
            const std::uint8_t* p = w.samples + (k * std::size_t(w.channels) + std::size_t(c)) * step;
            // 8-bit samples are unsigned around 128, so 128 is silence. 16-bit ones are signed
            // with the low byte first: 00 c0 is -16384, or -0.5.
            const double s = w.bits == 8 ? (p[0] - 128) / 128.0 : std::int16_t(p[0] | p[1] << 8) / 32768.0;
            sum[c] += s * s;
        }
    std::printf("channels %d rate %d bits %d frames %zu", w.channels, w.rate, w.bits, frames);
    for (int c = 0; c < w.channels; ++c)
        std::printf(" %s %.5f", w.channels == 1 ? "rms" : c == 0 ? "left" : "right",
                    frames ? std::sqrt(sum[c] / double(frames)) : 0.0);
    std::printf("\n");
    return 0;
}
