// The Tactical loadout page without a graphics device: the bar's levels and zones, the hover rule, the
// replacement check and the replacement, and the ordnance lists' loading and unloading, on the small
// carrier of ship_screens_fixture.h (three fighters, three shuttles, two other craft, two weapon pods).
#include "core/input_queues.h"
#include "screens/craft_buttons.h"
#include "screens/craft_selection.h"
#include "screens/frontend_sounds.h"
#include "screens/frontend_text.h"
#include "screens/hot_zones.h"
#include "screens/loadout_navigation.h"
#include "screens/loadout_ordnance.h"
#include "screens/logistix_cargo_page.h"
#include "screens/screen_loop.h"
#include "ship_screens_fixture.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Drives the loadout page by calling its functions and zone callbacks directly, and reads the
// result from the drawn texts, the hover boxes, the zone lists and the global gamer. Images get a
// size but no picture, since the bar's layout depends on their widths. The Loadout fixture covers
// the bar, the replacement check and the replacement; Ordnance builds on it for the weapon, probe
// and mine lists. A press needs its button global set while the callback runs, and the callback
// may replace the zones of a layer, so zones are read again after each press.
struct SeenText {
    std::string text;
    std::uint32_t colour;
};
// At namespace scope, like boxes below, because the observers are lambdas without captures and
// cannot reach the fixture.
std::vector<SeenText> seen;
// One call of the hover box observer, with the edges in the order it passes them: top, left,
// bottom, right.
struct Box {
    int top, left, bottom, right;
    bool on;
};
std::vector<Box> boxes;

// The parts of a zone that the tests compare, copied so that they outlive the zone. The image is
// reduced to whether there is one, which tells the scroll arrows from the plain cells. The
// defaulted comparison lets whole layers be compared as vectors.
struct ZoneSeen {
    int left, right, value;
    ZoneCallback callback;
    bool image;
    bool operator==(const ZoneSeen&) const = default;
};
// GoogleTest finds this by argument lookup and uses it when a comparison of zones fails. The
// callback is not printed, so two zones that look the same in a failure may still differ in it.
void PrintTo(const ZoneSeen& z, std::ostream* out)
{
    *out << "{" << z.left << ".." << z.right << " value " << z.value << (z.image ? " image" : "") << "}";
}

// Starts each test with sound systems, empty bays and empty weapon slots, so counts and messages
// follow from what the test itself puts in.
class Loadout : public ShipScreensTest {
  protected:
    // The base comes first because it provides the ship and the gamer that the rest fills in. Both
    // records are cleared near the end, so they hold what the test draws and nothing earlier.
    void SetUp() override
    {
        ShipScreensTest::SetUp();
        for (ShipSystem& s : gamer->systems) s.condition = 100;
        // 255 marks a bay with no fighter; another value is the index of the fighter standing in
        // it.
        std::fill(std::begin(gamer->bay_fighter), std::end(gamer->bay_fighter), std::uint8_t(255));
        for (auto& f : gamer->fighters) {
            std::fill(std::begin(f.stores), std::end(f.stores), std::int16_t(EMPTY_ITEM));
            f.state = CRAFT_READY;
        }
        for (auto& o : gamer->other_craft) std::fill(std::begin(o.gun_ammo), std::end(o.gun_ammo), std::int16_t(EMPTY_ITEM));
        std::fill(std::begin(gamer->weapon_slot_item), std::end(gamer->weapon_slot_item), std::int16_t(EMPTY_ITEM));
        std::fill(std::begin(gamer->probe_item), std::end(gamer->probe_item), std::int16_t(EMPTY_ITEM));
        std::fill(std::begin(gamer->mine_bay), std::end(gamer->mine_bay), std::int16_t(EMPTY_ITEM));
        // The free space of the two weapon bays, enough for the loads these tests make.
        gamer->pod_capacity[2] = gamer->pod_capacity[3] = 800;
        // The demo art's sizes: function segments 60 x 30, the top bar 300, number buttons 60, the arrow 12.
        for (int s = 0; s <= 5; ++s) set_size(loadout_segments[s], 30, 60);
        set_size(loadout_segments[6], 30, 300);
        // The craft strip: sixteen buttons of 60 make 960, much wider than the bar's 300, so it
        // cannot be centred and has to scroll.
        set_size(loadout_segments[7], 40, 16 * 60);
        for (int s = 8; s <= 10; ++s) set_size(loadout_segments[s], 12, 12);
        set_size(loadout_forward_arrow, 12, 12);
        set_size(launch_craft_buttons[0][1], 40, 60);
        for (auto& pair : shell_arrows)
            for (ScreenImage& image : pair) set_size(image, 12, 12);
        seen.clear();
        boxes.clear();
        frontend_text_observer = [](int, int, const char* text, std::uint32_t colour) { seen.push_back({text, colour}); };
        screen_loop_observer.hover_box = [](int top, int left, int bottom, int right, bool on) {
            boxes.push_back({top, left, bottom, right, on});
        };
    }
    // The zones go before the images are blanked, since a zone can hold a pointer to one. The base
    // comes last, the reverse of SetUp. An ordnance range from 0 to -1 is empty.
    void TearDown() override
    {
        zones_clear(0, true);
        screen_loop_reset();
        frontend_text_observer = nullptr;
        mouse_buttons = 0;
        loadout_strip_first = 0;
        ordnance_list_kind = 0;
        ordnance_first = 0;
        ordnance_last = -1;
        item_first = 0;
        for (ScreenImage& image : loadout_segments) image = ScreenImage();
        loadout_forward_arrow = ScreenImage();
        launch_craft_buttons[0][1] = ScreenImage();
        for (auto& pair : shell_arrows)
            for (ScreenImage& image : pair) image = ScreenImage();
        ShipScreensTest::TearDown();
    }

