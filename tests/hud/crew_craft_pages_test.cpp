// The display panel's radar filter, officer and support craft pages, and the fleet places' states.
#include "hud/craft_states.h"
#include "hud/crew_pages.h"
#include "hud/support_craft_page.h"

#include "flat_primitives.h"
#include "hud_fixture.h"

#include "core/frame_state.h"
#include "core/game_random.h"
#include "crew/crew_classes.h"
#include "crew/crew_member.h"
#include "crew/crew_messages.h"
#include "crew/gamer.h"
#include "crew/launch_control.h"
#include "crew/record_image.h"
#include "data/asset_classes.h"
#include "hud/view_state.h"
#include "support/temp_dir.h"
#include "world/fleet_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// A carrier with eight officers and pilots, flight engineers and marines, two fighters, two shuttles
// (whose class has no hold) and one ground vehicle with a hold.
const char page_classes[] = R"(
CLASS {
  ASSET { CARRIER, test carrier, Tester, TESTER.3D, 1 }
  CREW { Officer, 8, 0, CE, FO, CMO, NO, CO, MO, RE, TO }
  CREW { Pilot, 8, 0, Scorpion, Nightwing, Hellraiser, Roamer, Lace, Rogue, Shadow, Starfire }
  CREW { Flteng, 20, 0 }
  CREW { Marine, 40, 0, 10, 10, 10, 10, 0, 0, 0 }
  CRAFTS { fighter, space superiority, F.3D, 0, 2 }
  CRAFTS { shuttle, transport, S.3D, 0, 2 }
  CRAFTS { gv, rover, G.3D, 0, 1 }
}
CLASS {
  ASSET { FIGHTER, space superiority, Fly, F.3D, 0 }
}
CLASS {
  ASSET { SHUTTLE, transport, Bus, S.3D, 0 }
}
CLASS {
  ASSET { GV, rover, Crawler, G.3D, 0 }
  CARGOBAY { 1, 200 }
}
)";

struct SeenText {
    std::string text;
    int x, y, flags, font, palette;
};
std::vector<SeenText> seen;

class CrewCraftPages : public HudTest {
  protected:
    enum Kind { COMMAND, FIGHTER, SHUTTLE, FOOT };

