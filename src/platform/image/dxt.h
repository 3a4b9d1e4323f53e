#pragma once
#include <cstddef>
#include <cstdint>

// Block-compressed (DXT1..DXT5) image decoding on the CPU.
//
// `d3d_format` is one of the DXT fourcc values of pixel_format.h. `blocks` holds the 4x4 blocks row
// by row, (width+3)/4 blocks across and (height+3)/4 down; `size` is how many bytes are readable
// there. The result is width*height pixels of 4 bytes each, in memory order B, G, R, A (the layout
// of A8R8G8B8), rows packed top-down. Returns false, leaving the output untouched, for an unknown
// format, a non-positive or oversized dimension, or too few bytes.
//
// DXT2 and DXT4 decode exactly like DXT3 and DXT5: their colours are stored premultiplied and come
// out as stored, as a texture sampler returns them.
bool dxt_decode(int d3d_format, const uint8_t* blocks, size_t size, int width, int height, uint8_t* bgra_out);

// Bytes a width x height image takes in the given DXT format; 0 for another format or bad sizes.
size_t dxt_image_bytes(int d3d_format, int width, int height);

// Compresses width*height B, G, R, A pixels (packed rows) into the given DXT format; `blocks_out`
// receives dxt_image_bytes() bytes. DXT1 keeps one bit of alpha (below 128 is transparent black).
// DXT2/DXT4 premultiply the colours by alpha first. False for an unknown format or bad sizes.
bool dxt_encode(int d3d_format, const uint8_t* bgra, int width, int height, uint8_t* blocks_out);