    // Height comes before width, so an arrow is 12, 12 but a function segment is 30, 60.
    static void set_size(ScreenImage& image, int height, int width)
    {
        image.height = height;
        image.width = width;
    }
    // The layer's list starts with the newest zone, so the copy is reversed at the end.
    static std::vector<ZoneSeen> layer(int n)
    {
        std::vector<ZoneSeen> zones;
        for (const HotZone* z = zone_layers[n]; z; z = z->next)
            zones.push_back({z->left, z->right, z->value, z->callback, z->image != nullptr});
        std::reverse(zones.begin(), zones.end()); // in the order they were added
        return zones;
    }
    static std::vector<std::string> texts()
    {
        std::vector<std::string> out;
        for (const SeenText& t : seen) out.push_back(t.text);
        return out;
    }
    static bool saw(const std::string& text)
    {
        const std::vector<std::string> all = texts();
        return std::find(all.begin(), all.end(), text) != all.end();
    }
    // A press of the left button (or `buttons`) on the zone of layer 2 with that value (and callback).
    static void press(int value, ZoneCallback callback = nullptr, int buttons = 1)
    {
        // Walks from the newest zone and takes the first match. On the top bar the transporter and
        // the fighters both have value 1, so a press there must also name the callback.
        for (HotZone* z = zone_layers[2]; z; z = z->next) {
            if (z->value != value || (callback && z->callback != callback)) continue;
            // The callback may replace the zones of layer 2 while it runs. It therefore gets a
            // copy, and the walk returns straight after the call without touching z again.
            HotZone copy = *z;
            copy.pressed = 1;
            // Set for the length of the callback alone. With 0 the same call stands for a cursor
            // resting on the zone.
            mouse_buttons = buttons;
            copy.callback(&copy);
            mouse_buttons = 0;
            return;
        }
        ADD_FAILURE() << "no zone of value " << value;
    }
    // total is the length wanted, not the number to add, and a list already that long is left
    // alone. The entries share the fixture's one fighter class.
    void add_fighters(int total)
    {
        while (int(ship.fc_list.size()) < total) ship.fc_list.push_back(&fighter);
    }
};

