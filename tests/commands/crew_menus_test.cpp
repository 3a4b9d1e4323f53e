// The menus of a shuttle and its vehicle: crew lists, transfers and away teams, the teams on foot and
// their orders, the holds and their transfers, and the vehicle and drone menus on a planet.
#include "commands/crew_menus.h"

#include "commands/hud_hot_spots.h"
#include "commands/menus.h"
#include "commands/object_queries.h"
#include "commands/order_request.h"
#include "core/angles.h"
#include "core/display_state.h"
#include "core/game_random.h"
#include "crew/craft_readiness.h"
#include "crew/crew_member.h"
#include "crew/crew_messages.h"
#include "crew/gamer.h"
#include "data/asset_classes.h"
#include "data/item_defs.h"
#include "dynamics/dynamic_object.h"
#include "flight/cargo_transfer.h"
#include "hud/view_state.h"
#include "support/temp_dir.h"
#include "terrain/terrain_height.h"
#include "world/fleet_records.h"
#include "world/region_lists.h"
#include "world/world_fixture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The texts of the crew messages queued since the last clear.
std::vector<std::string> queued;
// Installed as message_observer by SetUp, so it sees messages as they are queued. A message
// without text is kept as an empty string: the vectors the tests compare then still count it.
void note_message(const CrewMessage& m)
{
    queued.emplace_back(m.text ? m.text : "");
}

constexpr int SPACE = 0;
constexpr int PLANET = 2;
// Two numberings describe one place. The codes here (842, 883) are what a crew member's location()
// returns, while the cabins (75, 91) are room ids, which crew_duty_code() returns. A helper that
// places a person needs the matching pair.
constexpr int SHUTTLE_CODE = 842; // crew of shuttle 0
constexpr int VEHICLE_CODE = 883; // crew of vehicle 0
constexpr int SHUTTLE_CABIN = 75;
constexpr int VEHICLE_CABIN = 91;

// The least a CrewMember needs to show up in a crew list: present, full life, a roster number and
// a location code. The constructor sets the code but joins no room; person() does that through
// enter_location().
class Walker : public CrewMember {
  public:
    Walker(int roster, int code)
    {
        roster_index_ = static_cast<std::int16_t>(roster);
        state = CREW_PRESENT;
        location_code = static_cast<std::int16_t>(code);
        life = 100;
    }
    std::int16_t rest_place(std::int16_t) override { return -1; }
};

// A carrier with two shuttles of 100 cargo units and one vehicle of 50.
const char menu_classes[] = R"(
CLASS {
  ASSET { CARRIER, menu carrier, Carrier, MENUS.3D, 1 }
  CRAFTS { shuttle, transport, S.3D, 0, 2 }
  CRAFTS { gv, rover, G.3D, 0, 1 }
}
CLASS {
  ASSET { SHUTTLE, transport, Bus, S.3D, 0 }
  CARGOBAY { 1, 100 }
}
CLASS {
  ASSET { gv, rover, Rover, G.3D, 0 }
  CARGOBAY { 1, 50 }
}
)";

// Items 10 and 40 take 1 unit, item 188 takes 20.
std::string menu_items()
{
    // Sizes decide when a hold is full. With 100 units a shuttle takes five of item 188, and a
    // vehicle with 50 takes two with 10 units left over. Kinds not listed here get size 0.
    const std::map<int, int> sizes = {{10, 1}, {40, 1}, {188, 20}};
    std::string body;
    // One line is written for every kind, in order, so that a line's place in the text is its
    // kind; leaving out the unused kinds would shift 40 and 188.
    for (int kind = 0; kind < ITEM_KIND_COUNT; ++kind) {
        const auto found = sizes.find(kind);
        char line[96];
        // The padded columns come to 60 characters and the fixed tail is short, so a line fits in
        // the 96 bytes and snprintf does not cut off the newline that separates the items.
        std::snprintf(line, sizeof line, "   %-20s%-7d%-6d%-6s%-13s%-5d1CARGO         0     100\n",
                      kind == 40 ? "ORE" : "GOODS", 1, 0, "CM", "", found == sizes.end() ? 0 : found->second);
        body += line;
    }
    return body;
}

