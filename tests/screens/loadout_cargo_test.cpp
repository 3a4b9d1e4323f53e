// The Tactical loadout's people, cargo and drone functions without a graphics device, on a carrier of two
// fighters, six shuttles and three ground vehicles with a full crew and a single cargo bay.
#include "core/game_random.h"
#include "crew/crew_classes.h"
#include "crew/gamer.h"
#include "crew/record_image.h"
#include "data/asset_classes.h"
#include "data/item_defs.h"
#include "screens/crew_page.h"
#include "screens/frontend_text.h"
#include "screens/hot_zones.h"
#include "screens/loadout_cargo.h"
#include "screens/loadout_cargo_list.h"
#include "screens/loadout_drones.h"
#include "screens/loadout_people.h"
#include "screens/logistix_cargo_page.h"
#include "screens/screen_chrome.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Runs the loadout page's people, cargo and drone functions against a global Gamer built from a
// class text and a generated item table, then checks crew locations, item counts, messages, drawn
// texts and mouse zones. The functions take their craft from craft_selection_kind and
// craft_selection_index, so a test selects a craft first; for people it also builds the seat
// snapshot and sets people_category before anybody boards. Drawing is observed through
// frontend_text_observer, which fills seen, and through the zone lists of the layers. As this
// state is global, the fixture saves or resets what it changes.
const char loadout_classes[] = R"(
CLASS {
  ASSET { CARRIER, test carrier, Tester, TESTER.3D, 1 }
  CARGOBAY { 1, 3000 }
  WEAPONBAY { 2, 1600 }
  CREW { Officer, 8, 0, CE, FO, CMO, NO, CO, MO, RE, TO }
  CREW { Pilot, 8, 0, Scorpion, Nightwing, Hellraiser, Roamer, Lace, Rogue, Shadow, Starfire }
  CREW { Syseng, 20, 0 }
  CREW { Flteng, 20, 0 }
  CREW { Medic, 20, 0 }
  CREW { Marine, 40, 0, 10, 10, 10, 10, 0, 0, 0 }
  CREW { Guest, 15, 0 }
  CREW { Prisoner, 40, 0 }
  CRAFTS { fighter, space superiority, F.3D, 0, 2 }
  CRAFTS { shuttle, transport, S.3D, 0, 6 }
  CRAFTS { gv, rover, G.3D, 0, 3 }
}
CLASS { ASSET { FIGHTER, space superiority, Fly, F.3D, 0 } }
CLASS {
  ASSET { SHUTTLE, transport, Bus, S.3D, 0 }
  CARGOBAY { 1, 1500 }
}
CLASS {
  ASSET { GV, rover, Crawler, G.3D, 0 }
  CARGOBAY { 1, 100 }
}
)";

// Indexes for Gamer::crew_member. They agree with the CREW lines above: 9 plus 8 pilots gives 17,
// and 17 plus three groups of 20 gives 77. A change of those counts must be followed here.
constexpr int COMMANDER = 0, PILOT = 9, SYSTEMS_ENGINEER = 17, MARINE = 77, PRISONER = 157;
constexpr int SMALL_ITEM = 1; // one unit of space; every other kind takes five
// The colour expected of a cargo row with nothing in the stores and nothing loaded.
constexpr std::uint32_t DIM = 0xff5a5f64u;

// One call of the text observer. The text is copied into a string, so a test may read it after the
// drawing function has returned.
struct SeenText {
    int x, y;
    std::string text;
    std::uint32_t colour;
};
// At namespace scope because the observer is a lambda without captures and can reach nothing held
// in the fixture. Tests clear it between two drawings when the second must be judged alone.
std::vector<SeenText> seen;

