#pragma once
#include <string>
#include <utility>
#include <vector>

// The configuration screen in orvax-tool screen: "config" runs config_screen, "options" runs
// options_screen with 1 (as the start menu's O does).

// Writes each KEY=VALUE into the game directory's qxconfig.ini (in the setting's section), then reads
// the file as the game's start-up does. False, with the reason printed, for a key that is no setting.
bool screen_config_prepare(const std::vector<std::pair<std::string, std::string>>& settings);
// At the screen's first frame: `row KEY "VALUE"` for the 27 rows, then `choices Resolution A,B,...`.
void screen_config_print_rows();
// Runs the screen; config prints `final KEY "VALUE"` per row afterwards, options prints each thing it
// applied as it applies it. The screen's result (options: 0).
int screen_config_run(bool options);
