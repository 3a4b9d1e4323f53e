/*
 * Reads and writes DDS files using one header layout and one table of channel masks. Decoding
 * parses the fixed header, settles on a format, works out the size of each level from the top
 * level, and compares the total with the bytes left before it copies pixels. Encoding checks the
 * picture's shape, writes the header, then appends the pixels. Both sides go through the surfaces
 * face by face and, within a face, from the largest level down, with rows tightly packed. Pixel
 * bytes are copied as they are, with no conversion.
 */
#include "platform/image/dds_codec.h"

#include "platform/byte_reader.h"
#include "platform/image/image_limits.h"
#include "platform/image/pixel_convert.h"
#include "platform/image/pixel_format.h"

namespace {

constexpr uint32_t kMagic = 0x20534444; // "DDS "
// Counted from the size field itself, so the four magic bytes come on top and the pixels start at
// byte 128.
constexpr uint32_t kHeaderSize = 124;

// Header flags.
constexpr uint32_t kFlagCaps = 0x1, kFlagHeight = 0x2, kFlagWidth = 0x4, kFlagPitch = 0x8, kFlagPixelFormat = 0x1000,
                   kFlagMipCount = 0x20000, kFlagLinearSize = 0x80000, kFlagDepth = 0x800000;
// Pixel format flags.
constexpr uint32_t kPfAlphaPixels = 0x1, kPfAlpha = 0x2, kPfFourCC = 0x4, kPfRgb = 0x40, kPfLuminance = 0x20000;
// Caps.
constexpr uint32_t kCapsComplex = 0x8, kCapsTexture = 0x1000, kCapsMipmap = 0x400000;
constexpr uint32_t kCaps2Cubemap = 0x200, kCaps2Volume = 0x200000;
// Indexed by face number, in the order the faces are stored; together the six bits make 0xfc00.
constexpr uint32_t kCaps2Faces[6] = {0x400, 0x800, 0x1000, 0x2000, 0x4000, 0x8000};

// One row serves both directions: the decoder compares against it and the encoder writes its
// fields into the header as they stand. Luminance rows keep their mask in r with g and b zero; the
// alpha-only row uses just a.
struct Masks {
    int format;
    uint32_t flags, bits, r, g, b, a;
};

// Masked descriptions of the uncompressed formats, in the order they are matched.
constexpr Masks kMasks[] = {
    {kFormatA8R8G8B8, kPfRgb | kPfAlphaPixels, 32, 0xff0000, 0xff00, 0xff, 0xff000000},
    {kFormatX8R8G8B8, kPfRgb, 32, 0xff0000, 0xff00, 0xff, 0},
    {kFormatA8B8G8R8, kPfRgb | kPfAlphaPixels, 32, 0xff, 0xff00, 0xff0000, 0xff000000},
    {kFormatX8B8G8R8, kPfRgb, 32, 0xff, 0xff00, 0xff0000, 0},
    {kFormatR8G8B8, kPfRgb, 24, 0xff0000, 0xff00, 0xff, 0},
    {kFormatR5G6B5, kPfRgb, 16, 0xf800, 0x7e0, 0x1f, 0},
    {kFormatA1R5G5B5, kPfRgb | kPfAlphaPixels, 16, 0x7c00, 0x3e0, 0x1f, 0x8000},
    {kFormatX1R5G5B5, kPfRgb, 16, 0x7c00, 0x3e0, 0x1f, 0},
    {kFormatA4R4G4B4, kPfRgb | kPfAlphaPixels, 16, 0xf00, 0xf0, 0xf, 0xf000},
    {kFormatX4R4G4B4, kPfRgb, 16, 0xf00, 0xf0, 0xf, 0},
    {kFormatA8R3G3B2, kPfRgb | kPfAlphaPixels, 16, 0xe0, 0x1c, 0x3, 0xff00},
    {kFormatR3G3B2, kPfRgb, 8, 0xe0, 0x1c, 0x3, 0},
    {kFormatA8L8, kPfLuminance | kPfAlphaPixels, 16, 0xff, 0, 0, 0xff00},
    {kFormatA4L4, kPfLuminance | kPfAlphaPixels, 8, 0xf, 0, 0, 0xf0},
    {kFormatL8, kPfLuminance, 8, 0xff, 0, 0, 0},
    {kFormatA8, kPfAlpha, 8, 0, 0, 0, 0xff},
};

// Returns false so that a caller can report and leave in one statement. A null error pointer means
// the reason is not wanted.
bool fail(std::string* error, const char* why)
{
    if (error) *error = why;
    return false;
}

// Finds the first table row that agrees with the header, or 0 when none does. For example, 32 bits
// with masks ff0000, ff00, ff and no alpha flag passes over kFormatA8R8G8B8, whose alpha mask is
// not zero, and stops at kFormatX8R8G8B8.
int format_from_masks(uint32_t flags, uint32_t bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    // An alpha mask counts only when a flag announces it, and a flag with a zero mask counts as no
    // alpha. Leftover bits in an unannounced mask therefore do not spoil the match.
    const bool has_alpha = (flags & (kPfAlphaPixels | kPfAlpha)) != 0 && a != 0;
    for (const Masks& m : kMasks) {
        const uint32_t kind = m.flags & (kPfRgb | kPfLuminance | kPfAlpha);
        if (!(flags & kind) || m.bits != bits) continue;
        // Alpha-only pictures have no colour channels, so whatever the colour masks hold is
        // ignored.
        if (kind == kPfAlpha) {
            if (a == m.a) return m.format;
            continue;
        }
        if (r != m.r || g != m.g || b != m.b) continue;
        // Alpha must match exactly: an announced mask that differs from the row's is refused
        // rather than read as opaque.
        if (has_alpha ? a == m.a : m.a == 0) return m.format;
    }
    return 0;
}

} // namespace

