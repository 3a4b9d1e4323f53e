#pragma once
#include <cstdint>
#include <string>

#include "crew/ptr_list.h"

class ByteReader;
class ByteWriter;
class CrewMember;
struct ShipSystem;

// Room flags; 0x100, 0x200 and 0x400 are only reported by ShipLocation::flags.
enum : std::int16_t {
    ROOM_CONTAMINATED = 0x01,
    ROOM_RECREATION = 0x02,
    ROOM_HABITABLE = 0x04,
    ROOM_REST = 0x08,
    ROOM_MEDICAL = 0x10,
    ROOM_MEALS = 0x20,
    ROOM_COMBAT_KITS = 0x40,
    ROOM_EQUIPMENT = 0x80,
    ROOM_HOSTILE = 0x100,
    ROOM_OCCUPIED = 0x200,
    ROOM_WOUNDED = 0x400,
};

constexpr int SHIP_LOCATION_COUNT = 109;
constexpr int LOCATION_PLANET = 107;
constexpr int LOCATION_SPACE = 108;

// A room of the capital ship (or a cabin of a carried craft, or the pseudo-rooms PLANET and SPACE):
// its neighbours, the systems it holds and the people in it, none of which it owns. The rooms form
// the graph that people walk through and that damage and evacuation spread through.
class ShipLocation {
  public:
    ShipLocation();
    ShipLocation(int id, int capacity, int flags, const char* name, int primary_system);
    ShipLocation(int id, int capacity, int flags, const char* name, int primary_system, std::int16_t* condition,
                 ShipSystem* supply);
    virtual ~ShipLocation() = default;
    ShipLocation(const ShipLocation&) = delete;
    ShipLocation& operator=(const ShipLocation&) = delete;

    // Fills the room anew: its three lists emptied, its name replaced by a copy of the new one.
    void set(int id, int capacity, int flags, const char* name, int primary_system, std::int16_t* condition,
             ShipSystem* supply);

    // The stored flags with 0x04 while the supply keeps the room habitable, 0x200 for each person,
    // 0x400 for a wounded one and 0x100 for a hostile person at large (which ends the scan).
    virtual std::int16_t flags();
    // The room's own operations on a code; a plain room answers the code.
    virtual std::int16_t command(std::int16_t code);

    std::int16_t stored_flags() const { return flags_; }
    // Clears bits of the stored flags (and the two top bits with them); clearing exactly the
    // contamination bit also clears the radiation of everyone in the room.
    void clear_flags(std::int16_t bits);
    void set_stored_flags(std::int16_t bits) { flags_ = bits; }

    void add_person(CrewMember* person);
    void remove_person(CrewMember* person);
    void attach_system(ShipSystem* system);
    void detach_system(ShipSystem* system);
    void link(ShipLocation* room);
    void unlink(ShipLocation* room);
    int people_count() const { return people.count(); }
    bool has_room() const { return people.count() < capacity; }
    // 100 without a key system; else its condition, -1 when the room does not hold it.
    int key_condition() const;
    // The first neighbour with the highest key condition above the room's own, null when none.
    ShipLocation* best_neighbour() const;
    ShipLocation* random_neighbour() const;
    int alert_condition() const;
    // One repair work step on the system of that index when the room holds it (its answer: the
    // repair is finished); false when the room does not hold it.
    bool repair_system(int system_index);

    // Every person in the room injured by the amount with one chance in three; the living then get
    // command 6.
    void injure_occupants(std::uint8_t amount);
    // Everyone in the room killed; unless `from` is -1, the same spreads through the neighbours.
    void kill_everyone(int from);

    // Depth-first searches over the neighbours in list order. Each room is entered once per search, so
    // that a graph with cycles (a save carries its own links) ends.
    ShipLocation* next_hop(int target_id);
    ShipLocation* find_room(int target_id);
    ShipLocation* find_system_room(int system_index);
    ShipLocation* find_person_room(int roster_index);
    ShipLocation* find_room_with_flags(std::int16_t bits);

    // The save form: the name with its NUL and four int16 (id, capacity, flags, primary system); the
    // links as (9998, own id, neighbour id) triples. load answers false for a short record or a name
    // without its NUL within 62 characters.
    void save(ByteWriter& out) const;
    void save_links(ByteWriter& out) const;
    bool load(ByteReader& in);

    PtrList<ShipLocation> neighbours{list_borrows};
    PtrList<ShipSystem> systems{list_borrows};
    PtrList<CrewMember> people{list_borrows};
    std::string name;
    std::int16_t id = -1;
    std::int16_t capacity = 0;
    std::int16_t primary_system = -1;      // the room's key system, -1 none
    std::int16_t* condition_ref = nullptr; // the ship's alert condition
    ShipSystem* supply = nullptr;          // the system whose output keeps the room habitable

  protected:
    std::int16_t flags_ = 0;
};

// A room that keeps two counters of the commander record: counter A a stores count, counter B the
// space left in the bay class that stores its item kind (null when that class is not one of the four).
class SuppliedLocation : public ShipLocation {
  public:
    SuppliedLocation(int id, int capacity, int flags, const char* name, int primary_system, std::int16_t* condition,
                     ShipSystem* supply, std::int16_t* counter_a, std::int16_t* counter_b);

    // Meals ready (0x20) while the count is not 0.
    std::int16_t flags() override;
    // 1, a meal: one pack used while more than one is left, its space freed.
    std::int16_t command(std::int16_t code) override;

    std::int16_t* counter_a;
    std::int16_t* counter_b;
};

// The troop deployment bay and its combat kits.
class TroopBayLocation : public ShipLocation {
  public:
    TroopBayLocation(int id, int capacity, int flags, const char* name, int primary_system, std::int16_t* condition,
                     ShipSystem* supply, std::int16_t* counter_a, std::int16_t* counter_b);

    // Combat kits ready (0x40) while the count is not 0.
    std::int16_t flags() override;
    // 1 hands a kit out (two units of bay space freed), 2 takes one back.
    std::int16_t command(std::int16_t code) override;

    std::int16_t* counter_a;
    std::int16_t* counter_b;
};

// The id of a room, -1 for none.
int ship_location_id(const ShipLocation* location);
