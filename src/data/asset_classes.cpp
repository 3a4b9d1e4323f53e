/*
 * Loads the craft classes of the assets file into asset_list and answers questions about them.
 * Loading takes two passes: every class is parsed by itself, then Link turns the craft it names
 * into pointers to other classes and rules out the places and systems of bays it lacks. The class
 * pointers handed out belong to asset_list and become invalid when it is parsed again or freed.
 * The asset_ functions at the end accept a null class or an index out of range and answer with a
 * fixed fallback, so callers need no checks of their own.
 */
#include "data/asset_classes.h"

#include "data/asset_names.h"
#include "data/definition_files.h"
#include "data/definition_reader.h"

#include <algorithm>

AssetList asset_list;

namespace {

// Clipping applies both to a class's own texts and to the craft entries that refer to it, so an
// overlong name is cut the same way on both sides and still matches in Find.
constexpr size_t asset_text_size = 31;
// Fleet slots per carried kind: 16 fighters, 16 shuttles, 16 other craft.
constexpr size_t carried_craft_limit = 16;

const DefinitionFile assets_file = {"assets.ini", "ASSETS.INI", DefinitionFamily::section};

// Lets functions that return a reference have something lasting to refer to when there is no real
// text.
const std::string empty_text;

// Lines in the file may be shorter than expected; a missing token reads as empty text instead of
// reaching past the end.
const std::string& token_at(const std::vector<std::string>& t, size_t i)
{
    return i < t.size() ? t[i] : empty_text;
}

int number_at(const std::vector<std::string>& t, size_t i)
{
    return text_to_int(token_at(t, i));
}

int fuel_kind(std::string_view name)
{
    if (text_equals_nocase(name, "reactor")) return 1;
    if (text_equals_nocase(name, "cloak")) return 2;
    if (text_equals_nocase(name, "shield")) return 3;
    // Any other name falls into kind 0, so the result is always a valid index for the four fuel
    // entries.
    return 0;
}

// Calls `fn` with the tokens of every section `keyword` at the level of `pos`, in file order.
template <typename Fn> void each_section(std::string_view text, size_t pos, std::string_view keyword, Fn fn)
{
    // One vector is reused for all sections, so fn must copy whatever it wants to keep.
    std::vector<std::string> tokens;
    for (size_t p = ini_find_keyword(text, pos, keyword); p != ini_npos;
         p = ini_find_keyword(text, ini_section_end(text, p), keyword)) {
        ini_read_tokens(text, p, tokens);
        fn(tokens);
    }
}

void append_numbers(const std::vector<std::string>& tokens, std::vector<int>& out)
{
    for (const auto& t : tokens) out.push_back(text_to_int(t));
}

} // namespace

