// The commander record's questions about its people (flags, codes, counts, who is aboard, free seats),
// orders to one person, empty posts, moves between rooms, and escaped people stealing craft.
#include "core/game_random.h"
#include "crew/crew_classes.h"
#include "crew/gamer.h"
#include "data/asset_classes.h"
#include "data/item_defs.h"

#include <algorithm>
#include <cassert>

namespace {

constexpr int BRIDGE = 3;
// move_crew_to_location applies no capacity limit to this room and the next one.
constexpr int ROOM_PLANET = 107;
constexpr int ROOM_SPACE = 108;
// Cockpit rooms run on from here, one for each fighter record: room 61 is the cockpit of fighter
// 2. Shuttle cabins follow the same pattern from their own first room.
constexpr int FIRST_COCKPIT = 59;
constexpr int FIRST_SHUTTLE_CABIN = 75;
constexpr int COMBAT_OFFICER = 5;
constexpr int TACTICAL_OFFICER = 8;
constexpr int REPORT_CRAFT_STOLEN = 307;
constexpr int REPORT_CRAFT_TAKEN = 269;
// Draws that load nothing count too, so this is the upper limit of items one shuttle theft can
// take.
constexpr int THEFT_DRAWS = 50;
constexpr int LAST_STOLEN_KIND = 444;
// The seat searches answer with the off-duty code when nothing is free, so handing the result
// straight to crew_order sends the person off duty.
constexpr int SEAT_NONE = LOCATION_OFF_DUTY;

// Nobody (255) fails this test, so the callers below treat it like an empty post.
bool valid_index(int index)
{
    return index >= 0 && index < ROSTER_SIZE;
}

// The bound N stops a count that is longer than the array; empty posts are skipped before
// is_aboard is asked.
template <std::size_t N> int count_present(const std::unique_ptr<CrewMember> (&posts)[N], int first, int count)
{
    int n = 0;
    for (int i = first; i < first + count && i < static_cast<int>(N); ++i)
        if (posts[i] && posts[i]->is_aboard()) ++n;
    return n;
}

// Keeps the loops over craft records within CRAFT_RECORD_COUNT whatever the ship's asset says; a
// negative count becomes 0.
int clamp_craft_count(int n)
{
    return std::clamp(n, 0, CRAFT_RECORD_COUNT);
}

} // namespace

int Gamer::group_first_index(int index)
{
    // The starts must stay in descending order, because the first one not above the index wins:
    // 100 passes 197, 157 and 117 and stops at 77. Indexes 0..8 match none and give 0.
    static constexpr int firsts[] = {197, 157, 117, 77, 57, 37, 17, 9};
    for (int first : firsts)
        if (index >= first) return first;
    return 0;
}

std::uint16_t Gamer::crew_flags_of(int index)
{
    CrewMember* person = valid_index(index) ? crew_member(index) : nullptr;
    // An empty post reads as vacant, so callers can test the flags without checking for a person
    // first.
    return person ? person->flags() : static_cast<std::uint16_t>(CREW_VACANT);
}

std::int16_t Gamer::crew_location_of(int index)
{
    CrewMember* person = valid_index(index) ? crew_member(index) : nullptr;
    return person ? person->location() : static_cast<std::int16_t>(LOCATION_OFF_DUTY);
}

int Gamer::count_active_officers()
{
    return count_present(officers, 0, 9);
}
int Gamer::count_pilots()
{
    return count_present(pilots, 0, 8);
}
int Gamer::count_system_engineers()
{
    return count_present(system_engineers, 0, 20);
}
int Gamer::count_flight_engineers()
{
    return count_present(flight_engineers, 0, 20);
}
int Gamer::count_medics()
{
    return count_present(medics, 0, 20);
}
int Gamer::count_marines()
{
    return count_present(marines, 0, 40);
}
int Gamer::count_guests()
{
    return count_present(guests, 0, 40);
}
int Gamer::count_prisoners()
{
    return count_present(prisoners, 0, 40);
}

int Gamer::count_on_errand()
{
    int n = 0;
    // The loop stays within 0..236, so crew_member can be called without valid_index.
    for (int index = 0; index < ROSTER_SIZE; ++index)
        if (const CrewMember* p = crew_member(index); p && p->is_aboard() && (p->state & CREW_ON_ERRAND)) ++n;
    return n;
}

bool Gamer::crew_aboard_ship(int index)
{
    const CrewMember* person = valid_index(index) ? crew_member(index) : nullptr;
    // The dead and the vacant are not aboard, even if a room still lists them.
    if (!person || (person->state & (CREW_VACANT | CREW_DEAD))) return false;
    ShipLocation* bridge = list_nth(locations.get(), BRIDGE);
    return bridge && bridge->find_person_room(index);
}

