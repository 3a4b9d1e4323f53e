#pragma once

#include <cstdint>

#include "commands/order_request.h"
#include "core/vector3d.h"
#include "hud/contact_list.h"

struct Mzone;
struct MzoneScene;
struct Region;
struct Transform;
struct WorldObject;

// The tactical-operations screen: one region seen as a map through a camera of its own. The screen is
// open while view mode 32 shows a region (tacops_region); its frame replaces the scene drawing.

// The region the screen shows, null while it is closed; the fleet-command view's region.
inline Region*& tacops_region = command_view_region;
// The object chosen on the tactical screen or from a menu, null when none: tacops_selected_object, the
// order request's commanded_object (commands/order_request.h).
// The region the tactical screen last drew; only that screen sets it.
extern Region* tacops_drawn_region;
// The region the view-region order opened last; the screen may keep showing it.
extern Region* view_order_region;

// The view: the point the camera looks at (map coordinates on planets), its distance (1.5 .. 2^31), the
// view mode and the object the camera follows. The view angles are the chase angles (hud/view_state.h).
enum : int {
    TACOPS_SPACE = 0, // free view of a space region
    TACOPS_MAP = 1,   // a whole planet as a flat map
    TACOPS_ZONE = 2,  // one mission-zone cell, zoom 204800
    TACOPS_CLOSE = 3, // the surface close up, zoom 25600 or less
};
constexpr float TACOPS_ZOOM_MIN = 1.5f;
constexpr float TACOPS_ZOOM_MAX = 2147483648.0f;
constexpr float TACOPS_ZONE_ZOOM = 204800.0f;
constexpr float TACOPS_CLOSE_ZOOM = 25600.0f;
constexpr std::int32_t TACOPS_LOOK_DOWN = std::int32_t(0xC0000000u); // pitch -90 degrees

extern Vector3d tacops_camera;
extern float tacops_zoom;
extern int tacops_view_mode;
extern WorldObject* tacops_follow_object;
extern Mzone* tacops_selected_zone;
extern std::uint8_t tacops_zone_selected; // the selected zone's scene placements are shown
extern int tacops_zone_origin[2];         // map y and map x of the selected zone's corner
extern unsigned tacops_anim_ms;           // since the last view change; drives the reveals and the grid
extern Vector3d tacops_cursor_world;      // the map point under the cursor
extern Vector3d tacops_drag_anchor;       // the map point where a left drag started
extern std::uint8_t tacops_first_use;     // the camera has been reset once
// The display flags (0x1 labels, 0x2 effects pass, 0x4 planet picture, 0x8 flight-path trails, 0x10 grid
// and stalks, 0x20 waypoints, 0x80 target window, ...) and the object classes the contact list admits.
extern int tacops_display_flags;
extern int tacops_object_filter;
constexpr int TACOPS_DISPLAY_FLAGS_START = 0x7F;
constexpr int TACOPS_OBJECT_FILTER_START = 0x7F7FFD;
// The status line of the screen's bottom bar, null for none.
extern const char* tacops_status_text;
// The lines the grid drew in the last frame.
extern int tacops_grid_lines;

// One saved view of the history (newest first).
struct TacopsViewState {
    TacopsViewState* next = nullptr;
    Vector3d camera;
    std::int32_t yaw = 0, pitch = 0, roll = 0;
    std::int32_t mode = 0;
    float zoom = 0.0f;
    Region* region = nullptr; // recorded, never restored
    WorldObject* follow = nullptr;
    Mzone* zone = nullptr;
    std::uint8_t zone_shown = 0;
};
extern TacopsViewState* tacops_view_history;
int tacops_history_depth();

