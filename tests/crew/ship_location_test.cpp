/*
 * Checks the graph of rooms aboard the capital ship, together with the people and systems placed
 * in it. The CommanderTest cases build a whole ship from a named class and then look at its rooms,
 * links, supplies and searches through gamer; the plain TEST cases put together a few rooms,
 * persons or systems by hand. Rooms refer to people, systems and other rooms by pointer, so tests
 * take surviving local persons out of the fixture's rooms before they end. Where chance decides,
 * the test seeds the generator, predicts the draws, and seeds it again before the call.
 */
#include "crew/ship_location.h"

#include "platform/byte_reader.h"
#include "core/game_random.h"
#include "crew/commander_fixture.h"
#include "data/item_defs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Looks in one direction only, since a link is stored in the list of the room it starts from.
// Callers that need a two-way link ask twice.
bool linked(const ShipLocation* a, const ShipLocation* b)
{
    return a->neighbours.contains(b);
}

// Keeps the order of the room's list, so comparing the result also checks the order in which
// systems were attached.
std::vector<int> system_indices(const ShipLocation* room)
{
    std::vector<int> out;
    for (const ShipSystem* s : room->systems) out.push_back(s->system_index);
    return out;
}

} // namespace

TEST_F(CommanderTest, RoomsOfTheShipAreBuiltInIdOrder)
{
    build_ship("TESTER.3D");
    // A wrong count stops the test here, because the loop below dereferences every room.
    ASSERT_EQ(gamer->locations->count(), SHIP_LOCATION_COUNT);
    for (int id = 0; id < SHIP_LOCATION_COUNT; ++id) EXPECT_EQ(room(id)->id, id);
    EXPECT_EQ(room(108)->name, "SPACE");
    EXPECT_EQ(room(109), nullptr);

    // Samples taken mostly at the ends of the numbered runs: bays 33 to 48 and shuttles up to 90.
    // A primary of -1 means that the room has no key system; bay 33 + n has system 34 + n.
    const struct {
        int id;
        const char* name;
        int capacity;
        int flags;
        int primary;
    } rooms[] = {
        {0, "KAVRENSTRIDER", 0, 0, -1}, {3, "BRIDGE", 50, 0, 1},      {5, "TRANSPORTER ROOM", 10, 0x80, 6},
        {33, "FC BAY 1", 15, 0, 34},    {48, "FC BAY 16", 15, 0, 49}, {54, "TROOP DEPLOYMENT BAY", 200, 0x40, 60},
        {58, "LIBRARY", 25, 0x08, -1},  {59, "FC 1", 2, 0, -1},       {90, "SHUTTLE 16", 20, 0, -1},
        {91, "OC 1", 4, 0, -1},         {107, "PLANET", 0, 0, -1},
    };
    for (const auto& r : rooms) {
        const ShipLocation* l = room(r.id);
        EXPECT_EQ(l->name, r.name);
        EXPECT_EQ(l->capacity, r.capacity) << r.name;
        EXPECT_EQ(l->stored_flags(), r.flags) << r.name;
        EXPECT_EQ(l->primary_system, r.primary) << r.name;
    }

    // Supplies and the alert condition: capital rooms, craft cabins and the three without either.
    EXPECT_EQ(room(3)->supply, &gamer->systems[14]);
    EXPECT_EQ(room(3)->condition_ref, &gamer->condition);
    EXPECT_EQ(room(33)->supply, &gamer->systems[5]);
    EXPECT_EQ(room(60)->supply, &gamer->fighters[1].systems[9]);
    EXPECT_EQ(room(76)->supply, &gamer->shuttles[1].systems[9]);
    EXPECT_EQ(room(106)->supply, &gamer->other_craft[15].systems[12]);
    EXPECT_EQ(room(60)->condition_ref, nullptr);
    for (int id : {0, 107, 108}) {
        EXPECT_EQ(room(id)->supply, nullptr) << id;
        EXPECT_EQ(room(id)->condition_ref, nullptr) << id;
    }
    // The room holds a pointer to the ship's level, so a change shows at once without rebuilding.
    // A room without the pointer reports 0.
    gamer->condition = 3;
    EXPECT_EQ(room(3)->alert_condition(), 3);
    EXPECT_EQ(room(0)->alert_condition(), 0);

    // The crew-serving rooms keep the meal and combat-kit counters.
    for (int id : {8, 17, 19}) {
        // The ship's list hands out the base type, so the counters can be reached only through a
        // cast. The assertion stops the test before a null result is used.
        auto* supplied = dynamic_cast<SuppliedLocation*>(room(id));
        ASSERT_NE(supplied, nullptr) << id;
        EXPECT_EQ(supplied->counter_a, &gamer->stock[26]);
        EXPECT_EQ(supplied->counter_b, &gamer->pod_capacity[0]); // no item definitions: bay class 0
    }
    auto* troop_bay = dynamic_cast<TroopBayLocation*>(room(54));
    ASSERT_NE(troop_bay, nullptr);
    // The troop bay counts the combat kits, kind 6, where the three rooms above count the meals,
    // kind 26.
    EXPECT_EQ(troop_bay->counter_a, &gamer->stock[6]);
}

