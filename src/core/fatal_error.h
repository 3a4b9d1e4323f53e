#pragma once
#include <string>

// Shows the text in a message box titled "FATAL ERROR:" and records it in "jxFatalError.log" (which
// holds only the last fatal error). Returns to the caller, which then shuts down and ends the process
// with exit status 1.
void fatal_error(const char* text);

// An allocation failed: shuts down, reports "Memory allocation failed at %s, line %d" and ends the
// process with exit status 10. Never returns.
[[noreturn]] void out_of_memory(const char* source_file, int line);

// Calls out_of_memory with the caller's file and line when `p` is null; returns p. The argument is
// evaluated once, so it may be the allocation itself.
template <class T> T* check_alloc(T* p, const char* source_file, int line)
{
    if (!p) out_of_memory(source_file, line);
    return p;
}
#define ORVAX_CHECK_ALLOC(p) check_alloc((p), __FILE__, __LINE__)

// The fuzz targets and their replay driver set the trap so that a fatal error ends one input, not the
// process: fatal_error and out_of_memory then throw FatalErrorTrapped at once (no message box, log or
// shutdown), and only a fuzz entry catches it. The game never sets it.
struct FatalErrorTrapped {
    std::string text;
};
void set_fatal_error_trap(bool on);