    void SetUp() override
    {
        HudTest::SetUp();
        saved_state = game_rand_state();
        game_srand(7);
        asset_list.Parse(page_classes);
        saved_gamer = gamer;
        commander = std::make_unique<Gamer>();
        gamer = commander.get();
        set_text(gamer->asset_model, "TESTER.3D");
        gamer->asset_cache = nullptr;
        gamer->new_game(0);
        for (ShipSystem& s : gamer->systems) s.condition = 100;
        gamer->clock = 0;
        for (int k = 0; k < FLEET_RECORD_COUNT; ++k) saved_slots[k] = fleet_records[k].fleet_slot;
        for (int k = 0; k < FLEET_RECORD_COUNT; ++k) fleet_records[k].fleet_slot = static_cast<std::int16_t>(k);
        // The capital ship's record in use: the support craft take their classes from its class.
        saved_capital_state = fleet_records[0].state;
        fleet_records[0].state = SLOT_IN_USE;
        for (ShuttleRecord& s : gamer->shuttles) s.carried_oc = s.carried_drone = 99;
        std::fill(std::begin(craft_pilot_counts), std::end(craft_pilot_counts), 0);
        seen.clear();
        text_observer = [](const char* text, int x, int y, int flags, int font, std::uint32_t, int palette) {
            seen.push_back({text, x, y, flags, font, palette});
        };
        saved_view = view_mode;
        view_mode = VIEW_COMMAND_CRAFT;
        // A noise table with bits set, so that interference shows.
        std::copy(std::begin(random_table), std::end(random_table), saved_random);
        for (int i = 0; i < 97; ++i) random_table[i] = 0x5555 ^ i;
    }
    void TearDown() override
    {
        text_observer = nullptr;
        std::copy(std::begin(saved_random), std::end(saved_random), random_table);
        view_mode = saved_view;
        hud_info_timer = 0;
        blink = 0;
        std::fill(std::begin(craft_pilot_counts), std::end(craft_pilot_counts), 0);
        for (int k = 0; k < FLEET_RECORD_COUNT; ++k) fleet_records[k].fleet_slot = saved_slots[k];
        fleet_records[0].state = saved_capital_state;
        player_object = nullptr;
        player.reset();
        commander.reset();
        gamer = saved_gamer;
        asset_list.Free();
        game_rand_set_state(saved_state);
        HudTest::TearDown();
    }
    ShipRecord* MakePlayer(Kind kind)
    {
        player = std::make_unique<ShipRecord>();
        player->is_capital_ship = kind == COMMAND;
        player->is_fighter = kind == FIGHTER;
        player->is_shuttle = kind == SHUTTLE;
        player->on_foot = kind == FOOT;
        player->fleet_slot = kind == COMMAND ? 0 : kind == FIGHTER ? 1 : kind == SHUTTLE ? 17 : -1;
        player->show_portraits = 0;
        player_object = player.get();
        return player.get();
    }
    CrewMember* person(int index) { return gamer->crew_member(index); }
    void Officers()
    {
        seen.clear();
        rec().ClearLog();
        draw_officer_status(444, 635, 346, 475);
    }
    void Craft()
    {
        seen.clear();
        rec().ClearLog();
        draw_support_craft_list(444, 635, 346, 475);
    }
    static const SeenText* Find(const std::string& text)
    {
        for (const SeenText& t : seen)
            if (t.text == text) return &t;
        return nullptr;
    }
    static std::vector<std::string> Texts()
    {
        std::vector<std::string> out;
        for (const SeenText& t : seen) out.push_back(t.text);
        return out;
    }
    static std::string Name(int index)
    {
        char buffer[64];
        return roster_name(buffer, index);
    }
    // The value drawn right of a support craft page label.
    static const SeenText* ValueOf(const std::string& label)
    {
        for (std::size_t i = 0; i + 1 < seen.size(); ++i)
            if (seen[i].text == label) return &seen[i + 1];
        return nullptr;
    }
    bool Interference() { return !rec().LogLines("DrawPrimitive(1,").empty(); }

    std::unique_ptr<Gamer> commander;
    Gamer* saved_gamer = nullptr;
    std::unique_ptr<ShipRecord> player;
    std::uint32_t saved_state = 0;
    std::int16_t saved_slots[FLEET_RECORD_COUNT] = {};
    std::uint8_t saved_capital_state = 0;
    int saved_view = 0;
    int saved_random[97] = {};
    TempDir dir;
    ScopedCwd cwd{dir.path()};
};

TEST_F(CrewCraftPages, RadarFilterLinesLightByCategory)
{
    struct Case {
        int mode, filter, height;
        std::vector<std::string> lit;
        std::size_t lines;
    } cases[] = {
        {2, 0x63fd, 480, {"0: PERSONNEL", "1: CRAFT", "2: RADAR EMISSIONS", "3: TACTICAL", "4: STRATEGIC", "5: FRIENDLY",
                          "6: ENEMY", "7: MISSILE/MINE", "8: NAVIGATION", "9: MISCELLANEOUS"}, 10},
        {0, 0x4004, 480, {"0: PERSONNEL", "5: FRIENDLY"}, 10},
        {3, 0x63fd, 480, {}, 9},
        {3, 0x20000, 960, {"2: FIGHTERS", "8: ALL", "9: NONE"}, 9},
        {3, 0x400000, 480, {"6: PERSONNEL", "8: ALL", "9: NONE"}, 9},
    };
    ShipRecord* p = MakePlayer(COMMAND);
    for (const Case& c : cases) {
        screen_height = c.height;
        p->radar_mode = static_cast<std::uint8_t>(c.mode);
        p->radar_filter = c.filter;
        seen.clear();
        draw_radar_filter_menu(40, 100);
        ASSERT_EQ(seen.size(), c.lines) << c.mode << " " << c.filter;
        EXPECT_EQ(seen[0].text, c.mode == 3 ? "1: COMMAND CRAFT" : "0: PERSONNEL");
        std::vector<std::string> lit;
        for (std::size_t k = 0; k < seen.size(); ++k) {
            EXPECT_EQ(seen[k].x, 40);
            EXPECT_EQ(seen[k].y, 100 + static_cast<int>(k) * 12 * c.height / 480);
            EXPECT_EQ(seen[k].font, 0);
            if (seen[k].palette == 111) lit.push_back(seen[k].text);
            else EXPECT_EQ(seen[k].palette, 68);
        }
        EXPECT_EQ(lit, c.lit) << c.mode << " " << c.filter;
    }
}

