// A new career made from the character creation form on the demo game's data.
#include "support/built_game.h"

#include "core/frame_state.h"
#include "core/resource_set.h"
#include "crew/crew_member.h"
#include "crew/gamer.h"
#include "crew/ship_location.h"
#include "data/asset_classes.h"
#include "data/base_defs.h"
#include "data/definition_files.h"
#include "data/definition_reader.h"
#include "data/entity_defs.h"
#include "data/resource_access.h"
#include "screens/character_form.h"
#include "screens/new_career.h"
#include "screens/personal_gear.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>

namespace {

// Runs the form and the career screen's steps on the built demo game. SetUp() opens the resources,
// loads the definitions and fills the form; a test then picks choices and may call start(), which
// makes the gamer. Form, gamer and definitions are globals, so TearDown() has to put them back.
class NewCareer : public BuiltGameSuite {
  protected:
    void SetUp() override
    {
        cwd_ = std::make_unique<ScopedCwd>(game->path());
        ASSERT_TRUE(resource_setup_read());
        ASSERT_TRUE(main_resource_open());
        ASSERT_EQ(entity_definitions.Load("entity.ini"), 0);
        asset_list.Load("assets.ini");
        definitions_load();
        // The form's lists come from the loaded definitions, so the defaults and the refresh that
        // applies them come last.
        career_form_defaults();
        character_form_refresh(-1);
    }
    void TearDown() override
    {
        delete gamer;
        gamer = nullptr;
        selected_profile = -1;
        profile_changed = 0;
        return_screen = 0;
        career_form_defaults();
        career_form_name[0] = career_form_asset_name[0] = '\0';
        entity_definitions.Free();
        // These point to single records of the loaded data. They are cleared before the refresh
        // below and before the asset list is freed, so that no stale record is reached through
        // them.
        form_caste_record = nullptr;
        form_career_record = nullptr;
        new_career_asset = nullptr;
        character_form_refresh(-1);
        definitions_free();
        asset_list.Free();
        resource_close_all();
        resource_definitions.clear();
        cwd_.reset();
    }

    bool pick(int field, const std::string& text)
    {
        // Finds the entry by its text, so the tests do not depend on the list's order. The form
        // counts choices from an offset into the list: with an offset of 2, entry 5 is passed on
        // as choice 3. A text that is not offered fails the test and returns false.
        const std::vector<std::string>& list = career_form_list(field);
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i] == text) return career_form_apply_choice(field, int(i) - career_form_choice_offset(field));
        ADD_FAILURE() << text << " is not offered";
        return false;
    }
    // The career screen's steps: a fresh record with the career set, then the new career.
    void start(const char* name, const char* asset_name = "")
    {
        std::snprintf(career_form_name, sizeof career_form_name, "%s", name);
        std::snprintf(career_form_asset_name, sizeof career_form_asset_name, "%s", asset_name);
        ASSERT_TRUE(character_form_complete());
        gamer = new Gamer;
        selected_profile = 3;
        gamer->career = static_cast<std::int16_t>(selected_career_index());
        apply_new_career();
    }

    std::unique_ptr<ScopedCwd> cwd_;
};

std::string text(const char* field)
{
    // EXPECT_EQ on two char pointers would compare addresses; a std::string makes it compare the
    // characters.
    return field;
}

} // namespace

TEST_F(NewCareer, AFemaleTerranCommanderTakesTheCarrierAtHeadquarters)
{
    EXPECT_TRUE(pick(FORM_SEX, "FEMALE"));
    // A choice above the asset class starts the class and type lists over.
    ASSERT_STREQ(career_form_chosen_text(FORM_ASSET_CLASS), "COMMAND CARRIER");
    // The typed name is stored with GCV- in front for the carrier; the elite pilot's typed name
    // below is not kept at all.
    start("Ada Quinn", "Valor");
    EXPECT_EQ(text(gamer->name), "Ada Quinn");
    EXPECT_EQ(gamer->sex, 1);
    EXPECT_EQ(gamer->race, 1);
    EXPECT_EQ(gamer->caste, 2);
    EXPECT_EQ(gamer->career, 0);
    EXPECT_EQ(text(gamer->self_model), "officer_fcmdr.3d");
    EXPECT_EQ(text(gamer->portrait), "officer_fcmdr_terran.tga");
    EXPECT_EQ(text(gamer->scenario_file), "cmdr_R0000");
    EXPECT_EQ(text(gamer->asset_name), "GCV-Valor");
    EXPECT_EQ(text(gamer->asset_class), "Kavrenstrider");
    EXPECT_EQ(text(gamer->asset_model), "KSTRIDER.3D");
    EXPECT_EQ(text(gamer->start_region), "EARTHZ");
    EXPECT_EQ(text(gamer->location_text), "EARTH");
    EXPECT_EQ(text(gamer->primary_launch_base), "GALCOMHQ");
    EXPECT_EQ(text(gamer->dock_location), "GALCOMHQ");
    EXPECT_EQ(text(gamer->primary_launch_zone), "Headquarters dock");
    EXPECT_EQ(return_screen, 5);
    // Carrier and craft class go together: 1 with 0 here, 0 with 1 for the pilot who sits in a
    // fighter.
    EXPECT_EQ(gamer->has_carrier, 1);
    EXPECT_EQ(gamer->player_craft_class, 0);
    EXPECT_EQ(profile_changed, 1);
    // The commander's career keeps the first shuttle's carried craft.
    EXPECT_NE(gamer->shuttles[0].carried_drone, 99);
}

