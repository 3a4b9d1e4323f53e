#pragma once
#include <cstdint>

// Pictures of the front-end and computer screens, drawn into the current render target (the 640x480
// virtual screen while the front end runs). Positions and sizes are row first: y, then x.

struct ScreenImage {
    std::int32_t height = 0;
    std::int32_t width = 0;
    std::int32_t texture = -1; // texture id of the graphics device, -1 for none
    std::uint8_t owned = 0;    // 1: the texture was made for this handle (subscreen or screen grab)
};

// Texture flags of the graphics device: file pictures (plain and with the black key in alpha), a plain
// texture and a render target.
inline constexpr int kImageFileFlags = 10;
inline constexpr int kImageReloadFlags = 520;
inline constexpr int kImagePlainFlags = 2;
inline constexpr int kImageTargetFlags = 4;
// Keyed blits skip pixels of this colour.
inline constexpr std::uint32_t kImageKeyColour = 0xff000000u;

void image_init(ScreenImage& image);
// Loads a picture of the resource sets. A picture that cannot be loaded ends the process (exit status
// -1) after "Could not find NAME" in the error log.
void image_load(const char* name, ScreenImage& image);
// As image_load, then loads it again with the black key made transparent (title pictures).
void image_load_reloadable(const char* name, ScreenImage& image);
void image_free(ScreenImage& image);
void image_blit(const ScreenImage& image, int y, int x, bool keyed);
void image_blit_part(const ScreenImage& image, int source_y, int source_x, int height, int width, int y, int x,
                     bool keyed);
// The rectangle drawn as a textured quad: pixels of alpha 0 are skipped.
void image_blit_quad(const ScreenImage& image, int source_y, int source_x, int height, int width, int y, int x);
void draw_textured_quad(int texture, int x, int y, int source_x, int source_y, int width, int height,
                        int texture_width, int texture_height, std::uint32_t colour);
// A blank picture of that size, or a copy of `source` (its size).
void image_create(ScreenImage& image, const ScreenImage* source, int height, int width);
// An owned render-target texture with power-of-two sides; the handle keeps the size asked for.
void image_create_subscreen(ScreenImage& image, const ScreenImage* source, int height, int width);
void image_copy_into(ScreenImage& target, const ScreenImage& source, int source_y, int source_x, int height,
                     int width, int target_y, int target_x, bool keyed);
void image_copy(const ScreenImage& source, ScreenImage& target, int y, int x, int height, int width);
// Saves that screen rectangle into the image; 1.
int image_grab_screen(ScreenImage& image, int y, int x, int height, int width);
// A push transition between two panels of the same size at (y, x); direction < 0 pushes the other way.
void image_slide_in(const ScreenImage& image, const ScreenImage& other, int y, int x, int direction);

// Presents the frame through the program's top (nothing where no top runs).
void screen_flip();
