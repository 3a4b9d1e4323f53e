#pragma once
#include "crew/gamer.h"
#include "crew/report_queue.h"
#include "tools/common/tool_numbers.h"

#include <cstdint>
#include <cstdio>
#include <string>

// Helpers shared by commander-script's command groups.

// A whole number of a command's word within [min, max] into `out`; otherwise false with `error` naming it.
inline bool command_number(const std::string& text, const char* what, std::int64_t min, std::int64_t max, int& out,
                           std::string& error)
{
    std::int64_t v = 0;
    if (!tool_parse_int64(text, what, min, max, v)) {
        error = std::string("bad ") + what + " " + text;
        return false;
    }
    out = static_cast<int>(v);
    return true;
}

// One command of commander-script on the present commander record (the simulation's `commander`
// directive runs it); false with the reason when it fails.
bool commander_script_line(const std::string& line, std::string& error);

// Runs the operation and prints the crew reports it queued (they stay queued).
template <class F> void with_reports(F operation)
{
    const int first = gamer->crew_reports->count();
    operation();
    for (int i = first; const CrewReport* r = gamer->crew_reports->nth(i); ++i)
        std::printf("report %d %d\n", r->speaker, r->code);
}
