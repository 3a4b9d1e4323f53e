#pragma once
#include <string>
#include <vector>

// commander-script's commands on the Tradcom: docking at a named place, the market's test settings, the
// trades, the sale factor, the space rule, the detail and information rows and the inspection; and their
// usage lines.
extern const char commander_tradcom_usage[];
// Runs one command line split into words (`line` whole, for a name with blanks); `handled` is false for
// a command that is not one of these.
bool commander_tradcom_command(const std::vector<std::string>& words, const std::string& line, std::string& error,
                               bool& handled);
