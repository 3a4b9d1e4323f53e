// Large bases in space are too big for the steering to avoid: an object that comes too near one is
// pushed out to a resting shell around it, one in the outer shell is drawn in toward it, and one deep
// inside is put back outside at once. The base an object is heading for lets it through.
#include "flight/base_avoidance.h"

#include "core/frame_state.h"
#include "core/vector3d.h"
#include "crew/object_info.h"
#include "data/connect.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/motion_helpers.h"
#include "flight/craft_movement.h"
#include "world/fleet_records.h"

#include <algorithm>

namespace {

constexpr double OUTER_REACH = 200000.0;
constexpr double RESTING = 100000.0;
constexpr double HARD_LIMIT = 55000.0;

Vector3d scaled(const Vector3d& v, double k)
{
    return Vector3d(v.x * k, v.y * k, v.z * k);
}

} // namespace

const WorldObject* base_at(const RegionContent& content)
{
    const WorldObject* base = content.object;
    return base && feature_kind_is_base(content.type) ? base : nullptr;
}

void keep_clear_of_bases(DynamicObject* o)
{
    if (o->anomaly || o == static_cast<DynamicObject*>(player_object) || is_under_tow(o) || o->orbit_center ||
        o->attached_to || !o->region)
        return;
    const Vector3d p = o->position;
    const double r = o->radius;
    bool goal_known = false;
    const WorldObject* goal = nullptr;
    for (int i = 0; i < o->region->content_count; ++i) {
        const WorldObject* base = base_at(o->region->contents[i]);
        if (!base) continue;
        const Vector3d d = p.Minus(base->orientation.translation);
        const double big = base->radius;
        const double reach = big + OUTER_REACH + r;
        if (!vec3_inside_radius(d, reach)) continue;
        if (!goal_known) {
            goal = navigation_goal(o);
            goal_known = true;
        }
        if (goal == base) continue;

        const double resting = big + RESTING + r;
        const double hard = big + HARD_LIMIT + r;
        Vector3d n = d.Normalized();
        // An object at the very centre has no way out of its own: it leaves along +x.
        if (n.x == 0.0 && n.y == 0.0 && n.z == 0.0) n = Vector3d(1.0, 0.0, 0.0);
        const double distance = d.Length();
        const double speed = o->velocity.Length();
        const double t = frame_ms * 0.001;
        if (vec3_inside_radius(d, hard)) {
            own_position = base->position.Plus(scaled(n, hard * 1.01));
        } else if (vec3_inside_radius(d, resting)) {
            const double e = std::clamp(1.0 - (distance - hard) / (resting - hard), 0.0, 1.0);
            own_position.Add(scaled(n, (speed + 10000.0) * e * 0.05 * t));
        } else {
            const double e = std::clamp((distance - resting) / (reach - resting), 0.0, 1.0);
            own_position.Add(scaled(n, -(speed + 1000.0) * e * 0.05 * t));
        }
        return;
    }
}
