/*
 * Calls the number-printing tool commands directly through function pointers and compares their
 * status and standard output with tables of expected results. A local helper captures both streams
 * around each call and hands back status and text together; error text is discarded. Good
 * arguments must give exact lines, while bad ones must give status 2 and print nothing. The later
 * tests cover commands whose output depends on optional arguments.
 */
#include "tools/common/tool_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

struct ToolRun {
    int status;
    std::string out;
};

ToolRun run(int (*command)(const ToolArgs&), const ToolArgs& args)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = command(args);
    ToolRun r{status, testing::internal::GetCapturedStdout()};
    testing::internal::GetCapturedStderr();
    return r;
}

TEST(NumericCommands, PrintOneValuePerLine)
{
    struct Case {
        int (*command)(const ToolArgs&);
        ToolArgs args;
        const char* out;
    };
    // The rand values fit seed * 214013 + 2531011, shifted right by 16 and cut to 15 bits: seed 4
    // gives 3387063, then 51. The calendar counts minutes from 01/01/3000; 1136160 is 789 days,
    // and 3002 has a 29 February here. muldiv drops the fraction (1666.67 becomes 1666), and a
    // zero divisor gives 2147483647 with the product's sign. sincos prints cosine then sine with
    // 2^30 as 1.0, for an angle where 2^32 is a full turn.
    const Case cases[] = {
        {tool_rand, {"4", "2"}, "51\n17945\n"},
        {tool_rand, {"4", "0"}, ""},
        {tool_rand, {"0x4", "1"}, "51\n"},
        {tool_calendar, {"1136160"}, "02/29/3002 00:00\n"},
        {tool_calendar, {"-1"}, "12/31/2999 23:59\n"},
        {tool_muldiv, {"100", "5000", "300"}, "1666\n"},
        {tool_muldiv, {"-7", "3", "0"}, "-2147483647\n"},
        {tool_sincos, {"0"}, "1073741824 0\n"},
        {tool_sincos, {"0x40000000"}, "0 1073741823\n"},
        {tool_sincos, {"2147483648"}, "-1073741823 0\n"},
        {tool_sincos, {"0xFFE00000"}, "1073736771 -3294190\n"},
    };
    for (const auto& c : cases) {
        const ToolRun r = run(c.command, c.args);
        EXPECT_EQ(r.status, 0) << c.args[0];
        EXPECT_EQ(r.out, c.out) << c.args[0];
    }
}

TEST(NumericCommands, RefuseBadArguments)
{
    struct Case {
        int (*command)(const ToolArgs&);
        ToolArgs args;
    };
    // Several rows sit just past a limit: 4294967296 is 2^32, 2147483648 is one more than a signed
    // 32-bit value holds, and kind 43 follows the last kind, 42. Others have trailing letters, a
    // bare "0x" or an option without its value. The --engines row lacks the --jump-time that goes
    // with it in the accepted hyperjump run.
    const Case cases[] = {
        {tool_rand, {"4"}},
        {tool_rand, {"4", "-1"}},
        {tool_rand, {"4294967296", "1"}},
        {tool_rand, {"seven", "1"}},
        {tool_calendar, {"2147483648"}},
        {tool_calendar, {"12abc"}},
        {tool_muldiv, {"1", "2"}},
        {tool_muldiv, {"1", "2", "--3"}},
        {tool_muldiv, {"1", "2", "0x"}},
        {tool_sincos, {"-1"}},
        {tool_sincos, {"0x100000000"}},
        {tool_sincos, {""}},
        {tool_kind_rules, {"43"}},
        {tool_kind_rules, {"0", "4000g"}},
        {tool_kind_rules, {"0", "0", "256"}},
        {tool_kind_rules, {"1", "0", "0", "0"}},
        {tool_altitude, {}},
        {tool_altitude, {"12x"}},
        {tool_altitude, {"1", "--floor"}},
        {tool_altitude, {"1", "--terrain", "nan"}},
        {tool_altitude, {"1", "--agl"}},
        {tool_hyperjump, {"100", "300"}},
        {tool_hyperjump, {"100", "300", "1000000", "--engines", "75"}},
        {tool_hyperjump, {"100", "300", "1000000", "--seed"}},
        {tool_hyperjump, {"-1", "300", "1000000"}},
    };
    for (const auto& c : cases) {
        const ToolRun r = run(c.command, c.args);
        // One row has no arguments at all, so back() must not be called on it.
        EXPECT_EQ(r.status, 2) << (c.args.empty() ? "" : c.args.back());
        EXPECT_EQ(r.out, "");
    }
}

