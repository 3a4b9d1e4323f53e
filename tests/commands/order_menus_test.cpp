// Orders of selected objects: the executor over a small world, the readiness of receivers, the orders
// menu of one object, the priority list with its menus and the target menus.
#include "dynamics/combat_fixture.h"
#include "dynamics/object_fixture.h"

#include "commands/menus.h"
#include "commands/order_menus.h"
#include "commands/order_request.h"
#include "commands/recent_objects.h"
#include "commands/tacops.h"
#include "core/display_state.h"
#include "core/start_switches.h"
#include "dynamics/object_init.h"
#include "hud/contact_list.h"
#include "terrain/planet_defs.h"
#include "terrain/terrain_engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int HOSTILE = 7; // a caste hostile to caste 0 both ways

// The fixture adds six object definitions, small builders for objects, features and contacts, and
// helpers that read menus as text and click them. Orders, menus and the priority list live in
// globals, so the tests talk to the code through those and SetUp and TearDown have to reset them.
class OrderMenus : public CombatTest {
  protected:
    void SetUp() override
    {
        CombatTest::SetUp();
        caste_relations[0][HOSTILE] = caste_relations[HOSTILE][0] = 5;
        // The six definitions below, and the building one test adds later, must fit in the
        // reserved room. Growth past it would move the table and leave the objects already made
        // with dangling definition pointers.
        object_definitions.table.reserve(64); // objects keep pointers to their definitions
        // The first argument is the kind that the orders look at: the fighter's 22 comes back as
        // orders_object_kind, and the truck's 18 lies just below the range 19..26 for which code
        // 25 opens a menu.
        fighter = add_definition(22, 0, 0, "FIGHTER.3D");
        cruiser = add_definition(23, 0, 0, "CRUISER.3D");
        station = add_definition(26, 0, 0, "STATION.3D");
        truck = add_definition(18, 0, 0, "TRUCK.3D");
        missile = add_definition(31, 0, 0x4000, "MISSILE.3D");
        pod = add_definition(4, 0, 0, "POD.3D");
        screen_width = 640;
        screen_height = 480;
        menu_anchor = {300, 400};
        recent_objects_clear();
        order_request_reset();
        contact_list_init();
    }
    void TearDown() override
    {
        // Menus are closed through their own code first; nulling current_menu before that would
        // drop the pointer while menus are still open.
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
        current_planet = nullptr;
        // The contents pointer leads into contents_, a member of this fixture. The region outlives
        // a single test, so it has to let go before the vector is destroyed.
        region(0).contents = nullptr;
        region(0).content_count = 0;
        region(0).flags = 0;
        region(0).planet_surface = 0;
        screen_width = screen_height = 0;
        CombatTest::TearDown();
    }

    DynamicObject* object(int definition, const char* name, int caste = 0)
    {
        // spawn takes no caste, so it is written afterwards. Caste 0 is the side the orders are
        // given from; HOSTILE or 3 gives another relation.
        DynamicObject* o = spawn(definition, name);
        o->caste = static_cast<std::uint8_t>(caste);
        return o;
    }
    // The rows of a menu as shown (items are upper case): "T TEXT" title, "-" separator, "N TEXT" item N (" sub" for a submenu).
    static std::string rows(const Menu* m)
    {
        // Builds one comma-separated line so that a whole menu can be compared at once, such as "T
        // SELECT ZONE,-,2 EAST sub,1 NORTH sub". A null menu gives an empty string.
        std::string out;
        for (int i = 0; m && i < m->used_count; ++i) {
            const MenuItem& item = m->items[std::size_t(i)];
            // Free rows are skipped before the comma is added, so they leave no trace in the text.
            if (item.kind == MENU_FREE) continue;
            if (!out.empty()) out += ",";
            if (item.kind == MENU_SEPARATOR) {
                out += "-";
                continue;
            }
            // The number printed is the item's own, not its row. Titles and separators take none,
            // and a sorted menu can show 2 above 1.
            out += (item.kind == MENU_TITLE ? std::string("T") : std::to_string(item.number)) + " " + item.text;
            if (item.submenu) out += " sub";
        }
        return out;
    }
    // The title is the item at index 0. A null or empty menu gives "(none)", so a failed
    // comparison prints something readable instead of crashing.
    static std::string title(const Menu* m) { return m && m->used_count ? m->items[0].text : "(none)"; }
    // Chooses item n of the deepest menu as a click does.
    static void choose(int n)
    {
        // A failed ASSERT returns from this helper alone and the calling test goes on, so tests
        // that use the menu afterwards check current_menu themselves.
        ASSERT_NE(current_menu, nullptr);
        // n is the item number as rows() prints it, not a row index. A choice that opens a submenu
        // makes that one current_menu, so a second choose() acts on the submenu.
        current_menu->noted_number = n;
        menu_click_armed = 1;
        current_menu->MouseRelease(1);
    }
    // The contact list as the radar left it for region 0: each object with its colour.
    static void contacts(std::initializer_list<std::pair<WorldObject*, int>> entries)
    {
        // The list is refilled from the start, so entries of an earlier call do not count any
        // more.
        contact_count = 0;
        for (auto [o, colour] : entries) {
            contact_list[contact_count].object = o;
            contact_list[contact_count].colour = static_cast<std::uint16_t>(colour);
            ++contact_count;
        }
        // The list is marked as belonging to menu_region, so a test must set menu_region before it
        // calls contacts().
        contact_list_region = menu_region;
    }
    // A static object that stands for content `slot` of region 0 (types set by `feature_types`).
    WorldObject* feature(int slot)
    {
        // The objects are held by unique_ptr, so the pointers handed out stay valid when the
        // vector grows.
        features_.push_back(std::make_unique<WorldObject>());
        WorldObject* o = features_.back().get();
        o->flags = OBJECT_WORLD;
        o->region = &region(0);
        // The index is computed from first_content_id, which feature_types() sets to 500, so that
        // call has to come first. Slot 2 then gives index 502.
        o->definition_index = static_cast<std::int16_t>(region(0).first_content_id + slot);
        return o;
    }
    void feature_types(std::initializer_list<int> types)
    {
        // assign() may move the array, which is why the region's pointer and count are set again
        // below on each call.
        contents_.assign(types.size(), RegionContent());
        int i = 0;
        for (int t : types) contents_[static_cast<std::size_t>(i++)].type = static_cast<std::int16_t>(t);
        region(0).contents = contents_.data();
        region(0).content_count = static_cast<std::int16_t>(contents_.size());
        region(0).first_content_id = 500;
    }

