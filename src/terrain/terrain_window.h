#pragma once
#include <array>
#include <cstdint>

// The terrain window around the viewer: one patch per cell, with its ground texture and the texture
// layers that blend in from its neighbours, over a grid of vertices relative to the viewer's cell.

struct TerrainPatch {
    std::uint8_t layer_count = 0;
    std::uint8_t base_texture = 0; // the cell's texture, 64 on a coast patch
    std::uint8_t layer_textures[5] = {};
    std::uint8_t base_tile = 0;    // the cell's tile, or the coast mask code
    std::uint8_t layer_tiles[5] = {};
    std::uint8_t layer_masks[5] = {};
    std::uint8_t base_rotation = 0;
    std::uint8_t layer_rotations[5] = {};
    std::uint8_t in_use = 0;
    std::uint8_t flattened = 0;
    std::int32_t corners[4] = {}; // v + 1, v + w + 1, v, v + w
    float tex_u[6][4] = {}, tex_v[6][4] = {};   // 0: the base texture, k + 1: layer k
    float mask_u[5][4] = {}, mask_v[5][4] = {}; // layer k's mask
};

struct WindowVertex {
    float x = 0.0f, height = 0.0f, z = 0.0f; // relative to the viewer's cell corner
    std::uint32_t colour = 0;                // ARGB
    float u = 0.0f, v = 0.0f;
    std::uint8_t spare[8] = {};
};
static_assert(sizeof(WindowVertex) == 32);

struct PatchList {
    static constexpr int capacity = 3844; // 62 x 62
    static constexpr int vertex_capacity = 4096;
    std::int32_t patch_count = 0;
    std::int32_t patch_capacity = capacity;
    std::array<TerrainPatch, capacity> patches{};
    std::int32_t vertex_count = vertex_capacity;
    std::array<WindowVertex, vertex_capacity> vertices{};
};

// The rule table of the transition masks: for the neighbours of a cell that are present (bit k set for
// neighbour k of terrain_neighbour_offsets), the mask code and rotation.
struct MaskChoice {
    int code = 1;
    int rotation = 1;
};
inline constexpr int terrain_neighbour_offsets[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                                         {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
MaskChoice choose_terrain_mask(unsigned present);
