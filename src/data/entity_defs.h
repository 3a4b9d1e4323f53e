#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// "ENTITY.INI": the careers each caste offers and, for each career, the character types each race may
// take. The career-creation screen reads it.

struct EntityRace {
    std::string name; // "Common" for the entry open to every race
    std::vector<std::string> types;

    int type_count() const { return static_cast<int>(types.size()); }
    const std::string* TypeAt(int i) const;
};

struct EntityCareer {
    std::string name;
    std::vector<std::unique_ptr<EntityRace>> races;

    int race_count() const { return static_cast<int>(races.size()); }
    EntityRace* RaceAt(int i) const;
};

struct EntityCaste {
    std::string name;
    std::vector<std::unique_ptr<EntityCareer>> careers;

    int career_count() const { return static_cast<int>(careers.size()); }
    EntityCareer* CareerAt(int i) const;
};

class EntityDefinitions {
  public:
    // Loads a section file by name from the main resource set: 0 loaded, -1 missing, 1 digest failed
    // ("File ENTITY.INI authenticity verification failed" in the error log).
    int Load(std::string_view file_name);
    // The same over the bytes of a file in memory (digest line first).
    int LoadBytes(std::span<const std::uint8_t> file);
    // Parses the body of a verified file, replacing the current castes.
    void Parse(std::string_view body);
    void Free();

    int caste_count() const { return static_cast<int>(castes_.size()); }
    EntityCaste* CasteAt(int i) const;

  private:
    std::vector<std::unique_ptr<EntityCaste>> castes_;
};

extern EntityDefinitions entity_definitions;

// Caste i of the process-wide definitions, or null.
EntityCaste* entity_caste_at(int i);