    // Indices returned by add_definition, used for spawning and, in the launch tests, as the kind
    // of craft in a bay.
    int fighter = 0, cruiser = 0, station = 0, truck = 0, missile = 0, pod = 0;
    std::vector<std::unique_ptr<WorldObject>> features_;
    std::vector<RegionContent> contents_;
};

// ---------------------------------------------------------------------------------------------------
// The executor.

TEST_F(OrderMenus, TheExecutorCarriesOutEachCodeForTheReadyReceivers)
{
    DynamicObject* a = object(fighter, "A");
    DynamicObject* b = object(fighter, "B");
    DynamicObject* t = object(cruiser, "T", HOSTILE);
    struct Row {
        int code;
        WorldObject* target;
        std::string expect; // "A's target,B's target mission of A"
    } const rows_[] = {
        {1, t, "T,T"},      // both fly to it
        {3, t, "T,T"},      // both attack it
        {3, nullptr, "-,-"}, // a null target clears both
        {21, nullptr, "-,-"},
    };
    for (const Row& row : rows_) {
        SCOPED_TRACE(row.code);
        // Both start with a target so that the rows with a null target have something to clear.
        a->target = b->target = t;
        // The selection is made anew in each round because a finished order empties it, as the
        // checks at the end of the loop show.
        order_select_principal(a, 1);
        order_select_add(b);
        order_code = row.code;
        order_target = row.target;
        // The return value is the menu an order opens. These codes open none, so it is null.
        EXPECT_EQ(order_selected_objects(), nullptr);
        const auto name = [](WorldObject* o) { return std::string(o ? as_dynamic(o)->display_name : "-"); };
        EXPECT_EQ(name(a->target) + "," + name(b->target), row.expect);
        EXPECT_EQ(order_principal(), nullptr);
        EXPECT_EQ(selected_count, 0);
    }
    // Code 21 is the last row, so this is the state it leaves behind.
    EXPECT_EQ(a->action, ACTION_HALT);

    // Codes 9..11 give the principal alone a pick-up mission at the target.
    order_select_principal(a, 1);
    order_select_add(b);
    // A mission given beforehand shows whether the order touched b: it must still be there after
    // the principal got its own.
    b->mission = MISSION_SAD;
    order_code = 10;
    order_target = t;
    order_selected_objects();
    EXPECT_EQ(a->mission, MISSION_GET_TEAM);
    EXPECT_EQ(a->action, ACTION_COLLIDE);
    EXPECT_EQ(a->goal, t);
    EXPECT_EQ(b->mission, MISSION_SAD);

    // Code 13 needs no receiver: the player's target and the commanded object.
    ShipRecord& own = fleet_craft(0, cruiser, "Own");
    player_object = &own;
    // order_target is not set again. Carrying out code 10 emptied the selection but left t as the
    // target, and code 13 uses it without a principal.
    order_code = 13;
    order_selected_objects();
    EXPECT_EQ(own.hud_target, t);
    EXPECT_EQ(commanded_object, t);
}

TEST_F(OrderMenus, WithoutAPrincipalTheCodesThatNeedOneDoNothing)
{
    DynamicObject* a = object(fighter, "A");
    DynamicObject* t = object(cruiser, "T");
    for (int code : {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 14, 17, 21, 22, 23, 28}) {
        SCOPED_TRACE(code);
        // A null principal still takes a place in the selection: with a added, selected_count is
        // 2. The executor has to look at the principal itself, not at the count.
        order_select_principal(nullptr, 1);
        order_select_add(a);
        order_code = code;
        order_target = t;
        // Calls logged in earlier rounds are dropped, so the check below speaks for this code
        // alone.
        logged_calls().clear();
        EXPECT_EQ(order_selected_objects(), nullptr);
        // A request that is carried out ends with a count of 0; one without a principal is
        // returned from early and keeps both entries.
        EXPECT_EQ(selected_count, 2) << "the request is left as it was";
        EXPECT_EQ(a->target, nullptr);
        EXPECT_TRUE(logged_calls().empty());
    }
}

