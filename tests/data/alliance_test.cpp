#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/game_random.h"
#include "data/alliance.h"
#include "dynamics/dynamic_object.h"

namespace {

class Alliance : public ::testing::Test {
  protected:
    void SetUp() override
    {
        game_srand(4);
        alliance_init();
    }
    void TearDown() override
    {
        relation_memory_free(&a);
        relation_memory_free(&b);
    }

    static void make(DynamicObject& o, int race, int caste)
    {
        o.flags = OBJECT_WORLD | OBJECT_DYNAMIC;
        o.race = static_cast<std::uint8_t>(race);
        o.caste = static_cast<std::uint8_t>(caste);
    }
    // Sets both directions between two races.
    static void set_relations(int r1, int r2, int r1_to_r2, int r2_to_r1)
    {
        race_relations[r1][r2] = static_cast<std::uint8_t>(r1_to_r2);
        race_relations[r2][r1] = static_cast<std::uint8_t>(r2_to_r1);
    }

    DynamicObject a;
    DynamicObject b;
};

} // namespace

TEST(AllianceTables, RandomisationKeepsTheFixedParts)
{
    for (std::uint32_t seed : {0u, 1u, 4u, 12345u, 0xdeadbeefu}) {
        game_srand(seed);
        alliance_init();
        for (int i = 0; i < RACE_COUNT; ++i) {
            for (int j = 0; j < RACE_COUNT; ++j) {
                const int v = race_relations[i][j];
                if (i == j) {
                    EXPECT_EQ(v, 200);
                } else if ((i == 1 && j == 10) || (i == 10 && j == 1)) {
                    EXPECT_EQ(v, 0);
                } else if (i == 0 || j == 0) {
                    EXPECT_EQ(v, 100) << i << "," << j;
                } else if (i >= 13 || j >= 13) {
                    EXPECT_EQ(v, 100) << i << "," << j; // 13 and 14 have no fixed entries besides 100
                } else {
                    EXPECT_GE(v, 9) << seed << ": " << i << "," << j;
                    EXPECT_LE(v, 190) << seed << ": " << i << "," << j;
                }
            }
        }
    }
}

TEST(AllianceTables, SameSeedSameRelationsAndTheDrawsMove)
{
    game_srand(77);
    alliance_init();
    std::uint8_t first[RACE_COUNT][RACE_COUNT];
    std::memcpy(first, race_relations, sizeof first);
    game_srand(77);
    alliance_init();
    EXPECT_EQ(std::memcmp(first, race_relations, sizeof first), 0);

    // Every entry of rows and columns 1..12 that is neither 0 nor 200 has moved off its base value
    // for at least some seed.
    bool moved = false;
    for (std::uint32_t seed = 1; seed < 4 && !moved; ++seed) {
        game_srand(seed);
        alliance_init();
        moved = race_relations[2][1] != 166 || race_relations[1][4] != 33;
    }
    EXPECT_TRUE(moved);
}

TEST(AllianceTables, CasteCodesLevelsAndKinds)
{
    game_srand(4);
    alliance_init();
    EXPECT_EQ(caste_relations[0][0], 1);
    EXPECT_EQ(caste_relations[0][14], 10);
    EXPECT_EQ(caste_relations[3][3], 2);
    EXPECT_EQ(caste_relations[3][4], 0);
    EXPECT_EQ(caste_relations[12][12], 2);
    EXPECT_EQ(caste_relations[12][0], 3);
    EXPECT_EQ(caste_relations[12][19], 0);
    EXPECT_EQ(caste_relations[6][10], 1);
    EXPECT_EQ(caste_relations[14][4], 8);
    EXPECT_EQ(caste_relations[19][19], 2);
    EXPECT_EQ(caste_levels[4], 5);
    EXPECT_EQ(caste_levels[19], 1);

    EXPECT_EQ(kind_engages_kind(22, 26), 1);
    EXPECT_EQ(kind_engages_kind(26, 22), 1);
    EXPECT_EQ(kind_engages_kind(36, 14), 1); // rows shared by several kinds
    EXPECT_EQ(kind_engages_kind(32, 17), 1);
    EXPECT_EQ(kind_engages_kind(2, 2), 0);
    EXPECT_EQ(kind_engages_kind(22, 20), 0);
    EXPECT_EQ(kind_engages_kind(-1, 3), 0);
    EXPECT_EQ(kind_engages_kind(3, 43), 0);
}

