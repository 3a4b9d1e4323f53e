#pragma once

// The game calendar: game time is a count of minutes, minute 0 being 01/01/3000 00:00. Years follow the
// civil calendar of 1030 years earlier, so leap years fall where they fell then (3002, 3006, 3030; 3000
// itself is not one). Negative minutes count back into 2999.
//
// Each function returns its own buffer, which the next call of the same function overwrites.

// "%02d/%02d/%04d": month, day, year.
const char* minutes_to_date_text(int minutes);
// "%02d:%02d": hour, minute.
const char* minutes_to_time_text(int minutes);
// "%02d/%02d/%04d %02d:%02d": month, day, year, hour, minute.
const char* minutes_to_date_time_text(int minutes);

// The game minute of a date and time (month 1..12) on the same calendar, so that the texts above print
// it back; whole minutes, no time zone.
int date_to_minutes(int day, int month, int year, int hour, int minute);
