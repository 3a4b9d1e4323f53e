// The player's craft against the fixed features of its region: approach reports, the pull of a
// wormhole, black-hole damage, planetfall, jumps through a selected gate, the map edge, and the climb
// back to orbit from a planet.
#include "flight/proximity.h"

#include "audio/sound.h"
#include "crew/crew_member.h"
#include "crew/crew_messages.h"
#include "crew/gamer.h"
#include "data/connect.h"
#include "data/language_texts.h"
#include "dynamics/damage.h"
#include "dynamics/dynamic_object.h"
#include "flight/craft_movement.h"
#include "flight/region_transit.h"
#include "flight/view_sequences.h"
#include "world/fleet_records.h"

#include <cstdio>

// Works out once a frame what the player's craft is near and what follows from it.
// AnnounceProximity deals with planet flight and the map edge first, then takes the first region
// entry whose outermost zone holds the craft and acts by the innermost zone reached: the inner one
// lands or jumps, the outer two speak. The spoken reports share proximity_report_ms, which
// proximity_timer_step counts down, and they wait until it is 0.
int proximity_report_ms = 0;
int wormhole_pull = 0;

namespace {

// Measured from the region's origin, because the craft's position itself is tested against it.
constexpr double MAP_EDGE = 53687091200.0;
constexpr int MESSAGE_COLOUR = 15;
constexpr int BLINK = 0x100;

bool planetary(int kind)
{
    return kind == content_planet || kind == content_moon || kind == content_surface_body;
}

// The allowances rise while the radii stay the same, so inner < close < near and the zones can be
// tested from the inside out.
struct Zones {
    int inner, close, near;
};

// The three zones of an entry for the craft: each its allowance plus both radii, truncated.
Zones zones_of(const RegionContent& entry, const DynamicObject* craft)
{
    // The entry's object must exist here; the scan skips entries without one. A gate of radius 200
    // and a craft of radius 50.5 give 250.5, so the zones end at 750, 1750 and 3250.
    const double radii = static_cast<double>(entry.object->radius) + craft->radius;
    const bool p = planetary(entry.type);
    return {static_cast<int>((p ? 50000 : 500) + radii), static_cast<int>((p ? 75000 : 1500) + radii),
            static_cast<int>((p ? 100000 : 3000) + radii)};
}

void say(const char* key, int speaker = 0, int colour = MESSAGE_COLOUR)
{
    crew_message(speaker, message_text(key), nullptr, 1000, colour, 0);
}

// The climb test of a commander who may return to space on his own.
void climb_test(ShipRecord* craft)
{
    // Leaving needs the automation on, the leave order given and a height above craft_ceiling; at
    // exactly the ceiling the craft stays.
    if (craft->automation != 0 && craft->action == ACTION_LEAVE_PLANET && craft_ceiling(craft) < craft->position.z)
        climb_to_space();
}

void close_report(int kind)
{
    switch (kind) {
    case content_planet:
    case content_moon:
    case content_surface_body: say("TRANSIT_CLOSE_TO_PLANET"); break;
    case content_jump_gate: say("TRANSIT_CLOSE_TO_JUMPGATE"); break;
    case content_flux_field: say("TRANSIT_CLOSE_TO_FLUXFIELD"); break;
    case content_wormhole: say("TRANSIT_CLOSE_TO_WORMHOLE"); break;
    case content_hazard:
        sound_queue_delayed("JXV7.WAV", 2000);
        say("TRANSIT_CLOSE_TO_BLACKHOLE", 0, MESSAGE_COLOUR | BLINK);
        break;
    // Returns instead of breaking, so a kind without a message does not start the 5 second pause.
    default: return;
    }
    proximity_report_ms = 5000;
}

void near_report(ShipRecord* craft, RegionContent& entry)
{
    // Set before the switch, so a planet passed while in orbit or a kind without a message is
    // marked too and does not come back here every frame.
    entry.counter = 1; // the entry's announced flag
    switch (entry.type) {
    case content_planet:
    case content_moon:
    case content_surface_body:
        if (craft->orbit_state == 0) {
            char line[256];
            std::snprintf(line, sizeof line, "%s %s",
                          message_text(entry.type == content_moon ? "TRANSIT_NEAR_TO_MOON" : "TRANSIT_NEAR_TO_PLANET"),
                          entry.name ? entry.name : "");
            crew_message(0, line, nullptr, 1000, MESSAGE_COLOUR, 0);
        }
        break;
    case content_jump_gate: say("TRANSIT_NEAR_TO_JUMPGATE", 4); break;
    case content_flux_field: say("TRANSIT_NEAR_TO_FLUXFIELD", 4); break;
    case content_wormhole: say("TRANSIT_NEAR_TO_WORMHOLE", 4); break;
    case content_hazard:
        sound_queue_delayed("JXV7.WAV", 3000);
        say("TRANSIT_NEAR_TO_BLACKHOLE", 4);
        break;
    default: break;
    }
    proximity_report_ms = 5000;
}

} // namespace

