// The Tactical computer without a graphics device: the assignment rules and the picker's list, the crew
// page's rows, zones and texts, and the main screen's failure test and page buttons, on a carrier of two
// fighters, two shuttles and one ground vehicle with a full crew.
#include "core/game_random.h"
#include "core/input_queues.h"
#include "crew/crew_classes.h"
#include "crew/gamer.h"
#include "crew/record_image.h"
#include "crew/ship_location.h"
#include "data/asset_classes.h"
#include "data/item_defs.h"
#include "screens/assignment_picker.h"
#include "screens/crew_page.h"
#include "screens/frontend_text.h"
#include "screens/hot_zones.h"
#include "screens/tactical_screen.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// The class lists three fighters, of which SetUp removes one, while the test of locked assignments
// parses this again to get the third back. The Pilot line's second figure is 0, which keeps the
// launch button away until the last test raises it.
const char tactical_classes[] = R"(
CLASS {
  ASSET { CARRIER, test carrier, Tester, TESTER.3D, 1 }
  CREW { Officer, 8, 0, CE, FO, CMO, NO, CO, MO, RE, TO }
  CREW { Pilot, 8, 0, Scorpion, Nightwing, Hellraiser, Roamer, Lace, Rogue, Shadow, Starfire }
  CREW { Syseng, 20, 0 }
  CREW { Flteng, 20, 0 }
  CREW { Medic, 20, 0 }
  CREW { Marine, 40, 0, 10, 10, 10, 10, 0, 0, 0 }
  CREW { Guest, 15, 0 }
  CREW { Prisoner, 40, 0 }
  CRAFTS { fighter, space superiority, F.3D, 0, 3 }
  CRAFTS { shuttle, transport, S.3D, 0, 2 }
  CRAFTS { gv, rover, G.3D, 0, 1 }
}
CLASS { ASSET { FIGHTER, space superiority, Fly, F.3D, 0 } }
CLASS { ASSET { SHUTTLE, transport, Bus, S.3D, 0 } }
CLASS { ASSET { GV, rover, Crawler, G.3D, 0 } }
)";

// First index of each block in the run of all people. The commander is 0 and the eight officers
// follow from 1, so PILOT is 9, and the 40 marines from 77 end just before GUEST at 117.
constexpr int COMMANDER = 0, OFFICER = 1, PILOT = 9, SYSTEMS_ENGINEER = 17, FLIGHT_ENGINEER = 37, MEDIC = 57,
              MARINE = 77, GUEST = 117;
// The highest code in the assignment cycle, which is why it comes last in every list of choices.
constexpr int OFF_DUTY = 0x7fff;

// The unnamed namespace keeps this type and the vector below apart from those with the same names
// in the medibay and launch tests.
struct SeenText {
    int x, y;
    std::string text;
    std::uint32_t colour;
};
std::vector<SeenText> seen;

// Item names: "ITEM k", the officers' posts "POST 1".."POST 8".
std::string item_body()
{
    std::string body;
    // One line for every kind the program defines, so that no item is left without a name. Kinds
    // 446 to 453 become the posts: 446 less 445 gives POST 1 and 453 gives POST 8.
    for (int kind = 0; kind < item_definition_count; ++kind) {
        char name[24];
        std::snprintf(name, sizeof name, kind >= 446 && kind <= 453 ? "POST %d" : "ITEM %d",
                      kind >= 446 ? kind - 445 : kind);
        char line[96];
        // Left-justified padding puts every field in a fixed column. A line is 85 characters with
        // its newline, so it fits the 96 bytes with the terminator.
        std::snprintf(line, sizeof line, "   %-20s%-7d%-6d%-6s%-13s%-5d1CARGO         0     100\n", name, 1, 0, "CM",
                      "", 0);
        body += line;
    }
    return body;
}

