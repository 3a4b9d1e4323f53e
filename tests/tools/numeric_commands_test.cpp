#include "tools/tool_commands.h"

#include <gtest/gtest.h>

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
    const Case cases[] = {
        {tool_rand, {"4"}},          {tool_rand, {"4", "-1"}},         {tool_rand, {"4294967296", "1"}},
        {tool_rand, {"seven", "1"}}, {tool_calendar, {"2147483648"}},  {tool_calendar, {"12abc"}},
        {tool_muldiv, {"1", "2"}},   {tool_muldiv, {"1", "2", "--3"}}, {tool_muldiv, {"1", "2", "0x"}},
        {tool_sincos, {"-1"}},       {tool_sincos, {"0x100000000"}},   {tool_sincos, {""}},
    };
    for (const auto& c : cases) {
        const ToolRun r = run(c.command, c.args);
        EXPECT_EQ(r.status, 2) << (c.args.empty() ? "" : c.args.back());
        EXPECT_EQ(r.out, "");
    }
}

} // namespace