TEST_F(CommanderTest, RoomLinksFollowTheClass)
{
    build_ship("TESTER.3D");
    // The fixed tree, both ways.
    for (auto [a, b] : {std::pair{2, 3}, {4, 5}, {4, 6}, {7, 1}, {16, 1}, {31, 49}, {52, 58}}) {
        EXPECT_TRUE(linked(room(a), room(b))) << a << "-" << b;
        EXPECT_TRUE(linked(room(b), room(a))) << b << "-" << a;
    }
    // The order of neighbours matters as well as their number, because it settles ties in the
    // searches. nth counts from 0, so nth(1) is the second one.
    EXPECT_EQ(room(4)->neighbours.count(), 4); // 2, 5, 6, 7 in that order
    EXPECT_EQ(room(4)->neighbours.nth(1), room(5));

    // Three fighters: bays 33..35 off the flight deck, each cockpit off its bay; bay 36 is left out.
    for (int k = 0; k < 3; ++k) {
        // Fighter k has bay 33 + k and cockpit 59 + k. The fourth pair, 36 and 62, still exists as
        // rooms but has no links, so no search can reach it.
        EXPECT_TRUE(linked(room(32), room(33 + k))) << k;
        EXPECT_TRUE(linked(room(33 + k), room(59 + k))) << k;
    }
    EXPECT_EQ(room(36)->neighbours.count(), 0);
    EXPECT_EQ(room(62)->neighbours.count(), 0);
    // Two shuttles and one other craft off the shuttle launch bay.
    EXPECT_TRUE(linked(room(53), room(75)));
    EXPECT_TRUE(linked(room(53), room(76)));
    EXPECT_FALSE(linked(room(53), room(77)));
    EXPECT_TRUE(linked(room(53), room(91)));
    EXPECT_FALSE(linked(room(53), room(92)));
    for (int id : {0, 107, 108}) EXPECT_EQ(room(id)->neighbours.count(), 0) << id;

    // A class without the transporter room: 4 and 5 stay apart both ways, 4-6 stands.
    build_ship("NARROW.3D");
    EXPECT_FALSE(linked(room(4), room(5)));
    EXPECT_EQ(room(5)->neighbours.count(), 0);
    EXPECT_TRUE(linked(room(4), room(6)));
    EXPECT_TRUE(linked(room(6), room(4)));
    // link_rooms answers whether the class allows the pair. It refuses 4-5 and returns true for
    // 4-6, even though those two are already joined.
    EXPECT_FALSE(gamer->link_rooms(4, 5));
    EXPECT_TRUE(gamer->link_rooms(4, 6));
    // No fighters at all in that class.
    EXPECT_EQ(room(32)->neighbours.count(), 1);
}