// The mouse as the screen sees it: its own copy of the cursor and buttons, taken by each frame, and the
// state of its drags.
struct TacopsMouseState {
    int x = 0, y = 0;
    int buttons = 0;              // bit 0 left, bit 1 right
    int buttons_seen = 0;         // the buttons already counted as pressed
    float unprojection_zoom = 1.0f;
    int previous_x = 0, previous_y = 0;  // the cursor at the last call
    std::uint8_t left_down = 0, right_down = 0;
    std::uint8_t left_moved = 0, right_moved = 0; // moved while that drag was armed
    std::uint8_t left_armed = 0, right_armed = 0; // a pan (left) or rotation (right) drag is on
    std::uint8_t click_consumed = 0;              // the left press belongs to the target window
    int in_window = 0;                            // the drag started in the target window
    int drag_start_x = 0, drag_start_y = 0;
    std::int32_t drag_start_angles[2] = {};
    int zoom_start_y = 0;
    float zoom_start = 0.0f;
};
extern TacopsMouseState tacops_mouse;
// The screen ignores the mouse until both buttons are up: the flag that a click on a hot spot or a
// choice that closes the menus raises, so that the click does nothing else.
extern std::uint8_t menu_click_consumed;
inline std::uint8_t& tacops_wait_release = menu_click_consumed;

// The target camera window, the stores page and the craft-selection limit.
extern float tacops_target_zoom;
extern std::int32_t tacops_target_angles[2];
extern std::uint8_t tacops_target_dragging;
extern std::int8_t tacops_manifest_page; // the stores page of the target window
extern int craft_select_limit;

// One pickable thing the frame drew: a contact (kind 0), a waypoint at a position (1) or on a target
// (2), a mission zone of the planet map (3), a scene placement of the selected zone (4).
struct TacopsMark {
    std::int32_t screen_x = 0;
    std::int32_t screen_y = 0;
    std::int32_t reference = 0; // contact index, craft group, zone index or placement index
    std::int32_t sub_index = 0; // waypoint index for kinds 1 and 2
    std::int32_t kind = 0;
    Vector3d world_position;
    std::int32_t picked = 0;
    // Kind 0: the object the mark was drawn for. The contact list may be rebuilt between the drawing
    // and the pick, so the index alone could name another object; null once the object left.
    WorldObject* object = nullptr;
};
constexpr int TACOPS_MARK_CAPACITY = 2048;
extern TacopsMark tacops_marks[TACOPS_MARK_CAPACITY];
extern int tacops_mark_count;

// Appends a mark (null when the table is full); a contact mark takes its object from the contact list.
TacopsMark* TacopsAddMark(int screen_x, int screen_y, int reference, int sub_index, int kind, int world_x,
                          int world_y, int world_z);
// The mark nearest the cursor within 10 pixels, or -1; `count` gets how many lie within reach and the
// corners the box around their reach (left alone when none does).
int TacopsPick(Vector3d& min_corner, Vector3d& max_corner, int& count);
// The n-th mission zone of the current planet, null when its list is shorter.
Mzone* tacops_mzone_by_index(int n);
// The tactical-operations screen drops every reference to an object that goes away.
void TacopsForgetObject(WorldObject* object);

// The view operations.
void TacopsPushView();
void TacopsPopView();
void TacopsClearHistory();
void TacopsSetZoom(float zoom);
void TacopsStepViewMode();
void TacopsZoomOut();
void TacopsZoomIn();
void TacopsHome();
void TacopsZoomToZone(Mzone* zone, std::uint8_t keep_zoom);
void TacopsZoomToScene(MzoneScene* placement);
// Resets the view to mode 0 and opens the screen (view mode 32); full (or the first use) also puts the
// camera back to the origin at the largest zoom.
void TacopsResetView(int full);
// Forgets the screen's views, history and selections (a new world).
void TacopsResetAll();
// The point lies on the current planet's map (the half-width map in map mode 1).
bool tacops_point_on_map(double x, double y, int map_mode);
// Opens the screen on the player's region.
void TacopsTaclinkLocal();
// Opens the screen on the region of that name ('-' ignored); false when there is no such region.
bool TacopsOpenRegionByName(const char* name);
// Puts the cursor point on the camera and forgets the cached planet textures (play resumes).
void TacopsSyncCursor();
inline void tacops_view_restore()
{
    TacopsSyncCursor();
}
// Silences the weather while the screen shows no surface.
void TacopsStopWeather();

// The screen's frame: camera keys, region check, view transform, layers, panels and menus.
void TacopsFrame(int frame_ms);

