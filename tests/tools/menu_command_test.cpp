// menu, run by the built orvax-tool: a menu laid out from its text and driven by mouse frames.
#include "support/run_command.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// True when the lines of `lines` appear in `out` in that order.
::testing::AssertionResult has_lines_in_order(const std::string& out, const std::string& lines)
{
    // start walks through the expected lines, at through the output with a newline put before it.
    // Other output may stand between two matches.
    std::size_t start = 0, at = 0;
    while (start < lines.size()) {
        const std::size_t end = lines.find('\n', start);
        const std::string line = lines.substr(start, end - start);
        // The newlines on both sides let whole lines match and not parts of them; the one put
        // before out lets its first line match as well.
        const std::size_t found = ("\n" + out).find("\n" + line + "\n", at);
        if (found == std::string::npos)
            return ::testing::AssertionFailure() << "no line '" << line << "' (in order) in\n" << out;
        // found is the newline before the line, so this lands on the newline after it. The line
        // that follows directly needs that same newline as its opening one.
        at = found + line.size() + 1;
        start = end == std::string::npos ? lines.size() : end + 1;
    }
    return ::testing::AssertionSuccess();
}

TEST(MenuCommand, LaysOutChoosesOpensASubmenuAndClosesOnAPressOutside)
{
    TempDir dir;
    // The five frames count from 1: hover, press, still held, release, and a press at 630,20,
    // which lies outside both menus. The point 150,280 falls in the row of item 1 (275 to 287), so
    // frame 2 chooses it and opens its submenu as menu 1.
    const CommandResult r = run_tool(dir.path(), "menu 'Priority List|-|Remove One@|Remove all@' --at 100,300 "
                                                 "--mouse 150,280,0 --mouse 150,280,1 --mouse 150,280,1 "
                                                 "--mouse 150,280,0 --mouse 630,20,1");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has_lines_in_order(r.out, "menu 0 at 99,248 215,302 items 4 max_rows 99 scrolling 0 offset 0\n"
                                          "  title \"PRIORITY LIST\" at 100,249 215,261\n"
                                          "  separator at 100,262 215,274\n"
                                          "  item 1 number 1 \"REMOVE ONE\" colour 90 sub at 100,275 215,287\n"
                                          "frame 2 buttons 1\n"
                                          "  chose 1\n"
                                          "menu 1 at 219,263 287,304 items 3 max_rows 99 scrolling 0 offset 0\n"
                                          "frame 3 buttons 1\n"
                                          "menu 0 at 99,248 215,302 items 4 max_rows 99 scrolling 0 offset 0 minimised\n"
                                          "menu 1 at 211,261 279,302 items 3 max_rows 99 scrolling 0 offset 0\n"
                                          "frame 5 buttons 1\n"
                                          "menu -\n"));
    EXPECT_EQ(r.out.find("chose", r.out.find("frame 3")), std::string::npos) << "a held button chooses once";
}

TEST(MenuCommand, PrintsEscapesAndRefusesBadOptions)
{
    TempDir dir;
    // The shell's printf makes real tab and escape bytes. The tab must be printed as a backslash
    // and a t, the ~ becomes the toggle mark, and escape, c, O sets colour 79, the character code
    // of O.
    const CommandResult r = run_tool(dir.path(), "menu \"$(printf 'T|a\\tb~|\\033cOx')\" --flags 3");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("item 1 number 1 \"a\\tb\" colour 90 toggle at"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("item 2 number 2 \"x\" colour 79 at"), std::string::npos) << r.out;
    // In turn: no menu text, half a position, a refused screen size, a mouse frame without its
    // buttons, and an unknown option.
    for (const char* bad : {"menu", "menu T --at 1", "menu T --screen 10x10", "menu T --mouse 1,2", "menu T --what 1"})
        EXPECT_EQ(run_tool(dir.path(), bad).status, 2) << bad;
}

} // namespace
