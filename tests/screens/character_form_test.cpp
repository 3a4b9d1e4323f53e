// The character creation form's lists and launch rules, and the loadout views of its picture area.
#include <gtest/gtest.h>

#include "data/asset_classes.h"
#include "data/base_defs.h"
#include "data/entity_defs.h"
#include "data/gear_defs.h"
#include "data/item_defs.h"
#include "data/loadout_defs.h"
#include "screens/character_form.h"
#include "screens/frontend_text.h"
#include "screens/personal_gear.h"
#include "support/temp_dir.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

const char entity_text[] = R"(
CASTE {
  NAME { MILITARY }
  CAREER {
    NAME { COMMANDER }
    TYPE { TEST CARRIER, STRIKE FIGHTER }
  }
  CAREER {
    NAME { PLANETARY SUPPORT PILOT }
    TYPE { STRIKE FIGHTER }
  }
  CAREER {
    NAME { MOBILE INFANTRY MARINE }
    TYPE { TRANSPORT }
  }
  CAREER {
    NAME { ELITE FORCE PILOT }
    TYPE { STRIKE FIGHTER }
    RACE {
      RACE_NAME { EMPIRIAN }
      TYPE { TEST CARRIER }
    }
  }
}
CASTE {
  NAME { EARTHCOM }
  CAREER {
    NAME { COMMANDER }
    TYPE { TEST CARRIER }
  }
  CAREER {
    NAME { SPACE FORCE MARINE }
    TYPE { TRANSPORT }
  }
}
CASTE {
  NAME { INSURGENT }
  CAREER {
    NAME { COMMANDER }
    TYPE { TEST CARRIER }
  }
}
CASTE {
  NAME { EXPLORER }
}
)";

// Two carriers of one type, a fighter with its own loadout, one without, and a model name too short
// to take the picture ending.
const char asset_text[] = R"(
CLASS {
  ASSET { CARRIER, test carrier, Valiant, VALIANT.3D, 1 }
}
CLASS {
  ASSET { CARRIER, test carrier, Tiny, X, 1 }
}
CLASS {
  ASSET { FIGHTER, strike fighter, Hornet, HORNET.3D, 0 }
  LOADOUT { 84, 84, 84, 84, 84, 84, 84, 84, 84, 84 }
}
CLASS {
  ASSET { FIGHTER, strike fighter, Wasp, WASP.3D, 0 }
}
)";

std::string base_line(const char* region, const char* name, const char* race, const char* caste, const char* zone)
{
    char line[160];
    std::snprintf(line, sizeof line, "%-16s%-16s%-10s%-12s%-32s\n", region, name, race, caste, zone);
    return line;
}

// Space regions end in Z. OddZ's caste is no caste of the list; proconZ is an excluded region; the
// mercenaries' cove is open to raiders.
std::string bases_text()
{
    return base_line("HomeZ", "Home Dock", "MIXED", "MILITARY", "Dock A") +
           base_line("HomeZ", "Home Yard", "MIXED", "EARTHCOM", "Dock B") +
           base_line("FarPost", "Far Base", "TERRAN", "EARTHCOM", "Pad") +
           base_line("RebelZ", "Rebel Den", "MIXED", "INSURGENT", "Cave") +
           base_line("Rebelton", "Rebel Camp", "MIXED", "INSURGENT", "Tent") +
           base_line("OddZ", "Odd Base", "MIXED", "SMUGGLER", "Hold") +
           base_line("proconZ", "Procon Base", "MIXED", "MILITARY", "Ring") +
           base_line("EmpireZ", "Empire Hold", "EMPIRIAN", "MILITARY", "Keep") +
           base_line("Haven", "Pirate Cove", "TERRAN", "MERCENARY", "Jetty");
}

