#include "core/key_bindings.h"

#include "core/config_file.h"
#include "platform/keyboard_map.h"
#include "platform/profile_ini.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

constexpr int command = 7;

// A configuration whose only row is command 7, with the binding applied.
struct Bound {
    explicit Bound(const char* text, bool modifiers = true)
    {
        KeyBindingRow row{"keys", "Seven", "", command};
        config.SetKeyBindings(&row, 1);
        config.modifiers_enabled = modifiers;
        config.SetBinding(command, text);
    }
    // Every control bound to the command, as "key E", "mouse N" or "joystick N".
    std::set<std::string> controls() const
    {
        std::set<std::string> out;
        for (int i = 0; i < key_table_size; ++i)
            if (config.key_table[i] == command) out.insert("key " + std::to_string(i));
        for (int i = 0; i < mouse_button_count; ++i)
            if (config.mouse_buttons[i] == command) out.insert("mouse " + std::to_string(i));
        for (int i = 0; i < joystick_button_count; ++i)
            if (config.joystick_buttons[i] == command) out.insert("joystick " + std::to_string(i + 1));
        return out;
    }
    std::string printed() const
    {
        char buffer[256];
        const char* text = config.KeyName(command, buffer, sizeof buffer);
        return text ? text : "(null)";
    }
    ConfigFile config;
};

} // namespace

TEST(KeyBindings, BindingTexts)
{
    struct Case {
        const char* text;
        std::set<std::string> controls;
        const char* printed;
    } cases[] = {
        {"Ctrl+Shift+T", {"key 166"}, "SHIFT+CTRL+T"},
        {"SHIFT+CTRL+T", {"key 166"}, "SHIFT+CTRL+T"},
        {"ctrl_shift_t", {"key 166"}, "SHIFT+CTRL+T"},
        {"alt\tshift\nf5", {"key 509"}, "SHIFT+ALT+F5"},
        {"T+SHIFT", {"key 164"}, "SHIFT+T"}, // the last name that is not a modifier is the key
        {"A+B", {"key 384"}, "B"},
        {"NUM+", {"key 624"}, "NUM+"}, // the keypad plus, not NUM (scan code 69)
        {"SHIFT+NUM+", {"key 628"}, "SHIFT+NUM+"},
        {"ctrl_num+", {"key 626"}, "CTRL+NUM+"},
        {"NUM", {"key 552"}, "NUM"},
        {"NUM-", {"key 592"}, "NUM-"},
        {"SHIFT+;", {"key 316"}, "SHIFT+;"},
        {"ALT", {"key 1"}, "ALT"}, // no name: scan code 0 with the modifiers
        {"", {"key 0"}, ""},
        {"MBUTTON00", {"mouse 0"}, "MBUTTON00"},
        {"mbutton7", {"mouse 7"}, "MBUTTON07"},
        {"MBUTTON8", {}, "(null)"},
        {"MBUTTON-1", {}, "(null)"},
        {"JBUTTON0", {}, "(null)"},
        {"JBUTTON1", {"joystick 1"}, "JBUTTON1"},
        {"JBUTTON128", {"joystick 128"}, "JBUTTON128"},
        {"JBUTTON129", {}, "(null)"},
        {"JBUTTON99999999999", {}, "(null)"},
        {"SHIFT+JBUTTON3", {"joystick 3"}, "JBUTTON3"}, // modifiers do not matter for buttons
        {"HYPERSPACE", {}, "(null)"},
    };
    for (const auto& c : cases) {
        Bound b(c.text);
        EXPECT_EQ(b.controls(), c.controls) << c.text;
        EXPECT_EQ(b.printed(), c.printed) << c.text;
        EXPECT_EQ(b.config.rows[0].binding, c.text);
    }
}

TEST(KeyBindings, WithoutModifiersOnlyButtonsAreBound)
{
    EXPECT_EQ(Bound("T", false).controls(), std::set<std::string>{});
    EXPECT_EQ(Bound("JBUTTON4", false).controls(), std::set<std::string>{"joystick 4"});
    // The text is taken whole.
    EXPECT_EQ(Bound("SHIFT+JBUTTON4", false).controls(), std::set<std::string>{});
}

TEST(KeyBindings, PrintOrderAndSeveralControls)
{
    KeyBindingRow rows[] = {{"k", "one", "", 1}, {"k", "two", "", 2}, {"k", "three", "", 3}};
    ConfigFile config;
    config.SetKeyBindings(rows, 3);
    config.SetBinding(1, "A");
    config.SetBinding(1, "SHIFT+Q"); // scan code 16 comes before 30
    config.SetBinding(2, "SHIFT+A");
    config.SetBinding(2, "A"); // takes A from command 1; without modifiers comes first
    config.SetBinding(3, "CTRL+ALT+Z");
    config.SetBinding(3, "SHIFT+Z");
    char buffer[64];
    EXPECT_STREQ(config.KeyName(1, buffer, sizeof buffer), "SHIFT+Q");
    EXPECT_STREQ(config.KeyName(2, buffer, sizeof buffer), "A");
    EXPECT_STREQ(config.KeyName(3, buffer, sizeof buffer), "SHIFT+Z");
    EXPECT_EQ(config.KeyName(4, buffer, sizeof buffer), nullptr);
    EXPECT_EQ(config.KeyName(0, buffer, sizeof buffer), nullptr);
    // The row keeps the last text applied.
    EXPECT_EQ(config.rows[1].binding, "A");
    // A small buffer is never overrun.
    char tiny[4];
    EXPECT_STREQ(config.KeyName(1, tiny, sizeof tiny), "SHI");
}

TEST(KeyBindings, UnknownNameIsWrittenBack)
{
    TempDir dir;
    ScopedCwd cwd(dir.path());
    ProfileIni ini;
    ini.Parse("[keys]\nSeven=WARP+DRIVE\n");
    ASSERT_TRUE(ini.Save("test.ini"));
    KeyBindingRow row{"keys", "Seven", "F1", command};
    ConfigFile config;
    config.Open("test.ini", &row, 1, nullptr, 0, true);
    char buffer[64];
    EXPECT_EQ(config.KeyName(command, buffer, sizeof buffer), nullptr);
    ASSERT_TRUE(config.Write());
    ini.Load("test.ini");
    EXPECT_EQ(ini.Get("keys", "Seven", ""), "WARP+DRIVE");
}

TEST(KeyBindings, NamesMatchTheKeyboardState)
{
    // Every named key is one that the keyboard reports under that scan code, and the table has the
    // names it documents.
    std::set<int> reported;
    for (int usage = 0; usage < 256; ++usage) reported.insert(key_codes_from_usage(usage, false).scan);
    int named = 0;
    for (int s = 1; s < 256; ++s) {
        if (!*key_names[s]) continue;
        ++named;
        bool f13_to_f15 = s >= 100 && s <= 102; // no key of the keyboard map has them
        EXPECT_TRUE(f13_to_f15 || reported.count(s)) << key_names[s];
    }
    EXPECT_EQ(named, 106);
    EXPECT_EQ(key_name_scan("num"), 69);
    EXPECT_EQ(key_name_scan("Pause"), 197);
    EXPECT_EQ(key_name_scan("NUMENTER"), 156);
    EXPECT_EQ(key_name_scan("RWIN"), 220);
    EXPECT_EQ(key_name_scan(""), 0);
    EXPECT_EQ(key_name_scan("LCTRL"), -1);
}
