// Readiness of the fleet craft's equipment: power requests, fire control, guns and launchers, the
// jump drives, the cloak detector, the special volley, the random weapon and the turrets.
#include "crew/craft_readiness.h"

#include "core/integer_math.h"
#include "core/start_switches.h"
#include "crew/craft_weapons.h"
#include "crew/crew_member.h"
#include "crew/crew_messages.h"
#include "crew/gamer.h"
#include "data/alliance.h"
#include "data/asset_classes.h"
#include "data/object_definitions.h"
#include "commands/object_queries.h"
#include "data/connect.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/model_tags.h"
#include "flight/craft_movement.h"
#include "world/fleet_records.h"

namespace {

enum : int {
    ROSTER_CHIEF_ENGINEER = 1,
    ROSTER_FLIGHT_OFFICER = 2,
    ROSTER_NAVIGATION_OFFICER = 4,
    ROSTER_RESEARCH_ENGINEER = 7,
    ROSTER_TACTICAL_OFFICER = 8,
};

constexpr int ITEM_SUBSPACE_DEVICE = 435;
constexpr int ITEM_CLOAK_DETECTOR = 437;
constexpr int ITEM_RANDOM_WEAPON = 438;
constexpr int ITEM_RANDOM_DECODER = 439;
constexpr int ITEM_QUICK_JUMP_DRIVE = 441;
constexpr int ITEM_SPECIAL_VOLLEY = 444;

bool is_capital(const DynamicObject* craft)
{
    return craft && craft->fleet_slot == FLEET_CAPITAL_SHIP;
}

const AssetClass* class_of(const DynamicObject* craft)
{
    return craft_asset_class(craft);
}

const char* slot_class_name(int slot)
{
    return asset_name(fleet_slot_asset(slot)).c_str();
}

// The class has system n; a craft without a class lacks nothing.
bool has_system(const DynamicObject* craft, int n)
{
    const AssetClass* c = class_of(craft);
    return !c || c->HasSystem(n);
}

int condition(int n)
{
    return gamer ? gamer->systems[n].condition : 100;
}

int power(int consumer)
{
    return ship_system_status(consumer);
}

bool in_stock(int item)
{
    return gamer && gamer->item_count(item) > 0;
}

CrewMember* officer(int roster)
{
    CrewMember* c = gamer ? gamer->crew_member(roster) : nullptr;
    return c && c->is_aboard() ? c : nullptr;
}

bool on_station(const CrewMember* c)
{
    return c && c->location() == LOCATION_ON_STATION;
}

// Systems 2, 50, 51, 52 and 54 (the jump drive's) all at least at the condition.
bool drive_systems_at(int least)
{
    for (int n : {2, 50, 51, 52, 54})
        if (condition(n) < least) return false;
    return true;
}

void random_weapon_message(const char* text)
{
    static const char* const voices[] = {"BEEP12.WAV", nullptr};
    crew_message(0, text, voices, 1000, 15, 0);
}

int mean_of(int a, int b)
{
    return (a + b) / 2;
}

} // namespace

// Any slot outside 1 to 48, including the -1 of a null craft, falls through to the player's ship
// class. Within that range the lists apply while the capital ship's record is active, so slot 35
// is OC entry 2; slots 16, 32 and 48 first try their own stored class.
AssetClass* fleet_slot_asset(int slot)
{
    if ((slot == 16 || slot == 32 || slot == 48) && fleet_records[slot].asset) return fleet_records[slot].asset;
    AssetClass* ship = player_asset_record();
    if (slot >= 1 && slot <= 48 && ship_record_active(&fleet_records[FLEET_CAPITAL_SHIP])) {
        if (slot <= 16) return asset_fc_class(ship, slot - 1);
        if (slot <= 32) return asset_sc_class(ship, slot - 17);
        return asset_oc_class(ship, slot - 33);
    }
    return ship;
}

AssetClass* craft_asset_class(const DynamicObject* craft)
{
    return fleet_slot_asset(craft ? craft->fleet_slot : -1);
}

const char* fc_class_name(int n)
{
    return n >= 0 && n < 16 ? slot_class_name(n + 1) : "";
}

const char* sc_class_name(int n)
{
    return n >= 0 && n < 16 ? slot_class_name(n + 17) : "";
}

