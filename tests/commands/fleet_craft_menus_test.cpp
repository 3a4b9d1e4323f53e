// The menus of the capital ship's craft: one fighter, shuttle or vehicle, the missile loadout, the
// orders of one craft or a wing, the capital ship's menu and orders and the selection lists.
#include "world/world_fixture.h"

#include "commands/crew_menus.h"
#include "commands/fleet_craft_menus.h"
#include "commands/hud_hot_spots.h"
#include "commands/menus.h"
#include "commands/object_menus.h"
#include "commands/order_menus.h"
#include "commands/order_request.h"
#include "commands/recent_objects.h"
#include "commands/tacops.h"
#include "core/display_state.h"
#include "crew/commander_fixture.h"
#include "crew/crew_classes.h"
#include "crew/fleet_command.h"
#include "crew/launch_control.h"
#include "data/alliance.h"
#include "data/language_texts.h"
#include "dynamics/object_init.h"
#include "hud/contact_list.h"
#include "support/call_log.h"
#include "support/said_messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Opens the menus by calling their handlers, clicks items with choose(), then compares the text
// from rows(), the craft from receivers() and the missions, regions and slot states that result.
// Slot 0 is the carrier and the player's craft, fighters start at slot 1, shuttles at 17 and
// vehicles at 33, while gamer holds their bay records, pilots and power. aboard() and out() place
// a craft; seat() and ready_fighter() man it. The menus pass their context on in globals such as
// menu_craft_index, order_groups and the selection, so a test that opens a deeper menu directly
// sets these first.
class FleetCraftMenus : public WorldTest {
  protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        // The tests place craft in regions 0 to 2, so these have to count as loaded.
        for (int i = 0; i < 4; ++i) region(i).loaded = 1;
        message_tree_free(); // items show their message keys
        asset_list.Parse(commander_test_classes);
        gamer = new Gamer;
        use_class("TESTER.3D"); // 3 fighters "Fly", 2 shuttles "Bus", 1 vehicle "Rover"
        for (int k = 0; k < CAPITAL_SYSTEM_COUNT; ++k) gamer->systems[k].init(k, k);
        // Drops any list made before the class was chosen; the new one is then built for TESTER.3D
        // and the systems attached to it. seat() finds the cockpits in this list.
        gamer->locations.reset();
        gamer->build_ship_locations();
        gamer->attach_ship_systems();
        for (int k = 0; k < CRAFT_RECORD_COUNT; ++k) gamer->fighters[k].fighter_bay_init(k);
        // Only this index is kept, for the tests that spawn() a craft outside the fleet.
        fighter_definition = add_definition(22, 0, 0, "F.3D");
        add_definition(21, 0, 0, "S.3D");
        add_definition(18, 0, 0, "G.3D");
        carrier = &fleet(0);
        carrier->fleet_slot = 0;
        carrier->slot_state = SLOT_IN_USE;
        carrier->radius = 300.0f;
        carrier->orientation.SetIdentity();
        region_add_object(&region(0), carrier, nullptr);
        player_object = carrier;
        screen_width = 640;
        screen_height = 480;
        menu_anchor = {300, 400};
        order_request_reset();
        recent_objects_clear();
        // Emptied before logging starts, so that a test's log does not begin with calls from an
        // earlier one.
        logged_calls().clear();
        call_logging = true;
    }
    void TearDown() override
    {
        menu_close_all();
        open_menu_count = 0;
        current_menu = nullptr;
        menu_anchor = MenuAnchor();
        menu_click_armed = 0;
        menu_craft_index = menu_craft_class = 0;
        fleet_command_state = 0;
        order_request_reset();
        recent_objects_clear();
        std::fill(std::begin(craft_pilot_counts), std::end(craft_pilot_counts), 0);
        call_logging = false;
        logged_calls().clear();
        screen_width = screen_height = 0;
        player_object = nullptr;
        delete gamer;
        gamer = nullptr;
        asset_list.Free();
        WorldTest::TearDown();
        // Back to the records of process start: launches and orders leave no craft state behind.
        for (ShipRecord& record : fleet_records) {
            relation_memory_free(&record);
            // The name is a raw array owned by the record. It is deleted before the fresh record
            // overwrites the pointer, or it would leak.
            delete[] record.display_name;
            record.display_name = nullptr;
            record = ShipRecord();
        }
    }

    static void use_class(const char* model)
    {
        set_text(gamer->asset_model, model);
        // The cached asset belongs to the previous model name, so it is dropped with it. One test
        // changes class several times with the same gamer.
        gamer->asset_cache = nullptr;
    }
    // A craft of the fleet slot out of its bay in a region.
    ShipRecord& out(int slot, int region_index = 0)
    {
        ShipRecord& r = fleet(slot);
        r.fleet_slot = static_cast<std::int16_t>(slot);
        r.slot_state = SLOT_IN_USE;
        region_add_object(&region(region_index), &r, nullptr);
        return r;
    }
    DynamicObject* spawn(int definition_index)
    {
        DynamicObject* o = new_object(definition_index);
        region_add_object(&region(0), o, nullptr);
        return o;
    }
    // A craft of the fleet slot in its bay.
    static ShipRecord& aboard(int slot)
    {
        ShipRecord& r = fleet(slot);
        r.fleet_slot = static_cast<std::int16_t>(slot);
        // A craft in its bay has a free slot. The tests tell a launch from a refusal by whether
        // the slot has turned to SLOT_IN_USE.
        r.slot_state = SLOT_FREE;
        return r;
    }
    // A pilot (pilot slot n) holding fighter k's pilot or copilot code, in its cockpit.
    Pilot* seat(int n, int k, bool copilot = false)
    {
        auto p = std::make_unique<PilotScorpion>();
        p->init(static_cast<std::int16_t>(9 + n));
        // Pilot codes start at 745 and copilot codes at 761: fighter 2 has 747 and 763. The menus'
        // gag item finds both members of a crew, whichever pilot slots they fill.
        p->location_code = static_cast<std::int16_t>((copilot ? 761 : 745) + k);
        p->ability = 50;
        p->life = 100;
        Pilot* raw = p.get();
        // gamer owns the pilot from here on and p is null, so the raw pointer serves for the rest.
        // It stays valid until the slot is refilled or TearDown deletes gamer.
        gamer->pilots[n] = std::move(p);
        raw->enter_location(list_nth(gamer->locations.get(), 59 + k));
        return raw;
    }
    // Fighter k ready in its bay with its pilot aboard, launch control powered.
    void ready_fighter(int k)
    {
        // Launch control refuses to launch without power, which the shuttle wing test relies on by
        // leaving this out.
        gamer->power[gamer->ship_consumer_slot(14)] = 100;
        aboard(1 + k);
        gamer->fighters[k].state = CRAFT_READY;
        seat(k, k);
        // Comes last, since the pilot has to be in the cockpit to be counted. seat() alone leaves
        // craft_pilot_counts as it was.
        count_pilots_aboard_craft();
    }

    // The rows of a menu as shown (a check box line keeps the space before its marker): "T TEXT" title, "-" separator,
    // "N TEXT" item N (" sub" submenu, " ~" check box, " *" ticked).
    static std::string rows(const Menu* m)
    {
        std::string text;
        for (int i = 0; m && i < m->used_count; ++i) {
            const MenuItem& item = m->items[std::size_t(i)];
            // Skipped before the comma is added, so a free row leaves no gap in the text.
            if (item.kind == MENU_FREE) continue;
            if (!text.empty()) text += ",";
            if (item.kind == MENU_SEPARATOR) {
                text += "-";
                continue;
            }
            text += (item.kind == MENU_TITLE ? std::string("T") : std::to_string(item.number)) + " " + item.text;
            if (item.submenu) text += " sub";
            if (item.toggle) text += " ~";
            if (item.marked) text += " *";
        }
        return text;
    }
    // Relies on the title being row 0. The "(none)" makes a failed comparison say that no menu was
    // open.
    static std::string title(const Menu* m) { return m && m->used_count ? m->items[0].text : "(none)"; }
    static void choose(int n)
    {
        ASSERT_NE(current_menu, nullptr);
        // This is the number shown beside the item, not its row. Titles and separators have none,
        // and an optional item higher up shifts the numbers below it.
        current_menu->noted_number = n;
        menu_click_armed = 1;
        current_menu->MouseRelease(1);
    }
    static std::vector<DynamicObject*> receivers()
    {
        // Only the first selected_count entries belong to the current selection; what lies after
        // them is not part of it.
        return {selected_objects.begin(), selected_objects.begin() + selected_count};
    }

    ShipRecord* carrier = nullptr;
    int fighter_definition = 0;
};

