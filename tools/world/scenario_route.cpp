// The destination commands of `orvax-tool scenario`.
#include "tools/world/scenario_route.h"

#include "commands/object_queries.h"
#include "data/connect.h"
#include "data/routes.h"
#include "dynamics/dynamic_object.h"
#include "hud/info_panel.h"
#include "world/fleet_records.h"

#include <cstdio>
#include <string>
#include <strings.h>
#include <vector>

namespace {

// Twelve characters long with its colon. scenario_route_op and scenario_route_perform both carry
// that length as a bare 12, so a change to this text must change them too.
constexpr const char* kDestination = "destination:";

// "-" stands for a null pointer and "?" for an object that as_dynamic does not accept; any other
// object prints as its id.
std::string object_text(const WorldObject* o)
{
    const DynamicObject* d = o ? as_dynamic(o) : nullptr;
    return d ? std::to_string(object_id(d)) : std::string(o ? "?" : "-");
}

// The fields the commands change, as text.
std::vector<std::pair<const char*, std::string>> route_fields()
{
    const ShipRecord& s = fleet_records[FLEET_CAPITAL_SHIP];
    const ShipRecord* p = player_object;
    // The list has the same entries in the same order with or without a player, because
    // scenario_route_perform compares two of these lists by position. The values are text copies,
    // so the first list keeps the old state while the command runs.
    return {
        {"destination_region", std::to_string(s.destination_region)},
        {"route_step", object_text(s.route_step)},
        {"info_page", p ? std::to_string(p->info_page) : "-"},
        {"autopilot_flags", p ? std::to_string(p->autopilot_flags) : "-"},
        {"hud_target", p ? object_text(p->hud_target) : "-"},
        {"target", p ? object_text(object_target(p)) : "-"},
    };
}

Region* region_named(const std::string& name)
{
    for (int i = 0; i < region_count; ++i)
        if (regions[i].name && strcasecmp(regions[i].name, name.c_str()) == 0) return &regions[i];
    return nullptr;
}

} // namespace

bool scenario_route_op(const std::string& word)
{
    // "destination:" alone is refused, as its size is exactly 12; at least one character of region
    // name must follow.
    return word == "cancel-destination" || (word.rfind(kDestination, 0) == 0 && word.size() > 12);
}

bool scenario_route_perform(const std::string& word)
{
    if (!player_object) {
        std::fprintf(stderr, "orvax-tool scenario: --player %s needs the player's craft\n", word.c_str());
        return false;
    }
    const auto before = route_fields();
    ShipRecord& ship = fleet_records[FLEET_CAPITAL_SHIP];
    if (word == "cancel-destination") {
        cancel_destination();
    } else {
        const std::string name = word.substr(12);
        Region* to = region_named(name);
        // Nothing has been written to the ship yet, so an unknown name leaves the route as it was.
        if (!to) {
            std::fprintf(stderr, "orvax-tool scenario: no region named '%s'\n", name.c_str());
            return false;
        }
        // As the course command leaves it: the destination and the first gate toward it.
        ship.destination_region = to->index;
        // The route starts from the ship's own region. Without one there is no gate to look up,
        // and the step is cleared rather than left pointing along the former route.
        ship.route_step = ship.region ? route_first_gate(&ship, ship.region, to) : nullptr;
    }
    const auto after = route_fields();
    std::printf("%s -> destination %d\n", word.c_str(), ship.destination_region);
    for (std::size_t i = 0; i < before.size(); ++i)
        if (before[i].second != after[i].second)
            std::printf("  %s %s -> %s\n", before[i].first, before[i].second.c_str(), after[i].second.c_str());
    return true;
}
