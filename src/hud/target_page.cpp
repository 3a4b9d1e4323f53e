// The target page of the display panel.
#include "hud/target_page.h"

#include "core/frame_state.h"
#include "core/integer_math.h"
#include "core/transform.h"
#include "crew/object_info.h"
#include "data/language_texts.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/motion_helpers.h"
#include "hud/contact_list.h"
#include "hud/g2d.h"
#include "hud/target_view.h"
#include "hud/view_state.h"
#include "commands/tacops.h"
#include "core/vector3d.h"
#include "onfoot/person_actions.h"
#include "world/fleet_records.h"
#include "world/group.h"
#include "world/region_lists.h"

#include <cmath>
#include <cstdio>

namespace {

// A solid region feature is looked at from this far.
constexpr double kFeatureDistance = 2.0 * 200000.0;

void draw_no_target(int x0, int x1, int y0, int y1)
{
    draw_text(message_text("HUD_NO_TARGET"), (x0 + x1) / 2, (y0 + y1) / 2, kPlaceCentred, 1, 4, false);
}

// The rows are the viewer's axes in world terms: right, up, then ahead. Rotating a vector by this
// view gives its reach along each of them, so a point straight ahead lands on +z.
void set_rows(Transform& t, const Vector3d& a, const Vector3d& b, const Vector3d& c)
{
    const Vector3d rows[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        t.rotation[i][0] = static_cast<float>(rows[i].x);
        t.rotation[i][1] = static_cast<float>(rows[i].y);
        t.rotation[i][2] = static_cast<float>(rows[i].z);
    }
}

Vector3d column(const Transform& t, int k)
{
    return {t.rotation[0][k], t.rotation[1][k], t.rotation[2][k]};
}

// The identification bar of an object still being scanned.
void draw_scanning(int x0, int x1, int y0, int y1, int percent)
{
    const int xc = (x0 + x1) / 2, yc = (y0 + y1) / 2;
    // The label is drawn only while hud_pulse is clear, so it blinks above a steady bar.
    if (!hud_pulse) draw_text(message_text("HUD_SCANNING"), xc, yc, kTextHCentre | kTextBottom, 0, 4, false);
    // The bar fills the width between the 4-pixel margins: x0 = 0, x1 = 108 and 50 percent fill
    // from 4 to 54, inside an outline that runs to 104.
    fill_rect_clipped(x0 + 4, yc + 2, x0 + 4 + muldiv_saturating(x1 - x0 - 8, percent, 100), yc + 12,
                      Colour::FromPalette(105), false);
    draw_box(x0 + 4, yc + 2, x1 - 4, yc + 12, 111, false);
    char text[16];
    std::snprintf(text, sizeof text, "%d%%", percent);
    draw_text(text, xc, yc + 4, kTextHCentre, 0, 15, false);
}

} // namespace

bool target_page_camera(WorldObject* object, const Vector3d& viewer, Transform& camera, bool& far)
{
    const Vector3d d = object->position.Minus(viewer);
    const double length = d.Length();
    // Dropping the fraction turns away anything nearer than one unit. `camera` and `far` are not
    // written on this path, so the caller's start values stand.
    if (static_cast<long long>(length) == 0) return false;
    const Vector3d f = d.Normalized();
    if (f.x == 0.0 && f.y == 0.0 && f.z == 0.0) return false;
    // World z crossed with the line of sight gives the sideways axis; looking exactly along z
    // makes that zero, so y takes its place. With f = (1, 0, 0), right is (0, 1, 0) and up is (0,
    // 0, 1).
    Vector3d right = Vector3d(0, 0, 1).Cross(f).Normalized();
    if (right.x == 0.0 && right.y == 0.0 && right.z == 0.0) right = Vector3d(0, 1, 0).Cross(f).Normalized();
    const Vector3d up = f.Cross(right).Normalized();

    far = object_is_solid_feature(object);
    const double s = far ? kFeatureDistance : 2.0 * object->radius;
    Vector3d point = object->position;
    DynamicObject* dynamic = as_dynamic(object);
    // A person is aimed at above the object's origin, along its own up axis, by the height of the
    // stance. Only the view without a missile uses this point.
    if (dynamic && object_is_person(object)) {
        const Vector3d raise = column(object->orientation, 2);
        const double h = stance_height_factor(dynamic);
        point = point.Plus(Vector3d(raise.x * h, raise.y * h, raise.z * h));
    }

    Transform view;
    view.SetIdentity();
    if (player_missile) {
        // The missile's own view: its forward axis ahead, the object where it lies from the missile.
        Transform frame;
        matrix_from_direction(frame, column(player_missile->orientation, 0));
        set_rows(view, column(frame, 1), column(frame, 2), column(frame, 0));
        view.translation = view.RotateVector(object->position.Minus(player_missile->position));
    } else {
        set_rows(view, right, up, f);
        // The looked-at point lies s ahead; the object's origin is where it lies from that point.
        view.translation = Vector3d(0, 0, s).Plus(view.RotateVector(object->position.Minus(point)));
    }
    // The view's translation already says where the object lies, so the world position is taken
    // out here; left in, it would be counted a second time.
    Transform own = object->orientation;
    own.translation = Vector3d();
    Transform::Compose(camera, view, own);
    return true;
}

void draw_target_panel(int x0, int x1, int y0, int y1, int form)
{
    ShipRecord* p = player_object;
    if (!p) return;
    if (form == 1 && !(p->hud_target && p->hud_target->IsDynamic())) form = 0;

    // The later choice wins: the tactical screen's object over the missile's goal, and that over
    // the selection. Only the tactical screen also moves the viewer.
    WorldObject* object = p->hud_target;
    if (player_missile) object = navigation_goal(player_missile);
    Vector3d viewer = p->position;
    if (view_mode == VIEW_FLEET_COMMAND) {
        object = tacops_follow_object;
        viewer = tacops_camera;
    }

    if (radar_region() != p->region && hud_blink)
        fill_rect_clipped(x0 + 1, y1 - 3, x0 + 3, y1 - 1, Colour::FromPalette(15), false);

    if (!object || !model_instance_get(object)) {
        draw_no_target(x0, x1, y0, y1);
        return;
    }
    // Only an object that is the player's own selection waits for identification; from 99 percent
    // on its view is drawn.
    if (object == p->hud_target) {
        const int percent = object_progress_percent(object);
        if (percent < 99) {
            draw_scanning(x0, x1, y0, y1, percent);
            return;
        }
    }
    Transform camera;
    bool far = false;
    if (!target_page_camera(object, viewer, camera, far)) {
        draw_no_target(x0, x1, y0, y1);
        return;
    }
    // The mask keeps the index within 0 to 7; those pages each keep their own manifest position.
    draw_target_view(x0, x1, y0, y1, camera, object, form, far, &p->display_subpage[p->display_page & 7]);
}