TEST_F(CrewCraftPages, OfficerLineShowsWhereThePersonIs)
{
    struct Case {
        const char* what;
        int location;
        std::uint16_t state;
        const char* text;
        int colour;
    } cases[] = {
        {"on station", 744, CREW_PRESENT, "HUD_ON_STATION", 95},
        {"pilot of fighter 1", 745, CREW_PRESENT, "FC1", 95},
        {"co-pilot of fighter 1", 761, CREW_PRESENT, "FC1", 95},
        {"co-pilot of fighter 16", 776, CREW_PRESENT, "FC16", 95},
        {"escape pod", 777, CREW_PRESENT, "HUD_ESCAPE_POD", 95},
        {"transporter", 841, CREW_PRESENT, "HUD_TRANSPORTER", 95},
        {"shuttle 3", 844, CREW_PRESENT, "SC3", 95},
        {"other craft 16", 898, CREW_PRESENT, "OC16", 95},
        {"medibay", 860, CREW_PRESENT, "HUD_MEDIBAY", 9},
        {"off duty", 0x7fff, CREW_PRESENT, "HUD_QUARTERS", 2},
        {"a code not listed", 800, CREW_PRESENT, "HUD_IN_TRANSIT", 2},
        {"a repair job", 12, CREW_PRESENT, "HUD_IN_TRANSIT", 2},
        {"dead and cloning", 744, CREW_DEAD | CREW_CLONING, "HUD_DEAD", 8},
        {"cloning", 744, CREW_CLONING, "HUD_CLONING", 8},
        {"cloning suspended", 744, CREW_CLONING_SUSPENDED, "HUD_SUSPENDED", 8},
    };
    MakePlayer(COMMAND);
    CrewMember* officer = person(1);
    for (const Case& c : cases) {
        officer->location_code = static_cast<std::int16_t>(c.location);
        officer->state = c.state;
        seen.clear();
        draw_officer_station(1, "LABEL", 20, 30, 100);
        ASSERT_EQ(seen.size(), 2u) << c.what;
        EXPECT_EQ(seen[0].text, "LABEL");
        EXPECT_EQ(seen[0].palette, 15) << c.what;
        EXPECT_EQ(seen[1].text, c.text) << c.what;
        EXPECT_EQ(seen[1].palette, c.colour) << c.what;
        EXPECT_EQ(seen[1].x, 20 + 85);
        EXPECT_EQ(seen[1].y, 30);
    }

    // A gagged person's label is grey; nothing at all while the tactical computer is out.
    officer->state = CREW_PRESENT;
    officer->location_code = 744;
    officer->gagged = 1;
    seen.clear();
    draw_officer_station(1, "LABEL", 20, 30, 100);
    EXPECT_EQ(seen[0].palette, 8);
    seen.clear();
    draw_officer_station(1, "LABEL", 20, 30, 0);
    EXPECT_TRUE(seen.empty());

    // A post held by nobody: grey label and "ABSENT"; no person at all: a white label.
    auto empty = std::make_unique<EmptyOfficer>();
    empty->init(3);
    empty->location_code = 744;
    gamer->officers[3] = std::move(empty);
    seen.clear();
    draw_officer_station(3, "LABEL", 20, 30, 100);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].palette, 8);
    EXPECT_EQ(seen[1].text, "ABSENT");
    EXPECT_EQ(seen[1].palette, 8);
    gamer->officers[3].reset();
    seen.clear();
    draw_officer_station(3, "LABEL", 20, 30, 100);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].palette, 15);
    EXPECT_EQ(seen[1].text, "ABSENT");
    EXPECT_EQ(seen[1].palette, 8);
}

