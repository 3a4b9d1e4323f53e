/*
 * Turns the choices of the character creation form into a fresh commander record and starts the
 * game from it. apply_new_career finds the chosen asset class, keeps it in new_career_asset, and
 * fills the record on both sides of the new_game call. From the asset's class word it then settles
 * the player's craft class and the first crew orders, and it ends with gear, stores and the base
 * market. fill_commander_profile and class_word both read new_career_asset, so it has to be
 * settled before either runs.
 */
#include "screens/new_career.h"

#include "core/frame_state.h"
#include "crew/career_models.h"
#include "crew/craft_rooms.h"
#include "crew/crew_member.h"
#include "crew/gamer.h"
#include "crew/record_image.h"
#include "crew/ship_location.h"
#include "data/asset_classes.h"
#include "data/base_defs.h"
#include "data/definition_reader.h"
#include "data/nav_chart.h"
#include "screens/character_form.h"
#include "screens/personal_gear.h"

#include <cctype>
#include <cstdio>
#include <string>

const AssetClass* new_career_asset = nullptr;

namespace {

constexpr int kFirstFighterLocation = 59;
constexpr int kFirstShuttleLocation = 75;
constexpr int kPilotsOffDutyLocation = 9;
constexpr int kFirstFighterPilotDuty = 745;
constexpr int kFirstShuttleDuty = 842;
constexpr int kOffDuty = 0x7fff;
constexpr int kNoCarriedCraft = 99;

// The first part of each career's scenario file names.
constexpr const char* scenario_prefixes[10] = {"cmdr", "psp", "efp", "mrn", "mrn", "mrn", "mrn", "mrn", "mrn", "sfm"};

bool any_of_nocase(const std::string& text, std::initializer_list<const char*> words)
{
    for (const char* word : words)
        if (text_equals_nocase(text, word)) return true;
    return false;
}

// No asset chosen (an empty ASSET TYPE list) or a career past the fixed list: "None".
std::string class_word(int career)
{
    // Career 9 gets "None" even with an asset chosen. In apply_new_career it therefore misses the
    // carrier, fighter and shuttle tests, and ends with craft class 3 when its asset has a name
    // other than "none".
    if (career < 0 || career >= 9 || !new_career_asset) return "None";
    return asset_class_name(new_career_asset);
}

// Moves a person out of the room it stands in into room `id` of the ship.
void move_person(CrewMember* person, int id)
{
    // The target room is looked up before anything changes: with no person, no commander record or
    // no such room, the person stays where it is instead of being removed from one room and added
    // to none.
    ShipLocation* to = person && gamer ? craft_rooms::room_at(id) : nullptr;
    if (!to) return;
    if (ShipLocation* from = person->location_record()) from->remove_person(person);
    to->add_person(person);
}

} // namespace

std::string career_first_scenario(int career)
{
    // A new career roams: the campaign's 'C' is never its first file.
    const bool known = career >= 0 && career < 10;
    // Career 1 gives "psp_R0000"; careers 3 to 8 share "mrn_R0000".
    return std::string(known ? scenario_prefixes[career] : "") + "_R0000";
}