// Leaves the tactical-operations screen for the player's current craft.
void TacopsExit();
// A key code on the tactical-operations screen: the code the key commands go on with (0 when taken).
// The mouse is worked first.
int TacopsKey(int code);
// The mouse of the screen: picks, drags and the click modes.
void TacopsMouse();
// A left press on the display list; true when it hit a mark.
bool TacopsClick();
// The target window is shown and the cursor lies inside it (borders included).
bool tacops_cursor_in_target_window();

// The tactical screen's working state.
extern int tacops_button_page;       // the bottom bar's button page: 0 closed, 1 the main buttons, 2..4 pages
extern int tacops_click_mode;        // what a click in the view does: 0 select, 2 transporter position,
                                     // 3 detonation point, 4 waypoint target, 5 waypoint position
extern int tacops_exit_request;      // set: the screen closes at its next frame
extern int tacops_selected_group;    // the craft group (1..16 fighters) the waypoint buttons act on
extern int tacops_ots_slot;          // the selected OTS weapon slot 0..20, -1 none
extern int tacops_ots_state;         // launch state: 0 none, 1 arming, 2 armed
extern int tacops_ots_countdown;     // ms of arming left
extern std::uint8_t tacops_position_set; // the transporter's set position was picked
extern Vector3d tacops_set_position;     // where the transporter puts its load down
// Whether a button of the tactical bar may be used now.
bool TacopsButtonEnabled(int code);
// The group's craft can take orders: a fighter or shuttle with its pilot aboard and ready, a vehicle
// with a reason text of its number.
bool tacops_group_ready(int group);
bool tacops_transporter_in_range();
bool tacops_waypoints_editable();
// The target window's rectangle in screen pixels.
void tacops_target_window_rect(int& x0, int& x1, int& y0, int& y1);
struct Menu;
void TacopsDrawButtons();
void TacopsDrawTargetWindow();
// The list of what lies under the cursor, drawn beside it for one frame.
void TacopsTrackingList();
// Its menu, built as the root of the chain and not laid out; null when nothing lies within reach.
Menu* tacops_tracking_menu();

// The menus of the bar: object filter, craft group, fighter profile, current waypoint and its action.
Menu* menu_tacops_filter(Menu* menu, int choice);
Menu* menu_select_craft(Menu* menu, int choice);
Menu* menu_fc_mission(Menu* menu, int choice);
Menu* menu_select_waypoint(Menu* menu, int choice);
Menu* menu_waypoint_action(Menu* menu, int choice);

// The layers of other parts of the screen that the frame calls.
void TacopsDrawPlanet(Region* region);   // the planet map, the zone cells and the surface view
void TacopsDrawMarkers(bool planet);     // the object markers
// A stalk from a marker point down to its ground point (written to `ground`: the terrain under the point
// in a planet region, the camera's height in space), with a ground square of that half size and the
// height in feet as text.
void TacopsDrawStalk(const Transform& view, const Vector3d& position, Vector3d& ground, std::uint32_t colour,
                     int square, int height_text, float square_size, int line);
bool tacops_object_visible(WorldObject* object);
void TacopsDrawWaypoints();

// The overlays (commands/tacops_overlays.cpp).
extern Vector3d tacops_ots_point;       // where the selected OTS weapon is to go off
extern int tacops_set_marker_colour;    // palette colour of the set-position marker: 15, or 9 or 4 on an object
extern int tacops_flare_ms;             // the launch flare's clock, 0..1999
// Set: the planet map takes the region's planet picture again (the zone views raise it).
extern std::uint8_t tacops_palette_reload;
// A view-space point the overlays may project: at least 2^-21 ahead and inside the view's cone.
bool tacops_point_in_front(const Vector3d& view);
// Text at a world point when it lies in front; a maximum length of 0 or more cuts the text to it.
void TacopsWorldText(const char* text, const Vector3d& point, int flags, int font, std::uint32_t colour,
                     int max_length);
// One pixel in a palette colour, inside the clip window only.
void TacopsPlotPoint(int x, int y, int colour);
// Whether a map point lies on the current planet's map (x at half scale with `map_mode`); false without
// a planet.
bool tacops_point_on_map(double x, double y, int map_mode);
void TacopsDrawPanels();
void TacopsStaticScreen();
