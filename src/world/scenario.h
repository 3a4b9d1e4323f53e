#pragma once
#include <cstdint>

struct DynamicObject;
struct Group;
struct Region;
struct ShipRecord;
struct Vector3d;
struct ClassEntry;
class ModelNode;

// The start of a scenario and the end of a world. `restart` builds the world for play: it frees what is
// left of the previous one, resets the per-game state and either restores the saved game or builds a new
// scenario from the mission files (every region loaded with its mission objects, the scripts started,
// the player's craft chosen and placed, the first wing events queued); then the clocks, palette, probes,
// weapon slots and waypoint cycles. `free_world` takes the world down again.
//
// The commander record holds what the front end chose for the start (its "start fields"):
//   start place name     primary_launch_base     (the debug lines; a planet start's friendly place)
//   sector and scene     primary_launch_zone, primary_launch_scene
//   start location name  dock_location           (the station the craft starts beside)
//   start region name    start_region
//   race selector        race                    (a race, or a selector of data/alliance.h)
//   caste choice         caste                   (0..22, turned into a caste selector by the table)
//   craft class name     asset_class             ("NONE": the craft is found by its definition name)
//   craft definition     asset_model             (matched with the definitions' model names)
//   craft model name     asset_model             (the fifth text of the player's craft)
//   ready values         fighters, shuttles, other_craft [k].charge (percent; x 1000000 the craft's fuel)

void restart();
void free_world();
// Minutes added to the game clock before a planet's day clock is set, the planets' time-of-day offset
// that the "Set TOD" script action writes; saved with the game, 0 after a scenario restart.
extern int planet_time_offset;
inline int& planet_clock_offset = planet_time_offset;

// The player object launches from the station it is docked at: placed again, its view and readiness
// set, and a launch sequence in space.
void launch_from_station();

// One frame of the loading screen: the first line centred on black, the second (when given) at the
// bottom right. Nothing without a graphics device.
void show_loading_text(const char* first, const char* second);

// A heap copy of the text (new[], as the objects' texts are freed); an allocation failure ends the
// game through out_of_memory with the caller's file and line.
char* strdup_checked(const char* text, const char* file, int line);

// Set once the player's craft was placed; the start counts as afloat (a planet start on water or on a
// floating host).
extern std::uint8_t start_placement_done;
extern std::uint8_t start_afloat;

// The fleet slot the player takes for a definition kind; -1 for the kinds that leave it as it was.
int player_slot_for_kind(int kind);
// The definition of the player's craft by the start fields; -1 when the definition name names none.
int restart_craft_definition();
// The object definition of an asset's craft: the class of the asset's name (blanks read as '_'), else the
// first definition of its model; -1 when neither names one. With log a class missing is written down.
int asset_craft_definition(const char* asset_class, const char* asset_model, bool log);
// Whether a career can start in that asset: it names a definition of a kind the player can fly or walk.
bool asset_has_player_craft(const char* asset_class, const char* asset_model);

// The player's craft at the start: the record initialised as a craft of the chosen definition in the
// region, given its crew and flight settings, and placed.
ShipRecord* restart_choose_player_craft(ShipRecord* record, Region* region);
void setup_player_craft(ShipRecord* record, Region* region);
// Places the craft in its region: beside its host station or carrier (or at an arrival point) in space,
// at a friendly place's tag on a planet surface.
void restart_place_on_planet(ShipRecord* record, Region* region);
// The first kind-13 tag of the model: its point and facing point (through the model's own transform
// when asked); 1. The debug log names the group.
int restart_at_waypoint(ModelNode* model, const Group* group, Vector3d* position, Vector3d* facing,
                        bool use_model_transform);
// The class (or a parent) carries a place text (variable 24) equal to b or a, without regard to case.
bool class_has_place_name(ClassEntry* cls, const char* a, const char* b);
