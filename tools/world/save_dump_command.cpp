// save-dump: the sections and records of a saved game with their byte offsets, read by the same checked
// reader the restore uses; a damaged file ends with the offset and the reason.
#include "tools/common/tool_commands.h"

#include "core/angles.h"
#include "core/working_dir.h"
#include "platform/file_write.h"
#include "tools/flight/sim_harness.h"
#include "world/group.h"
#include "world/saved_game.h"

#include <cstdio>
#include <span>
#include <string>

int tool_save_dump(const ToolArgs& args)
{
    if (args.size() > 1 || (!args.empty() && args[0].rfind("--", 0) == 0)) {
        std::fprintf(stderr, "usage: orvax-tool save-dump [FILE]   (default save/player.sav of the game directory)\n");
        return 2;
    }
    if (!sim_load_game_directory()) return 1;
    fill_sine_table();
    const std::string path = args.empty() ? save_path("player.sav") : args[0];
    std::string bytes;
    if (!read_file(path, bytes)) {
        std::fprintf(stderr, "orvax-tool save-dump: cannot read %s\n", path.c_str());
        return 1;
    }
    std::string dump;
    const std::span<const std::uint8_t> image(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    const SaveReadResult result = save_walk(image, &dump, false);
    std::fputs(dump.c_str(), stdout);
    groups_free_all();
    if (result.status == 1) {
        std::printf("%8zu  %zu bytes\n", bytes.size(), bytes.size());
        return 0;
    }
    if (result.status == 0) {
        std::fprintf(stderr, "orvax-tool save-dump: %s holds no saved game (empty, or no end of the header)\n",
                     path.c_str());
        return 1;
    }
    std::fprintf(stderr, "orvax-tool save-dump: %s at byte %zu\n", result.message.c_str(), result.offset);
    return 1;
}
