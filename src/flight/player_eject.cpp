// Eject, abandon and self-destruct of the player's craft.
#include "flight/player_eject.h"

#include "commands/object_queries.h"
#include "crew/crew_member.h"
#include "crew/gamer.h"
#include "data/connect.h"
#include "dynamics/destruction.h"
#include "dynamics/dynamic_object.h"
#include "flight/transporter_beam.h"
#include "flight/view_sequences.h"
#include "onfoot/person_actions.h"
#include "world/fleet_records.h"

#include <algorithm>

namespace {

constexpr int STATUS_MISSING_IN_ACTION = 4;
constexpr int FIRST_SHUTTLE_SLOT = 17;
constexpr int FIRST_OC_SLOT = 33;
constexpr int FIRST_SHUTTLE_CABIN = 75;
constexpr int FIRST_OC_CABIN = 91;
constexpr int FIRST_SHUTTLE_TEAM = 49;
constexpr int FIRST_OC_TEAM = 53;
constexpr int TEAM_LISTS_PER_KIND = 4;
constexpr int NOTHING_CARRIED = 99;

bool fighter_slot(int slot)
{
    return slot >= 1 && slot <= 16;
}
bool shuttle_slot(int slot)
{
    return slot >= FIRST_SHUTTLE_SLOT && slot <= 32;
}
bool oc_slot(int slot)
{
    return slot >= FIRST_OC_SLOT && slot <= 48;
}

// A place in the occupant list is not enough: the person's duty code must also name that cabin, so
// someone assigned but elsewhere is left out.
bool inside(int person, int room)
{
    return crew_duty_code(crew_member_by_index(person)) == room;
}

// The people of other craft m who sit in its cabin, appended to the list from n on.
void add_oc_cabin(ShipRecord* craft, int& n, int m)
{
    for (int s = 0; s < 4; ++s) {
        const int person = gamer->oc_occupant(m, s);
        // The list continues from n and stops at 64 entries. The shuttle's own loop needs no such
        // test, as it starts at 0 and adds at most 20.
        if (person != ROSTER_NOBODY && inside(person, FIRST_OC_CABIN + m) && n < 64)
            craft->crew_ids[n++] = static_cast<std::uint8_t>(person);
    }
}

// The commander steps out, the people in the cabin follow as the craft's team, and the craft is lost.
void abandon(ShipRecord* craft)
{
    // Entries that are not filled below must read as nobody, so the old list is wiped first.
    std::fill(std::begin(craft->crew_ids), std::end(craft->crew_ids), std::uint8_t(ROSTER_NOBODY));
    leave_craft(craft->region, 0);
    const int slot = craft->fleet_slot;
    int n = 0;
    if (gamer && shuttle_slot(slot)) {
        const int k = slot - FIRST_SHUTTLE_SLOT;
        for (int s = 0; s < 20; ++s) {
            const int person = gamer->shuttle_occupant(k, s);
            if (person != ROSTER_NOBODY && inside(person, FIRST_SHUTTLE_CABIN + k))
                craft->crew_ids[n++] = static_cast<std::uint8_t>(person);
        }
        const int m = gamer->shuttles[k].carried_oc;
        // People in a carried other craft join the same list behind the shuttle's passengers, so
        // one call sets them all down.
        if (m != NOTHING_CARRIED && m < CRAFT_RECORD_COUNT) add_oc_cabin(craft, n, m);
        // The people follow the shuttle's own team list where it has one.
        deploy_team_on_foot(k < TEAM_LISTS_PER_KIND ? FIRST_SHUTTLE_TEAM + k : -1, craft);
    } else if (gamer && oc_slot(slot)) {
        const int m = slot - FIRST_OC_SLOT;
        add_oc_cabin(craft, n, m);
        // Only the first four craft of a kind have a team list: slot 34 gives m = 1 and team 54,
        // while slot 37 gives m = 4 and passes -1.
        deploy_team_on_foot(m < TEAM_LISTS_PER_KIND ? FIRST_OC_TEAM + m : -1, craft);
    }
    // Comes last, because the people are set down from this record before it is destroyed.
    kill_object(craft, nullptr, 0, "Self Destruct");
}

} // namespace

bool player_eject(int confirmed)
{
    ShipRecord* p = player_object;
    // Refused during an anomaly or a running view sequence, even as a mere query.
    if (!p || p->anomaly || view_sequence_phase != 0) return false;
    const int slot = p->fleet_slot;
    const bool on_foot = slot == FLEET_ON_FOOT;
    const bool capital = slot == FLEET_CAPITAL_SHIP;

    if (!p->region || p->region->planet_surface == 0) {
        if (fighter_slot(slot)) {
            if (confirmed) kill_object(p, nullptr, 0, "Player Eject");
            return true;
        }
        // Away from a planet surface, other craft slots have no such command.
        if (!on_foot && !shuttle_slot(slot) && !capital) return false;
        if (confirmed) {
            kill_object(p, nullptr, 0, "Self Destruct");
            if (gamer) gamer->status = STATUS_MISSING_IN_ACTION;
        }
        return true;
    }

    if (!confirmed) return true;
    // A fighter or the capital ship destroys itself even when landed, and so does anything still
    // in the air.
    bool self_destruct = on_foot || fighter_slot(slot) || capital || p->on_ground == 0;
    // A floating shuttle has on_ground 0, so without this exception it would be destroyed with its
    // passengers aboard.
    if (shuttle_slot(slot) && object_is_afloat(p)) self_destruct = false;
    if (self_destruct)
        kill_object(p, nullptr, 0, "Self Destruct");
    else
        abandon(p);
    return true;
}
