/*
 * Opens a ConfigFile on a small table of settings and key bindings and checks what it reads, what
 * it answers and what it writes back to disk. Text goes through a parser chosen by the setting's
 * type and comes out in one normal form, so most tests compare the file's text after a write as
 * well as the getters. The file name is relative, so tests that touch the disk first make a
 * temporary directory and then change into it; the guards end in reverse order, the working
 * directory before the directory itself. The last test covers SettingValue, the typed value, on
 * its own.
 */
#include "core/config_file.h"

#include "platform/file_write.h"
#include "platform/profile_ini.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The table holds the awkward cases on purpose: "Volume" and "VOLUME" differ only in case and
// section, "Age" is an integer with an empty default, and the default "true" is not in the form
// that is written. A lookup takes a key without its section, so table order decides between the
// two volumes.
const SettingDescriptor descriptors[] = {
    {"config", SETTING_BOOL, "Effects", "true"}, {"config", SETTING_INT, "Volume", "10"},
    {"config", SETTING_FLOAT, "Weight", "0.0"},  {"config", SETTING_LEVEL, "Detail", "MEDIUM"},
    {"config", SETTING_STRING, "Font", "Arial"}, {"player", SETTING_STRING, "Name", ""},
    {"player", SETTING_INT, "Age", ""},          {"player", SETTING_INT, "VOLUME", "99"},
};
constexpr int descriptor_count = int(std::size(descriptors));

// The last number of a row is the command its key triggers; key_table hands it back when indexed
// by the key.
const KeyBindingRow rows[] = {{"keys", "Fire", "SPACE", 5}, {"keys", "Quit", "ESC", 6}};

std::string file_text(const char* name = "test.ini")
{
    std::string text;
    read_file(name, text);
    return text;
}

// An ASSERT macro returns from the function it stands in, so this helper has to return void, and a
// failed write ends the helper but not the test that called it.
void write_file(const char* text)
{
    ASSERT_TRUE(write_file_atomic("test.ini", std::string_view(text)));
}

} // namespace

TEST(ConfigFile, MissingFileIsWrittenWithEveryDefault)
{
    TempDir dir;
    ScopedCwd cwd(dir.path());
    ConfigFile config;
    ASSERT_TRUE(config.Open("test.ini", rows, 2, descriptors, descriptor_count, true));
    // The stored path is the working directory and the name joined with a backslash, not with the
    // host's own separator.
    EXPECT_EQ(config.path, std::filesystem::current_path().string() + "\\test.ini");
    // Bindings come first, then the settings in table order, with a heading where the section
    // changes. Values are normalised even when they come from defaults: "true" becomes TRUE and
    // the empty integer becomes 0, while an empty string stays empty.
    EXPECT_EQ(file_text(), "[keys]\nFire=SPACE\nQuit=ESC\n"
                           "[config]\nEffects=TRUE\nVolume=10\nWeight=0.0\nDetail=MEDIUM\nFont=Arial\n"
                           "[player]\nName=\nAge=0\nVOLUME=99\n");
    EXPECT_TRUE(config.GetBool("effects"));
    EXPECT_EQ(config.GetInt("VOLUME"), 10); // two keys differ only in case: the first in table order
    EXPECT_EQ(config.GetLevel("Detail"), LEVEL_MEDIUM);
    EXPECT_STREQ(config.GetString("Font"), "Arial");
    // A slot is the key's scan code times 8 plus its modifier bits. Space is scan code 57 in
    // DirectInput and has no modifier here, so slot 456 holds Fire's command, 5.
    EXPECT_EQ(config.key_table[57 * 8], 5);
}

// Each case runs the whole cycle: Open parses the raw text, Write formats the value, and the file
// is read again. Numbers use the longest valid start of the text, so "42abc" gives 42, "x7" gives
// 0 and "0x10" stops at the x. Integers out of range are clamped to the 32-bit limits, while a
// float that overflows or is not finite becomes 0.0. Unknown words become FALSE for a switch and
// NONE for a level.
TEST(ConfigFile, ValuesAreReadByType)
{
    struct Case {
        const char* key;
        const char* text;
        const char* written; // as the next write puts it
    } cases[] = {
        {"Effects", "yes", "TRUE"},
        {"Effects", "On", "TRUE"},
        {"Effects", "1", "TRUE"},
        {"Effects", "true", "TRUE"},
        {"Effects", "enabled", "FALSE"},
        {"Effects", "0", "FALSE"},
        {"Effects", "", "FALSE"},
        {"Detail", "medium", "MEDIUM"},
        {"Detail", "High", "HIGH"},
        {"Detail", "low", "LOW"},
        {"Detail", "ultra", "NONE"},
        {"Volume", "42abc", "42"},
        {"Volume", "x7", "0"},
        {"Volume", "-7", "-7"},
        {"Volume", "+8", "8"},
        {"Volume", "99999999999", "2147483647"},
        {"Volume", "-99999999999", "-2147483648"},
        {"Weight", "1.4", "1.4"},
        {"Weight", "12", "12.0"},
        {"Weight", "0.125kg", "0.125"},
        {"Weight", "2.5e1", "25.0"},
        {"Weight", "-.5", "-0.5"},
        {"Weight", "1,4", "1.0"},
        {"Weight", "0x10", "0.0"},
        {"Weight", "inf", "0.0"},
        {"Weight", "1e999", "0.0"},
        {"Weight", "nan", "0.0"},
        {"Font", "Tahoma Bold", "Tahoma Bold"},
    };
    TempDir dir;
    ScopedCwd cwd(dir.path());
    for (const auto& c : cases) {
        write_file(("[config]\n" + std::string(c.key) + "=" + c.text + "\n").c_str());
        ConfigFile config;
        config.Open("test.ini", nullptr, 0, descriptors, descriptor_count, true);
        ASSERT_TRUE(config.Write());
        // Reading back through ProfileIni checks the text on disk and not the value ConfigFile
        // holds in memory. No case expects "?", so a key missing from the file fails.
        ProfileIni ini;
        ini.Load("test.ini");
        EXPECT_EQ(ini.Get("config", c.key, "?"), c.written) << c.key << "=" << c.text;
    }
}