TEST_F(Alliance, InsurgentsAndTerranMilitaryAreAlwaysHostile)
{
    make(a, 5, CASTE_INSURGENT);
    make(b, RACE_TERRAN, CASTE_MILITARY);
    set_relations(5, 1, 200, 200);
    EXPECT_TRUE(object_is_hostile(&a, &b, false));
    EXPECT_TRUE(object_is_hostile(&b, &a, false));
    EXPECT_FALSE(object_is_friendly(&a, &b));
    EXPECT_FALSE(object_is_friendly(&b, &a));

    // Military of another race: the tables decide (codes 1 and 0: the races are friends here).
    b.race = 5;
    set_relations(5, 5, 200, 200);
    EXPECT_FALSE(object_is_hostile(&a, &b, false));
}

TEST_F(Alliance, TableRule)
{
    // Castes 1 and 2 have code 0 both ways: neither hostile nor friendly.
    make(a, 2, 1);
    make(b, 8, 2);
    EXPECT_FALSE(object_is_hostile(&a, &b, false));
    EXPECT_FALSE(object_is_hostile(&b, &a, false));
    EXPECT_FALSE(object_is_friendly(&a, &b));

    // Military against military: code 1, the races decide.
    a.caste = b.caste = CASTE_MILITARY;
    a.race = 2;
    b.race = 3;
    const struct {
        int to, from;
        bool hostile, friendly;
    } cases[] = {
        {65, 200, true, false}, {200, 65, true, true},    {66, 66, false, false},
        {133, 66, false, true}, {132, 200, false, false}, {0, 0, true, false},
    };
    for (const auto& c : cases) {
        set_relations(2, 3, c.to, c.from);
        EXPECT_EQ(object_is_hostile(&a, &b, false), c.hostile) << c.to << "/" << c.from;
        EXPECT_EQ(race_caste_hostile(2, 0, 3, 0), c.hostile) << c.to << "/" << c.from;
        EXPECT_EQ(object_is_friendly(&a, &b), c.friendly) << c.to << "/" << c.from;
    }

    // Hostile codes in either direction: police (5) judge raiders (6) with code 5; raiders judge
    // police with 9.
    make(a, 2, 5);
    make(b, 2, 6);
    EXPECT_TRUE(object_is_hostile(&a, &b, false));
    EXPECT_TRUE(object_is_hostile(&b, &a, false));
    // Explorers (1) have code 0 for raiders (6) but raiders have 6 for explorers: the reverse code
    // decides the hostility test, not the one-direction table rule.
    make(a, 2, 1);
    make(b, 2, 6);
    EXPECT_TRUE(object_is_hostile(&a, &b, false));
    EXPECT_FALSE(race_caste_hostile(2, 1, 2, 6));
    EXPECT_TRUE(race_caste_hostile(2, 6, 2, 1));
    EXPECT_FALSE(object_is_friendly(&a, &b));
    // Codes 2..4 are friendly.
    make(a, 4, 11);
    make(b, 9, 0);
    EXPECT_TRUE(object_is_friendly(&a, &b));
}

TEST_F(Alliance, ObjectStatesComeFirst)
{
    make(a, 2, 5);
    make(b, 2, 6); // hostile by the tables
    ASSERT_TRUE(object_is_hostile(&a, &b, false));
    EXPECT_FALSE(object_is_hostile(&a, nullptr, true));
    EXPECT_FALSE(object_is_friendly(&a, nullptr));
    EXPECT_FALSE(object_is_hostile(nullptr, &b, true));

    a.wreck_ms = 1000; // a wreck finds nothing hostile or friendly
    EXPECT_FALSE(object_is_hostile(&a, &b, true));
    a.wreck_ms = 0;
    b.wreck_ms = 0x7fffffff;
    EXPECT_FALSE(object_is_hostile(&a, &b, true));
    b.wreck_ms = 0;

    DynamicObject tower;
    make(tower, 2, 5);
    b.towed_by = &tower; // a towed object is never found hostile
    EXPECT_FALSE(object_is_hostile(&a, &b, true));
    b.towed_by = nullptr;

    b.disabled_flags = 1; // distress
    EXPECT_FALSE(object_is_hostile(&a, &b, false));
    EXPECT_TRUE(object_is_hostile(&a, &b, true));
    b.disabled_flags = 2; // bit 1 alone is no distress signal
    EXPECT_TRUE(object_is_hostile(&a, &b, false));
    b.disabled_flags = 0;
    a.disabled_flags = 1; // a distressed judge finds nothing hostile
    EXPECT_FALSE(object_is_hostile(&a, &b, true));
    a.disabled_flags = 0;

    b.hostility_override = 1;
    EXPECT_FALSE(object_is_hostile(&a, &b, false));
    a.fleet_slot = 5; // still hostile to the player's fleet craft
    EXPECT_TRUE(object_is_hostile(&a, &b, false));
    a.fleet_slot = -1;
    b.hostility_override = 0;

    // Friendship: the same states rule it out.
    make(a, 4, 11);
    make(b, 9, 0);
    ASSERT_TRUE(object_is_friendly(&a, &b));
    b.disabled_flags = 1;
    EXPECT_FALSE(object_is_friendly(&a, &b));
    b.disabled_flags = 0;
    b.towed_by = &tower;
    EXPECT_FALSE(object_is_friendly(&a, &b));
    b.towed_by = nullptr;
    a.wreck_ms = 5;
    EXPECT_FALSE(object_is_friendly(&a, &b));
}

