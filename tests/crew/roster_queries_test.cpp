// The roster's questions and texts: duty, medical state, colours, slot names, counts and seats,
// orders to one person, rank, salary, pay and age, and escaped people stealing craft.
#include "crew/crew_fixture.h"

#include "crew/launch_control.h"
#include "data/item_defs.h"
#include "data/nav_data.h"

#include <algorithm>
#include <cstdio>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Gives the roster tests a fresh TESTER.3D ship and short ways to put one person into a chosen
// condition.
class RosterQueries : public CrewRecordTest {
  protected:
    void SetUp() override
    {
        CrewRecordTest::SetUp();
        start("TESTER.3D");
    }
    // The person's stored state, code and life set as given.
    CrewMember* placed(int index, std::uint16_t state, int code, int life = 100)
    {
        CrewMember* p = person(index);
        // The fields are written directly, so the person's room stays what it was. A test that
        // depends on the room has to call put() as well.
        p->state = state;
        p->location_code = static_cast<std::int16_t>(code);
        p->life = static_cast<std::int8_t>(life);
        return p;
    }
    // Place 5 is the officer whose presence on station shortens a marine's preparation; in the
    // duty table 12 minutes then read as 3.
    void combat_officer_on_station(bool on)
    {
        placed(5, CREW_PRESENT, on ? LOCATION_ON_STATION : LOCATION_OFF_DUTY);
    }
};

// The first of the forty marine places, 77 to 116. The tests use it and place 2 wherever one
// ordinary member of the group will do.
constexpr int MARINE = 77;
constexpr int OFFICER = 2;

