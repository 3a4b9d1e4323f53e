// The scenario computer: its description files, its list of a commander's scenarios and what
// accepting one writes into the commander record.
#include "support/built_game.h"

#include "core/frame_state.h"
#include "core/resource_set.h"
#include "crew/gamer.h"
#include "crew/record_image.h"
#include "data/asset_classes.h"
#include "data/definition_files.h"
#include "data/resource_access.h"
#include "screens/frontend_dispatch.h"
#include "screens/miscon.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Ten pixels a character, so that "W" is 10 wide and a tab stop 80.
int ten_each(const char* text)
{
    return int(std::string(text).size()) * 10;
}

TEST(MisconFiles, DescriptionSectionsAndTitles)
{
    const ScenarioDescription d = scenario_description_parse(
        "; note\r\n[scenario]\r\n\r\nFirst Patrol\r\nignored\r\n[description]\r\nline one\r\n\r\nab\tcd\r\n[end]\r\nafter\r\n");
    EXPECT_TRUE(d.has_scenario);
    EXPECT_EQ(d.title, "First Patrol");
    ASSERT_TRUE(d.has_description);
    EXPECT_EQ(d.lines, (std::vector<std::string>{"line one", "", "ab\tcd"}));

    struct Case {
        const char* bytes;
        const char* title;
    } cases[] = {
        {"[description]\r\nx\r\n", "Can't find [scenario]"},
        {"[scenario]\r\n\r\n", ""},                  // no non-empty line after the tag
        {"[scenario]\nTitle\n", "Can't find [scenario]"}, // lines without CR LF are no lines
        {"", "Can't find [scenario]"},
    };
    for (const Case& c : cases) EXPECT_EQ(scenario_title(c.bytes), c.title) << c.bytes;
    // A description that runs to the end of the file without a closing section.
    const ScenarioDescription open = scenario_description_parse("[description]\r\na\r\nb\r\n");
    EXPECT_EQ(open.lines, (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(scenario_description_parse("[scenario]\r\nT\r\n").has_description);
}

TEST(MisconFiles, InstantActionTitleSplit)
{
    struct Case {
        std::string title, name, bracketed;
    } cases[] = {
        {"Headquarters Raid [Interceptor vs 3]", "Headquarters Raid", "[Interceptor vs 3]"},
        {"Plain title", "Plain title", ""},
        {"[only]", "", "[only]"},
        {std::string(100, 'N') + " [x]", std::string(80, 'N'), "[x]"},
    };
    for (const Case& c : cases) {
        std::string name, bracketed;
        scenario_title_split(c.title, name, bracketed);
        EXPECT_EQ(name, c.name) << c.title;
        EXPECT_EQ(bracketed, c.bracketed) << c.title;
    }
}

TEST(MisconFiles, TabStopsAndWrapping)
{
    // "ab" is narrower than a stop: "cd" goes to 40 + 8 x width("W").
    std::vector<DescriptionPiece> p = description_line_pieces("ab\tcd", 40, ten_each);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[1].x, 40 + 80);
    EXPECT_EQ(p[1].text, "cd");
    // A piece of exactly one stop ends at a stop: the next starts there; longer ones at the next stop,
    // counted from where that piece began.
    p = description_line_pieces("12345678\tx\t123456789\ty", 0, ten_each);
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[1].x, 80);
    EXPECT_EQ(p[2].x, 160);
    EXPECT_EQ(p[3].x, 160 + 160);
    EXPECT_EQ(description_line_pieces("\tx", 40, ten_each)[1].x, 120);

    // A title wider than 515 pixels wraps; every line keeps width + 85 within 600.
    const std::vector<std::string> lines = scenario_title_wrap(std::string(120, 'A'), ten_each);
    ASSERT_EQ(lines.size(), 3u);
    for (const std::string& l : lines) EXPECT_LE(ten_each(l.c_str()) + 85, 600);
    EXPECT_EQ(lines[0].size(), 51u);
    EXPECT_EQ(lines[0] + lines[1] + lines[2], std::string(120, 'A'));
    EXPECT_EQ(scenario_title_wrap("", ten_each).size(), 0u);
}

TEST(MisconFiles, PatternsLabelsAndNames)
{
    Gamer g(Gamer::Staging{});
    struct Case {
        int career, assignment, instant;
        const char* pattern;
    } cases[] = {
        {0, 0, 0, "cmdr_R*.DES"}, {0, 1, 0, "cmdr_C*.DES"}, {0, 2, 0, "cmdr_C*.DES"}, {1, 0, 0, "psp_R*.DES"},
        {2, 1, 0, "efp_C*.DES"},  {5, 0, 0, "mrn_R*.DES"},  {9, 0, 0, "sfm_R*.DES"},  {0, 0, 1, "IA*.des"},
    };
    for (const Case& c : cases) {
        g.career = std::int16_t(c.career);
        g.assignment = std::int16_t(c.assignment);
        g.instant_action_kind = c.instant;
        EXPECT_EQ(scenario_pattern(g), c.pattern) << c.career << " " << c.assignment << " " << c.instant;
    }
    EXPECT_STREQ(scenario_mode_label("cmdr_C0000.DES"), "ACM");
    EXPECT_STREQ(scenario_mode_label("cmdr_c0000.DES"), "ACM");
    EXPECT_STREQ(scenario_mode_label("cmdr_R0C00.DES"), "ROAM");
    EXPECT_STREQ(scenario_mode_label("nounderscore"), "ROAM");
    for (const char* bad : {"", "../x.des", "a/b.des", "a\\b.des", "c:x.des", "x..des"})
        EXPECT_FALSE(scenario_name_is_plain(bad)) << bad;
    EXPECT_TRUE(scenario_name_is_plain("cmdr_R0000.DES"));
}

