// The device base's own picture readers: BMP, PCX and TGA files into 32-bit bitmaps.
#include "platform/byte_reader.h"
#include "core/game_random.h"
#include "core/resource_set.h"
#include "gfx/gfx_device_base.h"
#include "gfx/null_message_sink.h"
#include "platform/image/image_limits.h"

#include <algorithm>
#include <cstring>

namespace {

// The channels are not masked, so each must already lie in 0 to 255 or it would spill into its
// neighbour.
std::uint32_t argb(int r, int g, int b, int a = 255)
{
    return std::uint32_t(a) << 24 | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | std::uint32_t(b);
}

// BMP: 8-bit paletted or 24-bit, uncompressed; rows bottom-up unless the height is negative.
std::unique_ptr<DibBitmap> read_bmp(const std::uint8_t* data, std::size_t size)
{
    // Header fields are read without separate checks; the one r.ok() test further down covers them
    // all before any is relied on.
    ByteReader r(data, size);
    if (r.u8() != 'B' || r.u8() != 'M') return nullptr;
    r.skip(8);
    std::uint32_t pixel_offset = r.u32();
    std::uint32_t header_size = r.u32();
    std::int32_t width = r.i32();
    std::int32_t height = r.i32();
    r.u16(); // planes
    int bits = r.u16();
    std::uint32_t compression = r.u32();
    r.skip(12);
    std::uint32_t colours_used = r.u32();
    if (!r.ok() || compression != 0 || (bits != 8 && bits != 24) || header_size < 40) return nullptr;
    bool top_down = height < 0;
    // Widening before the negation matters because the lowest 32-bit height has no positive
    // counterpart in 32 bits.
    long long h = top_down ? -static_cast<long long>(height) : height;
    if (!image_size_ok(width, h)) return nullptr;

    std::uint32_t palette[256] = {};
    if (bits == 8) {
        // A count of zero means a full palette, and larger claims are cut to 256. Indices past a
        // shorter palette find the zeros set above.
        std::size_t count = colours_used == 0 || colours_used > 256 ? 256 : colours_used;
        ByteReader p(data, size);
        // The palette follows the 14-byte file header and the info header, so it starts at byte 54
        // when the latter has 40 bytes.
        if (!p.seek(14 + std::size_t(header_size))) return nullptr;
        for (std::size_t i = 0; i < count; ++i) {
            int b = p.u8(), g = p.u8(), rr = p.u8();
            p.u8();
            palette[i] = argb(rr, g, b);
        }
        if (!p.ok()) return nullptr;
    }
    std::size_t row_bytes = (std::size_t(width) * std::size_t(bits) / 8 + 3) & ~std::size_t(3);
    // The offset is compared first so that the subtraction cannot wrap below zero. Once this
    // passes, every row read below lies inside the file.
    if (pixel_offset > size || row_bytes * std::size_t(h) > size - pixel_offset) return nullptr;

    auto bitmap = std::make_unique<DibBitmap>(width, int(h));
    for (int row = 0; row < int(h); ++row) {
        const std::uint8_t* src = data + pixel_offset + row_bytes * std::size_t(row);
        // In a bottom-up file of height 4, the first stored row lands on y = 3.
        int y = top_down ? row : int(h) - 1 - row;
        for (int x = 0; x < width; ++x) {
            if (bits == 8) {
                bitmap->At(x, y) = palette[src[x]];
            } else {
                const std::uint8_t* px = src + 3 * x;
                bitmap->At(x, y) = argb(px[2], px[1], px[0]);
            }
        }
    }
    return bitmap;
}

// PCX: run-length palette indices after the 128-byte header, the palette in the last 768 bytes.
std::unique_ptr<DibBitmap> read_pcx(const std::uint8_t* data, std::size_t size)
{
    ByteReader r(data, size);
    if (r.u8() != 10) return nullptr;
    if (r.u8() > 5) return nullptr;
    r.skip(2);
    int xmin = r.u16(), ymin = r.u16(), xmax = r.u16(), ymax = r.u16();
    // The size test also covers the read of byte 65 below.
    if (!r.ok() || size < 128) return nullptr;
    // The corners are inclusive: 0 to 319 is a width of 320.
    int width = xmax - xmin + 1, height = ymax - ymin + 1;
    if (!image_size_ok(width, height)) return nullptr;
    // Three colour layers are not decoded: such a file is no picture here rather than a blank one.
    int planes = data[65];
    if (planes == 3) return nullptr;
    if (size < 128 + 768) return nullptr;
    // A run byte pair covers at most 63 pixels, so the data hold at least one byte per 64 pixels
    // of each plane; a header claiming more than that is refused before the picture is allocated.
    std::size_t pixels = std::size_t(width) * std::size_t(height) * std::size_t(std::max(planes, 1));
    if (size - 128 - 768 < (pixels + 63) / 64) return nullptr;
    auto bitmap = std::make_unique<DibBitmap>(width, height);

    // The entries are ints so that the noise can pass below 0 or above 255 before it is clamped.
    int palette[256][3];
    const std::uint8_t* pal = data + size - 768;
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) palette[i][c] = pal[3 * i + c];
    // Index 0 becomes black whatever colour the file gives it.
    palette[0][0] = palette[0][1] = palette[0][2] = 0;
    // Entries 16 to 63 get a little noise so that flat areas do not band; the draws come from the
    // game's one generator.
    for (int i = 16; i < 64; ++i) {
        for (int c = 0; c < 3; ++c) {
            // Red and blue are changed on each pass, green only when a draw is divisible by 7.
            // Every draw advances the shared generator, so reordering these tests changes the
            // random numbers the rest of the game receives.
            if (c == 1 && game_rand() % 7 != 0) continue;
            int v = palette[i][c];
            // Three of the four remainders add 0 to 7, the fourth subtracts 0 to 3, so the noise
            // brightens on the whole.
            if (game_rand() % 4 != 0)
                v += game_rand() % 8;
            else
                v -= game_rand() % 4;
            palette[i][c] = std::clamp(v, 0, 255);
        }
    }