const char* oc_class_name(int n)
{
    return n >= 0 && n < 16 ? slot_class_name(n + 33) : "";
}

const char* flight_mode_tag(const ShipRecord* craft)
{
    if (!craft) return nullptr;
    // The tests run in order of priority: a towed craft shows as towed even with its engines
    // stopped, and the anomaly tag comes before the planet tests. Away from a planet's surface no
    // further tag applies.
    if (is_under_tow(craft)) return " TOWED ";
    if (!craft->engines_running) return " OFF ";
    if (craft->anomaly_link) return " H/S ";
    if (!craft->region || !craft->region->planet_surface) return nullptr;
    if (!craft->is_other_craft) {
        if (craft->action == ACTION_LAND) return " LAND ";
        if (craft->on_ground) return " TAXI "; // standing on the ground a craft taxis
    }
    if (object_is_afloat(craft)) return " FLOAT ";
    if (craft->is_other_craft) return nullptr;
    // The ground-handling mode, which nothing in the game sets (see ShipRecord::ground_mode).
    if (craft->ground_mode == 1) return " VTOL ";
    if (craft->ground_mode == 2) return " TAXI ";
    return nullptr;
}

bool naval_oc_has_mount(ShipRecord* craft)
{
    if (!craft || !craft->iod_option || !craft->is_other_craft || !craft->definition || craft->definition->kind != 17)
        return false;
    if (!weapon_mount_exists(craft, craft->mount_group, craft->mount_index)) return false;
    return weapon_mount_exists(craft, 0, 1);
}

// Not a pure query: for the capital ship a shortfall is allocated from spare power. If the
// consumer has 3 and 5 are asked, 2 are moved; if the spare power is smaller than that, nothing
// changes and the request fails. Without a player object every request passes.
bool request_craft_power(ShipRecord* craft, int consumer, int amount)
{
    if (!player_object) return true;
    if (!craft) return false;
    if (is_capital(craft)) {
        if (!craft->reactor_running) return false;
        if (!gamer) return true;
        const int shortfall = amount - power(consumer);
        if (shortfall <= 0) return true;
        if (gamer->spare_power() < shortfall) return false;
        gamer->allocate_power(gamer->ship_consumer_slot(consumer), shortfall);
        return true;
    }
    if (craft->engines_running) return true;
    // With its engines stopped a small craft depends on its store: full energy 32767 gives 6, so
    // consumer 1 asking 5 passes, while consumer 7 asking 5 needs 35 and fails. The 64-bit product
    // cannot overflow.
    return std::int64_t{consumer} * amount < craft->energy / 5000;
}

bool hud_panel_powered(ShipRecord* player, int consumer, int amount)
{
    if (player && player->on_foot) return true;
    return request_craft_power(player, consumer, amount);
}

bool guns_available(ShipRecord* craft)
{
    if (!craft || !craft->definition || craft->definition->gun_count <= 0) return false;
    // The system that works the guns has a different number for each type of craft: 24, 11 and 8.
    // A craft of none of these types gets false, whatever its gun count.
    if (is_capital(craft)) return has_system(craft, 24);
    if (craft->is_fighter) return has_system(craft, 11);
    if (craft->is_other_craft) return has_system(craft, 8);
    return false;
}

bool launchers_available(ShipRecord* craft)
{
    if (!craft) return false;
    if (is_capital(craft))
        return craft->definition && craft->definition->tube_count > 0 && has_system(craft, 13) &&
               (has_system(craft, 25) || has_system(craft, 28));
    if (craft->is_fighter) return has_system(craft, 5);
    if (craft->is_other_craft) return has_system(craft, 4);
    return false;
}