TEST_F(CommanderTest, ShipSystemsSitInTheirRooms)
{
    build_ship("TESTER.3D");
    // The primary system comes first, not the lowest number: the bridge lists 1 ahead of 0.
    EXPECT_EQ(system_indices(room(3)), (std::vector<int>{1, 0, 2, 3, 4}));
    EXPECT_EQ(system_indices(room(32)), (std::vector<int>{55, 32, 33}));
    EXPECT_EQ(system_indices(room(49)), (std::vector<int>{50, 51, 52, 53, 54}));
    EXPECT_EQ(system_indices(room(56)), (std::vector<int>{63, 64}));
    for (int n = 0; n < 16; ++n) {
        EXPECT_EQ(gamer->systems[34 + n].room, room(33 + n)) << n;
        EXPECT_EQ(gamer->systems[34 + n].room_id, 33 + n) << n;
        EXPECT_EQ(room(33 + n)->systems.nth(0), &gamer->systems[34 + n]) << n;
    }
    // The fighters' own systems follow their bay's system; the shuttles' and other craft's go to 53.
    EXPECT_EQ(room(33)->systems.count(), 1 + 16);
    EXPECT_EQ(room(35)->systems.nth(16), &gamer->fighters[2].systems[15]);
    EXPECT_EQ(room(36)->systems.count(), 1);
    // Two systems of the launch bay itself, then 12 for each of two shuttles and 14 for each of
    // two other craft: 2 + 2 * 26 = 54. The second other craft counts here although its cabin, 92,
    // has no link to room 53 in this class.
    EXPECT_EQ(room(53)->systems.count(), 2 + 2 * (12 + 14));
    EXPECT_EQ(gamer->other_craft[1].systems[0].room, room(53));
    EXPECT_EQ(gamer->other_craft[2].systems[0].room, nullptr);
    EXPECT_EQ(room(3)->key_condition(), 100);
    gamer->systems[1].condition = 40;
    EXPECT_EQ(room(3)->key_condition(), 40);
    EXPECT_EQ(room(7)->key_condition(), 100); // no key system
    EXPECT_EQ(room(36)->key_condition(), 100);
    // System 37 is the key system of bay 36. Once it is taken out the room reports -1, which
    // differs from the 100 of a room that never had a key system. Detaching also resets both the
    // system's room pointer and its room_id.
    room(36)->detach_system(&gamer->systems[37]);
    EXPECT_EQ(room(36)->key_condition(), -1);
    EXPECT_EQ(gamer->systems[37].room, nullptr);
    EXPECT_EQ(gamer->systems[37].room_id, -1);
}

TEST_F(CommanderTest, GraphSearchesWalkTheTree)
{
    build_ship("TESTER.3D");
    ShipLocation* bridge = room(3);
    // The result is the first room on the way, not the destination. From a neighbour of the
    // target, as from 16 to 17, the two are the same. With no path, the answer is null.
    EXPECT_EQ(bridge->next_hop(17), room(2)); // 3-2-4-7-1-16-17
    EXPECT_EQ(room(1)->next_hop(17), room(16));
    EXPECT_EQ(room(16)->next_hop(17), room(17));
    EXPECT_EQ(bridge->next_hop(0), nullptr);
    EXPECT_EQ(bridge->find_room(61), room(61));
    EXPECT_EQ(bridge->find_room(3), bridge);
    EXPECT_EQ(bridge->find_room(62), nullptr); // the fourth fighter's cockpit is not aboard
    EXPECT_EQ(bridge->find_system_room(23), room(17));
    EXPECT_EQ(bridge->find_system_room(0), bridge);
    EXPECT_EQ(room(0)->find_system_room(23), nullptr);

    TestPerson medic(57);
    room(54)->add_person(&medic);
    EXPECT_EQ(bridge->find_person_room(57), room(54));
    EXPECT_EQ(bridge->find_person_room(58), nullptr);

    // The nearest room in search order whose flags hold the bits, never the room itself.
    EXPECT_EQ(room(16)->find_room_with_flags(ROOM_MEDICAL), room(17));
    // Room 17 is medical itself, yet the search returns null: the starting room is left out and no
    // other room has the bit.
    EXPECT_EQ(room(17)->find_room_with_flags(ROOM_MEDICAL), nullptr);
    EXPECT_EQ(bridge->find_room_with_flags(ROOM_OCCUPIED), room(54));
    // medic is a local variable, while the room belongs to the fixture and lives longer; it must
    // not be left holding the pointer.
    room(54)->remove_person(&medic);
    EXPECT_EQ(medic.room, nullptr);
    EXPECT_EQ(medic.room_id, -1);
}