void proximity_timer_step(int ms)
{
    // Comparing before subtracting keeps the timer from going negative: with 10 ms left, a step of
    // 16 gives 0.
    proximity_report_ms = proximity_report_ms > ms ? proximity_report_ms - ms : 0;
}

void AnnounceProximity()
{
    ShipRecord* craft = player_object;
    if (!craft || craft->anomaly) return;
    const Vector3d p = craft->position;
    // Cleared on each pass, so a pull lasts only while the close zone of a wormhole keeps setting
    // it again.
    wormhole_pull = 0;
    Region* region = craft->region;
    if (!region) return;

    // For these careers a planet surface ends the pass after the climb test; other careers go on
    // to the map edge and the scan.
    if (region->planet_surface && gamer && (gamer->career == 0 || gamer->career == 2 || gamer->career == 9)) {
        climb_test(craft);
        return;
    }
    if (!p.IsWithinRadius(MAP_EDGE)) {
        // Neither a feature nor a name is given, which RegionJump takes as nullspace. The pass
        // must end here, since the position and region read above are those from before the jump.
        RegionJump(craft, nullptr, nullptr);
        return;
    }

    RegionContent* found = nullptr;
    double distance = 0.0;
    // The first entry in list order wins, not the nearest, so the order of the contents decides
    // where near zones overlap.
    for (int i = 0; i < region->content_count && region->contents; ++i) {
        RegionContent& entry = region->contents[i];
        if (!entry.object) continue;
        if (entry.type == content_hazard) {
            damage_object(craft, 100, nullptr, "blackhole", 1, 0);
            // The timer spaces out the sound alone; the damage above is dealt on each pass that
            // gets here.
            if (proximity_report_ms == 0) {
                sound_queue_delayed("JXV7.WAV", 2000);
                proximity_report_ms = 3000;
            }
            return;
        }
        if (entry.type == 0 || entry.type == 11) continue;
        const Vector3d offset = p.Minus(entry.object->position);
        if (offset.IsWithinRadius(zones_of(entry, craft).near)) {
            found = &entry;
            distance = offset.Length();
            break;
        }
    }
    if (!found) return;

    RegionContent& entry = *found;
    // Recorded from the near zone inward, so the planet is already known when planetfall begins;
    // planet_data_of_object returns this entry before searching.
    if (planetary(entry.type)) set_planet_data_of_object(craft, &entry);
    const Zones zones = zones_of(entry, craft);
    const Vector3d offset = p.Minus(entry.object->position);
    if (offset.IsWithinRadius(zones.inner)) {
        if (planetary(entry.type)) {
            if (craft->orbit_state != 0) return;
            if (craft->fleet_slot == FLEET_ON_FOOT) {
                if (gamer)
                    if (CrewMember* commander = gamer->crew_member(0)) commander->kill();
            } else if (!is_under_tow(craft)) {
                begin_planetfall(entry.object->position);
            }
        } else if (entry.type == content_jump_gate || entry.type == content_flux_field ||
                   entry.type == content_wormhole) {
            // Being inside the zone is not enough: the feature must be the selected target on
            // display page 1, and a craft under tow does not jump by itself.
            if (craft->selected_target == entry.object && craft->display_page == 1 && !is_under_tow(craft))
                RegionJump(craft, &entry, nullptr);
        }
        // The inner zone ends the pass even when nothing was triggered, so no close report is
        // given there.
        return;
    }
    if (offset.IsWithinRadius(zones.close)) {
        // The pull grows toward the wormhole: at a distance of 1000 it is (20000 - 1000) / 50 =
        // 380, at 1750 it is 365.
        if (entry.type == content_wormhole) wormhole_pull = static_cast<int>((20000.0 - distance) / 50.0);
        if (proximity_report_ms == 0) close_report(entry.type);
        return;
    }
    // The near report is given once per entry while its counter stays set, whereas the close
    // report repeats whenever the timer runs out.
    if (proximity_report_ms == 0 && entry.counter == 0) near_report(craft, entry);
}
