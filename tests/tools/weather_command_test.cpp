// weather, run by the built orvax-tool: the rows, ambience, effects and thunder of the weather step.
#include "support/run_command.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

TEST(WeatherCommand, PrintsTheRowsAmbienceEffectsAndThunderOfEachFrame)
{
    TempDir dir;
    struct Case {
        const char* args;
        const char* expected; // the whole output, or a part of it when `part` is set
        bool part = false;
    } cases[] = {
        // On foot in a storm: the effect at once (no climate: an empty snow), the first thunder a frame later.
        {"--condition 6 --on-foot --frames 2",
         "frame 0 row 6 \"storm\" kind 2 suspended 0 rain 1.00 wind 1.00\n"
         "effect snow particles 0\n"
         "frame 1 row 6 \"storm\" kind 2 suspended 0 rain 1.00 wind 1.00\n"
         "thunder\n"},
        // Under water the rain row's effect is held and nothing is heard.
        {"--condition 4 --kind 14 --height -0.6",
         "frame 0 row 4 \"rain\" kind 1 suspended 1 rain 0.00 wind 0.00\n"
         "effect rain particles 0\n"},
        // An enclosed craft on a gas giant: the first row (the level is never set) and the planet's thunder.
        {"--condition 6 --kind 3 --class1 --frames 2",
         "frame 0 row 0 \"boiling\" kind 2 suspended 0 rain 0.00 wind 0.00\n"
         "effect snow particles 0\n"
         "frame 1 row 0 \"boiling\" kind 2 suspended 0 rain 0.00 wind 0.00\n"
         "thunder\n"},
        // An open craft in normal weather: wind at 0.9 of its volume, no rain, no thunder.
        {"--condition 2 --kind 33 --frames 1", "frame 0 row 2 \"normal\" kind 2 suspended 0 rain 0.00 wind 0.81\n",
         true},
        // The next storm thunder 15..30 s on, this time with a flash above and ahead of the player.
        {"--condition 6 --on-foot --frames 160 --frame-ms 100", "thunder\nlightning 34.0 1000.0 1219.8\n", true},
    };
    for (const Case& c : cases) {
        CommandResult r = run_tool(dir.path(), std::string("weather ") + c.args);
        EXPECT_EQ(r.status, 0) << c.args;
        if (c.part)
            EXPECT_NE(r.out.find(c.expected), std::string::npos) << c.args << "\n" << r.out.substr(0, 2000);
        else
            EXPECT_EQ(r.out, c.expected) << c.args;
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

    EXPECT_EQ(run_tool(dir.path(), "weather --help").status, 0);
    for (const char* bad : {"--condition 7", "--kind 43", "--height x", "--frames", "--bogus"}) {
        CommandResult r = run_tool(dir.path(), std::string("weather ") + bad);
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_EQ(r.out, "") << bad;
    }
}

} // namespace
