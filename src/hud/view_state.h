#pragma once
#include <cstdint>

#include "core/vector3d.h"

struct DynamicObject;
struct Region;
struct ShipRecord;
struct WorldObject;

// The player's view: one of 33 view modes and the routines that change it (the view keys, the chase
// presets, the joystick hats); the screen flash and the view shake are in hud/screen_effects.h. The
// camera placement (hud/camera.h) turns this state into the frame's camera.
//
// View modes: group base + offset, with the groups command craft 0, fighter 6, shuttle 12, other craft 18
// and on foot 24, and the offsets 0 front, 1 rear, 2 left, 3 right, 4 up, 5 down; the other craft's left
// view is 30 (20 is never chosen). 31 is the external chase view, 32 the fleet-command view. The on-foot
// front view 24 is also the weapon sight.
enum : int {
    VIEW_COMMAND_CRAFT = 0,
    VIEW_FIGHTER = 6,
    VIEW_SHUTTLE = 12,
    VIEW_OTHER_CRAFT = 18,
    VIEW_ON_FOOT = 24,
    VIEW_OTHER_CRAFT_LEFT = 30,
    VIEW_EXTERNAL = 31,
    VIEW_FLEET_COMMAND = 32,
};

// Sub-modes of the external view.
enum : int {
    CHASE_LOCKED = 1,
    CHASE_FLOATING = 2,
    CHASE_STATIC = 3,
    CHASE_SPECTATOR = 4,
    CHASE_TACTICAL = 5,
    CHASE_REVERSE_TACTICAL = 6,
    CHASE_STEP = 8, // set_view_submode: step to the next sub-mode
};

// The view mode (-1 until a scenario gives the player an object) and the external sub-mode.
extern int view_mode;
extern int view_sub_mode;

// The external chase camera. `external_view` is also known as the external-view-active flag. The
// chase angles are signed binary angles (a full turn is 2^32): yaw about z, pitch about y, roll about
// x; the view sequences call them the chase heading, elevation and roll, the tactical screen its view
// angles. `chase_distance` is also the external view distance.
struct ChaseAngles {
    std::int32_t roll = 0;
    std::int32_t pitch = 0;
    std::int32_t yaw = 0;
};
extern int external_view;
extern WorldObject* camera_target; // the object the external view follows; also the remote view object
extern float chase_distance;
extern ChaseAngles chase_angles;
extern Vector3d chase_point; // the point the external camera follows, kept between frames
// The region the spectator sub-mode draws, also the region a special view keeps simulated; null unless
// the spectator start (the orbit-to-surface strike, dynamics/strike.h) set it. The strike camera steps
// with this region's update.
extern Region* spectator_region;

// The names the game loop knows them by.
inline WorldObject*& remote_view_object = camera_target;
inline Region*& view_focus_region = spectator_region;

// The free-look camera: yaw and pitch offsets (binary angles), a distance factor and two further
// offsets. Keypad 5 puts it back to these values.
struct FreeLookCamera {
    std::int32_t yaw = 0;
    std::int32_t pitch = 0;
    float distance_factor = 2.0f;
    std::int32_t offsets[2] = {};
};
extern FreeLookCamera free_look_camera;

// A view sequence or a special view takes the arrow keys: they move the external view.
extern std::uint8_t camera_override;

// The HUD is not drawn (the view-toggle flag).
extern std::uint8_t hud_hidden;

// The view last applied; -1 applies it again on the next frame.
extern int applied_view_mode;
// The mouse cursor stays hidden over the flight screen.
extern std::uint8_t cursor_hide;

// The second hat's last direction that started a chase preset: the same direction again returns to the
// front view. HAT_CENTRED when none.
extern int remembered_second_hat;

// The view keys 1..6: front (again: hide or show the HUD), left, right, rear, up, down of the player's
// group. Any key leaves the external view first; without a player object nothing else happens.
void select_view(int key);
// An object that leaves stops being the external camera's focus: with the external view shown the
// view goes to the fleet-command view (mode 32) when `command_view` is set, else, unless the object is
// the one the player controls, back to the first view of the player's group.
void camera_forget_focus(const WorldObject* object, bool command_view);
// The views forget an object: the external camera's second and third objects are cleared where they
// hold it.
void views_forget_object(WorldObject* object, int leaving);
// An object lost its target: the chase view's object (what the tactical views look at) is cleared
// when it is that object.
void chase_view_release(WorldObject* object);
// Switches to the external chase view of preset 0..6 with the sub-mode code and the distance factor.
// Preset 5 follows the player's selected object and changes nothing at all without one; nothing
// happens without a player object.
void set_chase_view(int preset, int code, float distance);
// Stores the sub-mode, or with CHASE_STEP steps it: locked, tactical, floating, reverse tactical,
// locked. Outside the external view a step keeps sub-modes 1, 2, 5 and 6.
void set_view_submode(int code);
// The joystick's hat-mode button: the primary hat switches between views (0) and the right display
// panel (1); in a craft's side or rear view the switch to 1 also asks for the front view.
void hat_view_button();
// The joystick hats, once per frame of the player's flight: the primary hat's view keys or panel
// commands, the second hat's chase presets.
void hat_view_update();

// The viewer's side of showing an object's trail emitters: false for the player's object during the
// orbit-entry, planetfall and landing view sequences (phases 5 to 8), for an object outside the region
// being viewed (the camera's region when one is set, else the player's), and for a fleet craft whose
// fleet record does not allow trails.
bool view_allows_trails(const DynamicObject* object);
