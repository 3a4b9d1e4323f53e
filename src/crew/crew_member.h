#pragma once
#include <cstddef>
#include <cstdint>

class ByteReader;
class ByteWriter;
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
    LOCATION_SEARCH = 858, // medics and marines look for the wounded and for hostile people
    LOCATION_SET_DOWN = 859,
    LOCATION_MEDIBAY = 860,
    LOCATION_DETENTION = 861,
    LOCATION_ESCAPED = 862,
    LOCATION_PREPARING = 879, // a marine fetching its combat kit
    LOCATION_READY_POST = 880,
    LOCATION_OFF_DUTY = 0x7fff,
};

// Item kinds every person carries from a reset.
constexpr int ITEM_MEDPAK = 25;
constexpr int ITEM_NUTRIPAK = 26;
// The item kinds a person's kit counts.
constexpr int CREW_KIT_KINDS = 462;
// A meal: the hunger one nutrition pack takes away.
constexpr int CREW_MEAL_HUNGER = 480;

// A person aboard the capital ship, held by the commander record's roster arrays under its roster
// index (0 the commander's own person, 1..8 officers, 9..16 pilots, ... 197..236 intruders). Empty
// posts are persons too. This is the base record every crew role derives from; the virtual
// operations are listed in their slot order.
class CrewMember {
  public:
    CrewMember() = default;
    virtual ~CrewMember() = default;
    CrewMember(const CrewMember&) = delete;
    CrewMember& operator=(const CrewMember&) = delete;

    // Life 100, fatigue 0, a new ability (5..19, 20 at the generator's top), present, out of every
    // room, no codes, the roster index given; the kit emptied unless kept, then one medical pack and
    // two nutrition packs.
    virtual void reset(std::int16_t roster, bool keep_kit);
    virtual void set_healing(std::int16_t points);
    // Whether the post is held (empty posts answer false).
    virtual bool is_present();
    // Takes the location code and heads for the room that goes with it.
    virtual void set_location(std::int16_t code);
    // One game minute of needs and health.
    virtual void update();
    // The person's save record: the class's own fields, then the base part (952 bytes).
    virtual void save(ByteWriter& out) const;
    // Reads a record written by save; false (the person unchanged, the reader failed) for a short one.
    // Room ids are only stored: the loader links the rooms.
    virtual bool load(ByteReader& in);
    // Code 6: a person that may not stay in its room leaves for the neighbour in the best condition.
    // Answers 0.
    virtual std::int16_t command(std::int16_t code);
    // A room that serves a need (4 habitable, 8 rest, 16 medical care, 32 a meal, 256 hostile), or null.
    virtual ShipLocation* find_room(std::int16_t need);
    // The i-th rest place of the class, -1 past the end.
    virtual std::int16_t rest_place(std::int16_t i) = 0;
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
    std::int16_t previous_code() const { return previous_code_; }
    std::int16_t older_code() const { return older_code_; }
    std::int16_t deploy_nav_code() const { return deploy_nav_code_; }
    void clear_flags(std::uint16_t bits) { state = static_cast<std::uint16_t>(state & ~bits); }
    void clear_infection() { clear_flags(CREW_INFECTED); }
    void set_life(std::int8_t value) { life = value; }
    void set_fatigue(std::int8_t value) { fatigue = value; }
    void set_launch_region(std::int16_t region) { launch_region = region; }
    void set_deploy_region(std::int16_t nav_code) { deploy_nav_code_ = nav_code; }
    // Hunger as a percentage of one meal.
    int hunger_percent() const { return hunger * 100 / CREW_MEAL_HUNGER; }
    // A guest's own name; other people have none (an empty text).
    const char* crew_member_name() const;

    // Joins the room's people and makes it both the current and the target room.
    void enter_location(ShipLocation* location);
    // Only the room's add_person and remove_person call these; they keep the room's list too.
    void enter_room(ShipLocation* location);
    void clear_room();
    // Nothing for a vacant post; otherwise dead (exactly), off duty, and out of its room.
    void kill();
    // Nobody at the post: no life, fatigue or ability, off duty, out of every room. The kit stays.
    void make_vacant();
    // Full health and ability 100; the dead come back present and off duty; infection and cloning end.
    void full_restore();
    // Health, fatigue and needs as after a reset, with a new ability; the kit, room and codes stay.
    void refresh();
    // Life 100 and no saved codes; the living go on station, the dead come back present off duty.
    void revive();
    // Leaves the room for the neighbour whose key system is in a better condition than the room's.
    void leave_to_best_neighbour();

    // The code stack. go_to_room makes the room of that id (-1: the present target's) the target,
    // searched from the current room; the current room when it cannot be found.
    void go_to_room(std::int16_t room_id);
    // The code pushed onto the two saved codes, the person heading for the room.
    void push_code(std::int16_t code, std::int16_t room_id);
    // Back to the saved code, or off duty when none is saved.
    void pop_code();
    // The code taken out of the saved codes; when it is the current one, the person goes back.
    void drop_code(std::int16_t code);
    // A temporary code while not already on an errand; end_errand goes back from it.
    void start_errand(std::int16_t code, std::int16_t room_id);
    void end_errand();
    // The room that holds ship system n becomes the target (the current room when none does).
    void go_to_system_room(int system_index);
    // One step toward the target room: into the next room on the way when the person may enter it,
    // else one more retry, the tenth giving the target up.
    void move_step();
    // A step while the ship is being evacuated (the room's alert condition 4).
    void move_if_evacuating();
    // In a room and that room is the target.
    bool has_arrived() const { return room && room_id == target_room_id; }

