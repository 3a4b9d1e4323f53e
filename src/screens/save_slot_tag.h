#pragma once
#include <cstdint>

// The check tag that leads every save file of the game (the commander's and the front end's slots); a
// file with another tag is refused. The same value for writing and reading.
std::uint32_t save_slot_tag();
