#pragma once
#include "terrain/terrain_mesh.h"

#include <cstdint>
#include <vector>

// The far terrain: beyond the detailed window the planet goes on as a coarse height grid of 33 x 33
// points, one every 8 cells (6400 units), 204800 units across around the viewer's 8-cell block,
// textured with the planet map and a repeating detail texture ("mapDet.tga"). It is drawn right after
// the sky and the depth buffer is cleared after it, so everything drawn later covers it.

class TerrainEngine;

class MapDetail {
  public:
    static constexpr int side = 33;
    static constexpr int vertex_total = side * side; // 1089
    static constexpr int triangle_total = 2048;

    // Loads the texture, builds the mesh; 0.
    int Create();
    void LoadTexture();
    void ReleaseTexture();
    // Samples the heights again when the mesh exists.
    void Refresh(const TerrainEngine& engine);
    void BuildMesh();
    void UpdateMesh(const TerrainEngine& engine);
    void Draw(TerrainEngine& engine);
    void DrawMesh(const TerrainEngine& engine);
    void ReleaseMesh();

    int texture = -1;
    std::uint8_t created = 0;
    int vertex_buffer = -1;
    int index_buffer = -1;
    std::vector<TerrainVertex> vertices; // the mesh as last written into the buffer
    std::vector<std::uint16_t> indices;
    // The view's shift of the last DrawMesh, in units along x and z; whether the last Draw drew.
    float shift_x = 0.0f, shift_z = 0.0f;
    bool drew = false;
};

extern MapDetail map_detail;
