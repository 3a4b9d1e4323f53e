/*
 * Keeps the ship's rooms as a graph in which each room lists its neighbours, systems and people.
 * The searches walk the links depth first with a shared list of entered rooms, so they end even
 * where links form loops, but they don't promise the shortest way. Flags are partly stored and
 * partly worked out on each call from the supply and the occupants, and two kinds of room add a
 * bit from counters they share and move units between those counters on command. Saving writes a
 * room's own fields and its links separately; loading leaves the lists empty, to be filled
 * afterwards.
 */
#include "crew/ship_location.h"

#include "platform/byte_reader.h"
#include "core/game_random.h"
#include "crew/crew_member.h"
#include "crew/ship_system.h"

#include <algorithm>
#include <vector>

namespace {

// The rooms one search has entered.
using Visited = std::vector<const ShipLocation*>;

// Compares addresses, not ids, so two rooms with the same id would count as different.
bool entered(const Visited& visited, const ShipLocation* room)
{
    return std::find(visited.begin(), visited.end(), room) != visited.end();
}

// The neighbours a search may step into from a room: not back into `from`, not twice into a room.
bool may_enter(const ShipLocation* n, int from, const Visited& visited)
{
    return n->id != from && !entered(visited, n);
}

// Looks at all direct neighbours before going deeper, so an adjacent target is found without a
// detour. The entered list isn't unwound on return: a room that led nowhere once is not tried
// again from another side.
ShipLocation* find_room_from(ShipLocation* room, int target, int from, Visited& visited)
{
    visited.push_back(room);
    if (room->id == target) return room;
    for (ShipLocation* n : room->neighbours)
        if (n->id != from && n->id == target) return n;
    for (ShipLocation* n : room->neighbours)
        if (may_enter(n, from, visited))
            if (ShipLocation* found = find_room_from(n, target, room->id, visited)) return found;
    return nullptr;
}

bool holds_system(const ShipLocation* room, int system_index)
{
    for (const ShipSystem* s : room->systems)
        if (s->system_index == system_index) return true;
    return false;
}

// Tests a room only on entering it, so with several matches the answer is the first in link order,
// which needn't be the nearest.
ShipLocation* find_system_room_from(ShipLocation* room, int system_index, int from, Visited& visited)
{
    visited.push_back(room);
    if (holds_system(room, system_index)) return room;
    for (ShipLocation* n : room->neighbours)
        if (may_enter(n, from, visited))
            if (ShipLocation* found = find_system_room_from(n, system_index, room->id, visited)) return found;
    return nullptr;
}

ShipLocation* find_person_room_from(ShipLocation* room, int roster_index, int from, Visited& visited)
{
    visited.push_back(room);
    for (const CrewMember* p : room->people)
        if (p->roster_index() == roster_index) return room;
    for (ShipLocation* n : room->neighbours)
        if (may_enter(n, from, visited))
            if (ShipLocation* found = find_person_room_from(n, roster_index, room->id, visited)) return found;
    return nullptr;
}

// The starting room isn't tested at the outset, only its neighbours, and deeper rooms are tested
// as neighbours of the one before. All the wanted bits must be set, and they are compared with
// flags(), so worked-out bits such as occupied count as well.
ShipLocation* find_flags_from(ShipLocation* room, std::int16_t bits, int from, Visited& visited)
{
    visited.push_back(room);
    for (ShipLocation* n : room->neighbours)
        if (n->id != from && (n->flags() & bits) == bits) return n;
    for (ShipLocation* n : room->neighbours)
        if (may_enter(n, from, visited))
            if (ShipLocation* found = find_flags_from(n, bits, room->id, visited)) return found;
    return nullptr;
}

// With -1 for `from` only this room is emptied; any other value spreads to every room the links
// reach. `from` blocks only the direct step, so that room can still be reached by another route.
void kill_everyone_from(ShipLocation* room, int from, Visited& visited)
{
    visited.push_back(room);
    // A killed person leaves the list, so the walk steps on before it kills.
    for (auto it = room->people.begin(); it != room->people.end();) {
        CrewMember* person = *it++;
        person->kill();
    }
    if (from == -1) return;
    for (ShipLocation* n : room->neighbours)
        if (may_enter(n, from, visited)) kill_everyone_from(n, room->id, visited);
}

} // namespace

