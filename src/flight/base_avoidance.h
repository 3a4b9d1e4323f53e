#pragma once

struct DynamicObject;

// Keeps a craft in space clear of the bases of its region.
void keep_clear_of_bases(DynamicObject* object);
