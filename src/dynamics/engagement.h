#pragma once

struct DynamicObject;
struct Region;
struct WorldObject;

// What a computer-controlled craft fires at its target when its navigation asks for an engagement:
// missiles from tubes that have held their lock long enough, guns within weapon range unless a friend
// of the player stands in a gun's line of fire.

// Decides whether and how a craft fires at its target this frame.
void craft_engage_target(DynamicObject* craft);
// The missile step: each reloaded tube locks on and launches the first carried missile that suits the
// target's surroundings, height difference (when `check_height`) and range.
void fire_missiles(DynamicObject* craft, WorldObject* target, int range, int check_height, float height_difference);
// Whether missile definition `missile` may be fired in the region at a target of those name flags.
bool missile_suits_region(const Region* region, int missile, int target_name_flags);
// The "NpcCraftGunSounds" rule: whether the player hears a computer craft's guns firing at the target.
bool npc_gun_sound_plays(const WorldObject* target);