ShipLocation::ShipLocation() = default;

ShipLocation::ShipLocation(int id, int capacity, int flags, const char* name, int primary_system)
{
    set(id, capacity, flags, name, primary_system, nullptr, nullptr);
}

ShipLocation::ShipLocation(int id, int capacity, int flags, const char* name, int primary_system,
                           std::int16_t* condition, ShipSystem* supply)
{
    set(id, capacity, flags, name, primary_system, condition, supply);
}

// Empties all three lists, so it must run before links, systems or people are added. The condition
// and supply pointers are kept as given and must outlive the room; both may be null.
void ShipLocation::set(int id_, int capacity_, int flags, const char* name_, int primary_system_,
                       std::int16_t* condition, ShipSystem* supply_)
{
    neighbours.init(true);
    systems.init(true);
    people.init(true);
    name = name_ ? name_ : "";
    id = static_cast<std::int16_t>(id_);
    capacity = static_cast<std::int16_t>(capacity_);
    flags_ = static_cast<std::int16_t>(flags);
    primary_system = static_cast<std::int16_t>(primary_system_);
    condition_ref = condition;
    supply = supply_;
}

// Starts from the stored bits and adds what holds right now; nothing is written back to flags_.
std::int16_t ShipLocation::flags()
{
    int f = flags_;
    // A room without a supply system is habitable; one with a supply needs an output of at least
    // 1.
    if (!(supply && supply->output() < 1)) f |= ROOM_HABITABLE;
    for (CrewMember* person : people) {
        // Returns at the first hostile person outside detention, so people later in the list add
        // no occupied or wounded bit. A friend listed first gives occupied and hostile, a hostile
        // listed first gives hostile alone.
        if ((person->flags() & CREW_HOSTILE) && person->location() != LOCATION_DETENTION)
            return static_cast<std::int16_t>(f | ROOM_HOSTILE);
        if (crew_life_factor(person) < 90) f |= ROOM_WOUNDED;
        f |= ROOM_OCCUPIED;
    }
    return static_cast<std::int16_t>(f);
}

// The plain room does nothing and echoes the code; the special rooms hand codes they don't handle
// to this.
std::int16_t ShipLocation::command(std::int16_t code)
{
    return code;
}

void ShipLocation::clear_flags(std::int16_t bits)
{
    // For bits in the low fourteen the XOR gives a mask of all the others: 0x0004 becomes 0x3FFB.
    // The top two bits of flags_ are dropped along the way.
    flags_ = static_cast<std::int16_t>(flags_ & (bits ^ 0x3FFF));
    // Only an exact match counts, so clearing contamination together with another bit leaves the
    // occupants radiated.
    if (bits == ROOM_CONTAMINATED)
        for (CrewMember* person : people) person->clear_flags(CREW_RADIATED);
}

// The list here and the person's own room pointer must agree, so change them through this pair of
// methods. The person isn't taken out of a previous room here.
void ShipLocation::add_person(CrewMember* person)
{
    people.append(person);
    person->enter_room(this);
}

void ShipLocation::remove_person(CrewMember* person)
{
    people.remove_item(person);
    person->clear_room();
}

// Two-sided like add_person: the room lists the system and the system learns its room.
void ShipLocation::attach_system(ShipSystem* system)
{
    systems.append(system);
    system->attach_room(this);
}

void ShipLocation::detach_system(ShipSystem* system)
{
    systems.remove_item(system);
    system->detach_room();
}

// One way only; a passage usable in both directions needs a call on each room.
void ShipLocation::link(ShipLocation* room)
{
    neighbours.append(room);
}

void ShipLocation::unlink(ShipLocation* room)
{
    neighbours.remove_item(room);
}