TEST_F(CrewCraftPages, DamagedTacticalComputerBlanksAndMisplaces)
{
    // Slightly damaged: the station shown is now and then off by at most (100 - 89) / 4 codes.
    MakePlayer(COMMAND);
    person(1)->state = CREW_PRESENT;
    person(1)->location_code = 744;
    std::vector<std::string> shown;
    for (int frame = 0; frame < 300; ++frame) {
        seen.clear();
        draw_officer_station(1, "LABEL", 20, 30, 89);
        ASSERT_EQ(seen.size(), 2u);
        shown.push_back(seen[1].text);
    }
    std::sort(shown.begin(), shown.end());
    shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
    EXPECT_EQ(shown, (std::vector<std::string>{"FC1", "FC2", "HUD_IN_TRANSIT", "HUD_ON_STATION"}));

    // At condition 5 the lines are blank and interference covers the page; a whole computer draws all
    // nine posts without interference.
    gamer->systems[12].condition = 5;
    Officers();
    EXPECT_EQ(Find("HUD_OFF_SELF"), nullptr);
    EXPECT_TRUE(Interference());
    gamer->systems[12].condition = 100;
    Officers();
    EXPECT_NE(Find("HUD_OFF_CHIEF_ENG"), nullptr);
    EXPECT_FALSE(Interference());
}

TEST_F(CrewCraftPages, CapitalShipPostsAndPilotPage)
{
    ShipRecord* p = MakePlayer(COMMAND);
    const std::vector<std::string> posts = {"HUD_OFF_SELF",   "HUD_OFF_FLIGHT",  "HUD_OFF_NAVIGATOR",
                                            "HUD_OFF_COMMS",  "HUD_OFF_COMBAT",  "HUD_OFF_TACTICAL",
                                            "HUD_OFF_MEDICAL", "HUD_OFF_RESEARCH", "HUD_OFF_CHIEF_ENG"};
    // Page 0: the nine posts, 12 rows apart from the centred top.
    Officers();
    std::vector<std::string> labels;
    for (const SeenText& t : seen)
        if (t.x == 445) labels.push_back(t.text);
    EXPECT_EQ(labels, posts);
    EXPECT_EQ(Find("HUD_OFF_SELF")->y, (346 + 475 - 120) / 2);
    EXPECT_EQ(Find("HUD_OFF_FLIGHT")->y, (346 + 475 - 120) / 2 + 12);

    // The class has pilots: a page of them, 14 rows apart; stepping moves between the pages.
    struct Step {
        int page, selection, page_after, selection_after;
    } with_pilots[] = {{-1, 0, 1, 7}, {1, 8, 0, 0}, {0, -1, 1, 7}, {0, 9, 1, 0}, {1, -1, 0, 8}, {2, 3, 0, 0}};
    for (const Step& s : with_pilots) {
        p->officer_page = static_cast<std::int8_t>(s.page);
        p->display_subpage[4] = static_cast<std::int8_t>(s.selection);
        Officers();
        EXPECT_EQ(p->officer_page, s.page_after) << s.page << " " << s.selection;
        EXPECT_EQ(p->display_subpage[4], s.selection_after) << s.page << " " << s.selection;
    }
    p->officer_page = 1;
    p->display_subpage[4] = 0;
    Officers();
    const SeenText* first = Find(Name(9));
    const SeenText* last = Find(Name(16));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->y - first->y, 7 * 14);
    EXPECT_EQ(Find("HUD_OFF_SELF"), nullptr);

    // The selected person's portrait panel beside the page: only with portraits on, the panel focused
    // and no info timer running.
    struct Portrait {
        int show, focus, timer;
        bool drawn;
    } portraits[] = {{1, 2, 0, true}, {0, 2, 0, false}, {1, 0, 0, false}, {1, 2, 4000, false}};
    for (const Portrait& c : portraits) {
        p->officer_page = 0;
        p->display_subpage[4] = 1;
        p->show_portraits = static_cast<std::uint8_t>(c.show);
        p->selection_class = static_cast<std::uint8_t>(c.focus);
        hud_info_timer = c.timer;
        Officers();
        EXPECT_EQ(Find(Name(2)) != nullptr, c.drawn) << c.show << " " << c.focus << " " << c.timer;
    }
    p->show_portraits = 0;
    hud_info_timer = 0;

    // A crew message's portrait makes way for the same window, the one the Tab key starts: its plate is
    // drawn only while the window is not running.
    Bitmap picture; // no pixels: the plate alone is drawn
    for (const int timer : {0, 4000, 1}) {
        hud_info_timer = timer;
        portrait_drawn = false; // no person panel drew one this frame
        rec().ClearLog();
        draw_message_portrait(&picture, 63);
        bool plate = false;
        for (const FlatPrimitive& drawn : flat_primitives(rec())) plate = plate || drawn.v[0].colour == 0xb0101018u;
        EXPECT_EQ(plate, timer == 0) << timer;
    }
    hud_info_timer = 0;

    // Without pilots in the class the page stays 0 and stepping up from the first line wraps to the last.
    gamer->ship_asset()->pilot_names.clear();
    struct Step without_pilots[] = {{0, -1, 0, 8}, {-1, 0, 0, 8}, {1, 5, 0, 0}, {0, 9, 0, 0}};
    for (const Step& s : without_pilots) {
        p->officer_page = static_cast<std::int8_t>(s.page);
        p->display_subpage[4] = static_cast<std::int8_t>(s.selection);
        Officers();
        EXPECT_EQ(p->officer_page, s.page_after) << s.page << " " << s.selection;
        EXPECT_EQ(p->display_subpage[4], s.selection_after) << s.page << " " << s.selection;
    }
}

