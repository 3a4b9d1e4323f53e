/*
 * Checks the file search and file time functions against real files in temporary folders. The
 * search part compares patterns in Windows style, with either slash and with letter case ignored,
 * against the names they must return. The time part pins the conversions from Unix seconds and
 * packed DOS fields to a 64-bit count, then confirms that a direct time query and a search report
 * the same stamp for one file.
 */
#include "platform/file_search.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <utime.h>

namespace {

// Joins results in the order given, with a slash after folders, so one string comparison covers
// names, order and kind. Nothing is sorted here: the expected strings rely on file_search
// returning names in order without regard to case (beta.des before README).
std::string names(const std::vector<FileSearchResult>& results)
{
    std::string s;
    for (const auto& r : results) s += (s.empty() ? "" : " ") + r.name + (r.is_directory ? "/" : "");
    return s;
}

} // namespace

TEST(FileSearch, WindowsRules)
{
    TempDir dir;
    dir.write("Game/Data/ALPHA.DES", "a");
    dir.write("Game/Data/beta.des", "b");
    dir.write("Game/Data/gamma.des.bak", "c");
    dir.write("Game/Data/README", "d");
    // A folder whose own name matches *.des. It must be listed as Sub.des/, while inner.txt must
    // not appear, since a search does not descend.
    dir.write("Game/Data/Sub.des/inner.txt", "e");
    ScopedCwd cwd(dir.path());
    struct Case {
        const char* pattern;
        const char* expect;
    } cases[] = {
        {"game\\data\\*.des", "ALPHA.DES beta.des Sub.des/"},
        {"GAME/DATA/*", "ALPHA.DES beta.des gamma.des.bak README Sub.des/"},
        {"game\\data\\*.*", "ALPHA.DES beta.des gamma.des.bak README Sub.des/"},
        {"game\\data\\readme.*", "README"},
        {"game\\data\\?eta.DES", "beta.des"},
        {"game\\data\\a*", "ALPHA.DES"},
        {"game\\data\\", ""},
        {"game\\missing\\*", ""},
        {"game\\data*", "Data/"},
    };
    for (const auto& c : cases) EXPECT_EQ(names(file_search(c.pattern)), c.expect) << c.pattern;
    // An absolute pattern works the same.
    EXPECT_EQ(names(file_search((dir.path() / "game/data/*.DES").string())), "ALPHA.DES beta.des Sub.des/");
}

TEST(FileSearch, FileTimes)
{
    EXPECT_EQ(file_time_from_unix(0), file_time_unix_epoch);
    // One second is 10,000,000 units of 100 ns.
    EXPECT_EQ(file_time_from_unix(1), file_time_unix_epoch + 10000000);
    EXPECT_EQ(file_time_from_unix(-11644473600), 0u);
    // One second before the zero point would be negative, so the unsigned result stays at 0
    // instead of wrapping.
    EXPECT_EQ(file_time_from_unix(-11644473601), 0u);

    auto dos = [](int y, int mo, int d, int h, int mi, int s, std::uint16_t& date, std::uint16_t& time) {
        date = static_cast<std::uint16_t>((y - 1980) << 9 | mo << 5 | d);
        // Seconds are stored halved, so 58 packs as 29, and 60 packs as 30, which the decoder must
        // refuse.
        time = static_cast<std::uint16_t>(h << 11 | mi << 5 | s / 2);
    };
    struct Case {
        int y, mo, d, h, mi, s;
        std::int64_t unix_seconds; // -1: not a valid DOS date or time
    } cases[] = {
        {1980, 1, 1, 0, 0, 0, 315532800},
        {2000, 2, 29, 12, 30, 58, 951827458},
        {2107, 12, 31, 23, 59, 58, 4354819198},
        {2001, 2, 29, 0, 0, 0, -1},
        {2000, 0, 1, 0, 0, 0, -1},
        {2000, 13, 1, 0, 0, 0, -1},
        {2000, 1, 0, 0, 0, 0, -1},
        {2000, 4, 31, 0, 0, 0, -1},
        {2000, 1, 1, 24, 0, 0, -1},
        {2000, 1, 1, 0, 60, 0, -1},
        {2000, 1, 1, 0, 0, 60, -1},
    };
    for (const auto& c : cases) {
        std::uint16_t date, time;
        dos(c.y, c.mo, c.d, c.h, c.mi, c.s, date, time);
        // Invalid fields must give 0. The valid rows are UTC seconds, so no time zone shift is
        // applied.
        std::uint64_t expect = c.unix_seconds < 0 ? 0 : file_time_from_unix(c.unix_seconds);
        EXPECT_EQ(file_time_from_dos(date, time), expect)
            << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi << ":" << c.s;
    }

    TempDir dir;
    dir.write("Stamp.txt", "x");
    struct utimbuf times = {1000000000, 1000000000};
    ASSERT_EQ(utime((dir / "Stamp.txt").c_str(), &times), 0);
    std::uint64_t t = 0;
    ASSERT_TRUE(file_last_write_time((dir.path() / "STAMP.TXT").string(), t));
    EXPECT_EQ(t, file_time_from_unix(1000000000));
    EXPECT_FALSE(file_last_write_time((dir.path() / "absent").string(), t));
    auto found = file_search((dir.path() / "*.txt").string());
    ASSERT_EQ(found.size(), 1u);
    // Relies on the failed lookup of "absent" having left t unchanged.
    EXPECT_EQ(found[0].write_time, t);
}
