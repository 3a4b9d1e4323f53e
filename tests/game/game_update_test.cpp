#include "game/game_update.h"

#include "core/game_random.h"
#include "core/input_queues.h"
#include "game/game_main.h"
#include "game/process_start.h"
#include "game/test_hooks.h"
#include "game/window_proc.h"
#include "data/alliance.h"
#include "data/connect.h"
#include "commands/tacops.h"
#include "core/vector3d.h"
#include "flight/view_sequences.h"
#include "support/call_log.h"
#include "screens/frontend_dispatch.h"
#include "crew/crew_messages.h"
#include "crew/gamer.h"
#include "world/mission_files.h"
#include "commands/menus.h"
#include "hud/contact_list.h"
#include "hud/view_state.h"
#include "world/events.h"
#include "world/fleet_records.h"
#include "world/region_lists.h"
#include "platform/clock.h"
#include "platform/keyboard_state.h"
#include "platform/window.h"
#include "data/object_definitions.h"
#include "core/angles.h"
#include "core/game_config.h"
#include "world/events.h"
#include "support/temp_dir.h"
#include "gfx/gfx_device.h"
#include "world/saved_game.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// Every clock and the world the loop reads back to a neutral start: the capital ship in use as the
// player's craft, in a space region that is the only active one.
class GameUpdate : public ::testing::Test {
  protected:
    void SetUp() override
    {
        frame_ms = 100;
        time_compression = 0;
        game_clock_minutes = 100;
        game_clock_ms = 30000;
        event_clock_ms = 0;
        strategic_timer_ms = 12000;
        klaxon_clock_ms = 0;
        klaxon_count = 0;
        tick_timer_ms = tick_count = 0;
        phase_clock_500 = phase_clock_250 = phase_clock_200 = phase_clock_150 = 0;
        phase_clock_350 = phase_clock_300 = phase_clock_400 = phase_clock_2500 = 0;
        phase_clock_a = phase_clock_b = phase_clock_fast = 0;
        ramp_factor = 1.0f;
        cockpit_timer_ms = proximity_pause_ms = screen_flash_ms = 0;
        for (int& t : panel_timers_ms) t = 0;
        panel_flags = 0;
        hud_cycle_ms = 2000;
        threat_beep_ms = 0;
        threat_distance = 1073741824.0f;
        session_result = 0;
        screen_message.clear();
        open_menu_count = 0;
        view_sequence_phase = 0;
        view_mode = 0;
        acm_state = 0;
        tacops_region = nullptr;
        remote_view_object = nullptr;
        view_focus_region = nullptr;
        contact_count = 0;
        active_screen = return_screen = SCREEN_FLIGHT;
        loaded_profile = 0;
        gamer = nullptr;
        gfx_device = nullptr;

        for (ShipRecord& r : fleet_records) {
            r.slot_state = 0;
            r.region = nullptr;
            r.next = nullptr;
            r.hostile_seen = 0;
        }
        for (Region* r : {&space, &surface, &other_space}) *r = Region();
        surface.planet_surface = 1;
        space.next_active = &surface;
        surface.next_active = &other_space;
        active_regions = &space;

        capital = &fleet_records[0];
        capital->flags = OBJECT_WORLD | OBJECT_DYNAMIC;
        capital->fleet_slot = 0;
        capital->slot_state = 1;
        capital->view_level = 3;
        capital->race = 1;
        capital->caste = 0;
        put(capital, &space);
        player_object = capital;
    }

    void TearDown() override
    {
        active_regions = nullptr;
        player_object = nullptr;
        for (ShipRecord& r : fleet_records) r.slot_state = 0;
        for (DynamicObject& o : others) relation_memory_free(&o);
        relation_memory_free(capital);
        platform_clock_set_real();
        unsetenv("ORVAX_TEST_FRAMES");
        unsetenv("ORVAX_TEST_FRAME_MS");
        test_hooks_init();
        clear_window_close_request();
    }

    // Links an object at the head of a region's object list.
    static void put(DynamicObject* o, Region* region)
    {
        o->region = region;
        o->next = region->objects;
        region->objects = o;
    }

