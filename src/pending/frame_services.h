#pragma once
// Temporary: the operations and the shared state of areas that the frame update calls and that are not
// built yet, grouped by the area that will own them. Their placeholders live in pending/*.cpp; when an
// area lands, its declarations move to its own header and the placeholders go.
#include <cstdint>

#include "commands/tacops.h"
#include "core/vector3d.h"
#include "crew/crew_messages.h"
#include "crew/craft_energy.h"
#include "crew/craft_readiness.h"
#include "crew/craft_weapons.h"
#include "crew/fleet_command.h"
#include "crew/launch_control.h"
#include "crew/profile_export.h"
#include "hud/personnel_screen.h"
#include "hud/weather.h"
#include "onfoot/player_person.h"
#include "flight/proximity.h"
#include "flight/view_sequences.h"
#include "onfoot/person_actions.h"

struct Region;
struct WorldObject;
struct DynamicObject;
struct ShipRecord;
struct Event;
struct WaypointList;

