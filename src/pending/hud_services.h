#pragma once
// Temporary: the services the cockpit layer and the HUD drawer call whose areas are not built yet (the
// panels, instruments and markers of the HUD's second share, the menus, the crew's queries, the terrain
// names and the on-foot gear). Their placeholders live in pending/hud.cpp with neutral answers; each
// moves to its area's header when that area lands.
#include <cstdint>

#include "core/vector3d.h"
#include "hud/personnel_screen.h"

class SpriteBatcher;
struct HudHotSpot;
struct Region;
struct ShipRecord;
struct Transform;
struct WorldObject;
struct DynamicObject;

// The panels and instruments of the HUD.
void draw_missile_lock_panel(int x, int a, int b, int c, int d, int e);


// The on-foot gear.
// The object under the person's aim, null for none.
WorldObject* person_aim_trace(DynamicObject* person);

