#pragma once
#include "terrain/terrain_mesh.h"

#include <array>
#include <cstdint>
#include <vector>

class TerrainEngine;
struct PatchList;

// The near-ground detail layer: the 3 x 3 cells around the viewer divided into 32 x 32 steps of 25
// units (a grid of 96 x 96 points), drawn as nine transition tiles of 33 x 33 vertices, one mesh for the
// base texture and one per overlay texture; and a small patch of detail texture under the viewer's feet.
// Its frame has its origin at the corner of the viewer's cell, x across the cell and z from -800 to 0.

struct DetailPoint {
    std::uint32_t colour = 0;
    float height = 0.0f;
    std::uint8_t layer_alpha[6] = {};
    std::uint8_t coast_mask = 0;
    std::uint8_t kind = 0; // 0 land, 1 shore cell with water, 2 water or zero height, 3 site texture
    std::uint32_t light = 0;
};

struct TransitionLayer {
    std::int32_t texture = -1;
    std::vector<TerrainVertex> vertices;
    int vertex_buffer = -1;
};

struct TransitionTile {
    static constexpr int side = 33;
    static constexpr int vertex_total = side * side;  // 1089
    static constexpr int index_total = 32 * 32 * 6;   // 6144
    std::int32_t layer_count = 0;
    std::array<TransitionLayer, 6> layers;
    std::uint8_t is_shore_tile = 0;
    std::int32_t base_texture = -1;
    std::int32_t base_slot = 0; // the texture slot base_texture came from
    std::int32_t vertex_count = vertex_total;
    std::int32_t triangle_count = 2048;
    std::vector<TerrainVertex> vertices;
    std::vector<std::uint16_t> indices;
    int index_buffer = -1, vertex_buffer = -1;
};

class DetailLayer {
  public:
    static constexpr int grid = 96;
    static constexpr int atlas_bytes = 128 * 128;

    // Makes the detail program, the nine tiles with their buffers and the patch buffers, and reads the
    // two mask atlases.
    void Init();
    // Frees every tile's arrays and buffers and the patch buffers; a second call finds nothing.
    void FreeTiles();
    // Fills the points from the window's 3 x 3 block around the viewer; nothing while that block is
    // unknown.
    void BuildGrid();
    // BuildGrid, then the heights, colours and layer alphas of the nine tiles.
    void RebuildTiles();
    // Draws the tiles whose shore flag equals `pass`.
    void DrawTiles(int pass);
    // The fine-grid height at a point of the viewer's zone; -1 with both outs 1 outside the grid.
    float HeightAt(float x, float z, std::int32_t* grid_x, std::int32_t* grid_z) const;
    float PointHeight(int x, int z) const;
    std::uint32_t PointColour(int x, int z) const;
    std::uint8_t PointLayerAlpha(int x, int z, int layer) const;
    std::uint8_t PointCoastMask(int x, int z) const;
    void ReleaseDetailTexture();
    // Takes the patch numbers of the 3 x 3 cells around the viewer from a window of half-size q.
    void TakeBlock(const PatchList& list, int q);

    TerrainEngine* engine = nullptr; // the engine that started the layer
    std::int32_t detail_texture = -1;
    std::vector<DetailPoint> points = std::vector<DetailPoint>(grid * grid); // [x * 96 + z]
    // The points' heights as the tiles draw them, [x * 96 + z]: what the game's ground queries read
    // (terrain_fine_heights) while the layer holds a grid, so that what stands on the ground stands on
    // the ground drawn.
    std::vector<float> heights = std::vector<float>(grid * grid);
    std::array<TransitionTile, 9> tiles;
    std::vector<std::uint8_t> transition_masks = std::vector<std::uint8_t>(atlas_bytes);
    std::vector<std::uint8_t> coast_masks = std::vector<std::uint8_t>(atlas_bytes);
    int quad_index_buffer = -1, quad_vertex_buffer = -1;
    // Patch numbers of the block: [row][column], row 0 the lowest ring row; 0 until the first refresh.
    std::int32_t block[3][3] = {};
    // Whether the last rebuild held a shore tile (the water pass reads it).
    std::uint8_t shore_tile_present = 0;
    // Whether Init made the tiles' arrays.
    bool started = false;

  private:
    DetailPoint& Point(int x, int z) { return points[static_cast<std::size_t>(x * grid + z)]; }
};

extern DetailLayer detail_layer;

// A texel of a mask of the transition or coast atlas as rotated: mask 0..15, rotation 0..3 (above 3
// counts as 0), column and row each clamped to 0..31. A mask above 15 answers 4.
std::uint32_t TransitionMaskSample(int mask, int rotation, int column, int row);
std::uint32_t CoastMaskSample(int mask, int rotation, int column, int row);
// The same over any atlas of 128 x 128 bytes.
std::uint32_t mask_atlas_sample(const std::uint8_t* atlas, int mask, int rotation, int column, int row);