// The state is looked at before the location code: a vacant or dead person shows dashes even with
// the on-station code, while a dead person being cloned shows progress instead, with life as the
// percentage.
TEST_F(RosterQueries, DutyTexts)
{
    struct Case {
        int index;
        std::uint16_t state;
        int code;
        int life;
        int prep;
        bool combat_officer;
        const char* text;
    };
    // Several code ranges count craft upward: 761 is the copilot of FC1, 777 the evac pod of FC1,
    // and 843 is SC 2. Repairs give a fighter a block of codes, so 65 reads FC1 and 81, sixteen
    // further on, FC2. Codes such as 737, 742, 809 and 881 lie between the ranges and must read
    // UNKNOWN rather than run into a neighbour.
    const Case cases[] = {
        {OFFICER, CREW_VACANT, LOCATION_ON_STATION, 100, 0, false, "- - - - -"},
        {OFFICER, CREW_DEAD, LOCATION_ON_STATION, 0, 0, false, "- - - - -"},
        {OFFICER, CREW_PRESENT, LOCATION_ON_STATION, 100, 0, false, "ON-STATION"},
        {OFFICER, CREW_PRESENT, 747, 100, 0, false, "FC3 PILOT"},
        {OFFICER, CREW_PRESENT, 761, 100, 0, false, "FC1 COPILOT"},
        {OFFICER, CREW_PRESENT, 777, 100, 0, false, "FC1 EVAC POD"},
        {OFFICER, CREW_PRESENT, 808, 100, 0, false, "READYING FC16"},
        {OFFICER, CREW_PRESENT, 841, 100, 0, false, "TRANSPORTER"},
        {OFFICER, CREW_PRESENT, 843, 100, 0, false, "SC 2"},
        {OFFICER, CREW_PRESENT, 858, 100, 0, false, "SEARCHING"},
        {OFFICER, CREW_PRESENT, 859, 100, 0, false, "SPACE"},
        {OFFICER, CREW_DEAD | CREW_CLONING, 860, 45, 0, false, "45% COMPLETE"},
        {OFFICER, CREW_DEAD | CREW_CLONING_SUSPENDED, 860, 0, 0, false, "SUSPENDED"},
        {OFFICER, CREW_PRESENT, 860, 60, 0, false, "MEDIBAY"},
        {OFFICER, CREW_PRESENT, 861, 100, 0, false, "DETENTION HOLD"},
        {OFFICER, CREW_PRESENT, 862, 100, 0, false, "ESCAPED"},
        {OFFICER, CREW_PRESENT, 878, 100, 0, false, "HIJACKED SC16"},
        {MARINE, CREW_PRESENT, 879, 100, 12, false, "READY IN 12 MINS"},
        {MARINE, CREW_PRESENT, 879, 100, 12, true, "READY IN 3 MINS"},
        {MARINE, CREW_PRESENT, 879, 100, 1, false, "READY IN 1 MIN"},
        {MARINE, CREW_PRESENT, 879, 100, 0, false, "PREP FOR COMBAT"},
        {MARINE, CREW_PRESENT, 879, 100, -1, false, "PREP FOR COMBAT"},
        {OFFICER, CREW_PRESENT, 880, 100, 0, false, "READY TO DEPLOY"},
        {OFFICER, CREW_PRESENT, 882, 100, 0, false, "EXTRACT"},
        {OFFICER, CREW_PRESENT, 883, 100, 0, false, "OC 1"},
        {OFFICER, CREW_PRESENT, 11, 100, 0, false, "REPAIRS ON DECK1"},
        {OFFICER, CREW_PRESENT, 738, 100, 0, false, "REPAIRS ON DECK1"},
        {OFFICER, CREW_PRESENT, 12, 100, 0, false, "REPAIRS ON DECK2"},
        {OFFICER, CREW_PRESENT, 740, 100, 0, false, "REPAIRS ON DECK3"},
        {OFFICER, CREW_PRESENT, 64, 100, 0, false, "REPAIRS ON SDECK"},
        {OFFICER, CREW_PRESENT, 65, 100, 0, false, "REPAIRS ON FC1"},
        {OFFICER, CREW_PRESENT, 81, 100, 0, false, "REPAIRS ON FC2"},
        {OFFICER, CREW_PRESENT, 321, 100, 0, false, "REPAIRS ON SC1"},
        {OFFICER, CREW_PRESENT, 513, 100, 0, false, "REPAIRS ON OC1"},
        {OFFICER, CREW_PRESENT, 736, 100, 0, false, "REPAIRS ON OC16"},
        {OFFICER, CREW_PRESENT, 737, 100, 0, false, "UNKNOWN"},
        {OFFICER, CREW_PRESENT, 742, 100, 0, false, "UNKNOWN"},
        {OFFICER, CREW_PRESENT, 809, 100, 0, false, "UNKNOWN"},
        {OFFICER, CREW_PRESENT, 881, 100, 0, false, "UNKNOWN"},
        {OFFICER, CREW_PRESENT, 899, 100, 0, false, "UNKNOWN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Set again for each case, or an officer put on station by one case would shorten the
        // minutes in the next.
        combat_officer_on_station(c.combat_officer);
        placed(c.index, c.state, c.code, c.life);
        // Only a marine has preparation minutes; for an officer the cast gives null and the value
        // is skipped.
        if (auto* marine = dynamic_cast<Marine*>(person(c.index))) marine->prep_minutes = static_cast<std::int8_t>(c.prep);
        EXPECT_STREQ(gamer->crew_duty_text(c.index), c.text);
    }
    // Set down on a planet: the place's name once NAVDATA.INI has been read.
    navdata_parse("0,VELAN,110\n");
    // Code 859 read SPACE in the table above. With a region set whose number, 110, matches the
    // parsed line, the same code gives the place's name.
    placed(OFFICER, CREW_PRESENT, 859);
    person(OFFICER)->set_deploy_region(110);
    EXPECT_STREQ(gamer->crew_duty_text(OFFICER), "VELAN");
    navdata_free();
    // Off duty: the room the person is in.
    placed(OFFICER, CREW_PRESENT, LOCATION_OFF_DUTY);
    // The off-duty text comes from the room and not from the code, so the person has to be really
    // put into one.
    put(person(OFFICER), 18);
    EXPECT_EQ(gamer->crew_duty_text(OFFICER), room(18)->name);
}

TEST_F(RosterQueries, DutyTextAndSlotNameKeepTheirOwnBuffers)
{
    placed(OFFICER, CREW_PRESENT, 747);
    // The pointer is kept and not copied, to show how long the text lasts: a slot name leaves it
    // alone, but the next duty text replaces it. A caller that needs two duty texts at once must
    // copy the first.
    const char* duty = gamer->crew_duty_text(OFFICER);
    EXPECT_STREQ(gamer->crew_slot_name(20), "SYSTEM ENG. #4");
    EXPECT_STREQ(duty, "FC3 PILOT");
    placed(OFFICER, CREW_PRESENT, 843);
    EXPECT_STREQ(gamer->crew_duty_text(OFFICER), "SC 2");
    EXPECT_STREQ(duty, "SC 2"); // the one duty buffer, overwritten
}

TEST_F(RosterQueries, SlotNames)
{
    set_text(gamer->name, "Jane Doe");
    const int guest = gamer->take_aboard_guests("Ambassador Vel", 12);
    // The table below names 117 outright, so the test stops here if the guest was given another
    // place.
    ASSERT_EQ(guest, 117);
    // Officers and pilots answer with their own names, read here from the records; engineers,
    // medics, marines, prisoners and intruders are numbered instead.
    const std::string chief = dynamic_cast<Officer*>(person(1))->name();
    const std::string pilot = dynamic_cast<Officer*>(person(9))->name();
    // The number is the index less the first of its group, plus one: 236 is 236 - 197 + 1 = 40.
    // The pairs sit mostly at the ends of groups, where an error of one would show. 255 stands for
    // nobody and gives an empty text.
    const std::pair<int, std::string> cases[] = {
        {0, "Jane Doe"},          {1, chief},          {9, pilot},              {17, "SYSTEM ENG. #1"},
        {36, "SYSTEM ENG. #20"},  {37, "FLIGHT ENG. #1"}, {57, "MEDIC #1"},     {116, "MARINE #40"},
        {117, "Ambassador Vel"},  {157, "PRISONER #1"}, {236, "INTRUDER #40"}, {255, ""},
    };
    for (const auto& [index, text] : cases) EXPECT_EQ(gamer->crew_slot_name(index), text) << index;
}

TEST_F(RosterQueries, MedicalTextsInFirstMatchOrder)
{
    // The order of the checks decides the text. The combined states come before the single ones,
    // or RA/IN/RD could never appear, and cloning comes before DEAD because a person being cloned
    // carries both flags. Radiation hides an infection when the ready flag is missing.
    const std::pair<std::uint16_t, const char*> cases[] = {
        {CREW_PRESENT | CREW_INFECTED | CREW_RADIATED | CREW_READY, "RA/IN/RD"},
        {CREW_PRESENT | CREW_RADIATED | CREW_READY, "RAD/RDY"},
        {CREW_PRESENT | CREW_RADIATED | CREW_INFECTED, "RADIATED"},
        {CREW_PRESENT | CREW_INFECTED | CREW_READY, "INF/RDY"},
        {CREW_PRESENT | CREW_INFECTED, "INFECTED"},
        {CREW_PRESENT | CREW_READY, "READY"},
        {CREW_DEAD | CREW_CLONING, "CLONING"},
        {CREW_DEAD | CREW_CLONING_SUSPENDED, "CLONING"},
        {CREW_PRESENT, "ACTIVE"},
        {CREW_DEAD, "DEAD"},
        {CREW_VACANT, "VACANT"},
    };
    for (const auto& [state, text] : cases) {
        placed(OFFICER, state, LOCATION_ON_STATION);
        EXPECT_STREQ(person(OFFICER)->medical_state_text(), text) << state;
    }
}

TEST_F(RosterQueries, ListColours)
{
    constexpr std::uint32_t green = 0xff55ff55, red = 0xffff0000, yellow = 0xffffff00, cyan = 0xff55ffff;
    CrewMember* p = placed(OFFICER, CREW_PRESENT, LOCATION_OFF_DUTY);
    // Life is red below 15, yellow from 15 to 89 and green from 90, so the values tested lie on
    // both sides of each limit.
    for (auto [life, colour] : {std::pair{14, red}, {15, yellow}, {89, yellow}, {90, green}}) {
        p->life = static_cast<std::int8_t>(life);
        EXPECT_EQ(p->life_colour(), colour) << life;
    }
    // Fatigue runs the other way: green up to 10, yellow from 11 to 85, red above.
    for (auto [fatigue, colour] : {std::pair{86, red}, {85, yellow}, {11, yellow}, {10, green}}) {
        p->fatigue = static_cast<std::int8_t>(fatigue);
        EXPECT_EQ(p->fatigue_colour(), colour) << fatigue;
    }
    struct Case {
        std::uint16_t state;
        int life, fatigue, code;
        std::uint32_t colour;
    };
    // One colour is picked in the order state, life, fatigue, location, and a later one counts
    // only while those before it are normal. In the fourth row life 100 is fine, so fatigue 90
    // gives red; in the fifth, life 50 has already settled on yellow.
    const Case cases[] = {
        {CREW_PRESENT, 100, 0, LOCATION_OFF_DUTY, green},
        {CREW_PRESENT, 100, 0, LOCATION_ON_STATION, cyan},
        {CREW_PRESENT, 100, 0, LOCATION_MEDIBAY, yellow},
        {CREW_PRESENT, 100, 90, LOCATION_ON_STATION, red},               // fatigue before location
        {CREW_PRESENT, 50, 90, LOCATION_ON_STATION, yellow},             // life before fatigue
        {CREW_PRESENT | CREW_INFECTED, 10, 90, LOCATION_ON_STATION, 0xffff7300}, // state first
        {CREW_VACANT, 0, 0, LOCATION_OFF_DUTY, 0xffaaaaaa},
        {CREW_DEAD, 0, 0, LOCATION_OFF_DUTY, 0xff555555},
        {CREW_DEAD | CREW_CLONING, 40, 0, LOCATION_MEDIBAY, 0xffffd2b9},
    };
    for (const Case& c : cases) {
        p = placed(OFFICER, c.state, c.code, c.life);
        // placed() leaves fatigue alone, so it is written here or the 90 of an earlier row would
        // carry over.
        p->fatigue = static_cast<std::int8_t>(c.fatigue);
        EXPECT_EQ(gamer->crew_list_colour(OFFICER), c.colour) << c.state << " " << c.life << " " << c.code;
    }
}

TEST_F(RosterQueries, RankAndSalary)
{
    struct Case {
        int career, caste, status, assignment, experience, rank, salary;
    };
    // The experience limits depend on the career and, for career 0, the rows differ in caste and
    // assignment too: 100000 gives rank 3 in the fifth row but rank 4 for career 9. The first two
    // rows stand on either side of the 25000 limit. Negative experience counts as the lowest rank,
    // and caste 3 has neither rank nor salary.
    const Case cases[] = {
        {0, 0, 0, 0, 25000, 1, 125000},   {0, 0, 0, 0, 24999, 0, 75000},     {0, 0, 0, 0, -5, 0, 75000},
        {0, 2, 0, 0, 200000, 4, 500000},  {0, 6, 0, 1, 100000, 3, 375000},   {1, 1, 0, 0, 15000, 1, 125000},
        {2, 0, 0, 1, 75000, 3, 375000},   {5, 0, 0, 0, 50000, 2, 200000},    {9, 0, 0, 0, 100000, 4, 500000},
        {0, 3, 0, 0, 200000, 0, 0},       {0, 0, 1, 0, 200000, 2, 12345},  // court-martialled: kept
    };
    for (const Case& c : cases) {
        gamer->career = static_cast<std::int16_t>(c.career);
        gamer->caste = static_cast<std::int16_t>(c.caste);
        gamer->status = static_cast<std::int16_t>(c.status);
        gamer->assignment = static_cast<std::int16_t>(c.assignment);
        gamer->experience = c.experience;
        // Both fields are primed so that an untouched record can be told from a computed one.
        // 12345 is the salary of no rank here, and only the court-martialled row expects it back.
        gamer->rank = 2;
        gamer->salary = 12345;
        gamer->update_rank_and_salary();
        EXPECT_EQ(gamer->rank, c.rank) << c.career << " " << c.experience;
        EXPECT_EQ(gamer->salary, c.salary) << c.career << " " << c.experience;
    }
}

TEST_F(RosterQueries, RankAndAttributeTitles)
{
    gamer->career = 0;
    gamer->rank = 2;
    EXPECT_STREQ(gamer->rank_name(), "STRATEGIC COMMANDER");
    gamer->career = 2;
    gamer->rank = 3;
    EXPECT_STREQ(gamer->rank_name(), "LT.COMMANDER");
    gamer->career = 9;
    gamer->rank = 4;
    EXPECT_STREQ(gamer->rank_name(), "COMMAND SERGEANT");
    // One past the highest rank tested for this career. An index outside a title table gives
    // UNKNOWN instead of reading beyond it.
    gamer->rank = 5;
    EXPECT_STREQ(gamer->rank_name(), "UNKNOWN");
    gamer->career = 10;
    // Rank 0 is low enough to be valid elsewhere, so here the career alone makes the title
    // unknown.
    gamer->rank = 0;
    EXPECT_STREQ(gamer->rank_name(), "UNKNOWN");
    EXPECT_STREQ(gamer->career_name(), "UNKNOWN");
    gamer->caste = 4; // a gap in the caste table
    EXPECT_STREQ(gamer->caste_name(), "UNKNOWN");
    gamer->caste = 15;
    EXPECT_STREQ(gamer->caste_name(), "COMMERCIAL");
    gamer->race = 0;
    EXPECT_STREQ(gamer->race_title(), "UNKNOWN");
    gamer->race = 12;
    EXPECT_STREQ(gamer->race_title(), "DROIDAN");
    gamer->status = 1;
    EXPECT_STREQ(gamer->status_name(), "COURTMARSHALLED");
    gamer->assignment = 2;
    EXPECT_STREQ(gamer->game_mode_name(), "INSTANT ACTION");
}

TEST_F(RosterQueries, PayEveryTwelveHours)
{
    struct Case {
        int counter, salary, experience, status, caste;
        std::int64_t paid;
        int counter_after;
    };
    // The counter runs in minutes, and the step that brings it to 720 pays and starts again from
    // 0. Pay is half the salary plus experience times 5 / 2, rounded down: 37500 + 2500 = 40000,
    // and for experience 1, 300000 + 2. The counter also starts again when nothing is paid, so a
    // refused payment is lost and not put off.
    const Case cases[] = {
        {719, 75000, 1000, 0, 0, 40000, 0},
        {718, 75000, 1000, 0, 0, 0, 719},
        {719, 75000, 1000, 1, 0, 0, 0},  // court-martialled
        {719, 75000, -1, 0, 0, 0, 0},    // negative experience
        {719, 75000, 1000, 0, 3, 0, 0},  // a caste without pay
        {719, 600000, 1, 0, 6, 300002, 0},
        // Above 429,496,729 the experience term no longer fits 32 signed bits; it is credited whole.
        {719, 75000, 1000000000, 0, 0, 2500037500LL, 0},
    };
    for (const Case& c : cases) {
        gamer->pay_counter = static_cast<std::int16_t>(c.counter);
        gamer->salary = c.salary;
        gamer->experience = c.experience;
        gamer->status = static_cast<std::int16_t>(c.status);
        gamer->caste = static_cast<std::int16_t>(c.caste);
        // Starting from 1000 and comparing the difference shows that pay is added to the money
        // already there.
        gamer->finances = 1000;
        gamer->pay_step();
        EXPECT_EQ(gamer->finances - 1000, c.paid) << c.experience;
        EXPECT_EQ(gamer->pay_counter, c.counter_after);
    }
}

TEST_F(RosterQueries, AgeFromTheClock)
{
    // Age is 25 at the start and goes up once a year of 366 days, 527040 minutes, has been passed,
    // counted from one week, 10080 minutes, into the clock. The exact end of a year still gives
    // the old age, and one minute more the new one. For 15914700, the 15904620 minutes after the
    // first week hold 30 full years, so 25 + 30 = 55.
    for (auto [clock, age] : {std::pair{0, 25}, {10080 + 527040, 25}, {10080 + 527041, 26}, {10080 + 2 * 527040, 26},
                              {10080 + 2 * 527040 + 1, 27}, {15914700, 55}}) {
        gamer->clock = clock;
        EXPECT_EQ(gamer->commander_age(), age) << clock;
    }
}

TEST_F(RosterQueries, CountsAndFlagsOfTheRoster)
{
    // Counted beforehand, so the test depends only on the change and not on how many officers the
    // ship starts with.
    const int officers = gamer->count_active_officers();
    placed(OFFICER, CREW_DEAD, LOCATION_OFF_DUTY);
    EXPECT_EQ(gamer->count_active_officers(), officers - 1);
    EXPECT_EQ(gamer->count_pilots(), 8);
    EXPECT_EQ(gamer->count_system_engineers(), 20);
    EXPECT_EQ(gamer->count_guests(), 0);
    gamer->take_aboard_guests("Vel", 12);
    EXPECT_EQ(gamer->count_guests(), 1);
    const int marines = gamer->count_marines();
    placed(MARINE, CREW_DEAD, LOCATION_OFF_DUTY);
    EXPECT_EQ(gamer->count_marines(), marines - 1);
    placed(20, CREW_PRESENT | CREW_ON_ERRAND, LOCATION_ON_STATION);
    placed(21, CREW_DEAD | CREW_ON_ERRAND, LOCATION_OFF_DUTY); // not present: not counted
    EXPECT_EQ(gamer->count_on_errand(), 1);

    // Nobody is a valid question and gets harmless answers, vacant and off duty, so callers need
    // no check of their own before asking.
    EXPECT_EQ(gamer->crew_flags_of(ROSTER_NOBODY), CREW_VACANT);
    EXPECT_EQ(gamer->crew_location_of(ROSTER_NOBODY), LOCATION_OFF_DUTY);
    EXPECT_EQ(gamer->crew_flags_of(OFFICER), CREW_DEAD);
    EXPECT_EQ(gamer->crew_location_of(20), LOCATION_ON_STATION);
    // Mostly both ends of the groups are tested: 8 still belongs to the group of the commander and
    // officers at 0, and 9 begins the pilots.
    for (auto [index, first] : {std::pair{0, 0}, {8, 0}, {9, 9}, {36, 17}, {37, 37}, {76, 57}, {77, 77}, {156, 117},
                                {157, 157}, {236, 197}})
        EXPECT_EQ(Gamer::group_first_index(index), first) << index;
    // A court-martialled commander, status 1, still counts as in service; status 2, killed in
    // action, does not.
    gamer->status = 1;
    EXPECT_TRUE(gamer->commander_in_service());
    gamer->status = 2;
    EXPECT_FALSE(gamer->commander_in_service());
}

TEST_F(RosterQueries, WhoIsAboardTheShip)
{
    const int prisoner = gamer->take_aboard_prisoners(19);
    const int intruder = gamer->take_aboard_intruders(16);
    // The indices are used for person() below, so the test cannot go on without real places.
    ASSERT_NE(prisoner, ROSTER_NOBODY);
    ASSERT_NE(intruder, ROSTER_NOBODY);
    EXPECT_TRUE(gamer->crew_aboard_ship(prisoner));
    EXPECT_EQ(gamer->count_escaped_aboard(), 0);
    // A prisoner aboard counts as escaped through the location code alone; the room is not changed
    // here.
    person(prisoner)->location_code = LOCATION_ESCAPED;
    EXPECT_EQ(gamer->count_escaped_aboard(), 1);
    EXPECT_EQ(gamer->count_intruders_aboard(), 1);
    gamer->move_crew_to_location(person(intruder), 107); // down on a planet
    EXPECT_FALSE(gamer->crew_aboard_ship(intruder));
    EXPECT_EQ(gamer->count_intruders_aboard(), 0);
    // Death takes the prisoner out of the escaped count.
    gamer->kill_roster_member(prisoner);
    EXPECT_EQ(gamer->count_escaped_aboard(), 0);
}

TEST_F(RosterQueries, MovingToAFullRoomIsRefusedButNeverOffTheShip)
{
    CrewMember* p = person(OFFICER);
    // The loop below fills the room from the guest places; the index follows the number of people,
    // so the next one added is a different record.
    ShipLocation* full = room(18);
    while (full->people_count() < full->capacity) full->add_person(person(117 + full->people_count()));
    ShipLocation* before = p->room;
    EXPECT_FALSE(gamer->move_crew_to_location(p, 18));
    // A refused move must leave the person where they were, not halfway between two rooms.
    EXPECT_EQ(p->room, before);
    // Rooms 107 and 108 lie off the ship and take people beyond their capacity, so leaving the
    // ship cannot fail for want of space.
    for (int r : {107, 108}) {
        ShipLocation* off = room(r);
        while (off->people_count() < off->capacity) off->add_person(person(157 + off->people_count()));
        EXPECT_TRUE(gamer->move_crew_to_location(p, r)) << r;
        EXPECT_EQ(p->room, off);
        // The room left behind must drop the person from its own list as well, or they would be
        // counted in two places. A person may have had no room before, hence the null test.
        EXPECT_FALSE(before && before->people.contains(p));
        // The first room off the ship becomes the one to be left in the second pass.
        before = off;
    }
}

TEST_F(RosterQueries, OrdersToOnePerson)
{
    gamer->crew_order(OFFICER, 747);
    EXPECT_EQ(person(OFFICER)->location(), 747);
    gamer->send_off_duty(OFFICER);
    EXPECT_EQ(person(OFFICER)->location(), LOCATION_OFF_DUTY);
    gamer->set_roster_flags(OFFICER, CREW_INFECTED);
    EXPECT_TRUE(person(OFFICER)->state & CREW_INFECTED);
    gamer->cure_infection(OFFICER);
    EXPECT_FALSE(person(OFFICER)->state & CREW_INFECTED);
    // Read before the injury, so the test does not depend on the life the person starts with.
    const int life = person(OFFICER)->life;
    gamer->injure_roster_member(OFFICER, 10);
    EXPECT_EQ(person(OFFICER)->life, life - 10);
    // Nobody (255) and indices outside the roster are ignored.
    for (int index : {ROSTER_NOBODY, -1, 237, 1000}) {
        gamer->crew_order(index, 747);
        gamer->kill_roster_member(index);
        gamer->injure_roster_member(index, 50);
        gamer->add_to_location(index, 3);
    }
    // Still 0, so none of the ignored kills fell on the commander.
    EXPECT_EQ(gamer->status, 0);
    // Place 0 is the commander, whose death changes the status of the whole record besides the
    // person's own flags.
    gamer->kill_roster_member(0);
    EXPECT_EQ(gamer->status, 2); // killed in action
    EXPECT_TRUE(person(0)->state & CREW_DEAD);
}

TEST_F(RosterQueries, EmptiedPosts)
{
    const int guest = gamer->take_aboard_guests("Vel", 12);
    const int prisoner = gamer->take_aboard_prisoners(19);
    gamer->vacate_guest_post(guest);
    gamer->vacate_prisoner_post(prisoner);
    EXPECT_STREQ(person(guest)->crew_member_name(), "- - -");
    EXPECT_FALSE(person(guest)->is_aboard());
    EXPECT_FALSE(person(prisoner)->is_aboard());
    // Each of these calls checks the kind of post, so an index from another group changes nothing.
    gamer->vacate_prisoner_post(guest); // a guest's post is not a prisoner's
    gamer->vacate_intruder_post(prisoner);
    // An emptied post is free again, and the next guest receives the same index.
    EXPECT_EQ(gamer->take_aboard_guests("Next", 12), guest);
}

TEST_F(RosterQueries, SeatFinders)
{
    // With no craft ready, the finders answer with the off-duty code, which here means that no
    // seat was found.
    for (int k = 0; k < CRAFT_RECORD_COUNT; ++k) {
        gamer->fighters[k].state = 0;
        gamer->shuttles[k].state = 0;
    }
    EXPECT_EQ(gamer->free_fighter_seat(), LOCATION_OFF_DUTY);
    EXPECT_EQ(gamer->free_shuttle_seat(), LOCATION_OFF_DUTY);
    EXPECT_EQ(gamer->free_carried_oc_seat(), LOCATION_OFF_DUTY);
    // Clears the commander, officers and pilots from any seat, since a seat counts as taken when
    // someone's location code names it.
    for (int index = 0; index <= 16; ++index) person(index)->set_location(LOCATION_OFF_DUTY);
    gamer->fighters[1].state = CRAFT_READY;
    // The pilot's seat is offered first and the copilot's after it. For fighter 1 these are 746
    // and 762, one above the FC1 codes 745 and 761; with both taken the answer is off duty again.
    EXPECT_EQ(gamer->free_fighter_seat(), 746);
    person(9)->location_code = 746;
    EXPECT_EQ(gamer->free_fighter_seat(), 762);
    person(10)->location_code = 762;
    EXPECT_EQ(gamer->free_fighter_seat(), LOCATION_OFF_DUTY);
    gamer->shuttles[1].state = CRAFT_READY;
    EXPECT_EQ(gamer->free_shuttle_seat(), 843);
    put(person(OFFICER), 76); // someone in shuttle 1's cabin
    // Room and code are both set, so shuttle 1 has someone in its cabin as well as on its list of
    // duties.
    person(OFFICER)->location_code = 843;
    gamer->shuttles[0].state = CRAFT_READY;
    EXPECT_EQ(gamer->free_shuttle_seat(), 842); // the empty one first
}

TEST_F(RosterQueries, OutOfRangeIndicesNameNobody)
{
    // Nobody is accepted and gives null. An index that is neither nobody nor a roster place trips
    // a check in crew_member in debug builds, while crew_member_by_index answers it with null.
    EXPECT_EQ(gamer->crew_member(ROSTER_NOBODY), nullptr);
    EXPECT_EQ(crew_member_by_index(237), nullptr);
    EXPECT_EQ(crew_member_by_index(-1), nullptr);
    EXPECT_DEBUG_DEATH(gamer->crew_member(237), "roster index");
}

} // namespace

