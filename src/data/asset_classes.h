#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Ship and craft classes of "ASSETS.INI": names and model, bays, fuel, power, crew, the places,
// systems and items a class lacks, its loadout and upgrades, and the craft it carries.

// One POWER line: the consumer, the power it needs and the line's other figure (which the screens show
// as the consumer's maximum).
struct AssetPowerEntry {
    std::string consumer;
    int needed_power = 0;
    int second_figure = 0;
};

// A CRAFTS line before linking: the kind, role and model that name the carried class.
struct AssetCraftEntry {
    std::string kind;
    std::string role;
    std::string model;
};

class AssetList;

struct AssetClass {
    std::string type; // the class word: "CARRIER", "FIGHTER", "SHUTTLE", "gv" ...
    std::string role; // the type text: "armed transport" ...
    std::string name;
    std::string model;
    std::uint8_t flag = 0;
    // Carried shuttle, fighter and other-craft classes after linking; null where no class matched.
    std::vector<AssetClass*> sc_list;
    std::vector<AssetClass*> fc_list;
    std::vector<AssetClass*> oc_list;
    // CRAFTS entries waiting for linking (empty once the list is loaded).
    std::vector<AssetCraftEntry> shuttle_entries;
    std::vector<AssetCraftEntry> fighter_entries;
    std::vector<AssetCraftEntry> gv_entries;
    std::vector<AssetPowerEntry> power_entries;
    std::vector<int> officer_posts; // -1 for a post name the list does not know
    std::vector<int> pilot_names;
    std::vector<int> marine_counts = std::vector<int>(7, 0);
    int crew_entries[8][2] = {}; // by crew type: the two figures of its CREW line
    std::vector<int> excluded_places;
    std::vector<int> excluded_systems;
    std::vector<int> excluded_items;
    std::vector<int> upgrades[4];          // RUPGRADE, EUPGRADE, AUPGRADE, SUPGRADE
    std::vector<int> loadout;              // 10 entries when the class has a LOADOUT section, else empty
    int cargo_bay[2] = {};                 // bay count (0..2) and total capacity
    int weapon_bay[2] = {};                // pod count (0..2) and total capacity
    int fuel_first[4] = {-1, -1, -1, -1};  // by fuel kind: starting stock at a new career
    int fuel_second[4] = {-1, -1, -1, -1}; // by fuel kind: the most the class holds

    // Reads one CLASS section whose content starts at `pos` of `text`.
    void Parse(std::string_view text, size_t pos);
    // Resolves the carried craft entries against the list and excludes the bays left empty.
    void Link(const AssetList& list);

    bool has_loadout() const { return !loadout.empty(); }
    // The item kinds of the IEXCLUDE list.
    int excluded_count() const { return static_cast<int>(excluded_items.size()); }
    int excluded_item(int i) const
    {
        return i >= 0 && i < excluded_count() ? excluded_items[static_cast<std::size_t>(i)] : -1;
    }
    int loadout_item(int i) const;
    // True when the class has ship system `n` (it is not in the SEXCLUDE list).
    bool HasSystem(int n) const;
};

class AssetList {
  public:
    // Loads a section file by name from the main resource set: 0 loaded, -1 missing, 1 digest failed
    // ("File ASSETS.INI authenticity verification failed" in the error log).
    int Load(std::string_view file_name);
    // The same over the bytes of a file in memory (digest line first).
    int LoadBytes(std::span<const std::uint8_t> file);
    // Parses the body of a verified file (after its digest line), replacing the current classes.
    void Parse(std::string_view body);
    // The first class whose type, role and model equal the entry's kind, role and model, ignoring case.
    AssetClass* Find(const AssetCraftEntry& entry) const;
    void Free();

    int count() const { return static_cast<int>(classes_.size()); }
    AssetClass* at(int i) const;

  private:
    std::vector<std::unique_ptr<AssetClass>> classes_;
};

extern AssetList asset_list;

// Class i of the process-wide list, or null when i is not below the count.
AssetClass* asset_class_at(int i);
int asset_class_count();

// The power entry of classes that lack a consumer: "default" with no power.
const AssetPowerEntry& asset_default_power_entry();

// Accessors of a class. Counts and flags of a null class are 0.
const std::string& asset_name(const AssetClass* c);
const std::string& asset_definition_name(const AssetClass* c); // the model, matched against definitions
const std::string& asset_class_name(const AssetClass* c);      // the class word
const std::string& asset_type_text(const AssetClass* c);       // the role text
int asset_sc_count(const AssetClass* c);
int asset_fc_count(const AssetClass* c);
int asset_oc_count(const AssetClass* c);
AssetClass* asset_sc_class(const AssetClass* c, int n);
AssetClass* asset_fc_class(const AssetClass* c, int n);
AssetClass* asset_oc_class(const AssetClass* c, int n);
const std::vector<int>* asset_officer_list(const AssetClass* c);
const std::vector<int>* asset_person_classes(const AssetClass* c); // the pilot names
const std::vector<int>* asset_marine_counts(const AssetClass* c);
// The first figure of the CREW line of crew type k (its count); 0 for an unknown type.
int asset_crew_entry(const AssetClass* c, int k);
int asset_crew_entry_second(const AssetClass* c, int k);
// The FUEL limit of kind 1 reactor, 2 cloak, 3 shield; -1 when the class gives none.
int asset_fuel_limit(const AssetClass* c, int kind);
int asset_fuel_start(const AssetClass* c, int kind);
bool asset_location_allowed(const AssetClass* c, int id);
bool asset_item_allowed(const AssetClass* c, int item);
int asset_consumer_count(const AssetClass* c);
// POWER entry n in the list's order (its consumer, needed power and second figure); the default entry
// outside the list.
const AssetPowerEntry& asset_consumer(const AssetClass* c, int n);
// The power entry of consumer 0..18 (by its name), else the default entry.
const AssetPowerEntry& asset_power_entry(const AssetClass* c, int consumer);
const AssetPowerEntry& asset_power_entry_by_name(const AssetClass* c, std::string_view consumer);
// Position of consumer 0..18 in the class's power entries, 19 when absent.
int asset_power_index(const AssetClass* c, int consumer);
int asset_upgrade_count(const AssetClass* c, int list);
int asset_upgrade_item(const AssetClass* c, int list, int i);
int asset_cargo_bay1(const AssetClass* c);     // number of cargo bays
int asset_cargo_capacity(const AssetClass* c); // their total capacity
int asset_weapon_bay1(const AssetClass* c);    // number of weapon pods
int asset_weapon_bay2(const AssetClass* c);    // their total capacity
// The POWER list itself (empty for a null class).
const std::vector<AssetPowerEntry>& asset_power_list(const AssetClass* c);