std::string item_lines()
{
    std::string body;
    for (int kind = 0; kind < 100; ++kind) {
        char line[96];
        const char* name = kind == 83 ? "GUN ROUND" : kind == 84 ? "STING MISSILE" : "BLANK";
        std::snprintf(line, sizeof line, "   %-20s%-7d%-6d%-6s%-13s%-5d1CARGO         0     100\n", name, 10, 1, "CM",
                      "", 1);
        body += line;
    }
    return body;
}

struct DrawnText {
    int x, y;
    std::string text;
};
std::vector<DrawnText> drawn;
void note_text(int x, int y, const char* text, std::uint32_t)
{
    drawn.push_back({x, y, text});
}

enum Caste { EARTHCOM = 0, INSURGENT = 1, MILITARY = 2, POLICE = 6, RAIDER = 7, DIPLOMAT = 9 };
enum Race { TERRAN = 1, EMPIRIAN = 2, CREDIAN = 4 };

class CharacterForm : public ::testing::Test {
  protected:
    void SetUp() override
    {
        entity_definitions.Parse(entity_text);
        bases_parse(bases_text());
        asset_list.Parse(asset_text);
        career_form_defaults();
    }
    void TearDown() override
    {
        frontend_text_observer = nullptr;
        drawn.clear();
        entity_definitions.Free();
        bases_free();
        asset_list.Free();
        items_free();
        loadouts_free();
        gear_free();
        career_form_defaults();
        career_form_name[0] = career_form_asset_name[0] = '\0';
        form_caste_record = nullptr;
        form_career_record = nullptr;
        character_form_refresh(-1);
        career_form_career_name.clear();
        build_gear_list(-1);
    }

    // Picks the entry named `text` of a field's list through the arrow's pop-up.
    bool pick(int field, const std::string& text)
    {
        const std::vector<std::string>& list = career_form_list(field);
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i] == text) return career_form_apply_choice(field, int(i) - career_form_choice_offset(field));
        ADD_FAILURE() << text << " is not offered";
        return false;
    }
    std::vector<std::string> regions()
    {
        std::vector<std::string> out;
        for (const std::string& r : form_region_list) out.push_back(region_display_text(r));
        return out;
    }

    TempDir dir_;
    ScopedCwd cwd_{dir_.path()};
};

using Texts = std::vector<std::string>;

} // namespace

TEST_F(CharacterForm, DefaultsBuildTheMilitaryCommandersLists)
{
    character_form_refresh(-1);
    EXPECT_EQ(form_career_list,
              (Texts{"COMMANDER", "PLANETARY SUPPORT PILOT", "MOBILE INFANTRY MARINE", "ELITE FORCE PILOT"}));
    EXPECT_EQ(selected_career_index(), 0);
    // A commander starts only in space: HomeZ (two bases, one entry) and EmpireZ (an Empirian base
    // that likes Terrans); OddZ's caste is in no group and proconZ is excluded.
    EXPECT_EQ(regions(), (Texts{"Home (S)", "Empire (S)"}));
    ASSERT_EQ(form_base_list.size(), 2u);
    EXPECT_EQ(base_display_text(form_base_list[0]), "Home Dock [MIX/MIL]");
    EXPECT_EQ(base_display_text(form_base_list[1]), "Home Yard [MIX/EAR]");
    EXPECT_STREQ(selected_base_zone(), "Dock A");
    // The default class 1 stands; the class has no third type, so the type list starts at its first
    // entry rather than at none.
    EXPECT_EQ(form_asset_class_list, (Texts{"TEST CARRIER", "STRIKE FIGHTER"}));
    EXPECT_STREQ(career_form_chosen_text(FORM_ASSET_CLASS), "STRIKE FIGHTER");
    EXPECT_EQ(form_asset_type_list, (Texts{"Hornet", "Wasp"}));
    EXPECT_EQ(career_form_choice[FORM_ASSET_TYPE], 0);
    EXPECT_STREQ(career_form_chosen_text(FORM_ASSET_TYPE), "Hornet");
    EXPECT_EQ(career_picture_names[0], "career_mcmdr_TERRAN.bmp");
    EXPECT_EQ(career_picture_names[1], "career_plt.bmp");
    EXPECT_EQ(career_picture_names[2], "career_mim.bmp");

    EXPECT_TRUE(pick(FORM_ASSET_CLASS, "TEST CARRIER"));
    EXPECT_EQ(career_form_choice[FORM_ASSET_TYPE], 0);
    EXPECT_EQ(form_asset_type_list, (Texts{"Valiant", "Tiny"}));
    // The model "X" is too short for the picture ending: its slot stays without a picture.
    EXPECT_EQ(asset_picture_names, (Texts{"VALIANT.bmp", ""}));
}