TEST_F(Loadout, LevelsAreCentredInTheBarOrStartAtItsLeft)
{
    // The bar begins at x 78 and is 300 wide. Level 1 takes 12 + 60 + 60 = 132, which leaves 84 on
    // each side: 78 + 84 = 162, then 174 and 234. Level 3 takes 12 + 960 and does not fit, so it
    // starts at 78 with the strip at 90.
    const struct {
        int level;
        std::vector<int> x;
    } cases[] = {
        {0, {78}},                     // the top bar fills it
        {1, {162, 174, 234}},          // back, people, cargo
        {2, {132, 144, 204, 264}},     // back, weapons, mines, probes
        {3, {78, 90}},                 // the strip is wider than the bar
        {6, {132, 144, 204, 264}},     // a shuttle's four
        {7, {132, 144, 204, 264}},     // an other craft's four
        {8, {192, 204}},               // a fighter: weapons alone
        {9, {192, 204}},               // unarmed transport: probes
        {10, {162, 174, 234}},         // armed transport: mines, probes
    };
    for (const auto& c : cases) {
        // Filled with -1 so that a place the function did not write shows up as a wrong position.
        // Five entries are enough for the longest path, which has four segments.
        std::int32_t out[5] = {-1, -1, -1, -1, -1};
        loadout_bar_compose(loadout_nav_path[c.level], out, LOADOUT_BAR_X);
        EXPECT_EQ(std::vector<int>(out, out + c.x.size()), c.x) << "level " << c.level;
    }
    // The segments of each level from left to right. Segment 8 is the back arrow and opens each
    // level but the top one; 7 is the craft strip, the same for levels 3, 4 and 5.
    const std::vector<std::vector<int>> paths = {{6}, {8, 3, 4}, {8, 0, 2, 1}, {8, 7}, {8, 7}, {8, 7},
                                                 {8, 4, 3, 5}, {8, 0, 4, 3}, {8, 0}, {8, 1}, {8, 2, 1}};
    for (int level = 0; level < LOADOUT_LEVELS; ++level) {
        std::vector<int> path;
        // A path ends at its first negative entry.
        for (int j = 0; loadout_nav_path[level][j] >= 0; ++j) path.push_back(loadout_nav_path[level][j]);
        EXPECT_EQ(path, paths[std::size_t(level)]) << "level " << level;
    }
}

TEST_F(Loadout, TopBarHasACellForEachKindTheClassCarries)
{
    // With no shuttle class the shuttle cell loses its zone but keeps its place, so the other
    // craft stay at 318 and do not move left to 258. Zone values are craft kinds here, except that
    // the transporter has 1 with a callback of its own.
    ship.sc_list.clear();
    loadout_nav_top(nullptr);
    // Transporter, capital ship, fighters, other craft: the shuttle cell (x 258..317) has no zone.
    const std::vector<ZoneSeen> expected = {{78, 137, 1, loadout_transporter_clicked, false},
                                            {138, 197, 0, loadout_kind_clicked, false},
                                            {198, 257, 1, loadout_kind_clicked, false},
                                            {318, 377, 3, loadout_kind_clicked, false}};
    EXPECT_EQ(layer(2), expected);

    // The transporter's functions replace the top bar's cells: none of them stays clickable.
    press(1, loadout_transporter_clicked);
    EXPECT_EQ(craft_selection_kind, 4);
    const std::vector<ZoneSeen> transporter = {{162, 173, -1, loadout_nav_top, false},
                                               {174, 233, 3, loadout_function_clicked, false},
                                               {234, 293, 4, loadout_function_clicked, false}};
    EXPECT_EQ(layer(2), transporter);
}

TEST_F(Loadout, HoverDrawsTheBoxAndOnlyTheLeftButtonActs)
{
    loadout_nav_top(nullptr);
    // A kind other than the fighters' 1, so a selection made by the hover or by the right button
    // would be noticed.
    craft_selection_kind = 3;
    // Drops boxes recorded while the bar was set up, so the last one comes from the presses below.
    boxes.clear();
    press(1, loadout_kind_clicked, 0); // the cursor resting on the fighters' cell
    press(1, loadout_kind_clicked, 2); // the right button
    EXPECT_EQ(craft_selection_kind, 3);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().top, LOADOUT_BAR_Y);
    EXPECT_EQ(boxes.back().left, 198);
    EXPECT_EQ(boxes.back().right, 257);
    EXPECT_TRUE(boxes.back().on);
    press(1, loadout_kind_clicked);
    EXPECT_EQ(craft_selection_kind, 1);
}

