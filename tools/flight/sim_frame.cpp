// The simulation harness's frame: what the game's frame loop runs around the dynamics, the straight
// mover, the player's input from the script, the sound channels, and the run of the frames.
#include "tools/flight/sim_internal.h"

#include "audio/sound.h"
#include "audio/sound_system.h"
#include "commands/object_queries.h"
#include "core/angles.h"
#include "core/frame_state.h"
#include "core/game_config.h"
#include "core/game_random.h"
#include "core/message_pump.h"
#include "core/render_switches.h"
#include "core/resource_set.h"
#include "crew/craft_energy.h"
#include "crew/craft_status.h"
#include "crew/crew_member.h"
#include "crew/crew_messages.h"
#include "crew/ship_location.h"
#include "data/alliance.h"
#include "data/anomalies.h"
#include "data/asset_classes.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/collisions.h"
#include "dynamics/destruction.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/motion_helpers.h"
#include "dynamics/region_update.h"
#include "dynamics/weapon_flight.h"
#include "dynamics/weapon_mounts.h"
#include "effects/effect_definitions.h"
#include "effects/effect_list.h"
#include "effects/particle_effects.h"
#include "flight/docking.h"
#include "flight/object_update.h"
#include "flight/player_controls.h"
#include "flight/proximity.h"
#include "flight/steering.h"
#include "flight/tactical_walk.h"
#include "flight/view_sequences.h"
#include "game/game_update.h"
#include "gfx/gfx_device_base.h"
#include "hud/view_state.h"
#include "onfoot/player_person.h"
#include "platform/audio/audio_device.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "terrain/terrain_height.h"
#include "tools/crew/commander_helpers.h"
#include "world/fleet_records.h"
#include "world/region_lists.h"

#include <strings.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <unordered_set>

using namespace sim_harness_detail;