TEST_F(CommanderTest, RoomFlagsReportSupplyAndPeople)
{
    build_ship("TESTER.3D");
    // Life support needs an allotment of power before a room it supplies counts as habitable. Only
    // this slot is filled, which is why the library on the auxiliary system loses the bit.
    gamer->power[gamer->ship_consumer_slot(1)] = 40;
    ShipLocation* bridge = room(3);
    EXPECT_EQ(bridge->flags(), ROOM_HABITABLE);
    EXPECT_EQ(room(58)->flags(), ROOM_REST);     // auxiliary life support has no power
    EXPECT_EQ(room(0)->flags(), ROOM_HABITABLE); // no supply to fail

    // Below 15 a system gives no output at all, so the bridge loses its air at 14 and has it back
    // at 15, though the system is still damaged.
    gamer->systems[14].condition = 14; // destroyed
    EXPECT_EQ(bridge->flags() & ROOM_HABITABLE, 0);
    gamer->systems[14].condition = 15;
    EXPECT_EQ(bridge->flags(), ROOM_HABITABLE);

    // A life of 80 is enough to count as wounded. This person is added ahead of the intruder, so
    // the scan has already set the wounded bit when it stops at the hostile one.
    TestPerson wounded(2, 80);
    bridge->add_person(&wounded);
    EXPECT_EQ(bridge->flags(), ROOM_HABITABLE | ROOM_OCCUPIED | ROOM_WOUNDED);

    // A hostile person at large ends the scan; in the detention hold he is not at large.
    TestPerson intruder(197);
    intruder.set_flags(CREW_HOSTILE);
    TestPerson healthy(3);
    bridge->add_person(&intruder);
    bridge->add_person(&healthy);
    EXPECT_EQ(bridge->flags(), ROOM_HABITABLE | ROOM_OCCUPIED | ROOM_WOUNDED | ROOM_HOSTILE);
    intruder.location_code = LOCATION_DETENTION;
    EXPECT_EQ(bridge->flags(), ROOM_HABITABLE | ROOM_OCCUPIED | ROOM_WOUNDED);
    for (TestPerson* p : {&wounded, &intruder, &healthy}) bridge->remove_person(p);
}

TEST_F(CommanderTest, ClearingFlagsAlsoDropsTheTopBits)
{
    build_ship("TESTER.3D");
    ShipLocation* galley = room(8);
    // The value does not fit a signed 16-bit number, hence the cast. The two highest bits are set
    // here without being named in the clear below, and must vanish all the same.
    galley->set_stored_flags(static_cast<std::int16_t>(0xC000 | ROOM_MEALS | ROOM_REST));
    galley->clear_flags(ROOM_MEALS);
    EXPECT_EQ(galley->stored_flags(), ROOM_REST);

    TestPerson cook(40);
    cook.set_flags(CREW_RADIATED);
    galley->add_person(&cook);
    galley->set_stored_flags(ROOM_CONTAMINATED | ROOM_REST);
    galley->clear_flags(ROOM_CONTAMINATED | ROOM_REST);
    EXPECT_NE(cook.state & CREW_RADIATED, 0); // only the contamination bit alone heals
    // The contamination bit is already gone from the room after the previous call. The cook is
    // healed all the same, so the healing depends on the mask passed in and not on what the room
    // still had.
    galley->clear_flags(ROOM_CONTAMINATED);
    EXPECT_EQ(cook.state & CREW_RADIATED, 0);
    galley->remove_person(&cook);
}

