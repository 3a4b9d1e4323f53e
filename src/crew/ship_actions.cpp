#include "crew/ship_actions.h"

#include "audio/sound.h"
#include "commands/craft_orders.h"
#include "core/frame_state.h"
#include "core/integer_math.h"
#include "crew/craft_weapons.h"
#include "crew/crew_member.h"
#include "crew/gamer.h"
#include "crew/object_info.h"
#include "data/language_texts.h"
#include "data/object_definitions.h"
#include "dynamics/destruction.h"
#include "dynamics/launch.h"
#include "dynamics/orders.h"
#include "dynamics/weapon_mounts.h"
#include "hud/weapon_list.h"
#include "crew/craft_readiness.h"
#include "crew/crew_messages.h"
#include "world/fleet_records.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>

ShipLaunchFunction ship_launch = launch_object;

namespace {

constexpr int NO_CREW = 255;

constexpr int NO_ITEM_CLASS = 0;

// Stores items the resource step draws on.
constexpr int ITEM_CLOAK_FUEL = 58;
constexpr int ITEM_SHIELD_ENERGY = 67;
constexpr int ITEM_REACTOR_FUEL = 71;
constexpr int ITEM_SHIELD_UPGRADE = 436;

// Power consumers of the capital ship.
constexpr int CONSUMER_REACTOR = 3;
constexpr int CONSUMER_WEAPONS = 7;
constexpr int CONSUMER_SHIELD = 8;
constexpr int CONSUMER_CLOAK = 13;
constexpr int CONSUMER_TRACTOR = 17;

// Systems of the capital ship whose condition the resource step reads.
constexpr int SYSTEM_CLOAK = 20;
constexpr int SYSTEM_SHIELD = 64;

constexpr int EXPOSURE_MAX = 480000;
constexpr int EXPOSURE_WARNINGS[] = {300000, 379980};

// Reported dead copilots, by fighter slot 1..16.
bool copilot_dead_reported[17] = {};

ShipRecord* capital_ship()
{
    return &fleet_records[FLEET_CAPITAL_SHIP];
}

bool player_in_capital_ship()
{
    return player_object == capital_ship();
}

// A crew voice message whose text is the key's and whose voice is the file of the same name.
void voice_message(int speaker, const char* key, const char* voice, int time_ms, int priority)
{
    const char* const voices[] = {voice, nullptr};
    crew_message(speaker, message_text(key), voices, time_ms, 15, priority);
}

int system_condition_of(int index)
{
    return gamer ? system_condition(&gamer->systems[index]) : 0;
}

bool in_stock(int item)
{
    return gamer && gamer->item_count(item) != 0;
}

bool cloak_engaged(const ShipRecord* ship)
{
    return ship->cloak_state == 1 || ship->cloak_state == 2;
}

// The gun or turret volley of groups 1 and 3: every gun point (launch type 1) or turret (3) fires at
// the ship's target, each round's strength scaled by the weapon level; the volley's cost comes off the
// energy counter.
WorldObject* fire_volley(ShipRecord* ship, int launch_type, int count, int cost)
{
    WorldObject* last = nullptr;
    for (int i = 0; i < count; ++i) {
        MovingObject* round = ship_launch(ship->region, launch_type, i, ship->target, ship, 0, nullptr, 1.0f, -1);
        if (!round) continue;
        round->damage = static_cast<std::int16_t>(muldiv_saturating(round->damage, ship->weapon_power, 5));
        last = round;
    }
    ship->volley_energy -= cost;
    return last;
}

// Group 4 (the launcher) and 8 (the mine) of designation 0.
WorldObject* fire_designated_weapon(ShipRecord* ship)
{
    MtdState* main = ship->designations;
    if (!main || static_cast<std::int8_t>(main->weapon_index) < 0) return nullptr;
    const int kind = weapon_slot_kind(ship, 0);
    if (kind == 0) return nullptr;
    if ((kind == 4 || kind == 8) && !request_craft_power(ship, CONSUMER_WEAPONS, 5)) {
        voice_message(8, "JXV87NTO", "JXV87NTO.WAV", 500, 4);
        return nullptr;
    }
    if (kind == 4 && (!ship->target || (main->state != 1 && main->state != 2))) return nullptr;
    const int weapon_class = weapon_class_by_item(craft_weapon_slot_class(ship, 0));
    if (weapon_class == NO_ITEM_CLASS) {
        out_of_weapons_voice();
        return nullptr;
    }
    // The type the slot held when it fired: a slot the stores cannot refill is empty afterwards, and the
    // designation goes on with the next slot of that type, not with an empty one.
    const int fired_item = loadout_slot_class(ship, main->weapon_index);
    MovingObject* launched = nullptr;
    if (kind == 4) {
        WorldObject* target = main->state == 2 ? ship->target : nullptr;
        launched = ship_launch(ship->region, LAUNCH_MISSILE, 0, target, ship, weapon_class, nullptr, 1.0f, -1);
    } else {
        const char* model = weapon_class > 0 && weapon_class < static_cast<int>(object_definitions.names.size())
                                ? object_definitions.names[static_cast<std::size_t>(weapon_class)].model_file.c_str()
                                : "";
        launched = ship_launch(ship->region, LAUNCH_BEHIND, 0, nullptr, ship, 0, model, 1.0f, -1);
    }
    // Only what left spends its slot: a craft without a tube for it (nothing leaves) keeps the weapon.
    if (launched) {
        refill_fired_slot(ship, 0);
        if (kind == 4 && ship == player_object) select_weapon_by_type(fired_item);
    }
    if (static_cast<std::int8_t>(main->weapon_index) < 0) cycle_weapon(0);
    // A refused launch fired nothing: no slot table to rebuild and nothing to announce.
    if (launched) {
        build_craft_weapon_slots(ship);
        if (kind == 4 && ship == capital_ship()) {
            voice_message(8, "JXV86WTO", "JXV86WTO.WAV", 500, 4);
            if (craft_out_of_weapons(ship, 1, 0)) voice_message(8, "JXV86VTO", "JXV86VTO.WAV", 500, 0);
        } else if (kind != 4) {
            voice_message(8, "MAINLOOP_LNCH_MINE", "JXV86ZTO.WAV", 500, 0);
            if (craft_out_of_weapons(ship, 0, 1)) voice_message(8, "JXV87BTO", "JXV87BTO.WAV", 500, 0);
        }
    }
    out_of_weapons_voice();
    return launched;
}

// The life factor of a pilot slot's person (253 the commander); 0 for nobody.
int life_factor_of(int pilot)
{
    return crew_life_factor(crew_pilot(pilot));
}

// A life-factor report: due at 50 or below and more than 4 points under the last one reported.
bool life_report_due(int life, std::int16_t& last_reported)
{
    if (life > 50 || last_reported - life <= 4) return false;
    last_reported = static_cast<std::int16_t>(life);
    return true;
}

void crew_report(int speaker, const char* text, const char* voice)
{
    const char* const voices[] = {voice, nullptr};
    crew_message(speaker, text, voices, 500, 15, 4);
}

void fighter_crew_step(int slot)
{
    ShipRecord* fighter = &fleet_records[slot];
    const int pilot = gamer->assigned_fighter_pilot(slot - 1);
    const int copilot = gamer->assigned_fighter_copilot(slot - 1);
    const int pilot_life = life_factor_of(pilot);
    const int copilot_life = life_factor_of(copilot);
    const bool flown = player_object == fighter;
    if (copilot == NO_CREW || copilot_life > 0) copilot_dead_reported[slot] = false;

    if (pilot_life <= 0) {
        if (pilot == NO_CREW)
            order_halt(fighter);
        else
            kill_object(fighter, nullptr, 1, "Pilot Ejection");
        return;
    }
    // Where the pilot's reports go: the capital ship's crew, the player in this fighter, or nowhere.
    const int speaker = player_in_capital_ship() ? 6 : flown ? 0 : -1;
    char text[256];
    if (copilot == NO_CREW || copilot_life > 0 || !flown) {
        if (life_report_due(pilot_life, fighter->pilot_life) && speaker >= 0) {
            std::snprintf(text, sizeof text, "%s:%s %d%%", object_name(fighter), message_text("MAINLOOP_PILOT_LF"),
                          pilot_life);
            crew_report(speaker, text, "JXV15.WAV");
        }
        // Only an assigned copilot is reported on: a fighter without one has nobody at 0%.
        if (copilot != NO_CREW && life_report_due(copilot_life, fighter->copilot_life) && player_in_capital_ship()) {
            std::snprintf(text, sizeof text, "%s:%s %d%%", object_name(fighter), message_text("MAINLOOP_COPILOT_LF"),
                          copilot_life);
            crew_report(speaker, text, "JXV15.WAV");
        }
    } else if (!copilot_dead_reported[slot]) {
        // Said once for each copilot found dead, not on every frame.
        copilot_dead_reported[slot] = true;
        std::snprintf(text, sizeof text, "%s %s", object_name(fighter), message_text("MAINLOOP_COPILOT_DEAD"));
        crew_report(speaker, text, "BEEP01.WAV");
    }
}

// The reactor's fuel use of one frame: three terms whose divisor is a power figure. A figure of 0
// saturates its term (the fuel is gone at once); the sum is taken wide so that it stays defined.
std::int64_t reactor_consumption(const ShipRecord* ship, int r, int dt)
{
    const int towing = ship->towed ? 25 : 0;
    return std::int64_t(muldiv_saturating(r, dt, ship->power_b)) + muldiv_saturating(r, dt, ship->power_a) +
           muldiv_saturating(towing, dt, ship->power_a);
}

void reactor_step(ShipRecord* ship, int dt)
{
    if (ship->fuel < 0) {
        // This frame refills or shuts down; nothing is consumed.
        if (in_stock(ITEM_REACTOR_FUEL)) {
            ship->fuel += 10000;
            gamer->add_items(ITEM_REACTOR_FUEL, -1);
        } else {
            voice_message(1, "JXV97ACE", "JXV97ACE.WAV", 500, 4);
            reactor_stop(ship);
            tractor_release(ship);
            engines_stop(ship);
            ship->fuel = 0;
        }
        return;
    }
    if (!ship->reactor_running) return;
    const int r = std::clamp(2 * ship_system_status(CONSUMER_REACTOR), 0, 20);
    if (r < 10) engines_stop(ship);
    const std::int64_t left = std::int64_t(ship->fuel) - reactor_consumption(ship, r, dt);
    ship->fuel = static_cast<std::int32_t>(std::clamp<std::int64_t>(left, std::numeric_limits<std::int32_t>::min(),
                                                                    std::numeric_limits<std::int32_t>::max()));
}

} // namespace