// Builds the item table that items_parse reads, one line for each kind up to
// item_definition_count. The sizes written here are the base of the space sums in the tests: five
// units for kind 0 or 7, one for SMALL_ITEM.
std::string item_body()
{
    std::string body;
    for (int kind = 0; kind < item_definition_count; ++kind) {
        char name[24];
        std::snprintf(name, sizeof name, "ITEM %d", kind);
        char line[96];
        // The columns have fixed widths. Three blanks and fields of 20, 7, 6, 6, 13 and 5 put the
        // digit before CARGO at offset 60 whatever the length of the name or size, so a changed
        // width would shift the columns after it.
        std::snprintf(line, sizeof line, "   %-20s%-7d%-6d%-6s%-13s%-5d1CARGO         0     100\n", name, 1, 0, "CM",
                      "", kind == SMALL_ITEM ? 1 : 5);
        body += line;
    }
    return body;
}

// Gives each test a new Gamer on the carrier above. SetUp and TearDown must also work when called
// by hand in the middle of a test, as WhoMayBoard does for each of its cases.
class LoadoutFunctions : public ::testing::Test {
  protected:
    void SetUp() override
    {
        saved_state_ = game_rand_state();
        saved_kind_ = craft_selection_kind;
        saved_index_ = craft_selection_index;
        // A fixed seed makes whatever is drawn from the game's generator the same on each run. The
        // state saved just above goes back in TearDown, so other tests do not notice.
        game_srand(5);
        asset_list.Parse(loadout_classes);
        items_free();
        items_parse(item_body());
        gamer = new Gamer;
        // This is the model named on the carrier's ASSET line. It is set, with the cached class
        // cleared, after the classes are parsed and before new_game runs.
        set_text(gamer->asset_model, "TESTER.3D");
        gamer->asset_cache = nullptr;
        gamer->new_game(0);
        // No shuttle starts with another craft or a drone aboard, so the carrying tests set
        // exactly the carriers they need.
        for (ShuttleRecord& s : gamer->shuttles) s.carried_oc = s.carried_drone = NOTHING_CARRIED;
        seen.clear();
        frontend_text_observer = [](int x, int y, const char* text, std::uint32_t colour) {
            seen.push_back({x, y, text, colour});
        };
    }
    // The observer and the zones go while gamer still exists, and gamer is set to null once
    // deleted. The selection and random state return to what SetUp saved, so a SetUp that follows
    // saves the same values again.
    void TearDown() override
    {
        frontend_text_observer = nullptr;
        zones_clear(0, true);
        delete gamer;
        gamer = nullptr;
        items_free();
        asset_list.Free();
        craft_selection_kind = saved_kind_;
        craft_selection_index = saved_index_;
        people_category = 0;
        item_first = 0;
        item_category = 0;
        game_rand_set_state(saved_state_);
    }

    // Kinds as used in these tests: 0 the capital ship, 1 a fighter, 2 a shuttle, 3 an other
    // craft, 4 the transporter, which goes with index -1. The index counts from 0, so shuttle 0 is
    // labelled "SC  1".
    static void select(int kind, int index)
    {
        craft_selection_kind = kind;
        craft_selection_index = index;
    }
    static CrewMember* person(int index) { return gamer->crew_member(index); }
    // Copies the first people_seats.count entries, so a whole snapshot can be compared at once and
    // entries past the count are not read.
    static std::vector<int> seats()
    {
        return std::vector<int>(people_seats.seat, people_seats.seat + people_seats.count);
    }
    // A layer's list starts with the zone added last. Inserting each value at the front turns that
    // round, so the result is in the order the zones were added.
    static std::vector<int> zone_values(int layer, ZoneCallback callback)
    {
        std::vector<int> values;
        for (const HotZone* z = zone_layers[layer]; z; z = z->next)
            if (z->callback == callback) values.insert(values.begin(), z->value);
        return values;
    }
    // Finds the first text that matches exactly, or null. The pointer leads into seen and is no
    // longer valid once seen is cleared or grows.
    static const SeenText* text_seen(const std::string& text)
    {
        for (const SeenText& t : seen)
            if (t.text == text) return &t;
        return nullptr;
    }
    // Fills the stores' only cargo bay so that not one more item fits.
    static void stores_full() { gamer->pod_capacity[0] = gamer->pod_capacity[1] = 0; }