// Gives 100 when the room has no primary system and -1 when it names one that isn't attached,
// which ranks below any real condition.
int ShipLocation::key_condition() const
{
    if (primary_system == -1) return 100;
    for (const ShipSystem* s : systems)
        if (s->system_index == primary_system) return s->condition;
    return -1;
}

// A neighbour must be strictly better than this room, and ties keep the earlier one: at 60 with
// neighbours 60, 80 and 80 the first 80 wins. Null means nowhere is better.
ShipLocation* ShipLocation::best_neighbour() const
{
    ShipLocation* best = nullptr;
    int best_condition = key_condition();
    for (ShipLocation* n : neighbours) {
        const int c = n->key_condition();
        if (c > best_condition) {
            best = n;
            best_condition = c;
        }
    }
    return best;
}

ShipLocation* ShipLocation::random_neighbour() const
{
    if (neighbours.count() == 0) return nullptr;
    // Cutting off the fraction turns the draw into an index: with four neighbours, 2.7 gives 2.
    const int i = static_cast<int>(random_float(static_cast<float>(neighbours.count())));
    return neighbours.nth(i);
}

int ShipLocation::alert_condition() const
{
    return condition_ref ? *condition_ref : 0;
}

bool ShipLocation::repair_system(int system_index)
{
    for (ShipSystem* system : systems)
        if (system->system_index == system_index) return system->repair_step();
    return false;
}

// Each occupant has about one chance in three of being hurt. The iterator steps on before the call
// because an injury may take the person off the list.
void ShipLocation::injure_occupants(std::uint8_t amount)
{
    for (auto it = people.begin(); it != people.end();) {
        CrewMember* person = *it++;
        if (static_cast<int>(random_float(3.0f)) == 0) person->injure(amount);
    }
    // A second pass, so that the survivors get their command only after every injury has been
    // dealt.
    for (auto it = people.begin(); it != people.end();) {
        CrewMember* person = *it++;
        if (!(person->flags() & CREW_DEAD)) person->command(6);
    }
}

void ShipLocation::kill_everyone(int from)
{
    Visited visited;
    kill_everyone_from(this, from, visited);
}

// Gives the neighbour to step into, not the target. It is the first in link order with any route,
// so a shorter way through a later neighbour can be passed over.
ShipLocation* ShipLocation::next_hop(int target_id)
{
    for (ShipLocation* n : neighbours)
        if (n->id == target_id && n->id != id) return n;
    // This room counts as entered from the start, so no route is sought back through it. Rooms
    // explored for one neighbour stay marked for the next, since they have already failed to lead
    // there.
    Visited visited{this};
    for (ShipLocation* n : neighbours)
        if (may_enter(n, id, visited) && find_room_from(n, target_id, id, visited)) return n;
    return nullptr;
}

// Asking for the room's own id returns the room itself.
ShipLocation* ShipLocation::find_room(int target_id)
{
    Visited visited;
    return find_room_from(this, target_id, id, visited);
}

ShipLocation* ShipLocation::find_system_room(int system_index)
{
    Visited visited;
    return find_system_room_from(this, system_index, id, visited);
}

ShipLocation* ShipLocation::find_person_room(int roster_index)
{
    Visited visited;
    return find_person_room_from(this, roster_index, id, visited);
}

ShipLocation* ShipLocation::find_room_with_flags(std::int16_t bits)
{
    Visited visited;
    return find_flags_from(this, bits, id, visited);
}

void ShipLocation::save(ByteWriter& out) const
{
    out.c_string(name);
    out.i16(id);
    out.i16(capacity);
    // Writes the stored bits, not flags(), so passing states such as occupied don't become
    // permanent. The condition and supply pointers aren't saved.
    out.i16(flags_);
    out.i16(primary_system);
}

void ShipLocation::save_links(ByteWriter& out) const
{
    for (const ShipLocation* n : neighbours) {
        // Each link is a marker, this room's id and the neighbour's id. A two-way passage is
        // written twice, once by each room.
        out.i16(9998);
        out.i16(id);
        out.i16(n->id);
    }
}

