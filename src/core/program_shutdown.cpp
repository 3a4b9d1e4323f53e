/*
 * Keeps one replaceable callback, so callers need no link to its owner.
 */
#include "core/program_shutdown.h"

namespace {
int (*registered_shutdown)() = nullptr;
}

void set_program_shutdown(int (*shutdown)())
{
    registered_shutdown = shutdown;
}

int program_shutdown()
{
    return registered_shutdown ? registered_shutdown() : 0;
}
