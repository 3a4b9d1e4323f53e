/*
 * Finds the shortest chain of gates between two regions and turns it into a gate to steer for.
 * route_search looks in the cache first and otherwise runs route_step_search with growing depth
 * until the target is met. The visited flags on the regions mark the path being tried, so they
 * must be clear before a search starts. A found route is shared by reference count, and
 * route_release drops one reference. The functions that pick a gate read it from the first step
 * before they release the route; the gate object is held by the region's contents, not by the
 * route.
 */
#include "data/routes.h"

#include "core/debug_log.h"
#include "core/fatal_error.h"
#include "crew/crew_messages.h"
#include "crew/object_info.h"
#include "data/alliance.h"
#include "data/connect.h"
#include "data/language_texts.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "flight/orders.h"
#include "world/fleet_records.h"
#include "world/region_lists.h"

#include <cctype>
#include <new>
#include <string>

Route* route_cache = nullptr;
int route_hop_count = 32;
Route* hud_cached_route = nullptr;

namespace {

constexpr int NO_ROUTE = 33;

bool visited(const Region* r)
{
    return (r->flags & REGION_ROUTE_VISITED) != 0;
}

// One level of the depth-first search from r: writes step k and on, true when the target is reached
// within `depth` more hops.
bool route_step_search(Route* route, Region* r, int k, int depth, const Region* target)
{
    // Marks r as part of the current path, so the search cannot loop back through it, not even to
    // a target equal to the start.
    r->flags |= REGION_ROUTE_VISITED;
    for (int slot = 0; slot < r->content_count; ++slot) {
        const RegionContent& c = r->contents[slot];
        if (c.type != content_jump_gate && c.type != content_wormhole) continue;
        if (c.link_count < 1 || !c.links || !c.links[0]) continue;
        Region* n = c.links[0];
        if (visited(n)) continue;
        if (n == target || (depth > 1 && route_step_search(route, n, k + 1, depth - 1, target))) {
            // Steps are written while the recursion returns, the last one first: for A to B to C,
            // steps[1] gets B to C and then steps[0] gets A to B. Failed branches write nothing,
            // so no step needs undoing.
            route->steps[k] = {static_cast<std::int16_t>(slot + r->first_content_id), r->index, n->index};
            return true;
        }
    }
    // The mark is taken back so that another path may still use r. With depth 3, a region met on
    // hop 2 has one hop left to search, but met later on hop 1 it has two, and a stale mark would
    // hide that way. This also leaves the flags clear for the next deeper pass.
    r->flags &= static_cast<std::int16_t>(~REGION_ROUTE_VISITED);
    return false;
}

// The world object of the gate a step names, or null.
WorldObject* step_gate_object(const RouteStep& step)
{
    const Region* r = region_at(step.from_region);
    if (!r) return nullptr;
    // Undoes the sum stored in content_id: with a first content id of 120, id 123 is slot 3.
    const int slot = step.content_id - r->first_content_id;
    if (slot < 0 || slot >= r->content_count) return nullptr;
    return r->contents[slot].object;
}

// The searcher's name for the debug line (worked out only when the log is open).
const char* searcher_name(const DynamicObject* object)
{
    return object && debug_log_is_open() ? object_name(object) : "";
}

void announce(const char* key, const char* voice)
{
    const char* voices[2] = {voice, nullptr};
    crew_message(4, message_text(key), voices, 500, 15, 0);
}

} // namespace

void route_clear_visited()
{
    for (int i = 0; i < region_count; ++i) regions[i].flags &= static_cast<std::int16_t>(~REGION_ROUTE_VISITED);
}

Route* route_search(Region* from, Region* to, const char* caller, int limit)
{
    if (!from || !to) {
        route_hop_count = NO_ROUTE;
        return nullptr;
    }
    if (debug_log_is_open())
        debug_printf("%s Searching for route from %s to %s\n", caller ? caller : "", from->name ? from->name : "",
                     to->name ? to->name : "");
    if (limit > ROUTE_MAX_STEPS) limit = ROUTE_MAX_STEPS;
    route_hop_count = NO_ROUTE;
    for (Route* r = route_cache; r; r = r->next) {
        if (r->from_region != from->index || r->to_region != to->index) continue;
        ++r->references;
        route_hop_count = 0;
        return r;
    }
    Route* route = new (std::nothrow) Route{};
    if (!route) out_of_memory("Connect", __LINE__);
    route->references = 1;
    route->from_region = from->index;
    route->to_region = to->index;
    // Depth grows by one per pass, so the first hit has the fewest hops. With the limit at 32 the
    // deepest pass is 31, which leaves steps[31] zero as the end mark for route_count_steps.
    for (int depth = 1; depth < limit; ++depth) {
        if (!route_step_search(route, from, 0, depth, to)) continue;
        route_hop_count = depth;
        route->hops = static_cast<std::int16_t>(depth);
        route->next = route_cache;
        route_cache = route;
        return route;
    }
    route_hop_count = NO_ROUTE;
    delete route;
    return nullptr;
}

