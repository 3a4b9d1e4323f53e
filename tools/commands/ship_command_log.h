#pragma once
// Records what the ship commands and the key commands say and play, and every other crew message
// queued meanwhile, as lines: "voice SPEAKER KEY MS KIND" for a voice whose file is its key's,
// "message SPEAKER TEXT VOICE MS KIND" for any other crew message ("-" without a voice), "sound NAME",
// "delayed NAME MS".
#include <string>
#include <vector>

// Puts the recorder into the ship commands' output table and the crew's message observer (and the real
// calls back with stop).
void ship_command_log_start();
void ship_command_log_stop();
std::vector<std::string>& ship_command_log();
