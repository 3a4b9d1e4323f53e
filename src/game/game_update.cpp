/*
 * Runs the game between two visits to the start menu: game_update repeats game_pass until a pass
 * asks to leave, then returns session_result. A pass serves the front-end screens, restarts the
 * game when no profile is loaded, draws, handles the keys, and then steps crew, timers, dynamics
 * and events. The steps share frame_ms, which is measured late in the pass, so the earlier steps
 * work with the previous measurement. Region flags must be set before the dynamics read them, and
 * the phase clocks advance before the dynamics and wrap after them. With a menu open in flight,
 * the pass ends before the world moves.
 */
#include "game/game_update.h"

#include "audio/sound.h"
#include "commands/controls.h"
#include "commands/key_commands.h"
#include "commands/keyboard.h"
#include "core/debug_log.h"
#include "core/fatal_error.h"
#include "core/integer_math.h"
#include "data/anomalies.h"
#include "game/game_main.h"
#include "game/process_start.h"
#include "game/test_hooks.h"
#include "core/render_switches.h"
#include "core/start_switches.h"
#include "game/window_proc.h"
#include "flight/docking.h"
#include "flight/object_update.h"
#include "flight/proximity.h"
#include "data/alliance.h"
#include "data/connect.h"
#include "data/language_texts.h"
#include "dynamics/collisions.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/region_update.h"
#include "effects/scenery.h"
#include "gfx/bitmaps.h"
#include "flight/player_controls.h"
#include "commands/tacops.h"
#include "crew/craft_energy.h"
#include "crew/craft_readiness.h"
#include "crew/crew_messages.h"
#include "crew/fleet_command.h"
#include "crew/launch_control.h"
#include "crew/profile_export.h"
#include "flight/view_sequences.h"
#include "onfoot/player_person.h"
#include "screens/frontend_dispatch.h"
#include "core/game_config.h"
#include "crew/gamer.h"
#include "crew/object_info.h"
#include "crew/report_queue.h"
#include "crew/ship_actions.h"
#include "crew/strategic_step.h"
#include "gfx/gfx_device.h"
#include "commands/menus.h"
#include "hud/contact_list.h"
#include "hud/g2d.h"
#include "hud/scene_draw.h"
#include "hud/view_state.h"
#include "world/awards.h"
#include "world/events.h"
#include "world/fleet_records.h"
#include "world/mission_chain.h"
#include "world/mission_files.h"
#include "world/region_lists.h"
#include "platform/paths.h"
#include "screens/profiles.h"
#include "terrain/planets.h"
#include "world/saved_game.h"
#include "world/scenario.h"

#include <algorithm>
#include <cstdio>
#include <new>