    // The medical state as the roster lists it ("RA/IN/RD" ... "VACANT"), and the list colours (ARGB),
    // green when nothing is wrong; list_colour is the first of the others that is not green.
    const char* medical_state_text() const;
    std::uint32_t state_colour() const;
    std::uint32_t life_colour() const;
    std::uint32_t fatigue_colour() const;
    std::uint32_t location_colour() const;
    std::uint32_t list_colour() const;

    // The person's fields in save order (after the fields of a class's own); walked by the image
    // visitors of record_image.h.
    template <class V, class R> static void fields(V& v, R& r)
    {
        v.field("ability", r.ability);
        v.field("reserved", r.reserved);
        v.field("room_id", r.room_id);
        v.field("target_room_id", r.target_room_id);
        v.field("older_code", r.older_code_);
        v.field("previous_code", r.previous_code_);
        v.field("location_code", r.location_code);
        v.field("state", r.state);
        v.field("launch_region", r.launch_region);
        v.field("deploy_nav_code", r.deploy_nav_code_);
        v.field("life", r.life);
        v.field("fatigue", r.fatigue);
        v.field("heal_ticks", r.heal_ticks);
        v.field("rest_ticks", r.rest_ticks);
        v.field("hunger", r.hunger);
        v.field("experience_ticks", r.experience_ticks);
        v.field("roster_index", r.roster_index_);
        v.field("kit", r.kit);
    }

    std::uint8_t ability = 0;
    std::uint8_t reserved = 0;
    std::uint8_t condition_a = 0;
    std::uint8_t condition_b = 0;
    std::int16_t kit[CREW_KIT_KINDS] = {}; // items carried, by item kind
    ShipLocation* room = nullptr;          // the room the person is in
    ShipLocation* target_room = nullptr;   // the room the person walks to
    std::int16_t location_code = 0;
    std::uint16_t state = 0;
    std::int16_t launch_region = 0;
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
    // The pilot's radio is silenced (the craft menus' gag order); kept only while the game runs, the
    // person's saved record has no place for it.
    std::uint8_t gagged = 0;

  protected:
    // The first step of set_location: the code stored and the saved codes dropped, unless kept.
    void take_location_code(std::int16_t code, bool keep_saved_codes = false);
    // A new ability: base + random_float(range), truncated.
    static std::uint8_t draw_rating(int base, float range);

    std::int16_t older_code_ = -1;    // second saved location code
    std::int16_t previous_code_ = -1; // saved location code
    std::int16_t deploy_nav_code_ = 0;
    std::int16_t roster_index_ = 0;
};

// Present and at its station (744).
bool is_on_station(const CrewMember* person);

// The life factor, the fatigue factor and the id of the room a person is in (-1 none).
int crew_life_factor(const CrewMember* person);
int crew_fatigue_factor(const CrewMember* person);
int crew_duty_code(const CrewMember* person);

// The roster: every person aboard is named by its index 0..236; 255 is nobody. Indices outside
// 0..236 name no one: the helpers answer null, false, 0 or an empty text for them.
constexpr int ROSTER_SIZE = 237;
constexpr int ROSTER_NOBODY = 255;

// The person of a roster index, null outside 0..236 or without a commander record.
CrewMember* crew_member_by_index(int index);
// The role code of roster index `index`: 0x1007 officer, 0x1008 pilot, 0x1009..0x100F marine kinds 1 to 7,
// 0x1010 systems engineer, 0x1011 flight engineer, 0x1012 guest, 0x1013 prisoner, 0x1014 intruder,
// 0x1015 medic; 0 outside 0..236. The commander's own person takes the role of the career.
int crew_role_code(int index);
// The post an index belongs to.
bool is_officer_index(int index);         // 0..8, the commander's own person with the officers
bool is_pilot_index(int index);           // 9..16
bool is_system_engineer_index(int index); // 17..36
bool is_flight_engineer_index(int index); // 37..56
bool is_medic_index(int index);           // 57..76
bool is_marine_index(int index);          // 77..116
bool is_guest_index(int index);           // 117..156
bool is_prisoner_index(int index);        // 157..196
bool is_intruder_index(int index);        // 197..236
// A marine post whose marine is of the space force (kind 3).
bool marine_is_kind3(int index);
// The display name of a roster index: the commander's, an officer's or pilot's or a guest's own name,
// else "<role text> #<number in its group>" written into the buffer (cut to fit); an empty text
// outside 0..236. The answer is the buffer or a text kept elsewhere, valid until the next call.
const char* roster_name(char* buffer, std::size_t size, int index);
template <std::size_t N> const char* roster_name(char (&buffer)[N], int index)
{
    return roster_name(buffer, N, index);
}
// The commander's short rank title for a career (0 ship command, 1 and 2 pilot careers, 3..9 marine
// careers) and a rank 0..4; an empty text for any other; without arguments, the commander's own.
const char* rank_abbreviation(int career, int rank);
const char* rank_abbreviation();
// The model file of a person: the commander's own for 0, else by post (and marine kind).
const char* crew_model_file(int index);