int turret_readiness(int turret)
{
    if (!gamer) return 100;
    const AssetClass* c = gamer->ship_asset();
    auto has = [c](int n) { return !c || c->HasSystem(n); };
    // The turn picks among the turret systems that are present. With 27 missing and 61 and 62
    // present the count is 2: turn 0 moves on to case 1 and turn 1 to case 2.
    const int count = (has(27) ? 1 : 0) + (has(61) ? 1 : 0) + (has(62) ? 1 : 0);
    if (count == 0) return 100;
    // The turn is shifted past a missing system 27 and then past a missing 61, whatever the turn.
    int k = turret % count;
    if (k < 0) k += count;
    if (!has(27)) ++k;
    if (!has(61)) ++k;
    switch (k) {
    // Power 5 returns the condition itself; power 3 at condition 80 gives 48, and power above 5
    // can take the result past 100.
    case 0: return muldiv_saturating(power(10), condition(27), 5);
    case 1: return muldiv_saturating(power(11), condition(61), 5);
    case 2: return muldiv_saturating(power(12), condition(62), 5);
    default: return 100;
    }
}

bool fire_control_ok(DynamicObject* craft)
{
    if (!craft || craft->life_state != LIFE_ACTIVE || craft->disabled || craft->condition < 50) return false;
    if (craft->cloak_state != 0) return false;
    const ObjectDefinition* d = craft->definition;
    if (!d || d->kind < 22 || d->kind > 24) return false;
    if (is_capital(craft)) return has_system(craft, 13);
    // Fighters need system 2, while slots 17 to 48 are refused outright. For what remains a script
    // id is enough, unless the object is a person; without one the caste must be valid and its
    // level above 1.
    const int slot = craft->fleet_slot;
    if (slot >= 1 && slot <= 16) return has_system(craft, 2);
    if (slot >= 17 && slot <= 48) return false;
    if (definition_is_person(d)) return false;
    if (object_has_script_id(craft)) return true;
    const int caste = craft->caste;
    return caste >= 0 && caste < CASTE_COUNT && caste_levels[caste] > 1;
}

bool has_capital_system20(ShipRecord* craft)
{
    return is_capital(craft) && has_system(craft, 20);
}

bool launchers_alt_available(ShipRecord* craft)
{
    return is_capital(craft) && craft->definition && craft->definition->tube_count > 0 && has_system(craft, 13) &&
           (has_system(craft, 26) || has_system(craft, 25) || has_system(craft, 28));
}

bool system27_group_usable(ShipRecord* craft)
{
    if (!is_capital(craft) || !craft->definition || craft->definition->turret_count <= 0) return false;
    // The class of the craft the player controls.
    const DynamicObject* player = player_object;
    return has_system(player, 27) || has_system(player, 61) || has_system(player, 62);
}

bool item435_ready(ShipRecord* craft)
{
    if (cheat_mode) return true;
    // The stock test must stand before item_state, since it is also what proves that a commander
    // record exists.
    if (!is_capital(craft) || !in_stock(ITEM_SUBSPACE_DEVICE) || gamer->item_state(ITEM_SUBSPACE_DEVICE) != 2)
        return false;
    const CrewMember* flight = officer(ROSTER_FLIGHT_OFFICER);
    const CrewMember* research = officer(ROSTER_RESEARCH_ENGINEER);
    const CrewMember* navigation = officer(ROSTER_NAVIGATION_OFFICER);
    if (!flight || !research || !navigation || research->ability < 75) return false;
    if (!on_station(flight) || !on_station(research) || !on_station(navigation)) return false;
    return power(3) >= 10 && power(6) >= 5 && drive_systems_at(51);
}

// Returns the weapon charge the boost takes, or 0 when no boost is possible. The power request
// comes first, so it may already have allocated spare power when a later test returns 0.
int weapon_boost_cost(ShipRecord* craft)
{
    if (!craft || !request_craft_power(craft, 7, 5)) return 0;
    if (craft->iod_setting == 0) return 0;
    if (craft->gun_points) {
        const GunPoint& gun = craft->gun_points[0];
        const auto& table = object_definitions.table;
        // The index is checked against the table before the flags are read. While the first gun
        // point's fire_ms is nonzero, a definition with flag 0x20000 rules the boost out.
        if (gun.fire_ms != 0 && gun.definition_index >= 0 && gun.definition_index < static_cast<int>(table.size()) &&
            (table[gun.definition_index].flags & 0x20000))
            return 0;
    }
    // Setting 1 costs 11 x 30000 / 20 = 16500 and setting 10 the full 30000, the highest charge
    // update_ship_records leaves; a charge below the cost yields 0.
    const int cost = (craft->iod_setting + 10) * 30000 / 20;
    return craft->weapon_charge >= cost ? cost : 0;
}