// Builds a game with a carrier, empty bays and a person-free roster on top of WorldTest's regions,
// then lets a test place craft and people with fly(), craft(), person() and on_foot(). Menus are
// driven as a player would, with open() and choose(), and compared as one string from rows().
// Nearly everything set here is global, so whatever SetUp or a test changes must be put back in
// TearDown.
class CrewMenus : public WorldTest {
  protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        fill_sine_table();
        // Kept before game_srand() reseeds the shared generator at the end of SetUp; TearDown puts
        // it back so that later tests draw the numbers they would have drawn anyway.
        saved_state_ = game_rand_state();
        for (int i = 0; i < 4; ++i) region(i).loaded = 1;
        craft_definition_ = add_definition(22, 0);
        pod_definition_ = add_definition(4, 0, 0, "CARGO2.3D");
        person_definition_ = add_definition(5, 0, 0, "MARINE.3D");
        cwd_ = std::make_unique<ScopedCwd>(scratch_.path());
        asset_list.Parse(menu_classes);
        items_parse(menu_items());
        gamer = new Gamer;
        // The same model name as in the CARRIER entry of menu_classes, which ties this ship to the
        // class with two shuttles and one vehicle.
        std::snprintf(gamer->asset_model, sizeof gamer->asset_model, "MENUS.3D");
        std::snprintf(gamer->name, sizeof gamer->name, "CMDR");
        for (int k = 0; k < CAPITAL_SYSTEM_COUNT; ++k) gamer->systems[k].init(k, k);
        // Has to come before any call of person(), because room() looks its rooms up in
        // gamer->locations.
        gamer->build_ship_locations();
        gamer->has_carrier = 1;
        for (int k = 0; k < CRAFT_RECORD_COUNT; ++k) {
            gamer->shuttles[k].shuttle_bay_init(k);
            gamer->other_craft[k].oc_bay_init(k);
            gamer->drones[k].drone_bay_init();
        }
        ShipRecord& ship = fleet(FLEET_CAPITAL_SHIP);
        ship.fleet_slot = FLEET_CAPITAL_SHIP;
        // The capital ship is in the list of the space region in every test, which matters to a
        // test that counts the objects there.
        region_add_object(&region(SPACE), &ship, nullptr);
        screen_width = 640;
        screen_height = 480;
        menu_anchor = {300, 400};
        view_mode = VIEW_COMMAND_CRAFT;
        test_ground = TestGround{};
        queued.clear();
        message_observer = note_message;
        game_srand(5);
    }
    // Menus and order selections are dropped first, while the gamer and the objects they may refer
    // to still exist. The gamer goes next, then the item and class tables, and the base class
    // clears the world last.
    void TearDown() override
    {
        menu_close_all();
        open_menu_count = 0;
        current_menu = nullptr;
        menu_anchor = MenuAnchor();
        menu_click_armed = 0;
        order_request_reset();
        crew_menus_reset();
        hud_hot_spots_reset();
        view_mode = -1;
        screen_width = screen_height = 0;
        // The fleet records outlive the test, and the drone test stores pointers to its own region
        // objects here; left in place they would dangle in the next test.
        for (int n = 0; n < 16; ++n) fleet_records[FLEET_CAPITAL_SHIP].drone_slots[n] = nullptr;
        player_object = nullptr;
        message_observer = nullptr;
        queued.clear();
        test_ground = TestGround{};
        delete gamer;
        gamer = nullptr;
        items_free();
        asset_list.Free();
        cwd_.reset();
        game_rand_set_state(saved_state_);
        WorldTest::TearDown();
    }

    ShipLocation* room(int id) const { return list_nth(gamer->locations.get(), id); }
    // A person of the roster at a location code in a room.
    void person(int i, int code, int room_id)
    {
        // Maps a roster number to its slot: 0 is the first officer, 17 to 36 are the system
        // engineers, and 77 onwards the marines, so 77 becomes marines[0] and is shown as MARINE
        // #1. Numbers from 1 to 16 or 37 to 76 would give a negative index and must not be passed.
        std::unique_ptr<CrewMember>* slot = i == 0    ? &gamer->officers[0]
                                            : i <= 36 ? &gamer->system_engineers[i - 17]
                                                      : &gamer->marines[i - 77];
        *slot = std::make_unique<Walker>(i, code);
        (*slot)->enter_location(room(room_id));
    }
    // Fleet record `slot` as a craft in a region, with an empty away team.
    ShipRecord* craft(int slot, int region_index, const Vector3d& at = Vector3d())
    {
        // Works on the fixed fleet record and allocates nothing, so a second call for the same
        // slot changes the same craft. Unlink the record from its region before adding it again.
        ShipRecord* r = &fleet(slot);
        r->definition_index = static_cast<std::int16_t>(craft_definition_);
        r->definition = &object_definitions.table[static_cast<std::size_t>(craft_definition_)];
        r->radius = 10.0f;
        r->fleet_slot = static_cast<std::int16_t>(slot);
        r->state = SLOT_IN_USE;
        r->position = at;
        // 255 marks a free place in the team. Zero would not do, since 0 is the commander's roster
        // number.
        std::fill(std::begin(r->away_team), std::end(r->away_team), std::uint8_t(255));
        region_add_object(&region(region_index), r, nullptr);
        return r;
    }
    // The player flies shuttle 0 (slot 17) or drives vehicle 0 (slot 33); the HUD notes his craft.
    ShipRecord* fly(int slot, int region_index)
    {
        ShipRecord* r = craft(slot, region_index);
        player_object = r;
        // Slots from 33 up are vehicles (class 3), the ones below are shuttles (class 2), and the
        // index counts from the first slot of the kind: slot 17 gives class 2, index 0, and slot
        // 33 class 3, index 0. A test that wants the menus to look at another craft overrides
        // these after calling fly().
        menu_craft_class = slot >= 33 ? 3 : 2;
        menu_craft_index = slot >= 33 ? slot - 33 : slot - 17;
        menu_craft_record = r;
        return r;
    }
    DynamicObject* on_foot(int crew, const char* name, int region_index)
    {
        DynamicObject* o = new_object(person_definition_);
        o->crew_index = static_cast<std::int16_t>(crew);
        // A heap copy with room for the terminator, so the object does not point into the caller's
        // string.
        o->display_name = new char[std::strlen(name) + 1];
        std::strcpy(o->display_name, name);
        region_add_object(&region(region_index), o, nullptr);
        return o;
    }

    // The rows of a menu: "T TEXT" title, "-" separator, "N TEXT" item N (" sub" submenu, " ~" toggle,
    // " *" marked).
    static std::string rows(const Menu* m)
    {
        // A null menu gives an empty string. Free items are skipped without leaving a comma, and
        // the item numbers are printed as stored, so gaps in the numbering stay visible in the
        // expected strings.
        std::string out;
        for (int i = 0; m && i < m->used_count; ++i) {
            const MenuItem& item = m->items[std::size_t(i)];
            if (item.kind == MENU_FREE) continue;
            if (!out.empty()) out += ",";
            if (item.kind == MENU_SEPARATOR) {
                out += "-";
                continue;
            }
            out += (item.kind == MENU_TITLE ? std::string("T") : std::to_string(item.number)) + " ";
            std::string shown = item.text;
            if (!item.columns.empty()) { // the columns as laid out, each upper case
                shown.clear();
                // Columns are joined with a bar, so ORE and 6 read "ORE|6".
                for (const std::string& c : item.columns) shown += (shown.empty() ? "" : "|") + c;
                // The cast to unsigned char is needed because toupper is undefined for negative
                // values, which a plain char may hold.
                for (char& ch : shown) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            }
            out += shown;
            // Each mark brings its own leading space. A double space in an expected row, as in
            // "EVACUATE  ~", therefore means that the item's text itself ends in a space.
            if (item.submenu) out += " sub";
            if (item.toggle) out += " ~";
            if (item.marked) out += " *";
        }
        return out;
    }
    // Calls the handler the way a root menu is opened, with no parent menu and item 0, and returns
    // what is then the deepest menu.
    static std::string open(MenuHandler handler)
    {
        handler(nullptr, 0);
        return rows(current_menu);
    }
    // Chooses item n of the deepest menu as a click does; the rows of the deepest menu afterwards.
    static std::string choose(int n)
    {
        // Distinguishes a click with no menu open from one that closed the menus, so a test that
        // loses its menu too early shows "(none)" instead of crashing.
        if (!current_menu) return "(none)";
        // The number and the armed click must be set before the release, which acts on them. The
        // release may open a submenu or close the chain, so current_menu is read afresh
        // afterwards.
        current_menu->noted_number = n;
        menu_click_armed = 1;
        current_menu->MouseRelease(1);
        return current_menu ? rows(current_menu) : "(closed)";
    }
    static std::vector<std::string> messages() { return queued; }
    // The team's roster numbers in the order of their places, with the free ones left out.
    static std::vector<int> away(const ShipRecord* r)
    {
        std::vector<int> out;
        for (std::uint8_t id : r->away_team)
            if (id != 255) out.push_back(id);
        return out;
    }

    int craft_definition_ = 0, pod_definition_ = 0, person_definition_ = 0;
    std::uint32_t saved_state_ = 0;
    TempDir scratch_;
    // Declared after scratch_ and so destroyed before it: the working directory is left before the
    // temporary directory goes away, even if TearDown did not get as far as the reset.
    std::unique_ptr<ScopedCwd> cwd_;
};

