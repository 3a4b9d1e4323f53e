// The supply platform and the transport pads: waiting times, the supply menu, the pad menu chain and
// the portal points gathered from the scenes' instance lists.
#include "flight/supply_platforms.h"

#include "commands/menus.h"
#include "core/display_state.h"
#include "core/input_queues.h"
#include "crew/crew_messages.h"
#include "dynamics/dynamic_object.h"
#include "support/call_log.h"
#include "terrain/planet_defs.h"
#include "terrain/scene_defs.h"
#include "support/said_messages.h"
#include "terrain/terrain_engine.h"
#include "world/world_fixture.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Function-local static, so the lists outlive one test. SetUp and TearDown both clear it to keep a
// test from seeing the pads of the one before.
std::map<std::string, std::vector<ListedInstance>>& fixture_lists()
{
    static std::map<std::string, std::vector<ListedInstance>> lists;
    return lists;
}

// Takes the place of the instance list reader, so no list file is opened. A name without an entry
// gives an empty list, which is what the "rocks" object relies on.
std::vector<ListedInstance> read_fixture_list(const char* name)
{
    const auto found = fixture_lists().find(name);
    return found == fixture_lists().end() ? std::vector<ListedInstance>{} : found->second;
}

// What rows() puts before an item of colour 15. The expected strings have it in front of LEAVE or
// EXIT, the first choice of a menu.
const std::string colour = "<15>";

// A menu's rows: their texts joined by '|', a colour other than the default shown in front as <code>.
std::string rows(const Menu* menu)
{
    std::string out;
    for (int i = 0; i < menu->used_count; ++i) {
        const MenuItem& item = menu->items[static_cast<std::size_t>(i)];
        if (i > 0) out += "|";
        // Colour 90 counts as the default and leaves no mark, so the expected strings stay short.
        if (item.colour != 90) out += "<" + std::to_string(item.colour) + ">";
        out += item.kind == MENU_SEPARATOR ? std::string("-") : item.text;
    }
    return out;
}

// Counts the rows that can be chosen. The title is not among them but EXIT or LEAVE is, so a menu
// with three pads gives 4.
int item_count(const Menu* menu)
{
    int n = 0;
    for (int i = 0; i < menu->used_count; ++i) n += menu->items[static_cast<std::size_t>(i)].kind == MENU_ITEM;
    return n;
}
constexpr double H = 4 * 800.0 * 256.0 * 0.5; // half the map width of a planet of size 4

// A planet of size 4 with one terrain region, one zone and one scene placed so that its instances sit
// 2000 units along x and 1000 along y in game axes; the scene's first object has no list, the second
// holds the pads.
class Pads : public WorldTest {
  protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        // The index is read as count - 1, so DJP.3D must be the last definition added at that
        // moment. HANGAR.3D follows only afterwards.
        add_definition(22, 0, 0, "DJP.3D");
        object_definitions.djp_definition = object_definitions.count - 1;
        add_definition(22, 0, 0, "HANGAR.3D");
        std::snprintf(planet_.name, sizeof planet_.name, "Terra");
        planet_.size = 4;
        std::snprintf(region_.name_a, sizeof region_.name_a, "North");
        planet_.first_region = &region_;
        std::snprintf(zone_.name, sizeof zone_.name, "Landing");
        zone_.region = &region_;
        planet_.first_mzone = &zone_;
        zone_.first_scene = &placement_;
        // Game x is H - z and game y is x - H, so this placement comes out at (2000, 1000). A pad
        // listed at (1000, 0, 0) then stands at (3000, 1000).
        placement_.x = H + 1000.0;
        placement_.z = H - 2000.0;
        placement_.scene = &scene_;
        std::snprintf(scene_.name, sizeof scene_.name, "Outpost");
        scene_.extents[0] = scene_.extents[1] = -5000.0;
        scene_.extents[2] = scene_.extents[3] = 5000.0;
        std::snprintf(no_list_.name, sizeof no_list_.name, "rocks");
        std::snprintf(pad_list_.name, sizeof pad_list_.name, "pads");
        // The object without a list comes first, so the gathering has to go on past an empty list
        // to find the pads.
        first_.definition = &no_list_;
        first_.next = &second_;
        second_.definition = &pad_list_;
        scene_.objects = &first_;
        current_planet = &planet_;
        fixture_lists().clear();
        pads({{0, 0, 0}, {1000, 0, 0}, {2000, 0, 0}});
        portal_instance_reader = read_fixture_list;

