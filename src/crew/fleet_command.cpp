/*
 * Decides whether the commander may give orders to other ships and, when not, collects the texts
 * that say why. Each evaluation starts from an empty reason list and state 0, then tests the
 * commander's standing, the officers' places, four ship systems and two power allotments. Command
 * is held when no test has added a text. The state left by the previous call is compared with the
 * new one, so the player hears of a change once and not on every frame.
 */
#include "crew/fleet_command.h"

#include "core/start_switches.h"
#include "crew/crew_messages.h"
#include "crew/gamer.h"
#include "dynamics/orders.h"
#include "hud/contact_list.h"
#include "world/fleet_records.h"

#include <algorithm>

std::int32_t fleet_command_state = 0;
const char* fleet_command_reasons[FLEET_COMMAND_REASON_COUNT] = {};
std::uint8_t fleet_command_override = 0;

namespace {

constexpr int COMMS_OFFICER = 3;
constexpr int TACTICAL_OFFICER = 8;
// Set on an object when the player gives it an order.
constexpr std::uint8_t ORDERED_BY_PLAYER = 0x08;

// Castes that fly without a tactical officer: EXP, SCI, POL, DIP, PAR, TRA, COM.
bool caste_needs_tactical_officer(int caste)
{
    switch (caste) {
    case 1: case 3: case 5: case 9: case 11: case 13: case 15: return false;
    default: return true;
    }
}

bool system_working(int n)
{
    const ShipSystem* s = gamer->ship_system(n);
    // Condition 90 is enough and 89 is not; a number without a system counts as not working.
    return s && s->condition > 89;
}

// Every ship the player has ordered goes home.
void recall_ordered_ships()
{
    for (ShipRecord& record : fleet_records)
        if (record.IsDynamic() && (record.order_flags & ORDERED_BY_PLAYER)) order_return_to_base(&record);
}

} // namespace

void update_fleet_command()
{
    std::fill(std::begin(fleet_command_reasons), std::end(fleet_command_reasons), nullptr);
    if (cheat_mode) {
        // Leaves before the comparison at the end, so entering cheat mode is silent. The first
        // evaluation after it finds old state 2, which differs from both 0 and 1, and so announces
        // the result.
        fleet_command_state = 2;
        return;
    }
    const std::int32_t old_state = fleet_command_state;
    fleet_command_state = 0;
    if (!gamer) return;
    int n = 0;
    auto reason = [&n](const char* text) {
        // The last entry is never written: at most 19 texts are kept, entry 19 stays null as the
        // terminator, and further reasons are dropped.
        if (n < FLEET_COMMAND_REASON_COUNT - 1) fleet_command_reasons[n++] = text;
    };

    if (!fleet_command_override) {
        // A pilot career off the capital ship never commands the fleet, and is never told so.
        if (player_object != &fleet_records[0] && gamer->career != 0) {
            reason("You do not have the required rank");
            return;
        }
        if (gamer->rank < 2) reason("You do not have the required rank");
        if (gamer->status == 1 && fleet_records[0].hearing_date != 0) reason("A courtmartial hearing is pending");
        // Must stay above the tests below: at this point n counts only the rank and court-martial
        // reasons, so a missing officer or a broken computer takes command away without calling
        // ships home. The old state limits the recall to the moment command is lost, else the
        // order would be repeated every frame.
        if (n > 0 && old_state != 0) recall_ordered_ships();

        auto on_station = [](int index) {
            const CrewMember* person = gamer->crew_member(index);
            return person && person->location() == LOCATION_ON_STATION;
        };
        auto aboard = [](int index) {
            const CrewMember* person = gamer->crew_member(index);
            return person && person->is_aboard();
        };
        if (!on_station(0)) reason("Your Alter-Ego is not on the Bridge");
        if (!aboard(COMMS_OFFICER))
            reason("No Comms Officer aboard");
        else if (!on_station(COMMS_OFFICER))
            reason("The Comms Officer is not on station");
        // Without a player object there is no caste to excuse the ship, so the tactical officer is
        // required.
        if (!player_object || caste_needs_tactical_officer(player_object->caste)) {
            if (!aboard(TACTICAL_OFFICER))
                reason("No Tactical Officer aboard");
            else if (!on_station(TACTICAL_OFFICER))
                reason("The Tactical Officer is not on station");
        }
        if (!system_working(3)) reason("Main Computer is not operational");
        if (!system_working(4)) reason("CommLink Computer is not operational");
        if (!system_working(12)) reason("Tactical Computer is not operational");
        if (!system_working(2)) reason("Navitron Computer is not operational");
        // These two look at the power allotted to a consumer, not at a system's condition: an
        // undamaged computer does not help while its allotment is 0.
        if (ship_system_status(4) == 0) reason("Tactical systems need power");
        if (ship_system_status(6) == 0) reason("Navigation systems need power");
    }
    if (n == 0) fleet_command_state = 1;
    if (fleet_command_state == old_state) return;
    radar_contact_count = -1;
    static const char* const voices[2] = {"BEEP12.WAV", nullptr};
    crew_message(0,
                 fleet_command_state ? "You now have Fleet Command & Control"
                                     : "You no longer have Fleet Command & Control",
                 voices, 1000, 15, 0);
}
