// The jump-destination menus, Fleet Orders and the object menu with the menus it hands over to, the
// craft types of a bay, the system controls, and the HUD's weapon, mine and probe menus.
#include "dynamics/combat_fixture.h"
#include "dynamics/object_fixture.h"

#include "commands/hud_hot_spots.h"
#include "commands/menus.h"
#include "commands/object_queries.h"
#include "commands/object_menus.h"
#include "commands/order_menus.h"
#include "commands/order_request.h"
#include "commands/recent_objects.h"
#include "commands/tacops.h"
#include "core/display_state.h"
#include "crew/fleet_command.h"
#include "data/anomalies.h"
#include "data/asset_classes.h"
#include "data/string_intern.h"
#include "dynamics/object_init.h"
#include "hud/contact_list.h"
#include "commands/crew_menus.h"
#include "commands/fleet_craft_menus.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Fixture for menus tested by their rows and effects, without drawing. It registers one definition
// for each kind of object the menus tell apart, and starts with no recent objects, no pending
// order and an empty contact list.
class ObjectMenus : public CombatTest {
  protected:
    void SetUp() override
    {
        CombatTest::SetUp();
        object_definitions.table.reserve(64); // objects keep pointers to their definitions
        // Each call returns an index into object_definitions.table, and spawn() and the order code
        // use that index to name the craft. The first argument is the object's kind: the bay test
        // filters by 22 to find the fighter.
        fighter = add_definition(22, 0, 0, "FIGHTER.3D");
        cruiser = add_definition(23, 0, 0, "CRUISER.3D");
        station = add_definition(26, 0, 0, "STATION.3D");
        pod = add_definition(4, 0, 0, "POD.3D");
        probe = add_definition(12, 0, 0, "PROBE.3D");
        person = add_definition(5, 0, 0, "PERSON.3D");
        shuttle = add_definition(20, 0, 0, "SHUTTLE.3D");
        screen_width = 640;
        screen_height = 480;
        menu_anchor = {300, 400};
        recent_objects_clear();
        order_request_reset();
        contact_list_init();
        // menu_fleet_orders shows reasons instead of orders when the first entry is set, so a
        // leftover reason would change which menu opens.
        for (const char*& r : fleet_command_reasons) r = nullptr;
    }
    // The menus close before the globals they use are reset, and the base fixture is torn down
    // last.
    void TearDown() override
    {
        menu_close_all();
        open_menu_count = 0;
        current_menu = nullptr;
        menu_anchor = MenuAnchor();
        menu_click_armed = 0;
        order_request_reset();
        recent_objects_clear();
        command_view_region = nullptr;
        TacopsResetAll();
        contact_list_free();
        contact_list_region = nullptr;
        for (const char*& r : fleet_command_reasons) r = nullptr;
        // asset_cache may point at ship_class_, a member of this fixture, so it must be dropped
        // before the fixture object goes away.
        if (gamer) gamer->asset_cache = nullptr;
        screen_width = screen_height = 0;
        CombatTest::TearDown();
    }