TEST_F(Loadout, SevenFightersScrollInFoursAndTheStripIsShared)
{
    add_fighters(7);
    loadout_nav_top(nullptr);
    press(1, loadout_kind_clicked); // fighters
    // The return arrow takes 78 to 89 and four cells of 60 start at 90, the last ending at 329.
    // Seven fighters do not fit in four cells, so the forward arrow is added at 390.
    std::vector<ZoneSeen> first = {{78, 89, -1, loadout_nav_top, false}, {390, 402, 1, craft_strip_scroll_clicked, true}};
    for (int d = 0; d < 4; ++d) first.push_back({90 + 60 * d, 149 + 60 * d, d, loadout_craft_clicked, false});
    EXPECT_EQ(layer(2), first);

    press(1, craft_strip_scroll_clicked); // the forward arrow
    // On the second page the scroll-back arrow stands where the return arrow was. Fighters 4, 5
    // and 6 remain, so there are three cells and no forward arrow.
    std::vector<ZoneSeen> second = {{78, 90, -1, craft_strip_scroll_clicked, true}};
    for (int d = 0; d < 3; ++d) second.push_back({90 + 60 * d, 149 + 60 * d, 4 + d, loadout_craft_clicked, false});
    EXPECT_EQ(loadout_strip_first, 4);
    EXPECT_EQ(layer(2), second);

    // Shuttles from the top: three of them, all before the first shown, so none until scrolled back.
    press(-1); // the scroll-back arrow
    EXPECT_EQ(loadout_strip_first, 0);
    // The strip's first index is shared by the craft kinds and is kept when the kind changes. Left
    // at 4 by the fighters, it is past the last of three shuttles, index 2, so the strip shows
    // just the arrow that leads back to 0.
    loadout_strip_first = 4;
    loadout_nav_top(nullptr);
    press(2, loadout_kind_clicked);
    EXPECT_EQ(layer(2), (std::vector<ZoneSeen>{{78, 90, -1, craft_strip_scroll_clicked, true}}));
    press(-1);
    EXPECT_EQ(layer(2).size(), 4u); // the back arrow and shuttles 1..3
}

TEST_F(Loadout, CapitalShipListsByClassType)
{
    // The values are -1 for the way back, then the list numbers as they stand in the bar: 0
    // weapons, 2 mines, 1 probes. The ship's role decides which of them are offered.
    const struct {
        const char* role;
        std::vector<int> values;
    } cases[] = {{"command carrier", {-1, 0, 2, 1}}, {"Armed Transport", {-1, 2, 1}}, {"unarmed transport", {-1, 1}}};
    for (const auto& c : cases) {
        ship.role = c.role;
        loadout_nav_top(nullptr);
        press(0, loadout_kind_clicked);
        std::vector<int> values;
        for (const ZoneSeen& z : layer(2)) values.push_back(z.value);
        EXPECT_EQ(values, c.values) << c.role;
    }
    // The probes: their list and the ship's slot line.
    seen.clear();
    // The loop ends with the unarmed transport, which still has the probes. For the capital ship
    // craft_selection_index holds the list number, not the index of a craft.
    press(1, capital_list_clicked);
    EXPECT_EQ(craft_selection_index, 1);
    EXPECT_EQ(ordnance_first, 196);
    EXPECT_EQ(ordnance_last, 198);
    EXPECT_TRUE(saw("PROBES"));
    EXPECT_TRUE(saw("CC PROBE SLOTS"));
}

