#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The start-up switches and the flags they set. Each word is led by '-' or '/'.

extern int display_mode; // 0 exclusive full screen (default), 1 borderless desktop-sized, 2 captioned window
extern std::uint8_t cheat_mode;
extern std::uint8_t player_invulnerable;
extern std::uint8_t debug_flag_a;
extern std::uint8_t debug_flag_A;
extern std::uint8_t jink_enabled;
extern std::uint8_t joystick_rudder_enabled; // 1 unless "-j"
extern std::uint8_t no_logo_videos;
extern std::uint8_t frontend_at_640;
extern int sound_system_mode; // 1 unless "-x<n>"
extern int language_index;
extern int debug_level; // kept only while the debug log rules apply, so 0

// Applies one word of the command line (cut to 255 characters first).
void apply_switch(const std::string& word);

// Splits the words of the command line at blanks and applies each.
void parse_command_line(const std::vector<std::string>& args);

// Puts every switch flag back to its start value.
void reset_switches();