// ---------------------------------------------------------------------------------------------------
// One craft.

TEST_F(FleetCraftMenus, OneCraftMenusOfferTheirItemsByStatePilotAndRegion)
{
    // The rows show what each item depends on. Launch needs a pilot and a craft in its bay, and
    // vehicles never get it here; Orders needs the craft out; Target also needs it in the player's
    // region, so FC-3 in region 1 goes without.
    struct Case {
        MenuHandler handler;
        int slot;
        int state; // -1 in its bay with a pilot, 0 in its bay, 1 out in the player's region, 2 out elsewhere
        std::string expected;
    } const cases[] = {
        {menu_fc, 1, 0, "T FC-1 (FLY),-,1 MENU_GEN_GAG"},
        {menu_fc, 1, -1, "T FC-1 (FLY),-,1 MENU_GEN_LAUNCH sub,2 MENU_GEN_GAG"},
        {menu_fc, 2, 1, "T FC-2 (FLY),-,1 MENU_GEN_ORDERS sub,2 MENU_GEN_TARGET,3 MENU_GEN_GAG"},
        {menu_fc, 3, 2, "T FC-3 (FLY),-,1 MENU_GEN_ORDERS sub,2 MENU_GEN_GAG"},
        {menu_sc, 17, 0, "T SC-1 (BUS),-,1 MENU_GEN_CREW sub"},
        {menu_sc, 18, -1, "T SC-2 (BUS),-,1 MENU_GEN_LAUNCH,2 MENU_GEN_CREW sub"},
        {menu_sc, 17, 1, "T SC-1 (BUS),-,1 MENU_GEN_ORDERS sub,2 MENU_GEN_TARGET,3 MENU_GEN_CREW sub"},
        {menu_oc, 33, -1, "T OC-1 (ROVER),-,1 MENU_GEN_CREW sub"},
        {menu_oc, 33, 2, "T OC-1 (ROVER),-,1 MENU_GEN_ORDERS sub,2 MENU_GEN_CREW sub"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // Turns a fleet slot into the index within its class, which the handlers read from
        // menu_craft_index: slot 2 gives 1, slot 18 gives 1 and slot 33 gives 0.
        const int k = c.slot < 17 ? c.slot - 1 : c.slot < 33 ? c.slot - 17 : c.slot - 33;
        ShipRecord& r = c.state >= 1 ? out(c.slot, c.state == 1 ? 0 : 1) : aboard(c.slot);
        // The count alone stands for a pilot here; no Pilot object is made.
        craft_pilot_counts[c.slot] = c.state == -1 ? 1 : 0;
        menu_craft_index = k;
        Menu* m = c.handler(nullptr, 0);
        EXPECT_EQ(rows(m), c.expected);
        EXPECT_EQ(receivers(), std::vector<DynamicObject*>{&r}) << "the craft alone receives the orders";
        menu_close_all();
        // Takes the craft out again, so that the next row starts with its own craft only.
        if (r.region) region_remove_object(r.region, &r, 0);
        craft_pilot_counts[c.slot] = 0;
    }
    EXPECT_EQ(menu_craft_class, 3) << "the vehicle menu notes its class";
}

// The two zoom items push Orders from number 1 to 3, so a handler has to allow for the shift when
// it turns a number into an action.
TEST_F(FleetCraftMenus, ZoomBackShiftsTheItemNumbersButNotTheirActions)
{
    ShipRecord& fighter = out(2);
    menu_craft_index = 1;
    zoom_back_available = 1;
    Menu* m = menu_fc(nullptr, 0);
    EXPECT_EQ(rows(m), "T FC-2 (FLY),-,1 MENU_GEN_ZOOM_BACK,2 ADD TO PRIORITY LIST,-,3 MENU_GEN_ORDERS sub,"
                       "4 MENU_GEN_TARGET,5 MENU_GEN_GAG");
    // Both are set to values that Orders must overwrite: the groups go from 1 to 7 and the systems
    // flag from 1 to 0.
    order_groups = 1;
    orders_show_systems = 1;
    choose(3);
    EXPECT_EQ(title(current_menu), "FC-2 (FLY) MENU_GEN_ORDERS") << "orders opens the fighter's orders";
    EXPECT_EQ(order_groups, 7);
    EXPECT_EQ(orders_show_systems, 0);
    menu_close_all();

    // Target: the craft becomes the HUD target on the target page; the chain closes.
    zoom_back_available = 0;
    menu_fc(nullptr, 0);
    // Starts on another page, so that the page 1 expected below has to come from the Target item.
    carrier->display_page = 4;
    choose(2);
    EXPECT_EQ(root_menu, nullptr);
    EXPECT_EQ(carrier->hud_target, &fighter);
    EXPECT_EQ(carrier->display_page, 1);
    EXPECT_EQ(carrier->selection_class, 2);
    EXPECT_EQ(carrier->selection_class_allowed[2], 1);

    // Crew of a shuttle opens its crew list.
    menu_craft_index = 0;
    // SC-1 has no pilot and is not out, so neither Launch nor Orders comes before Crew and its
    // number is 1.
    menu_sc(nullptr, 0);
    choose(1);
    ASSERT_NE(current_menu, nullptr);
    EXPECT_EQ(current_menu->handler, menu_sc_crew_list);
}

// The item's text follows the state of the two pilots together: one gagged pilot is enough for it
// to offer the ungag, which then frees both.
TEST_F(FleetCraftMenus, GagSilencesBothPilotsOrLetsBothSpeak)
{
    Pilot* pilot = seat(0, 0);
    Pilot* copilot = seat(1, 0, true);
    menu_craft_index = 0;
    struct Step {
        int pilot_before, copilot_before;
        const char* item;
        int pilot_after, copilot_after;
    } const steps[] = {
        {1, 0, "MENU_GEN_UNGAG", 0, 0}, // either gagged: both speak again
        {0, 1, "MENU_GEN_UNGAG", 0, 0},
        {0, 0, "MENU_GEN_GAG", 1, 1},
    };
    for (const Step& s : steps) {
        pilot->gagged = static_cast<std::uint8_t>(s.pilot_before);
        copilot->gagged = static_cast<std::uint8_t>(s.copilot_before);
        Menu* m = menu_fc(nullptr, 0);
        ASSERT_NE(m, nullptr);
        // Index 2 is the row after the title and the separator. The item's number is still 1,
        // because seat() did not update the pilot counts and so no Launch item stands above it.
        EXPECT_EQ(m->items[2].text, s.item);
        choose(1);
        EXPECT_EQ(root_menu, nullptr);
        EXPECT_EQ(pilot->gagged, s.pilot_after) << s.item;
        EXPECT_EQ(copilot->gagged, s.copilot_after) << s.item;
    }

    // Nobody assigned to fighter 2: the item offers the gag and only closes the menus.
    menu_craft_index = 1;
    // This pilot belongs to fighter 1. His gag must survive a choice made for fighter 2.
    pilot->gagged = 1;
    Menu* m = menu_fc(nullptr, 0);
    EXPECT_EQ(rows(m), "T FC-2 (FLY),-,1 MENU_GEN_GAG");
    choose(1);
    EXPECT_EQ(root_menu, nullptr);
    EXPECT_EQ(pilot->gagged, 1);
}

// ---------------------------------------------------------------------------------------------------
// The missile loadout.

TEST_F(FleetCraftMenus, TheLoadoutItemsMapToTheirProfilesAndLaunch)
{
    // The launch has to succeed for the checks on the slot and region below, so the fighter gets
    // power, a ready state and a counted pilot.
    ready_fighter(0);
    menu_craft_index = 0;
    Menu* m = menu_fc(nullptr, 0);
    choose(1);
    EXPECT_EQ(rows(current_menu), "T MISSILE LOADOUT,-,1 MENU_FC_INTERCEPT,2 MENU_FC_INTERCEPT2,3 MENU_FC_SAD,"
                                  "4 MENU_FC_SAD2,5 MENU_FC_ESCORT,6 MENU_FC_ESCORT2,7 MENU_FC_PATROL,"
                                  "8 MENU_FC_STRIKE,9 MENU_FC_CAP,10 MENU_FC_SEAD");
    EXPECT_NE(current_menu, m);
    choose(11);
    EXPECT_NE(root_menu, nullptr) << "a number past the list changes nothing";
    // Strike is profile 0, so a different value is put in first; otherwise an untouched field
    // would pass too.
    gamer->fighters[0].mission = 5;
    choose(8);
    EXPECT_EQ(root_menu, nullptr);
    // The item number is not the profile: item 8 gives 0, while items 1 and 3 give 1 and 3.
    EXPECT_EQ(gamer->fighters[0].mission, 0) << "strike";
    EXPECT_EQ(fleet_records[1].state, SLOT_IN_USE) << "the fighter left";
    EXPECT_EQ(fleet_records[1].region, &region(0));

    // Item 1 is intercept, profile 1.
    ready_fighter(1);
    // The loadout is opened directly this time, so the selection that menu_fc made above has to be
    // made by hand.
    order_select_principal(&fleet_records[2], 1);
    menu_missile_loadout(nullptr, 0);
    choose(1);
    EXPECT_EQ(gamer->fighters[1].mission, 1);
}

TEST_F(FleetCraftMenus, AWingLaunchesOnlyTheFightersAboardWithOneProfile)
{
    ready_fighter(0);
    ShipRecord& flying = out(2);
    // Fleet slot n belongs to fighters[n - 1], so this is the record of the craft flying from slot
    // 2. The 5 shows whether the wing's choice reaches it.
    gamer->fighters[1].mission = 5;
    ready_fighter(2);
    order_select_principal(&fleet_records[1], 1);
    order_select_add(&flying);
    order_select_add(&fleet_records[3]);
    menu_missile_loadout(nullptr, 0);
    choose(3); // SAD, profile 3
    EXPECT_EQ(gamer->fighters[0].mission, 3);
    EXPECT_EQ(gamer->fighters[1].mission, 5) << "a fighter already out keeps its profile";
    EXPECT_EQ(gamer->fighters[2].mission, 3);
    EXPECT_EQ(fleet_records[1].state, SLOT_IN_USE);
    EXPECT_EQ(fleet_records[3].state, SLOT_IN_USE);
}

// ---------------------------------------------------------------------------------------------------
// Orders of fighters, shuttles and vehicles.

TEST_F(FleetCraftMenus, FighterOrdersListTheGroupsOfTheSet)
{
    struct Case {
        int set, wing, systems;
        std::string expected;
    } const cases[] = {
        {7, 0, 1,
         "T FC-3 (FLY) MENU_GEN_ORDERS,-,1 MENU_GEN_LAUNCH sub,-,2 MENU_GEN_RESUME_WAY,3 MENU_GEN_FLYTO sub,"
         "4 MENU_GEN_JUMP_AT sub,5 MENU_GEN_ESCORT sub,6 MENU_GEN_DEFEND sub,7 MENU_GEN_ATTACK sub,-,8 MENU_GEN_SAD,"
         "9 MENU_GEN_CAP,10 MENU_GEN_SEAD,11 MENU_GEN_PATROL,12 MENU_GEN_MINESWEEP,-,13 MENU_GEN_HALT,"
         "14 MENU_GEN_RTB,-,15 SYSTEMS sub"},
        {1, 0, 0, "T FC-3 (FLY) MENU_GEN_ORDERS,-,1 MENU_GEN_LAUNCH sub,-,2 MENU_GEN_FLYTO sub,3 MENU_GEN_JUMP_AT sub"},
        {2, 1, 0,
         "T FIGHTER WING MENU_GEN_ORDERS,-,1 MENU_GEN_LAUNCH sub,-,2 MENU_GEN_FLYTO sub,3 MENU_GEN_ESCORT sub,"
         "4 MENU_GEN_DEFEND sub,5 MENU_GEN_ATTACK sub"},
    };
    menu_craft_index = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        order_select_principal(&fleet_records[3], 1);
        // Three more receivers beside slot 3 turn the one-fighter form into the wing form.
        if (c.wing)
            for (int slot : {1, 2, 4}) order_select_add(&fleet_records[slot]);
        order_groups = c.set;
        orders_show_systems = c.systems;
        EXPECT_EQ(rows(menu_fc_orders(nullptr, 0)), c.expected);
        menu_close_all();
    }
}

