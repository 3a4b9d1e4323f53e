#pragma once
#include <cstdio>

// The debug log: a trace stream that the game keeps closed. A diagnostic run opens it on a file
// (ORVAX_TEST_DEBUG_LOG) to read the trace lines; the game rules that the original tied to an open
// debug log (extra files, cheats, verbosity) follow debug_log_rules_active(), which stays false, so a
// diagnostic run plays exactly like a normal one.

extern std::FILE* debug_log;

// Opens the log on the file named by ORVAX_TEST_DEBUG_LOG, when set. Called once at process start.
void debug_log_open_from_env();
// Opens the log on a file (tests). False when the file cannot be created.
bool debug_log_open(const char* path);
// Closes the log unless it is standard output, and forgets it.
void debug_log_close();

inline bool debug_log_is_open() { return debug_log != nullptr; }
// Whether rules conditioned on an open debug log apply: never in this build.
inline bool debug_log_rules_active() { return false; }

// Writes a trace line when the log is open (printf format).
void debug_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