// ---------------------------------------------------------------------------------------------------
// Crew.

TEST_F(CrewMenus, AShuttleWithoutAVehicleOffersNeitherTheVehicleNorTheShuttleAsDestination)
{
    fly(17, PLANET);
    person(77, SHUTTLE_CODE, SHUTTLE_CABIN);
    EXPECT_EQ(open(menu_sc_crew), "T MENU_GEN_CREW,-,1 MENU_GEN_SHUTTLE sub");
    EXPECT_EQ(choose(1), "T SC-1 MENU_GEN_CREW,-,1 MENU_GEN_TRANSFERTO sub,-,2 MARINE #1 ~");
    EXPECT_EQ(transfer_destinations, 4);
    // Items are numbered by what is listed. The away team is item 1 here and item 2 where the
    // vehicle is offered as well, so the same choose() number means different destinations in
    // different tests.
    EXPECT_EQ(choose(1), "T MENU_GEN_TRANSFERTO,-,1 MENU_GEN_AWAYTEAM");

    // With a vehicle, people on foot and an away team, every root item shows.
    menu_close_all();
    // The index of the vehicle aboard. Zero is vehicle 0, not "none"; the tests use 99 for an
    // empty bay.
    gamer->shuttles[0].carried_oc = 0;
    // Place 5 with the places before it free: a team need not be packed from the front to count as
    // present.
    fleet_records[17].away_team[5] = 77;
    on_foot(78, "Walker", PLANET);
    EXPECT_EQ(open(menu_sc_crew), "T MENU_GEN_CREW,-,1 MENU_GEN_SHUTTLE sub,2 MENU_GEN_ATV sub,3 MENU_GEN_AWAYTEAM sub,"
                                  "4 MENU_GEN_DEPLOYEDTEAMS sub");
    choose(2);
    EXPECT_EQ(transfer_destinations, 5);
}

