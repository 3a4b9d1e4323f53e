#pragma once
#include <cstddef>
#include <cstdint>

// Single pixels of the colour formats the render device keeps (pixel_format.h codes), as packed
// 0xAARRGGBB values. Used by the CPU copies, fills and format conversions of the device.

// Whether the device accepts the format for textures and surfaces.
bool render_format_supported(int format);
// Bytes of a row of `width` pixels (a row of 4x4 blocks for DXT formats); 0 for unknown formats.
std::size_t render_row_pitch(int format, std::uint32_t width);
// Rows of pitch bytes that an image of `height` pixels takes (height / 4 rounded up for DXT).
std::uint32_t render_row_count(int format, std::uint32_t height);

// Writes the colour in the format's byte order; answers the bytes written (0 for DXT or unknown).
int render_pack_pixel(int format, std::uint32_t argb, std::uint8_t* out);
// Reads one pixel as 0xAARRGGBB (channels widened by bit replication; formats without alpha give 0xff).
std::uint32_t render_unpack_pixel(int format, const std::uint8_t* in);