int Gamer::count_escaped_aboard()
{
    int n = 0;
    // The range covers guests and prisoners but not intruders. The location is compared first, so
    // rooms are searched only for people marked escaped.
    for (int index = 117; index <= 196; ++index)
        if (crew_location_of(index) == LOCATION_ESCAPED && crew_aboard_ship(index)) ++n;
    return n;
}

int Gamer::count_intruders_aboard()
{
    int n = 0;
    // Unlike the count of the escaped, this one ignores the location code: an intruder in any room
    // the search finds is counted.
    for (int index = 197; index <= 236; ++index)
        if (crew_aboard_ship(index)) ++n;
    return n;
}

bool Gamer::commander_in_service()
{
    // kill_roster_member sets status 2 for index 0, which ends the service.
    return status == 0 || status == 1;
}

int Gamer::free_shuttle_seat()
{
    const int count = clamp_craft_count(asset_sc_count(ship_asset()));
    // Seat 0 is tried in all ready shuttles before seat 19 in any. With seat 0 taken in shuttle 0
    // but free in shuttle 1 the answer is 843, even if seat 19 of shuttle 0 is free. The code
    // names the shuttle, not the seat.
    for (int k = 0; k < count; ++k)
        if (shuttles[k].state == CRAFT_READY && shuttle_occupant(k, 0) == ROSTER_NOBODY) return 842 + k;
    for (int k = 0; k < count; ++k)
        if (shuttles[k].state == CRAFT_READY && shuttle_occupant(k, 19) == ROSTER_NOBODY) return 842 + k;
    return SEAT_NONE;
}

int Gamer::free_carried_oc_seat()
{
    const int count = clamp_craft_count(asset_sc_count(ship_asset()));
    for (int k = 0; k < count; ++k) {
        if (shuttles[k].state != CRAFT_READY) continue;
        // The craft is reached through the shuttle that carries it, and both must be ready. A
        // number at or above CRAFT_RECORD_COUNT is not a usable record index and is skipped before
        // other_craft is read.
        const int m = shuttles[k].carried_oc;
        if (m >= CRAFT_RECORD_COUNT) continue;
        if (other_craft[m].state == CRAFT_READY && oc_occupant(m, 3) == ROSTER_NOBODY) return 883 + m;
    }
    return SEAT_NONE;
}

int Gamer::free_fighter_seat()
{
    const int count = clamp_craft_count(asset_fc_count(ship_asset()));
    for (int k = 0; k < count; ++k) {
        if (fighters[k].state != CRAFT_READY) continue;
        // Here both seats of one fighter are tried before the next fighter, unlike the shuttles.
        // Fighter 2 gives 747 for the pilot or 763 for the copilot.
        if (fighter_pilot(k) == ROSTER_NOBODY) return 745 + k;
        if (fighter_copilot(k) == ROSTER_NOBODY) return 761 + k;
    }
    return SEAT_NONE;
}

// An order is a location code, such as those the seat searches return; an empty post or a bad
// index is ignored.
void Gamer::crew_order(int index, int code)
{
    if (CrewMember* p = valid_index(index) ? crew_member(index) : nullptr) p->set_location(static_cast<std::int16_t>(code));
}

void Gamer::send_off_duty(int index)
{
    crew_order(index, LOCATION_OFF_DUTY);
}

void Gamer::kill_roster_member(int index)
{
    CrewMember* p = valid_index(index) ? crew_member(index) : nullptr;
    if (!p) return;
    p->kill();
    if (index == 0) status = 2; // killed in action
}

void Gamer::heal_roster_member(int index)
{
    if (CrewMember* p = valid_index(index) ? crew_member(index) : nullptr) p->set_healing(25);
}

void Gamer::cure_infection(int index)
{
    if (CrewMember* p = valid_index(index) ? crew_member(index) : nullptr) p->clear_infection();
}

void Gamer::injure_roster_member(int index, int amount)
{
    if (CrewMember* p = valid_index(index) ? crew_member(index) : nullptr)
        p->injure(static_cast<std::uint8_t>(std::clamp(amount, 0, 255)));
}

void Gamer::set_roster_flags(int index, int bits)
{
    if (CrewMember* p = valid_index(index) ? crew_member(index) : nullptr) p->set_flags(static_cast<std::int16_t>(bits));
}

std::uint32_t Gamer::crew_list_colour(int index)
{
    CrewMember* p = valid_index(index) ? crew_member(index) : nullptr;
    return p ? p->list_colour() : 0xffaaaaaa; // nobody: the vacant grey
}

// Only adds: it neither checks the capacity nor takes the person out of a present room, both of
// which move_crew_to_location does.
void Gamer::add_to_location(int index, int room)
{
    CrewMember* p = valid_index(index) ? crew_member(index) : nullptr;
    ShipLocation* to = list_nth(locations.get(), room);
    if (p && to) to->add_person(p);
}