    DynamicObject* object(int definition, const char* name)
    {
        return spawn(definition, name);
    }
    // The rows of a menu as shown: "T TEXT" title, "-" separator, "N TEXT" item N (" sub" for a submenu,
    // " *" for a ticked item).
    static std::string rows(const Menu* m)
    {
        // A null menu gives an empty string, so a failed open shows up as a plain text difference.
        // Free slots are skipped along with their comma.
        std::string out;
        for (int i = 0; m && i < m->used_count; ++i) {
            const MenuItem& item = m->items[std::size_t(i)];
            if (item.kind == MENU_FREE) continue;
            if (!out.empty()) out += ",";
            if (item.kind == MENU_SEPARATOR) {
                out += "-";
                continue;
            }
            out += (item.kind == MENU_TITLE ? std::string("T") : std::to_string(item.number)) + " " + item.text;
            if (item.submenu) out += " sub";
            if (item.marked) out += " *";
        }
        return out;
    }
    static std::string title(const Menu* m) { return m && m->used_count ? m->items[0].text : "(none)"; }
    // Chooses without a mouse position: it notes the number, arms the click and releases the
    // button, which runs the current menu's handler. The argument is the item number, not the row
    // index; titles and separators are not counted. The handler may open another menu or close the
    // chain, so callers look at current_menu afterwards.
    static void choose(int n)
    {
        ASSERT_NE(current_menu, nullptr);
        current_menu->noted_number = n;
        menu_click_armed = 1;
        current_menu->MouseRelease(1);
    }
    // The player's ship class carries fighters and shuttles (class names FCLASS, SCLASS).
    void ship_class_with_bays(int fighters, int shuttles)
    {
        // Only the list lengths and the class names matter here: each fighter entry points at the
        // same fc_class_ and each shuttle entry at the same sc_class_. With (0, 4) there are no
        // fighter bays and four shuttle bays.
        fc_class_.name = "FCLASS";
        sc_class_.name = "SCLASS";
        ship_class_.fc_list.assign(static_cast<std::size_t>(fighters), &fc_class_);
        ship_class_.sc_list.assign(static_cast<std::size_t>(shuttles), &sc_class_);
        gamer->asset_cache = &ship_class_;
    }
    // A carrier with `count` fighters of its own in its bay.
    DynamicObject* carrier(int count)
    {
        // The definition gets its bay and the class its list of stored craft before init_dynamic
        // builds the object from that definition.
        ObjectDefinition& d = object_definitions.table[static_cast<std::size_t>(station)];
        d.bay_count = 1;
        d.bay_points = {{Vector3d(0, 50, 0), Vector3d(0, 60, 0)}};
        ClassValue* list = list_of({});
        list->items.emplace_back(count_and_class(count, class_for_object_def(fighter)));
        // count is kept beside items, and adding to items directly does not update it, so it is
        // set by hand.
        list->count = 1;
        ObjectWorld::set_variable(class_for_object_def(station), 4, list);
        auto* base = new DynamicObject;
        init_dynamic(base, &region(0), station, nullptr, false);
        set_name(base, "Base");
        region_add_object(&region(0), base, nullptr);
        base->structure_rating = 100;
        return base;
    }

    int fighter = 0, cruiser = 0, station = 0, pod = 0, probe = 0, person = 0, shuttle = 0;
    AssetClass ship_class_, fc_class_, sc_class_;
};

// ---------------------------------------------------------------------------------------------------
// Jump destinations.

class Destinations : public ObjectMenus {
  protected:
    // The galaxy of the test: name, system, quadrant, surface kind.
    void galaxy(std::initializer_list<std::tuple<const char*, const char*, const char*, int>> rows_)
    {
        // Builds a whole new region table for each call, with each region's index equal to its
        // position. Pointers into an earlier galaxy are no longer valid after a second call.
        galaxy_.clear();
        for (auto [name, system, quadrant, kind] : rows_) {
            Region r;
            r.index = static_cast<std::int16_t>(galaxy_.size());
            r.name = string_intern(name);
            r.system_name = string_intern(system);
            r.quadrant_name = string_intern(quadrant);
            r.planet_surface = static_cast<std::uint8_t>(kind);
            r.loaded = 1; // the view order needs no contents
            galaxy_.push_back(r);
        }
        // Taken only after the last push_back, since a growing vector moves its storage and would
        // leave regions pointing at the old one.
        regions = galaxy_.data();
        region_count = static_cast<int>(galaxy_.size());
    }
    std::vector<Region> galaxy_;
};

