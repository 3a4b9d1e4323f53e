// controls, run by the built orvax-tool over its virtual joystick.
#include "support/run_command.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

// Feeds joystick and mouse settings to the controls command and compares the one line it prints
// for them. A row holds the arguments and the complete expected line, so a change in a field the
// row is not about fails too. Refused arguments are checked last, by exit status and empty output.
TEST(ControlsCommand, PrintsTheControlsOfOneFrame)
{
    TempDir dir;
    // The mouse row with --invert can be followed by hand: row 100 is 150 above the centre 250,
    // half of the half-height 300, so half of 500, and the inversion makes it -250. A pointer at
    // -1,-1, view 32 or mouse flight switched off leaves x and y at 0. A joystick with one axis is
    // passed over, so controller 1 comes back as 0.
    struct Case {
        const char* args;
        const char* out;
    } cases[] = {
        {"", "controller=2 x=0 y=0 rudder=0 throttle=100 hat0=4 hat1=4 hatmode0=1 rudder_axis=0\n"},
        {"--controller 1 --axis 0=65535 --axis 1=0 --axis 2=39010 --hat-mode 0",
         "controller=1 x=500 y=-500 rudder=40 throttle=100 hat0=4 hat1=4 hatmode0=0 rudder_axis=1\n"},
        {"--controller 1 --throttle 1 --axes 3 --axis 2=65535",
         "controller=1 x=0 y=0 rudder=-500 throttle=0 hat0=4 hat1=4 hatmode0=1 rudder_axis=0\n"},
        {"--controller 1 --throttle 1 --axis 3=0",
         "controller=1 x=0 y=0 rudder=0 throttle=99 hat0=4 hat1=4 hatmode0=1 rudder_axis=1\n"},
        {"--controller 1 --hats 2 --hat 0=right --hat 1=upright",
         "controller=1 x=0 y=0 rudder=0 throttle=100 hat0=2 hat1=4 hatmode0=1 rudder_axis=1\n"},
        {"--controller 1 --axes 1 --axis 0=0",
         "controller=0 x=0 y=0 rudder=0 throttle=100 hat0=4 hat1=4 hatmode0=1 rudder_axis=0\n"},
        {"--controller 1 --axis 0=0 --reset",
         "controller=1 x=0 y=0 rudder=0 throttle=100 hat0=4 hat1=4 hatmode0=1 rudder_axis=1\n"},
        {"--mouse 330,200", "controller=2 x=9 y=83 rudder=0 throttle=100 hat0=4 hat1=4 hatmode0=1 rudder_axis=0\n"},
        {"--mouse 800,100 --screen 800x600 --centre-y 250 --invert 1",
         "controller=2 x=500 y=-250 rudder=0 throttle=100 hat0=4 hat1=4 hatmode0=1 rudder_axis=0\n"},
        {"--mouse -1,-1", "controller=2 x=0 y=0 rudder=0 throttle=100 hat0=4 hat1=4 hatmode0=1 rudder_axis=0\n"},
        {"--mouse 640,0 --view 32",
         "controller=2 x=0 y=0 rudder=0 throttle=100 hat0=4 hat1=4 hatmode0=1 rudder_axis=0\n"},
        {"--mouse 640,0 --mouse-flight 0",
         "controller=2 x=0 y=0 rudder=0 throttle=100 hat0=4 hat1=4 hatmode0=1 rudder_axis=0\n"},
    };
    for (const Case& c : cases) {
        CommandResult r = run_tool(dir.path(), std::string("controls ") + c.args);
        EXPECT_EQ(r.status, 0) << c.args;
        EXPECT_EQ(r.out, c.out) << c.args;
    }
    // Nothing was written where it ran.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

    EXPECT_EQ(run_tool(dir.path(), "controls --help").status, 0);
    // A refusal must leave the output empty, so that a caller reading it can't take a partial line
    // for a result.
    for (const char* bad :
         {"--bogus", "--axis 4=0", "--axis 0=70000", "--hat 0=sideways", "--hat 1=up", "--mouse 5", "--controller"}) {
        CommandResult r = run_tool(dir.path(), std::string("controls ") + bad);
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_EQ(r.out, "") << bad;
    }
}
