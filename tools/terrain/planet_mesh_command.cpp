// planet-mesh: builds the eight planet meshes and prints their counts.
#include "models/mesh.h"
#include "terrain/planet_meshes.h"
#include "tools/common/tool_commands.h"

#include "core/angles.h"

#include <cstdio>
#include <string>

int tool_planet_mesh(const ToolArgs& args)
{
    if (!args.empty()) {
        std::fprintf(stderr, "usage: orvax-tool planet-mesh\n");
        return 2;
    }
    fill_sine_table();
    for (int level = 0; level < planet_lod_count; ++level) {
        const std::unique_ptr<Mesh> mesh = build_planet_mesh(level);
        int triangles = 0;
        std::string tiles;
        // Ranges 0 to 7 are listed one by one and summed into the triangle figure; the ring's
        // count is read separately, through planet_ring_material.
        for (int r = 0; r < 8; ++r) {
            const int n = int(mesh->draw_ranges[std::size_t(r)].face_count);
            triangles += n;
            tiles += (r ? "," : "") + std::to_string(n);
        }
        // Positions beyond planet_point_count are reported as the ring's: a mesh with
        // planet_point_count + 64 positions prints ring_points=64. The ring's face_count is
        // unsigned, hence %u.
        std::printf("lod %d bands=%d points=%d triangles=%d ring_points=%d ring_triangles=%u tiles=%s\n", level,
                    planet_band_counts[level], planet_point_count, triangles,
                    mesh->position_count - planet_point_count,
                    mesh->draw_ranges[std::size_t(planet_ring_material)].face_count, tiles.c_str());
    }
    return 0;
}
