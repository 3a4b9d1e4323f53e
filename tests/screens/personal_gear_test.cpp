// The commander's personal gear by career, the first fighter's loadout and craft name prefixes.
#include "crew/commander_fixture.h"

#include "crew/crew_member.h"
#include "data/gear_defs.h"
#include "data/item_defs.h"
#include "data/loadout_defs.h"
#include "screens/personal_gear.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int medpak = ITEM_MEDPAK;
constexpr int rations = ITEM_NUTRIPAK;

// The commander's two profiles name the medical packs twice; the marines' entry of item "-1" names no
// item kind.
const char gear_text[] = R"(
GEAR {
  CAREER { commander }
  PROFILE {
    STANDARD { ITEM { medpak, 1.0, 2, 0, ITM_MEDPAK } ITEM { rations, 1.0, 3, 0, ITM_NUTRIPAK } }
    AMMO { ITEM { medpak, 1.0, 5, 0, ITM_MEDPAK } }
  }
  PROFILE { ARMOR { ITEM { medpak, 1.0, 9, 0, ITM_MEDPAK } } }
}
GEAR {
  CAREER { SPACE FORCE MARINE }
  PROFILE { STANDARD { ITEM { nothing, 1.0, 4, 0, -1 } ITEM { rations, 1.0, 1, 0, ITM_NUTRIPAK } } }
}
)";

class PersonalGear : public CommanderTest {
  protected:
    void SetUp() override
    {
        CommanderTest::SetUp();
        fpgear_parse(gear_text);
        gamer->officers[0] = std::make_unique<TestPerson>(0);
    }
    void TearDown() override
    {
        std::fill(std::begin(career_form_choice), std::end(career_form_choice), 0);
        career_form_career_name.clear();
        build_gear_list(-1);
        gear_free();
        loadouts_free();
        CommanderTest::TearDown();
    }
    std::int16_t* kit() { return gamer->officers[0]->kit; }
    std::vector<std::pair<int, int>> carried()
    {
        std::vector<std::pair<int, int>> out;
        for (int i = 0; i < CREW_KIT_KINDS; ++i)
            if (kit()[i]) out.emplace_back(i, kit()[i]);
        return out;
    }
};

} // namespace

TEST_F(PersonalGear, TheChosenProfileGivesTheKitAndTheLaterListWins)
{
    kit()[100] = 7;
    EXPECT_EQ(equip_commander(0, 0), 0);
    // The AMMO entry comes after STANDARD and replaces its count; what the profile lacks is cleared.
    EXPECT_EQ(carried(), (std::vector<std::pair<int, int>>{{medpak, 5}, {rations, 3}}));

    career_form_choice[FORM_PLAYER_GEAR] = 1;
    equip_commander(0, 0);
    EXPECT_EQ(carried(), (std::vector<std::pair<int, int>>{{medpak, 9}}));
    // A choice beyond the career's profiles takes the first.
    career_form_choice[FORM_PLAYER_GEAR] = 3;
    equip_commander(0, 0);
    EXPECT_EQ(kit()[medpak], 5);
}

TEST_F(PersonalGear, NoGearRecordOrNoItemLeavesTheCountsCleared)
{
    kit()[medpak] = 4;
    equip_commander(4, 0); // ELITE FORCE MARINE has no gear record
    EXPECT_TRUE(carried().empty());
    EXPECT_EQ(gear_career, nullptr);
    EXPECT_TRUE(player_gear_list.empty());

    // An entry without an item kind writes nothing, the others still count.
    equip_commander(9, 0);
    EXPECT_EQ(carried(), (std::vector<std::pair<int, int>>{{rations, 1}}));

    // Careers outside the list, and no commander record at all.
    equip_commander(10, 0);
    EXPECT_TRUE(carried().empty());
    Gamer* kept = gamer;
    gamer = nullptr;
    EXPECT_EQ(equip_commander(0, 1), 0);
    gamer = kept;
}

