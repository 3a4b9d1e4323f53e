#pragma once
#include <string>
#include <vector>

struct DynamicObject;
struct Region;
struct RegionContent;
struct ShipRecord;
struct Vector3d;
struct WorldObject;

// Objects between regions and planets.

// The one move of an object from one region to another: loads the new region, relinks the object,
// places it at the position facing the point, carries along what it tows (a mutual tow link), resets
// what belonged to the old region and reports the move. A null old region: the object is linked nowhere
// yet (a launch); a null new region only unlinks it.
void transfer_object_to_region(DynamicObject* object, const Vector3d& position, const Vector3d& facing, Region* from,
                               Region* to);

// The region content of the planet of a fleet record's region, or null: the cached entry, the region's
// own, then the planetary content of the parent region (or of any active region) that leads into it.
RegionContent* planet_data_of_object(ShipRecord* record);
// Stores the cached planet entry; storing null is noted in the debug log.
void set_planet_data_of_object(ShipRecord* record, RegionContent* entry);
// The flight ceiling of a craft in a planet region, metres.
float craft_ceiling(DynamicObject* object);

// An arrival point of a region for the object: beside the content of that index (out of range: one at
// random), with a point to face; the origin facing +x in a region without contents.
void pick_arrival_point(DynamicObject* object, Region* region, int content, Vector3d* position, Vector3d* facing);

// The object jumps into another region: through the feature (gate, flux field, wormhole), else into
// the region of that name, else into nullspace.
void RegionJump(DynamicObject* object, RegionContent* feature, const char* region_name);
// The jump key: the player's craft jumps through the feature it has selected.
void jump_via_region_feature();
// The hyperspace-drive key of the capital ship.
void check_jump_ready();

// The relocation of the player's ship to a friendly base (the yes answer to its question). Nothing
// happens when no base accepts the commander.
void relocate_to_random_base();
// The tow that reached the disabled capital ship delivers it (the yes answer to the tow's arrival): the
// relocation to a friendly base, docked there. Nothing happens when no base accepts the commander.
void tow_transit();
// The bases of LBASES.INI that accept the commander, in file order: dock names and region names.
void collect_friendly_bases(std::vector<std::string>& docks, std::vector<std::string>& regions);
// The caste tables of the relocation, by caste code 0..18, and the access of a commander's caste group
// (row) to a base's (column).
extern const int caste_groups[19];
extern const int caste_accepts_any_race[19];
extern const int caste_group_access[5][5];
// The caste group of a caste name (-1 when the name is no caste).
int caste_group_of_name(const char* name);
// Moves the player's ship to the base: the commander record's dock and start region, the ship into the
// region when it is elsewhere.
void move_player_to_base(const char* dock, const char* region);

struct WorldObject;
// The object the current docking request works on, kept until its questions are answered.
extern WorldObject* dock_candidate;
