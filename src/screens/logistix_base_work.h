#pragma once
#include <cstdint>

// Work done by a base's own crew on the commander's ship systems, paid from his finances: the refit of
// his craft at a base repairs every system at once with parts bought from the base's market, and the
// clock advances by the longest of those repairs at the next strategic step.

// What one order did: the figures the refit panel and the tools show.
struct BaseWorkResult {
    int system = -1;
    int condition = 0; // the new condition
    int state = 0;
    int minutes = 0; // 16-bit, as kept
    int cost = 0;    // 32-bit credits, charged unless the base serves the commander freely
    bool charged = false;
};

// Carries out base work of `kind` on ship system 0..736; kind 2, the repair, is the one the refit orders
// (any other kind does nothing). The funds are not checked beforehand, but the balance stops at 0.
BaseWorkResult order_base_work(int system, int kind);
// The next strategic step adds at least this many game minutes.
void add_base_work_time(int minutes);
// The refit of a craft: the base repair of every system of the deck's or craft's range in index order,
// then the commander's own craft fully charged when he flies one. False for a kind or index outside the
// system table (nothing done). `each` sees every system's order.
bool refit_craft(int kind, int index, void (*each)(const BaseWorkResult&) = nullptr);
// The power charge of the craft the commander flies, null when he flies none.
std::int16_t* player_craft_charge();