TEST_F(Loadout, ReplacementCheckReportsAndOffers)
{
    // Single bits, so that a case can combine them, such as an item in stock with no bay to put it
    // in.
    enum Setup { none, fighter_item = 1, all_bays_taken = 2, bays_destroyed = 4, shuttle_item = 8, launch_bay_down = 16,
                 oc_item = 32, drone_item = 64 };
    // The result is 0 when there is nothing to report, 1 for a craft destroyed or whose crew
    // ejected, and 2 for one that is away. A replace button appears only for a lost craft with its
    // item in stock and a place to put it. Kinds 0 and 4 report nothing even with CRAFT_LOST set
    // elsewhere.
    const struct {
        int kind, state, setup;
        std::vector<std::string> lines;
        int result;
        bool button;
    } cases[] = {
        {1, CRAFT_LOST, none, {"FC  2 - DESTROYED", "NO REPLACEMENT AVAILABLE"}, 1, false},
        {1, CRAFT_LOST, fighter_item, {"FC  2 - DESTROYED", "REPLACE FC"}, 1, true},
        {1, CRAFT_LOST, fighter_item | all_bays_taken, {"FC  2 - DESTROYED", "NO BAY AVAILABLE FOR REPLACEMENT"}, 1, false},
        {1, CRAFT_LOST, fighter_item | bays_destroyed, {"FC  2 - DESTROYED", "NO BAY AVAILABLE FOR REPLACEMENT"}, 1, false},
        {1, CRAFT_EJECTED, none, {"FC  2 CREW HAS EJECTED"}, 1, false},
        {1, CRAFT_EJECTED, fighter_item, {"FC  2 CREW HAS EJECTED", "RECOVER POD BEFORE REPLACING FC"}, 1, false},
        {1, CRAFT_DEPLOYED, fighter_item, {"FC  2 - NOT ON-BOARD"}, 2, false},
        {1, CRAFT_READY, fighter_item, {}, 0, false},
        {2, CRAFT_LOST, none, {"SC  2 - DESTROYED", "NO REPLACEMENT AVAILABLE"}, 1, false},
        {2, CRAFT_LOST, shuttle_item | launch_bay_down,
         {"SC  2 - DESTROYED", "SHUTTLE LAUNCH BAY TOO DAMAGED FOR REPLACEMENT"}, 1, false},
        {2, CRAFT_LOST, shuttle_item, {"SC  2 - DESTROYED", "REPLACE SHUTTLE"}, 1, true},
        {2, CRAFT_DEPLOYED, shuttle_item, {"SC  2 - NOT ON-BOARD"}, 2, false},
        {3, CRAFT_LOST, oc_item | launch_bay_down, {"OC  2 - DESTROYED", "Shuttle Launch Bay Destroyed"}, 1, false},
        {3, CRAFT_LOST, oc_item, {"OC  2 - DESTROYED", "REPLACE FROM INVENTORY"}, 1, true},
        {5, CRAFT_LOST, drone_item, {"DRONE  2 - DESTROYED", "REPLACE FROM INVENTORY"}, 1, true},
        {5, CRAFT_LOST, none, {"DRONE  2 - DESTROYED", "NO REPLACEMENT AVAILABLE"}, 1, false},
        {0, CRAFT_LOST, none, {}, 0, false},
        {4, CRAFT_LOST, none, {}, 0, false},
    };
    for (const auto& c : cases) {
        // The cases share one game, so the stock, systems and bays are put back before the setup
        // bits of the next case are applied.
        std::fill(std::begin(gamer->stock), std::end(gamer->stock), std::int16_t(0));
        for (ShipSystem& s : gamer->systems) s.condition = 100;
        std::fill(std::begin(gamer->bay_fighter), std::end(gamer->bay_fighter), std::uint8_t(255));
        if (c.setup & fighter_item) gamer->stock[REPLACEMENT_FIGHTER_ITEM] = 1;
        if (c.setup & shuttle_item) gamer->stock[REPLACEMENT_SHUTTLE_ITEM] = 1;
        if (c.setup & oc_item) gamer->stock[REPLACEMENT_OC_ITEM] = 1;
        if (c.setup & drone_item) gamer->stock[REPLACEMENT_DRONE_ITEM] = 1;
        // The fixture's class has three fighters, so three bays count. A bay is unusable when a
        // fighter stands in it or when its system, 34 to 36, has condition 0.
        for (int b = 0; b < 3; ++b) {
            if (c.setup & all_bays_taken) gamer->bay_fighter[b] = std::uint8_t(b);
            if (c.setup & bays_destroyed) gamer->systems[34 + b].condition = 0;
        }
        // Condition 10 is already too low for a shuttle or an other craft to be replaced; the
        // system need not be at 0.
        if (c.setup & launch_bay_down) gamer->systems[58].condition = 10;
        // Index 1 of all four kinds gets the state, and the kind passed to the check picks the one
        // that counts. Index 1 is what the messages show as 2.
        gamer->fighters[1].state = gamer->shuttles[1].state = gamer->other_craft[1].state = gamer->drones[1].state =
            std::int16_t(c.state);
        seen.clear();
        // Removes a replace button left by the case before, which would otherwise be taken for
        // this one's.
        zones_clear(3, true);
        // The last argument is the function the user asked for. The button carries it, so that the
        // function can open after the replacement; for a drone the button carries the drone's
        // index instead.
        const int result = craft_replacement_check(c.kind, 1, 4);
        const std::string name = std::to_string(c.kind) + "/" + std::to_string(c.state) + "/" + std::to_string(c.setup);
        EXPECT_EQ(texts(), c.lines) << name;
        for (const SeenText& t : seen) EXPECT_EQ(t.colour, 0xffaa0000u) << name;
        EXPECT_EQ(result, c.result) << name;
        const std::vector<ZoneSeen> buttons = layer(3);
        EXPECT_EQ(!buttons.empty(), c.button) << name;
        if (c.button) {
            EXPECT_EQ(buttons[0].value, c.kind == 5 ? 1 : 4) << name; // the drone's index, else the function
        }
    }
}

