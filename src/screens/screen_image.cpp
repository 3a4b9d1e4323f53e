/*
 * Loads, creates, copies and frees the textures behind the screens' pictures, and draws them to
 * the back buffer through the graphics device. A handle starts with texture -1, receives an id
 * from a load or create call and gives it up in image_free; creating does not free what the handle
 * held before. Drawing calls flush batched text first, so that text drawn earlier stays
 * underneath. The slide at the end combines these steps: it composes each frame in a work texture,
 * blits it and flips.
 */
#include "screens/screen_image.h"

#include "core/error_log.h"
#include "core/frame_state.h"
#include "core/input_queues.h"
#include "core/program_shutdown.h"
#include "gfx/gfx_device.h"
#include "gfx/shader_manager.h"
#include "platform/clock.h"
#include "platform/render/render_codes.h"
#include "platform/render/render_device.h"
#include "screens/frontend_sounds.h"
#include "screens/screen_chrome.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Texts are batched by the device; anything drawn after them must not end up under them.
void flush_text()
{
    if (gfx_device) gfx_device->FlushText();
}

std::uint32_t key_of(bool keyed)
{
    return keyed ? kImageKeyColour : 0u;
}

[[noreturn]] void missing_picture(const char* name)
{
    append_debug_log(std::string("Could not find ") + (name ? name : ""));
    program_shutdown();
    std::exit(-1);
}

} // namespace

void screen_flip()
{
    flush_text();
    if (frame_flip) frame_flip();
}

void image_init(ScreenImage& image)
{
    image = ScreenImage();
}

void image_load(const char* name, ScreenImage& image)
{
    // Without a device the id is -1 as well, so the process ends here and the lines below can use
    // gfx_device unchecked.
    const int id = gfx_device ? gfx_device->LoadTexture(name, 0, kImageFileFlags, 0, 0) : -1;
    if (id < 0) missing_picture(name);
    image.texture = id;
    image.width = gfx_device->GetTextureWidth(id);
    image.height = gfx_device->GetTextureHeight(id);
}

void image_load_reloadable(const char* name, ScreenImage& image)
{
    image_load(name, image);
    // The first load supplied the size, which the handle keeps; its texture must go before the
    // second id overwrites it.
    gfx_device->ReleaseTexture(image.texture);
    const int id = gfx_device->LoadTexture(name, 0, kImageReloadFlags, 0, 0);
    if (id < 0) missing_picture(name);
    image.texture = id;
}

void image_free(ScreenImage& image)
{
    // Id 0 is released only for an owned handle, a negative id never. Height and width stay in the
    // handle.
    if ((image.texture > 0 || image.owned) && image.texture >= 0 && gfx_device) gfx_device->ReleaseTexture(image.texture);
    image.texture = -1;
    image.owned = 0;
}

void image_blit(const ScreenImage& image, int y, int x, bool keyed)
{
    image_blit_part(image, 0, 0, image.height, image.width, y, x, keyed);
}

void image_blit_part(const ScreenImage& image, int source_y, int source_x, int height, int width, int y, int x,
                     bool keyed)
{
    if (!gfx_device || image.texture < 0 || height <= 0 || width <= 0) return;
    flush_text();
    gfx_device->BlitTextureToBackBuffer(image.texture, x, y, source_x, source_y, width, height, key_of(keyed));
}

void image_blit_quad(const ScreenImage& image, int source_y, int source_x, int height, int width, int y, int x)
{
    if (!gfx_device || image.texture < 0) return;
    // The texture's real size is passed, as it can exceed the picture's: 100 columns of a 128-wide
    // subscreen texture must end at u = 100/128. The colour has no visible effect, since the
    // stages below select the texture alone.
    draw_textured_quad(image.texture, x, y, source_x, source_y, width, height, gfx_device->GetTextureWidth(image.texture),
                       gfx_device->GetTextureHeight(image.texture), 0xFFFF00FFu);
}

