// The roster's crew lists and the personnel file panels on the demo carrier's commander.
#include "support/built_game.h"

#include "core/frame_state.h"
#include "core/resource_set.h"
#include "crew/crew_classes.h"
#include "crew/gamer.h"
#include "crew/record_image.h"
#include "data/asset_classes.h"
#include "data/definition_files.h"
#include "data/resource_access.h"
#include "screens/frontend_dispatch.h"
#include "screens/frontend_text.h"
#include "screens/personnel_panels.h"
#include "screens/roster.h"
#include "screens/roster_screen.h"

#include <string>
#include <vector>

namespace {

// One text as a panel drew it, with its position; the tests tell labels from values by x and lines
// by y.
struct DrawnText {
    int x, y;
    std::string text;
};
std::vector<DrawnText> drawn;
// Called for the texts the front end draws. The text is copied, so an entry stays valid when the
// caller reuses its buffer.
void record_text(int x, int y, const char* text, std::uint32_t)
{
    drawn.push_back({x, y, text});
}

// Gives each test a new commander on the demo carrier, loaded from the built game's own files.
// Panels are checked through what they draw: the observer fills `drawn`, and column() and value()
// pick texts out of it by position. As the list only grows, a test that draws a second panel has
// to clear it first.
class Roster : public BuiltGameSuite {
  protected:
    void SetUp() override
    {
        // File names such as assets.ini are relative, so the game folder must be current before
        // anything is loaded; TearDown leaves it last.
        cwd_ = std::make_unique<ScopedCwd>(game->path());
        ASSERT_TRUE(resource_setup_read());
        ASSERT_TRUE(main_resource_open());
        asset_list.Load("assets.ini");
        gamer = new Gamer;
        set_text(gamer->asset_model, "KSTRIDER.3D");
        gamer->new_game(0);
        roster_page_offset = 0;
        drawn.clear();
        frontend_text_observer = record_text;
    }
    void TearDown() override
    {
        // Taken off first, so that nothing is recorded while the game is being torn down.
        frontend_text_observer = nullptr;
        drawn.clear();
        delete gamer;
        gamer = nullptr;
        scenario_choice_pending = 0;
        roster_page_offset = 0;
        definitions_free();
        asset_list.Free();
        resource_close_all();
        resource_definitions.clear();
        cwd_.reset();
    }
    // Texts drawn at x in the rows of a panel from `top`.
    std::vector<std::string> column(int x, int top) const
    {
        std::vector<std::string> texts;
        // Texts come in the order they were drawn. The limit of top + 32 leaves out the panel's
        // heading, but there is no lower limit, so another panel further down at the same x would
        // be counted too.
        for (const DrawnText& t : drawn)
            if (t.x == x && t.y >= top + 32) texts.push_back(t.text);
        return texts;
    }
    // The value on the line of that label (lines are 16 pixels from top + 32).
    std::string value(int line) const
    {
        for (const DrawnText& t : drawn)
            if (t.x == 320 && t.y == 85 + 32 + 16 * line) return t.text;
        return "";
    }

    std::unique_ptr<ScopedCwd> cwd_;
};

TEST_F(Roster, EngineersFillTheGroupsInOrder)
{
    for (int post = 0; post < 20; ++post) {
        // Two vacant posts among the first ten leave 8 rows on the left and 10 on the right, the
        // 18 expected below.
        if (post == 2 || post == 6)
            gamer->system_engineers[post] = std::make_unique<VacantSystemEngineer>();
        else
            gamer->system_engineers[post] = std::make_unique<SystemEngineer>();
        gamer->system_engineers[post]->reset(std::int16_t(17 + post), false);
    }
    const std::vector<RosterRow> rows = roster_page_rows(*gamer, 2);
    ASSERT_EQ(rows.size(), 18u);
    const RosterCategory& cat = roster_categories[2];
    // The left group: posts 1, 2, 4, 5, 6, 8, 9, 10 one under another; the right: 11..20 from the top.
    const int left_posts[] = {0, 1, 3, 4, 5, 7, 8, 9};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(rows[std::size_t(i)].post, left_posts[i]);
        EXPECT_EQ(rows[std::size_t(i)].group, 0);
        EXPECT_EQ(rows[std::size_t(i)].y, cat.header_y + 42 + i * cat.row_height);
    }
    // The third row holds post 3, since vacant post 2 takes up no row. The printed number still
    // follows the post, not the row.
    EXPECT_EQ(rows[2].cells[0], "4.");
    for (int i = 0; i < 10; ++i) {
        // The right group follows the left one in the list, from row 8 on, while its y starts
        // again at the top.
        EXPECT_EQ(rows[std::size_t(8 + i)].post, 10 + i);
        EXPECT_EQ(rows[std::size_t(8 + i)].group, 1);
        EXPECT_EQ(rows[std::size_t(8 + i)].y, cat.header_y + 42 + i * cat.row_height);
    }
}

