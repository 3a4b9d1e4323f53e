#pragma once
#include <cstdint>

struct DynamicObject;
struct ObjectDefinition;
struct Vector3d;

// What is seen of an object that is hit, dies and burns.

// While set no hit shows an effect.
extern std::uint8_t hit_effects_suppressed;

// The shield flash (or, without shields, the impact effect) of a hit at a world point, with the hit's
// direction; strong hits flash brighter. The object keeps its shield-hit effect from the first hit on.
void show_shield_hit(DynamicObject* object, const Vector3d& point, const Vector3d& direction, int strong);
// The name the key commands and the effects know it by.
inline void create_shockwave(DynamicObject* object, const Vector3d& point, const Vector3d& direction, int strong)
{
    show_shield_hit(object, point, direction, strong);
}
// How a hit shows on the object: -1 not at all, 0 a shield flash, 1 a weak shield's flash, 2 impact on
// the hull.
int shield_hit_mode(const DynamicObject* object);

// Gives a wreck its damage textures.
void apply_damage_textures(DynamicObject* object);
// The dying step of an object that is dead but not yet swept, run every frame for the drawn region.
void player_death(DynamicObject* object, int frame_ms);

// The transporter beam bringing the object in or taking it out, and the burning of a dead person.
void start_beam_down_effect(DynamicObject* object);
void start_beam_up_effect(DynamicObject* object);
void start_burn_effect(DynamicObject* object);

// The explosion file of a definition's kind, or null.
const char* explosion_file_for_kind(const ObjectDefinition* definition);
// Starts the named explosion on the object's model: 0 for a null name, else what reading the
// explosion's points answers (0 found, 1 not).
int start_explosion_effect(DynamicObject* object, const char* name);
