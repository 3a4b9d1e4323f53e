#pragma once
// The scenario tool's tactical-screen actions: --tacops [REGION] opens the screen on the player's region
// or on a named one, --tacops-op OP[,OP...] runs view operations, --hold SCAN[,SCAN...] holds keys during
// the following --hud frames. Each prints the screen's state line; in view mode 32 each --hud frame runs
// the screen's frame and then the key commands.
#include <string>

bool scenario_tacops_action(const std::string& option);
// Whether the option takes a word; the word of --tacops is optional (a following "--" word is none).
bool scenario_tacops_takes_word(const std::string& option, const std::string* next);
// Checks the word; false (with a message) when it is malformed.
bool scenario_tacops_parse(const std::string& option, const std::string& word);
bool scenario_tacops_perform(const std::string& option, const std::string& word);

// The screen is open: the --hud frames run its frame.
bool scenario_tacops_open();
// One --hud frame of the open screen, as the game's frame runs it: the frame renderer's choice, then the
// key commands; then the state line.
void scenario_tacops_frame(int frame_ms);
// Lets go of the held keys (the end of the run).
void scenario_tacops_release();
