// The camera of a frame: view object and region, the camera for the view mode, the HUD's attitude
// values, the floating render origin and the world-to-view transform.
#include "hud/camera.h"

#include "core/angles.h"
#include "core/display_state.h"
#include "core/integer_math.h"
#include "core/matrix.h"
#include "crew/craft_readiness.h"
#include "crew/crew_member.h"
#include "data/object_definitions.h"
#include "dynamics/model_tags.h"
#include "dynamics/motion_helpers.h"
#include "dynamics/strike.h"
#include "dynamics/weapon_mounts.h"
#include "hud/g2d.h"
#include "hud/scene_draw.h"
#include "hud/view_state.h"
#include "models/model_node.h"
#include "onfoot/person_actions.h"
#include "commands/tacops.h"
#include "core/transform.h"
#include "core/vector3d.h"
#include "onfoot/fp_character.h"
#include "world/fleet_records.h"
#include "world/group.h"
#include "world/region_lists.h"

#include <algorithm>

Transform camera_transform;
Vector3d camera_offset;
Vector3d view_origin;
WorldObject* camera_lookat = nullptr;
WorldObject* camera_second_object = nullptr;
WorldObject* camera_third_object = nullptr;
Vector3d static_view_point;
Vector3d spectator_point;
float weapon_zoom = 1.0f;
Vector3d debug_eye_offset;
Vector3d eye_offset_shown;
int view_centre_y = 0;

