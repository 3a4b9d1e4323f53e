// The view state and the routines that change it: view keys, chase presets, hats, flash and shake.
#include "hud/view_state.h"

#include "commands/controls.h"
#include "commands/craft_orders.h"
#include "commands/keyboard.h"
#include "commands/tacops.h"
#include "core/frame_state.h"
#include "core/game_random.h"
#include "core/transform.h"
#include "crew/craft_readiness.h"
#include "crew/object_info.h"
#include "crew/crew_messages.h"
#include "dynamics/strike.h"
#include "effects/scenery.h"
#include "hud/camera.h"
#include "hud/g2d.h"
#include "hud/screen_effects.h"
#include "flight/view_sequences.h"
#include "world/fleet_records.h"

#include <algorithm>

// Keeps the state of the player's view and changes it on keys, hat switches and the loss of
// objects. select_view goes to a view inside the craft and set_chase_view to one outside; both set
// external_view, camera_target and view_mode, which other code here reads together. The hats reach
// them by pushing view keys or by direct calls. Objects are held as plain pointers, so the forget
// and release routines must be told of an object before its pointer goes stale. Flash and shake
// only store values.
int view_mode = -1;
int view_sub_mode = CHASE_LOCKED;
int applied_view_mode = -1;
std::uint8_t cursor_hide = 0;
int external_view = 0;
WorldObject* camera_target = nullptr;
float chase_distance = 0.0f;
ChaseAngles chase_angles;
Vector3d chase_point;
FreeLookCamera free_look_camera;
Region* spectator_region = nullptr;
std::uint8_t camera_override = 0;
std::uint8_t hud_hidden = 0;
// The direction of the second hat whose chase view was chosen last; the same direction again leads
// back inside.
int remembered_second_hat = HAT_CENTRED;

namespace {

// The base of the player's view group, or -1 when the record names none.
int view_group(const ShipRecord* player)
{
    // The first flag set decides the group, so the order matters for a record with several.
    if (player->is_command_craft) return VIEW_COMMAND_CRAFT;
    if (player->is_fighter) return VIEW_FIGHTER;
    if (player->is_shuttle) return VIEW_SHUTTLE;
    if (player->is_other_craft) return VIEW_OTHER_CRAFT;
    if (player->on_foot) return VIEW_ON_FOOT;
    return -1;
}

// The craft views other than front (20 is never chosen; 30 is the other craft's left view).
bool craft_side_view(int mode)
{
    // The craft views come in groups of six with the front view first, so a multiple of 6 is a
    // front view: 12 is one, 13 is a side view.
    return (mode > 0 && mode < 24 && mode % 6 != 0 && mode != 20) || mode == VIEW_OTHER_CRAFT_LEFT;
}

} // namespace

void select_view(int key)
{
    // external_view has to be read before it is cleared below, since only leaving an outside view
    // makes the backdrop debris stale.
    if (external_view) backdrop_debris_ready = 0;
    external_view = 0;
    camera_target = nullptr;
    spectator_region = nullptr;
    strike_view_left();

    // A key before any scenario has no group to choose from.
    if (!player_object) return;
    const int base = view_group(player_object);
    if (base < 0) return;
    switch (key) {
    case 1:
        // The front view's key pressed again while in that view shows or hides the HUD.
        if (view_mode == base)
            hud_hidden = hud_hidden ? 0 : 1;
        else
            view_mode = base;
        break;
    case 2:
        view_mode = base == VIEW_OTHER_CRAFT ? VIEW_OTHER_CRAFT_LEFT : base + 2;
        break;
    case 3:
        view_mode = base + 3;
        break;
    case 4:
        view_mode = base + 1;
        break;
    case 5:
        view_mode = base + 4;
        break;
    case 6:
        view_mode = base + 5;
        break;
    // Any other key leaves view_mode alone, though the resets above have already taken place.
    default:
        break;
    }
}

