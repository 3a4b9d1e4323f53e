/*
 * Installs an observer that turns each end of an object into a call log entry; a vanishing drops
 * culprit, pods and reason.
 */
#include "support/object_ends.h"

#include "dynamics/destruction.h"
#include "support/call_log.h"

namespace {

void record(ObjectEnd how, WorldObject* object, WorldObject* culprit, int pods, const char* reason)
{
    if (how == ObjectEnd::killed)
        log_call("kill_object", object, culprit, pods, reason);
    else
        log_call("vanish_object", object);
}

} // namespace

void record_object_ends()
{
    object_end_observer = record;
}
