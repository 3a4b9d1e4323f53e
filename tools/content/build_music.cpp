/*
 * Fills a table of three tracks with encoder options, then encodes each in turn and writes it
 * under the staged tree, stopping at the first failed write.
 */
#include "tools/content/build_music.h"

#include "audio/mpeg/layer12_tables.h"
#include "platform/file_write.h"
#include "tools/content/write_mpeg.h"

#include <cstdio>

namespace fs = std::filesystem;

bool build_music(const fs::path& tree)
{
    BuildLayer12Tables();
    struct Track {
        const char* name;
        MpegWriteOptions options;
    };
    Track tracks[3] = {{"main_theme.mp3", {}}, {"cruise.mp3", {}}, {"patrol.mp3", {}}};
    tracks[0].options.seconds = 3.0;
    tracks[0].options.left_subbands = {1, 2, 3, 2, 1, 2};
    tracks[0].options.right_subbands = {2, 3, 4, 3, 2, 3};
    // This track and the next leave seconds at the default of MpegWriteOptions.
    tracks[1].options.left_subbands = {3, 1, 3, 2};
    tracks[1].options.right_subbands = {1, 3, 1, 2};
    tracks[2].options.left_subbands = {4, 3, 2, 1};
    tracks[2].options.right_subbands = {4, 3, 2, 1};
    tracks[2].options.id3v1_title = "Patrol";
    // Passing ec keeps a failed directory creation from throwing; it is not read, so the writes
    // below decide the result.
    std::error_code ec;
    const fs::path folder = tree / "soundfx" / "music";
    fs::create_directories(folder, ec);
    for (const Track& t : tracks) {
        const fs::path file = folder / t.name;
        // Tracks written before a failure stay on disk.
        if (!write_file_atomic(file.string(), write_mpeg(t.options))) {
            std::fprintf(stderr, "build-content: cannot write %s\n", file.c_str());
            return false;
        }
    }
    return true;
}