void set_chase_view(int preset, int code, float distance)
{
    ShipRecord* player = player_object;
    if (!player) return;
    // Following the selected object needs one: without it nothing changes at all.
    WorldObject* followed = player;
    if (preset == 5) {
        WorldObject* selected = player->hud_target;
        if (!selected) return;
        // A selection that is not fully identified is not followed; the camera stays with the
        // player.
        if (object_progress_percent(selected) > 99) followed = selected;
    }

    player->weapon_in_hand = 0; // the held weapon goes back into the hand on the next update
    backdrop_debris_ready = 0;
    external_view = 1;
    chase_distance = distance;
    camera_target = player;

    // Angles as stored: 32-bit binary angles.
    constexpr std::int32_t low_pitch = std::int32_t(0xFC000000u);
    ChaseAngles& a = chase_angles;
    switch (preset) {
    case 0:
        a.yaw = 0x00100000;
        a.pitch = low_pitch;
        break;
    case 1:
        a.yaw = 0x60000000;
        a.pitch = low_pitch;
        break;
    case 2:
        a.yaw = std::int32_t(0xA0000000u);
        a.pitch = low_pitch;
        break;
    case 3:
        a.yaw = std::int32_t(0x80000000u);
        a.pitch = low_pitch;
        break;
    case 4:
        a.yaw = 0;
        a.pitch = std::int32_t(0xC4000000u);
        break;
    case 5:
        a.yaw = 0x00100000;
        a.pitch = low_pitch;
        // Only this preset sets the roll; the others keep the stored one. Preset 6 keeps all three
        // angles.
        a.roll = 0;
        camera_target = followed;
        break;
    case 6:
        if (tacops_region) camera_target = tacops_selected_object;
        break;
    default:
        break;
    }

    // The sub-mode goes first because CHASE_STEP looks at the old view_mode: coming from another
    // view it keeps the sub-mode, and with the two lines swapped it would step each time.
    set_view_submode(code);
    view_mode = VIEW_EXTERNAL;

    Transform turn = player->orientation;
    turn.RotateZ(std::uint32_t(a.yaw));
    turn.RotateY(std::uint32_t(a.pitch));
    turn.RotateX(std::uint32_t(a.roll));
    const float reach = chase_distance * player->radius * distance;
    // Column 0 is the forward axis, so subtracting it puts the point behind the player as seen
    // along the turned direction.
    chase_point = player->position.Minus(matrix_column(turn.rotation, 0).Times(reach));
}

void camera_forget_focus(const WorldObject* object, bool command_view)
{
    // Losing an object that the camera does not follow changes nothing.
    if (!object || camera_target != object) return;
    camera_target = nullptr;
    if (view_mode != VIEW_EXTERNAL) return;
    if (command_view)
        view_mode = VIEW_FLEET_COMMAND;
    else if (object != player_object)
        select_view(1);
}

void set_view_submode(int code)
{
    if (code != CHASE_STEP) {
        view_sub_mode = code;
        return;
    }
    const int s = view_sub_mode;
    const bool kept = s == CHASE_LOCKED || s == CHASE_FLOATING || s == CHASE_TACTICAL || s == CHASE_REVERSE_TACTICAL;
    // Coming back into the external view keeps the last of these.
    if (view_mode != VIEW_EXTERNAL && kept) return;
    // The steps run locked, tactical, floating, reverse tactical and back to locked; any other
    // sub-mode also goes to locked.
    switch (s) {
    case CHASE_LOCKED:
        view_sub_mode = CHASE_TACTICAL;
        break;
    case CHASE_TACTICAL:
        view_sub_mode = CHASE_FLOATING;
        break;
    case CHASE_FLOATING:
        view_sub_mode = CHASE_REVERSE_TACTICAL;
        break;
    default:
        view_sub_mode = CHASE_LOCKED;
        break;
    }
}

void flash_screen(int kind)
{
    static const std::uint32_t colours[4] = {0xFF0000FFu, 0xFFFFFFFFu, 0x00FFFFFFu, 0xA65338FFu};
    // The check keeps the index inside the colour table; an unknown kind leaves a running flash
    // untouched.
    if (kind < 0 || kind > 3) return;
    screen_flash_colour = colours[kind];
    screen_flash_ms = 500;
}

void shake_ship_view(ShipRecord* record, int n)
{
    // A negative size would divide by zero (or below); it shakes nothing, with the same draws.
    const int range = std::max(n, 0) + 1;
    for (int i = 0; i < 5; ++i) {
        record->view_shake[i] = std::int8_t(game_rand() % range);
        record->view_shake[5 + i] = std::int8_t(game_rand() % range);
        record->view_shake[10 + i] = std::int8_t(game_rand() % range);
    }
}

