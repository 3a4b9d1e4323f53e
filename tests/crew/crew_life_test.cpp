// The crew's life aboard a new career's ship: the minute's update, walking, rest and meals, marines'
// readiness, cloning, treatment and the hostile people at large.
#include "crew/crew_fixture.h"

#include "crew/crew_life.h"

#include <sstream>

namespace {

class CrewLife : public CrewRecordTest {
  protected:
    void SetUp() override
    {
        CrewRecordTest::SetUp();
        start("TESTER.3D");
    }
    template <class T> T* as(int index) const { return dynamic_cast<T*>(person(index)); }
    // A person taken out of every room (the update's steps for people in no room).
    CrewMember* outside(int index) const
    {
        CrewMember* p = person(index);
        if (p->room) p->room->remove_person(p);
        p->target_room = nullptr;
        p->target_room_id = -1;
        return p;
    }
};

TEST_F(CrewLife, PendingHealingComesInFivesAndDeathBelowOne)
{
    CrewMember* p = outside(17);
    p->life = 80;
    p->set_healing(7);
    p->update();
    EXPECT_EQ(p->life, 85);
    EXPECT_EQ(p->pending_healing, 2);
    p->update();
    EXPECT_EQ(p->life, 87);
    EXPECT_EQ(p->pending_healing, 0);
    // Healing past 100 stops at 100 and forgets the rest; a negative amount is dropped.
    p->life = 98;
    p->set_healing(20);
    p->update();
    EXPECT_EQ(p->life, 100);
    EXPECT_EQ(p->pending_healing, 0);
    p->set_healing(-4);
    p->update();
    EXPECT_EQ(p->pending_healing, 0);

    const struct {
        int life;
        bool dies;
    } cases[] = {{0, true}, {-3, true}, {1, false}};
    for (const auto& c : cases) {
        CrewMember* q = outside(18);
        q->state = CREW_PRESENT;
        q->life = static_cast<std::int8_t>(c.life);
        q->update();
        EXPECT_EQ((q->state & CREW_DEAD) != 0, c.dies) << c.life;
    }
    // Vacant posts and the dead do nothing.
    CrewMember* dead = person(18);
    dead->kill();
    const int hunger = dead->hunger;
    dead->update();
    EXPECT_EQ(dead->hunger, hunger);
}

TEST_F(CrewLife, TheTiredGoToRestAndComeBackRested)
{
    // The chief engineer on station in engineering, not hungry.
    CrewMember* ce = person(1);
    ASSERT_EQ(ce->room_id, 30);
    ce->fatigue = 85;
    ce->update();
    EXPECT_EQ(ce->location(), LOCATION_ON_STATION);
    EXPECT_EQ(ce->fatigue, 85);
    ce->fatigue = 86;
    ce->update();
    EXPECT_EQ(ce->location(), LOCATION_OFF_DUTY);
    EXPECT_EQ(ce->previous_code(), LOCATION_ON_STATION);
    EXPECT_EQ(ce->target_room_id, 15); // the officers' quarters
    // Rested in its quarters, back to its station.
    put(ce, 15);
    ce->life = 95;
    ce->fatigue = 5;
    ce->update();
    EXPECT_EQ(ce->location(), LOCATION_ON_STATION);
    EXPECT_EQ(ce->previous_code(), -1);
    EXPECT_EQ(ce->target_room_id, 30);
    // Fully fit off duty without a saved code: back on station before the minute's needs.
    ce->set_location(LOCATION_OFF_DUTY);
    ce->life = 100;
    ce->fatigue = 0;
    ce->update();
    EXPECT_EQ(ce->location(), LOCATION_ON_STATION);
}

TEST_F(CrewLife, MealsOffDutyOrInTheMedibayOneTimeInFive)
{
    gamer->stock[ITEM_NUTRIPAK] = 50;
    struct Case {
        int room;
        std::int16_t code;
        bool eats;
    };
    const Case cases[] = {
        {8, LOCATION_OFF_DUTY, true},     {17, LOCATION_MEDIBAY, true}, {8, LOCATION_ON_STATION, false},
        {17, LOCATION_OFF_DUTY, true},    {11, LOCATION_OFF_DUTY, false}, // no meals in the quarters
    };
    for (const Case& c : cases) {
        int meals = 0;
        for (std::uint32_t seed = 1; seed <= 200; ++seed) {
            game_srand(seed);
            CrewMember* p = person(18);
            p->state = CREW_PRESENT;
            p->life = 100;
            put(p, c.room);
            p->location_code = c.code;
            p->hunger = 480;
            p->update();
            meals += p->hunger < 480 ? 1 : 0;
        }
        if (c.eats) {
            EXPECT_GT(meals, 20) << c.room << " " << c.code;
            EXPECT_LT(meals, 70) << c.room << " " << c.code;
        } else {
            EXPECT_EQ(meals, 0) << c.room << " " << c.code;
        }
    }
    EXPECT_LT(gamer->stock[ITEM_NUTRIPAK], 50);
}

TEST_F(CrewLife, TheLastPackFeedsWithoutBeingUsedUp)
{
    gamer->stock[ITEM_NUTRIPAK] = 1;
    for (int id : {8, 17, 19}) EXPECT_NE(room(id)->flags() & ROOM_MEALS, 0) << id;
    CrewMember* p = person(18);
    put(p, 8);
    p->location_code = LOCATION_OFF_DUTY;
    p->hunger = 480;
    for (int minute = 0; minute < 100 && p->hunger >= 480; ++minute) p->update();
    EXPECT_LT(p->hunger, 480);
    EXPECT_EQ(gamer->stock[ITEM_NUTRIPAK], 1);
    gamer->stock[ITEM_NUTRIPAK] = 0;
    EXPECT_EQ(room(8)->flags() & ROOM_MEALS, 0);
}

TEST(SuppliedRooms, CountersOfMealsAndCombatKits)
{
    std::int16_t a = 2, b = 5;
    SuppliedLocation galley(8, 100, 0, "GALLEY", -1, nullptr, nullptr, &a, &b);
    EXPECT_NE(galley.flags() & ROOM_MEALS, 0);
    galley.command(1);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 6);
    galley.command(1);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(galley.command(9), 9);
    a = -1; // read as 65535 packs
    galley.command(1);
    EXPECT_EQ(a, -2);

