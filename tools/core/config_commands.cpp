// ini-get, ini-set and key-binding: the profile-string functions and the binding rules of the
// configuration file, for people and checks.
#include "tools/common/tool_commands.h"

#include "core/config_file.h"
#include "core/key_bindings.h"
#include "platform/profile_ini.h"

#include <cstdio>
#include <string>

// The file comes first on the command line but last in the profile call. The status is 0 whatever
// text comes back, so it does not tell a stored value from DEFAULT.
int tool_ini_get(const ToolArgs& args)
{
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: orvax-tool ini-get FILE SECTION KEY DEFAULT\n");
        return 2;
    }
    std::printf("%s\n", profile_get_string(args[1], args[2], args[3], args[0]).c_str());
    return 0;
}

// Status 2 means wrong usage and 1 a failed write, so a script can tell them apart.
int tool_ini_set(const ToolArgs& args)
{
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: orvax-tool ini-set FILE SECTION KEY VALUE\n");
        return 2;
    }
    if (!profile_write_string(args[1], args[2], args[3], args[0])) {
        std::fprintf(stderr, "ini-set: cannot write [%s] %s to %s\n", args[1].c_str(), args[2].c_str(),
                     args[0].c_str());
        return 1;
    }
    return 0;
}

// Works backwards from the result: it binds TEXT to a single command in a local configuration,
// then searches the key, mouse and joystick tables for the slot that received the command. No
// configuration file is written.
int tool_key_binding(const ToolArgs& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: orvax-tool key-binding TEXT\n");
        return 2;
    }
    // One command with that binding, on tables that start empty.
    constexpr int command = 1;
    ConfigFile config;
    KeyBindingRow row{"tool", "binding", "", command};
    config.SetKeyBindings(&row, 1);
    config.SetBinding(command, args[0].c_str());

    std::string what = "nothing";
    // The first match ends this loop and keeps the two after it from running, so a key wins over a
    // mouse button and that over a joystick button.
    for (int i = 0; i < key_table_size && what == "nothing"; ++i) {
        if (config.key_table[i] != command) continue;
        // An entry number is scan code * 8 + modifier mask: entry 242 is scan code 30 with mask 2.
        int scan = i / 8, m = i % 8;
        std::string modifiers;
        for (auto [bit, word] : {std::pair{MODIFIER_SHIFT, "SHIFT"}, {MODIFIER_CTRL, "CTRL"}, {MODIFIER_ALT, "ALT"}})
            if (m & bit) modifiers += (modifiers.empty() ? "" : "+") + std::string(word);
        what = "key: scan code " + std::to_string(scan) + " (" + key_names[scan] + "), modifiers " +
               (modifiers.empty() ? "none" : modifiers) + ", key-table entry " + std::to_string(i);
    }
    for (int b = 0; b < mouse_button_count && what == "nothing"; ++b)
        if (config.mouse_buttons[b] == command) what = "mouse button " + std::to_string(b);
    // Joystick buttons are printed counting from 1, mouse buttons from 0.
    for (int b = 0; b < joystick_button_count && what == "nothing"; ++b)
        if (config.joystick_buttons[b] == command) what = "joystick button " + std::to_string(b + 1);

    char buffer[256];
    const char* printed = config.KeyName(command, buffer, sizeof buffer);
    std::printf("%s\n%s\n", what.c_str(), printed ? printed : "(none)");
    return 0;
}
