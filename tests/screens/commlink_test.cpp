// The Commlink: report codes, the court-martial verdict, the log's reading, wrapping and paging, its
// deletion, and each bulletin's effects and next screen.
#include "core/error_log.h"
#include "core/frame_state.h"
#include "core/game_config.h"
#include "core/game_random.h"
#include "crew/gamer.h"
#include "crew/ship_system.h"
#include "screens/commlink_screen.h"
#include "screens/hot_zones.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Gives each test a fresh Gamer and a known state of the globals the Commlink works on:
// configuration, screens, session result, mode and court-martial delay. The log and the
// configuration are real files under the working directory and TearDown removes none of them, so a
// test that depends on the log's content must write it first.
class Commlink : public ::testing::Test {
  protected:
    void SetUp() override
    {
        gamer = new Gamer;
        for (int n = 0; n < 65; ++n) system_set_condition(gamer->ship_system(n), 100);
        std::snprintf(gamer->name, sizeof gamer->name, "%s", "DRAKE");
        game_config.Build();
        // Any value but 99 would do: the bulletin test tells a released profile, which becomes 99,
        // from one left at 3.
        game_config.SetInt("PlayerProfile", 3);
        fs::create_directories("save");
        saved_active_ = active_screen;
        saved_return_ = return_screen;
        active_screen = 17;
        return_screen = SCREEN_FLIGHT;
        session_result = 0;
        commlink_mode = COMMLINK_LOG;
        court_martial_delay = 0;
    }
    void TearDown() override
    {
        // Scrolling puts arrow zones into a global list, which would otherwise carry over into the
        // next test.
        zones_clear(0, true);
        log_lines.clear();
        log_first_line = 0;
        commlink_mode = COMMLINK_LOG;
        court_martial_delay = 0;
        active_screen = saved_active_;
        return_screen = saved_return_;
        session_result = 0;
        // The configuration is global as well. Emptying its settings and bindings and clearing the
        // opened flag and path lets the next SetUp build it without leftovers.
        game_config.SetSettings(nullptr, 0);
        game_config.SetKeyBindings(nullptr, 0);
        game_config.opened = false;
        game_config.path.clear();
        delete gamer;
        gamer = nullptr;
    }
    // The captain's log made of these records, each ended by a NUL.
    static void write_log(const std::vector<std::string>& records)
    {
        // Truncating drops what an earlier test left, and binary mode keeps the bytes as given, so
        // sizes worked out by hand match the file. The stream closes on return, before the caller
        // loads the log.
        std::ofstream out("save/player.log", std::ios::binary | std::ios::trunc);
        for (const std::string& r : records) out << r << '\0';
    }
    static std::vector<std::string> numbered(int count)
    {
        std::vector<std::string> records;
        for (int i = 0; i < count; ++i) records.push_back("ENTRY " + std::to_string(i));
        return records;
    }
    // A file that cannot be opened reads as an empty string, so a search in it fails the
    // expectation.
    static std::string read(const char* path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The arrow zones in place: 1 up, 2 down.
    static bool arrow_live(int value)
    {
        // An arrow counts as live when some zone in layer 3 carries its value; a page without that
        // arrow has no such zone.
        for (const HotZone* z = zone_layers[3]; z; z = z->next)
            if (z->value == value) return true;
        return false;
    }
    // The screens found by SetUp, put back by TearDown because the two globals outlive the
    // fixture.
    std::int16_t saved_active_ = 0, saved_return_ = 0;
};

TEST_F(Commlink, ReportCodesGiveTheirModes)
{
    // The first letter selects the bulletin and the assignment can change it: "D" gives a
    // different mode in instant action. Text after the letter may follow, as in "KTARSIS", without
    // changing the mode.
    struct Case {
        const char* code;
        std::int16_t assignment;
        int mode;
    } cases[] = {
        {"", GAME_MODE_ROAM, COMMLINK_LOG},
        {"C", GAME_MODE_ROAM, COMMLINK_DELETE_PROMPT},
        {"D", GAME_MODE_ROAM, COMMLINK_KILLED},
        {"KTARSIS", GAME_MODE_CAMPAIGN, COMMLINK_KILLED},
        {"D", GAME_MODE_INSTANT_ACTION, COMMLINK_KILLED_INSTANT},
        {"M", GAME_MODE_ROAM, COMMLINK_DIRECTIVE},
        {"R", GAME_MODE_ROAM, COMMLINK_COMPLETED},
        {"R", GAME_MODE_INSTANT_ACTION, COMMLINK_ENDED_INSTANT},
        {"S", GAME_MODE_ROAM, COMMLINK_MISSING},
        {"T3", GAME_MODE_ROAM, COMMLINK_COURT_MARTIAL},
    };
    for (const Case& c : cases) {
        gamer->assignment = c.assignment;
        EXPECT_EQ(commlink_mode_of(c.code), c.mode) << c.code;
    }
    // Left by the last case: the number after the T in "T3" is stored as the delay, which the
    // verdict reads later.
    EXPECT_EQ(court_martial_delay, 3);
}

TEST_F(Commlink, UnknownCodeIsLoggedAndOpensTheLogPage)
{
    EXPECT_EQ(commlink_mode_of("X"), COMMLINK_LOG);
    EXPECT_NE(read(ERROR_LOG_FILE).find("COMMLINK: INVALID ARGUMENT!"), std::string::npos);
}

TEST_F(Commlink, CourtMartialVerdict)
{
    court_martial_delay = 8;
    // The draw counter must stand still, which shows that the verdict was reached without using
    // the random generator.
    const std::uint64_t draws = game_rand_draws();
    EXPECT_EQ(court_martial_verdict(), COMMLINK_GUILTY);
    EXPECT_EQ(game_rand_draws(), draws) << "more than seven periods: guilty without a draw";

    court_martial_delay = 0;
    gamer->demerits = 0;
    // With no points and no delay the verdict may not depend on the draw, hence the run over 39
    // seeds.
    for (std::uint32_t seed = 1; seed < 40; ++seed) {
        game_srand(seed);
        EXPECT_EQ(court_martial_verdict(), COMMLINK_INNOCENT) << seed;
    }

    // 5 points and 3 periods: guilty exactly when the draw is below 11.
    court_martial_delay = 3;
    gamer->demerits = 5;
    int guilty = 0, innocent = 0;
    for (std::uint32_t i = 1; i < 200; ++i) {
        // The multiplication wraps at 32 bits and scatters the small consecutive i over the whole
        // seed range, so the first draws differ widely.
        const std::uint32_t seed = i * 2654435761u;
        game_srand(seed);
        const float r = random_float(30.0f);
        // Seeding again rewinds the generator, so the verdict's draw is the very r taken above.
        // This holds only while the verdict makes the same random_float(30.0f) call first.
        game_srand(seed);
        const int verdict = court_martial_verdict();
        EXPECT_EQ(verdict, r < 11.0f ? COMMLINK_GUILTY : COMMLINK_INNOCENT) << seed;
        (verdict == COMMLINK_GUILTY ? guilty : innocent)++;
    }
    // Both outcomes must have occurred, or the loop would have tested one side of the limit only.
    EXPECT_GT(guilty, 0);
    EXPECT_GT(innocent, 0);
}

TEST_F(Commlink, LogRecordsSplitAtNulAndLineEnds)
{
    {
        // The inner block closes the stream, so the whole file is on disk before it is read back.
        // Each '\0' is written as a character of its own, since one inside a literal would end the
        // text there.
        std::ofstream out("save/player.log", std::ios::binary);
        out << "[04/04/3030]" << '\0' << "    21:00 - " << '\0' << "ONE\r\nTWO" << '\0' << std::string(300, 'A') << '\0'
            << "TAIL";
    }
    std::vector<std::string> records;
    // Traced: the file has 13 + 13 + 9 + 301 + 4 = 340 bytes. The eight records hold 334
    // characters, and one end for each makes 342, two more than the file.
    long size = 0;
    ASSERT_TRUE(commlink_log_records("save/player.log", records, size));
    // "\r" and "\n" each end a record, which leaves the empty one between ONE and TWO. A record
    // holds at most 255 characters, so the 300 split into 255 and 45.
    const std::vector<std::string> expected = {"[04/04/3030]",        "    21:00 - ",       "ONE", "", "TWO",
                                               std::string(255, 'A'), std::string(45, 'A'), "TAIL"};
    EXPECT_EQ(records, expected);
    // Each record counts its length and one end: the unended tail, and the long record's split, add one each.
    EXPECT_EQ(size, long(fs::file_size("save/player.log")) + 2);

    // The records and size still hold the earlier result here, so a failed read must clear both.
    EXPECT_FALSE(commlink_log_records("save/none.log", records, size));
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(size, 0);
}

// Stands in for the font's measure with 8 per character, so a width of 500 takes 62 characters
// (496) and not 63 (504).
int fixed_width(const char* text)
{
    return 8 * int(std::strlen(text));
}

TEST_F(Commlink, LongRecordWrapsAtBlanksWithinTheWidth)
{
    std::string record;
    for (int i = 0; i < 30; ++i) record += (i ? " WORD" : "WORD") + std::to_string(i);
    const std::vector<std::string> lines = commlink_wrap(record, 500, fixed_width);
    ASSERT_GE(lines.size(), 3u);
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Lines after the first begin with four blanks of indentation. They are taken off before
        // measuring, so the width limit is checked on the text alone.
        const std::string piece = i == 0 ? lines[i] : lines[i].substr(4);
        if (i > 0) {
            EXPECT_EQ(lines[i].substr(0, 4), "    ");
        }
        EXPECT_LE(fixed_width(piece.c_str()), 500) << piece;
        EXPECT_NE(piece.front(), ' ') << "blanks after a break are skipped";
        EXPECT_NE(piece.back(), ' ') << "a break falls on a blank";
        // Each break gives back one blank. The joined text can equal the record only if a break
        // swallowed exactly one blank and no other character.
        joined += piece + " ";
    }
    EXPECT_EQ(joined, record + " ") << "nothing is lost";