TEST_F(CommanderTest, KillingEveryoneSpreadsFromTheBridgeOrStaysInTheRoom)
{
    build_ship("TESTER.3D");
    // Held through unique_ptr so that the persons keep their addresses when the vector grows; the
    // rooms and the local names point at them.
    std::vector<std::unique_ptr<TestPerson>> people;
    auto place = [&](int id) {
        people.push_back(std::make_unique<TestPerson>(static_cast<int>(people.size())));
        room(id)->add_person(people.back().get());
        return people.back().get();
    };
    TestPerson* on_bridge = place(3);
    TestPerson* second = place(3);
    TestPerson* in_medibay = place(17);
    TestPerson* in_cockpit = place(61);
    TestPerson* in_room_0 = place(0);
    TestPerson* not_aboard = place(62); // the fourth fighter's cockpit hangs nowhere

    // With -1 the deaths stay in this room. The call below passes 3, the bridge's own id, and
    // spreads over the links as far as cockpit 61. Rooms 0 and 62 have no links, so the people
    // there survive.
    room(17)->kill_everyone(-1);
    EXPECT_EQ(in_medibay->life, 0);
    EXPECT_EQ(in_medibay->state, CREW_DEAD);
    EXPECT_EQ(in_medibay->location_code, LOCATION_OFF_DUTY);
    EXPECT_EQ(room(17)->people_count(), 0);
    EXPECT_EQ(on_bridge->life, 100);

    room(3)->kill_everyone(3);
    for (TestPerson* p : {on_bridge, second, in_cockpit}) {
        EXPECT_EQ(p->state, CREW_DEAD);
        EXPECT_EQ(p->room, nullptr);
    }
    EXPECT_EQ(room(3)->people_count(), 0);
    EXPECT_EQ(in_room_0->life, 100);
    EXPECT_EQ(not_aboard->life, 100);
    // The two survivors are still listed in their rooms and would be destroyed at the end of the
    // test, before the fixture.
    room(0)->remove_person(in_room_0);
    room(62)->remove_person(not_aboard);
}

TEST_F(CommanderTest, InjuredOccupantsFallByTheDrawsAndTheLivingStay)
{
    build_ship("TESTER.3D");
    std::vector<std::unique_ptr<TestPerson>> people;
    for (int i = 0; i < 12; ++i) {
        people.push_back(std::make_unique<TestPerson>(77 + i));
        room(10)->add_person(people.back().get());
    }
    game_srand(1234);
    std::vector<bool> hit;
    // One draw per occupant in list order: a number below 3 is cut to 0, 1 or 2, and 0 is a hit,
    // about one person in three. Seeding again with 1234 lets injure_occupants meet the same
    // draws.
    for (int i = 0; i < 12; ++i) hit.push_back(static_cast<int>(random_float(3.0f)) == 0);
    game_srand(1234);
    // 100 points kill a person at full life. The dead leave the list while it is being walked, and
    // the walk must still reach each of the twelve once, or the later predictions would shift.
    room(10)->injure_occupants(100);
    int dead = 0;
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(people[i]->life == 0, hit[i]) << i;
        EXPECT_EQ(people[i]->room == room(10), !hit[i]) << i;
        dead += hit[i];
    }
    EXPECT_GT(dead, 0);
    EXPECT_EQ(room(10)->people_count(), 12 - dead);
    for (auto& p : people)
        if (p->room) p->room->remove_person(p.get());
}

TEST(ShipLocations, SearchesEndOnACycle)
{
    // A loaded save may link its rooms in a ring: 0-1-2-3-0, and a spur 2-4.
    std::vector<std::unique_ptr<ShipLocation>> ring;
    for (int id = 0; id < 5; ++id) ring.push_back(std::make_unique<ShipLocation>(id, 10, 0, "R", -1));
    // link adds one direction, so a passage needs both calls.
    auto join = [&](int a, int b) {
        ring[a]->link(ring[b].get());
        ring[b]->link(ring[a].get());
    };
    join(0, 1);
    join(1, 2);
    join(2, 3);
    join(3, 0);
    join(2, 4);
    // Room 9 does not exist, so the search has to visit the whole ring and then stop. Without a
    // record of visited rooms it would go round for ever.
    EXPECT_EQ(ring[0]->find_room(9), nullptr);
    EXPECT_EQ(ring[0]->next_hop(9), nullptr);
    EXPECT_EQ(ring[0]->find_system_room(5), nullptr);
    EXPECT_EQ(ring[0]->find_person_room(5), nullptr);
    EXPECT_EQ(ring[0]->find_room_with_flags(ROOM_MEDICAL), nullptr);
    // Both ways to room 4 take three steps, 0-1-2-4 and 0-3-2-4. Room 1 wins because it was linked
    // to room 0 first.
    EXPECT_EQ(ring[0]->next_hop(4), ring[1].get());
    EXPECT_EQ(ring[0]->find_room(4), ring[4].get());

    TestPerson a(1), b(2);
    ring[3]->add_person(&a);
    ring[4]->add_person(&b);
    ring[0]->kill_everyone(0);
    EXPECT_EQ(a.state, CREW_DEAD);
    EXPECT_EQ(b.state, CREW_DEAD);
}

