// Placeholders of the commander record and the Commlink.
#include "crew/crew_messages.h"
#include "crew/crew_member.h"
#include "crew/crew_classes.h"
#include "crew/craft_readiness.h"
#include "crew/base_markets.h"
#include "crew/gamer.h"
#include "crew/craft_status.h"
#include "crew/craft_weapons.h"
#include "crew/launch_control.h"
#include "world/fleet_records.h"
#include "crew/object_info.h"
#include "core/frame_state.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "pending/frame_services.h"
#include "pending/pending.h"
#include "platform/file_write.h"
#include "platform/paths.h"

#include <string>

void Gamer::vacate_guest_post(int index)
{
    ORVAX_PENDING();
    pending_record("vacate_guest_post", nullptr, nullptr, index);
}
void Gamer::vacate_prisoner_post(int index)
{
    ORVAX_PENDING();
    pending_record("vacate_prisoner_post", nullptr, nullptr, index);
}
void Gamer::vacate_intruder_post(int index)
{
    ORVAX_PENDING();
    pending_record("vacate_intruder_post", nullptr, nullptr, index);
}
// Until the statistics texts exist: the race's text of the commander record's table.
const char* Gamer::race_title()
{
    ORVAX_PENDING();
    static const char* const titles[] = {"",          "TERRAN",    "EMPIRIAN", "VESPERON", "CREDIAN",
                                         "KANDORIAN", "MANDORIAN", "ZELON",    "VALKERIE", "FALKERIE",
                                         "GAMMULAN",  "SYRION",    "DROIDAN"};
    return race >= 0 && race < 13 ? titles[race] : "";
}
void set_fighter_mission(FighterRecord*, int mission)
{
    ORVAX_PENDING();
    pending_record("set_fighter_mission", nullptr, nullptr, mission);
}
void export_profile()
{
    ORVAX_PENDING();
}
const char* commander_face_record()
{
    ORVAX_PENDING();
    pending_record("commander_face_record", nullptr);
    return nullptr;
}



void build_base_trading()
{
    ORVAX_PENDING();
}


void Gamer::damage_ship_system(int system, int amount)
{
    ORVAX_PENDING();
    pending_record("damage_ship_system", nullptr, nullptr, system * 1000 + amount);
}
// The minute step's phase, which the minute step keeps.
std::int16_t minute_step_phase = 0;
// Repair crews: nobody works on a repair until they exist; a test sets the minute of a system.
int Gamer::repair_minutes(int system)
{
    ORVAX_PENDING();
    return static_cast<int>(pending_answer("Gamer::repair_minutes " + std::to_string(system), 0));
}
// The navigation place names: every code is unknown until the tree is read.
NavNameNode* nav_name_tree = nullptr;
const char* nav_name_by_code(NavNameNode*, int)
{
    ORVAX_PENDING();
    return "SPACE";
}
// Repair parts: what a repair takes from the stores or a base's market.
void Gamer::take_repair_parts(int n, bool from_market)
{
    ORVAX_PENDING();
    pending_record("Gamer::take_repair_parts", nullptr, nullptr, n, from_market ? "market" : "stores");
}

// The record's minute step, decks, power and stores. The minute step's call records the fighter
// states it found, so traces show what the strategic step handed it.
std::int16_t Gamer::minute_step()
{
    ORVAX_PENDING();
    // Until the minute step exists: its clock, one game minute of the record's clock every fifth call (the
    // first of each five), so the minute events keyed to that clock come due.
    if (minute_step_phase == 0) {
        ++clock;
        ++career_minutes;
    }
    minute_step_phase = static_cast<std::int16_t>((minute_step_phase + 1) % 5);
    std::string states;
    for (const FighterRecord& f : fighters) states += (states.empty() ? "" : " ") + std::to_string(f.state);
    pending_record("Gamer::minute_step", nullptr, nullptr, 0, states.c_str());
    return static_cast<std::int16_t>(pending_answer("Gamer::minute_step", 0));
}
std::int16_t Gamer::escaped_take_craft()
{
    ORVAX_PENDING();
    return 0; // nobody takes a craft
}
void Gamer::pay_step()
{
    ORVAX_PENDING();
}
void Gamer::update_rank_and_salary()
{
    ORVAX_PENDING();
}
std::int16_t Gamer::deck_corridor_command(int deck)
{
    ORVAX_PENDING();
    pending_record("Gamer::deck_corridor_command", nullptr, nullptr, deck);
    return static_cast<std::int16_t>(pending_answer("Gamer::deck_corridor_command " + std::to_string(deck), 1));
}
void Gamer::deck_locations_command(int deck)
{
    ORVAX_PENDING();
    pending_record("Gamer::deck_locations_command", nullptr, nullptr, deck);
}

int craft_ammo_reserve(ShipRecord*)
{
    ORVAX_PENDING();
    return static_cast<int>(pending_answer("craft_ammo_reserve", 0));
}
void craft_reload_weapon_slot(ShipRecord* craft, int slot, int item)
{
    ORVAX_PENDING();
    pending_record("craft_reload_weapon_slot", static_cast<WorldObject*>(craft), nullptr, slot * 10000 + item);
}

bool craft_crew_alive(const DynamicObject* craft)
{
    ORVAX_PENDING();
    return pending_answer("craft_crew_alive " + std::to_string(craft->fleet_slot), 1) != 0;
}
void crew_add_kill(int roster_index)
{
    ORVAX_PENDING();
    pending_record("crew_add_kill", nullptr, nullptr, roster_index);
}
void commander_add_kill()
{
    ORVAX_PENDING();
    pending_record("commander_add_kill", nullptr);
}
int evacuation_setting()
{
    ORVAX_PENDING();
    return static_cast<int>(pending_answer("evacuation_setting", 0));
}
bool fighter_loss_allowed()
{
    ORVAX_PENDING();
    return pending_answer("fighter_loss_allowed", 1) != 0;
}

void build_personnel_lists()
{
    ORVAX_PENDING();
}
bool Gamer::move_crew_to_location(CrewMember*, int room)
{
    ORVAX_PENDING();
    pending_record("move_crew_to_location", nullptr, nullptr, room);
    return true;
}

// The people present of each kind.
int Gamer::count_system_engineers()
{
    ORVAX_PENDING();
    return static_cast<int>(pending_answer("Gamer::count_system_engineers", 0));
}
int Gamer::count_flight_engineers()
{
    ORVAX_PENDING();
    return static_cast<int>(pending_answer("Gamer::count_flight_engineers", 0));
}
int Gamer::count_medics()
{
    ORVAX_PENDING();
    return static_cast<int>(pending_answer("Gamer::count_medics", 0));
}
int Gamer::count_marines()
{
    ORVAX_PENDING();
    return static_cast<int>(pending_answer("Gamer::count_marines", 0));
}
int Gamer::count_guests()
{
    ORVAX_PENDING();
    return static_cast<int>(pending_answer("Gamer::count_guests", 0));
}
int Gamer::count_prisoners()
{
    ORVAX_PENDING();
    return static_cast<int>(pending_answer("Gamer::count_prisoners", 0));
}

// The markets of the navigation locations.
LocationStock* location_stock_touch(int location)
{
    ORVAX_PENDING();
    pending_record("location_stock_touch", nullptr, nullptr, location);
    return nullptr;
}
float location_stock_price_level(const LocationStock*)
{
    ORVAX_PENDING();
    return 100.0f;
}

char drone_slot_names[16][45] = {};
void restock_base_market(int location)
{
    ORVAX_PENDING();
    pending_record("restock_base_market", nullptr, nullptr, location);
}
