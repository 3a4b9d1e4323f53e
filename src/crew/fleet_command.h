#pragma once
#include <cstdint>

// Fleet Command and Control: whether the commander may give orders to other ships of the fleet,
// evaluated every frame before the frame is drawn (after count_pilots_aboard_craft).

// 0 none, 1 held (the player's race and caste), 2 granted in cheat mode (any object).
extern std::int32_t fleet_command_state;
// Why command is not available: at most 20 literal texts, null-terminated, rebuilt every frame.
constexpr int FLEET_COMMAND_REASON_COUNT = 20;
extern const char* fleet_command_reasons[FLEET_COMMAND_REASON_COUNT];
// Set by a mission script (kept in the saved game): command holds without its tests.
extern std::uint8_t fleet_command_override;

// Re-evaluates the state and its reasons; a change is announced by the ship's computer.
void update_fleet_command();
