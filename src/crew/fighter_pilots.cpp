// Who flies fighter k (0..15): its pilot and copilot by their location codes, and whether they sit in
// its cockpit, room 59 + k.
#include "crew/crew_member.h"
#include "crew/gamer.h"
#include "crew/ship_location.h"

namespace {

constexpr int PILOT_CODE = 745;   // + k: pilot of fighter k
constexpr int COPILOT_CODE = 761; // + k: copilot of fighter k
constexpr int FIGHTER_ROOM = 59;  // + k: the cockpit
constexpr int COMMANDER = 253;
constexpr int NOBODY = 255;

bool holds_code(const CrewMember* person, int code)
{
    return person && (person->location() == code || person->previous_code() == code || person->older_code() == code);
}

int find_in_pilots(int code)
{
    for (int n = 0; n < 8; ++n)
        if (holds_code(crew_pilot(n), code)) return n;
    return NOBODY;
}

// The pilot slot when its person is inside fighter k's cockpit, else nobody.
int if_aboard(int pilot, int k)
{
    if (pilot == NOBODY) return NOBODY;
    const CrewMember* person = crew_pilot(pilot);
    return person && ship_location_id(person->location_record()) == FIGHTER_ROOM + k ? pilot : NOBODY;
}

bool fighter_index(int k)
{
    return k >= 0 && k < CRAFT_RECORD_COUNT;
}

} // namespace

int Gamer::find_fighter_pilot(int k)
{
    const int pilot = find_in_pilots(PILOT_CODE + k);
    if (pilot != NOBODY) return pilot;
    return holds_code(crew_pilot(COMMANDER), PILOT_CODE + k) ? COMMANDER : NOBODY;
}

int Gamer::find_fighter_copilot(int k)
{
    return find_in_pilots(COPILOT_CODE + k);
}

int Gamer::fighter_pilot(int k)
{
    return fighter_index(k) ? find_fighter_pilot(k) : NOBODY;
}

int Gamer::fighter_copilot(int k)
{
    return fighter_index(k) ? find_fighter_copilot(k) : NOBODY;
}

int Gamer::assigned_fighter_pilot(int k)
{
    return fighter_index(k) ? if_aboard(fighter_pilot(k), k) : NOBODY;
}

int Gamer::assigned_fighter_copilot(int k)
{
    return fighter_index(k) ? if_aboard(fighter_copilot(k), k) : NOBODY;
}