Route* route_find(Region* from, Region* to)
{
    route_clear_visited();
    return route_search(from, to, "", ROUTE_MAX_STEPS);
}

void route_release(Route* route)
{
    if (!route || --route->references > 0) return;
    // Walking the links rather than the routes lets the head and a middle entry be unlinked in the
    // same way.
    for (Route** link = &route_cache; *link; link = &(*link)->next) {
        if (*link != route) continue;
        *link = route->next;
        break;
    }
    if (hud_cached_route == route) hud_cached_route = nullptr;
    delete route;
}

void route_cache_free()
{
    // Reference counts are ignored here, so route pointers still held elsewhere become invalid.
    // The head moves on before the delete because next lives inside the route.
    while (Route* r = route_cache) {
        route_cache = r->next;
        delete r;
    }
    hud_cached_route = nullptr;
}

int route_count_steps(const Route* route)
{
    int n = 0;
    while (n < ROUTE_MAX_STEPS && route->steps[n].content_id != 0) ++n;
    return n;
}

WorldObject* route_first_gate(DynamicObject* object, Region* from, Region* to)
{
    route_clear_visited();
    Route* route = route_search(from, to, searcher_name(object), ROUTE_MAX_STEPS);
    if (!route) return nullptr;
    if (object) {
        object->route_start_region = from->index;
        object->route_index = 0;
    }
    WorldObject* gate = step_gate_object(route->steps[0]);
    route_release(route);
    return gate;
}

void route_plot_course(Region* from, const char* text)
{
    std::string name = text ? text : "";
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Regions are looked up by the upper-case text with a Z appended: "sol" is searched as "SOLZ",
    // and a null text as "Z".
    name += 'Z';
    route_clear_visited();
    Region* destination = region_named(name.c_str());
    Route* route = destination ? route_search(from, destination, "CC", ROUTE_MAX_STEPS) : nullptr;
    if (!route) {
        announce("JXV82BNO", "JXV82BNO.WAV");
        return;
    }
    WorldObject* gate = step_gate_object(route->steps[0]);
    if (ShipRecord* craft = player_object) {
        craft->route_start_region = from->index;
        craft->route_index = 0;
        object_set_target(craft, gate);
        craft->destination_region = destination->index;
        craft->mission = MISSION_NAVIGATE;
        craft->action = ACTION_COLLIDE;
        craft->order_target = gate;
        craft->course_view = 1;
    }
    announce("JXV82ANO", "JXV82ANO.WAV");
    route_release(route);
}

WorldObject* find_nearest_friendly_of_kind(DynamicObject* object, int kind_a, int kind_b, int kind_c)
{
    if (!object || !object->region) return nullptr;
    // A searcher on a planet surface starts from the related region, because the loop below passes
    // over surface regions.
    Region* here = object->region->planet_surface && object->region->related ? object->region->related
                                                                            : object->region;
    WorldObject* best = nullptr;
    int limit = NO_ROUTE;
    for (Region* region = active_regions; region; region = region->next_active) {
        if (region->planet_surface != 0) continue;
        for (DynamicObject* c = region->objects; c; c = static_cast<DynamicObject*>(c->next)) {
            const int kind = c->definition ? c->definition->kind : -1;
            if (kind != kind_a && kind != kind_b && kind != kind_c) continue;
            if (!c->IsActive() || c->disabled) continue;
            if (object_is_hostile(object, c, false) || object_is_hostile(c, object, false)) continue;
            if (c == &fleet_records[0]) continue;
            if (here == region) return c;
            route_clear_visited();
            // The limit admits only routes shorter than the best so far: after a 4-hop find,
            // depths 1 to 3 are tried, so a tie keeps the earlier object. Even after a 1-hop find
            // the loop goes on, because an object in the searcher's own region still wins.
            Route* route = route_search(here, region, searcher_name(object), limit);
            if (!route) continue;
            // A cached route answers whatever its length: one no shorter than the best so far does not
            // count as found.
            if (route->hops >= limit) {
                route_release(route);
                continue;
            }
            best = c;
            limit = route->hops;
            // Other objects in this region are just as many hops away, so the next region is
            // taken.
            break;
        }
    }
    return best;
}
