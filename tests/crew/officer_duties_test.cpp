// The officers' rounds: station reports, stock ladders, launch-control power, research, rotas and the
// repair job.
#include "ship_watch_fixture.h"

namespace {

using OfficerDuties = ShipWatchTest;

// Looks for a code anywhere in the list, for rounds that may say other things as well and where
// order does not matter.
bool has(const std::vector<int>& codes, int code)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

} // namespace

TEST_F(OfficerDuties, FlightOfficerReportsOnlyOnTheBridge)
{
    on_station(2, 6);
    EXPECT_TRUE(reports_of([] { gamer->flight_officer_duty(); }).empty());
    // A silent round must leave no checklist entry either, as an entry could hold back the report
    // once the officer is on the bridge.
    EXPECT_EQ(gamer->checklist->count(), 0);
    on_station(2, 3);
    EXPECT_EQ(reports_of([] { gamer->flight_officer_duty(); }), std::vector<int>{164});
    person(2)->location_code = LOCATION_OFF_DUTY;
    EXPECT_EQ(reports_of([] { gamer->flight_officer_duty(); }), std::vector<int>{163});
}

TEST_F(OfficerDuties, MedicalOfficerWatchesStoresAndSystems)
{
    // The limits of the ladder: 0 gives 324, 1 to 24 give 323, 25 to 99 give 322, and from 100 on
    // nothing is said.
    struct Case {
        int nutripaks;
        std::vector<int> ladder;
    } cases[] = {{0, {324}}, {24, {323}}, {25, {322}}, {99, {322}}, {100, {}}};
    for (const Case& c : cases) {
        // The checklist keeps a report from being repeated, so each case starts with an empty one.
        gamer->checklist->clear();
        gamer->stock[ITEM_NUTRIPAK] = static_cast<std::int16_t>(c.nutripaks);
        gamer->stock[ITEM_MEDPAK] = 10;
        gamer->stock[38] = 10;
        const std::vector<int> said = reports_of([] { gamer->medical_officer_duty(); });
        std::vector<int> ladder;
        for (int code : said)
            if (code >= 322 && code <= 324) ladder.push_back(code);
        EXPECT_EQ(ladder, c.ladder) << c.nutripaks;
    }

    // Ability 24: no ladders, but the cloning module, life support and medibay are still checked.
    gamer->checklist->clear();
    // At this stock a more able officer would report 324, so its absence below comes from the
    // ability.
    gamer->stock[ITEM_NUTRIPAK] = 0;
    person(6)->ability = 24;
    set_condition(14, 50);
    set_condition(17, 80);
    const std::vector<int> said = reports_of([] { gamer->medical_officer_duty(); });
    EXPECT_FALSE(has(said, 324));
    for (int code : {336, 340, 341}) EXPECT_TRUE(has(said, code)) << code;
}

// The cut depends on tactical_all_clear: a round with intruders aboard cuts the power only while
// the flag is set, and a round without any sets it again.
TEST_F(OfficerDuties, TacticalOfficerCutsLaunchControlOncePerIntrusion)
{
    const int slot = gamer->ship_consumer_slot(14);
    gamer->tactical_all_clear = 1;
    int intruder = ROSTER_NOBODY;
    // An ASSERT in a lambda leaves only the lambda, so after a failure here the test body still
    // runs on.
    auto intrusion = [&](bool aboard) {
        if (aboard) {
            intruder = gamer->take_aboard_intruders(10);
            ASSERT_NE(intruder, ROSTER_NOBODY);
            ASSERT_EQ(gamer->count_intruders_aboard(), 1);
        } else {
            gamer->vacate_intruder_post(intruder);
            ASSERT_EQ(gamer->count_intruders_aboard(), 0);
        }
    };
    intrusion(true);
    gamer->power[slot] = 7;
    gamer->tactical_officer_duty();
    EXPECT_EQ(gamer->power[slot], 0);
    // Power is turned back on by hand to show that a second round in the same intrusion leaves it
    // alone.
    gamer->power[slot] = 7;
    gamer->tactical_officer_duty();
    EXPECT_EQ(gamer->power[slot], 7); // once for this intrusion
    intrusion(false);
    // This quiet round is needed: without it the flag would stay down and the next intrusion would
    // not cut the power.
    gamer->tactical_officer_duty();
    EXPECT_EQ(gamer->tactical_all_clear, 1);
    intrusion(true);
    gamer->tactical_officer_duty();
    EXPECT_EQ(gamer->power[slot], 0);
}