// Builds a carrier with a full crew and named items for each test. Unlike the medibay fixture it
// leaves most of the crew where the new game put them, so a test changes only the people its rule
// is about.
class Tactical : public ::testing::Test {
  protected:
    void SetUp() override
    {
        saved_state_ = game_rand_state();
        game_srand(3);
        asset_list.Parse(tactical_classes);
        // The item table is global, so whatever it held is dropped before the made-up one is
        // parsed.
        items_free();
        items_parse(item_body());
        gamer = new Gamer;
        set_text(gamer->asset_model, "TESTER.3D");
        gamer->asset_cache = nullptr;
        gamer->new_game(0);
        for (ShipSystem& s : gamer->systems) s.condition = 100;
        // Condition 1 stands for normal running. The evacuation test sets 4, which changes who may
        // take which seat.
        gamer->condition = 1;
        // Two fighters: the third bay of the class is dropped.
        ship()->fc_list.pop_back();
        // Empties the fighters' pilot and copilot seats, so that a seat is taken only where a test
        // takes it.
        for (int k = PILOT; k < PILOT + 8; ++k) person(k)->set_location(OFF_DUTY);
        // Mode 0 shows assignments, 1 locations and 2 inventories in the last column of the crew
        // page, and pages count from 0.
        crew_mode = 0;
        crew_page_number = 0;
        seen.clear();
        frontend_text_observer = [](int x, int y, const char* text, std::uint32_t colour) {
            seen.push_back({x, y, text, colour});
        };
    }
    void TearDown() override
    {
        frontend_text_observer = nullptr;
        zones_clear(0, true);
        // The picker test asks for a window to close. A request left pending would end the next
        // pop-up at once.
        clear_window_close_request();
        mouse_buttons = 0;
        crew_mode = 0;
        crew_page_number = 0;
        roster_tab = 0;
        // Deleted before the items and classes, since the record refers to the class list.
        delete gamer;
        gamer = nullptr;
        items_free();
        asset_list.Free();
        game_rand_set_state(saved_state_);
    }

    AssetClass* ship() const { return gamer->ship_asset(); }
    CrewMember* person(int index) const { return gamer->crew_member(index); }
    void make_guest(int post, const char* name) const
    {
        // Guests are told their index among all people, post plus 117, and not the post alone.
        static_cast<Guest*>(gamer->guests[post].get())->init_named(static_cast<std::int16_t>(GUEST + post), name);
    }
    // Runs the same search as the picker and keeps only the codes. While evacuating, that search
    // also marks the person it tests.
    std::vector<int> codes(int index) const
    {
        std::vector<int> list;
        for (const AssignmentChoice& c : assignment_choices(index)) list.push_back(c.code);
        return list;
    }
    // The values of the zones of a layer with that callback, oldest first.
    static std::vector<int> zone_values(int layer, ZoneCallback callback)
    {
        // A layer's list starts with the newest zone, so each match is put in front to give the
        // order of adding.
        std::vector<int> values;
        for (const HotZone* z = zone_layers[layer]; z; z = z->next)
            if (z->callback == callback) values.insert(values.begin(), z->value);
        return values;
    }
    // A table column is recognised by its exact x, and the result keeps the drawing order, from
    // the title down.
    static std::vector<SeenText> texts_at_x(int x)
    {
        std::vector<SeenText> found;
        for (const SeenText& t : seen)
            if (t.x == x) found.push_back(t);
        return found;
    }

  private:
    std::uint32_t saved_state_ = 0;
    // dir_ must stay above cwd_, which is constructed from its path.
    TempDir dir_;
    ScopedCwd cwd_{dir_.path()};
};

