#pragma once
#include <cstdint>

#include "core/vector3d.h"
#include "hud/view_state.h"

struct ShipRecord;
struct DynamicObject;

// The view sequences that fly the controlled craft: a phase and its timer. Phases: 0 none, 1 climb to
// orbit, 2 launch from a station, 3 loss of the controlled craft, 4 loss of the capital ship, 5 orbit
// entry, 6 planetfall descent, 7 landing.
enum : int {
    SEQUENCE_NONE = 0,
    SEQUENCE_CLIMB = 1,
    SEQUENCE_LAUNCH = 2,
    SEQUENCE_CRAFT_LOSS = 3,
    SEQUENCE_SHIP_LOSS = 4,
    SEQUENCE_ORBIT_ENTRY = 5,
    SEQUENCE_DESCENT = 6,
    SEQUENCE_LANDING = 7,
};
extern int view_sequence_phase;
extern int view_sequence_timer; // ms left in the phase

// The chase camera the sequences drive: the heading, elevation and roll are the external view's chase
// angles (binary angles), the zoom step is added to the chase distance each frame of a craft loss.
inline std::int32_t& chase_heading = chase_angles.yaw;
inline std::int32_t& chase_elevation = chase_angles.pitch;
inline std::int32_t& chase_roll = chase_angles.roll;
extern float chase_zoom_step;
// The climb's start point in space and the orbit point it flies from. The climb is watched by the static
// external camera, which stands at the chase point (hud/view_state.h).
extern Vector3d climb_start_point;
extern Vector3d climb_orbit_point;

// Once a frame: moves the camera by phase and ends the phase when its time is up (at once without a
// camera target).
void view_sequence_step();
// Ends the current phase, or starts the next one of a planetfall.
void view_sequence_advance();
// The controlled fighter or shuttle is lost (two entries of one operation).
void begin_loss_view_sequence();
void begin_loss_view_sequence_2();
// The capital ship is lost: control passes to it and the camera circles it.
void begin_ship_loss_view_sequence();
// The controlled craft enters orbit of the planet at that position and descends. Nothing starts when
// the craft's planet data has no planet object.
void begin_planetfall(const Vector3d& planet);
// The end of the orbit entry: the craft enters the planet region.
void enter_planet_from_orbit();
// The controlled craft climbs from its planet region back into orbit of the planet.
void climb_to_space();
// The yes answer to the return-to-space question: climbs for careers 0, 2 and 9 in a planet region.
void answer_return_to_space(int yes);
// The special-effects emitter of the model's cockpit node, attached or removed once.
void start_cockpit_emitter(DynamicObject* object);
void stop_cockpit_emitter(DynamicObject* object);

// The launch sequence of the controlled craft: the view (2 or 3) and the sequence's time.
void begin_launch_view_sequence(int view, int ms);
// A craft of fleet slots 0..16 has entered its orbit: a fixed orbit when one was ordered, else it flies
// on; the controlled craft hears which.
void orbit_reached(DynamicObject* object);
