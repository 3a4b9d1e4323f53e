/*
 * Follows a crew report from a code in the text table to a finished crew message, and beside that
 * tests the checklist of things already said and the captain's log on disk. Reports are queued on
 * gamer by speaker and table code, wait there in order, and one crew_reports_step moves them to
 * the message queue, where the tests read them back. The report table and message queue are shared
 * state, so the fixture sets them up before a test and clears them after it. The text formatter is
 * also tested alone, without the fixture.
 */
#include "commander_fixture.h"

#include "crew/crew_messages.h"
#include "crew/report_queue.h"
#include "data/crew_reports.h"
#include "support/call_log.h"
#include "platform/file_write.h"
#include "support/said_messages.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Report table: 0..5 plain and format texts with their voices.
const char report_table[] = "JXV000.WAV \"fighter lost\"\n"
                            "JXV001.WAV \"all systems nominal\"\n"
                            "JXV002.WAV \"%s is damaged\"\n"
                            "JXV003.WAV \"%n%s%s\"\n"
                            "JXV004.WAV \"100%% of %s at %d\"\n"
                            "JXV005.WAV \"%\"\n";

class CrewReports : public CommanderTest {
  protected:
    void SetUp() override
    {
        CommanderTest::SetUp();
        soundfx_parse(report_table);
        init_message_queue();
        // Emptied before logging is switched on, so a test starts without calls left over from the
        // setup above; the teardown switches logging off first, so its own cleanup is not
        // recorded.
        logged_calls().clear();
        call_logging = true;
    }
    void TearDown() override
    {
        call_logging = false;
        logged_calls().clear();
        init_message_queue();
        soundfx_free();
        CommanderTest::TearDown();
    }
    // The crew messages queued, as "SPEAKER: TEXT VOICE TIME COLOUR PROMPT".
    std::vector<std::string> messages() const
    {
        std::vector<std::string> out;
        for (const SaidMessage& m : said.all()) out.push_back(std::to_string(m.speaker) + ": " + m.line());
        return out;
    }
    SaidMessages said;
    static std::string log_bytes()
    {
        std::string bytes;
        // An unreadable log gives "(none)", which keeps a missing file apart from an empty one in
        // a failed comparison.
        return read_file("save/player.log", bytes) ? bytes : "(none)";
    }
};

TEST_F(CrewReports, QueuedReportsReachTheCrewMessagesInOrderInOneDrain)
{
    crew_reports_step();
    EXPECT_TRUE(messages().empty());
    gamer->queue_crew_report(20, 1);
    gamer->queue_crew_report(30, 0);
    // The first code supplies the argument and the second the format: text 0 goes into "%s is
    // damaged", giving FIGHTER LOST IS DAMAGED.
    gamer->queue_crew_report_fmt(40, 0, 2);
    EXPECT_EQ(gamer->crew_report_count(), 3);
    EXPECT_EQ(gamer->crew_report_speaker(), 20);
    crew_reports_step();
    EXPECT_EQ(messages(), (std::vector<std::string>{"20: ALL SYSTEMS NOMINAL JXV001.WAV 1000 15 0",
                                                    "30: FIGHTER LOST JXV000.WAV 1000 15 0",
                                                    "40: FIGHTER LOST IS DAMAGED JXV000.WAV 1000 15 0"}));
    EXPECT_EQ(gamer->crew_report_count(), 0);
    EXPECT_EQ(gamer->crew_report_text(), nullptr);
    // The voices as queued: each report's own, the format's second.
    ASSERT_NE(commlink_queues[0].head, nullptr);
    // The formatted report was queued third, so its message is two links behind the head.
    const CrewMessage* formatted = commlink_queues[0].head->next->next;
    EXPECT_STREQ(formatted->voice1, "JXV000.WAV");
    EXPECT_STREQ(formatted->voice2, "JXV002.WAV");
    EXPECT_EQ(commlink_queues[0].head->voice2, nullptr);
}

TEST_F(CrewReports, ACodeOutsideTheTableQueuesNothing)
{
    // 483 is the first code past the table, since 482 is still accepted below. For a formatted
    // report both codes are checked, so a bad argument or a bad format alone is enough to refuse
    // it.
    gamer->queue_crew_report(1, 483);
    gamer->queue_crew_report(1, -1);
    gamer->queue_crew_report_fmt(1, 0, 483);
    gamer->queue_crew_report_fmt(1, 9999, 2);
    EXPECT_EQ(gamer->crew_report_count(), 0);
    // A code inside the table that the file left empty is queued without text or voice.
    gamer->queue_crew_report(1, 482);
    EXPECT_EQ(gamer->crew_report_count(), 1);
    EXPECT_EQ(gamer->crew_report_text(), nullptr);
    EXPECT_EQ(gamer->crew_report_voice1(), nullptr);
    gamer->drop_crew_report();
    EXPECT_EQ(gamer->crew_report_count(), 0);
}

