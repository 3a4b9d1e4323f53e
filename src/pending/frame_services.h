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

struct Region;
struct WorldObject;
struct DynamicObject;
struct ShipRecord;
struct Event;
struct WaypointList;

// Flight.
void view_sequence_step();
extern int view_sequence_phase; // 0 when no view sequence runs
// The view sequences of a lost craft (the one the player controls) and of the lost capital ship.
void begin_loss_view_sequence();
void begin_ship_loss_view_sequence();
void AnnounceProximity();

// Views and HUD: in hud/weather.h and onfoot/player_person.h.

// Services of the motion helpers.
// The eye height of a person along its up axis: 1.2 standing, 0.6 crouched, 0.3 prone or swimming.
float stance_height_factor(const DynamicObject* person);


struct ShipRecord;

// Services the flight keys call.
// The commander steps out of the controlled craft into the region.
void leave_craft(Region* region, int force);