WorldObject* ship_fire_weapon(ShipRecord* ship, int group)
{
    if (!ship || ship->anomaly_link) return nullptr;
    switch (group) {
    case 1:
    case 3: {
        const int cost = weapon_boost_cost(ship);
        const bool volley = ship->special_volley && special_volley_available(ship);
        if (cost == 0 && !volley) return nullptr;
        if (group == 1 && ship == capital_ship() && volley) {
            update_gun_points(ship);
            return nullptr;
        }
        const ObjectDefinition* def = ship->definition;
        const int count = !def ? 0 : group == 1 ? def->gun_count : def->turret_count;
        return fire_volley(ship, group == 1 ? LAUNCH_GUN : LAUNCH_TURRET_LEAD, count, cost);
    }
    case 4:
    case 8:
        return fire_designated_weapon(ship);
    case 5:
        return ship_launch(ship->region, LAUNCH_ESCAPE_POD, 0, ship->target, ship, 0, nullptr, 1.0f, -1);
    default:
        return nullptr;
    }
}

void out_of_weapons_voice()
{
    if (player_in_capital_ship() && craft_out_of_weapons(capital_ship(), 1, 1)) sound_queue_delayed("JXV28.WAV", 60000);
}

void launch_mtd_missiles()
{
    ShipRecord* ship = capital_ship();
    if (!ship->missiles_ready || !ship->designations) return;
    if (!request_craft_power(ship, CONSUMER_WEAPONS, 5)) return;
    for (int i = 1; i < 9; ++i) {
        MtdState& designation = ship->designations[i];
        if (static_cast<std::int8_t>(designation.weapon_index) < 0 || designation.state != 2 || !designation.target)
            continue;
        const int kind = weapon_slot_kind(ship, i);
        const int weapon_class = weapon_class_by_item(craft_weapon_slot_class(ship, i));
        if (weapon_class == NO_ITEM_CLASS) continue;
        // Designation i is hard point i, which launches from tube i; only a missile that left spends its slot.
        MovingObject* missile =
            ship_launch(ship->region, LAUNCH_MISSILE, i, designation.target, ship, weapon_class, nullptr, 1.0f, -1);
        if (missile) refill_fired_slot(ship, i);
        if (missile && kind == 4) {
            build_craft_weapon_slots(ship);
            sound_play("MISSILE_LAUNCH1.WAV", nullptr, missile, 0.0f, 1.0f, 0.0f);
            if (player_in_capital_ship()) {
                voice_message(8, "JXV86WTO", "JXV86WTO.WAV", 500, 4);
                if (craft_out_of_weapons(ship, 1, 0)) voice_message(8, "JXV86VTO", "JXV86VTO.WAV", 500, 0);
                out_of_weapons_voice();
            }
        } else if (!missile && player_in_capital_ship()) {
            voice_message(8, "JXV87STO", "JXV87STO.WAV", 1000, 4);
        }
        designation.Clear();
    }
}