// Each row of the rules while the ship is not evacuated, tested alone (direction 0: the code when
// allowed, off duty when not).
TEST_F(Tactical, AllowedCodesByCategoryCraftSeatsAndSystems)
{
    // With direction 0 next_assignment tests the one code and does not search on, so a refusal
    // comes back as OFF_DUTY and not as the next free code.
    struct Case {
        const char* what;
        int index, code;
        bool allowed;
        void (*setup)(Gamer&);
    };
    auto none = [](Gamer&) {};
    // Codes are a base plus the craft's index: pilots from 745, copilots from 761, readying from
    // 793 and shuttle seats from 842. So 747 asks for a third fighter and 844 for a third shuttle,
    // and both fail because the ship has two of each.
    const Case cases[] = {
        {"on station", SYSTEMS_ENGINEER, 744, true, none},
        {"medibay", MEDIC, 860, true, none},
        {"detention hold", GUEST, 861, true, none},
        {"a pilot flies a free fighter", PILOT, 746, true, none},
        {"the commander flies", COMMANDER, 745, true, none},
        {"an officer does not fly", OFFICER, 745, false, none},
        {"no third fighter in the class", PILOT, 747, false, none},
        {"the fighter has its pilot", PILOT + 1, 745, false, [](Gamer& g) { g.crew_member(PILOT)->set_location(745); }},
        {"a lost fighter", COMMANDER, 745, false, [](Gamer& g) { g.fighters[0].state = CRAFT_LOST; }},
        {"a pilot as copilot", PILOT, 762, true, none},
        {"the commander is no copilot", COMMANDER, 761, false, none},
        {"the copilot seat is taken", PILOT, 761, false, [](Gamer& g) { g.crew_member(PILOT + 2)->set_location(761); }},
        {"a flight engineer readies", FLIGHT_ENGINEER, 793, true,
         [](Gamer& g) { g.crew_member(FLIGHT_ENGINEER + 1)->set_location(793); }},
        {"both readying places taken", FLIGHT_ENGINEER, 793, false,
         [](Gamer& g) {
             // One engineer already at work still leaves a place, as the row before shows. Two
             // fill the fighter, so the third person is refused.
             g.crew_member(FLIGHT_ENGINEER + 1)->set_location(793);
             g.crew_member(FLIGHT_ENGINEER + 2)->set_location(793);
         }},
        {"a pilot does not ready", PILOT, 794, false, none},
        {"transporter for a guest", GUEST, 841, true, none},
        {"no transporter for crew", SYSTEMS_ENGINEER, 841, false, none},
        {"transporter destroyed", GUEST, 841, false, [](Gamer& g) { g.systems[6].condition = 10; }},
        {"a shuttle seat for a guest", GUEST, 843, true, none},
        {"no shuttle seat for crew", SYSTEMS_ENGINEER, 842, false, none},
        {"a shuttle away", GUEST, 842, false, [](Gamer& g) { g.shuttles[0].state = CRAFT_DEPLOYED; }},
        {"no third shuttle", GUEST, 844, false, none},
        {"marines search", MARINE, 858, true, none},
        {"medics do not search", MEDIC, 858, false, none},
        {"a marine prepares", MARINE, 879, true, none},
        {"a ready marine does not prepare again", MARINE, 879, false,
         [](Gamer& g) { g.crew_member(MARINE)->state |= CREW_READY; }},
        {"the other craft for a guest", GUEST, 883, true, none},
        {"no other craft for crew", MARINE, 883, false, none},
        {"the other craft lost", GUEST, 883, false, [](Gamer& g) { g.other_craft[0].state = CRAFT_LOST; }},
        {"its shuttle cannot fly", GUEST, 883, false, [](Gamer& g) { g.shuttles[0].state = CRAFT_OFFLINE; }},
        {"never 743", COMMANDER, 743, false, none},
        {"never ready to deploy", MARINE, 880, false, none},
        {"never past the cycle", MARINE, 899, false, none},
    };
    for (const Case& c : cases) {
        // Each case on a record of its own.
        TearDown();
        SetUp();
        // Made before the case's own setup, so that the rows about guests have a person at index
        // 117.
        make_guest(0, "ANN VOSS");
        c.setup(*gamer);
        EXPECT_EQ(next_assignment(c.index, c.code, 0), c.allowed ? c.code : OFF_DUTY) << c.what;
        // Testing a code in normal running must leave this flag alone, in contrast to the
        // evacuation test.
        EXPECT_FALSE(person(c.index)->flags() & CREW_ON_ERRAND) << c.what;
    }
}

