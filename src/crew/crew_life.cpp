// What the people aboard do: the rooms their location codes send them to, walking from room to room,
// the minute's needs and health, cloning, engineers' repairs, medics' treatment, marines' readiness
// and fights, and the hostile acts of escaped prisoners, guests at large and intruders.
#include "crew/crew_life.h"

#include "core/game_random.h"
#include "crew/crew_classes.h"
#include "crew/gamer.h"
#include "crew/ship_location.h"
#include "crew/ship_system.h"

#include <vector>

namespace {

// Roster indices of the officers who speak here.
constexpr int COMMS_OFFICER = 3;
constexpr int NAVIGATION_OFFICER = 4;
constexpr int COMBAT_OFFICER = 5;
constexpr int MEDICAL_OFFICER = 6;

// Crew reports.
constexpr int REPORT_COMMS_ON_STATION = 200;
constexpr int REPORT_NAVIGATION_ON_STATION = 183;
constexpr int REPORT_TRANSPORTER_DAMAGED = 352;
constexpr int REPORT_COPILOT_UNFIT = 335; // + the pilot's roster index
constexpr int REPORT_CLONING = 333;
constexpr int REPORT_TREATING = 342;
// Decks run from 0 to 3, so the reports used are 303 to 306.
constexpr int REPORT_HOSTILES_ON_DECK = 303; // + the deck
constexpr int REPORT_PRISONER_ESCAPED = 299;

// Rooms.
constexpr int ROOM_TURBO_SHAFT = 1;
constexpr int ROOM_BRIDGE = 3;
constexpr int ROOM_TRANSPORTER = 5;
constexpr int ROOM_OPERATIONS = 6;
constexpr int ROOM_GALLEY = 8;
constexpr int ROOM_PERSONNEL_1 = 9;
constexpr int ROOM_TROOP_QUARTERS = 10;
constexpr int ROOM_PERSONNEL_2 = 11;
constexpr int ROOM_GUEST_QUARTERS = 12;
constexpr int ROOM_OFFICERS_QUARTERS = 15;
constexpr int ROOM_DECK_2_AFT = 16;
constexpr int ROOM_MEDIBAY = 17;
constexpr int ROOM_RESEARCH_LAB = 18;
constexpr int ROOM_DETENTION = 19;
constexpr int ROOM_ENGINEERING = 30;
constexpr int ROOM_DECK_3_AFT = 31;
constexpr int ROOM_FLIGHT_DECK = 32;
constexpr int ROOM_SDECK_AFT = 52;
constexpr int ROOM_SHUTTLE_BAY = 53;
constexpr int ROOM_TROOP_BAY = 54;
// The cockpits take rooms 59..74, the shuttle cabins 75..90 and the OC cabins 91..106; each range
// of sixteen codes maps onto one of these blocks.
constexpr int ROOM_FIGHTER_COCKPIT = 59; // + k
constexpr int ROOM_SHUTTLE_CABIN = 75;   // + k
constexpr int ROOM_OC_CABIN = 91;        // + k

// An index into gamer->systems, not a room id; the transporter's room is 5.
constexpr int TRANSPORTER_SYSTEM = 6;
constexpr int CONDITION_EVACUATE = 4;

// trunc(random_float(x)).
int draw(float x)
{
    // Truncation makes draw(3.0f) give 0, 1 or 2 about equally often, and 3 just at the
    // generator's top value.
    return static_cast<int>(random_float(x));
}

bool one_in(int n)
{
    return draw(static_cast<float>(n)) == 0;
}

// A list position drawn for `count` entries; the generator's top value would give count itself.
int draw_index(int count)
{
    // count must be at least 1, since 0 would yield -1; callers check for an empty list first.
    const int i = draw(static_cast<float>(count));
    return i < count ? i : count - 1;
}

bool in_range(int code, int first, int last)
{
    return code >= first && code <= last;
}

std::int16_t room_flags(ShipLocation* room)
{
    // No room reads as a room without flags, so callers can test a target that may be null.
    return room ? room->flags() : 0;
}

bool aboard_the_ship(const ShipLocation* room)
{
    // The planet and space are rooms with ids of their own, so a non-null room does not by itself
    // mean aboard.
    return room && room->id != LOCATION_PLANET && room->id != LOCATION_SPACE;
}

void report_once(int speaker, int report)
{
    if (gamer) gamer->report_once(speaker, report);
}

bool on_station(int roster)
{
    // A post with nobody in it counts as not on station, so its reports are not made.
    const CrewMember* person = crew_member_by_index(roster);
    return person && person->location() == LOCATION_ON_STATION;
}

std::int8_t clamp_life(int value)
{
    return static_cast<std::int8_t>(value);
}

// The rooms every class's codes share (the base column of the code table).
void head_for_base(CrewMember& person, std::int16_t code)
{
    // Each range maps code by code: 750 gives cockpit room 59 + 5 = 64. A code in none of the
    // branches leaves the target room as it was.
    if (in_range(code, 745, 760)) {
        person.go_to_room(static_cast<std::int16_t>(ROOM_FIGHTER_COCKPIT + code - 745));
    } else if (code == 841) {
        person.go_to_room(ROOM_TRANSPORTER);
        if (gamer && system_is_damaged(&gamer->systems[TRANSPORTER_SYSTEM]) && on_station(MEDICAL_OFFICER))
            report_once(MEDICAL_OFFICER, REPORT_TRANSPORTER_DAMAGED);
    } else if (in_range(code, 842, 857)) {
        person.go_to_room(static_cast<std::int16_t>(ROOM_SHUTTLE_CABIN + code - 842));
    } else if (code == LOCATION_MEDIBAY) {
        person.go_to_room(ROOM_MEDIBAY);
    } else if (code == LOCATION_DETENTION) {
        person.go_to_room(ROOM_DETENTION);
    } else if (in_range(code, 883, 898)) {
        person.go_to_room(static_cast<std::int16_t>(ROOM_OC_CABIN + code - 883));
    }
}

// On station and off duty go to the class's rooms; other codes as for everyone.
void head_for(CrewMember& person, std::int16_t code, int station, int off_duty)
{
    // Picks the room only; the caller must have stored the code with take_location_code before.
    if (code == LOCATION_ON_STATION)
        person.go_to_room(static_cast<std::int16_t>(station));
    else if (code == LOCATION_OFF_DUTY)
        person.go_to_room(static_cast<std::int16_t>(off_duty));
    else
        head_for_base(person, code);
}

// A medic or marine that has reached its target looks for a room with the flags (the wounded, hostile
// people), else a random neighbour, and heads there when it may enter.
void search_move(CrewMember& person, std::int16_t bits)
{
    // While still walking, the present target stands, so a search does not change course every
    // minute.
    if (!person.has_arrived()) return;
    ShipLocation* found = person.room->find_room_with_flags(bits);
    if (!found) found = person.room->random_neighbour();
    // When the room cannot be entered nothing changes, and the next minute's search tries again.
    if (found && person.can_enter(found)) person.go_to_room(found->id);
}

bool vacant_or_dead(const CrewMember& person)
{
    // A dead person under cloning is not counted here. CrewMember::update stops for the dead by
    // itself, so such a person still gets no minute of needs and healing.
    return (person.state & CREW_VACANT) || ((person.state & CREW_DEAD) && !(person.state & CREW_CLONING));
}

// The people of a room that `keep` selects, in list order.
template <class F> std::vector<CrewMember*> people_where(ShipLocation* room, F keep)
{
    // A copy of pointers, not owned, which lets the caller draw one person by index and stays as
    // it is if the room's own list changes afterwards.
    std::vector<CrewMember*> found;
    for (CrewMember* p : room->people)
        if (keep(p)) found.push_back(p);
    return found;
}

// The deck of a room: 0 up to room 11, 1 up to 23, 2 up to 55, else 3.
int deck_of(int room_id)
{
    // The result indexes gamer->deck_alert and is added to the hostile report: room 30 is on deck
    // 2, which gives report 305.
    if (room_id <= 11) return 0;
    if (room_id <= 23) return 1;
    if (room_id <= 55) return 2;
    return 3;
}

} // namespace