bool dds_decode(std::span<const uint8_t> file, Image& out, std::string* error)
{
    ByteReader in(file);
    if (in.u32() != kMagic || !in.ok()) return fail(error, "not a DDS file");
    const uint32_t size = in.u32();
    const uint32_t flags = in.u32();
    const uint32_t height = in.u32();
    const uint32_t width = in.u32();
    in.u32(); // pitch or linear size: recomputed from the format
    const uint32_t depth_field = in.u32();
    const uint32_t mip_count = in.u32();
    in.skip(44);
    const uint32_t pf_size = in.u32();
    const uint32_t pf_flags = in.u32();
    const uint32_t fourcc = in.u32();
    const uint32_t bits = in.u32();
    const uint32_t rmask = in.u32(), gmask = in.u32(), bmask = in.u32(), amask = in.u32();
    in.u32(); // caps
    const uint32_t caps2 = in.u32();
    in.skip(12);
    // This one test covers the run of header reads above, so it must come before any of those
    // values is used.
    if (!in.ok()) return fail(error, "truncated DDS header");
    if (size != kHeaderSize || pf_size != 32) return fail(error, "bad DDS header size");

    int format = 0;
    // The four-character code doubles as the format number, so the field may hold a DXT code or a
    // plain format number. Only values the pixel format helpers recognise are taken; others leave
    // format at 0.
    if (pf_flags & kPfFourCC) {
        const int code = static_cast<int>(fourcc);
        if (pixel_format_is_dxt(code) || pixel_format_bytes_per_pixel(code) != 0) format = code;
    } else {
        format = format_from_masks(pf_flags, bits, rmask, gmask, bmask, amask);
    }
    if (format == 0) return fail(error, "unsupported DDS pixel format");

    // The cube bit wins when both bits are set, which keeps a cube's depth at 1.
    const bool cube = (caps2 & kCaps2Cubemap) != 0;
    const bool volume = !cube && (caps2 & kCaps2Volume) != 0;
    // The depth field is read only for a volume that also sets the depth flag; otherwise there is
    // one slice.
    const long long depth = volume && (flags & kFlagDepth) && depth_field > 0 ? depth_field : 1;
    if (!image_size_ok(width, height, depth)) return fail(error, "bad DDS size");
    if (cube && width != height) return fail(error, "DDS cube faces are not square");
    // Narrowed to int only after the range check above has passed on the wide values.
    const int w = static_cast<int>(width), h = static_cast<int>(height), d = static_cast<int>(depth);

    // The count is cut to 64 before the cast, so 0xffffffff becomes 64 and not a negative number.
    // The full chain for this size then limits it further.
    int levels = (flags & kFlagMipCount) && mip_count > 0 ? static_cast<int>(mip_count > 64 ? 64 : mip_count) : 1;
    const int full = image_full_chain(w, h, d);
    if (levels > full) levels = full;

    bool present[6] = {true, false, false, false, false, false};
    int faces = 1, stored_faces = 1;
    if (cube) {
        // A cube gets six faces in the picture even if the file holds fewer; stored_faces counts
        // just those that take up file bytes.
        faces = 6;
        stored_faces = 0;
        for (int f = 0; f < 6; ++f) {
            present[f] = (caps2 & kCaps2Faces[f]) != 0;
            stored_faces += present[f];
        }
        if (stored_faces == 0) return fail(error, "DDS cube map without faces");
    }

    // Check the whole payload against the file before allocating any of it.
    unsigned long long per_face = 0;
    // Faces are all the same size, so one is measured and multiplied. An 8x8 DXT1 face with four
    // levels takes 32 + 8 + 8 + 8 = 56 bytes, since the small levels still need a whole block; six
    // stored faces take 336.
    for (int level = 0; level < levels; ++level) {
        const int lw = image_mip_size(w, level), lh = image_mip_size(h, level), ld = image_mip_size(d, level);
        per_face += static_cast<unsigned long long>(pixel_row_bytes(format, lw)) * pixel_row_count(format, lh) * ld;
    }
    // Only a shortage is an error; extra bytes after the last surface are accepted.
    if (per_face * stored_faces > in.remaining()) return fail(error, "truncated DDS pixel data");

    Image image;
    image.format = format;
    image.source_format = format;
    image.kind = cube ? ImageKind::kCube : (volume ? ImageKind::kVolume : ImageKind::k2D);
    image.faces = faces;
    image.levels = levels;
    image.surfaces.reserve(static_cast<size_t>(faces) * levels);
    for (int face = 0; face < faces; ++face) {
        for (int level = 0; level < levels; ++level) {
            const int lw = image_mip_size(w, level), lh = image_mip_size(h, level), ld = image_mip_size(d, level);
            ImageLevel lv;
            if (present[face]) {
                // Taken straight from the file: no zero fill of a buffer about to be overwritten.
                lv.width = lw;
                lv.height = lh;
                lv.depth = ld;
                lv.row_pitch = pixel_row_bytes(format, lw);
                lv.slice_pitch = lv.row_pitch * static_cast<size_t>(pixel_row_count(format, lh));
                auto bytes = in.view(lv.slice_pitch * static_cast<size_t>(ld));
                if (!in.ok()) return fail(error, "truncated DDS pixel data");
                lv.data.assign(bytes.begin(), bytes.end());
            } else {
                // An absent face takes nothing from the reader, so the next stored face is still
                // read from the right place. It gets its full chain of levels to keep the surface
                // list at faces * levels entries.
                lv = image_level_make(format, lw, lh, ld);
            }
            image.surfaces.push_back(std::move(lv));
        }
    }
    // Assigned only once everything has been read, so a failed decode leaves the caller's picture
    // as it was.
    out = std::move(image);
    return true;
}