TEST_F(FleetCraftMenus, FighterAreaOrdersGoToEachFighterInItsOwnRegion)
{
    // The two fighters fly in different regions, so one shared destination, such as the player's
    // region, could not satisfy both checks below.
    ShipRecord& a = out(1, 0);
    ShipRecord& b = out(2, 1);
    aboard(3); // without a pilot: not ready, skipped
    menu_craft_index = 0;
    order_select_principal(&a, 1);
    order_select_add(&b);
    order_select_add(&fleet_records[3]);
    order_groups = 4;
    orders_show_systems = 0;
    menu_fc_orders(nullptr, 0);
    // SAD is number 3 with group 4 alone; in the full list above it is 8.
    choose(3); // SAD
    EXPECT_EQ(root_menu, nullptr);
    EXPECT_EQ(a.mission, MISSION_SAD);
    EXPECT_EQ(a.destination_region, 0);
    EXPECT_EQ(b.mission, MISSION_SAD);
    EXPECT_EQ(b.destination_region, 1);
    EXPECT_NE(fleet_records[3].mission, MISSION_SAD);
    // The order must not launch the unready fighter either.
    EXPECT_EQ(fleet_records[3].state, SLOT_FREE);
}

TEST_F(FleetCraftMenus, FlyToWithoutARegionOpensNothingAndKeepsTheMenu)
{
    aboard(1);
    menu_craft_index = 0;
    order_select_principal(&fleet_records[1], 1);
    order_groups = 1;
    Menu* m = menu_fc_orders(nullptr, 0);
    choose(2);
    EXPECT_EQ(current_menu, m);
    // The order code is noted even though no target menu can open, so a code being set does not
    // mean that an order is under way.
    EXPECT_EQ(order_code, 1);
    EXPECT_EQ(menu_region, nullptr);

    // With the craft in a region the target menu of that region opens.
    ShipRecord& s = out(17, 2);
    menu_close_all();
    menu_craft_index = 0;
    order_select_principal(&s, 1);
    order_groups = 2;
    m = menu_sc_orders(nullptr, 0);
    choose(2); // collect
    EXPECT_EQ(order_code, 8);
    EXPECT_EQ(target_category, 12);
    // The region comes from the shuttle in region 2, not from the player's craft in region 0.
    EXPECT_EQ(menu_region, &region(2));
    EXPECT_NE(current_menu, m);
}