TEST_F(OrderMenus, LaunchFirstMakesTheLaunchedCraftThePrincipal)
{
    // A station with one fighter in its bay.
    object_definitions.table[static_cast<std::size_t>(station)].bay_count = 1;
    object_definitions.table[static_cast<std::size_t>(station)].bay_points = {{Vector3d(0, 50, 0), Vector3d(0, 60, 0)}};
    // The bay's stock is a class list with one entry that packs the count 1 and the fighter's
    // class. The list's count is a field apart from the vector, so it is set by hand after
    // emplace_back.
    ClassValue* list = list_of({});
    list->items.emplace_back(count_and_class(1, class_for_object_def(fighter)));
    list->count = 1;
    // The stock is set on the station's class, not on an object, and before the base is
    // initialised from that definition.
    ObjectWorld::set_variable(class_for_object_def(station), 4, list);
    auto* base = new DynamicObject;
    init_dynamic(base, &region(0), station, nullptr, false);
    set_name(base, "Base");
    region_add_object(&region(0), base, nullptr);
    base->structure_rating = 100;
    DynamicObject* t = object(cruiser, "T", HOSTILE);

    // No craft of that kind in the bay: no principal, so an attack does nothing.
    order_select_principal(base, 1);
    // Setting order_launch_craft makes the executor launch first and give the order to the
    // launched craft in place of the selected carrier.
    order_launch_craft = cruiser;
    order_code = 3;
    order_target = t;
    EXPECT_EQ(order_selected_objects(), nullptr);
    // The launch request is used up even when it fails. The principal is dropped too instead of
    // falling back to the base, which therefore gets no target.
    EXPECT_EQ(order_launch_craft, 0);
    EXPECT_EQ(order_principal(), nullptr);
    EXPECT_EQ(base->target, nullptr);
    EXPECT_EQ(recently_ordered_objects[0], nullptr);

    // The failed attempt emptied the selection and the launch request, so both are set again;
    // order_target still holds t.
    order_select_principal(base, 1);
    order_launch_craft = fighter;
    order_code = 3;
    EXPECT_EQ(order_selected_objects(), nullptr);
    // Stops the test before slot 0 is read if the base got no launch slots.
    ASSERT_GT(base->n_launch_slots, 0);
    WorldObject* craft = base->launch_slots[0].object;
    ASSERT_NE(craft, nullptr);
    // The craft that was launched is noted as recently ordered, not the base that was selected.
    EXPECT_EQ(recently_ordered_objects[0], craft);
    EXPECT_EQ(as_dynamic(craft)->target, t) << "the launched craft took the order";
    EXPECT_EQ(base->target, nullptr);
}

TEST_F(OrderMenus, ReadinessOfFleetRecords)
{
    // An object that is not a fleet record has no slot state to check and is ready; null is not.
    DynamicObject* free_object = object(fighter, "Free");
    EXPECT_FALSE(order_object_ready(nullptr));
    EXPECT_TRUE(order_object_ready(free_object));
    // The state that means ready depends on the slot: slot 3 needs SLOT_IN_FLIGHT, while slots 0,
    // 20, 40 and 66 need SLOT_IN_USE. Slot 55 is refused in that same state.
    struct Row {
        int slot;
        std::uint8_t state;
        bool ready;
    } const rows_[] = {
        {0, SLOT_IN_USE, true},  {0, SLOT_FREE, false},      {3, SLOT_IN_FLIGHT, true}, {3, 4, false},
        {3, SLOT_FREE, false}, // in its bay without a pilot: not launched
        {20, SLOT_IN_USE, true}, {20, SLOT_FREE, false},     {40, SLOT_IN_USE, true},   {66, SLOT_IN_USE, true},
        {55, SLOT_IN_USE, false}, // a further craft is never ready
    };
    for (const Row& row : rows_) {
        SCOPED_TRACE(row.slot);
        // The records are used bare, with flags and state set by hand, so a readiness check that
        // launched or placed a craft would show in the region.
        ShipRecord& r = fleet_records[row.slot];
        r.flags = OBJECT_WORLD | OBJECT_DYNAMIC;
        r.state = row.state;
        EXPECT_EQ(order_object_ready(&r), row.ready);
        EXPECT_EQ(r.region, nullptr) << "nothing was launched";
    }
}