namespace {

// The test carrier with launch control powered and shuttles of 5 cargo units.
const char thief_classes[] = R"(
CLASS {
  ASSET { CARRIER, test carrier, Tester, TESTER.3D, 1 }
  POWER { main life support, 60, 40 }
  POWER { launch control, 6, 5 }
  CREW { Officer, 8, 0, CE, FO, CMO, NO, CO, MO, RE, TO }
  CREW { Pilot, 8, 0, Scorpion, Nightwing, Hellraiser, Roamer, Lace, Rogue, Shadow, Starfire }
  CREW { Prisoner, 5, 0 }
  CRAFTS { fighter, space superiority, F.3D, 0, 3 }
  CRAFTS { shuttle, transport, S.3D, 0, 2 }
}
CLASS { ASSET { FIGHTER, space superiority, Fly, F.3D, 0 } }
CLASS {
  ASSET { SHUTTLE, transport, Bus, S.3D, 0 }
  CARGOBAY { 1, 5 }
}
)";

// Every item kind takes one cargo unit.
std::string unit_items()
{
    std::string body;
    for (int kind = 0; kind < ITEM_KIND_COUNT; ++kind) {
        char line[96];
        // The widths lay out fixed columns, and the empty text still fills its 13 characters to
        // keep the later ones in place. A line comes to 85 characters, which fits the buffer.
        std::snprintf(line, sizeof line, "   %-20s%-7d%-6d%-6s%-13s%-5d1CARGO         0     100\n", "GOODS", 1, 0, "CM",
                      "", 1);
        body += line;
    }
    return body;
}