        player_ = &fleet(FLEET_ON_FOOT);
        player_->fleet_slot = FLEET_ON_FOOT;
        // A time left in either field would make the supply station or the region menu refuse
        // instead of opening.
        player_->supply_wait_ms = 0;
        player_->pad_timer_ms = 0;
        region_add_object(&region(2), player_, nullptr);
        player_object = player_;
        // The order here is the one TearDown restores by index: width, height, mouse.
        saved_screen_ = {screen_width, screen_height, mouse_x};
        screen_width = 800;
        screen_height = 600;
        // Well away from the middle of the 800 wide screen, so that a menu centring the mouse on
        // closing shows as 400.
        mouse_x = 10;
        menu_click_consumed = 0;
        root_menu = nullptr;
        djp_chosen_region = nullptr;
        djp_chosen_zone = nullptr;
        djp_chosen_scene = nullptr;
        logged_calls().clear();
        said.clear();
        call_logging = true;
    }
    void TearDown() override
    {
        call_logging = false;
        logged_calls().clear();
        said.clear();
        menu_close_all();
        root_menu = nullptr;
        // planet_ is a member of the fixture, so the global pointer must not outlast the test.
        current_planet = nullptr;
        portal_instance_reader = saved_reader_;
        fixture_lists().clear();
        player_object = nullptr;
        init_message_queue();
        screen_width = saved_screen_[0];
        screen_height = saved_screen_[1];
        mouse_x = saved_screen_[2];
        WorldTest::TearDown();
    }

    // The pads of the scene's list (positions relative to the scene), with a hangar among them.
    void pads(const std::vector<Vector3d>& at)
    {
        // The hangar stands first in the list. If it were taken for a pad, the counts would be one
        // too high and the portal numbers would shift. Each call replaces the whole list, so a
        // test can lay out other pads after SetUp.
        std::vector<ListedInstance> list;
        list.push_back({"HANGAR.3D", Vector3d(5, 5, 0), true});
        for (const Vector3d& p : at) list.push_back({"DJP.3D", p, true});
        fixture_lists()["pads.3dg"] = list;
    }
    void stand_at(double x, double y) { player_->position = Vector3d(x, y, 0.0); }
    // The texts of the crew messages queued.
    std::vector<std::string> messages() const { return said.texts(); }
    SaidMessages said;
    static std::vector<std::int64_t> calls(const char* name)
    {
        std::vector<std::int64_t> out;
        for (const LoggedCall& c : logged_calls())
            if (c.name == name) out.push_back(c.value);
        return out;
    }

    PlanetDef planet_;
    TerrainRegion region_;
    Mzone zone_;
    MzoneScene placement_;
    SceneDef scene_;
    PteObjectDef no_list_, pad_list_;
    SceneObjectPlacement first_, second_;
    ShipRecord* player_ = nullptr;
    // Initialised when the fixture is constructed, before SetUp installs its own reader, so it
    // holds the reader to put back.
    InstanceListReader saved_reader_ = portal_instance_reader;
    std::array<int, 3> saved_screen_{};
};

// The minutes are the whole minutes left plus one: 59999 ms gives 1, 60000 and 119999 give 2,
// 120000 gives 3. At 1 the text drops the number.
TEST_F(Pads, AWaitingTimeRefusesWithTheMinutesLeft)
{
    struct Case {
        std::int32_t ms;
        const char* text;
    };
    const Case cases[] = {{59999, "YOU MUST WAIT ANOTHER MINUTE"},
                          {60000, "YOU MUST WAIT ANOTHER 2 MINUTES"},
                          {119999, "YOU MUST WAIT ANOTHER 2 MINUTES"},
                          {120000, "YOU MUST WAIT ANOTHER 3 MINUTES"}};
    for (const Case& c : cases) {
        logged_calls().clear();
        said.clear();
        player_->supply_wait_ms = c.ms;
        use_supply_station();
        // Only one of the two times is set at a call, so each message comes from its own timer.
        player_->supply_wait_ms = 0;
        player_->pad_timer_ms = c.ms;
        open_region_menu();
        player_->pad_timer_ms = 0;
        EXPECT_EQ(messages(), (std::vector<std::string>{c.text, c.text})) << c.ms;
        EXPECT_EQ(root_menu, nullptr);
    }
}