TEST_F(CrewMenus, MarkedPeopleMoveBetweenTheShuttleItsVehicleAndTheAwayTeam)
{
    // People keep their cabin while on the away team; joining it takes them off the shuttle's list
    // and leaving it brings them back. Moving to the vehicle changes the cabin itself. The steps
    // build on each other, so the order of the blocks matters.
    ShipRecord* shuttle = fly(17, PLANET);
    gamer->shuttles[0].carried_oc = 0;
    person(0, SHUTTLE_CODE, SHUTTLE_CABIN);
    person(77, SHUTTLE_CODE, SHUTTLE_CABIN);
    person(78, SHUTTLE_CODE, SHUTTLE_CABIN);

    // The commander is marked and moved along, but never joins the away team.
    open(menu_sc_crew);
    EXPECT_EQ(choose(1), "T SC-1 MENU_GEN_CREW,-,1 MENU_GEN_TRANSFERTO sub,-,2 CMDR ~,3 MARINE #1 ~,4 MARINE #2 ~");
    choose(2);
    EXPECT_EQ(choose(3), "T SC-1 MENU_GEN_CREW,-,1 MENU_GEN_TRANSFERTO sub,-,2 CMDR ~ *,3 MARINE #1 ~ *,4 MARINE #2 ~");
    // The person last clicked, not the first one marked.
    EXPECT_EQ(chosen_person, 77);
    EXPECT_EQ(choose(1), "T MENU_GEN_TRANSFERTO,-,1 MENU_GEN_ATV,2 MENU_GEN_AWAYTEAM");
    EXPECT_EQ(choose(2), "(closed)");
    EXPECT_EQ(away(shuttle), std::vector<int>{77});
    // Both marks are cleared, including that of the commander, who was marked but not moved. A
    // mark left behind would carry him along with the next transfer.
    EXPECT_EQ(person_marks[0] + person_marks[77], 0);

    // The away team's members leave the crew list.
    open(menu_sc_crew);
    EXPECT_EQ(choose(1), "T SC-1 MENU_GEN_CREW,-,1 MENU_GEN_TRANSFERTO sub,-,2 CMDR ~,3 MARINE #2 ~");
    menu_close_all();

    // Taken off the team (to the shuttle) he shows again.
    open(menu_sc_crew);
    // Item 3 of the root menu, after the shuttle and the vehicle; without a vehicle aboard the
    // away team would be item 2.
    EXPECT_EQ(choose(3), "T MENU_GEN_AWAYTEAM,-,1 MENU_GEN_DEPLOY sub,2 MENU_GEN_TRANSFERTO sub,-,3 MARINE #1 ~");
    choose(3);
    EXPECT_EQ(choose(2), "T MENU_GEN_TRANSFERTO,-,1 MENU_GEN_SHUTTLE,2 MENU_GEN_ATV");
    choose(1);
    EXPECT_TRUE(away(shuttle).empty());
    open(menu_sc_crew);
    EXPECT_EQ(choose(1), "T SC-1 MENU_GEN_CREW,-,1 MENU_GEN_TRANSFERTO sub,-,2 CMDR ~,3 MARINE #1 ~,4 MARINE #2 ~");

    // Into the vehicle: he leaves the shuttle's list for the vehicle's.
    choose(4);
    choose(1);
    choose(1);
    // A transfer has to change the room and the location code together, hence both checks.
    EXPECT_EQ(crew_duty_code(gamer->crew_member(78)), VEHICLE_CABIN);
    EXPECT_EQ(gamer->crew_member(78)->location(), VEHICLE_CODE);
    open(menu_sc_crew);
    EXPECT_EQ(choose(2), "T OC-1 MENU_GEN_CREW,-,1 MENU_GEN_TRANSFERTO sub,-,2 MARINE #2 ~");
    EXPECT_EQ(transfer_destinations, 5);
    choose(2);
    choose(1);
    EXPECT_EQ(choose(1), "(closed)"); // to the shuttle
    EXPECT_EQ(crew_duty_code(gamer->crew_member(78)), SHUTTLE_CABIN);
}

TEST_F(CrewMenus, FromTheCapitalShipOrTheFleetViewEveryListIsReadOnly)
{
    person(77, SHUTTLE_CODE, SHUTTLE_CABIN);
    craft(17, SPACE);
    for (const bool fleet_view : {false, true}) {
        SCOPED_TRACE(fleet_view);
        // Covers both ways of looking at a shuttle from outside: the player in the capital ship,
        // and the player driving a vehicle while the fleet view is up.
        ShipRecord* own = fleet_view ? fly(33, SPACE) : &fleet_records[FLEET_CAPITAL_SHIP];
        if (!fleet_view) {
            own->is_command_craft = 1;
            player_object = own;
        }
        view_mode = fleet_view ? VIEW_FLEET_COMMAND : VIEW_COMMAND_CRAFT;
        // Set after fly(), which points these at the player's own vehicle; the list wanted is that
        // of shuttle 0.
        menu_craft_class = 2;
        menu_craft_index = 0;
        // No Transfer To item and no toggle, so the people start at number 1. The trailing space
        // belongs to the item's text.
        EXPECT_EQ(open(menu_sc_crew_list), "T SC-1 MENU_GEN_CREW,-,1 MARINE #1 ");
        EXPECT_EQ(order_principal(), &fleet_records[17]);
        EXPECT_EQ(choose(1), "(closed)");
        EXPECT_EQ(person_marks[77], 0);
    }
}

TEST_F(CrewMenus, AFullAwayTeamTakesNobodyMore)
{
    ShipRecord* shuttle = fly(17, PLANET);
    person(77, SHUTTLE_CODE, SHUTTLE_CABIN);
    // The ids 100 to 163 fill all 64 places and leave no 255 among them; none of them is 77, so
    // finding 77 later could only mean that somebody was overwritten.
    for (int j = 0; j < 64; ++j) shuttle->away_team[j] = static_cast<std::uint8_t>(100 + j);
    open(menu_sc_crew);
    choose(1);
    choose(2);
    choose(1);
    // With no vehicle aboard, the away team is the first destination.
    choose(1);
    EXPECT_FALSE(ship_id_list_contains(shuttle, 77));
    EXPECT_EQ(away(shuttle).size(), 64u);
}

