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

void set_fighter_mission(FighterRecord*, int mission)
{
    ORVAX_PENDING();
    pending_record("set_fighter_mission", nullptr, nullptr, mission);
}
const char* commander_face_record()
{
    ORVAX_PENDING();
    pending_record("commander_face_record", nullptr);
    return nullptr;
}






int craft_ammo_reserve(ShipRecord*)
{
    ORVAX_PENDING();
    return static_cast<int>(pending_answer("craft_ammo_reserve", 0));
}
void craft_reload_weapon_slot(ShipRecord* craft, int slot, int item)
{
    ORVAX_PENDING();
    // Slot and item share the one number field: slot 2 with item 15 gives 20015. They can be told
    // apart again only while item stays within 0 to 9999.
    pending_record("craft_reload_weapon_slot", static_cast<WorldObject*>(craft), nullptr, slot * 10000 + item);
}

bool craft_crew_alive(const DynamicObject* craft)
{
    ORVAX_PENDING();
    // The fleet slot is part of the key, so replies are set per craft, as in "craft_crew_alive 3";
    // with none set the crew counts as alive. The craft is read here and must not be null.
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




// Each name holds at most 44 characters plus the terminator; zero filling makes them all start
// empty.
char drone_slot_names[16][45] = {};