    // A single word wider than the line breaks where it overflows; an empty record gives no line.
    const std::vector<std::string> word = commlink_wrap(std::string(70, 'X'), 500, fixed_width);
    ASSERT_EQ(word.size(), 2u);
    EXPECT_EQ(word[0], std::string(62, 'X'));
    EXPECT_EQ(word[1], "    " + std::string(8, 'X'));
    EXPECT_TRUE(commlink_wrap("", 500, fixed_width).empty());
}

TEST_F(Commlink, LogOpensOnItsLastPageAndPagesBack)
{
    write_log(numbered(50));
    commlink_log_load();
    ASSERT_EQ(log_lines.size(), 50u);
    // A page has 24 lines and pages start at multiples of it: 50 lines give pages at 0, 24 and 48,
    // the last with two lines.
    EXPECT_EQ(log_first_line, 48);
    // An argument of 0 sets up the arrows for the current page without moving; 1 and 2 move one
    // page up and down, like the zone values.
    commlink_scroll(0);
    EXPECT_TRUE(arrow_live(1));
    EXPECT_FALSE(arrow_live(2));
    commlink_scroll(1);
    EXPECT_EQ(log_first_line, 24);
    EXPECT_TRUE(arrow_live(2));
    commlink_scroll(1);
    EXPECT_EQ(log_first_line, 0);
    EXPECT_FALSE(arrow_live(1));
    commlink_scroll(2);
    EXPECT_EQ(log_first_line, 24);

    // Exactly one full page: the log must open at 0, not on an empty page starting at 24, and
    // neither arrow is needed.
    write_log(numbered(24));
    commlink_log_load();
    EXPECT_EQ(log_first_line, 0);
    commlink_scroll(0);
    EXPECT_FALSE(arrow_live(1));
    EXPECT_FALSE(arrow_live(2));

    // Loading a missing log must also drop the 24 lines held from before.
    fs::remove("save/player.log");
    EXPECT_EQ(commlink_log_load(), 0);
    EXPECT_TRUE(log_lines.empty());
    commlink_scroll(0);
    EXPECT_FALSE(arrow_live(1));
    EXPECT_FALSE(arrow_live(2));
}