TEST_F(Tactical, EvacuationOffersSeatsToEveryoneAndMarksThoseTested)
{
    gamer->condition = 4;
    // Compared with normal running the engineer gains the transporter, shuttle and other-craft
    // seats, and loses on station and the medibay.
    EXPECT_EQ(codes(SYSTEMS_ENGINEER), (std::vector<int>{841, 842, 843, 861, 883, OFF_DUTY}))
        << "transporter, shuttle and other-craft seats, detention and off duty; never on station";
    // Set merely by listing the choices, though nothing has been assigned yet.
    EXPECT_TRUE(person(SYSTEMS_ENGINEER)->flags() & CREW_ON_ERRAND);
    EXPECT_EQ(next_assignment(MARINE, 858, 0), OFF_DUTY) << "no search while evacuating";
    EXPECT_EQ(next_assignment(MEDIC, 860, 0), OFF_DUTY);
    // Fighter index 1 belongs to codes 746 and 762. Both seats stay open while it is being
    // readied, but no flight engineer may be newly put to readying during the evacuation.
    gamer->fighters[1].state = CRAFT_READYING;
    EXPECT_EQ(next_assignment(PILOT, 762, 0), 762) << "a copilot seat whatever the fighter's state";
    EXPECT_EQ(next_assignment(PILOT, 746, 0), 746);
    EXPECT_EQ(next_assignment(FLIGHT_ENGINEER, 793, 0), OFF_DUTY);
}

TEST_F(Tactical, StepsWalkTheCycleBothWays)
{
    // For an engineer the cycle is 744, 860, 861, off duty and round again. The codes in between
    // are stepped over because each is refused to him.
    EXPECT_EQ(next_assignment(SYSTEMS_ENGINEER, OFF_DUTY, 1), 744);
    // 12 is not part of the cycle. Stepping up from such a code enters at the first allowed one,
    // and stepping down gives off duty.
    EXPECT_EQ(next_assignment(SYSTEMS_ENGINEER, 12, 1), 744) << "a repair job starts the cycle";
    EXPECT_EQ(next_assignment(SYSTEMS_ENGINEER, 744, 1), 860);
    EXPECT_EQ(next_assignment(SYSTEMS_ENGINEER, 861, 1), OFF_DUTY);
    EXPECT_EQ(next_assignment(SYSTEMS_ENGINEER, OFF_DUTY, -1), 861);
    EXPECT_EQ(next_assignment(SYSTEMS_ENGINEER, 744, -1), OFF_DUTY);
    EXPECT_EQ(next_assignment(SYSTEMS_ENGINEER, 12, -1), OFF_DUTY);
    // Down from the first pilot seat comes on station, as nothing allowed lies between 745 and
    // 744.
    EXPECT_EQ(next_assignment(PILOT, 745, -1), 744);
}

TEST_F(Tactical, PickerListsAPilotsChoicesInCodeOrder)
{
    const std::vector<AssignmentChoice> list = assignment_choices(PILOT);
    std::vector<std::string> lines;
    // Code and text are joined so that one comparison checks the order, the numbers and the names.
    // The fighter number is the code less 744 for pilots and less 760 for copilots, so 762 reads
    // FC2 COPILOT.
    for (const AssignmentChoice& c : list) lines.push_back(std::to_string(c.code) + " " + c.text);
    EXPECT_EQ(lines,
              (std::vector<std::string>{"744 ON-STATION", "745 FC1 PILOT", "746 FC2 PILOT", "761 FC1 COPILOT",
                                        "762 FC2 COPILOT", "860 MEDIBAY", "861 DETENTION HOLD", "32767 OFF DUTY"}));
    EXPECT_EQ(codes(OFFICER), (std::vector<int>{744, 860, 861, OFF_DUTY})) << "an officer gets no pilot place";
    // The commander gets the two pilot seats but no copilot seat, so 761 and 762 are absent.
    EXPECT_EQ(codes(COMMANDER), (std::vector<int>{744, 745, 746, 860, 861, OFF_DUTY}));
    make_guest(3, "GUS");
    // A guest is offered the transporter, both shuttles and the other craft even without an
    // evacuation.
    EXPECT_EQ(codes(GUEST + 3), (std::vector<int>{744, 841, 842, 843, 860, 861, 883, OFF_DUTY}));
}

