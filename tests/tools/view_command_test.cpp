// view, run by the built orvax-tool: view operations and the placed camera.
#include "support/run_command.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// True when every line of `lines` is a line of `out`.
::testing::AssertionResult has_lines(const std::string& out, const std::string& lines)
{
    std::size_t start = 0;
    while (start < lines.size()) {
        // When the last line has no newline, `end` is npos: substr then takes the rest of the
        // text, and `start` moves to the end and stops the loop.
        const std::size_t end = lines.find('\n', start);
        const std::string line = lines.substr(start, end - start);
        // The newlines on both sides allow whole lines only, so "view_centre_y=22" does not match
        // "view_centre_y=220"; the one put before `out` lets its first line match. Order and
        // repetition are not compared, so one line of output can satisfy two equal expected lines.
        if (("\n" + out).find("\n" + line + "\n") == std::string::npos)
            return ::testing::AssertionFailure() << "no line '" << line << "' in\n" << out;
        start = end == std::string::npos ? lines.size() : end + 1;
    }
    return ::testing::AssertionSuccess();
}

TEST(ViewCommand, PrintsTheViewAfterEachOperationAndThePlacedCamera)
{
    TempDir dir;
    // On foot the view centre is half the screen height, 384 of 768. In a craft it is 220 at the
    // default height of 480, and 220 * 768 / 480 = 352. Angles print as 16-bit hex with 65536 to
    // the circle, so 180 degrees is 8000, and their cosines and sines are scaled by 2^30. The
    // render origin stays put with the view at 20000 but has moved to it at 40000.
    struct Case {
        // What follows "view ": the kind of viewer, then operations and options. The seed fixes
        // the random numbers, without which the offsets of a shake could not be written down.
        const char* args;
        // The translation is the camera position turned by the rows and negated. For key:4 the
        // position (2, 0, 1) gives 0, 1 and -2 against the three rows, hence 0, -1 and 2. In the
        // hat case a repeated direction sends no second key, and down on the second hat has to
        // pass through the centre before it works again.
        const char* lines;
    } cases[] = {
        {"fighter key:1 key:1 key:1", "key:1 mode=6 sub=1 external=0 hud_hidden=1\n"
                                      "key:1 mode=6 sub=1 external=0 hud_hidden=0\n"
                                      "key:1 mode=6 sub=1 external=0 hud_hidden=1\n"
                                      "view_centre_y=220\n"},
        {"other key:2", "key:2 mode=30 sub=1 external=0 hud_hidden=0\n"},
        {"foot key:4 --screen 1024x768", "key:4 mode=25 sub=1 external=0 hud_hidden=0\nview_centre_y=384\n"},
        {"shuttle --screen 1024x768", "view_centre_y=352\n"},
        {"fighter --seed 4 flash:2 flash:4 shake:10",
         "flash:2 mode=6 sub=1 external=0 hud_hidden=0 flash=00FFFFFF ms=500\n"
         "flash:4 mode=6 sub=1 external=0 hud_hidden=0 flash=00FFFFFF ms=500\n"
         "shake:10 mode=6 sub=1 external=0 hud_hidden=0 x=7,1,3,3,6 y=4,9,6,3,6 z=0,4,4,7,2\n"},
        {"command chase:5 chase:3:8 sub:8 key:1",
         "chase:5 mode=0 sub=1 external=0 hud_hidden=0\n"
         "chase:3:8 mode=31 sub=1 external=1 hud_hidden=0\n" // entering the external view keeps sub-mode 1
         "sub:8 mode=31 sub=5 external=1 hud_hidden=0\n"
         "key:1 mode=0 sub=5 external=0 hud_hidden=0\n"},
        // A craft's eye is 2 ahead and 1 above its centre (the front view's turn, as the sine table
        // gives it, shortens the way back a little).
        {"command --at 5,6,7 --origin 5,6,7 key:0",
         "view_origin=5.0000 6.0000 7.0000 render_origin=5.0000 6.0000 7.0000\n"
         "camera_position=6.9993 6.0000 7.9996\n"},
        {"fighter --at 40000,0,0", "view_origin=40000.0000 0.0000 0.0000 render_origin=40000.0000 0.0000 0.0000\n"},
        {"fighter --at 20000,0,0", "view_origin=20000.0000 0.0000 0.0000 render_origin=0.0000 0.0000 0.0000\n"},
        {"fighter --at 20000,0,0 --origin 1,2,3",
         "view_origin=20000.0000 0.0000 0.0000 render_origin=1.0000 2.0000 3.0000\n"},
        {"fighter key:4", "row0=0.0000 -1.0000 0.0000\nrow1=0.0000 0.0000 1.0000\nrow2=-1.0000 0.0000 0.0000\n"
                          "translation=0.0000 -1.0000 2.0000\ncamera_position=2.0000 0.0000 1.0000\n"},
        {"command --turn 180,0,0",
         "attitude pitch=0000 roll=0000 heading=8000 pitch_cs=1073741824,0 roll_cs=1073741824,0 "
         "heading_cs=-1073741824,0\n"},
        {"command --turn 0,90,0", "attitude pitch=4000 roll=0000 heading=0000 pitch_cs=0,1073741823 roll_cs=0,0 "
                                  "heading_cs=0,0\n"},
        {"foot", "camera_position=0.0000 0.0000 1.6000\nview_centre_y=240\n"},
        {"fighter --hat-mode 0 hat:0=left hat:0=left hat:0=up hatbutton hat:0=right hat:1=down hat:1=centre "
         "hat:1=down",
         "hat:0=left mode=6 sub=1 external=0 hud_hidden=0 hat_mode=0 page=0 keys=60\n"
         "hat:0=left mode=6 sub=1 external=0 hud_hidden=0 hat_mode=0 page=0\n"
         "hat:0=up mode=6 sub=1 external=0 hud_hidden=0 hat_mode=0 page=0 keys=59\n"
         "hatbutton mode=6 sub=1 external=0 hud_hidden=0 hat_mode=1 page=1\n"
         "hat:0=right mode=6 sub=1 external=0 hud_hidden=0 hat_mode=1 page=1 keys=52\n"
         "hat:1=down mode=31 sub=1 external=1 hud_hidden=0 hat_mode=1 page=1\n"
         "hat:1=centre mode=31 sub=1 external=1 hud_hidden=0 hat_mode=1 page=1\n"
         "hat:1=down mode=6 sub=1 external=0 hud_hidden=0 hat_mode=1 page=1\n"},
    };
    for (const Case& c : cases) {
        CommandResult r = run_tool(dir.path(), std::string("view ") + c.args);
        EXPECT_EQ(r.status, 0) << c.args;
        // Lines of the output that a case does not name are allowed, so each case lists just what
        // it is about.
        EXPECT_TRUE(has_lines(r.out, c.lines)) << c.args;
    }
    // The commands ran with this folder as their working directory, so it shows that they left no
    // files behind.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

    EXPECT_EQ(run_tool(dir.path(), "view --help").status, 0);
    // Covers a missing or unknown viewer, operations without a value or with a wrong one, a hat
    // beyond 0 and 1, a shake of 128, incomplete options and unknown names.
    for (const char* bad : {"", "plane", "fighter key", "fighter key:x", "fighter hat:2=up", "fighter hat:0=sideways",
                            "fighter shake:128", "fighter --at 1,2", "fighter --screen 640", "fighter --bogus 1",
                            "fighter --seed", "fighter wobble:1"}) {
        CommandResult r = run_tool(dir.path(), std::string("view ") + bad);
        EXPECT_EQ(r.status, 2) << bad;
        // Bad arguments are found before any view line is printed, even where the viewer itself is
        // valid.
        EXPECT_EQ(r.out, "") << bad;
    }
}

} // namespace
