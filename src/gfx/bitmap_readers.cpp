// The TGA and BMP readers of the 2D bitmaps: one row at a time into the bitmap pixel formats.
#include "gfx/bitmap_readers.h"

#include "platform/byte_reader.h"
#include "platform/image/image_limits.h"
#include "platform/image/pixel_convert.h"
#include "platform/image/pixel_format.h"

#include <algorithm>
#include <cstring>

namespace {

// Stands for "no known position" in both places that need it: DecodeRunRow returns it when the
// data end inside a row, and row_starts_ holds it for rows not located yet.
constexpr std::size_t npos = static_cast<std::size_t>(-1);

// The channels are not masked, so each must be 0 to 255 or it spills into its neighbour: argb(1,
// 2, 3, 255) gives 0xff010203.
std::uint32_t argb(unsigned r, unsigned g, unsigned b, unsigned a)
{
    return a << 24 | r << 16 | g << 8 | b;
}

// Bytes of one stored pixel: 15-bit pixels take two bytes like 16-bit ones.
std::size_t tga_pixel_bytes(int depth)
{
    // Rounds up to whole bytes: (15 + 7) / 8 is 2 and (24 + 7) / 8 is 3.
    return std::size_t((depth + 7) / 8);
}

// Writes the low byte first, one byte at a time, so neither the machine's byte order nor the
// alignment of p matters.
void put16(std::uint8_t* p, unsigned v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}

} // namespace

int bitmap_format_bytes(int format)
{
    switch (format) {
    case kBitmapFormat8888:
        return 4;
    case kBitmapFormat565:
    case kBitmapFormat1555:
        return 2;
    default:
        return 1;
    }
}

// Needs room in dest for count times bitmap_format_bytes(format) bytes. An unknown format returns
// before anything is written.
bool bitmap_pack_row(const std::uint32_t* pixels, int count, std::uint8_t* dest, int format)
{
    switch (format) {
    case kBitmapFormat8888:
        for (int i = 0; i < count; ++i) {
            std::uint32_t p = pixel_pack_colour(kFormatA8R8G8B8, pixels[i]);
            dest[4 * i] = std::uint8_t(p);
            dest[4 * i + 1] = std::uint8_t(p >> 8);
            dest[4 * i + 2] = std::uint8_t(p >> 16);
            dest[4 * i + 3] = std::uint8_t(p >> 24);
        }
        return true;
    case kBitmapFormat565:
        for (int i = 0; i < count; ++i) put16(dest + 2 * i, pixel_pack_colour(kFormatR5G6B5, pixels[i]));
        return true;
    case kBitmapFormat1555:
        for (int i = 0; i < count; ++i) {
            // The test masks off the alpha bit: opaque black packs to 0x8000, its low 15 bits are
            // 0, and so 0 is stored.
            unsigned v = pixel_pack_colour(kFormatA1R5G5B5, pixels[i]);
            // Black (all three channels below 8) is always transparent.
            put16(dest + 2 * i, (v & 0x7fff) == 0 ? 0u : v);
        }
        return true;
    default:
        return false;
    }
}

// TGA.