TEST_F(OrderMenus, ZoomDesignateAndOrdersForObjectsNeedNoReceiver)
{
    DynamicObject* t = object(cruiser, "T");
    // The radius decides the zoom expected below: 50 gives 200.
    t->radius = 50.0f;

    // Code 30 zooms only to a target whose region is around the capital ship.
    region(0).loaded = 1;
    // The region is loaded but does not carry flag 0x10 yet, so the first attempt must leave the
    // view alone.
    order_code = 30;
    order_target = t;
    order_selected_objects();
    EXPECT_EQ(tacops_follow_object, nullptr);
    region(0).flags = 0x10;
    // Code and target are still set from the refused attempt, so changing the flag is the sole
    // difference between the two calls.
    order_selected_objects();
    EXPECT_EQ(tacops_follow_object, t);
    EXPECT_EQ(command_view_region, &region(0));
    EXPECT_FLOAT_EQ(tacops_zoom, 200.0f);
    // A depth of 1 also shows that the refused attempt stored no view.
    EXPECT_EQ(tacops_history_depth(), 1) << "the view before the zoom is kept";

    // Code 31 takes the first free missile designation; with all eight taken nothing happens.
    ShipRecord& capital = fleet_craft(0, cruiser, "Flagship");
    player_object = &capital;
    // The record's own array is kept aside and put back at the end of this part, because the array
    // used meanwhile lives on the stack and the record does not.
    MtdState* const own_designations = capital.mtd_states;
    // Nine entries for eight designations: index 0 stays unused, and the first free one is index
    // 1.
    MtdState designations[9];
    capital.mtd_states = designations;
    selected_weapon = 4;
    order_code = 31;
    order_selected_objects();
    EXPECT_EQ(designations[1].target, t);
    EXPECT_EQ(designations[1].weapon_index, 4);
    DynamicObject* other = object(cruiser, "Other");
    // Entry 1 was taken by the order above, so filling 2 to 8 leaves none free. The order for
    // Other must then not overwrite one of them.
    for (int i = 2; i <= 8; ++i) designations[i].target = t;
    order_target = other;
    order_selected_objects();
    for (int i = 1; i <= 8; ++i) EXPECT_EQ(designations[i].target, t) << i;
    capital.mtd_states = own_designations;

    // Code 25 on kinds outside 19..26 opens nothing; on a commandable craft its orders menu.
    for (int kind : {truck, add_definition(27, 0, 0, "BUILDING.3D")}) {
        // The truck's kind 18 and the building's 27 are the values just outside the range at
        // either end.
        order_code = 25;
        order_target = object(kind, "Thing");
        EXPECT_EQ(order_selected_objects(), nullptr);
        EXPECT_EQ(orders_object, nullptr);
    }
    ShipRecord& wing = fleet_craft(2, fighter, "Wing");
    order_code = 25;
    order_target = &wing;
    // Opening the menu uses up the code and makes the craft the principal, so an order chosen next
    // has its receiver.
    Menu* m = order_selected_objects();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(order_code, 0);
    EXPECT_EQ(orders_object, &wing);
    EXPECT_EQ(orders_object_kind, 22);
    EXPECT_EQ(order_principal(), &wing);
    // The title names the fleet craft by its slot, 2, and not by the name "Wing" it was given.
    EXPECT_EQ(title(m), "ORDERS FOR FC-2");
}

TEST_F(OrderMenus, AddingToTheFullPriorityListAsksWhichItemToReplace)
{
    DynamicObject* listed = object(cruiser, "Listed");
    // List 2 of the recent objects is priority_list, and a push goes to its front, slot 0.
    recent_object_push(2, listed);
    order_code = 29;
    order_target = listed;
    EXPECT_EQ(order_selected_objects(), nullptr);
    EXPECT_EQ(priority_list[0], listed);
    EXPECT_EQ(priority_list[1], nullptr) << "a listed object is not added twice";

    // With the object already listed these 19 fill all 20 slots, and each push moves Listed one
    // place back until it sits in slot 19.
    for (int i = 0; i < 19; ++i) recent_object_push(2, object(cruiser, "Filler"));
    DynamicObject* fresh = object(cruiser, "Fresh");
    order_target = fresh;
    // Nothing is added yet. The object moves from order_target to priority_pending_object and
    // waits there for the choice of a slot.
    Menu* m = order_selected_objects();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(title(m), "SELECT PRIORITY ITEM TO REPLACE");
    EXPECT_EQ(priority_pending_object, fresh);
    EXPECT_EQ(order_target, nullptr);
    EXPECT_FALSE(priority_contains(fresh));
    choose(20); // the last row: slot 19, the first object listed
    // The new object takes over the chosen slot itself; the other entries do not move, unlike
    // after a push.
    EXPECT_EQ(priority_list[19], fresh);
    EXPECT_EQ(root_menu, nullptr);
}

// ---------------------------------------------------------------------------------------------------
// The orders menu of one object.

