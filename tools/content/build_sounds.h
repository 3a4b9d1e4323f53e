#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// One line of content/sounds.txt: a WAV file made from a recipe.
struct SoundRecipe {
    std::string name;
    std::string kind; // tone, chord, sweep, noise
    int ms = 0;
    std::vector<double> values; // frequencies, or the noise seed
    int rate = 11025;
    int bits = 16;
    int channels = 1;
    int attack_ms = 0, release_ms = 0;
    double gain = 0.8;
    double noise = 0.0;
    double lowpass = 0.0;
    bool loop = false;
};

// The recipes of content/sounds.txt; false, with the line on standard error, for a wrong line.
bool read_sound_recipes(const std::filesystem::path& file, std::vector<SoundRecipe>& out);
// The WAV image of a recipe.
std::vector<std::uint8_t> make_sound(const SoundRecipe& recipe);
// Writes every sound of content/sounds.txt into the main set's archive folder of the staged tree.
bool build_sounds(const std::filesystem::path& content, const std::filesystem::path& tree);
