/*
 * Holds one global trace stream: opening replaces it, closing resets it to null, and printing does
 * nothing while it is null.
 */
#include "core/debug_log.h"

#include "platform/paths.h"

#include <cstdarg>
#include <cstdlib>

std::FILE* debug_log = nullptr;

bool debug_log_open(const char* path)
{
    debug_log_close();
    debug_log = path_fopen(path, "w");
    // Line buffering hands over each finished line at once, so the trace up to a crash is kept.
    if (debug_log) std::setvbuf(debug_log, nullptr, _IOLBF, 0);
    return debug_log != nullptr;
}

void debug_log_open_from_env()
{
    const char* path = std::getenv("ORVAX_TEST_DEBUG_LOG");
    if (path && *path && !debug_log_open(path)) std::fprintf(stderr, "Cannot open the debug log %s\n", path);
}

void debug_log_close()
{
    if (debug_log && debug_log != stdout) std::fclose(debug_log);
    debug_log = nullptr;
}

void debug_printf(const char* format, ...)
{
    if (!debug_log) return;
    va_list ap;
    va_start(ap, format);
    std::vfprintf(debug_log, format, ap);
    va_end(ap);
}
