#include "dynamics/towing.h"

#include "dynamics/dynamic_object.h"

bool tow_chain_is_cyclic(const DynamicObject* object)
{
    // Every link is mutual, so a walk that does not come back ends within the region's objects; the
    // count guards against a ring that does not pass through the object.
    const DynamicObject* link = object;
    for (int steps = 0; steps < 4096; ++steps) {
        const DynamicObject* next = as_dynamic(link->towed);
        if (!next || next->towed_by != link) return false;
        if (next == object) return true;
        link = next;
    }
    return false;
}
