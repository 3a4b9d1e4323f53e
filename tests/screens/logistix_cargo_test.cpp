// The Logistix's system detail with its repair orders, and the cargo and weapon-loading pages' rules, on
// a commander record without a device.
#include "crew/commander_fixture.h"
#include "crew/system_definitions_fixture.h"

#include "crew/base_markets.h"
#include "crew/repair_crews.h"
#include "data/item_defs.h"
#include "screens/craft_selection.h"
#include "screens/hot_zones.h"
#include "screens/logistix_cargo_page.h"
#include "screens/logistix_screen.h"
#include "screens/logistix_system_detail.h"
#include "screens/logistix_system_list.h"
#include "screens/screen_chrome.h"
#include "screens/screen_loop.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// ITEMS.INI with every kind named "PART n", of size `size(n)`.
template <class Size> void parse_items(Size size)
{
    // The whole table is built as one text and parsed once, so a test can choose item sizes by
    // kind through `size`.
    std::string body;
    for (int kind = 0; kind < ITEM_KIND_COUNT; ++kind) {
        char name[24], line[128];
        std::snprintf(name, sizeof name, "PART %d", kind);
        // The padded widths keep each field at the same column on every line, whatever the length
        // of the kind number or the size.
        std::snprintf(line, sizeof line, "   %-20s%-7d%-6d%-6s%-13s%-5d1CARGO         %-6d100\n", name, 10, 0, "CM", "",
                      size(kind), 0);
        body += line;
    }
    items_parse(body);
}

// Common ground for the page tests: a commander with a built ship, one market, and the page
// globals set to known values. The screens keep their selection, scroll position and modes in
// globals, so SetUp sets them after the base fixture has made the commander, and TearDown undoes
// them before the base fixture takes the commander away. The helpers write straight into the
// commander record, bypassing the rules under test.
class LogistixPages : public CommanderTest {
  protected:
    void SetUp() override
    {
        CommanderTest::SetUp();
        saved_kind_ = craft_selection_kind;
        saved_index_ = craft_selection_index;
        build_ship("TESTER.3D");
        for (auto& s : gamer->shuttles) s.carried_oc = s.carried_drone = 99;
        location_markets.assign(1, LocationStock());
        // gamer->market points into the vector, so a test must not resize location_markets after
        // this; TearDown clears the pointer before the vector for the same reason.
        gamer->market = &location_markets[0];
        logistix_docked = 0;
        craft_selection_kind = 0;
        craft_selection_index = 2;
        selected_system_row = -1;
        item_category = item_first = 0;
        selected_item = transfer_quantity = 0;
        weapon_loading_mode = 0;
        chosen_upgrade = 0;
        minute_hook = nullptr;
    }
    void TearDown() override
    {
        zones_clear(1, true);
        minute_hook = nullptr;
        gamer->market = nullptr;
        location_markets.clear();
        items_free();
        craft_selection_kind = saved_kind_;
        craft_selection_index = saved_index_;
        logistix_docked = 0;
        weapon_loading_mode = 0;
        CommanderTest::TearDown();
    }
    AssetClass& ship() { return *gamer->ship_asset(); }
    // System n at condition c, needing `need0` of its replacement part and `needs` of components 1...
    ShipSystem& damaged(int n, int c, int need0, std::vector<int> needs)
    {
        ShipSystem& s = gamer->systems[n];
        s.condition = static_cast<std::int8_t>(c);
        // The state is updated after the condition it depends on, and the part counts are written
        // after that, so they stand exactly as the test gave them.
        s.update_system_state();
        s.damaged_parts[0] = static_cast<std::int8_t>(need0);
        // Slot 0 belongs to the replacement part, hence the shift by one: needs {2, 1} on system
        // 52 mean two of item 100 and one of item 101. Slots beyond the list keep their earlier
        // values.
        for (std::size_t i = 0; i < needs.size(); ++i) s.damaged_parts[i + 1] = static_cast<std::int8_t>(needs[i]);
        return s;
    }
    // Sets the count outright, unlike add_items, so calling it again replaces the earlier figure.
    void stock(int item, int n) { gamer->stock[item] = static_cast<std::int16_t>(n); }
    void engineer(int post, int code)
    {
        // Posts below 20 get a person numbered 17 + post, so post 0 gets 17; later posts get 0.
        // The commander record takes ownership, and anyone already at the post is destroyed.
        auto p = std::make_unique<TestPerson>(post < 20 ? 17 + post : 0);
        p->location_code = static_cast<std::int16_t>(code);
        gamer->system_engineers[post] = std::move(p);
    }

