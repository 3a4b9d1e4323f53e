#pragma once

struct DynamicObject;
struct Vector3d;

// The shield flash (or, without shields, the impact effect) of a hit at a world point, with the hit's
// direction; strong hits flash brighter.
void show_shield_hit(DynamicObject* object, const Vector3d& point, const Vector3d& direction, int strong);

// Gives a wreck its damage textures.
void apply_damage_textures(DynamicObject* object);
// The dying step of an object, run every frame for the drawn region.
void player_death(DynamicObject* object, int frame_ms);
struct ObjectDefinition;
// The explosion file of a definition's kind, or null.
const char* explosion_file_for_kind(const ObjectDefinition* definition);
// Starts the named explosion on the object's model; 0 for a null name.
int start_explosion_effect(DynamicObject* object, const char* name);
