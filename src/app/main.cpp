#include "core/debug_log.h"
#include "core/process_start.h"
#include "core/test_hooks.h"

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    debug_log_open_from_env();
    test_hooks_init();
    std::vector<std::string> args(argv + 1, argv + argc);
    int result = WinMain(args, 1);
    // The entry's -1 and -2 become exit statuses 255 and 254.
    return result < 0 ? 256 + result : result;
}