  private:
    std::uint32_t saved_state_ = 0;
    int saved_kind_ = 0, saved_index_ = -1;
    // Must stay declared before cwd_, whose initialiser reads its path. Members are destroyed in
    // reverse order, so cwd_ goes while the directory object still exists.
    TempDir dir_;
    ScopedCwd cwd_{dir_.path()};
};

// A seat is taken by a person whose location equals the craft's code: 841 for the transporter, 847
// for shuttle index 5, 885 for other craft index 2. The snapshot lists such people by crew index
// and fills up with free seats.
TEST_F(LoadoutFunctions, SeatsOfEachCraftAreASnapshotOfItsCode)
{
    person(SYSTEMS_ENGINEER + 3)->set_location(885);
    person(MARINE + 1)->set_location(885);
    struct Case {
        int kind, index, count, code;
        std::vector<int> taken;
    };
    for (const Case& c : {Case{4, -1, 10, 841, {}}, Case{2, 5, 20, 847, {}},
                          Case{3, 2, 4, 885, {SYSTEMS_ENGINEER + 3, MARINE + 1}}}) {
        loadout_seats_build(c.kind, c.index);
        EXPECT_EQ(people_seats.count, c.count) << c.kind;
        EXPECT_EQ(people_seat_code, c.code) << c.kind;
        std::vector<int> expected = c.taken;
        // Pads the expected list to the craft's seat count. For other craft 2 it becomes 20, 78,
        // free, free.
        expected.resize(std::size_t(c.count), PEOPLE_FREE_SEAT);
        EXPECT_EQ(seats(), expected) << c.kind;
    }
    loadout_seats_build(1, 0);
    EXPECT_EQ(people_seat_code, 885) << "a fighter has no seats: the last snapshot stays";
    person(SYSTEMS_ENGINEER + 4)->set_location(885);
    EXPECT_EQ(seats()[2], PEOPLE_FREE_SEAT) << "a change elsewhere is seen at the next opening only";
}

// person_board and person_leave take a post within people_category, not a crew index: post 4 of
// category 2 is crew member 17 + 4 = 21. Both update the person's location and the seat snapshot
// together.
TEST_F(LoadoutFunctions, AnOtherCraftSeatsFourBoardAndLeave)
{
    select(3, 0);
    loadout_seats_build(3, 0);
    people_category = 2; // systems engineers
    for (int post = 0; post < 4; ++post) EXPECT_TRUE(person_board(post)) << post;
    EXPECT_FALSE(person_board(4)) << "the fifth finds no seat";
    EXPECT_NE(person(SYSTEMS_ENGINEER + 4)->location(), 883);
    EXPECT_EQ(person(SYSTEMS_ENGINEER + 2)->location(), 883);

    EXPECT_TRUE(person_leave(1));
    EXPECT_EQ(person(SYSTEMS_ENGINEER + 1)->location(), LOCATION_ON_STATION) << "sent back on station";
    // Leaving frees the seat where it is, and the others do not move up. That is why post 4 later
    // lands in seat 1 and not at the end.
    EXPECT_EQ(seats(), (std::vector<int>{SYSTEMS_ENGINEER, PEOPLE_FREE_SEAT, SYSTEMS_ENGINEER + 2, SYSTEMS_ENGINEER + 3}));
    EXPECT_FALSE(person_leave(1)) << "no seat to give up twice";
    EXPECT_FALSE(person_leave(9)) << "only the seated leave";
    EXPECT_FALSE(person_board(0)) << "already aboard: no second seat";
    EXPECT_TRUE(person_board(4)) << "the freed seat takes the next";
    EXPECT_EQ(seats()[1], SYSTEMS_ENGINEER + 4);

    gamer->other_craft[0].state = CRAFT_DEPLOYED;
    gamer->player_craft_class = 0;
    EXPECT_FALSE(person_leave(0)) << "nobody leaves a craft that is away";
    EXPECT_EQ(person(SYSTEMS_ENGINEER)->location(), 883);
}

