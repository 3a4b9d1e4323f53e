#pragma once
#include "core/vector3d.h"
#include "effects/palette.h"

#include <cstdint>

class SkyCube;

// The sky cube of space regions, built by the skybox drawing; null while none is built.
extern SkyCube* skybox_cube;
// The ambient light colour (0x00RRGGBB) of the sky cube last built.
extern std::uint32_t skybox_ambient;
// Deletes the sky cube, so that the next space frame builds it again (the 2D layer's release of device
// objects and the planet-surface drawing).
void skybox_release();

// Clear while the starfield and the debris field around the camera are to be built again by the next
// backdrop drawing, which sets it; the view changes clear it.
extern std::uint8_t backdrop_debris_ready;
inline std::uint8_t& backdrop_ready = backdrop_debris_ready;
inline std::uint8_t& stars_ready = backdrop_debris_ready;

// The stars' world positions and their colours (ARGB, alpha 0xC0, each channel 127..255).
constexpr int STAR_COUNT = 1024;
extern Vector3d starfield[STAR_COUNT];
extern std::uint32_t star_colours[STAR_COUNT];
// The unit vector toward the sun in world space, where the sun light comes from; (0, 0, -1) until the
// first stars_init. Every backdrop drawing recomputes it for its region.
extern Vector3d sun_direction;
// The sun's direction in the camera's frame (x right, y up, z forward).
extern Vector3d sun_view_direction;
// 1 when the sun projected inside the screen in the last backdrop drawn.
extern std::int32_t sun_visible;

// The debris clock restarts at 0.
void debris_init();
// A new random sun direction and a new starfield around the camera (the ready flag is left alone).
void stars_init();
// Puts star `index` on a random direction from the centre: anywhere within 30000 units, or on the
// sphere of 27000 units.
void place_star(const Vector3d& centre, int index, bool anywhere);
// Advances the debris clock by `ms` and deletes the clusters not seen for a while (all of them with
// `all`, or when the clock would go below 0), with the asteroids they still own.
void expire_debris(int ms, int all);
// The debris clock in ms.
extern std::int32_t debris_clock;

struct WorldObject;
struct MovingObject;
struct DynamicObject;
// The debris clusters of the object's region forget it.
void debris_forget_object(WorldObject* object);
// Turns an asteroid of a debris cluster into a dynamic object of its own in its region, which takes over
// the asteroid's tag; the asteroid expires and is removed by its region's sweep.
DynamicObject* spawn_object_fragment(MovingObject* particle);

struct Region;
struct Transform;
// The sky cube of a space region around the camera.
void draw_skybox(const Transform& camera, Region* region);
// The sun's direction for a region of that kind (0 space, else a planet surface): `view` becomes a
// copy of the camera, turned on a planet so that its -z axis points at the sun.
void update_sun_direction(Region* region, int kind, Transform& view, const Transform& camera);
// The sun, the debris around the camera and the starfield; the sun is drawn on planet regions too.
void draw_space_backdrop(Region* region, const Transform& camera, int flag);
// Fills the debris clusters of the cells around the camera that are in view.
void spawn_debris_cluster(Region* region, const Vector3d& camera, const Transform& view);
// The lens flares and the white wash of a visible sun that no object of the region hides.
void draw_lens_flares(Region* region);

// One step of the lens-flare chain: half-sizes of the small and the large sprite (0 none; the large one
// replaces the small), the intensity bias of each and the colour's index in the base palette.
struct LensFlare {
    std::int32_t small, large, bias_small, bias_large, colour;
};
constexpr int LENS_FLARE_COUNT = 32;
extern const LensFlare lens_flare_table[LENS_FLARE_COUNT];