TEST_F(Tactical, LockedAssignmentsStay)
{
    // Three fighters again: FC3 is away with its pilot inside.
    asset_list.Free();
    asset_list.Parse(tactical_classes);
    // The cached pointer belonged to the list just freed, so it is cleared to have the class
    // looked up again in the new one.
    gamer->asset_cache = nullptr;
    CrewMember* pilot = person(PILOT + 4);
    // 747 is 745 plus 2, the pilot's seat of the third fighter. The code alone is not the whole
    // setup: he is also put inside the craft's own location.
    pilot->set_location(747);
    ShipLocation* cabin = list_nth(gamer->locations.get(), 61);
    ASSERT_NE(cabin, nullptr);
    // He leaves his old room before entering the new one, so that he is not listed in both.
    if (pilot->room) pilot->room->remove_person(pilot);
    pilot->enter_location(cabin);
    gamer->fighters[2].state = CRAFT_DEPLOYED;
    // The seat is locked while its fighter is deployed with him aboard. Both directions then
    // return the code unchanged, and the picker offers that code as its only choice.
    ASSERT_TRUE(assignment_locked(PILOT + 4, 747));
    EXPECT_EQ(next_assignment(PILOT + 4, 747, 1), 747);
    EXPECT_EQ(next_assignment(PILOT + 4, 747, -1), 747);
    const std::vector<AssignmentChoice> list = assignment_choices(PILOT + 4);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].code, 747);
    EXPECT_EQ(list[0].text, "FC3 PILOT");
    gamer->fighters[2].state = CRAFT_READY;
    EXPECT_FALSE(assignment_locked(PILOT + 4, 747)) << "back in its bay the seat is free to leave";
    // This pilot is off duty and in none of these places, so the codes are held because of their
    // number alone, whatever the person's real location.
    for (int code : {777, 779, 859, 862, 882, 863}) EXPECT_EQ(next_assignment(PILOT, code, 1), code) << code;
    EXPECT_NE(next_assignment(PILOT, 792, 1), 792) << "no evacuation pod beyond the fighters";
}

TEST_F(Tactical, LeavingThePickerRestoresTheFormerCode)
{
    // The picker works on the page chosen by roster_tab, where tab 2 is the pilots, so row value 0
    // means the first pilot.
    roster_tab = 2;
    crew_page_draw(2);
    person(PILOT)->set_location(LOCATION_MEDIBAY);
    HotZone zone;
    zone.value = 0;
    zone.top = 132;
    zone.right = 600;
    mouse_buttons = 1;
    // Asked for before the call, so the pop-up's loop finds the request waiting and ends without
    // any input.
    request_window_close(); // the pop-up closes without a choice
    EXPECT_EQ(assignment_picker_clicked(&zone), 0);
    // The picker may try codes on the person while it is open, so leaving without a choice has to
    // put the medibay code back.
    EXPECT_EQ(person(PILOT)->location(), LOCATION_MEDIBAY);
    mouse_buttons = 0;
    person(PILOT)->set_location(OFF_DUTY);
    EXPECT_EQ(assignment_picker_clicked(&zone), 0);
    EXPECT_EQ(person(PILOT)->location(), OFF_DUTY) << "a hover without a button does nothing";
}