    std::int16_t kits = 1, space = 2;
    TroopBayLocation bay(54, 200, 0, "TROOP DEPLOYMENT BAY", -1, nullptr, nullptr, &kits, &space);
    EXPECT_NE(bay.flags() & ROOM_COMBAT_KITS, 0);
    bay.command(2); // space 2 is not above 2: no kit taken back
    EXPECT_EQ(kits, 1);
    bay.command(1);
    EXPECT_EQ(kits, 0);
    EXPECT_EQ(space, 4);
    EXPECT_EQ(bay.flags() & ROOM_COMBAT_KITS, 0);
    bay.command(1);
    EXPECT_EQ(kits, 0);
    bay.command(2);
    EXPECT_EQ(kits, 1);
    EXPECT_EQ(space, 2);
    // A bay class that is not one of the four: the count alone moves.
    TroopBayLocation loose(54, 200, 0, "TROOP DEPLOYMENT BAY", -1, nullptr, nullptr, &kits, nullptr);
    loose.command(1);
    EXPECT_EQ(kits, 0);
}

TEST_F(CrewLife, ArrivingOnStationIsReportedOnce)
{
    gamer->checklist_remove(200, 0, 0);
    gamer->checklist_remove(183, 0, 0);
    for (int step = 0; step < 3; ++step) {
        person(3)->move_step();
        person(4)->move_step();
    }
    EXPECT_EQ(reports(), (std::vector<int>{200, 183}));
}

TEST_F(CrewLife, AFullRoomIsRetriedTenTimesThenGivenUp)
{
    CrewMember* p = person(2); // the flight officer
    put(p, 2);
    p->go_to_room(3);
    room(3)->capacity = static_cast<std::int16_t>(room(3)->people_count());
    for (int step = 0; step < 10; ++step) p->move_step();
    EXPECT_EQ(p->room_id, 2);
    EXPECT_EQ(p->target_room_id, 3);
    p->move_step();
    EXPECT_EQ(p->target_room_id, 2);
    EXPECT_EQ(p->move_retries, -1);

    // An engineer on a repair job gets into its system's room however full; on station it waits.
    CrewMember* engineer = person(17);
    put(engineer, 2);
    engineer->set_location(1); // system 1 is on the bridge
    EXPECT_EQ(engineer->target_room_id, 3);
    engineer->move_step();
    EXPECT_EQ(engineer->room_id, 3);
    put(engineer, 2);
    engineer->location_code = LOCATION_ON_STATION;
    engineer->go_to_room(3);
    engineer->move_step();
    EXPECT_EQ(engineer->room_id, 2);
    // A room open to the walker: one room a step along the way.
    engineer->go_to_room(17);
    engineer->move_step();
    EXPECT_EQ(engineer->room_id, 4);
}