TEST_F(CrewCraftPages, FighterShowsPilotAndCopilot)
{
    ShipRecord* p = MakePlayer(FIGHTER);
    // The commander flies fighter 1 with pilot 2 as co-pilot.
    person(0)->location_code = 745;
    person(9 + 2)->location_code = 761;
    for (int n = 0; n < 8; ++n)
        if (n != 2) person(9 + n)->location_code = LOCATION_OFF_DUTY;
    p->display_subpage[4] = -1;
    Officers();
    EXPECT_EQ(p->officer_page, 1);
    EXPECT_EQ(p->display_subpage[4], 1);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].text, Name(0));
    EXPECT_EQ(seen[1].text, Name(11));
    EXPECT_EQ(seen[1].y - seen[0].y, 12);

    // A pilot from the pilots' posts: slot 4 is roster 13; the selection stays on the two lines.
    person(0)->location_code = LOCATION_OFF_DUTY;
    person(9 + 4)->location_code = 745;
    person(9 + 4)->gagged = 1;
    p->display_subpage[4] = 2;
    Officers();
    EXPECT_EQ(p->display_subpage[4], 0);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].text, Name(13));
    EXPECT_EQ(seen[0].palette, 8);
    EXPECT_EQ(seen[1].palette, 15);
}

TEST_F(CrewCraftPages, PeopleAboardPageByPage)
{
    ShipRecord* p = MakePlayer(SHUTTLE);
    // n marines aboard shuttle 1: its crew code and its cockpit (room 75).
    const auto board = [&](int n) {
        for (int i = 0; i < 40; ++i) {
            CrewMember* m = person(77 + i);
            m->location_code = i < n ? 842 : LOCATION_OFF_DUTY;
            m->room_id = static_cast<std::int16_t>(i < n ? 75 : -1);
        }
    };
    struct Step {
        int aboard, page, selection, page_after, selection_after;
        std::size_t names;
    } steps[] = {
        {11, -1, 0, 1, 1, 2}, // the last page, its last line
        {11, 0, 9, 1, 0, 2},  // down from line 8 to the next page
        {11, 1, 2, 0, 0, 9},  // past the last line back to the first page
        {11, 0, -1, 1, 1, 2}, // up from the top to the last line
        {11, 1, -1, 0, 8, 9}, // up from the second page's top
        {9, -1, 0, 0, 8, 9},  // nine aboard: one full page
        {9, 0, 9, 0, 0, 9},
        {9, 3, 4, 0, 0, 9},   // a page past the last
        {0, -1, 0, 0, 0, 0},  // nobody aboard: the first line of an empty page
        {0, 0, -1, 0, 0, 0},
        {0, 0, 3, 0, 0, 0},
    };
    for (const Step& s : steps) {
        board(s.aboard);
        p->officer_page = static_cast<std::int8_t>(s.page);
        p->display_subpage[4] = static_cast<std::int8_t>(s.selection);
        Officers();
        EXPECT_EQ(p->officer_page, s.page_after) << s.aboard << " " << s.page << " " << s.selection;
        EXPECT_EQ(p->display_subpage[4], s.selection_after) << s.aboard << " " << s.page << " " << s.selection;
        EXPECT_EQ(seen.size(), s.names) << s.aboard << " " << s.page << " " << s.selection;
    }
    // A person aboard whose duty is elsewhere is not listed.
    board(3);
    person(78)->room_id = 76;
    p->officer_page = 0;
    p->display_subpage[4] = 0;
    Officers();
    EXPECT_EQ(Texts(), (std::vector<std::string>{Name(77), Name(79)}));

    // On foot: the player's own person alone.
    p = MakePlayer(FOOT);
    p->crew_index = 0;
    Officers();
    EXPECT_EQ(Texts(), std::vector<std::string>{Name(0)});
}