namespace {

// Scan codes of the time-skip keys.
constexpr int KEY_T = 20;
constexpr int KEY_SHIFT = 42;
constexpr int KEY_CTRL = 29;
constexpr int KEY_ALT = 56;

constexpr int LOCATION_BRIDGE = 3;

// Region flag bits that the frame sets.

ShipRecord* capital_ship()
{
    return &fleet_records[0];
}

bool paused()
{
    return open_menu_count != 0;
}

void open_frame()
{
    if (frame_scope) return;
    frame_scope = new (std::nothrow) FrameScope;
    if (!frame_scope) out_of_memory("jxmain", __LINE__);
}

void close_frame()
{
    if (!frame_scope) return;
    // The global is cleared before the destructor runs, because the destructor pumps window
    // messages and code reached from there must not find a frame that is being destroyed.
    FrameScope* scope = frame_scope;
    frame_scope = nullptr;
    delete scope;
}

// Lowers a countdown by ms, holding it at 0.
void count_down(int& timer, int ms)
{
    // A timer at 30 lowered by 100 ends at 0, not -70, so callers can test for exactly 0.
    timer = std::max(timer - ms, 0);
}

bool player_region_is_surface()
{
    return player_object && player_object->region && player_object->region->planet_surface != 0;
}

bool player_sees_far()
{
    return player_object && (player_object->view_level == 2 || player_object->view_level == 3);
}

void run_key_commands()
{
    // Keys are ignored while a view sequence flies the craft or the player is beaming up, the same
    // states in which player_dynamics_step stands still.
    if (!player_object || view_sequence_phase != 0 || player_object->action == ACTION_BEAM_UP) return;
    if (player_object == &fleet_records[FLEET_ON_FOOT])
        key_commands_on_foot();
    else
        key_commands_flight();
}

void time_skip_keys()
{
    // Shift+T runs 5 strategic steps, one minute of game time; with Ctrl it runs 50, ten minutes.
    // Alt makes n a number of minutes added straight to the clock instead.
    if (!key_down(KEY_T) || !key_down(KEY_SHIFT)) return;
    int n = 5;
    if (key_down(KEY_CTRL)) n *= 10;
    time_skip(n, key_down(KEY_ALT));
}

// A tow to a station has arrived.
void tow_arrival_step()
{
    if (!gamer || player_object != capital_ship()) return;
    // The comparison is strict: a tow due at minute 120 arrives when the clock shows 121.
    if (gamer->tow_state == 0 || gamer->tow_due >= game_clock_minutes) return;
    if (gamer->tow_state == 1) {
        crew_message(0, message_text("MAINLOOP_TOW_ARRIVE1"), nullptr, 1000, 15, 0);
        static const char* const beep[] = {"BEEP02.WAV", nullptr};
        crew_message(0, message_text("MAINLOOP_TOW_ARRIVE2"), beep, 0, 15, 3);
    }
    // Another nonzero state than 1 is cleared as well, but without the arrival messages.
    gamer->tow_due = 0;
    gamer->tow_state = 0;
}

void fleet_records_step()
{
    for (ShipRecord& record : fleet_records) {
        if (!ship_record_active(&record)) continue;
        // Bit 0x80 can outlast this step only while the fire control condition is 20 or more.
        if (fire_control_condition(&record) < 20) record.state_flags &= ~0x80;
        update_ship_records(&record);
        // Cleared after the update, so update_ship_records still sees the bit. Inactive records
        // are skipped and keep theirs.
        record.status_byte &= ~0x20;
    }
}

// The commander should command from the bridge of the capital ship; he is told once.
void bridge_check()
{
    if (!player_object) return;
    if (player_object->notice_flags & 1) player_object->notice_second = 0;
    CrewMember* commander = crew_member_by_index(0);
    ShipLocation* location = commander ? commander->location_record() : nullptr;
    if (!location || player_object != capital_ship() || ship_location_id(location) == LOCATION_BRIDGE) return;
    if (!(player_object->notice_flags & 1)) {
        char text[160];
        std::snprintf(text, sizeof text, "%s is not located on the bridge", gamer ? gamer->Name() : "");
        static const char* const beep[] = {"BEEP01.WAV", nullptr};
        crew_message(0, text, beep, 500, 15, 4);
    }
    // Bit 0 remembers that the message went out. Nothing in this step clears it, so a return to
    // the bridge does not by itself bring the message back.
    player_object->notice_flags |= 1;
}

void tick_step()
{
    if (paused()) return;
    // At most one tick is counted per pass and the rest stays as a debt: 20 ms left and a 250 ms
    // frame leave -130 after the tick, and the next passes tick until the timer is positive again.
    tick_timer_ms -= frame_ms;
    if (tick_timer_ms <= 0) {
        tick_timer_ms += 100;
        ++tick_count;
    }
}

// The floating-point precision switch around the dynamics of the original's x87 unit has nothing to do
// on x86-64: doubles are computed in SSE2 registers at their own 53-bit precision.
void dynamics_step()
{
    player_dynamics_step();
    test_hooks_frame_step("player_dynamics");
    collision_counters_clear();
    // The tactical region, when there is one, takes the focus from the player's own region.
    Region* focus_region = tacops_region ? tacops_region : player_object ? player_object->region : nullptr;
    for (Region* region = active_regions; region; region = region->next_active) {
        // REGION_SIMULATED was rebuilt by region_flags_step earlier in the same pass; regions
        // without it stand still.
        if (!(region->flags & REGION_SIMULATED)) continue;
        update_region_objects(frame_ms, region, region == focus_region ? 1 : 0);
        anomaly_update(region, frame_ms);
    }
}

void fire_minute_events()
{
    fire_events(minute_events, game_minutes());
}

void clock_blink_step()
{
    // advance_game_clock has run before this and left game_clock_ms at 0 or above. The blink is on
    // for remainders 601 to 749, about a fifth of each 750 ms.
    blink = game_clock_ms % 750 > 600 ? 1 : 0;
    // One bit out of 16 is set and moves every 100 ms: 1234 ms gives 12, so bit 12. It moves
    // downwards, because the clock counts down within the minute.
    phase_bit = 1 << ((game_clock_ms / 100) & 15);
}

// Whether something in the capital ship's region is hostile to it: objects under tow and disabled
// objects do not count.
bool capital_region_has_hostile()
{
    ShipRecord* capital = capital_ship();
    if (!capital->region) return false;
    for (WorldObject* o = capital->region->objects; o; o = o->next) {
        if (o == capital || o->disabled) continue;
        if (const DynamicObject* d = as_dynamic(o)) {
            // A tow counts only when both ends agree. An object whose towed_by names a craft that
            // tows something else is still tested for hostility.
            const DynamicObject* tower = as_dynamic(d->towed_by);
            if (tower && tower->towed == o) continue;
        }
        if (object_is_hostile(o, capital, false)) return true;
    }
    return false;
}

// A pass cut short with next is simply followed by another one. A pass that returns leave ends the
// loop, so session_result must hold the final code by then.
enum class Pass { next, leave };

Pass game_pass()
{
    // The frame statistics time each step of the frame; "present" holds the last frame's presentation.
    test_hooks_frame_step("present");
    open_frame();
    test_hooks_frame_step("open_frame");
    // Closing the window ends the game as a quit, so it is saved and shut down in order.
    if (session_result == 0 && window_close_requested()) session_result = 1;
    // A new game or a quit without saving leaves at once; a quit still passes the crew messages and
    // the front end's hand-off, whose result takes its place, and leaves below.
    if (session_result == 2 || session_result == 3) return Pass::leave;
    if (player_object) draw_crew_messages(0, 0, 0, 0);

    if (active_screen != SCREEN_FLIGHT) {
        if (active_screen == SCREEN_CAREER_END && !screen_message.empty() && screen_message[0] == 'T')
            career_end_seen = true;
        // The front end presents frames of its own, so the game's frame is finished before it and
        // a new one opened after it.
        close_frame();
        session_result = frontend_from_game();
        open_frame();
        // Coming back to flight with a status other than 0 or 1, such as the 2 or 4 set by
        // end_conditions_step, means the career is over; result 2 then returns to the outer loop.
        if (session_result == 0 && active_screen == SCREEN_FLIGHT && gamer && gamer->status != 0 && gamer->status != 1)
            session_result = 2;
    }
    if (session_result >= 1 && session_result <= 3) {
        career_end_seen = false;
        return Pass::leave;
    }

    if (loaded_profile == -1 || !player_object) {
        // The game is started only for flight. While another screen is active, the next pass
        // serves that screen first.
        if (active_screen != SCREEN_FLIGHT) return Pass::next;
        // restart can show loading screens, which draw whole frames of their own.
        close_frame();
        test_hooks_game_starting();
        restart();
        open_frame();
        export_profile();
        post_restart_step();
        test_hooks_game_started();
        if (!player_object || player_object->slot_state == 0) {
            session_result = 2;
            return Pass::leave;
        }
    }

    // The low two bits ask for a launch. They are cleared before the launch so that it happens
    // once, and the other bits are kept: 7 becomes 4.
    const int exit_option = option_exit_option();
    if (exit_option & 3) {
        option_set_exit_option(exit_option & ~3);
        launch_from_station();
    }
    if (session_result != 0) return Pass::leave;
    if (active_screen != SCREEN_FLIGHT) return Pass::next;

    if (career_end_seen && gamer && gamer->status == 0) {
        career_end_seen = false;
        // The rest of this pass still runs; frame_render and the flight block below test
        // active_screen themselves, and the front menu opens on the next pass.
        active_screen = SCREEN_FRONT_MENU;
        return_screen = SCREEN_FLIGHT;
    }
    test_hooks_frame_step("front_end_and_start");
    count_pilots_aboard_craft();
    update_fleet_command();
    test_hooks_frame_step("fleet_command");
    if (gfx_device)
        frame_render();
    else
        pump_messages();
    test_hooks_frame_step("sound");
    cockpit_timers_step();

    if (active_screen == SCREEN_FLIGHT) {
        if (paused()) {
            // The world stands still; keys, drawing and presentation go on.
            run_key_commands();
            if (gfx_device) gfx_device->EndScene();
            pump_messages();
            flip_frame();
            return Pass::next;
        }
        if (cheat_mode) time_skip_keys();
        tow_arrival_step();
        run_key_commands();
        test_hooks_frame_step("key_commands");
        fleet_records_step();
        test_hooks_frame_step("fleet_records");
    }
    // Only a quit without saving leaves in the middle of a pass. Codes 1 and 2 set by a key
    // command let this pass finish and are acted on at the start of the next.
    if (session_result == 3) return Pass::leave;

    bridge_check();
    mission_log_step();
    fighter_crew_status();
    power_balance_step();
    launch_mtd_missiles();
    fleet_slot_timers_step();
    hud_timers_step();
    tick_step();
    proximity_timer_step(frame_ms);
    // Runs before the end conditions, two of which wait for phase 0, so a sequence that ends in
    // this pass is judged in the same pass.
    view_sequence_step();
    end_conditions_step();
    test_hooks_frame_step("crew_and_timers");
    if (view_sequence_phase == 0) AnnounceProximity();
    test_hooks_frame_step("announce_proximity");
    if (player_object) std::fill(std::begin(player_object->frame_bytes), std::end(player_object->frame_bytes), 0);
    region_flags_step();
    // Reset far above the 50000 that threat_beep_step compares with, so no beep sounds unless the
    // steps in between lower it.
    threat_distance = 1073741824.0f;
    phase_clocks_advance();
    test_hooks_frame_step("region_flags");
    dynamics_step();
    test_hooks_frame_step("dynamics");
    threat_beep_step();
    phase_clocks_wrap();

    // From here on frame_ms is the new measurement; the clocks and ageing below use it, and so
    // does the next pass down to this point.
    frame_time_step();
    advance_game_clock(frame_ms, fire_minute_events);
    fire_events(ms_events, event_clock_ms);
    test_hooks_frame_step("events");
    clock_blink_step();
    strategic_timer_step();
    test_hooks_frame_step("strategic");
    klaxon_step();
    if (ship_record_active(capital_ship())) capital_ship_resource_step();
    crew_reports_step();
    bitmap_age(frame_ms, 0);
    expire_debris(frame_ms, 0);
    test_hooks_frame_step("klaxon_reports_ageing");
    close_frame();
    return Pass::next;
}

} // namespace