TEST_F(OrderMenus, TheOrdersMenuOffersWhatTheObjectCanDo)
{
    // A station lists its bay and missile items and its systems controls only.
    object_definitions.table[static_cast<std::size_t>(station)].bay_count = 1;
    DynamicObject* base = object(station, "Base");
    // Two fighters are in and the cruiser is out, so the menu shows "FIGHTERS (2)" and no cruiser
    // item. The missile stores of 3 and 2 are added up to "MISSILES (5)".
    LaunchSlot slots[3];
    slots[0].class_id = static_cast<std::int16_t>(fighter);
    slots[1].class_id = static_cast<std::int16_t>(fighter);
    slots[2].class_id = static_cast<std::int16_t>(cruiser);
    slots[2].state = 1; // out
    base->launch_slots = slots;
    base->n_launch_slots = 3;
    MissileStore stores[2] = {{3, 0}, {2, 0}};
    base->missiles = stores;
    base->n_missiles = 2;
    base->structure_rating = base->weapons_rating = 100;
    // The menu takes its object from orders_object, not from its arguments.
    orders_object = base;
    Menu* m = menu_orders_for(nullptr, 0);
    EXPECT_EQ(rows(m), "T ORDERS FOR MUL/MIL BASE,-,1 FIGHTERS (2) sub,2 MISSILES (5) sub,3 SYSTEMS CONTROLS sub");
    menu_close_all();

    // A disabled object: only "Not Operational", after the zoom-back items.
    base->disabled = 1;
    zoom_back_available = 1;
    m = menu_orders_for(nullptr, 0);
    EXPECT_EQ(rows(m), "T ORDERS FOR MUL/MIL BASE,-,1 ZOOM BACK,2 ADD TO PRIORITY LIST,-,-,3 NOT OPERATIONAL");
    menu_close_all();
    // Slots and stores are local arrays, so the object must not keep pointers to them when the
    // test ends.
    base->launch_slots = nullptr;
    base->n_launch_slots = 0;
    base->missiles = nullptr;
    base->n_missiles = 0;

    // A fighter: with the zoom-back items the items shift, their codes do not.
    DynamicObject* fighter_object = object(fighter, "Wing");
    orders_object = fighter_object;
    order_select_principal(fighter_object, 1);
    zoom_back_available = 0;
    m = menu_orders_for(nullptr, 0);
    EXPECT_EQ(rows(m), "T ORDERS FOR MUL/MIL WING,-,1 FLY TO sub,2 JUMP AT sub,3 ESCORT sub,4 DEFEND sub,5 ATTACK "
                       "sub,-,6 SEARCH AND DESTROY,7 COMBAT AIR PATROL,8 SUPPRESS DEFENCES,9 PATROL,10 SWEEP MINES,-,"
                       "11 HALT,12 RETURN TO BASE,13 SYSTEMS CONTROLS sub");
    // With the zoom-back items the items shift by three, their codes stay: "Halt" halts either way.
    for (int zoom : {0, 1}) {
        SCOPED_TRACE(zoom);
        menu_close_all();
        zoom_back_available = static_cast<std::uint8_t>(zoom);
        menu_orders_for(nullptr, 0);
        // The two numbered items in front, zoom back and add to list, move Halt from 11 to 13.
        // Neither selection nor orders_object is set again for the second round.
        choose(zoom ? 13 : 11);
        EXPECT_EQ(fighter_object->action, ACTION_HALT);
        EXPECT_EQ(root_menu, nullptr);
        // Cleared so that the second round cannot pass on the halt of the first.
        fighter_object->action = 0;
    }
}

// ---------------------------------------------------------------------------------------------------
// The priority list.

TEST_F(OrderMenus, RemoveOneNullsTheSlotAndShowsTheListAgainInPlace)
{
    DynamicObject* objects[3] = {object(cruiser, "One"), object(cruiser, "Two"), object(cruiser, "Three")};
    // A push goes to the front, so pushing in reverse leaves One, Two and Three in slots 0, 1 and
    // 2.
    for (int i = 2; i >= 0; --i) recent_object_push(2, objects[i]);
    menu_priority_list(nullptr, 0);
    choose(1); // Remove One
    Menu* items = current_menu;
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(title(items), "SELECT PRIORITY ITEM TO REMOVE");
    EXPECT_EQ(items->used_count, 5) << "title, separator and three rows";
    // The position is copied now because the next choice replaces this menu and the pointer may
    // not outlive it.
    const int x = items->x0, y = items->y0;
    choose(2);
    EXPECT_EQ(priority_list[0], objects[0]);
    // Slots keep their index after a removal, so code that walks the list has to step over nulls
    // instead of stopping at the first.
    EXPECT_EQ(priority_list[1], nullptr) << "not compacted";
    EXPECT_EQ(priority_list[2], objects[2]);
    Menu* again = current_menu;
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(title(again), "SELECT PRIORITY ITEM TO REMOVE");
    EXPECT_EQ(again->used_count, 4);
    EXPECT_EQ(again->x0, x);
    EXPECT_EQ(again->y0, y);
    // The new list hangs from the root menu in place of the old one; repeated removals do not nest
    // menus deeper.
    EXPECT_EQ(again->parent, root_menu);

    // An empty list shows its title alone.
    menu_close_all();
    for (WorldObject*& o : priority_list) o = nullptr;
    priority_menu_mode = 4;
    EXPECT_EQ(rows(menu_priority_items(nullptr, 0)), "T NO PRIORITY ITEMS,-");
}