// Each row puts one person at a location code, changes the game through setup and asks whether he
// may take a seat in shuttle index 0. A code for a place aboard a craft also depends on that
// craft's state: 843 is shuttle index 1, allowed while it is in its bay and refused once it is
// deployed.
TEST_F(LoadoutFunctions, WhoMayBoard)
{
    select(2, 0);
    loadout_seats_build(2, 0);
    struct Case {
        const char* what;
        int category, post, code;
        bool allowed;
        void (*setup)(Gamer&);
    };
    // Does nothing, for rows that need no more than the location. Without captures it converts to
    // the plain function pointer that Case holds.
    auto none = [](Gamer&) {};
    const Case cases[] = {
        {"on station", 2, 0, 744, true, none},
        {"the pilot of a fighter in its bay", 1, 0, 745, true, none},
        {"the pilot of a fighter away", 1, 0, 745, false, [](Gamer& g) { g.fighters[0].state = CRAFT_DEPLOYED; }},
        {"the copilot of a fighter away", 1, 1, 762, false, [](Gamer& g) { g.fighters[1].state = CRAFT_DEPLOYED; }},
        {"in an evacuation pod", 1, 0, 777, false, none},
        {"set down", 5, 0, LOCATION_SET_DOWN, false, none},
        {"aboard a shuttle in its bay", 2, 0, 843, true, none},
        {"aboard a shuttle away", 2, 0, 843, false, [](Gamer& g) { g.shuttles[1].state = CRAFT_DEPLOYED; }},
        {"in a hijacked shuttle that was lost", 2, 0, 864, false, [](Gamer& g) { g.shuttles[1].state = CRAFT_LOST; }},
        {"a vacant post", 2, 0, 744, false, [](Gamer& g) { g.crew_member(SYSTEMS_ENGINEER)->make_vacant(); }},
    };
    // Each case starts from a new game, because a successful boarding moves the person and fills a
    // seat. SetUp gives a new Gamer and TearDown sets people_category to 0, so selection, snapshot
    // and category are set again each time.
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        select(2, 0);
        loadout_seats_build(2, 0);
        people_category = c.category;
        CrewMember* p = person(crew_category_first[c.category] + c.post);
        p->set_location(static_cast<std::int16_t>(c.code));
        c.setup(*gamer);
        // The question comes before the boarding, since person_board changes the very location it
        // judges. The two must give the same answer.
        EXPECT_EQ(person_may_board(c.post), c.allowed) << c.what;
        EXPECT_EQ(person_board(c.post), c.allowed) << c.what;
    }
}

// Location 745 is fighter index 0 in its bay and 844 is shuttle index 2. Boarding overwrites the
// one code with the other, so the pilot cannot be in both places.
TEST_F(LoadoutFunctions, APilotLeavesHisFighterForTheShuttle)
{
    select(2, 2);
    loadout_seats_build(2, 2);
    people_category = 1;
    person(PILOT)->set_location(745);
    ASSERT_TRUE(person_board(0));
    EXPECT_EQ(person(PILOT)->location(), 844) << "he leaves the fighter for the shuttle's seat";
    EXPECT_EQ(seats()[0], PILOT);
}

// For a marine, person_may_board is more than a question: with prep_minutes at 0 it answers true
// and sets the field to -1. It leaves his location alone, as only boarding moves him.
TEST_F(LoadoutFunctions, AMarineIsPreparedForCombatAndKeepsHisAssignment)
{
    people_category = 5;
    auto* marine = static_cast<Marine*>(person(MARINE));
    marine->set_location(LOCATION_ON_STATION);
    marine->prep_minutes = 0;
    EXPECT_TRUE(person_may_board(0));
    EXPECT_EQ(marine->location(), LOCATION_ON_STATION);
    EXPECT_EQ(marine->prep_minutes, -1) << "the preparation was started";
}