bool TgaReader::Open(const std::uint8_t* data, std::size_t size)
{
    *this = TgaReader();
    if (!data || size < 18) return false;
    data_ = data;
    size_ = size;

    static const char signature[18] = "TRUEVISION-XFILE.";
    // The optional footer is the last 26 bytes; the size test keeps it clear of the 18-byte
    // header. The signature comparison covers 17 characters and the closing zero.
    if (size >= 18 + 26) {
        std::memcpy(footer, data + size - 26, 26);
        if (std::memcmp(footer + 8, signature, 18) == 0) {
            // Comparing the offset with size before subtracting keeps the unsigned size - offset
            // from wrapping round.
            std::uint32_t offset = ByteReader(footer, 4).u32();
            // An extension area that does not lie inside the file is treated as absent.
            if (offset != 0 && offset <= size && size - offset >= sizeof extension)
                std::memcpy(extension, data + offset, sizeof extension);
        }
    }
    std::memcpy(header, data, 18);
    // The fields must be read in header order, because each read moves the reader on; the u16 and
    // the four bytes whose values are dropped are stepped over for that reason.
    ByteReader h(header, 18);
    int id_length = h.u8();
    map_type_ = h.u8();
    image_type_ = h.u8();
    h.u16();
    int map_length = h.u16();
    int map_entry_bits = h.u8();
    h.skip(4);
    width_ = h.u16();
    height_ = h.u16();
    depth_ = h.u8();
    int descriptor = h.u8();
    alpha_bits_ = descriptor & 0x0f;
    top_down_ = (descriptor & 0x20) != 0;
    if (!image_size_ok(width_, height_)) return false;

    pixel_start_ = 18 + std::size_t(id_length);
    if (map_type_ == 1) {
        pixel_start_ += std::size_t(map_length) * std::size_t((map_entry_bits + 7) / 8);
    } else if (map_type_ == 0) {
        // Without a colour map, 8-bit pixels index a grey ramp of 2^n steps. Depth 8 with no alpha
        // bits gives 256 entries with v = i; with 4 alpha bits it gives 16 entries: 0, 16, up to
        // 240.
        int n = std::clamp(depth_ - alpha_bits_, 0, 8);
        int entries = 1 << n;
        for (int i = 0; i < entries; ++i) {
            unsigned v = unsigned(i * 256 / entries);
            palette[i] = argb(v, v, v, 255);
        }
    } else {
        return false;
    }
    // Must come before the subtraction of pixel_start_ from size below, which would otherwise
    // wrap.
    if (pixel_start_ > size) return false;

    // Only what ReadRow converts is accepted: an opened picture never becomes a blank bitmap of a
    // size its data cannot fill.
    bool raw = image_type_ == 2 || image_type_ == 3, run_length = image_type_ == 10 || image_type_ == 11;
    if (map_type_ == 1 || (!raw && !run_length)) return false;
    if (depth_ != 8 && depth_ != 15 && depth_ != 16 && depth_ != 24 && depth_ != 32) return false;
    // The data must hold every raw row, or at least one packet per 128 pixels of each run-length
    // row (packets end with their row), before anything the size of the picture is allocated.
    std::size_t bytes = tga_pixel_bytes(depth_);
    // A raw 100 x 50 picture of 24 bits needs 15000 bytes. A run-length row 300 pixels wide needs
    // at least (300 + 127) / 128 = 3 packets of 1 + 3 bytes, so 12 bytes.
    std::size_t least = raw ? std::size_t(height_) * std::size_t(width_) * bytes
                            : std::size_t(height_) * ((std::size_t(width_) + 127) / 128) * (1 + bytes);
    if (size - pixel_start_ < least) return false;

    // ReadRow writes into unpacked_ and row_starts_, which get their size here, after the checks;
    // it may be called only once Open has returned true.
    unpacked_.assign(std::size_t(width_), 0);
    if (run_length) {
        row_starts_.assign(std::size_t(height_), npos);
        // File row 0 is given a start in any case, so the backward search in ReadRow has a place
        // to stop.
        row_starts_[0] = pixel_start_;
        // The scan-line table of the extension area gives row starts from the start of the file.
        std::uint32_t table = ByteReader(extension + 490, 4).u32();
        // With no extension area its bytes are zero, so table is 0 and the starts are found by
        // walking the packets instead.
        if (table != 0 && table < size) {
            ByteReader t(data + table, size - table);
            for (int r = 0; r < height_; ++r) {
                std::uint32_t start = t.u32();
                if (!t.ok()) break;
                // An entry pointing before the pixels or past the file is ignored, and that row
                // keeps the start it had.
                if (start >= pixel_start_ && start < size) row_starts_[std::size_t(r)] = start;
            }
        }
    }
    return true;
}

