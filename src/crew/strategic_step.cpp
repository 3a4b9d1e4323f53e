/*
 * Advances the game by one strategic step in three parts that share fleet_records, gamer and
 * previous_commander_location. The prepare part stores the commander's location, which elapse_time
 * compares with his location after the minute steps to notice an arrival on the bridge. In
 * between, elapse_time turns pending minutes into calls of gamer->minute_step and launches the
 * craft still waiting. The finish part comes last because it derives weapon slots and capital ship
 * figures from whatever state those steps left behind.
 */
#include "crew/strategic_step.h"

#include "commands/craft_orders.h"
#include "core/debug_log.h"
#include "core/frame_state.h"
#include "core/game_random.h"
#include "core/integer_math.h"
#include "core/start_switches.h"
#include "crew/craft_records.h"
#include "crew/craft_weapons.h"
#include "crew/crew_member.h"
#include "crew/gamer.h"
#include "data/asset_classes.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "flight/launch_craft.h"
#include "crew/crew_messages.h"
#include "flight/view_sequences.h"
#include "screens/profiles.h"
#include "world/fleet_records.h"
#include "world/script_signals.h"

#include <algorithm>
#include <cstdio>
#include <vector>

std::int16_t previous_commander_location = 0;

namespace {

constexpr int LOCATION_BRIDGE = 3;
constexpr int LOCATION_FIGHTER_0 = 59;
constexpr int LOCATION_SHUTTLE_0 = 75;

// Craft states of the commander record (CRAFT_DEPLOYED is the shared code of crew/craft_records.h).
constexpr int CRAFT_DEPLOYED_OFFLINE = 9;

// Exposure beyond which the cloak may contaminate a deck.
constexpr int DECK_EXPOSURE_LIMIT = 379980;

constexpr int SYSTEM_ENGINE = 52;
constexpr int SYSTEM_ARMOUR = 63;

constexpr int MINUTE_STEP_SHIP_LOST = 5;
constexpr std::int16_t STATUS_COURT_MARTIALLED = 1;
constexpr std::int16_t STATUS_MISSING = 4;

ShipRecord* capital_ship()
{
    return &fleet_records[FLEET_CAPITAL_SHIP];
}

// Each part tests this first, because the helpers below dereference gamer without a check of their
// own.
bool ready()
{
    return player_object && gamer;
}

// The ship location the commander is in, -1 when he or it does not exist.
int commander_location()
{
    const CrewMember* commander = crew_member_by_index(0);
    const ShipLocation* location = commander ? commander->location_record() : nullptr;
    return location ? ship_location_id(location) : -1;
}

// The class's fighter and shuttle counts (a class carries at most the 16 of each the records hold).
int fighter_count()
{
    return asset_fc_count(player_asset_record());
}
int shuttle_count()
{
    return asset_sc_count(player_asset_record());
}

// An attached craft does not count even with on_ground set, and a record without a region gives
// false.
bool sits_on_planet_ground(const ShipRecord* craft)
{
    return craft->region && craft->region->planet_surface != 0 && craft->on_ground && !craft->attached_to;
}

// The cloak's exposure may contaminate the first deck, in the order 1, 2, 0, 3, whose corridor takes it.
void deck_event()
{
    // The random draw happens only above the limit, and then about one step in twenty goes on to
    // the decks.
    if (capital_ship()->cloak_exposure_ms <= DECK_EXPOSURE_LIMIT || game_rand() % 20 != 0) return;
    for (int deck : {1, 2, 0, 3}) {
        // A result of 0 means the corridor took the command, so its locations follow and the
        // search ends. If all four decks give another result, nothing is contaminated.
        if (gamer->deck_corridor_command(deck) == 0) {
            gamer->deck_locations_command(deck);
            return;
        }
    }
}

// Craft left waiting while the capital ship was in hyperspace are launched now; true when the
// commander was aboard one of them.
bool launch_waiting_craft()
{
    bool lost = false;
    // Read once before any launch, so each craft is compared with where the commander was while it
    // still waited. Shuttle 2, for example, is location 77 and fleet record 19.
    const int location = commander_location();
    for (int i = 0; i < shuttle_count(); ++i) {
        ShipRecord& record = fleet_records[17 + i];
        if (gamer->shuttles[i].state != CRAFT_STOLEN || record.state != SLOT_FREE) continue;
        // Leaving SLOT_FREE has to come before the launch call, which then finds the record
        // already marked as coming from hyperspace.
        record.state = SLOT_FROM_HYPERSPACE;
        launch_shuttle_craft(i);
        if (location == LOCATION_SHUTTLE_0 + i) lost = true;
    }
    for (int i = 0; i < fighter_count(); ++i) {
        ShipRecord& record = fleet_records[1 + i];
        if (gamer->fighters[i].state != CRAFT_STOLEN || record.state != SLOT_FREE) continue;
        record.state = SLOT_FROM_HYPERSPACE;
        launch_fighter_craft(i);
        if (location == LOCATION_FIGHTER_0 + i) lost = true;
    }
    return lost;
}

void update_capital_figures(ShipRecord* ship)
{
    ship->power_a = static_cast<std::int16_t>(gamer->upgrades[0] * 100 + gamer->reactor_power());
    ship->power_b = static_cast<std::int16_t>(gamer->upgrades[1] * 100 + system_condition(&gamer->systems[SYSTEM_ENGINE]));
    const ObjectDefinition* def = ship->definition;
    if (!def) return;

    ShipSystem* armour_system = &gamer->systems[SYSTEM_ARMOUR];
    // Upgrade 0 gives the definition's own armour and each level adds half of it: with armor_max
    // 1000, level 1 gives 3 * 1000 / 2 = 1500.
    const int armour_max = muldiv_saturating(gamer->upgrades[2] + 2, def->armor_max, 2);
    if (armour_max != ship->armor_max) {
        // A new maximum restores the armour system to 100, otherwise the scaling below would apply
        // the old condition to it. Armour follows that condition on every step: a maximum of 1500
        // at condition 40 gives 600.
        system_set_condition(armour_system, 100);
        ship->armor_max = ship->armor = armour_max;
    }
    // The whole value: the field holds maxima beyond 16 bits.
    ship->armor = muldiv_saturating(system_condition(armour_system), ship->armor_max, 100);

    // Level 4 is a fixed 5000 instead of three times the definition's shield. Unlike armour, the
    // current shield is left alone unless the maximum changes, and is then filled.
    const int shield_max = gamer->upgrades[3] == 4 ? 5000 : muldiv_saturating(gamer->upgrades[3] + 2, def->shield_max, 2);
    if (shield_max != ship->shield_max) ship->shield_max = ship->shield = shield_max;
}

} // namespace

