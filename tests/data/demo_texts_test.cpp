// Every message key and crew report code that the game's sources name has a text in the demo data: a
// missing key reaches the screen as the bare key, a missing report as an empty line.
#include "data/crew_reports.h"
#include "data/language_texts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The sources of the game, file name -> text. The platform layer shows no texts of its own (its
// upper-case literals are names of the system's interfaces), so it is left out.
std::map<std::string, std::string> game_sources()
{
    std::map<std::string, std::string> out;
    const fs::path platform = fs::path(ORVAX_SOURCE_DIR) / "src" / "platform";
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(ORVAX_SOURCE_DIR) / "src")) {
        const std::string ext = entry.path().extension().string();
        if (entry.path().string().rfind(platform.string(), 0) == 0) continue;
        if (entry.is_regular_file() && (ext == ".cpp" || ext == ".h"))
            out[fs::relative(entry.path(), ORVAX_SOURCE_DIR).string()] = read_file(entry.path());
    }
    return out;
}

// Key-shaped literals that are no message keys: names matched in definition files (ship places and
// systems, crew places, items), environment variables, a definition, a file section and bitmaps.
bool not_a_message_key(const std::string& literal)
{
    static const char* const prefixes[] = {"ORVAX_", "JX_", "LOC_", "SH_", "IC_", "ATV_", "ITM_"};
    for (const char* p : prefixes)
        if (literal.rfind(p, 0) == 0) return true;
    static const std::set<std::string> names = {"MARINE_SFORCE", "RACE_NAME", "PLAYER_IMG", "FLAT_PLANET"};
    return names.contains(literal);
}

class DemoTexts : public ::testing::Test {
  protected:
    void TearDown() override
    {
        message_tree_free();
        soundfx_free();
    }
};

} // namespace

TEST_F(DemoTexts, EveryMessageKeyOfTheSourcesHasAnEnglishText)
{
    message_tree_free();
    message_body_merge(read_file(fs::path(ORVAX_SOURCE_DIR) / "content/game/ENGLISH.LNG"));
    const std::regex key_literal("\"([A-Z][A-Z0-9]*_[A-Z0-9_]+)\"");
    std::set<std::string> checked;
    for (const auto& [file, text] : game_sources()) {
        for (std::sregex_iterator m(text.begin(), text.end(), key_literal), end; m != end; ++m) {
            const std::string key = (*m)[1];
            if (not_a_message_key(key) || !checked.insert(key).second) continue;
            EXPECT_NE(message_text(key.c_str()), key.c_str()) << key << " (named in " << file << ")";
        }
    }
    // The walk reaches the keys of the proximity warnings and of the race and affiliation names.
    for (const char* key : {"TRANSIT_NEAR_TO_PLANET", "TRANSIT_CLOSE_TO_BLACKHOLE", "INFO_R_GAM", "INFO_U_HAZ"})
        EXPECT_TRUE(checked.contains(key)) << key;
}

TEST_F(DemoTexts, EveryReportCodeOfTheSourcesHasAText)
{
    soundfx_free();
    soundfx_parse(read_file(fs::path(ORVAX_SOURCE_DIR) / "content/game/data/reslib1.zip/SOUNDFX.INI"));
    EXPECT_EQ(crew_report_lines(), crew_report_count);
    // Codes named as constants, or passed as numbers to the report queue.
    const std::regex named("constexpr int REPORT_[A-Z_]+ = ([0-9]+);");
    const std::regex passed("(?:queue_crew_report(?:_fmt)?|report_once|report_on_station)\\([A-Za-z_]+, ([0-9]+)\\)");
    std::set<int> codes;
    for (const auto& [file, text] : game_sources())
        for (const std::regex* pattern : {&named, &passed})
            for (std::sregex_iterator m(text.begin(), text.end(), *pattern), end; m != end; ++m)
                codes.insert(std::stoi((*m)[1]));
    for (int deck = 0; deck < 4; ++deck) codes.insert(303 + deck); // hostiles on a deck
    for (int code : {291, 320, 332, 412, 413, 414, 422, 451}) EXPECT_TRUE(codes.contains(code)) << code;
    for (int code : codes) {
        const CrewReportDef* report = crew_report_at(code);
        ASSERT_NE(report, nullptr) << code;
        EXPECT_FALSE(report->text.empty()) << "report " << code;
        EXPECT_FALSE(report->voice.empty()) << "report " << code;
    }
}