// The first argument of people_list_draw is the category. Each drawing replaces the zones of layer
// 5, so the arrows read after a call belong to that call, though the test never clears the layer
// itself.
TEST_F(LoadoutFunctions, PeopleListRowsAndArrows)
{
    select(4, -1);
    loadout_seats_build(4, -1);
    static_cast<Prisoner*>(gamer->prisoners[0].get())->reset(PRISONER, false);
    people_list_draw(7, true);
    EXPECT_TRUE(zone_values(5, person_board_clicked).empty()) << "prisoners get no arrows";
    EXPECT_TRUE(zone_values(5, person_leave_clicked).empty());
    int rows = 0;
    // One text of each row stands at x 43, so counting those counts the rows.
    for (const SeenText& t : seen) rows += t.x == 43 ? 1 : 0;
    EXPECT_EQ(rows, PEOPLE_PAGE_ROWS) << "a page of the forty prisoner posts";

    // Crew index 10 is PILOT + 1, the second pilot. Replacing him with an EmptyPilot leaves a
    // vacant post, which the list skips: the arrows go from value 0 to value 2.
    gamer->pilots[1] = std::make_unique<EmptyPilot>();
    static_cast<Pilot*>(gamer->pilots[1].get())->init(10);
    seen.clear();
    people_list_draw(1, true);
    EXPECT_EQ(zone_values(5, person_board_clicked), (std::vector<int>{0, 2, 3, 4, 5, 6, 7}));
    for (const HotZone* z = zone_layers[5]; z; z = z->next)
        if (z->callback == person_leave_clicked && z->value == 2) {
            EXPECT_EQ(z->top, 114) << "no gap for the vacant post";
        }
    EXPECT_TRUE(zone_values(5, people_scroll_clicked).empty()) << "eight pilots fit on a page";

    people_list_draw(0, true);
    ASSERT_NE(text_seen("CHIEF ENGINEER"), nullptr);
    EXPECT_EQ(text_seen("CHIEF ENGINEER")->y, 115);
    people_list_draw(5, true);
    EXPECT_EQ(zone_values(5, people_scroll_clicked), (std::vector<int>{20})) << "forty marines: a second page";
}

// An item goes aboard only when its full size fits and comes back only when the stores have room.
// On a refusal both counts must stay as they were, so nothing is lost or doubled.
TEST_F(LoadoutFunctions, CargoMovesOneItemWithinTheHoldAndTheStores)
{
    select(2, 0);
    gamer->add_items(0, 3);
    // The shuttle's bay has 1500 units and these items take one each: 1500 - 1496 leaves 4, one
    // short of the 5 that item 0 needs.
    gamer->shuttles[0].cargo[SMALL_ITEM] = 1496; // four units free
    EXPECT_EQ(cargo_load_item(0), CARGO_NO_SPACE);
    EXPECT_EQ(gamer->item_count(0), 3);
    EXPECT_EQ(gamer->shuttles[0].cargo[0], 0);

    gamer->shuttles[0].cargo[SMALL_ITEM] = 0;
    EXPECT_EQ(cargo_load_item(0), CARGO_MOVED);
    EXPECT_EQ(gamer->item_count(0), 2);
    EXPECT_EQ(craft_cargo_count(2, 0, 0), 1);
    EXPECT_EQ(cargo_load_item(2), CARGO_UNCHANGED) << "nothing of it in the stores";

    stores_full();
    EXPECT_EQ(cargo_unload_item(0), CARGO_UNCHANGED) << "the stores take no more";
    EXPECT_EQ(craft_cargo_count(2, 0, 0), 1);
    // pod_capacity is the space still free in a store bay, so 100 lets the item of 5 units back
    // in.
    gamer->pod_capacity[0] = 100;
    EXPECT_EQ(cargo_unload_item(0), CARGO_MOVED);
    EXPECT_EQ(gamer->item_count(0), 3);
    EXPECT_EQ(cargo_unload_item(0), CARGO_UNCHANGED) << "the hold has none left";

    // The transporter keeps its load in the reserve, within its 1500 units.
    select(4, -1);
    EXPECT_EQ(craft_free_space(4, -1), TRANSPORTER_BAY);
    EXPECT_EQ(cargo_load_item(0), CARGO_MOVED);
    EXPECT_EQ(gamer->reserve_count(0), 1);
    EXPECT_EQ(craft_free_space(4, -1), TRANSPORTER_BAY - 5);
    EXPECT_EQ(gamer->item_count(0), 2);
    // A reserve count at its limit refuses one more: the item goes back into the stores, not lost.
    gamer->reserve[0] = 32767;
    EXPECT_EQ(cargo_load_item(0), CARGO_NO_SPACE);
    EXPECT_EQ(gamer->item_count(0), 2);
    EXPECT_EQ(gamer->reserve_count(0), 32767);
}

