// Textures read from files of the game directory rather than from a resource set.
#include "gfx/path_textures.h"

#include "gfx/gfx_device.h"
#include "gfx/null_message_sink.h"
#include "platform/file_write.h"
#include "platform/image/image_load.h"
#include "platform/image/pixel_convert.h"

#include <cstring>
#include <string>
#include <vector>

int gfx_load_path_texture(GfxDevice& device, const char* path)
{
    RenderDevice* render = device.render();
    // A missing device, path or file returns -1 silently; only decoding and texture creation
    // failures are reported.
    if (!render || !path || !*path) return -1;
    std::string bytes;
    if (!read_file(path, bytes)) return -1;
    const std::vector<std::uint8_t> file(bytes.begin(), bytes.end());
    TextureLoadOptions options;
    options.format = kFormatA8R8G8B8;
    Image image;
    std::string why;
    if (!image_load_texture(file, options, image, &why) || image.surfaces.empty()) {
        NullMessageSink::LogWithText("Failed to load texture from file: ", path);
        return -1;
    }
    TextureHandle texture;
    if (render_failed(render->CreateTexture(std::uint32_t(image.width()), std::uint32_t(image.height()),
                                            std::uint32_t(image.levels), 0, image.format, kPoolManaged, &texture))) {
        NullMessageSink::LogWithText("Failed to load texture from file: ", path);
        return -1;
    }
    // Bounded by both level counts, so neither the image nor the texture is indexed past its last
    // level.
    for (int level = 0; level < image.levels && level < int(render->GetLevelCount(texture)); ++level) {
        const ImageLevel& src = image.at(0, level);
        SurfaceHandle s;
        // A level that cannot be fetched or locked is skipped, and the texture is still
        // registered.
        if (render_failed(render->GetSurfaceLevel(texture, std::uint32_t(level), &s))) continue;
        LockedRect locked;
        if (render_ok(render->LockRect(s, nullptr, &locked, 0))) {
            // Rows are copied one by one because the surface pitch may be larger than the image's.
            // With a row_pitch of 1024 and a locked pitch of 1280, row 2 is read at byte 2048 and
            // written at byte 2560.
            const std::size_t rows = std::size_t(pixel_row_count(image.format, src.height));
            for (std::size_t y = 0; y < rows; ++y)
                std::memcpy(static_cast<std::uint8_t*>(locked.bits) + y * std::size_t(locked.pitch),
                            src.data.data() + y * src.row_pitch, src.row_pitch);
            render->UnlockRect(s);
        }
        // GetSurfaceLevel handed out this surface, so it is given back on each round, whether or
        // not the lock succeeded.
        render->Release(s);
    }
    // A created texture to the cache: not read again by name from the sets, not evicted.
    const int id = device.RegisterTexture(texture, 0);
    if (TextureRecord* t = device.GetTextureRecord(id)) t->name = path;
    return id;
}
