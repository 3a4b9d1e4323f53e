/*
 * Converts BMP files to 32-bit BGRA images and writes such pixels back as BMP. Decoding reads the
 * headers through one bounded reader, settles the size, palette and channel masks, and then takes
 * either the run-length path, by way of a buffer of palette indices, or the path for plain rows.
 * Both paths place rows through the same helper, which handles bottom-up files. Encoding writes
 * bottom-up rows with 24 bits per pixel, or 32 bits with explicit masks when alpha is wanted.
 */
#include "platform/image/bmp_codec.h"

#include "platform/byte_reader.h"
#include "platform/image/image_limits.h"
#include "platform/image/pixel_format.h"

namespace {

constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3;

bool fail(std::string* error, const char* why)
{
    if (error) *error = why;
    return false;
}

// One channel of a masked pixel, scaled to 0..255.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;

    explicit Channel(uint32_t m = 0) : mask(m)
    {
        // An empty mask must leave here, since the search for its lowest set bit would never
        // succeed. The zero `max` then marks the channel as absent.
        if (m == 0) return;
        while (!((m >> shift) & 1)) ++shift;
        // For mask 0x7c00 the shift is 10 and `max` is 31.
        max = m >> shift;
    }
    uint32_t get(uint32_t v, uint32_t otherwise) const
    {
        // An absent channel takes the caller's value: 255 for alpha, 0 for a colour.
        if (max == 0) return otherwise;
        // Adding max / 2 rounds to nearest: 16 out of 31 gives (4080 + 15) / 31 = 132. The product
        // is 64 bits wide because a wide mask times 255 would overflow 32.
        return static_cast<uint32_t>((static_cast<uint64_t>((v & mask) >> shift) * 255 + max / 2) / max);
    }
};

// Writes blue, green, red, alpha in that order, whatever the byte order of the machine.
inline void put(uint8_t* d, uint32_t c)
{
    d[0] = static_cast<uint8_t>(c);
    d[1] = static_cast<uint8_t>(c >> 8);
    d[2] = static_cast<uint8_t>(c >> 16);
    d[3] = static_cast<uint8_t>(c >> 24);
}

// Run-length data into palette indices (one byte per pixel, file row order). False on bad data.
bool decode_rle(ByteReader& in, bool four_bit, int width, int height, std::vector<uint8_t>& indices)
{
    int x = 0, y = 0;
    // Moves x on even when the pixel falls outside, so a run that is too long is cut at the row's
    // edge and does not wrap into the next row.
    auto set = [&](uint8_t v) {
        if (x < width && y < height) indices[static_cast<size_t>(y) * width + x] = v;
        ++x;
    };
    // Filling the last row ends the loop even without an end-of-picture code. Pixels that are
    // jumped over keep the index the caller filled in.
    while (y < height) {
        const uint8_t count = in.u8();
        const uint8_t value = in.u8();
        if (!in.ok()) return false;
        if (count > 0) {
            // A four-bit run alternates between the two halves of its byte, high half first: count
            // 3 with value 0x12 gives 1, 2, 1.
            for (int i = 0; i < count; ++i) set(four_bit ? ((i & 1) ? value & 15 : value >> 4) : value);
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            ++y;
        } else if (value == 1) { // end of picture
            return true;
        } else if (value == 2) { // move right and down
            const uint8_t dx = in.u8(), dy = in.u8();
            if (!in.ok()) return false;
            x += dx;
            y += dy;
        } else { // literal pixels, padded to a 16-bit boundary
            // Five four-bit pixels take 3 bytes, and since that is odd, one padding byte follows.
            const size_t bytes = four_bit ? (value + 1u) / 2u : value;
            auto p = in.view(bytes);
            if (!in.ok()) return false;
            for (int i = 0; i < value; ++i) set(four_bit ? ((i & 1) ? p[i / 2] & 15 : p[i / 2] >> 4) : p[i]);
            if (bytes & 1) in.skip(1);
        }
    }
    return true;
}

} // namespace

