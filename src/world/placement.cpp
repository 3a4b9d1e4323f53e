#include "world/placement.h"

#include "core/vector3d.h"
#include "dynamics/moving_object.h"

#include <cmath>

namespace {

void set_place(WorldObject* object, const Vector3d& position)
{
    object->position = position;
    object->orientation.translation = position;
    if (object->flags & (OBJECT_SHOT | OBJECT_DYNAMIC)) {
        auto* moving = static_cast<MovingObject*>(object);
        moving->sweep_start = position;
        moving->previous_position = position;
    }
}

} // namespace

void object_place_facing(WorldObject* object, const Vector3d& position, const Vector3d& facing)
{
    const Vector3d d = facing.Minus(position).Normalized();
    if (d.x == 0.0 && d.y == 0.0 && d.z == 0.0) {
        // No direction to face: keep the object upright rather than give it a zero rotation.
        object->orientation.SetIdentity();
        set_place(object, position);
        return;
    }
    const double ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    Vector3d r1, r2;
    if (az <= ay && az <= ax) {
        const Vector3d h(0.0, 0.0, 1.0);
        r1 = h.Cross(d).Normalized();
        r2 = d.Cross(r1).Normalized();
    } else if (ay < az && ay < ax) {
        const Vector3d h(0.0, d.x < 0.0 ? -1.0 : 1.0, 0.0);
        r2 = d.Cross(h).Normalized();
        r1 = r2.Cross(d).Normalized();
    } else {
        // The x axis takes the sign against d.y, so that the up axis d x h never points below the
        // horizon (with the sign of d.y an object facing along y with the least climb stood on its head).
        const Vector3d h(d.y > 0.0 ? -1.0 : 1.0, 0.0, 0.0);
        r2 = d.Cross(h).Normalized();
        r1 = r2.Cross(d).Normalized();
    }
    // The object's axes are the columns of its rotation (forward, side, up), as every reader of an
    // orientation takes them.
    const Vector3d axes[3] = {d, r1, r2};
    for (int k = 0; k < 3; ++k) {
        object->orientation.rotation[0][k] = static_cast<float>(axes[k].x);
        object->orientation.rotation[1][k] = static_cast<float>(axes[k].y);
        object->orientation.rotation[2][k] = static_cast<float>(axes[k].z);
    }
    set_place(object, position);
}