// The object menu names its object before it opens the fighters; jump at still asks for a gate and never
// sends the fighter at that object.
TEST_F(FleetCraftMenus, FighterJumpAtForgetsATargetNamedBefore)
{
    ShipRecord& f = out(1, 2);
    DynamicObject* named = spawn(fighter_definition);
    menu_craft_index = 0;
    order_select_principal(&f, 1);
    order_groups = 1; // launch, fly to, jump at
    // Set by hand as the object menu would leave it. Jump at must clear it, and neither the target
    // nor the goal of the fighter may take it.
    order_preset_target = named;
    menu_fc_orders(nullptr, 0);
    choose(3); // jump at
    EXPECT_EQ(order_code, 2);
    EXPECT_EQ(target_category, 2);
    EXPECT_EQ(order_preset_target, nullptr);
    EXPECT_NE(f.target, named);
    EXPECT_NE(f.goal, named);
}

// Group 2 gives one shuttle Collect and Tow, which the wing form leaves out while it adds Launch.
// The same number therefore means different orders: 3 is Tow for one shuttle and Deliver to for
// the wing.
TEST_F(FleetCraftMenus, ShuttleOrdersListTheGroupsAndAWingNeverCollectsOrTows)
{
    struct Case {
        int set, wing;
        std::string expected;
    } const cases[] = {
        {1, 0, "T SC-2 (BUS) MENU_GEN_ORDERS,-,1 MENU_GEN_FLYTO sub,2 MENU_GEN_JUMP_AT sub"},
        {2, 0,
         "T SC-2 (BUS) MENU_GEN_ORDERS,-,1 MENU_GEN_FLYTO sub,2 MENU_GEN_COLLECT sub,3 MENU_GEN_TOW sub,"
         "4 MENU_GEN_DELIVER_TO sub,5 ESCORT sub"},
        {4, 0,
         "T SC-2 (BUS) MENU_GEN_ORDERS,-,1 MENU_GEN_RESUME_WAY,2 MENU_GEN_CARGOSWEEP,-,3 MENU_GEN_HALT,4 MENU_GEN_RTB"},
        {2, 1,
         "T SHUTTLE WING MENU_GEN_ORDERS,-,1 MENU_GEN_LAUNCH,-,2 MENU_GEN_FLYTO sub,3 MENU_GEN_DELIVER_TO sub,"
         "4 ESCORT sub"},
    };
    menu_craft_index = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // The principal, slot 18, names the single form "SC-2"; adding slot 17 gives the wing
        // title.
        order_select_principal(&fleet_records[18], 1);
        if (c.wing) order_select_add(&fleet_records[17]);
        order_groups = c.set;
        orders_show_systems = 0;
        EXPECT_EQ(rows(menu_sc_orders(nullptr, 0)), c.expected);
        menu_close_all();
    }
}