TEST_F(NewCareer, AnElitePilotSitsInTheFirstFighter)
{
    EXPECT_TRUE(pick(FORM_CAREER, "ELITE FORCE PILOT"));
    EXPECT_TRUE(pick(FORM_LAUNCH_REGION, "TARSISZ"));
    // Neither list was picked from, so both still stand at their starting entries. This is checked
    // before start() because the craft expected below depends on it.
    ASSERT_STREQ(career_form_chosen_text(FORM_ASSET_CLASS), "SPACE SUPERIORITY FIGHTER");
    ASSERT_STREQ(career_form_chosen_text(FORM_ASSET_TYPE), "Raptor");
    start("Kit Vale", "Ace");
    // A name typed for a fighter is dropped.
    EXPECT_EQ(text(gamer->asset_name), "NONE");
    EXPECT_EQ(text(gamer->asset_class), "Raptor");
    EXPECT_EQ(text(gamer->self_model), "pilot_female.3d");
    EXPECT_EQ(text(gamer->portrait), "");
    EXPECT_EQ(text(gamer->scenario_file), "efp_R0000");
    EXPECT_EQ(text(gamer->location_text), "TARSIS");
    EXPECT_EQ(return_screen, 5);
    EXPECT_EQ(gamer->player_craft_class, 1);
    EXPECT_EQ(gamer->has_carrier, 0);
    // Sitting in the fighter is more than a field of the gamer: his own crew member is placed too.
    // Both the location code and the record it leads to are checked, 745 with record 59 for him
    // and 0x7fff with record 9 for the two pilots.
    CrewMember* self = gamer->officers[0].get();
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->location(), 745);
    ASSERT_NE(self->location_record(), nullptr);
    EXPECT_EQ(self->location_record()->id, 59);
    for (int n = 0; n < 2; ++n) {
        CrewMember* pilot = crew_pilot(n);
        ASSERT_NE(pilot, nullptr) << n;
        EXPECT_EQ(pilot->location(), 0x7fff) << n;
        ASSERT_NE(pilot->location_record(), nullptr) << n;
        EXPECT_EQ(pilot->location_record()->id, 9) << n;
    }
    // 99 stands for no carried craft: the commander's first shuttle must not hold it, the pilot's
    // must.
    EXPECT_EQ(gamer->shuttles[0].carried_drone, 99);
    EXPECT_EQ(gamer->shuttles[0].carried_oc, 99);
}

TEST_F(NewCareer, AMarineHasNoAssetOfHisOwn)
{
    EXPECT_TRUE(pick(FORM_CAREER, "MOBILE INFANTRY MARINE"));
    start("Rex Hale", "Boat");
    // Without an asset the fields hold the word NONE and not an empty text, and the typed Boat is
    // dropped.
    EXPECT_EQ(text(gamer->asset_class), "NONE");
    EXPECT_EQ(text(gamer->asset_model), "NONE");
    EXPECT_EQ(text(gamer->asset_name), "NONE");
    EXPECT_EQ(text(gamer->self_model), "marine_infantry.3d");
    EXPECT_EQ(text(gamer->scenario_file), "mrn_R0000");
}

TEST_F(NewCareer, TheDefaultsGiveTheCommanderTheDemosCarrier)
{
    // The demo's commander has one class of one type: the defaults past the lists' ends start at them,
    // never at no asset.
    ASSERT_STREQ(career_form_chosen_text(FORM_ASSET_CLASS), "COMMAND CARRIER");
    ASSERT_STREQ(career_form_chosen_text(FORM_ASSET_TYPE), "Kavrenstrider");
    start("Lee Moss", "Ghost");
    EXPECT_EQ(text(gamer->asset_name), "GCV-Ghost");
    EXPECT_EQ(text(gamer->asset_class), "Kavrenstrider");
    EXPECT_EQ(text(gamer->asset_model), "KSTRIDER.3D");
    EXPECT_EQ(gamer->player_craft_class, 0);
    EXPECT_EQ(gamer->has_carrier, 1);
}

