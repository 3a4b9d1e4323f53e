/*
 * Turns command-line words into switch settings and compares them with the expected values. The
 * switches are globals, so each check goes through one helper that resets them, parses the words
 * and returns a snapshot by value. The reset keeps one list of words from showing up in the next
 * result.
 */
#include "core/start_switches.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Flags {
    int display_mode, sound_system_mode, language_index, debug_level;
    int cheat, invulnerable, a, A, jink, rudder, no_logo, ffe;
};

// The list is filled by position, so its order must match the fields of Flags; all are int, and a
// swapped pair would still compile.
Flags parse(const std::vector<std::string>& words)
{
    reset_switches();
    parse_command_line(words);
    return {display_mode, sound_system_mode,       language_index, debug_level,
            cheat_mode,   player_invulnerable,     debug_flag_a,   debug_flag_A,
            jink_enabled, joystick_rudder_enabled, no_logo_videos, frontend_at_640};
}

} // namespace

TEST(StartSwitches, DisplayModes)
{
    // Digit and mode run crosswise: 1 gives 2, and 2 gives 1. Only the first digit counts, so -w12
    // reads as -w1.
    struct Case {
        const char* word;
        int mode;
    } cases[] = {
        {"-w1", 2}, {"/w1", 2}, {"-W2", 1}, {"/W2", 1}, {"-w", 0}, {"-w3", 0}, {"-w12", 2}, {"w1", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(parse({c.word}).display_mode, c.mode) << c.word;
    EXPECT_EQ(parse({}).display_mode, 0);
}

TEST(StartSwitches, LanguageAndSoundNumbers)
{
    EXPECT_EQ(parse({"-L3"}).language_index, 3);
    EXPECT_EQ(parse({"-l3"}).language_index, 0); // only an upper-case L
    EXPECT_EQ(parse({"/L7"}).language_index, 7); // kept here; start-up falls back to 0
    EXPECT_EQ(parse({"-L"}).language_index, 0);
    EXPECT_EQ(parse({"-x3"}).sound_system_mode, 3);
    EXPECT_EQ(parse({"-X0"}).sound_system_mode, 0);
    EXPECT_EQ(parse({"-x"}).sound_system_mode, 1);
    // Too large a number stops at the int maximum instead of wrapping round.
    EXPECT_EQ(parse({"-x99999999999999"}).sound_system_mode, 2147483647);
    EXPECT_EQ(parse({"-Lfr"}).language_index, 0);
}

TEST(StartSwitches, NamedSwitchesAndCase)
{
    Flags f = parse({"-OPT_Cheat", "/I", "-N", "-FFE"});
    EXPECT_EQ(f.cheat, 1);
    EXPECT_EQ(f.invulnerable, 1);
    EXPECT_EQ(f.no_logo, 1);
    EXPECT_EQ(f.ffe, 1);

    f = parse({"-a"});
    EXPECT_EQ(f.a, 1);
    EXPECT_EQ(f.A, 0);
    f = parse({"/A"});
    EXPECT_EQ(f.a, 0);
    EXPECT_EQ(f.A, 1);

    f = parse({"-j"});
    EXPECT_EQ(f.rudder, 0);
    EXPECT_EQ(f.jink, 0);
    f = parse({"-J"});
    EXPECT_EQ(f.rudder, 1);
    EXPECT_EQ(f.jink, 1);

    // Near misses set nothing: the whole word must match, and it needs its leading - or /.
    f = parse({"-opt_cheatx", "-ii", "cheat", "-z"});
    EXPECT_EQ(f.cheat, 0);
    EXPECT_EQ(f.invulnerable, 0);
}

TEST(StartSwitches, DebugLevelStaysZero)
{
    EXPECT_EQ(parse({"-d5"}).debug_level, 0);
    EXPECT_EQ(parse({"x/d-9"}).debug_level, 0);
}

TEST(StartSwitches, WordsSplitAtBlanksAndCutAt255)
{
    Flags f = parse({"-w1 -n", "  -L2  "});
    EXPECT_EQ(f.display_mode, 2);
    EXPECT_EQ(f.no_logo, 1);
    EXPECT_EQ(f.language_index, 2);
    // The number is read from the first 255 characters only.
    std::string word = "-x" + std::string(252, '0') + "7" + "9";
    // The two characters of the switch, 252 zeros and the 7 make 255, so the 9 is cut; keeping it
    // would give 79.
    EXPECT_EQ(parse({word}).sound_system_mode, 7);
}
