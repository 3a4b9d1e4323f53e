// music: the music player on a loopback device over a folder of MP3 files, pumped at a fixed step.
#include "tools/common/tool_commands.h"

#include "audio/music/music.h"
#include "audio/music/music_stream.h"
#include "audio/sound.h"
#include "audio/sound_system.h"
#include "core/game_config.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/wave_file.h"
#include "platform/file_write.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Runs the music player in simulated time and reports what it does. After the options are read,
// the shared configuration and device kind are set, the sound system is started and the playlist
// is built. Each step of the main loop then applies the actions that are due, runs the sound
// update, compares the player's globals with the last known track and renders exactly one step's
// worth of samples. The globals are put back at the end, whether or not the render file could be
// written.
const char usage[] =
    "usage: orvax-tool music [--folder DIR] [--seed N] [--seconds S] [--pump-ms M] [--render FILE]\n"
    "                        [--at MS next|previous|stop|mute|unmute]...\n"
    "  plays the MP3 files of DIR (default soundfx/music) on a loopback device from t=0, running the\n"
    "  per-frame sound step every M ms (default 20) for S seconds (default 10). Prints 'playlist N NAME...'\n"
    "  (the play order), then 't=MS start NAME RATE CHANNELS', 't=MS audible' (the track's first rendered\n"
    "  sample above 64), 't=MS end NAME', 't=MS ACTION' for each --at, and last 'underruns N'.\n";

std::string base_name(const std::string& path)
{
    // Cuts after the last separator of either kind, so a/b.mp3 gives b.mp3 and a name without one
    // comes back whole.
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// One --at event. what has been checked against the five known words before it is stored, so the
// chain that runs it needs no final else.
struct Action {
    long ms;
    std::string what;
};

} // namespace