TEST_F(Commlink, LargeLogAsksAndYesStartsANewLog)
{
    // 32768 bytes of records, counting each record's end.
    std::vector<std::string> records(163, std::string(200, 'B')); // 163 x 201 = 32763
    records.push_back("ABCD");                                     // + 5 = 32768
    write_log(records);
    EXPECT_EQ(commlink_log_load(), kLargeLogSize);
    // One character less gives 32767, just below the limit, so the two loads pin the counted size
    // to the byte.
    records.back() = "ABC";
    write_log(records);
    EXPECT_LT(commlink_log_load(), kLargeLogSize);

    commlink_mode = COMMLINK_LOG;
    commlink_log_delete();
    EXPECT_EQ(log_lines.size(), 164u) << "the log page itself deletes nothing";
    // Deletion depends on the mode. From the prompt it starts a new log, loads it and returns to
    // the log page.
    commlink_mode = COMMLINK_LARGE_LOG_PROMPT;
    commlink_log_delete();
    EXPECT_EQ(commlink_mode, COMMLINK_LOG);
    ASSERT_EQ(log_lines.size(), 2u) << "the day header and the blank record after it";
    EXPECT_EQ(log_lines[0].front(), '[') << "a new log with today's day header";
    EXPECT_EQ(log_first_line, 0);
}

