/*
 * Translates between binding texts such as SHIFT+F1 and the tables that map keys and buttons to
 * commands. SetBinding keeps the text in the command's row, has ParseKeyCombo split it, then
 * enters the command in the mouse, joystick or key table. KeyName goes the other way, searching
 * those tables for a command and composing its text. The key table has eight slots per scan code,
 * one for each modifier combination, so both directions must compute the slot alike.
 */
#include "core/key_bindings.h"

#include "core/config_file.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// Folds only the ASCII letters, so the result does not depend on the locale; other characters must
// match exactly.
bool same_text(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = char(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = char(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

// The minus sign is not a separator, which lets NUM- survive as a single token; NUM+ needs the
// extra pass in ParseKeyCombo.
bool is_separator(char c)
{
    return c == '_' || c == '+' || c == '\t' || c == '\n';
}

bool starts_with_word(std::string_view text, std::string_view word)
{
    return text.size() >= word.size() && same_text(text.substr(0, word.size()), word);
}

// The number after a button word, as the C runtime's atoi reads it (a number beyond the 32-bit range
// counts as out of range for every table).
long button_number(const char* digits)
{
    while (*digits == ' ' || *digits == '\t') ++digits;
    // Without digits the result is 0, so a bare MBUTTON means mouse button 0, while a bare JBUTTON
    // falls outside its range, which starts at 1.
    bool negative = *digits == '-';
    if (*digits == '-' || *digits == '+') ++digits;
    long v = 0;
    for (; *digits >= '0' && *digits <= '9'; ++digits) v = std::min(v * 10 + (*digits - '0'), 1L << 32);
    return negative ? -v : v;
}

// Print order of the modifier combinations: none, Shift, Ctrl, Alt, Shift+Ctrl, Shift+Alt, Ctrl+Alt,
// Shift+Ctrl+Alt.
const int print_order[8] = {0,
                            MODIFIER_SHIFT,
                            MODIFIER_CTRL,
                            MODIFIER_ALT,
                            MODIFIER_SHIFT | MODIFIER_CTRL,
                            MODIFIER_SHIFT | MODIFIER_ALT,
                            MODIFIER_CTRL | MODIFIER_ALT,
                            MODIFIER_SHIFT | MODIFIER_CTRL | MODIFIER_ALT};
// Indexed by the modifier bits themselves, not by position in print_order: ALT is 1, CTRL 2 and
// SHIFT 4, so entry 5 reads SHIFT+ALT. The MODIFIER_ constants must agree with this order.
const char* const modifier_words[8] = {"",      "ALT",       "CTRL",       "CTRL+ALT",
                                       "SHIFT", "SHIFT+ALT", "SHIFT+CTRL", "SHIFT+CTRL+ALT"};

} // namespace

// The position is the scan code, so an entry added or dropped shifts all that follow. F1, fourth
// in the row marked 0x38, is 0x3B.
const char* const key_names[256] = {
    "",     "ESC",   "1",      "2",    "3",        "4",        "5",      "6",     // 0x00
    "7",    "8",     "9",      "0",    "MINUS",    "EQUAL",    "BACK",   "TAB",   // 0x08
    "Q",    "W",     "E",      "R",    "T",        "Y",        "U",      "I",     // 0x10
    "O",    "P",     "[",      "]",    "RETURN",   "LCONTROL", "A",      "S",     // 0x18
    "D",    "F",     "G",      "H",    "J",        "K",        "L",      ";",     // 0x20
    "'",    "`",     "LSHIFT", "\\",   "Z",        "X",        "C",      "V",     // 0x28
    "B",    "N",     "M",      ",",    ".",        "/",        "RSHIFT", "NUM*",  // 0x30
    "LALT", "SPACE", "CAPS",   "F1",   "F2",       "F3",       "F4",     "F5",    // 0x38
    "F6",   "F7",    "F8",     "F9",   "F10",      "NUM",      "SCROLL", "NUM7",  // 0x40
    "NUM8", "NUM9",  "NUM-",   "NUM4", "NUM5",     "NUM6",     "NUM+",   "NUM1",  // 0x48
    "NUM2", "NUM3",  "NUM0",   "NUM.", "",         "",         "",       "F11",   // 0x50
    "F12",  "",      "",       "",     "",         "",         "",       "",      // 0x58
    "",     "",      "",       "",     "F13",      "F14",      "F15",    "",      // 0x60
    "",     "",      "",       "",     "",         "",         "",       "",      // 0x68
    "",     "",      "",       "",     "",         "",         "",       "",      // 0x70
    "",     "",      "",       "",     "",         "",         "",       "",      // 0x78
    "",     "",      "",       "",     "",         "",         "",       "",      // 0x80
    "",     "",      "",       "",     "",         "",         "",       "",      // 0x88
    "",     "",      "",       "",     "",         "",         "",       "",      // 0x90
    "",     "",      "",       "",     "NUMENTER", "RCONTROL", "",       "",      // 0x98
    "",     "",      "",       "",     "",         "",         "",       "",      // 0xA0
    "",     "",      "",       "",     "",         "",         "",       "",      // 0xA8
    "",     "",      "",       "",     "",         "NUM/",     "",       "SYSRQ", // 0xB0
    "RALT", "",      "",       "",     "",         "",         "",       "",      // 0xB8
    "",     "",      "",       "",     "",         "PAUSE",    "",       "HOME",  // 0xC0
    "UP",   "PGUP",  "",       "LEFT", "",         "RIGHT",    "",       "END",   // 0xC8
    "DOWN", "PGDN",  "INS",    "DEL",  "",         "",         "",       "",      // 0xD0
    "",     "",      "",       "LWIN", "RWIN",     "",         "",       "",      // 0xD8
    "",     "",      "",       "",     "",         "",         "",       "",      // 0xE0
    "",     "",      "",       "",     "",         "",         "",       "",      // 0xE8
    "",     "",      "",       "",     "",         "",         "",       "",      // 0xF0
    "",     "",      "",       "",     "",         "",         "",       "",      // 0xF8
};

int key_name_scan(const char* name)
{
    // Null counts as the empty name and so finds entry 0, not -1.
    std::string_view n = name ? name : "";
    for (int s = 0; s < 255; ++s)
        if (same_text(key_names[s], n)) return s;
    return -1;
}

// Works in two passes: a key name containing a separator is cut off the end, then the rest is
// split into tokens. For SHIFT+NUM+ the first pass takes NUM+ and leaves SHIFT+, from which the
// second sets the shift flag.
KeyCombo ConfigFile::ParseKeyCombo(const char* text) const
{
    KeyCombo combo;
    std::string_view rest = text ? text : "";
    // A key whose name holds a separator ("NUM+", the keypad plus) is matched at the end of the text
    // first, so that its binding reads back as that key; its modifiers come before it.
    size_t longest = 0;
    for (int s = 1; s < 255; ++s) {
        std::string_view name = key_names[s];
        if (name.empty() || name.size() > rest.size() || name.size() <= longest) continue;
        if (name.find_first_of("_+\t\n") == std::string_view::npos) continue;
        size_t at = rest.size() - name.size();
        // The name must begin the text or follow a separator, so XNUM+ is not taken for the keypad
        // plus.
        if (!same_text(rest.substr(at), name) || (at > 0 && !is_separator(rest[at - 1]))) continue;
        longest = name.size();
        combo.name = std::string(name);
    }
    if (longest) rest = rest.substr(0, rest.size() - longest);

    size_t pos = 0;
    while (pos < rest.size()) {
        size_t end = pos;
        while (end < rest.size() && !is_separator(rest[end])) ++end;
        // Doubled separators give empty tokens, which are skipped. Of several key tokens the last
        // wins, so A+B yields B; once the first pass has found the key, only modifiers still
        // count.
        std::string_view token = rest.substr(pos, end - pos);
        if (same_text(token, "ALT"))
            combo.alt = true;
        else if (same_text(token, "CTRL"))
            combo.ctrl = true;
        else if (same_text(token, "SHIFT"))
            combo.shift = true;
        else if (!token.empty() && !longest)
            combo.name = std::string(token);
        pos = end + 1;
    }
    return combo;
}

void ConfigFile::SetBinding(int command, const char* text)
{
    if (!text) text = "";
    // Only the first row with this command takes the text, cut to 255 characters; the tables below
    // are filled from the uncut text, even when no row matches.
    for (KeyBindingRow& r : rows) {
        if (r.command != command) continue;
        r.binding = std::string(text).substr(0, 255);
        break;
    }
    KeyCombo combo;
    // With modifiers disabled the whole text is one name, so CTRL+A is not taken apart.
    if (modifiers_enabled)
        combo = ParseKeyCombo(text);
    else
        combo.name = text;

    // Button words are tested before key names, and both branches return even for a number out of
    // range, so a button text never reaches the key table. The 7 is the length of either word.
    if (starts_with_word(combo.name, "MBUTTON")) {
        long n = button_number(combo.name.c_str() + 7);
        if (n >= 0 && n < mouse_button_count) mouse_buttons[n] = command;
        return;
    }
    if (starts_with_word(combo.name, "JBUTTON")) {
        // Joystick buttons count from 1 in the text but from 0 in the table: JBUTTON3 fills entry
        // 2. Mouse buttons count from 0 in both.
        long n = button_number(combo.name.c_str() + 7);
        if (n >= 1 && n <= joystick_button_count) joystick_buttons[n - 1] = command;
        return;
    }
    int scan = key_name_scan(combo.name.c_str());
    if (scan < 0 || !modifiers_enabled) return;
    int modifiers =
        (combo.shift ? MODIFIER_SHIFT : 0) | (combo.ctrl ? MODIFIER_CTRL : 0) | (combo.alt ? MODIFIER_ALT : 0);
    // For CTRL+A the scan code is 30 and the modifier bit 2, giving slot 30 * 8 + 2 = 242. An
    // empty key name has scan code 0 and lands in slots 0 to 7.
    key_table[scan * 8 + modifiers] = command;
}

// The result may point into key_names instead of the buffer, which then stays unwritten, so
// callers must use the returned pointer. Keys are searched before mouse buttons and those before
// joystick buttons; the first match wins.
const char* ConfigFile::KeyName(int command, char* buffer, std::size_t size) const
{
    // snprintf reports failure as a negative count. A text too long for the buffer is still
    // returned, cut short.
    auto written = [&](int n) { return n >= 0 && buffer && size > 0 ? buffer : nullptr; };
    // 0 marks the entries that are not bound.
    if (command == 0) return nullptr;
    for (int s = 0; s < 256; ++s) {
        // The order of modifiers decides only within one key: a lower scan code with modifiers is
        // found before a higher one without.
        for (int m : print_order) {
            if (key_table[s * 8 + m] != command) continue;
            if (m == 0) return key_names[s];
            if (!buffer || size == 0) return nullptr;
            // Scan code 0 has no name, so the modifiers stand alone without a trailing plus; SHIFT
            // by itself is parsed into this slot and reads back unchanged.
            if (s == 0) return written(std::snprintf(buffer, size, "%s", modifier_words[m]));
            return written(std::snprintf(buffer, size, "%s+%s", modifier_words[m], key_names[s]));
        }
    }
    for (int b = 0; b < mouse_button_count; ++b)
        if (mouse_buttons[b] == command)
            return written(buffer && size ? std::snprintf(buffer, size, "MBUTTON%02d", b) : -1);
    for (int b = 0; b < joystick_button_count; ++b)
        if (joystick_buttons[b] == command)
            return written(buffer && size ? std::snprintf(buffer, size, "JBUTTON%d", b + 1) : -1);
    return nullptr;
}
