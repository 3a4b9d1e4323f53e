/*
 * Exercises the debug log, in-place trimming, the time text and the remembered start directory.
 * The file tests use a scratch folder that is made current first, because the log is opened by a
 * bare name and the start directory is whatever is current when it is saved. Log contents are read
 * back from disk and compared byte for byte.
 */
#include "core/error_log.h"
#include "core/text_utils.h"
#include "core/working_dir.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace {

// Binary mode keeps line ends as they are on disk. A file that cannot be opened gives an empty
// string, so a missing log shows up as a failed comparison.
std::string read_all(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ErrorLog, AppendsLinesAndRestartsPastTheLimit)
{
    TempDir dir;
    ScopedCwd cwd(dir.path());
    append_debug_log("File ITEMS.INI authenticity verification failed");
    append_debug_log("Error saving profile");
    EXPECT_EQ(read_all(dir / "jxpapidebug.log"),
              "File ITEMS.INI authenticity verification failed\nError saving profile\n");

    // Exactly 16384 bytes: appended to.
    dir.write("jxpapidebug.log", std::string(16384, 'a'));
    append_debug_log("next");
    EXPECT_EQ(std::filesystem::file_size(dir / "jxpapidebug.log"), 16384u + 5u);
    // 16385 bytes: deleted first, so the log restarts with the new line.
    dir.write("jxpapidebug.log", std::string(16385, 'a'));
    append_debug_log("fresh");
    EXPECT_EQ(read_all(dir / "jxpapidebug.log"), "fresh\n");
}

TEST(ErrorLog, ReusesALogWhoseNameDiffersInCase)
{
    TempDir dir;
    ScopedCwd cwd(dir.path());
    dir.write("JXPAPIDEBUG.LOG", "old\n");
    append_debug_log("new");
    EXPECT_EQ(read_all(dir / "JXPAPIDEBUG.LOG"), "old\nnew\n");
    // This needs a file system that tells letter case apart; elsewhere the lower-case name would
    // find the old log too.
    EXPECT_FALSE(std::filesystem::exists(dir / "jxpapidebug.log"));
}

TEST(ErrorLog, AnUnwritableLogIsIgnored)
{
    TempDir dir;
    ScopedCwd cwd(dir.path());
    std::filesystem::create_directory(dir / "jxpapidebug.log"); // a folder in the way
    append_debug_log("lost");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "jxpapidebug.log"));
}

TEST(TrimRight, ClearsBlanksAndControlsButKeepsHighBytes)
{
    // position is the index where trimming starts and works backwards; expected is the index of
    // the last character kept, or -1 when none is left. For "AB  " from 3, indexes 3 and 2 are
    // cleared and the B at 1 stops it.
    struct Case {
        const char* text;
        int position;
        int expected;
        const char* result;
    };
    const Case cases[] = {
        {"AB  ", 3, 1, "AB"},   {"   ", 2, -1, ""},
        {"A\t\r\n", 3, 0, "A"}, {"caf\xe9 ", 4, 3, "caf\xe9"}, // an accented letter is not a blank
        {"\xff", 0, 0, "\xff"}, {"AB  CD", 3, 1, "AB"},        // only from the given position backwards
        {"", -1, -1, ""},
    };
    for (const auto& c : cases) {
        char buffer[16] = {};
        std::strcpy(buffer, c.text);
        EXPECT_EQ(trim_right(buffer, c.position), c.expected) << c.text;
        EXPECT_STREQ(buffer, c.result) << c.text;
    }
}

TEST(TimeString, HasTheFixedCRuntimeForm)
{
    // The whole text must match, so a line feed at the end, as ctime adds, would fail. A one-digit
    // day is padded with a blank.
    const std::string text = time_string();
    EXPECT_TRUE(std::regex_match(text, std::regex("(Sun|Mon|Tue|Wed|Thu|Fri|Sat) "
                                                  "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                                                  "[ 123][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]{4}")))
        << text;
}

TEST(WorkingDir, RemembersTheStartDirectory)
{
    TempDir dir;
    dir.write("Found.txt", "x");
    {
        ScopedCwd cwd(dir.path());
        EXPECT_EQ(save_working_dir(), 0);
    }
    ASSERT_NE(saved_working_dir, nullptr);
    EXPECT_EQ(std::filesystem::canonical(saved_working_dir), std::filesystem::canonical(dir.path()));
    // Found after the current directory has moved on, whatever the letter case.
    const char* found = file_in_working_dir("found.TXT");
    ASSERT_NE(found, nullptr);
    // The name comes back spelled as asked for, not as Found.txt on disk.
    EXPECT_EQ(std::string(found), std::string(saved_working_dir) + "\\found.TXT");
    EXPECT_EQ(file_in_working_dir("missing.txt"), nullptr);
    EXPECT_EQ(free_working_dir(), 1);
    EXPECT_EQ(saved_working_dir, nullptr);
    // With the directory freed, a lookup gives null even for a file that exists.
    EXPECT_EQ(file_in_working_dir("found.txt"), nullptr);
}

} // namespace