TEST_F(Pads, TheSupplyMenuStaysOpenUntilLeave)
{
    ask_use_supply_station();
    ask_use_djp();
    EXPECT_EQ(messages(), (std::vector<std::string>{"USE SUPPLY STATION (Y/N)", "USE DJP (Y/N)"}));

    use_supply_station();
    Menu* menu = root_menu;
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(rows(menu), "ACTION ?|" + colour + "LEAVE|MEDICAL|WEAPONS|REPAIR");
    EXPECT_EQ(item_count(menu), 4);
    // MEDICAL, WEAPONS and REPAIR ask for the player's self-care actions: a heal runs (no crew member
    // to find healthy), nothing is missing from the gear or the armour of a person without either.
    std::vector<std::string> started;
    for (int choice : {2, 3, 4}) {
        // A choice is the row number with the title as row 0, so 2 to 4 are MEDICAL, WEAPONS and
        // REPAIR. A handler that returns its own menu keeps it open; nullptr means it closed.
        EXPECT_EQ(menu->handler(menu, choice), menu);
        started.push_back(std::to_string(player_->self_care_kind) + ":" + std::to_string(player_->self_care_ms));
        // Cleared so that the time started by the heal is not read again as the result of the next
        // choice.
        player_->self_care_ms = 0;
    }
    // Each entry is kind:time. Only the heal starts a time; the other two set their kind and
    // answer with a message.
    EXPECT_EQ(started, (std::vector<std::string>{"0:1", "1:0", "2:0"}));
    EXPECT_EQ(messages(), (std::vector<std::string>{"USE SUPPLY STATION (Y/N)", "USE DJP (Y/N)",
                                                    "YOU ALREADY HAVE MAX AMMO", "YOUR ARMOR IS UNDAMAGED"}));
    EXPECT_EQ(root_menu, menu);

    EXPECT_EQ(menu->handler(menu, 1), nullptr);
    EXPECT_EQ(root_menu, nullptr);
    EXPECT_EQ(mouse_x, 400);
    EXPECT_EQ(menu_click_consumed, 1);
}

TEST_F(Pads, NearbyPadsLeaveOutTheOneInUseAndBeamToTheChosen)
{
    stand_at(3000.0 + 10.0, 1000.0); // beside the second pad
    open_region_menu();
    Menu* root = root_menu;
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(rows(root), "SELECT DJP DESTINATION|" + colour + "EXIT|NEARBY|PLANET");
    EXPECT_EQ(root->handler(root, 2), root);
    Menu* portals = root->child;
    ASSERT_NE(portals, nullptr);
    // The pad in use is left out but the others keep their numbers, so PORTAL 3 is row 3 here,
    // after the title, EXIT and PORTAL 1.
    EXPECT_EQ(rows(portals), "LOCAL PORTALS|" + colour + "EXIT|PORTAL 1|PORTAL 3");
    // The index counts from 0, so 1 is the second pad.
    EXPECT_EQ(local_portal_points.nearest, 1);

    EXPECT_EQ(portals->handler(portals, 4), portals) << "beyond the items listed: nothing";
    EXPECT_EQ(player_->position.x, 3010.0);
    EXPECT_EQ(portals->handler(portals, 3), nullptr);
    // The third pad is at 2000 + 2000 = 4000, and the player arrives 3 units short of it along x.
    EXPECT_DOUBLE_EQ(player_->position.x, 4000.0 - 3.0);
    EXPECT_DOUBLE_EQ(player_->position.y, 1000.0);
    EXPECT_EQ(root_menu, nullptr);
    EXPECT_EQ(menu_click_consumed, 1);
}

TEST_F(Pads, WhereTheLocalPadsAreGathered)
{
    Vector3d points[PORTAL_POINT_LIMIT];
    // The scene's extents in game axes: x from H - (z + 5000) .. H - (z - 5000), y from x - H - 5000 ...
    const double low_x = H - (placement_.z + 5000.0);
    // With the placement of SetUp the lower corner is (-3000, -4000).
    const double low_y = placement_.x + -5000.0 - H;
    int count = 0;
    collect_local_portal_points(low_x, low_y, count, points);
    EXPECT_EQ(count, 3) << "the corner of the extents counts as inside";
    EXPECT_EQ(points[2].x, 4000.0);
    // The count is passed in and changed by the call, so it starts again from 0 before each
    // gathering.
    count = 0;
    collect_local_portal_points(low_x - 0.5, low_y, count, points);
    EXPECT_EQ(count, 0);

    // Far from every pad: all are listed. Fewer than two: no menu.
    stand_at(-500000.0, -500000.0);
    // Set directly, in place of the choices in the region, zone and scene menus that lead to the
    // portal menu.
    djp_chosen_scene = &placement_;
    Menu* menu = region_menu_portals(nullptr, 0);
    ASSERT_NE(menu, nullptr);
    // EXIT and all three pads.
    EXPECT_EQ(item_count(menu), 4);
    menu_close_all();
    pads({{0, 0, 0}});
    EXPECT_EQ(region_menu_portals(nullptr, 0), nullptr);
    // Inside the scene's extents and 1000 units from its single pad, so the refusal comes from the
    // number of pads and not from the place.
    stand_at(3000.0, 1000.0);
    EXPECT_EQ(region_menu_local_portals(nullptr, 0), nullptr);

    // More pads than the table holds: eight are kept.
    std::vector<Vector3d> many;
    for (int i = 0; i < 12; ++i) many.emplace_back(100.0 * i, 0.0, 0.0);
    pads(many);
    count = 0;
    collect_scene_portal_points(&placement_, count, points);
    EXPECT_EQ(count, PORTAL_POINT_LIMIT);
    // The first eight in list order are kept: the last of them is 2000 + 7 x 100 = 2700.
    EXPECT_EQ(points[7].x, 2700.0);
}