namespace {

// Directions no longer than this give no axes.
constexpr double shortest_direction = 1.0 / 2097152.0; // 2^-21

// The tag key of a weapon's sight line.
constexpr int sight_tag = 8;

// Turns the camera to look along the direction. A direction too short to give axes would leave an
// all-zero rotation and collapse the picture: the camera keeps the orientation it has then.
void look_along(const Vector3d& direction)
{
    if (vec3_outside_radius(direction, shortest_direction)) matrix_from_direction(camera_transform, direction);
}

// First person on foot: the eye at the model's "~pov" node (with the hand-held weapon's correction), or
// at the stance's height, and the head turned on the body.
void first_person_camera(ShipRecord* player)
{
    const Transform& body = player->orientation;
    ModelNode* model = model_instance_get(player);
    ModelNode* pov = model ? model->FindNodeByMeshName("~pov") : nullptr;
    if (pov) {
        Matrix m;
        pov->GetWorldTM(m);
        const Vector3d p(m.m[3][2], -m.m[3][0], m.m[3][1]); // model axes to the object's
        camera_offset = body.RotateVector(p.Negated());
        Vector3d c;
        if (player->fp_character &&
            first_person_eye_correction(crew_role_code(player->crew_index), fp_current_weapon(player->fp_character), c))
            camera_offset.Add(body.RotateVector(c));
        if (show_statistics) {
            camera_offset.Add(body.RotateVector(debug_eye_offset));
            eye_offset_shown = camera_offset;
        }
    } else {
        const int stance = player->fp_character ? fp_stance(player->fp_character) : 0;
        const float h = stance == 1 ? 0.9f : stance == 2 || stance == 5 ? 0.5f : 1.6f;
        camera_offset = body.RotateVector(Vector3d(0.0, 0.0, -h));
    }
    Transform::Compose(camera_transform, body, player->aim_rotation);
}

// A craft's cockpit: the eye point of its definition, behind the gun line of a naval craft's mount, and
// pushed back by the model's size in the rear views.
void cockpit_camera(ShipRecord* player)
{
    bool rotation_set = false;
    Vector3d v;
    if (player->definition) v = player->definition->cockpit_position.Negated();
    if (naval_oc_has_mount(player)) {
        const int group = player->mount_group, index = player->mount_index;
        WeaponMount* mount =
            group >= 0 && group < 3 && index >= 0 && index < 4 ? &player->mounts[group * 4 + index] : nullptr;
        Vector3d sum_a, sum_b, a, b;
        int count = 0;
        for (int k = 0; k < 4; ++k) {
            if (!mount || !mount_tag_vectors(mount, a, b, k)) continue;
            sum_a.Add(a);
            sum_b.Add(b);
            ++count;
        }
        if (count != 0) {
            sum_a = Vector3d(sum_a.x / count, sum_a.y / count, sum_a.z / count);
            sum_b = Vector3d(sum_b.x / count, sum_b.y / count, sum_b.z / count);
        }
        sum_a.z += 3.0;
        sum_b.z += 3.0;
        v = sum_a.Minus(sum_b.Minus(sum_a).Times(8.0f)).Negated();
        const Vector3d line = player->orientation.RotateVector(b.Minus(a)).Normalized();
        if (vec3_outside_radius(line, shortest_direction)) {
            matrix_from_direction(camera_transform, line);
            rotation_set = true;
        }
    }
    if (view_mode == 1 || view_mode == 7 || view_mode == 13) {
        const ModelNode* model = model_instance_get(player);
        const float diagonal = model ? model->box_diagonal : 0.0f;
        v.x += diagonal;
        if (view_mode == 7 && !(player->option_byte & 0x2)) v.x += diagonal;
    }
    camera_offset = player->orientation.RotateVector(v);
    if (!rotation_set) camera_transform = player->orientation;
}

// The HUD's attitude from the camera's rotation: pitch, the roll and heading ratios, roll and heading.
void write_attitude(ShipRecord* player, const float r[3][3])
{
    // Straight up or down the sine is 2^31, one past the int range.
    const double sine = std::clamp(double(r[2][0]) * 2147483648.0, -2147483647.0, 2147483647.0);
    const std::int32_t pitch = asin_fixed(std::int32_t(sine));
    std::int32_t cosine, pitch_sine;
    sin_cos_binary_angle(cosine, pitch_sine, std::uint32_t(pitch) << 16);
    player->view_pitch = std::int16_t(pitch);
    player->view_pitch_cos = cosine;
    player->view_pitch_sin = pitch_sine;
    if (cosine != 0) {
        const auto fixed = [](float value) { return std::int32_t(double(value) * 1073741824.0); };
        constexpr std::int32_t limit = 0x3FFFFFFF;
        player->view_roll[1] = std::clamp(fixed_div(fixed(r[2][1]), cosine), -limit, limit);
        player->view_roll[0] = fixed_div(fixed(r[2][2]), cosine);
        player->view_heading[1] = std::clamp(fixed_div(fixed(r[1][0]), cosine), -limit, limit);
        player->view_heading[0] = fixed_div(fixed(r[0][0]), cosine);
    }
    player->view_roll_angle = std::int16_t(asin_fixed(player->view_roll[1] * 2));
    std::int32_t heading = asin_fixed(player->view_heading[1] * 2);
    if (player->view_heading[0] < 0) heading = 0x8000 - heading;
    player->view_heading_angle = std::int16_t(std::uint16_t(heading));
}

// The on-foot weapon sight: along the weapon's sight line, or straight ahead (turned with the head while
// the vision enhancer is on).
void weapon_sight_camera(ShipRecord* player)
{
    const double h = stance_height_factor(player);
    Vector3d a(1.0, 0.0, h), b(2.0, 0.0, h);
    if (ModelNode* weapon = current_weapon_node(player)) {
        Matrix m;
        weapon->GetWorldTM(m);
        find_tag_vectors(weapon, a, b, sight_tag, m);
    } else if (player->die_active) {
        b = a.Plus(player->aim_rotation.RotateVector(b.Minus(a)));
    }
    look_along(player->orientation.RotateVector(b.Minus(a)).Normalized());
}

// The turn of a cockpit view, with the horizon row it moves.
void turn_for_view(ShipRecord* player)
{
    // The offset within the view group (0 front .. 5 down); the other craft's left view is 30, and 20,
    // 31 and 32 have no turn.
    const int offset = view_mode == VIEW_OTHER_CRAFT_LEFT                    ? 2
                       : view_mode >= 0 && view_mode < 30 && view_mode != 20 ? view_mode % 6
                                                                             : -1;
    if (view_mode == VIEW_ON_FOOT) {
        // The on-foot front view is the weapon sight while it zooms or the vision enhancer is on.
        if (weapon_zoom != 1.0f || player->die_active) weapon_sight_camera(player);
        return;
    }
    switch (offset) {
    case 0:
        view_centre_y -= 20 * screen_height / 480;
        camera_transform.RotateY(0xFD800000u); // 3.515625 degrees nose down
        break;
    case 1:
        camera_transform.RotateZ(0x80000000u);
        break;
    case 2:
        camera_transform.RotateZ(0x40000000u);
        break;
    case 3:
        camera_transform.RotateZ(0xC0000000u);
        break;
    case 4: // a quarter turn and a little more, up and down
        camera_transform.RotateY(0x40010000u);
        break;
    case 5:
        camera_transform.RotateY(0xC0010000u);
        break;
    default:
        break;
    }
}

void turn_by_chase_angles()
{
    camera_transform.RotateZ(std::uint32_t(chase_angles.yaw));
    camera_transform.RotateY(std::uint32_t(chase_angles.pitch));
    camera_transform.RotateX(std::uint32_t(chase_angles.roll));
}

// The locked and floating views: behind the object along the turned camera.
void chase_locked(WorldObject* object, bool floating)
{
    if (floating) camera_transform.SetIdentity();
    turn_by_chase_angles();
    const float reach = 2.0f * chase_distance * object->radius;
    camera_offset = matrix_column(camera_transform.rotation, 0).Times(reach);
    chase_point = object->position;
    DynamicObject* dynamic = as_dynamic(object);
    if (dynamic && object_is_person(object))
        chase_point.Add(matrix_column(object->orientation.rotation, 2).Times(stance_height_factor(dynamic)));
    view_origin = chase_point;
}

// The tactical views: from behind the object toward what it looks at (5), or from behind that toward
// the object (6). False when they cannot be placed, and the locked view stands in.
bool chase_tactical(WorldObject* object, bool reverse)
{
    const WorldObject* lookat = camera_lookat;
    if (!lookat || lookat == object || lookat->region != object->region) return false;
    // The forward view takes the positions its orientations keep, the reverse view the positions.
    Vector3d d = reverse ? object->position.Minus(lookat->position)
                         : lookat->orientation.translation.Minus(object->orientation.translation);
    d = d.Normalized();
    if (!vec3_outside_radius(d, shortest_direction)) return false;
    matrix_from_direction(camera_transform, d);
    // The chase angles, raised by 22.5 degrees, turn the eye around the line of sight.
    Transform turn;
    turn.RotateZ(std::uint32_t(chase_angles.yaw));
    turn.RotateY((std::uint32_t(chase_angles.pitch) + 0x10000000u) & 0xFFFF0000u);
    turn.RotateX(std::uint32_t(chase_angles.roll));
    d = camera_transform.RotateVector(turn.InverseRotateVector(camera_transform.InverseRotateVector(d)));
    const float radius = reverse ? lookat->radius : object->radius;
    camera_offset = d.Times(2.0f * chase_distance * radius);
    chase_point = reverse ? lookat->position : object->position;
    view_origin = chase_point;
    return true;
}

// The external view's sub-mode places the camera for the view object (null only without a player).
void place_external(WorldObject* object, Region*& region)
{
    const int sub = view_sub_mode;
    if (sub == CHASE_SPECTATOR) {
        camera_transform.SetIdentity();
        turn_by_chase_angles();
        camera_offset = matrix_column(camera_transform.rotation, 0).Times(chase_distance);
        // While the strike camera runs it looks at the ground under the falling weapon: an impact point
        // picked at sea level is raised onto the hills it lies in, and stays there once the camera stops.
        if (strike_camera_state > 0)
            spectator_point.z = std::max(spectator_point.z, static_cast<double>(strike_camera_ground_height));
        chase_point = spectator_point;
        view_origin = chase_point;
        // Only the spectator start gives the region; a spectator view entered otherwise stays in the
        // region it has, rather than drawing none.
        if (spectator_region) region = spectator_region;
        return;
    }
    if (!object) return;
    if (sub == CHASE_STATIC) {
        // The camera stays where it was and turns to the object.
        static_view_point = object->position;
        look_along(static_view_point.Minus(chase_point));
        view_origin = chase_point;
        return;
    }
    if (sub == CHASE_TACTICAL || sub == CHASE_REVERSE_TACTICAL) {
        if (object == player_object) {
            camera_lookat = player_object->hud_target;
        } else if (DynamicObject* dynamic = as_dynamic(object)) {
            camera_lookat = navigation_goal(dynamic);
        } else {
            return; // a static target keeps the camera as copied from it
        }
        if (chase_tactical(object, sub == CHASE_REVERSE_TACTICAL)) return;
    }
    chase_locked(object, sub == CHASE_FLOATING);
}

} // namespace