// The item goes from state 0 (waiting) to 1 (under way, report 465) and then to 2 (done, report
// 475).
TEST_F(OfficerDuties, ResearchOf438WaitsFor439)
{
    on_station(7, 18, 100);
    gamer->stock[438] = 1;
    gamer->research_engineer_duty();
    EXPECT_EQ(gamer->item_state(438), 0);
    gamer->stock[439] = 1;
    EXPECT_TRUE(has(reports_of([] { gamer->research_engineer_duty(); }), 465));
    EXPECT_EQ(gamer->item_state(438), 1);
    // Research takes a number of rounds; the limit makes one that never ends fail instead of
    // hanging the test.
    for (int i = 0; i < 100 && gamer->item_state(438) == 1; ++i) gamer->research_engineer_duty();
    EXPECT_EQ(gamer->item_state(438), 2);
    EXPECT_TRUE(has(reports(), 475));

    // Too little ability: 471.
    gamer->stock[435] = 1;
    person(7)->ability = 74;
    EXPECT_TRUE(has(reports_of([] { gamer->research_engineer_duty(); }), 471));
    EXPECT_EQ(gamer->item_state(435), 0);
}

TEST_F(OfficerDuties, MarinesWithoutFitSearchersReport302)
{
    for (auto& m : gamer->marines) {
        m->location_code = LOCATION_ON_STATION;
        // Too tired to search, so the intruder is reported but nobody can be sent.
        m->fatigue = 50;
    }
    ASSERT_NE(gamer->take_aboard_intruders(10), ROSTER_NOBODY);
    const std::vector<int> said = reports_of([] { gamer->marines_rota(); });
    EXPECT_TRUE(has(said, 300));
    EXPECT_TRUE(has(said, 302));
    for (auto& m : gamer->marines) EXPECT_EQ(m->location(), LOCATION_OFF_DUTY); // unfit: all sent to rest
}

// The last roster post is drawn when the generator gives its top value.
TEST_F(OfficerDuties, RotaDrawAtTheTopTakesTheLastPost)
{
    // Everyone is made fit first, so that the tired searcher in the last post is the only one to
    // be relieved and any other can replace him.
    for (auto& m : gamer->marines) {
        m->location_code = LOCATION_ON_STATION;
        m->fatigue = 0;
        m->life = 100;
    }
    CrewMember* last = gamer->marines[39].get();
    last->location_code = LOCATION_SEARCH;
    last->fatigue = 60;
    // Sets the generator so that its next draw is the highest. Scaled to the 40 marines it must
    // give index 39, the last post, and not run past it.
    game_rand_set_state(state_before_top_draw(0));
    gamer->marines_rota();
    EXPECT_EQ(last->location(), LOCATION_OFF_DUTY);
    int searchers = 0;
    for (auto& m : gamer->marines) searchers += m->location() == LOCATION_SEARCH;
    EXPECT_EQ(searchers, 1); // the replacement
}

TEST_F(OfficerDuties, CarriedCraftOfAReadyingShuttleGetsTheRepairJob)
{
    on_station(1, 30, 50);
    auto engineers_on_station = [this] {
        for (int i = 17; i <= 36; ++i) {
            person(i)->location_code = LOCATION_ON_STATION;
            person(i)->fatigue = 0;
            person(i)->life = 100;
        }
    };
    engineers_on_station();
    gamer->shuttles[0].state = CRAFT_READYING;
    // The shuttle carries other craft 0. That craft is itself only ready, so its damage gets a job
    // through the shuttle being readied.
    gamer->shuttles[0].carried_oc = 0;
    gamer->other_craft[0].state = CRAFT_READY;
    // Job codes number systems across all craft: 513 is the first system of other craft 0, so its
    // system 13 is job 526.
    constexpr int job = 513 + 13;
    ShipSystem& last = gamer->other_craft[0].systems[13];
    system_set_condition(&last, 50);
    gamer->engineers_rota();
    EXPECT_EQ(last.repair_kind, 1);
    // Every fit engineer on station is put on the craft's system.
    EXPECT_EQ(gamer->count_engineers_at(job), 20);
    for (int i = 17; i <= 36; ++i) EXPECT_EQ(person(i)->location(), job) << i;

    // Nothing damaged and nothing to install: no job, the engineers stay at their posts.
    system_set_condition(&last, 100);
    // The first rota left all twenty at job 526, so they have to be put back before the second.
    engineers_on_station();
    gamer->engineers_rota();
    EXPECT_EQ(gamer->count_engineers_at(job), 0);
    for (int i = 17; i <= 36; ++i) EXPECT_EQ(person(i)->location(), LOCATION_ON_STATION) << i;
}