TEST_F(Commlink, BulletinsSetStatusLogAndNextScreen)
{
    // The expected values after a bulletin: `next` is active_screen, `result` is what
    // commlink_next_screen returns, and `session` is session_result. In instant action the active
    // screen stays 17, while the other released cases move it to 98 with session 2.
    struct Case {
        const char* code;
        std::int16_t assignment;
        int mode, status;
        const char* entry;
        bool released;
        int next, result, session;
    } cases[] = {
        {"D", GAME_MODE_ROAM, COMMLINK_KILLED, 2, "PLAYER STATUS LISTED AS KIA", true, 98, 0, 2},
        {"D", GAME_MODE_INSTANT_ACTION, COMMLINK_KILLED_INSTANT, 2, "PLAYER STATUS LISTED AS KIA", true, 17, 20, 0},
        {"R", GAME_MODE_INSTANT_ACTION, COMMLINK_ENDED_INSTANT, 3, "PLAYER STATUS LISTED AS RETIRED", true, 17, 20, 0},
        {"R", GAME_MODE_ROAM, COMMLINK_COMPLETED, 3, "PLAYER STATUS LISTED AS RETIRED", true, 98, 0, 2},
        {"S", GAME_MODE_ROAM, COMMLINK_MISSING, 4, "PLAYER STATUS LISTED AS MIA", true, 98, 0, 2},
        {"M", GAME_MODE_ROAM, COMMLINK_DIRECTIVE, 1, "PLAYER STATUS LISTED AS COURT-MARTIALED", false, 20, 20, 0},
        {"T8", GAME_MODE_ROAM, COMMLINK_GUILTY, 5, "COURT-MARTIAL HEARING FOUND COMMANDER GUILTY", true, 98, 0, 2},
        {"T0", GAME_MODE_ROAM, COMMLINK_INNOCENT, 0, "COURT-MARTIAL HEARING FOUND COMMANDER INNOCENT", false, 20, 20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        gamer->assignment = c.assignment;
        gamer->status = 1;
        // Keeps both trials independent of the random state: "T0" with no points always acquits,
        // and "T8" is over the seven periods that convict without a draw.
        gamer->demerits = 0;
        game_config.SetInt("PlayerProfile", 3);
        active_screen = 17;
        session_result = 0;
        gamer->write_log_day_header();
        int mode = commlink_mode_of(c.code);
        if (mode == COMMLINK_COURT_MARTIAL) mode = court_martial_verdict();
        ASSERT_EQ(mode, c.mode);
        if (mode == COMMLINK_INNOCENT) gamer->demerits = 0;
        commlink_bulletin_effects(mode);
        EXPECT_EQ(gamer->status, c.status);
        std::vector<std::string> records;
        long size = 0;
        ASSERT_TRUE(commlink_log_records("save/player.log", records, size));
        ASSERT_GE(records.size(), 3u);
        // The log grows from case to case, so the entry is found from the end: the speaker's
        // record, the text, then one more record.
        const std::string& speaker = records[records.size() - 3];
        EXPECT_EQ(records[records.size() - 2], std::string("    ") + c.entry);
        EXPECT_EQ(speaker.substr(speaker.size() - 3), " - ") << "the entry's speaker is empty";
        EXPECT_EQ(game_config.GetInt("PlayerProfile"), c.released ? 99 : 3);
        // This call comes before the checks of active_screen and session_result, which look at the
        // state it leaves.
        EXPECT_EQ(commlink_next_screen(mode, return_screen), c.result);
        EXPECT_EQ(active_screen, c.next);
        EXPECT_EQ(session_result, c.session);
    }
    // The acquittal clears the violations.
    gamer->demerits = 6;
    commlink_bulletin_effects(COMMLINK_INNOCENT);
    EXPECT_EQ(gamer->demerits, 0);
    EXPECT_TRUE(fs::exists("qxconfig.ini")) << "a released profile is written";
}

} // namespace
