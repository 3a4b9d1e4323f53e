#pragma once
#include <cstdint>

// Pixel formats by the numeric codes the render device and the game pass around (the values the
// original graphics interface used, so game code and data keep their literals). Shared by the image
// codecs and the render device.
enum PixelFormat : int {
    kFormatUnknown = 0,
    kFormatR8G8B8 = 20,
    kFormatA8R8G8B8 = 21,
    kFormatX8R8G8B8 = 22,
    kFormatR5G6B5 = 23,
    kFormatX1R5G5B5 = 24,
    kFormatA1R5G5B5 = 25,
    kFormatA4R4G4B4 = 26,
    kFormatR3G3B2 = 27,
    kFormatA8 = 28,
    kFormatA8R3G3B2 = 29,
    kFormatX4R4G4B4 = 30,
    kFormatA8B8G8R8 = 32,
    kFormatX8B8G8R8 = 33,
    kFormatL8 = 50,
    kFormatA8L8 = 51,
    kFormatA4L4 = 52,
};

// Four-character codes, least significant byte first as they sit in a file.
constexpr int make_fourcc(char a, char b, char c, char d)
{
    return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint8_t>(a)) |
                            (static_cast<std::uint32_t>(static_cast<std::uint8_t>(b)) << 8) |
                            (static_cast<std::uint32_t>(static_cast<std::uint8_t>(c)) << 16) |
                            (static_cast<std::uint32_t>(static_cast<std::uint8_t>(d)) << 24));
}

constexpr int kFormatDXT1 = make_fourcc('D', 'X', 'T', '1');
constexpr int kFormatDXT2 = make_fourcc('D', 'X', 'T', '2');
constexpr int kFormatDXT3 = make_fourcc('D', 'X', 'T', '3');
constexpr int kFormatDXT4 = make_fourcc('D', 'X', 'T', '4');
constexpr int kFormatDXT5 = make_fourcc('D', 'X', 'T', '5');

// True for the five block-compressed formats.
constexpr bool pixel_format_is_dxt(int format)
{
    return format == kFormatDXT1 || format == kFormatDXT2 || format == kFormatDXT3 || format == kFormatDXT4 ||
           format == kFormatDXT5;
}

// Bytes per 4x4 block of a block-compressed format (8 or 16); 0 for any other format.
constexpr int pixel_format_block_bytes(int format)
{
    if (format == kFormatDXT1) return 8;
    return pixel_format_is_dxt(format) ? 16 : 0;
}

// Bytes per pixel of an uncompressed format; 0 for block-compressed or unknown formats.
constexpr int pixel_format_bytes_per_pixel(int format)
{
    switch (format) {
    case kFormatA8R8G8B8:
    case kFormatX8R8G8B8:
    case kFormatA8B8G8R8:
    case kFormatX8B8G8R8:
        return 4;
    case kFormatR8G8B8:
        return 3;
    case kFormatR5G6B5:
    case kFormatX1R5G5B5:
    case kFormatA1R5G5B5:
    case kFormatA4R4G4B4:
    case kFormatA8R3G3B2:
    case kFormatX4R4G4B4:
    case kFormatA8L8:
        return 2;
    case kFormatR3G3B2:
    case kFormatA8:
    case kFormatL8:
    case kFormatA4L4:
        return 1;
    default:
        return 0;
    }
}

// Whether the format stores an alpha channel.
constexpr bool pixel_format_has_alpha(int format)
{
    switch (format) {
    case kFormatA8R8G8B8:
    case kFormatA8B8G8R8:
    case kFormatA1R5G5B5:
    case kFormatA4R4G4B4:
    case kFormatA8:
    case kFormatA8R3G3B2:
    case kFormatA8L8:
    case kFormatA4L4:
    case kFormatDXT1:
    case kFormatDXT2:
    case kFormatDXT3:
    case kFormatDXT4:
    case kFormatDXT5:
        return true;
    default:
        return false;
    }
}