TEST_F(Destinations, QuadrantsAreListedOnceByTextAndNeverExcludedOrSurfaces)
{
    galaxy({
        {"R0", "S0", "HaZaRd", 0},          // excluded in any case
        {"R1", "S1", "Outer Rim", 0},       //
        {"R2", "S2", "Rim", 0},             // inside an earlier name
        {"R3", "S3", "Quadrant", 0},        // inside the title
        {"R4", "S4", "Deep", 1},            // only a planet surface
        {"R5", "S5", "Outer Rim", 0},       // listed already
        {"R6", "S6", "Core", 0},            //
        {"R7", "S7", "Q1", 0},              {"R8", "S8", "Q2", 0},   {"R9", "S9", "Q3", 0},
        {"R10", "S10", "Q4", 0},            {"R11", "S11", "Q5", 0}, {"R12", "S12", "Q6", 0},
        {"R13", "S13", "Q7", 0},            // the ninth name: the walk stopped
    });
    // The duplicate check looks for the name anywhere in the text already listed, so Rim is lost
    // inside OUTER RIM and Quadrant inside the title. R1 becomes item 1, R6 item 2 and R7 to R12
    // items 3 to 8; with eight names listed, Q7 is left out.
    Menu* m = menu_hsd_quadrant(nullptr, 0);
    EXPECT_EQ(rows(m), "T SELECT QUADRANT,-,1 OUTER RIM sub,2 CORE sub,3 Q1 sub,4 Q2 sub,5 Q3 sub,6 Q4 sub,7 Q5 "
                       "sub,8 Q6 sub");
}

TEST_F(Destinations, TheLocalesOfASystemRunTheOrderWithTheChosenRegion)
{
    galaxy({
        {"Sol Prime", "Sol", "Core", 0},
        {"Vega Gate", "Vega", "Core", 0},
        {"Sol Surface", "Sol", "Core", 2},
        {"Sol Belt", "Sol", "Core", 0},
        {"Far Sol", "Sol", "Rim", 0}, // same system name in another quadrant
        {"Sol Stationz", "Sol", "Core", 0},
        {"Sol Belt", "Sol", "Core", 0}, // repeated names are listed again
    });
    ShipRecord& own = fleet_craft(FLEET_CAPITAL_SHIP, cruiser, "Own");
    player_object = &own;
    order_code = 24;
    order_select_principal(&own, 1);
    menu_hsd_quadrant(nullptr, 0);
    choose(1);
    EXPECT_EQ(hsd_quadrant, galaxy_[0].quadrant_name);
    EXPECT_EQ(rows(current_menu), "T SELECT SYSTEM,-,1 SOL sub,2 VEGA sub");
    choose(1);
    // Within Core and Sol the list keeps regions 0, 3, 5 and 6: region 2 is a surface and region 4
    // lies in the Rim. The last letter of "Sol Stationz" is not shown, yet choosing item 3 still
    // finds region 5.
    EXPECT_EQ(rows(current_menu), "T SELECT LOCALE,-,1 SOL PRIME,2 SOL BELT,3 SOL STATION,4 SOL BELT");
    choose(3);
    EXPECT_EQ(root_menu, nullptr);
    EXPECT_EQ(order_region, &galaxy_[5]);
    EXPECT_EQ(command_view_region, &galaxy_[5]) << "order 24 shows the region instead of jumping";
    EXPECT_EQ(own.region, &region(0));
    EXPECT_EQ(order_principal(), nullptr);

    // A name that is gone from the table is reported, and the order runs without a region.
    command_view_region = nullptr;
    order_code = 24;
    // Running the first order cleared the principal, so it has to be selected again before the
    // second pass.
    order_select_principal(&own, 1);
    menu_hsd_quadrant(nullptr, 0);
    choose(1);
    choose(1);
    // Renamed after the locale menu was built, so the row still says SOL PRIME. The region is
    // looked up by name at the moment of choosing, and that lookup now fails.
    galaxy_[0].name = string_intern("Renamed");
    choose(1);
    EXPECT_EQ(root_menu, nullptr);
    EXPECT_EQ(order_region, nullptr);
    EXPECT_EQ(command_view_region, nullptr);
    std::ifstream log("jxFatalError.log");
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find("Could not find Region Sol Prime"), std::string::npos) << text.str();
}

// ---------------------------------------------------------------------------------------------------
// Fleet Orders and the object menu.