TEST_F(CrewCraftPages, PlaceStatesColoursAndWords)
{
    struct Case {
        int state;
        bool manned;
        int code, colour;
        const char* word;
    } cases[] = {
        {0, true, 0, 4, "HUD_OFFLINE"},      {1, true, 1, 4, "HUD_OFFLINE"},       {2, true, 2, 4, "HUD_OFFLINE"},
        {3, true, 3, 79, "HUD_DESTROYED"},   {4, true, 4, 4, "HUD_OFFLINE"},       {5, true, 5, 4, "HUD_OFFLINE"},
        {6, true, 6, 10, "HUD_READY"},       {6, false, 17, 96, "HUD_UNMANNED"},   {7, false, 7, 95, "HUD_READYING"},
        {8, true, 8, 111, "HUD_ENGINEERING"}, {9, true, 9, 79, "HUD_OFFLINE"},     {10, true, 10, 15, "HUD_DEPLOYED"},
        {11, true, 11, 4, "HUD_OFFLINE"},    {12, true, 12, 4, "HUD_OFFLINE"},     {13, true, 13, 8, "HUD_EJECTED"},
        {14, true, 14, 4, "HUD_OFFLINE"},    {15, true, 15, 4, "HUD_OFFLINE"},     {16, true, 16, 4, "HUD_STOLEN"},
        {17, true, 17, 96, "HUD_UNMANNED"},
    };
    // The same rule for a fighter, a shuttle and the other craft.
    for (int place : {2, 18, 33}) {
        for (const Case& c : cases) {
            std::int16_t& state = place == 2    ? gamer->fighters[1].state
                                  : place == 18 ? gamer->shuttles[1].state
                                                : gamer->other_craft[0].state;
            state = static_cast<std::int16_t>(c.state);
            craft_pilot_counts[place] = c.manned ? 1 : 0;
            EXPECT_EQ(craft_slot_state(place), c.code) << place << " " << c.state;
            EXPECT_EQ(system_state_colour(place), c.colour) << place << " " << c.state;
            EXPECT_STREQ(craft_slot_state_text(place), c.word) << place << " " << c.state;
        }
    }
    EXPECT_EQ(craft_slot_state(0), 10);
    EXPECT_EQ(system_state_colour(0), 15);

    // An other craft's word on a shuttle's cargo line.
    OtherCraftRecord& oc = gamer->other_craft[0];
    struct Word {
        int state, pilots;
        const char* word;
    } words[] = {{3, 1, "HUD_DESTROYED"}, {6, 1, "HUD_READY"}, {6, 0, "HUD_UNMANNED"}, {10, 0, "SPACE"},
                 {9, 0, "HUD_AVAILABLE"}};
    for (const Word& w : words) {
        oc.state = static_cast<std::int16_t>(w.state);
        craft_pilot_counts[33] = w.pilots;
        EXPECT_STREQ(support_craft_state_text(0), w.word) << w.state;
    }
}