    std::size_t total = std::size_t(width) * std::size_t(height);
    std::size_t pos = 128, end = size - 768, done = 0;
    auto put = [&](std::uint8_t index) {
        // Pixels are placed by their running number, so a run may continue into the next row: at
        // width 320, pixel 645 is x 5, y 2.
        int x = int(done % std::size_t(width)), y = int(done / std::size_t(width));
        bitmap->At(x, y) = argb(palette[index][0], palette[index][1], palette[index][2]);
        ++done;
    };
    while (done < total && pos < end) {
        std::uint8_t b = data[pos++];
        // Both top bits set mark a run whose length is in the low six: 0xc5 0x20 writes index 32
        // five times. An index of 0xc0 or more therefore has to be stored as a run.
        if ((b & 0xc0) == 0xc0) {
            if (pos >= end) break;
            // Cutting the run to the pixels still open keeps put() inside the bitmap.
            std::size_t count = std::min<std::size_t>(b & 0x3f, total - done);
            std::uint8_t index = data[pos++];
            for (std::size_t i = 0; i < count; ++i) put(index);
        } else {
            put(b);
        }
    }
    return bitmap;
}

// TGA: true-colour pictures, raw or run-length, of 15, 16, 24 or 32 bits per pixel.
std::unique_ptr<DibBitmap> read_tga(const std::uint8_t* data, std::size_t size, bool* has_alpha)
{
    ByteReader r(data, size);
    int id_length = r.u8();
    int map_type = r.u8();
    int type = r.u8();
    r.u16();
    int map_length = r.u16();
    int map_entry_bits = r.u8();
    r.skip(4);
    int width = r.u16();
    int height = r.u16();
    int bits = r.u8();
    int descriptor = r.u8();
    if (!r.ok()) return nullptr;
    // The format has no leading mark to test, so the known picture types serve as the first
    // filter.
    if (type != 1 && type != 2 && type != 3 && type != 9 && type != 10 && type != 11) return nullptr;
    if (!image_size_ok(width, height)) return nullptr;

    // The extension area named by a footer must lie inside the file.
    static const char signature[] = "TRUEVISION-XFILE.";
    // The footer is the last 26 bytes and ends in the signature, whose 18 bytes include the
    // closing zero.
    if (size >= 18 + 26 && std::memcmp(data + size - 18, signature, 18) == 0) {
        ByteReader f(data + size - 26, 26);
        std::uint32_t extension = f.u32();
        if (extension != 0 && (extension > size || size - extension < 495)) return nullptr;
    }
    // Only true-colour pictures are decoded; the other accepted types are refused rather than
    // answered as a blank picture of the size they claim.
    bool decoded = (type == 2 || type == 10) && (bits == 15 || bits == 16 || bits == 24 || bits == 32);
    if (!decoded) return nullptr;

    std::size_t pos = 18 + std::size_t(id_length);
    // A true-colour file may still carry a colour map, which has to be stepped over. Entry sizes
    // round up to whole bytes, so 15 bits take 2.
    if (map_type == 1) pos += std::size_t(map_length) * std::size_t((map_entry_bits + 7) / 8);
    int bytes = (bits + 7) / 8;
    // Raw pixels must all be there; a run-length packet covers at most 128 pixels. Checked before
    // the picture is allocated, so a header alone cannot claim a large one.
    std::size_t total = std::size_t(width) * std::size_t(height), done = 0;
    // For 64 x 64 pixels of 32 bits, a raw file needs 16384 bytes, while a run-length file needs
    // at least 32 packets of 5 bytes, or 160.
    std::size_t least = type == 2 ? total * std::size_t(bytes) : (total + 127) / 128 * (1 + std::size_t(bytes));
    if (pos > size || size - pos < least) return nullptr;
    // This is set only after the last refusal, so a null answer never comes with the flag raised.
    if ((descriptor & 0x0f) != 0 && has_alpha) *has_alpha = true;

    auto bitmap = std::make_unique<DibBitmap>(width, height);
    bool alpha_bit = (descriptor & 0x0f) != 0;
    auto pixel = [&](const std::uint8_t* p) {
        switch (bits) {
        case 15:
        case 16: {
            int v = p[0] | p[1] << 8;
            int r5 = (v >> 10) & 31, g5 = (v >> 5) & 31, b5 = v & 31;
            // The top bit acts as alpha only in 16-bit pixels of a file whose descriptor declares
            // alpha bits; otherwise the pixel is opaque.
            int a = bits == 16 && alpha_bit ? ((v & 0x8000) ? 255 : 0) : 255;
            return argb(r5 << 3 | r5 >> 2, g5 << 3 | g5 >> 2, b5 << 3 | b5 >> 2, a);
        }
        case 24:
            return argb(p[2], p[1], p[0]);
        default:
            return argb(p[2], p[1], p[0], p[3]);
        }
    };
    bool right_to_left = descriptor & 0x10, top_down = descriptor & 0x20;
    auto put = [&](std::uint32_t colour) {
        int x = int(done % std::size_t(width)), row = int(done / std::size_t(width));
        if (right_to_left) x = width - 1 - x;
        // Rows are stored from the bottom unless the descriptor says otherwise, so row 0 of a
        // picture 4 high goes to y = 3.
        bitmap->At(x, top_down ? row : height - 1 - row) = colour;
        ++done;
    };
    while (done < total && pos <= size) {
        if (type == 2) {
            if (size - pos < std::size_t(bytes)) break;
            put(pixel(data + pos));
            pos += bytes;
            continue;
        }
        if (pos >= size) break;
        int packet = data[pos++];
        // The low seven bits hold the length less one: 0x83 repeats one colour 4 times, and 0x03
        // is followed by 4 separate pixels.
        std::size_t count = std::min<std::size_t>((packet & 0x7f) + 1, total - done);
        if (packet & 0x80) {
            if (size - pos < std::size_t(bytes)) break;
            std::uint32_t colour = pixel(data + pos);
            pos += bytes;
            for (std::size_t i = 0; i < count; ++i) put(colour);
        } else {
            for (std::size_t i = 0; i < count && size - pos >= std::size_t(bytes); ++i, pos += bytes)
                put(pixel(data + pos));
            // A raw packet that ran out of bytes ends the decoding; the pixels placed so far are
            // kept and the bitmap is still answered.
            if (done < total && size - pos < std::size_t(bytes)) break;
        }
    }
    return bitmap;
}

} // namespace