// Reads in the same order as save. The lists are emptied even if the read fails, but the fields
// change only after everything has been read, so a failed load keeps the old name, id and flags.
bool ShipLocation::load(ByteReader& in)
{
    constexpr size_t max_name = 62;
    neighbours.init(true);
    systems.init(true);
    people.init(true);
    std::string text;
    for (;;) {
        const std::uint8_t c = in.u8();
        if (!in.ok()) return false;
        if (c == 0) break;
        // A name may have 62 characters; a 63rd before the closing zero fails the load.
        if (text.size() == max_name) return false;
        text.push_back(static_cast<char>(c));
    }
    const std::int16_t new_id = in.i16();
    const std::int16_t new_capacity = in.i16();
    const std::int16_t new_flags = in.i16();
    const std::int16_t new_primary = in.i16();
    if (!in.ok()) return false;
    name = std::move(text);
    id = new_id;
    capacity = new_capacity;
    flags_ = new_flags;
    primary_system = new_primary;
    return true;
}

SuppliedLocation::SuppliedLocation(int id, int capacity, int flags, const char* name, int primary_system,
                                   std::int16_t* condition, ShipSystem* supply, std::int16_t* counter_a,
                                   std::int16_t* counter_b)
    : ShipLocation(id, capacity, flags, name, primary_system, condition, supply), counter_a(counter_a),
      counter_b(counter_b)
{
}

TroopBayLocation::TroopBayLocation(int id, int capacity, int flags, const char* name, int primary_system,
                                   std::int16_t* condition, ShipSystem* supply, std::int16_t* counter_a,
                                   std::int16_t* counter_b)
    : ShipLocation(id, capacity, flags, name, primary_system, condition, supply), counter_a(counter_a),
      counter_b(counter_b)
{
}

namespace {

// The stores count is read as unsigned, the bay space as signed.
std::uint16_t count_of(const std::int16_t* counter)
{
    // A stored -1 therefore reads as 65535, and a missing counter as 0.
    return counter ? static_cast<std::uint16_t>(*counter) : 0;
}

void add_to(std::int16_t* counter, int n)
{
    if (counter) *counter = static_cast<std::int16_t>(*counter + n);
}

} // namespace

std::int16_t SuppliedLocation::flags()
{
    const std::int16_t f = ShipLocation::flags();
    return count_of(counter_a) != 0 ? static_cast<std::int16_t>(f | ROOM_MEALS) : f;
}

std::int16_t SuppliedLocation::command(std::int16_t code)
{
    // Code 1 moves one unit: counters of 3 and 5 become 2 and 6. At 1 or 0 nothing moves.
    if (code != 1) return ShipLocation::command(code);
    // The last pack stays: the rooms keep showing meals while one is left.
    if (count_of(counter_a) > 1) {
        add_to(counter_a, -1);
        add_to(counter_b, 1);
    }
    return code;
}

std::int16_t TroopBayLocation::flags()
{
    const std::int16_t f = ShipLocation::flags();
    return count_of(counter_a) != 0 ? static_cast<std::int16_t>(f | ROOM_COMBAT_KITS) : f;
}

// Code 1 trades one unit of counter_a for two of counter_b and code 2 trades back, so 5 and 4
// become 4 and 6, or 6 and 2.
std::int16_t TroopBayLocation::command(std::int16_t code)
{
    if (code == 1) {
        if (count_of(counter_a) > 0) {
            add_to(counter_a, -1);
            add_to(counter_b, 2);
        }
    } else if (code == 2) {
        // Needs at least 3, not 2, so the exchange never brings counter_b down to 0.
        if (counter_b && *counter_b > 2) {
            add_to(counter_a, 1);
            add_to(counter_b, -2);
        }
    } else {
        return ShipLocation::command(code);
    }
    // The code comes back whether or not anything moved, so the result doesn't tell a caller if
    // the exchange took place.
    return code;
}

// Lets a null location be turned into an id, with -1 for nowhere.
int ship_location_id(const ShipLocation* location)
{
    return location ? location->id : -1;
}