int tool_music(const ToolArgs& args)
{
    std::string folder = "soundfx/music", render;
    // A seed of -1 leaves the generator alone; 0 is a seed like another.
    long seed = -1, pump_ms = 20;
    double seconds = 10.0;
    std::vector<Action> actions;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option that lacks its value matches no branch and ends in the usage error.
        const bool has = i + 1 < args.size();
        if (a == "--help" || a == "-h") {
            std::fputs(usage, stdout);
            return 0;
        } else if (a == "--folder" && has) {
            folder = args[++i];
        } else if (a == "--seed" && has) {
            seed = std::atol(args[++i].c_str());
        } else if (a == "--seconds" && has) {
            seconds = std::atof(args[++i].c_str());
        } else if (a == "--pump-ms" && has) {
            pump_ms = std::atol(args[++i].c_str());
        } else if (a == "--render" && has) {
            render = args[++i];
        } else if (a == "--at" && i + 2 < args.size()) {
            const long ms = std::atol(args[i + 1].c_str());
            const std::string what = args[i + 2];
            if (what != "next" && what != "previous" && what != "stop" && what != "mute" && what != "unmute") {
                std::fputs(usage, stderr);
                return 2;
            }
            actions.push_back({ms, what});
            i += 2;
        } else {
            std::fputs(usage, stderr);
            return 2;
        }
    }
    // A step of 0 would never move the loop's clock on. atol gives 0 for text that is no number,
    // so such a value is turned down here too.
    if (pump_ms <= 0 || pump_ms > 60000 || seconds < 0.0 || seconds > 3600.0) {
        std::fprintf(stderr, "orvax-tool music: --pump-ms must be 1..60000 and --seconds 0..3600\n");
        return 2;
    }
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';

    game_config.SetSettings(game_settings, game_setting_count);
    game_config.SetBool("Effects", true);
    game_config.SetBool("Music", true);
    game_config.SetInt("MusicVolume", 9);
    // The settings and the device kind are shared state, and sound_init takes no arguments, so
    // they have to be in place before it is called.
    sound_device_kind = AudioDeviceKind::loopback;
    sound_init();
    if (!audio_present()) {
        std::fprintf(stderr, "orvax-tool music: no loopback sound device\n");
        sound_device_kind = AudioDeviceKind::system_default;
        return 1;
    }
    // Seeded before the playlist is built, so that a play order drawn from this generator repeats
    // with the same seed.
    if (seed >= 0) sound_srand(std::uint32_t(seed));
    music_build_playlist_in(folder);
    // order holds indexes into names, so the names come out in play order and not in folder order.
    std::printf("playlist %zu", music_playlist.order.size());
    for (int k : music_playlist.order) std::printf(" %s", base_name(music_playlist.names[std::size_t(k)]).c_str());
    std::printf("\n");

    std::vector<std::int16_t> rendered;
    const SoundBuffer* current = nullptr;
    bool audible = false, playing = false;
    std::string current_name;
    std::size_t next_action = 0;
    const long end_ms = long(seconds * 1000.0);
    // Thousandths of a sample frame carried from one step to the next.
    long remainder = 0;
    int current_track = -1;
    // A new track is a new sound or another place in the play order: the next sound may be allocated
    // where the last one was.
    auto note_track = [&](long t) {
        if (music_sound == current && music_track == current_track) return;
        current = music_sound;
        current_track = music_track;
        audible = false;
        playing = false;
        current_name = base_name(music_track_name());
        // A sound without a stream or a queue is not reported as started, and as playing stays
        // false no end is printed for it either.
        if (current && current->stream && current->queue) {
            std::printf("t=%ld start %s %d %d\n", t, current_name.c_str(), current->stream->sample_rate,
                        current->stream->channels);
            playing = true;
        }
    };
    // t counts simulated milliseconds and both ends are included: 10 seconds at 20 ms make 501
    // steps, and 0 seconds still make one.
    for (long t = 0; t <= end_ms; t += pump_ms) {
        if (t == 0) music_play();
        // Only the next action is looked at, so actions run in command line order. With 500 next
        // followed by 100 stop, both run at the first step from 500 ms on.
        for (; next_action < actions.size() && actions[next_action].ms <= t; ++next_action) {
            const std::string& what = actions[next_action].what;
            std::printf("t=%ld %s\n", t, what.c_str());
            if (what == "next") music_next_track();
            else if (what == "previous") music_previous_track();
            else if (what == "stop") music_stop();
            else if (what == "mute") music_mute();
            else if (what == "unmute") music_unmute();
            // A track stopped on purpose did not reach its end.
            if (what == "stop" || what == "previous") playing = false;
        }
        // Checked before the update for a change made by an action or by music_play, and again
        // after it for one made by the update itself.
        note_track(t);
        sound_update();
        note_track(t);
        // note_track has just made current equal to music_sound, so testing current also guards
        // the call on music_sound.
        if (current && playing && !(music_sound->GetStatus() & 1)) {
            std::printf("t=%ld end %s\n", t, current_name.c_str());
            playing = false;
        }
        // Carrying the remainder keeps the audio from drifting behind t. At 44100 Hz, say, 15 ms
        // is 661.5 frames: the first step renders 661 and carries 500, the second renders 662 and
        // carries 0.
        const long total = pump_ms * audio_loopback_rate + remainder;
        const long frames = total / 1000;
        remainder = total % 1000;
        std::vector<std::int16_t> block(std::size_t(frames) * 2);
        audio_render(block.data(), int(frames));
        if (current && !audible) {
            for (std::size_t k = 0; k < block.size(); ++k)
                if (block[k] > 64 || block[k] < -64) {
                    // Samples alternate left and right, so k / 2 is the frame. At 44100 Hz, say, k
                    // = 883 is frame 441, which is 10 ms into the step.
                    std::printf("t=%ld audible\n", t + long(k / 2) * 1000 / audio_loopback_rate);
                    audible = true;
                    break;
                }
        }
        if (!render.empty()) rendered.insert(rendered.end(), block.begin(), block.end());
    }
    std::printf("underruns %d\n", music_stream_underruns);
    int status = 0;
    if (!render.empty() && !write_file_atomic(render, wave_file_bytes(2, audio_loopback_rate, rendered))) {
        std::fprintf(stderr, "orvax-tool music: cannot write %s\n", render.c_str());
        // Only the status is set, so the teardown below still runs.
        status = 1;
    }
    // The shutdown comes while the channel manager and the sound system still exist. The pointers
    // are cleared after the deletes so that no later command in this process meets a stale one.
    sound_shutdown();
    delete sound_channel_manager;
    sound_channel_manager = nullptr;
    delete sound_system;
    sound_system = nullptr;
    effects_on = music_on = 0;
    music_stream_underruns = 0;
    sound_device_kind = AudioDeviceKind::system_default;
    return status;
}