TEST_F(CrewCraftPages, SupportCraftSelectionWraps)
{
    ShipRecord* p = MakePlayer(COMMAND);
    struct Case {
        int selection, after;
        const char* title;
    } cases[] = {{0, 0, "FC-1 (Fly)"}, {1, 1, "FC-2 (Fly)"}, {2, 2, "SC-1 (Bus)"}, {3, 3, "SC-2 (Bus)"},
                 {4, 4, "OC-1 (Crawler)"}, {5, 0, "FC-1 (Fly)"}, {-1, 4, "OC-1 (Crawler)"}};
    for (const Case& c : cases) {
        p->display_subpage[5] = static_cast<std::int8_t>(c.selection);
        Craft();
        EXPECT_EQ(p->display_subpage[5], c.after) << c.selection;
        ASSERT_FALSE(seen.empty()) << c.selection;
        EXPECT_EQ(seen[0].text, c.title);
        EXPECT_EQ(seen[0].x, (444 + 635) / 2);
        EXPECT_EQ(seen[0].y, 347);
        EXPECT_EQ(seen[0].palette, 4);
    }
}

TEST_F(CrewCraftPages, SupportCraftStateLines)
{
    ShipRecord* p = MakePlayer(COMMAND);
    p->display_subpage[5] = 0;
    FighterRecord& f = gamer->fighters[0];

    // Ready but nobody aboard.
    f.state = CRAFT_READY;
    Craft();
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[1].text, "HUD_UNMANNED");
    EXPECT_EQ(seen[1].palette, 96);
    EXPECT_EQ(seen[1].y, 346 + 16);
    EXPECT_EQ(system_state_colour(1), 96);

    // Readying, due at 01:30 with one flight engineer on it; the colon blinks with the pulse.
    f.state = CRAFT_READYING;
    f.ready_minutes = 90;
    person(37)->location_code = 793;
    Craft();
    EXPECT_EQ(seen[1].text, "HUD_READYING 01:30");
    EXPECT_EQ(seen[1].palette, 95);
    blink = 1;
    Craft();
    EXPECT_EQ(seen[1].text, "HUD_READYING 01 30");

    // Destroyed: the title and the state alone.
    f.state = CRAFT_LOST;
    Craft();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"FC-1 (Fly)", "HUD_DESTROYED"}));
    EXPECT_EQ(seen[1].palette, 79);
}

