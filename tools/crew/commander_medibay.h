#pragma once
#include <string>
#include <vector>

// commander-script's commands on the Tactical computer's medibay and launch control pages: the patient
// list with its treatments, and a craft's orders, arming, flight engineers and pilots.
extern const char commander_medibay_usage[];
// Runs one command line split into words; `handled` is false for a command that is not one of these.
bool commander_medibay_command(const std::vector<std::string>& words, std::string& error, bool& handled);
