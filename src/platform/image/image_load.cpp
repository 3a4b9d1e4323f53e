/*
 * Turns a picture file into the faces, levels and slices a texture asks for. The decoded picture
 * is first reduced to the wanted kind and its final size checked; if its own levels already fit,
 * they are moved straight into the result. Otherwise each face is expanded to 32 bits, keyed,
 * scaled and given its missing levels, and the whole set is converted to the target format at the
 * end. `out` is assigned just before success is returned, so a failed load leaves it alone.
 */
#include "platform/image/image_load.h"

#include "platform/image/image_limits.h"
#include "platform/image/pixel_convert.h"

namespace {

// Stores the reason if the caller wants one and returns false, so a check can give up in one
// statement.
bool fail(std::string* error, const char* why)
{
    if (error) *error = why;
    return false;
}

// One level of the source as packed B, G, R, A (every slice).
bool level_to_bgra(int format, const ImageLevel& lv, std::vector<uint8_t>& bgra)
{
    // The output is packed whatever pitches the level has, so its slices lie exactly this far
    // apart.
    const size_t slice = static_cast<size_t>(lv.width) * lv.height * 4;
    bgra.assign(slice * lv.depth, 0);
    for (int z = 0; z < lv.depth; ++z) {
        const size_t offset = static_cast<size_t>(z) * lv.slice_pitch;
        // Guards the unsigned subtraction below against wrapping when the level holds fewer slices
        // than its depth says.
        if (offset > lv.data.size()) return false;
        if (!pixels_to_bgra(format, lv.data.data() + offset, lv.data.size() - offset, lv.row_pitch, lv.width, lv.height,
                            bgra.data() + z * slice))
            return false;
    }
    return true;
}

} // namespace