// The caller must have checked that a whole stored pixel can be read at p.
std::uint32_t TgaReader::Unpack(const std::uint8_t* p) const
{
    switch (depth_) {
    case 8:
        return palette[p[0]];
    case 15:
    case 16: {
        unsigned v = unsigned(p[0] | p[1] << 8);
        unsigned r = v >> 10 & 31, g = v >> 5 & 31, b = v & 31;
        // The top bit counts as alpha only when the header declares exactly one alpha bit;
        // otherwise the pixel is opaque.
        unsigned a = alpha_bits_ == 1 ? ((v & 0x8000) ? 255u : 0u) : 255u;
        // Repeating the top bits in the low ones spreads 0..31 over 0..255: 31 becomes 255 and 16
        // becomes 128 + 4 = 132.
        return argb(r << 3 | r >> 2, g << 3 | g >> 2, b << 3 | b >> 2, a);
    }
    case 24:
        return argb(p[2], p[1], p[0], 255);
    default:
        return argb(p[2], p[1], p[0], p[3]);
    }
}

// With a null out it just measures the row, which lets ReadRow step over rows without converting
// them.
std::size_t TgaReader::DecodeRunRow(std::size_t pos, std::uint32_t* out)
{
    std::size_t bytes = tga_pixel_bytes(depth_);
    int done = 0;
    while (done < width_) {
        if (pos >= size_) return npos;
        unsigned h = data_[pos++];
        // The low seven bits hold the count less one. A packet reaching past the row is cut: with
        // width 10 and 6 pixels done, header 0x87 means a run of 8, of which 4 are used.
        int count = std::min(int(h & 0x7f) + 1, width_ - done);
        if (h & 0x80) {
            if (size_ - pos < bytes) return npos;
            if (out) {
                std::uint32_t v = Unpack(data_ + pos);
                std::fill(out + done, out + done + count, v);
            }
            pos += bytes;
        } else {
            // Dividing the remaining bytes by the pixel size checks the whole packet before any of
            // it is read.
            if ((size_ - pos) / bytes < std::size_t(count)) return npos;
            if (out)
                for (int i = 0; i < count; ++i) out[done + i] = Unpack(data_ + pos + std::size_t(i) * bytes);
            pos += std::size_t(count) * bytes;
        }
        done += count;
    }
    return pos;
}

bool TgaReader::ReadRow(void* dest, int row, int format)
{
    if (!data_ || !dest || map_type_ == 1) return false;
    if (format != kBitmapFormat8888 && format != kBitmapFormat565 && format != kBitmapFormat1555) return false;
    if (depth_ != 8 && depth_ != 15 && depth_ != 16 && depth_ != 24 && depth_ != 32) return false;
    if (row < 0 || row >= height_) return false;
    // For a bottom-up picture of 100 rows, picture row 0 is file row 99.
    int file_row = top_down_ ? row : height_ - 1 - row;
    std::size_t bytes = tga_pixel_bytes(depth_);

    if (image_type_ == 2 || image_type_ == 3) {
        std::size_t row_bytes = std::size_t(width_) * bytes;
        std::size_t start = pixel_start_ + std::size_t(file_row) * row_bytes;
        if (start > size_ || size_ - start < row_bytes) return false;
        for (int x = 0; x < width_; ++x) unpacked_[std::size_t(x)] = Unpack(data_ + start + std::size_t(x) * bytes);
    } else if (image_type_ == 10 || image_type_ == 11) {
        // Walk forward from the nearest earlier row whose start is known.
        int known = file_row;
        while (row_starts_[std::size_t(known)] == npos) --known;
        // Each start found is kept, so rows are measured once. Reading a bottom-up picture from
        // row 0 walks the whole file on the first call, and later rows then start directly.
        for (int r = known; r < file_row; ++r) {
            std::size_t next = DecodeRunRow(row_starts_[std::size_t(r)], nullptr);
            if (next == npos) return false;
            if (row_starts_[std::size_t(r) + 1] == npos) row_starts_[std::size_t(r) + 1] = next;
        }
        std::size_t end = DecodeRunRow(row_starts_[std::size_t(file_row)], unpacked_.data());
        if (end == npos) return false;
        // Saves the next row's start, so top-down reading in order needs no measuring walk.
        if (file_row + 1 < height_ && row_starts_[std::size_t(file_row) + 1] == npos)
            row_starts_[std::size_t(file_row) + 1] = end;
    } else {
        return false;
    }
    // dest is first written here, after the whole row has been decoded, so a row that fails leaves
    // it as it was.
    return bitmap_pack_row(unpacked_.data(), width_, static_cast<std::uint8_t*>(dest), format);
}

