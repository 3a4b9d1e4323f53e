#include "crew/crew_member.h"

#include "crew/ship_location.h"

std::int16_t CrewMember::command(std::int16_t code)
{
    if (code == 6 && !can_enter(room)) leave_to_best_neighbour();
    return 0;
}

void CrewMember::injure(std::uint8_t amount)
{
    if (amount >= life) {
        kill();
        return;
    }
    life = static_cast<std::int8_t>(life - amount);
    if (life <= 50) fatigue = static_cast<std::int8_t>(fatigue + amount > 100 ? 100 : fatigue + amount);
}

void CrewMember::set_flags(std::int16_t bits)
{
    state = static_cast<std::uint16_t>(state | static_cast<std::uint16_t>(bits));
}

std::uint16_t CrewMember::flags()
{
    return state;
}

void CrewMember::enter_location(ShipLocation* location)
{
    location->people.append(this);
    room = target_room = location;
    room_id = target_room_id = location->id;
}

void CrewMember::enter_room(ShipLocation* location)
{
    room = location;
    room_id = location ? location->id : -1;
}

void CrewMember::clear_room()
{
    room = nullptr;
    room_id = -1;
}

void CrewMember::kill()
{
    if (state & CREW_VACANT) return;
    life = 0;
    fatigue = 100;
    state = CREW_DEAD;
    older_code = previous_code = -1;
    location_code = LOCATION_OFF_DUTY;
    if (room)
        room->remove_person(this);
    else
        clear_room();
}

void CrewMember::leave_to_best_neighbour()
{
    if (!room) return;
    ShipLocation* best = room->best_neighbour();
    if (!best) return;
    room->remove_person(this);
    best->add_person(this);
}

int crew_life_factor(const CrewMember* person)
{
    return person ? person->life : 0;
}

int crew_fatigue_factor(const CrewMember* person)
{
    return person ? person->fatigue : 0;
}

int crew_duty_code(const CrewMember* person)
{
    return person ? person->room_id : -1;
}
