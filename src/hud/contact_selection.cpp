// The four ways the player's target is chosen: stepping through the contact list, the contact nearest
// the nose, the object the player touches, and the nearest contact that meets threat conditions.
#include "hud/contact_selection.h"

#include "core/vector3d.h"
#include "data/connect.h"
#include "dynamics/capture.h"
#include "dynamics/dynamic_object.h"
#include "hud/view_state.h"
#include "pending/pending.h"
#include "world/fleet_records.h"
#include "world/region_lists.h"

#include <cmath>

namespace {

constexpr int VIEW_FLEET_COMMAND = 32;

void point_camera(WorldObject* object)
{
    if (view_mode != VIEW_FLEET_COMMAND) camera_target = object;
}

// The offset in the player's axes (second, third, first): its third component is the part along the nose.
Vector3d nose_frame(const ShipRecord* p, const Vector3d& offset)
{
    const Vector3d a = matrix_column(p->orientation.rotation, 1);
    const Vector3d b = matrix_column(p->orientation.rotation, 2);
    const Vector3d c = matrix_column(p->orientation.rotation, 0);
    return Vector3d(a.Dot(offset), b.Dot(offset), c.Dot(offset));
}

int object_ahead_class(DynamicObject* o)
{
    if (is_fleet_record(o) && o->crew_index < 0) return 1;
    if (object_is_djp(o)) return 3;
    if (o->IsSupplyPlatform()) return 2;
    return can_acquire_into_fleet(o) ? 1 : 0;
}

} // namespace

int select_object_ahead()
{
    pending_record("select_object_ahead", nullptr);
    ShipRecord* p = player_object;
    if (!p || !p->region) return 0;
    const double reach = p->equipped ? 50.0 : 1.0;
    double best = 0.0;
    int result = 0;
    for (DynamicObject* o = p->region->objects; o; o = next_dynamic(o)) {
        if (o->life_state != LIFE_ACTIVE) continue;
        const int kind = object_ahead_class(o);
        if (kind == 0) continue;
        const Vector3d offset = o->position.Minus(p->position);
        if (offset.Length() > static_cast<double>(o->radius) + p->radius + reach) continue;
        const Vector3d d = nose_frame(p, offset);
        const double length = d.Length();
        if (!(std::fabs(d.x) < 10000.0 && std::fabs(d.y) < 10000.0 && std::fabs(d.z) < 10000.0 && length < 10000.0) ||
            length == 0.0)
            continue;
        const double c = d.z / length;
        if (c > best) {
            p->hud_target = o;
            point_camera(o);
            result = kind;
            best = c;
        }
    }
    return result;
}
