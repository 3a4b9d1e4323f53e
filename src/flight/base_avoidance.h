#pragma once

struct DynamicObject;
struct RegionContent;
struct WorldObject;

// Keeps a craft in space clear of the bases of its region.
void keep_clear_of_bases(DynamicObject* object);
// The object standing for a content of the base types once its region is loaded; null otherwise.
const WorldObject* base_at(const RegionContent& content);
