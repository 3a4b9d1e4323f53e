#pragma once
// Every test binary keeps the objects that leave play (dynamics/destruction.h's observer) in the call
// record of pending/pending.h while it records, as kill_object (object, culprit, pods, reason) and
// vanish_object (object), beside the other calls the code under test made.
void record_object_ends();
