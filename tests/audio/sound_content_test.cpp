// The demo data holds a sound for every sound name the game's code spells out.
#include "tools/content/build_sounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

// Names are compared in upper case, so "gun1.wav" in the code finds a recipe called "GUN1.WAV".
std::string upper(std::string s)
{
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The recipes' names go into a set first; then the text of each regular file under src is searched
// for quoted names the set lacks. The text is matched raw, so a quoted name inside a source
// comment counts too.
TEST(SoundContent, EverySoundNameOfTheCodeHasARecipe)
{
    const std::filesystem::path root = ORVAX_SOURCE_DIR;
    std::vector<SoundRecipe> recipes;
    ASSERT_TRUE(read_sound_recipes(root / "content" / "sounds.txt", recipes));
    std::set<std::string> names;
    bool stereo16 = false;
    for (const SoundRecipe& r : recipes) {
        // The insert reports false for a name already in the set, so two recipes that differ only
        // in case fail here.
        EXPECT_TRUE(names.insert(upper(r.name)).second) << "twice: " << r.name;
        stereo16 = stereo16 || (r.channels == 2 && r.bits == 16);
    }
    EXPECT_TRUE(stereo16);

    // Quoted names; a name with a number in it ("gun%d.wav") needs its first, 1.
    const std::regex literal("\"([A-Za-z0-9_%]+\\.(WAV|wav))\"");
    std::set<std::string> missing;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "src")) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string code = text.str();
        for (std::sregex_iterator m(code.begin(), code.end(), literal), end; m != end; ++m) {
            std::string name = (*m)[1];
            const std::size_t pos = name.find("%d");
            // "gun%d.wav" has its one percent sign at 3, where %d stands, and goes on to become
            // "gun1.wav"; "%s.wav" has one at 0 but no %d and is skipped. For a plain name pos is
            // npos, pos + 1 wraps to 0, and the second search finds nothing either.
            if (name.find('%') != pos || name.find('%', pos + 1) != std::string::npos) continue; // built from data
            if (pos != std::string::npos) name.replace(pos, 2, "1");
            if (!names.count(upper(name))) missing.insert(name);
        }
    }
    EXPECT_TRUE(missing.empty()) << [&] {
        std::string s;
        for (const std::string& n : missing) s += n + " ";
        return s;
    }();
}

TEST(SoundContent, RecipesMakeTheFilesTheyDescribe)
{
    SoundRecipe r;
    r.kind = "chord";
    r.ms = 1000;
    r.values = {55.3, 110.0};
    r.rate = 8000;
    r.channels = 2;
    r.loop = true;
    const std::vector<std::uint8_t> w = make_sound(r);
    // A 44-byte header, then one second at 8000 Hz: 8000 frames of two 16-bit samples, 4 bytes a
    // frame.
    ASSERT_EQ(w.size(), 44u + 8000u * 4u);
    // A seamless loop: the step from the last sample back to the first is no larger than any step within.
    auto sample = [&](std::size_t frame) { return int(std::int16_t(w[44 + frame * 4] | w[45 + frame * 4] << 8)); };
    int steepest = 0;
    for (std::size_t i = 0; i + 1 < 8000; ++i) steepest = std::max(steepest, std::abs(sample(i + 1) - sample(i)));
    EXPECT_LE(std::abs(sample(0) - sample(7999)), steepest);
    r.loop = false;
    r.values = {55.3, 110.0};
    const std::vector<std::uint8_t> cut = make_sound(r);
    auto cut_sample = [&](std::size_t frame) { return int(std::int16_t(cut[44 + frame * 4] | cut[45 + frame * 4] << 8)); };
    // At 55.3 Hz one second ends 0.3 of the way into a cycle, so the wrap to the first sample
    // jumps.
    EXPECT_GT(std::abs(cut_sample(0) - cut_sample(7999)), steepest) << "without loop the frequency is kept";
}

} // namespace
