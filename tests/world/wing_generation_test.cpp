// Wing generation from AG entries: the retry of crowded regions, the wing itself, and the boarders.
#include "group_fixture.h"

#include "core/game_random.h"
#include "game/game_main.h"
#include "data/asset_classes.h"
#include "world/ag_entry.h"
#include "world/wing_generation.h"

#include <set>

namespace {

// Checks generate_wing and wing_boarders by what they leave behind: the objects in region Alpha,
// the AG events queued for the next try, and the state of the game's random generator. The fixture
// prepares one entry for region 0 that is due to succeed, and the tests then spoil one condition
// or vary the seed. Wings are tested both by direct calls and through a fired event. Boarders are
// tested through a callback that records the places it is asked for, with its record and answer in
// globals shared by the boarding test's steps.
class WingGeneration : public GroupTest {
  protected:
    void SetUp() override
    {
        GroupTest::SetUp();
        fighter_ = add_definition(22, 0, 0, "RAPTOR.3D", 250); // class 1
        cruiser_ = add_definition(23, 0, 0, "CRUISER.3D", 90); // class 2
        entry_.interval = 30;
        entry_.probability = 65535;
        entry_.region_index = 0;
        entry_.race_selector = 3;
        entry_.caste_selector = 2;
        entry_.class_id = 1;
        // With the clock at 100, a queued minute tells the two outcomes apart: 101 is a retry in
        // the next minute, 130 is the entry's full interval of 30.
        game_clock_minutes = 100;
        wing_generation_on = 1;
    }
    void TearDown() override
    {
        // The switch is a global that the base TearDown does not touch, so it is turned off here
        // for the tests that follow.
        wing_generation_on = 0;
        GroupTest::TearDown();
    }

    // Due minutes of the queued AG events for the entry.
    std::vector<int> ag_due()
    {
        std::vector<int> due;
        // Matching on the entry's address leaves out other events in the shared minute queue.
        for (const Event* e = minute_events; e; e = e->next)
            if (e->kind == EVENT_AG && e->ag_entry == &entry_) due.push_back(e->due);
        return due;
    }

    // Empties region Alpha's objects and the event lists.
    void clear_alpha()
    {
        // generate_wing also queues its next event, so a loop over seeds has to empty both the
        // region and the queue to start each pass alike.
        region_free(&region(0));
        free_events(minute_events);
    }

