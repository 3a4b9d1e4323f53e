// The mission chain on the game clock, its actions, the skip command and the captain's log.
#include "commander_world_fixture.h"

#include "core/frame_state.h"
#include "platform/file_write.h"
#include "support/said_messages.h"
#include "world/events.h"
#include "world/mission_chain.h"
#include "world/script_signals.h"

#include <filesystem>

namespace {

// Two chain records: the first expects the player in region 1 and runs phases of 10, 20 and 30
// minutes with events 11 (start), 12, 13 and reminder 14; the second starts with event 21. An object
// of region 0 counts the events it hears in the commander's experience: 1, 10, 100, 1000 and 10000.
class MissionChain : public CommanderWorldTest {
  protected:
    void SetUp() override
    {
        CommanderWorldTest::SetUp();
        load(R"(regions 4
region 0
object 2049
  script
    section 0
      on_user 11
        ep_add 1
      on_user 12
        ep_add 10
      on_user 13
        ep_add 100
      on_user 14
        ep_add 1000
      on_user 21
        ep_add 10000
    end_section
  end_script
chain 1 1 11 12 13 14 10 20 30 1 2
chain 2 3 21 22 23 24 5 5 5
text 1 "Alpha"
text 2 "Bravo"
)");
        // Placed as its region's loading places it, so that its triggers are found.
        for (DynamicObject* o = region(0).objects; o; o = next_dynamic(o))
            if (o->script) script_start_object(&region(0), o);
        std::filesystem::create_directories(game_dir_.path() / "save");
        frame_ms = 100;
        gamer->experience = 0;
    }

    void TearDown() override
    {
        frame_ms = 0;
        game_clock_minutes = 0;
        CommanderWorldTest::TearDown();
    }

    // Steps the chain at a game minute (the commander's clock), `frames` times.
    static void step_at(int minute, int frames = 1)
    {
        game_clock_minutes = gamer->clock = minute;
        for (int i = 0; i < frames; ++i) mission_log_step();
    }

    // The chain's first step is at minute 99: the first record starts at 100.
    static void start_at_100()
    {
        step_at(99);
        step_at(100);
    }

    // The events heard since the last call, as the sum of their weights.
    int heard()
    {
        const int sum = gamer->experience;
        gamer->experience = 0;
        return sum;
    }

    SaidMessages said;