TEST_F(CrewLife, CodesSendEachRoleToItsRoom)
{
    struct Case {
        int index;
        std::int16_t code;
        int room;
    };
    const Case cases[] = {
        {0, 744, 3},    {1, 744, 30},  {5, 744, 6},    {7, 0x7fff, 15}, {9, 744, 32},   {9, 0x7fff, 9},
        {9, 762, 60},   {17, 744, 30}, {17, 0x7fff, 11}, {17, 739, 16}, {17, 31, 30},   {37, 744, 32},
        {37, 795, 61},  {37, 820, 53}, {57, 744, 17},  {57, 0x7fff, 9}, {77, 744, 6},   {77, 0x7fff, 10},
        {77, 880, 6},   {77, 879, 54}, {1, 842, 75},   {1, 843, 76},    {57, 860, 17},  {77, 861, 19},
        {1, 841, 5},    {1, 745, 59},
    };
    for (const Case& c : cases) {
        CrewMember* p = person(c.index);
        put(p, 3);
        p->set_location(c.code);
        EXPECT_EQ(p->target_room_id, c.room) << c.index << " " << c.code;
        EXPECT_EQ(p->location(), c.code) << c.index << " " << c.code;
    }
    // A code without a room of its own keeps the target.
    CrewMember* ce = person(1);
    ce->go_to_room(18);
    ce->set_location(900);
    EXPECT_EQ(ce->target_room_id, 18);
    // A dead systems engineer takes no new code.
    person(18)->kill();
    person(18)->set_location(744);
    EXPECT_EQ(person(18)->location(), LOCATION_OFF_DUTY);
    // Sent to the transporter while it is damaged: the medical officer says so once.
    gamer->systems[6].damage_system(50);
    person(1)->set_location(841);
    person(2)->set_location(841);
    EXPECT_EQ(reports(), (std::vector<int>{352}));
}

TEST_F(CrewLife, MarinesFetchTheirKitsAndHandThemBack)
{
    auto* marine = as<Marine>(77);
    auto* bay = static_cast<TroopBayLocation*>(room(54));
    std::int16_t space = 10;
    bay->counter_b = &space;
    gamer->stock[6] = 5;

    marine->set_location(LOCATION_PREPARING);
    EXPECT_EQ(marine->prep_minutes, -1);
    put(marine, 54);
    marine->update();
    EXPECT_EQ(marine->prep_minutes, 14);
    EXPECT_TRUE(marine->is_preparing());
    for (int minute = 0; minute < 13; ++minute) marine->update();
    EXPECT_EQ(marine->prep_minutes, 1);
    EXPECT_EQ(gamer->stock[6], 5);
    marine->update();
    EXPECT_EQ(marine->prep_minutes, 0);
    EXPECT_EQ(gamer->stock[6], 4);
    EXPECT_EQ(space, 12);
    EXPECT_NE(marine->state & CREW_READY, 0);
    EXPECT_EQ(marine->field_ration, 1);
    EXPECT_EQ(marine->location(), LOCATION_READY_POST); // nothing saved to go back to
    EXPECT_EQ(marine->target_room_id, 6);

    // Off duty and ready: back to the bay with the kit, then off to the troop quarters.
    put(marine, 10);
    marine->set_location(LOCATION_OFF_DUTY);
    marine->update();
    EXPECT_EQ(marine->target_room_id, 54);
    put(marine, 54);
    marine->update();
    EXPECT_EQ(gamer->stock[6], 5);
    EXPECT_EQ(space, 10);
    EXPECT_EQ(marine->state & CREW_READY, 0);
    EXPECT_EQ(marine->field_ration, 0);
    EXPECT_EQ(marine->target_room_id, 10);

    // Sent for a kit from a saved code: the kit at once (no count started) and back to the code.
    marine->set_location(LOCATION_ON_STATION);
    marine->push_code(LOCATION_PREPARING, 54);
    marine->update();
    EXPECT_NE(marine->state & CREW_READY, 0);
    EXPECT_EQ(marine->location(), LOCATION_ON_STATION);

    // Hurrying in the bay: four minutes off, or all that is left.
    const struct {
        int prep;
        int after;
    } hurry[] = {{2, 0}, {3, 0}, {6, 2}, {0, 0}};
    for (const auto& h : hurry) {
        marine->prep_minutes = static_cast<std::int8_t>(h.prep);
        EXPECT_EQ(marine->command(7), 0);
        EXPECT_EQ(marine->command(1), h.after) << h.prep;
    }
    put(marine, 10);
    marine->prep_minutes = 6;
    marine->command(7);
    EXPECT_EQ(marine->prep_minutes, 6);
}

