/*
 * Supplies drawing and lookup helpers for the computer screens: level colours, gauges, picture
 * brightening, the finances line, the category art and area names. The drawing helpers go through
 * gfx_device and do without their pictures or text when there is none. The arithmetic is kept in
 * functions that touch no device, so draw_gauge_textures and image_brighten_texture lock or blit
 * and leave the numbers to them. The category pictures are the one lasting state: loading frees a
 * slot before filling it, and freeing returns it to its empty value.
 */
#include "screens/computer_helpers.h"

#include "crew/gamer.h"
#include "gfx/gfx_device.h"
#include "screens/screen_chrome.h"
#include "platform/image/pixel_format.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

CategoryImage item_category_buttons[ITEM_CATEGORY_COUNT][2];

namespace {

constexpr std::uint32_t colour_key = 0xff000000u;

// Integer division rounds down: in a 5-bit channel 15 becomes 22, 21 becomes 31, and 22 would give
// 33 and is held at 31. A channel of 1 stays 1.
int brighten(int channel, int most)
{
    return std::min(channel * 3 / 2, most);
}

// Resetting the slot puts its texture back to -1, so a second call finds nothing to release.
void free_category_image(CategoryImage& image)
{
    if ((image.texture > 0 || image.owned) && gfx_device) gfx_device->ReleaseTexture(image.texture);
    image = CategoryImage{};
}

} // namespace

std::uint32_t ratio_colour(int value, int full)
{
    const double ratio = static_cast<double>(value) / static_cast<double>(full);
    // A quotient that is not a number fails both tests and shows red.
    if (ratio >= 0.9) return 0xFF00AA00u;
    if (ratio >= 0.5) return 0xFFFFFF00u;
    return 0xFFAA0000u;
}

// For a fill 104 wide, 50 percent gives 50 * 100 / 100 + 4 = 54 columns, 150 percent is held at
// 104, and -10 percent gives -6, held at 0. The 64-bit product keeps a wild percentage from
// overflowing, and the upper bound is kept at 0 or more because clamp needs its limits in order.
int gauge_fill_columns(int percent, int fill_width)
{
    const std::int64_t columns = static_cast<std::int64_t>(percent) * (fill_width - 4) / 100 + 4;
    return static_cast<int>(std::clamp<std::int64_t>(columns, 0, std::max(fill_width, 0)));
}

// The background is restored first, otherwise a shrinking gauge would keep the columns of its
// longer state.
void draw_gauge_textures(int frame_texture, int frame_height, int frame_width, int fill_texture, int fill_height,
                         int fill_width, int y, int x, int percent)
{
    screen_restore_rect(y, x, frame_height, frame_width);
    if (!gfx_device) return;
    gfx_device->BlitTextureToBackBuffer(frame_texture, x, y, 0, 0, frame_width, frame_height, colour_key);
    const int columns = gauge_fill_columns(percent, fill_width);
    if (columns > 0)
        gfx_device->BlitTextureToBackBuffer(fill_texture, x + 14, y + 3, 0, 0, columns, fill_height, colour_key);
}

// The format is judged before the pointer, so null pixels in a known format still answer true.
// Rows advance by pitch, which leaves any padding after the last pixel alone.
bool brighten_pixels(std::uint8_t* bits, int format, std::ptrdiff_t pitch, int width, int height)
{
    int bytes = 0;
    if (format == kFormatR5G6B5)
        bytes = 2;
    else if (format == kFormatR8G8B8)
        bytes = 3;
    else if (format == kFormatA8R8G8B8 || format == kFormatX8R8G8B8)
        bytes = 4;
    else
        return false;
    if (!bits) return true;
    for (int row = 0; row < height; ++row) {
        std::uint8_t* p = bits + row * pitch;
        for (int column = 0; column < width; ++column, p += bytes) {
            if (bytes == 2) {
                // Copied in and out because the address need not be aligned for a 16-bit access.
                std::uint16_t v;
                std::memcpy(&v, p, 2);
                const int red = brighten(v >> 11 & 31, 31);
                const int green = brighten(v >> 6 & 31, 31);
                const int blue = brighten(v & 31, 31);
                v = static_cast<std::uint16_t>(red << 11 | green << 6 | blue);
                std::memcpy(p, &v, 2);
            } else {
                for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(brighten(p[c], 255));
            }
        }
    }
    return true;
}

