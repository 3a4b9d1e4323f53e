// commander-script's commands on the ship's stores, power and equipment readiness.
#include "tools/crew/commander_stores.h"
#include "tools/crew/commander_helpers.h"
#include "tools/common/tool_numbers.h"

#include "crew/craft_readiness.h"
#include "crew/craft_weapons.h"
#include "crew/crew_member.h"
#include "crew/crew_messages.h"
#include "crew/record_image.h"
#include "crew/gamer.h"
#include "world/fleet_records.h"
#include "crew/report_queue.h"
#include "data/asset_classes.h"
#include "data/item_defs.h"

#include <algorithm>
#include <cstdio>

// Carries out the script's commands on stores, power, weapons and drives, and prints the figures
// the game's own methods give. commander_stores_command checks the numbers, makes the game calls
// and prints the answers or the state afterwards. That state lives in the global gamer and in the
// capital ship's entry of fleet_records, so changes last into the commands that follow.
// commander_fit_class rebuilds it for another ship class and calls commander_new_game_power on the
// way, once the class and its systems are in place.
const char commander_stores_usage[] =
    "  add-items K N           add (negative: remove) N of item kind K; the excess and the count\n"
    "  add-reserve K N         add (negative: remove) N of item kind K to the transporter's reserve; the\n"
    "                          excess and the reserve's count\n"
    "  item K                  item kind K: count, reserve, listed, bay code and bay used, unit size\n"
    "  bays                    space left in the four bays and the reserve; transfer-list load; cargo value\n"
    "  transfer K N            put N of kind K on the transfer list (negative: take off); what was taken\n"
    "  commit-transfer         take the transfer list aboard; what stays listed\n"
    "  reload-slot S           reload weapon slot S (0..19) or mine bay S - 20 (20..29) from the stores\n"
    "  reload-probe S          reload probe slot S (0..9)\n"
    "  allocate SLOT CHANGE    change a power slot's allotment; the power and the reports given\n"
    "  power                   the POWER list with each slot's allotment, then the output and spare\n"
    "  on-station N ABILITY    person N (new-game first) aboard and on station with the ability (0..255)\n"
    "  ready                   the capital ship's readiness answers; the random weapon's check says why not\n"
    "  jump-cost [FIRST SECOND] the hyperjump's energy cost (with the two drive upgrades set first)\n"
    "  boost SETTING CHARGE    the capital ship's IOD setting (0..10) and charge (0..30000); the boost cost\n";

namespace {

void print_item(int k)
{
    // The bay appears twice: first the code from item_cargo_bay, then what bay_index makes of that
    // code.
    std::printf("item %d count %d reserve %d listed %d bay %d used %d size %d\n", k, gamer->item_count(k),
                gamer->reserve_count(k), gamer->transfer_list[k], item_cargo_bay(k),
                gamer->bay_index(item_cargo_bay(k)), item_component_disp(k));
}

// The capital ship's fleet record, in its slot.
ShipRecord* capital_record()
{
    // The slot number and the capital-ship mark are written at each use, so the checks that take
    // this record find them set whatever ran before.
    ShipRecord* ship = &fleet_records[FLEET_CAPITAL_SHIP];
    ship->fleet_slot = FLEET_CAPITAL_SHIP;
    ship->is_capital_ship = 1;
    return ship;
}

} // namespace

