/*
 * Keeps one crew member's condition, whereabouts and current task. Injury, death, restoration and
 * revival rewrite life, fatigue and the state bits, and death also takes the person out of their
 * room. The task is a location code with two saved predecessors, so an interruption can be pushed
 * and later popped back to what came before. Current and target rooms are held as a pointer plus
 * an id, with -1 standing for no room.
 */
#include "crew/crew_member.h"

#include "core/game_random.h"
#include "crew/crew_classes.h"
#include "crew/record_image.h"
#include "crew/ship_location.h"

#include <algorithm>

void CrewMember::reset(std::int16_t roster, bool keep_kit)
{
    life = 100;
    fatigue = 0;
    ability = draw_rating(5, 15.0f);
    state = CREW_PRESENT;
    heal_ticks = rest_ticks = 0;
    hunger = 0;
    experience_ticks = 0;
    reserved = 0;
    launch_region = 0;
    deploy_nav_code_ = 0;

    room = target_room = nullptr;
    room_id = target_room_id = -1;
    older_code_ = previous_code_ = -1;
    location_code = -1;
    roster_index_ = roster;
    condition_a = condition_b = 100;
    pending_healing = 0;

    if (!keep_kit) std::fill(std::begin(kit), std::end(kit), std::int16_t{0});
    // These two counts are set even when the kit is kept; `keep_kit` only spares the other slots
    // from being zeroed.
    kit[ITEM_MEDPAK] = 1;
    kit[ITEM_NUTRIPAK] = 2;
}

void CrewMember::set_healing(std::int16_t points)
{
    pending_healing = points;
}

bool CrewMember::is_present()
{
    return true;
}

void CrewMember::save(ByteWriter& out) const
{
    write_record_image(out, *this);
}

bool CrewMember::load(ByteReader& in)
{
    return read_whole_record_image(in, *this);
}

std::int16_t CrewMember::command(std::int16_t code)
{
    // Only code 6 has an effect: a person who may not be in their current room is moved next door.
    if (code == 6 && !can_enter(room)) leave_to_best_neighbour();
    return 0;
}

// Damage equal to or above the remaining life kills. Otherwise fatigue rises by the same amount,
// capped at 100, but only once life has dropped to 50 or less: from life 60, a hit of 5 leaves 55
// and no added fatigue, while a hit of 15 leaves 45 and adds 15.
void CrewMember::injure(std::uint8_t amount)
{
    if (amount >= life) {
        kill();
        return;
    }
    life = static_cast<std::int8_t>(life - amount);
    if (life <= 50) fatigue = static_cast<std::int8_t>(std::min(fatigue + amount, 100));
}

void CrewMember::set_flags(std::int16_t bits)
{
    state = static_cast<std::uint16_t>(state | static_cast<std::uint16_t>(bits));
}

std::uint16_t CrewMember::flags()
{
    return state;
}

const char* CrewMember::crew_member_name() const
{
    const auto* guest = dynamic_cast<const Guest*>(this);
    return guest ? guest->name : "";
}

// Joins the location's people list as well as setting the room, and makes it the target too, so no
// walk is left pending. The location must not be null, unlike in `enter_room`, which leaves the
// list and target alone.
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
    // A vacant post has nobody to kill, so it must not turn into a dead one.
    if (state & CREW_VACANT) return;
    life = 0;
    fatigue = 100;
    // Plain assignment drops every other state bit, including any errand or infection.
    state = CREW_DEAD;
    older_code_ = previous_code_ = -1;
    location_code = LOCATION_OFF_DUTY;
    if (room)
        room->remove_person(this);
    else
        clear_room();
}

void CrewMember::make_vacant()
{
    life = fatigue = 0;
    ability = 0;
    state = CREW_VACANT;
    older_code_ = previous_code_ = -1;
    location_code = LOCATION_OFF_DUTY;
    room = target_room = nullptr;
    room_id = target_room_id = -1;
}

