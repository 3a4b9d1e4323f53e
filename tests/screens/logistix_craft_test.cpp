// The Logistix craft page's rules on a commander record without a device: the kind and craft strips,
// the status block of the commander's own craft, the system list with its radiation clean-up, the
// engineers' panel and the base's repair work with the refit.
#include "crew/commander_fixture.h"
#include "crew/system_definitions_fixture.h"

#include "core/debug_log.h"
#include "core/game_calendar.h"
#include "crew/base_markets.h"
#include "crew/crew_member.h"
#include "crew/report_queue.h"
#include "data/item_defs.h"
#include "screens/craft_selection.h"
#include "screens/hot_zones.h"
#include "screens/logistix_base_work.h"
#include "screens/logistix_craft_page.h"
#include "screens/logistix_engineering.h"
#include "screens/logistix_screen.h"
#include "screens/logistix_system_list.h"
#include "screens/screen_chrome.h"
#include "screens/screen_loop.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// SetUp writes this to gamer->clock, so a stamp equal to CLOCK shows that the work under test
// restamped a system, and an end time is checked as CLOCK plus the minutes left, such as CLOCK +
// 120.
constexpr int CLOCK = 15914700;

// Runs the page's functions on a commander record with a built ship and a market of one location.
// The selection globals are saved and put back around a test, because the tests overwrite them and
// they would otherwise carry into the next one. A test starts undocked as far as logistix_docked
// goes and calls dock() or sets the flag itself.
class CraftPage : public CommanderTest {
  protected:
    void SetUp() override
    {
        CommanderTest::SetUp();
        saved_kind_ = craft_selection_kind;
        saved_index_ = craft_selection_index;
        build_ship("TESTER.3D");
        gamer->clock = CLOCK;
        for (auto& s : gamer->shuttles) s.carried_oc = s.carried_drone = 99;
        // The market pointer aims into this vector, so the element must exist before the address
        // is taken. Growing or reassigning location_markets later in a test would leave
        // gamer->market dangling.
        location_markets.assign(1, LocationStock());
        gamer->market = &location_markets[0];
        logistix_docked = 0;
    }
    void TearDown() override
    {
        // The pointer goes before the vector is cleared, so gamer never holds the address of a
        // destroyed element while the base class tears down.
        gamer->market = nullptr;
        location_markets.clear();
        // RowTextsNameTheFittedUpgrade fills the shared item table with made-up parts; freeing it
        // here keeps them out of later tests.
        items_free();
        craft_selection_kind = saved_kind_;
        craft_selection_index = saved_index_;
        logistix_docked = 0;
        CommanderTest::TearDown();
    }
    AssetClass& ship() { return *gamer->ship_asset(); }
    void fighters(int n) { ship().fc_list.assign(std::size_t(n), ship().fc_list.at(0)); }
    // Writes into the same element gamer->market points to, so base work and clean-up see it at
    // once. The units replace the former stock rather than adding to it.
    void offer(int item, int units, int price)
    {
        location_markets[0].stock[item] = units;
        location_markets[0].price[item] = price;
    }
    // Docked at a base that charges (a Terran of EarthCom at a dock the base list lacks) or serves freely.
    void dock(bool friendly)
    {
        // The name is what marks the commander as docked for these tests, which undo it by setting
        // dock_location[0] to '\0'. Calling dock() again with the other flag changes the caste and
        // so switches between paying and free service.
        set_text(gamer->dock_location, "Test Dock");
        gamer->race = 1;
        gamer->caste = friendly ? 5 : 0;
    }
    // Posts below 20 get person number 17 + post, so post 3 is person 20; the later posts, used
    // for the base's crew, get 0. The record takes ownership, and a second call for the same post
    // destroys the first person, so an earlier returned pointer must not be used after that.
    TestPerson* engineer(int post, int code, std::uint16_t state = CREW_PRESENT)
    {
        auto p = std::make_unique<TestPerson>(post < 20 ? 17 + post : 0);
        p->state = state;
        p->location_code = static_cast<std::int16_t>(code);
        // Taken before the move, since p is null once the slot owns the person.
        TestPerson* raw = p.get();
        gamer->system_engineers[post] = std::move(p);
        return raw;
    }

  private:
    int saved_kind_ = 0, saved_index_ = -1;
};

