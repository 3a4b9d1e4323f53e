// Experience, credits and medals for kills, towed-in craft and stations taken.
#include "commander_world_fixture.h"

#include <map>

namespace {

// Castes, used as indices into caste_relations and as the caste byte of an object.
constexpr int MIL = 0, COL = 2, SCI = 3, EAR = 4, POL = 5, RAI = 6, INS = 7, DIP = 9;
// Races, a separate numbering: the same value can mean one thing here and another as a caste.
constexpr int TER = 1, GAM = 10;

// The capital ship (Terran military) in region 0 with region 1 as its patrol zone. Against it raiders
// are hostile, colonists friendly and scientists neither.
class Awards : public CommanderWorldTest {
  protected:
    void SetUp() override
    {
        CommanderWorldTest::SetUp();
        // Clears the whole table first, so a pair that is not set below counts as neither friendly
        // nor hostile.
        std::memset(caste_relations, 0, sizeof caste_relations);
        // The first index is the other side's caste and the second the player's. Only this
        // direction is filled in; a test that needs both sets them itself.
        caste_relations[RAI][MIL] = 5;
        caste_relations[COL][MIL] = 2;
        ShipRecord& capital = fleet(FLEET_CAPITAL_SHIP);
        capital.race = TER;
        capital.caste = MIL;
        region_add_object(&region(0), &capital, nullptr);
        // Allocated with new[] to match the delete[] in TearDown. The count has to agree with the
        // length of the list.
        capital.pz = new std::int16_t[1]{1};
        capital.pz_count = 1;
        ShipRecord& fighter = fleet(1);
        fighter.fleet_slot = 1;
        region_add_object(&region(0), &fighter, nullptr);
        // Kinds that the tests create need an entry here, since object() looks them up with at(),
        // which throws for an unknown kind.
        for (int kind : {5, 20, 23, 24, 26, 27}) definitions_[kind] = add_definition(kind, 0);
    }

    void TearDown() override
    {
        // The fleet records are global and outlive the test, so the list is freed and the pointer,
        // count, race, caste and slot are reset before the base class tears down the rest.
        ShipRecord& capital = fleet_records[FLEET_CAPITAL_SHIP];
        delete[] capital.pz;
        capital.pz = nullptr;
        capital.pz_count = 0;
        for (ShipRecord* record : {&capital, &fleet_records[1]}) {
            record->race = record->caste = 0;
            record->fleet_slot = -1;
        }
        CommanderWorldTest::TearDown();
    }

    // The player in the fighter, of a caste.
    void player(int caste, int race = TER)
    {
        // The fighter was placed in region 0 by SetUp, so "near the player" in the cases below
        // means region 0.
        player_object = &fleet_records[1];
        player_object->caste = static_cast<std::uint8_t>(caste);
        player_object->race = static_cast<std::uint8_t>(race);
    }

    // Makes an object of a kind and places it in a region. The tests do not take it out again, so
    // objects pile up over the cases of a table.
    DynamicObject* object(int kind, int race, int caste, int region_index)
    {
        DynamicObject* o = new_object(definitions_.at(kind));
        o->race = static_cast<std::uint8_t>(race);
        o->caste = static_cast<std::uint8_t>(caste);
        region_add_object(&region(region_index), o, nullptr);
        return o;
    }

