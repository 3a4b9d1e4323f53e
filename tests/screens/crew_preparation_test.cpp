// The crew's preparation before play on the hand-made carrier: which systems engineers go off duty and
// whether the Logistix is shown, by the return screen.
#include "ship_screens_fixture.h"

#include "core/frame_state.h"
#include "crew/crew_member.h"
#include "crew/ship_system.h"
#include "screens/frontend_dispatch.h"
#include "screens/screen_functions.h"

#include <memory>

namespace {

// An engineer on a job, in no room.
class Engineer : public CrewMember {
  public:
    explicit Engineer(std::int16_t code)
    {
        state = CREW_PRESENT;
        life = 100;
        location_code = code;
    }
    std::int16_t rest_place(std::int16_t) override { return -1; }
};

int logistix_runs = 0;
int logistix()
{
    ++logistix_runs;
    return 0;
}

class CrewPreparationTest : public ShipScreensTest {
  protected:
    void SetUp() override
    {
        ShipScreensTest::SetUp();
        ship.crew_entries[2][1] = 3; // the class's CREW line of systems engineers: 10, 3
        for (auto& post : gamer->system_engineers) post = std::make_unique<Engineer>(std::int16_t{12});
        frontend_screens[17] = frontend_screens[18] = logistix;
        logistix_runs = 0;
        shell_use_count = 1; // inside the play id's dispatch, which holds the shell
    }
    void TearDown() override
    {
        frontend_reset();
        return_screen = 0;
        active_screen = 0;
        ShipScreensTest::TearDown();
    }
};

TEST_F(CrewPreparationTest, BackFromTheGameTheFirstEngineersOfTheClassAndTheExtrasGoOffDuty)
{
    return_screen = SCREEN_FLIGHT;
    prepare_crew_for_play();
    for (int post = 0; post < 30; ++post) {
        const CrewMember* p = gamer->system_engineers[post].get();
        const bool off = post < 3 || post >= 20;
        EXPECT_EQ(p->location(), off ? LOCATION_OFF_DUTY : 12) << "post " << post;
        EXPECT_EQ(p->is_aboard(), post < 20) << "post " << post << ": a post of no engineer class is not renewed";
    }
    EXPECT_EQ(logistix_runs, 1);
}

TEST_F(CrewPreparationTest, AwayFromTheGameOnlyAReplacedUnitIsWrittenOff)
{
    struct Case {
        int kind, state, condition_after, state_after;
    } const cases[] = {
        {2, SYSTEM_UNDER_REPAIR, 0, SYSTEM_DESTROYED}, // the crew taken off suspends the job: destroyed
        {1, SYSTEM_UNDER_REPAIR, 60, SYSTEM_UNDER_REPAIR}, // a repair from parts is left as it is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        for (auto& post : gamer->system_engineers) post = std::make_unique<Engineer>(std::int16_t{12});
        ShipSystem& s = gamer->systems[12];
        s.init(12, 12);
        s.condition = 60;
        s.repair_kind = static_cast<std::int16_t>(c.kind);
        s.state = static_cast<std::int16_t>(c.state);
        return_screen = 19;
        prepare_crew_for_play();
        EXPECT_EQ(s.condition, c.condition_after);
        EXPECT_EQ(s.state, c.state_after);
        for (int post = 0; post < 30; ++post)
            EXPECT_EQ(gamer->system_engineers[post]->is_aboard(), post < 20) << "post " << post;
        EXPECT_EQ(gamer->system_engineers[0]->location(), 12) << "the ship's own engineers stay on the job";
    }
    EXPECT_EQ(logistix_runs, 0);
}

TEST_F(CrewPreparationTest, ARepairTheExtrasWorkedAloneWaitsSuspendedOnceTheyLeave)
{
    for (const int back_to : {19, int{SCREEN_FLIGHT}}) {
        SCOPED_TRACE(back_to);
        // The extras alone on system 12; one of the ship's own engineers (a post the class keeps on duty)
        // on system 13.
        for (int post = 0; post < 30; ++post)
            gamer->system_engineers[post] =
                std::make_unique<Engineer>(std::int16_t(post >= 20 ? 12 : post == 5 ? 13 : LOCATION_OFF_DUTY));
        for (const int n : {12, 13}) {
            ShipSystem& s = gamer->systems[n];
            s.init(static_cast<std::int16_t>(n), static_cast<std::int16_t>(n));
            s.condition = 60;
            s.repair_kind = 1;
            s.state = SYSTEM_UNDER_REPAIR;
        }
        return_screen = static_cast<std::int16_t>(back_to);
        prepare_crew_for_play();
        EXPECT_EQ(gamer->systems[12].state, SYSTEM_SUSPENDED) << "nobody works on it any more";
        EXPECT_EQ(gamer->systems[12].condition, 60);
        EXPECT_EQ(gamer->systems[13].state, SYSTEM_UNDER_REPAIR) << "its engineer stays on it";
    }
}

} // namespace