// Starts from a blank class, so a section missing from the file leaves its default and nothing
// survives from an earlier parse. Craft are stored only as names here, because the class they mean
// may stand further down the file.
void AssetClass::Parse(std::string_view text, size_t pos)
{
    *this = AssetClass{};
    std::vector<std::string> t;

    if (ini_section_tokens(text, pos, "ASSET", t)) {
        type = text_clip(token_at(t, 0), asset_text_size);
        role = text_clip(token_at(t, 1), asset_text_size);
        name = text_clip(token_at(t, 2), asset_text_size);
        model = text_clip(token_at(t, 3), asset_text_size);
        // Only the first character counts: "1" and "10" both set the flag.
        flag = token_at(t, 4).starts_with('1') ? 1 : 0;
    }
    // The bay counts index the commander's two cargo and two weapon store slots.
    if (ini_section_tokens(text, pos, "CARGOBAY", t)) {
        // Clamped because the count is used as a number of store slots; the capacity next to it is
        // taken as written.
        cargo_bay[0] = std::clamp(number_at(t, 0), 0, 2);
        cargo_bay[1] = number_at(t, 1);
    }
    if (ini_section_tokens(text, pos, "WEAPONBAY", t)) {
        weapon_bay[0] = std::clamp(number_at(t, 0), 0, 2);
        weapon_bay[1] = number_at(t, 1);
    }
    each_section(text, pos, "FUEL", [&](const std::vector<std::string>& f) {
        // If a kind appears in several sections, the last one wins.
        int kind = fuel_kind(token_at(f, 0));
        fuel_first[kind] = number_at(f, 1);
        fuel_second[kind] = number_at(f, 2);
    });
    each_section(text, pos, "POWER", [&](const std::vector<std::string>& f) {
        // The entry takes the file's third token before its second; swapping these would exchange
        // the two power figures.
        power_entries.push_back({text_clip(token_at(f, 0), asset_text_size), number_at(f, 2), number_at(f, 1)});
    });
    each_section(text, pos, "CREW", [&](const std::vector<std::string>& f) {
        int kind = crew_type_by_name(token_at(f, 0));
        // A crew type that is not recognised is skipped, since a negative kind would index outside
        // crew_entries.
        if (kind < 0) return;
        int n = number_at(f, 1);
        crew_entries[kind][0] = n;
        crew_entries[kind][1] = number_at(f, 2);
        // Names start at the fourth token. With a count of 5 but three names, three are read,
        // while crew_entries still holds 5.
        if (kind == 0 || kind == 1) {
            // Only the names present are read, whatever the count claims.
            auto& list = kind == 0 ? officer_posts : pilot_names;
            for (int i = 0; i < n && 3 + static_cast<size_t>(i) < f.size(); ++i)
                list.push_back(kind == 0 ? officer_post_by_name(f[3 + i]) : pilot_name_by_name(f[3 + i]));
        } else if (kind == 5) {
            marine_counts.clear();
            // Seven counts are always stored, from the tokens after the first three, so the list
            // has a fixed length even when the line is short.
            for (size_t i = 0; i < 7; ++i) marine_counts.push_back(number_at(f, 3 + i));
        }
    });
    if (ini_section_tokens(text, pos, "LEXCLUDE", t))
        for (const auto& s : t)
            if (int id = ship_location_id_by_name(s); id >= 0) excluded_places.push_back(id);
    if (ini_section_tokens(text, pos, "SEXCLUDE", t))
        for (const auto& s : t)
            if (int id = system_id_by_name(s); id >= 0) excluded_systems.push_back(id);
    if (ini_section_tokens(text, pos, "IEXCLUDE", t)) append_numbers(t, excluded_items);
    if (ini_section_tokens(text, pos, "LOADOUT", t, 10)) {
        append_numbers(t, loadout);
        // Exactly ten places result: a shorter line is filled up with zeros.
        loadout.resize(10, 0);
    }
    // The order here fixes the list numbers 0..3 that asset_upgrade_count and asset_upgrade_item
    // take.
    const char* upgrade_keywords[4] = {"RUPGRADE", "EUPGRADE", "AUPGRADE", "SUPGRADE"};
    for (int k = 0; k < 4; ++k)
        if (ini_section_tokens(text, pos, upgrade_keywords[k], t)) append_numbers(t, upgrades[k]);
    each_section(text, pos, "CRAFTS", [&](const std::vector<std::string>& f) {
        const std::string& kind = token_at(f, 0);
        std::vector<AssetCraftEntry>* list = nullptr;
        if (text_equals_nocase(kind, "shuttle"))
            list = &shuttle_entries;
        else if (text_equals_nocase(kind, "fighter") || text_equals_nocase(kind, "close air"))
            list = &fighter_entries;
        else if (text_equals_nocase(kind, "gv"))
            list = &gv_entries;
        // Craft of any other kind are ignored without a message.
        if (!list) return;
        AssetCraftEntry entry{text_clip(kind, asset_text_size), text_clip(token_at(f, 1), asset_text_size),
                              text_clip(token_at(f, 2), asset_text_size)};
        // Each craft gets its own entry, one per bay, and the limit holds over all sections of a
        // list: 12 fighters followed by 8 close air craft leave 12 + 4 = 16.
        for (int i = number_at(f, 4); i > 0 && list->size() < carried_craft_limit; --i) list->push_back(entry);
    });
}

// Needs every class of the list parsed already. A craft whose class is not found stays in its list
// as null, so the bay still exists and later bays keep their numbers.
void AssetClass::Link(const AssetList& list)
{
    for (const auto& e : fighter_entries) fc_list.push_back(list.Find(e));
    for (const auto& e : shuttle_entries) sc_list.push_back(list.Find(e));
    for (const auto& e : gv_entries) oc_list.push_back(list.Find(e));
    // The names have served their purpose; clearing them also keeps a second call from adding the
    // same craft again.
    fighter_entries.clear();
    shuttle_entries.clear();
    gv_entries.clear();
    // Bays the class leaves empty do not exist aboard: their places and the fighter bay systems go.
    for (int i = 0; i < 16; ++i) {
        // With 14 fighters, bays 14 and 15 are missing: places 73 and 74, places 47 and 48, and
        // systems 48 and 49 are excluded.
        if (i >= static_cast<int>(fc_list.size())) {
            excluded_places.push_back(i + 59);
            excluded_places.push_back(i + 33);
            excluded_systems.push_back(i + 34);
        }
        // Each kind has its own run of 16 places: fighters 59..74, shuttles 75..90 and other craft
        // 91..106.
        if (i >= static_cast<int>(sc_list.size())) excluded_places.push_back(i + 75);
        if (i >= static_cast<int>(oc_list.size())) excluded_places.push_back(i + 91);
    }
}

