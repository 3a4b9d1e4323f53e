#pragma once
#include <cstdint>

#include "core/vector3d.h"

// The radar contact list: the one list of world objects the HUD shows for a region, filtered by the
// player's radar settings, each entry with the palette colour its contact is drawn in. It is rebuilt
// only when stale (contact_count -1) or when the region changes; drawing code reads it every frame.

struct Region;
struct ShipRecord;
struct WorldObject;

constexpr int CONTACT_LIST_SIZE = 250;

struct RadarContact {
    WorldObject* object = nullptr;
    std::uint16_t colour = 0;
    Vector3d position; // the marker point: the object's position, a person's raised to its eye height
    std::int16_t screen_x = 0; // where the radar panel last drew the contact
    std::int16_t screen_y = 0;
};

// The 250 entries, allocated by the start-up (contact_list_init); null before.
extern RadarContact* contact_list;
// Entries of the list; -1 marks the list stale, to be rebuilt before its next use.
extern int contact_count;
inline int& radar_contact_count = contact_count;
// The region the list was last built for.
extern Region* contact_list_region;
// The region the fleet-command view and the tactical-operations screen look at; null while neither
// shows one. Cleared when the world's regions are freed.
extern Region* command_view_region;

// Allocates the 250 entries once (an allocation failure stops the game); the list starts stale.
void contact_list_init();
void contact_list_free();

// The region whose contacts the HUD shows: command_view_region in the fleet-command view (view mode
// 32) when it is set, else the player object's region.
Region* radar_region();
// Rebuilds the list for the region (command_view_region instead when it is set) when it is stale or the
// region changed: 1 after a complete pass, 0 when the list was current, became full, or there is no
// player object (then nothing changes).
int build_contact_list(Region* region);
// False when the list is full; otherwise offers the object (add_contact), keeps the result in a dynamic
// object's contact_index and answers true, also for a rejected object.
bool add_contact_checked(WorldObject* object, bool fleet_entry);
// Applies the radar tests and appends the entry: its index, or -1 when rejected or the list is full.
// A fleet entry skips the filters, the life-state and cloak tests and the colour (the caller sets it).
int add_contact(WorldObject* object, bool fleet_entry);
// The palette colour of an object's contact; category is its radar category word (0 for none).
std::uint16_t contact_colour(WorldObject* object, unsigned category = 0);
// Recomputes the colour of the object's entry (the first one from index 0); nothing when unlisted.
void update_contact_colour(WorldObject* object);
// The marker point of entry `index` follows its object.
void contact_set_position(int index, const Vector3d& position);
// Keeps the record's radar category mask in step with its radar mode, as the radar panel does each
// frame: on the capital ship a mode above 3 becomes 2; the range bits follow the mode (0: 0x800; 1, 4,
// 5: 0x400; 2: 0x1000; 3: all three, and the target hold ends).
void radar_filter_sync(ShipRecord* record);