std::unique_ptr<DibBitmap> load_bitmap_from_memory(const std::uint8_t* data, std::size_t size, bool* has_alpha)
{
    if (has_alpha) *has_alpha = false;
    if (!data) return nullptr;
    // BMP and PCX are tried first because their opening bytes identify them; TGA comes last,
    // having no such mark. A PCX that fails its checks is refused before it draws random numbers.
    if (auto b = read_bmp(data, size)) return b;
    if (auto b = read_pcx(data, size)) return b;
    return read_tga(data, size, has_alpha);
}

std::unique_ptr<DibBitmap> LoadBitmapFromArchive(const char* name, int* width, int* height, bool* has_alpha)
{
    if (has_alpha) *has_alpha = false;
    if (!name) return nullptr;
    // Only the part after the last backslash is looked up, so "art\logo.bmp" is searched as
    // "logo.bmp".
    if (const char* slash = std::strrchr(name, '\\')) name = slash + 1;
    int set = archive_main;
    ResourceEntry* entry = archive_main ? resource_find(archive_main, name) : nullptr;
    // The fallback set is asked only when the main set has no entry; an entry that is found but
    // cannot be loaded ends in null.
    if (!entry && archive_fallback) {
        set = archive_fallback;
        entry = resource_find(archive_fallback, name);
    }
    std::uint8_t* bytes = entry ? resource_load(set, entry) : nullptr;
    // `bytes` is null whenever `entry` is, so testing it first protects the read of entry->size.
    if (!bytes || entry->size < 0) return nullptr;
    auto bitmap = load_bitmap_from_memory(bytes, std::size_t(entry->size), has_alpha);
    if (!bitmap) {
        NullMessageSink::LogWithText("file", name);
        NullMessageSink::Log("is not a TGA, BMP, PCX bitmap");
        return nullptr;
    }
    if (width) *width = bitmap->width;
    if (height) *height = bitmap->height;
    return bitmap;
}

