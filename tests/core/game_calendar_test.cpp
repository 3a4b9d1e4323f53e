#include "core/game_calendar.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

TEST(GameCalendar, DatesAndTimesOfGameMinutes)
{
    struct Case {
        int minute;
        const char* text;
    };
    const Case cases[] = {
        {0, "01/01/3000 00:00"},
        {1439, "01/01/3000 23:59"},
        {1440, "01/02/3000 00:00"},
        {525600, "01/01/3001 00:00"},  // 3000 is not a leap year
        {1136160, "02/29/3002 00:00"}, // 3002 is
        {15863790, "02/29/3030 12:30"},
        {35791394, "01/19/3068 03:14"}, // the last minute a 32-bit time value could
                                        // hold
        {35791395, "01/19/3068 03:15"}, // and beyond it the calendar goes on
        {68459039, "02/28/3130 23:59"},
        {68459040, "03/01/3130 00:00"}, // 3130 falls on a century year that is not a
                                        // leap year
        {INT_MAX, "01/23/7083 02:07"},
        {-1, "12/31/2999 23:59"},
        {-1440, "12/31/2999 00:00"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(minutes_to_date_time_text(c.minute), c.text) << c.minute;
        EXPECT_EQ(std::string(minutes_to_date_text(c.minute)), std::string(c.text, 10)) << c.minute;
        EXPECT_STREQ(minutes_to_time_text(c.minute), c.text + 11) << c.minute;
    }
    EXPECT_GT(std::strlen(minutes_to_date_time_text(INT_MIN)), 0u);
}

TEST(GameCalendar, EachFunctionKeepsItsOwnBuffer)
{
    const char* date = minutes_to_date_text(0);
    const char* time = minutes_to_time_text(61);
    EXPECT_STREQ(date, "01/01/3000");
    EXPECT_STREQ(time, "01:01");
    minutes_to_date_text(1440);
    EXPECT_STREQ(date, "01/02/3000"); // the same buffer, overwritten
    EXPECT_STREQ(time, "01:01");
}

} // namespace
