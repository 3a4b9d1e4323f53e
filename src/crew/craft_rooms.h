#pragma once
// Helpers that launch control's files share: rooms by id, neighbours and system lists of the bays,
// the people in a cabin and the officers' reports. Used only with a commander record (`gamer`).
#include <cstddef>
#include <vector>

#include "crew/crew_member.h"
#include "crew/gamer.h"
#include "crew/ship_location.h"
#include "crew/ship_system.h"

namespace craft_rooms {

inline bool on_station(int roster)
{
    const CrewMember* person = crew_member_by_index(roster);
    return person && person->location() == LOCATION_ON_STATION;
}

// Queues a report of an officer on station (not noted in the checklist).
inline void report_on_station(int speaker, int report)
{
    if (on_station(speaker)) gamer->queue_crew_report(speaker, report);
}

inline ShipLocation* room_at(int id)
{
    return list_nth(gamer->locations.get(), id);
}

// Both rooms become neighbours of each other (once).
inline void join_rooms(int a, int b)
{
    ShipLocation* ra = room_at(a);
    ShipLocation* rb = room_at(b);
    if (!ra || !rb) return;
    if (!ra->neighbours.contains(rb)) ra->link(rb);
    if (!rb->neighbours.contains(ra)) rb->link(ra);
}

inline void part_rooms(int a, int b)
{
    ShipLocation* ra = room_at(a);
    ShipLocation* rb = room_at(b);
    if (!ra || !rb) return;
    ra->unlink(rb);
    rb->unlink(ra);
}

template <std::size_t N> inline void attach_systems(int room_id, ShipSystem (&systems)[N])
{
    ShipLocation* room = room_at(room_id);
    if (!room) return;
    for (ShipSystem& s : systems)
        if (!room->systems.contains(&s)) room->attach_system(&s);
}

template <std::size_t N> inline void detach_systems(int room_id, ShipSystem (&systems)[N])
{
    ShipLocation* room = room_at(room_id);
    if (!room) return;
    for (ShipSystem& s : systems)
        if (room->systems.contains(&s)) room->detach_system(&s);
}

// Everyone in the room killed (the room's list shrinks as they die).
inline void kill_room(int room_id)
{
    ShipLocation* room = room_at(room_id);
    if (!room) return;
    const std::vector<CrewMember*> people(room->people.begin(), room->people.end());
    for (CrewMember* person : people) person->kill();
}

// Systems engineers of both groups (the twenty posts and the ten extra ones) on a system's job.
inline int engineers_on(int system_index)
{
    int n = 0;
    for (const auto& p : gamer->system_engineers)
        if (p && p->location() == system_index) ++n;
    return n;
}

// A person leaves its room for another one.
inline void move_person(CrewMember* person, int room_id)
{
    ShipLocation* to = room_at(room_id);
    if (!to) return;
    if (person->location_record()) person->location_record()->remove_person(person);
    person->enter_location(to);
}

// Systems under repair that nobody works on are suspended.
template <std::size_t N> inline void suspend_unattended(ShipSystem (&systems)[N])
{
    for (ShipSystem& s : systems)
        if (s.state == SYSTEM_UNDER_REPAIR && engineers_on(s.system_index) == 0) s.state = SYSTEM_SUSPENDED;
}

} // namespace craft_rooms
