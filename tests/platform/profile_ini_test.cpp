#include "platform/profile_ini.h"

#include "platform/file_write.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

const char* const sample = "; settings of the game\n"
                           "stray=before any section\n"
                           "[Config]\n"
                           "  Resolution =  1024x768  \n"
                           "Gamma=\"1.2\"\n"
                           "Quoted=' padded '\n"
                           "Half=\"open\n"
                           "Empty=\n"
                           "Gamma=second\n"
                           "not a key line\n"
                           "; Commented=1\n"
                           "\n"
                           "[player]\n"
                           "Name=Ada = Lovelace\n"
                           "[CONFIG]\n"
                           "Late=from the second section\n"
                           "Resolution=640x480\n";

} // namespace

TEST(ProfileIni, ReadsByTheProfileRules)
{
    ProfileIni ini;
    ini.Parse(sample);
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"config", "resolution", "1024x768"},          // case ignored, blanks trimmed, first occurrence wins
        {"CONFIG", "Gamma", "1.2"},                    // surrounding quotes stripped, the second Gamma ignored
        {"config", "Quoted", " padded "},              // inside the quotes the blanks stay
        {"config", "Half", "\"open"},                  // one quote alone stays
        {"config", "Empty", ""},                       // present and empty: not the default
        {"config", "Late", "from the second section"}, // a section named twice is searched in both
        {"player", "name", "Ada = Lovelace"},          // the value starts after the first '='
        {"config", "Commented", "dflt"},               // comment lines are no keys
        {"config", "not a key line", "dflt"},          // nor are lines without '='
        {"", "stray", "dflt"},                         // keys before any section belong to none
        {"player", "Resolution", "dflt"},              // a key of another section
        {"nosuch", "Name", "dflt"},
    };
    for (const auto& c : cases) EXPECT_EQ(ini.Get(c.section, c.key, "dflt"), c.expected) << c.section << "/" << c.key;
    EXPECT_TRUE(ini.Has("Config", "Empty"));
    EXPECT_FALSE(ini.Has("Config", "Commented"));
}

TEST(ProfileIni, ValuesAndDefaultsAreCutToTheBuffer)
{
    ProfileIni ini;
    ini.Parse("[s]\r\nlong=" + std::string(300, 'x') + "\r\nshort=abc\r\n");
    EXPECT_EQ(ini.Get("s", "long", "").size(), 255u);
    EXPECT_EQ(ini.Get("s", "long", "", 10), std::string(9, 'x'));
    // CR-LF line ends leave no CR in the value.
    EXPECT_EQ(ini.Get("s", "short", ""), "abc");
    EXPECT_EQ(ini.Get("s", "missing", std::string(400, 'd')).size(), 255u);
    EXPECT_EQ(ini.Get("s", "short", "", 1), "");
}

TEST(ProfileIni, WritingKeepsEveryOtherLine)
{
    ProfileIni ini;
    ini.Parse(sample);
    ASSERT_TRUE(ini.Set("CONFIG", "RESOLUTION", "1280x1024"));
    ASSERT_TRUE(ini.Set("player", "Rank", "Captain"));
    ASSERT_TRUE(ini.Set("frontend", "quit", "ESC"));
    EXPECT_EQ(ini.Text(), "; settings of the game\n"
                          "stray=before any section\n"
                          "[Config]\n"
                          "Resolution=1280x1024\n" // replaced in place, the file's spelling of the key kept
                          "Gamma=\"1.2\"\n"
                          "Quoted=' padded '\n"
                          "Half=\"open\n"
                          "Empty=\n"
                          "Gamma=second\n"
                          "not a key line\n"
                          "; Commented=1\n"
                          "\n"
                          "[player]\n"
                          "Name=Ada = Lovelace\n"
                          "Rank=Captain\n" // at the end of its section
                          "[CONFIG]\n"
                          "Late=from the second section\n"
                          "Resolution=640x480\n"
                          "[frontend]\n" // a new section at the end of the file
                          "quit=ESC\n");
    EXPECT_EQ(ini.Get("config", "Resolution", ""), "1280x1024");
}

TEST(ProfileIni, AddedLinesFollowTheFileAndItsLastLine)
{
    struct Case {
        const char* before;
        const char* section;
        const char* key;
        const char* after;
    } cases[] = {
        // The key goes after the section's last line that is not blank.
        {"[a]\r\nx=1\r\n\r\n[b]\r\n", "a", "y", "[a]\r\nx=1\r\ny=2\r\n\r\n[b]\r\n"},
        {"[a]\nx=1", "a", "y", "[a]\nx=1\ny=2\n"},
        {"[a]\nx=1", "b", "y", "[a]\nx=1\n[b]\ny=2\n"},
        {"", "b", "y", "[b]\ny=2\n"},
        {"[a]\n", "a", "y", "[a]\ny=2\n"},
    };
    for (const auto& c : cases) {
        ProfileIni ini;
        ini.Parse(c.before);
        ASSERT_TRUE(ini.Set(c.section, c.key, "2"));
        EXPECT_EQ(ini.Text(), c.after) << c.before;
    }
}

TEST(ProfileIni, WritesOnlyWhatReadsBack)
{
    ProfileIni ini;
    ini.Parse("[a]\nx=1\n");
    // A value is one line: a line break would smuggle a key of its own into the file.
    ASSERT_TRUE(ini.Set("a", "x", "safe\nevil=1\r\n[b]"));
    EXPECT_EQ(ini.Text(), "[a]\nx=safe\n");
    for (auto [section, key] : {std::pair{"", "k"},
                                {"a", ""},
                                {"a]", "k"},
                                {"a\nb", "k"},
                                {"a", "k=v"},
                                {"a", "[k"},
                                {"a", ";k"},
                                {"a", "#k"},
                                {"a", "k\n"}}) {
        EXPECT_FALSE(ini.Set(section, key, "v")) << section << "/" << key;
    }
    EXPECT_EQ(ini.Text(), "[a]\nx=safe\n");
}

TEST(ProfileIni, FileFunctions)
{
    TempDir dir;
    std::string path = (dir / "Game.INI").string();
    EXPECT_EQ(profile_get_string("a", "x", "none", path), "none");
    ASSERT_TRUE(profile_write_string("a", "x", "1", path));
    // The file is found without regard to case; written through a temporary file that does not stay.
    std::string lower = (dir / "game.ini").string();
    ASSERT_TRUE(profile_write_string("A", "Y", "2", lower));
    EXPECT_EQ(profile_get_string("a", "y", "", path), "2");
    std::string text;
    ASSERT_TRUE(read_file(path, text));
    EXPECT_EQ(text, "[a]\nx=1\nY=2\n");
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
    // A folder that cannot exist: nothing is written and the answer says so.
    dir.write("plain", "");
    EXPECT_FALSE(profile_write_string("a", "x", "1", (dir / "plain" / "game.ini").string()));
}
