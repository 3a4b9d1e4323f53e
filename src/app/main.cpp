#include "core/debug_log.h"
#include "core/game_config.h"
#include "game/process_start.h"
#include "core/resource_set.h"
#include "game/test_hooks.h"

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // What the game builds before its entry, in this order. The configuration comes first: a game
    // directory without "qxconfig.ini" gets one with every default binding and setting.
    game_config_build();
    // The resource set definitions come next; without them no data file
    // can be found, and the process ends with -1 (255).
    if (!resource_setup_read()) return 255;
    debug_log_open_from_env();
    test_hooks_init();
    std::vector<std::string> args(argv + 1, argv + argc);
    int result = WinMain(args, 1);
    // The entry's -1 and -2 become exit statuses 255 and 254.
    return result < 0 ? 256 + result : result;
}
