// Placeholders of the motion helpers of dynamic objects.
#include "dynamics/object_motion.h"
#include "pending/pending.h"

void matrix_from_direction(Transform&, const Vector3d&)
{
    ORVAX_PENDING();
}