void shake_panel(int, int, int, int, std::int8_t*, std::int8_t*) {}

void hat_view_button()
{
    if (!joystick_has_hat() || external_view) return;
    ShipRecord* player = player_object;
    if (!player) return;
    // A reference, so the step below changes the stored mode. The button ends up switching between
    // view and target: whatever is not the target mode after the step becomes the view mode.
    int& mode = controller_state.hat_mode[0];
    ++mode;
    if (mode == HAT_MODE_TARGET) {
        player->right_page = 1;
    } else {
        if (mode != HAT_MODE_VIEW) mode = HAT_MODE_VIEW;
        player->right_page = 0;
    }
    // In target mode the hat no longer turns the view, so a side view is left through the front
    // view's key.
    if (mode == HAT_MODE_TARGET && craft_side_view(view_mode)) push_key(59);
}

void hat_view_update()
{
    if (controller_setting != 1 || crew_request_code != 0) return;
    ControllerState& c = controller_state;
    if (!joystick_has_hat()) c.hat_mode[0] = HAT_MODE_NONE;
    if (!joystick_has_second_hat()) c.hat_mode[1] = HAT_MODE_NONE;

    const int primary = c.hat[0];
    const bool primary_pressed = primary >= HAT_LEFT && primary <= HAT_UP;
    // Only a change of direction acts, so holding the hat does not repeat the key.
    if (primary_pressed && primary != c.hat_previous[0] && !external_view) {
        if (c.hat_mode[0] == HAT_MODE_VIEW) {
            static const int view_keys[4] = {60, 62, 61, 59}; // left, down (rear), right, up (front)
            push_key(view_keys[primary]);
        } else if (c.hat_mode[0] == HAT_MODE_TARGET && player_object) {
            ShipRecord* player = player_object;
            player->right_page = 1;
            if (player->focused_panel == 2) player->focused_panel = 0;
            player->right_panel_shown = 1;
            switch (primary) {
            case HAT_LEFT:
                push_key(51);
                break;
            case HAT_DOWN:
                // Down undoes the page chosen above and shows page 0 instead.
                player->right_page = 0;
                break;
            case HAT_RIGHT:
                push_key(52);
                break;
            case HAT_UP:
                weapons_arm(player);
                push_key(14);
                break;
            default:
                break;
            }
        }
    }
    // Stored in outside views too, so a direction held while coming back inside is not taken for a
    // new press.
    c.hat_previous[0] = primary;

    const int second = c.hat[1];
    if (second != c.hat_previous[1]) {
        // Centring the hat changes nothing here, so right, centre, right means chase preset 1, no
        // change, then the front view. Clearing the memory lets a third press choose the preset
        // again.
        if (second == remembered_second_hat && second != HAT_CENTRED) {
            select_view(1);
            remembered_second_hat = HAT_CENTRED;
        } else if (second >= HAT_LEFT && second <= HAT_UP) {
            static const int presets[4] = {2, 0, 1, 3}; // left, down, right, up
            set_chase_view(presets[second], CHASE_LOCKED, 2.0f);
            remembered_second_hat = second;
        }
    }
    c.hat_previous[1] = second;
}

void views_forget_object(WorldObject* object, int)
{
    if (!object) return;
    // An object can hold both places, so each pointer is tested on its own.
    if (camera_second_object == object) camera_second_object = nullptr;
    if (camera_third_object == object) camera_third_object = nullptr;
}

void chase_view_release(WorldObject* object)
{
    if (object && camera_lookat == object) camera_lookat = nullptr;
}

bool view_allows_trails(const DynamicObject* object)
{
    if (!object) return false;
    const ShipRecord* player = player_object;
    // The player's own craft shows no trails during phases 5 to 8 of a view sequence.
    if (player && object == player && view_sequence_phase >= 5 && view_sequence_phase <= 8) return false;
    // The region being viewed: the region of the object the external camera follows, else the player's.
    const Region* viewed = external_view && camera_target ? camera_target->region : player ? player->region : nullptr;
    if (object->region != viewed) return false;
    const int slot = object->fleet_slot;
    // The slot number alone is not enough: the object must itself be the record in that slot
    // before its show_trails setting counts.
    if (slot >= 0 && slot < FLEET_RECORD_COUNT && object == &fleet_records[slot] && !fleet_records[slot].show_trails)
        return false;
    return true;
}