TEST_F(Alliance, ShotsAndStaticObjectsAreJudgedByTheirHeadOnly)
{
    Shot shot;
    shot.flags = OBJECT_WORLD | OBJECT_SHOT;
    shot.race = 2;
    shot.caste = 6;
    make(a, 2, 5);
    EXPECT_TRUE(object_is_hostile(&a, &shot, false));
    EXPECT_TRUE(object_is_hostile(&shot, &a, false));
    EXPECT_EQ(relation_memory_add(&a, &shot, true), nullptr);
    EXPECT_EQ(relation_memory_add(&shot, &a, true), nullptr);
    EXPECT_EQ(a.relations, nullptr);
}

TEST_F(Alliance, RelationMemory)
{
    make(a, 4, 11);
    make(b, 9, 0);
    ASSERT_TRUE(object_is_friendly(&a, &b));
    ASSERT_FALSE(object_is_hostile(&a, &b, false));

    RelationNode* first = relation_memory_add(&a, &b, false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->object, &b);
    EXPECT_EQ(first->grudge, 0);
    EXPECT_EQ(first->level, 0);
    EXPECT_EQ(first->damage, 0);
    ASSERT_NE(b.relations, nullptr);
    EXPECT_EQ(b.relations->object, &a);
    EXPECT_FALSE(object_is_hostile(&a, &b, false));

    // The same pair again: no second node; the grudge is set on the existing one.
    RelationNode* second = relation_memory_add(&a, &b, true);
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->next, nullptr);
    EXPECT_EQ(b.relations->next, nullptr);
    EXPECT_EQ(first->grudge, 1);
    EXPECT_EQ(b.relations->grudge, 0); // b holds no grudge
    EXPECT_TRUE(object_is_hostile(&a, &b, false));
    EXPECT_FALSE(object_is_friendly(&a, &b));
    EXPECT_FALSE(object_is_hostile(&b, &a, false));

    // Newest first.
    DynamicObject c;
    make(c, 9, 0);
    RelationNode* third = relation_memory_add(&a, &c, false);
    EXPECT_EQ(a.relations, third);
    EXPECT_EQ(third->next, first);
    relation_memory_free(&c);

    EXPECT_EQ(relation_memory_add(&a, nullptr, true), nullptr);
}

TEST_F(Alliance, OutOfRangeCodesReadAsNeutral)
{
    make(a, 200, 0);
    make(b, 2, 0);
    EXPECT_FALSE(object_is_hostile(&a, &b, false));
    a.race = 2;
    a.caste = 99;
    EXPECT_FALSE(object_is_hostile(&a, &b, false));
    EXPECT_FALSE(object_is_friendly(&a, &b));
    EXPECT_FALSE(race_caste_hostile(255, 255, 0, 0));
}

