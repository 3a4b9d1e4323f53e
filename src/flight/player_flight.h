#pragma once
#include <cstdint>

struct DynamicObject;
struct ShipRecord;
struct WheelRecord;

// The flight model of the craft the player flies by hand: the control inputs become commanded, smoothed
// and applied turn rates and a speed change (`DynamicObject::thrust`, applied along the nose by the
// movement step); the hover controls and the altitude hold; the ground movement of vehicles and taxiing
// aircraft with their wheels.

// The height below which a hovering craft over the ground climbs; the comma key lowers it while held.
extern float hover_floor;
constexpr float HOVER_FLOOR = 15.24f;
// Set to 1000 by an altitude key and counted down in ms; the key commands read it.
extern std::int32_t altitude_key_timer;

// "DefaultRollYaw" (the arrows roll, Insert and Delete yaw) and "FlightDynamics" (the turn smoothing) of
// the game's settings.
bool default_roll_yaw_setting();
int flight_dynamics_setting();

// The top speed of the object's definition, raised by the speed boost of cheat mode; at most 10000000.
std::int32_t max_thrust(const DynamicObject* object);

// Turn rates, the hover controls and the altitude hold of a craft in the air or in space, then the
// physics.
void player_flight_controls(ShipRecord* record, int frame_ms);
// The speed change toward the commanded speed and the turns of the applied rates over s seconds.
void apply_flight_physics(ShipRecord* record, float s);
// The ground movement of a vehicle, a grounded aircraft or a landed craft over s seconds.
void ground_dynamics(ShipRecord* record, float s);
// Rolls a wheel by its spin factor times the distance and steers it (a front wheel) by steer degrees.
void wheel_spin(WheelRecord* wheel, float distance, float steer);
