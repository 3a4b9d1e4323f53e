#pragma once
#include "screens/career_state.h"

#include <string>
#include <string_view>
#include <vector>

struct AssetClass;
struct EntityCaste;
struct EntityCareer;
struct HotZone;
struct LaunchBase;

// The character creation form over the career screen: the commander's name, sex, race, caste, career,
// launch region and base, his first asset's class, type and name, a craft loadout and his personal
// gear. Each choice narrows the lists below it by the launch rules. The choices themselves
// (`career_form_choice`) live in screens/personal_gear.h; the lists, the cached ENTITY.INI records and
// the picture names here are process-wide and keep what the form last built.

enum CareerFormField {
    FORM_SEX = 0,
    FORM_RACE = 1,
    FORM_CASTE = 2,
    FORM_CAREER = 3,
    FORM_LAUNCH_REGION = 4,
    FORM_LAUNCH_BASE = 5,
    FORM_ASSET_CLASS = 6,
    FORM_ASSET_TYPE = 7,
    // 8 FORM_ASSET_LOADOUT and 9 FORM_PLAYER_GEAR: screens/personal_gear.h
};

inline constexpr int kFormTextLength = 19;
extern char career_form_name[kFormTextLength + 1];
extern char career_form_asset_name[kFormTextLength + 1];
// What the picture area shows: 0 the asset and its craft loadout, 1 the gear summary, 2 the career.
extern int career_form_view;

// The fixed lists: race list (an empty first entry, race index = position), caste list (22 entries,
// some empty, caste index = position), the two sexes and the ASSET LOADOUT choices.
const std::vector<std::string>& form_sex_list();
const std::vector<std::string>& form_race_list();
const std::vector<std::string>& form_caste_list();
const std::vector<std::string>& form_loadout_list();

// The lists the form builds from the data.
extern std::vector<std::string> form_career_list;
extern std::vector<std::string> form_region_list;
extern std::vector<const LaunchBase*> form_base_list; // each base keeps its zone
extern std::vector<std::string> form_asset_class_list;
extern std::vector<std::string> form_asset_type_list;
// One picture per CAREER and per ASSET TYPE entry; an empty name is a slot without a picture.
extern std::vector<std::string> career_picture_names;
extern std::vector<std::string> asset_picture_names;

// The cached ENTITY.INI records of the current caste and career (null when not found or forgotten).
extern EntityCaste* form_caste_record;
extern EntityCareer* form_career_record;

// The choice list of field 0..9 and the text of its chosen entry (null when the choice is outside it).
const std::vector<std::string>& career_form_list(int field);
int career_form_list_size(int field);
const char* career_form_chosen_text(int field);
const LaunchBase* selected_launch_base();

// Sets the ten choices to their defaults (TERRAN, MILITARY, ASSET CLASS 1, ASSET TYPE 2, the rest 0).
void career_form_defaults();
// Rebuilds what depends on field f (-1: everything) and redraws the picture area when the form is open.
void character_form_refresh(int field);
// The choice of field f as the arrow's pop-up makes it: the stored choice and a refresh, as
// `character_form_choose` does for `answer` (the pop-up's index, offset as the pop-up offers the list).
// False when nothing changes.
bool career_form_apply_choice(int field, int answer);
// The first entry the pop-up of field f offers (RACE skips the empty entry, CASTE starts at MILITARY
// for a commander who is not TERRAN).
int career_form_choice_offset(int field);
// Whether the field's arrow opens a pop-up at all (ASSET LOADOUT only for a FIGHTER class, two choices
// at least after the offset).
bool career_form_field_open(int field);

// The fonts of the form's labels and values: the default and the front-end font, or, while the form is
// open, the narrower ones it made for its columns when those are too wide. The loadout views use them.
void form_label_font_select();
void form_value_font_select();

void character_form_values();
void character_form_labels();
void character_form_fields();
std::int32_t character_form_choose(HotZone* zone);
std::int32_t character_form_view(HotZone* zone);

void resolve_entity_records();
void build_career_list();
void build_region_list();
void build_base_list();
void build_asset_class_list();
void build_asset_type_list();

// The chosen career's place in the fixed career list, -1 when not in it.
int selected_career_index();
// The chosen base's zone, "" when none.
const char* selected_base_zone();
// "NAME (S)" for a region ending in 'Z' (without the Z), else "NAME (P)".
std::string region_display_text(std::string_view region);
// "%s [%s/%s]": the base's name, the first three characters of its race and of its caste.
std::string base_display_text(const LaunchBase* base);

// The launch rules, by themselves: the group of a caste name (-1 when not in the caste list) and
// whether a base is open to a commander of caste c, race r and career k.
int caste_group(std::string_view caste);
bool launch_base_allowed(const LaunchBase& base, int caste, int race, int career);
// Whether the base's region may be a start region of a career at all (excluded prefixes, 'Z' rule).
bool region_excluded(std::string_view region);

// The form's readiness for OK: a name and a LAUNCH BASE list that is not empty. Without them OK just
// does not close the form.
bool character_form_complete();
// With the form complete, what would still start the career broken, as the red line under the fields
// says it: "NO SCENARIO FOR THIS CAREER" when the career's first mission file is missing, "NO CRAFT FOR
// THIS ASSET" when the game can make no craft of the chosen asset (or none is chosen for a career that
// starts in one); null when the career can start.
const char* character_form_refusal();
// Whether the career (index in the fixed career list) starts in an asset of its own.
bool career_needs_asset(int career);
// Whether the game can make the craft the career starts in from the chosen asset (a career that walks
// needs none); the error log names an asset that has none.
bool career_craft_present(int career);