void player_dynamics_step()
{
    if (!paused() && player_object && view_sequence_phase == 0 && player_object->action != ACTION_BEAM_UP)
        update_player_dynamics(player_object, frame_ms);
}

int game_update()
{
    command_menu_mode = 0;
    session_result = 0;
    last_frame_time = time_ms();
    // Nothing has been measured yet, so the first pass works with a nominal 100 ms until
    // frame_time_step.
    frame_ms = 100;
    planet_texture_cache_clear();
    career_end_seen = false;

    while (game_pass() == Pass::next) {
    }
    // A pass that leaves can do so with its frame still open; this ends and presents it.
    close_frame();
    debug_printf("Leaving game_update: result %d, game minute %d, %d ms to the next\n", session_result,
                 game_clock_minutes, game_clock_ms);
    return session_result;
}

// Scales the time by a power of two and holds it within 5 to 500 ms. 16 ms at compression 3
// becomes 128, at -2 it would be 4 and becomes 5, and 100 ms at 3 would be 800 and becomes 500.
// The shift is capped at 31 so that the product fits in 64 bits.
int scale_frame_time(int raw_ms, int compression)
{
    long long t = raw_ms;
    if (compression > 0)
        t *= 1LL << std::min(compression, 31);
    else if (compression < 0)
        t >>= std::min(-compression, 31);
    return int(std::clamp(t, 5LL, 500LL));
}

