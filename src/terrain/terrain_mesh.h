#pragma once
#include <array>
#include <cstdint>
#include <vector>

// The vertices of the terrain passes: position, colour (ARGB) and two uv pairs, 32 bytes (the device's
// vertex type 2 and the detail program's layout).
struct TerrainVertex {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    std::uint32_t colour = 0;
    float tu = 0.0f, tv = 0.0f, tu2 = 0.0f, tv2 = 0.0f;
};
static_assert(sizeof(TerrainVertex) == 32);

// The device's vertex type of TerrainVertex.
inline constexpr int terrain_vertex_type = 2;

// One indexed draw of the terrain: the window's cells of one texture slot.
struct TerrainBatch {
    std::int32_t slot = 0;
    std::int32_t mode = 0; // render mode: 10 for the water map, 3 for other bases, 5 for overlays
    std::int32_t first_index = 0;
    std::int32_t triangle_count = 0;
    std::int32_t first_vertex = 0;
    std::int32_t vertex_count = 0;
};

// The terrain's mesh: one vertex and one index buffer rebuilt at every refresh, drawn per batch. The
// contents are built here first and then copied into the device buffers, so a buffer that cannot be
// locked only leaves the device's copy stale.
struct TerrainBatchSet {
    static constexpr int batch_capacity = 32;
    static constexpr int vertex_capacity = 24576;
    static constexpr int index_capacity = 49152;

    int vertex_buffer = -1;
    int index_buffer = -1;
    std::int32_t vertex_total = 0;   // vertices written by the last build
    std::int32_t triangle_total = 0; // triangles written by the last build
    std::array<TerrainBatch, batch_capacity> base{}, overlay{};
    int base_count = 0, overlay_count = 0;
    // The last build ran out of batches or buffer room and left cells out.
    bool overflowed = false;
    std::vector<TerrainVertex> vertices; // vertex_capacity
    std::vector<std::uint16_t> indices;  // index_capacity
};

// Draws a triangle list of TerrainVertex from the device's buffers through the detail program, or with
// the fixed pipeline when the program could not be made; counts the triangles.
void terrain_draw_mesh(int vertex_buffer, int vertex_count, int index_buffer, int first_index, int triangles);
// Triangles the terrain passes handed to the device since the counter was last cleared.
extern std::uint64_t terrain_triangles_drawn;