// Every career the demo's form offers has its first scenario in the game, and every asset type it offers
// is a class the game can start in.
TEST_F(NewCareer, EveryOfferedCareerHasItsScenarioAndCraft)
{
    // A list that came up empty would let the loops pass without checking anything; the total of 8
    // at the end rules that out.
    int careers = 0;
    for (int c = 0; c < entity_definitions.caste_count(); ++c) {
        const std::vector<std::string>& castes = form_caste_list();
        // The form's caste list need not have the order of the definitions, so the position is
        // looked up by name.
        const auto at = std::find(castes.begin(), castes.end(), entity_definitions.CasteAt(c)->name);
        ASSERT_NE(at, castes.end());
        career_form_choice[FORM_CASTE] = int(at - castes.begin());
        // Refreshing for the caste rebuilds the career list, which the next loop reads, so the
        // choice has to be written before it. The same holds one level down for career and asset
        // class.
        character_form_refresh(FORM_CASTE);
        for (std::size_t k = 0; k < form_career_list.size(); ++k) {
            career_form_choice[FORM_CAREER] = int(k);
            character_form_refresh(FORM_CAREER);
            const int career = selected_career_index();
            ASSERT_GE(career, 0) << form_career_list[k];
            ++careers;
            std::vector<std::uint8_t> bytes;
            EXPECT_TRUE(main_resource_read((career_first_scenario(career) + ".MIS").c_str(), bytes)) << career;
            EXPECT_TRUE(main_resource_read((career_first_scenario(career) + ".DES").c_str(), bytes)) << career;
            for (std::size_t a = 0; a < form_asset_class_list.size(); ++a) {
                career_form_choice[FORM_ASSET_CLASS] = int(a);
                character_form_refresh(FORM_ASSET_CLASS);
                // A career that needs no asset may offer a class without types, so the list is
                // only required to hold something for the others.
                if (career_needs_asset(career)) {
                    EXPECT_FALSE(form_asset_type_list.empty()) << form_asset_class_list[a];
                }
                for (const std::string& type : form_asset_type_list) {
                    const AssetClass* asset = nullptr;
                    for (int i = 0; !asset && i < asset_class_count(); ++i)
                        if (text_equals_nocase(asset_name(asset_class_at(i)), type)) asset = asset_class_at(i);
                    EXPECT_NE(asset, nullptr) << type;
                }
            }
        }
    }
    EXPECT_EQ(careers, 8);
}

TEST_F(NewCareer, EveryPictureTheFormCanLoadIsInTheGame)
{
    // A set, since many combinations share their pictures and each name then needs only one
    // look-up.
    std::set<std::string> names;
    for (int c = 0; c < entity_definitions.caste_count(); ++c) {
        const std::vector<std::string>& castes = form_caste_list();
        const auto at = std::find(castes.begin(), castes.end(), entity_definitions.CasteAt(c)->name);
        ASSERT_NE(at, castes.end()) << entity_definitions.CasteAt(c)->name;
        for (int race = 1; race < int(form_race_list().size()); ++race)
            for (int sex = 0; sex < 2; ++sex) {
                // The career pictures depend on sex, race and caste together, so all three are set
                // before one refresh and the names are taken right after it.
                career_form_choice[FORM_SEX] = sex;
                career_form_choice[FORM_RACE] = race;
                career_form_choice[FORM_CASTE] = int(at - castes.begin());
                character_form_refresh(FORM_CASTE);
                names.insert(career_picture_names.begin(), career_picture_names.end());
                for (int k = 0; k < int(form_career_list.size()); ++k) {
                    career_form_choice[FORM_CAREER] = k;
                    character_form_refresh(FORM_CAREER);
                    for (int a = 0; a < int(form_asset_class_list.size()); ++a) {
                        career_form_choice[FORM_ASSET_CLASS] = a;
                        character_form_refresh(FORM_ASSET_CLASS);
                        // Stricter than the test above: here each offered class must have a type,
                        // whether or not the career needs an asset.
                        EXPECT_FALSE(form_asset_type_list.empty()) << form_asset_class_list[std::size_t(a)];
                        names.insert(asset_picture_names.begin(), asset_picture_names.end());
                    }
                }
            }
    }
    names.erase("");
    // Two names known to belong in the set. Without these checks an empty set would pass the last
    // loop unnoticed.
    EXPECT_TRUE(names.count("career_fcmdr_DROIDAN.bmp"));
    EXPECT_TRUE(names.count("KSTRIDER.bmp"));
    for (const std::string& name : names) EXPECT_NE(resource_find(resource_main, name.c_str()), nullptr) << name;
}
