/*
 * Turns command-line words into the global start-up flags. parse_command_line splits each argument
 * at blanks and hands the words to apply_switch, which tries the switches with attached values
 * first, then the whole-word names, and last a search for the debug switch anywhere in the word.
 * Words that match nothing are ignored. Flags keep their values between calls, so a second command
 * line adds to the first unless reset_switches runs between them.
 */
#include "core/start_switches.h"

#include "core/debug_log.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

int display_mode = 0;
std::uint8_t cheat_mode = 0;
std::uint8_t player_invulnerable = 0;
std::uint8_t debug_flag_a = 0;
std::uint8_t debug_flag_A = 0;
std::uint8_t jink_enabled = 0;
std::uint8_t joystick_rudder_enabled = 1;
std::uint8_t no_logo_videos = 0;
std::uint8_t frontend_at_640 = 0;
int sound_system_mode = 1;
int language_index = 0;
int debug_level = 0;

namespace {

// The leading integer of a text as the C library reads it (blanks, sign, digits), clamped to the range
// of int instead of overflowing; 0 when there is none. Independent of the user's locale.
int leading_int(const char* text)
{
    while (*text == ' ' || *text == '\t') ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    // The wider type leaves room for one digit beyond INT_MAX before the clamp takes effect.
    long long v = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        v = v * 10 + (*text - '0');
        // After clamping, the remaining digits are skipped so that they cannot be added again.
        // "-99999999999" gives -2147483647, so INT_MIN is never returned and the result can be
        // negated without overflow.
        if (v > INT_MAX) {
            v = INT_MAX;
            while (text[1] >= '0' && text[1] <= '9') ++text;
        }
    }
    return int(negative ? -v : v);
}

bool is_lead(char c)
{
    return c == '-' || c == '/';
}

// "-name" or "/name", the name compared without regard to case.
bool named(const std::string& word, const char* name)
{
    // The length test comes first and guarantees that word[0] exists. The name must be passed in
    // lower case, because only the word is lowered.
    if (word.size() != std::strlen(name) + 1 || !is_lead(word[0])) return false;
    for (size_t i = 0; name[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(word[i + 1])) != name[i]) return false;
    return true;
}

// "-name" or "/name" exactly (for the switches that differ only by case).
bool named_exact(const std::string& word, const char* name)
{
    return word.size() == std::strlen(name) + 1 && is_lead(word[0]) && word.compare(1, std::string::npos, name) == 0;
}

} // namespace

void apply_switch(const std::string& whole)
{
    std::string word = whole.substr(0, 255);
    // A word without a lead goes on only if it contains the debug switch, as in "abc-d3".
    if (word.size() < 2 || !is_lead(word[0])) {
        if (word.find("-d") == std::string::npos && word.find("/d") == std::string::npos) return;
    }
    char second = word.size() >= 2 ? word[1] : 0;
    // The digits and the modes run crosswise: "-w2" gives mode 1 and "-w1" gives mode 2. Another
    // character after the w leaves the mode alone.
    if (is_lead(word[0]) && (second == 'w' || second == 'W') && word.size() > 2) {
        if (word[2] == '2')
            display_mode = 1;
        else if (word[2] == '1')
            display_mode = 2;
        return;
    }
    // Words starting with x end here whatever follows: "-x" keeps the mode, while "-xabc" sets 0
    // because no number is found.
    if (is_lead(word[0]) && (second == 'x' || second == 'X')) {
        if (word.size() > 2) sound_system_mode = leading_int(word.c_str() + 2);
        return;
    }
    // Upper case only; "-l2" does not set the language.
    if (is_lead(word[0]) && second == 'L') {
        if (word.size() > 2) language_index = leading_int(word.c_str() + 2);
        return;
    }
    if (named(word, "opt_cheat")) {
        cheat_mode = 1;
    } else if (named(word, "i")) {
        player_invulnerable = 1;
    } else if (named_exact(word, "a")) {
        debug_flag_a = 1;
    } else if (named_exact(word, "A")) {
        debug_flag_A = 1;
    } else if (named_exact(word, "J")) {
        jink_enabled = 1;
    } else if (named_exact(word, "j")) {
        joystick_rudder_enabled = 0;
    } else if (named(word, "n")) {
        no_logo_videos = 1;
    } else if (named(word, "ffe")) {
        frontend_at_640 = 1;
    } else {
        // The first "-d" wins over a "/d", even one that stands earlier in the word.
        size_t at = word.find("-d");
        if (at == std::string::npos) at = word.find("/d");
        if (at == std::string::npos) return;
        // The verbosity counts only while the debug log's rules apply, which they never do here.
        if (debug_log_rules_active()) {
            long long v = leading_int(word.c_str() + at + 2);
            debug_level = int(v < 0 ? -v : v);
        }
    }
}

void parse_command_line(const std::vector<std::string>& args)
{
    for (const auto& arg : args) {
        size_t i = 0;
        // An argument may hold several words: "-n -x2" passed as one argument applies both
        // switches.
        while (i < arg.size()) {
            while (i < arg.size() && (arg[i] == ' ' || arg[i] == '\t')) ++i;
            size_t start = i;
            while (i < arg.size() && arg[i] != ' ' && arg[i] != '\t') ++i;
            if (i > start) apply_switch(arg.substr(start, i - start));
        }
    }
}

void reset_switches()
{
    display_mode = 0;
    cheat_mode = player_invulnerable = debug_flag_a = debug_flag_A = jink_enabled = 0;
    // This flag and sound_system_mode start at 1, so these values must stay in step with the
    // initialisers at the top.
    joystick_rudder_enabled = 1;
    no_logo_videos = frontend_at_640 = 0;
    sound_system_mode = 1;
    language_index = 0;
    debug_level = 0;
}
