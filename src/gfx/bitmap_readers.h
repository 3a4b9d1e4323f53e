#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// The two small picture readers of the 2D bitmaps: TGA (raw and run-length, true colour and grey) and
// uncompressed BMP (8-bit palette and 24-bit). Both read a file held in memory (which must outlive the
// reader), answer the picture's size and convert one row at a time, in any order, into one of the
// bitmap pixel formats; row 0 is always the picture's top row.

// Pixel formats of the bitmaps, by their numbers.
enum : int {
    kBitmapFormat8 = 0,       // 8-bit palette indices as stored (BMP only)
    kBitmapFormat565 = 565,   // 16 bits: red 11-15, green 5-10, blue 0-4
    kBitmapFormat1555 = 1555, // 16 bits: alpha 15, red 10-14, green 5-9, blue 0-4; black is always 0
    kBitmapFormat8888 = 8888, // bytes blue, green, red, alpha
};

// Bytes per pixel of a bitmap format (1 for format 0 and unknown formats).
int bitmap_format_bytes(int format);
// Packs 32-bit pixels (0xAARRGGBB) into a destination row of the format; false for an unknown format or
// format 0, which has no packing.
bool bitmap_pack_row(const std::uint32_t* pixels, int count, std::uint8_t* dest, int format);

class TgaReader {
  public:
    bool Open(const std::uint8_t* data, std::size_t size);
    // Converts picture row `row` into `dest` (width pixels of the format); false, with `dest` left as it
    // was, for a picture with a colour map, an image type or depth that is not converted, a format other
    // than 8888, 565 and 1555, a row outside the picture or a row the file does not hold in full.
    bool ReadRow(void* dest, int row, int format);
    int width() const { return width_; }
    int height() const { return height_; }

    // The header and the extension area as read (zero when absent).
    std::uint8_t header[18] = {};
    std::uint8_t extension[495] = {};
    std::uint8_t footer[26] = {};
    std::uint32_t palette[256] = {}; // 0xAARRGGBB

  private:
    // Decodes the run-length row starting at `pos` (into `out` when not null); the position after the
    // row's last packet, or npos when the data end first.
    std::size_t DecodeRunRow(std::size_t pos, std::uint32_t* out);
    std::uint32_t Unpack(const std::uint8_t* p) const;

    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t pixel_start_ = 0;
    int width_ = 0, height_ = 0, depth_ = 0, image_type_ = 0, map_type_ = 0, alpha_bits_ = 0;
    bool top_down_ = false;
    std::vector<std::size_t> row_starts_; // run-length pictures: file row starts, npos when unknown
    std::vector<std::uint32_t> unpacked_;
};

class BmpReader {
  public:
    bool Open(const std::uint8_t* data, std::size_t size);
    // Converts picture row `row` into `dest`: format 0 copies the indices of an 8-bit picture, 8888, 565
    // and 1555 convert; false for anything else or a row outside the picture.
    bool ReadRow(void* dest, int row, int format);
    int width() const { return width_; }
    int height() const { return height_; }

    std::uint32_t palette[256] = {}; // 0xAARRGGBB with alpha 255

  private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t pixel_start_ = 0;
    std::size_t stride_ = 0;
    int width_ = 0, height_ = 0, bits_ = 0;
    bool bottom_up_ = true;
    std::vector<std::uint32_t> unpacked_;
};