// `out` is assigned only at the two successful exits, so a failed decode leaves the caller's image
// as it was.
bool bmp_decode(std::span<const uint8_t> file, Image& out, std::string* error)
{
    ByteReader in(file);
    if (in.u8() != 'B' || in.u8() != 'M' || !in.ok()) return fail(error, "not a BMP file");
    in.u32(); // file size: often wrong, not used
    in.u32();
    const uint32_t data_offset = in.u32();
    const uint32_t info_size = in.u32();
    if (!in.ok()) return fail(error, "truncated BMP header");

    int64_t width = 0, height = 0;
    uint32_t planes = 0, bits = 0, compression = kRgb, colours_used = 0;
    uint32_t masks[4] = {0, 0, 0, 0};
    bool core = false;
    // The 12-byte header has 16-bit sizes and no compression field, and its palette entries are 3
    // bytes long instead of 4.
    if (info_size == 12) {
        core = true;
        width = in.u16();
        height = in.i16();
        planes = in.u16();
        bits = in.u16();
    } else if (info_size == 40 || info_size == 52 || info_size == 56 || info_size == 108 || info_size == 124) {
        width = in.i32();
        height = in.i32();
        planes = in.u16();
        bits = in.u16();
        compression = in.u32();
        in.skip(12); // image size, resolution
        colours_used = in.u32();
        in.u32(); // important colours
        if (info_size >= 52) {
            for (int i = 0; i < (info_size >= 56 ? 4 : 3); ++i) masks[i] = in.u32();
        }
        // Goes to the end of the header however much of it was read; 14 is the length of the file
        // header. Seeking does not clear an earlier failure, so the ok() test below still covers
        // the reads above.
        in.seek(14 + static_cast<size_t>(info_size));
        if (compression == kBitfields && info_size == 40) {
            for (int i = 0; i < 3; ++i) masks[i] = in.u32();
        }
    } else {
        return fail(error, "unsupported BMP header");
    }
    if (!in.ok()) return fail(error, "truncated BMP header");
    if (planes != 1) return fail(error, "bad BMP plane count");

    const bool top_down = height < 0;
    // The height is held in 64 bits, so negating even the lowest 32-bit value cannot overflow.
    if (height < 0) height = -height;
    if (!image_size_ok(width, height)) return fail(error, "bad BMP size");
    const int w = static_cast<int>(width), h = static_cast<int>(height);

    const bool paletted = bits == 1 || bits == 4 || bits == 8;
    // The code below relies on this table: run-length data comes only with its own bit depth, and
    // masks only with 16 or 32 bits.
    const bool ok_combo = (compression == kRgb && (paletted || bits == 16 || bits == 24 || bits == 32)) ||
                          (compression == kRle8 && bits == 8) || (compression == kRle4 && bits == 4) ||
                          (compression == kBitfields && (bits == 16 || bits == 32));
    if (!ok_combo) return fail(error, "unsupported BMP pixel format");

    // The palette follows the headers (and the masks of a 40-byte header).
    uint32_t palette[256] = {};
    int palette_size = 0;
    if (paletted) {
        palette_size = 1 << bits;
        // A count of zero, or one above what the bit depth can index, means the full palette. With
        // a shorter palette, pixels whose index lies beyond it come out opaque black.
        if (colours_used > 0 && colours_used < static_cast<uint32_t>(palette_size))
            palette_size = static_cast<int>(colours_used);
        const int entry = core ? 3 : 4;
        auto p = in.view(static_cast<size_t>(palette_size) * entry);
        if (!in.ok()) return fail(error, "truncated BMP palette");
        for (int i = 0; i < palette_size; ++i) {
            const uint8_t* e = p.data() + i * entry;
            // Entries are stored blue, green, red; a fourth byte is ignored and alpha is set to
            // opaque.
            palette[i] = 0xff000000u | (uint32_t{e[2]} << 16) | (uint32_t{e[1]} << 8) | e[0];
        }
    }

    Channel red, green, blue, alpha;
    if (bits == 16 || bits == 32) {
        if (compression == kBitfields) {
            red = Channel(masks[0]);
            green = Channel(masks[1]);
            blue = Channel(masks[2]);
        } else if (bits == 16) {
            red = Channel(0x7c00);
            green = Channel(0x3e0);
            blue = Channel(0x1f);
        } else {
            red = Channel(0xff0000);
            green = Channel(0xff00);
            blue = Channel(0xff);
        }
        // Only explicit masks with an alpha mask give pixels their own alpha; uncompressed 32-bit
        // pixels have an unused fourth byte.
        if (compression == kBitfields && info_size >= 56) alpha = Channel(masks[3]);
        // A 16-bit pixel has no bits above the lower 16, so a mask reaching further cannot
        // describe it.
        if (bits == 16 && (masks[0] | masks[1] | masks[2] | masks[3]) > 0xffff) return fail(error, "bad BMP masks");
    }

    if (data_offset < 14 || data_offset >= file.size()) return fail(error, "bad BMP data offset");
    ByteReader data(file.subspan(data_offset));

    Image image;
    // Pixels are always expanded to this format; source_format only records what the file held.
    // For 16-bit files a green maximum of 63, meaning six bits, tells 5-6-5 from the 5-5-5
    // layouts.
    image.format = kFormatA8R8G8B8;
    if (paletted || bits == 24)
        image.source_format = kFormatR8G8B8;
    else if (bits == 16)
        image.source_format = green.max == 63 ? kFormatR5G6B5 : (alpha.max ? kFormatA1R5G5B5 : kFormatX1R5G5B5);
    else
        image.source_format = alpha.max ? kFormatA8R8G8B8 : kFormatX8R8G8B8;
    image.surfaces.push_back(image_level_make(kFormatA8R8G8B8, w, h));
    ImageLevel& lv = image.surfaces[0];
    auto out_row = [&](int file_row) {
        // In a bottom-up file of three rows, file row 0 lands in image row 2.
        const int y = top_down ? file_row : h - 1 - file_row;
        return lv.data.data() + static_cast<size_t>(y) * lv.row_pitch;
    };

    if (compression == kRle8 || compression == kRle4) {
        // Run-length codes move about in file order, so they are first expanded to indices here;
        // the palette and the row flip are applied afterwards.
        std::vector<uint8_t> indices(static_cast<size_t>(w) * h, 0);
        if (!decode_rle(data, compression == kRle4, w, h, indices)) return fail(error, "bad BMP run-length data");
        for (int r = 0; r < h; ++r) {
            uint8_t* d = out_row(r);
            for (int x = 0; x < w; ++x) {
                const uint8_t i = indices[static_cast<size_t>(r) * w + x];
                put(d + 4 * x, i < palette_size ? palette[i] : 0xff000000u);
            }
        }
        out = std::move(image);
        return true;
    }

    const size_t row_bytes = (static_cast<size_t>(w) * bits + 7) / 8;
    // Rows are padded to 4 bytes: five 24-bit pixels are 15 bytes of data in a stride of 16.
    const size_t stride = (static_cast<size_t>(w) * bits + 31) / 32 * 4;
    // The last row may lack its padding.
    if (data.remaining() < stride * (h - 1) + row_bytes) return fail(error, "truncated BMP pixel data");
    for (int r = 0; r < h; ++r) {
        const uint8_t* s = file.data() + data_offset + static_cast<size_t>(r) * stride;
        uint8_t* d = out_row(r);
        for (int x = 0; x < w; ++x, d += 4) {
            uint32_t c;
            if (paletted) {
                const int per_byte = 8 / static_cast<int>(bits);
                // The leftmost pixel sits in the highest bits: at 4 bits per pixel, x = 0 shifts
                // by 4 and x = 1 by 0.
                const int shift = 8 - static_cast<int>(bits) * (x % per_byte + 1);
                const int i = (s[x / per_byte] >> shift) & ((1 << bits) - 1);
                c = i < palette_size ? palette[i] : 0xff000000u;
            } else if (bits == 24) {
                const uint8_t* p = s + 3 * x;
                c = 0xff000000u | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
            } else {
                const uint8_t* p = s + (bits / 8) * x;
                const uint32_t v =
                    bits == 16 ? (p[0] | (p[1] << 8)) : (p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24));
                c = (alpha.get(v, 255) << 24) | (red.get(v, 0) << 16) | (green.get(v, 0) << 8) | blue.get(v, 0);
            }
            put(d, c);
        }
    }
    out = std::move(image);
    return true;
}