TEST_F(CrewMenus, DeployingOffASurfaceSetsNobodyDownButClearsTheMarks)
{
    ShipRecord* shuttle = fly(17, SPACE);
    person(77, SHUTTLE_CODE, SHUTTLE_CABIN);
    shuttle->away_team[0] = 77;
    open(menu_sc_crew);
    choose(2); // the away team
    choose(3); // mark him
    EXPECT_EQ(choose(1), "T MENU_TEAM_DEPLOYNEW,-,1 SC-1 TEAM,2 SC-2 TEAM,3 SC-3 TEAM,4 SC-4 TEAM,5 OC-1 TEAM,"
                         "6 OC-2 TEAM,7 OC-3 TEAM,8 OC-4 TEAM,9 TRANSPORTER TEAM");
    EXPECT_EQ(choose(1), "(closed)");
    EXPECT_EQ(away(shuttle), std::vector<int>{77});
    EXPECT_EQ(person_marks[77], 0);
    // The list holds the capital ship from SetUp and the shuttle, so a third object would be a
    // deployed person.
    EXPECT_EQ(region(SPACE).objects->next->next, nullptr) << "nobody was set down";
}

TEST_F(CrewMenus, TeamNames)
{
    // 49 and 57 are the first and last numbers with a team; 48 and 58 lie just outside and must
    // fall back to "No Team".
    const std::pair<int, const char*> names[] = {
        {48, "No Team"}, {49, "SC-1 Team"}, {53, "OC-1 Team"}, {57, "Transporter Team"}, {58, "No Team"}};
    for (auto [t, name] : names) EXPECT_STREQ(team_name(t), name) << t;
}

// ---------------------------------------------------------------------------------------------------
// Teams on foot and their orders.

TEST_F(CrewMenus, MarkedPeopleOnFootTakeTheTeamOrders)
{
    fly(17, PLANET);
    DynamicObject* a = on_foot(77, "Able", PLANET);
    on_foot(200, "Intruder", PLANET); // not crew
    DynamicObject* b = on_foot(78, "Baker", PLANET);
    open(menu_sc_crew);
    // The intruder stands between the two in the order of creation but gets neither a row nor a
    // number: Able is 3 and Baker 4.
    EXPECT_EQ(choose(2), "1 MENU_GEN_DEPLOYEDTEAMS,-,2 MENU_GEN_ORDERS  sub,-,3 MUL/MIL ABLE  ~,4 MUL/MIL BAKER  ~");
    // Choosing the heading leaves the menu open and unchanged.
    EXPECT_EQ(choose(1), "1 MENU_GEN_DEPLOYEDTEAMS,-,2 MENU_GEN_ORDERS  sub,-,3 MUL/MIL ABLE  ~,4 MUL/MIL BAKER  ~");
    EXPECT_EQ(choose(2), "(closed)") << "nobody marked";
    EXPECT_EQ(selected_count, 0);

    open(menu_sc_crew);
    choose(2);
    choose(4);
    EXPECT_EQ(choose(2), "T MUL/MIL BAKER MENU_GEN_ORDERS,-,1 GO TO sub,2 MENU_GEN_ESCORT sub,3 MENU_GEN_DEFEND sub,"
                         "4 MENU_GEN_ATTACK sub,-,5 MENU_GEN_SAD,6 MENU_GEN_SEAD,-,7 MENU_GEN_HALT,8 MENU_GEN_RTB,"
                         "9 EVACUATE  ~");
    EXPECT_EQ(selected_count, 1);
    EXPECT_EQ(order_principal(), b);

    // Two receivers make a group; Evacuate toggles the flag of every ready one and stays open.
    menu_close_all();
    // The two start with opposite flags, so that flipping each one can be told from setting both
    // to the same value.
    a->flags |= OBJECT_RECALLED;
    order_select_principal(a, 1);
    order_select_add(b);
    ShipRecord* idle = &fleet(34); // a vehicle not in use is not ready
    order_select_add(idle);
    // 38 characters reach just past "1 GO TO sub,", so the comparison covers the group title and
    // the first order.
    EXPECT_EQ(open(menu_team_orders).substr(0, 38), "T GROUP MENU_GEN_ORDERS,-,1 GO TO sub,");
    const std::string rows_before = rows(current_menu);
    // The mark shows although only the principal has the flag set.
    EXPECT_NE(rows_before.find("9 EVACUATE  ~ *"), std::string::npos);
    EXPECT_NE(choose(9), "(closed)");
    EXPECT_FALSE(a->flags & OBJECT_RECALLED);
    EXPECT_TRUE(b->flags & OBJECT_RECALLED);
    EXPECT_FALSE(idle->flags & OBJECT_RECALLED);
}