bool first_person_eye_correction(int role, int item, Vector3d& out)
{
    struct Correction {
        int role_first, role_last; // crew role codes
        int item_first, item_last; // weapon item indexes
        float x, y, z;
    };
    constexpr int officer = 0x1007, pilot = 0x1008, marine1 = 0x1009, marine2 = 0x100A, marine4 = 0x100C,
                  marine5 = 0x100D, marine6 = 0x100E, marine7 = 0x100F;
    static const Correction table[] = {
        {officer, officer, 1, 9, -0.09f, 0.02f, -0.05f},   {officer, officer, 15, 17, -0.09f, 0.02f, -0.05f},
        {officer, officer, 12, 14, 0.0f, 0.0f, -0.12f},    {pilot, pilot, 1, 4, -0.02f, 0.03f, -0.04f},
        {marine1, marine1, 1, 4, 0.02f, 0.05f, -0.13f},    {marine1, marine1, 15, 17, 0.02f, 0.05f, -0.13f},
        {marine1, marine1, 8, 9, -0.01f, 0.0f, -0.08f},    {marine2, marine2, 1, 4, 0.02f, 0.08f, -0.15f},
        {marine2, marine2, 5, 7, 0.02f, 0.0f, -0.09f},     {marine2, marine2, 10, 11, -0.01f, 0.02f, -0.15f},
        {marine2, marine2, 15, 17, 0.03f, 0.02f, -0.15f},  {marine4, marine4, 1, 4, 0.0f, 0.06f, -0.09f},
        {marine4, marine4, 15, 17, -0.04f, 0.0f, -0.12f},  {marine4, marine4, 18, 19, -0.04f, 0.0f, -0.16f},
        {marine4, marine4, 20, 20, 0.06f, 0.0f, 0.18f},    {marine4, marine4, 22, 22, 0.06f, 0.0f, 0.18f},
        {marine4, marine4, 21, 21, -0.04f, 0.01f, -0.10f}, {marine5, marine5, 1, 4, -0.18f, 0.01f, -0.08f},
        {marine5, marine5, 12, 12, -0.11f, 0.01f, -0.13f}, {marine5, marine5, 13, 13, -0.02f, 0.01f, -0.18f},
        {marine5, marine5, 14, 14, -0.08f, 0.0f, -0.08f},  {marine6, marine7, 1, 4, 0.02f, 0.08f, -0.15f},
        {marine6, marine7, 5, 7, 0.02f, 0.0f, -0.09f},     {marine6, marine7, 15, 17, 0.03f, 0.02f, -0.15f},
    };
    for (const Correction& c : table) {
        if (role < c.role_first || role > c.role_last || item < c.item_first || item > c.item_last) continue;
        out = Vector3d(c.x, c.y, c.z);
        return true;
    }
    return false;
}