namespace sim_harness_detail {

// ---------------------------------------------------------------------------------------------------
// The frame.

SimRun* active_run = nullptr;

// The objects whose steer point or thrust a script holds skip the tactical step.
bool held_tactical_step(DynamicObject* o)
{
    if (!active_run) return false;
    for (const SimRun::Named& n : active_run->objects) {
        if (n.object != o) continue;
        if (n.held.walk) {
            // As the tactical walk runs a person toward its point: the walk step, then the turn.
            steer_point = Vector3d(n.held.walk_at[0], n.held.walk_at[1], n.held.walk_at[2]);
            steer_point_valid = 1;
            o->goal_distance = static_cast<float>(steer_point.Minus(own_position).Length());
            walk_services.combat_step(o, nullptr);
            walk_services.aim_and_fire(o);
            return true;
        }
        if (!n.held.steer && !n.held.thrust) return false;
        if (n.held.steer) {
            steer_point = Vector3d(n.held.steer_at[0], n.held.steer_at[1], n.held.steer_at[2]);
            steer_point_valid = 1;
            o->goal_distance = static_cast<float>(steer_point.Minus(own_position).Length());
        }
        if (n.held.thrust) {
            o->thrust = n.held.thrust_value;
            o->status_flags &= static_cast<std::uint8_t>(~0x10); // a thrust the step sets survives the frame
        }
        if (n.held.steer) steer_craft(o, static_cast<float>(frame_ms) * 0.001f);
        return true;
    }
    return false;
}

// The straight mover: objects fly along their velocity, and missiles by their own flight: the guided
// step while they have a target (or fall onto a surface), the unguided step otherwise.
// The weapon timers of the per-object update at full readiness (tube reloads and lock counts, the gun
// delay and the turret timers), then the tubes of stations and the turrets.
void weapon_steps(DynamicObject* o, int ms)
{
    const ObjectDefinition* def = o->definition;
    if (!def) return;
    auto count_down = [ms](std::int32_t& timer) { timer = timer > ms ? timer - ms : 0; };
    if (o->missile_tubes && !object_is_immobile(o)) {
        for (int i = 0; i < def->tube_count; ++i) {
            MissileTube& tube = o->missile_tubes[i];
            if (tube.reload_ms != 0)
                count_down(tube.reload_ms);
            else if (tube.lock_ms != 0)
                tube.lock_ms += ms;
        }
    }
    count_down(o->gun_ready_ms);
    if (o->turrets) {
        for (int i = 0; i < def->turret_count; ++i) {
            Turret& turret = o->turrets[i];
            count_down(turret.hold_ms);
            if (!turret.target) turret.beam_ms = 0;
            if (turret.beam_ms != 0) {
                count_down(turret.beam_ms);
                if (turret.beam_ms == 0 && def->gun_reload_ms > 0)
                    turret.reload_ms = def->gun_reload_ms + game_rand() % def->gun_reload_ms;
            }
            count_down(turret.reload_ms);
            count_down(turret.retarget_ms);
        }
    }
    if (def->turret_count <= 0 || o == player_object) return;
    if (object_is_station(o)) update_missile_tubes(o);
    update_turrets(o);
}

// An object marked `engage` flies on, with the movement work values aimed at its target, and asks for
// the engagement step.
void engage_work_values(DynamicObject* o)
{
    if (!active_run || !o->target) return;
    for (const SimRun::Named& n : active_run->objects) {
        if (n.object != o || !n.engage) continue;
        work_position = o->position;
        work_goal_point = o->target->position;
        work_steer_point = o->target->position;
        work_steer_valid = 1;
        engage_request = 1;
        return;
    }
}

void straight_mover(DynamicObject* o, int ms)
{
    if (!object_is_missile(o)) {
        straight_line_update(o, ms);
        engage_work_values(o);
        weapon_steps(o, ms);
        return;
    }
    // The collision pass sweeps each object from where the frame's move started to where it ended.
    o->frame_start_position = o->position;
    own_position = o->position;
    if (o->target || (o->mission == MISSION_OTS_TARGET_LOCK && o->region && o->region->planet_surface))
        guided_missile_step(o, ms);
    else
        unguided_missile_step(o, static_cast<float>(ms) * 0.001f);
    if (o->launcher_hold_ms != 0) {
        o->launcher_hold_ms -= ms;
        if (o->launcher_hold_ms < 0) {
            o->launcher_hold_ms = 0;
            o->launcher = nullptr;
        }
    }
}

// The player's keys, stick and throttle come from the script's spans that cover the frame.
void sim_player_input(PlayerInput& in)
{
    if (!active_run) return;
    const std::string name = active_run->NameOf(player_object);
    // The person on foot looks with the mouse in a 640x480 window; the pointer rests at its centre.
    if (player_object && player_object->is_on_foot) {
        in.view_mode = VIEW_ON_FOOT; // as the game sets it when the player takes the person
        in.screen_width = 640;
        in.screen_height = 480;
        in.mouse_x = 320;
        in.mouse_y = 240;
    }
    for (const SimRun::InputSpan& span : active_run->inputs) {
        if (active_run->frame < span.from || active_run->frame > span.to) continue;
        if (span.kind == SimRun::InputSpan::mouse) {
            in.screen_width = 640;
            in.screen_height = 480;
            in.mouse_x = span.value;
            in.mouse_y = span.n;
            in.mouse_buttons = span.buttons;
            continue;
        }
        if (span.name != name) continue;
        switch (span.kind) {
        case SimRun::InputSpan::keys:
            for (int code : span.codes) in.keys[code] = 1;
            break;
        case SimRun::InputSpan::axis: in.axis[span.n] = span.value; break;
        case SimRun::InputSpan::throttle: in.throttle = span.value; break;
        case SimRun::InputSpan::mouse: break;
        }
    }
}

// What the frame loop runs around the dynamics; the region is the one the player watches.
void run_frame(Region* region, int ms)
{
    frame_ms = ms;
    phase_clocks_advance();
    void (*const saved_source)(PlayerInput&) = player_input_source;
    player_input_source = sim_player_input;
    player_dynamics_step();
    player_input_source = saved_source;
    fleet_slot_timers_step();
    proximity_timer_step(ms);
    view_sequence_step();
    if (view_sequence_phase == 0) AnnounceProximity();
    // As the frame update does: the region is simulated, and the moving-shots bit is the frame's own.
    region->flags = static_cast<std::int16_t>((region->flags & ~REGION_MOVING_SHOTS) | REGION_SIMULATED);
    void (*const saved_step)(DynamicObject*, int) = object_update_step;
    if (active_run && active_run->straight_mover) object_update_step = straight_mover;
    collision_counters_clear();
    const bool timed = active_run && active_run->timed_from_frame > 0 && active_run->frame >= active_run->timed_from_frame;
    const auto started = timed ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point();
    update_region_objects(ms, region, 1);
    // A region the run's objects jumped or were moved into runs after the run's own.
    for (Region* other = active_regions; other; other = other->next_active)
        if (other != region && other->objects) update_region_objects(ms, other, 1);
    if (timed)
        active_run->region_update_seconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    object_update_step = saved_step;
    for (Region* r = active_regions; r; r = r->next_active) anomaly_update(r, ms);
    if (active_run && active_run->fleet_update)
        for (ShipRecord& record : fleet_records)
            if (ship_record_active(&record)) update_ship_records(&record);
    phase_clocks_wrap();
    if (ramp_factor < 1.0f) ramp_factor = std::min(ramp_factor + 0.01f, 1.0f);
}

} // namespace sim_harness_detail

