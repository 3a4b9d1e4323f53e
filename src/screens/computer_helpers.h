#pragma once
#include <cstddef>
#include <cstdint>

// Helpers that every computer screen uses: the level colour, the slider gauge, the in-place brightening
// of a picture, the finances line, the item-category button art and the ship-area names.
//
// Image handles: the template forms take any handle with the fields `height`, `width`, `texture` (the
// graphics device's id, -1 for none) and `owned` (set when the handle made its texture itself).

// Green 0xFF00AA00 when value / full is at least 0.9, yellow 0xFFFFFF00 at least 0.5, else red
// 0xFFAA0000 (also for 0 / 0). A positive value over a full of 0 is green.
std::uint32_t ratio_colour(int value, int full);

// How many columns of a gauge's fill picture a percentage shows: the first four always, the rest in
// proportion, never fewer than none nor more than the picture has (callers pass ratios outside 0..100).
int gauge_fill_columns(int percent, int fill_width);
// Restores the background under the frame picture at (y, x), draws the frame keyed there and the left
// gauge_fill_columns of the fill picture keyed at (y + 3, x + 14).
void draw_gauge_textures(int frame_texture, int frame_height, int frame_width, int fill_texture, int fill_height,
                         int fill_width, int y, int x, int percent);
template <class Image> void draw_gauge(const Image& frame, const Image& fill, int y, int x, int percent)
{
    draw_gauge_textures(frame.texture, frame.height, frame.width, fill.texture, fill.height, fill.width, y, x, percent);
}

// Multiplies the colour channels of `height` rows of `width` pixels by 1.5 in place, each clamped to its
// channel's maximum: R5G6B5 (green read and written at bits 6..10, so its lowest bit is lost), R8G8B8,
// A8R8G8B8 and X8R8G8B8 (the fourth byte kept). False, and nothing changed, for any other format.
bool brighten_pixels(std::uint8_t* bits, int format, std::ptrdiff_t pitch, int width, int height);
// Brightens a texture of the graphics device in place; a texture the handle owns, or one that cannot
// be locked, is left alone. Answers 0.
int image_brighten_texture(int texture, bool owned);
template <class Image> int image_brighten(const Image& image)
{
    return image_brighten_texture(image.texture, image.owned != 0);
}

// "FINANCES: n" with the commander's credits as an unsigned number, centred in the panel line at y 400.
void draw_finances();

// The art of the eight item categories: "lxbut%d%d.bmp", category 1..8 and variant 0 or 1 (variant 1 is
// the category's button).
struct CategoryImage {
    std::int32_t height = 0;
    std::int32_t width = 0;
    std::int32_t texture = -1;
    std::uint8_t owned = 0;
};
inline constexpr int ITEM_CATEGORY_COUNT = 8;
extern CategoryImage item_category_buttons[ITEM_CATEGORY_COUNT][2];
// Loads the sixteen pictures, each slot freed first; a picture that cannot be loaded leaves its slot
// without texture.
void load_item_category_buttons();
void free_item_category_buttons();

// The ship area of a ship-system index 0..736 or a radiation duty 738..741: "DECK 1" .. "SUB DECK",
// "FC 1" .. "FC 16", "SC 1" .. "SC 16", "OC 1" .. "OC 16"; "DECK NAME" for any other code above 736.
const char* location_area_name(int code);
