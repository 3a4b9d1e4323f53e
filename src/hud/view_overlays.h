#pragma once
#include <cstdint>

struct Bitmap;
struct ObjectDefinition;
struct Region;
struct Transform;

// The additive overlays of the 3D view, drawn after the region's objects with vertices already in view
// space: smoke-trail puffs behind moving craft, hit and muzzle-flash sprites, gun rounds drawn as
// sprites, tractor beams between a tower and what it tows; firing beam weapons are handed to the
// special-effects manager.

// Switches of the diagnostic menu: beam weapons and hit sprites are not drawn.
extern std::uint8_t diagnostic_hide_beams;
extern std::uint8_t diagnostic_hide_shield_anims;

// The overlay pass: its render states around the five overlays, in their order.
void draw_trails(Region* region, const Transform& camera);
void draw_smoke_trails(Region* region, const Transform& camera);
void draw_hit_sprites(Region* region, const Transform& camera);
void draw_shot_sprites(Region* region, const Transform& camera);
void draw_tractor_beams(Region* region, const Transform& camera);
void draw_weapon_beams(Region* region, const Transform& camera);

// The sprite picture of a round: the lower-case name of the last SINGLEFRAME tag of its model, with
// ".tga" appended; null when the model has none. Found once per definition and kept.
const char* shot_texture_name(const ObjectDefinition* definition, int definition_index);

// Sees every beam handed to the special-effects manager, with the beam's picture; null by default.
using BeamObserver = void (*)(const Bitmap* bitmap);
extern BeamObserver beam_observer;