// --- Codes, rooms and walking ---

void CrewMember::set_location(std::int16_t code)
{
    // The code is stored first, then a room is chosen. Codes that the base table does not know
    // change the code but not the target.
    take_location_code(code);
    head_for_base(*this, code);
}

void CrewMember::go_to_system_room(int system_index)
{
    // Restarts the count of refused steps that move_step keeps.
    move_retries = -1;
    ShipLocation* found = room ? room->find_system_room(system_index) : nullptr;
    // When no such room is found the person's own room becomes the target, so an old target is not
    // walked to under the new code.
    target_room = found ? found : room;
    // The id must follow the pointer: move_step compares the pointers to see whether it has
    // arrived, but asks for the route by id.
    target_room_id = static_cast<std::int16_t>(ship_location_id(target_room));
}

// Moves at most one room per call. A person who has arrived, or has no room, does not move, and
// the two bridge officers announce themselves at that point.
void CrewMember::move_step()
{
    if (!room || room == target_room) {
        if (location_code == LOCATION_ON_STATION && roster_index_ == COMMS_OFFICER)
            report_once(COMMS_OFFICER, REPORT_COMMS_ON_STATION);
        if (location_code == LOCATION_ON_STATION && roster_index_ == NAVIGATION_OFFICER)
            report_once(NAVIGATION_OFFICER, REPORT_NAVIGATION_ON_STATION);
        return;
    }
    ShipLocation* next = room->next_hop(target_room_id);
    // No way to the target: the person waits, and this does not count as a refused step.
    if (!next) return;
    if (can_enter(next)) {
        // Leaves the old room's list before joining the new one, so the person is not listed in
        // two rooms at once.
        room->remove_person(this);
        next->add_person(this);
        move_retries = -1;
        return;
    }
    // The count starts at -1, so the first refusal makes it 0 and the eleventh in a row makes it
    // 10. The person then gives up and takes the present room as target; a successful step starts
    // the count again.
    if (++move_retries >= 10) go_to_room(room->id);
}

void CrewMember::move_if_evacuating()
{
    if ((state & CREW_PRESENT) && room && room->alert_condition() == CONDITION_EVACUATE) move_step();
}

ShipLocation* CrewMember::find_room(std::int16_t need)
{
    if (!room) return nullptr;
    // These needs are room flags, searched for directly. Rest and meals go through an ordered list
    // of room ids instead.
    if (need == ROOM_HABITABLE || need == ROOM_MEDICAL || need == ROOM_HOSTILE) return room->find_room_with_flags(need);
    auto first_found = [this](auto next_place) -> ShipLocation* {
        // Ends at the first room found or at -1, so a list handed to this loop must end in -1.
        for (std::int16_t i = 0;; ++i) {
            const std::int16_t id = next_place(i);
            if (id == -1) return nullptr;
            if (ShipLocation* found = room->find_room(id)) return found;
        }
    };
    // rest_place is virtual, so each class searches its own quarters first.
    if (need == ROOM_REST) return first_found([this](std::int16_t i) { return rest_place(i); });
    if (need == ROOM_MEALS)
        return first_found([](std::int16_t i) -> std::int16_t {
            // The galley is preferred, the medibay is the fallback, and the third question ends
            // the list.
            return i == 0 ? ROOM_GALLEY : i == 1 ? ROOM_MEDIBAY : -1;
        });
    return nullptr;
}

