#pragma once
#include "core/vector3d.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// The galaxy: every Region (star system, sector, planet surface, the nullspace region) with its static
// content slots (planets, stations, jump gates, fields) and the links between regions, read from
// "connect.dat" at start-up and kept until shutdown. Texts are interned (data/string_intern.h).
// The run-time side of a region (object lists, marks, anomalies) is the world's.

struct Region;
struct Group;
struct MovingObject;
struct WorldObject;
struct DynamicObject;
struct RegionMark;
struct SurfaceTag;
struct PlainRecord;
struct Anomaly;
struct AgEntry;
struct DebrisCluster;

// Content types.
enum : std::int16_t {
    content_planet = 1,
    content_moon = 2,
    content_surface_body = 3, // types 1..3 lead into a planet-surface region
    content_jump_gate = 4,
    content_flux_field = 5,
    content_wormhole = 6,
    content_hazard = 7,
};

// An item of a debris field that the mission file gives a content (the debris drawing reads a to e).
struct DebrisItem {
    std::int32_t e = 0;
    std::int16_t b = 0;
    std::int16_t c = 0;
    std::int16_t d = 0;
    std::int16_t a = 0;
};

struct RegionContent {
    Group* group_link = nullptr; // used by the group loader
    const char* name = nullptr;  // interned
    const char* second_name = nullptr;
    Region** links = nullptr;       // link_count regions, null when there are none
    MovingObject* object = nullptr; // the static world object made for the content when its region loads
    std::uint32_t gate_parameter = 0;
    const char* gate_text = nullptr; // interned; null unless the type carries gate data
    Vector3d position;
    std::int16_t link_count = 0;
    std::int16_t type = 0;
    std::int16_t id = 0;
    std::int16_t value = 0; // pairing value: arrivals come out at the content of equal value
    std::int16_t group_slot = 0;
    std::int16_t lower_range = 0;
    std::int16_t upper_range = 0;
    std::int16_t counter = 0;
    std::int16_t third_range = 0;
    std::uint32_t gate_value = 0;
    std::uint8_t gate_byte = 0;
    // The debris field of the mission (world/mission_files.h), freed with the region's contents.
    std::int16_t debris_count = 0;
    DebrisItem* debris = nullptr;
};

struct Region {
    std::int16_t index = 0;
    std::uint8_t planet_surface = 0; // the file's kind byte: 0 space, non-zero a planet surface
    std::uint8_t second_kind = 0;
    std::int16_t content_count = 0;
    RegionContent* contents = nullptr; // content_count slots (id - first_content_id), null when none
    std::int16_t first_content_id = 0;
    const char* name = nullptr; // the five texts, interned
    const char* system_name = nullptr;
    const char* third_name = nullptr;
    const char* location_name = nullptr; // shown on the HUD's location page in space
    const char* quadrant_name = nullptr;
    const char* surface_text1 = nullptr; // the three surface texts (planet surfaces only)
    const char* surface_text2 = nullptr;
    const char* palette_name = nullptr;
    Region* related = nullptr;           // the region a planet surface lies in
    RegionContent* gate_entry = nullptr; // a content of another region that leads into this one
    // Bit 0: visited by the route search. Per frame: 0x02 simulated, 0x10 around the capital ship,
    // 0x40 something moved shots or thrown objects.
    std::int16_t flags = 0;

    // The run-time side, kept by the world (world/region_lists.h); zero until the region is loaded.
    Region* next_active = nullptr;      // next region of active_regions
    std::int16_t loaded = 0;            // 1 once region_load has loaded the contents
    Group* content_group = nullptr;     // the static contents from the region's group file
    DynamicObject* objects = nullptr;   // the dynamic objects, linked through next
    std::int16_t object_count = 0;      // number of objects in `objects`
    std::int16_t mark_count = 0;        // number of marks (at most 512)
    RegionMark* marks = nullptr;        // the traces moving objects leave
    MovingObject* shots = nullptr;      // rounds, blast fragments and debris pieces, grouped by definition
    Anomaly* anomalies = nullptr;       // hyperspace tunnels
    std::int16_t ag_count = 0;          // wing-generation entries of the mission
    AgEntry* ag_entries = nullptr;
    std::int32_t ag_word = 0;           // the mission's word after the entry count, kept for the saved game
    WorldObject* iter_cursor = nullptr; // the one iteration a region keeps: the item last returned,
    WorldObject* iter_resume = nullptr; // or, once that item left its list, the item that followed it
    std::int32_t iter_phase = 0;        // 0 statics, 1 objects, 2 shots, 3 marks, 4 done
    DynamicObject* update_next = nullptr;    // the per-region update's own walk: the object it takes next,
    DynamicObject* update_current = nullptr; // and the one being updated (null once that one left)
    std::int32_t probe_coverage_cache = 0; // 0 = to be computed
    SurfaceTag* tags = nullptr;            // surface-structure tags
    PlainRecord* records_a = nullptr;      // two lists of plain heap records, freed with the region
    PlainRecord* records_b = nullptr;
    DebrisCluster* debris_clusters = nullptr; // the debris clusters around the camera, newest first (never saved)
};

// The region table and its storage.
extern Region* regions;
extern int region_count;
// Index of the region named "nulspace" (-1 before the load).
extern int nulspace_region;

// Storage of a parsed galaxy: the region table and the content and link arrays it points into.
struct RegionTable {
    std::vector<Region> regions;
    std::vector<std::unique_ptr<RegionContent[]>> content_arrays;
    std::vector<std::unique_ptr<Region*[]>> link_arrays;
    int nulspace_region = -1;
};

enum class ConnectResult { ok, bad_file, no_nulspace };

// Parses a file image; `out` holds whatever was read. bad_file for a truncated image or a count, id,
// region index or text outside what the format allows; no_nulspace when no region is named "nulspace".
ConnectResult connect_parse(std::span<const std::uint8_t> image, RegionTable& out);

// Reads "connect.dat" from the main resource set into the region table; a missing or damaged file ends
// the process ("Error Loading %s", status 1), as does a galaxy without the "nulspace" region.
void connect_load(const char* path);
// Releases the region table (the interned texts stay until intern_tree_free).
void regions_free();

// Region of index i, or null.
Region* region_at(int index);