TEST_F(CrewCraftPages, SupportCraftDetails)
{
    ShipRecord* p = MakePlayer(COMMAND);
    FighterRecord& f = gamer->fighters[0];
    f.state = CRAFT_READY;
    f.charge = 87;

    // Damage by the mean condition of the fighter's systems, and the mission profile.
    struct Case {
        int condition, colour, mission;
        const char* profile;
    } cases[] = {{90, 99, 7, "HUD_INTERCEPT2"}, {15, 95, 0, "HUD_STRIKE"}, {14, 79, 0x7fff, "HUD_DEF"}};
    for (const Case& c : cases) {
        for (ShipSystem& s : f.systems) s.condition = static_cast<std::int16_t>(c.condition);
        f.mission = static_cast<std::int16_t>(c.mission);
        Craft();
        ASSERT_NE(ValueOf("HUD_DAMAGE"), nullptr);
        EXPECT_EQ(ValueOf("HUD_DAMAGE")->text, std::to_string(100 - c.condition) + "%");
        EXPECT_EQ(ValueOf("HUD_DAMAGE")->palette, c.colour);
        EXPECT_EQ(ValueOf("HUD_MISSION")->text, c.profile);
    }
    EXPECT_EQ(ValueOf("HUD_CHARGE")->text, "87%");
    const SeenText* label = Find("HUD_CHARGE");
    EXPECT_EQ(label->x, 444 + 8 * (635 - 444) / 20);
    EXPECT_EQ(label->flags, kTextRight);
    EXPECT_EQ(label->y, 346 + 38);
    EXPECT_EQ(ValueOf("HUD_CHARGE")->x, label->x + 2);
    // The crew in the cockpit by their pilot posts; nobody there shows dashes.
    ASSERT_NE(gamer->assigned_fighter_pilot(0), ROSTER_NOBODY);
    EXPECT_EQ(ValueOf("HUD_PILOT")->text, Name(9 + gamer->assigned_fighter_pilot(0)));
    for (int n = 0; n < 8; ++n) person(9 + n)->location_code = LOCATION_OFF_DUTY;
    Craft();
    EXPECT_EQ(ValueOf("HUD_PILOT")->text, "---");
    EXPECT_EQ(ValueOf("HUD_COPILOT")->text, "---");

    // Shuttle 2 carries the other craft and drone 3; two people aboard; its class has no hold.
    ShuttleRecord& s = gamer->shuttles[1];
    s.state = CRAFT_READY;
    s.carried_oc = 0;
    s.carried_drone = 2;
    gamer->other_craft[0].state = CRAFT_READY;
    for (int i = 0; i < 2; ++i) {
        person(77 + i)->location_code = 843;
        person(77 + i)->room_id = 76;
    }
    p->display_subpage[5] = 3;
    Craft();
    EXPECT_EQ(seen[0].text, "SC-2 (Bus)");
    EXPECT_EQ(ValueOf("HUD_CREW")->text, "2");
    EXPECT_EQ(ValueOf("HUD_CARGO")->text, "0%");
    EXPECT_EQ(ValueOf("HUD_ATV")->text, "1 (HUD_UNMANNED)");
    EXPECT_EQ(ValueOf("HUD_DRONE")->text, std::string("3 (") + gamer->drones[2].craft_state_name() + ")");
    EXPECT_EQ(ValueOf("HUD_MISSION")->text, Gamer::shuttle_order_name(s.order));
    s.carried_drone = 99;
    s.carried_oc = 99;
    Craft();
    EXPECT_EQ(ValueOf("HUD_ATV")->text, "HUD_NONE");
    EXPECT_EQ(ValueOf("HUD_DRONE")->text, "HUD_NONE");

    // The other craft loaded on shuttle 2 is aboard SC-2; set free it is available.
    s.carried_oc = 0;
    p->display_subpage[5] = 4;
    Craft();
    EXPECT_EQ(seen[0].text, "OC-1 (Crawler)");
    EXPECT_EQ(ValueOf("HUD_MISSION")->text, "ABOARD SC-2");
    EXPECT_EQ(ValueOf("HUD_CARGO")->text, "0%");
    EXPECT_EQ(ValueOf("HUD_CREW")->text, "0");
    EXPECT_EQ(ValueOf("HUD_ATV"), nullptr);
    s.carried_oc = 99;
    Craft();
    EXPECT_EQ(ValueOf("HUD_MISSION")->text, "AVAILABLE");
}

TEST_F(CrewCraftPages, SupportCraftPageByViewAndComputer)
{
    MakePlayer(COMMAND);
    // Outside the front view, or with the tactical computer failing, nothing but the background.
    view_mode = 1;
    Craft();
    EXPECT_TRUE(seen.empty());
    view_mode = VIEW_COMMAND_CRAFT;
    gamer->systems[12].condition = 9;
    Craft();
    EXPECT_TRUE(seen.empty());

    // A class without support craft says so in every view.
    AssetClass* c = gamer->ship_asset();
    c->fc_list.clear();
    c->sc_list.clear();
    c->oc_list.clear();
    for (int mode : {0, 1, 3}) {
        view_mode = mode;
        Craft();
        ASSERT_EQ(seen.size(), 1u) << mode;
        EXPECT_EQ(seen[0].text, "NO SUPPORT CRAFT");
        EXPECT_EQ(seen[0].x, (444 + 635) / 2);
        EXPECT_EQ(seen[0].y, (346 + 475) / 2);
        EXPECT_EQ(seen[0].flags, kPlaceCentred);
        EXPECT_EQ(seen[0].font, 1);
        EXPECT_EQ(seen[0].palette, 4);
    }
}

} // namespace