namespace {

int sound_frame = 0;

void note_sound(int channel, SoundEvent event, const char* name)
{
    if (event != SoundEvent::start) return;
    queued_messages.push_back("sound " + std::to_string(sound_frame) + " " + std::to_string(channel) + " " + name);
}

// The sound channels of a run: on a loopback device that each frame renders for its time, with the
// bridge chatter off (its clips would fill the trace). A sound that starts shows in the trace.
class SimSound {
  public:
    SimSound()
    {
        effects_ = game_config.GetBool("Effects");
        chatter_ = game_config.GetBool("BridgeCommsChatter");
        game_config.SetBool("Effects", true);
        game_config.SetBool("BridgeCommsChatter", false);
        kind_ = sound_device_kind;
        sound_device_kind = AudioDeviceKind::loopback;
        sound_frame = 0;
        sound_event_observer = note_sound;
        // The sound's choices (the playlist's order among them) draw from a generator of their own.
        sound_init();
    }
    ~SimSound()
    {
        sound_event_observer = nullptr;
        sound_stop_all_channels();
        sound_shutdown();
        delete sound_channel_manager;
        sound_channel_manager = nullptr;
        delete sound_system;
        sound_system = nullptr;
        effects_on = music_on = 0;
        sound_device_kind = kind_;
        game_config.SetBool("Effects", effects_);
        game_config.SetBool("BridgeCommsChatter", chatter_);
    }
    void Frame(int frame, int ms, bool engine)
    {
        sound_frame = frame;
        if (engine && player_object) sound_update_engine(player_object);
        sound_update();
        const long total = long(ms) * audio_loopback_rate + remainder_;
        remainder_ = total % 1000;
        std::vector<std::int16_t> block(std::size_t(total / 1000) * 2);
        audio_render(block.data(), int(total / 1000));
    }
    void At(int frame) { sound_frame = frame; }

  private:
    bool effects_ = false, chatter_ = false;
    AudioDeviceKind kind_ = AudioDeviceKind::system_default;
    long remainder_ = 0;
};

} // namespace

