#pragma once

struct DynamicObject;
struct WorldObject;

// Tow chains.
// True when following the towed links from the object leads back to it; a missing or one-sided link
// ends the chain.
bool tow_chain_is_cyclic(const DynamicObject* object);
// Starts a tow of `towed` by the tower (null releases the tow), with its value, the tow target to take
// it to and the tow flag. Returns the tower.
DynamicObject* tow_object(DynamicObject* tower, WorldObject* towed, int value, WorldObject* tow_target, int flag);
