#pragma once
#include "core/vector3d.h"

struct DynamicObject;
struct Region;

// The people of the commander's roster as person objects in a region and back: the transporter's
// beams, a landed craft's team set down on foot, people moved between a shuttle and the other craft it
// carries, and the cargo of a shuttle's drone.

// Sets down the people waiting in the transporter room around the point, with the transporter's reserve
// as a cargo pod at the point itself; the last object placed (the pod when no person followed), or null.
DynamicObject* transporter_beam_down(Region* region, const Vector3d& point);
// Takes up every person of the region marked to leave, and beams away the dead.
void transporter_beam_up(Region* region);
// Sets the people aboard the craft down beside it as one team following the team's waypoint list
// (team_code; -1 none). Nothing for a null craft or one outside a planet region.
void deploy_team_on_foot(int team_code, DynamicObject* craft);
// A person (roster index) moves from the shuttle into the other craft it carries, or back: 1 moved,
// 0 refused.
int craft_transfer_to_carried_oc(DynamicObject* shuttle, int person);
int craft_transfer_from_carried_oc(DynamicObject* shuttle, int person);
// 1 when the shuttle carries a drone holding anything, else 0.
int drone_has_cargo(DynamicObject* shuttle);
// Moves the carried drone's items into the shuttle's hold while they fit.
void load_drone_cargo(DynamicObject* shuttle);

// The set-down of one person at a grid point: on the object below when there is one, else on the
// ground, floating at 0 over water.
void set_down_person(DynamicObject* person, Region* region, float x, float y);
