#pragma once

struct DynamicObject;

// Gives a wreck its damage textures.
void apply_damage_textures(DynamicObject* object);
// The dying step of an object, run every frame for the drawn region.
void player_death(DynamicObject* object, int frame_ms);