void draw_textured_quad(int texture, int x, int y, int source_x, int source_y, int width, int height,
                        int texture_width, int texture_height, std::uint32_t colour)
{
    // Id 0 is refused here, while image_blit_part accepts it.
    if (texture == 0 || !gfx_device || texture_width <= 0 || texture_height <= 0) return;
    RenderDevice* device = gfx_device->render();
    if (!device) return;
    flush_text();
    // The device's cached states still waiting to be sent (those a 3D pass or the start-up asked for)
    // go out first: sent by the draw below, they would override the states set here and hide the quad.
    gfx_device->FlushStates();
    gfx_device->SetTexture(texture, 0);
    device->SetTextureStageState(0, kTssColorOp, kTopSelectArg1);
    device->SetTextureStageState(0, kTssColorArg1, kTaTexture);
    device->SetTextureStageState(0, kTssColorArg2, kTaDiffuse);
    device->SetTextureStageState(0, kTssAlphaOp, kTopSelectArg1);
    device->SetTextureStageState(0, kTssAlphaArg1, kTaTexture);
    device->SetTextureStageState(1, kTssColorOp, kTopDisable);
    device->SetRenderState(kRsCullMode, kCullNone);
    device->SetRenderState(kRsZEnable, 0);
    // With blending off and the alpha test passing anything above 0, a half-transparent pixel is
    // drawn solid.
    device->SetRenderState(kRsAlphaBlendEnable, 0);
    device->SetRenderState(kRsAlphaTestEnable, 1);
    device->SetRenderState(kRsAlphaRef, 0);
    device->SetRenderState(kRsAlphaFunc, kCmpGreater);
    device->SetSamplerState(0, kSampMinFilter, kFilterPoint);
    device->SetSamplerState(0, kSampMagFilter, kFilterPoint);
    struct Vertex {
        float x, y, z, rhw;
        std::uint32_t colour;
        float u, v;
    };
    static_assert(sizeof(Vertex) == 28);
    // Pixel centres lie on whole coordinates, so edges move back by half a pixel: x = 10 and width
    // = 20 span 9.5 to 29.5, covering pixels 10 to 29 with one texel each.
    const float left = float(x) - 0.5f, top = float(y) - 0.5f;
    const float right = float(x + width) - 0.5f, bottom = float(y + height) - 0.5f;
    const float u0 = float(source_x) / float(texture_width), u1 = float(source_x + width) / float(texture_width);
    const float v0 = float(source_y) / float(texture_height), v1 = float(source_y + height) / float(texture_height);
    const Vertex fan[4] = {{left, top, 1, 1, colour, u0, v0},
                           {right, top, 1, 1, colour, u1, v0},
                           {right, bottom, 1, 1, colour, u1, v1},
                           {left, bottom, 1, 1, colour, u0, v1}};
    gfx_device->DrawPrimitiveUP(fan, 2, int(sizeof(Vertex)), kFvfXyzRhw | kFvfDiffuse | kFvfTex1, kPrimTriangleFan);
    // Only the alpha test, blending and filters are set again for later drawing; culling, depth
    // and stage states stay as set above.
    device->SetRenderState(kRsAlphaTestEnable, 0);
    device->SetRenderState(kRsAlphaBlendEnable, 1);
    device->SetSamplerState(0, kSampMinFilter, kFilterLinear);
    device->SetSamplerState(0, kSampMagFilter, kFilterLinear);
}

void image_create(ScreenImage& image, const ScreenImage* source, int height, int width)
{
    if (!gfx_device) return;
    // With a source, the height and width arguments are ignored, so callers may pass 0.
    if (source) {
        image.texture = gfx_device->CloneTexture(source->texture);
        image.width = source->width;
        image.height = source->height;
    } else {
        image.texture = gfx_device->CreateTexture(width, height, nullptr, 0, kImagePlainFlags);
        image.width = width;
        image.height = height;
    }
    image.owned = 0;
}