// The replacement takes one item from the stock, puts the fighter in a free bay and empties its
// slots, then opens the list that was asked for. Bay 0 is taken by fighter 0, so fighter 2 must go
// into bay 1 or 2.
TEST_F(Loadout, ReplacingAFighterTakesItsItemFillsABayAndOpensTheFunction)
{
    gamer->stock[REPLACEMENT_FIGHTER_ITEM] = 2;
    gamer->bay_fighter[0] = 0;
    gamer->fighters[2].state = CRAFT_LOST;
    // A weapon left over from the lost fighter. The new one must not come with it.
    gamer->fighters[2].stores[0] = 260;
    craft_selection_kind = 1;
    craft_selection_index = 2;
    EXPECT_TRUE(fighter_bay_available());
    HotZone button;
    button.value = 0; // the weapons were asked for
    mouse_buttons = 1;
    craft_replace_clicked(&button);
    mouse_buttons = 0;
    EXPECT_EQ(gamer->stock[REPLACEMENT_FIGHTER_ITEM], 1);
    EXPECT_NE(gamer->fighters[2].state, CRAFT_LOST);
    EXPECT_EQ(gamer->fighters[2].stores[0], EMPTY_ITEM);
    EXPECT_TRUE(std::find(std::begin(gamer->bay_fighter), std::begin(gamer->bay_fighter) + 3, 2) !=
                std::begin(gamer->bay_fighter) + 3);
    // The function asked for stands: the fighter's weapon list.
    EXPECT_EQ(ordnance_first, 257);
    EXPECT_EQ(ordnance_last, 277);
    EXPECT_TRUE(saw("FC3 WEAPON SLOTS"));
}

// A group's total space is divided by its number of bays in whole numbers: 6001 / 2 gives 3000 for
// each cargo bay, and the one weapon bay keeps its 1600. A bay the class lacks, a negative index
// and a missing gamer give 0.
TEST(LoadoutBays, CapacityOfEachBayOfTheClass)
{
    AssetClass ship;
    ship.cargo_bay[0] = 2;
    ship.cargo_bay[1] = 6001;
    ship.weapon_bay[0] = 1;
    ship.weapon_bay[1] = 1600;
    gamer = new Gamer;
    gamer->asset_cache = &ship;
    const int expected[6] = {3000, 3000, 1600, 0, 0, 0};
    for (int bay = 0; bay < 6; ++bay) EXPECT_EQ(ship_bay_capacity(bay), expected[bay]) << bay;
    EXPECT_EQ(ship_bay_capacity(-1), 0);
    // The Gamer points at the local ship through asset_cache, so it is deleted while ship still
    // exists. The null pointer is then itself the last case.
    delete gamer;
    gamer = nullptr;
    EXPECT_EQ(ship_bay_capacity(0), 0);
}

// Adds the opening of a list and the presses on its arrows. A row number counts from
// ordnance_first: in the fighters' list, which starts at 257, row 3 is item 260.
class Ordnance : public Loadout {
  protected:
    // For the capital ship the selection index is the list number, 0 weapons, 1 probes or 2 mines;
    // for other kinds it is the craft's index. The selection is set before the opening, which
    // depends on it.
    void open(int kind, int index, int list)
    {
        craft_selection_kind = kind;
        craft_selection_index = kind == 0 ? list : index;
        seen.clear();
        ordnance_list_open(list);
    }
    // A press of row r's load (true) or unload arrow.
    static void arrow(int r, bool load)
    {
        HotZone zone;
        zone.value = r;
        // The row arrows are tested through ui_buttons, where the bar's zones are tested through
        // mouse_buttons.
        ui_buttons = 1;
        if (load)
            ordnance_load_clicked(&zone);
        else
            ordnance_unload_clicked(&zone);
        ui_buttons = 0;
    }
};