TEST_F(CharacterForm, RaceAndCasteRules)
{
    character_form_refresh(-1);
    EXPECT_TRUE(pick(FORM_CASTE, "EARTHCOM"));
    EXPECT_EQ(career_form_choice_offset(FORM_CASTE), 0);
    // An Empirian cannot be of EarthCom: the caste becomes MILITARY, and its pop-up starts there.
    EXPECT_TRUE(pick(FORM_RACE, "EMPIRIAN"));
    EXPECT_STREQ(career_form_chosen_text(FORM_CASTE), "MILITARY");
    EXPECT_EQ(career_form_choice_offset(FORM_CASTE), 2);
    EXPECT_FALSE(career_form_apply_choice(FORM_CASTE, -2)); // EARTHCOM is not offered
    EXPECT_EQ(career_picture_names[0], "career_mcmdr_EMPIRIAN.bmp");
    EXPECT_TRUE(pick(FORM_SEX, "FEMALE"));
    EXPECT_EQ(career_picture_names[0], "career_fcmdr_EMPIRIAN.bmp");
    // The race list's empty first entry is never offered.
    EXPECT_EQ(career_form_choice_offset(FORM_RACE), 1);
}

TEST_F(CharacterForm, CareersPickTheirKindOfRegion)
{
    character_form_refresh(-1);
    EXPECT_TRUE(pick(FORM_CAREER, "PLANETARY SUPPORT PILOT"));
    EXPECT_EQ(regions(), (Texts{"FarPost (P)"}));
    // Marines start anywhere outside the excluded regions, whatever the base's caste and race, but
    // only on planets.
    EXPECT_TRUE(pick(FORM_CAREER, "MOBILE INFANTRY MARINE"));
    EXPECT_EQ(regions(), (Texts{"FarPost (P)", "Rebelton (P)", "Haven (P)"}));
    // An elite pilot starts in space or on a planet; his race adds its own types.
    EXPECT_TRUE(pick(FORM_CAREER, "ELITE FORCE PILOT"));
    EXPECT_EQ(regions(), (Texts{"Home (S)", "FarPost (P)", "Empire (S)"}));
    EXPECT_EQ(form_asset_class_list, (Texts{"STRIKE FIGHTER"}));
    EXPECT_TRUE(pick(FORM_RACE, "EMPIRIAN"));
    EXPECT_TRUE(pick(FORM_CAREER, "ELITE FORCE PILOT"));
    EXPECT_EQ(form_asset_class_list, (Texts{"TEST CARRIER", "STRIKE FIGHTER"}));
}