TEST_F(ObjectMenus, FleetOrdersShowTheReasonsOrLeadToAnObjectsOrders)
{
    // The first reason becomes the title, the others become items, and an OK row is added at the
    // end.
    fleet_command_reasons[0] = "No Fleet Command";
    fleet_command_reasons[1] = "Bridge unmanned";
    fleet_command_reasons[2] = "Comms down";
    Menu* m = menu_fleet_orders(nullptr, 0);
    EXPECT_EQ(rows(m), "T NO FLEET COMMAND,1 BRIDGE UNMANNED,2 COMMS DOWN,3 OK");
    choose(1);
    EXPECT_EQ(root_menu, nullptr) << "any choice closes";
    EXPECT_EQ(order_code, 0);

    // Clearing the first reason is enough: the other two are still set, yet the orders menu opens.
    fleet_command_reasons[0] = nullptr;
    ShipRecord& own = fleet_craft(FLEET_CAPITAL_SHIP, cruiser, "Own");
    player_object = &own;
    m = menu_fleet_orders(nullptr, 0);
    EXPECT_EQ(rows(m), "T FLEET ORDERS,-,1 OBJECTS IN REGION sub");
    DynamicObject* wing = object(fighter, "Wing");
    wing->leader = &own; // a wingman of the player's: commandable
    // The contact list is filled by hand in place of a scan. Its region is set to the player's
    // region as well, since the objects menu is opened for that region.
    contact_count = 1;
    contact_list[0].object = wing;
    contact_list[0].colour = 10; // friendly
    contact_list_region = &region(0);
    choose(1);
    EXPECT_EQ(order_code, 25);
    EXPECT_EQ(target_category, 4);
    EXPECT_EQ(menu_region, &region(0));
    ASSERT_NE(current_menu, m);
    choose(1);
    EXPECT_EQ(orders_object, wing);
    EXPECT_EQ(title(current_menu), "ORDERS FOR MUL/MIL WING");

    // Once something was ordered, the list of recently ordered objects leads to its object menu.
    menu_close_all();
    // Passing 1 puts the object on the ordered list, and that makes the second item appear.
    recent_object_push(1, wing);
    m = menu_fleet_orders(nullptr, 0);
    EXPECT_EQ(rows(m), "T FLEET ORDERS,-,1 OBJECTS IN REGION sub,2 RECENTLY ORDERED sub");
    choose(2);
    EXPECT_EQ(title(current_menu), "RECENTLY ORDERED OBJECTS");
    choose(1);
    EXPECT_EQ(commanded_object, wing);
    EXPECT_EQ(zoom_back_available, 1);
    EXPECT_EQ(current_menu->handler, menu_orders_for) << "a commandable craft gets its orders menu";
}

TEST_F(ObjectMenus, TheObjectMenuHandsEachKindToItsOwnMenu)
{
    ShipRecord& capital = fleet_craft(FLEET_CAPITAL_SHIP, cruiser, "Own");
    player_object = &capital;
    DynamicObject* leader = object(person, "Leader");
    // Among persons, crew index 0 leads to the group menu and 7 to the team menu.
    leader->crew_index = 0;
    DynamicObject* trooper = object(person, "Trooper");
    trooper->crew_index = 7;
    DynamicObject* cruiser_object = object(cruiser, "Cruiser");
    cruiser_object->fleet_slot = 60;
    DynamicObject* held = object(probe, "Probe");
    // The menu finds the slot through the probe it holds: opening the menu on the probe object
    // must set current_probe_slot to 6.
    capital.probe_slots[6].probe = held;
    capital.probe_slots[6].state = 2;
    ShipRecord& wing = fleet_craft(5, fighter, "Wing");
    ShipRecord& van = fleet_craft(20, shuttle, "Van");
    ShipRecord& flying = fleet_craft(3, fighter, "Flying");
    flying.state = SLOT_IN_FLIGHT;
    struct Row {
        WorldObject* object;
        MenuHandler handler; // the menu it hands over to, or null
    } const table[] = {
        {leader, menu_group_orders},
        {trooper, menu_team_orders},
        {cruiser_object, menu_orders_for},
        {held, menu_probe},
        {&capital, menu_command_craft},
        {&wing, menu_fc},
        {&van, menu_sc},
        {&flying, nullptr}, // a fighter in flight: no menu at all
    };
    // Each row starts from an empty chain, so the handler compared belongs to the menu just
    // opened. The flying fighter gives null, and its handler is read only after the null test.
    for (const Row& row : table) {
        SCOPED_TRACE(object_name(row.object));
        menu_close_all();
        commanded_object = row.object;
        Menu* m = menu_object_orders(nullptr, 0);
        EXPECT_EQ(m ? m->handler : nullptr, row.handler);
    }
    // These values were left by different rows of the table. The probe row set the slot, and the
    // van was the last craft to open a menu. Shuttles start at fleet slot 17, so slot 20 has craft
    // index 20 - 17 = 3, and the fighter in flight changed nothing.
    EXPECT_EQ(current_probe_slot, 6);
    EXPECT_EQ(menu_craft_index, 3) << "SC-4";
    EXPECT_EQ(menu_craft_record, &van);
    // The cruiser was recorded when its orders menu opened, and no later row put another object
    // ahead of it.
    EXPECT_EQ(recently_ordered_objects[0], cruiser_object);
}

