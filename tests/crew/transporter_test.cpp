// The transporter: its checks in order, the risk of a worn transporter, setting people down and taking
// them up with their codes and rooms, and the texts for the player.
#include "commander_fixture.h"

#include "core/game_random.h"
#include "crew/crew_member.h"
#include "crew/ship_system.h"

#include <memory>
#include <string>

namespace {

// Builds a small carrier with a powered transporter, places people by location code and room, and
// runs deploy or extract on them. A person takes part only when code and room both fit, and the
// transfer shows in the changed codes and rooms and in the text returned. The class list must be
// parsed before the ship is built from it, and the power entry read after that. The random state
// is shared by the whole process, so it is saved, seeded for each test and put back.
const char transporter_classes[] = R"(
CLASS {
  ASSET { CARRIER, beam carrier, Beamer, BEAMER.3D, 1 }
  POWER { engine, 20, 5 }
  POWER { transporter control, 4, 8 }
}
)";

class Transporter : public CommanderTest {
  protected:
    void SetUp() override
    {
        CommanderTest::SetUp();
        asset_list.Free();
        asset_list.Parse(transporter_classes);
        build_ship("BEAMER.3D");
        minimum_ = gamer->power_entry_of(16).needed_power;
        // With a minimum of 0 the ship could not be given one unit too little, which the refusal
        // test depends on.
        ASSERT_GT(minimum_, 0);
        gamer->power[gamer->ship_consumer_slot(16)] = static_cast<std::int16_t>(minimum_);
        add(1, LOCATION_ON_STATION, 3); // the chief engineer
        add(8, LOCATION_ON_STATION, 3); // the tactical officer
        saved_ = game_rand_state();
        game_srand(3);
    }
    void TearDown() override
    {
        game_rand_set_state(saved_);
        CommanderTest::TearDown();
    }
    // Maps a crew index to the array that owns the person: 9 to 16 become pilots 0 to 7, 17 to 36
    // engineers 0 to 19, so 20 is engineer 3. Marines start at 77; an index from 37 to 76 would
    // land before their array and must not be passed.
    static std::unique_ptr<CrewMember>& slot(int index)
    {
        if (index <= 8) return gamer->officers[index];
        if (index <= 16) return gamer->pilots[index - 9];
        if (index <= 36) return gamer->system_engineers[index - 17];
        return gamer->marines[index - 77];
    }
    // The slot takes ownership and the returned pointer only borrows. Adding to an occupied slot
    // destroys the earlier person, so pointers to them must not be used again. A negative room
    // leaves the newcomer in none.
    TestPerson* add(int index, int code, int room_id)
    {
        auto person = std::make_unique<TestPerson>(index);
        TestPerson* p = person.get();
        slot(index) = std::move(person);
        p->location_code = static_cast<std::int16_t>(code);
        if (room_id >= 0) p->enter_location(room(room_id));
        return p;
    }
    // People waiting in the transporter room: the system engineers 17, 18, ...
    void waiting(int count)
    {
        for (int i = 0; i < count; ++i) add(17 + i, 841, 5);
    }
    static int room_of(int index) { return ship_location_id(gamer->crew_member(index)->location_record()); }
    // A null text becomes a visible word, since a std::string must not be built from a null
    // pointer.
    static std::string text(const char* t) { return t ? t : "(none)"; }

    std::uint32_t saved_ = 0;
    int minimum_ = 0;
};

// All the checks are set to fail at once, then put right one at a time. Each refusal thus shows
// which check comes next, and mixing deploy with extract shows that both make them.
TEST_F(Transporter, ChecksRefuseInOrderAndOneOfficerIsEnough)
{
    waiting(1);
    gamer->crew_member(1)->location_code = LOCATION_OFF_DUTY;
    gamer->crew_member(8)->location_code = LOCATION_OFF_DUTY;
    system_set_condition(&gamer->systems[6], 0);
    gamer->power[gamer->ship_consumer_slot(16)] = static_cast<std::int16_t>(minimum_ - 1);
    system_set_condition(&gamer->systems[12], 0);

    EXPECT_EQ(text(gamer->transporter_deploy(7)), "TACTICAL OFFICER OR CHIEF ENGINEER NOT ON-STATION");
    gamer->crew_member(1)->location_code = LOCATION_ON_STATION; // the chief engineer alone
    EXPECT_EQ(text(gamer->transporter_extract(7)), "TRANSPORTER IS DESTROYED");
    system_set_condition(&gamer->systems[6], 100);
    EXPECT_EQ(text(gamer->transporter_deploy(7)), "TRANSPORTER NEEDS POWER");
    gamer->power[gamer->ship_consumer_slot(16)] = static_cast<std::int16_t>(minimum_);
    EXPECT_EQ(text(gamer->transporter_deploy(7)), "TACTICAL COMPUTER IS DESTROYED");
    EXPECT_EQ(gamer->crew_member(17)->location(), 841) << "a refused transfer moves nobody";
    system_set_condition(&gamer->systems[12], 100);
    EXPECT_EQ(text(gamer->transporter_deploy(7)), "1 PERSON DEPLOYED");
}

