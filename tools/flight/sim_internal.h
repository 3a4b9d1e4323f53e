#pragma once
// What the files of the simulation harness share: the directive table's entry and the directives, the
// fields by name, the number readers and value texts, and the run's state between frames. Only the
// harness's own files include it; everyone else uses tools/flight/sim_harness.h.
#include "tools/flight/sim_harness.h"

#include "core/vector3d.h"
#include "dynamics/destruction.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct CrewMessage;
struct ShipRecord;

namespace sim_harness_detail {

// ---- Numbers (sim_fields.cpp)
bool parse_double(const std::string& text, double& out);
bool parse_int(const std::string& text, std::int64_t& out);

// ---- Fields by name (sim_fields.cpp)
struct FieldRef {
    // name, tracked (the count of tracked contacts) and slots (the launch slots' states): read only
    // region (the object's region by name) and player (the fleet slot the player controls): read only
    // height (over the ground under the object) and posture (a person's): read only
    // path_fraction (of the object's hyperspace transit): read only
    // water_level, life_factor (of the person's crew member) and base_distance (to the nearest base of
    // its region): read only
    // onfoot (a person's gait, eye, caption, animation, armor_limit, role and kit, by the field's name):
    // read only
    enum Kind { none, i8, u8, i16, i32, u32, f32, f64, vec3, link, name, tracked, slots, region, player, height,
                posture, path_fraction, water_level, life_factor, base_distance, onfoot } kind = none;
    void* p = nullptr;
};

struct Field {
    const char* name;
    FieldRef (*ref)(DynamicObject*);
};

const Field* find_field(const std::string& name);
FieldRef shot_field_ref(MovingObject* s, const std::string& name);
ShipRecord* record_of(DynamicObject* o);
std::string number_text(double v, int precision);
int tracked_count(const DynamicObject* o);
std::string slot_states(const DynamicObject* o);
std::string quoted(const char* text);
std::string vector_text(const Vector3d& v, int precision);
std::string onfoot_text(const std::string& field, DynamicObject* o, int precision);
std::string base_distance_text(const DynamicObject* o, int precision);

// ---- The frame (sim_frame.cpp)
extern SimRun* active_run;
bool held_tactical_step(DynamicObject* o);

// ---- The trace (sim_trace.cpp, sim_run.cpp)
// The lines of crew messages, screens and sounds seen since the last printed frame.
extern std::vector<std::string> queued_messages;
void note_queued_message(const CrewMessage& m);
void note_screen(SimRun& run);
void note_object_end(ObjectEnd how, WorldObject* object, WorldObject* culprit, int pods, const char* reason);

// ---- Directives (sim_directives.cpp: the table and shared helpers)
using Words = std::vector<std::string>;

struct DirectiveKind {
    const char* name;
    int min_words; // after the directive's name
    int max_words; // -1: any number
    bool (*run)(SimRun& run, const Words& w, std::string& error);
};

bool need_region(SimRun& run, std::string& error);
bool int_arg(const std::string& text, const char* what, std::int64_t min, std::int64_t max, std::int64_t& out,
             std::string& error);
bool vector_args(const Words& w, std::size_t at, Vector3d& out, std::string& error);
DynamicObject* object_arg(SimRun& run, const std::string& name, std::string& error);
bool setup_only(const std::string& name);
const DirectiveKind* find_kind(const std::string& name);
SimRun::Named* named_arg(SimRun& run, const std::string& name, std::string& error);
Region* region_named(const std::string& name);
void name_fleet_record(SimRun& run, ShipRecord* record);
bool fleet_slot_arg(const std::string& text, std::int64_t min, int& slot, std::string& error);
// Ends the planet of `padscene` (sim_on_foot.cpp) and gives the game its instance lists back.
void end_pad_planet();

// sim_objects.cpp
bool do_region(SimRun& run, const Words& w, std::string& error);
bool do_frame_ms(SimRun& run, const Words& w, std::string& error);
bool do_frames(SimRun& run, const Words& w, std::string& error);
bool do_seed(SimRun& run, const Words& w, std::string& error);
bool do_object(SimRun& run, const Words& w, std::string& error);
bool do_shot(SimRun& run, const Words& w, std::string& error);
bool do_hit(SimRun& run, const Words& w, std::string& error);
bool do_kill(SimRun& run, const Words& w, std::string& error);
bool do_vanish(SimRun& run, const Words& w, std::string& error);
bool do_launch_slot(SimRun& run, const Words& w, std::string& error);
bool do_launch(SimRun& run, const Words& w, std::string& error);
bool do_mover(SimRun& run, const Words& w, std::string& error);

// sim_control.cpp
bool do_set(SimRun& run, const Words& w, std::string& error);
bool do_order(SimRun& run, const Words& w, std::string& error);
bool do_steer(SimRun& run, const Words& w, std::string& error);
bool do_thrust(SimRun& run, const Words& w, std::string& error);
bool do_keys(SimRun& run, const Words& w, std::string& error);
bool do_mouse(SimRun& run, const Words& w, std::string& error);
bool do_axis(SimRun& run, const Words& w, std::string& error);
bool do_throttle(SimRun& run, const Words& w, std::string& error);
bool do_print(SimRun& run, const Words& w, std::string& error);
bool do_quiet(SimRun& run, const Words& w, std::string& error);
bool do_engage(SimRun& run, const Words& w, std::string& error);
bool do_tracked(SimRun& run, const Words& w, std::string& error);
bool do_records(SimRun& run, const Words& w, std::string& error);
bool do_engine_sound(SimRun& run, const Words& w, std::string& error);

// sim_navigation.cpp
bool do_fleet(SimRun& run, const Words& w, std::string& error);
bool do_commander(SimRun& run, const Words& w, std::string& error);
bool do_switch(SimRun& run, const Words& w, std::string& error);
bool do_jump(SimRun& run, const Words& w, std::string& error);
bool do_contents(SimRun& run, const Words& w, std::string& error);
bool do_hyperspace(SimRun& run, const Words& w, std::string& error);
bool do_transfer(SimRun& run, const Words& w, std::string& error);
bool do_waypoint_at(SimRun& run, const Words& w, std::string& error);
bool do_dock(SimRun& run, const Words& w, std::string& error);
bool do_select(SimRun& run, const Words& w, std::string& error);
bool do_answer(SimRun& run, const Words& w, std::string& error);
bool do_autopilot(SimRun& run, const Words& w, std::string& error);
bool do_terrain(SimRun& run, const Words& w, std::string& error);
bool do_waypoint_append(SimRun& run, const Words& w, std::string& error);

// sim_on_foot.cpp
bool do_gear(SimRun& run, const Words& w, std::string& error);
bool do_post(SimRun& run, const Words& w, std::string& error);
bool do_beam(SimRun& run, const Words& w, std::string& error);
bool do_padscene(SimRun& run, const Words& w, std::string& error);
bool do_menu(SimRun& run, const Words& w, std::string& error);
bool do_beamdown(SimRun& run, const Words& w, std::string& error);
bool do_eject(SimRun& run, const Words& w, std::string& error);
bool do_leave(SimRun& run, const Words& w, std::string& error);
bool do_stance(SimRun& run, const Words& w, std::string& error);
bool do_walkto(SimRun& run, const Words& w, std::string& error);
bool do_walker(SimRun& run, const Words& w, std::string& error);
bool do_prime(SimRun& run, const Words& w, std::string& error);
bool do_fire(SimRun& run, const Words& w, std::string& error);
bool do_stop(SimRun& run, const Words& w, std::string& error);
bool do_waypoint(SimRun& run, const Words& w, std::string& error);
bool do_leak_damage_fx(SimRun& run, const Words& w, std::string& error);
bool do_evacuation(SimRun& run, const Words& w, std::string& error);
bool do_instance(SimRun& run, const Words& w, std::string& error);
bool do_cargo(SimRun& run, const Words& w, std::string& error);
bool do_care(SimRun& run, const Words& w, std::string& error);
bool do_gesture(SimRun& run, const Words& w, std::string& error);
bool do_use(SimRun& run, const Words& w, std::string& error);

} // namespace sim_harness_detail