TEST_F(ObjectMenus, ADisabledCargoPodListsTheShuttlesThatCanCollectIt)
{
    ShipRecord& capital = fleet_craft(FLEET_CAPITAL_SHIP, cruiser, "Own");
    player_object = &capital;
    ship_class_with_bays(0, 4);
    ShipRecord& sc1 = fleet_craft(17, shuttle, "SC-1");
    // Shuttle slots run from 17, so 18, 19 and 20 are SC-2, SC-3 and SC-4. Only SC-1 and SC-3 can
    // be sent, and item numbers count the listed rows: item 2 is SC-3.
    fleet(18).state = 3;          // destroyed: not listed
    fleet(19).state = SLOT_FREE;  // in its bay
    fleet(20).state = SLOT_IN_FLIGHT;
    DynamicObject* cargo = object(pod, "Pod");
    cargo->disabled = 1;
    commanded_object = cargo;
    view_mode = 0;
    Menu* m = open_object_menu();
    EXPECT_EQ(object_menu_mode, 0);
    EXPECT_EQ(rows(m), "T ORDERS FOR MUL/MIL POD,1 SC-1 (SCLASS) COLLECT,2 SC-3 (SCLASS) COLLECT");
    EXPECT_EQ(recently_observed_objects[0], cargo);
    choose(1);
    EXPECT_EQ(root_menu, nullptr);
    EXPECT_EQ(sc1.target, cargo) << "SC-1 went to recover the pod";

    // In the fleet-command view the items sit below the zoom-back and priority items: only the shuttle
    // items in positions 3..6 act.
    view_mode = VIEW_FLEET_COMMAND;
    // Cleared so that the second choice has to set the target itself; otherwise the value from the
    // first would pass the check below.
    sc1.target = nullptr;
    m = open_object_menu();
    EXPECT_EQ(rows(m), "T ORDERS FOR MUL/MIL POD,-,1 ZOOM BACK,2 ADD TO PRIORITY LIST,-,3 SC-1 (SCLASS) COLLECT,4 "
                       "SC-3 (SCLASS) COLLECT");
    // The zoom-back and priority items take numbers 1 and 2, so SC-1, item 1 in the other view, is
    // now item 3.
    choose(3);
    EXPECT_EQ(sc1.target, cargo);
}

TEST_F(ObjectMenus, TheGroupMenuTogglesEvacuationOfEveryReadyPerson)
{
    DynamicObject* a = object(person, "Ann");
    DynamicObject* b = object(person, "Bob");
    a->crew_index = 0;
    // The principal and the added person together form the group, and the one menu item acts on
    // both.
    order_select_principal(a, 1);
    order_select_add(b);
    Menu* m = menu_group_orders(nullptr, 0);
    EXPECT_EQ(rows(m), "T GROUP ORDERS,-,1 EVACUATE ");
    choose(1);
    // The item text ends in a space and rows() adds another before the star, hence the two spaces.
    // The same menu is updated in place, so m stays valid.
    EXPECT_EQ(rows(m), "T GROUP ORDERS,-,1 EVACUATE  *");
    EXPECT_NE(a->flags & OBJECT_RECALLED, 0u);
    EXPECT_NE(b->flags & OBJECT_RECALLED, 0u);
    EXPECT_EQ(current_menu, m) << "the menu stays";
    choose(1);
    EXPECT_EQ(a->flags & OBJECT_RECALLED, 0u);
}