bool CrewMember::can_enter(ShipLocation* location)
{
    if (!location) return false;
    const int condition = location->key_condition();
    // Below 10 the room is closed to everyone who comes through here; below 25 it is closed to
    // people off duty as well. At 20 someone on station may enter and someone off duty may not.
    if (condition < 10 || (location_code == LOCATION_OFF_DUTY && condition < 25)) return false;
    // Must be strictly less, because the person entering takes one more place.
    return location->people_count() < location->capacity;
}

// The exception for the target room also skips the condition test, so an engineer can reach a room
// that is closed to others in order to work there.
bool SystemEngineer::can_enter(ShipLocation* location)
{
    // On a job the engineer gets into the room of its system however full it is.
    if (location && location == target_room && location_code < 743) return true;
    // Rooms on the way follow the ordinary rules, so a full one can still hold the engineer back.
    return CrewMember::can_enter(location);
}

// --- The minute's update ---

void CrewMember::update()
{
    if (state & (CREW_VACANT | CREW_DEAD)) return;

    if (pending_healing > 0) {
        // At most five points are paid out per minute: 12 pending points arrive as 5, 5 and 2.
        const int gain = pending_healing > 5 ? 5 : pending_healing;
        pending_healing = static_cast<std::int16_t>(pending_healing - gain);
        int value = life + gain;
        if (value > 100) {
            value = 100;
            // Healing beyond full health is dropped, not kept for later: life 98 with 20 pending
            // becomes 100 with nothing left.
            pending_healing = 0;
        }
        life = clamp_life(value);
    }
    if (pending_healing < 0) pending_healing = 0;

    if (room_id == LOCATION_PLANET) {
        if (game_rand() % 100 < 2) set_flags(CREW_RADIATED);
        // Drawn after the radiation, so a person radiated in this same minute already runs the
        // higher risk of 4 in 100.
        if (game_rand() % 100 < ((state & CREW_RADIATED) ? 4 : 2)) set_flags(CREW_INFECTED);
    }

    // Each counter grows by 0, 1 or 2, about one a minute. The steps below spend them: heal_ticks
    // buys life, while rest_ticks lowers fatigue for the resting and raises it for the rest.
    heal_ticks = static_cast<std::uint8_t>(heal_ticks + draw(3.0f));
    rest_ticks = static_cast<std::uint8_t>(rest_ticks + draw(3.0f));
    // Also grows by about one a minute, so the limit of 480 used below is reached after some eight
    // hours without a meal.
    hunger = static_cast<std::uint16_t>(static_cast<int>(random_float(3.0f) + hunger));

    // Experience comes from duty: 120 ticks, about two hours, make one point of ability, and the
    // remainder is carried over. At 100 the counting stops.
    if (location_code != LOCATION_OFF_DUTY && location_code != LOCATION_MEDIBAY && ability < 100) {
        experience_ticks = static_cast<std::int16_t>(static_cast<int>(random_float(3.0f) + experience_ticks));
        if (experience_ticks > 119) {
            ++ability;
            experience_ticks = static_cast<std::int16_t>(experience_ticks - 120);
        }
    }

    const bool sick = (state & (CREW_INFECTED | CREW_RADIATED)) != 0;
    if (sick) {
        // Two separate draws, so a sick person may lose life, tire, do both or do neither in a
        // minute.
        if (one_in(15)) --life;
        if (one_in(15)) ++fatigue;
    }
    if (hunger > 479) {
        // One draw serves both effects: a loss of life, 1 in 30, always comes with fatigue, which
        // has a chance of 3 in 30.
        const int r = draw(30.0f);
        if (r == 0) --life;
        if (r < 3) ++fatigue;
    }

    // Sent to quarters when the person may rest there, and only to a habitable room.
    auto go_to_rest = [this]() {
        // Already on the way to rest or resting: pushing the code again each minute would
        // overwrite the saved codes with off duty.
        if ((room_flags(target_room) & ROOM_REST) && location_code == LOCATION_OFF_DUTY) return;
        ShipLocation* found = find_room(ROOM_REST);
        if (found && (found->flags() & ROOM_HABITABLE)) push_code(LOCATION_OFF_DUTY, found->id);
    };

    if (!room) {
        // The limit falls as fatigue rises, so the tired tire faster: at fatigue 0 it takes 20 to
        // 30 ticks for a point, at fatigue 40 it takes 10 to 20.
        const int t = static_cast<int>(random_float(10.0f) + (20 - fatigue / 4));
        if (rest_ticks >= t) {
            ++fatigue;
            rest_ticks = static_cast<std::uint8_t>(rest_ticks - t);
        }
    } else {
        if ((room->flags() & ROOM_CONTAMINATED) && one_in(5)) set_flags(CREW_RADIATED);
        // One worn value is enough to renew both in a room with equipment.
        if ((condition_a < 75 || condition_b < 75) && (room->flags() & ROOM_EQUIPMENT)) condition_a = condition_b = 100;

        if (room->flags() & ROOM_RECREATION) {
            heal_ticks = static_cast<std::uint8_t>(heal_ticks + draw(10.0f));
            if (one_in(5)) --fatigue;
            // Counted even off duty, but turned into ability by the step above, which waits until
            // the person is back on duty.
            experience_ticks = static_cast<std::int16_t>(static_cast<int>(random_float(6.0f) + experience_ticks));
        } else if (!(room->flags() & ROOM_HABITABLE) && location_code > 742) {
            // Costs 1 to 3 points of life, 4 at the generator's top, each minute. Engineers on a
            // job, with codes up to 742, are spared, or they could not work in such rooms for
            // long.
            life = clamp_life(life - static_cast<int>(random_float(3.0f) + 1));
            fatigue = static_cast<std::int8_t>(fatigue + static_cast<int>(random_float(3.0f) + 1));
            // People on duty hold their post until life falls below 25; those off duty leave at
            // once if a habitable room can be found.
            if (location_code == LOCATION_OFF_DUTY || life < 25)
                if (ShipLocation* found = find_room(ROOM_HABITABLE)) push_code(LOCATION_OFF_DUTY, found->id);
        }

        // The room alone is not enough: the person must also have been sent there, so someone
        // merely posted in the medibay does not recover this way.
        if ((room->flags() & ROOM_MEDICAL) && location_code == LOCATION_MEDIBAY) {
            if (life < 100 && heal_ticks > 4) {
                ++life;
                heal_ticks = static_cast<std::uint8_t>(heal_ticks - 5);
            }
            if (rest_ticks > 4) {
                rest_ticks = static_cast<std::uint8_t>(rest_ticks - 5);
                if (fatigue != 0) --fatigue;
            }
        }

        if ((room->flags() & ROOM_REST) && location_code == LOCATION_OFF_DUTY) {
            // Quarters ask three ticks for a point where the medibay asks five, so rest works
            // faster here.
            if (rest_ticks > 2) {
                rest_ticks = static_cast<std::uint8_t>(rest_ticks - 3);
                if (fatigue != 0) --fatigue;
            }
            if (heal_ticks > 2) {
                // May pass 100 for the moment; the limit near the end of the method brings it
                // back.
                ++life;
                heal_ticks = static_cast<std::uint8_t>(heal_ticks - 3);
            }
        } else {
            // As for people without a room, but with a fifth of the fatigue, so tiring speeds up
            // more slowly: at fatigue 40 the limit is 12 to 22 ticks.
            const int t = static_cast<int>(random_float(10.0f) + (20 - fatigue / 5));
            if (rest_ticks >= t) {
                ++fatigue;
                rest_ticks = static_cast<std::uint8_t>(rest_ticks - t);
            }
        }

        if (hunger > 479 && (location_code == LOCATION_OFF_DUTY || location_code == LOCATION_MEDIBAY) &&
            (room->flags() & ROOM_MEALS) && one_in(5)) {
            room->command(1);
            // One meal takes off a fixed amount and does not set hunger to zero, so what lies
            // beyond it remains for the next meal.
            hunger = static_cast<std::uint16_t>(hunger - CREW_MEAL_HUNGER);
        }

        // Decides where to go next, the first case that applies winning: illness, then severe
        // injury, then exhaustion or the return to duty, and hunger last. Injury and fatigue are
        // looked at only when the person is not yet hungry or already stands where meals are
        // served.
        if (state & (CREW_INFECTED | CREW_RADIATED)) {
            if (room->flags() & ROOM_MEDICAL) {
                // The cure takes both conditions away in one go, whichever of them the person has.
                if (one_in(5)) clear_flags(CREW_INFECTED | CREW_RADIATED);
            } else if (!((room_flags(target_room) & ROOM_MEDICAL) && location_code == LOCATION_MEDIBAY)) {
                // push_code keeps the present assignment, so pop_code can bring the person back to
                // it after recovery.
                if (ShipLocation* found = find_room(ROOM_MEDICAL)) push_code(LOCATION_MEDIBAY, found->id);
            }
        } else if (hunger < CREW_MEAL_HUNGER || (room->flags() & ROOM_MEALS)) {
            if (life <= 14 && location_code != LOCATION_MEDIBAY) {
                ShipLocation* care = nullptr;
                // care is looked up only when the target is not already a medical room. It stays
                // null in the first branch, which does not use it.
                if ((room_flags(target_room) & ROOM_MEDICAL) || !(care = find_room(ROOM_MEDICAL)))
                    go_to_rest();
                else if (care->flags() & ROOM_HABITABLE)
                    push_code(LOCATION_MEDIBAY, care->id);
            } else if (fatigue < 86) {
                // Back to the saved assignment, but only after arrival. Errands and combat
                // preparation are left alone, since they end in their own way.
                if (room_id == target_room_id && previous_code_ != -1 && !(state & CREW_ON_ERRAND) &&
                    location_code != LOCATION_PREPARING) {
                    // The mark for leaving is well above the one for being sent, life 90 against
                    // 14, so nobody is sent to and fro between the two.
                    if (life > 89 && fatigue <= 10)
                        pop_code();
                    else if (location_code == LOCATION_OFF_DUTY && !(room_flags(target_room) & ROOM_REST))
                        set_location(LOCATION_OFF_DUTY);
                }
            } else {
                go_to_rest();
            }
        } else if ((life < 50 || fatigue > 50 || location_code == LOCATION_OFF_DUTY) &&
                   (!(room_flags(target_room) & ROOM_MEALS) || location_code != LOCATION_OFF_DUTY) &&
                   location_code != LOCATION_MEDIBAY) {
            // Sent as off duty because the meal step above serves only people who are off duty or
            // in medical care.
            if (ShipLocation* found = find_room(ROOM_MEALS)) push_code(LOCATION_OFF_DUTY, found->id);
        }
    }

    if (fatigue > 99) {
        fatigue = 100;
        // Exhaustion turns healing round: ten ticks cost a point of life. It runs before the
        // natural healing below and so uses up the ticks that step would need.
        if (heal_ticks > 9) {
            --life;
            heal_ticks = static_cast<std::uint8_t>(heal_ticks - 10);
        }
    }
    // Natural healing anywhere: 10 to 20 ticks for one point, so about one point in a quarter of
    // an hour.
    const int t = static_cast<int>(random_float(10.0f) + 10);
    if (heal_ticks >= t) {
        ++life;
        heal_ticks = static_cast<std::uint8_t>(heal_ticks - t);
    }
    if (life > 100) life = 100;
    // Checked last, so the minute's gains and losses are all counted before the person dies.
    if (life < 1) kill();
}

