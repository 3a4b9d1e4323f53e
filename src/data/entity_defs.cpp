/*
 * Builds a tree of castes, careers, races and character types from a verified section file and
 * answers lookups by index. Each level's parser gets the position just inside its own section,
 * reads its name there and hands the nested sections to the next parser. The tree owns its nodes
 * through unique_ptr, so pointers handed out stay good until the next Parse or Free.
 */
#include "data/entity_defs.h"

#include "data/definition_files.h"
#include "data/definition_reader.h"

EntityDefinitions entity_definitions;

namespace {

constexpr size_t max_castes = 100;
constexpr size_t max_careers = 10;
constexpr size_t max_races = 100; // including the common entry
constexpr size_t max_types = 50;
constexpr size_t name_size = 63;

const DefinitionFile entity_file = {"entity.ini", "ENTITY.INI", DefinitionFamily::section};

// The search stays at the level of `pos`, so a caste without a NAME gets an empty name and not
// that of its first career.
std::string first_token(std::string_view text, size_t pos, std::string_view keyword)
{
    std::vector<std::string> tokens;
    if (!ini_section_tokens(text, pos, keyword, tokens, 1) || tokens.empty()) return {};
    return text_clip(tokens[0], name_size);
}

// Also run on a career's own section, where the missing RACE_NAME gives the fallback name.
void parse_race(EntityRace& race, std::string_view text, size_t pos)
{
    std::vector<std::string> tokens;
    race.name = ini_section_tokens(text, pos, "RACE_NAME", tokens, 1) && !tokens.empty()
                    ? text_clip(tokens[0], name_size)
                    : "Common";
    if (ini_section_tokens(text, pos, "TYPE", tokens, max_types))
        for (auto& t : tokens) race.types.push_back(text_clip(t, name_size));
}

void parse_career(EntityCareer& career, std::string_view text, size_t pos)
{
    career.name = first_token(text, pos, "NAME");
    // Stopping at 99 leaves room for the common entry added below. The search goes by prefix, so
    // "RACE" would match a RACE_NAME line too; the two must lie at different levels.
    for (size_t r = ini_find_keyword(text, pos, "RACE"); r != ini_npos && career.races.size() < max_races - 1;
         r = ini_find_keyword(text, ini_section_end(text, r), "RACE")) {
        auto race = std::make_unique<EntityRace>();
        parse_race(*race, text, r);
        career.races.push_back(std::move(race));
    }
    // The career's own TYPE list: its RACE sections lie one level deeper, so this entry finds no
    // RACE_NAME and is the common one.
    auto common = std::make_unique<EntityRace>();
    parse_race(*common, text, pos);
    // Added even when the career has no TYPE list, so a parsed career has at least one race entry
    // and the common one is last.
    career.races.push_back(std::move(common));
}

void parse_caste(EntityCaste& caste, std::string_view text, size_t pos)
{
    caste.name = first_token(text, pos, "NAME");
    // Each step jumps to the end of the current section before searching again; otherwise the
    // search would run inside that career. The loop ends when no sibling is left or ten careers
    // are stored.
    for (size_t c = ini_find_keyword(text, pos, "CAREER"); c != ini_npos && caste.careers.size() < max_careers;
         c = ini_find_keyword(text, ini_section_end(text, c), "CAREER")) {
        auto career = std::make_unique<EntityCareer>();
        parse_career(*career, text, c);
        caste.careers.push_back(std::move(career));
    }
}

template <typename T> T* element(const std::vector<std::unique_ptr<T>>& list, int i)
{
    // The sign is tested before the cast, which would turn a negative index into a huge one.
    return i >= 0 && static_cast<size_t>(i) < list.size() ? list[i].get() : nullptr;
}

} // namespace

const std::string* EntityRace::TypeAt(int i) const
{
    return i >= 0 && static_cast<size_t>(i) < types.size() ? &types[i] : nullptr;
}

EntityRace* EntityCareer::RaceAt(int i) const
{
    return element(races, i);
}

EntityCareer* EntityCaste::CareerAt(int i) const
{
    return element(careers, i);
}

EntityCaste* EntityDefinitions::CasteAt(int i) const
{
    return element(castes_, i);
}

int EntityDefinitions::Load(std::string_view file_name)
{
    std::string body;
    // Returning before Parse means a missing or rejected file leaves the current castes in place.
    if (int r = definition_file_read(entity_file, file_name, body)) return r;
    Parse(body);
    return 0;
}

int EntityDefinitions::LoadBytes(std::span<const std::uint8_t> file)
{
    std::string body;
    if (int r = definition_file_verify(entity_file, file, body)) return r;
    Parse(body);
    return 0;
}

void EntityDefinitions::Parse(std::string_view body)
{
    // Destroys the old tree first, so caste, career and race pointers taken earlier must be
    // dropped before a reload.
    castes_.clear();
    for (size_t p = ini_find_keyword(body, 0, "CASTE"); p != ini_npos && castes_.size() < max_castes;
         p = ini_find_keyword(body, ini_section_end(body, p), "CASTE")) {
        auto caste = std::make_unique<EntityCaste>();
        parse_caste(*caste, body, p);
        castes_.push_back(std::move(caste));
    }
}

void EntityDefinitions::Free()
{
    castes_.clear();
}

EntityCaste* entity_caste_at(int i)
{
    return entity_definitions.CasteAt(i);
}