// Items are unloaded in the order of their kind, each as far as it fits. With 15 units free, three
// of the four items of kind 0 go and one stays; kind 7 then finds no room. With 100 free the
// remaining three items take 15 units and the hold is empty.
TEST_F(LoadoutFunctions, UnloadAllReportsWhatStayed)
{
    select(3, 1);
    EXPECT_STREQ(cargo_unload_all_message(), "NO CARGO TO UNLOAD");
    gamer->other_craft[1].cargo[0] = 4;
    gamer->other_craft[1].cargo[7] = 2;
    gamer->pod_capacity[0] = 15; // three units of five
    EXPECT_STREQ(cargo_unload_all_message(), "INSUFFICIENT SPACE TO UNLOAD ALL ITEMS");
    EXPECT_EQ(gamer->item_count(0), 3);
    EXPECT_EQ(gamer->other_craft[1].cargo[0], 1);
    EXPECT_EQ(gamer->other_craft[1].cargo[7], 2);
    gamer->pod_capacity[0] = 100;
    EXPECT_STREQ(cargo_unload_all_message(), "ALL ITEMS UNLOADED");
    EXPECT_FALSE(craft_has_cargo());
    EXPECT_EQ(gamer->item_count(7), 2);
    EXPECT_FALSE(craft_unload_all(0, 0)) << "the capital ship's stores are not a hold";
}

// A row gets a load arrow when the stores hold the item, so 436 has one and the empty rows of
// category 0 have none. Opening the second category replaces the zones of the first in layer 3.
TEST_F(LoadoutFunctions, CargoListRowsByCategory)
{
    select(2, 0);
    gamer->add_items(436, 2);
    cargo_list_open(6, true);
    EXPECT_NE(text_seen("ITEM 436"), nullptr);
    EXPECT_EQ(text_seen("ITEM 435"), nullptr) << "special items neither held nor loaded are not shown";
    EXPECT_EQ(zone_values(3, cargo_load_clicked), (std::vector<int>{1}));
    EXPECT_TRUE(zone_values(3, cargo_scroll_clicked).empty()) << "ten items fit on a page";

    seen.clear();
    cargo_list_open(0, true);
    ASSERT_NE(text_seen("ITEM 3"), nullptr);
    EXPECT_EQ(text_seen("ITEM 3")->colour, DIM);
    EXPECT_TRUE(zone_values(3, cargo_load_clicked).empty());
    EXPECT_EQ(zone_values(3, cargo_scroll_clicked), (std::vector<int>{16}));
    EXPECT_NE(text_seen("SC  1"), nullptr) << "the craft's label heads the loaded column";
}

