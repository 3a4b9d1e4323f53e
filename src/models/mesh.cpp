#include "models/mesh.h"

#include <algorithm>
#include <cstring>

void Mesh::GetVertexPosition(int i, float out[3]) const
{
    std::memcpy(out, vertices.data() + static_cast<std::size_t>(i) * vertex_stride, 3 * sizeof(float));
}

void Mesh::SetVertexPosition(int i, const float position[3])
{
    std::memcpy(vertices.data() + static_cast<std::size_t>(i) * vertex_stride, position, 3 * sizeof(float));
}

void Mesh::Allocate(int vertices_wanted, int triangles_wanted)
{
    vertex_count = std::max(vertices_wanted, 0);
    triangle_count = std::max(triangles_wanted, 0);
    vertices.assign(static_cast<std::size_t>(vertex_count) * vertex_stride, 0);
    indices.assign(static_cast<std::size_t>(triangle_count) * 3, 0);
}

void Mesh::ComputeBounds()
{
    for (int k = 0; k < 3; ++k) box_min[k] = box_max[k] = 0.0f;
    for (int i = 0; i < vertex_count; ++i) {
        float p[3];
        GetVertexPosition(i, p);
        for (int k = 0; k < 3; ++k) {
            box_min[k] = i == 0 ? p[k] : std::min(box_min[k], p[k]);
            box_max[k] = i == 0 ? p[k] : std::max(box_max[k], p[k]);
        }
    }
}

int Mesh::Release()
{
    const int left = --ref_count_;
    if (left <= 0) delete this;
    return left;
}