void strategic_prepare()
{
    if (!ready()) return;
    const int location = commander_location();
    // When no location is known (-1), the last known one stays in place.
    if (location >= 0) previous_commander_location = static_cast<std::int16_t>(location);
    for (int i = 0; i < fighter_count(); ++i) {
        const ShipRecord& record = fleet_records[1 + i];
        // Whole millions of fuel become the charge, so 2500000 gives 2.
        if (ship_record_active(&record)) gamer->fighters[i].charge = static_cast<std::int16_t>(record.fuel / 1000000);
    }
}

void elapse_time()
{
    if (!ready()) return;
    deck_event();

    const int pending = std::max<int>(gamer->pending_minutes, 0);
    // Each pending minute is worth five steps of 12000 ms, plus one for the current step: 3
    // minutes give 16 steps, none gives 1.
    const int steps = muldiv_saturating(pending, 60000, 12000) + 1;
    game_clock_minutes += pending;
    // Cleared before the steps run, so minutes added during them stay for the next call.
    gamer->pending_minutes = 0;

    script_signal_region();

    // Deployed fighters count as offline during the minute steps unless they stand on a planet's ground.
    std::vector<int> offline;
    for (int i = 0; i < CRAFT_RECORD_COUNT; ++i) {
        const ShipRecord& record = fleet_records[1 + i];
        if (!ship_record_active(&record)) continue;
        FighterRecord& fighter = gamer->fighters[i];
        if (fighter.state != CRAFT_DEPLOYED || sits_on_planet_ground(&record)) continue;
        fighter.state = CRAFT_DEPLOYED_OFFLINE;
        offline.push_back(i);
    }
    bool ship_lost = false;
    for (int n = 0; n < steps; ++n)
        if (gamer->minute_step() == MINUTE_STEP_SHIP_LOST) ship_lost = true;
    // Only fighters still offline go back to deployed; a state that the minute steps set in the
    // meantime is kept.
    for (int i : offline)
        if (gamer->fighters[i].state == CRAFT_DEPLOYED_OFFLINE) gamer->fighters[i].state = CRAFT_DEPLOYED;
    if (ship_lost) begin_ship_loss_view_sequence();

    // Both locations are needed so the message comes on arrival and not on every step spent on the
    // bridge. From 59 to 3 it is sent; the next prepare stores 3 and it stays quiet.
    if (commander_location() == LOCATION_BRIDGE && previous_commander_location != LOCATION_BRIDGE) {
        char text[160];
        std::snprintf(text, sizeof text, "%s is now On-Station", gamer->Name());
        static const char* const beep[] = {"BEEP01.WAV", nullptr};
        crew_message(0, text, beep, 500, 15, 4);
    }

    if (launch_waiting_craft()) {
        // Saved before the screen changes, so the career-end screen returns to flight.
        gamer->status = STATUS_MISSING;
        if (gamer->assignment != GAME_MODE_INSTANT_ACTION) save_profile(0);
        goto_screen(SCREEN_CAREER_END, "S", SCREEN_FLIGHT);
    }
}

void strategic_finish()
{
    if (!ready()) return;
    if (debug_log_is_open() && debug_level > 1)
        debug_printf("after elapse_time, gamer->status is %d\n", gamer->status);
    for (int k = 0; k <= 48; ++k)
        if (fleet_records[k].state == SLOT_IN_USE) build_craft_weapon_slots(&fleet_records[k]);
    ShipRecord* ship = capital_ship();
    if (ship_record_active(ship)) update_capital_figures(ship);

    // hearing_date works as a latch: 0 means the screen is still due, 1 that it was opened. It
    // therefore opens once per court-martial, and any other status arms it again.
    if (gamer->status != STATUS_COURT_MARTIALLED) {
        ship->hearing_date = 0;
    } else if (ship->hearing_date == 0) {
        goto_screen(SCREEN_CAREER_END, "M", SCREEN_FLIGHT);
        ship->hearing_date = 1;
    }
}

void strategic_step()
{
    strategic_prepare();
    elapse_time();
    strategic_finish();
}