// --- Officers, pilots and the commander's own person ---

void Officer::set_location(std::int16_t code)
{
    // For LOCATION_ON_STATION no room is picked here; the station differs by officer and is added
    // by officer_set_location.
    take_location_code(code);
    if (code == LOCATION_OFF_DUTY)
        go_to_room(ROOM_OFFICERS_QUARTERS);
    else if (code != LOCATION_ON_STATION)
        head_for_base(*this, code);
}

namespace {

// An officer's own station for code 744, the officers' rooms for every other code.
void officer_set_location(Officer& officer, std::int16_t code, int station)
{
    // The qualified call avoids virtual dispatch. A plain officer.set_location(code) would come
    // back to the caller's override and recurse without end.
    officer.Officer::set_location(code);
    if (code == LOCATION_ON_STATION) officer.go_to_room(static_cast<std::int16_t>(station));
}

} // namespace

void ChiefEngineer::set_location(std::int16_t code)
{
    officer_set_location(*this, code, ROOM_ENGINEERING);
}
void FlightOfficer::set_location(std::int16_t code)
{
    officer_set_location(*this, code, ROOM_BRIDGE);
}
void CommsOfficer::set_location(std::int16_t code)
{
    officer_set_location(*this, code, ROOM_BRIDGE);
}
void NavigationOfficer::set_location(std::int16_t code)
{
    officer_set_location(*this, code, ROOM_BRIDGE);
}
void CombatOfficer::set_location(std::int16_t code)
{
    officer_set_location(*this, code, ROOM_OPERATIONS);
}
void MedicalOfficer::set_location(std::int16_t code)
{
    officer_set_location(*this, code, ROOM_MEDIBAY);
}
void ResearchEngineer::set_location(std::int16_t code)
{
    officer_set_location(*this, code, ROOM_RESEARCH_LAB);
}
void TacticalOfficer::set_location(std::int16_t code)
{
    officer_set_location(*this, code, ROOM_BRIDGE);
}

