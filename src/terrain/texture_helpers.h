#pragma once
#include <cstdint>
#include <vector>

// The texture helpers all terrain passes share, over the graphics device. Texture ids are the device's
// (-1: none). Every helper does nothing (and answers -1 or 0) without a graphics device.

// Loads a file of the terrain's resource set (load flag 0x20 added); format 0 is the device's default.
int TerrainLoadTexture(const char* name, int format, int flags);
// Loads a texture with an alpha channel: A8R8G8B8 when that is the device's default, else A4R4G4B4.
int TerrainLoadAlphaTexture(const char* name, int flags);
void TerrainSetTexture(int id, int stage);
// Releases a texture id; id 0 is never released. Answers 0.
int TerrainReleaseTexture(int id);
// Draws two primitives from four vertices of 24 bytes (x, y, z, colour, u, v) or, for the second form,
// 32 bytes with two uv pairs.
int TerrainDrawQuad(const void* vertices, int primitive_type);
int TerrainDrawQuad2(const void* vertices, int primitive_type);
// Reads every texture file again and asks the terrain engine for a full refresh.
int TerrainReloadTextures();

// The average colour 0x00RRGGBB of a rectangle of a texture (formats 21, 22, 23, 25). The rectangle is
// clipped to the texture; an empty one, or another format, gives 0x00808080.
std::uint32_t TextureAverageColour(int id, int x, int y, int width, int height);
// Writes a picture of 0xAARRGGBB pixels, rows of the texture's width (at most 256 x 256 of them), into
// the texture in its own format.
void TextureWritePixels(int id, const std::uint32_t* pixels);
// Writes a 256 x 256 picture scrolled so that it is centred on the terrain window's origin cell.
void TextureWritePixelsWrapped(int id, const std::uint32_t* pixels);

// The part of a billboard's quad its texture can draw in: the share of its height from the base, and the
// shares of its width from its left side, beyond which every texel that filtering reaches is clear
// (alpha 0), at every mip level up to `level` (a box-filtered chain, sampled bilinearly between levels). A
// quad cut to it draws the same picture wherever the device samples those levels; at coarser levels only
// the faint blur of the cut-off edges, and of the neighbouring cells of an atlas, is left out.
struct BillboardExtent {
    float top = 1.0f;   // 0 when the cell draws nothing
    float left = 0.0f;  // from the left side
    float right = 1.0f; // from the left side
};
// `alpha` is the texture's plane of alpha values (TextureAlphaPlane); `uv` holds the quad's corners
// top-left, top-right, bottom-right, bottom-left. The quad must lie along the texture's axes and within
// one repeat of it, else (or when the plane is empty) the answer is the whole quad.
BillboardExtent AlphaDrawnExtent(const std::vector<std::uint8_t>& alpha, int width, int height,
                                 const float (&uv)[4][2], int level);
// A texture's alpha, one byte a texel, rows of `width` (formats 21, 25 and 26; empty for another format or
// a texture that cannot be read, its size then 0).
std::vector<std::uint8_t> TextureAlphaPlane(int id, int& width, int& height);
// A billboard template's corners (top-left, top-right, bottom-right, bottom-left: their uv and their
// offsets from the base point, x across and y up) cut to `extent`.
void CutBillboard(const BillboardExtent& extent, float (&uv)[4][2], float (&offset)[4][2]);