    // Runs whole frames through game_update: `frames` presented frames of 20 ms each, then the window
    // is closed.
    static int run_frames(int frames)
    {
        setenv("ORVAX_TEST_FRAMES", std::to_string(frames).c_str(), 1);
        setenv("ORVAX_TEST_FRAME_MS", "20", 1);
        clear_window_close_request();
        test_hooks_init();
        return game_update();
    }

    Region space, surface, other_space;
    ShipRecord* capital = nullptr;
    DynamicObject others[3];
};

std::vector<int> fired_minutes;
void record_minute()
{
    fired_minutes.push_back(game_clock_minutes);
}

} // namespace

TEST(FrameTime, CompressionThenClamp)
{
    struct Case {
        int raw, compression, expected;
    } cases[] = {
        {3000, 0, 500}, // a stall advances the world by half a second only
        {20, 0, 20},    {20, 2, 80}, {20, -3, 5},    {200, 1, 400}, {2, 0, 5}, {500, 0, 500},
        {501, 0, 500},  {5, 0, 5},   {20, 100, 500}, {20, -100, 5}, // shifts beyond the word stay defined
        {-40, 0, 5}, // a clock that went backwards still moves the world forward
    };
    for (const Case& c : cases)
        EXPECT_EQ(scale_frame_time(c.raw, c.compression), c.expected) << c.raw << " " << c.compression;
}

TEST_F(GameUpdate, StallOfThreeSecondsAdvancesHalfASecond)
{
    platform_clock_set_manual(5000);
    last_frame_time = time_ms();
    platform_clock_advance(3000);
    frame_time_step();
    EXPECT_EQ(frame_ms, 500);
    EXPECT_EQ(klaxon_clock_ms, 3000); // the klaxon clock runs on the raw time

    time_compression = 2;
    platform_clock_advance(20);
    frame_time_step();
    EXPECT_EQ(frame_ms, 80);
}

TEST_F(GameUpdate, MinuteEndsAndFiresOnceWithTheNewMinute)
{
    fired_minutes.clear();
    game_clock_ms = 30;
    advance_game_clock(100, record_minute);
    EXPECT_EQ(game_clock_ms, 59930);
    EXPECT_EQ(game_clock_minutes, 101);
    EXPECT_EQ(fired_minutes, std::vector<int>{101});
    EXPECT_EQ(event_clock_ms, 100);

    fired_minutes.clear();
    game_clock_ms = 100; // due exactly now: the minute has not ended yet
    advance_game_clock(100, record_minute);
    EXPECT_EQ(game_clock_ms, 0);
    EXPECT_TRUE(fired_minutes.empty());
}

TEST_F(GameUpdate, RampRisesToOneAndStays)
{
    ramp_factor = 0.0f;
    for (int i = 0; i < 99; ++i) advance_game_clock(5, nullptr);
    EXPECT_LT(ramp_factor, 1.0f);
    for (int i = 0; i < 5; ++i) advance_game_clock(5, nullptr);
    EXPECT_EQ(ramp_factor, 1.0f);
}

TEST_F(GameUpdate, TimeSkipOfCheatMode)
{
    // Five strategic steps take 60 s off the clock: exactly one minute ends at the next clock step.
    fired_minutes.clear();
    game_clock_ms = 1000;
    time_skip(5, false);
    EXPECT_EQ(game_clock_ms, 1000 - 60000);
    advance_game_clock(100, record_minute);
    EXPECT_EQ(fired_minutes, std::vector<int>{101});
    EXPECT_EQ(game_clock_ms, 900);

    // Fifty: ten minutes, each firing with its own minute.
    fired_minutes.clear();
    time_skip(50, false);
    advance_game_clock(100, record_minute);
    EXPECT_EQ(fired_minutes, (std::vector<int>{102, 103, 104, 105, 106, 107, 108, 109, 110, 111}));
    EXPECT_EQ(game_clock_ms, 800);

    // With Alt the minutes are added without the steps.
    time_skip(50, true);
    EXPECT_EQ(game_clock_minutes, 161);
    EXPECT_EQ(game_clock_ms, 800);
}