TEST_F(CrewLife, TheCombatOfficerSendsMarinesForTheirKits)
{
    gamer->stock[6] = 5;
    auto* marine = as<Marine>(77);
    put(marine, 10);
    marine->set_location(LOCATION_ON_STATION);
    person(5)->ability = 35;
    marine->update();
    EXPECT_EQ(marine->location(), LOCATION_PREPARING);
    EXPECT_EQ(marine->target_room_id, 54);
    EXPECT_EQ(marine->previous_code(), LOCATION_ON_STATION);

    auto* second = as<Marine>(78);
    put(second, 10);
    second->set_location(LOCATION_ON_STATION);
    person(5)->ability = 34;
    second->update();
    EXPECT_EQ(second->location(), LOCATION_ON_STATION);
}

TEST_F(CrewLife, ADeadOfficerIsClonedInFourteenSteps)
{
    auto* ce = as<Officer>(1);
    ce->kit[300] = 7;
    const int first_ability = ce->base_ability;
    ce->ability = 90;
    ce->kill();
    EXPECT_EQ(ce->command(5), 0); // not cloning: nothing
    EXPECT_EQ(ce->command(2), 0);
    EXPECT_EQ(ce->state, CREW_DEAD | CREW_CLONING);
    EXPECT_EQ(ce->location(), LOCATION_MEDIBAY);
    EXPECT_EQ(ce->command(3), 0);
    EXPECT_EQ(ce->command(5), 0);
    EXPECT_EQ(ce->life, 0);
    EXPECT_EQ(ce->command(4), 0);
    for (int step = 1; step < 14; ++step) EXPECT_EQ(ce->command(5), 0) << step;
    EXPECT_EQ(ce->command(5), 1);
    EXPECT_EQ(ce->state, CREW_PRESENT);
    EXPECT_GT(ce->life, 99);
    EXPECT_EQ(ce->ability, first_ability);
    EXPECT_EQ(ce->location(), LOCATION_MEDIBAY);
    EXPECT_EQ(ce->previous_code(), -1);
    EXPECT_EQ(ce->kit[300], 7);
    EXPECT_EQ(reports(), (std::vector<int>{333}));
}

TEST_F(CrewLife, MedicsTreatTheWounded)
{
    auto* medic = as<Medic>(57);
    put(medic, 17);
    CrewMember* a = person(17);
    CrewMember* b = person(18);
    put(a, 17);
    put(b, 17);
    a->life = 80;
    b->life = 70;
    // The generator's top value would pick one past the last of the two: the last.
    game_rand_set_state(state_before_top_draw(0));
    medic->treat();
    EXPECT_EQ(a->pending_healing, 0);
    EXPECT_GE(b->pending_healing, 5);
    EXPECT_LE(b->pending_healing, 15);
    EXPECT_EQ(reports(), (std::vector<int>{342}));
    // The update treats in a room with someone hurt.
    b->pending_healing = 0;
    game_srand(3);
    medic->update();
    EXPECT_GT(a->pending_healing + b->pending_healing, 0);
}