int fire_control_condition(ShipRecord* craft)
{
    // This test comes before the one for the commander, so a craft that fails fire_control_ok gets
    // 0 even without a commander record, and one that passes then gets 100.
    if (!craft || !fire_control_ok(craft)) return 0;
    if (!gamer) return 100;
    const int slot = craft->fleet_slot;
    if (craft->is_fighter && slot >= 1 && slot <= 16) return gamer->fighters[slot - 1].systems[2].condition;
    if (is_capital(craft)) return mean_of(condition(13), condition(12));
    if (craft->is_shuttle && slot >= 17 && slot <= 32) return gamer->shuttles[slot - 17].systems[8].condition;
    if (craft->is_other_craft && slot >= 33 && slot <= 48) {
        const OtherCraftRecord& c = gamer->other_craft[slot - 33];
        return mean_of(c.systems[11].condition, c.systems[4].condition);
    }
    return 0;
}

bool quick_jump_ready(DynamicObject* craft)
{
    if (!is_capital(craft) || !in_stock(ITEM_QUICK_JUMP_DRIVE)) return false;
    const CrewMember* flight = officer(ROSTER_FLIGHT_OFFICER);
    const CrewMember* navigation = officer(ROSTER_NAVIGATION_OFFICER);
    // Ability 50 in one of the two officers is enough, but both must be aboard and on station.
    if (!flight || !navigation || (flight->ability < 50 && navigation->ability < 50)) return false;
    if (!on_station(flight) || !on_station(navigation)) return false;
    // The drive systems need 16 here, below the 20 that jump_energy_cost asks for, so a worn drive
    // can pass this test while the normal cost reads 0.
    return power(3) >= 5 && power(6) >= 5 && drive_systems_at(16);
}

int jump_energy_cost()
{
    if (!gamer || !drive_systems_at(20)) return 0;
    // Entries past the tables (a damaged save) read as the first.
    static const int first_costs[7] = {30, 25, 20, 15, 10, 5, 0};
    static const int second_costs[5] = {25, 20, 15, 10, 5};
    // Upgrades 2 and 1 cost 20 + 20 = 40, and the best pair, 6 and 4, costs 0 + 5 = 5. Since the
    // second table ends at 5, a result of 0 can only mean that no jump is possible.
    const int a = gamer->upgrades[0] < 7 ? gamer->upgrades[0] : 0;
    const int b = gamer->upgrades[1] < 5 ? gamer->upgrades[1] : 0;
    return first_costs[a] + second_costs[b];
}

bool cloak_detection_ready(DynamicObject* craft)
{
    if (!is_capital(craft) || !in_stock(ITEM_CLOAK_DETECTOR)) return false;
    const CrewMember* research = officer(ROSTER_RESEARCH_ENGINEER);
    const CrewMember* chief = officer(ROSTER_CHIEF_ENGINEER);
    const CrewMember* tactical = officer(ROSTER_TACTICAL_OFFICER);
    // The research and chief engineers need ability 75; the tactical officer just has to be aboard
    // and on station.
    if (!research || !chief || !tactical || research->ability < 75 || chief->ability < 75) return false;
    if (!on_station(research) || !on_station(chief) || !on_station(tactical)) return false;
    return power(7) >= 5 && power(4) >= 5 && has_system(craft, 20) && condition(20) >= 51;
}

bool can_arm_random_weapon(ShipRecord* ship)
{
    return cloak_detection_ready(ship);
}

bool special_volley_available(ShipRecord* craft)
{
    if (!is_capital(craft) || !in_stock(ITEM_SPECIAL_VOLLEY)) return false;
    return power(9) >= 5 && power(7) >= 5 && power(4) >= 5 && has_system(craft, 13) && condition(13) >= 26;
}