TEST_F(CraftPage, KindCellsAndTheScrollingCraftStrip)
{
    // The test class carries fighters, shuttles and one other craft: all four cells.
    EXPECT_EQ(craft_kind_cells(), 0b1111);
    ship().sc_list.clear();
    ship().oc_list.clear();
    // The mask has one bit for each kind number: with both lists empty, bits 2 and 3 drop out,
    // while bit 0 for decks and bit 1 for fighters remain.
    EXPECT_EQ(craft_kind_cells(), 0b0011) << "no SC or OC cell without shuttles or other craft; decks always";

    fighters(6);
    struct Case {
        int first, shown;
        bool right, left_scrolls;
    };
    // The strip shows four craft at a time. From craft 0 of six it shows 0 to 3 and two are left,
    // so the right arrow is active; from craft 4 it shows the last two, and now the left arrow
    // scrolls instead of leaving the strip.
    for (const Case& c : {Case{0, 4, true, false}, Case{4, 2, false, true}}) {
        const CraftStripView v = craft_strip_view(1, c.first);
        EXPECT_EQ(v.count, 6);
        EXPECT_EQ(v.shown, c.shown) << c.first;
        EXPECT_EQ(v.right_active, c.right) << c.first;
        EXPECT_EQ(v.left_scrolls, c.left_scrolls) << c.first;
    }
    const CraftStripView decks = craft_strip_view(0, 0);
    EXPECT_EQ(decks.shown, 4);
    EXPECT_FALSE(decks.right_active);
}

TEST_F(CraftPage, PictureNames)
{
    // The asset name is cut at its last dot, so A.B.3D keeps its inner dot and a name without a
    // dot gives no picture at all.
    EXPECT_EQ(asset_model_picture_name("KSTRIDER.3D"), "KSTRIDER.bmp");
    EXPECT_EQ(asset_model_picture_name("A.B.3D"), "A.B.bmp");
    EXPECT_EQ(asset_model_picture_name("NODOT"), "");
    // The class name is treated by length, not by its dot: the last two characters give way to
    // bmp. RAPTOR.3D becomes RAPTOR. plus bmp, XY leaves bmp alone, and X is too short and gives
    // an empty name.
    EXPECT_EQ(class_model_picture_name("RAPTOR.3D"), "RAPTOR.bmp");
    EXPECT_EQ(class_model_picture_name("X"), "");
    EXPECT_EQ(class_model_picture_name("XY"), "bmp");

    craft_selection_kind = 2;
    // The same craft is asked for twice and only the career flag differs, so the change of picture
    // can come from nothing else.
    gamer->career = 0;
    EXPECT_EQ(craft_picture_name(2, 1), "S.bmp") << "the shuttle's class model";
    gamer->career = 1;
    EXPECT_EQ(craft_picture_name(2, 1), "TESTER.bmp") << "a career shows the commander's own ship";
}

TEST_F(CraftPage, OwnCraftLockAndItsStatusBlockAtABase)
{
    EXPECT_FALSE(lock_to_player_craft()) << "aboard the capital ship nothing is locked";
    struct Case {
        int situation, kind;
        bool loadout;
    };
    for (const Case& c :
         {Case{1, 1, true}, Case{2, 2, false}, Case{7, 2, false}, Case{3, 3, true}, Case{11, 3, true}}) {
        gamer->player_craft_class = c.situation;
        gamer->player_craft_index = 1;
        // The previous pass ends docked. Without clearing the name, the check for a hidden status
        // block would fail from the second case on.
        gamer->dock_location[0] = '\0';
        ASSERT_TRUE(lock_to_player_craft()) << c.situation;
        EXPECT_EQ(craft_selection_kind, c.kind);
        EXPECT_EQ(craft_selection_index, 1);
        EXPECT_FALSE(craft_status_block().shown) << "away from a base: no status block";
        dock(false);
        const CraftStatusBlock b = craft_status_block();
        EXPECT_TRUE(b.shown) << c.situation;
        EXPECT_EQ(b.loadout, c.loadout) << "a shuttle shows POWER CHARGE but no WEAPONS LOADOUT";
    }
    gamer->player_craft_class = 4;
    EXPECT_FALSE(lock_to_player_craft());
    EXPECT_EQ(craft_selection_index, 1) << "situation 4 still takes the craft index";

    // Situation 1 with index 1 selects fighters[1], whose stores and charge are set below. The
    // dock from the last pass of the loop still stands, so the block is read at a base.
    gamer->player_craft_class = 1;
    lock_to_player_craft();
    // Emptying the slots first makes the count depend on the two filled next. Both hold item 83,
    // so a result of 2 shows that loaded slots are counted, not different items.
    for (auto& s : gamer->fighters[1].stores) s = EMPTY_ITEM;
    gamer->fighters[1].stores[0] = gamer->fighters[1].stores[7] = 83;
    gamer->fighters[1].charge = 40;
    const CraftStatusBlock b = craft_status_block();
    EXPECT_EQ(b.charge, 40);
    EXPECT_EQ(b.loaded, 2);
}