TEST_F(Tactical, OfficersPageTitlesCentringAndRowsOfThoseNotShown)
{
    // Three officers whose rows cannot show figures, each for a different reason: dead, vacant and
    // cloning.
    person(2)->kill();
    person(3)->make_vacant();
    person(4)->state |= CREW_CLONING;
    crew_page_draw(1);
    // 545 halves to 272 in whole numbers, and 310 less 272 gives 38.
    EXPECT_EQ(crew_table_left(1), 38) << "545 pixels of columns centred on 310";
    bool title = false, mode = false;
    for (const SeenText& t : seen) {
        title |= t.text == "TITLE" && t.x == 38 && t.y == 104;
        // The mode column starts where the other columns end, at 38 + 545 = 583.
        mode |= t.text == "ASSIGNMENT" && t.x == 38 + 545 && t.y == 104;
    }
    EXPECT_TRUE(title && mode);
    std::vector<std::string> names;
    for (const SeenText& t : texts_at_x(38))
        if (t.y >= 132) names.push_back(t.text);
    EXPECT_EQ(names, (std::vector<std::string>{"COMMANDER", "POST 1", "POST 2", "POST 3", "POST 4", "POST 5", "POST 6",
                                               "POST 7", "POST 8"}));
    EXPECT_EQ(zone_values(4, assignment_picker_clicked), (std::vector<int>{0, 1, 5, 6, 7, 8}))
        << "no picker for the dead, the vacant and the cloning";
    // The portrait zones cover every row, even those without a picker. One further zone with value
    // -1 is added before them.
    EXPECT_EQ(zone_values(4, crew_portrait_hover), (std::vector<int>{-1, 0, 1, 2, 3, 4, 5, 6, 7, 8}));
    for (int post : {2, 3, 4}) {
        // Starts as true so that the call has to clear it. The check on a healthy officer further
        // down starts from false for the same reason.
        bool shown = true;
        const std::vector<CrewRowCell> cells = crew_row_cells(1, post, shown);
        EXPECT_FALSE(shown);
        for (int column = 1; column <= 4; ++column) EXPECT_EQ(cells[std::size_t(column)].text, "N/A") << post;
        EXPECT_EQ(cells[1].colour, person(post)->state_colour());
    }
    bool shown = false;
    const std::vector<CrewRowCell> cells = crew_row_cells(1, 1, shown);
    EXPECT_TRUE(shown);
    EXPECT_EQ(cells[1].text, std::to_string(person(1)->life) + "%");
    EXPECT_EQ(cells[4].text, std::to_string(person(1)->hunger)) << "hunger takes no percent sign";
}