// BMP.

bool BmpReader::Open(const std::uint8_t* data, std::size_t size)
{
    *this = BmpReader();
    if (!data) return false;
    ByteReader r(data, size);
    if (r.u8() != 'B' || r.u8() != 'M') return false;
    r.skip(12); // the rest of the file header; its data offset is not used
    r.u32();    // info header size
    std::int32_t width = r.i32();
    std::int32_t height = r.i32();
    int planes = r.u16();
    bits_ = r.u16();
    std::uint32_t compression = r.u32();
    // The reads above are not checked singly; r.ok() covers them all here.
    if (!r.ok() || size < 54 || compression != 0 || (bits_ != 8 && bits_ != 24) || planes != 1) return false;
    // Widened before the sign is changed, because the lowest 32-bit value has no positive
    // counterpart in 32 bits.
    long long h = height < 0 ? -static_cast<long long>(height) : height;
    if (!image_size_ok(width, h)) return false;
    width_ = width;
    height_ = int(h);
    bottom_up_ = height > 0;

    // Pixels are taken to follow the 54 header bytes, or the 1024 palette bytes after them, at
    // 1078, for 8-bit pictures.
    pixel_start_ = 54;
    if (bits_ == 8) {
        if (size < 54 + 1024) return false;
        for (int i = 0; i < 256; ++i) {
            const std::uint8_t* e = data + 54 + 4 * i;
            unsigned b = e[0], g = e[1], rr = e[2];
            // Entry 0 is forced to black and any other black entry is raised to 1, 1, 1, so index
            // 0 alone gives 0xff000000.
            if (i == 0)
                b = g = rr = 0;
            else if (b == 0 && g == 0 && rr == 0)
                b = g = rr = 1;
            palette[i] = argb(rr, g, b, 255);
        }
        pixel_start_ = 54 + 1024;
    }
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes, and (15 + 3) &
    // ~3 is 16.
    stride_ = (std::size_t(width_) * std::size_t(bits_ / 8) + 3) & ~std::size_t(3);
    // A file too short for its rows is refused rather than read past its end.
    if (size - pixel_start_ < stride_ * std::size_t(height_)) return false;
    // Set after the last check, so ReadRow returns false after a failed Open.
    data_ = data;
    size_ = size;
    unpacked_.assign(std::size_t(width_), 0);
    return true;
}

bool BmpReader::ReadRow(void* dest, int row, int format)
{
    if (!data_ || !dest || row < 0 || row >= height_) return false;
    int file_row = bottom_up_ ? height_ - 1 - row : row;
    // No bounds test is needed here, since Open has checked that all rows fit in the file.
    const std::uint8_t* src = data_ + pixel_start_ + std::size_t(file_row) * stride_;
    if (format == kBitmapFormat8) {
        if (bits_ != 8) return false;
        // Copies width_ bytes, not stride_, so the row padding does not reach dest.
        std::memcpy(dest, src, std::size_t(width_));
        return true;
    }
    if (format != kBitmapFormat8888 && format != kBitmapFormat565 && format != kBitmapFormat1555) return false;
    for (int x = 0; x < width_; ++x) {
        if (bits_ == 8) {
            unpacked_[std::size_t(x)] = palette[src[x]];
        } else {
            const std::uint8_t* p = src + 3 * x;
            unpacked_[std::size_t(x)] = argb(p[2], p[1], p[0], 255);
        }
    }
    return bitmap_pack_row(unpacked_.data(), width_, static_cast<std::uint8_t*>(dest), format);
}