void frame_time_step()
{
    const int now = time_ms();
    // Unsigned subtraction gives the right difference even when the millisecond clock wraps around
    // between two frames.
    const int raw = int(unsigned(now) - unsigned(last_frame_time));
    last_frame_time = now;
    // The klaxon clock takes the unscaled time, so its pace does not change with time compression.
    klaxon_clock_ms += raw;
    frame_ms = scale_frame_time(raw, time_compression);
}

void advance_game_clock(int ms, void (*fire_minute)())
{
    event_clock_ms += ms;
    game_clock_ms -= ms;
    // Grows by 0.01 per call, not per millisecond, so a ramp from 0 takes about 100 frames
    // whatever their length.
    if (ramp_factor < 1.0f) ramp_factor = std::min(ramp_factor + 0.01f, 1.0f);
    // A frame crosses at most one minute, but time_skip can leave the clock far below zero. At
    // -570000 the loop runs ten times, fires the minute callback for each, and ends at 30000.
    while (game_clock_ms < 0) {
        ++game_clock_minutes;
        game_clock_ms += 60000;
        if (fire_minute) fire_minute();
    }
}

void strategic_timer_step()
{
    strategic_timer_ms -= frame_ms;
    if (strategic_timer_ms < 0) {
        // The overshoot is kept, so the steps average one per 12000 ms of game time. A single test
        // is enough because frame_ms is at most 500.
        strategic_timer_ms += 12000;
        strategic_step();
    }
}