bool random_weapon_checks(ShipRecord* craft)
{
    if (!is_capital(craft)) {
        random_weapon_message("RANDOM WEAPON MUST BE DEPLOYED FROM THE CC");
        return false;
    }
    const CrewMember* research = officer(ROSTER_RESEARCH_ENGINEER);
    const CrewMember* chief = officer(ROSTER_CHIEF_ENGINEER);
    const CrewMember* tactical = officer(ROSTER_TACTICAL_OFFICER);
    // These messages are independent of one another and do not return, so several can be said in
    // one call; a missing officer is then caught again by the tests below.
    if (!has_system(craft, 13)) random_weapon_message("WE ARE NOT EQUIPPED WITH A WEAPONS COMPUTER");
    if (!research) random_weapon_message("NEED A RESEARCH ENGINEER TO ARM THE WEAPON");
    if (!chief) random_weapon_message("NEED CHIEF ENGINEER TO INSTALL THE WEAPON");
    if (!tactical) random_weapon_message("NEED TACTICAL OFFICER TO DEPLOY THE WEAPON");
    // The tests run from stock to ability, then station, then power, and the first to fail is the
    // one spoken. The null checks on the officers come before their ability is read and so also
    // cover the station tests.
    const char* failure = nullptr;
    if (!in_stock(ITEM_RANDOM_WEAPON))
        failure = "WE DO NOT HAVE THE RANDOM WEAPON";
    else if (!in_stock(ITEM_RANDOM_DECODER))
        failure = "WE DO NOT HAVE THE RANDOM DECODER";
    else if (!research || research->ability < 100)
        failure = "RESEARCH ENGINEER UNABLE TO ARM THE WEAPON";
    else if (!chief || chief->ability < 100)
        failure = "CHIEF ENGINEER UNABLE TO INSTALL THE WEAPON";
    else if (!tactical || tactical->ability < 100)
        failure = "TACTICAL OFFICER UNABLE TO DEPLOY THE WEAPON";
    else if (!on_station(research))
        failure = "RESEARCH ENGINEER IS NOT ON STATION";
    else if (!on_station(chief))
        failure = "CHIEF ENGINEER IS NOT ON STATION";
    else if (!on_station(tactical))
        failure = "TACTICAL OFFICER IS NOT ON STATION";
    else if (power(7) < 5)
        failure = "WEAPONS SYSTEMS NEEDS MORE POWER";
    else if (power(4) < 5)
        failure = "TACTICAL SYSTEMS NEEDS MORE POWER";
    if (failure) {
        random_weapon_message(failure);
        return false;
    }
    return true;
}

bool weapon_slot_class_flagged(int n)
{
    if (!gamer || n < 0 || n >= 20) return false;
    const int item = gamer->weapon_slot_item[n];
    // An empty slot holds 9999 and is ruled out before the class lookup; an index of 0 or below
    // also counts as no class.
    if (item == 9999) return false;
    const int index = weapon_class_by_item(item);
    const auto& names = object_definitions.names;
    if (index <= 0 || index >= static_cast<int>(names.size())) return false;
    // Both bits of 0x1400 must be set; one alone does not count.
    return (names[index].name_flags & 0x1400) == 0x1400;
}

bool craft_out_of_weapons(ShipRecord* craft, int weapon_slots, int mine_bay)
{
    if (!craft || !gamer) return true;
    const int slot = craft->fleet_slot;
    if (is_capital(craft)) {
        // For the capital ship the two arguments choose which stores are searched; with both 0
        // nothing is searched and the result is true. A weapon that weapon_slot_class_flagged
        // accepts does not count as armament, so slots holding just those read as out of weapons.
        if (weapon_slots)
            for (int n = 0; n < 20; ++n)
                if (gamer->weapon_slot_item[n] != 9999 && !weapon_slot_class_flagged(n)) return false;
        if (mine_bay)
            for (int i = 0; i < 10; ++i)
                if (gamer->mine_bay_entry(i) != 9999) return false;
        return true;
    }
    // Fighters and other craft have ten entries of their own, searched whatever the arguments say.
    // An entry other than 9999 means armed; a shuttle, or a slot outside the block of its type,
    // leaves the pointer null and counts as out of weapons.
    const std::int16_t* slots = nullptr;
    if (craft->is_fighter && slot >= 1 && slot <= 16) slots = gamer->fighters[slot - 1].stores;
    if (craft->is_other_craft && slot >= 33 && slot <= 48) slots = gamer->other_craft[slot - 33].gun_ammo;
    if (!slots) return true;
    for (int i = 0; i < 10; ++i)
        if (slots[i] != 9999) return false;
    return true;
}
