#pragma once
#include <cstdint>

// Routes between regions: the shortest chain of jump gates and wormholes (content types 4 and 6, whose
// first link names the region they lead to), found by iterative deepening and kept in one shared,
// reference-counted cache. On top of it: the first gate an object steers for, the player's course
// command and the nearest friendly base across regions.

struct Region;
struct WorldObject;
struct DynamicObject;

constexpr int ROUTE_MAX_STEPS = 32;

struct RouteStep {
    std::int16_t content_id = 0;  // the gate's slot number plus its region's first content id
    std::int16_t from_region = 0; // where the step starts
    std::int16_t to_region = 0;   // where the gate leads
};

struct Route {
    Route* next = nullptr; // the cache list
    std::int16_t references = 0;
    std::int16_t from_region = 0;
    std::int16_t to_region = 0;
    std::int16_t spare = 0; // always 0 (the saved record keeps it)
    RouteStep steps[ROUTE_MAX_STEPS] = {};
    // The number of steps, kept in memory only; a restored route counts its steps again.
    std::int16_t hops = 0;
};

// The cached routes, newest first.
extern Route* route_cache;
// Set by every search: the hops of the route just found, 0 when it came from the cache, 33 when none
// was found; 32 before the first search.
extern int route_hop_count;
// The route the HUD shows; forgotten when that route is freed.
extern Route* hud_cached_route;

// Clears the visited flag (REGION_ROUTE_VISITED, world/region_lists.h) of every region.
void route_clear_visited();
// The route from one region to another with at most limit - 1 hops (a limit above 32 is 32), or null.
// A cached route gains a reference; a new one starts with one and joins the cache. `caller` names the
// searcher in the debug log. The visited flags of a found path stay set; callers clear them first.
Route* route_search(Region* from, Region* to, const char* caller, int limit);
// Clears the visited flags and searches with the full limit.
Route* route_find(Region* from, Region* to);
// Drops one reference; the last one takes the route out of the cache and frees it.
void route_release(Route* route);
// Frees every cached route.
void route_cache_free();
// The number of steps of a route read back from its step list (a step of content id 0 ends it).
int route_count_steps(const Route* route);

// The world object of the gate of the route's first step, with the object's route fields set (start
// region, step 0); null when no route leads there.
WorldObject* route_first_gate(DynamicObject* object, Region* from, Region* to);
// The player's course command towards the region named by the text: on success the player's craft
// navigates to the first gate and the crew announces the course; otherwise the crew announces failure.
void route_plot_course(Region* from, const char* text);
// The nearest object of one of three definition kinds, active, not disabled and friendly both ways,
// in the active space regions, the capital ship excluded: one in the searcher's own region at once,
// otherwise the one with the fewest hops away (the first found on a tie); null when none is reachable.
WorldObject* find_nearest_friendly_of_kind(DynamicObject* object, int kind_a, int kind_b, int kind_c);
