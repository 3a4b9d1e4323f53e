#pragma once
// The scenario tool's menu actions: --menu NAME[:K] opens a registered menu at the mouse, --choose N
// chooses item N of the deepest menu, --select ID[,ID...] sets the receivers of an order (the principal
// first), --order CODE[:ID|none] fills the order request and runs the executor; each --hud frame reports
// the hot spot, hints, pushed codes and the menu chain.
#include <string>

bool scenario_menu_action(const std::string& option);
// Checks the word of --menu or --choose; false (with a message) when it is malformed.
bool scenario_menu_parse(const std::string& option, const std::string& word);
bool scenario_menu_perform(const std::string& option, const std::string& word);

// Around one --hud frame: starts noting the hints and pushed codes, then prints what the frame did.
void scenario_menu_frame_begin();
void scenario_menu_frame_report();