// The demo game with description files dropped into its loose folder, which the main set reads.
class MisconScan : public BuiltGameSuite {
  protected:
    void SetUp() override
    {
        cwd_ = std::make_unique<ScopedCwd>(game->path());
        loose_ = game->path() / "data" / "loose";
        gamer = new Gamer(Gamer::Staging{});
    }
    void TearDown() override
    {
        delete gamer;
        gamer = nullptr;
        scenario_list.clear();
        scenario_choice_pending = 0;
        for (const std::string& f : written_) std::filesystem::remove(loose_ / f);
        resource_close_all();
        resource_definitions.clear();
        cwd_.reset();
    }
    void write(const std::string& name, const std::string& title)
    {
        std::ofstream(loose_ / name, std::ios::binary) << "[scenario]\r\n" << title << "\r\n[description]\r\nx\r\n";
        written_.push_back(name);
    }
    void open()
    {
        ASSERT_TRUE(resource_setup_read());
        ASSERT_TRUE(main_resource_open());
        scenario_list_build();
    }

    std::filesystem::path loose_;
    std::vector<std::string> written_;
    std::unique_ptr<ScopedCwd> cwd_;
};

TEST_F(MisconScan, SelectionAndFirstShown)
{
    char name[32];
    for (int i = 0; i < 40; ++i) {
        std::snprintf(name, sizeof name, "psp_R%04d.DES", i);
        write(name, "Scenario " + std::to_string(i));
    }
    gamer->career = 1;
    set_text(gamer->scenario_file, "psp_R0030");
    open();
    ASSERT_EQ(scenario_list.size(), 40u);
    EXPECT_EQ(scenario_selected, 30);
    EXPECT_EQ(scenario_first_shown, 20); // count - 20
    EXPECT_EQ(scenario_list[30].title, "Scenario 30");

    // The first entry of the commander's own career when nothing matches; 19 entries or fewer start at 0.
    set_text(gamer->scenario_file, "psp_R9");
    scenario_list_build();
    EXPECT_EQ(scenario_selected, 0);
    EXPECT_EQ(scenario_first_shown, 0);
}

TEST_F(MisconScan, DemoScenariosAndAccept)
{
    open();
    // The demo's own commander scenario and its instant-action one.
    ASSERT_EQ(scenario_list.size(), 1u);
    EXPECT_EQ(scenario_list[0].file_name, "cmdr_r0000.des"); // archive members are named in lower case
    EXPECT_EQ(scenario_list[0].title, "Patrol of the Tarsis system");
    gamer->instant_action_kind = 1;
    scenario_list_build();
    ASSERT_EQ(scenario_list.size(), 1u);
    EXPECT_EQ(scenario_list[0].file_name, "ia01.des");
    EXPECT_EQ(scenario_list[0].title, "Headquarters Raid [Interceptor Mk2 vs 3 raiders]");
}

TEST_F(MisconScan, AcceptWritesTheChoice)
{
    scenario_list = {{"cmdr_C0000.DES", "A campaign"}, {"cmdr_R0000.DES", "A roam"}};
    struct Case {
        int entry;
        bool instant;
        std::int64_t finances;
        const char* scenario;
        int assignment;
        bool reset;
    } cases[] = {
        // The list's "ACM" is a campaign when accepted too.
        {0, false, 1000, "cmdr_C0000", GAME_MODE_CAMPAIGN, true},
        {1, false, 1000, "cmdr_R0000", GAME_MODE_ROAM, true},
        // Money earned or spent stays.
        {0, false, 1234, "cmdr_C0000", GAME_MODE_CAMPAIGN, false},
        {1, true, 1000, "cmdr_R0000", GAME_MODE_CAMPAIGN, true},
    };
    for (const Case& c : cases) {
        gamer->caste = 0;
        gamer->salary = 1000;
        gamer->finances = c.finances;
        gamer->assignment = GAME_MODE_ROAM;
        scenario_selected = std::int16_t(c.entry);
        scenario_choice_pending = 1;
        scenario_apply_choice(c.instant);
        EXPECT_STREQ(gamer->scenario_file, c.scenario);
        EXPECT_EQ(gamer->assignment, c.assignment);
        EXPECT_EQ(gamer->finances, c.reset ? std::int64_t(gamer->salary) : c.finances) << c.entry;
        EXPECT_EQ(scenario_choice_pending, 0);
    }
}

TEST_F(MisconScan, InstantActionCommander)
{
    open();
    asset_list.Load("assets.ini");
    definitions_load();
    delete gamer;
    gamer = new Gamer;
    set_text(gamer->scenario_file, "IA01");
    gamer->instant_action_kind = 1;
    instant_action_commander();
    ASSERT_NE(gamer, nullptr);
    EXPECT_STREQ(gamer->asset_model, "icmk2.3d");
    EXPECT_STREQ(gamer->asset_class, "interceptor mk2");
    EXPECT_STREQ(gamer->dock_location, "GALCOMHQ");
    EXPECT_STREQ(gamer->start_region, "EARTHZ");
    EXPECT_STREQ(gamer->scenario_file, "IA01");
    EXPECT_EQ(gamer->assignment, GAME_MODE_INSTANT_ACTION);
    EXPECT_EQ(gamer->instant_action_kind, 1);
    EXPECT_EQ(gamer->has_carrier, 0);
    definitions_free();
    asset_list.Free();
}

} // namespace