    int fighter_ = 0;
    int cruiser_ = 0;
    AgEntry entry_;
};

TEST_F(WingGeneration, CrowdedOrClosedRegionsOnlyTryAgainNextMinute)
{
    struct Case {
        int objects;
        std::int16_t flags;
        int on;
        int interval;
        int due;
    };
    // The crowding limit lies between 16 and 17 objects: 17 gives the retry at 101, while 16 with
    // generation switched off gets 100 + 30 = 130.
    const Case cases[] = {
        {17, 0, 1, 30, 101},
        {16, REGION_NO_WINGS, 1, 30, 101},
        {16, 0, 0, 30, 130},
        {0, 0, 0, 30, 130},
        // An interval of 0 or less from a file would be due at once, again and again in one call.
        {0, 0, 0, 0, 101},
        {0, 0, 0, -5, 101},
    };
    for (const Case& c : cases) {
        // Only the count is set and no object is made, so a list that is still null afterwards
        // shows that no craft was added.
        region(0).object_count = static_cast<std::int16_t>(c.objects);
        region(0).flags = c.flags;
        wing_generation_on = c.on;
        entry_.interval = c.interval;
        game_srand(7);
        generate_wing(&entry_, &region(0));
        EXPECT_EQ(ag_due(), std::vector<int>{c.due}) << c.objects << " " << c.flags;
        EXPECT_EQ(region(0).objects, nullptr);
        // The generator's state equals the seed until the first draw, so 7 shows that the call
        // returned before using a random number.
        EXPECT_EQ(game_rand_state(), 7u) << "no draw";
        free_events(minute_events);
    }
    region(0).object_count = 0;
    region(0).flags = 0;
    entry_.interval = 30;
}

TEST_F(WingGeneration, AnAgEventGeneratesAWingInThePlayersRegion)
{
    open_log();
    game_srand(1);
    add_ag_event(&entry_, 100, minute_events);
    ShipRecord& player = fleet(0);
    player.region = &region(0);
    // Firing an event passes no region, unlike the direct calls, so the player has to be in place
    // before fire_events runs.
    player_object = &player;
    fire_events(minute_events, 100);
    // The player pointer and the fleet record are globals, while the region belongs to the fixture
    // and goes away with it.
    player_object = nullptr;
    player.region = nullptr;

    ASSERT_NE(region(0).objects, nullptr);
    const int count = region(0).object_count;
    EXPECT_TRUE(count == 1 || count == 2) << count;
    for (DynamicObject* o = region(0).objects; o; o = next_dynamic(o)) {
        EXPECT_EQ(o->definition_index, fighter_);
        EXPECT_EQ(o->race, 3);
        EXPECT_EQ(o->caste, 2);
    }
    EXPECT_EQ(ag_due(), std::vector<int>{130});
    EXPECT_EQ(log_lines("wing generated in ").size(), 1u);
}

TEST_F(WingGeneration, NoWingOutsideThePlayersRegionOrAgainstTheOdds)
{
    // The entry is for region 0, so both no region at all and region 1 count as elsewhere.
    Region* elsewhere[] = {nullptr, &region(1)};
    for (Region* player : elsewhere) {
        generate_wing(&entry_, player);
        EXPECT_EQ(region(0).objects, nullptr);
    }
    entry_.probability = 0;
    generate_wing(&entry_, &region(0));
    EXPECT_EQ(region(0).objects, nullptr);
    // The queue is not emptied between the calls, so the two refused regions and the failed chance
    // each leave one event at the normal interval.
    EXPECT_EQ(ag_due(), (std::vector<int>{130, 130, 130}));
}

TEST_F(WingGeneration, FightersComeInOnesAndTwosOtherCraftAlone)
{
    std::set<int> fighter_counts;
    for (std::uint32_t seed = 0; seed < 20; ++seed) {
        game_srand(seed);
        entry_.class_id = 1;
        generate_wing(&entry_, &region(0));
        // One seed shows only one size; the set gathers the sizes over 20 seeds, and both must
        // turn up.
        fighter_counts.insert(region(0).object_count);
        clear_alpha();

        game_srand(seed);
        entry_.class_id = 2;
        generate_wing(&entry_, &region(0));
        EXPECT_EQ(region(0).object_count, 1) << seed;
        EXPECT_EQ(region(0).objects->definition_index, cruiser_);
        clear_alpha();
    }
    EXPECT_EQ(fighter_counts, (std::set<int>{1, 2}));
}

// The commander taking intruders aboard: the places asked for, and the answer to give.
std::vector<int> boarding_places;
int boarding_answer = 7;
// Being a plain function it can keep its record only in globals, so boarding_places is cleared
// before each call that is checked.
int take_aboard(int location)
{
    boarding_places.push_back(location);
    return boarding_answer;
}

TEST_F(WingGeneration, BoardersGoToOneAllowedPlaceInNumbersFromTheMask)
{
    ShipRecord& capital = fleet(0);
    capital.region = &region(0);
    AssetClass ship;
    ship.crew_entries[5][0] = 4; // marines aboard
    entry_.boarder_mask = 3;
    entry_.boarder_probability = 65535;

    std::set<int> counts;
    for (std::uint32_t seed = 0; seed < 60; ++seed) {
        game_srand(seed);
        boarding_places.clear();
        // Zeroed for each seed, so that finding 9 afterwards proves this call wrote the race.
        capital.boarder_race = 0;
        const int n = wing_boarders(entry_, &region(0), 9, &ship, take_aboard);
        // An ASSERT, because the checks below read boarding_places[0], which does not exist when
        // nobody boards.
        ASSERT_GE(n, 1);
        ASSERT_LE(n, 4);
        counts.insert(n);
        EXPECT_EQ(boarding_places.size(), static_cast<size_t>(n));
        for (int place : boarding_places) EXPECT_EQ(place, boarding_places[0]);
        EXPECT_GE(boarding_places[0], 1);
        EXPECT_LE(boarding_places[0], 58);
        EXPECT_EQ(capital.boarder_race, 9);
    }
    EXPECT_EQ(counts, (std::set<int>{1, 2, 3, 4}));

    // The place is drawn again until the class has it, so the generator's stream is the same as the
    // written rule's: with every odd place missing, the first even draw is the place, and the boarders'
    // count is the draw after it.
    for (int id = 1; id <= 58; id += 2) ship.excluded_places.push_back(id);
    for (std::uint32_t seed = 0; seed < 20; ++seed) {
        game_srand(seed);
        game_rand(); // the boarders' chance
        int place;
        do {
            // The remainder gives 0 to 57, so places run from 1 to 58: a draw of 57 gives place 58
            // and is kept, a draw of 58 gives place 1 and is drawn again.
            place = game_rand() % 58 + 1;
        } while (place % 2 != 0);
        const int count = (game_rand() & 3) + 1;
        // One draw further on, compared after the real call to show that it used exactly as many
        // draws as the rule above.
        const int next = game_rand();

        game_srand(seed);
        boarding_places.clear();
        EXPECT_EQ(wing_boarders(entry_, &region(0), 9, &ship, take_aboard), count) << seed;
        EXPECT_EQ(boarding_places, std::vector<int>(static_cast<size_t>(count), place)) << seed;
        EXPECT_EQ(game_rand(), next) << seed;
    }
    ship.excluded_places.clear();

    // Only the places the class has are drawn; a class without any takes no boarders (and the draw ends).
    for (int id = 1; id <= 58; ++id)
        if (id != 17) ship.excluded_places.push_back(id);
    boarding_places.clear();
    EXPECT_GE(wing_boarders(entry_, &region(0), 9, &ship, take_aboard), 1);
    for (int place : boarding_places) EXPECT_EQ(place, 17);
    ship.excluded_places.push_back(17);
    boarding_places.clear();
    EXPECT_EQ(wing_boarders(entry_, &region(0), 9, &ship, take_aboard), 0);
    EXPECT_TRUE(boarding_places.empty());
    ship.excluded_places.clear();

    // No post free: the call is made, the race is not noted.
    boarding_answer = 255;
    capital.boarder_race = 0;
    // The result counts the boarders sent, not those who found a post, so it stays at 1 or more.
    EXPECT_GE(wing_boarders(entry_, &region(0), 9, &ship, take_aboard), 1);
    EXPECT_EQ(capital.boarder_race, 0);
    boarding_answer = 7;

    struct Refusal {
        const char* what;
        void (*set)(ShipRecord&, AgEntry&, AssetClass&);
    };
    const Refusal refusals[] = {
        {"mask 0", [](ShipRecord&, AgEntry& e, AssetClass&) { e.boarder_mask = 0; }},
        {"chance 0", [](ShipRecord&, AgEntry& e, AssetClass&) { e.boarder_probability = 0; }},
        {"no marines", [](ShipRecord&, AgEntry&, AssetClass& a) { a.crew_entries[5][0] = 0; }},
        {"cloaked", [](ShipRecord& s, AgEntry&, AssetClass&) { s.cloak_state = 2; }},
        {"state bit 7", [](ShipRecord& s, AgEntry&, AssetClass&) { s.state_flags = 0x80; }},
        {"effect bit 5", [](ShipRecord& s, AgEntry&, AssetClass&) { s.effect_flags = 0x20; }},
        {"elsewhere", [](ShipRecord& s, AgEntry&, AssetClass&) { s.region = nullptr; }},
    };
    for (const Refusal& r : refusals) {
        // The entry and class are copied so that a row's change ends with it; the capital is a
        // shared fleet record and is reset by hand instead.
        AgEntry entry = entry_;
        AssetClass cls = ship;
        capital.region = &region(0);
        capital.cloak_state = 0;
        capital.state_flags = 0;
        capital.effect_flags = 0;
        r.set(capital, entry, cls);
        boarding_places.clear();
        EXPECT_EQ(wing_boarders(entry, &region(0), 9, &cls, take_aboard), 0) << r.what;
        EXPECT_TRUE(boarding_places.empty()) << r.what;
    }
    capital.region = nullptr;
    capital.cloak_state = 0;
    capital.state_flags = 0;
    capital.effect_flags = 0;
}

} // namespace
