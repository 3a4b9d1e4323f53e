// The computers' craft selection: system ranges, the classes and systems of a deck or craft, the
// craft's state as the screens see it, the labels, the list colours, the bays and the friendly bases.
#include "screens/craft_selection.h"

#include "crew/gamer.h"
#include "crew/record_image.h"
#include "data/base_defs.h"
#include "screens/ship_screens_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using CraftSelection = ShipScreensTest;

TEST_F(CraftSelection, RangesCountsAndClasses)
{
    struct Range {
        int kind, index, first, last;
    };
    // First and last are both inclusive. The decks differ in size, while the other kinds have
    // equal blocks: 16 systems from 65 for kind 1, 12 from 321 for kind 2 and 14 from 513 for kind
    // 3. Index 2 of kind 1 therefore starts at 65 + 32 = 97.
    for (const Range& r : {Range{0, 0, 0, 11}, Range{0, 3, 56, 64}, Range{1, 2, 97, 112}, Range{1, 15, 305, 320},
                           Range{2, 0, 321, 332}, Range{3, 0, 513, 526}, Range{3, 15, 723, 736}}) {
        // Set to -1 for each case, so that a range left unwritten cannot pass with the numbers of
        // the case before.
        int first = -1, last = -1;
        ASSERT_TRUE(system_range(r.kind, r.index, first, last)) << r.kind << " " << r.index;
        EXPECT_EQ(first, r.first) << r.kind << " " << r.index;
        EXPECT_EQ(last, r.last) << r.kind << " " << r.index;
    }
    int first = 0, last = 0;
    // A kind or index outside its range is answered with false, so callers must check the result
    // before they use the two numbers.
    EXPECT_FALSE(system_range(0, 4, first, last)) << "four decks only";
    EXPECT_FALSE(system_range(1, -1, first, last));
    EXPECT_FALSE(system_range(4, 0, first, last));

    EXPECT_EQ(craft_count_of_type(0), 4);
    EXPECT_EQ(craft_count_of_type(1), 3);
    EXPECT_EQ(craft_count_of_type(3), 2);
    EXPECT_EQ(craft_count_of_type(5), 0);
    // A fighter class as the ship still has its four decks.
    gamer->asset_cache = &fighter;
    EXPECT_EQ(craft_count_of_type(0), 4);
    EXPECT_EQ(craft_kind_class(2, 7), &fighter) << "no shuttles: the ship's own class";
    gamer->asset_cache = &ship;
    // The index is clamped to the list rather than refused: 7 gives the last class and -1 the
    // first.
    EXPECT_EQ(craft_kind_class(2, 7), &shuttle[2]) << "past the end: the last";
    EXPECT_EQ(craft_kind_class(2, -1), &shuttle[0]);
    EXPECT_EQ(craft_kind_class(0, 2), &ship);
    EXPECT_EQ(craft_kind_class(4, 0), &ship);
}

TEST_F(CraftSelection, SystemsOfDecksAndCraft)
{
    // The second deck starts at system 12, so its system 3 is record 15. Craft keep their systems
    // in their own record instead, counted from 0.
    EXPECT_EQ(craft_system_record(0, 1, 3), gamer->ship_system(15));
    EXPECT_EQ(craft_system_record(2, 1, 11), &gamer->shuttles[1].systems[11]);
    // An index past the craft's systems, a negative craft and a kind without systems all give a
    // null pointer, which callers have to expect.
    EXPECT_EQ(craft_system_record(2, 1, 12), nullptr) << "a shuttle has twelve";
    EXPECT_EQ(craft_system_record(0, -1, 0), nullptr);
    EXPECT_EQ(craft_system_record(5, 0, 0), nullptr);

    EXPECT_EQ(craft_system_def(0, 1, 3), 15) << "deck systems are their own definitions";
    // The same sum as above, 12 + 2 = 14. -1 means the system does not exist for this class.
    EXPECT_EQ(craft_system_def(0, 1, 2), -1) << "system 14 is excluded by the class";
    // A fighter's definition number is read from its own system record, so changing the record
    // changes the answer.
    gamer->fighters[1].systems[6].definition = 71;
    EXPECT_EQ(craft_system_def(1, 1, 6), 71);
    EXPECT_EQ(craft_system_def(1, 1, 7), -1) << "the fighter class lacks its system 7";
}