int AssetClass::loadout_item(int i) const
{
    return i >= 0 && static_cast<size_t>(i) < loadout.size() ? loadout[i] : 0;
}

// The class records only what it lacks, so any number not listed counts as present, even one that
// names no system.
bool AssetClass::HasSystem(int n) const
{
    return std::find(excluded_systems.begin(), excluded_systems.end(), n) == excluded_systems.end();
}

// Returns 0 on success, otherwise the reader's error code. The old list is replaced only after a
// successful read, so a failure leaves it usable.
int AssetList::Load(std::string_view file_name)
{
    std::string body;
    if (int r = definition_file_read(assets_file, file_name, body)) return r;
    Parse(body);
    return 0;
}

int AssetList::LoadBytes(std::span<const std::uint8_t> file)
{
    std::string body;
    if (int r = definition_file_verify(assets_file, file, body)) return r;
    Parse(body);
    return 0;
}

void AssetList::Parse(std::string_view body)
{
    classes_.clear();
    for (size_t p = ini_find_keyword(body, 0, "CLASS"); p != ini_npos;
         p = ini_find_keyword(body, ini_section_end(body, p), "CLASS")) {
        // Each class is allocated separately, so its address stays the same while the vector
        // grows; the links between classes depend on that.
        auto c = std::make_unique<AssetClass>();
        c->Parse(body, p);
        classes_.push_back(std::move(c));
    }
    // Runs as a second loop so that a class can refer to one that comes later in the file.
    for (auto& c : classes_) c->Link(*this);
}

// Kind, role and model must all agree, ignoring case. If several classes match, the first in file
// order is taken.
AssetClass* AssetList::Find(const AssetCraftEntry& entry) const
{
    for (const auto& c : classes_)
        if (text_equals_nocase(c->type, entry.kind) && text_equals_nocase(c->role, entry.role) &&
            text_equals_nocase(c->model, entry.model))
            return c.get();
    return nullptr;
}

void AssetList::Free()
{
    classes_.clear();
}

AssetClass* AssetList::at(int i) const
{
    return i >= 0 && i < count() ? classes_[i].get() : nullptr;
}

AssetClass* asset_class_at(int i)
{
    return asset_list.at(i);
}

int asset_class_count()
{
    return asset_list.count();
}

const AssetPowerEntry& asset_default_power_entry()
{
    // A single static object, because callers receive a reference that must outlast the call.
    static const AssetPowerEntry entry{"default", 0, 0};
    return entry;
}

const std::string& asset_name(const AssetClass* c)
{
    return c ? c->name : empty_text;
}
const std::string& asset_definition_name(const AssetClass* c)
{
    return c ? c->model : empty_text;
}
// Returns the type field, not the name; asset_type_text below returns the role.
const std::string& asset_class_name(const AssetClass* c)
{
    return c ? c->type : empty_text;
}
const std::string& asset_type_text(const AssetClass* c)
{
    return c ? c->role : empty_text;
}

int asset_sc_count(const AssetClass* c)
{
    return c ? static_cast<int>(c->sc_list.size()) : 0;
}
int asset_fc_count(const AssetClass* c)
{
    return c ? static_cast<int>(c->fc_list.size()) : 0;
}
int asset_oc_count(const AssetClass* c)
{
    return c ? static_cast<int>(c->oc_list.size()) : 0;
}

namespace {
// Null has two meanings here: no such bay, or a bay whose class was not found by Link. The count
// functions tell them apart.
AssetClass* list_at(const std::vector<AssetClass*>& list, int n)
{
    return n >= 0 && static_cast<size_t>(n) < list.size() ? list[n] : nullptr;
}
} // namespace

AssetClass* asset_sc_class(const AssetClass* c, int n)
{
    return c ? list_at(c->sc_list, n) : nullptr;
}
AssetClass* asset_fc_class(const AssetClass* c, int n)
{
    return c ? list_at(c->fc_list, n) : nullptr;
}
AssetClass* asset_oc_class(const AssetClass* c, int n)
{
    return c ? list_at(c->oc_list, n) : nullptr;
}