TEST_F(CrewMenus, TeamOrdersOfOneWithZoomBackAndTheTargetRegion)
{
    fly(17, PLANET);
    DynamicObject* a = on_foot(77, "Able", PLANET);
    order_select_principal(a, 1);
    zoom_back_available = 1;
    // The 81 characters end at "3 ", where Go To would begin: zoom back and the priority list take
    // 1 and 2 and push the orders down.
    EXPECT_EQ(open(menu_team_orders).substr(0, 81),
              "T MUL/MIL ABLE MENU_GEN_ORDERS,-,1 MENU_GEN_ZOOM_BACK,2 ADD TO PRIORITY LIST,-,3 ");

    // Go To: the principal's region, else the command view's, else the player's.
    struct Row {
        Region* own;
        Region* view;
        Region* expect;
    } const cases[] = {
        {&region(PLANET), &region(1), &region(PLANET)},
        {nullptr, &region(1), &region(1)},
        {nullptr, nullptr, &region(PLANET)},
    };
    for (const Row& row : cases) {
        menu_close_all();
        a->region = row.own;
        command_view_region = row.view;
        // Takes the two extra rows away again, which makes Go To item 1 for the choose() below.
        zoom_back_available = 0;
        open(menu_team_orders);
        const std::string shown = choose(1);
        EXPECT_EQ(order_code, 1);
        EXPECT_EQ(menu_region, row.expect);
        EXPECT_NE(shown, "(closed)") << "the target types open";
    }
    // The rows changed only the pointer, while the object stayed in the planet's list; it must
    // agree with that list again before the world is cleared.
    a->region = &region(PLANET);
    command_view_region = nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Cargo.

TEST_F(CrewMenus, ALineMarksItsOwnItemTypeAndAgainUnmarksIt)
{
    fly(17, PLANET);
    EXPECT_EQ(open(menu_sc_cargo), "1 SC-1 MENU_GEN_CARGO,-,2 TRANSFER TO sub,3 COLLECT,-");
    EXPECT_EQ(choose(2), "1 SC-1 MENU_GEN_CARGO,-,2 TRANSFER TO sub,3 COLLECT,-") << "nothing marked";
    menu_close_all();

    gamer->shuttles[0].cargo[10] = 7;
    gamer->shuttles[0].cargo[40] = 3;
    // A cargo line's number is 4 plus the item type: 14 for item 10, 44 for item 40. The other
    // cargo tests rely on this, for example 192 for item 188.
    EXPECT_EQ(open(menu_sc_cargo),
              "1 SC-1 MENU_GEN_CARGO,-,2 TRANSFER TO sub,3 COLLECT,-,14 7 |X GOODS  ~,44 3 |X ORE  ~");
    // The second line is the ore's, whatever its ordinal.
    choose(44);
    // The mark holds the amount on board when it was set, under the item's type.
    EXPECT_EQ(cargo_marks[40], 3);
    EXPECT_EQ(cargo_marks[10], 0);
    EXPECT_EQ(cargo_marks[0] + cargo_marks[1], 0);
    choose(44);
    EXPECT_EQ(cargo_marks[40], 0);
    choose(1); // the heading does nothing
    EXPECT_NE(current_menu, nullptr);
}

TEST_F(CrewMenus, TransferDestinationsFollowTheCraft)
{
    struct Row {
        int player_slot;
        bool carries;
        MenuHandler menu;
        std::string destinations;
    } const cases[] = {
        {17, false, menu_sc_cargo, "T MENU_GEN_TRANSFERTO,-,1 CARGO POD"},
        {17, true, menu_sc_cargo, "T MENU_GEN_TRANSFERTO,-,1 MENU_GEN_ATV,2 CARGO POD"},
        {17, true, menu_oc_cargo, "T MENU_GEN_TRANSFERTO,-,1 MENU_GEN_SHUTTLE"},
        {33, false, menu_oc_cargo, "T MENU_GEN_TRANSFERTO,-,1 CARGO POD"},
    };
    for (const Row& row : cases) {
        SCOPED_TRACE(row.destinations);
        fly(row.player_slot, PLANET);
        gamer->shuttles[0].carried_oc = row.carries ? 0 : 99;
        gamer->shuttles[0].cargo[10] = gamer->other_craft[0].cargo[10] = 1;
        open(row.menu);
        choose(14);
        EXPECT_EQ(choose(2), row.destinations);
        menu_close_all();
        // The next row may fly the same fleet record, which must not be linked into the region's
        // list twice.
        region_remove_object(&region(PLANET), player_object, 0);
    }
}

TEST_F(CrewMenus, AFullHoldStopsTheTransferAtTheFirstUnitThatDoesNotFit)
{
    fly(17, PLANET);
    gamer->shuttles[0].carried_oc = 0;
    std::int16_t* shuttle = gamer->shuttles[0].cargo;
    std::int16_t* vehicle = gamer->other_craft[0].cargo;
    shuttle[10] = 5;
    shuttle[188] = 3; // 60 units; the vehicle takes 50
    open(menu_sc_cargo);
    choose(14);
    choose(192);
    choose(2);
    EXPECT_EQ(choose(1), "(closed)");
    // Types move in ascending order. The five of item 10 leave 45 units free, two of item 188
    // bring that to 5, and the third needs 20, so it stays in the shuttle and the transfer ends
    // with one message.
    EXPECT_EQ(vehicle[10], 5);
    EXPECT_EQ(vehicle[188], 2);
    EXPECT_EQ(shuttle[188], 1);
    EXPECT_EQ(messages(), std::vector<std::string>{"OC1: DYN_AI_FULL"});

    // And back: the shuttle's own message.
    queued.clear();
    shuttle[188] = 5; // 100 units: full
    // Reaches the vehicle's hold through the vehicle options, where item 1 is Deploy and item 2
    // the cargo.
    open(menu_atv_options);
    choose(2); // the vehicle's hold
    choose(14);
    choose(2);
    choose(1);
    EXPECT_EQ(shuttle[10], 0) << "nothing fits";
    EXPECT_EQ(vehicle[10], 5);
    EXPECT_EQ(messages(), std::vector<std::string>{"SC-1: DYN_AI_FULL"});
}

TEST_F(CrewMenus, NoMoreMovesThanTheSourceStillHolds)
{
    fly(17, PLANET);
    gamer->shuttles[0].carried_oc = 0;
    std::int16_t* shuttle = gamer->shuttles[0].cargo;
    shuttle[10] = 5;
    for (const int destination : {1, 2}) { // the vehicle, a pod
        SCOPED_TRACE(destination);
        shuttle[10] = 5;
        open(menu_sc_cargo);
        choose(14);
        // The mark still says 5. Moving that many would leave -3 in the hold and create three
        // items out of nothing.
        shuttle[10] = 2; // the hold changed after marking
        choose(2);
        choose(destination);
        EXPECT_EQ(shuttle[10], 0);
    }
    // Both rounds put 2 on the move, but the second went to the pod, so the vehicle keeps what the
    // first one gave it.
    EXPECT_EQ(gamer->other_craft[0].cargo[10], 2);
    DynamicObject* pod = nullptr;
    for (DynamicObject* o = region(PLANET).objects; o; o = next_dynamic(o))
        if (o->definition_index == pod_definition_) pod = o;
    ASSERT_NE(pod, nullptr);
    // Emptied first, so that what is read afterwards came from the pod and not from an earlier
    // transfer.
    clear_cargo_buffer();
    cargo_to_buffer(pod);
    EXPECT_EQ(cargo_transfer_buffer[10], 2);
}

TEST_F(CrewMenus, APodLandsOnTheGroundBelowItFacingTheCraft)
{
    test_ground.shape = TestGround::flat;
    test_ground.height = 30.0f;
    ShipRecord* shuttle = fly(17, PLANET);
    shuttle->position = Vector3d(1000.0, 2000.0, 80.0);
    // craft() placed the record at the origin; the position and the matrix's translation are moved
    // together so that they describe the same place.
    shuttle->orientation.translation = shuttle->position;
    gamer->shuttles[0].cargo[40] = 3;
    open(menu_sc_cargo);
    choose(44);
    choose(2);
    choose(1);
    DynamicObject* pod = nullptr;
    for (DynamicObject* o = region(PLANET).objects; o; o = next_dynamic(o))
        if (o->definition_index == pod_definition_) pod = o;
    ASSERT_NE(pod, nullptr);
    EXPECT_EQ(gamer->shuttles[0].cargo[40], 0);
    EXPECT_EQ(pod->lifetime_ms, 0);
    // The pod takes the ground's height of 30, not the shuttle's 80.
    EXPECT_NEAR(pod->position.z, 30.0, 1e-3);
    const Vector3d ahead = matrix_column(pod->orientation.rotation, 0);
    const Vector3d to_craft = shuttle->position.Minus(pod->position).Normalized();
    // A dot product above 0.99 allows about 8 degrees between the pod's first axis and the
    // direction to the craft, height difference included.
    EXPECT_GT(ahead.Dot(to_craft), 0.99);
    clear_cargo_buffer();
    cargo_to_buffer(pod);
    EXPECT_EQ(cargo_transfer_buffer[40], 3);
}

TEST_F(CrewMenus, CollectRefusesInOrderThenLoadsThePod)
{
    // The 16th vehicle cannot carry cargo at all.
    fly(33, PLANET);
    // Index 15 belongs to slot 48 (33 + 15). It is set after fly(), which chose index 0.
    menu_craft_index = 15;
    craft(48, PLANET);
    open(menu_oc_cargo);
    choose(3);
    EXPECT_EQ(messages(), std::vector<std::string>{"CANNOT COLLECT CARGO POD"});

    ShipRecord* shuttle = fly(17, PLANET);
    shuttle->radius = 10.5f;
    DynamicObject* pod = new_object(pod_definition_);
    // The reach is cut to a whole number, which is why 113.05 is refused below although it is less
    // than 113.1, while 112.9 is accepted.
    pod->radius = 2.6f; // 10.5 + 100 + 2.6 = 113.1, so 113
    region_add_object(&region(PLANET), pod, nullptr);
    DynamicObject* other = on_foot(77, "Able", PLANET);
    struct Row {
        WorldObject* target;
        double distance;
        const char* refusal;
    } const cases[] = {
        {nullptr, 0.0, "NO CARGO POD TARGETTED"},
        {other, 0.0, "TARGET IS NOT A CARGO POD"},
        {pod, 113.05, "CARGO POD IS TOO FAR AWAY"},
    };
    for (const Row& row : cases) {
        queued.clear();
        // The refusals are checked in this order: no target, a target of the wrong kind, then the
        // distance. The last row leaves the pod targeted for the successful collection that
        // follows.
        shuttle->hud_target = row.target;
        pod->position = Vector3d(row.distance, 0.0, 0.0);
        open(menu_sc_cargo);
        EXPECT_EQ(choose(3), "(closed)");
        EXPECT_EQ(messages(), std::vector<std::string>{row.refusal});
    }

    clear_cargo_buffer();
    cargo_transfer_buffer[40] = 4;
    // Loads the pod with four of item 40 by way of the transfer buffer, which was cleared so that
    // nothing else goes in.
    cargo_from_buffer(pod);
    pod->position = Vector3d(112.9, 0.0, 0.0);
    queued.clear();
    open(menu_sc_cargo);
    choose(3);
    EXPECT_EQ(gamer->shuttles[0].cargo[40], 4);
}

// ---------------------------------------------------------------------------------------------------
// Vehicles and drones.

TEST_F(CrewMenus, OffASurfaceTheOptionMenusShowTheirTitlesOnly)
{
    fly(17, SPACE);
    // A vehicle and a drone are aboard, so the missing items are due to the place and not to empty
    // bays.
    gamer->shuttles[0].carried_oc = 0;
    gamer->shuttles[0].carried_drone = 0;
    EXPECT_EQ(open(menu_atv_options), "T MENU_ATV_OPTIONS,-");
    EXPECT_EQ(open(menu_drone_options), "T MENU_DRONE_OPTIONS,-");
}

TEST_F(CrewMenus, VehicleItemsFollowTheCarriedVehicleAndFloating)
{
    ShipRecord* shuttle = fly(17, PLANET);
    craft(33, PLANET)->state = SLOT_IN_USE; // a vehicle out in the region
    // Taken from the class table instead of written out, then put in upper case as the menu shows
    // it.
    std::string name = oc_class_name(0);
    for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    struct Row {
        bool carries;
        bool afloat;
        std::string items;
    } const cases[] = {
        {true, false, "T MENU_ATV_OPTIONS,-,1 MENU_GEN_DEPLOY OC-1 (" + name + "),2 OC-1 MENU_GEN_CARGO"},
        {true, true, "T MENU_ATV_OPTIONS,-,1 OC-1 MENU_GEN_CARGO"},
        {false, false, "T MENU_ATV_OPTIONS,-,1 MENU_GEN_EXTRACT sub"},
        {false, true, "T MENU_ATV_OPTIONS,-"},
    };
    for (const Row& row : cases) {
        SCOPED_TRACE(row.items);
        // While afloat the shuttle can neither deploy nor extract, but the carried vehicle's hold
        // stays reachable and moves up from item 2 to item 1.
        gamer->shuttles[0].carried_oc = row.carries ? 0 : 99;
        shuttle->nav_mode = row.afloat ? NAV_FLOATING : 0;
        EXPECT_EQ(open(menu_atv_options), row.items);
        menu_close_all();
    }
    // Back on dry ground, with the bay still empty from the last row, Extract is item 1 again.
    shuttle->nav_mode = 0;
    open(menu_atv_options);
    EXPECT_EQ(choose(1), "T MENU_GEN_EXTRACT,-,1 OC-1 (" + name + ")");
}

TEST_F(CrewMenus, DroneItemsListedDronesAndTheirCargo)
{
    ShipRecord* shuttle = fly(17, PLANET);
    DynamicObject* d2 = new_object(craft_definition_);
    DynamicObject* d5 = new_object(craft_definition_);
    region_add_object(&region(PLANET), d2, nullptr);
    region_add_object(&region(PLANET), d5, nullptr);
    // Drones are named by slot plus one, so slots 1 and 4 appear as DRN-2 and DRN-5. The drone
    // aboard, DRN-1, is listed for its cargo but not as a target.
    fleet_records[FLEET_CAPITAL_SHIP].drone_slots[1] = d2;
    fleet_records[FLEET_CAPITAL_SHIP].drone_slots[4] = d5;

    gamer->shuttles[0].carried_drone = 0;
    DroneRecord& drone = gamer->drones[0];
    EXPECT_EQ(open(menu_drone_options),
              "T MENU_DRONE_OPTIONS,-,1 MENU_SHOW_CARGO sub,2 MENU_GEN_DEPLOY MENU_GEN_DRONE-1,3 MENU_GEN_TARGET sub")
        << "an empty drone has nothing to unload";
    menu_close_all();
    drone.held_items[3] = 40;
    drone.held_counts[3] = 6;
    EXPECT_EQ(open(menu_drone_options),
              "T MENU_DRONE_OPTIONS,-,1 MENU_SHOW_CARGO sub,2 MENU_GEN_DEPLOY MENU_GEN_DRONE-1,3 MENU_GEN_TARGET sub,"
              "4 UNLOAD DRONE CARGO");
    EXPECT_EQ(choose(1), "T MENU_SHOW_CARGO,-,1 DRN-1 sub,2 DRN-2 sub,3 DRN-5 sub");
    // The line number follows the place in the drone's hold (place 3 shows as 5), unlike the hold
    // menus of the craft, where item type 40 would be 44.
    EXPECT_EQ(choose(1), "1 DRN-1 MENU_GEN_CARGO,-,5 ORE|6");
    EXPECT_EQ(choose(5), "(closed)");

    // Every listed drone can be targeted.
    for (const auto& [n, drone_object] : {std::pair{1, d2}, std::pair{2, d5}}) {
        open(menu_drone_options);
        EXPECT_EQ(choose(3), "T MENU_TARGET_DRONE,-,1 DRN-2,2 DRN-5");
        // Reset in each round, so that the page 1 expected below is the result of this choice and
        // not of the previous one.
        shuttle->display_page = 0;
        EXPECT_EQ(choose(n), "(closed)");
        EXPECT_EQ(shuttle->hud_target, drone_object);
        EXPECT_EQ(shuttle->display_page, 1);
        EXPECT_EQ(shuttle->selection_class, 2);
    }

    // Without a drone aboard and on dry ground the shuttle may extract one; afloat it may not.
    gamer->shuttles[0].carried_drone = 99;
    // With the bay empty, Deploy and Unload disappear even though the drone record still holds its
    // six items; Target moves up to 2 and Extract follows as 3.
    EXPECT_EQ(open(menu_drone_options),
              "T MENU_DRONE_OPTIONS,-,1 MENU_SHOW_CARGO sub,2 MENU_GEN_TARGET sub,3 MENU_GEN_EXTRACT sub");
    menu_close_all();
    shuttle->nav_mode = NAV_FLOATING;
    EXPECT_EQ(open(menu_drone_options), "T MENU_DRONE_OPTIONS,-,1 MENU_SHOW_CARGO sub,2 MENU_GEN_TARGET sub");
    shuttle->nav_mode = 0;
}

} // namespace