TEST_F(OrderMenus, FiltersAddAndRemoveByRelationAndClass)
{
    ShipRecord& own = fleet_craft(0, cruiser, "Own");
    player_object = &own;
    command_view_region = &region(0);
    DynamicObject* enemy = object(cruiser, "Enemy", HOSTILE);
    DynamicObject* ally = object(cruiser, "Ally");
    DynamicObject* neutral = object(cruiser, "Neutral", 3);
    DynamicObject* wing = object(fighter, "Wing", 3);
    caste_relations[0][3] = caste_relations[3][0] = 0; // neither friendly nor hostile
    // These check the premises: with the relations above, Ally is friendly and caste 3 is neither.
    // Should one fail, the results of the filters below would mean nothing.
    ASSERT_TRUE(object_is_friendly(&own, ally));
    ASSERT_FALSE(object_is_hostile(&own, neutral, false));
    ASSERT_FALSE(object_is_friendly(&own, neutral));

    // Mode 1 adds and mode 2 removes; sub is for items that open a submenu, and 0 means there is
    // none. The mode is reset by each choice, so it has to be set before the menu is opened again.
    const auto filter = [&](int mode, int item, int sub = 0) {
        priority_filter_mode = mode;
        menu_priority_filter(nullptr, 0);
        choose(item);
        if (sub) choose(sub);
        EXPECT_EQ(root_menu, nullptr);
        EXPECT_EQ(priority_filter_mode, 0);
    };
    filter(1, 2); // Add All, Neutral
    EXPECT_TRUE(priority_contains(neutral));
    // The relation filter does not look at the class: cruiser and fighter of caste 3 both get in,
    // and the player's own craft stays out.
    EXPECT_TRUE(priority_contains(wing));
    EXPECT_FALSE(priority_contains(enemy) || priority_contains(ally) || priority_contains(&own));
    for (WorldObject*& o : priority_list) o = nullptr;
    filter(1, 6, 3); // Add All, Class, Fighters
    EXPECT_TRUE(priority_contains(wing));
    EXPECT_FALSE(priority_contains(neutral));

    // The list now holds a hostile, a friendly and a neutral object, so removing by relation must
    // take out exactly one of them.
    recent_object_push(2, enemy);
    recent_object_push(2, ally);
    filter(2, 1); // Remove All, Hostile
    EXPECT_FALSE(priority_contains(enemy));
    EXPECT_TRUE(priority_contains(ally) && priority_contains(wing));

    // A 21st addition of a filter drops the object in slot 19.
    for (WorldObject*& o : priority_list) o = nullptr;
    // The fillers are hostile as well, but they are listed already, so the filter has just Enemy
    // and Late left to add.
    for (int i = 0; i < 20; ++i) recent_object_push(2, object(cruiser, "Filler", HOSTILE));
    WorldObject* oldest = priority_list[19];
    DynamicObject* late = object(cruiser, "Late", HOSTILE);
    filter(1, 1); // Enemy and Late are added: the two oldest entries drop
    EXPECT_TRUE(priority_contains(late));
    EXPECT_FALSE(priority_contains(oldest));
}

TEST_F(OrderMenus, ToggleRemovesAddsOrAsksWhichToReplace)
{
    DynamicObject* a = object(cruiser, "A");
    EXPECT_EQ(priority_toggle(a), nullptr);
    EXPECT_TRUE(priority_contains(a));
    EXPECT_EQ(priority_toggle(a), nullptr);
    EXPECT_FALSE(priority_contains(a));
    // Twenty entries fill the list, so the same call that added a above now has to ask.
    for (int i = 0; i < 20; ++i) recent_object_push(2, object(cruiser, "Filler"));
    Menu* m = priority_toggle(a);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(title(m), "SELECT PRIORITY ITEM TO REPLACE");
    // Row 3 stands for slot 2, since rows count from 1 and slots from 0.
    choose(3);
    EXPECT_EQ(priority_list[2], a);
    std::string text;
    // The text is appended to, with a leading "|" per item. The list is still full here: a is in
    // it and gets the remove text, B is not and gets the replace text.
    priority_item_text(text, nullptr, 2, a);
    priority_item_text(text, nullptr, 2, object(cruiser, "B"));
    EXPECT_EQ(text, "|Remove from priority List|Replace Priority item");
}

// ---------------------------------------------------------------------------------------------------
// The target menus.

