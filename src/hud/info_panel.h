#pragma once

struct DynamicObject;
struct ShipRecord;
struct Transform;

// The HUD's information panel (the left bottom panel): one of four pages chosen by the player's
// info_page: the map page, the capital ship's jump route (a craft's waypoint list), the location page
// and the probe page. Behind the jump route sits one cached route toward the capital ship's destination.

// Draws the panel into the rectangle x0..x1, y0..y1; `camera` turns world points into view space.
void draw_info_panel(int x0, int x1, int y0, int y1, const Transform& camera);
// The pages of the panel, each into the (already shrunk) panel rectangle.
void draw_waypoint_list(int x0, int x1, int y0, int y1);
void draw_jump_route_panel(int x0, int x1, int y0, int y1);
void draw_location_panel(int x0, int x1, int y0, int y1);
void draw_probe_page(int x0, int x1, int y0, int y1);

// The route cache of the jump-route page: the route (hud_cached_route, data/routes.h), the player object
// and the origin and destination region indexes it was built for (-1 when empty). The capital ship's
// record keeps the origin too (route_origin) and the step count (route_step_count); the route holds
// while the ship's current region is on it, also after jumps.
extern DynamicObject* hud_route_owner;
extern int hud_route_origin;
extern int hud_route_destination;
// Releases the cached route (one reference) and empties the cache.
void hud_route_clear();
// The same, when a scenario starts.
void hud_route_reset();
// Points the capital ship's shown route step at the first step leaving its current region; nothing
// without a cached route.
void hud_route_sync();
// True when the record is the capital ship's and a step of the cached route leaves its current region.
bool route_contains_current_region(const ShipRecord* record);
// Cancels the player's destination: the navigation point text, the route's steering and HUD target,
// the autopilot's route bits, the route step and the destination region.
void cancel_destination();
// Refreshes the designation list of the panel's navigation page: the capital ship's jump route is built
// anew at the next frame; a craft's waypoint list is drawn fresh every frame and needs nothing.
void hud_refresh_designation_list();
