#pragma once
// The frame tool's demo craft: in a game directory the classes, definitions, regions and effect settings
// are read as the game's start-up reads them, so that the player can be the demo craft of its kind
// (its model from the model sets, its engine trail attached) and a demo fighter can be destroyed ahead
// of it, its break-up run by the region's update.

struct Region;
struct ShipRecord;
struct DynamicObject;

// Reads objclass.dat, objdefs.dat, connect.dat and qxsfx.ini of the game directory (the resource sets are
// open). False with a message on stderr when a file is missing.
bool frame_demo_load();

// The definition index of the demo craft of a fleet slot's kind: the first concrete class of FIGHTER for
// a fighter slot, of SHUTTLE for a shuttle slot; -1 for the other kinds or when the data has none.
int frame_demo_definition(int fleet_slot);

// Makes the player record the demo craft of that definition in the region, at the origin facing +x.
void frame_demo_make_player(ShipRecord* player, Region* region, int definition_index);

// Attaches the engine trails of the region's craft the camera now allows (after the view is set).
void frame_demo_attach_trails(Region* region);

// A demo fighter `distance` ahead of the player, seen from its side, destroyed at once; null when the
// data has no fighter.
DynamicObject* frame_demo_destroy_ahead(Region* region, const ShipRecord* player, double distance);

// One frame of the region's update (objects, shots, the sweep of the dead).
void frame_demo_update(Region* region, int frame_ms);

// "  effects live L emitters live E quads Q": the particle effects listed, the emitters registered and
// the quads they and their children built in the last frame.
void frame_demo_print_effects();

// Frees the region's objects (the player's record is released, not deleted), the effects and emitters
// still live, the loaded models and the data read by frame_demo_load.
void frame_demo_free(Region* region, ShipRecord* player, bool player_made);