// Every value comes from the form and new_career_asset, not from the record's earlier contents, so
// the function can run twice: the asset name is copied afresh before it gets its prefix.
void fill_commander_profile()
{
    if (!gamer) return;
    const int career = selected_career_index();
    set_text(gamer->name, career_form_name);
    gamer->sex = static_cast<std::int16_t>(career_form_choice[FORM_SEX]);
    gamer->race = static_cast<std::int16_t>(career_form_choice[FORM_RACE]);
    gamer->caste = static_cast<std::int16_t>(career_form_choice[FORM_CASTE]);
    gamer->career = static_cast<std::int16_t>(career);

    // Only these four classes carry a name of their own. For any other class, or no asset, the
    // form's own text is emptied too, and the record gets "NONE" below.
    if (!new_career_asset ||
        !any_of_nocase(asset_class_name(new_career_asset), {"CARRIER", "CRUISER", "TRANSPORT", "STATION"}))
        career_form_asset_name[0] = '\0';
    if (career_form_asset_name[0]) {
        set_text(gamer->asset_name, career_form_asset_name);
        // Works on the record's copy, so the form keeps the name as typed. With caste 0, "ORION"
        // becomes "ECV-ORION".
        craft_name_prefix(gamer->asset_name, sizeof gamer->asset_name, gamer->caste, gamer->race);
    } else {
        set_text(gamer->asset_name, "NONE");
    }

    // The other careers get "NONE" for class and model even when the form holds an asset.
    const bool own_asset = career == 0 || career == 1 || career == 2 || career == 9;
    if (own_asset && new_career_asset) {
        set_text(gamer->asset_class, asset_name(new_career_asset).c_str());
        set_text(gamer->asset_model, asset_definition_name(new_career_asset).c_str());
    } else {
        set_text(gamer->asset_class, "NONE");
        set_text(gamer->asset_model, "NONE");
    }

    const LaunchBase* base = selected_launch_base();
    const char* region = career_form_chosen_text(FORM_LAUNCH_REGION);
    // A missing base or region becomes empty text here, so the fields below are still written.
    const std::string base_name = base ? base->name : "";
    const std::string region_name = region ? region : "";
    set_text(gamer->primary_launch_base, base_name.c_str());
    set_text(gamer->dock_location, base_name.c_str()); // 11 characters: the rest is cut
    set_text(gamer->start_region, region_name.c_str());
    std::string location = region_name;
    // The location drops a final Z while start_region keeps it: "TARSISZ" is stored as "TARSIS" in
    // location_text.
    if (!location.empty() && location.back() == 'Z') location.pop_back();
    set_text(gamer->location_text, location.c_str()); // 11 characters: the rest is cut
    set_text(gamer->primary_launch_zone, selected_base_zone());

    gamer->assignment = 0; // ROAM
    set_text(gamer->scenario_file, career_first_scenario(career).c_str());

    set_text(gamer->self_model, career_self_model(career, gamer->sex));

    // Only career 0 gets a portrait name; the others store an empty one. Sex 1 with a race text
    // "Abc" gives "officer_fcmdr_abc.tga". The cast to unsigned char is needed because tolower is
    // undefined for negative values.
    std::string texture;
    if (career == 0) {
        const char* race = career_form_chosen_text(FORM_RACE);
        texture = std::string("officer_") + (gamer->sex == 1 ? "f" : "m") + "cmdr_" + (race ? race : "") + ".tga";
        for (char& c : texture) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    set_text(gamer->portrait, texture.c_str());

    // Choice 0 means no loadout; the copy takes the table entry one below the choice.
    if (career_form_choice[FORM_ASSET_LOADOUT] != 0) copy_loadout_to_first_fighter();
}

void apply_new_career()
{
    if (!gamer) return;
    const int career = selected_career_index();
    // Cleared first, so a career outside 0..9 or a form without an asset type does not keep the
    // asset of an earlier run.
    new_career_asset = nullptr;
    if (career >= 0 && career <= 9) {
        resolve_entity_records();
        if (const char* type = career_form_chosen_text(FORM_ASSET_TYPE))
            for (int i = 0; !new_career_asset && i < asset_class_count(); ++i)
                if (const AssetClass* c = asset_class_at(i); c && text_equals_nocase(asset_name(c), type))
                    new_career_asset = c;
    }
    // The career screen calls this only for an empty profile row.
    fill_commander_profile();
    profile_changed = 1;

    const std::string word = class_word(career);
    const LaunchBase* base = nullptr;
    // Looks for the table's own entry with the chosen base's name; the first match wins. It stays
    // null when nothing was chosen or no name matches, and then no market is selected below.
    if (const LaunchBase* chosen = selected_launch_base())
        for (int i = 0; !base && launch_base_at(i); ++i)
            if (text_equals_nocase(launch_base_at(i)->name, chosen->name)) base = launch_base_at(i);

    // The fill above leaves "NONE" here for careers that own no asset. This puts the chosen
    // asset's model in for every career while new_game runs, and the second fill sets it back to
    // "NONE" for those careers.
    set_text(gamer->asset_model, new_career_asset ? asset_definition_name(new_career_asset).c_str() : "NONE");
    gamer->new_game(selected_profile);
    // Repeated so that the form's fields hold the player's choices whatever new_game wrote into
    // them.
    fill_commander_profile();

    // Screen 5 for a base whose location ends in Z, otherwise 4, also without a base. The empty
    // test has to come before back(), which is undefined on an empty string.
    return_screen = static_cast<std::int16_t>(base && !base->location.empty() && base->location.back() == 'Z' ? 5 : 4);
    gamer->player_craft_index = 0;
    // Class 4 stays when no branch below applies, for instance when no asset was found.
    gamer->player_craft_class = 4;
    gamer->has_carrier = 0;

    if (any_of_nocase(word, {"CARRIER", "CRUISER", "TRANSPORT"})) {
        gamer->has_carrier = 1;
        gamer->player_craft_class = 0;
    } else if (any_of_nocase(word, {"FIGHTER", "CLOSE AIR"})) {
        gamer->player_craft_class = 1;
        // The first officer takes the fighter post, and up to two crew pilots are sent off duty to
        // make way.
        move_person(gamer->officers[0].get(), kFirstFighterLocation);
        gamer->crew_order(0, kFirstFighterPilotDuty);
        for (int n = 0; n < 2; ++n)
            if (CrewMember* pilot = crew_pilot(n)) {
                move_person(pilot, kPilotsOffDutyLocation);
                gamer->crew_order(pilot->roster_index(), kOffDuty);
            }
    } else if (new_career_asset && !text_equals_nocase(asset_name(new_career_asset), "none")) {
        // Class 3 covers any remaining named asset; a shuttle replaces it with 2 just below.
        gamer->player_craft_class = 3;
        if (text_equals_nocase(word, "SHUTTLE")) {
            gamer->player_craft_class = 2;
            move_person(gamer->officers[0].get(), kFirstShuttleLocation);
            gamer->crew_order(0, kFirstShuttleDuty);
        }
    }
    if (career > 0) {
        gamer->shuttles[0].carried_drone = kNoCarriedCraft;
        gamer->shuttles[0].carried_oc = kNoCarriedCraft;
    }
    // The 1 asks for the ship's fuel stocks as well, so this runs once the record has its final
    // asset fields.
    equip_commander(career, 1);
    gamer->reset_ship_stores();
    if (base) {
        // A negative index means that the base's name is no known location; the market is then
        // left alone.
        const int location = location_index_by_name(base->name);
        if (location >= 0) gamer->select_base_market(location);
    }
    gamer->write_log_day_header();
}