TEST(ReportFormat, ADataTextIsNeverAPrintfFormat)
{
    struct Case {
        const char* format;
        const char* expected;
    };
    // Only the first %s takes the argument, %% becomes one percent sign, and other sequences stay
    // as written. Reading left to right matters: in "%%s %s" the pair is used up first, so the s
    // after it is plain text and the second %s gets FC-1.
    for (const Case c : {Case{"%s is damaged", "FC-1 is damaged"}, Case{"%n%s%s", "%nFC-1%s"},
                         Case{"100%% of %s at %d", "100% of FC-1 at %d"}, Case{"%", "%"}, Case{"no argument", "no argument"},
                         Case{"%%s %s", "%s FC-1"}}) {
        EXPECT_EQ(format_report_text(c.format, "FC-1"), c.expected) << c.format;
    }
    const std::string long_text(300, 'x');
    // The result is cut at 255 characters, so 300 x's leave no room for the exclamation mark. A
    // null format gives an empty text.
    EXPECT_EQ(format_report_text("%s!", long_text.c_str()), std::string(255, 'x'));
    EXPECT_EQ(format_report_text(nullptr, "FC-1"), "");
}

TEST_F(CrewReports, FormattedReportsThroughTheTable)
{
    gamer->queue_crew_report_fmt(1, 0, 3);
    gamer->queue_crew_report_fmt(1, 0, 4);
    gamer->crew_report_count();
    // The text is upper case except for the letter after a remaining percent sign, so %n and %s
    // keep theirs.
    EXPECT_STREQ(gamer->crew_report_text(), "%nFIGHTER LOST%s");
    // The queue holds the voice name without its extension; the message built from a report
    // carries .WAV.
    EXPECT_STREQ(gamer->crew_report_voice2(), "JXV003");
    gamer->drop_crew_report();
    EXPECT_STREQ(gamer->crew_report_text(), "100% OF FIGHTER LOST AT %d");
}

TEST_F(CrewReports, TheChecklistSaysOnce)
{
    EXPECT_EQ(gamer->checklist_has(180, 0, 0), 0);
    gamer->checklist_add(180, 0, 0);
    gamer->checklist_add(407, 3, 0);
    EXPECT_EQ(gamer->checklist_has(180, 0, 0), 1);
    EXPECT_EQ(gamer->checklist_has(407, 3, 0), 1);
    // The second number is part of the key, so 407 with 3 does not answer for 407 with 0.
    EXPECT_EQ(gamer->checklist_has(407, 0, 0), 0);
    gamer->checklist_remove(407, 4, 0); // not there: nothing changes
    EXPECT_EQ(gamer->checklist_has(407, 3, 0), 1);
    gamer->checklist_add(180, 0, 0); // a duplicate: the first remove leaves the second
    gamer->checklist_remove(180, 0, 0);
    EXPECT_EQ(gamer->checklist_has(180, 0, 0), 1);
    gamer->checklist_remove(180, 0, 0);
    EXPECT_EQ(gamer->checklist_has(180, 0, 0), 0);
    EXPECT_EQ(gamer->checklist->count(), 1);

    // The navigation officer's jump report: once while noted.
    gamer->officers[4] = std::make_unique<TestPerson>(4, 100);
    gamer->set_hsd_nav_point("ORUNA");
    gamer->set_hsd_nav_point("TARSIS");
    EXPECT_EQ(gamer->crew_report_count(), 1);
}

TEST_F(CrewReports, CaptainsLogBytes)
{
    // An entry before the first day header starts the log and is kept.
    std::filesystem::create_directory("save");
    gamer->clock = 0;
    gamer->write_captains_log("Chief Engineer", "kept");
    // Lines end in a zero byte, and a line of one space closes the entry. The zeros are appended
    // as single characters because a C string would stop at them.
    EXPECT_EQ(log_bytes(), std::string("    00:00 - Chief Engineer") + '\0' + "    kept" + '\0' + " " + '\0');
    std::filesystem::remove("save/player.log");
    gamer->write_log_day_header();
    EXPECT_EQ(log_bytes(), std::string("[01/01/3000]") + '\0' + " " + '\0');
    gamer->clock = 24 * 60 + 13 * 60 + 5; // 01/02/3000 13:05
    gamer->write_captains_log("Chief Engineer", "Hull breach");
    gamer->write_log_day_header();
    EXPECT_EQ(log_bytes(), std::string("[01/01/3000]") + '\0' + " " + '\0' + "    13:05 - Chief Engineer" + '\0' +
                               "    Hull breach" + '\0' + " " + '\0' + "[01/02/3000]" + '\0' + " " + '\0');
    // A line is cut to 255 characters.
    std::filesystem::remove("save/player.log");
    gamer->write_log_day_header();
    const std::string long_text(400, 'y');
    gamer->write_captains_log("x", long_text.c_str());
    const std::string bytes = log_bytes();
    // The four spaces of indent count towards the limit: 4 + 251 = 255.
    const std::string expected_tail = "    " + std::string(251, 'y') + '\0' + " " + '\0';
    // Checked first because the subtraction below is unsigned and would wrap round for a shorter
    // log.
    ASSERT_GE(bytes.size(), expected_tail.size());
    EXPECT_EQ(bytes.substr(bytes.size() - expected_tail.size()), expected_tail);
}

} // namespace