// Builds the file in a local writer, so a refusal found halfway through the pixels still returns
// an empty vector and no partial file.
std::vector<uint8_t> dds_encode(const Image& image)
{
    const int format = image.format;
    if (!pixel_format_convertible(format) || image.surfaces.empty() || image.levels < 1) return {};
    const int faces = image.kind == ImageKind::kCube ? 6 : 1;
    // A cube must bring all six faces, because the header below declares all six as stored.
    if (image.faces != faces || image.surfaces.size() != static_cast<size_t>(faces) * image.levels) return {};
    const int w = image.width(), h = image.height(), d = image.kind == ImageKind::kVolume ? image.depth() : 1;
    if (!image_size_ok(w, h, d)) return {};

    const bool dxt = pixel_format_is_dxt(format);
    ByteWriter out;
    out.u32(kMagic);
    out.u32(kHeaderSize);
    uint32_t flags = kFlagCaps | kFlagHeight | kFlagWidth | kFlagPixelFormat | (dxt ? kFlagLinearSize : kFlagPitch);
    if (image.levels > 1) flags |= kFlagMipCount;
    if (image.kind == ImageKind::kVolume) flags |= kFlagDepth;
    out.u32(flags);
    out.u32(static_cast<uint32_t>(h));
    out.u32(static_cast<uint32_t>(w));
    // The field's meaning follows the flag chosen above: bytes of the whole top level for DXT,
    // bytes of one row otherwise. A 64x64 picture gives 2048 in DXT1 and 256 at 32 bits a pixel.
    out.u32(static_cast<uint32_t>(dxt ? pixel_row_bytes(format, w) * pixel_row_count(format, h)
                                      : pixel_row_bytes(format, w)));
    out.u32(image.kind == ImageKind::kVolume ? static_cast<uint32_t>(d) : 0);
    // Left at 0 together with its flag for a single level, which dds_decode reads as one level.
    out.u32(image.levels > 1 ? static_cast<uint32_t>(image.levels) : 0);
    out.zeros(44);

    // Pixel format.
    out.u32(32);
    if (dxt) {
        out.u32(kPfFourCC);
        out.u32(static_cast<uint32_t>(format));
        // Bit count and four masks, unused when the four-character code names the format.
        out.zeros(20);
    } else {
        const Masks* m = nullptr;
        for (const Masks& candidate : kMasks)
            if (candidate.format == format) m = &candidate;
        // A format without a mask row cannot be described in this header, so nothing is written.
        if (m == nullptr) return {};
        out.u32(m->flags);
        out.u32(0);
        out.u32(m->bits);
        out.u32(m->r);
        out.u32(m->g);
        out.u32(m->b);
        out.u32(m->a);
    }

    uint32_t caps = kCapsTexture;
    if (image.levels > 1) caps |= kCapsComplex | kCapsMipmap;
    if (image.kind != ImageKind::k2D) caps |= kCapsComplex;
    uint32_t caps2 = 0;
    if (image.kind == ImageKind::kCube) caps2 = kCaps2Cubemap | 0xfc00;
    if (image.kind == ImageKind::kVolume) caps2 = kCaps2Volume;
    out.u32(caps);
    out.u32(caps2);
    out.zeros(12);

    for (int face = 0; face < faces; ++face) {
        for (int level = 0; level < image.levels; ++level) {
            const ImageLevel& lv = image.at(face, level);
            const int lw = image_mip_size(w, level), lh = image_mip_size(h, level), ld = image_mip_size(d, level);
            // The file stores no size per level and a reader derives them from the top one. A
            // level of another size would shift every surface after it.
            if (lv.width != lw || lv.height != lh || lv.depth != ld) return {};
            const size_t row = pixel_row_bytes(format, lw);
            const int rows = pixel_row_count(format, lh);
            // A slice pitch of 0 stands for rows stacked without a gap between slices.
            const size_t slice_pitch = lv.slice_pitch ? lv.slice_pitch : lv.row_pitch * rows;
            // The last row needs its pixels but not its padding: with 12-byte rows, a pitch of 16
            // and 4 rows, 60 bytes are enough, not 64. The next test gives the last slice the same
            // allowance.
            if (lv.row_pitch < row || slice_pitch < lv.row_pitch * (rows - 1) + row) return {};
            if (lv.data.size() < slice_pitch * (ld - 1) + lv.row_pitch * (rows - 1) + row) return {};
            // Copies only the pixel bytes of a row, dropping padding, because dds_decode expects
            // tightly packed rows.
            for (int z = 0; z < ld; ++z)
                for (int y = 0; y < rows; ++y) out.bytes(lv.data.data() + z * slice_pitch + y * lv.row_pitch, row);
        }
    }
    return std::move(out.buffer());
}