// ---------------------------------------------------------------------------------------------------
// A carrier's bay, missiles and system controls.

TEST_F(ObjectMenus, BayCraftTypesLaunchAtTheTargetOrAtOnce)
{
    DynamicObject* base = carrier(2);
    DynamicObject* enemy = object(cruiser, "Enemy");
    orders_object = base;
    order_select_principal(base, 1);
    // The filter is the kind given to the fighter's definition in SetUp. The row shows how many of
    // that type are left in the bay, here both.
    craft_kind_filter = 22;
    Menu* m = menu_bay_craft_types(nullptr, 0);
    // Two craft are launched below, and the first still occupies its launch slot when the second
    // leaves, so at least two slots are needed.
    ASSERT_GT(base->n_launch_slots, 1);
    EXPECT_EQ(rows(m), "T SELECT CRAFT,-,1 FIGHTER.3D (2) sub");

    // Attack: the craft stays in the bay until the target is chosen.
    choose(1);
    EXPECT_EQ(order_launch_craft, fighter);
    EXPECT_EQ(title(current_menu), "FIGHTER.3D ORDERS");
    choose(5); // Fly To, Jump At, Escort, Defend, Attack
    EXPECT_EQ(order_code, 3);
    EXPECT_EQ(base->launch_slots[0].object, nullptr);
    // Stands in for a pick from the target list: the target is set directly, and
    // order_selected_objects then launches the craft and gives it the order.
    order_target = enemy;
    order_selected_objects();
    ASSERT_NE(base->launch_slots[0].object, nullptr);
    EXPECT_EQ(as_dynamic(base->launch_slots[0].object)->target, enemy);

    // SAD launches the other one and orders it at once.
    menu_close_all();
    // The order that just ran consumed the selection, so the carrier has to be made principal
    // again.
    order_select_principal(base, 1);
    menu_bay_craft_types(nullptr, 0);
    choose(1);
    choose(6); // Search And Destroy
    EXPECT_EQ(root_menu, nullptr);
    DynamicObject* second = as_dynamic(base->launch_slots[1].object);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->mission, MISSION_SAD);
    EXPECT_EQ(recently_ordered_objects[0], second);

    // With no craft of the type left, the chain ends without an order.
    order_select_principal(base, 1);
    // Both fighters have left the bay, so the craft type is set by hand and its orders menu is
    // opened directly, without going through the list of types.
    order_launch_craft = fighter;
    craft_kind_filter = 22;
    menu_craft_type_orders(nullptr, 0);
    choose(6);
    EXPECT_EQ(root_menu, nullptr);
    EXPECT_EQ(order_principal(), nullptr);
}

TEST_F(ObjectMenus, ChoosingAMissileQueuesNoCraftLaunch)
{
    DynamicObject* base = carrier(3);
    // Each entry is a count and a definition index. The empty middle store gets no row, so item 2
    // is stores[2], the pod, and not stores[1].
    MissileStore stores[3] = {{2, static_cast<std::int16_t>(cruiser)}, {0, 0}, {4, static_cast<std::int16_t>(pod)}};
    base->missiles = stores;
    base->n_missiles = 3;
    commanded_object = base;
    order_select_principal(base, 1);
    Menu* m = menu_select_missile(nullptr, 0);
    EXPECT_EQ(rows(m), "T SELECT MISSILE,-,1 CRUISER.3D (2) sub,2 POD.3D (4) sub");
    choose(2);
    EXPECT_EQ(order_code, 26);
    // A missile order must leave the craft type at 0; the loop below checks that running the order
    // puts nothing in a launch slot, although the bay holds three fighters.
    EXPECT_EQ(order_launch_craft, 0);
    order_target = object(cruiser, "Enemy");
    order_selected_objects();
    for (int i = 0; i < base->n_launch_slots; ++i) EXPECT_EQ(base->launch_slots[i].object, nullptr) << i;
    // stores is a local array, so the carrier must let go of it before the test returns.
    base->missiles = nullptr;
    base->n_missiles = 0;
}