TEST_F(FleetCraftMenus, LaunchingAShuttleWingTriesOnlyTheShuttlesInTheirBays)
{
    // Launch control has no power here, so each launch tried is refused aloud by the flight officer.
    seat_bridge_officers();
    // Both shuttles are ready and have a pilot, so only their place, in the bay or out, can decide
    // which of them is tried.
    for (int k = 0; k < 2; ++k) {
        gamer->shuttles[k].state = CRAFT_READY;
        craft_pilot_counts[17 + k] = 1;
    }
    aboard(17);
    ShipRecord& flying = out(18);
    order_select_principal(&fleet_records[17], 1);
    order_select_add(&flying);
    order_groups = 7;
    menu_sc_orders(nullptr, 0);
    logged_calls().clear();
    // Made just before the choice, so that it gathers only what the launch says.
    SaidMessages said;
    choose(1);
    EXPECT_EQ(root_menu, nullptr);
    const std::vector<std::string> texts = said.texts();
    // One refusal means one attempt. A second message would mean that the flying shuttle was tried
    // as well.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rfind("LAUNCH CONTROL NEEDS POWER", 0), 0u) << texts[0];
}

TEST_F(FleetCraftMenus, VehicleOrdersGoToTheVehicleAloneWithoutAReadinessTest)
{
    ShipRecord& v = aboard(33); // in its bay: still ordered
    menu_craft_index = 0;
    orders_show_systems = 0;
    Menu* m = menu_oc_orders(nullptr, 0);
    EXPECT_EQ(rows(m), "T OC-1 (ROVER) MENU_GEN_ORDERS,1 MENU_GEN_RESUME_WAY,2 MENU_GEN_DRIVE_TO sub,"
                       "3 MENU_GEN_ESCORT sub,4 MENU_GEN_DEFEND sub,5 MENU_GEN_ATTACK sub,-,6 MENU_GEN_SAD,"
                       "7 MENU_GEN_SEAD,8 MENU_GEN_CARGOSWEEP,-,9 MENU_GEN_HALT,10 MENU_GEN_RTB");
    // The test selects nothing itself: the handler makes the vehicle of menu_craft_index the only
    // receiver.
    EXPECT_EQ(receivers(), std::vector<DynamicObject*>{&v});
    choose(11);
    EXPECT_EQ(current_menu, m) << "no Systems item without orders_show_systems";
    choose(6);
    EXPECT_EQ(root_menu, nullptr);
    EXPECT_EQ(v.mission, MISSION_SAD);
    // The mission is set while the vehicle stays in its bay; the order does not launch it.
    EXPECT_EQ(v.state, SLOT_FREE);
}

