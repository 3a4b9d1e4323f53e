#pragma once

struct DynamicObject;
struct WorldObject;

// Tow chains. A tow link exists when a->towed is b and b->towed_by is a.
// True when following the towed links from the object leads back to it; a missing or one-sided link
// ends the chain.
bool tow_chain_is_cyclic(const DynamicObject* object);
// Starts a tow of `towed` by the tower (null releases the tow), with its value, the tow target to take
// it to and the tow flag. Returns the tower.
DynamicObject* tow_object(DynamicObject* tower, WorldObject* towed, int value, WorldObject* tow_target, int flag);
// Whether the tower may hand the object it tows over to `other` (for a reward): a mutual link, a towed
// object that is active, dynamic, no cargo pod and no fleet craft, and an `other` the tower is not
// hostile to.
bool tow_transfer_allowed(DynamicObject* tower, WorldObject* towed, WorldObject* other);