void CrewMember::full_restore()
{
    life = 100;
    fatigue = 0;
    ability = 100;
    if (state & CREW_DEAD) {
        // Only the dead bit is swapped for present; a living person keeps their location code.
        clear_flags(CREW_DEAD);
        set_flags(CREW_PRESENT);
        location_code = LOCATION_OFF_DUTY;
    }
    clear_flags(CREW_INFECTED | CREW_CLONING | CREW_CLONING_SUSPENDED);
}

void CrewMember::refresh()
{
    // Life of 0 stays 0 here; bringing someone back is left to `revive` and `full_restore`.
    if (life != 0) life = 100;
    fatigue = 0;
    ability = draw_rating(5, 15.0f);
    state = CREW_PRESENT;
    heal_ticks = rest_ticks = 0;
    hunger = 0;
}

void CrewMember::revive()
{
    life = 100;
    heal_ticks = rest_ticks = 0;
    older_code_ = previous_code_ = -1;
    if (state & CREW_DEAD) {
        state = CREW_PRESENT;
        location_code = LOCATION_OFF_DUTY;
    } else {
        location_code = LOCATION_ON_STATION;
    }
}

void CrewMember::leave_to_best_neighbour()
{
    if (!room) return;
    // The neighbour is chosen before removal, while `room` still points at the old location; with
    // no neighbour the person stays put.
    ShipLocation* best = room->best_neighbour();
    if (!best) return;
    room->remove_person(this);
    best->add_person(this);
}

void CrewMember::go_to_room(std::int16_t id)
{
    move_retries = -1;
    // An id of -1 keeps the present target and looks it up again. If the lookup fails, the target
    // falls back to the current room, which may be null.
    ShipLocation* found = room ? room->find_room(id == -1 ? target_room_id : id) : nullptr;
    target_room = found ? found : room;
    target_room_id = static_cast<std::int16_t>(ship_location_id(target_room));
}

// History is two deep: with 3 current and 7 previous, pushing 5 leaves 5 current, 3 previous and 7
// older, and whatever was older before is lost.
void CrewMember::push_code(std::int16_t code, std::int16_t id)
{
    older_code_ = previous_code_;
    previous_code_ = location_code;
    location_code = code;
    go_to_room(id);
}

void CrewMember::pop_code()
{
    // With nothing saved the person goes off duty.
    if (previous_code_ == -1) {
        set_location(LOCATION_OFF_DUTY);
        return;
    }
    const std::int16_t back = previous_code_;
    previous_code_ = older_code_;
    older_code_ = -1;
    set_location(back);
}

void CrewMember::drop_code(std::int16_t code)
{
    // Saved copies go first, so that the final pop can't return to the code being dropped.
    if (older_code_ == code) older_code_ = -1;
    if (previous_code_ == code) {
        previous_code_ = older_code_;
        older_code_ = -1;
    }
    if (location_code == code) pop_code();
}

void CrewMember::start_errand(std::int16_t code, std::int16_t id)
{
    // The errand bit allows one push per errand, so `end_errand` has exactly one code to pop.
    if (state & CREW_ON_ERRAND) return;
    push_code(code, id);
    state = static_cast<std::uint16_t>(state | CREW_ON_ERRAND);
}

void CrewMember::end_errand()
{
    if (!(state & CREW_ON_ERRAND)) return;
    clear_flags(CREW_ON_ERRAND);
    pop_code();
}

void CrewMember::take_location_code(std::int16_t code, bool keep_saved_codes)
{
    location_code = code;
    if (!keep_saved_codes) older_code_ = previous_code_ = -1;
}

std::uint8_t CrewMember::draw_rating(int base, float range)
{
    // The draw is truncated before the base is added: base 5 with a draw of 7.9 gives 12.
    return static_cast<std::uint8_t>(base + static_cast<int>(random_float(range)));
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
    // Yields the current room's id; null gives -1, the same as a person who is in no room.
    return person ? person->room_id : -1;
}