void time_skip(int n, bool add_minutes)
{
    // This way moves only the minute counter: no strategic steps run and the skipped minutes fire
    // no events.
    if (add_minutes) {
        game_clock_minutes += n;
        return;
    }
    for (int i = 0; i < n; ++i) {
        strategic_step();
        // Each step stands for 12 seconds. The clock is only lowered here; the next
        // advance_game_clock turns the deficit into minutes and their events.
        game_clock_ms -= 12000;
    }
    // The skipped time in whole minutes, in ms: 5 steps give 60000 and 50 give 600000.
    const int wreck_ms = muldiv_saturating(n, 12000, 60000) * 60000;
    for (Region* region = active_regions; region; region = region->next_active)
        for (WorldObject* o = region->objects; o; o = o->next)
            if (DynamicObject* d = as_dynamic(o)) wreck_timer_step(d, wreck_ms);
}

// Works in two modes on one clock. While klaxon_count is above 0, one sound is queued per second;
// otherwise the capital ship's region is searched for hostiles once more than 2400 ms have passed.
void klaxon_step()
{
    if (klaxon_clock_ms < 1000) return;
    if (klaxon_count != 0) {
        --klaxon_count;
        sound_queue_delayed("KLAXXON.WAV", 500);
        // The next one a second later: queued at once, the voice channel would only re-time this one.
        klaxon_clock_ms = 0;
        return;
    }
    ShipRecord* capital = capital_ship();
    if (klaxon_clock_ms <= 2400 || !ship_record_active(capital)) return;
    const bool found = capital_region_has_hostile();
    klaxon_clock_ms = 0;
    // Only the change from no hostile to a hostile raises the alarm. hostile_seen stays set until
    // a search finds none, so a lasting threat is not announced again.
    if (found && !capital->hostile_seen) {
        klaxon_count = 3;
        // Starting at 1000 lets the first of the three sounds come on the next call instead of a
        // second later.
        klaxon_clock_ms = 1000;
    }
    capital->hostile_seen = found ? 1 : 0;
}

void threat_beep_step()
{
    if (!player_object || !player_sees_far() || view_mode == 31 || view_mode == 32) return;
    if (player_object->definition && definition_is_person(player_object->definition)) return;
    count_down(threat_beep_ms, frame_ms);
    if (threat_beep_ms == 0 && threat_distance < 50000.0f) {
        // The nearer the threat, the shorter the pause: 10000 gives 450 ms, and just under 50000
        // gives about 2050.
        threat_beep_ms = int(threat_distance / 25.0f) + 50;
        sound_play("BEEP11.WAV", nullptr, nullptr, 0.0f, 0.825f, 0.0f);
    }
}

void phase_clocks_advance()
{
    for (int* clock : {&phase_clock_500, &phase_clock_250, &phase_clock_200, &phase_clock_150, &phase_clock_350,
                       &phase_clock_300, &phase_clock_400, &phase_clock_2500, &phase_clock_a, &phase_clock_b})
        *clock += frame_ms;
    // Runs a sixteenth faster than the others: 160 ms add 170. Frames under 16 ms add nothing
    // extra.
    phase_clock_fast += frame_ms + (frame_ms >> 4);
}

void phase_clocks_wrap()
{
    const struct {
        int* clock;
        int period;
    } clocks[] = {{&phase_clock_500, 500}, {&phase_clock_250, 250}, {&phase_clock_200, 200}, {&phase_clock_150, 150},
                  {&phase_clock_350, 350}, {&phase_clock_300, 300}, {&phase_clock_400, 400}, {&phase_clock_2500, 2500}};
    // A clock may rest exactly on its period, as only larger values are reduced. One subtraction
    // is not always enough: the 150 clock at 650 needs four and ends at 50.
    for (const auto& c : clocks)
        while (*c.clock > c.period) *c.clock -= c.period;
}

