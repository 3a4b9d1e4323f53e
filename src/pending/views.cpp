// Placeholders of the HUD controls, the key commands, effects and explosions.
#include "commands/craft_orders.h"
#include "commands/keyboard.h"
#include "commands/menus.h"
#include "commands/object_queries.h"
#include "commands/tacops.h"
#include "hud/cockpit.h"
#include "core/display_state.h"
#include "hud/contact_list.h"
#include "effects/scenery.h"
#include "hud/g2d.h"
#include "hud/object_models.h"
#include "hud/view_state.h"
#include "crew/object_info.h"
#include "hud/weapon_list.h"
#include "hud/world_pass.h"
#include "pending/frame_services.h"
#include "pending/pending.h"
#include "core/transform.h"
#include "terrain/planet_defs.h"

#include <string>
#include "data/object_definitions.h"
#include "data/connect.h"
#include "dynamics/dynamic_object.h"
#include "world/fleet_records.h"



// Commands, menus and the tactical display.
void key_commands_orders()
{
    ORVAX_PENDING();
}
// Until the orders menu and the questions are built, any key ends the mode and withdraws the question,
// so that Esc or a question costs one key and not every later one.
int entry_mode_key(int code)
{
    ORVAX_PENDING();
    pending_record("entry_mode_key", nullptr, nullptr, code);
    if (code != 0) {
        entry_mode = 0;
        question_withdraw();
    }
    return 0;
}
int TacopsKey(int code)
{
    ORVAX_PENDING();
    pending_record("TacopsKey", nullptr, nullptr, code);
    return code;
}




std::uint8_t disable_object_tracking = 0;
std::uint8_t disable_missile_tracking = 0;
std::uint8_t disable_turret_tracking = 0;
const char* action_caption = nullptr;

void TacopsExit()
{
    ORVAX_PENDING();
    pending_record("TacopsExit", nullptr);
}


// The tactical screen's planet map, overlays and panels.
void TacopsDrawPlanet(Region* region)
{
    ORVAX_PENDING();
    pending_record("TacopsDrawPlanet", nullptr, nullptr, 0, region && region->name ? region->name : "");
}
void TacopsDrawMarkers(bool planet)
{
    ORVAX_PENDING();
    pending_record("TacopsDrawMarkers", nullptr, nullptr, planet ? 1 : 0);
}
void TacopsDrawStalk(const Transform&, const Vector3d&, const Vector3d&, std::uint32_t, int, int, float, int)
{
    ORVAX_PENDING();
    pending_record("TacopsDrawStalk", nullptr);
}
bool tacops_object_visible(WorldObject* object)
{
    ORVAX_PENDING();
    pending_record("tacops_object_visible", object);
    return true;
}
void TacopsDrawWaypoints()
{
    ORVAX_PENDING();
    pending_record("TacopsDrawWaypoints", nullptr);
}
void TacopsDrawPanels()
{
    ORVAX_PENDING();
    pending_record("TacopsDrawPanels", nullptr);
}
void TacopsStaticScreen()
{
    ORVAX_PENDING();
    pending_record("TacopsStaticScreen", nullptr);
}
