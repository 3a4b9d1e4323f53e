/*
 * Shuffles the MP3 files of the music folder into a play order and keeps one streaming sound going
 * through it, wrapping at the end. music_update does the work: it leaves a sounding track alone
 * and otherwise loads the next. The skip functions only stop the sound and shift music_track, so
 * they rely on its step of one.
 */
#include "audio/music/music.h"

#include "audio/sound.h"
#include "audio/sound_system.h"
#include "core/working_dir.h"
#include "platform/file_search.h"

#include <algorithm>
#include <filesystem>

MusicPlaylist music_playlist;
int music_track = -1;

namespace {

bool track_playing()
{
    return music_sound && (music_sound->GetStatus() & 1);
}

} // namespace

void music_build_playlist_in(const std::string& folder)
{
    music_playlist.names.clear();
    music_playlist.order.clear();
    for (const FileSearchResult& f : file_search(folder + "*.mp3"))
        if (!f.is_directory) music_playlist.names.push_back(folder + f.name);
    const int n = int(music_playlist.names.size());
    std::vector<bool> taken(std::size_t(n) + 1, false);
    // A draw of n (rand() at its maximum) counts as taken and is drawn again.
    taken[std::size_t(n)] = true;
    // Draws indexes without repeats: with n = 4, a draw of 16384 gives 16384 * 4 / 32767 = 2, and
    // a second 2 is drawn again.
    for (int i = 0; i < n; ++i) {
        int r = 0;
        do {
            r = int(static_cast<long long>(sound_rand()) * n / 32767);
        } while (taken[std::size_t(r)]);
        taken[std::size_t(r)] = true;
        // The main theme is matched with its letter case.
        if (music_playlist.names[std::size_t(r)].find("main_theme.mp3") != std::string::npos)
            music_playlist.order.push_front(r);
        else
            music_playlist.order.push_back(r);
    }
}

void music_build_playlist()
{
    std::string dir;
    if (saved_working_dir) {
        dir = saved_working_dir;
    } else {
        // With the error code overload a failure gives an empty path instead of an exception.
        std::error_code ec;
        dir = std::filesystem::current_path(ec).string();
    }
    music_build_playlist_in(dir + "\\soundfx\\music\\");
}

std::string music_track_name()
{
    const int size = int(music_playlist.order.size());
    if (music_track < 0 || music_track >= size) return {};
    return music_playlist.names[std::size_t(music_playlist.order[std::size_t(music_track)])];
}

int music_update()
{
    if (!music_on) return 0;
    const int size = int(music_playlist.order.size());
    if (size == 0) return 1;
    // Without a sound the list starts at its first track; with an idle one it moves on by one.
    if (music_sound) {
        if (track_playing()) return 0;
        music_track = (music_track + 1) % size;
        if (music_track < 0) music_track = 0;
    } else {
        music_track = 0;
    }
    delete music_sound;
    music_sound = nullptr;
    music_sound = SoundSystem::Load(music_track_name().c_str(), SOUND_STREAMING);
    if (music_sound) {
        music_sound->Play(0);
        music_sound->SetVolume(1.0f);
    }
    return 0;
}

void music_play()
{
    music_update();
    if (!music_sound || !music_on) return;
    music_sound->Play(0);
    music_sound->SetVolume(1.0f);
}

void music_stop()
{
    // Has to run before music_on is cleared, since it returns at once when music is off.
    if (!music_sound || !music_on) return;
    music_update();
    if (music_sound) music_sound->Stop();
}

void music_mute()
{
    if (!music_sound || !music_on) return;
    music_sound->SetVolume(0.0f);
}

void music_unmute()
{
    if (!music_sound || !music_on) return;
    music_sound->SetVolume(1.0f);
}

void music_next_track()
{
    if (music_sound) music_sound->Stop();
    music_update();
}

void music_previous_track()
{
    if (!music_sound) return;
    music_sound->Stop();
    // Two back, because the next music_update adds one: with 5 tracks, track 0 becomes -2, then 3,
    // and the update plays 4.
    music_track -= 2;
    if (music_track < 0) music_track += int(music_playlist.order.size());
}
