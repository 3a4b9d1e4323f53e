// Hits on the capital ship's systems, the decks' contamination and the condition level.
#include "ship_watch_fixture.h"

namespace {

using ShipDamage = ShipWatchTest;

} // namespace

// Table-driven: a row gives the system, its condition before the hit, the damage, and the exact
// reports in order. An empty list means that nobody speaks, as when the troop bay drops from 50 to
// 10 but was already damaged.
TEST_F(ShipDamage, OfficersReportAHitOnce)
{
    struct Case {
        const char* what;
        int system, before, amount;
        std::vector<int> reports;
    } cases[] = {
        {"intact shield", 64, 100, 20, {409}},
        {"shield falls below 15", 64, 20, 10, {242, 410}},
        {"intact hull", 63, 100, 5, {407}},
        {"hull falls below 15", 63, 30, 20, {244, 407}},
        {"troop bay from whole to destroyed", 60, 95, 85, {280}},
        {"troop bay already damaged", 60, 50, 40, {}},
        {"operations damaged", 7, 95, 10, {279}},
        {"fighter bay damaged", 36, 100, 20, {284}},
        {"system at 0", 64, 0, 50, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reports are kept in the checklist once made, and system 64 is hit in three rows. Without
        // this reset an earlier row could silence a later one.
        gamer->checklist->clear();
        set_condition(c.system, c.before);
        gamer->condition = 3;
        EXPECT_EQ(reports_of([&] { gamer->damage_ship_system(c.system, c.amount); }), c.reports);
        // The condition stops at 0: 20 - 10 leaves 10, while 0 - 50 stays 0.
        EXPECT_EQ(gamer->systems[c.system].condition, std::max(c.before - c.amount, 0));
        if (c.before == 0) {
            EXPECT_EQ(gamer->condition, 3); // not even the level is updated
        }
        set_condition(c.system, 100);
    }
    // Said once: the checklist keeps the shield's first report.
    gamer->checklist->clear();
    EXPECT_EQ(reports_of([] { gamer->damage_ship_system(64, 5); }), std::vector<int>{409});
    // Back at 100, the second hit is identical to the first, so only the checklist can account for
    // the silence.
    set_condition(64, 100);
    EXPECT_TRUE(reports_of([] { gamer->damage_ship_system(64, 5); }).empty());
}

TEST_F(ShipDamage, CargoBayHitLosesWholeKindsByChance)
{
    for (int kind = 100; kind < 120; ++kind) gamer->stock[kind] = 10;
    gamer->stock[120] = 10; // cargo bay 2's
    // The test predicts the losses by replaying the generator: the same seed, then one draw up to
    // 100 per kind from 100 to 119. A kind is lost when its draw is below the damage, here 30. An
    // extra draw or another order inside damage_ship_system would break the match.
    game_srand(11);
    std::vector<bool> lost;
    for (int kind = 100; kind < 120; ++kind) lost.push_back(random_float(100.0f) < 30.0f);
    game_srand(11);
    gamer->damage_ship_system(21, 30);
    int emptied = 0;
    for (int kind = 100; kind < 120; ++kind) {
        EXPECT_EQ(gamer->stock[kind], lost[static_cast<std::size_t>(kind - 100)] ? 0 : 10) << kind;
        emptied += gamer->stock[kind] == 0;
    }
    // These two bounds make sure that the seed gives a mixed result; all kept or all lost would
    // prove little.
    EXPECT_GT(emptied, 0);
    EXPECT_LT(emptied, 20);
    EXPECT_EQ(gamer->stock[120], 10);

    gamer->damage_ship_system(21, 60); // destroyed: every kind of the bay goes
    for (int kind = 100; kind < 120; ++kind) EXPECT_EQ(gamer->stock[kind], 0) << kind;
    EXPECT_EQ(gamer->stock[120], 10);
}

TEST_F(ShipDamage, FighterBayLosesItsFighterOnlyWhenDestroyed)
{
    // Slot 2 goes with system 36, as the bay systems start at 34. The slot holds the fighter's
    // index, 1.
    gamer->bay_fighter[2] = 1; // FC BAY 3
    gamer->fighters[1].state = CRAFT_READY;
    gamer->damage_ship_system(36, 30);
    EXPECT_EQ(gamer->fighters[1].systems[15].condition, 70); // the hull took the hit
    EXPECT_EQ(gamer->bay_fighter[2], 1);
    EXPECT_NE(gamer->fighters[1].state, CRAFT_LOST);

    // The second hit takes the bay from 70 to 10, under the 15 at which a system counts as
    // destroyed. The slot then reads 255, which stands for no fighter.
    gamer->damage_ship_system(36, 60);
    EXPECT_EQ(gamer->bay_fighter[2], 255);
    EXPECT_EQ(gamer->fighters[1].state, CRAFT_LOST);
}

TEST_F(ShipDamage, ConsequencesInTheRooms)
{
    // The shield falling below 35 contaminates the lower deck.
    set_condition(64, 40);
    gamer->damage_ship_system(64, 10);
    EXPECT_EQ(contaminated_decks(), std::vector<int>{3});
    EXPECT_GE(gamer->condition, 3);

    // The cloning module destroyed: those in cloning or suspended in it die.
    person(57)->state |= CREW_CLONING;
    person(58)->state |= CREW_CLONING_SUSPENDED;
    // A hit of 100 destroys the module from any condition. Person 59 has neither cloning bit and
    // serves as the control.
    gamer->damage_ship_system(23, 100);
    EXPECT_TRUE(person(57)->state & CREW_DEAD);
    EXPECT_TRUE(person(58)->state & CREW_DEAD);
    EXPECT_FALSE(person(59)->state & CREW_DEAD);

    // Engineering hit: running repairs of the ship and of craft with the engineers take longer.
    ShipSystem& ship_repair = gamer->systems[10];
    ship_repair.state = SYSTEM_UNDER_REPAIR;
    ship_repair.minutes_left_ = 50;
    gamer->fighters[0].state = CRAFT_ENGINEERING;
    gamer->fighters[0].systems[3].state = SYSTEM_UNDER_REPAIR;
    gamer->fighters[0].systems[3].minutes_left_ = 40;
    gamer->fighters[1].state = CRAFT_READY;
    gamer->fighters[1].systems[3].state = SYSTEM_UNDER_REPAIR;
    gamer->fighters[1].systems[3].minutes_left_ = 40;
    // The damage is added to the remaining minutes: 50 + 20 = 70 and 40 + 20 = 60. Fighter 1 is
    // under repair too but is not with the engineers, so it keeps its 40.
    gamer->damage_ship_system(31, 20);
    EXPECT_EQ(ship_repair.minutes_left(), 70);
    EXPECT_EQ(gamer->fighters[0].systems[3].minutes_left(), 60);
    EXPECT_EQ(gamer->fighters[1].systems[3].minutes_left(), 40);
}

TEST_F(ShipDamage, ConditionLevel)
{
    gamer->update_condition_level();
    EXPECT_EQ(gamer->condition, 1);

    // Contaminating and clearing a deck both refresh the level themselves; no update call is
    // needed in between.
    gamer->deck_locations_command(1);
    EXPECT_EQ(gamer->condition, 3);
    gamer->clear_deck_corridor(1);
    EXPECT_EQ(gamer->condition, 1);

    set_condition(54, 25);
    gamer->update_condition_level();
    EXPECT_EQ(gamer->condition, 4);
    // Restored because the damaged system would otherwise hold the level at 4 and hide the
    // intruder's 2.
    set_condition(54, 100);

    CrewMember* intruder = person(197);
    intruder->state = CREW_PRESENT;
    gamer->update_condition_level();
    EXPECT_EQ(gamer->condition, 2);
}

TEST_F(ShipDamage, ClearingDecks)
{
    // Only the turbo shaft: deck 0 is contaminated, and clearing it clears the shaft.
    room(1)->set_stored_flags(ROOM_CONTAMINATED);
    EXPECT_EQ(contaminated_decks(), std::vector<int>{0});
    EXPECT_EQ(gamer->deck_corridor_command(0), 1);
    EXPECT_EQ(gamer->deck_corridor_command(1), 0);

    gamer->deck_locations_command(2);
    EXPECT_TRUE(reports_of([] { gamer->clear_deck_corridor(0); }).empty()); // deck 2 is still contaminated
    EXPECT_EQ(room(1)->stored_flags() & ROOM_CONTAMINATED, 0);
    EXPECT_EQ(contaminated_decks(), std::vector<int>{2});

    // A radiated person in a cleared room is clean again; the medical officer says so every time.
    CrewMember* engineer = person(17);
    put(engineer, 30);
    engineer->state |= CREW_RADIATED;
    EXPECT_EQ(reports_of([] { gamer->clear_deck_corridor(2); }), std::vector<int>{320});
    EXPECT_FALSE(engineer->state & CREW_RADIATED);
    EXPECT_TRUE(contaminated_decks().empty());
    // Nobody is radiated any more, so report 320 does not depend on someone having been healed.
    EXPECT_EQ(reports_of([] { gamer->clear_deck_corridor(2); }), std::vector<int>{320});
}

TEST_F(ShipDamage, OutOfRangeSystemsAndDecksChangeNothing)
{
    const int level = gamer->condition;
    // In a debug build the call must abort, which happens in a child process. In a release build
    // the statement simply runs here, and the checks at the end then show that the call was
    // ignored.
    EXPECT_DEBUG_DEATH(gamer->damage_ship_system(65, 50), "");
    EXPECT_DEBUG_DEATH(gamer->damage_ship_system(-1, 50), "");
    EXPECT_DEBUG_DEATH(gamer->deck_locations_command(4), "");
    EXPECT_DEBUG_DEATH(gamer->clear_deck_corridor(-1), "");
    EXPECT_DEBUG_DEATH(gamer->deck_contaminated(7), "");
    EXPECT_EQ(gamer->condition, level);
    EXPECT_TRUE(contaminated_decks().empty());
}