void cockpit_timers_step()
{
    count_down(cockpit_timer_ms, frame_ms);
    for (int i = 0; i < 4; ++i) {
        // A panel whose timer is already 0 is left alone, so its bit in panel_flags is cleared
        // only at the moment a running timer expires.
        if (panel_timers_ms[i] <= 0) continue;
        panel_timers_ms[i] -= frame_ms;
        if (panel_timers_ms[i] <= 0) {
            panel_timers_ms[i] = 0;
            panel_flags &= ~(1 << i);
        }
    }
}

void hud_timers_step()
{
    if (proximity_pause_ms != 0) count_down(proximity_pause_ms, frame_ms);
    if (screen_flash_ms >= 1) count_down(screen_flash_ms, frame_ms);
    if (zoom_sound_guard >= 1) count_down(zoom_sound_guard, frame_ms);
    count_down(priority_cycle_ms, frame_ms);
    const int before = hud_cycle_ms;
    hud_cycle_ms -= frame_ms;
    if (hud_cycle_ms < 0) hud_cycle_ms = 2000;
    // Comparing the values before and after the step catches the crossing of 1850 once per cycle,
    // whatever the frame length: 2000 to 1900 does nothing, 1900 to 1800 triggers it.
    if (before > 1850 && hud_cycle_ms <= 1850 && view_mode != 32 && player_region_is_surface()) contact_count = -1;
}

void region_flags_step()
{
    Region* player_region = player_object ? player_object->region : nullptr;
    for (Region* region = active_regions; region; region = region->next_active) {
        if (region->marks || region->mark_count > 0) {
            if (view_sequence_phase != 0)
                region_marks_clear(region);
            else
                region_marks_age(region);
        }
        // These three flags are rebuilt on each pass: cleared here, then set again for each reason
        // below that still holds.
        region->flags &= ~(REGION_SIMULATED | REGION_AROUND_CAPITAL | REGION_MOVING_SHOTS);
        if (region == player_region) region->flags |= REGION_SIMULATED | REGION_AROUND_CAPITAL;
        if (region == tacops_region) region->flags |= REGION_SIMULATED;
        // A region without a planet surface is always simulated. A planet region needs a reason,
        // such as the player, an active fleet record or a probe in it.
        if (region->planet_surface == 0) region->flags |= REGION_SIMULATED;
    }

    // Objects the HUD marked count up while the player is on a planet.
    if (player_region && player_region->planet_surface != 0) {
        // The added 1 keeps the count moving on very short frames. For 48 ms the steps are 7 with
        // the far view and 9 without.
        const int step = player_sees_far() ? frame_ms / 8 + 1 : frame_ms / 6 + 1;
        for (WorldObject* o = player_region->objects; o; o = o->next) {
            if (o->marker_counter == 0) continue;
            // Computed as an int so that passing 255 is noticed: 250 plus 7 gives 257 and resets
            // the counter to 0, which means unmarked and is skipped above.
            const int value = o->marker_counter + step;
            o->marker_counter = value > 255 ? 0 : std::uint8_t(value);
        }
    }

    ShipRecord* capital = capital_ship();
    const bool capital_in_use = ship_record_active(capital);
    if (tacops_region && capital_in_use && capital->region && tacops_region->related == capital->region)
        tacops_region->flags |= REGION_AROUND_CAPITAL;
    for (ShipRecord& record : fleet_records) {
        if (!ship_record_active(&record) || !record.region) continue;
        record.region->flags |= REGION_SIMULATED;
        if (&record == capital) record.region->flags |= REGION_AROUND_CAPITAL;
    }
    for (const ProbeSlot& slot : capital->probe_slots)
        if (slot.probe && slot.probe->region) slot.probe->region->flags |= REGION_SIMULATED | REGION_AROUND_CAPITAL;
    if (remote_view_object && remote_view_object->region)
        remote_view_object->region->flags |= REGION_SIMULATED | REGION_AROUND_CAPITAL;
    if (view_focus_region) view_focus_region->flags |= REGION_SIMULATED | REGION_AROUND_CAPITAL;
}

