#include "core/debug_log.h"

int main(int, char**)
{
    debug_log_open_from_env();
    debug_log_close();
    return 0;
}