TEST_F(OrderMenus, CategoriesListTheMatchingContacts)
{
    ShipRecord& own = fleet_craft(0, cruiser, "Own");
    player_object = &own;
    // The order of the types gives the slots used below: gate 0, flux field 1, wormhole 2 and
    // planet 3.
    feature_types({4, 5, 6, 1});
    WorldObject* gate = feature(0);
    WorldObject* flux = feature(1);
    WorldObject* hole = feature(2);
    WorldObject* planet = feature(3);
    DynamicObject* enemy = object(cruiser, "Enemy", HOSTILE);
    DynamicObject* dart = object(missile, "Dart", HOSTILE);
    DynamicObject* crate = object(pod, "Crate");
    DynamicObject* a = object(fighter, "A"); // made first: a new object marks the contact list stale
    menu_region = &region(0);
    contacts({{gate, 111}, {flux, 92}, {hole, 127}, {planet, 99}, {&own, 10}, {enemy, 79}, {dart, 15}, {crate, 9}});

    // Runs one category for one order code and returns what it listed: dynamic objects by name,
    // features by their content slot. The result depends on both values, as category 2 gives "0 2"
    // for code 2 but "0 1 2" for code 1.
    const auto listed = [&](int category, int code) {
        target_category = category;
        order_code = code;
        Menu* m = menu_target_category(nullptr, 0);
        std::string names;
        // target_menu_objects is indexed by item number, so it is read from 1 and ends at the
        // first null or at the capacity.
        for (int n = 1; n <= TARGET_MENU_CAPACITY && target_menu_objects[n]; ++n) {
            const DynamicObject* d = as_dynamic(target_menu_objects[n]);
            names += (names.empty() ? "" : " ") +
                     std::string(d ? d->display_name : std::to_string(target_menu_objects[n]->definition_index - 500));
        }
        EXPECT_EQ(m->strip_column, 3);
        menu_close_all();
        return names;
    };
    EXPECT_EQ(listed(2, 2), "0 2") << "jump at: gates and wormholes, no flux field";
    EXPECT_EQ(listed(2, 1), "0 1 2");
    EXPECT_EQ(listed(0, 1), "3");
    EXPECT_EQ(listed(13, 3), "Enemy") << "a hostile missile is not listed";
    EXPECT_EQ(listed(7, 3), "Dart");
    EXPECT_EQ(listed(4, 3), "") << "the player's craft is only a support unit";
    EXPECT_EQ(listed(15, 3), "Own");
    EXPECT_EQ(listed(12, 8), "Crate");

    // The title, and the choice that orders.
    target_category = 5;
    order_code = 3;
    // The principal is what makes the choice below an order; the listings above needed none.
    order_select_principal(a, 1);
    EXPECT_EQ(title(menu_target_category(nullptr, 0)), "ENEMY OBJECTS IN ALPHA");
    choose(1);
    EXPECT_EQ(a->target, enemy);
    EXPECT_EQ(root_menu, nullptr);
}

TEST_F(OrderMenus, EntryMenusPresetTargetsAndNothing)
{
    DynamicObject* a = object(fighter, "A");
    DynamicObject* t = object(cruiser, "T", HOSTILE);
    menu_region = &region(0);

    // With a preset target no menu opens: the order goes at once.
    for (MenuHandler entry : {menu_target_types, menu_tac_targets, menu_nav_targets}) {
        // Target and selection are set up again for each entry menu, since the one before gave a
        // its target and emptied the selection.
        a->target = nullptr;
        order_select_principal(a, 1);
        order_code = 3;
        order_preset_target = t;
        EXPECT_EQ(entry(nullptr, 0), nullptr);
        EXPECT_EQ(root_menu, nullptr);
        EXPECT_EQ(a->target, t);
        // A preset serves one order. If it stayed, the next entry menu would order at once instead
        // of opening.
        EXPECT_EQ(order_preset_target, nullptr);
    }

    // "Nothing (disable)" with an attack clears the receivers' targets.
    order_select_principal(a, 1);
    order_code = 3;
    Menu* m = menu_target_types(nullptr, 0);
    EXPECT_EQ(rows(m), "T TARGETS IN ALPHA,-,1 PLANETS sub,2 MOONS sub,3 NAVIGATION sub,4 HAZARD sub,-,5 SUPPORT "
                       "UNITS sub,6 FRIENDLY sub,7 ENEMY sub,8 DISABLED sub,9 THREAT sub,10 TRACTOR sub,11 FATAL "
                       "sub,12 SOS sub,13 OTHER sub,-,14 RECENTLY OBSERVED sub,15 PRIORITY LIST sub,16 NOTHING (DISABLE)");
    choose(16);
    EXPECT_EQ(a->target, nullptr);
    EXPECT_EQ(root_menu, nullptr);

    // Adding to the priority list offers neither the list nor "Nothing"; a surface region no features.
    order_code = 29;
    // The flag is set for this one menu and taken back right after, because the navigation menu
    // below expects the planets again.
    region(0).planet_surface = 1;
    m = menu_target_types(nullptr, 0);
    EXPECT_EQ(rows(m).find("PLANETS"), std::string::npos);
    EXPECT_EQ(rows(m).find("PRIORITY"), std::string::npos);
    region(0).planet_surface = 0;
    menu_close_all();

    // The language texts give the tactical and navigation entries.
    order_code = 6;
    m = menu_tac_targets(nullptr, 0);
    EXPECT_EQ(title(m), "TACTICAL TARGETS IN ALPHA");
    // The separator under the title counts as well: 2 for title and separator, 9 categories, 1
    // separator and 3 last items make 15.
    EXPECT_EQ(m->used_count, 15) << "title, 9 categories, separator, recently observed, priority, nothing";
    menu_close_all();
    order_code = 1;
    m = menu_nav_targets(nullptr, 0);
    // For this menu the expected rows end with the priority items; there is no "Nothing" to
    // choose.
    EXPECT_EQ(rows(m), "T NAVIGATION TARGETS IN ALPHA,-,1 PLANETS sub,2 MOONS sub,3 NAVIGATION sub,4 HAZARD "
                       "sub,-,5 RECENTLY OBSERVED sub,6 PRIORITY ITEMS sub");
}