void fighter_crew_status()
{
    if (!gamer) return;
    for (int slot = 1; slot <= 16; ++slot)
        if (fleet_records[slot].state == SLOT_IN_USE) fighter_crew_step(slot);
}

void fighter_crew_reports_clear()
{
    std::fill(std::begin(copilot_dead_reported), std::end(copilot_dead_reported), false);
}

void power_balance_step()
{
    if (gamer && gamer->spare_power() < 0) gamer->rebalance_power();
}

void capital_ship_resource_step()
{
    ShipRecord* ship = capital_ship();
    if (!gamer) return;
    const int dt = frame_ms;

    if (ship->towed && ship_system_status(CONSUMER_TRACTOR) < 5) {
        tractor_release(ship);
        voice_message(1, "JXV96PCE", "JXV96PCE.WAV", 1000, 4);
    }

    if (!ship->anomaly_link && cloak_engaged(ship)) {
        if (ship_system_status(CONSUMER_CLOAK) < 10) {
            cloak_off(ship);
            voice_message(1, "JXV96PCE", "JXV96PCE.WAV", 1000, 4);
        } else {
            ship->cloak_fuel -= dt;
            if (ship->cloak_fuel < 0) {
                if (in_stock(ITEM_CLOAK_FUEL)) {
                    ship->cloak_fuel += cloak_detection_ready(ship) ? 24000 : 6000;
                    gamer->add_items(ITEM_CLOAK_FUEL, -1);
                } else {
                    voice_message(1, "JXV97CCE", "JXV97CCE.WAV", 500, 4);
                    cloak_off(ship);
                }
            }
        }
    }

    std::int64_t exposure = ship->cloak_exposure_ms;
    if (cloak_engaged(ship)) {
        const std::int64_t before = exposure;
        exposure += dt;
        for (int mark : EXPOSURE_WARNINGS)
            if (before < mark && exposure >= mark) sound_queue_delayed("JXV15.WAV", 1000);
    } else {
        exposure -= std::int64_t(muldiv_saturating(2 * dt, system_condition_of(SYSTEM_CLOAK), 300)) + 1;
    }
    ship->cloak_exposure_ms = static_cast<std::int32_t>(std::clamp<std::int64_t>(exposure, 0, EXPOSURE_MAX));

    if (ship->shield_power != 0) {
        const int divisor = in_stock(ITEM_SHIELD_UPGRADE) ? 6000000 : 1000000;
        ship->shield_energy -= muldiv_saturating(ship->shield_drain, dt, divisor) + 1;
        if (system_condition_of(SYSTEM_SHIELD) == 0 || ship_system_status(CONSUMER_SHIELD) == 0) shields_off(ship);
    }
    if (ship->shield_energy <= 0) {
        ship->shield_energy = 0;
        if (in_stock(ITEM_SHIELD_ENERGY)) {
            ship->shield_energy += 5000;
            gamer->add_items(ITEM_SHIELD_ENERGY, -1);
        } else if (ship->shield_power != 0) {
            voice_message(1, "JXV97BCE", "JXV97BCE.WAV", 500, 4);
            shields_off(ship);
        }
    }

    reactor_step(ship, dt);
}
