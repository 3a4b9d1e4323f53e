/*
 * Reads the gear profiles of each career into one list held by this unit and looks them up by
 * index or career name. Parsing descends from GEAR to PROFILE to the six item lists and their ITEM
 * entries, turning item names into numbers on the way. Both loaders empty the list before checking
 * the file, so a failed load leaves no gear at all. Pointers handed out hold until the list is
 * next parsed, loaded or freed.
 */
#include "data/gear_defs.h"

#include "data/definition_files.h"
#include "data/definition_reader.h"
#include "data/item_defs.h"

namespace {

const DefinitionFile fpgear_file = {"FPGear.ini", "FPGear.INI", DefinitionFamily::section};

// Must keep the order of the GearList enumerators, since one index picks both the keyword here and
// the list in the profile.
const char* const list_keywords[gear_list_count] = {"STANDARD", "PRIMARY", "SECONDARY", "AUXILIARY", "AMMO", "ARMOR"};

std::vector<GearRecord> gear_list;

// Gives token_at an object that outlives the call, so it can return a reference for a missing
// token.
const std::string empty_text;

const std::string& token_at(const std::vector<std::string>& t, size_t i)
{
    return i < t.size() ? t[i] : empty_text;
}

std::string first_token(std::string_view text, size_t pos, std::string_view keyword)
{
    std::vector<std::string> t;
    ini_section_tokens(text, pos, keyword, t, 1);
    return token_at(t, 0);
}

void parse_list(std::vector<GearItem>& list, std::string_view text, size_t pos)
{
    std::vector<std::string> t;
    for (size_t p = ini_find_keyword(text, pos, "ITEM"); p != ini_npos;
         p = ini_find_keyword(text, ini_section_end(text, p), "ITEM")) {
        ini_read_tokens(text, p, t);
        // Tokens are taken by position, and missing ones read as empty or 0. For example "ITEM {
        // Kit, 1.5, 2, 0, ITM_MEDPAK }" gives real 1.5, i1 2, i2 0 and item 25.
        list.push_back({token_at(t, 0), static_cast<float>(text_to_real(token_at(t, 1))), text_to_int(token_at(t, 2)),
                        text_to_int(token_at(t, 3)), item_id_by_name(token_at(t, 4))});
    }
}

void parse_profile(PersonalLoadout& profile, std::string_view text, size_t pos)
{
    profile.name = first_token(text, pos, "NAME");
    for (int k = 0; k < gear_list_count; ++k) {
        // Each keyword is searched from the start of the profile, so the lists may come in any
        // order. A repeated section is ignored, and an absent one leaves its list empty.
        size_t p = ini_find_keyword(text, pos, list_keywords[k]);
        if (p != ini_npos) parse_list(profile.lists[k], text, p);
    }
}

} // namespace

void fpgear_parse(std::string_view body)
{
    gear_list.clear();
    for (size_t g = ini_find_keyword(body, 0, "GEAR"); g != ini_npos;
         g = ini_find_keyword(body, ini_section_end(body, g), "GEAR")) {
        GearRecord gear;
        gear.career = first_token(body, g, "CAREER");
        for (size_t p = ini_find_keyword(body, g, "PROFILE"); p != ini_npos;
             p = ini_find_keyword(body, ini_section_end(body, p), "PROFILE")) {
            PersonalLoadout profile;
            parse_profile(profile, body, p);
            gear.profiles.push_back(std::move(profile));
        }
        gear_list.push_back(std::move(gear));
    }
}

int fpgear_load_bytes(std::span<const std::uint8_t> file)
{
    gear_list.clear();
    std::string body;
    if (int r = definition_file_verify(fpgear_file, file, body)) return r;
    fpgear_parse(body);
    return 0;
}

int fpgear_load()
{
    // Needed here as well, because a failed fetch returns before fpgear_load_bytes can empty the
    // list.
    gear_list.clear();
    std::vector<std::uint8_t> bytes;
    if (int r = definition_file_fetch(fpgear_file, bytes)) return r;
    return fpgear_load_bytes(bytes);
}

void gear_free()
{
    gear_list.clear();
    // clear keeps the vector's capacity; this asks for that memory back too.
    gear_list.shrink_to_fit();
}

int gear_count()
{
    return static_cast<int>(gear_list.size());
}

const GearRecord* gear_at(int i)
{
    return i >= 0 && static_cast<size_t>(i) < gear_list.size() ? &gear_list[i] : nullptr;
}

const GearRecord* gear_by_career(std::string_view career)
{
    // When two records name the same career, the first in file order wins.
    for (const auto& g : gear_list)
        if (text_equals_nocase(g.career, career)) return &g;
    return nullptr;
}