TEST_F(GameUpdate, KlaxonsThreeTimesThenSilenceUntilAClearScan)
{
    game_srand(4);
    alliance_init();
    DynamicObject& raider = others[0];
    raider.flags = OBJECT_WORLD | OBJECT_DYNAMIC;
    raider.race = 2;
    raider.caste = 7;
    relation_memory_add(&raider, capital, true);
    put(&raider, &space);

    auto frame = [](int raw) {
        klaxon_clock_ms += raw;
        klaxon_step();
    };
    frame(2401); // the scan finds the raider
    EXPECT_EQ(klaxon_count, 3);
    EXPECT_EQ(capital->hostile_seen, 1);
    int sounded = 0;
    for (int t = 0; t < 10000; t += 100) {
        const int before = klaxon_count;
        frame(100);
        sounded += before - klaxon_count;
        if (t < 2900) {
            EXPECT_EQ(sounded, 1 + t / 1000) << t; // one a second
        }
    }
    EXPECT_EQ(sounded, 3);
    EXPECT_EQ(klaxon_count, 0); // still there, already known: silence

    // Disabled or under tow, it does not count: the next scan is clear, and its return sounds again.
    raider.disabled = 1;
    frame(2500);
    EXPECT_EQ(capital->hostile_seen, 0);
    raider.disabled = 0;
    frame(2500);
    EXPECT_EQ(klaxon_count, 3);

    klaxon_count = 0;
    DynamicObject& tug = others[1];
    tug.flags = OBJECT_WORLD | OBJECT_DYNAMIC;
    tug.towed = &raider;
    raider.towed_by = &tug;
    frame(2500);
    EXPECT_EQ(capital->hostile_seen, 0);
    raider.towed_by = nullptr;

    // No scan while the capital ship's record is not in use.
    capital->slot_state = 0;
    frame(2500);
    EXPECT_EQ(klaxon_count, 0);
}

TEST_F(GameUpdate, ThreatBeep)
{
    frame_ms = 100;
    threat_distance = 20000.0f;
    int beeps = 0;
    for (int i = 0; i < 18; ++i) {
        threat_beep_step();
        if (threat_beep_ms == 850) ++beeps;
    }
    EXPECT_EQ(beeps, 2); // 850 ms, then counted down to the next

    threat_beep_ms = 0;
    threat_distance = 50000.0f;
    threat_beep_step();
    EXPECT_EQ(threat_beep_ms, 0);

    // Not with the short-range view or in the tactical views.
    threat_distance = 20000.0f;
    capital->view_level = 1;
    threat_beep_step();
    EXPECT_EQ(threat_beep_ms, 0);
    capital->view_level = 2;
    view_mode = 32;
    threat_beep_step();
    EXPECT_EQ(threat_beep_ms, 0);
}

TEST_F(GameUpdate, PhaseClocksStayWithinTheirPeriods)
{
    frame_ms = 300;
    phase_clocks_advance();
    phase_clocks_wrap();
    EXPECT_EQ(phase_clock_250, 50);
    EXPECT_EQ(phase_clock_150, 150); // a clock at its period stays there
    EXPECT_EQ(phase_clock_500, 300);
    EXPECT_EQ(phase_clock_a, 300);
    EXPECT_EQ(phase_clock_fast, 318);
}

TEST_F(GameUpdate, CountdownTimers)
{
    frame_ms = 100;
    panel_flags = 0xF;
    panel_timers_ms[1] = 150;
    panel_timers_ms[2] = 100;
    cockpit_timer_ms = 50;
    cockpit_timers_step();
    EXPECT_EQ(panel_flags, 0xB); // timer 2 expired; timer 0 was not running and keeps its bit
    EXPECT_EQ(cockpit_timer_ms, 0);
    cockpit_timers_step();
    EXPECT_EQ(panel_flags, 0x9);
    EXPECT_EQ(panel_timers_ms[1], 0);

    // The HUD cycle rebuilds the contact list as it passes 1850, on a planet only.
    hud_cycle_ms = 1900;
    hud_timers_step();
    EXPECT_EQ(contact_count, 0);
    put(capital, &surface);
    hud_cycle_ms = 1900;
    hud_timers_step();
    EXPECT_EQ(contact_count, -1);
    hud_cycle_ms = 50;
    hud_timers_step();
    EXPECT_EQ(hud_cycle_ms, 2000);
}