bool Gamer::move_crew_to_location(CrewMember* person, int room)
{
    ShipLocation* to = list_nth(locations.get(), room);
    if (!person || !to) return false;
    // All refusals come before the person is removed, so a failed move leaves them where they
    // were. A room is full when its count equals its capacity, and a move into the full room the
    // person already occupies is refused too.
    if (room != ROOM_PLANET && room != ROOM_SPACE && to->people_count() >= to->capacity) return false;
    if (ShipLocation* from = person->location_record()) from->remove_person(person);
    to->add_person(person);
    return true;
}

void Gamer::vacate_guest_post(int index)
{
    // The range check protects the other groups: an index outside the guests changes nothing.
    if (index < 117 || index > 156) return;
    if (auto* guest = dynamic_cast<Guest*>(crew_member(index))) guest->make_vacant();
}

void Gamer::vacate_prisoner_post(int index)
{
    if (index < 157 || index > 196) return;
    if (CrewMember* p = crew_member(index)) p->make_vacant();
}

void Gamer::vacate_intruder_post(int index)
{
    if (index < 197 || index > 236) return;
    if (CrewMember* p = crew_member(index)) p->make_vacant();
}

// Lets escaped people act in index order and stops at the first craft taken, so one call yields at
// most one theft. The result is that theft's event code, or 0 when no craft was taken.
std::int16_t Gamer::escaped_take_craft()
{
    const int fighter_count = clamp_craft_count(asset_fc_count(ship_asset()));
    const int shuttle_count = clamp_craft_count(asset_sc_count(ship_asset()));
    for (int index = 117; index <= 236; ++index) {
        CrewMember* person = crew_member(index);
        if (!person || person->location() != LOCATION_ESCAPED || !crew_aboard_ship(index)) continue;
        const int room = person->room_id;
        int event = 0;
        if (room >= FIRST_COCKPIT && room < FIRST_COCKPIT + CRAFT_RECORD_COUNT) {
            const int k = room - FIRST_COCKPIT;
            // A null result is the one treated as a launch; with any other the event stays 0.
            if (launch_fighter(k) == nullptr) {
                fighters[k].state = CRAFT_STOLEN;
                event = k + 6;
            }
        } else if (room >= FIRST_SHUTTLE_CABIN && room < FIRST_SHUTTLE_CABIN + CRAFT_RECORD_COUNT) {
            const int k = room - FIRST_SHUTTLE_CABIN;
            int space = shuttle_cargo_space(k);
            // Each draw moves at most one item from the stores to the cargo. With space 10 and
            // items of size 4, two fit and further ones are passed over, while smaller items can
            // still fill the last 2.
            if (space >= 0) {
                for (int draw = 0; draw < THEFT_DRAWS; ++draw) {
                    int n;
                    // Drawing again keeps the item index within 0..444 before it is used on the
                    // stores and the cargo.
                    do n = static_cast<int>(random_float(static_cast<float>(ITEM_KIND_COUNT)));
                    while (n > LAST_STOLEN_KIND);
                    const int size = item_component_disp(n);
                    if (item_count(n) > 0 && space >= size) {
                        ++shuttles[k].cargo[n];
                        add_items(n, -1);
                        space -= size;
                    }
                }
            }
            if (launch_shuttle(k) == nullptr) {
                shuttles[k].state = CRAFT_STOLEN;
                event = k + 1;
            }
        } else {
            // Someone outside a craft heads for a shuttle on 0, for a fighter on 1, and otherwise
            // does nothing. The theft itself waits for a later call that finds them in the craft's
            // room.
            const int r = static_cast<int>(random_float(10.0f));
            // The draw can equal the count; the last craft's room is the farthest one goes.
            if (r == 0 && shuttle_count > 0)
                person->go_to_room(static_cast<std::int16_t>(
                    FIRST_SHUTTLE_CABIN + std::min(static_cast<int>(random_float(static_cast<float>(shuttle_count))), shuttle_count - 1)));
            else if (r == 1 && fighter_count > 0)
                person->go_to_room(static_cast<std::int16_t>(
                    FIRST_COCKPIT + std::min(static_cast<int>(random_float(static_cast<float>(fighter_count))), fighter_count - 1)));
            continue;
        }
        // The craft did not leave, so the next escaped person gets a try in the same call.
        if (event == 0) continue;
        // Each officer reports independently, and only from the station; with neither there, the
        // theft goes unreported but the event is still returned.
        if (is_on_station(crew_member(COMBAT_OFFICER))) queue_crew_report(COMBAT_OFFICER, REPORT_CRAFT_STOLEN);
        if (is_on_station(crew_member(TACTICAL_OFFICER))) queue_crew_report(TACTICAL_OFFICER, REPORT_CRAFT_TAKEN);
        return static_cast<std::int16_t>(event);
    }
    return 0;
}
