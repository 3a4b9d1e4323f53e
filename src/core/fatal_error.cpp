#include "core/fatal_error.h"

#include "core/debug_log.h"
#include "core/program_shutdown.h"
#include "platform/message_box.h"
#include "platform/file_write.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool trap_set = false;

} // namespace

void set_fatal_error_trap(bool on)
{
    trap_set = on;
}

void fatal_error(const char* text)
{
    if (!text) text = "";
    if (trap_set) throw FatalErrorTrapped{text};
    platform_message_box("FATAL ERROR:", text);
    // Rewritten each time: the file holds only the last fatal error.
    std::string log = "Game terminated due to FATAL error:\n";
    log += text;
    log += '\n';
    write_file_atomic("jxFatalError.log", std::string_view(log));
}

void out_of_memory(const char* source_file, int line)
{
    if (trap_set)
        throw FatalErrorTrapped{"Memory allocation failed at " + std::string(source_file ? source_file : "?") +
                                ", line " + std::to_string(line)};
    program_shutdown();
    debug_printf("Memory allocation failed at %s, line %d\n", source_file ? source_file : "?", line);
    char text[512];
    std::snprintf(text, sizeof text, "Memory allocation failed at %s, line %d", source_file ? source_file : "?", line);
    fatal_error(text);
    // The original returned to a torn-down program when no file was given; always end here.
    std::exit(10);
}
