#include "support/object_ends.h"

#include "dynamics/destruction.h"
#include "pending/pending.h"

namespace {

void record(ObjectEnd how, WorldObject* object, WorldObject* culprit, int pods, const char* reason)
{
    if (how == ObjectEnd::killed)
        pending_record("kill_object", object, culprit, pods, reason);
    else
        pending_record("vanish_object", object);
}

} // namespace

void record_object_ends()
{
    object_end_observer = record;
}
