#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The right-hand panel of the Logistix craft page while no deck or craft is selected: what the systems
// engineers are doing, ten to a page; docked at a base, the base's ten engineers who work for the ship.

struct HotZone;

// The first engineer post shown: 0 or 10 aboard, 20 (the base crew) while docked.
extern std::int32_t engineer_first_row;

struct EngineeringLine {
    int number = 0;
    std::string text;   // at x 375
    std::string system; // a repair's system name at x 450, else empty
    std::string end;    // a repair's expected end, on the line below, else empty
    std::uint32_t colour = 0;
};
struct EngineeringView {
    std::vector<EngineeringLine> lines;
    bool arrows = false; // never while docked
    bool up_active = false, down_active = false;
};
// The panel from post `first`, as drawn.
EngineeringView engineering_view(int first);

std::int32_t show_engineering(HotZone* zone);
void draw_engineering_assignments();
void engineering_minute_hook();
