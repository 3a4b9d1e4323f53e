#pragma once
#include "platform/render/render_types.h"
#include "terrain/terrain_mesh.h"

#include <array>
#include <cstdint>
#include <vector>

// What the terrain keeps alive around a viewer on the ground: grass blades, tree billboards and flocks.
// Their x and z are relative to the corner of the viewer's cell (0..800 across it); they follow the
// viewer from cell to cell and are placed anew after a jump.

struct TreeKind;
struct FlockKind;
class RenderDevice;

// ---- grass ----
inline constexpr int grass_blade_count = 3000;
inline constexpr float grass_half_side = 30.0f;

struct GrassTemplate {
    TerrainVertex vertices[4]; // top-left, top-right, bottom-right, bottom-left
    // The corners' offsets from the base point for a blade of size 1 (x across, y up): the whole square
    // until the texture is read, then cut to the part the texture draws in, the uv with them.
    float offsets[4][2] = {{-0.5f, 1.0f}, {0.5f, 1.0f}, {0.5f, 0.0f}, {-0.5f, 0.0f}};
    float reach = 1.118034f; // the farthest corner's distance from the base point, for a blade of size 1
};

// A billboard template's four vertices (top-left, top-right, bottom-right, bottom-left): white, their uv
// and their offsets from the base point (x across, y up) in the second uv pair.
inline void write_billboard_corners(TerrainVertex (&vertices)[4], const float (&uv)[4][2], const float (&offsets)[4][2])
{
    for (int corner = 0; corner < 4; ++corner) {
        TerrainVertex& v = vertices[corner];
        v = TerrainVertex{};
        v.colour = 0xFFFFFFFFu;
        v.tu = uv[corner][0];
        v.tv = uv[corner][1];
        v.tu2 = offsets[corner][0];
        v.tv2 = offsets[corner][1];
    }
}

struct GrassBlade {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float size = 0.0f;
    std::uint8_t needs_placement = 1;
    std::uint8_t drawable = 1;
    std::int32_t index = 0;
    std::int32_t template_index = 0; // into GrassState::templates
};

struct GrassState {
    std::array<GrassTemplate, 16> templates{};
    std::vector<GrassBlade> blades;
    std::int32_t texture = -1;
    std::int32_t last_cell_x = 0, last_cell_z = 0;
    std::vector<TerrainVertex> vertices; // 6 per blade, rebuilt every draw
    std::int32_t triangles = 0;          // written by the last draw
    std::int32_t drawable = 0;           // drawable blades at the last draw
    std::int32_t drawn_triangles = 0;    // handed to the device by the last draw
};

// ---- trees ----
inline constexpr int tree_count = 2536;
inline constexpr float tree_half_side = 500.0f;
inline constexpr float tree_model_distance = 100.0f;
inline constexpr std::uint32_t tree_buffer_bytes = 973824;

struct TreeTemplate {
    TerrainVertex vertices[4];
    const TreeKind* kind = nullptr;
};

struct Tree {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    std::int32_t texture_code = 0;
    std::uint8_t far = 1;
    std::uint8_t needs_placement = 1;
    std::uint8_t drawable = 0;
    std::int32_t variant = 0;
    std::int32_t template_index = 0; // into TreeState::templates
};

// A tree near the viewer, an obstacle for the flocks.
struct TreeObstacle {
    float size = 0.0f, extra = 0.0f;
    double x = 0.0, y = 0.0, z = 0.0;
};

struct TreeState {
    std::vector<TreeTemplate> templates;
    std::vector<Tree> trees;
    std::vector<TreeObstacle> near;
    std::vector<float> distances;
    std::int32_t texture = -1;
    // The vertex buffer lives on the render device; `written` keeps its contents so that a buffer made
    // again after a device reset draws what the lost one held.
    VertexBufferHandle buffer;
    RenderDevice* buffer_device = nullptr;
    std::vector<TerrainVertex> written;
    std::int32_t triangles = 0; // written at the last rebuild
    float last_x = -1.0e9f, last_z = -1.0e9f;
    std::int32_t last_cell_x = 0, last_cell_z = 0;
    bool rebuilt_once = false;
    std::int32_t light = -1;
    std::uint32_t rebuilds = 0;       // rebuilds since the trees were made
    std::int32_t drawn_triangles = 0; // handed to the device by the last draw
};

// ---- flocks ----
inline constexpr int flock_member_count = 256;

struct FlockMember {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float heading = 0.0f;
    float speed = 0.0f;
    float turn_factor = 0.0f;
    float turn_rate = 0.0f;
    float avoid_turn = 0.0f;
    std::uint8_t needs_placement = 1, visible = 0, spread_done = 0;
    const FlockKind* kind = nullptr;
};

// A ground member already moved this frame.
struct FlockObstacle {
    double x = 0.0, y = 0.0, z = 0.0;
    float heading = 0.0f;
    const FlockKind* kind = nullptr;
    std::int32_t member = 0;
};

struct FlockState {
    std::vector<FlockMember> members;
    std::vector<FlockObstacle> obstacles;
    std::uint32_t last_ms = 0;
    bool clock_started = false;
    std::int32_t last_cell_x = 0, last_cell_z = 0;
    std::int32_t kinds_shown = 0; // kinds of the set drawn by the last draw
    std::int32_t drawn = 0;       // members drawn by the last draw
};

// Tests of the flocks' and trees' obstacles: a hit also leaves the turn sign (+1 or -1).
bool FlockObstacleHit(const std::vector<FlockObstacle>& obstacles, double x, double z, double step_x, double step_z,
                      double radius, float heading, int& sign);
bool TreeObstacleHit(const std::vector<TreeObstacle>& trees, double x, double z, double step_x, double step_z,
                     double radius, int& sign);
