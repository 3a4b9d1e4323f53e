/*
 * Decodes colour-mapped, true-colour and grey TGA pictures, raw or run-length coded, to A8R8G8B8,
 * and writes true-colour ones. Decoding checks the header and the least possible data size before
 * it allocates pixels, unpacks them in file order, and then places them by the origin bits. The
 * header steps are shared with tga_header_plausible, so detection and decoding accept the same
 * kinds. Encoding makes one pass over the rows and ends with a footer.
 */
#include "platform/image/tga_codec.h"

#include <cstring>

#include "platform/byte_reader.h"
#include "platform/image/image_limits.h"
#include "platform/image/pixel_format.h"

namespace {

// The 18 header bytes without the two origin coordinates. Fields are read one at a time, so struct
// padding doesn't matter.
struct TgaHeader {
    uint8_t id_length, colour_map_type, image_type;
    uint16_t map_first, map_length;
    uint8_t map_bits;
    uint16_t width, height;
    uint8_t depth, descriptor;
};

// The order of reads is the file layout. The fields may be used only when this returns true.
bool read_header(std::span<const uint8_t> file, TgaHeader& h)
{
    ByteReader in(file);
    h.id_length = in.u8();
    h.colour_map_type = in.u8();
    h.image_type = in.u8();
    h.map_first = in.u16();
    h.map_length = in.u16();
    h.map_bits = in.u8();
    // Read just to move past them; placement depends on the descriptor bits.
    in.u16(); // x origin
    in.u16(); // y origin
    h.width = in.u16();
    h.height = in.u16();
    h.depth = in.u8();
    h.descriptor = in.u8();
    return in.ok();
}

// TGA has no signature at its start, so a sensible combination of fields is the only evidence
// here. Types 9, 10 and 11 are the run-length forms of 1, 2 and 3.
bool header_valid(const TgaHeader& h)
{
    if (h.colour_map_type > 1 || h.width == 0 || h.height == 0) return false;
    switch (h.image_type) {
    case 1:
    case 9:
        // Indices are limited to one byte, which decode_one relies on when it reads p[0].
        return h.colour_map_type == 1 && h.depth == 8 && h.map_length > 0 &&
               (h.map_bits == 15 || h.map_bits == 16 || h.map_bits == 24 || h.map_bits == 32);
    case 2:
    case 10:
        return h.depth == 15 || h.depth == 16 || h.depth == 24 || h.depth == 32;
    case 3:
    case 11:
        return h.depth == 8 || h.depth == 16;
    default:
        return false;
    }
}

// Returns false so that a caller can set the message and leave in one statement.
bool fail(std::string* error, const char* why)
{
    if (error) *error = why;
    return false;
}

// One stored colour of `bits` bits as 0xAARRGGBB.
inline uint32_t colour(const uint8_t* p, int bits, bool alpha_bit, bool grey)
{
    if (grey) {
        // Sixteen-bit grey is a level byte followed by an alpha byte.
        const uint32_t l = p[0], a = bits == 16 ? p[1] : 255;
        return (a << 24) | (l << 16) | (l << 8) | l;
    }
    switch (bits) {
    case 15:
    case 16: {
        const uint32_t v = p[0] | (p[1] << 8);
        const uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
        // The top bit means alpha only in 16-bit pixels whose descriptor declares attribute bits.
        // So 0x7C00 is full red, transparent with alpha_bit and opaque without.
        const uint32_t a = bits == 16 && alpha_bit ? ((v & 0x8000) ? 255 : 0) : 255;
        return (a << 24) | (((r << 3) | (r >> 2)) << 16) | (((g << 3) | (g >> 2)) << 8) | ((b << 3) | (b >> 2));
    }
    case 24:
        return 0xff000000u | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
    // What header_valid leaves for this case is 32 bits. The fourth byte is taken as alpha
    // whatever alpha_bit says.
    default:
        return (uint32_t{p[3]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
    }
}

// Stored by shifts, so blue comes first on any machine.
inline void put(uint8_t* d, uint32_t c)
{
    d[0] = static_cast<uint8_t>(c);
    d[1] = static_cast<uint8_t>(c >> 8);
    d[2] = static_cast<uint8_t>(c >> 16);
    d[3] = static_cast<uint8_t>(c >> 24);
}

} // namespace

// Judges the header alone: the size limit and the pixel data are not looked at, so tga_decode can
// still fail after true.
bool tga_header_plausible(std::span<const uint8_t> file)
{
    TgaHeader h;
    return read_header(file, h) && header_valid(h);
}

bool tga_decode(std::span<const uint8_t> file, Image& out, std::string* error)
{
    TgaHeader h;
    if (!read_header(file, h)) return fail(error, "truncated TGA header");
    if (!header_valid(h)) return fail(error, "unsupported TGA picture");
    if (!image_size_ok(h.width, h.height)) return fail(error, "bad TGA size");

    ByteReader in(file);
    // This reader starts again at byte 0; the id text of id_length bytes lies between header and
    // colour map.
    in.skip(18 + h.id_length);
    const bool mapped = h.image_type == 1 || h.image_type == 9;
    const bool grey = h.image_type == 3 || h.image_type == 11;
    const bool rle = h.image_type >= 9;
    // The low four descriptor bits count the attribute bits of a pixel.
    const bool alpha_bit = (h.descriptor & 15) != 0;

    // The colour map: kept for mapped pictures, skipped otherwise.
    std::vector<uint32_t> palette;
    if (h.colour_map_type == 1) {
        // Rounded up to whole bytes: 15 bits take 2. The view also moves past a map that isn't
        // needed, because the pixels start after it.
        const size_t entry = (h.map_bits + 7u) / 8u;
        auto map = in.view(entry * h.map_length);
        if (!in.ok()) return fail(error, "truncated TGA colour map");
        if (mapped) {
            palette.resize(h.map_length);
            for (size_t i = 0; i < palette.size(); ++i)
                palette[i] = colour(map.data() + i * entry, h.map_bits, h.map_bits == 16 && alpha_bit, false);
        }
    }

    const size_t pixel_bytes = (h.depth + 7u) / 8u;
    const size_t count = static_cast<size_t>(h.width) * h.height;
    // Raw data must all be there; a run-length packet covers at most 128 pixels.
    const size_t least = rle ? (count + 127) / 128 * (1 + pixel_bytes) : count * pixel_bytes;
    // Comes before stream is allocated, so a tiny file can't demand a huge buffer. For 300 pixels
    // of 3 bytes, raw data needs 900 bytes, run-length data at least 3 packets of 4, or 12.
    if (in.remaining() < least) return fail(error, "truncated TGA pixel data");

    auto decode_one = [&](const uint8_t* p) -> uint32_t {
        if (!mapped) return colour(p, h.depth, alpha_bit, grey);
        // The map may start at a later index: with map_first 16, byte 20 selects palette[4].
        // Indices outside the map give transparent black.
        const int index = p[0] - static_cast<int>(h.map_first);
        return index >= 0 && index < static_cast<int>(palette.size()) ? palette[index] : 0;
    };

    // Pixels in file order first, then placed by the origin bits.
    std::vector<uint32_t> stream(count);
    if (!rle) {
        // Needs no check of its own, as the test above covered exactly this many bytes.
        auto data = in.view(count * pixel_bytes);
        for (size_t i = 0; i < count; ++i) stream[i] = decode_one(data.data() + i * pixel_bytes);
    } else {
        size_t i = 0;
        while (i < count) {
            const uint8_t head = in.u8();
            // The low seven bits hold the count less one: 0x83 is one colour repeated 4 times,
            // 0x03 is 4 literal pixels.
            const size_t n = (head & 0x7fu) + 1;
            if (!in.ok()) return fail(error, "truncated TGA pixel data");
            // A last packet may claim more pixels than the picture has; the excess is dropped so
            // stream isn't overrun. Packets may cross row ends, since i counts through the whole
            // picture.
            const size_t take = n < count - i ? n : count - i;
            if (head & 0x80) {
                auto p = in.view(pixel_bytes);
                if (!in.ok()) return fail(error, "truncated TGA pixel data");
                const uint32_t c = decode_one(p.data());
                for (size_t k = 0; k < take; ++k) stream[i++] = c;
            } else {
                // Views all n pixels, even when fewer are taken, so the packet's full data must be
                // present.
                auto p = in.view(n * pixel_bytes);
                if (!in.ok()) return fail(error, "truncated TGA pixel data");
                for (size_t k = 0; k < take; ++k) stream[i++] = decode_one(p.data() + k * pixel_bytes);
            }
        }
    }

    Image image;
    image.format = kFormatA8R8G8B8;
    if (mapped)
        image.source_format = h.map_bits == 32 ? kFormatA8R8G8B8 : kFormatR8G8B8;
    else if (grey)
        image.source_format = h.depth == 16 ? kFormatA8L8 : kFormatL8;
    else if (h.depth == 32)
        image.source_format = kFormatA8R8G8B8;
    else if (h.depth == 24)
        image.source_format = kFormatR8G8B8;
    else
        image.source_format = h.depth == 16 && alpha_bit ? kFormatA1R5G5B5 : kFormatX1R5G5B5;
    image.surfaces.push_back(image_level_make(kFormatA8R8G8B8, h.width, h.height));
    ImageLevel& lv = image.surfaces[0];
    // Without this bit the first stored row is the bottom one: at height 4, file row 0 lands in
    // row 3.
    const bool top_down = (h.descriptor & 0x20) != 0;
    const bool right_to_left = (h.descriptor & 0x10) != 0;
    for (int r = 0; r < h.height; ++r) {
        const int y = top_down ? r : h.height - 1 - r;
        uint8_t* row = lv.data.data() + static_cast<size_t>(y) * lv.row_pitch;
        const uint32_t* src = stream.data() + static_cast<size_t>(r) * h.width;
        for (int c = 0; c < h.width; ++c) put(row + 4 * (right_to_left ? h.width - 1 - c : c), src[c]);
    }
    // Reached only on success; earlier failures leave out untouched.
    out = std::move(image);
    return true;
}

std::vector<uint8_t> tga_encode(const uint8_t* bgra, int width, int height, const TgaWriteOptions& options)
{
    // Sizes are stored in 16 bits, so anything above 0xffff is refused before the casts below
    // could cut it.
    if (bgra == nullptr || width <= 0 || height <= 0 || width > 0xffff || height > 0xffff ||
        !image_size_ok(width, height))
        return {};
    // Also the length that same compares, so pixels differing just in dropped alpha still form a
    // run.
    const size_t bytes = options.alpha ? 4 : 3;
    ByteWriter out;
    out.u8(0); // no id
    out.u8(0); // no colour map
    out.u8(options.rle ? 10 : 2);
    // Covers the unused colour map fields: first index, length and entry bits.
    out.zeros(5);
    out.u16(0);
    out.u16(0);
    out.u16(static_cast<uint16_t>(width));
    out.u16(static_cast<uint16_t>(height));
    out.u8(static_cast<uint8_t>(bytes * 8));
    // Declares 8 attribute bits when alpha is written, and the row order that the loop below
    // follows.
    out.u8(static_cast<uint8_t>((options.alpha ? 8 : 0) | (options.top_down ? 0x20 : 0)));

    for (int r = 0; r < height; ++r) {
        const int y = options.top_down ? r : height - 1 - r;
        const uint8_t* row = bgra + static_cast<size_t>(y) * width * 4;
        if (!options.rle) {
            for (int x = 0; x < width; ++x) out.bytes(row + 4 * x, bytes);
            continue;
        }
        auto same = [&](int a, int b) { return std::memcmp(row + 4 * a, row + 4 * b, bytes) == 0; };
        // Restarts for each row, so packets written here never cross a row end.
        int x = 0;
        while (x < width) {
            // A run of two or more equal pixels becomes a repeat packet; otherwise gather literals
            // up to the next such run.
            int run = 1;
            while (x + run < width && run < 128 && same(x, x + run)) ++run;
            if (run >= 2) {
                // Count less one in seven bits, which is why runs stop at 128; a run of 5 gives
                // 0x84.
                out.u8(static_cast<uint8_t>(0x80 | (run - 1)));
                out.bytes(row + 4 * x, bytes);
                x += run;
                continue;
            }
            // Pixel x is known to differ from its successor, so it is taken without a test. For A
            // B C C the gathering stops at n = 2, before the first C, and the next round writes C
            // C as a repeat.
            int n = 1;
            while (x + n < width && n < 128 && !(x + n + 1 < width && same(x + n, x + n + 1))) ++n;
            out.u8(static_cast<uint8_t>(n - 1));
            for (int k = 0; k < n; ++k) out.bytes(row + 4 * (x + k), bytes);
            x += n;
        }
    }
    // Version 2 footer without extension or developer areas.
    out.u32(0);
    out.u32(0);
    // The text has 17 characters; the 18th byte is the string's terminating zero, which belongs to
    // the footer.
    out.bytes("TRUEVISION-XFILE.", 18);
    return std::move(out.buffer());
}