TEST(ShipLocations, SaveFormRoundTrip)
{
    ShipLocation bridge(3, 50, ROOM_EQUIPMENT, "BRIDGE", 1);
    ShipLocation corridor(2, 200, 0, "DECK 1 FORE CORRIDOR", -1);
    bridge.link(&corridor);
    ByteWriter out;
    bridge.save(out);
    bridge.save_links(out);
    // The link record is made of little-endian 16-bit numbers: the marker 9998, the room's own id,
    // then the neighbour's. 0x0e, 0x27 reads as 0x270e, which is 9998.
    const std::vector<std::uint8_t> expected_links = {0x0e, 0x27, 3, 0, 2, 0}; // 9998, 3, 2
    // "BRIDGE" with its closing zero takes 7 bytes, the four numbers 8, and the link record 6.
    ASSERT_EQ(out.size(), 7u + 8u + 6u);
    EXPECT_TRUE(std::equal(expected_links.begin(), expected_links.end(), out.buffer().end() - 6));

    ShipLocation loaded;
    TestPerson someone;
    // Someone is in the room before loading, so that the check for an empty list below means
    // something.
    loaded.add_person(&someone);
    ByteReader in(out.buffer());
    ASSERT_TRUE(loaded.load(in));
    EXPECT_EQ(loaded.name, "BRIDGE");
    EXPECT_EQ(loaded.id, 3);
    EXPECT_EQ(loaded.capacity, 50);
    EXPECT_EQ(loaded.stored_flags(), ROOM_EQUIPMENT);
    EXPECT_EQ(loaded.primary_system, 1);
    EXPECT_EQ(loaded.people_count(), 0); // the lists start empty
    // load stops after 7 + 8 bytes, in front of the link record, which it does not read.
    EXPECT_EQ(in.pos(), 15u);
}

TEST(ShipLocations, LoadRefusesAnUnendedNameOrAShortRecord)
{
    // The numbers written are 1, 2, 3 and 4, so a good record gives id 1 and primary system 4, the
    // first and last fields.
    auto record = [](const std::string& name, bool nul, int numbers) {
        ByteWriter w;
        w.bytes(name.data(), name.size());
        if (nul) w.u8(0);
        for (int i = 0; i < numbers; ++i) w.i16(static_cast<std::int16_t>(i + 1));
        return w.buffer();
    };
    // The name may take 63 bytes with its closing zero: 62 letters pass and 63 do not. A missing
    // zero or a fourth number that is absent also fails, while an empty name is accepted.
    const struct {
        std::string name;
        bool nul;
        int numbers;
        bool ok;
    } cases[] = {
        {std::string(62, 'A'), true, 4, true},
        {std::string(63, 'A'), true, 4, false},
        {std::string(80, 'A'), false, 0, false},
        {"SHORT", false, 0, false},
        {"BRIDGE", true, 3, false},
        {"", true, 4, true},
    };
    for (const auto& c : cases) {
        const std::vector<std::uint8_t> bytes = record(c.name, c.nul, c.numbers);
        ShipLocation room(7, 9, 0, "OLD", -1);
        ByteReader in(bytes);
        EXPECT_EQ(room.load(in), c.ok) << c.name.size();
        if (c.ok) {
            EXPECT_EQ(room.name, c.name);
            EXPECT_EQ(room.id, 1);
            EXPECT_EQ(room.primary_system, 4);
        } else {
            // The row with three numbers has a readable name, yet the old one stays: the name may
            // be replaced only after the whole record has been read.
            EXPECT_EQ(room.name, "OLD");
        }
    }
}