void Pilot::set_location(std::int16_t code)
{
    take_location_code(code);
    if (in_range(code, 761, 776)) {
        // The co-pilot's codes lead to the same cockpits as 745..760: both 745 and 761 mean room
        // 59.
        go_to_room(static_cast<std::int16_t>(ROOM_FIGHTER_COCKPIT + code - 761));
        // A co-pilot in no state to fly is reported by the medical officer.
        if (fatigue > 25 && life < 75 && on_station(MEDICAL_OFFICER))
            report_once(MEDICAL_OFFICER, REPORT_COPILOT_UNFIT + roster_index_);
        return;
    }
    // Uses head_for and not Officer::set_location, because a pilot goes off duty to other quarters
    // and has a station of its own.
    head_for(*this, code, ROOM_FLIGHT_DECK, ROOM_PERSONNEL_1);
}

void AlterEgo::set_location(std::int16_t code)
{
    // The one difference from other pilots: on station means the bridge and not the flight deck.
    if (code != LOCATION_ON_STATION) return Pilot::set_location(code);
    take_location_code(code);
    go_to_room(ROOM_BRIDGE);
}

void Officer::update()
{
    // Needed ahead of the next test, which would otherwise send a dead officer with these values
    // to the station.
    if (state & (CREW_VACANT | CREW_DEAD)) return;
    // Fully recovered officers go back to work by themselves. The call is virtual, so each lands
    // at the station of its own class.
    if (location_code == LOCATION_OFF_DUTY && life == 100 && fatigue == 0 && !(state & CREW_ON_ERRAND))
        set_location(LOCATION_ON_STATION);
    CrewMember::update();
}
void ChiefEngineer::update()
{
    Officer::update();
}
void FlightOfficer::update()
{
    Officer::update();
}
void CommsOfficer::update()
{
    Officer::update();
}
void NavigationOfficer::update()
{
    Officer::update();
}
void CombatOfficer::update()
{
    Officer::update();
}
void MedicalOfficer::update()
{
    Officer::update();
}
void ResearchEngineer::update()
{
    Officer::update();
}
void TacticalOfficer::update()
{
    Officer::update();
}
void Pilot::update()
{
    Officer::update();
}

void AlterEgo::update()
{
    if (vacant_or_dead(*this)) return;
    Officer::update();
    // Cleared after the update, so each minute starts from zero and neither value can build up to
    // where the person leaves for rest or food.
    fatigue = 0;
    hunger = 0;
}

