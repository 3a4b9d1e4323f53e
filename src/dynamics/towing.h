#pragma once

struct DynamicObject;

// Tow chains.
// True when following the towed links from the object leads back to it; a missing or one-sided link
// ends the chain.
bool tow_chain_is_cyclic(const DynamicObject* object);
