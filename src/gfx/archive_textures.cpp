/*
 * Fetches files from the two archive sets and builds managed textures from picture bytes. The
 * reading and the texture making are separate steps: a caller gets the bytes first and passes them
 * on, and the decoded image is then copied surface by surface into a texture created to its size
 * and format. The finished texture handle belongs to the caller, while the surface handles used
 * for filling are released here.
 */
#include "gfx/archive_textures.h"

#include "core/resource_set.h"
#include "gfx/gfx_device_base.h"
#include "platform/image/image_load.h"
#include "platform/image/pixel_convert.h"
#include "platform/image/pixel_format.h"

#include <cstring>

namespace {

// The bytes are copied into `out`, which is left untouched on every failure, so a second set can
// be tried with the same vector.
bool read_from_set(int set, const char* name, std::vector<std::uint8_t>& out)
{
    if (set <= 0 || !name) return false;
    ResourceEntry* entry = resource_find(set, name);
    if (!entry || entry->size < 0) return false;
    const std::uint8_t* data = resource_load(set, entry);
    if (!data) return false;
    out.assign(data, data + entry->size);
    return true;
}

// Copies one level of the picture into a surface of the texture.
void fill_surface(RenderDevice& device, SurfaceHandle surface, const ImageLevel& level, int format)
{
    LockedRect locked;
    // A surface that cannot be locked is left unfilled and the rest of the texture goes on.
    if (render_failed(device.LockRect(surface, nullptr, &locked, 0))) return;
    std::size_t rows = std::size_t(pixel_row_count(format, level.height));
    // Rows are copied singly because the two pitches may differ: with 20-byte picture rows and a
    // locked pitch of 32, row 2 is read at 40 and written at 64.
    for (std::size_t y = 0; y < rows; ++y)
        std::memcpy(static_cast<std::uint8_t*>(locked.bits) + y * std::size_t(locked.pitch),
                    level.data.data() + y * level.row_pitch, level.row_pitch);
    device.UnlockRect(surface);
}

} // namespace

bool gfx_read_archive_file(const char* name, std::vector<std::uint8_t>& out)
{
    return read_from_set(archive_main, name, out) || read_from_set(archive_fallback, name, out);
}

bool gfx_archive_file_exists(const char* name)
{
    for (int set : {archive_main, archive_fallback}) {
        if (set <= 0 || !name) continue;
        const ResourceEntry* entry = resource_find(set, name);
        if (entry && entry->size >= 0) return true;
    }
    return false;
}

TextureHandle gfx_texture_from_file(RenderDevice& device, std::span<const std::uint8_t> file, ImageKind kind,
                                    int levels)
{
    TextureLoadOptions options;
    options.format = kFormatA8R8G8B8;
    options.levels = levels;
    options.kind = kind;
    Image image;
    if (!image_load_texture(file, options, image) || image.surfaces.empty()) return TextureHandle();
    // A cube texture has a single edge length, so six square faces are required before the device
    // is asked.
    if (kind == ImageKind::kCube && (image.faces != 6 || image.width() != image.height())) return TextureHandle();

    TextureHandle texture;
    RenderResult r = kind == ImageKind::kCube
                         ? device.CreateCubeTexture(std::uint32_t(image.width()), std::uint32_t(image.levels), 0,
                                                    image.format, kPoolManaged, &texture)
                         : device.CreateTexture(std::uint32_t(image.width()), std::uint32_t(image.height()),
                                                std::uint32_t(image.levels), 0, image.format, kPoolManaged, &texture);
    if (render_failed(r)) return TextureHandle();
    // The device may hold fewer levels than the picture; with 5 decoded and 1 made, only level 0
    // is filled.
    int made_levels = int(device.GetLevelCount(texture));
    for (int face = 0; face < image.faces; ++face)
        for (int level = 0; level < image.levels && level < made_levels; ++level) {
            SurfaceHandle surface;
            RenderResult got =
                kind == ImageKind::kCube
                    ? device.GetCubeMapSurface(texture, std::uint32_t(face), std::uint32_t(level), &surface)
                    : device.GetSurfaceLevel(texture, std::uint32_t(level), &surface);
            if (render_failed(got)) continue;
            fill_surface(device, surface, image.at(face, level), image.format);
            // Each surface handle obtained above is given back before the next one is fetched.
            device.Release(surface);
        }
    return texture;
}
