#pragma once
#include "platform/render/render_types.h"

#include <cstdint>
#include <string_view>

// The sea of a planet: a flat grid at height 0 that follows the viewer. A coarse grid 48000 units
// across fades out with distance; near the water a fine grid 4800 units across lies on top of it. A
// vertex program places the grid, fades it and scrolls its texture so that the pattern stays on the
// ground; the pixel side bump-maps the water picture, or without shaders modulates two textures.

// Position, two uv pairs and a colour nobody writes: 32 bytes.
struct WaterVertex {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float u0 = 0.0f, v0 = 0.0f;
    float u1 = 0.0f, v1 = 0.0f;
    std::uint32_t colour = 0;
};
static_assert(sizeof(WaterVertex) == 32);

class WaterSurface {
  public:
    static constexpr int grid_vertices = 441;   // 21 x 21
    static constexpr int grid_triangles = 800;  // 20 x 20 x 2
    static constexpr int grid_indices = 2400;

    // Loads the two textures, builds both grids and their shared index buffer and makes the program.
    // What it made before is released first. Nothing without the graphics device.
    void Create();
    // Releases the buffers, both textures, the program and its declaration, and forgets them.
    void Release();
    // The animation step, then the program's constants for the far grid.
    void SetConstants(float cell_x, float cell_z);
    // Draws for a viewer at `height` standing at (cell_x, cell_z) inside its cell.
    void Draw(float height, float cell_x, float cell_z);

    int vertex_count = 0;
    int triangle_count = 0;
    int near_vertex_buffer = -1;
    int far_vertex_buffer = -1;
    int index_buffer = -1;
    int surface_texture = -1;
    int bump_texture = -1;
    VertexProgramHandle vertex_program;
    VertexDeclHandle vertex_declaration;
    unsigned device_serial = 0; // the graphics device the program and declaration belong to
    std::uint8_t fixed_function = 0;
    // What the last Draw did.
    bool drew_far = false, drew_near = false;
};

extern WaterSurface water_surface;
// Entries 00, 01, 10 and 11 of the bump-mapping matrix, and the fade added to the grid's alpha; they
// change once per drawn frame.
extern float water_bump_matrix[4];
extern float water_fade;

// The program's text.
extern const std::string_view water_program_text;

// The grid vertex (r, c) of the far grid (scale 1) or the near one (scale 0.1).
WaterVertex water_grid_vertex(int r, int c, float scale);
// Index i of the grids' shared triangle list.
std::uint16_t water_grid_index(int i);