// The order of the steps matters. The model comes first because later steps ask ship_asset() for
// the class; people let go of their rooms before the rooms are dropped; systems are attached once
// the new rooms exist; and power is dealt out from the new class's list of consumers.
void commander_fit_class(const char* model)
{
    set_text(gamer->asset_model, model);
    // With the old class still cached, ship_asset() could go on answering for the previous model.
    gamer->asset_cache = nullptr;
    gamer->init_ship_systems();
    // Limits which shuttles carry other craft: with 2 in the class, shuttles 0 and 1 get numbers 0
    // and 1, and the others keep what shuttle_bay_init gave them. The loads are written after that
    // call so that it cannot overwrite them.
    const int other_craft = asset_oc_count(gamer->ship_asset());
    for (int k = 0; k < CRAFT_RECORD_COUNT; ++k) {
        gamer->fighters[k].fighter_bay_init(k);
        gamer->bay_fighter[k] = static_cast<std::uint8_t>(k);
        gamer->shuttles[k].shuttle_bay_init(k);
        // As a new game loads them: drone k aboard shuttle k, and other craft k while the class has it.
        gamer->shuttles[k].carried_drone = static_cast<std::uint8_t>(k);
        if (k < other_craft) gamer->shuttles[k].carried_oc = static_cast<std::uint8_t>(k);
        gamer->other_craft[k].oc_bay_init(k);
        gamer->drones[k].drone_bay_init();
    }
    // The people leave the rooms that go.
    auto unplace = [](CrewMember* person) {
        // A post without a person gives null and is passed over.
        if (!person) return;
        person->clear_room();
        person->target_room = nullptr;
        person->target_room_id = -1;
    };
    // This has to come before locations is reset, or people would keep pointing at rooms that are
    // gone. The engineers at posts 20 to 29 are reached through system_engineers, in addition to
    // the roster.
    for (int index = 0; index < ROSTER_SIZE; ++index) unplace(gamer->crew_member(index));
    for (int post = 20; post < 30; ++post) unplace(gamer->system_engineers[post].get());
    gamer->locations.reset();
    gamer->build_ship_locations();
    gamer->attach_ship_systems();
    commander_new_game_power();
    gamer->reset_ship_stores();
}

// Works in passes, the later ones overriding the earlier: all 20 slots go to 0, the class's slots
// get their maximum, then the exceptions are written. Nothing builds on the old allotments, so a
// second call for the same class gives the same result.
void commander_new_game_power()
{
    const AssetClass* c = gamer->ship_asset();
    for (int slot = 0; slot < 20; ++slot) gamer->power[slot] = 0;
    // At most 19 slots are filled even if the class lists more, so power[19] keeps the 0 it got
    // above.
    const int slots = std::min(asset_consumer_count(c), 19);
    for (int slot = 0; slot < slots; ++slot)
        gamer->power[slot] = static_cast<std::int16_t>(gamer->power_entry_at(slot).second_figure);
    for (int consumer : {0, 3}) {
        // The half is worked out from the class figure, not from the allotment just written, and
        // rounds down: 25 gives 12. A slot number of 19 or more is left alone, as it lies past the
        // slots filled above.
        const int slot = gamer->ship_consumer_slot(consumer);
        if (slot < 19) gamer->power[slot] = static_cast<std::int16_t>(gamer->power_entry_at(slot).second_figure / 2);
    }
    const int cloning = gamer->ship_consumer_slot(18);
    if (cloning < 19) gamer->power[cloning] = 0;
}