Region* camera_place(WorldObject*& view_object)
{
    if (view_sub_mode != CHASE_SPECTATOR) spectator_region = nullptr;
    // A frame in any other view has left the strike view.
    if (view_mode != VIEW_EXTERNAL || view_sub_mode != CHASE_SPECTATOR) strike_view_left();
    ShipRecord* player = player_object;
    Region* region = tacops_region ? tacops_region : player ? player->region : nullptr;
    camera_offset = Vector3d();

    WorldObject* object = player;
    if (external_view && camera_target) {
        object = camera_target;
        region = camera_target->region;
        camera_transform = camera_target->orientation;
    } else if (player && player->on_foot) {
        first_person_camera(player);
    } else if (player) {
        cockpit_camera(player);
    }

    if (!external_view) {
        if (player) {
            view_origin = chase_point = player->position;
            write_attitude(player, camera_transform.rotation);
        }
        view_centre_y = screen_height / 2;
        if (player) turn_for_view(player);
    } else {
        place_external(object, region);
    }

    if (view_origin.Minus(render_origin).Length() > RENDER_ORIGIN_RANGE) render_origin = view_origin;
    view_object = object;
    return region;
}

void camera_view_conversion()
{
    float(&r)[3][3] = camera_transform.rotation;
    const Vector3d c0 = matrix_column(r, 0), c1 = matrix_column(r, 1), c2 = matrix_column(r, 2);
    // Rows c1, c2, c0: view x is the second axis, view y the up axis, view z forward.
    matrix_set_column(r, 0, c1.x, c2.x, c0.x);
    matrix_set_column(r, 1, c1.y, c2.y, c0.y);
    matrix_set_column(r, 2, c1.z, c2.z, c0.z);
    camera_transform.translation = camera_transform.RotateVector(camera_offset.Minus(view_origin).Plus(render_origin));
}

void camera_position(Vector3d& out)
{
    // The eye: the view transform maps it to the view's origin, so it lies at the render origin less
    // the translation turned back into world axes. (Taken from the view origin instead, the point would
    // stray from the eye by as far as the render origin lags the view origin, up to 30000 units.)
    // Doubles throughout: no precision switch is needed.
    out = render_origin.Minus(camera_transform.InverseRotateVector(camera_transform.translation));
}

void camera_offset_add(float x, float y, float z)
{
    debug_eye_offset.Add(Vector3d(x, y, z));
}