// Works on the texture's own pixels, so calling it twice brightens twice. Unlock is paired with a
// successful lock alone.
int image_brighten_texture(int texture, bool owned)
{
    if (owned || !gfx_device) return 0;
    int format = 0, pitch = 0;
    auto* bits = static_cast<std::uint8_t*>(gfx_device->LockTexture(texture, &format, &pitch));
    if (!bits) return 0;
    brighten_pixels(bits, format, pitch, gfx_device->GetTextureWidth(texture), gfx_device->GetTextureHeight(texture));
    gfx_device->UnlockTexture(texture);
    return 0;
}

void draw_finances()
{
    screen_restore_rect(400, 45, 14, 255);
    if (!gamer || !gfx_device) return;
    char text[48];
    std::snprintf(text, sizeof text, "FINANCES: %llu",
                  static_cast<unsigned long long>(static_cast<std::uint64_t>(gamer->finances)));
    // Centred between x 45 and 300.
    gfx_device->DrawText(text, (45 + 300) / 2, 400, 0xFF55FF55u, 2, 0, nullptr, colour_key);
}

// Can be called again at any time, since old textures are released before new ones are loaded.
// Index 0 with variant 1 asks for "lxbut11.bmp", and index 7 with variant 0 for "lxbut80.bmp".
void load_item_category_buttons()
{
    for (int category = 0; category < ITEM_CATEGORY_COUNT; ++category)
        for (int variant = 0; variant < 2; ++variant) {
            CategoryImage& image = item_category_buttons[category][variant];
            free_category_image(image);
            if (!gfx_device) continue;
            char name[32];
            std::snprintf(name, sizeof name, "lxbut%d%d.bmp", category + 1, variant);
            const int texture = gfx_device->LoadTexture(name, 0, 10, 0, 0);
            if (texture < 0) continue;
            image.texture = texture;
            image.width = gfx_device->GetTextureWidth(texture);
            image.height = gfx_device->GetTextureHeight(texture);
        }
}

void free_item_category_buttons()
{
    for (auto& pair : item_category_buttons)
        for (CategoryImage& image : pair) free_category_image(image);
}

// The craft names are built on the first call and kept, so the returned pointers stay valid
// afterwards.
const char* location_area_name(int code)
{
    // "FC 1" .. "FC 16", "SC 1" .. "SC 16", "OC 1" .. "OC 16".
    static const auto craft_names = [] {
        std::array<std::array<std::string, 16>, 3> names;
        const char* kinds[] = {"FC", "SC", "OC"};
        for (int k = 0; k < 3; ++k)
            for (int n = 0; n < 16; ++n) names[k][n] = std::string(kinds[k]) + " " + std::to_string(n + 1);
        return names;
    }();
    if (code < 12 || code == 738) return "DECK 1";
    if (code < 24 || code == 739) return "DECK 2";
    if (code < 56 || code == 740) return "DECK 3";
    if (code < 65 || code == 741) return "SUB DECK";
    // Every craft kind splits its codes into 16 equal runs: 256 codes by 16, 192 by 12 and 224 by
    // 14. Code 80 is still "FC 1", 81 is "FC 2", and 320 gives index 15, "FC 16". The earlier
    // tests must come first, or the subtraction would go negative.
    if (code <= 320) return craft_names[0][static_cast<std::size_t>((code - 65) / 16)].c_str();
    if (code <= 512) return craft_names[1][static_cast<std::size_t>((code - 321) / 12)].c_str();
    if (code <= 736) return craft_names[2][static_cast<std::size_t>((code - 513) / 14)].c_str();
    return "DECK NAME";
}