TEST_F(ObjectMenus, SystemControlsOfACruiser)
{
    DynamicObject* ship = object(cruiser, "Cruiser");
    ship->script_id = 4321;
    object_definitions.table[static_cast<std::size_t>(fighter)].flags |= 0x20; // fighter-like: can be recalled
    DynamicObject* launched = object(fighter, "Launched");
    // The launched fighter names the cruiser both as launcher, by object id, and as home, so it
    // belongs to the ship whose controls are open.
    launched->launcher_id = static_cast<std::int16_t>(object_id(ship));
    launched->home = ship;
    order_select_principal(ship, 1);
    Menu* m = menu_system_controls(nullptr, 0);
    EXPECT_EQ(rows(m), "T SYSTEM CONTROLS,-,1 WEAPONS *,2 LAUNCHES *,3 DONE,-,4 RECALL SHIPS");
    choose(1);
    // The tick means the system is on, while the field means it is off: choosing Weapons removes
    // the tick and sets weapons_off to 1. The menu stays open and is updated in place, unlike
    // after the recall, which closes the chain.
    EXPECT_EQ(ship->weapons_off, 1);
    EXPECT_EQ(rows(m), "T SYSTEM CONTROLS,-,1 WEAPONS,2 LAUNCHES *,3 DONE,-,4 RECALL SHIPS");
    EXPECT_EQ(current_menu, m);
    choose(4);
    EXPECT_EQ(root_menu, nullptr);
    EXPECT_EQ(launched->dock_target, ship) << "the craft it launched is recalled";
}

// ---------------------------------------------------------------------------------------------------
// Weapon, mine and probe menus.

TEST_F(ObjectMenus, WeaponSelectAndMineLaunchKeepTheDesignations)
{
    ShipRecord& capital = fleet_craft(FLEET_CAPITAL_SHIP, cruiser, "Own");
    player_object = &capital;
    MtdState* d = capital.designations;
    ASSERT_NE(d, nullptr);
    // A value different from the mine's slot 2, so the check after firing can tell that the old
    // weapon index was put back.
    d[0].weapon_index = 4;

    // The mine: fired through designation 0 with the mine's slot, then the weapon index is back.
    selected_weapon = 2;
    menu_launch_mine(nullptr, 0);
    EXPECT_EQ(rows(current_menu), "T LAUNCH MINE?,-,1 CONFIRM,2 CANCEL");
    choose(1);
    EXPECT_EQ(root_menu, nullptr);
    EXPECT_EQ(d[0].weapon_index, 4);
    EXPECT_EQ(capital.weapons_armed, 1);

    // An empty slot, not on a hard point.
    selected_weapon = 3;
    EXPECT_EQ(rows(menu_weapon_select(nullptr, 0)), "T WEAPON SELECT (UNKNOWN),-,1 SELECT,2 DESIGNATE FATAL TARGET sub");
    choose(1);
    EXPECT_EQ(d[0].weapon_index, 3);
    // A slot feeding hard point 2 cancels that designation.
    d[2].weapon_index = 3;
    d[2].target = &capital;
    EXPECT_EQ(rows(menu_weapon_select(nullptr, 0)),
              "T WEAPON SELECT (UNKNOWN),-,1 CANCEL FATAL DESIGNATION,2 DESIGNATE FATAL TARGET sub");
    choose(1);
    EXPECT_EQ(d[2].weapon_index, 255);
    EXPECT_EQ(d[2].target, nullptr);

    // Designate: the hostile list opens for order 31; with all eight designations taken it adds nothing.
    DynamicObject* enemy = object(cruiser, "Enemy");
    // Designation 0 is the main one, so the eight that can be taken are 1 to 8. With none free,
    // running the order for the enemy must leave each target as it was.
    for (int i = 1; i <= 8; ++i) d[i].target = &capital;
    menu_weapon_select(nullptr, 0);
    choose(2);
    EXPECT_EQ(order_code, 31);
    EXPECT_EQ(target_category, 13);
    EXPECT_EQ(d[0].weapon_index, 255) << "a non-zero index clears the main designation";
    order_target = enemy;
    order_selected_objects();
    for (int i = 1; i <= 8; ++i) EXPECT_EQ(d[i].target, &capital) << i;
}

