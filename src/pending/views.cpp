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