// Puts one escaped prisoner aboard a ship with three fighters and two shuttles. The tests then
// choose the room and let escaped_take_craft decide what happens.
class EscapedThieves : public CrewRecordTest {
  protected:
    void SetUp() override
    {
        CrewRecordTest::SetUp();
        // The classes have to be replaced before start(), which sets up the ship from them, and
        // the old ones are freed so that only these remain.
        asset_list.Free();
        asset_list.Parse(thief_classes);
        items_parse(unit_items());
        start("TESTER.3D");
        for (int index : {5, 8}) {
            person(index)->state = CREW_PRESENT;
            person(index)->set_location(LOCATION_ON_STATION);
        }
        gamer->crew_reports->clear();
        // First taken aboard as an ordinary prisoner, then marked as escaped; the code is what
        // escaped_take_craft goes by when the tests move the prisoner from room to room.
        prisoner_ = gamer->take_aboard_prisoners(19);
        person(prisoner_)->set_location(LOCATION_ESCAPED);
    }
    void TearDown() override
    {
        items_free();
        CrewRecordTest::TearDown();
    }
    int prisoner_ = ROSTER_NOBODY;
};

TEST_F(EscapedThieves, AnEscapedPrisonerInACockpitStealsTheFighter)
{
    gamer->fighters[2].state = CRAFT_READY;
    gamer->fighters[2].charge = 100;
    // Fighter cockpits are rooms 59 to 61, so room 61 is that of fighter 2.
    put(person(prisoner_), 61);
    // The result names the craft taken: 6 plus the index for a fighter, so 8 here and 7 for
    // fighter 1 below. Shuttle 0 gives 1, and 0 means that nothing was taken.
    EXPECT_EQ(gamer->escaped_take_craft(), 8);
    EXPECT_EQ(gamer->fighters[2].state, CRAFT_STOLEN);
    std::vector<int> after = reports();
    ASSERT_GE(after.size(), 2u);
    // Only the last two reports are compared, so those queued before the theft do not matter.
    EXPECT_EQ(std::vector<int>(after.end() - 2, after.end()), (std::vector<int>{307, 269}));
    // A second theft reports again: these reports are not kept in the checklist.
    gamer->fighters[1].state = CRAFT_READY;
    gamer->fighters[1].charge = 100;
    put(person(prisoner_), 60);
    EXPECT_EQ(gamer->escaped_take_craft(), 7);
    after = reports();
    EXPECT_EQ(std::count(after.begin(), after.end(), 307), 2);
    EXPECT_EQ(std::count(after.begin(), after.end(), 269), 2);
}