// The value is rounded to five significant digits before its form is chosen. 99999.4 rounds to
// 99999 and stays plain, but 99999.5 rounds to 100000, which needs six digits, and turns into
// 1e+05. Likewise 0.0999996 rounds up to 0.1 and stays plain, while 0.05 gets an exponent. Whole
// numbers in plain form gain ".0", and negative zero loses its sign.
TEST(ConfigFile, FloatsAreWrittenWithFiveDigits)
{
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0.0"},
        {-0.0, "0.0"},
        {12.0, "12.0"},
        {0.125, "0.125"},
        {2.5, "2.5"},
        {1.4, "1.4"},
        {0.1, "0.1"},
        {-3.75, "-3.75"},
        {3.14159265, "3.1416"},
        {12345.6, "12346.0"},
        {99999.4, "99999.0"},
        {99999.5, "1e+05"},
        {123456.0, "1.2346e+05"},
        {0.05, "5e-02"},
        {0.0999996, "0.1"},
        {0.015625, "1.5625e-02"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(setting_format_float(c.value), c.text) << c.value;
        // What is written reads back as the same five digits.
        EXPECT_EQ(setting_format_float(setting_parse_float(c.text)), c.text);
    }
}

// Under such a locale the C library's own conversions expect "1,4" and would stop reading "1.4" at
// the point. The file format must not depend on that.
TEST(ConfigFile, NumbersIgnoreACommaDecimalLocale)
{
    TempDir dir;
    // A comma-decimal locale, compiled for the test when the system does not have one.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        std::string command = "localedef -i de_DE -f UTF-8 '" + (dir / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) == 0) {
            // glibc searches the directory in LOCPATH for compiled locales, so it must be set
            // before setlocale is tried again.
            setenv("LOCPATH", dir.path().c_str(), 1);
            std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
        }
    }
    // A null name only asks for the current locale. If it is still "C", neither attempt worked and
    // the test would prove nothing.
    const char* locale = std::setlocale(LC_NUMERIC, nullptr);
    if (!locale || std::string(locale) == "C") GTEST_SKIP() << "no comma-decimal locale on this system";
    ScopedCwd cwd(dir.path());
    write_file("[config]\nWeight=1.4\nVolume=3\n");
    ConfigFile config;
    config.Open("test.ini", nullptr, 0, descriptors, descriptor_count, true);
    double weight = config.GetFloat("Weight");
    config.SetFloat("Weight", 2.5);
    bool written = config.Write();
    // The locale belongs to the whole process, so it is put back before the checks, one of which
    // can leave the test early. The results were kept in locals for this reason.
    std::setlocale(LC_NUMERIC, "C");
    unsetenv("LOCPATH");
    EXPECT_EQ(weight, 1.4);
    ASSERT_TRUE(written);
    EXPECT_NE(file_text().find("Weight=2.5\n"), std::string::npos);
}

// Sections and keys match without regard to case, and the file's own spelling stays: "volume = 3"
// under [CONFIG] becomes "volume=4". Missing keys go to the end of their section, ahead of the
// blank line, and missing sections to the end of the file. Added lines take over the file's CRLF
// endings.
TEST(ConfigFile, EditedFileIsWrittenBackKeepingForeignLines)
{
    TempDir dir;
    ScopedCwd cwd(dir.path());
    write_file("; my settings\r\n[CONFIG]\r\nvolume = 3\r\nmine=kept\r\n\r\n[other]\r\nx=1\r\n");
    ConfigFile config;
    config.Open("test.ini", rows, 2, descriptors, descriptor_count, true);
    // The file existed: reading it writes nothing.
    EXPECT_EQ(file_text(), "; my settings\r\n[CONFIG]\r\nvolume = 3\r\nmine=kept\r\n\r\n[other]\r\nx=1\r\n");
    EXPECT_EQ(config.GetInt("Volume"), 3);
    config.SetInt("Volume", 4);
    config.SetString("Name", "Test-Pilot");
    ASSERT_TRUE(config.Write());
    EXPECT_EQ(file_text(), "; my settings\r\n[CONFIG]\r\nvolume=4\r\nmine=kept\r\nEffects=TRUE\r\nWeight=0.0\r\n"
                           "Detail=MEDIUM\r\nFont=Arial\r\n\r\n[other]\r\nx=1\r\n[keys]\r\nFire=SPACE\r\n"
                           "Quit=ESC\r\n[player]\r\nName=Test-Pilot\r\nAge=0\r\nVOLUME=99\r\n");
    ConfigFile again;
    again.Open("test.ini", rows, 2, descriptors, descriptor_count, true);
    EXPECT_EQ(again.GetInt("Volume"), 4);
    EXPECT_STREQ(again.GetString("NAME"), "Test-Pilot");
}

