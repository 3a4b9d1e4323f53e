#pragma once
#include <cstdint>
#include <string>

struct ShipRecord;

// The gauge column at the HUD's left edge, laid out by the current craft's layout table.
void draw_gauge_column();

// The command buttons at the HUD's right edge, from the same table: the capital ship, fighters,
// shuttles and other craft whose definition has flag 0x20.
void draw_button_column();

// One-shot reading requests, set by the hot zones when the player points at an element (codes 39, 41,
// 44, 45, 46, 103 and 109); the element that shows its reading for a frame clears its request.
extern std::uint8_t reading_request_nreactor; // 39
extern std::uint8_t reading_request_shield;   // 41
extern std::uint8_t reading_request_hdrive;   // 44
extern std::uint8_t reading_request_guns;     // 45
extern std::uint8_t reading_request_turrets;  // 46
extern std::uint8_t reading_request_cloak;    // 103
extern std::uint8_t reading_request_command;  // 109 (and the COMMAND button of the capital ship)
// The request flag of an element code, null for codes without one.
std::uint8_t* reading_request(int code);

// The font of the readings: 0 from 1024 pixels across, 2 at 800 or less, else 1.
int reading_font();
// A percentage for the gauges, held within 0..100.
int gauge_percent(long long value);
// The cloak timer's reading and its palette colour from t milliseconds of cloak time.
std::string cloak_timer_text(long long t_ms, int stock, bool cloak_steady, bool blink_off, int* colour, bool flash);
