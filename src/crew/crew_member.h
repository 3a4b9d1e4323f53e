#pragma once
#include <cstdint>

class ShipLocation;

// State bits of a person.
enum : std::uint16_t {
    CREW_VACANT = 0x0001,  // nobody holds the post
    CREW_PRESENT = 0x0002, // a living person aboard and available
    CREW_DEAD = 0x0004,
    CREW_CLONING = 0x0008,
    CREW_CLONING_SUSPENDED = 0x0010,
    CREW_READY = 0x0040, // a marine prepared for combat
    CREW_INFECTED = 0x0080,
    CREW_RADIATED = 0x0100,
    CREW_ON_ERRAND = 0x0200,
    CREW_HOSTILE = 0x0400, // never stored; reported by the flags of people at large
};

// Location codes with a meaning of their own (0..736 are repair jobs on that system).
enum : std::int16_t {
    LOCATION_ON_STATION = 744,
    LOCATION_DETENTION = 861,
    LOCATION_OFF_DUTY = 0x7fff,
};

// A person aboard the capital ship, held by the commander record's roster arrays under its roster
// index (0 the commander's own person, 1..8 officers, 9..16 pilots, ... 197..236 intruders). Empty
// posts are persons too. This is the base record every crew role derives from.
class CrewMember {
  public:
    CrewMember() = default;
    virtual ~CrewMember() = default;
    CrewMember(const CrewMember&) = delete;
    CrewMember& operator=(const CrewMember&) = delete;

    // Code 6: a person that may not stay in its room leaves for the neighbour in the best condition.
    // Answers 0.
    virtual std::int16_t command(std::int16_t code);
    virtual bool can_enter(ShipLocation* location);
    // Killed when the amount reaches the life factor; else life drops, and fatigue rises by the amount
    // (to at most 100) once life is 50 or less.
    virtual void injure(std::uint8_t amount);
    virtual void set_flags(std::int16_t bits);
    virtual std::uint16_t flags();

    std::int16_t location() const { return location_code; }
    bool is_aboard() const { return (state & CREW_PRESENT) != 0; }
    ShipLocation* location_record() const { return room; }
    std::int16_t roster_index() const { return roster_index_; }
    void clear_flags(std::uint16_t bits) { state = static_cast<std::uint16_t>(state & ~bits); }

    // Joins the room's people and makes it both the current and the target room.
    void enter_location(ShipLocation* location);
    // Only the room's add_person and remove_person call these; they keep the room's list too.
    void enter_room(ShipLocation* location);
    void clear_room();
    // Nothing for a vacant post; otherwise dead, off duty, and out of its room.
    void kill();
    // Leaves the room for the neighbour whose key system is in a better condition than the room's.
    void leave_to_best_neighbour();

    std::uint8_t ability = 0;
    std::uint8_t reserved = 0;
    std::uint8_t condition_a = 0;
    std::uint8_t condition_b = 0;
    std::int16_t kit[462] = {};          // items carried, by item kind
    ShipLocation* room = nullptr;        // the room the person is in
    ShipLocation* target_room = nullptr; // the room the person walks to
    std::int16_t older_code = -1;
    std::int16_t previous_code = -1;
    std::int16_t location_code = 0;
    std::uint16_t state = 0;
    std::int16_t launch_region = 0;
    std::int16_t deploy_nav_code = 0;
    std::uint8_t heal_ticks = 0;
    std::uint8_t rest_ticks = 0;
    std::int8_t life = 0;    // life factor 0..100; 0 is dead
    std::int8_t fatigue = 0; // fatigue factor 0..100
    std::uint16_t hunger = 0;
    std::int16_t experience_ticks = 0;
    std::int16_t room_id = -1;
    std::int16_t target_room_id = -1;
    std::int16_t pending_healing = 0;
    std::int16_t move_retries = -1;

  protected:
    std::int16_t roster_index_ = 0;
};

// The life factor, the fatigue factor and the id of the room a person is in (-1 none).
int crew_life_factor(const CrewMember* person);
int crew_fatigue_factor(const CrewMember* person);
int crew_duty_code(const CrewMember* person);
// The role code of roster index `index`: 0x1007 officer, 0x1008 pilot, 0x1009..0x100F marine kinds 1 to 7,
// 0x1010 systems engineer, 0x1011 flight engineer, 0x1012 guest, 0x1013 prisoner, 0x1014 intruder,
// 0x1015 medic.
int crew_role_code(int index);