// The class has one cargo bay and two weapon bays. The lines close up at steps of 30 (185, 215,
// 245) with no gap for a second cargo bay, and the selected craft's own bay follows at 350. Its
// free space is 1500 - 10 * 5 = 1450.
TEST_F(LoadoutFunctions, BayPanelLeavesOutTheMissingBay)
{
    select(2, 1);
    gamer->shuttles[1].cargo[0] = 10;
    cargo_bay_panel(false, -1);
    std::vector<std::string> lines;
    std::vector<int> ys;
    for (const SeenText& t : seen)
        if (t.x == 444) {
            lines.push_back(t.text);
            ys.push_back(t.y);
        }
    EXPECT_EQ(lines, (std::vector<std::string>{"CARGO BAY 1:", "WEAPON BAY 1:", "WEAPON BAY 2:", "SC2 CARGO BAY"}));
    EXPECT_EQ(ys, (std::vector<int>{185, 215, 245, 350}));
    EXPECT_NE(text_seen("1450"), nullptr) << "the shuttle's free space";
}

// A craft index of -1 unloads. Loading a craft takes it out of the shuttle that had it and
// replaces what the target shuttle carried. After the second step craft 1 is therefore in no
// shuttle, and the count of its carriers falls from 1 to 0.
TEST_F(LoadoutFunctions, CarriedCraftMoveBetweenShuttles)
{
    struct Step {
        int shuttle, craft;
        const char* message;
    };
    // Other craft 1 carried by shuttle 5 (index 4) is loaded into shuttle 1: one craft in one place.
    gamer->shuttles[4].carried_oc = 1;
    for (const Step& s : {Step{0, 1, "Crawler LOADED"}, Step{0, 2, "Crawler LOADED"}, Step{0, -1, "Crawler UNLOADED"}}) {
        EXPECT_STREQ(shuttle_carry_oc(s.shuttle, s.craft), s.message) << s.craft;
        EXPECT_EQ(gamer->shuttles[0].carried_oc, s.craft < 0 ? NOTHING_CARRIED : s.craft);
        int carriers = 0;
        for (const ShuttleRecord& r : gamer->shuttles) carriers += r.carried_oc == 1 ? 1 : 0;
        EXPECT_EQ(carriers, s.craft == 1 ? 1 : 0) << "craft 1 is carried once at most";
    }
    EXPECT_EQ(shuttle_carry_oc(0, -1), nullptr) << "nothing carried, nothing said";

    // 749 units free: no first craft, but a swap.
    gamer->shuttles[2].cargo[SMALL_ITEM] = 751;
    EXPECT_STREQ(shuttle_carry_oc(2, 0), "INSUFFICIENT CARGO SPACE AVAILABLE");
    EXPECT_EQ(gamer->shuttles[2].carried_oc, NOTHING_CARRIED);
    // With a craft already aboard, the same 749 free units are enough, because the new craft takes
    // over the place of the old one.
    gamer->shuttles[2].carried_oc = 1;
    EXPECT_STREQ(shuttle_carry_oc(2, 0), "Crawler LOADED");
    EXPECT_EQ(gamer->shuttles[2].carried_oc, 0);

    gamer->other_craft[2].state = CRAFT_LOST;
    EXPECT_STREQ(shuttle_carry_oc(0, 2), "Crawler IS UNAVAILABLE");

    // Drones: the messages with two blanks around the number.
    gamer->shuttles[5].carried_drone = 2;
    // Messages show the drone's index plus one, so index 2 reads as 3. As with other craft,
    // loading it here takes it from shuttle index 5.
    EXPECT_STREQ(shuttle_carry_drone(1, 2), "DRONE  3  LOADED");
    EXPECT_EQ(gamer->shuttles[5].carried_drone, NOTHING_CARRIED);
    EXPECT_EQ(drone_carrier_shuttle(2), 1);
    EXPECT_STREQ(shuttle_carry_drone(1, -1), "DRONE  3  UNLOADED");
    gamer->drones[3].state = CRAFT_DEPLOYED;
    EXPECT_STREQ(shuttle_carry_drone(1, 3), "DRONE  4  IS UNAVAILABLE");
    gamer->shuttles[5].carried_drone = 0;
    EXPECT_EQ(drone_carrier_shuttle(0), 5) << "every shuttle record is searched";
}