TEST_F(PersonalGear, GearListNamesOneChoicePerProfileAtMostTen)
{
    build_gear_list(0);
    ASSERT_NE(gear_career, nullptr);
    EXPECT_EQ(gear_career->career, "commander");
    EXPECT_EQ(player_gear_list, (std::vector<std::string>{"PROFILE 1", "PROFILE 2"}));

    // -1 takes the form's career, and none while the form has chosen none.
    build_gear_list(-1);
    EXPECT_EQ(gear_career, nullptr);
    career_form_career_name = "Space Force Marine";
    build_gear_list(-1);
    ASSERT_NE(gear_career, nullptr);
    EXPECT_EQ(player_gear_list.size(), 1u);

    std::string many = "GEAR {\n  CAREER { COMMANDER }\n";
    for (int i = 0; i < 12; ++i) many += "  PROFILE { STANDARD { ITEM { medpak, 1.0, 1, 0, ITM_MEDPAK } } }\n";
    fpgear_parse(many + "}\n");
    build_gear_list(0);
    ASSERT_EQ(player_gear_list.size(), 10u);
    EXPECT_EQ(player_gear_list.back(), "PROFILE 10");
}

TEST_F(PersonalGear, FirstFighterTakesTheChosenLoadoutWhenTheTableHasIt)
{
    loadouts_parse("84,84,84,84,83,83,9999,9999,9999,9999\n83,83,9999,9999,9999,9999,9999,9999,9999,9999\n");
    std::int16_t before[10];
    std::memcpy(before, gamer->fighters[0].stores, sizeof before);
    // DEFAULT (0) and a PROFILE beyond the table copy nothing.
    for (int choice : {0, 3, 10}) {
        career_form_choice[FORM_ASSET_LOADOUT] = choice;
        copy_loadout_to_first_fighter();
        EXPECT_EQ(std::memcmp(before, gamer->fighters[0].stores, sizeof before), 0) << choice;
    }
    career_form_choice[FORM_ASSET_LOADOUT] = 2;
    copy_loadout_to_first_fighter();
    EXPECT_EQ(gamer->fighters[0].stores[0], 83);
    EXPECT_EQ(gamer->fighters[0].stores[2], 9999);
    EXPECT_EQ(gamer->fighters[1].stores[0], before[0]) << "only the first fighter";
}

TEST(CraftNamePrefix, ByCasteAndRaceReplacingAnOldPrefix)
{
    struct Case {
        const char* name;
        int caste, race;
        const char* result;
    };
    const Case cases[] = {
        {"xcv-Nova", 0, 3, "ECV-Nova"}, {"Nova", 2, 1, "GCV-Nova"}, {"Nova", 2, 4, "QXV-Nova"},
        {"Nova", 1, 1, "ICV-Nova"},     {"Nova", 5, 1, "QXV-Nova"}, {"GCV-Nova", 1, 0, "ICV-Nova"},
        {"none", 0, 1, "none"},         {"NONE", 2, 1, "NONE"},     {"", 0, 1, "ECV-"},
        {"xcv", 0, 1, "ECV-xcv"},
    };
    for (const Case& c : cases) {
        char name[28] = {};
        std::strcpy(name, c.name);
        EXPECT_STREQ(craft_name_prefix(name, sizeof name, c.caste, c.race), c.result) << c.name;
    }
    // A long name is cut to the field; the bytes behind it stay untouched.
    struct {
        char name[28];
        char guard[4];
    } field{};
    std::memset(field.name, 'A', 27);
    std::memset(field.guard, '#', sizeof field.guard);
    craft_name_prefix(field.name, sizeof field.name, 1, 1);
    EXPECT_EQ(std::strlen(field.name), 27u);
    EXPECT_EQ(std::string(field.name, 5), "ICV-A");
    EXPECT_EQ(std::string(field.guard, 4), "####");
}
