#pragma once
// Models built in memory for the geometric tests: meshes from corner lists (model axes), node trees and
// the group trees the collision code walks.
#include "core/vector.h"
#include "core/vector3d.h"
#include "dynamics/model_geometry.h"
#include "models/mesh.h"
#include "models/model_node.h"
#include "world/group.h"

#include <array>
#include <initializer_list>
#include <vector>

using Triangle = std::array<Vector, 3>;

// A mesh of the given triangles, each with its own three vertices.
inline Mesh* triangles_mesh(const std::vector<Triangle>& triangles)
{
    auto* mesh = new Mesh("tris");
    mesh->Allocate(static_cast<int>(triangles.size()) * 3, static_cast<int>(triangles.size()));
    for (std::size_t t = 0; t < triangles.size(); ++t)
        for (int k = 0; k < 3; ++k) {
            const float p[3] = {triangles[t][k].x, triangles[t][k].y, triangles[t][k].z};
            mesh->SetVertexPosition(static_cast<int>(t * 3 + k), p);
            mesh->indices[t * 3 + k] = static_cast<std::uint16_t>(t * 3 + k);
        }
    mesh->ComputeBounds();
    return mesh;
}

// A box mesh between two corners: 8 vertices, 12 triangles wound so that their normals point outward.
inline Mesh* box_mesh(const Vector& lo, const Vector& hi, bool collide_as_box = false)
{
    auto* mesh = new Mesh("box");
    mesh->Allocate(8, 12);
    for (int i = 0; i < 8; ++i) {
        const float p[3] = {i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
        mesh->SetVertexPosition(i, p);
    }
    // Corners numbered by the bits x = 1, y = 2, z = 4.
    static const std::uint16_t faces[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                                               {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
    for (int t = 0; t < 12; ++t)
        for (int k = 0; k < 3; ++k) mesh->indices[t * 3 + k] = faces[t][k];
    mesh->ComputeBounds();
    if (collide_as_box) mesh->flags |= 1u;
    return mesh;
}

inline Mesh* cube_mesh(float half, bool collide_as_box = false)
{
    return box_mesh(Vector(-half, -half, -half), Vector(half, half, half), collide_as_box);
}

// A node holding the mesh (null for none), its own box the mesh's.
inline ModelNode* mesh_node(Mesh* mesh)
{
    auto* node = new ModelNode;
    if (mesh) {
        node->SetMesh(mesh);
        node->box_min = Vector(mesh->box_min[0], mesh->box_min[1], mesh->box_min[2]);
        node->box_max = Vector(mesh->box_max[0], mesh->box_max[1], mesh->box_max[2]);
    }
    return node;
}

// A model tree and its group tree, as the group loader builds them; both freed together.
class ModelGroup {
  public:
    explicit ModelGroup(ModelNode* root) : model_(root), group_(new Group)
    {
        group_->model = root;
        load_group_children(group_, root);
    }
    ~ModelGroup()
    {
        group_free(group_);
        delete model_;
    }
    ModelGroup(const ModelGroup&) = delete;
    ModelGroup& operator=(const ModelGroup&) = delete;

    Group* group() const { return group_; }
    ModelNode* model() const { return model_; }

  private:
    ModelNode* model_;
    Group* group_;
};

// World points to model axes, as corners of a mesh.
inline Vector model_point(double x, double y, double z)
{
    const Vector3d m = to_model_axes(Vector3d(x, y, z));
    return {static_cast<float>(m.x), static_cast<float>(m.y), static_cast<float>(m.z)};
}

// The four triangles round the centre of a square plate of half-size `half` in the world plane
// z = slope_x * x + height, facing up (+z).
inline std::vector<Triangle> plate_triangles(float half, float slope_x = 0.0f, float height = 0.0f)
{
    auto at = [&](float x, float y) { return model_point(x, y, slope_x * x + height); };
    const Vector c = at(0, 0);
    const Vector a = at(-half, -half), b = at(half, -half), d = at(half, half), e = at(-half, half);
    // Counter-clockwise seen from above in world axes turns the other way in model axes (x_m = -y):
    // these windings give normals along +y_m, the world's up.
    return {{c, b, a}, {c, d, b}, {c, e, d}, {c, a, e}};
}

inline Mesh* plate_mesh(float half, float slope_x = 0.0f, float height = 0.0f)
{
    return triangles_mesh(plate_triangles(half, slope_x, height));
}