// Loading fills the first empty slot and unloading empties the first slot that holds the item. Two
// loads take the stock from 3 to 1 and leave 8 of 10 slots free; one unload then empties slot 0,
// while slot 1 keeps its weapon.
TEST_F(Ordnance, LoadsAndUnloadsOneAtATimeAgainstTheStores)
{
    gamer->stock[260] = 3;
    open(1, 0, 0);
    arrow(3, true);
    arrow(3, true);
    EXPECT_EQ(gamer->stock[260], 1);
    EXPECT_EQ(gamer->fighters[0].stores[0], 260);
    EXPECT_EQ(gamer->fighters[0].stores[1], 260);
    EXPECT_EQ(ordnance_loaded_counts[3], 2);
    EXPECT_EQ(ordnance_free_slots(1, 0), 8);
    arrow(3, false);
    EXPECT_EQ(gamer->stock[260], 2);
    EXPECT_EQ(gamer->fighters[0].stores[0], EMPTY_ITEM);
    EXPECT_EQ(ordnance_loaded_counts[3], 1);

    // Nothing of another item loaded.
    seen.clear();
    arrow(4, false);
    EXPECT_TRUE(saw("NOTHING TO UNLOAD"));
    // Ten loaded: the eleventh has no room and nothing changes.
    for (auto& slot : gamer->fighters[0].stores) slot = 257;
    seen.clear();
    arrow(3, true);
    EXPECT_TRUE(saw("INSUFFICIENT BAY SPACE"));
    EXPECT_EQ(gamer->stock[260], 2);
    EXPECT_EQ(ordnance_load_item(1, 0, 260), std::string("INSUFFICIENT BAY SPACE"));

    // Stores that cannot take one back: it stays in its slot without a word.
    gamer->stock[257] = 32767;
    seen.clear();
    // The return value is the item found, even though the stores at 32767 could not take it. A
    // caller cannot tell from it that the weapon moved.
    EXPECT_EQ(ordnance_unload_item(1, 0, 257), 257);
    EXPECT_EQ(gamer->fighters[0].stores[0], 257);
    EXPECT_EQ(gamer->stock[257], 32767);
    EXPECT_TRUE(seen.empty());
}

// With unlimited stores loading and unloading leave the stock number alone, yet loading still
// needs at least one in stock. Item 270 shows "UNLIMITED" and has arrows, but with a stock of 0
// its load does nothing.
TEST_F(Ordnance, UnlimitedStoresNeitherTakeNorGiveButRefuseStockZero)
{
    gamer->unlimited_stores = 1;
    gamer->stock[260] = 1;
    open(1, 0, 0);
    for (int item = 257; item <= 277; ++item) EXPECT_EQ(ordnance_row_view(item, true).stock, "UNLIMITED") << item;
    EXPECT_TRUE(ordnance_row_view(270, true).arrows);
    arrow(3, true);
    EXPECT_EQ(gamer->stock[260], 1);
    EXPECT_EQ(gamer->fighters[0].stores[0], 260);
    arrow(3, false);
    EXPECT_EQ(gamer->stock[260], 1);
    EXPECT_EQ(gamer->fighters[0].stores[0], EMPTY_ITEM);
    arrow(13, true); // item 270: none in the stores
    EXPECT_EQ(gamer->fighters[0].stores[0], EMPTY_ITEM);
}

TEST_F(Ordnance, RowsShowStockAndDimWhenThereIsNothing)
{
    gamer->stock[258] = 4;
    gamer->other_craft[0].gun_ammo[2] = 283;
    open(1, 0, 0);
    // The stock text is padded to two characters, so 4 reads as " 4". A row with neither stock nor
    // load is dimmed and gets no arrows.
    const OrdnanceRow stocked = ordnance_row_view(258, true), empty = ordnance_row_view(259, true);
    EXPECT_EQ(stocked.stock, " 4");
    EXPECT_EQ(stocked.colour, 0xffaaaaaau);
    EXPECT_TRUE(stocked.arrows);
    EXPECT_EQ(empty.stock, " 0");
    EXPECT_EQ(empty.colour, 0xff5a5f64u);
    EXPECT_FALSE(empty.arrows);
    // The list's arrows: one pair for the stocked row alone.
    EXPECT_EQ(layer(5).size(), 2u);

    // A craft that is away shows its rows without arrows.
    gamer->fighters[0].state = CRAFT_DEPLOYED;
    open(1, 0, 0);
    EXPECT_TRUE(layer(5).empty());

    // An other craft's list: one kind, its loaded gun counted though none is in the stores.
    open(3, 0, 0);
    EXPECT_EQ(ordnance_first, 283);
    EXPECT_EQ(ordnance_last, 283);
    // A row also has arrows when something is loaded, because that can still be unloaded with none
    // in the stores.
    const OrdnanceRow gun = ordnance_row_view(283, true);
    EXPECT_EQ(gun.loaded, 1);
    EXPECT_TRUE(gun.arrows);
}