TEST_F(Roster, GuestsPageByTwenty)
{
    for (int post = 0; post < 40; ++post) {
        auto guest = std::make_unique<Guest>();
        guest->init_named(std::int16_t(117 + post), "Visitor");
        gamer->guests[post] = std::move(guest);
    }
    std::vector<RosterRow> rows = roster_page_rows(*gamer, 6);
    ASSERT_EQ(rows.size(), 20u);
    EXPECT_EQ(rows.front().post, 0);
    EXPECT_EQ(rows.back().post, 19);
    // The offset counts posts, not pages, so 20 opens the second page.
    roster_page_offset = 20;
    rows = roster_page_rows(*gamer, 6);
    ASSERT_EQ(rows.size(), 20u);
    EXPECT_EQ(rows.front().post, 20);
    EXPECT_EQ(rows.back().post, 39);
}

TEST_F(Roster, PilotCells)
{
    // The posts hold base pointers, so the casts can give null; the assertion below stops the test
    // before either is used.
    Pilot* live = dynamic_cast<Pilot*>(gamer->pilots[0].get());
    Pilot* dead = dynamic_cast<Pilot*>(gamer->pilots[1].get());
    ASSERT_TRUE(live && dead);
    live->sorties = 7;
    live->kills = 3;
    dead->kill();
    std::vector<RosterRow> rows = roster_page_rows(*gamer, 1);
    ASSERT_GE(rows.size(), 2u);
    ASSERT_EQ(rows[0].post, 0);
    EXPECT_EQ(rows[0].cells[3], std::to_string(int(live->ability)) + "%"); // intelligence
    EXPECT_EQ(rows[0].cells[6], "7");                                      // missions, no "%"
    EXPECT_EQ(rows[0].cells[7], "3");
    ASSERT_EQ(rows[1].post, 1);
    // A dead pilot keeps his row, unlike a vacant post: his number and medical state stay and the
    // cells between read N/A.
    for (int k = 1; k <= 7; ++k) EXPECT_EQ(rows[1].cells[k], "N/A") << k;
    EXPECT_EQ(rows[1].cells[8], dead->medical_state_text());
    EXPECT_EQ(rows[1].colours[0], 0xffaaaaaau);
}

TEST_F(Roster, StatisticsAndMedalLines)
{
    struct Case {
        int career, caste;
        std::size_t labels, medals;
    } cases[] = {{0, 0, 17, 8}, {3, 2, 14, 6}};
    // The number of lines depends on career and caste, so both are set before each drawing. The
    // last two arguments of the panel are the x of its labels and of its values, which is why
    // column() is asked for 26 and then 344.
    for (const Case& c : cases) {
        gamer->career = std::int16_t(c.career);
        gamer->caste = std::int16_t(c.caste);
        drawn.clear();
        personnel_panel(*gamer, 14, 0, 85, 26, 320);
        EXPECT_EQ(column(26, 85).size(), c.labels) << c.career;
        drawn.clear();
        personnel_panel(*gamer, 16, 0, 85, 344, 610);
        EXPECT_EQ(column(344, 85).size(), c.medals) << c.career;
    }
}