// The zones of a layer that run `callback`, by value.
std::vector<int> zone_values(int layer, ZoneCallback callback)
{
    std::vector<int> out;
    // Matches go in at the front, so the result is the list reversed: zones linked as 3, 2, 1, 0
    // come back as 0, 1, 2, 3, which is the order the tests compare.
    for (const HotZone* z = zone_layers[layer]; z; z = z->next)
        if (z->callback == callback) out.insert(out.begin(), z->value);
    return out;
}

TEST_F(CraftPage, HoverAloneOpensNothingAPressOpensTheStripAndTheCraft)
{
    // No picture to load: a career shows the commander's model, which here has no extension.
    gamer->career = 1;
    set_text(gamer->asset_model, "NODOT");
    fighters(6);
    craft_selection_kind = 0;
    craft_selection_index = -1;
    last_craft_category = 0;
    HotZone fighters_cell;
    fighters_cell.value = 1;
    // The callback is called directly for hovering and for pressing alike; ui_buttons is what
    // tells them apart, so it has to be set before each call that changes the meaning.
    ui_buttons = 0;
    craft_category_clicked(&fighters_cell);
    EXPECT_EQ(last_craft_category, 0) << "merely hovering a cell";
    EXPECT_EQ(craft_selection_kind, 0);

    ui_buttons = 1;
    craft_category_clicked(&fighters_cell);
    EXPECT_EQ(last_craft_category, 1);
    EXPECT_EQ(craft_selection_kind, 1);
    // Layer 2 holds the strip: four craft zones with values 0 to 3, though the class has six
    // fighters, and one zone for each arrow. On the first page the left arrow carries the back
    // callback, not the scroll one.
    EXPECT_EQ(zone_values(2, craft_selected), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(zone_values(2, craft_list_back_clicked), (std::vector<int>{0})) << "the left arrow goes back";
    EXPECT_EQ(zone_values(2, craft_list_scroll_clicked), (std::vector<int>{1})) << "the right arrow scrolls on";

    HotZone craft;
    // The value is the craft's index and the tag its kind, so this zone stands for fighter index
    // 2, shown to the player as the third.
    craft.value = 2;
    craft.tag = 1;
    ui_buttons = 0;
    craft_selected(&craft);
    EXPECT_EQ(craft_selection_index, -1) << "hovering a craft selects nothing";
    ui_buttons = 1;
    // The hook and the row get values that a selection must replace; otherwise the checks for the
    // installed hook and for row -1 could pass on leftovers.
    minute_hook = nullptr;
    selected_system_row = 4;
    EXPECT_EQ(craft_selected(&craft), 1);
    EXPECT_EQ(craft_selection_kind, 1);
    EXPECT_EQ(craft_selection_index, 2);
    EXPECT_EQ(selected_system_row, -1);
    EXPECT_EQ(minute_hook, system_list_minute_hook);
    EXPECT_EQ(zone_values(3, system_row_clicked).size(), 16u) << "fighter 3's sixteen systems";

    // Buttons, minute hook and zones are globals that CraftPage's own TearDown does not reset, so
    // the test puts them back itself.
    ui_buttons = 0;
    minute_hook = nullptr;
    zones_clear(1, true);
}

// Deck 3 (systems 24..55) with its FC BAYs 34..49: unused bays are never listed.
std::vector<int> listed_systems(const SystemListView& v)
{
    std::vector<int> out;
    for (const SystemListRow& r : v.rows) out.push_back(r.system);
    return out;
}

TEST_F(CraftPage, SystemListPagesSkipUnusedBaysAndCountExcludedSystems)
{
    fighters(6);
    ship().excluded_systems.clear();
    SystemListView v = system_list_view(0, 2, 0);
    std::vector<int> rows = listed_systems(v);
    // Deck 3 has 32 systems. With six fighters, ten of its sixteen bays drop out and 22 remain, 18
    // to a page: rows 0 to 9 are systems 24 to 33, rows 10 to 15 are bays 34 to 39, and rows 16
    // and 17 are 50 and 51. The four left over make page 1.
    ASSERT_EQ(rows.size(), 18u);
    EXPECT_EQ(rows[10], 34);
    EXPECT_EQ(rows[15], 39) << "FC BAY 6 is the last bay listed";
    EXPECT_EQ(rows[16], 50) << "FC BAY 7..16 are left out";
    EXPECT_TRUE(v.down);
    EXPECT_FALSE(v.up);
    v = system_list_view(0, 2, 1);
    EXPECT_EQ(listed_systems(v), (std::vector<int>{52, 53, 54, 55}));
    EXPECT_TRUE(v.up);
    EXPECT_FALSE(v.down);

    // 22 listable systems: four excluded leave exactly 18 (no down arrow), three leave 19.
    ship().excluded_systems = {24, 25, 26, 27};
    v = system_list_view(0, 2, 0);
    EXPECT_EQ(v.rows.size(), 18u);
    EXPECT_FALSE(v.down);
    ship().excluded_systems = {24, 25, 26};
    v = system_list_view(0, 2, 0);
    ASSERT_EQ(v.rows.size(), 18u);
    EXPECT_EQ(v.rows.front().system, 27);
    // Rows 27 to 33, 34 to 39 and 50 to 54 make 7 + 6 + 5 = 18, so 55 is the one system left over
    // and keeps the down arrow active.
    EXPECT_EQ(v.rows.back().system, 54);
    EXPECT_TRUE(v.down);
    // Skipping page 0 counts the excluded systems too, so 52..54 show again at the start of page 1.
    v = system_list_view(0, 2, 1);
    EXPECT_EQ(listed_systems(v), (std::vector<int>{52, 53, 54, 55}));
    // The offset counts from the deck's first system, 52 - 24 = 28, while the line counts from the
    // top of the page.
    EXPECT_EQ(v.rows.front().offset, 28);
    EXPECT_EQ(v.rows.front().line, 0);
}

TEST_F(CraftPage, RowTextsNameTheFittedUpgrade)
{
    std::string body;
    // Each made-up item carries its own number in its name, so a row text such as PART 311 shows
    // which table entry was looked up. The padded fields keep the columns in place for one-digit
    // and three-digit numbers alike.
    for (int kind = 0; kind < 462; ++kind) {
        char name[24], line[128];
        std::snprintf(name, sizeof name, "PART %d", kind);
        std::snprintf(line, sizeof line, "   %-20s%-7d%-6d%-6s%-13s%-5d1CARGO         %-6d100\n", name, 10, 0, "CM", "",
                      1, 0);
        body += line;
    }
    items_parse(body);
    // Each upgrade list offers two items, and the commander's level picks one. List 1 is at level
    // 1 and gives 310 + 1 = 311 for the engine; the others stay on their first entry, so the
    // reactor shows 300, the hull 302 and the shield 303.
    for (int list = 0; list < 4; ++list) ship().upgrades[list] = {300 + list, 310 + list};
    gamer->upgrades[1] = 1;
    struct Case {
        int row;
        const char* text;
    };
    // Deck 3 (offsets from 24) and the sub deck (from 56).
    for (const Case& c :
         {Case{27, "N/REACTOR [PART 300]"}, Case{28, "ENGINE [PART 311]"}, Case{26, "N/REACTOR COOLING SYSTEM"}}) {
        std::string text;
        system_row_text(0, 2, c.row, text);
        EXPECT_EQ(text, c.text);
    }
    for (const Case& c : {Case{7, "HULL/ARMOR [PART 302]"}, Case{8, "SHIELD [PART 303]"}}) {
        std::string text;
        system_row_text(0, 3, c.row, text);
        EXPECT_EQ(text, c.text);
    }
    // System 63 is the sub deck's row 7, 56 + 7, the same row that named the hull above. Excluding
    // it replaces the whole text, upgrade included.
    ship().excluded_systems = {63};
    std::string text;
    system_row_text(0, 3, 7, text);
    EXPECT_EQ(text, "absent detail");
}

TEST_F(CraftPage, RadiationCleanUpOfferAndTheChiefEngineersReportOnce)
{
    gamer->deck_locations_command(1);
    ASSERT_TRUE(gamer->deck_contaminated(1));
    EXPECT_TRUE(deck_high_radiation(0, 1));
    EXPECT_FALSE(deck_high_radiation(1, 1)) << "only decks carry radiation";

    // No clean-up item aboard and no friendly market: no offer.
    EXPECT_EQ(system_list_view(0, 1, 0).cleanup_deck, -1);
    offer(RADIATION_CLEANUP_ITEM, 3, 100);
    dock(false);
    EXPECT_EQ(system_list_view(0, 1, 0).cleanup_deck, -1) << "a base that charges does not supply it";
    dock(true);
    EXPECT_EQ(system_list_view(0, 1, 0).cleanup_deck, 1);

    gamer->officers[1] = std::make_unique<TestPerson>(1);
    // A decontamination job is left pending so that the clean-up can be seen to cancel it along
    // with the contamination.
    gamer->decon_jobs[1] = 30;
    const int reports = gamer->crew_reports->count();
    CleanUpResult r = clean_up_radiation(1);
    EXPECT_TRUE(r.from_market);
    EXPECT_EQ(gamer->market_count(RADIATION_CLEANUP_ITEM), 2);
    EXPECT_FALSE(gamer->deck_contaminated(1));
    EXPECT_EQ(gamer->decon_jobs[1], 0);
    EXPECT_EQ(gamer->crew_reports->count(), reports + 1);

    // A second deck, cleaned from the stores away from the base: no second report 435.
    gamer->dock_location[0] = '\0';
    // With the dock name cleared, the one item aboard is enough for the offer, and it is the
    // ship's stock that falls, from 1 to 0.
    gamer->stock[RADIATION_CLEANUP_ITEM] = 1;
    gamer->deck_locations_command(2);
    EXPECT_EQ(system_list_view(0, 2, 0).cleanup_deck, 2);
    r = clean_up_radiation(2);
    EXPECT_FALSE(r.from_market);
    EXPECT_EQ(gamer->stock[RADIATION_CLEANUP_ITEM], 0);
    int found = 0;
    // The loop runs until nth() gives null past the last report. It counts 435 over the whole
    // queue after two clean-ups, so a second one from deck 2 would make 2.
    for (int i = 0; const CrewReport* report = gamer->crew_reports->nth(i); ++i)
        if (report->code == 435) ++found;
    EXPECT_EQ(found, 1);
}

TEST_F(CraftPage, EngineeringPanelAboardAndDocked)
{
    SystemDefinitions defs({{52, {900, 100}, 10}, {66, {900, 100}, 10}});
    for (int post = 0; post < 30; ++post) gamer->system_engineers[post].reset();
    // Eight posts start on station and read AVAILABLE; the calls below replace posts 1 to 5 with
    // the special cases.
    for (int post = 0; post < 8; ++post) engineer(post, LOCATION_ON_STATION);
    engineer(1, 52);
    engineer(2, 97); // fighter 2's system 0
    engineer(3, 738);
    engineer(4, 737);
    engineer(5, LOCATION_ON_STATION, CREW_RADIATED); // in the medibay
    gamer->systems[52].minutes_left_ = 120;
    gamer->fighters[2].systems[0].definition = 66;

    EngineeringView v = engineering_view(0);
    ASSERT_EQ(v.lines.size(), 8u);
    EXPECT_EQ(v.lines[0].number, 1);
    EXPECT_EQ(v.lines[0].text, "AVAILABLE");
    EXPECT_EQ(v.lines[1].text, "DECK 3");
    EXPECT_EQ(v.lines[1].system, "ENGINE");
    EXPECT_EQ(v.lines[1].end, minutes_to_date_time_text(CLOCK + 120));
    EXPECT_EQ(v.lines[2].text, "FC 3");
    EXPECT_EQ(v.lines[2].system, "INBOUND LAUNCH DISPLAY");
    EXPECT_EQ(v.lines[3].text, "CLEARING RADIATION FROM DECK 1");
    // rfind with position 0 equal to 0 means that the text starts with the phrase. Code 737 lies
    // just below 738, which reads as clearing radiation from deck 1.
    EXPECT_EQ(v.lines[4].text.rfind("LOCATED IN ", 0), 0u) << "737 is no ship system";
    EXPECT_TRUE(v.lines[4].system.empty());
    EXPECT_EQ(v.lines[5].text, gamer->system_engineers[5]->medical_state_text());
    EXPECT_TRUE(v.arrows);
    EXPECT_TRUE(v.up_active) << "without a tenth post the up arrow shows the first page";
    EXPECT_FALSE(v.down_active);

    // Twelve posts no longer fit a page of ten, so the down arrow wakes up. The second page starts
    // at post 10 and holds two lines, numbered from 11.
    for (int post = 8; post < 12; ++post) engineer(post, LOCATION_ON_STATION);
    v = engineering_view(0);
    EXPECT_TRUE(v.down_active);
    EXPECT_FALSE(v.up_active);
    v = engineering_view(10);
    ASSERT_EQ(v.lines.size(), 2u);
    EXPECT_EQ(v.lines[0].number, 11);

    // Docked: the base's crew numbered by line, no arrows.
    for (int post = 20; post < 30; ++post) engineer(post, LOCATION_ON_STATION);
    // The flag must be set before show_engineering, which then starts at post 20, where the base's
    // crew sit, instead of the ship's first post.
    logistix_docked = 1;
    show_engineering(nullptr);
    EXPECT_EQ(engineer_first_row, 20);
    v = engineering_view(engineer_first_row);
    ASSERT_EQ(v.lines.size(), 10u);
    EXPECT_EQ(v.lines[0].number, 1);
    EXPECT_EQ(v.lines[9].number, 10);
    EXPECT_FALSE(v.arrows);
}

// Adds a charging base, a full purse and three systems with known parts and repair times, so that
// times and costs can be worked out by hand.
class BaseWork : public CraftPage {
  protected:
    void SetUp() override
    {
        CraftPage::SetUp();
        dock(false);
        gamer->finances = 100000;
        for (int n : {52, 53, 54}) {
            gamer->systems[n].definition = static_cast<std::int16_t>(n);
            gamer->systems[n].condition = 100;
            // The state follows from the condition and is not updated by assigning it, so this
            // call comes after the condition is written, as it does in damaged().
            gamer->systems[n].update_system_state();
        }
    }
    // System n at condition c needing `needs` of components 1.. (need 0 of the replacement part 1).
    ShipSystem& damaged(int n, int c, std::vector<int> needs)
    {
        ShipSystem& s = gamer->systems[n];
        s.condition = static_cast<std::int8_t>(c);
        s.update_system_state();
        // Slots of damaged_parts line up with the items in the definition. For system 52 with
        // needs {2, 1}, slot 0 is item 900, slot 1 wants two of item 100 and slot 2 one of item
        // 101.
        s.damaged_parts[0] = 1;
        for (std::size_t i = 0; i < needs.size(); ++i) s.damaged_parts[i + 1] = static_cast<std::int8_t>(needs[i]);
        return s;
    }
    // The last figure of an entry is the repair time in hours: 10, 20 and 5 for systems 52, 53 and
    // 54.
    SystemDefinitions defs_{{52, {900, 100, 101}, 10}, {53, {900, 100}, 20}, {54, {900}, 5}};
};

TEST_F(BaseWork, RepairFiguresByWhatTheMarketSupplies)
{
    struct Case {
        const char* what;
        int stock100, stock101;
        int minutes, condition, cost;
        int need1, need2, need0;
    };
    // Needs 2 of item 100 (price 7) and 1 of item 101 (price 11); repair time 10 hours, condition 40.
    for (const Case& c : {Case{"all on the market", 50, 50, 180, 100, 2 * 7 + 11 + 3000, 0, 0, 0},
                          Case{"one kind missing", 5, 0, 120, 80, 2 * 7 + 2000, 0, 1, 1},
                          Case{"one unit short", 1, 50, 120, 80, 7 + 11 + 2000, 1, 0, 1}}) {
        offer(100, c.stock100, 7);
        offer(101, c.stock101, 11);
        gamer->finances = 100000;
        // Pending minutes keep the longest repair, so the 180 of the first case would hide the 120
        // of the next ones if it were not cleared.
        gamer->pending_minutes = 0;
        ShipSystem& s = damaged(52, 40, {2, 1});
        const BaseWorkResult r = order_base_work(52, 2);
        EXPECT_EQ(r.minutes, c.minutes) << c.what;
        EXPECT_EQ(r.condition, c.condition) << c.what;
        EXPECT_EQ(r.cost, c.cost) << c.what;
        EXPECT_EQ(gamer->finances, 100000 - c.cost) << c.what;
        EXPECT_EQ(gamer->pending_minutes, c.minutes) << c.what;
        EXPECT_EQ(s.damaged_parts[1], c.need1) << c.what;
        EXPECT_EQ(s.damaged_parts[2], c.need2) << c.what;
        EXPECT_EQ(s.damaged_parts[0], c.need0) << c.what;
        EXPECT_EQ(location_markets[0].stock[100], c.stock100 - (2 - c.need1)) << c.what;
    }
}

TEST_F(BaseWork, FullConditionFriendlyBaseLongestRepairAndTheBalance)
{
    // Nothing needed at full condition: free and instant, but the commenced time is restamped.
    gamer->systems[54].assign_minute = 5;
    BaseWorkResult r = order_base_work(54, 2);
    EXPECT_EQ(r.minutes, 0);
    EXPECT_EQ(r.cost, 0);
    EXPECT_EQ(gamer->systems[54].assign_minute, CLOCK);
    EXPECT_EQ(gamer->systems[54].state, SYSTEM_OPERATIONAL);

    // The clock advances by the longest repair, not the sum: 20 h x 30 x 50% = 300 beats 10 h x 30 x 60%.
    offer(100, 50, 7);
    offer(101, 50, 11);
    damaged(52, 40, {2, 1});
    damaged(53, 50, {1});
    // This one takes 5 h x 30 x 80% = 120 minutes. The longest repair is ordered second, so
    // neither the first nor the last order could give 300 by chance.
    damaged(54, 20, {});
    gamer->pending_minutes = 0;
    order_base_work(52, 2);
    order_base_work(53, 2);
    order_base_work(54, 2);
    EXPECT_EQ(gamer->pending_minutes, 300);

    // A friendly base charges nothing; its stock still falls.
    dock(true);
    damaged(52, 40, {2, 1});
    const auto before = gamer->finances;
    r = order_base_work(52, 2);
    EXPECT_FALSE(r.charged);
    EXPECT_EQ(gamer->finances, before);
    // The stock was 50; system 52 took two, system 53 one, and this free repair two more, which
    // leaves 45.
    EXPECT_EQ(location_markets[0].stock[100], 45);

    // A cost above the balance empties it instead of wrapping the unsigned figure.
    dock(false);
    gamer->finances = 1000;
    damaged(52, 40, {2, 1});
    const std::string log = (dir_ / "debug.log").string();
    ASSERT_TRUE(debug_log_open(log.c_str()));
    r = order_base_work(52, 2);
    // The log is closed before it is read back, so the line is on disk by then.
    debug_log_close();
    EXPECT_EQ(r.cost, 2 * 7 + 11 + 3000);
    EXPECT_EQ(gamer->finances, 0);
    EXPECT_EQ(r.condition, 100) << "the work is still done";
    std::ifstream in(log);
    const std::string logged((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(logged.find("base work cost 3025 exceeds finances"), std::string::npos) << logged;
}

TEST_F(BaseWork, RefitRepairsEveryCraftSystemAndChargesTheCraft)
{
    gamer->player_craft_class = 2;
    gamer->player_craft_index = 1;
    gamer->shuttles[1].charge = 30;
    int first = 0, last = 0;
    ASSERT_TRUE(system_range(2, 1, first, last));
    std::vector<int> seen;
    // The callback is a lambda without captures, and a static pointer can be used inside it
    // without one. It points at a local vector, so it must be set anew before the refit runs.
    static std::vector<int>* sink;
    sink = &seen;
    gamer->pending_minutes = 0;
    ASSERT_TRUE(lock_to_player_craft());
    ASSERT_TRUE(refit_craft(craft_selection_kind, craft_selection_index,
                            [](const BaseWorkResult& r) { sink->push_back(r.system); }));
    // A shuttle's twelve systems are reported in order, from the first to the last number of its
    // range.
    ASSERT_EQ(seen.size(), 12u);
    EXPECT_EQ(seen.front(), first);
    EXPECT_EQ(seen.back(), last);
    EXPECT_EQ(gamer->shuttles[1].charge, 100);
    for (const ShipSystem& s : gamer->shuttles[1].systems) EXPECT_EQ(s.assign_minute, CLOCK) << "also whole systems";
}

} // namespace