TEST_F(CraftSelection, CarriedCraftShareTheirShuttlesFate)
{
    // Shuttle 1 now carries other craft 1. That craft's own state stays READY throughout, so each
    // answer that follows for it comes from the shuttle's state.
    gamer->shuttles[1].carried_oc = 1;
    gamer->other_craft[1].state = CRAFT_READY;
    gamer->shuttles[1].state = CRAFT_LOST;
    EXPECT_TRUE(craft_is_destroyed(3, 1));
    // Other craft 0 is not aboard the lost shuttle and is unaffected.
    EXPECT_FALSE(craft_is_destroyed(3, 0));
    EXPECT_FALSE(craft_workable(3, 1));

    gamer->shuttles[1].state = CRAFT_DEPLOYED;
    EXPECT_FALSE(craft_is_destroyed(3, 1));
    EXPECT_TRUE(craft_is_deployed(3, 1));
    EXPECT_FALSE(craft_is_available(3, 1)) << "its shuttle is away";
    // The shuttle is still deployed; only the player's own craft class changes the answer. It is
    // set back to 0 at once, because the drone check below depends on it.
    gamer->player_craft_class = 2;
    EXPECT_FALSE(craft_is_deployed(3, 1)) << "deployed only counts aboard the capital ship";
    gamer->player_craft_class = 0;

    // A drone rides the same way.
    gamer->shuttles[0].carried_drone = 4;
    gamer->shuttles[0].state = CRAFT_DEPLOYED;
    EXPECT_TRUE(craft_is_deployed(5, 4));
    // The drone's own state counts too: once it is lost it is not present, even though its shuttle
    // is only deployed.
    gamer->drones[4].state = CRAFT_LOST;
    EXPECT_FALSE(craft_is_present(5, 4));

    // Availability looks at the first four shuttle records whatever the class carries; destruction only
    // at the class's shuttles.
    gamer->shuttles[3].carried_oc = 0;
    gamer->shuttles[3].state = CRAFT_LOST;
    gamer->other_craft[0].state = CRAFT_READY;
    EXPECT_FALSE(craft_is_available(3, 0));
    EXPECT_FALSE(craft_is_destroyed(3, 0));

    // A fighter is judged by its own state: READY can be worked on, EJECTED cannot. A deck is
    // workable as well.
    gamer->fighters[2].state = CRAFT_READY;
    EXPECT_TRUE(craft_workable(1, 2));
    gamer->fighters[2].state = CRAFT_EJECTED;
    EXPECT_FALSE(craft_workable(1, 2));
    EXPECT_TRUE(craft_workable(0, 3));
}

TEST(CraftLabels, LongAndShort)
{
    struct Case {
        int kind, index;
        const char* label;
        const char* short_label;
    };
    // Numbers in the labels are the index plus one. With a negative index the long label is empty,
    // while the short one keeps its bare prefix, such as "FC" or "CC". Kind 4 never shows a
    // number.
    for (const Case& c : {Case{0, 0, "  DECK  1", "CC DECK 1"}, Case{1, 2, "FC  3", "FC3"}, Case{4, 5, "TP ", "TP"},
                          Case{1, -1, "", "FC"}, Case{0, 1, "  DECK  2", "CC DECK 2"}, Case{2, 3, "SC  4", "SC4"},
                          Case{0, -1, "", "CC"}, Case{5, 0, "DRONE  1", "DR1"}}) {
        EXPECT_STREQ(craft_label(c.kind, c.index), c.label) << c.kind << " " << c.index;
        EXPECT_STREQ(craft_short_label(c.kind, c.index), c.short_label) << c.kind << " " << c.index;
    }
}

TEST(SystemListColour, ByStateThenCondition)
{
    struct Case {
        int state, condition;
        std::uint32_t colour;
    };
    // The state is looked at first: 0, 4 and 5 have a fixed colour, so condition 10 is not red
    // there. For states 1 and 2 the condition decides: below 15 red, from 15 to 89 yellow, from 90
    // green.
    for (const Case& c : {Case{0, 10, 0xffffd2b9u}, Case{5, 100, 0xffffd2b9u}, Case{4, 10, 0xff55ffffu},
                          Case{1, 14, 0xffff0000u}, Case{2, 15, 0xffffff00u}, Case{2, 89, 0xffffff00u},
                          Case{1, 90, 0xff55ff55u}})
        EXPECT_EQ(system_list_colour(c.state, c.condition), c.colour) << c.state << " " << c.condition;
}

