// The HUD's projection of view-space points and the clip-window helpers of the panels.
#include "hud/screen_projection.h"

#include "core/display_state.h"
#include "core/integer_math.h"
#include "core/vector3d.h"
#include "hud/scene_draw.h"

#include <algorithm>
#include <cmath>

namespace {

// 2^30 fits an int and leaves room for the screen centre to be added or subtracted without
// overflow.
constexpr double kMaxOffset = 1073741824.0; // 2^30

// NaN is tested first because std::clamp would pass it through and its conversion to int is
// undefined.
int clamped_offset(double v)
{
    // A point just past the depth offset lands far off screen; keep it representable.
    if (std::isnan(v)) return 0;
    return static_cast<int>(std::clamp(v, -kMaxOffset, kMaxOffset));
}

} // namespace

bool project_to_screen(const Vector3d& view, int& sx, int& sy)
{
    const double depth = static_cast<double>(view_projection.m[3][2]) + view.z;
    // Written as a negated comparison so that a NaN depth is rejected too.
    if (!(depth > kMinProjectionDepth)) return false;
    const double xscale = view_projection.m[0][0], yscale = view_projection.m[1][1];
    sx = screen_centre_x + clamped_offset(xscale * view.x * screen_half_width / depth);
    // Subtracted, unlike x, because view y points up while screen rows count down.
    sy = screen_centre_y - clamped_offset(yscale * view.y * screen_half_height / depth);
    return true;
}

Vector3d& unproject_screen_point(Vector3d& out, int sx, int sy, float depth)
{
    const double n = view_projection.m[3][2];
    const double across = double(screen_half_width) * view_projection.m[0][0];
    const double up = double(screen_half_height) * view_projection.m[1][1];
    // Inverts project_to_screen: the pixel offset times the same divisor, depth + n, over the same
    // scale.
    out.x = across != 0.0 ? (sx - screen_centre_x) * (depth + n) / across : 0.0;
    out.y = up != 0.0 ? (screen_centre_y - sy) * (depth + n) / up : 0.0;
    out.z = depth;
    return out;
}

bool view_point_in_cone(const Vector3d& view)
{
    if (!(view.z >= kMinProjectionDepth)) return false;
    const int vertical = truncate_to_int(static_cast<long double>(view_projection.m[1][1]) * screen_half_height);
    const int horizontal = truncate_to_int(static_cast<long double>(view_projection.m[0][0]) * screen_half_width);
    // Brings y to the horizontal scale so both axes share the limit z. With vertical 400 and
    // horizontal 300, y = 60 becomes 80, which passes at z = 100 and fails at z = 80.
    const int t = muldiv_saturating(truncate_to_int(view.y), vertical, horizontal);
    return std::abs(static_cast<double>(t)) < view.z && std::abs(static_cast<double>(truncate_to_int(view.x))) < view.z;
}

void save_clip_window(ClipRect& saved)
{
    saved = clip_window;
}

void restore_clip_window(const ClipRect& saved)
{
    // The struct is stored x0, x1, y0, y1 but the setter takes x0, y0, x1, y1, so the fields are
    // passed by name.
    set_clip_window(saved.x0, saved.y0, saved.x1, saved.y1);
}

void clip_to_view_window()
{
    reset_clip_window();
}
