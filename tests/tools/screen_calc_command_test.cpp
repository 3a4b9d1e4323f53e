// orvax-tool screen-calc: the computer-screen helpers' answers, without a game directory.
#include "support/run_command.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

// Runs screen-calc once per row in an empty directory and compares exit status and complete
// output, so a stray extra line fails too. Refused arguments must give status 2 and print nothing.
TEST(ScreenCalcCommand, PrintsOneResultLinePerValue)
{
    TempDir dir;
    struct Case {
        const char* args;
        const char* out;
    };
    // Brightening scales a channel by 1.5 and stops at its ceiling: 0x80 becomes 0xC0, and green
    // 16 in 4208 becomes 24 in 630C. Full green in 565 ends at 62, not 63, hence FFDF. List
    // positions count from 0, so 3 3 is past the end.
    const Case cases[] = {
        {"ratio-colour 950 1000", "0xFF00AA00\n"},
        {"ratio-colour 500 1000", "0xFFFFFF00\n"},
        {"ratio-colour 0 0", "0xFFAA0000\n"},
        {"area 80 81 333 737 741", "FC 1\nFC 2\nSC 2\nDECK NAME\nSUB DECK\n"},
        {"brighten 565 FFFF 4208", "FFDF 630C\n"},
        {"brighten 888 806040 ffffff", "C09060 FFFFFF\n"},
        {"brighten 8888 FF806040", "FFC09060\n"},
        {"gauge 0 104", "4\n"},
        {"gauge 150 104", "104\n"},
        {"prefix xcv-Nova 0 1", "ECV-Nova\n"},
        {"prefix ABCDEFGHIJKLMNOPQRSTUVWXYZ0 2 1", "GCV-ABCDEFGHIJKLMNOPQRSTUVW\n"},
        {"list-nth 0 0", "none\n"},
        {"list-nth 3 2", "2\n"},
        {"list-nth 3 3", "none\n"},
    };
    for (const Case& c : cases) {
        const CommandResult r = run_tool(dir.path(), std::string("screen-calc ") + c.args);
        EXPECT_EQ(r.status, 0) << c.args;
        EXPECT_EQ(r.out, c.out) << c.args;
    }
    // Bad arguments are refused, printing nothing.
    for (const char* args : {"brighten 565 1FFFF", "brighten 555 FFFF", "gauge x 10", "list-nth -1 0", "nothing"}) {
        const CommandResult r = run_tool(dir.path(), std::string("screen-calc ") + args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_EQ(r.out, "") << args;
    }
}
