#pragma once
#include <cstdint>

struct HotZone;

// The Tactical loadout's drone page: a drone's state, level and assignment, the cargo it holds, and
// that cargo unloaded into the stores or jettisoned. drone_page is declared in screens/loadout_cargo.h.

// The drone on the page.
extern std::int32_t drone_shown;

// The first shuttle record (of all sixteen) that carries drone d; -1 when none does.
int drone_carrier_shuttle(int drone);
// The drone's cargo into the stores while they take it (a slot emptied when its count reaches 0): true
// when something stayed aboard the drone.
bool drone_cargo_unload(int drone);
// Every cargo slot of the drone emptied; nothing reaches the stores.
void drone_cargo_jettison(int drone);
inline constexpr const char* DRONE_CARGO_STAYED_MESSAGE = "INSUFFICIENT SPACE TO STORE ALL CARGO";

void drone_cargo_draw();
void drone_cargo_row_draw(int slot, int row);

std::int32_t drone_select_clicked(HotZone* zone);
std::int32_t drone_cargo_clicked(HotZone* zone);