TEST_F(Pads, ThePlanetChainBeamsToAPadOfTheChosenScene)
{
    // Far from every pad, so none counts as the one in use and the last menu lists all three.
    stand_at(-500000.0, -500000.0);
    open_region_menu();
    Menu* root = root_menu;
    // Row 3 is PLANET. Each choice from here on opens the next menu as the child of the one
    // before.
    root->handler(root, 3);
    Menu* regions = root->child;
    ASSERT_NE(regions, nullptr);
    EXPECT_EQ(rows(regions), "SELECT REGION|" + colour + "EXIT|REGION  1 NORTH");
    EXPECT_EQ(regions->handler(regions, 3), regions) << "no second region";
    EXPECT_EQ(regions->child, nullptr);
    regions->handler(regions, 2);
    Menu* zones = regions->child;
    ASSERT_NE(zones, nullptr);
    EXPECT_EQ(rows(zones), "SELECT ZONE|" + colour + "EXIT|LANDING");
    zones->handler(zones, 2);
    Menu* scenes = zones->child;
    ASSERT_NE(scenes, nullptr);
    EXPECT_EQ(rows(scenes), "SELECT SCENE|" + colour + "EXIT|OUTPOST");
    scenes->handler(scenes, 2);
    Menu* portals = scenes->child;
    ASSERT_NE(portals, nullptr);
    EXPECT_EQ(rows(portals), "AVAILABLE PORTALS|" + colour + "EXIT|PORTAL 1|PORTAL 2|PORTAL 3");
    // Row 3 is PORTAL 2, since no pad is left out. The choice closes the whole chain up to the
    // root, not just this menu.
    EXPECT_EQ(portals->handler(portals, 3), nullptr);
    EXPECT_DOUBLE_EQ(player_->position.x, 3000.0 - 3.0);
    EXPECT_EQ(root_menu, nullptr);
}

TEST_F(Pads, MenusOfManyPlacesStayWithinTheirText)
{
    // In space the region menu offers EXIT alone.
    current_planet = nullptr;
    Menu* empty = region_menu_regions(nullptr, 0);
    EXPECT_EQ(rows(empty), "SELECT REGION|" + colour + "EXIT");
    EXPECT_EQ(empty->handler(empty, 2), empty);
    EXPECT_EQ(djp_chosen_region, nullptr);
    menu_close_all();

    // Two hundred regions of long names: the text stops short of 2048 bytes and only what was listed
    // can be chosen.
    current_planet = &planet_;
    // Sized once and never grown, because the next pointers and the planet point into its
    // elements.
    std::vector<TerrainRegion> many(200);
    for (std::size_t i = 0; i < many.size(); ++i) {
        std::snprintf(many[i].name_a, sizeof many[i].name_a, "A region with a long long name");
        many[i].next = i + 1 < many.size() ? &many[i + 1] : nullptr;
    }
    planet_.first_region = many.data();
    Menu* menu = region_menu_regions(nullptr, 0);
    EXPECT_LT(rows(menu).size(), 2048u);
    // Without EXIT, so this is the number of regions listed.
    const int listed = item_count(menu) - 1;
    EXPECT_GT(listed, 10);
    EXPECT_LT(listed, 200);
    djp_chosen_region = nullptr;
    // Regions start at row 2, so the last one listed is row listed + 1 and this is the first row
    // past it. With 50 listed, row 51 is many[49] and row 52 must choose nothing.
    EXPECT_EQ(menu->handler(menu, listed + 2), menu);
    EXPECT_EQ(djp_chosen_region, nullptr);
    menu->handler(menu, listed + 1);
    EXPECT_EQ(djp_chosen_region, &many[static_cast<std::size_t>(listed - 1)]);
    menu_close_all();
    // The vector ends with this test body, before TearDown runs, so the planet gets its own region
    // back here.
    planet_.first_region = &region_;
}

} // namespace
