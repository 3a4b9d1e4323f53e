#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

// The ambient colours of the sky cubes, from "skybox.ini": one line per sky picture, "NAME R G B" with
// the channels 0..255. A name is compared exactly (case-sensitive); a name given twice keeps its last
// colour.
class SkyboxTable {
  public:
    virtual ~SkyboxTable() = default;

    // Adds the lines of `size` bytes of text (no terminator needed). A line is read up to its line feed
    // or the end of the data; a line whose name is longer than 255 characters or that lacks one of its
    // four fields is skipped.
    void Parse(const char* text, std::size_t size);
    // The colour word 0x00RRGGBB of a name, 0x1F1F1F when the table has none.
    std::uint32_t Lookup(const std::string& name) const;
    std::size_t container_size() const { return colours.size(); }
    void Clear() { colours.clear(); }

    std::map<std::string, std::uint32_t> colours;
};

extern SkyboxTable skybox_table;
// The colour a missing name gets.
constexpr std::uint32_t SKYBOX_DEFAULT_AMBIENT = 0x1F1F1Fu;
// The value of the SpaceBackground setting, null when absent.
const char* config_space_background();