TEST_F(ObjectMenus, ProbeMenuBySlotState)
{
    ShipRecord& capital = fleet_craft(FLEET_CAPITAL_SHIP, cruiser, "Own");
    player_object = &capital;
    ProbeSlot& slot = capital.probe_slots[2];

    // An empty slot: the title only, with the zoom-back items when they apply.
    current_probe_slot = 2;
    // Slots count from 0 and titles from 1, so slot 2 is PROBE 3. The slot states used here are 0
    // for empty, 1 for ready and 2 for launched.
    EXPECT_EQ(rows(menu_probe(nullptr, 0)), "T PROBE 3,-");
    menu_close_all();
    zoom_back_available = 1;
    EXPECT_EQ(rows(menu_probe(nullptr, 0)), "T PROBE 3,-,1 ZOOM BACK,2 ADD TO PRIORITY LIST,-");
    menu_close_all();
    zoom_back_available = 0;

    // A ready probe offers Launch, except during a jump.
    slot.state = 1;
    EXPECT_EQ(rows(menu_probe(nullptr, 0)), "T PROBE 3,-,1 LAUNCH");
    menu_close_all();
    Anomaly tunnel;
    // A ship linked to an anomaly counts as jumping, which removes the Launch item. tunnel is a
    // local, so the link is cleared again below.
    capital.anomaly_link = &tunnel;
    EXPECT_EQ(rows(menu_probe(nullptr, 0)), "T PROBE 3,-");
    menu_close_all();
    capital.anomaly_link = nullptr;

    // A launched probe: Silent then Normal leaves mode 0; Detach reloads the pod and empties the slot.
    DynamicObject* p = object(probe, "Probe");
    slot.probe = p;
    slot.state = 2;
    // The slot's number picks the entries in the player's probe_item and probe_state tables, so
    // those at index 2 are prepared to match.
    slot.number = 2;
    gamer->probe_item[2] = EMPTY_ITEM;
    gamer->probe_state[2] = 10;
    EXPECT_EQ(rows(menu_probe(nullptr, 0)), "T PROBE 3 IN ALPHA,-,1 JUMP AT sub,2 NORMAL,3 SILENT,4 DETACH sub");
    EXPECT_EQ(order_principal(), p);
    // The menu is opened again before each choice. Silent sets busy to 1 and Normal brings it back
    // to 0; Detach takes effect only after its own confirm menu.
    choose(3);
    EXPECT_EQ(slot.busy, 1);
    menu_probe(nullptr, 0);
    choose(2);
    EXPECT_EQ(slot.busy, 0);
    menu_probe(nullptr, 0);
    choose(4);
    EXPECT_EQ(rows(current_menu), "T DETACH PROBE?,-,1 CONFIRM,2 CANCEL");
    choose(1);
    EXPECT_EQ(root_menu, nullptr);
    EXPECT_NE(p->life_state, LIFE_ACTIVE);
    EXPECT_EQ(slot.probe, nullptr);
    EXPECT_EQ(slot.state, 0);
    EXPECT_EQ(gamer->probe_state[2], 9) << "the pod was reloaded (here from empty stores)";
}

TEST_F(ObjectMenus, ProbeSelectOpensTheChosenSlot)
{
    ShipRecord& capital = fleet_craft(FLEET_CAPITAL_SHIP, cruiser, "Own");
    player_object = &capital;
    Menu* m = menu_probe_select(nullptr, 0);
    EXPECT_EQ(title(m), "PROBE SELECT");
    // The last slot checks the step from item number to index: item 10 selects slot 9, both in the
    // info list and as the current probe, and the menu that opens shows 10 again.
    choose(10);
    EXPECT_EQ(capital.info_list_index[3], 9);
    EXPECT_EQ(current_probe_slot, 9);
    EXPECT_EQ(title(current_menu), "PROBE 10");
}

} // namespace
