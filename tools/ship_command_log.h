#pragma once
// Records what the ship commands say and play, as lines: "voice SPEAKER KEY MS KIND" for a voice whose
// file is its key's, "message SPEAKER TEXT VOICE MS KIND" for any other crew message ("-" without a
// voice), "sound NAME", "delayed NAME MS".
#include <string>
#include <vector>

// Puts the recorder into the ship commands' output table (and the real calls back with stop).
void ship_command_log_start();
void ship_command_log_stop();
std::vector<std::string>& ship_command_log();