// Opening the list also tidies the selected shuttle's record: a carried drone whose state is
// CRAFT_LOST is removed, while the other craft aboard stays.
TEST_F(LoadoutFunctions, ADestroyedCarriedDroneIsDroppedWhenTheListOpens)
{
    select(2, 3);
    gamer->shuttles[3].carried_drone = 6;
    gamer->shuttles[3].carried_oc = 0;
    gamer->drones[6].state = CRAFT_LOST;
    cargo_list_open(0, true);
    EXPECT_EQ(gamer->shuttles[3].carried_drone, NOTHING_CARRIED);
    EXPECT_EQ(gamer->shuttles[3].carried_oc, 0);
    EXPECT_EQ(zone_values(4, shuttle_craft_clicked), (std::vector<int>{0}));
    EXPECT_EQ(zone_values(4, shuttle_drone_clicked), (std::vector<int>{0}));
}

// held_items and held_counts are parallel: a slot's item and its number. The unloading returns
// true while something stays aboard. Ten free units take two of the five items in slot 0; later
// 100 units take the other three and slot 3's one, 20 units in all, and an emptied slot gets
// EMPTY_ITEM.
TEST_F(LoadoutFunctions, DroneCargoUnloadsUntilTheStoresAreFullOrIsJettisoned)
{
    DroneRecord& drone = gamer->drones[1];
    drone.held_items[0] = 0;
    drone.held_counts[0] = 5;
    drone.held_items[3] = 7;
    drone.held_counts[3] = 1;
    gamer->pod_capacity[0] = 10; // two units of five
    EXPECT_TRUE(drone_cargo_unload(1));
    EXPECT_EQ(gamer->item_count(0), 2);
    EXPECT_EQ(drone.held_counts[0], 3);
    EXPECT_EQ(drone.held_items[3], 7) << "the next slot found the stores full too";
    gamer->pod_capacity[0] = 100;
    EXPECT_FALSE(drone_cargo_unload(1));
    EXPECT_EQ(drone.held_items[0], EMPTY_ITEM);
    EXPECT_EQ(gamer->item_count(7), 1);

    drone.held_items[2] = 9;
    drone.held_counts[2] = 4;
    drone_cargo_jettison(1);
    EXPECT_EQ(drone.held_items[2], EMPTY_ITEM);
    EXPECT_EQ(drone.held_counts[2], 0);
    EXPECT_EQ(gamer->item_count(9), 0) << "nothing jettisoned reaches the stores";
}

// The page names the carrying shuttle by index plus one, so index 5 reads as 6. For a deployed
// drone it draws two lines that differ only in the case of "is", which text_seen tells apart, and
// it offers no cargo buttons.
TEST_F(LoadoutFunctions, DronePageTellsWhereTheDroneIs)
{
    gamer->shuttles[5].carried_drone = 0;
    gamer->drones[0].held_items[4] = 12;
    gamer->drones[0].held_counts[4] = 3;
    drone_page(0, true);
    EXPECT_NE(text_seen("DRONE 1 IS LOADED IN SHUTTLE 6"), nullptr);
    ASSERT_NE(text_seen("ITEM 12"), nullptr);
    EXPECT_EQ(text_seen("ITEM 12")->y, 160);
    EXPECT_EQ(zone_values(4, drone_cargo_clicked), (std::vector<int>{1, 0}));
    EXPECT_NE(text_seen("100%"), nullptr);

    seen.clear();
    gamer->drones[2].state = CRAFT_DEPLOYED;
    drone_page(2, true);
    EXPECT_NE(text_seen("DRONE 3 is DEPLOYED"), nullptr);
    EXPECT_NE(text_seen("DRONE 3 IS DEPLOYED"), nullptr);
    EXPECT_TRUE(zone_values(4, drone_cargo_clicked).empty());
    EXPECT_EQ(drone_shown, 2);
}

} // namespace
