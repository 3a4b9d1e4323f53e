#pragma once
#include <cstddef>
#include <cstdint>

// Conversion between the render device's pixel formats (pixel_format.h) and 32-bit B, G, R, A pixels
// (the memory order of A8R8G8B8), which every filter and colour key of the image layer works on.
//
// Expanding a narrow channel repeats its top bits (5-bit 31 becomes 255); narrowing keeps the top
// bits, so a pixel of a narrow format survives a trip through 32 bits unchanged. Formats without
// alpha read as opaque; A8 reads as black with its alpha.

// True when the format can be converted either way (every uncompressed format of pixel_format.h and
// the DXT formats).
bool pixel_format_convertible(int format);

// Bytes of one row of `width` pixels in the format (for DXT formats: one row of 4x4 blocks).
size_t pixel_row_bytes(int format, int width);
// Rows of storage for `height` pixel rows ((height+3)/4 for DXT formats).
int pixel_row_count(int format, int height);

// Converts width x height pixels of `format` (rows `src_pitch` bytes apart; `src_size` bytes readable)
// into packed B, G, R, A rows at `bgra`. False when the format is unknown or the source too short.
bool pixels_to_bgra(int format, const uint8_t* src, size_t src_size, size_t src_pitch, int width, int height,
                    uint8_t* bgra);

// Converts packed B, G, R, A rows into `format`, rows `dst_pitch` bytes apart (for DXT formats the
// blocks are written packed and dst_pitch is ignored). False when the format is unknown.
bool pixels_from_bgra(int format, const uint8_t* bgra, int width, int height, uint8_t* dst, size_t dst_pitch);

// Replaces every pixel equal to `key` (0xAARRGGBB, all four channels compared) by transparent black.
void bgra_apply_colour_key(uint8_t* bgra, size_t pixel_count, uint32_t key);

// The colour (0xAARRGGBB) as one pixel of the format, top bits kept: the value a fill writes.
uint32_t pixel_pack_colour(int format, uint32_t argb);
// One pixel of the format (its bytes as a little-endian value) as 0xAARRGGBB, narrow channels
// widened as above; 0 for a format of no pixels (DXT, unknown).
uint32_t pixel_unpack_colour(int format, uint32_t value);
