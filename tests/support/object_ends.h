#pragma once
// Every test binary keeps the objects that leave play (dynamics/destruction.h's observer) in the call
// log of support/call_log.h while it logs, as kill_object (object, culprit, pods, reason) and
// vanish_object (object), for the tests to read.
void record_object_ends();