TEST_F(Alliance, Selectors)
{
    for (int i = 0; i < 200; ++i) {
        const int r = race_pick_for_alliance(i % 2 ? 0 : 18);
        EXPECT_GE(r, 1);
        EXPECT_LE(r, 12);
        const int harmless = caste_pick(CASTE_SELECT_HARMLESS);
        const int aggressive = caste_pick(CASTE_SELECT_AGGRESSIVE);
        const int any = caste_pick(CASTE_SELECT_ANY);
        DynamicObject o;
        o.caste = static_cast<std::uint8_t>(harmless);
        EXPECT_TRUE(object_caste_matches(&o, CASTE_SELECT_HARMLESS));
        EXPECT_FALSE(object_caste_matches(&o, CASTE_SELECT_AGGRESSIVE));
        o.caste = static_cast<std::uint8_t>(aggressive);
        EXPECT_TRUE(object_caste_matches(&o, CASTE_SELECT_AGGRESSIVE));
        EXPECT_FALSE(object_caste_matches(&o, CASTE_SELECT_HARMLESS));
        EXPECT_TRUE(object_caste_matches(&o, CASTE_SELECT_ANY));
        EXPECT_GE(any, 0);
        EXPECT_LT(any, 20);
    }
    EXPECT_EQ(race_pick_for_alliance(7), 7);
    EXPECT_EQ(race_pick_for_alliance(14), 14);
    EXPECT_EQ(caste_pick(7), 7);

    // Friendly races towards race 1, and the object test of the same selector.
    set_relations(1, 2, 166, 100);
    for (int i = 0; i < 50; ++i) {
        DynamicObject o;
        o.race = static_cast<std::uint8_t>(race_pick_for_alliance(RACE_SELECT_FRIENDLY));
        EXPECT_TRUE(object_race_matches(&o, RACE_SELECT_FRIENDLY)) << int(o.race);
        EXPECT_FALSE(object_race_matches(&o, RACE_SELECT_HOSTILE)) << int(o.race);
        EXPECT_TRUE(object_race_matches(&o, 0));
    }
}

TEST_F(Alliance, SelectorWithNoFittingRaceFallsBackWithOneDraw)
{
    // Nobody is hostile towards race 1 any more (and race 1 itself never is).
    for (int r = 1; r <= 12; ++r)
        if (r != 1) set_relations(1, r, 100, 100);
    const std::uint32_t before = game_rand_state();
    const std::uint32_t after_one = before * 214013u + 2531011u;
    const int race = race_pick_for_alliance(RACE_SELECT_HOSTILE);
    EXPECT_GE(race, 1);
    EXPECT_LE(race, 12);
    EXPECT_EQ(game_rand_state(), after_one);

    // Neutral: race 1 never fits (200 with itself), so an all-hostile table has no neutral race.
    for (int r = 2; r <= 12; ++r) set_relations(1, r, 33, 33);
    game_rand_set_state(before);
    EXPECT_GE(race_pick_for_alliance(RACE_SELECT_NEUTRAL), 1);
    EXPECT_EQ(game_rand_state(), after_one);
}

TEST_F(Alliance, EarthcomCasteOnlyForTerrans)
{
    for (int i = 0; i < 500; ++i) {
        DynamicObject o;
        object_assign_race_caste(&o, i % 3 == 0 ? 0 : RACE_SELECT_FRIENDLY,
                                 i % 2 ? CASTE_SELECT_AGGRESSIVE : CASTE_SELECT_ANY);
        if (o.caste == CASTE_EARTHCOM) {
            EXPECT_EQ(o.race, RACE_TERRAN);
        }
        EXPECT_LT(o.caste, 20);
    }
    // A fixed EarthCom caste with a fixed other race can never come out: the draw ends with race 1.
    DynamicObject o;
    object_assign_race_caste(&o, 2, CASTE_EARTHCOM);
    EXPECT_EQ(o.caste, CASTE_EARTHCOM);
    EXPECT_EQ(o.race, RACE_TERRAN);
    object_assign_race_caste(&o, 2, 0);
    EXPECT_EQ(o.race, 2);
    EXPECT_EQ(o.caste, 0);
}

TEST_F(Alliance, LogText)
{
    const std::string text = alliance_log_text();
    ASSERT_GE(text.size(), 16u);
    EXPECT_EQ(text.substr(0, 16), std::string(15, ' ') + ":");
    EXPECT_EQ(text.back(), '\n');
    int rows = 0;
    for (char c : text) rows += c == '\n';
    EXPECT_EQ(rows, 15);
    // Each row: a 15-wide label, ':' and fourteen "%03d " values.
    const std::size_t row1 = text.find('\n') + 1;
    const std::size_t row1_end = text.find('\n', row1);
    EXPECT_EQ(row1_end - row1, 16u + 14u * 4u);
    EXPECT_EQ(text.substr(row1 + 16, 4), "200 ");
}
