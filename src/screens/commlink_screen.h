#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The Commlink computer (screen 17, `commlink_screen` in screens/screen_functions.h): the captain's log
// viewer with its status page, and, opened with a report code, the bulletin that ends or turns the
// commander's career. The argument, the verdict and each bulletin's effects are functions of the
// commander record, so that commander-script and the tests run them without drawing.

// What the screen shows.
enum : std::int16_t {
    COMMLINK_LOG = 0,
    COMMLINK_DELETE_PROMPT = 1, // also the deletion asked for by "C"
    COMMLINK_LARGE_LOG_PROMPT = 2,
    COMMLINK_KILLED = 5,
    COMMLINK_DIRECTIVE = 6,
    COMMLINK_COURT_MARTIAL = 7,
    COMMLINK_GUILTY = 8,
    COMMLINK_INNOCENT = 9,
    COMMLINK_STATUS_PAGE = 12,
    COMMLINK_KILLED_INSTANT = 14,
    COMMLINK_MISSING = 15,
    COMMLINK_ENDED_INSTANT = 16,
    COMMLINK_COMPLETED = 17,
};

extern std::int16_t commlink_mode;
extern std::int32_t court_martial_delay; // whole periods of seven game days after a "T"
extern std::vector<std::string> log_lines; // the display lines of the log
extern int log_first_line;                 // the first line on the page

inline constexpr int kLogPageLines = 24;
inline constexpr long kLargeLogSize = 32768;

// The mode of a report code (its first character; "T" reads the number after it into
// court_martial_delay). An unknown code writes "COMMLINK: INVALID ARGUMENT!" to the error log and opens
// the log page.
int commlink_mode_of(const std::string& code);
// Mode 7's verdict: guilty (8) after more than seven periods, else by a draw of random_float(30).
int court_martial_verdict();

// The log file's records: split at NUL, CR and LF, each at most 255 characters (a longer one goes on in
// the next record). `size` is the sum of (length + 1) over the records, empty ones included. False when
// the file cannot be read.
bool commlink_log_records(const std::string& path, std::vector<std::string>& records, long& size);
// One record as display lines no wider than `max_width` (unless a single word is): breaks at the last
// blank that fits, skipping the blanks after it; every line after the first starts with four blanks.
std::vector<std::string> commlink_wrap(const std::string& record, int max_width, int (*width)(const char*));
// Reads the captain's log into log_lines (wrapped at 500 pixels in the front-end font) with the page at
// its last; the size as commlink_log_records gives it, 0 for a log that cannot be read.
long commlink_log_load();

// The bulletin of a mode: the closing log entry (empty speaker), the status and, for the careers it
// ends, PlayerProfile 99 written. Nothing for the log modes.
void commlink_bulletin_effects(int mode);
// Where the front end goes after a visit that showed `mode` and whose run loop gave `loop_result`:
// modes 5, 8, 15 and 17 end the session (session_result 2, answer 0).
int commlink_next_screen(int mode, int loop_result);
// The log page's arrows: 1 back a page (to the first when 24 or less), 2 forward a page when a line is
// there, 0 neither; the page is redrawn when it moved or the mode was not the log page's, then the arrows
// (live zones in layer 3 only on the log page).
void commlink_scroll(int value);
// Removes the log and starts a new one with today's day header (only outside the log page's mode).
void commlink_log_delete();
