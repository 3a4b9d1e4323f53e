#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The start menu's picture, drawn from scratch: a night sky with a ringed planet, the title and, along
// the bottom, the labels of the menu's hot spots with the first letter (the key) picked out. `argb`
// receives width x height pixels, rows top down; the layout is made for 640 x 480 and scaled.
void draw_menu_picture(int width, int height, std::vector<std::uint32_t>& argb);

// A fireball for the explosion volume textures: `depth` slices of width x height, each a later moment
// of a ball that swells, cools from `core` to `rim` colour and fades to black. Slices follow each other
// in `argb`; `seed` varies the turbulence.
void draw_fireball(int width, int height, int depth, std::uint32_t core, std::uint32_t rim, std::uint32_t seed,
                   std::vector<std::uint32_t>& argb);

// The six faces of the sky cube, by the suffix of the face ("_BK", "_FR", "_LF", "_RT", "_DN", "_UP"):
// each a dark sky in its own tint with stars, a grid and the face's name in large letters. The faces
// are seen from inside the cube, where a face appears mirrored left to right, so the picture holds the
// name mirrored and it reads the right way round in the sky. False for another suffix.
bool draw_sky_face(const char* suffix, int width, int height, std::vector<std::uint32_t>& argb);
// The cube map of the same sky, faces +X, -X, +Y, -Y, +Z, -Z of `edge` texels each in that order: every
// texel shows what the sky cube shows in its direction.
void draw_sky_cube_map(int edge, std::vector<std::uint32_t>& argb);
// The same cube map of the nebula sky of that tint and seed (the faces of draw_nebula_face).
void draw_nebula_cube_map(int edge, std::uint32_t tint, std::uint32_t seed, std::vector<std::uint32_t>& argb);
// A normalisation cube, faces +X, -X, +Y, -Y, +Z, -Z: the texel of direction d holds
// normalize(d) x 0.5 + 0.5 in red, green and blue, alpha opaque.
void draw_normaliser_cube(int edge, std::vector<std::uint32_t>& argb);
// A planet cloud map wrapping left to right: white, with the cloud density as alpha.
void draw_cloud_map(int width, int height, std::uint32_t seed, std::vector<std::uint32_t>& argb);
// A plain labelled icon: a rounded frame in `colour` over a dim half-clear plate, the label (letters,
// digits) centred in the largest size that fits within `margin` pixels of either side (read-outs that
// the HUD draws over the icon's edges keep that room). The `top` rows stay clear: the frame and the plate
// start below them (an icon the HUD draws up into a text line above it leaves that line readable).
void draw_labelled_icon(int width, int height, const char* label, std::uint32_t colour, std::vector<std::uint32_t>& argb,
                        int margin = 4, int top = 0);
// A crew portrait: head and shoulders in a uniform of `colour` over a backdrop of the same tint, the
// face's looks picked by `seed`, and the caption (capitals, digits, blanks) on a strip along the bottom.
// No pixel is black.
void draw_portrait_picture(int width, int height, const char* caption, std::uint32_t colour, std::uint32_t seed,
                           std::vector<std::uint32_t>& argb);
// A picture of the screen-switch pop-up: a framed plate with one 19-pixel row per label from row 11 on
// (capitals and digits); `lit` draws every row highlighted.
void draw_popup_picture(int width, int height, const std::vector<std::string>& labels, std::uint32_t colour, bool lit,
                        std::vector<std::uint32_t>& argb);
// A galaxy map: a dim sky with a faint grid and each dot drawn at its point, labelled with its name to the
// right (capitals and digits).
struct GalaxyDot {
    std::string name;
    int x = 0, y = 0;
};
void draw_galaxy_picture(int width, int height, const std::vector<GalaxyDot>& dots, std::uint32_t colour,
                         std::vector<std::uint32_t>& argb);