TEST(CrewMembers, InjuryKillsAtTheLifeFactorAndTiresBelowFiftyOne)
{
    const struct {
        int life, fatigue, amount;
        int want_life, want_fatigue;
    } cases[] = {
        {60, 0, 60, 0, 100},   // killed
        {60, 0, 59, 1, 59},    // one point left, tired by the whole amount
        {61, 5, 10, 51, 5},    // 51: no fatigue
        {61, 5, 11, 50, 16},   // 50: fatigue by the amount
        {40, 95, 10, 30, 100}, // fatigue stops at 100
    };
    for (const auto& c : cases) {
        TestPerson p(20, c.life);
        p.fatigue = static_cast<std::int8_t>(c.fatigue);
        p.injure(static_cast<std::uint8_t>(c.amount));
        EXPECT_EQ(p.life, c.want_life) << c.life << " - " << c.amount;
        EXPECT_EQ(p.fatigue, c.want_fatigue) << c.life << " - " << c.amount;
    }

    // A vacant post has no one to kill, so kill must leave its state, location code and fatigue as
    // they were.
    TestPerson vacant(30, 0);
    vacant.state = CREW_VACANT;
    vacant.location_code = 744;
    vacant.kill();
    EXPECT_EQ(vacant.state, CREW_VACANT);
    EXPECT_EQ(vacant.location_code, 744);
    EXPECT_EQ(vacant.fatigue, 0);
}

TEST(CrewMembers, EnteringARoomAndDying)
{
    ShipLocation quarters(9, 30, ROOM_REST, "PERSONNEL QTRS 1", 8);
    TestPerson p(12);
    // Set beforehand so that the checks after the death can tell a reset from a value that was
    // never set. The infected bit below does the same for the state.
    p.previous_code_ = 800;
    p.set_flags(CREW_INFECTED);
    // Entering sets the current and the target room together, each as a pointer and as an id, so
    // the person has nowhere left to go.
    p.enter_location(&quarters);
    EXPECT_EQ(p.location_record(), &quarters);
    EXPECT_EQ(p.target_room, &quarters);
    EXPECT_EQ(p.room_id, 9);
    EXPECT_EQ(p.target_room_id, 9);
    EXPECT_EQ(crew_duty_code(&p), 9);
    EXPECT_EQ(ship_location_id(p.location_record()), 9);
    EXPECT_TRUE(p.is_aboard());

    p.kill();
    EXPECT_EQ(p.state, CREW_DEAD); // every other bit goes
    EXPECT_FALSE(p.is_aboard());
    EXPECT_EQ(p.previous_code(), -1);
    EXPECT_EQ(crew_life_factor(&p), 0);
    EXPECT_EQ(crew_fatigue_factor(&p), 100);
    EXPECT_EQ(quarters.people_count(), 0);
    EXPECT_EQ(crew_duty_code(&p), -1);
    EXPECT_EQ(ship_location_id(nullptr), -1);
}

TEST(ShipSystems, OutputFollowsConditionAndPowerLink)
{
    ShipSystem s;
    // Made dirty first, to show that init clears the damaged parts.
    s.damaged_parts[3] = 2;
    s.init(14, 14);
    EXPECT_EQ(s.state, SYSTEM_OPERATIONAL);
    EXPECT_EQ(s.condition, 100);
    EXPECT_EQ(s.room_id, -1);
    EXPECT_EQ(s.damaged_parts[3], 0);
    // Without a power link the output is the condition alone; with one it is condition times
    // allotment, 100 * 3 = 300.
    EXPECT_EQ(s.output(), 100);
    std::int16_t allotment = 3;
    s.set_power_link(&allotment);
    EXPECT_EQ(s.output(), 300);
    // Both limits are tested on either side. At 15 the output is 15 * 3 = 45, but at 14 it is 0
    // and not 42, because a destroyed system gives nothing. Destroyed also counts as damaged, and
    // operational begins at 90.
    const struct {
        int condition;
        bool destroyed, damaged, operational;
        int output;
    } cases[] = {{14, true, true, false, 0},
                 {15, false, true, false, 45},
                 {89, false, true, false, 267},
                 {90, false, false, true, 270}};
    for (const auto& c : cases) {
        system_set_condition(&s, c.condition);
        EXPECT_EQ(system_condition(&s), c.condition);
        EXPECT_EQ(system_is_destroyed(&s), c.destroyed) << c.condition;
        EXPECT_EQ(system_is_damaged(&s), c.damaged) << c.condition;
        EXPECT_EQ(system_is_operational(&s), c.operational) << c.condition;
        EXPECT_EQ(s.output(), c.output) << c.condition;
    }
}

