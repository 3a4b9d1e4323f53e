#pragma once
#include <cstddef>
#include <cstdint>

// The texts by which the HUD, the menus, the crew messages and the computer screens name things:
// objects, races, castes (affiliations), officer stations, fleet craft, probes, waypoint orders and the
// game date. Most are language texts looked up by their keys; the name tables are filled at start-up
// and at every scenario restart.

struct ObjectDefinition;
struct Region;
struct RegionContent;
struct WorldObject;

// Fill the name tables from the language texts; called at start-up and at every scenario restart.
void load_race_names();
void load_affiliation_names();
void load_station_names();
// The name of a race 0..14 or a caste 0..22, "---" outside.
const char* race_name(int race);
const char* affiliation_name(int caste);
// The three-letter code of a race 0..14 or a caste 0..22, "---" outside.
const char* race_code(int race);
const char* affiliation_code(int caste);
// The race or caste whose name equals the text without regard to case; 0 when none does.
int race_by_name(const char* text);
int affiliation_by_name(const char* text);
// The name of station 0..8: the ship's computer, then the eight officer posts; "" outside.
const char* station_name(int station);

// The display text of an object; mode 0 without, any other with the race and caste prefix of a craft.
// Texts are written into four buffers of 80 characters taken in turn, so an answer stays valid for the
// next three calls; longer texts are cut at 79 characters.
const char* object_text(const WorldObject* object, int mode);
const char* object_name(const WorldObject* object);
const char* object_name_plain(const WorldObject* object);
// The class flag word of an object: its definition's name flags, or a fixed word for an object that
// stands for a region content. 0x1000000: no collision, weapon or strike damage.
unsigned object_kind_flags(const WorldObject* object);
// How far the object has been identified, 0..100: 0 for no object, 100 for an object that is not
// dynamic or whose count is complete (a count at or past its end, or of a class flagged 0x200, is
// made complete).
int object_progress_percent(WorldObject* object);
// The name of a fleet slot's craft: the ship's name for slot 0, "FC-n", "SC-n", "OC-n" for the first
// fifteen of each kind; null for the sixteenth of each kind and every other slot.
const char* craft_slot_name(const WorldObject* object);

// A static object whose definition index is at or above its region's first content id stands for the
// region content at the difference (when the region has that many).
RegionContent* object_region_feature(const WorldObject* object);
// The content's type, -1 when the object stands for none.
int region_feature_kind(const WorldObject* object);
bool feature_kind_is_base(int type); // 1..3: planets, moons, bodies with a surface
// The radar colour (ARGB) of the object's content; -1 when it has none.
std::int32_t region_feature_colour(const WorldObject* object);
bool object_is_base_feature(const WorldObject* object);   // content of type 1..3
bool object_is_solid_feature(const WorldObject* object);  // content of type 1..3, 10 or 12
bool object_is_planet_feature(const WorldObject* object); // content of type 4..6
// The region the object's content leads into, null when none.
Region* region_feature_object(const WorldObject* object);
// For a planet-surface region: the content id of a content of an active region that leads into it;
// 0 for any other region or when none does.
int planet_content_of_region(const Region* region);

// Probe texts: the name of an item kind as a probe or weapon; the state of the capital ship's probe
// slot i; the label of slot i ("PROBE 3 " and the range of its kind) written into the buffer.
const char* probe_kind_text(int item);
const char* probe_state_text(int slot);
const char* probe_label(char* buffer, std::size_t size, int slot);
// The name of a waypoint action code; "UNASSIGNED" for codes without one.
const char* order_state_text(int code);

// The game minute: the commander record's clock, else the world clock.
int game_minutes();
// "MM/DD/YYYY HH:MM" of the game minute into the buffer (cut to fit); its first ':' is a blank while
// the clock blinks.
const char* game_date_text(char* buffer, std::size_t size);

// A label of the pitch ladder: the point (x, y) turned by the ladder's angle (2.30 fixed-point cosine
// and sine) about its centre; nothing outside the clip window (10 pixels to spare left and right).
void draw_map_blip(int x, int y, int cosine, int sine, const char* text);
// Kinds 12..15 have a symbol of their own on the large radar panel.
bool definition_is_kind_12_15(const ObjectDefinition* definition);