bool SimRun::Run(std::FILE* out, std::string& error)
{
    active_run = this;
    tactical_step_hook = held_tactical_step;
    frame = 0;
    fill_sine_table();
    // Who is hostile to whom, as the game's start-up builds it; its draws leave the run's generator alone.
    const std::uint32_t rand_state = game_rand_state();
    alliance_init();
    game_rand_set_state(rand_state);
    ramp_factor = 0.0f; // a world start
    // The view and the mouse look start as a new game has them.
    view_mode = -1;
    external_view = 0;
    pitch_accumulator = 0;
    free_look_active = 0;
    recentre_mouse = 0;
    for (int* clock : {&phase_clock_500, &phase_clock_250, &phase_clock_200, &phase_clock_150, &phase_clock_350,
                       &phase_clock_300, &phase_clock_400, &phase_clock_2500})
        *clock = 0;
    ends.clear();
    // The collision counters are the frame's: frame 0 prints them before any frame of this run cleared them.
    collision_counters_clear();
    // Without the game's settings the player's flight reads the defaults of a new configuration.
    const bool own_settings = !game_config.FindSetting("DefaultRollYaw");
    if (own_settings) {
        game_config.SetSettings(game_settings, game_setting_count);
        game_config.SetBool("DefaultRollYaw", true);
        game_config.SetInt("FlightDynamics", 0);
    }
    // The effect definitions of the game directory, as the graphics start-up reads them.
    {
        std::ifstream sfx(path_resolve("qxsfx.ini"));
        EffectDefinitionStore::Load(sfx);
    }
    const ObjectEndObserver was_ending = object_end_observer;
    object_end_observer = note_object_end;
    SimSound sound;
    const MessageObserver was_observing = message_observer;
    message_observer = note_queued_message;
    queued_messages.clear();
    screen = active_screen;
    screen_text = screen_message;
    question = 0;
    const std::uint8_t was_off = collision_detect_off;
    const int was_evacuation = evacuation_setting;
    collision_detect_off = no_collide ? 1 : 0;
    // The wall clock is a manual one that starts the run at time_ms 0 and moves by the frame time, so
    // that what it paces repeats.
    const bool clock_was_manual = platform_clock_is_manual();
    const std::uint32_t clock_was = platform_clock_ms();
    platform_clock_set_manual(0);
    platform_clock_set_manual(0u - static_cast<std::uint32_t>(time_ms()));
    const std::uint8_t leak_fx_was = render_switches[SWITCH_LEAK_DAMAGE_FX];
    // Persons walk by the on-foot steps unless the script asks for the plain walker.
    const WalkServices was_walking = walk_services;
    walk_services = default_walk_services();
    trace_out = out;

    // The set-up draws from the generator as a fresh process would (its state at the start), so that what it
    // makes does not depend on the runs before it in the process; `seed` seeds it again before frame 1.
    game_srand(1);
    bool ok = true;
    for (const SimDirective& d : directives) {
        if (d.frame != 0) continue;
        if (!(ok = Execute(d, error))) break;
        AdoptNew();
        note_screen(*this);
    }
    if (ok && !region) {
        error = "no region given";
        ok = false;
    }
    if (forced_frames >= 0) frames = forced_frames;
    if (forced_frame_ms > 0) frame_ms = forced_frame_ms;
    if (ok) {
        if (seeded) game_srand(seed);
        const std::uint64_t draws_before = game_rand_draws();
        effects_seen_ = std::unordered_set<const void*>(effect_list.Effects().begin(), effect_list.Effects().end());
        std::fprintf(out, "frame 0\n");
        PrintCalls(out);
        Print(out);
        for (frame = 1; ok && frame <= frames; ++frame) {
            sound.At(frame);
            for (const SimDirective& d : directives) {
                if (d.frame != frame) continue;
                if (!(ok = Execute(d, error))) break;
                AdoptNew();
            }
            if (!ok) break;
            note_screen(*this);
            platform_clock_advance(static_cast<std::uint32_t>(frame_ms));
            run_frame(region, frame_ms);
            sound.Frame(frame, frame_ms, engine_sound);
            NoteEffects();
            ForgetSwept();
            AdoptNew();
            note_screen(*this);
            // A frame shows when it is due or when something was called that the trace observes.
            const bool due = frame % print_every == 0;
            if (!due && !CallsDue()) {
                ends.clear();
                continue;
            }
            std::fprintf(out, "frame %d\n", frame);
            PrintCalls(out);
            if (due) Print(out);
        }
        if (ok) std::fprintf(out, "rand_draws %llu\n", static_cast<unsigned long long>(game_rand_draws() - draws_before));
    }
    object_end_observer = was_ending;
    ends.clear();
    EffectDefinitionStore::Reset();
    message_observer = was_observing;
    collision_detect_off = was_off;
    evacuation_setting = was_evacuation;
    if (clock_was_manual)
        platform_clock_set_manual(clock_was);
    else
        platform_clock_set_real();
    render_switches[SWITCH_LEAK_DAMAGE_FX] = leak_fx_was;
    terrain_engine_stand_in = {};
    walk_services = was_walking;
    if (own_settings) game_config.SetSettings(nullptr, 0);
    return ok;
}
