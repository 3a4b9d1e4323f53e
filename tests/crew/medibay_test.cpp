// The medibay's minute: the medical officer's cloning with and without power, the main computer, the
// finished clone, and the treatment of patients with the stores' supplies.
#include "ship_watch_fixture.h"

#include <algorithm>

namespace {

constexpr int MO = 6;
constexpr int CLONING_MODULE = 18;

class Medibay : public ShipWatchTest {
  protected:
    std::int16_t& cloning_power() const { return gamer->power[gamer->ship_consumer_slot(CLONING_MODULE)]; }
    // Every other consumer's allotment so high that no power is spare.
    void use_up_spare_power() const
    {
        gamer->power[gamer->ship_consumer_slot(3)] = 30000;
        ASSERT_LT(gamer->spare_power(), 3);
    }
    CrewMember* patient(int index, int life, std::uint16_t flags) const
    {
        CrewMember* p = person(index);
        put(p, 17);
        p->location_code = LOCATION_MEDIBAY;
        p->state = static_cast<std::uint16_t>(CREW_PRESENT | flags);
        p->life = static_cast<std::int8_t>(life);
        return p;
    }
};

} // namespace

TEST_F(Medibay, DeadOfficerClonesOnlyWithPower)
{
    CrewMember* mo = person(MO);
    mo->state = CREW_PRESENT | CREW_DEAD;
    mo->life = 0;
    mo->location_code = LOCATION_OFF_DUTY;
    cloning_power() = 0;
    const int engine = gamer->ship_consumer_slot(3);
    const std::int16_t engine_power = gamer->power[engine];
    use_up_spare_power();
    gamer->medibay_step();
    EXPECT_EQ(mo->state, CREW_DEAD | CREW_CLONING_SUSPENDED);
    EXPECT_EQ(cloning_power(), 0);

    gamer->power[engine] = engine_power;
    cloning_power() = 9;
    gamer->medibay_step();
    EXPECT_EQ(mo->state, CREW_DEAD | CREW_CLONING_SUSPENDED);
    cloning_power() = 10;
    gamer->medibay_step();
    EXPECT_EQ(mo->state, CREW_DEAD | CREW_CLONING);
    EXPECT_EQ(mo->heal_ticks, 1); // advanced the same minute

    // With spare power a switched-off module gets its minimum.
    mo->state = CREW_PRESENT | CREW_DEAD;
    mo->life = 0;
    std::fill(std::begin(gamer->power), std::end(gamer->power), std::int16_t(0));
    ASSERT_GE(gamer->spare_power(), 3);
    gamer->medibay_step();
    EXPECT_EQ(cloning_power(), gamer->power_entry_of(CLONING_MODULE).needed_power);
    EXPECT_TRUE(mo->state & (CREW_CLONING | CREW_CLONING_SUSPENDED));
}

TEST_F(Medibay, MainComputerLostStopsCloningUnlessTheOfficerWatches)
{
    CrewMember* ce = person(1);
    cloning_power() = 10;
    set_condition(3, 0);
    ce->state = CREW_DEAD | CREW_CLONING;
    ce->life = 0;
    gamer->medibay_step(); // the medical officer on station keeps the tanks going
    EXPECT_EQ(ce->state, CREW_DEAD | CREW_CLONING);

    person(MO)->location_code = LOCATION_OFF_DUTY;
    gamer->medibay_step();
    EXPECT_EQ(ce->state, CREW_DEAD | CREW_CLONING_SUSPENDED);
    EXPECT_TRUE(reports().empty());

    // A power cut with the officer on station: he says so.
    set_condition(3, 100);
    person(MO)->location_code = LOCATION_ON_STATION;
    gamer->medibay_step();
    ASSERT_EQ(ce->state, CREW_DEAD | CREW_CLONING);
    cloning_power() = 9;
    EXPECT_EQ(reports_of([&] { gamer->medibay_step(); }), std::vector<int>{335});
    EXPECT_EQ(ce->state, CREW_DEAD | CREW_CLONING_SUSPENDED);
}

TEST_F(Medibay, FinishedCloneWakesInTheMedibay)
{
    CrewMember* ce = person(1);
    cloning_power() = 10;
    ce->state = CREW_DEAD | CREW_CLONING;
    ce->life = 100;
    EXPECT_EQ(reports_of([&] { gamer->medibay_step(); }), std::vector<int>{334});
    EXPECT_FALSE(ce->state & CREW_CLONING);
    EXPECT_EQ(ce->location_record(), room(17));
}

TEST_F(Medibay, TreatmentsFollowTheOfficersAbility)
{
    person(MO)->ability = 30;
    patient(57, 40, 0);
    gamer->stock[25] = 5000;
    game_srand(3);
    for (int minute = 0; minute < 1000; ++minute) gamer->medibay_step();
    const int treatments = 5000 - gamer->stock[25];
    EXPECT_GT(treatments, 250);
    EXPECT_LT(treatments, 350);
}

TEST_F(Medibay, CuredPatientsGoOffDutyAndSuppliesAreUsed)
{
    person(MO)->ability = 100;
    struct Case {
        int life;
        std::uint16_t flags;
        int supplies, radiation;
        int supplies_after, radiation_after;
        std::uint16_t flags_after;
        bool off_duty;
    } cases[] = {
        {50, 0, 5, 0, 4, 0, 0, false},                                      // injured: healed, stays
        {100, CREW_INFECTED, 5, 0, 4, 0, 0, true},                          // infected: cured, leaves
        {50, CREW_INFECTED, 1, 0, 0, 0, CREW_INFECTED, false},              // one unit: only the injury
        {100, CREW_RADIATED, 0, 1, 0, 1, CREW_RADIATED, false},             // one unit of 38: no patient
        {100, CREW_RADIATED, 0, 2, 0, 0, 0, true},                          // two: cured
        {50, CREW_INFECTED | CREW_RADIATED, 9, 3, 7, 1, 0, true},           // everything at once
    };
    for (const Case& c : cases) {
        CrewMember* p = patient(57, c.life, c.flags);
        gamer->stock[25] = static_cast<std::int16_t>(c.supplies);
        gamer->stock[38] = static_cast<std::int16_t>(c.radiation);
        gamer->medibay_step();
        EXPECT_EQ(gamer->stock[25], c.supplies_after) << c.flags;
        EXPECT_EQ(gamer->stock[38], c.radiation_after) << c.flags;
        EXPECT_EQ(p->state & (CREW_INFECTED | CREW_RADIATED), c.flags_after) << c.flags;
        EXPECT_EQ(p->location() == LOCATION_OFF_DUTY, c.off_duty) << c.flags;
    }
}

TEST_F(Medibay, PatientsAreThoseInTheMedibayWhoNeedAndCanHaveTreatment)
{
    gamer->stock[25] = 1;
    patient(57, 50, 0);
    patient(58, 100, CREW_INFECTED);
    patient(59, 100, 0);                              // nothing to treat
    patient(60, 50, CREW_CLONING_SUSPENDED);          // in the tanks
    patient(61, 50, 0)->location_code = LOCATION_ON_STATION; // only passing through
    patient(200, 50, 0);                              // an intruder is nobody's patient
    EXPECT_EQ(gamer->count_medibay_patients(), 2);
    gamer->stock[25] = 0;
    EXPECT_EQ(gamer->count_medibay_patients(), 0);
}