    static std::string log_file()
    {
        std::string bytes;
        read_file("save/player.log", bytes);
        return bytes;
    }
};

TEST_F(MissionChain, PhasesRunOnTheGameClock)
{
    step_at(99);
    EXPECT_EQ(acm_state, 0);
    EXPECT_EQ(acm_next_minute, 100);
    EXPECT_EQ(heard(), 0);

    step_at(100);
    EXPECT_EQ(acm_state, 1);
    EXPECT_EQ(acm_current, &acm_records[0]);
    EXPECT_EQ(acm_next_minute, 110);
    EXPECT_EQ(heard(), 1);
    ASSERT_FALSE(said.all().empty());
    EXPECT_EQ(said.all().at(0).line(), "JXV24 JXV24.WAV 1000 15 4");
    // Phase 1 has no reminders, however long it lasts.
    step_at(109, 200);
    EXPECT_EQ(heard(), 0);

    step_at(110);
    EXPECT_EQ(acm_state, 2);
    EXPECT_EQ(acm_next_minute, 130);
    EXPECT_EQ(heard(), 10);
    // Reminders in phase 2 come with 5000 ms of frame time.
    step_at(111, 49);
    EXPECT_EQ(heard(), 0);
    step_at(111, 1);
    EXPECT_EQ(heard(), 1000);
    step_at(111, 51);
    EXPECT_EQ(heard(), 1000);

    // The end of phase 2 cancels the queued "Set Sound" events.
    set_sound_event("ALARM.WAV", 5000, ms_events, 3, 1000, 9, 0);
    step_at(130);
    EXPECT_EQ(acm_state, 3);
    EXPECT_EQ(acm_next_minute, 160);
    EXPECT_EQ(ms_events->repeats, -1);
    EXPECT_EQ(heard(), 100);
    step_at(131, 51);
    EXPECT_EQ(heard(), 1000);

    // The next record starts at 160 with a clean skip flag.
    acm_skip_enabled = 1;
    step_at(160);
    EXPECT_EQ(acm_current, &acm_records[1]);
    EXPECT_EQ(acm_state, 1);
    EXPECT_EQ(acm_skip_enabled, 0);
    EXPECT_EQ(acm_next_minute, 165);
    EXPECT_EQ(heard(), 10000);

    // The last record holds in phase 3 with its time passed.
    step_at(165);
    step_at(170);
    EXPECT_EQ(acm_state, 3);
    step_at(175);
    step_at(500);
    EXPECT_EQ(acm_state, 3);
    EXPECT_EQ(acm_current, &acm_records[1]);
    EXPECT_EQ(acm_next_minute, 175);
}

TEST_F(MissionChain, ThePlayerInTheRegionEndsPhaseOne)
{
    start_at_100();
    ShipRecord& player = fleet(FLEET_CAPITAL_SHIP);
    region_add_object(&region(1), &player, nullptr);
    player_object = &player;
    heard();
    step_at(101);
    EXPECT_EQ(acm_next_minute, 0);
    EXPECT_EQ(acm_state, 1);
    step_at(101);
    EXPECT_EQ(acm_state, 2);
    EXPECT_EQ(acm_next_minute, 121);
    EXPECT_EQ(heard(), 10);
}

TEST_F(MissionChain, ScriptsTurnTheChain)
{
    DynamicObject* o = find(0, 2049);
    ASSERT_NE(o, nullptr);
    start_at_100();
    // "acm_next" only ends phase 2.
    act(o, "acm_next");
    EXPECT_EQ(acm_next_minute, 110);
    step_at(110);
    act(o, "acm_next");
    EXPECT_EQ(acm_next_minute, 1);
    heard();
    step_at(111);
    EXPECT_EQ(acm_state, 3);
    EXPECT_EQ(heard(), 100);
    act(o, "acm_next");
    EXPECT_EQ(acm_next_minute, 141);

    act(o, "acm_skip_enable 5");
    EXPECT_EQ(acm_skip_enabled, 1);
    act(o, "acm_skip_enable 0");
    EXPECT_EQ(acm_skip_enabled, 0);

    // Off, mode 0: the last record, phase 3, its time passed; nothing more is signalled.
    act(o, "acm_off 0");
    EXPECT_EQ(acm_current, &acm_records[1]);
    EXPECT_EQ(acm_state, 3);
    EXPECT_EQ(acm_next_minute, 0);
    step_at(112, 60);
    EXPECT_EQ(heard(), 0);
    EXPECT_EQ(acm_state, 3);
    // Mode 1 ends the scenario: the chain stops.
    act(o, "acm_off 1");
    EXPECT_EQ(acm_state, 4);
    step_at(200, 100);
    EXPECT_EQ(heard(), 0);
    EXPECT_EQ(acm_state, 4);

    // Without records the actions and the steps do nothing.
    mission_acm_free();
    act(o, "acm_off 1");
    EXPECT_EQ(acm_state, 0);
    step_at(300);
    EXPECT_EQ(acm_current, nullptr);
}

TEST_F(MissionChain, SkipEndsThePhaseOnlyWhenAllowed)
{
    start_at_100();
    heard();
    logged_calls().clear();
    said.clear();
    mission_chain_skip();
    EXPECT_EQ(acm_state, 1);
    ASSERT_EQ(said.all().size(), 1u);
    EXPECT_EQ(said.all()[0].line(), "YOU ARE NOT YET AUTHORISED TO SKIP THIS SCENARIO BEEP01.WAV 1000 15 0");

    acm_skip_enabled = 1;
    mission_chain_skip();
    EXPECT_EQ(acm_skip_enabled, 0);
    EXPECT_EQ(acm_state, 2);
    EXPECT_EQ(acm_next_minute, 120);
    EXPECT_EQ(heard(), 10);
}

TEST_F(MissionChain, CaptainsLogLines)
{
    const std::string header = std::string("[01/01/3000]") + '\0' + " " + '\0';
    const std::string entry = std::string("    00:01 - SCRIPT_LOG_HQ") + '\0' + "    Alpha" + '\0' + "    Bravo" + '\0' + " " + '\0';
    // Without a log the first write makes it (the day's header) and the second writes the orders.
    step_at(0);
    step_at(1);
    EXPECT_EQ(log_file(), header + entry);

    // An existing log is appended to; a text number without a text gives an empty line.
    const std::int16_t texts[] = {2, 7};
    EXPECT_EQ(mission_log_write(texts, 2), 1);
    EXPECT_EQ(log_file(), header + entry + std::string("    00:01 - SCRIPT_LOG_HQ") + '\0' + "    Bravo" + '\0' +
                              "    " + '\0' + " " + '\0');

    // Without its save folder (a fresh game directory) the first write gives 0 and the day's header makes
    // the folder and the log; the second attempt writes the orders, so none are lost.
    std::filesystem::remove_all(game_dir_.path() / "save");
    EXPECT_EQ(mission_log_write(texts, 2), 0);
    EXPECT_EQ(mission_log_write(texts, 2), 1);
    EXPECT_EQ(log_file(), header + std::string("    00:01 - SCRIPT_LOG_HQ") + '\0' + "    Bravo" + '\0' + "    " + '\0' +
                              " " + '\0');
}

} // namespace
