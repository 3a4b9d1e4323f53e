/*
 * Calls the geom tool's entry function inside the test process and compares its status and
 * standard output with fixed text. One helper captures the output around a single call, and two
 * table-driven tests use it. The first holds box hits and intercepts that can be worked out by
 * hand, the second argument lists that must end in status 2.
 */
#include "tools/common/tool_commands.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ToolRun {
    int status;
    std::string out;
};

ToolRun run_geom(const ToolArgs& args)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = tool_geom(args);
    ToolRun r{status, testing::internal::GetCapturedStdout()};
    // Fetched only to end the capture, since gtest allows one open capture per stream and the next
    // run starts a new one.
    testing::internal::GetCapturedStderr();
    return r;
}

TEST(GeomCommand, PrintsHitsAndLeads)
{
    const ToolArgs box = {"-10", "-10", "-10", "10", "10", "10"};
    auto segment = [&](std::initializer_list<const char*> rest) {
        ToolArgs args = {"segment"};
        args.insert(args.end(), box.begin(), box.end());
        args.insert(args.end(), rest.begin(), rest.end());
        return args;
    };
    struct Case {
        ToolArgs args;
        const char* out;
    };
    // The segment is 40 long and meets the face x = -10 after 10, so t is 0.25; margin 2 moves the
    // face to -12 and gives 8 / 40 = 0.2. The intercept solves 1000² + (100t)² = (200t)², so t =
    // 5.7735; a target as fast as the 200 leaves no solution.
    const Case cases[] = {
        {segment({"-20", "0", "0", "20", "0", "0", "box"}), "hit t 0.25 face 24 normal -1 0 0\n"},
        {segment({"-20", "0", "0", "20", "0", "0"}), "hit t 0.25 face 27 normal -400 0 0\n"},
        {segment({"-20", "0", "0", "20", "0", "0", "coarse", "margin", "2"}), "hit t 0.2 face 24 normal -1 0 0\n"},
        {segment({"0", "0", "0", "20", "0", "0"}), "miss\n"},
        {{"intercept", "1000", "0", "0", "0", "100", "0", "0", "0", "0", "200"}, "time 5.7735 point 1000 577.35 0\n"},
        {{"intercept", "1000", "0", "0", "0", "200", "0", "0", "0", "0", "200"}, "none\n"},
    };
    for (const Case& c : cases) {
        const ToolRun r = run_geom(c.args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.out);
    }
}

TEST(GeomCommand, RefusesBadArguments)
{
    const ToolArgs cases[] = {
        {},
        {"cube"},
        {"segment", "1", "2"},
        {"segment", "-10", "-10", "-10", "10", "10", "10", "-20", "0", "0", "20", "0", "x"},
        {"segment", "-10", "-10", "-10", "10", "10", "10", "-20", "0", "0", "20", "0", "0", "margin"},
        {"segment", "-10", "-10", "-10", "10", "10", "10", "-20", "0", "0", "20", "0", "0", "wide"},
        {"intercept", "1", "2", "3"},
        {"intercept", "1000", "0", "0", "0", "100", "0", "0", "0", "0", "2,5"},
    };
    // back() on an empty list is undefined, so the empty case prints an empty string instead.
    for (const ToolArgs& args : cases) EXPECT_EQ(run_geom(args).status, 2) << (args.empty() ? "" : args.back());
}

} // namespace