// Cloning: 2 starts, 3 suspends, 4 resumes, 5 is one step (1 once the officer is back).
std::int16_t Officer::command(std::int16_t code)
{
    switch (code) {
    case 2:
        // Replaces the whole state, so illness and any other flag held before death are gone.
        state = CREW_DEAD | CREW_CLONING;
        heal_ticks = 0;
        location_code = LOCATION_MEDIBAY;
        if (on_station(MEDICAL_OFFICER)) report_once(MEDICAL_OFFICER, REPORT_CLONING);
        return 0;
    case 3:
        // One bit is exchanged for the other. Without CREW_CLONING a step does nothing, and life
        // and heal_ticks keep the progress made until command 4 resumes.
        state = static_cast<std::uint16_t>((state & ~CREW_CLONING) | CREW_CLONING_SUSPENDED);
        return 0;
    case 4:
        state = static_cast<std::uint16_t>((state & ~CREW_CLONING_SUSPENDED) | CREW_CLONING);
        if (on_station(MEDICAL_OFFICER)) report_once(MEDICAL_OFFICER, REPORT_CLONING);
        return 0;
    case 5:
        if (!(state & CREW_CLONING)) return 0;
        // heal_ticks serves as the step counter here: every second step adds 15 life. From life 0
        // it takes seven gains, 14 steps, to pass 99.
        if (++heal_ticks == 2) {
            life = clamp_life(life + 15);
            heal_ticks = 0;
        }
        if (life > 99) {
            reinit();
            return 1;
        }
        return 0;
    default:
        return CrewMember::command(code);
    }
}

// --- Engineers and medics ---

void SystemEngineer::set_location(std::int16_t code)
{
    // Orders to a dead engineer are dropped before the code is stored.
    if (state & CREW_DEAD) return;
    take_location_code(code);
    if (in_range(code, 0, 736)) {
        // For a repair job the location code is itself the index of the system to repair.
        go_to_system_room(code);
    } else if (in_range(code, 738, 741)) {
        // One decontamination job per entry, the code giving the starting room: 738 the turbo
        // shaft, 739 room 16, up to 741 for room 52.
        constexpr std::int16_t deck_rooms[4] = {ROOM_TURBO_SHAFT, ROOM_DECK_2_AFT, ROOM_DECK_3_AFT, ROOM_SDECK_AFT};
        go_to_room(deck_rooms[code - 738]);
    } else {
        head_for(*this, code, ROOM_ENGINEERING, ROOM_PERSONNEL_2);
    }
}

void SystemEngineer::update()
{
    if (vacant_or_dead(*this)) return;
    if (location_code < 738 && has_arrived()) {
        // repair_system is called once a minute with the system index; when it answers true the
        // job is over and the engineer goes on station.
        if (room->repair_system(location_code)) set_location(LOCATION_ON_STATION);
    } else if (in_range(location_code, 738, 741) && has_arrived()) {
        // Comes before CrewMember::update, so the room the engineer has just cleared no longer
        // counts as contaminated there.
        room->clear_flags(ROOM_CONTAMINATED);
        // The job's code stays while the target moves on, so the engineer works from room to room
        // until no contaminated one is found.
        if (ShipLocation* next = room->find_room_with_flags(ROOM_CONTAMINATED)) go_to_room(next->id);
    }
    CrewMember::update();
}

void FlightEngineer::set_location(std::int16_t code)
{
    take_location_code(code);
    // 793..808 name a fighter each, 793 being room 59, while all of 809..840 share the shuttle
    // bay.
    if (in_range(code, 793, 808))
        go_to_room(static_cast<std::int16_t>(ROOM_FIGHTER_COCKPIT + code - 793));
    else if (in_range(code, 809, 840))
        go_to_room(ROOM_SHUTTLE_BAY);
    else
        head_for(*this, code, ROOM_FLIGHT_DECK, ROOM_PERSONNEL_2);
}

void FlightEngineer::update()
{
    if (vacant_or_dead(*this)) return;
    CrewMember::update();
}

void Medic::set_location(std::int16_t code)
{
    take_location_code(code);
    head_for(*this, code, ROOM_MEDIBAY, ROOM_PERSONNEL_1);
}

void Medic::update()
{
    if (vacant_or_dead(*this)) return;
    // The wounded in the medic's own room come before any search, so a searching medic stays until
    // the room is clear of them.
    if (aboard_the_ship(room) && (room->flags() & ROOM_WOUNDED))
        treat();
    else if (location_code == LOCATION_SEARCH)
        search_move(*this, ROOM_WOUNDED);
    CrewMember::update();
}

void Medic::treat()
{
    if (!room) return;
    if (on_station(MEDICAL_OFFICER)) report_once(MEDICAL_OFFICER, REPORT_TREATING);
    // Everyone in the room below full life is a candidate, the medic included.
    const std::vector<CrewMember*> hurt = people_where(room, [](CrewMember* p) { return p->life < 100; });
    if (hurt.empty()) return;
    CrewMember* patient = hurt[static_cast<std::size_t>(draw_index(static_cast<int>(hurt.size())))];
    // A treatment is worth 5 to 15 points; update pays pending healing out at no more than five a
    // minute.
    patient->set_healing(static_cast<std::int16_t>(5 + random_float(10.0f)));
}

// --- Marines ---

