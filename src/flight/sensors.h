#pragma once

struct DynamicObject;

// The sensor sweep: the contacts an object tracks.
void update_tracked_contacts(DynamicObject* object);