bool commander_stores_command(const std::vector<std::string>& w, std::string& error, bool& handled)
{
    // Set before anything is parsed, so a bad number returns false as the error of a known
    // command. Only the end of the function clears it.
    handled = true;
    const std::string& c = w[0];
    int a = 0, b = 0;
    if (c == "add-items" && w.size() == 3) {
        // Removal goes through the same call with a negative N, so the range is that of a signed
        // 16-bit number.
        if (!command_number(w[1], "K", 0, ITEM_KIND_COUNT - 1, a, error) || !command_number(w[2], "N", -32768, 32767, b, error))
            return false;
        const int excess = gamer->add_items(a, b);
        std::printf("add-items %d %d excess %d count %d\n", a, b, excess, gamer->item_count(a));
        return true;
    }
    if (c == "add-reserve" && w.size() == 3) {
        if (!command_number(w[1], "K", 0, ITEM_KIND_COUNT - 1, a, error) || !command_number(w[2], "N", -32768, 32767, b, error))
            return false;
        const int excess = gamer->add_reserve_items(a, b);
        std::printf("add-reserve %d %d excess %d reserve %d\n", a, b, excess, gamer->reserve_count(a));
        return true;
    }
    if (c == "item" && w.size() == 2) {
        if (!command_number(w[1], "K", 0, ITEM_KIND_COUNT - 1, a, error)) return false;
        print_item(a);
        return true;
    }
    if (c == "bays" && w.size() == 1) {
        std::printf("bays %d %d %d %d reserve %d transfer-load %d cargo-value %lld\n", gamer->pod_capacity[0],
                    gamer->pod_capacity[1], gamer->pod_capacity[2], gamer->pod_capacity[3], gamer->stores_limit(),
                    gamer->transfer_list_load(), static_cast<long long>(gamer->total_cargo_value()));
        return true;
    }
    if (c == "transfer" && w.size() == 3) {
        if (!command_number(w[1], "K", 0, ITEM_KIND_COUNT - 1, a, error) || !command_number(w[2], "N", -32768, 32767, b, error))
            return false;
        // What was taken can differ from the N asked for, so the listed count and the load are
        // read back after the call instead of being worked out from N.
        const int taken = gamer->add_to_transfer_list(a, b);
        std::printf("transfer %d %d taken %d listed %d load %d\n", a, b, taken, gamer->transfer_list[a],
                    gamer->transfer_list_load());
        return true;
    }
    if (c == "commit-transfer" && w.size() == 1) {
        gamer->commit_transfer_list();
        std::printf("commit-transfer load %d\n", gamer->transfer_list_load());
        // Only kinds with something left on the list get a line; a list that was taken aboard
        // whole prints the load line alone.
        for (int k = 0; k < ITEM_KIND_COUNT; ++k)
            if (gamer->transfer_list[k] != 0) std::printf("listed %d %d\n", k, gamer->transfer_list[k]);
        return true;
    }
    if (c == "reload-slot" && w.size() == 2) {
        if (!command_number(w[1], "S", 0, 29, a, error)) return false;
        // One number covers two arrays: 0 to 19 are weapon slots and 20 to 29 are mine bays 0 to
        // 9, so S 23 means mine_bay[3].
        if (a < 20) {
            gamer->reload_weapon_slot(a);
            // Read after the reload, which may have changed it. EMPTY_ITEM stands for no item, so
            // item_count is not asked about it and the count is printed as 0.
            const int item = gamer->weapon_slot_item[a];
            std::printf("reload-slot %d item %d count %d\n", a, item, item == EMPTY_ITEM ? 0 : gamer->item_count(item));
        } else {
            gamer->reload_mine_bay(a - 20);
            const int item = gamer->mine_bay[a - 20];
            std::printf("reload-slot %d item %d count %d\n", a, item, item == EMPTY_ITEM ? 0 : gamer->item_count(item));
        }
        return true;
    }
    if (c == "reload-probe" && w.size() == 2) {
        if (!command_number(w[1], "S", 0, 9, a, error)) return false;
        gamer->reload_probe(a);
        std::printf("reload-probe %d item %d state %d\n", a, gamer->probe_item[a], gamer->probe_state[a]);
        return true;
    }
    if (c == "allocate" && w.size() == 3) {
        if (!command_number(w[1], "SLOT", -32768, 32767, a, error) || !command_number(w[2], "CHANGE", -32768, 32767, b, error))
            return false;
        with_reports([&] { gamer->allocate_power(a, b); });
        std::printf("allocate %d %d power %d spare %d\n", a, b, gamer->consumer_power(a), gamer->spare_power());
        return true;
    }
    if (c == "power" && w.size() == 1) {
        const AssetClass* cls = gamer->ship_asset();
        // The same limit of 19 as in commander_new_game_power, so the list covers just the slots
        // that function fills.
        const int slots = std::min(asset_consumer_count(cls), 19);
        for (int slot = 0; slot < slots; ++slot) {
            const AssetPowerEntry& e = gamer->power_entry_at(slot);
            std::printf("slot %d \"%s\" minimum %d maximum %d power %d\n", slot, e.consumer.c_str(), e.needed_power,
                        e.second_figure, gamer->power[slot]);
        }
        std::printf("power reactor %d reserve %d output %d in-use %d spare %d required %d maximum %d\n",
                    gamer->reactor_power(), gamer->reserve_output(), gamer->total_power_output(),
                    gamer->power_in_use(), gamer->spare_power(), gamer->total_power_required(),
                    gamer->total_power_maximum());
        return true;
    }
    if (c == "on-station" && w.size() == 3) {
        if (!command_number(w[1], "N", 0, 236, a, error) || !command_number(w[2], "ABILITY", 0, 255, b, error)) return false;
        CrewMember* person = gamer->crew_member(a);
        // The roster has nobody to return until a game has been started, so the command fails with
        // a hint instead of touching a null person.
        if (!person) {
            error = "no crew yet (new-game first)";
            return false;
        }
        // Touches three flags only: present is set, vacant and dead are cleared, and the rest of
        // the state stays. The cast brings the int result back to 16 bits.
        person->state = static_cast<std::uint16_t>((person->state | CREW_PRESENT) & ~(CREW_VACANT | CREW_DEAD));
        person->location_code = LOCATION_ON_STATION;
        person->ability = static_cast<std::uint8_t>(b);
        std::printf("on-station %d ability %d\n", a, b);
        return true;
    }
    if (c == "ready" && w.size() == 1) {
        ShipRecord* ship = capital_record();
        std::printf("ready quick-jump %d cloak-detection %d special-volley %d fire-control %d guns %d launchers %d "
                    "out-of-weapons %d mines-out %d\n",
                    quick_jump_ready(ship), cloak_detection_ready(ship), special_volley_available(ship),
                    fire_control_condition(ship), guns_available(ship), launchers_available(ship),
                    craft_out_of_weapons(ship, 1, 0), craft_out_of_weapons(ship, 0, 1));
        std::printf("turrets %d %d %d\n", turret_readiness(0), turret_readiness(1), turret_readiness(2));
        // random_weapon_checks returns only yes or no, and its reasons go out as crew messages.
        // The observer is swapped for this one call to print them as "said" lines ahead of the
        // result, then put back so that later commands do not print their messages this way.
        const MessageObserver saved = message_observer;
        message_observer = [](const CrewMessage& m) { std::printf("said %s\n", m.text); };
        const bool armed = random_weapon_checks(ship);
        message_observer = saved;
        std::printf("random-weapon %d\n", armed);
        return true;
    }
    if (c == "jump-cost" && (w.size() == 1 || w.size() == 3)) {
        // The two upgrades are stored in gamer, so a later jump-cost without numbers still counts
        // with them.
        if (w.size() == 3) {
            if (!command_number(w[1], "FIRST", 0, 255, a, error) || !command_number(w[2], "SECOND", 0, 255, b, error)) return false;
            gamer->upgrades[0] = static_cast<std::uint8_t>(a);
            gamer->upgrades[1] = static_cast<std::uint8_t>(b);
        }
        // A quick jump costs a flat 10 in place of the computed energy. With a computed cost of 40
        // the line reads "jump-cost 40 quick-jump 1 cost 10", or "jump-cost 40 quick-jump 0 cost
        // 40" when the quick jump is not ready.
        const bool quick = quick_jump_ready(capital_record());
        std::printf("jump-cost %d quick-jump %d cost %d\n", jump_energy_cost(), quick, quick ? 10 : jump_energy_cost());
        return true;
    }
    if (c == "boost" && w.size() == 3) {
        if (!command_number(w[1], "SETTING", 0, 10, a, error) || !command_number(w[2], "CHARGE", 0, 30000, b, error)) return false;
        ShipRecord* ship = capital_record();
        // Both values stay in the fleet record afterwards, and ready and jump-cost work on that
        // same record.
        ship->iod_setting = static_cast<std::uint8_t>(a);
        ship->weapon_charge = b;
        std::printf("boost %d %d cost %d\n", a, b, weapon_boost_cost(ship));
        return true;
    }
    handled = false;
    return false;
}