TEST_F(EscapedThieves, AShuttleIsLoadedFromTheStoresWhileSpaceLastsThenTaken)
{
    gamer->shuttles[0].state = CRAFT_READY;
    // Stock is set for kinds 0 to 444 only, one unit of each, which is far more than a shuttle
    // holds; space is therefore what ends the loading.
    for (int kind = 0; kind <= 444; ++kind) gamer->stock[kind] = 1;
    put(person(prisoner_), 75);
    // Read before the theft, because the cargo then uses it up.
    const int space = gamer->shuttle_cargo_space(0);
    ASSERT_GT(space, 0);
    game_srand(7);
    EXPECT_EQ(gamer->escaped_take_craft(), 1);
    EXPECT_EQ(gamer->shuttles[0].state, CRAFT_STOLEN);
    int loaded = 0, taken = 0;
    for (int kind = 0; kind < ITEM_KIND_COUNT; ++kind) {
        loaded += gamer->shuttles[0].cargo[kind];
        if (kind <= 444) taken += 1 - gamer->stock[kind];
        // With one unit in stock, no kind can be loaded twice, and the kinds above 444 must stay
        // out of the cargo.
        EXPECT_LE(gamer->shuttles[0].cargo[kind], kind <= 444 ? 1 : 0) << kind;
    }
    EXPECT_EQ(loaded, space); // one unit each, until the space ran out
    // What the shuttle gained equals what the stores lost, so goods are moved and not made.
    EXPECT_EQ(taken, space);
}