TEST_F(CraftSelection, BayCapacityOfTheSelectedCraft)
{
    struct Case {
        int kind, index;
        int bays[4];
    };
    // Gives shuttle 1 a drone. Its bay 1 then has 1000 below, where shuttle 2 without one has 0.
    gamer->shuttles[1].carried_drone = 3;
    // Bays 0 and 1 are cargo and 2 and 3 weapons. The ship's hold of 6000 is split over two cargo
    // bays, 3000 each.
    for (const Case& c : {Case{0, -1, {3000, 3000, 800, 800}}, Case{1, 0, {0, 0, 0, 0}}, Case{2, 1, {200, 1000, 0, 0}},
                          Case{2, 2, {300, 0, 0, 0}}, Case{3, 0, {250, 10, 0, 0}}, Case{4, 0, {0, 0, 0, 0}}}) {
        // The capacity is asked for by bay alone; the craft comes from these two globals, which
        // must be set before each call.
        craft_selection_kind = c.kind;
        craft_selection_index = c.index;
        for (int bay = 0; bay < 4; ++bay)
            EXPECT_EQ(logistix_bay_capacity(bay), c.bays[bay]) << c.kind << " " << c.index << " bay " << bay;
    }
    // A single cargo bay holds it all; a ship that is no cruiser, carrier or transport lends its own hold.
    ship.cargo_bay[0] = 1;
    ship.weapon_bay[0] = 0;
    craft_selection_kind = 0;
    EXPECT_EQ(logistix_bay_capacity(0), 6000);
    EXPECT_EQ(logistix_bay_capacity(1), 0);
    EXPECT_EQ(logistix_bay_capacity(2), 0);
    // Only the ship's type changes between the two checks: shuttle 0 has its own 100 aboard a
    // transport, and the ship's 6000 aboard a destroyer.
    ship.type = "Transport";
    craft_selection_kind = 2;
    craft_selection_index = 0;
    EXPECT_EQ(logistix_bay_capacity(0), 100);
    ship.type = "DESTROYER";
    EXPECT_EQ(logistix_bay_capacity(0), 6000);
}

// Builds a line in fixed columns: the name starts at 16 (9 letters and 7 spaces), the race at 32
// and the caste at 42. A name longer than 16 characters would be cut by the resize.
std::string base_line(const std::string& name, const std::string& caste)
{
    std::string line = "Somewhere" + std::string(7, ' ') + name;
    line.resize(32, ' ');
    line += "TERRAN    " + caste;
    return line + "\n";
}

TEST_F(CraftSelection, FriendlyBaseServiceByCasteRaceAndBase)
{
    // Fills the shared base list, which bases_free empties again at the end so that later tests do
    // not find these bases.
    bases_parse(base_line("Arden Base", "EARTHCOM") + base_line("Rook Haven", "INSURGENT") +
                base_line("Vale Yard", "MILITARY"));
    struct Case {
        const char* dock;
        int race, caste;
        bool friendly;
    };
    // For race 1, caste 0 is served at the EARTHCOM base and caste 1 at the INSURGENT one, but not
    // the other way round. Race 2 and caste 3 are served at Rook Haven too. The dock name is
    // matched without regard to case, and an empty or unknown name gives no service.
    for (const Case& c : {Case{"", 2, 3, false}, Case{"Rook Haven", 2, 0, true}, Case{"Rook Haven", 1, 3, true},
                          Case{"arden base", 1, 0, true}, Case{"Vale Yard", 1, 2, true}, Case{"Rook Haven", 1, 0, false},
                          Case{"Rook Haven", 1, 1, true}, Case{"Arden Base", 1, 1, false},
                          Case{"Nowhere", 1, 0, false}, Case{"Nowhere", 1, 1, false}}) {
        set_text(gamer->dock_location, c.dock);
        gamer->race = std::int16_t(c.race);
        gamer->caste = std::int16_t(c.caste);
        EXPECT_EQ(friendly_base_service(), c.friendly) << c.dock << " race " << c.race << " caste " << c.caste;
    }
    bases_free();
}

} // namespace
