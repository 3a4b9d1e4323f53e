/*
 * Converts between a count of game minutes and calendar dates. Each text function goes through
 * minutes_to_date, which splits off whole days, has civil_from_days turn them into a date and adds
 * YEAR_OFFSET to the year; date_to_minutes takes the same steps backwards through days_from_civil.
 */
#include "core/game_calendar.h"

#include <cstdint>
#include <cstdio>

namespace {

constexpr int YEAR_OFFSET = 1030;

// Rounds down where C++ division rounds toward zero: -1 / 1440 is 0 with remainder -1, so q drops
// to -1 and minute -1 lands on the day before, at 23:59.
std::int64_t floor_div(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// The proleptic Gregorian date of a day count from 1970-01-01, in 64-bit arithmetic.
void civil_from_days(std::int64_t days, std::int64_t& year, int& month, int& day)
{
    days += 719468; // from 0000-03-01
    const std::int64_t era = floor_div(days, 146097);
    const std::int64_t day_of_era = days - era * 146097;
    // Taking out the leap days first keeps the last day of a leap year in its own year: day 1460
    // gives (1460 - 1) / 365 = 3, not 4.
    const std::int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const std::int64_t mp = (5 * day_of_year + 2) / 153; // March = 0
    day = static_cast<int>(day_of_year - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // Years are counted from March, so that 29 February comes last; January and February (mp 10
    // and 11) therefore belong to the next civil year.
    year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
}

struct GameDate {
    int year;
    int month; // 1..12
    int day;   // 1..31
    int hour;
    int minute;
};

GameDate minutes_to_date(int minutes)
{
    const std::int64_t m = minutes;
    const std::int64_t days = floor_div(m, 1440);
    const auto minute_of_day = static_cast<int>(m - days * 1440);
    std::int64_t year;
    GameDate d{};
    civil_from_days(days, year, d.month, d.day);
    d.year = static_cast<int>(year + YEAR_OFFSET);
    d.hour = minute_of_day / 60;
    d.minute = minute_of_day % 60;
    return d;
}

} // namespace

const char* minutes_to_date_text(int minutes)
{
    static char text[48];
    const GameDate d = minutes_to_date(minutes);
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", d.month, d.day, d.year);
    return text;
}

const char* minutes_to_time_text(int minutes)
{
    static char text[32];
    const GameDate d = minutes_to_date(minutes);
    std::snprintf(text, sizeof text, "%02d:%02d", d.hour, d.minute);
    return text;
}

const char* minutes_to_date_time_text(int minutes)
{
    static char text[80];
    const GameDate d = minutes_to_date(minutes);
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d", d.month, d.day, d.year, d.hour, d.minute);
    return text;
}

namespace {

// The day count from 1970-01-01 of a proleptic Gregorian date, the inverse of civil_from_days.
std::int64_t days_from_civil(std::int64_t year, int month, int day)
{
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = floor_div(year, 400);
    const std::int64_t year_of_era = year - era * 400;
    // (153 * m + 2) / 5 is the number of days before month m counted from March: 31 for April (m =
    // 1), 61 for May (m = 2).
    const std::int64_t day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + day_of_era - 719468;
}

} // namespace

// Nothing is range-checked: day, hour and minute are simply added, so day 32 of January counts as
// 1 February. 2 January 3000 01:05 gives 1440 + 60 + 5 = 1505.
int date_to_minutes(int day, int month, int year, int hour, int minute)
{
    const std::int64_t days = days_from_civil(static_cast<std::int64_t>(year) - YEAR_OFFSET, month, day);
    return static_cast<int>(days * 1440 + static_cast<std::int64_t>(hour) * 60 + minute);
}