    std::map<int, int> definitions_;
};

TEST_F(Awards, KillsByTheRulesInOrder)
{
    // A killer that is neither the player's craft nor crew, for losses caused by others.
    DynamicObject* stranger = object(23, TER, SCI, 1);
    DynamicObject* crew_person = object(5, TER, MIL, 0);
    // The index marks this person as one of the player's crew, whose kills count as the player's
    // own.
    crew_person->crew_index = 3;
    enum Killer { none, own_fighter, own_crew, other };
    struct Case {
        const char* what;
        int player_caste, player_race;
        int kind, race, caste, region;
        Killer killer;
        int change;
    };
    // Region 0 holds the player, 1 is the patrol zone and 2 is neither. The insurgent earns 350
    // although its relation to MIL is 0, the same as for the scientists who earn nothing, so that
    // caste is an enemy without an entry in the table. A friendly craft costs a MIL player 700
    // when a stranger destroys it in the zone, and 500 when the player does.
    const Case cases[] = {
        {"diplomat near a MIL player, no killer", MIL, TER, 5, TER, DIP, 0, none, -5000},
        {"diplomat near a POL player, no killer", POL, TER, 5, TER, DIP, 1, none, -5000},
        {"diplomat killed by the player near an EAR player", EAR, TER, 5, TER, DIP, 0, own_fighter, 0},
        {"diplomat away from the player and the zone", MIL, TER, 5, TER, DIP, 2, none, 0},
        {"friendly lost in the zone to a stranger", MIL, TER, 23, TER, COL, 1, other, -700},
        {"hostile lost in the zone to a stranger", MIL, TER, 23, TER, RAI, 1, other, 0},
        {"friendly lost in the zone, not a MIL player", EAR, TER, 23, TER, COL, 1, other, 0},
        {"hostile cruiser by the player's fighter", MIL, TER, 23, TER, RAI, 2, own_fighter, 350},
        {"Gammulan cruiser, MIL player", MIL, TER, 23, GAM, SCI, 2, own_fighter, 500},
        {"Gammulan cruiser, INS player", INS, TER, 23, GAM, SCI, 2, own_fighter, 500},
        {"Gammulan cruiser, COL player", COL, TER, 23, GAM, SCI, 2, own_fighter, 0},
        {"insurgent by a MIL player's crew", MIL, TER, 23, TER, INS, 2, own_crew, 350},
        {"friendly by the player's fighter", MIL, TER, 23, TER, COL, 2, own_fighter, -500},
        {"neither, outside the zone", MIL, TER, 23, TER, SCI, 2, own_fighter, 0},
        {"neither, in the zone", MIL, TER, 23, TER, SCI, 1, own_fighter, 0},
        {"kind 20 diplomat", MIL, TER, 20, TER, DIP, 0, none, 0},
        {"kind 27 hostile by the player's fighter", MIL, TER, 27, TER, RAI, 2, own_fighter, 0},
    };
    for (const Case& c : cases) {
        player(c.player_caste, c.player_race);
        DynamicObject* v = object(c.kind, c.race, c.caste, c.region);
        WorldObject* killer = c.killer == own_fighter ? &fleet_records[1]
                              : c.killer == own_crew  ? crew_person
                              : c.killer == other     ? stranger
                                                      : nullptr;
        // Set afresh for each case so that results do not add up, and high enough that the largest
        // loss, 5000, leaves it positive.
        gamer->experience = 10000;
        award_kill_points(v, killer);
        EXPECT_EQ(gamer->experience - 10000, c.change) << c.what;
    }

    // Without a player's object nothing changes.
    player_object = nullptr;
    // With a MIL player this same loss costs 5000, as the first case shows.
    award_kill_points(object(5, TER, DIP, 0), nullptr);
    // Compares with what the last case left behind, which is 10000 only because that case changes
    // nothing. A case added at the end has to keep to that, or the value has to be set again here.
    EXPECT_EQ(gamer->experience, 10000);
}

TEST_F(Awards, BringInColumnsAndCredits)
{
    struct Case {
        const char* what;
        int player_caste;
        int kind, race, caste, condition_low;
        int experience, credits;
    };
    // The columns go by the first that fits: Gammulan, insurgent, hostile, then badly damaged.
    // Column D takes a condition of 15 but not 16. Kind 20 would fit both A and D, being Gammulan
    // with condition 0, yet earns nothing, so the kind is decided first.
    const Case cases[] = {
        {"A: Gammulan", MIL, 23, GAM, SCI, 100, 500, 15000},
        {"A: Gammulan, kind 24", INS, 24, GAM, SCI, 100, 1500, 50000},
        {"B: insurgent for a MIL player", MIL, 23, TER, INS, 100, 750, 12500},
        {"C: hostile", MIL, 23, TER, RAI, 100, 500, 7500},
        {"D: badly damaged", MIL, 23, TER, SCI, 15, 750, 15000},
        {"D: damaged too little", MIL, 23, TER, SCI, 16, 0, 0},
        {"kind 20", MIL, 20, GAM, SCI, 0, 0, 0},
    };
    for (const Case& c : cases) {
        player(c.player_caste);
        DynamicObject* o = object(c.kind, c.race, c.caste, 0);
        o->condition_low = static_cast<std::int16_t>(c.condition_low);
        gamer->experience = 0;
        gamer->finances = 0;
        award_points(o);
        EXPECT_EQ(gamer->experience, c.experience) << c.what;
        EXPECT_EQ(gamer->finances, c.credits) << c.what;
    }

    // Credits carry past the low 32-bit word.
    player(MIL);
    // This is 2^32 - 1, the largest value of the low word. Adding 15000 has to carry into the high
    // word, where the shift finds 1.
    gamer->finances = 4294967295LL;
    award_points(object(23, GAM, SCI, 0));
    EXPECT_EQ(gamer->finances, 4294967295LL + 15000);
    EXPECT_EQ(gamer->finances >> 32, 1);
}

TEST_F(Awards, StationsTakenEarnMoreAtTheirCounts)
{
    player(MIL);
    gamer->career = 0;
    // The usual award is 5000. The third, sixth, ninth and tenth stations add 10000, 20000, 30000
    // and 50000 to it, which gives 15000, 25000, 35000 and 55000.
    const int expected[10] = {5000, 5000, 15000, 5000, 5000, 25000, 5000, 5000, 35000, 55000};
    for (int n = 0; n < 10; ++n) {
        const int before = gamer->experience;
        award_station_points(object(26, TER, INS, 0));
        EXPECT_EQ(gamer->experience - before, expected[n]) << "station " << n + 1;
    }
    EXPECT_EQ(stations_taken, 10);
    // Medal 6 comes with each of the ten stations. The four counts of 1 match the four special
    // stations, and medal 0 belongs to the tenth.
    const std::int16_t medals[8] = {1, 1, 0, 1, 0, 1, 10, 0};
    EXPECT_TRUE(std::equal(medals, medals + 8, gamer->award_counts));

    // Another career gets no medal 0 for the tenth; a caste without medals gets none at all.
    std::memset(gamer->award_counts, 0, sizeof gamer->award_counts);
    // Back to nine, so that the next station is the tenth again, this time for another career.
    stations_taken = 9;
    gamer->career = 1;
    award_station_points(object(26, TER, INS, 0));
    EXPECT_EQ(gamer->award_counts[0], 0);
    EXPECT_EQ(gamer->award_counts[6], 1);
    player(SCI);
    caste_relations[SCI][RAI] = caste_relations[RAI][SCI] = 5;
    const int before = gamer->experience;
    award_station_points(object(26, TER, RAI, 0)); // hostile both ways: earned, but no medal
    // This is the eleventh station, past the special counts, so it earns the plain 5000.
    EXPECT_EQ(gamer->experience - before, 5000);
    EXPECT_EQ(gamer->award_counts[6], 1);

    // Not a station, or not an enemy: nothing.
    player(MIL);
    const int kept = gamer->experience;
    award_station_points(object(23, TER, INS, 0));
    award_station_points(object(26, TER, COL, 0));
    EXPECT_EQ(gamer->experience, kept);
    // Ten, then the one taken as SCI. The two refused objects must not move the count, since later
    // awards depend on it.
    EXPECT_EQ(stations_taken, 11);
}

TEST_F(Awards, PatrolZoneRegions)
{
    const ShipRecord& capital = fleet_records[FLEET_CAPITAL_SHIP];
    EXPECT_EQ(region_in_patrol_zone(1, &capital), 1);
    // The capital ship itself stands in region 0, but the answer goes by its list, which holds
    // region 1 only.
    EXPECT_EQ(region_in_patrol_zone(0, &capital), 0);
    EXPECT_EQ(region_in_patrol_zone(1, &fleet_records[2]), 0); // no list
    EXPECT_EQ(region_in_patrol_zone(1, nullptr), 0);
}

TEST_F(Awards, ExperienceHeldToItsRange)
{
    // Only 647 below the limit, so the plain sum would overflow an int; the result has to stop at
    // the largest value instead of wrapping to a negative one.
    gamer->experience = 2147483000;
    add_experience(5000);
    EXPECT_EQ(gamer->experience, 2147483647);
    gamer->experience = -2147483000;
    add_experience(-5000);
    // Written as a subtraction because 2147483648 does not fit an int, so the smallest value
    // cannot be spelled as one negated int literal.
    EXPECT_EQ(gamer->experience, -2147483647 - 1);
}

} // namespace
