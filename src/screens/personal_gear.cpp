/*
 * Works out what the commander and the ship carry from the form's choices, and puts the right
 * prefix on craft names. build_gear_list finds the gear career and lists its profiles in two
 * globals; equip_commander_gear calls it, fills the first officer's kit from the chosen profile
 * and, when asked, goes on to the ship's stocks. Equipping therefore also replaces the list that
 * the form shows.
 */
#include "screens/personal_gear.h"

#include "crew/crew_member.h"
#include "crew/gamer.h"
#include "data/asset_classes.h"
#include "data/definition_reader.h"
#include "data/gear_defs.h"
#include "data/loadout_defs.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string_view>

int career_form_choice[CAREER_FORM_FIELDS] = {};
std::string career_form_career_name;
const GearRecord* gear_career = nullptr;
std::vector<std::string> player_gear_list;

namespace {

constexpr const char* career_names[] = {
    "COMMANDER",
    "PLANETARY SUPPORT PILOT",
    "ELITE FORCE PILOT",
    "MOBILE INFANTRY MARINE",
    "ELITE FORCE MARINE",
    "ASSAULT FORCE MARINE",
    "RECON FORCE MARINE",
    "ENGINEERING CORPS MARINE",
    "MEDICAL CORPS MARINE",
    "SPACE FORCE MARINE",
};
constexpr int gear_profile_limit = 10;

// Stores kinds of the three counted fuels, by fuel kind 1 reactor, 2 cloak, 3 shield.
constexpr int fuel_items[] = {71, 58, 67};

// Clamps instead of wrapping: 40000 becomes 32767, where a bare cast would give a negative count.
std::int16_t count16(int n)
{
    return static_cast<std::int16_t>(std::clamp(n, -32768, 32767));
}

bool valid_item(int item)
{
    return item >= 0 && item < CREW_KIT_KINDS;
}

} // namespace

const char* career_list_name(int career)
{
    return career >= 0 && career < static_cast<int>(std::size(career_names)) ? career_names[career] : nullptr;
}

int build_gear_list(int career)
{
    // Both results are reset before the lookup, so a failed search leaves an empty list and a null
    // career, not those of the previous call. The answer is 0 either way; callers look at
    // gear_career.
    player_gear_list.clear();
    gear_career = nullptr;
    std::string_view name;
    if (career == -1)
        name = career_form_career_name;
    else if (const char* listed = career_list_name(career))
        name = listed;
    if (name.empty()) return 0;
    gear_career = gear_by_career(name);
    if (!gear_career) return 0;
    // A career with twelve profiles lists "PROFILE 1" to "PROFILE 10".
    const int profiles = std::min(static_cast<int>(gear_career->profiles.size()), gear_profile_limit);
    for (int i = 0; i < profiles; ++i) player_gear_list.push_back("PROFILE " + std::to_string(i + 1));
    return 0;
}

int equip_commander_gear(int career, int with_stores)
{
    if (!gamer) return 0;
    CrewMember* self = gamer->officers[0].get();
    // Emptied before the lookup, so no item of an earlier kit survives, even when no gear is
    // found.
    if (self) std::fill(std::begin(self->kit), std::end(self->kit), std::int16_t{0});
    build_gear_list(career);
    // Without a gear career for the career the commander goes without personal gear.
    if (self && gear_career && !gear_career->profiles.empty()) {
        int choice = career_form_choice[FORM_PLAYER_GEAR];
        // A choice left over from a career with more profiles falls back to the first one.
        if (choice < 0 || choice >= static_cast<int>(gear_career->profiles.size())) choice = 0;
        const PersonalLoadout& profile = gear_career->profiles[static_cast<std::size_t>(choice)];
        // A later entry for the same item replaces the count of an earlier one.
        for (const std::vector<GearItem>& list : profile.lists)
            for (const GearItem& entry : list)
                if (valid_item(entry.item)) self->kit[entry.item] = count16(entry.i1);
    }
    if (with_stores) stores_from_ship_asset();
    return 0;
}

int equip_commander(int career, int with_stores)
{
    return equip_commander_gear(career, with_stores);
}

int stores_from_ship_asset()
{
    if (!gamer) return 0;
    const AssetClass* c = gamer->ship_asset();
    if (!c) return 0;
    for (int kind = 1; kind <= 3; ++kind) {
        const int amount = asset_fuel_start(c, kind);
        const int item = fuel_items[kind - 1];
        // add_items takes a difference: with 30 in stock and a starting amount of 100 it adds 70,
        // and with 130 in stock it adds -30. A negative starting amount leaves that fuel as it is.
        if (amount >= 0) gamer->add_items(item, amount - gamer->item_count(item));
    }
    // Runs after the fuels, so a fuel that the class excludes ends with no stock.
    for (int item : c->excluded_items)
        if (valid_item(item)) gamer->add_items(item, -gamer->item_count(item));
    return 0;
}

void copy_loadout_to_first_fighter()
{
    if (!gamer) return;
    const LoadoutRecord* entry = loadout_table_entry(career_form_choice[FORM_ASSET_LOADOUT] - 1);
    if (!entry) return;
    for (std::size_t i = 0; i < entry->size(); ++i) gamer->fighters[0].stores[i] = count16((*entry)[i]);
}

char* craft_name_prefix(char* name, std::size_t size, int caste, int race)
{
    if (!name || size == 0) return name;
    // Looks at no more than size - 1 characters, so a buffer without a terminator is not read past
    // its end.
    const std::size_t length = strnlen(name, size - 1);
    const std::string_view current(name, length);
    if (text_equals_nocase(current, "none")) return name;
    const char* prefix = "QXV-";
    // Caste 2 gets "GCV-" only with race 1; with any other race it keeps "QXV-".
    if (caste == 0)
        prefix = "ECV-";
    else if (caste == 1)
        prefix = "ICV-";
    else if (caste == 2 && race == 1)
        prefix = "GCV-";
    // The first letter may be anything: with caste 0, "XCV-ORION" becomes "ECV-ORION". The length
    // test comes first because substr(1) throws on an empty name.
    const bool prefixed = length >= 4 && text_equals_nocase(current.substr(1, 3), "cv-");
    // Built in a separate string because current still points into the buffer that is overwritten
    // below.
    std::string renamed = prefixed ? prefix + std::string(current.substr(4)) : prefix + std::string(current);
    // Leaves one byte for the terminator: with a size of 8, "ECV-ORION" is cut to "ECV-ORI".
    renamed.resize(std::min(renamed.size(), size - 1));
    std::memcpy(name, renamed.data(), renamed.size());
    name[renamed.size()] = '\0';
    return name;
}