TEST_F(EscapedThieves, ElsewhereTheyHeadForACraftButNeverPastTheLast)
{
    put(person(prisoner_), 16);
    // States whose first draw sends the prisoner toward the shuttles (0) or the fighters (1) and whose
    // second draw is the generator's top, which truncated equals the craft count.
    constexpr std::uint32_t a = 214013u, c = 2531011u;
    // The generator multiplies by a and adds c, modulo 2 to the 32nd. To run it backwards the test
    // needs the inverse of a, found by Newton's method: an odd number is its own inverse in the
    // lowest three bits, and each round doubles the correct bits, so five rounds cover 32.
    std::uint32_t inverse = a;
    for (int i = 0; i < 5; ++i) inverse *= 2u - a * inverse;
    for (int r : {0, 1}) {
        bool found = false;
        // A draw uses the bits above the lowest sixteen, so these can be tried freely while the
        // second draw stays at its top value.
        for (std::uint32_t low = 0; low < 0x10000u && !found; ++low) {
            const std::uint32_t top_drawn = 0x7fff0000u | low;           // right after the top draw
            const std::uint32_t before_top = (top_drawn - c) * inverse;   // right after the first draw
            const std::uint32_t start = (before_top - c) * inverse;
            game_rand_set_state(start);
            if (static_cast<int>(random_float(10.0f)) != r) continue;
            found = true;
            // The check above used up the first draw, so the state is put back before the real
            // call.
            game_rand_set_state(start);
            EXPECT_EQ(gamer->escaped_take_craft(), 0);
            // The top draw would point one craft too far, to room 75 + 2 = 77 or 59 + 3 = 62. It
            // must be held at the last one, 76 or 61.
            EXPECT_EQ(person(prisoner_)->target_room_id, r == 0 ? 76 : 61) << r;
        }
        // Without this the test would pass having checked nothing, if no state fitted.
        EXPECT_TRUE(found);
    }
    for (int r : {0, 1}) {
        // The same choice with ordinary seeds: only the first draw is fixed, and the second may
        // pick whichever craft of that kind it likes, within range.
        const std::uint32_t seed = seed_where([r] { return static_cast<int>(random_float(10.0f)) == r; });
        game_srand(seed);
        EXPECT_EQ(gamer->escaped_take_craft(), 0);
        const int target = person(prisoner_)->target_room_id;
        if (r == 0)
            EXPECT_TRUE(target == 75 || target == 76) << target;
        else
            EXPECT_TRUE(target >= 59 && target <= 61) << target;
    }
}

} // namespace