TEST_F(CharacterForm, BaseAccessByCasteAndRace)
{
    struct Case {
        int caste, race;
        const char* base;
        bool allowed;
    };
    const Case cases[] = {
        {MILITARY, TERRAN, "Home Dock", true},
        {MILITARY, TERRAN, "Home Yard", true},
        {MILITARY, TERRAN, "Rebel Den", false},
        {EARTHCOM, TERRAN, "Home Dock", true},
        {EARTHCOM, TERRAN, "Home Yard", true},
        {EARTHCOM, TERRAN, "Rebel Den", false},
        {INSURGENT, TERRAN, "Rebel Den", true},
        {INSURGENT, TERRAN, "Home Dock", false},
        {INSURGENT, TERRAN, "Home Yard", false},
        // The access table lets a diplomat into every group, but never into an insurgent base.
        {DIPLOMAT, TERRAN, "Rebel Den", false},
        {DIPLOMAT, TERRAN, "Home Dock", true},
        {POLICE, TERRAN, "Rebel Den", false},
        // Affinity: an Empirian base likes Terrans (180), a Terran base does not like Credians (41);
        // a raider passes the race test everywhere.
        {MILITARY, TERRAN, "Empire Hold", true},
        {MILITARY, CREDIAN, "Far Base", false},
        {RAIDER, CREDIAN, "Pirate Cove", true},
        {RAIDER, CREDIAN, "Far Base", false},
        // A base caste outside the caste list has no group: it is offered to nobody.
        {RAIDER, TERRAN, "Odd Base", false},
    };
    for (const Case& c : cases) {
        const LaunchBase* base = nullptr;
        for (int i = 0; launch_base_at(i); ++i)
            if (launch_base_at(i)->name == c.base) base = launch_base_at(i);
        ASSERT_NE(base, nullptr) << c.base;
        EXPECT_EQ(launch_base_allowed(*base, c.caste, c.race, 0), c.allowed)
            << "caste " << c.caste << " race " << c.race << " at " << c.base;
    }
    const LaunchBase* odd = launch_base_at(5);
    EXPECT_EQ(caste_group(odd->affiliation), -1);
    EXPECT_FALSE(launch_base_allowed(*odd, MILITARY, TERRAN, 3)) << "not even for a marine";

    EXPECT_TRUE(pick(FORM_CASTE, "INSURGENT"));
    EXPECT_EQ(regions(), (Texts{"Rebel (S)"}));
}

TEST_F(CharacterForm, DisplayTexts)
{
    EXPECT_EQ(region_display_text("EARTHZ"), "EARTH (S)");
    EXPECT_EQ(region_display_text("TARSISZ"), "TARSIS (S)");
    EXPECT_EQ(region_display_text("TarsisPrime"), "TarsisPrime (P)");
    EXPECT_EQ(region_display_text("Earthz"), "Earthz (P)");
    LaunchBase base;
    base.name = "GALCOMHQ";
    base.race = "TE";
    base.affiliation = "MILITARY";
    EXPECT_EQ(base_display_text(&base), "GALCOMHQ [TE/MIL]");
}

TEST_F(CharacterForm, ACasteWithoutCareersLeavesEveryListBelowEmpty)
{
    character_form_refresh(-1);
    EXPECT_TRUE(pick(FORM_CASTE, "EXPLORER"));
    EXPECT_TRUE(form_career_list.empty());
    EXPECT_EQ(selected_career_index(), -1);
    EXPECT_TRUE(form_region_list.empty());
    EXPECT_TRUE(form_base_list.empty());
    EXPECT_TRUE(form_asset_class_list.empty());
    EXPECT_TRUE(form_asset_type_list.empty());
    EXPECT_STREQ(selected_base_zone(), "");
    std::snprintf(career_form_name, sizeof career_form_name, "Nobody");
    EXPECT_FALSE(character_form_complete()) << "OK must not close the form without a launch base";
    EXPECT_TRUE(pick(FORM_CASTE, "MILITARY"));
    EXPECT_TRUE(character_form_complete()) << "the commander's carrier is first again";
}