std::unique_ptr<DibBitmap> HalveBitmap(const DibBitmap* bitmap)
{
    if (!bitmap) return nullptr;
    // An odd last column or row is dropped: 5 x 3 becomes 2 x 1. This also keeps the 2 * x + 1 and
    // 2 * y + 1 reads inside the source.
    auto half = std::make_unique<DibBitmap>(bitmap->width / 2, bitmap->height / 2);
    for (int y = 0; y < half->height; ++y) {
        for (int x = 0; x < half->width; ++x) {
            std::uint32_t p[4] = {bitmap->At(2 * x, 2 * y), bitmap->At(2 * x + 1, 2 * y), bitmap->At(2 * x, 2 * y + 1),
                                  bitmap->At(2 * x + 1, 2 * y + 1)};
            std::uint32_t out = 0;
            // Each channel, alpha included, is averaged by itself so that no carry reaches its
            // neighbour; 10, 20, 30 and 41 sum to 101 and give 25.
            for (int shift = 0; shift < 32; shift += 8) {
                int sum = 0;
                for (std::uint32_t v : p) sum += int(v >> shift & 0xff);
                out |= std::uint32_t(std::clamp(sum / 4, 0, 255)) << shift;
            }
            half->At(x, y) = out;
        }
    }
    return half;
}