void Marine::set_location(std::int16_t code)
{
    take_location_code(code, code == LOCATION_OFF_DUTY);
    switch (code) {
    case LOCATION_ON_STATION:
    case LOCATION_READY_POST: go_to_room(ROOM_OPERATIONS); break;
    case LOCATION_OFF_DUTY: go_to_room(ROOM_TROOP_QUARTERS); break;
    case LOCATION_SEARCH: search_move(*this, ROOM_HOSTILE); break;
    case LOCATION_PREPARING:
        go_to_room(ROOM_TROOP_BAY);
        // -1 only marks the order. The countdown starts when update finds the marine among combat
        // kits, and a repeated order does not restart one under way.
        if (prep_minutes == 0) prep_minutes = -1;
        break;
    default: head_for_base(*this, code); break;
    }
}
void InfantryMarine::set_location(std::int16_t code)
{
    Marine::set_location(code);
}
void EliteForceMarine::set_location(std::int16_t code)
{
    Marine::set_location(code);
}
void SpaceForceMarine::set_location(std::int16_t code)
{
    EliteForceMarine::set_location(code);
}
void AssaultForceMarine::set_location(std::int16_t code)
{
    Marine::set_location(code);
}
void ReconForceMarine::set_location(std::int16_t code)
{
    Marine::set_location(code);
}
void EngineeringCorpsMarine::set_location(std::int16_t code)
{
    Marine::set_location(code);
}
void MedicalCorpsMarine::set_location(std::int16_t code)
{
    Marine::set_location(code);
}

void Marine::make_ready()
{
    state = static_cast<std::uint16_t>(state | CREW_READY);
    field_ration = 1;
}

void Marine::take_back_ready()
{
    clear_flags(CREW_READY);
    field_ration = 0;
}

void Marine::update()
{
    if (vacant_or_dead(*this)) return;
    if (room) {
        // A fight shuts out everything else in this chain: no search, ration or preparation while
        // hostile people are in the room.
        if (aboard_the_ship(room) && (room->flags() & ROOM_HOSTILE)) {
            repel_intruders();
        } else {
            const std::int16_t code = location_code;
            if (code == LOCATION_SEARCH) {
                search_move(*this, ROOM_HOSTILE);
            } else if (code == LOCATION_SET_DOWN) {
                // The first test also keeps the unsigned hunger from wrapping below zero in the
                // subtraction.
                if (hunger >= CREW_MEAL_HUNGER && field_ration > 0) {
                    hunger = static_cast<std::uint16_t>(hunger - CREW_MEAL_HUNGER);
                    --field_ration;
                }
            } else if (code == LOCATION_MEDIBAY || code == LOCATION_DETENTION || code == LOCATION_OFF_DUTY) {
                // Any of these codes breaks off a preparation; it has to start over later.
                prep_minutes = 0;
                if (state & CREW_READY) {
                    // A ready marine goes by way of the troop bay to end readiness. Calling
                    // set_location again with the same code then sets the target that the detour
                    // had replaced.
                    if (room_id == ROOM_TROOP_BAY) {
                        room->command(2);
                        take_back_ready();
                        set_location(code);
                    } else if (target_room_id != ROOM_TROOP_BAY) {
                        // Changes the target and not the code, so the place finally wanted is
                        // remembered during the detour.
                        go_to_room(ROOM_TROOP_BAY);
                    }
                }
            } else if (code == LOCATION_PREPARING) {
                if (room->flags() & ROOM_COMBAT_KITS) {
                    // The first minute sets 15 and at once counts down to 14, so the marine is
                    // ready in the fifteenth minute. Away from the kits the countdown stands
                    // still.
                    if (prep_minutes == -1) prep_minutes = 15;
                    if (prep_minutes > 0) --prep_minutes;
                    if (prep_minutes == 0 && (room->flags() & ROOM_COMBAT_KITS)) {
                        room->command(1);
                        make_ready();
                        // A marine who prepared unasked, through push_code below, returns to the
                        // former assignment; one with nothing saved goes to the ready post.
                        if (previous_code_ != -1)
                            pop_code();
                        else
                            set_location(LOCATION_READY_POST);
                    }
                }
            } else if (!(state & (CREW_ON_ERRAND | CREW_READY))) {
                const CrewMember* combat_officer = crew_member_by_index(COMBAT_OFFICER);
                // Marines with nothing else to do prepare by themselves, provided a combat officer
                // of ability 35 or more is on station.
                if (combat_officer && combat_officer->location() == LOCATION_ON_STATION && combat_officer->ability >= 35)
                    if (ShipLocation* bay = room->find_room_with_flags(ROOM_COMBAT_KITS))
                        push_code(LOCATION_PREPARING, bay->id);
            }
        }
    }
    CrewMember::update();
}

std::int16_t Marine::command(std::int16_t code)
{
    if (code == 1) return prep_minutes;
    if (code == 7) {
        // Takes four minutes off the preparation, not below 0: 10 becomes 6 and 3 becomes 0, after
        // which the next update among the kits makes the marine ready.
        if (room_flags(room) & ROOM_COMBAT_KITS) prep_minutes = static_cast<std::int8_t>(prep_minutes > 3 ? prep_minutes - 4 : 0);
        return 0;
    }
    return CrewMember::command(code);
}

void Marine::injure(std::uint8_t amount)
{
    // Any hit can spoil the ration, whatever its strength.
    if (one_in(25)) field_ration = 0;
    CrewMember::injure(amount);
}