TEST(NumericCommands, KindRulesPrintALinePerKind)
{
    const ToolRun all = run(tool_kind_rules, {});
    EXPECT_EQ(all.status, 0);
    EXPECT_EQ(std::count(all.out.begin(), all.out.end(), '\n'), 43);
    EXPECT_NE(all.out.find("kind 0 condition_mask=0 shockwave_class=0 shield_hits=0 explosion=- home_base=43 "
                           "rtb_steps=6 acquire_slot=- acquire_careers=-\n"),
              std::string::npos);
    EXPECT_NE(all.out.find("kind 25 condition_mask=15 shockwave_class=3 shield_hits=1 explosion=milit.xpl1 "
                           "home_base=43 rtb_steps=6 acquire_slot=48 acquire_careers=-\n"),
              std::string::npos);
    // For kind 0 the explosion depends on the two optional arguments: without them the listing
    // above shows "-".
    const struct {
        ToolArgs args;
        const char* out;
    } cases[] = {
        {{"0", "4000", "10"},
         "kind 0 condition_mask=0 shockwave_class=0 shield_hits=0 explosion=random.xpl home_base=43 rtb_steps=6 "
         "acquire_slot=- acquire_careers=-\n"},
        {{"0", "0x4000", "3"},
         "kind 0 condition_mask=0 shockwave_class=0 shield_hits=0 explosion=missile.xpl home_base=43 rtb_steps=6 "
         "acquire_slot=- acquire_careers=-\n"},
        {{"5"},
         "kind 5 condition_mask=0 shockwave_class=1 shield_hits=0 explosion=- home_base=25 rtb_steps=3,8,7 "
         "acquire_slot=- acquire_careers=-\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(run(tool_kind_rules, c.args).out, c.out) << c.args[0];
}

TEST(NumericCommands, AltitudeReadOut)
{
    // Input is in metres, output in feet; the second line is the value to one decimal, the first
    // the read-out. 3763 m is 12345.8 ft, read as 12345, or 12.3 with --thousands. That option
    // leaves values under 1000 whole, as 997 shows. --floor and --terrain are subtracted first:
    // 310 - 5 = 305 m gives 1000.7 ft. Below the terrain the read-out falls back to MSL.
    const struct {
        ToolArgs args;
        const char* out;
    } cases[] = {
        {{"3763", "--msl", "--suffix", "--thousands"}, "12.3 MSL\n12345.8\n"},
        {{"3763", "--msl"}, "12345\n12345.8\n"},
        {{"3763", "--terrain", "1000", "--suffix", "--thousands"}, "9.0 AGL\n9065.0\n"},
        {{"310", "--floor", "5", "--thousands"}, "1.0\n1000.7\n"},
        {{"304", "--thousands", "--suffix"}, "997 AGL\n997.4\n"},
        {{"50", "--terrain", "100", "--suffix"}, "164 MSL\n164.0\n"}, // below the ground
    };
    for (const auto& c : cases) {
        const ToolRun r = run(tool_altitude, c.args);
        EXPECT_EQ(r.status, 0) << c.args[0];
        EXPECT_EQ(r.out, c.out) << c.args[0];
    }
}

TEST(NumericCommands, HyperjumpPrintsTheJumpOfAnObjectTowardItsGoal)
{
    // A goal of radius 250000: the exit lies 400000 short of it, whatever the seed.
    const ToolRun large = run(tool_hyperjump, {"100", "250000", "1200001", "--seed", "9", "--jump-time", "8000",
                                               "--engines", "75", "--tow", "30"});
    EXPECT_EQ(large.status, 0);
    EXPECT_EQ(large.out, "jump_distance 420000\nentry 500.000 0.000 0.000\nexit 800000.995 0.000 0.000\n"
                         "possible 1\nduration 32000\n");
    // With the run above this brackets the limit for this goal: 1200001 is far enough for a jump,
    // 1199999 is not.
    const ToolRun near = run(tool_hyperjump, {"100", "250000", "1199999"});
    EXPECT_NE(near.out.find("possible 0\n"), std::string::npos);

    // A small goal: the exit takes a random offset; the same seed gives the same point.
    const ToolRun small = run(tool_hyperjump, {"100", "300", "1000000", "--seed", "4"});
    // rfind with position 0 tests only the beginning, so the text can stop before the exit point,
    // which depends on the seed.
    EXPECT_EQ(small.out.rfind("jump_distance 375000\nentry 500.000 0.000 0.000\nexit ", 0), 0u) << small.out;
    EXPECT_EQ(run(tool_hyperjump, {"100", "300", "1000000", "--seed", "4"}).out, small.out);
    EXPECT_NE(run(tool_hyperjump, {"100", "300", "1000000", "--seed", "5"}).out, small.out);
}

} // namespace
