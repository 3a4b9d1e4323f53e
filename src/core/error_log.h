#pragma once
#include <string_view>

// The error log "jxpapidebug.log" in the game directory: one line per failure of a definition-file
// reader, the profile and save code or the screens ("File ITEMS.INI authenticity verification failed",
// "Error saving profile"). Callers format the line themselves.

constexpr const char* ERROR_LOG_FILE = "jxpapidebug.log";
// A log longer than this is deleted before the next line, so the log restarts.
constexpr long ERROR_LOG_RESTART_SIZE = 16384;

// Appends text and a line end. Failures are ignored: a log that cannot be written is simply not written.
void append_debug_log(std::string_view text);
