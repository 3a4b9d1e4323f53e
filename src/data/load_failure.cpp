/*
 * Reports the given text first, then shuts down and exits with the caller's status.
 */
#include "data/load_failure.h"

#include "core/fatal_error.h"
#include "core/program_shutdown.h"

#include <cstdlib>

void data_load_fatal(const std::string& text, int exit_code)
{
    fatal_error(text.c_str());
    program_shutdown();
    std::exit(exit_code);
}