TEST(ConfigFile, AbsentKeysAndOtherTypes)
{
    TempDir dir;
    ScopedCwd cwd(dir.path());
    ConfigFile config;
    config.Open("test.ini", nullptr, 0, descriptors, descriptor_count, true);
    EXPECT_EQ(config.FindSetting("nosuch"), nullptr);
    EXPECT_EQ(config.GetSettingType("nosuch"), SETTING_UNSET);
    EXPECT_EQ(config.GetSettingValue("nosuch"), nullptr);
    EXPECT_FALSE(config.GetBool("nosuch"));
    EXPECT_EQ(config.GetInt("nosuch"), 0);
    EXPECT_EQ(config.GetFloat("nosuch"), 0.0);
    EXPECT_EQ(config.GetLevel("nosuch"), 0);
    EXPECT_EQ(config.GetString("nosuch"), nullptr);
    config.SetInt("nosuch", 5); // nothing happens
    EXPECT_EQ(config.GetSettingType("Font"), SETTING_STRING);
    // Getters and setters of another type do nothing.
    EXPECT_EQ(config.GetInt("Font"), 0);
    EXPECT_EQ(config.GetString("Volume"), nullptr);
    EXPECT_FALSE(config.GetBool("Volume"));
    config.SetBool("Volume", true);
    EXPECT_EQ(config.GetInt("Volume"), 10);
    // The raw pointer carries no type, so the caller must cast it to the exact storage type, which
    // for SETTING_INT is a 32-bit integer.
    EXPECT_EQ(*static_cast<const std::int32_t*>(config.GetSettingValue("Volume")), 10);
    // A null string is stored as an empty one, so the getter then returns "" and not null, which
    // is the answer for an absent key.
    config.SetString("Font", nullptr);
    EXPECT_STREQ(config.GetString("Font"), "");
}

TEST(ConfigFile, WriteFailures)
{
    TempDir dir;
    ScopedCwd cwd(dir.path());
    ConfigFile unopened;
    EXPECT_FALSE(unopened.Write());
    // The file's folder cannot exist: reading gives the defaults and reports the failed write.
    dir.write("blocked", "");
    ConfigFile config;
    // "blocked" was just created as an ordinary file. The backslash has to count as a folder
    // separator for the write to fail here; as part of a plain file name it would be legal on
    // Linux.
    config.Open("blocked\\test.ini", nullptr, 0, descriptors, descriptor_count, true);
    EXPECT_FALSE(config.Read());
    EXPECT_EQ(config.GetInt("Volume"), 10);
    config.SetInt("Volume", 11);
    EXPECT_FALSE(config.Write());
    // A failed write does not undo the change: the new value stays in memory.
    EXPECT_EQ(config.GetInt("Volume"), 11);
}

// The first SetInt decides the type for good. The later SetString and SetType are ignored without
// an error, and typed accessors of another type return null.
TEST(SettingValue, TypeIsFixedByTheFirstValue)
{
    SettingValue s;
    EXPECT_EQ(s.key, "UNNAMED");
    EXPECT_EQ(s.type, SETTING_UNSET);
    EXPECT_EQ(s.RawValue(), nullptr);
    s.SetInt(5);
    EXPECT_EQ(s.type, SETTING_INT);
    s.SetString("five");
    s.SetType(SETTING_STRING);
    EXPECT_EQ(s.type, SETTING_INT);
    EXPECT_EQ(*s.IntValue(), 5);
    EXPECT_EQ(s.StringValue(), nullptr);
    EXPECT_EQ(s.LevelValue(), nullptr);

    SettingValue typed;
    // Fixing the type alone stores no value, so type and presence of a value are separate states.
    typed.SetType(SETTING_LEVEL);
    EXPECT_EQ(typed.LevelValue(), nullptr); // no value stored yet
    typed.SetLevel(LEVEL_HIGH);
    EXPECT_EQ(*typed.LevelValue(), LEVEL_HIGH);
    // A key of 300 characters is cut to 255.
    typed.SetKey(std::string(300, 'k').c_str());
    EXPECT_EQ(typed.key.size(), 255u);
}