TEST_F(GameUpdate, RegionFlags)
{
    space.flags = 0x41;
    surface.flags = 0x12;
    region_flags_step();
    EXPECT_EQ(space.flags, 0x13); // player's region; the route mark stays
    EXPECT_EQ(surface.flags, 0);  // a planet surface nobody is in is not simulated
    EXPECT_EQ(other_space.flags, 0x02);

    // A craft in use on the surface gets it simulated; a probe marks its region like the player's.
    ShipRecord& fighter = fleet_records[1];
    fighter.slot_state = 5;
    fighter.region = &surface;
    region_flags_step();
    EXPECT_EQ(surface.flags, 0x02);
    DynamicObject& probe = others[0];
    probe.region = &surface;
    capital->probe_slots[3].probe = &probe;
    region_flags_step();
    EXPECT_EQ(surface.flags, 0x12);
    capital->probe_slots[3].probe = nullptr;
    fighter.slot_state = 0;
    fighter.region = nullptr;

    // Marked objects count up on a planet: by frame/8 + 1 with the far view, and stop past 255.
    space.objects = nullptr;
    put(capital, &surface);
    DynamicObject& marked = others[1];
    marked.marker_counter = 1;
    put(&marked, &surface);
    frame_ms = 100;
    region_flags_step();
    EXPECT_EQ(marked.marker_counter, 14);
    capital->view_level = 1;
    region_flags_step();
    EXPECT_EQ(marked.marker_counter, 31);
    marked.marker_counter = 250;
    region_flags_step();
    EXPECT_EQ(marked.marker_counter, 0);
}

TEST_F(GameUpdate, EndConditions)
{
    Gamer commander;
    gamer = &commander;
    commander.career = 1;

    end_conditions_step();
    EXPECT_EQ(active_screen, SCREEN_FLIGHT);

    // The player's fighter is lost while the capital ship lives: killed in action, "K".
    ShipRecord& fighter = fleet_records[1];
    player_object = &fighter;
    end_conditions_step();
    EXPECT_EQ(commander.status, 2);
    EXPECT_EQ(active_screen, SCREEN_CAREER_END);
    EXPECT_EQ(return_screen, SCREEN_FLIGHT);
    EXPECT_EQ(screen_message, "K");

    // A commander (career 0) whose capital ship is gone while he flies a fighter is missing, once the
    // view sequence of the loss has run.
    active_screen = SCREEN_FLIGHT;
    commander.status = 0;
    commander.career = 0;
    fighter.slot_state = 5;
    capital->slot_state = 0;
    view_sequence_phase = 4;
    end_conditions_step();
    EXPECT_EQ(active_screen, SCREEN_FLIGHT);
    view_sequence_phase = 0;
    end_conditions_step();
    EXPECT_EQ(commander.status, 4);
    EXPECT_EQ(screen_message, "D");

    // An instant action flown without a carrier has no capital ship to lose: its pilot flies on; with a
    // carrier its loss counts as in a career.
    active_screen = SCREEN_FLIGHT;
    commander.status = 0;
    commander.assignment = GAME_MODE_INSTANT_ACTION;
    commander.instant_action_kind = 1;
    const std::int16_t carrier = commander.has_carrier;
    commander.has_carrier = 0;
    end_conditions_step();
    EXPECT_EQ(active_screen, SCREEN_FLIGHT);
    EXPECT_EQ(commander.status, 0);
    commander.has_carrier = 1;
    end_conditions_step();
    EXPECT_EQ(commander.status, 4);
    commander.has_carrier = carrier;
    commander.assignment = GAME_MODE_ROAM;
    commander.instant_action_kind = 0;
    fighter.slot_state = 0;

    // The first end condition that holds decides: a commander (career 0) lost with his capital ship is
    // killed, not missing, and a mission chain ending in the same frame does not relieve him.
    active_screen = SCREEN_FLIGHT;
    commander.status = 0;
    player_object = capital;
    capital->slot_state = 0;
    acm_state = 4;
    end_conditions_step();
    EXPECT_EQ(commander.status, 2);
    EXPECT_EQ(screen_message, "D");
    acm_state = 0;

    // Relieved by headquarters.
    player_object = capital;
    capital->slot_state = 1;
    commander.status = 0;
    acm_state = 4;
    end_conditions_step();
    EXPECT_EQ(acm_state, 0);
    EXPECT_EQ(screen_message, "R");
    EXPECT_EQ(commander.status, 0);
    gamer = nullptr;
}

