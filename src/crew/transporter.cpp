// The capital ship's transporter: the roster side of setting people down on a planet place and taking
// them back up, with its checks, its risk and the texts for the player.
#include "crew/craft_rooms.h"
#include "crew/crew_member.h"
#include "crew/gamer.h"
#include "crew/ship_location.h"
#include "crew/ship_system.h"
#include "core/game_random.h"
#include "data/asset_classes.h"

#include <algorithm>
#include <cstdio>

using namespace craft_rooms;

namespace {

constexpr int CHIEF_ENGINEER = 1;
constexpr int TACTICAL_OFFICER = 8;
constexpr int TRANSPORTER_SYSTEM = 6;
constexpr int TACTICAL_COMPUTER_SYSTEM = 12;
constexpr int CONSUMER_TRANSPORTER = 16;
constexpr int TRANSPORTER_ROOM = 5;
constexpr int PLANET_ROOM = 107;
constexpr int CODE_TRANSPORTER = 841;
constexpr int CODE_EXTRACT = 882;
constexpr int SAFE_CONDITION = 25;
constexpr int EMPTY_RESERVE_CAPACITY = 1500;

// These buffers outlive the call, so the returned text stays readable, but the next deployment
// that has something to report overwrites it. A caller that needs it longer must copy it.
char deploy_text[64] = {};
char extract_text[64] = {};

bool in_room(const CrewMember* p, int room)
{
    return ship_location_id(p->location_record()) == room;
}

// The reason the transporter cannot be used, null when it can.
const char* transporter_refusal(Gamer& g)
{
    // One of the two officers is enough. The checks run in a fixed order and the first that fails
    // supplies the text, so a destroyed transporter is reported before a lack of power.
    if (!on_station(TACTICAL_OFFICER) && !on_station(CHIEF_ENGINEER))
        return "TACTICAL OFFICER OR CHIEF ENGINEER NOT ON-STATION";
    if (system_is_destroyed(&g.systems[TRANSPORTER_SYSTEM])) return "TRANSPORTER IS DESTROYED";
    const int slot = g.ship_consumer_slot(CONSUMER_TRANSPORTER);
    if (g.consumer_power(slot) < g.power_entry_of(CONSUMER_TRANSPORTER).needed_power) return "TRANSPORTER NEEDS POWER";
    if (system_is_destroyed(&g.systems[TACTICAL_COMPUTER_SYSTEM])) return "TACTICAL COMPUTER IS DESTROYED";
    return nullptr;
}

// Whether one person comes through the beam alive: always above condition 25, else nine times in ten.
bool arrives_safely(Gamer& g)
{
    if (g.systems[TRANSPORTER_SYSTEM].condition > SAFE_CONDITION) return true;
    // The draw is cut to a whole number, so only values below 1 count as a loss: 0.7 becomes 0 and
    // kills, 1.2 becomes 1 and the person lives.
    return static_cast<int>(random_float(10.0f)) != 0;
}

} // namespace

// Finds the n-th holder, counting from 0 in roster order. With holders at positions 4 and 12 and n
// = 1, position 4 lowers n to 0 and 12 is returned. Previous and older codes count too, so this
// can list people whom transporter_deploy would skip.
int Gamer::transporter_occupant(int n)
{
    if (n < 0) return ROSTER_NOBODY;
    for (int i = 0; i < ROSTER_SIZE; ++i) {
        const CrewMember* p = crew_member(i);
        if (!p) continue;
        const bool holds = p->location() == CODE_TRANSPORTER || p->previous_code() == CODE_TRANSPORTER ||
                           p->older_code() == CODE_TRANSPORTER;
        // The decrement sits behind the && so that only holders use up n.
        if (holds && n-- == 0) return i;
    }
    return ROSTER_NOBODY;
}

const char* Gamer::transporter_deploy(int place)
{
    // A refusal leaves before anything changes: nobody moves and the reserve keeps its contents.
    if (const char* refusal = transporter_refusal(*this)) return refusal;
    int deployed = 0;
    int killed = 0;
    for (int i = 0; i < ROSTER_SIZE; ++i) {
        CrewMember* p = crew_member(i);
        // Both the order code and the actual room must match, so somebody ordered to the
        // transporter but still on the way stays aboard.
        if (!p || p->location() != CODE_TRANSPORTER || !in_room(p, TRANSPORTER_ROOM)) continue;
        if (arrives_safely(*this)) {
            p->set_location(LOCATION_SET_DOWN);
            p->set_deploy_region(static_cast<std::int16_t>(place));
            p->set_launch_region(0);
            move_crew_to_location(p, PLANET_ROOM);
            ++deployed;
        } else {
            p->kill();
            ++killed;
        }
    }
    // The reserve is emptied after every attempt that was not refused, even when nobody stood in
    // the beam.
    std::fill(std::begin(reserve), std::end(reserve), std::int16_t(0));
    stores_capacity = EMPTY_RESERVE_CAPACITY;

    // With nobody in the beam there is nothing new to tell: no text rather than the last transfer's.
    if (killed > 0)
        std::snprintf(deploy_text, sizeof deploy_text, "TRANSPORTER MALFUNCTION - %d DEAD", killed);
    else if (deployed == 1)
        std::snprintf(deploy_text, sizeof deploy_text, "1 PERSON DEPLOYED");
    else if (deployed > 1)
        std::snprintf(deploy_text, sizeof deploy_text, "%d PEOPLE DEPLOYED", deployed);
    else
        return nullptr;
    return deploy_text;
}

const char* Gamer::transporter_extract(int place)
{
    if (const char* refusal = transporter_refusal(*this)) return refusal;
    int taken = 0;
    int killed = 0;
    for (int i = 0; i < ROSTER_SIZE; ++i) {
        CrewMember* p = crew_member(i);
        // Only people marked for extraction whose recorded place equals the requested one are
        // taken; others waiting elsewhere on a planet are left alone.
        if (!p || p->location() != CODE_EXTRACT || p->deploy_nav_code() != place) continue;
        if (arrives_safely(*this)) {
            move_person(p, TRANSPORTER_ROOM);
            // Roster positions 0..8 and 157 upward return on station, while 9..156 return off
            // duty.
            const bool officer_or_guest = i < 9 || i > 156;
            p->set_location(officer_or_guest ? LOCATION_ON_STATION : LOCATION_OFF_DUTY);
            ++taken;
        } else {
            p->kill();
            ++killed;
        }
    }
    if (taken + killed == 0)
        std::snprintf(extract_text, sizeof extract_text, "NOBODY IS READY TO TRANSPORT");
    else if (killed > 0)
        std::snprintf(extract_text, sizeof extract_text, "TRANSPORTER MALFUNCTION - %d DEAD", killed);
    else if (taken == 1)
        std::snprintf(extract_text, sizeof extract_text, "1 PERSON EXTRACTED");
    else
        std::snprintf(extract_text, sizeof extract_text, "%d PEOPLE EXTRACTED", taken);

    // The commander goes on station whenever found in the transporter room, whether or not this
    // call brought them up.
    CrewMember* commander = crew_member(0);
    if (commander && in_room(commander, TRANSPORTER_ROOM)) commander->set_location(LOCATION_ON_STATION);
    return extract_text;
}