// The three end conditions are tested in turn and the first that holds ends the career: tested one
// after the other, a later one would overwrite the status and message of an earlier one in the same
// frame (a commander killed with his capital ship would be recorded missing, a dead one whose mission
// chain ends that frame "relieved") and save the profile twice.
// An instant action flown without a carrier has no capital ship to lose: it ends when its pilot dies or
// its scenario ends, never because the capital ship's record is unused.
// The profile is saved before the screen changes: the save takes the active screen as the return
// screen, which would send the career-end screen back to itself instead of to flight.
void end_conditions_step()
{
    const bool capital_in_use = ship_record_active(capital_ship());
    CrewMember* commander = crew_member_by_index(0);
    // The phase test covers only the lost craft, so a loss sequence plays to its end first. A
    // commander whose life factor is 0 or less ends the career even during a sequence.
    const bool commander_dead = (!ship_record_active(player_object) && view_sequence_phase == 0) ||
                                (commander && crew_life_factor(commander) <= 0);
    if (commander_dead) {
        if (gamer) gamer->status = 2;
        save_profile(0);
        goto_screen(SCREEN_CAREER_END, capital_in_use ? "K" : "D", SCREEN_FLIGHT);
    } else if (gamer && gamer->career == 0 && !gamer->lone_instant_action() && !capital_in_use &&
               view_sequence_phase == 0) {
        gamer->status = 4;
        save_profile(0);
        goto_screen(SCREEN_CAREER_END, "D", SCREEN_FLIGHT);
    } else if (acm_state == 4) {
        // Reset so that the end of the mission chain is handled once.
        acm_state = 0;
        if (!gamer || gamer->assignment != GAME_MODE_INSTANT_ACTION) save_profile(0);
        goto_screen(SCREEN_CAREER_END, "R", SCREEN_FLIGHT);
    }
}

void frame_render()
{
    // The switches follow the settings on each call, even when another screen is active and
    // nothing is drawn below.
    for (int i = 0; i < RENDER_SWITCH_COUNT; ++i)
        render_switches[i] = (game_config.*render_switch_getters[i])() ? 1 : 0;
    specular_switch = game_config.GetSpecularLighting() ? 1 : 0;
    if (active_screen != SCREEN_FLIGHT) return;

    if (view_mode != 31) {
        view_sub_mode = 2;
        if (service_award_flag) {
            // Cleared at once, so the 10 demerits are charged a single time.
            service_award_flag = 0;
            if (gamer) gamer->add_demerits(10);
        }
    }
    // On for two ticks and off for two. It keeps its last state while a menu is open.
    if (!paused()) blink_fast = tick_count % 4 < 2 ? 1 : 0;
    if (tacops_region && !remote_view_object) {
        set_cursor_visible(1);
        TacopsFrame(frame_ms);
    } else {
        // View 32 without a tactical frame to draw falls back to view 1.
        if (view_mode == 32) {
            set_cursor_visible(1);
            select_view(1);
        }
        // With free look on, the cursor is left as it was, unless it is hidden outright or view 24
        // ends free look. An open menu overrides the choice, since it is tested last.
        if (cursor_hide) {
            set_cursor_visible(0);
        } else if (view_mode == 24) {
            set_cursor_visible(0);
            free_look = 0;
        } else if (!free_look) {
            set_cursor_visible(1);
        }
        if (paused()) set_cursor_visible(1);
        draw_all();
    }
    test_hooks_frame_step("draw");
    // Taken after the drawing and before the frame is closed and presented.
    screenshot_save();
    if (player_object) sound_update_engine(player_object);
    sound_update();
}

void screenshot_request()
{
    screenshot_wanted = 1;
}

// Finds the first unused number from first on, a negative one counting as 0: 7 gives
// .\SHOTS\PHOTO007.PNG if that is free. The last number tried is 998; when none is free the result
// is -1 and name is unchanged.
int screenshot_free_name(int first, std::string& name)
{
    for (int n = std::max(first, 0); n < 999; ++n) {
        char text[32];
        std::snprintf(text, sizeof text, ".\\SHOTS\\PHOTO%03d.%s", n, "PNG");
        if (!path_exists(text)) {
            name = text;
            return n;
        }
    }
    return -1;
}

void screenshot_save()
{
    if (!screenshot_wanted) return;
    // Cleared before the attempt, so a failed one is not repeated on each frame.
    screenshot_wanted = 0;
    // Writes out the queued text so that it appears in the picture.
    if (gfx_device) gfx_device->FlushText();
    std::string name;
    const int n = screenshot_free_name(screenshot_number, name);
    if (n < 0) return;
    // The next search starts at this number and moves past it once the file exists.
    screenshot_number = n;
    capture_screenshot(name.c_str());
}