TEST_F(Ordnance, SlotLinesAndBayLines)
{
    const struct {
        int kind, index, list;
        const char* label;
        int total;
    } cases[] = {{0, 0, 0, "CC WEAPON SLOTS", 20},
                 {0, 0, 1, "CC PROBE SLOTS", 10},
                 {0, 0, 2, "CC MINE SLOTS", 10},
                 {1, 0, 0, "FC1 WEAPON SLOTS", 10},
                 {3, 1, 0, "OC2 WEAPON SLOTS", 10}};
    // One weapon in the ship's own slots, so that line alone shows one fewer free, 19 of 20. The
    // other lists read different slots and stay at their full totals.
    gamer->weapon_slot_item[5] = 260;
    for (const auto& c : cases) {
        open(c.kind, c.index, c.list);
        ordnance_bay_panel(false, -1);
        const OrdnanceSlotLine line = ordnance_slot_line();
        EXPECT_EQ(line.label, c.label);
        EXPECT_EQ(line.total, c.total);
        EXPECT_EQ(line.free, c.total - (c.kind == 0 && c.list == 0 ? 1 : 0)) << c.label;
        EXPECT_TRUE(saw(c.label));
        EXPECT_TRUE(saw("WEAPON BAY 1:"));
        EXPECT_TRUE(saw("WEAPON BAY 2:"));
    }
    // One weapon bay: its line alone.
    ship.weapon_bay[0] = 1;
    seen.clear();
    ordnance_bay_panel(false, -1);
    EXPECT_TRUE(saw("WEAPON BAY 1:"));
    EXPECT_FALSE(saw("WEAPON BAY 2:"));
}

// Items 257 to 282 make 26 rows, more than a page. Scrolling moves the first item on by 20 to 277,
// which leaves six rows, so the down arrow gives way to the up arrow at the same place.
TEST_F(Ordnance, CapitalWeaponsScrollByTwenty)
{
    open(0, 0, 0);
    EXPECT_EQ(ordnance_first, 257);
    EXPECT_EQ(ordnance_last, 282);
    const std::vector<ZoneSeen> down = {{385, 397, 1, ordnance_scroll_clicked, true}};
    EXPECT_EQ(layer(4), down);
    HotZone zone;
    zone.value = 1;
    ordnance_scroll_clicked(&zone);
    EXPECT_EQ(item_first, 277);
    const std::vector<ZoneSeen> up = {{385, 397, -1, ordnance_scroll_clicked, true}};
    EXPECT_EQ(layer(4), up);
}

// State 10 is a probe that is out and 6 one that is ready. Both count as loaded, since each keeps
// its slot, but unloading by item passes over slot 0 and takes the one in slot 3. Asking for slot
// 0 itself returns EMPTY_ITEM and changes nothing.
TEST_F(Ordnance, ADeployedProbeStaysAndAnotherOfItsKindIsUnloaded)
{
    gamer->probe_item[0] = gamer->probe_item[3] = 197;
    gamer->probe_state[0] = 10;
    gamer->probe_state[3] = 6;
    open(0, 0, 1);
    EXPECT_EQ(ordnance_loaded_counts[1], 2);
    EXPECT_EQ(ordnance_unload_slot(0, 1, 0), EMPTY_ITEM);
    EXPECT_EQ(gamer->probe_item[0], 197);
    EXPECT_EQ(ordnance_unload_item(0, 1, 197), 197);
    EXPECT_EQ(gamer->probe_item[0], 197);
    EXPECT_EQ(gamer->probe_item[3], EMPTY_ITEM);
    EXPECT_EQ(gamer->stock[197], 1);
    // Only the deployed one left: nothing can be unloaded.
    seen.clear();
    // With just the deployed probe left the call returns 0, not an item, and says so on the
    // screen.
    EXPECT_EQ(ordnance_unload_item(0, 1, 197), 0);
    EXPECT_TRUE(saw("NOTHING TO UNLOAD"));
    EXPECT_EQ(gamer->probe_item[0], 197);
    // A probe loaded through the ship's setter is ready (6).
    gamer->stock[198] = 1;
    // A null result means the load succeeded; a refusal returns its message. Slot 0 still holds
    // the deployed probe, so the new one goes into slot 1.
    EXPECT_EQ(ordnance_load_item(0, 1, 198), nullptr);
    EXPECT_EQ(gamer->probe_item[1], 198);
    EXPECT_EQ(gamer->probe_state[1], 6);
}

} // namespace
