#pragma once
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

struct GearItem;
struct GearRecord;

// The commander's personal gear by career (the gear profiles of "FPGear.INI"), the ship's fuel stock
// from its class, the first fighter's loadout and the affiliation prefix of craft names.

// The ten choices of the character creation form (sex, race, caste, career, launch region, launch base,
// asset class, asset type, asset loadout, player gear). Process-wide: they keep what the form last set,
// all 0 until then, so a re-equipment during play uses the profile chosen when the career was made.
inline constexpr int CAREER_FORM_FIELDS = 10;
inline constexpr int FORM_ASSET_LOADOUT = 8;
inline constexpr int FORM_PLAYER_GEAR = 9;
extern int career_form_choice[CAREER_FORM_FIELDS];
// The career name chosen on the form (empty until the form chooses one); build_gear_list(-1) reads it.
extern std::string career_form_career_name;

// The gear career record that build_gear_list last found, null when none matched.
extern const GearRecord* gear_career;
// The PLAYER GEAR choices: "PROFILE 1" .. one per profile of gear_career, at most ten.
extern std::vector<std::string> player_gear_list;

// The fixed career list by career index 0..9 ("COMMANDER" .. "SPACE FORCE MARINE"); null outside it.
const char* career_list_name(int career);

// Re-equips the commander for a career (0..9) from the chosen gear profile, and with `with_stores` sets
// the ship's fuel stocks and empties the kinds its class excludes; answers 0.
int equip_commander(int career, int with_stores);
int equip_commander_gear(int career, int with_stores);
// Finds the gear career of a career index (-1: the form's chosen career) and lists its profiles; 0.
int build_gear_list(int career);
// Reactor, cloak and shield fuel (items 71, 58, 67) at the class's starting amounts, then no stock of
// the kinds the class excludes; 0.
int stores_from_ship_asset();
// The first fighter's ten stores slots take the LOADOUTS.INI entry of the form's ASSET LOADOUT choice
// (choice n takes entry n - 1); an entry the table lacks copies nothing.
void copy_loadout_to_first_fighter();

// Gives a craft name the prefix of the commander's caste and race ("ECV-", "ICV-", "GCV-", "QXV-"): a
// name already carrying a "?CV-" prefix has it replaced, any other gets it in front, cut to fit the
// buffer of `size` bytes. "none" in any case stays as it is. Answers the buffer.
char* craft_name_prefix(char* name, std::size_t size, int caste, int race);

// The character creation form's picture area: the gear summary of the chosen PLAYER GEAR profile
// (headings right-aligned at x 420 from the form's first row), one line of it, and the craft loadout of
// the chosen asset type ("%dx %s" per distinct item, right-aligned at x 610, from y 370 upward).
void loadout_summary();
void loadout_item_line(int y, int x, const GearItem& entry);
int asset_loadout_listing();
// The ten items asset_loadout_listing shows, counted by item in ascending item order (empty when it
// lists nothing).
std::vector<std::pair<int, int>> asset_loadout_counts();