bool image_load_texture(std::span<const uint8_t> file, const TextureLoadOptions& options, Image& out,
                        std::string* error)
{
    Image src;
    if (!image_decode(file, src, error)) return false;
    // Format 0 means the format of the decoded picture, not `source_format`: a 24-bit TGA
    // therefore becomes A8R8G8B8.
    const int format = options.format == 0 ? src.format : options.format;
    if (!pixel_format_convertible(format)) return fail(error, "unsupported texture format");

    // Which faces and slices of the file make the texture.
    if (options.kind == ImageKind::kCube && src.kind != ImageKind::kCube) return fail(error, "not a cube map");
    if (options.kind == ImageKind::k2D && src.kind != ImageKind::k2D) {
        // The first face, or the first slice of a volume.
        Image flat;
        flat.format = src.format;
        flat.source_format = src.source_format;
        // Lower levels of a volume are halved in depth too, so their first slice is no longer a
        // smaller copy of slice 0. Just level 0 is taken, and the rest is filtered anew.
        flat.levels = src.kind == ImageKind::kVolume ? 1 : src.levels;
        for (int level = 0; level < flat.levels; ++level) {
            ImageLevel lv = src.at(0, level);
            // Slices are stored one after another, so cutting the data to one slice pitch leaves
            // the first.
            lv.data.resize(lv.slice_pitch);
            lv.depth = 1;
            flat.surfaces.push_back(std::move(lv));
        }
        src = std::move(flat);
    }
    if (options.kind == ImageKind::kVolume) src.kind = ImageKind::kVolume;

    const int width = options.width > 0 ? options.width : src.width();
    const int height = options.height > 0 ? options.height : src.height();
    const int depth = src.depth();
    if (!image_size_ok(width, height, depth)) return fail(error, "bad texture size");
    if (src.kind == ImageKind::kCube && width != height) return fail(error, "cube faces must be square");
    if (pixel_format_is_dxt(format) && src.kind == ImageKind::kVolume && depth > 1 && format != src.format)
        return fail(error, "cannot compress a volume");
    const int full = image_full_chain(width, height, depth);
    // A request beyond the full chain is cut to it: for 256 x 256, asking for 4 gives 4 and asking
    // for 20 gives 9.
    const int levels = options.levels > 0 && options.levels < full ? options.levels : full;
    const bool same_size = width == src.width() && height == src.height();

    // The file's own levels serve as they are.
    if (same_size && options.colour_key == 0 && format == src.format && src.levels >= levels) {
        Image result;
        result.format = format;
        result.kind = src.kind;
        result.faces = src.faces;
        result.levels = levels;
        result.source_format = src.source_format;
        // at() steps by the file's own level count, so surplus levels of a face are skipped and
        // the result stays packed face by face.
        for (int face = 0; face < src.faces; ++face)
            for (int level = 0; level < levels; ++level) result.surfaces.push_back(std::move(src.at(face, level)));
        out = std::move(result);
        return true;
    }

    // Otherwise every face goes through 32 bits.
    Image bgra;
    bgra.format = kFormatA8R8G8B8;
    bgra.kind = src.kind;
    bgra.faces = src.faces;
    bgra.levels = levels;
    bgra.source_format = src.source_format;
    // Once the picture is scaled or keyed, the file's lower levels no longer match level 0, so
    // that one alone is kept and the others are rebuilt from it.
    const int kept = same_size && options.colour_key == 0 ? (src.levels < levels ? src.levels : levels) : 1;
    std::vector<uint8_t> pixels;
    for (int face = 0; face < src.faces; ++face) {
        std::vector<ImageLevel> chain;
        for (int level = 0; level < kept; ++level) {
            const ImageLevel& lv = src.at(face, level);
            if (!level_to_bgra(src.format, lv, pixels)) return fail(error, "cannot convert the picture");
            // Comes before scaling, because the key matches exact values and filtering would blend
            // key pixels with their neighbours.
            if (options.colour_key != 0) bgra_apply_colour_key(pixels.data(), pixels.size() / 4, options.colour_key);
            ImageLevel dst;
            dst.depth = lv.depth;
            if (level == 0 && !same_size) {
                // Scale each slice on its own.
                const size_t in_slice = static_cast<size_t>(lv.width) * lv.height * 4;
                std::vector<uint8_t> scaled;
                for (int z = 0; z < lv.depth; ++z) {
                    auto s =
                        bgra_resize(pixels.data() + z * in_slice, lv.width, lv.height, width, height, options.filter);
                    scaled.insert(scaled.end(), s.begin(), s.end());
                }
                pixels = std::move(scaled);
                dst.width = width;
                dst.height = height;
            } else {
                dst.width = lv.width;
                dst.height = lv.height;
            }
            dst.row_pitch = static_cast<size_t>(dst.width) * 4;
            dst.slice_pitch = dst.row_pitch * dst.height;
            // Leaves `pixels` without usable contents; level_to_bgra assigns it afresh on the next
            // round.
            dst.data = std::move(pixels);
            chain.push_back(std::move(dst));
        }
        // Fill the rest of the chain from the last level held.
        Image one;
        one.format = kFormatA8R8G8B8;
        one.kind = src.kind;
        one.levels = 1;
        one.surfaces.push_back(std::move(chain.back()));
        chain.pop_back();
        // Counts the base level just removed from the chain. With 9 levels wanted and 3 kept, 2
        // remain in the chain and this is 7: the base and six new ones. At 1 the base completes
        // the chain and nothing is built.
        const int missing = levels - static_cast<int>(chain.size());
        if (missing > 1 && !image_build_mips(one, missing, options.mip_filter))
            return fail(error, "cannot build the mip chain");
        for (auto& lv : one.surfaces) chain.push_back(std::move(lv));
        for (auto& lv : chain) bgra.surfaces.push_back(std::move(lv));
    }
    Image result;
    // Needs the surfaces in face, then level order, which the loop above produced by finishing one
    // face before starting the next.
    if (!image_convert(bgra, format, result)) return fail(error, "cannot convert the picture");
    // Levels taken from the file in its own format go in as stored, not through a second encoding.
    if (format == src.format && same_size && options.colour_key == 0)
        for (int face = 0; face < src.faces; ++face)
            for (int level = 0; level < kept; ++level) result.at(face, level) = std::move(src.at(face, level));
    out = std::move(result);
    return true;
}