TEST(CrewMembers, APersonThatMayNotStayLeavesForTheBestNeighbour)
{
    // Key conditions: the room 50, then neighbours 40, 70, 70, 20 in list order; an equal later one
    // does not beat the best so far.
    struct Unwelcome : TestPerson {
        bool can_enter(ShipLocation*) override { return false; }
    };
    std::vector<std::unique_ptr<ShipSystem>> keys;
    std::vector<std::unique_ptr<ShipLocation>> rooms;
    for (int id = 0; id < 5; ++id) {
        const int condition[] = {50, 40, 70, 70, 20};
        keys.push_back(std::make_unique<ShipSystem>());
        keys.back()->init(id, id);
        // Must come after init, which sets the condition to 100.
        keys.back()->condition = static_cast<std::int8_t>(condition[id]);
        rooms.push_back(std::make_unique<ShipLocation>(id, 10, 0, "R", id));
        rooms.back()->attach_system(keys.back().get());
        // Linked from room 0 outwards only. The other rooms have no neighbours of their own, which
        // the later checks rely on.
        if (id > 0) rooms[0]->link(rooms.back().get());
    }
    EXPECT_EQ(rooms[0]->best_neighbour(), rooms[2].get());
    EXPECT_EQ(rooms[1]->best_neighbour(), nullptr); // no neighbours

    Unwelcome p;
    rooms[0]->add_person(&p);
    // The person may not stay in room 0 and moves to room 2, the first of the two at 70. There the
    // same refusal finds no neighbour, so the second command leaves the person in place.
    EXPECT_EQ(p.command(6), 0);
    EXPECT_EQ(p.room, rooms[2].get());
    EXPECT_EQ(rooms[0]->people_count(), 0);
    EXPECT_EQ(rooms[2]->people_count(), 1);
    EXPECT_EQ(p.command(6), 0); // room 2 has no neighbours: it stays
    EXPECT_EQ(p.room, rooms[2].get());
    rooms[2]->remove_person(&p);
}

TEST_F(CommanderTest, ABayClassOutsideTheFourLeavesNoBayCounter)
{
    // Item kinds 0..26 with the combat kits (6) in bay class 1 and the meals (26) in a class 9 that
    // the record does not have.
    std::string body;
    // Writes 27 lines, one per kind: 30 blanks and then the bay class in a column six wide.
    for (int kind = 0; kind <= 26; ++kind) body += std::string(30, ' ') + (kind == 26 ? "     9" : "     1") + "\n";
    items_parse(body);
    build_ship("TESTER.3D");
    // The item table is shared beyond this test, and other cases expect to build without
    // definitions. The counters were already set during the build, so they can be checked
    // afterwards.
    items_free();
    EXPECT_EQ(dynamic_cast<TroopBayLocation*>(room(54))->counter_b, &gamer->pod_capacity[1]);
    auto* galley = dynamic_cast<SuppliedLocation*>(room(8));
    EXPECT_EQ(galley->counter_a, &gamer->stock[26]);
    // Class 9 has no entry in pod_capacity, so the counter is null instead of pointing past the
    // array.
    EXPECT_EQ(galley->counter_b, nullptr);
}

TEST_F(CommanderTest, AClassListingMoreCraftThanTheRecordHoldsGetsSixteen)
{
    AssetClass* cls = asset_class_at(0);
    cls->fc_list.resize(20);
    cls->sc_list.resize(20);
    cls->oc_list.resize(20);
    // With the exclusions gone, no link is refused, and the counts below depend on the limit of
    // sixteen alone.
    cls->excluded_places.clear();
    build_ship("TESTER.3D");
    EXPECT_EQ(room(32)->neighbours.count(), 1 + 16);
    // A seventeenth bay would be 33 + 16 = 49, which is already another room. The last real pair
    // is bay 48 with cockpit 59 + 15 = 74.
    EXPECT_FALSE(linked(room(32), room(49))); // the engine room is no seventeenth bay
    EXPECT_TRUE(linked(room(48), room(74)));
    EXPECT_EQ(room(53)->neighbours.count(), 1 + 16 + 16);
    EXPECT_EQ(room(48)->systems.count(), 1 + 16);
    // Room 49 keeps just its own systems, 50 to 54; a seventeenth fighter's systems would show up
    // here.
    EXPECT_EQ(room(49)->systems.count(), 5);
}