TEST_F(GameUpdate, AQuitStillPassesTheCrewMessagesAndTheFrontEnd)
{
    // The quit of a closed window, in flight and in a front-end screen: the pass that sees it still
    // steps the crew messages, and hands over to the front end, whose result then ends the game. The
    // screen id is one the front end does not know, so it draws nothing and answers at once.
    const auto queued = [](int q) {
        auto* m = new CrewMessage;
        commlink_queues[q].head = commlink_queues[q].current = m;
        return m;
    };
    const CrewMessage* computer = queued(0);
    const CrewMessage* bridge = queued(1);
    frontend_reset();
    request_window_close();
    EXPECT_EQ(game_update(), 1);
    EXPECT_EQ(computer->phase, 3);
    EXPECT_EQ(bridge->phase, 3);
    EXPECT_EQ(last_entry_screen, -1) << "flight does not enter the front end";
    active_screen = 42;
    EXPECT_EQ(game_update(), 1);
    EXPECT_EQ(computer->phase, 3); // outside the flight screen only the bridge and fighter queues step
    EXPECT_EQ(bridge->phase, 2);
    EXPECT_EQ(last_entry_screen, 42) << "the front end was entered";
    EXPECT_EQ(active_screen, 42);
    frontend_reset();
    init_message_queue();
}

TEST_F(GameUpdate, WholeFramesAdvanceTheClock)
{
    fired_minutes.clear();
    game_clock_ms = 1000;
    EXPECT_EQ(run_frames(60), 1); // the window close ends the game as a quit
    // The first pass measures no time (5 ms); each later one 20 ms.
    const int elapsed = 5 + 59 * 20;
    EXPECT_EQ(game_clock_minutes, 101);
    EXPECT_EQ(game_clock_ms, 1000 - elapsed + 60000);
    EXPECT_EQ(event_clock_ms, elapsed);
    EXPECT_EQ(frame_ms, 20);
    EXPECT_EQ(frame_scope, nullptr);
    EXPECT_EQ(space.flags & 0x12, 0x12);
}

TEST_F(GameUpdate, WholeFramesFireTheEventsThatFallDue)
{
    // Minute 101 begins after 1000 ms of game time; the millisecond list fires at 500 ms.
    game_clock_ms = 1000;
    add_event(EVENT_ONE_OFF, nullptr, 101, minute_events, 0, 7, 0);
    add_event(EVENT_ONE_OFF, nullptr, 102, minute_events, 0, 8, 0);
    add_event(EVENT_REGION_UPDATE, nullptr, 500, ms_events, 0, 0, 0);
    add_event(EVENT_REGION_UPDATE, nullptr, 5000, ms_events, 0, 0, 0);
    run_frames(60);
    ASSERT_NE(minute_events, nullptr);
    EXPECT_EQ(minute_events->due, 102);
    EXPECT_EQ(minute_events->next, nullptr);
    ASSERT_NE(ms_events, nullptr);
    EXPECT_EQ(ms_events->due, 5000);
    EXPECT_EQ(ms_events->next, nullptr);
    free_events(minute_events);
    free_events(ms_events);
}