void image_create_subscreen(ScreenImage& image, const ScreenImage* source, int height, int width)
{
    if (!gfx_device) return;
    // Only the size is taken from the source, not its pixels.
    if (source) {
        height = source->height;
        width = source->width;
    }
    // A request of 100 by 14 gets a 128 by 16 texture; a side of 0 is raised to 1 first.
    image.texture = gfx_device->CreateTexture(int(NextPowerOfTwo(std::uint32_t(std::max(width, 1)))),
                                              int(NextPowerOfTwo(std::uint32_t(std::max(height, 1)))),
                                              "Subscreened texture", 0, kImageTargetFlags);
    image.width = width;
    image.height = height;
    image.owned = 1;
}

void image_copy_into(ScreenImage& target, const ScreenImage& source, int source_y, int source_x, int height,
                     int width, int target_y, int target_x, bool keyed)
{
    if (!gfx_device) return;
    // A missing target is made just as large as this rectangle, so one that is to hold several
    // pieces must be created beforehand.
    if (target.texture < 0) image_create(target, nullptr, height, width);
    flush_text();
    gfx_device->CopyTextureRect(target.texture, source.texture, target_x, target_y, source_x, source_y, width, height,
                                key_of(keyed));
}

void image_copy(const ScreenImage& source, ScreenImage& target, int y, int x, int height, int width)
{
    // Source and target must be different handles: freeing the target would otherwise lose the
    // source's texture before the copy.
    image_free(target);
    image_create(target, nullptr, height, width);
    image_copy_into(target, source, y, x, height, width, 0, 0, false);
}

int image_grab_screen(ScreenImage& image, int y, int x, int height, int width)
{
    if (!gfx_device) return 1;
    // An existing texture is reused without a size check, so the caller must free it before
    // grabbing a larger rectangle.
    if (image.texture < 0) image_create_subscreen(image, nullptr, height, width);
    flush_text();
    gfx_device->CopyBackBufferToTexture(image.texture, x, y, 0, 0, width, height);
    return 1;
}

void image_slide_in(const ScreenImage& image, const ScreenImage& other, int y, int x, int direction)
{
    frontend_sound_play(frontend_slide_sound);
    ScreenImage work, background;
    image_copy(screen_background_image, work, y, x, image.height, image.width);
    // A clone of the untouched background, kept to refill the work texture after each frame.
    image_create(background, &work, 0, 0);
    const int width = image.width;
    const bool forward = direction >= 0;
    const ScreenImage& leading = forward ? image : other;
    const ScreenImage& trailing = forward ? other : image;
    const std::uint32_t start = platform_clock_ms();
    for (;;) {
        // Two pixels per millisecond by the clock, not by frame count: a 300-wide panel takes
        // about 150 ms on any machine.
        const int travelled = int(platform_clock_ms() - start) * 2;
        if (travelled >= width) break;
        const int position = forward ? travelled : width - travelled;
        // At 100 pixels travelled of 300, forward shows columns 100 to 299 of image at the left
        // and columns 0 to 99 of other from 200 on. Backward, position is 200: the last 100
        // columns of other enter at the left, pushing image right.
        image_copy_into(work, leading, 0, position, image.height, width - position, 0, 0, false);
        if (position > 0) image_copy_into(work, trailing, 0, 0, image.height, position, 0, width - position, false);
        image_blit(work, y, x, false);
        // Refilled after the blit, so that when the loop ends the work texture holds plain
        // background for the keyed copy below.
        image_copy_into(work, background, 0, 0, image.height, width, 0, 0, false);
        screen_flip();
        if (window_close_requested()) break;
        platform_sleep_ms(1);
    }
    // The moving frames were copied unkeyed; this one lets the background show through the black
    // pixels. It also runs after a close request or when no frame was drawn, so the slide always
    // ends on other.
    image_copy_into(work, other, 0, 0, other.height, other.width, 0, 0, true);
    image_blit(work, y, x, false);
    screen_flip();
    image_free(work);
    image_free(background);
    frontend_sound_stop(frontend_slide_sound);
}
