#pragma once
// The music playlist: the MP3 files of the music folder, the main theme first and the rest in a
// drawn order, played one after another through a streaming sound (audio/sound.h holds the controls).
#include <deque>
#include <string>
#include <vector>

struct MusicPlaylist {
    // Full path names of the tracks, in the order the folder search gave them.
    std::vector<std::string> names;
    // The play order: indexes into names.
    std::deque<int> order;
};

extern MusicPlaylist music_playlist;
// The position in the play order of the track playing or last played; -1 before the first.
extern int music_track;

// Builds the playlist from the MP3 files of a folder (a path ending in a separator).
void music_build_playlist_in(const std::string& folder);
// The path of the track at music_track; empty without one.
std::string music_track_name();