TEST_F(CrewLife, HostilePeopleAttackSabotageOrRoam)
{
    // An intruder in engineering attacks the chief engineer.
    const int intruder = gamer->take_aboard_intruders(30);
    ASSERT_EQ(intruder, 197);
    EXPECT_EQ(person(197)->location(), LOCATION_ESCAPED);
    person(197)->update();
    EXPECT_LT(person(1)->life, 100);
    EXPECT_GE(person(1)->life, 70);

    // Alone in a room with a system: sabotage one time in ten (the top draw picks the last system).
    CrewMember* other = person(gamer->take_aboard_intruders(28));
    const std::uint32_t sabotage = seed_where([] { return static_cast<int>(random_float(10.0f)) == 0; });
    game_srand(sabotage);
    other->update();
    EXPECT_LT(gamer->systems[29].condition, 100);
    // Otherwise it roams to the neighbour in a better condition once it has arrived.
    const std::uint32_t roam = seed_where([] {
        return static_cast<int>(random_float(10.0f)) != 0 && static_cast<int>(random_float(5.0f)) == 0;
    });
    game_srand(roam);
    other->update();
    EXPECT_EQ(other->room_id, 27);
}

TEST_F(CrewLife, MarinesRepelIntrudersAndMayTakeAPrisoner)
{
    auto* marine = as<Marine>(77);
    put(marine, 30);
    const int intruder = gamer->take_aboard_intruders(30);
    person(intruder)->life = 1;
    // The intruder dies of the first hit; one time in five a prisoner comes of it.
    const std::uint32_t seed = seed_where([] {
        game_rand();
        game_rand();
        return game_rand() % 5 == 0;
    });
    game_srand(seed);
    marine->update();
    EXPECT_NE(person(intruder)->state & CREW_DEAD, 0);
    EXPECT_EQ(gamer->deck_alert[2], 1);
    EXPECT_EQ(reports(), (std::vector<int>{305}));
    CrewMember* prisoner = person(157);
    EXPECT_TRUE(prisoner->is_aboard());
    EXPECT_EQ(prisoner->room_id, 30);
    EXPECT_EQ(prisoner->location(), LOCATION_DETENTION);
    EXPECT_EQ(prisoner->target_room_id, 19);
    EXPECT_LE(prisoner->life, 70);

    // A second intruder on the same deck: no second report.
    gamer->take_aboard_intruders(30);
    marine->update();
    EXPECT_EQ(reports(), (std::vector<int>{305}));
}

TEST_F(CrewLife, PrisonersEscapeAsTheHoldAllows)
{
    const int index = gamer->take_aboard_prisoners(19);
    ASSERT_EQ(index, 157);
    CrewMember* prisoner = person(index);
    prisoner->ability = 40;
    // The hold's system destroyed: the lock gives way at once.
    gamer->systems[19].condition = 0;
    prisoner->update();
    EXPECT_EQ(prisoner->location(), LOCATION_ESCAPED);
    EXPECT_EQ(reports(), (std::vector<int>{299}));

    // A hold without a system holds as a whole one: a draw from 0..5000 against the ability.
    const int second = gamer->take_aboard_prisoners(19);
    room(19)->detach_system(&gamer->systems[19]);
    person(second)->ability = 40;
    const std::uint32_t seed = seed_where([] { return random_float(5000.0f) < 40; });
    game_srand(seed);
    person(second)->update();
    EXPECT_EQ(person(second)->location(), LOCATION_ESCAPED);
    game_srand(seed + 1);
    const int third = gamer->take_aboard_prisoners(19);
    person(third)->ability = 0;
    person(third)->update();
    EXPECT_EQ(person(third)->location(), LOCATION_OFF_DUTY);
}

// Three game days of the whole crew, twice from the same seed: the same roster.
TEST_F(CrewLife, ASeededRunGivesTheSameRoster)
{
    auto run = [this]() {
        game_srand(2024);
        start("TESTER.3D");
        gamer->stock[ITEM_NUTRIPAK] = 200;
        gamer->take_aboard_intruders(30);
        gamer->take_aboard_prisoners(19);
        for (int minute = 0; minute < 3 * 1440; ++minute)
            for (int phase = 0; phase < 5; ++phase) {
                if (phase == 1) crew_update_all(*gamer);
                crew_walk_step(*gamer);
            }
        std::ostringstream roster;
        for (int index = 0; index < ROSTER_SIZE; ++index) {
            const CrewMember* p = person(index);
            roster << index << ':' << p->state << ',' << p->room_id << ',' << p->target_room_id << ','
                   << p->location() << ',' << int{p->life} << ',' << int{p->fatigue} << ',' << p->hunger << ';';
        }
        return roster.str();
    };
    const std::string first = run();
    EXPECT_EQ(run(), first);
    // The crew lived: someone moved and someone ate.
    EXPECT_LT(gamer->stock[ITEM_NUTRIPAK], 200);
}

} // namespace