bool Marine::repel_intruders()
{
    if (!room) return false;
    const std::vector<CrewMember*> hostile =
        people_where(room, [](CrewMember* p) { return (p->flags() & CREW_HOSTILE) != 0; });
    if (hostile.empty()) return false;
    const int deck = deck_of(room->id);
    // The alert is raised once per deck, so further fights there make no new report while it
    // stands.
    if (gamer && !gamer->deck_alert[deck]) {
        gamer->deck_alert[deck] = 1;
        if (on_station(COMBAT_OFFICER)) report_once(COMBAT_OFFICER, REPORT_HOSTILES_ON_DECK + deck);
    }
    CrewMember* target = hostile[static_cast<std::size_t>(draw_index(static_cast<int>(hostile.size())))];
    // A hit costs 5 to 30 points.
    target->injure(static_cast<std::uint8_t>(5 + random_float(25.0f)));
    // The draw is made only after a kill: one time in five a prisoner is taken as well, hurt by 30
    // to 60 points and sent to detention. ROSTER_NOBODY means that none was taken.
    if ((target->state & CREW_DEAD) && game_rand() % 5 == 0 && gamer) {
        const int index = gamer->take_aboard_prisoners(room->id);
        if (CrewMember* prisoner = index == ROSTER_NOBODY ? nullptr : gamer->crew_member(index)) {
            prisoner->injure(static_cast<std::uint8_t>(30 + random_float(30.0f)));
            prisoner->set_location(LOCATION_DETENTION);
        }
    }
    return true;
}

// --- Guests, prisoners and intruders ---

void NonCrewMember::update()
{
    if (vacant_or_dead(*this)) return;
    // One act a minute, in this order: attack whoever is there, else damage a system, else wander.
    // An intruder alone in a room is thus the one who does sabotage.
    if (location_code == LOCATION_ESCAPED && aboard_the_ship(room))
        if (!attack_person() && !sabotage()) roam();
    CrewMember::update();
}

bool NonCrewMember::attack_person()
{
    if (!room) return false;
    const std::vector<CrewMember*> victims =
        people_where(room, [](CrewMember* p) { return !(p->flags() & CREW_HOSTILE); });
    if (victims.empty()) return false;
    CrewMember* victim = victims[static_cast<std::size_t>(draw_index(static_cast<int>(victims.size())))];
    // Marines are hit for 5 to 50 points, others for 5 to 30.
    const float range = is_marine_index(victim->roster_index()) ? 45.0f : 25.0f;
    victim->injure(static_cast<std::uint8_t>(5 + random_float(range)));
    return true;
}

bool NonCrewMember::sabotage()
{
    // The count is tested before the draw below, since draw_index needs at least one entry.
    if (!room || !one_in(10) || room->systems.count() == 0) return false;
    ShipSystem* system = room->systems.nth(draw_index(room->systems.count()));
    // Damage of 10 to 50 points, 51 at the generator's top.
    system->damage_system(static_cast<int>(10 + random_float(41.0f)));
    return true;
}

bool NonCrewMember::roam()
{
    // Moves on one minute in five, and only after reaching the last target.
    if (!has_arrived() || !one_in(5)) return false;
    leave_to_best_neighbour();
    return true;
}

void Guest::set_location(std::int16_t code)
{
    take_location_code(code);
    // Guests have no post, so on station and off duty lead to the same quarters.
    head_for(*this, code, ROOM_GUEST_QUARTERS, ROOM_GUEST_QUARTERS);
}

void Guest::update()
{
    NonCrewMember::update();
}

void Prisoner::set_location(std::int16_t code)
{
    take_location_code(code);
    head_for(*this, code, ROOM_DETENTION, ROOM_DETENTION);
}

void Prisoner::update()
{
    if (vacant_or_dead(*this)) return;
    if (room && room->id == ROOM_DETENTION && location_code != LOCATION_ESCAPED) {
        // A hold without a system of its own holds as if it were whole.
        const ShipSystem* lock = room->systems.nth(0);
        const int condition = lock ? lock->condition : 100;
        // The chance each minute is ability against 50 times the condition: with ability 40 it is
        // 40 in 5000 when the hold is whole and 40 in 2500 at condition 50.
        if (random_float(static_cast<float>(condition * 50)) < ability) {
            set_location(LOCATION_ESCAPED);
            if (on_station(COMBAT_OFFICER)) report_once(COMBAT_OFFICER, REPORT_PRISONER_ESCAPED);
        }
    }
    // Runs after the escape test, so a prisoner who has just got out can attack or do damage in
    // the same minute.
    NonCrewMember::update();
}

void Intruder::update()
{
    NonCrewMember::update();
}

// --- The minute step's crew work ---

void crew_update_all(Gamer& record)
{
    // Posts are updated in roster order, and each sees what earlier ones did this minute. Indices
    // without a person are skipped.
    for (int index = 0; index < ROSTER_SIZE; ++index)
        if (CrewMember* person = record.crew_member(index)) person->update();
    // The ten extra engineers are not covered by the roster loop and need this pass of their own.
    for (int post = 20; post < 30; ++post)
        if (CrewMember* engineer = record.system_engineers[post].get()) engineer->update();
}

void crew_walk_step(Gamer& record, bool walk_roster)
{
    // An evacuation step comes on top of the ordinary walk below, so people can cover two rooms in
    // one call.
    if (record.condition == CONDITION_EVACUATE)
        for (int index = 0; index < ROSTER_SIZE; ++index)
            if (CrewMember* person = record.crew_member(index)) person->move_if_evacuating();
    // Each person has about three chances in five of a step, so the roster does not move all at
    // once. The draw is made before the lookup, so an empty post uses one up too.
    if (walk_roster)
        for (int index = 0; index < ROSTER_SIZE; ++index)
            if (random_float(5.0f) < 3.0f)
                if (CrewMember* person = record.crew_member(index)) person->move_step();
    // These walk at every call, whatever walk_roster says and without a draw.
    for (int post = 20; post < 30; ++post)
        if (CrewMember* engineer = record.system_engineers[post].get()) engineer->move_step();
}