TEST_F(Tactical, LocationAndInventoryModes)
{
    CrewMember* officer = person(OFFICER);
    ASSERT_NE(officer->room, nullptr);
    // Copied while he is still in the room, because his room pointer cannot be used for this once
    // he has left.
    const std::string room = officer->room->name;
    crew_mode = 1;
    bool shown = true;
    EXPECT_EQ(crew_row_cells(1, 1, shown).back().text, room);
    EXPECT_FALSE(shown) << "no picker and no arrow outside the assignment mode";
    EXPECT_EQ(crew_row_cells(1, 1, shown).back().colour, 0xff55ff55u);
    // Taking him out of the room changes the last column to N/A, so the text follows the room he
    // is in and not his assignment code.
    officer->room->remove_person(officer);
    EXPECT_EQ(crew_row_cells(1, 1, shown).back().text, "N/A");

    crew_mode = 2;
    crew_page_draw(1);
    // In inventory mode all nine rows can be clicked and the pickers are gone. The last column
    // itself stays empty, as the items appear in a list of their own.
    EXPECT_EQ(zone_values(4, crew_inventory_clicked), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_TRUE(zone_values(4, assignment_picker_clicked).empty());
    EXPECT_EQ(crew_row_cells(1, 1, shown).back().text, "");
    for (std::int16_t& count : officer->kit) count = 0;
    EXPECT_TRUE(crew_inventory_lines(OFFICER).empty());
    // Kinds with a count above zero are listed in order of kind. 444 is still included and 445 is
    // not, so its count of 7 leaves no line.
    officer->kit[25] = 2;
    officer->kit[444] = 1;
    officer->kit[445] = 7; // beyond the kinds listed
    EXPECT_EQ(crew_inventory_lines(OFFICER), (std::vector<std::string>{"2x ITEM 25", "1x ITEM 444"}));
    officer->make_vacant();
    EXPECT_TRUE(crew_inventory_lines(OFFICER).empty()) << "a vacant post opens nothing";
}

TEST_F(Tactical, MarinesGuestsAndPrisonersPageTheirRows)
{
    // Marines: 20 rows a page over 40, numbered at the right end (the last post of a new game is empty).
    gamer->marines[39] = std::make_unique<InfantryMarine>();
    static_cast<Marine*>(gamer->marines[39].get())->init(116);
    crew_page_draw(6);
    // A scroll zone's value is the page step: 1 for down and -1 for up. It exists only when there
    // is a page in that direction.
    EXPECT_EQ(zone_values(3, crew_page_scroll_clicked), (std::vector<int>{1})) << "only the down arrow is active";
    const int right = crew_table_left(6) + 500 + 25;
    EXPECT_EQ(texts_at_x(right).size(), 20u);
    EXPECT_EQ(texts_at_x(right).front().text, "1");
    seen.clear();
    // Page 1 starts at post 20, and the row numbers count from one through the whole list, so they
    // run from 21 to 40.
    crew_page_number = 1;
    crew_page_draw(6);
    EXPECT_EQ(zone_values(3, crew_page_scroll_clicked), (std::vector<int>{-1}));
    const std::vector<SeenText> numbers = texts_at_x(right);
    ASSERT_EQ(numbers.size(), 20u);
    EXPECT_EQ(numbers.front().text, "21");
    EXPECT_EQ(numbers.back().text, "40");
    bool shown = false;
    const std::vector<CrewRowCell> marine = crew_row_cells(6, 0, shown);
    EXPECT_EQ(marine[6].text, marine_kind_codes[static_cast<Marine*>(person(MARINE))->kind()]);

    // Guests: 10 rows a page, named, no row numbers.
    for (int post = 0; post < 15; ++post) make_guest(post, ("GUEST " + std::to_string(post)).c_str());
    crew_page_number = 0;
    seen.clear();
    crew_page_draw(7);
    const int left = crew_table_left(7);
    // Only the first column is counted, one text a row. Fifteen guests at ten a page give ten rows
    // here and five on the next page.
    EXPECT_EQ(texts_at_x(left).size(), 1u + 10u) << "the title, then ten rows";
    EXPECT_EQ(zone_values(3, crew_page_scroll_clicked), (std::vector<int>{1}));
    crew_page_number = 1;
    seen.clear();
    crew_page_draw(7);
    EXPECT_EQ(texts_at_x(left).size(), 1u + 5u);

    // Prisoners: no picker and no drop arrow.
    static_cast<Prisoner*>(gamer->prisoners[0].get())->reset(157, false);
    crew_page_number = 0;
    crew_page_draw(8);
    EXPECT_TRUE(zone_values(4, assignment_picker_clicked).empty());
    EXPECT_TRUE(crew_row_cells(8, 0, shown)[0].text == "1.");
}

TEST_F(Tactical, AnEmptyPostLeavesNoGap)
{
    // Replaces the second pilot with an empty post, index 10, so that the gap falls in the middle
    // of the list.
    gamer->pilots[1] = std::make_unique<EmptyPilot>();
    static_cast<Pilot*>(gamer->pilots[1].get())->init(10);
    crew_page_draw(2);
    std::vector<int> rows;
    for (const SeenText& t : texts_at_x(crew_table_left(2)))
        if (t.y >= 132) rows.push_back(t.y);
    // Seven rows 20 pixels apart, the last at 132 + 6 * 20 = 252. The skipped post takes up no
    // line.
    EXPECT_EQ(rows, (std::vector<int>{132, 152, 172, 192, 212, 232, 252}));
    EXPECT_EQ(zone_values(4, assignment_picker_clicked), (std::vector<int>{0, 2, 3, 4, 5, 6, 7}));
    for (const HotZone* z = zone_layers[4]; z; z = z->next)
        if (z->callback == assignment_picker_clicked && z->value == 2) {
            EXPECT_EQ(z->tag, 1) << "the row's position";
        }
}

TEST_F(Tactical, PopUpsStayOnTheScreen)
{
    struct Case {
        int top, lines, height, bottom, expected;
    };
    // A pop-up moves up only if it would pass the bottom. From 440, five lines of 12 would end at
    // 500, so it moves to 470 - 60 = 410. Fifty lines need 600, more than there is, so the top is
    // held at 0. From 300, fourteen lines end at 468 and stay.
    for (const Case& c : {Case{100, 5, 12, 470, 100}, Case{440, 5, 12, 470, 410}, Case{400, 50, 12, 470, 0},
                          Case{300, 14, 12, 480, 300}, Case{300, 20, 12, 480, 240}})
        EXPECT_EQ(popup_top_within(c.top, c.lines, c.height, c.bottom), c.expected) << c.top << " " << c.lines;
}

TEST_F(Tactical, MainScreenFailureAndPageButtons)
{
    struct Case {
        const char* dock;
        int system;
        bool destroyed;
    };
    // Away from a dock, system 3 or 12 failing is enough to lose the computer. In a dock neither
    // matters, and system 6 does not count even away from one.
    for (const Case& c : {Case{"Tarsis Dock", 12, false}, Case{"Tarsis Dock", 3, false}, Case{"", 3, true},
                          Case{"", 12, true}, Case{"", 6, false}}) {
        // Repairs what the previous case damaged, so that one system alone is out of order each
        // time.
        for (ShipSystem& s : gamer->systems) s.condition = 100;
        set_text(gamer->dock_location, c.dock);
        gamer->systems[c.system].condition = 14;
        EXPECT_EQ(tactical_computer_destroyed(), c.destroyed) << c.dock << " " << c.system;
    }
    // The dock name is still empty from the last case, so this tests the limit itself: 14 fails
    // and 15 works.
    gamer->systems[12].condition = 15;
    EXPECT_FALSE(tactical_computer_destroyed()) << "15 % still works";

    tactical_add_page_buttons();
    // The filter is the callback of the newest zone, so the expected list also shows that all the
    // buttons share it. The order is that in which they were added.
    EXPECT_EQ(zone_values(1, zone_layers[1]->callback), (std::vector<int>{-1, 3, 1, 4}))
        << "no launch button while the pilots' second figure is 0";
    zones_clear(1, true);
    // Entry 1 is the Pilot line and its second figure is raised from 0. This alters the parsed
    // class, which TearDown frees.
    ship()->crew_entries[1][1] = 2;
    tactical_add_page_buttons();
    EXPECT_EQ(zone_values(1, zone_layers[1]->callback), (std::vector<int>{-1, 3, 2, 1, 4}));
    // From the newest zone backwards the values are 4, 1, 2, so two steps reach the launch button.
    const HotZone* launch = zone_layers[1]->next->next;
    EXPECT_EQ(launch->value, 2);
    EXPECT_EQ(launch->left, 108);
    EXPECT_EQ(launch->right, 164);
    EXPECT_EQ(launch->flags, ZONE_HOVER_ACTION | ZONE_ENDS_LOOP);
}

} // namespace
