#pragma once
#include <cstdint>

// The Logistix power page: the reactors' figures, the stock of the three reactor, shield and cloak
// minerals, and one slider per power consumer of the ship's class with which the commander shares out
// the power. The rules are functions of the commander record, so that they run without a device.

class Gamer;
struct HotZone;

// The commander record keeps this many allotments; rows past them show but never change.
inline constexpr int POWER_PAGE_ROWS = 19;

// One line of the figures panels: its label, its value and the full value its colour is measured by.
struct PowerLevelRow {
    const char* label;
    const char* use; // the minerals' use, null for the power rows
    int value;
    int full;
};
inline constexpr int POWER_LEVEL_ROWS = 9;
inline constexpr int MINERAL_ROWS = 3;
PowerLevelRow power_level_row(Gamer& g, int row);
PowerLevelRow mineral_level_row(Gamer& g, int row);

// A click on row n's increase or decrease zone; true when the allotment changed.
bool power_increase(Gamer& g, int n);
bool power_decrease(Gamer& g, int n);
// The gauge's fill for an allotment; a consumer whose maximum is 0 or less shows an empty gauge.
int power_gauge_percent(int allotment, int maximum);
// The fill at step s (0..100) of the opening animation.
int power_fill_percent(int step, int allotment, int maximum);

int power_page();
void draw_power_levels(bool values_only);
void draw_mineral_levels();
void draw_consumer_row(int n, int allotment);
void draw_power_gauge(int n, int percent);
std::int32_t power_increase_clicked(HotZone* zone);
std::int32_t power_decrease_clicked(HotZone* zone);
