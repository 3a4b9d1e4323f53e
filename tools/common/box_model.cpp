/*
 * Builds the eight corners and twelve triangles of a box, then wraps the mesh in a new node that
 * carries the same bounds.
 */
#include "tools/common/box_model.h"

#include "models/mesh.h"
#include "models/model_node.h"

#include <cstdint>

ModelNode* box_model(const double lo[3], const double hi[3], bool collide_as_box)
{
    auto* mesh = new Mesh("box");
    mesh->Allocate(8, 12);
    for (int i = 0; i < 8; ++i) {
        // Corner 5 is binary 101, so it takes hi x, lo y and hi z. The outward winding relies on
        // lo being below hi on each axis.
        const float p[3] = {static_cast<float>(i & 1 ? hi[0] : lo[0]), static_cast<float>(i & 2 ? hi[1] : lo[1]),
                            static_cast<float>(i & 4 ? hi[2] : lo[2])};
        mesh->SetVertexPosition(i, p);
    }
    // Corners numbered by the bits x = 1, y = 2, z = 4.
    static const std::uint16_t faces[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                                               {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
    for (int t = 0; t < 12; ++t)
        for (int k = 0; k < 3; ++k) mesh->indices[t * 3 + k] = faces[t][k];
    // The bounds come from the vertices and are copied into the node below, so this must follow
    // the corner loop.
    mesh->ComputeBounds();
    if (collide_as_box) mesh->flags |= 1u;
    auto* node = new ModelNode;
    node->SetMesh(mesh);
    node->box_min = Vector(mesh->box_min[0], mesh->box_min[1], mesh->box_min[2]);
    node->box_max = Vector(mesh->box_max[0], mesh->box_max[1], mesh->box_max[2]);
    return node;
}