TEST_F(GameUpdate, PausedFramesAdvanceNothingButPresent)
{
    open_menu_count = 1;
    phase_clock_a = 7;
    EXPECT_EQ(run_frames(10), 1);
    EXPECT_GE(test_hooks_frames(), 10);
    EXPECT_EQ(game_clock_ms, 30000);
    EXPECT_EQ(event_clock_ms, 0);
    EXPECT_EQ(phase_clock_a, 7);
    EXPECT_EQ(strategic_timer_ms, 12000);
    EXPECT_EQ(frame_scope, nullptr);
}

// The capital ship flown with a held key through whole frames: the key as the window system reports
// it, the game's own reading of the keys, the flight before the regions move. Not while paused.
TEST_F(GameUpdate, TheCapitalShipAnswersAHeldKey)
{
    ObjectDefinition ship;
    ship.flags = 0x2000a0;
    ship.roll_rate = 4;
    capital->definition = &ship;
    capital->is_capital_ship = 1;
    fill_sine_table();
    capital->condition = 100; // in working order
    capital->engine_rating = capital->weapons_rating = capital->structure_rating = capital->systems_rating = 100;
    capital->disabled = capital->disabled_flags = 0;
    capital->roll_input = 0;
    capital->roll_rate_smooth = 0.0;
    game_config.SetSettings(game_settings, game_setting_count);
    game_config.SetBool("DefaultRollYaw", true); // the arrows roll
    constexpr int right_arrow = 0x4F;            // its USB usage
    platform_test_key(right_arrow, true);
    open_menu_count = 1;
    run_frames(5);
    EXPECT_EQ(capital->roll_input, 0);
    open_menu_count = 0;
    run_frames(30);
    platform_test_key(right_arrow, false);
    for (WindowMessage m; platform_peek_message(m);) {
    }
    game_config.SetSettings(nullptr, 0);
    capital->definition = nullptr;
    EXPECT_EQ(capital->roll_input, 500);
    const double commanded = 500 * 11930464.0 * 4 * 0.002 / 1.5;
    EXPECT_NEAR(capital->roll_rate_smooth, 2 * commanded, commanded * 1e-5);
    EXPECT_NE(matrix_column(capital->orientation.rotation, 2).y, 0.0);
    capital->orientation.SetIdentity();
    capital->roll_input = 0;
    capital->roll_rate_smooth = capital->roll_rate_applied = 0.0;
}

TEST(Screenshot, FirstFreeNameAndTheLastOne)
{
    TempDir dir;
    ScopedCwd cwd(dir.path());
    std::string name;
    EXPECT_EQ(screenshot_free_name(0, name), 0);
    EXPECT_EQ(name, ".\\SHOTS\\PHOTO000.PNG");
    dir.write("SHOTS/PHOTO000.PNG", "");
    dir.write("SHOTS/photo001.png", ""); // names are found without regard to case
    EXPECT_EQ(screenshot_free_name(0, name), 2);
    EXPECT_EQ(name, ".\\SHOTS\\PHOTO002.PNG");

    // Number 998 is the last: with it taken nothing is written and the number stays.
    dir.write("SHOTS/PHOTO997.PNG", "");
    EXPECT_EQ(screenshot_free_name(997, name), 998);
    dir.write("SHOTS/PHOTO998.PNG", "");
    EXPECT_EQ(screenshot_free_name(997, name), -1);
    screenshot_number = 997;
    screenshot_request();
    screenshot_save();
    EXPECT_EQ(screenshot_wanted, 0);
    EXPECT_EQ(screenshot_number, 997);
    screenshot_number = 0;
}

TEST(GotoScreen, MessageAndScreens)
{
    screen_message = "old";
    goto_screen(SCREEN_CAREER_END, nullptr, SCREEN_FLIGHT);
    EXPECT_EQ(screen_message, "");
    EXPECT_EQ(active_screen, SCREEN_CAREER_END);
    EXPECT_EQ(return_screen, SCREEN_FLIGHT);
    goto_screen(SCREEN_CAREER_END, "T", 26);
    EXPECT_EQ(screen_message, "T");
    EXPECT_EQ(return_screen, 26);
}