// OK closes the form on a name and a launch base; nothing else the lists hold (a carrier without a name
// typed for it, a career whose asset types are empty) keeps it open.
TEST_F(CharacterForm, OkNeedsANameAndABase)
{
    character_form_refresh(-1);
    EXPECT_FALSE(character_form_complete()) << "no name typed";
    std::snprintf(career_form_name, sizeof career_form_name, "Ada");
    EXPECT_TRUE(character_form_complete());

    // A carrier needs no name typed for it (it is then called "NONE").
    EXPECT_TRUE(pick(FORM_ASSET_CLASS, "TEST CARRIER"));
    ASSERT_EQ(career_form_asset_name[0], '\0');
    EXPECT_TRUE(character_form_complete());

    // A space force marine flies his own transport; the fixture has no class of that type, which the
    // form's refusal of an asset without a craft answers, not its readiness.
    EXPECT_TRUE(pick(FORM_CASTE, "EARTHCOM"));
    EXPECT_TRUE(pick(FORM_CAREER, "SPACE FORCE MARINE"));
    EXPECT_FALSE(form_base_list.empty());
    EXPECT_TRUE(form_asset_type_list.empty());
    EXPECT_TRUE(character_form_complete());
    EXPECT_FALSE(career_craft_present(selected_career_index()));

    // An infantry marine walks: the same empty type list gives no refusal.
    EXPECT_TRUE(pick(FORM_CASTE, "MILITARY"));
    EXPECT_TRUE(pick(FORM_CAREER, "MOBILE INFANTRY MARINE"));
    EXPECT_TRUE(form_asset_type_list.empty());
    EXPECT_TRUE(career_craft_present(selected_career_index()));

    for (int career = 0; career < 10; ++career)
        EXPECT_EQ(career_needs_asset(career), career <= 2 || career == 9) << career;
}

// The error log names a caste without a record; a caste without careers, or the careers of the caste
// chosen before, are no missing career.
TEST_F(CharacterForm, TheErrorLogNamesOnlyMissingRecords)
{
    character_form_refresh(-1);
    EXPECT_TRUE(pick(FORM_CASTE, "EXPLORER"));
    EXPECT_TRUE(pick(FORM_CASTE, "INSURGENT"));
    EXPECT_TRUE(pick(FORM_CASTE, "POLICE"));
    std::string log;
    if (std::FILE* f = std::fopen("jxpapidebug.log", "rb")) {
        for (int c; (c = std::fgetc(f)) != EOF;) log += char(c);
        std::fclose(f);
    }
    EXPECT_EQ(log, "Race is missing in base\n");
}

TEST_F(CharacterForm, ChoicesRebuildWhatDependsOnThem)
{
    character_form_refresh(-1);
    EXPECT_TRUE(pick(FORM_ASSET_CLASS, "TEST CARRIER"));
    EXPECT_TRUE(pick(FORM_ASSET_TYPE, "Tiny"));
    // Choosing the launch base again rebuilds the types, so the type choice starts over.
    EXPECT_TRUE(pick(FORM_LAUNCH_BASE, "Home Dock"));
    EXPECT_EQ(career_form_choice[FORM_ASSET_TYPE], 0);
    // The same choice of any other field changes nothing.
    EXPECT_FALSE(pick(FORM_ASSET_CLASS, "TEST CARRIER"));
    EXPECT_TRUE(pick(FORM_LAUNCH_BASE, "Home Yard"));
    EXPECT_STREQ(selected_base_zone(), "Dock B");

    // The loadout arrow works only for a fighter class.
    EXPECT_FALSE(career_form_field_open(FORM_ASSET_LOADOUT));
    EXPECT_TRUE(pick(FORM_ASSET_CLASS, "STRIKE FIGHTER"));
    EXPECT_TRUE(career_form_field_open(FORM_ASSET_LOADOUT));
    EXPECT_TRUE(career_form_apply_choice(FORM_ASSET_LOADOUT, 3));
    EXPECT_EQ(career_form_choice[FORM_ASSET_LOADOUT], 3);
    EXPECT_TRUE(pick(FORM_ASSET_TYPE, "Wasp"));
    EXPECT_EQ(career_form_choice[FORM_ASSET_LOADOUT], 0);
}