// The pointer leads into the class itself, so it must not be kept across a reload.
const std::vector<int>* asset_officer_list(const AssetClass* c)
{
    return c ? &c->officer_posts : nullptr;
}
const std::vector<int>* asset_person_classes(const AssetClass* c)
{
    return c ? &c->pilot_names : nullptr;
}
const std::vector<int>* asset_marine_counts(const AssetClass* c)
{
    return c ? &c->marine_counts : nullptr;
}

int asset_crew_entry(const AssetClass* c, int k)
{
    return c && k >= 0 && k < 8 ? c->crew_entries[k][0] : 0;
}
int asset_crew_entry_second(const AssetClass* c, int k)
{
    return c && k >= 0 && k < 8 ? c->crew_entries[k][1] : 0;
}

// Gives -1 for a missing class or kind, which keeps it distinct from a real value of 0.
int asset_fuel_limit(const AssetClass* c, int kind)
{
    return c && kind >= 0 && kind < 4 ? c->fuel_second[kind] : -1;
}
int asset_fuel_start(const AssetClass* c, int kind)
{
    return c && kind >= 0 && kind < 4 ? c->fuel_first[kind] : -1;
}

// Without a class nothing is allowed; with one, everything is allowed that it does not exclude.
bool asset_location_allowed(const AssetClass* c, int id)
{
    return c && std::find(c->excluded_places.begin(), c->excluded_places.end(), id) == c->excluded_places.end();
}

bool asset_item_allowed(const AssetClass* c, int item)
{
    return c && std::find(c->excluded_items.begin(), c->excluded_items.end(), item) == c->excluded_items.end();
}

int asset_consumer_count(const AssetClass* c)
{
    return c ? static_cast<int>(c->power_entries.size()) : 0;
}

const AssetPowerEntry& asset_consumer(const AssetClass* c, int n)
{
    if (!c || n < 0 || n >= asset_consumer_count(c)) return asset_default_power_entry();
    return c->power_entries[static_cast<std::size_t>(n)];
}

// An unknown consumer yields the default entry with zeros, so a caller that must know whether it
// exists has to compare the name or use the index.
const AssetPowerEntry& asset_power_entry_by_name(const AssetClass* c, std::string_view consumer)
{
    if (c && !consumer.empty())
        for (const auto& e : c->power_entries)
            if (text_equals_nocase(e.consumer, consumer)) return e;
    return asset_default_power_entry();
}

const AssetPowerEntry& asset_power_entry(const AssetClass* c, int consumer)
{
    return asset_power_entry_by_name(c, power_consumer_name(consumer));
}

// Returns the position within this class's own power list, which differs from the consumer number
// and from class to class. 19 is the answer when the consumer is not found; asset_consumer turns
// that into the default entry for a class with no more than 19 entries.
int asset_power_index(const AssetClass* c, int consumer)
{
    std::string_view name = power_consumer_name(consumer);
    if (c && !name.empty())
        for (size_t i = 0; i < c->power_entries.size(); ++i)
            if (text_equals_nocase(c->power_entries[i].consumer, name)) return static_cast<int>(i);
    return 19;
}

int asset_upgrade_count(const AssetClass* c, int list)
{
    return c && list >= 0 && list < 4 ? static_cast<int>(c->upgrades[list].size()) : 0;
}

// 0 stands for no item, so the result needs no separate range check.
int asset_upgrade_item(const AssetClass* c, int list, int i)
{
    if (!c || list < 0 || list >= 4 || i < 0 || static_cast<size_t>(i) >= c->upgrades[list].size()) return 0;
    return c->upgrades[list][i];
}

int asset_cargo_bay1(const AssetClass* c)
{
    return c ? c->cargo_bay[0] : 0;
}
int asset_cargo_capacity(const AssetClass* c)
{
    return c ? c->cargo_bay[1] : 0;
}
int asset_weapon_bay1(const AssetClass* c)
{
    return c ? c->weapon_bay[0] : 0;
}
int asset_weapon_bay2(const AssetClass* c)
{
    return c ? c->weapon_bay[1] : 0;
}

const std::vector<AssetPowerEntry>& asset_power_list(const AssetClass* c)
{
    // Shared empty list for a missing class, static so that the reference stays valid.
    static const std::vector<AssetPowerEntry> none;
    return c ? c->power_entries : none;
}
