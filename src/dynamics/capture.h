#pragma once

struct DynamicObject;

// The captured object changes hands: it takes the captor's race and caste and every reference to it is
// dropped.
void capture_object(DynamicObject* captured, DynamicObject* captor);
