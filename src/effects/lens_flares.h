#pragma once
#include "core/vector3d.h"

#include <cstdint>
#include <vector>

struct Region;

// A sprite of the lens-flare chain: the table entry and its step, the centre on screen, the half-size,
// "flare4.bmp" (large) or "flare3.bmp", the alpha and the colour word (ARGB).
struct LensFlareSprite {
    int index = 0;
    int step = 0;
    int x = 0, y = 0;
    int half = 0;
    bool large = false;
    int alpha = 0;
    std::uint32_t colour = 0;
};

// What the flares of a sun in view direction `sun_view` draw: the grey level of the screen wash (0 for
// none) and the sprites in table order. `scale` is the projection scale, (centre_x, centre_y) the screen
// centre.
struct LensFlareLayout {
    int wash = 0;
    std::vector<LensFlareSprite> sprites;
};
LensFlareLayout lens_flare_layout(const Vector3d& sun_view, int scale, int centre_x, int centre_y);

// True when the model of an object of the region lies between the eye and the sun. The player's own
// craft counts only in the chase and fleet-command views.
bool sun_hidden_by_object(Region* region);
