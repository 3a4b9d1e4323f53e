// Placeholders of the commander record and the Commlink.
#include "crew/crew_messages.h"
#include "crew/craft_readiness.h"
#include "crew/base_markets.h"
#include "crew/gamer.h"
#include "crew/commlink.h"
#include "crew/object_info.h"
#include "core/frame_state.h"
#include "pending/frame_services.h"
#include "pending/pending.h"

void Gamer::new_game(int)
{
    ORVAX_PENDING();
}
void Gamer::reload_weapon_pod(int)
{
    ORVAX_PENDING();
}
std::int16_t Gamer::load_last_game()
{
    ORVAX_PENDING();
    return 1; // nothing loaded
}

int Gamer::crew_report_count()
{
    ORVAX_PENDING();
    return 0;
}
int Gamer::crew_report_speaker()
{
    ORVAX_PENDING();
    return 0;
}
const char* Gamer::crew_report_text()
{
    ORVAX_PENDING();
    return "";
}
const char* Gamer::crew_report_voice1()
{
    ORVAX_PENDING();
    return nullptr;
}
const char* Gamer::crew_report_voice2()
{
    ORVAX_PENDING();
    return nullptr;
}
void Gamer::drop_crew_report()
{
    ORVAX_PENDING();
}
int Gamer::take_aboard_intruders(int)
{
    ORVAX_PENDING();
    return 255;
}
void Gamer::queue_crew_report(int, int)
{
    ORVAX_PENDING();
}
int Gamer::checklist_has(int, int, int)
{
    ORVAX_PENDING();
    return 0;
}
void Gamer::checklist_add(int, int, int)
{
    ORVAX_PENDING();
}
// Until the crew's behaviour is built, a person may stay where it is.
bool CrewMember::can_enter(ShipLocation*)
{
    ORVAX_PENDING();
    return true;
}

CrewMember* crew_member_by_index(int)
{
    ORVAX_PENDING();
    return nullptr;
}
void crew_message(int, const char*, const char* const*, int, int, int)
{
    ORVAX_PENDING();
}
void draw_crew_messages(int, int, int, int)
{
    ORVAX_PENDING();
    pending_record("draw_crew_messages", nullptr);
}
void count_pilots_aboard_craft()
{
    ORVAX_PENDING();
}
void update_fleet_command()
{
    ORVAX_PENDING();
}
void update_ship_records(ShipRecord*)
{
    ORVAX_PENDING();
}
int fire_control_condition(ShipRecord*)
{
    ORVAX_PENDING();
    return 100;
}
void export_profile()
{
    ORVAX_PENDING();
}
int game_minutes()
{
    ORVAX_PENDING();
    return game_clock_minutes;
}
const char* commander_face_record()
{
    ORVAX_PENDING();
    pending_record("commander_face_record", nullptr);
    return nullptr;
}

void commlink_init()
{
    ORVAX_PENDING();
}

void build_base_trading()
{
    ORVAX_PENDING();
}

void load_race_names()
{
    ORVAX_PENDING();
}
void load_affiliation_names()
{
    ORVAX_PENDING();
}
void load_station_names()
{
    ORVAX_PENDING();
}
const char* race_code(int)
{
    ORVAX_PENDING();
    return "---";
}
const char* race_name(int)
{
    ORVAX_PENDING();
    return "---";
}

const char* object_name(const WorldObject*)
{
    ORVAX_PENDING();
    return "";
}
bool can_arm_random_weapon(ShipRecord*)
{
    ORVAX_PENDING();
    return false;
}
bool guns_available(ShipRecord*)
{
    ORVAX_PENDING();
    return true;
}
int craft_weapons_condition(ShipRecord*)
{
    ORVAX_PENDING();
    return 100;
}
int craft_engines_condition(ShipRecord*)
{
    ORVAX_PENDING();
    return 100;
}

void pilot_voice_message(int slot, const char* text)
{
    ORVAX_PENDING();
    pending_record("pilot_voice_message", nullptr, nullptr, slot, text);
}
bool quick_jump_ready(DynamicObject*)
{
    ORVAX_PENDING();
    return false;
}
bool cloak_detection_ready(DynamicObject*)
{
    ORVAX_PENDING();
    return false;
}
int turret_readiness(int)
{
    ORVAX_PENDING();
    return 100;
}
void Gamer::damage_ship_system(int system, int amount)
{
    ORVAX_PENDING();
    pending_record("damage_ship_system", nullptr, nullptr, system * 1000 + amount);
}
void Gamer::damage_shuttle_system(int shuttle, int system, int amount)
{
    ORVAX_PENDING();
    pending_record("damage_shuttle_system", nullptr, nullptr, (shuttle * 100 + system) * 1000 + amount);
}