  private:
    int saved_kind_ = 0, saved_index_ = -1;
};

// Adds item names and a small set of system definitions to the page fixture. In each definition
// the first item is the replacement part and the following ones are components 1 upwards, matching
// the slots that damaged() fills.
class SystemDetail : public LogistixPages {
  protected:
    void SetUp() override
    {
        LogistixPages::SetUp();
        parse_items([](int) { return 1; });
    }
    // 52 ENGINE: replaced by item 200, repaired from 100, 101. 53: twelve components. 54: one component.
    // 55: cannot be replaced. 51 and 64: the reactor's and the shield's upgrade lists.
    SystemDefinitions defs_{{52, {200, 100, 101}, 10},
                            {53, {200, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111}, 10},
                            {54, {200}, 5},
                            {55, {999, 100}, 5},
                            {51, {990, 100}, 5},
                            {64, {993, 100}, 5}};
};

TEST_F(SystemDetail, ComponentPagesAndTheirArrows)
{
    // System 53 lists twelve items, but the first is the replacement, which leaves components 1 to
    // 11: seven on the first page and 8 to 11 on the second.
    damaged(53, 50, 1, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    SystemDetailView v = system_detail_view(53, 0);
    ASSERT_EQ(v.components.size(), 7u);
    EXPECT_EQ(v.components.front().component, 1);
    EXPECT_EQ(v.components.back().component, 7);
    EXPECT_TRUE(v.paged);
    EXPECT_FALSE(v.up_active);
    EXPECT_TRUE(v.down_active);

    v = system_detail_view(53, DETAIL_SECOND_PAGE);
    ASSERT_EQ(v.components.size(), 4u);
    EXPECT_EQ(v.components.front().component, 8);
    EXPECT_EQ(v.components.back().component, 11);
    EXPECT_TRUE(v.up_active);
    EXPECT_FALSE(v.down_active);

    v = system_detail_view(52, 0);
    EXPECT_FALSE(v.paged) << "8 components or fewer all show";
    EXPECT_EQ(v.components.size(), 2u);
}

TEST_F(SystemDetail, WhichOrdersAreOffered)
{
    struct Case {
        const char* what;
        int system, condition, need0;
        std::vector<int> needs;
        bool dock, market_has, flag;
        bool repair, replace;
    };
    // The replacement part is in the stores for every case, so a case that offers no replacement
    // does so for another reason than a missing part.
    stock(200, 1);
    for (const Case& c : {
             Case{"destroyed engine aboard: replace only", 52, 10, 1, {1, 0}, false, false, false, false, true},
             Case{
                 "destroyed engine docked, a component on the market", 52, 10, 1, {1, 0}, true, true, true, true, true},
             Case{"docked at a market that does not allow replacements",
                  52,
                  10,
                  1,
                  {1, 0},
                  true,
                  true,
                  false,
                  true,
                  false},
             Case{"full condition", 52, 100, 1, {1, 0}, false, false, false, false, false},
             Case{"damaged, component held", 52, 50, 1, {1, 0}, false, false, false, true, true},
             Case{"cannot be replaced", 55, 50, 1, {1}, false, false, false, true, false},
         }) {
        logistix_docked = c.dock ? 1 : 0;
        location_markets[0].stock[100] = c.market_has ? 3 : 0;
        location_markets[0].stock[200] = 1;
        // The flag counts only when docked: the cases aboard have it off, and two of them still
        // offer a replacement.
        location_markets[0].special_flag = c.flag ? 1 : 0;
        // When docked the stores hold none of component 100, so a repair can be offered only
        // through the market. Aboard there are five, yet the engine at condition 10 still gets no
        // repair.
        stock(100, c.dock ? 0 : 5);
        damaged(c.system, c.condition, c.need0, c.needs);
        const SystemDetailView v = system_detail_view(c.system, 0);
        EXPECT_EQ(v.repair_active, c.repair) << c.what;
        EXPECT_EQ(v.replace_active, c.replace) << c.what;
    }

    damaged(55, 50, 1, {1});
    EXPECT_TRUE(system_detail_view(55, 0).cannot_replace);
    damaged(54, 50, 1, {});
    const SystemDetailView one = system_detail_view(54, 0);
    EXPECT_TRUE(one.only_replaced);
    EXPECT_TRUE(one.components.empty());
}

TEST_F(SystemDetail, SpecialReactorAndShieldAndTheVariants)
{
    // The commander's upgrades entry is an index into the ship's list of the same number. Index 1
    // therefore means item 440 in list 0, for system 51, and item 436 in list 3, for system 64.
    ship().upgrades[0] = {300, 440};
    ship().upgrades[3] = {310, 436, 312};
    damaged(51, 50, 1, {1});
    damaged(64, 50, 1, {1});
    stock(100, 5);
    EXPECT_TRUE(can_repair(51));
    EXPECT_TRUE(can_repair(64));
    // Damage and components stay as they were, so the fitted variant is the only thing that turns
    // can_repair from true to false.
    gamer->upgrades[0] = 1;
    gamer->upgrades[3] = 1;
    EXPECT_FALSE(can_repair(51)) << "the special reactor is fitted";
    EXPECT_FALSE(can_repair(64)) << "the special shield is fitted";

    // Another variant in the stores, on a carrier, not docked.
    gamer->upgrades[3] = 0;
    // List 3 offers 310, 436 and 312 with 310 fitted and nothing else held; putting a single 312
    // in the stores is enough to change the answer.
    EXPECT_FALSE(has_spare_variant(64));
    stock(312, 1);
    EXPECT_TRUE(has_spare_variant(64));
    logistix_docked = 1;
    EXPECT_FALSE(has_spare_variant(64)) << "docked";
    logistix_docked = 0;
    ship().type = "FIGHTER";
    EXPECT_FALSE(has_spare_variant(64)) << "not a cruiser, carrier or transport";
    ship().type = "Transport";
    EXPECT_TRUE(has_spare_variant(64));

    const std::vector<VariantChoice> choices = variant_choices(64);
    ASSERT_EQ(choices.size(), 3u);
    // Index 0 is the variant fitted at this point, and its text carries the star. It is not marked
    // as held because the stores have no item 310.
    EXPECT_EQ(choices[0].text, "PART 310*");
    EXPECT_FALSE(choices[0].held);
    EXPECT_TRUE(choices[2].held);

    // Choosing index 2 takes the single item 312 out of the stores and makes it the fitted
    // variant, so the count falls from 1 to 0.
    choose_variant(64, 2);
    EXPECT_EQ(chosen_upgrade, 2);
    EXPECT_EQ(gamer->systems[64].repair_kind, 3);
    EXPECT_EQ(gamer->upgrades[3], 2) << "the variant fitted from the stores";
    EXPECT_EQ(gamer->item_count(312), 0);
}

TEST_F(SystemDetail, OrdersOnScheduledSystemsAndTheEngineers)
{
    stock(100, 5);
    stock(101, 5);
    // The reference points into the commander's systems, so it follows later changes, while the
    // schedule views are copies and have to be fetched again after each change.
    ShipSystem& s = damaged(52, 50, 1, {2, 1});
    order_system_work(52, 1);
    EXPECT_EQ(s.repair_kind, 1);
    // The order takes the needed parts at once, before anyone is assigned: 5 held less 2 needed
    // leaves 3.
    EXPECT_EQ(gamer->item_count(100), 3) << "the parts were taken";

    // Nobody on the job: removing does nothing; nobody free: adding does nothing.
    RepairScheduleView v = repair_schedule_view(52);
    EXPECT_FALSE(v.add_active);
    EXPECT_FALSE(v.remove_active);
    EXPECT_FALSE(change_repair_crew(52, 1));
    EXPECT_FALSE(change_repair_crew(52, -1));

    // One engineer on station is the whole pool. Assigning him moves the view from 0 assigned and
    // 1 available to 1 and 0, so a second assignment is refused.
    engineer(0, LOCATION_ON_STATION);
    EXPECT_TRUE(change_repair_crew(52, 1));
    v = repair_schedule_view(52);
    EXPECT_EQ(v.assigned, 1);
    EXPECT_EQ(v.available, 0);
    EXPECT_FALSE(v.add_active) << "every engineer busy";
    EXPECT_FALSE(change_repair_crew(52, 1));
    EXPECT_EQ(v.state_text, "SCHEDULED");
    EXPECT_EQ(v.state_colour, 0xff55ffffu);
    ASSERT_EQ(s.state, SYSTEM_UNDER_REPAIR);

    // Already scheduled: only the kind changes, nothing is taken again.
    stock(200, 2);
    order_system_work(52, 2);
    EXPECT_EQ(s.repair_kind, 2);
    EXPECT_EQ(gamer->item_count(200), 2);
    EXPECT_EQ(gamer->item_count(100), 3);

    EXPECT_TRUE(change_repair_crew(52, -1));
    v = repair_schedule_view(52);
    EXPECT_EQ(v.assigned, 0);
    EXPECT_EQ(v.available, 1);
    // Taking the last engineer off suspends the work but does not cancel it.
    EXPECT_EQ(v.state_text, "SUSPENDED");
}

TEST_F(SystemDetail, SchedulePanelStopsTheMinuteHookAndARowClickRestoresIt)
{
    damaged(52, 50, 1, {1, 0});
    selected_system_row = 28; // deck 3 from 24
    selected_system_line = 0;
    // The hook is installed first because SetUp leaves it null; without this the check after the
    // click would pass even if the click did nothing.
    minute_hook = system_list_minute_hook;
    HotZone zone;
    zone.value = 1;
    work_order_clicked(&zone);
    EXPECT_EQ(minute_hook, nullptr);
    zone.value = -1;
    system_row_clicked(&zone);
    EXPECT_EQ(minute_hook, system_list_minute_hook);
}

TEST(ComponentColour, ByNeedAndStock)
{
    // The first argument is the need and the second the stock. The three results stand for nothing
    // needed, too few held, and just enough held.
    EXPECT_EQ(component_colour(0, 0), 0xff55ff55u);
    EXPECT_EQ(component_colour(2, 1), 0xffaa0000u);
    EXPECT_EQ(component_colour(2, 2), 0xffffff00u);
}

// Tests moving items between the ship's stores and the cargo pod, whose contents live in
// gamer->transfer_list. select_cargo_item picks the item, and pod_transfer then moves it: 1 loads
// one, -1 returns one, 0 loads as many as fit. The return value is the signed number moved, so 0
// means nothing happened.
class CargoPod : public LogistixPages {
  protected:
    void SetUp() override
    {
        LogistixPages::SetUp();
        // Item 100 takes 30 units, 101 20, 102 one; the rest 1.
        parse_items([](int kind) { return kind == 100 ? 30 : kind == 101 ? 20 : 1; });
        ship().cargo_bay[0] = 1;
        // A figure this large keeps the bay from being the limit, so the tests run into the pod's
        // 500 units instead.
        ship().cargo_bay[1] = 20000;
        gamer->reset_ship_stores();
    }
    // Item 102 has size 1, so its count equals the units it fills. The stores are not charged for
    // it.
    void fill_pod(int units) { gamer->transfer_list[102] = static_cast<std::int16_t>(units); }
};

TEST_F(CargoPod, TheLimitOf500Units)
{
    fill_pod(480);
    gamer->add_items(100, 3);
    gamer->add_items(101, 3);
    select_cargo_item(100);
    // 480 + 30 would be 510, over the limit, while the single item 101 tried next brings the load
    // to exactly 500, which is allowed.
    EXPECT_EQ(pod_transfer(1), 0) << "30 units do not fit in the 20 left";
    select_cargo_item(101);
    EXPECT_EQ(pod_transfer(1), 1);
    EXPECT_EQ(gamer->transfer_list_load(), 500);
    EXPECT_EQ(gamer->item_count(101), 2);
    EXPECT_EQ(transfer_quantity, 1);

    // "All" moves what fits and leaves the rest in the stores.
    fill_pod(0);
    // Without this the 20 units of item 101 would stay in the pod and the load checked below would
    // be 500 and not 480.
    gamer->transfer_list[101] = 0;
    gamer->add_items(100, 17); // 20 held, 16 fit
    select_cargo_item(100);
    // Sixteen of size 30 make 480 units; a seventeenth would make 510.
    EXPECT_EQ(pod_transfer(0), 16);
    EXPECT_EQ(gamer->item_count(100), 4);
    EXPECT_EQ(gamer->transfer_list_load(), 480);

    // Back one at a time; nothing back from an empty pod entry.
    EXPECT_EQ(pod_transfer(-1), -1);
    EXPECT_EQ(gamer->item_count(100), 5);
    select_cargo_item(101);
    EXPECT_EQ(pod_transfer(-1), 0);
    EXPECT_EQ(transfer_quantity, 0);
}

TEST_F(CargoPod, DiscardLosesTheLoadCommitPutsItBack)
{
    gamer->add_items(101, 5);
    select_cargo_item(101);
    pod_transfer(0);
    EXPECT_EQ(gamer->item_count(101), 0);
    discard_cargo_pod();
    EXPECT_EQ(gamer->transfer_list_load(), 0);
    EXPECT_EQ(gamer->item_count(101), 0) << "discarded, not returned";

    gamer->add_items(101, 5);
    // Discarding the pod leaves the selection alone, so item 101 is loaded again without being
    // reselected.
    pod_transfer(0);
    commit_cargo_pod();
    EXPECT_EQ(gamer->transfer_list_load(), 0);
    EXPECT_EQ(gamer->item_count(101), 5);
}

TEST_F(CargoPod, ListsRangesScrollingAndSpecialNames)
{
    // Category 6: only the special items held, under their own names.
    apply_item_category(6);
    EXPECT_TRUE(item_list_view().rows.empty());
    gamer->add_items(440, 1);
    gamer->add_items(437, 2);
    ItemListView v = item_list_view();
    ASSERT_EQ(v.rows.size(), 2u);
    // The rows follow item order, not the order of adding: 437 comes before 440, the special
    // reactor, which was added first.
    EXPECT_EQ(v.rows[0].name, "TRANS-MATRIX CLOAKING DEVICE");
    EXPECT_EQ(v.rows[1].name, "KARANIAN MACH IV REACTOR");
    EXPECT_FALSE(apply_item_category(6)) << "the current category changes nothing";

    // Category 3 (95..256): pages of 21, stopping at the ends.
    apply_item_category(3);
    v = item_list_view();
    EXPECT_EQ(v.rows.size(), 21u);
    EXPECT_FALSE(v.up_active);
    EXPECT_TRUE(v.down_active);
    EXPECT_FALSE(v.rows[0].button) << "nothing held: no button";
    EXPECT_EQ(v.rows[0].colour, 0xff5a5f64u);
    EXPECT_FALSE(scroll_item_list(-1));
    // Starts at 1 for the page already showing. The range holds 162 items, which at 21 a page
    // needs 8 pages, and the loop ends when scrolling is refused.
    int pages = 1;
    while (scroll_item_list(1)) ++pages;
    EXPECT_EQ(pages, 8);
    v = item_list_view();
    EXPECT_EQ(v.rows.back().item, 256);
    EXPECT_FALSE(v.down_active);
    EXPECT_TRUE(scroll_item_list(-1));
}

TEST_F(CargoPod, BayRowsByTheCommandersSituation)
{
    struct Case {
        int situation;
        std::vector<std::string> labels;
    };
    gamer->player_craft_index = 0;
    for (AssetClass* oc : ship().oc_list) oc->cargo_bay[1] = 250;
    for (const Case& c :
         {Case{0, {"CARGO BAY 1:", "WEAPON BAY 1:"}}, Case{1, {}}, Case{3, {"CARGO BAY", "WEAPON BAY"}}}) {
        gamer->player_craft_class = c.situation;
        // The selection follows the commander's situation: aboard the ship nothing is selected,
        // otherwise it is craft 0, the same as player_craft_index.
        craft_selection_kind = c.situation;
        craft_selection_index = c.situation ? 0 : -1;
        ship().cargo_bay[0] = 1;
        ship().cargo_bay[1] = 600;
        ship().weapon_bay[0] = 1;
        ship().weapon_bay[1] = 300;
        std::vector<std::string> labels;
        for (const CargoBayRow& r : cargo_bay_rows()) labels.push_back(r.label);
        EXPECT_EQ(labels, c.labels) << c.situation;
    }
    EXPECT_EQ(cargo_gauge_percent(-50, 600), 0) << "an over-full bay draws an empty gauge";
    EXPECT_EQ(cargo_gauge_percent(300, 600), 50);
}

TEST_F(CargoPod, WeaponLoadingOfAFighterAndOfAnOtherCraft)
{
    gamer->player_craft_class = 1;
    gamer->player_craft_index = 1;
    // All slots are emptied first so that the first-empty-slot and free-slot checks start from one
    // known weapon in slot 0.
    for (auto& s : gamer->fighters[1].stores) s = EMPTY_ITEM;
    gamer->fighters[1].stores[0] = 260;
    weapon_loading_mode = 1;
    ItemRange r = item_list_range();
    EXPECT_EQ(r.first, 257);
    EXPECT_EQ(r.last, 277);

    select_cargo_item(260);
    EXPECT_EQ(transfer_quantity, 1);
    EXPECT_TRUE(load_weapon_slot(1));
    EXPECT_EQ(gamer->fighters[1].stores[1], 260) << "the first empty slot";
    EXPECT_EQ(cargo_item_count(260), 2);
    // Overwriting slot 0 leaves slot 1 as the only one with 260, so unloading has to search for
    // the item and cannot just clear the first slot.
    gamer->fighters[1].stores[0] = 261;
    EXPECT_TRUE(load_weapon_slot(-1));
    EXPECT_EQ(gamer->fighters[1].stores[1], EMPTY_ITEM) << "the first slot holding it";
    // transfer_quantity is a running figure and not a fresh count: it went 1, 2, 1, although no
    // slot holds 260 any more after slot 0 was overwritten by hand.
    EXPECT_EQ(transfer_quantity, 1);
    EXPECT_EQ(gamer->item_count(260), 0) << "the ship's stores do not change";

    // Bounded by 0..10 and by the free slots.
    select_cargo_item(262);
    EXPECT_FALSE(load_weapon_slot(-1));
    // Slot 0 still holds 261, so nine loads fill the remaining slots and the tenth is refused.
    for (int i = 0; i < 9; ++i) EXPECT_TRUE(load_weapon_slot(1));
    EXPECT_FALSE(load_weapon_slot(1)) << "all ten slots are taken";
    EXPECT_EQ(cargo_bay_free_space(0), 0);

    // An other craft: its hold's weapons and its pod slots; "marauder" has none.
    gamer->player_craft_class = 3;
    r = item_list_range();
    EXPECT_EQ(r.first, 283);
    EXPECT_EQ(r.last, 283);
    set_text(gamer->asset_class, "Phantom");
    EXPECT_EQ(item_list_range().last, 284);
    set_text(gamer->asset_class, "MARAUDER");
    EXPECT_TRUE(item_list_view().rows.empty());
    for (auto& s : gamer->other_craft[1].gun_ammo) s = EMPTY_ITEM;
    // The count adds both places: four in the hold and one in pod slot 3 make 5. The craft index
    // is still 1 from the fighter part, so other_craft[1] is the craft being read.
    gamer->other_craft[1].cargo[283] = 4;
    gamer->other_craft[1].gun_ammo[3] = 283;
    EXPECT_EQ(cargo_item_count(283), 5);
    EXPECT_EQ(cargo_bay_free_space(1), 9);
}

} // namespace