TEST_F(Transporter, DeploySetsDownTheWaitingAndEmptiesTheReserve)
{
    // Engineers 17 to 19 have both code 841 and room 5. Number 20 lacks the room and 21 the code,
    // so the count must be 3.
    waiting(3);
    add(20, 841, 3);  // sent, but not yet in the transporter room
    add(21, 744, 5);  // in the room on other business
    gamer->reserve[40] = 12;
    gamer->stores_capacity = 700;

    EXPECT_EQ(text(gamer->transporter_deploy(31)), "3 PEOPLE DEPLOYED");
    for (int i = 17; i <= 19; ++i) {
        const CrewMember* p = gamer->crew_member(i);
        EXPECT_EQ(p->location(), LOCATION_SET_DOWN);
        EXPECT_EQ(p->deploy_nav_code(), 31);
        EXPECT_EQ(room_of(i), 107);
    }
    EXPECT_EQ(gamer->crew_member(20)->location(), 841);
    EXPECT_EQ(room_of(20), 3);
    EXPECT_EQ(gamer->crew_member(21)->location(), 744);
    EXPECT_EQ(gamer->reserve[40], 0);
    EXPECT_EQ(gamer->stores_capacity, 1500);

    // Nobody left in the beam: no text (the last transfer's is not shown again), the reserve emptied all
    // the same.
    gamer->reserve[40] = 5;
    EXPECT_EQ(gamer->transporter_deploy(31), nullptr);
    EXPECT_EQ(gamer->reserve[40], 0);
}

TEST_F(Transporter, AWornTransporterLosesAboutOneInTen)
{
    waiting(20);
    system_set_condition(&gamer->systems[6], 30);
    EXPECT_EQ(text(gamer->transporter_deploy(1)), "20 PEOPLE DEPLOYED");

    // Fresh people replace the twenty just set down. Condition 30 lost nobody; 25 brings in the
    // risk.
    waiting(20);
    system_set_condition(&gamer->systems[6], 25);
    game_srand(11);
    int expected_dead = 0;
    bool dies[20];
    // Predicts the deaths by making the same draws the transfer will make: one per person, in
    // index order, with a value from 0 up to 1 out of 10 meaning death. Seeding again with 11
    // replays them, so an extra or reordered draw in the transfer would break this test.
    for (bool& d : dies) expected_dead += (d = static_cast<int>(random_float(10.0f)) == 0);
    ASSERT_GT(expected_dead, 0);
    ASSERT_LT(expected_dead, 20);
    game_srand(11);
    EXPECT_EQ(text(gamer->transporter_deploy(1)), "TRANSPORTER MALFUNCTION - " + std::to_string(expected_dead) + " DEAD");
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(gamer->crew_member(17 + i)->location(), dies[i] ? LOCATION_OFF_DUTY : LOCATION_SET_DOWN) << i;
}

// Only those whose deploy region equals the argument are taken up, so the one in region 5 stays
// until the last call. The pilot returns off duty, the officer on station. The commander, already
// in room 5, is put on station without being counted.
TEST_F(Transporter, ExtractTakesUpThoseWaitingAtThePlace)
{
    TestPerson* pilot = add(9, 882, 107);
    pilot->set_deploy_region(4);
    TestPerson* officer = add(3, 882, 107);
    officer->set_deploy_region(4);
    TestPerson* elsewhere = add(17, 882, 107);
    elsewhere->set_deploy_region(5);
    TestPerson* commander = add(0, 0x7fff, 5);

    EXPECT_EQ(text(gamer->transporter_extract(4)), "2 PEOPLE EXTRACTED");
    EXPECT_EQ(pilot->location(), LOCATION_OFF_DUTY);
    EXPECT_EQ(officer->location(), LOCATION_ON_STATION);
    EXPECT_EQ(room_of(9), 5);
    EXPECT_EQ(room_of(3), 5);
    EXPECT_EQ(elsewhere->location(), 882);
    EXPECT_EQ(room_of(17), 107);
    EXPECT_EQ(commander->location(), LOCATION_ON_STATION);

    EXPECT_EQ(text(gamer->transporter_extract(4)), "NOBODY IS READY TO TRANSPORT");
    EXPECT_EQ(text(gamer->transporter_extract(5)), "1 PERSON EXTRACTED");
}

// Occupants are numbered in crew order by code alone; the room is not looked at, as all three
// stand in room 3. A previous code of 841 counts like a current one, and 255 means there is no
// such occupant.
TEST_F(Transporter, OccupantsHoldTheCodeAmongTheirThree)
{
    add(17, 841, 3);
    TestPerson* saved = add(18, 744, 3);
    saved->previous_code_ = 841;
    add(19, 744, 3);
    EXPECT_EQ(gamer->transporter_occupant(0), 17);
    EXPECT_EQ(gamer->transporter_occupant(1), 18);
    EXPECT_EQ(gamer->transporter_occupant(2), 255);
}

} // namespace