TEST_F(CharacterForm, EveryAssetTypeHasItsPictureBeyondTen)
{
    std::string classes;
    for (int i = 0; i < 12; ++i)
        classes += "CLASS {\n  ASSET { CARRIER, test carrier, Ship" + std::to_string(i) + ", C" + std::to_string(i) +
                   ".3D, 1 }\n}\n";
    asset_list.Free();
    asset_list.Parse(classes);
    character_form_refresh(-1);
    EXPECT_TRUE(pick(FORM_ASSET_CLASS, "TEST CARRIER"));
    ASSERT_EQ(form_asset_type_list.size(), 12u);
    ASSERT_EQ(asset_picture_names.size(), 12u);
    EXPECT_EQ(form_asset_type_list[11], "Ship11");
    EXPECT_EQ(asset_picture_names[11], "C11.bmp");
}

TEST_F(CharacterForm, AssetLoadoutListing)
{
    items_parse(item_lines());
    loadouts_parse("83,83,83,83,9999,9999,9999,9999,9999,9999\n84,83,9999,9999,9999,9999,9999,9999,9999,9999\n");
    frontend_text_observer = note_text;
    character_form_refresh(-1);
    // A fighter with its own LOADOUT (the defaults' type): ten identical items make one line.
    ASSERT_STREQ(career_form_chosen_text(FORM_ASSET_TYPE), "Hornet");
    drawn.clear();
    asset_loadout_listing();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].text, "10x STING MISSILE");
    EXPECT_EQ(drawn[0].y, 370);
    EXPECT_EQ(drawn[0].x, 610);

    // Without one, DEFAULT lists the table's entry 1, items in ascending order going up.
    EXPECT_TRUE(pick(FORM_ASSET_TYPE, "Wasp"));
    drawn.clear();
    asset_loadout_listing();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].text, "1x GUN ROUND");
    EXPECT_EQ(drawn[0].y, 370);
    EXPECT_EQ(drawn[1].text, "1x STING MISSILE");
    EXPECT_EQ(drawn[1].y, 355);

    // A chosen profile n lists entry n - 1.
    EXPECT_TRUE(career_form_apply_choice(FORM_ASSET_LOADOUT, 1));
    EXPECT_EQ(asset_loadout_counts(), (std::vector<std::pair<int, int>>{{83, 4}, {9999, 6}}));

    // A table without entry 1 lists nothing.
    loadouts_free();
    loadouts_parse("83,83,83,83,9999,9999,9999,9999,9999,9999\n");
    EXPECT_TRUE(career_form_apply_choice(FORM_ASSET_LOADOUT, 0));
    EXPECT_TRUE(asset_loadout_counts().empty());
    // A class that is no fighter lists nothing under DEFAULT.
    EXPECT_TRUE(pick(FORM_ASSET_CLASS, "TEST CARRIER"));
    EXPECT_TRUE(asset_loadout_counts().empty());
}

TEST_F(CharacterForm, GearSummaryHeadingsStandOnTheirFirstEntry)
{
    fpgear_parse(R"(
GEAR {
  CAREER { COMMANDER }
  PROFILE {
    STANDARD { ITEM { medpak, 1.0, 2, 0, ITM_MEDPAK } ITEM { rations, 1.0, 3, 0, ITM_NUTRIPAK } }
    AMMO { ITEM { clip, 1.0, 5, 0, ITM_MEDPAK } }
    ARMOR { ITEM { vest, 1.0, 1, 0, ITM_MEDPAK } }
  }
}
)");
    character_form_refresh(-1);
    ASSERT_NE(gear_career, nullptr);
    frontend_text_observer = note_text;
    loadout_summary();
    std::vector<std::string> lines;
    for (const DrawnText& t : drawn) lines.push_back(std::to_string(t.y) + " " + std::to_string(t.x) + " " + t.text);
    // ARMOR comes before AMMO on the summary; each count follows its name.
    EXPECT_EQ(lines,
              (Texts{"85 420 STANDARD:", "85 430 medpak", "85 435 2", "100 430 rations", "100 435 3",
                     "115 420 ARMOR:", "115 430 vest", "115 435 1", "130 420 AMMO:", "130 430 clip", "130 435 5"}));
}