TEST_F(Roster, StatisticsValues)
{
    gamer->career = 0;
    gamer->caste = 0;
    // Larger than 32 bits can hold (4294967295 at most), so a cut on the way to the text would
    // show.
    gamer->finances = 5000000000LL;
    personnel_panel(*gamer, 14, 0, 85, 26, 320);
    EXPECT_EQ(value(10), "5000000000");
    EXPECT_EQ(value(15), "04/04/3030 21:00");

    // Killed, missing, and neither docked nor anywhere.
    struct Case {
        int status;
        const char* dock;
        const char* launch;
    } cases[] = {{2, "GALCOMHQ", "- - - - -"}, {4, "GALCOMHQ", "MIA"}, {0, "", ""}};
    // Status comes before the dock: 2 and 4 give their own texts although a dock is set. With
    // status 0 the line is empty only because dock and location both are.
    for (const Case& c : cases) {
        gamer->status = std::int16_t(c.status);
        set_text(gamer->dock_location, c.dock);
        set_text(gamer->location_text, "");
        drawn.clear();
        personnel_panel(*gamer, 14, 0, 85, 26, 320);
        EXPECT_EQ(value(14), c.launch) << c.status;
    }
    gamer->status = 0;
    set_text(gamer->dock_location, "GALCOMHQ");
    drawn.clear();
    personnel_panel(*gamer, 14, 0, 85, 26, 320);
    // Finding the text at position 0 means the line starts with it; what follows the bracket is
    // left open.
    EXPECT_EQ(value(14).rfind("DOCKED AT GALCOMHQ [", 0), 0u) << value(14);

    // A police commander has his rank and salary, and no medals.
    gamer->caste = 6;
    gamer->salary = 4200;
    drawn.clear();
    personnel_panel(*gamer, 14, 0, 85, 26, 320);
    EXPECT_NE(value(3), "N/A");
    EXPECT_EQ(value(11), "4200");
    EXPECT_FALSE(has_service_caste(*gamer));
}

TEST_F(Roster, InstantActionStopsEarly)
{
    gamer->assignment = GAME_MODE_INSTANT_ACTION;
    gamer->instant_action_kind = 0;
    personnel_panel(*gamer, 14, 0, 85, 26, 320);
    EXPECT_EQ(value(8), "INSTANT ACTION");
    EXPECT_EQ(value(7), "");
    // The last text in the value column is this one, so the panel draws no further values after
    // the mode.
    EXPECT_EQ(column(320, 85).back(), "INSTANT ACTION");
    gamer->instant_action_kind = 1;
    drawn.clear();
    personnel_panel(*gamer, 14, 0, 85, 26, 320);
    EXPECT_EQ(value(8), "");
    EXPECT_LE(column(320, 85).size(), 7u);
}

TEST_F(Roster, CrewStatisticsSumToThePeopleAboard)
{
    crew_statistics_panel(*gamer);
    // The panel starts lower for a commander with a service caste. Taking the wrong top would lose
    // its rows or pick up others.
    const int top = has_service_caste(*gamer) ? 275 : 85;
    const std::vector<std::string> labels = column(344, top), values = column(610, top);
    ASSERT_EQ(labels.size(), 9u);
    ASSERT_EQ(values.size(), 9u);
    EXPECT_EQ(labels[0], "COMMAND PERSONNEL");
    EXPECT_EQ(labels[8], "TOTAL ON BOARD");
    // Item names are trimmed within their 20 characters before the "S".
    for (int k = 1; k < 8; ++k) {
        EXPECT_EQ(labels[std::size_t(k)].back(), 'S');
        // At most 20 characters of name and the added S make 21.
        EXPECT_LE(labels[std::size_t(k)].size(), 21u);
        EXPECT_NE(labels[std::size_t(k)][labels[std::size_t(k)].size() - 2], ' ');
    }
    int sum = 0, present = 0;
    for (int k = 0; k < 8; ++k) sum += std::stoi(values[std::size_t(k)]);
    EXPECT_EQ(std::stoi(values[8]), sum);
    // Counts the people one by one, independently of the panel. Indices without a crew member give
    // null and are skipped.
    for (int index = 0; index < 197; ++index)
        if (CrewMember* p = gamer->crew_member(index); p && p->is_aboard()) ++present;
    // Without this an empty ship would pass, as 0 equals 0.
    EXPECT_GT(sum, 0);
    EXPECT_EQ(sum, present);
}

} // namespace