// Expects tightly packed rows, top row first, 4 bytes per pixel. A null pointer, a refused size or
// a file too large for the 32-bit size field gives an empty result.
std::vector<uint8_t> bmp_encode(const uint8_t* bgra, int width, int height, const BmpWriteOptions& options)
{
    if (bgra == nullptr || !image_size_ok(width, height)) return {};
    const uint32_t bits = options.alpha ? 32 : 24;
    // Alpha needs the longer header, because the 40-byte one has no room for an alpha mask.
    const uint32_t info_size = options.alpha ? 108 : 40;
    const size_t stride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
    const size_t data_size = stride * height;
    const uint32_t offset = 14 + info_size;
    if (data_size + offset > 0xffffffffu) return {};

    ByteWriter out;
    out.u8('B');
    out.u8('M');
    out.u32(static_cast<uint32_t>(offset + data_size));
    out.u32(0);
    out.u32(offset);
    out.u32(info_size);
    out.i32(width);
    out.i32(height); // positive: bottom-up
    out.u16(1);
    out.u16(static_cast<uint16_t>(bits));
    out.u32(options.alpha ? kBitfields : kRgb);
    out.u32(static_cast<uint32_t>(data_size));
    out.i32(2835); // 72 dots per inch
    out.i32(2835);
    out.u32(0);
    out.u32(0);
    // The 40 bytes above, four masks, the colour space and 48 zeros add up to the 108 announced in
    // info_size; a change to one must keep this sum.
    if (options.alpha) {
        out.u32(0x00ff0000);
        out.u32(0x0000ff00);
        out.u32(0x000000ff);
        out.u32(0xff000000);
        out.u32(0x73524742); // "sRGB" colour space
        out.zeros(48);       // end points and gamma, unused
    }
    for (int r = 0; r < height; ++r) {
        const uint8_t* row = bgra + static_cast<size_t>(height - 1 - r) * width * 4;
        // With 24 bits only blue, green and red are copied and the alpha byte is dropped.
        for (int x = 0; x < width; ++x) out.bytes(row + 4 * x, bits / 8);
        out.zeros(stride - static_cast<size_t>(width) * (bits / 8));
    }
    // buffer() returns a reference, so without the move the whole file would be copied.
    return std::move(out.buffer());
}
