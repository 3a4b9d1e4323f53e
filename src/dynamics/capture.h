#pragma once

struct DynamicObject;

// The captured object changes hands: it takes the captor's race and caste and every reference to it is
// dropped.
void capture_object(DynamicObject* captured, DynamicObject* captor);
// The player's ship may take the object into its fleet.
bool can_acquire_into_fleet(const DynamicObject* object);
