#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// "SOUNDFX.INI": the crew's spoken reports. The report code is the entry's index.

constexpr int crew_report_count = 483;

struct CrewReportDef {
    std::string text;  // upper case, format specifiers kept
    std::string voice; // the voice file's name without its extension
};

// SOUNDFX.INI from the main resource set; nothing when the table is already loaded. 0, or 1 with its
// error-log line ("unable to access SOUNDFX.INI", "File SOUNDFX.INI authenticity verification failed").
int soundfx_load();
int soundfx_load_bytes(std::span<const std::uint8_t> file);
void soundfx_parse(std::string_view body);
void soundfx_free();

bool crew_reports_loaded();
// Report `code` (0..482), or null outside the table or before loading. Entries the file does not
// give have empty texts.
const CrewReportDef* crew_report_at(int code);
// How many report lines the file gave.
int crew_report_lines();