// ---------------------------------------------------------------------------------------------------
// The capital ship and the selection lists.

TEST_F(FleetCraftMenus, CommandCraftItemsFollowTheClassAndTheTarget)
{
    DynamicObject* other = spawn(fighter_definition);
    // Fleet C&C follows fleet_command_state, Shuttles and Fighters follow the ship's class, and
    // Current Target needs a target. The last row aims the carrier at itself, which does not count
    // as one.
    struct Case {
        const char* model;
        int fleet_command;
        WorldObject* target;
        std::string expected;
    } const cases[] = {
        {"TESTER.3D", 1, other,
         "T COMMAND CRAFT,-,1 FLEET C&C sub,2 SHUTTLES sub,3 FIGHTERS sub,4 COMMAND CRAFT ORDERS sub,"
         "5 CURRENT TARGET sub,-,6 SYSTEMS sub"},
        {"TESTER.3D", 0, nullptr,
         "T COMMAND CRAFT,-,1 SHUTTLES sub,2 FIGHTERS sub,3 COMMAND CRAFT ORDERS sub,-,4 SYSTEMS sub"},
        {"NARROW.3D", 0, carrier, "T COMMAND CRAFT,-,1 COMMAND CRAFT ORDERS sub,-,2 SYSTEMS sub"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        use_class(c.model);
        fleet_command_state = c.fleet_command;
        carrier->hud_target = c.target;
        EXPECT_EQ(rows(menu_command_craft(nullptr, 0)), c.expected);
        EXPECT_EQ(receivers(), std::vector<DynamicObject*>{carrier});
        menu_close_all();
    }
    // Without shuttles and fighters item 1 still opens the capital ship's orders.
    menu_command_craft(nullptr, 0);
    // NARROW.3D is still the class from the last row, so the ship's orders have moved up from
    // number 3 to 1.
    choose(1);
    EXPECT_EQ(title(current_menu), "COMMAND CRAFT ORDERS");

    // Current target hands the target to the object orders menu.
    menu_close_all();
    use_class("TESTER.3D");
    fleet_command_state = 0;
    carrier->hud_target = other;
    menu_command_craft(nullptr, 0);
    // With no Fleet C&C item the target is number 4, after Shuttles, Fighters and the ship's
    // orders.
    choose(4);
    EXPECT_EQ(commanded_object, other);
    ASSERT_NE(current_menu, nullptr);
    EXPECT_EQ(current_menu->handler, menu_object_orders);
}

TEST_F(FleetCraftMenus, CommandCraftOrdersOrderTheShipAndPutItFirstAmongTheOrdered)
{
    DynamicObject* earlier = spawn(fighter_definition);
    // Puts a craft in the ordered list beforehand, so that the carrier's order has something to
    // move from place 0 to place 1.
    recent_object_push(1, earlier);
    menu_command_craft_orders(nullptr, 0);
    EXPECT_EQ(rows(current_menu),
              "T COMMAND CRAFT ORDERS,-,1 RESUME WAYPOINTS,2 FLY TO sub,3 JUMP AT sub,4 ESCORT sub,5 DEFEND sub,"
              "6 ATTACK sub,7 TOW sub,-,8 SEARCH AND DESTROY,9 PATROL,10 MINELAY,11 MINESWEEP,12 HALT");
    choose(12);
    EXPECT_EQ(root_menu, nullptr);
    EXPECT_EQ(carrier->action, ACTION_HALT);
    EXPECT_EQ(recently_ordered_objects[0], carrier);
    EXPECT_EQ(recently_ordered_objects[1], earlier);

    // Attack: the target menus of the ship's region open below, the chain stays.
    Menu* m = menu_command_craft_orders(nullptr, 0);
    choose(6);
    EXPECT_EQ(order_code, 3);
    EXPECT_EQ(menu_region, &region(0));
    // The target menu hangs below as a child of the orders menu, unlike Halt and Minelay, which
    // close the whole chain.
    EXPECT_EQ(m->child, current_menu);
    EXPECT_NE(current_menu, m);

    // Minelay in the ship's region closes.
    menu_close_all();
    menu_command_craft_orders(nullptr, 0);
    choose(10);
    EXPECT_EQ(root_menu, nullptr);
    EXPECT_EQ(carrier->mission, MISSION_LAY);
    // Minelay asks for no target and takes the index of the region the ship is in.
    EXPECT_EQ(carrier->destination_region, 0);
}

TEST_F(FleetCraftMenus, SelectionListsStartFromTheLaunchedCraftAndOrderTheTicked)
{
    // FC-2 is the only fighter out, so it is the one ticked when the list opens.
    ShipRecord& second = out(2);
    Menu* m = menu_select_fighters(nullptr, 0);
    EXPECT_EQ(rows(m),
              "T SELECT FIGHTERS,-,1 FC-1 (FLY)  ~,2 FC-2 (FLY)  ~ *,3 FC-3 (FLY)  ~,-,4 ALL,5 NONE,6 ORDERS sub");

    // One ticked: the one-fighter form, for that fighter.
    order_groups = 7;
    // Orders follows All and None, so its number depends on the craft listed: 6 with three
    // fighters, 5 with the two shuttles below.
    choose(6);
    EXPECT_EQ(receivers(), std::vector<DynamicObject*>{&second});
    // The list sets the craft index itself, slot 2 giving 1, because the one-fighter form takes
    // its name from it.
    EXPECT_EQ(menu_craft_index, 1);
    EXPECT_EQ(title(current_menu), "FC-2 (FLY) MENU_GEN_ORDERS");
    EXPECT_EQ(orders_show_systems, 0);
    menu_close_all();

    // Ticking a second gives the wing form.
    m = menu_select_fighters(nullptr, 0);
    // Reopened, the list again starts with FC-2 alone. A tick leaves the menu open, so Orders can
    // be chosen straight after it.
    choose(3);
    choose(6);
    // A ticked fighter joins the selection even while in its bay, as slot 3 does here.
    EXPECT_EQ(receivers(), (std::vector<DynamicObject*>{&second, &fleet_records[3]}));
    EXPECT_EQ(title(current_menu), "FIGHTER WING MENU_GEN_ORDERS");
    menu_close_all();

    // None, then Orders: nothing ticked closes the chain.
    menu_select_shuttles(nullptr, 0);
    EXPECT_EQ(rows(current_menu), "T SELECT SHUTTLES,-,1 SC-1 (BUS)  ~,2 SC-2 (BUS)  ~,-,3 ALL,4 NONE,5 ORDERS sub");
    // No shuttle is out, so none starts ticked; All ticks both whatever their state.
    choose(3);
    EXPECT_EQ(rows(current_menu),
              "T SELECT SHUTTLES,-,1 SC-1 (BUS)  ~ *,2 SC-2 (BUS)  ~ *,-,3 ALL,4 NONE,5 ORDERS sub");
    choose(4);
    choose(5);
    EXPECT_EQ(root_menu, nullptr);
    EXPECT_EQ(selected_count, 0);
}

} // namespace