TEST_F(OrderMenus, ALanguageTitleIsNoFormat)
{
    // The region name replaces the first %s and the rest is copied as it stands. Used as a printf
    // format, the text would read arguments that were never passed, and %n would even write
    // through one.
    EXPECT_EQ(title_with_region("Targets In %s (%d%%) %s|-|A", "Alpha"), "Targets In Alpha (%d%%) %s|-|A");
    EXPECT_EQ(title_with_region("No region %d", "Alpha"), "No region %d");
    // The merged text replaces the menu's wording with one that has format signs in the title and
    // a single category item.
    message_body_merge("MENU_TAC_TARGETS \"In %s %n %d|-|One\"\n");
    menu_region = &region(1);
    order_code = 1;
    Menu* m = menu_tac_targets(nullptr, 0);
    EXPECT_EQ(title(m), "IN BETA %N %D");
    // The one category item of the text still opens its category; no item is taken for a missing one.
    choose(1);
    EXPECT_EQ(target_category, 15);
}

TEST_F(OrderMenus, MissionZonesByRaceAndCasteThenZonesAndScenes)
{
    load_race_names();
    load_affiliation_names();
    // The two regions differ in race alone, so equal race names would turn the two pairs below
    // into one.
    ASSERT_STRNE(race_name(1), race_name(2));
    PlanetDef planet;
    planet.size = 4;
    // Each region carries its owner as two texts, race in name_a and caste in name_b, and the
    // menus group the zones by that pair.
    TerrainRegion ours, theirs;
    std::snprintf(ours.name_a, sizeof ours.name_a, "%s", race_name(1));
    std::snprintf(ours.name_b, sizeof ours.name_b, "%s", affiliation_name(0));
    std::snprintf(theirs.name_a, sizeof theirs.name_a, "%s", race_name(2));
    std::snprintf(theirs.name_b, sizeof theirs.name_b, "%s", affiliation_name(0));
    Mzone zones[3];
    const char* names[3] = {"North", "South", "East"};
    TerrainRegion* owners[3] = {&ours, &theirs, &ours};
    // The zones form a linked list North, South, East; the last one keeps its null next pointer,
    // which ends the walk.
    for (int i = 0; i < 3; ++i) {
        std::snprintf(zones[i].name, sizeof zones[i].name, "%s", names[i]);
        zones[i].region = owners[i];
        zones[i].zone_x = 1;
        zones[i].zone_z = 2;
        if (i < 2) zones[i].next = &zones[i + 1];
    }
    planet.first_mzone = &zones[0];
    SceneDef layout;
    std::snprintf(layout.name, sizeof layout.name, "outpost");
    MzoneScene scene;
    scene.scene = &layout;
    scene.x = 1000;
    scene.z = 2000;
    // East alone has a scene, so choosing it can lead on to a scene that can be picked.
    zones[2].first_scene = &scene;

    // Without a planet the menus are titles alone.
    EXPECT_EQ(rows(menu_select_region_type(nullptr, 0)), "T SELECT REGION TYPE,-");
    menu_close_all();

    current_planet = &planet;
    command_view_region = &region(0);
    Menu* m = menu_select_region_type(nullptr, 0);
    // Title, separator and two pairs make 4 rows for the three zones.
    EXPECT_EQ(m->used_count, 4) << "two zones of one race and caste give one item";
    // Sorted, each item keeps the number of its pair in list order: 1 is the pair of North and East.
    choose(1);
    Menu* zones_menu = current_menu;
    EXPECT_EQ(zones_menu->max_rows, 999);
    // The rows are sorted by name, but the numbers follow the zone list: North 1, East 2. South
    // belongs to the other pair and is not counted.
    EXPECT_EQ(rows(zones_menu), "T SELECT ZONE,-,2 EAST sub,1 NORTH sub");
    // Number 2 is in the first row; choosing by row would have picked North.
    choose(2);
    ASSERT_NE(tacops_selected_zone, nullptr);
    EXPECT_STREQ(tacops_selected_zone->name, "East");
    EXPECT_FLOAT_EQ(tacops_zoom, TACOPS_ZONE_ZOOM);
    EXPECT_EQ(title(current_menu), "SELECT SCENE");
    // With a half side of 400, the distance from the middle to a corner is the root of 400² +
    // 400², about 565.685.
    choose(1);
    // The scene's 800 x 800 square about (1000, 2000): range to a corner; the point by the zone's place.
    EXPECT_NEAR(scene_range, 565.685, 1e-3);
    // Half the planet's extent: 4 * 102400 / 2 = 204800. The zone's z counts against the first
    // coordinate, 1000 - (2 - 204800) = 205798, and its x towards the second, 2000 + (1 - 204800)
    // = -202799.
    const double h = 4 * 102400.0 / 2;
    EXPECT_DOUBLE_EQ(scene_point[0], 1000 - (2 - h));
    EXPECT_DOUBLE_EQ(scene_point[1], 2000 + (1 - h));
    EXPECT_EQ(target_category, 14);
    // Choosing the scene also sets menu_region, which takes the region of the command view.
    EXPECT_EQ(menu_region, &region(0));
}

} // namespace
