#pragma once
// The headers that the declarations once gathered here moved to, for the files that still include this
// one; it declares nothing of its own.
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

