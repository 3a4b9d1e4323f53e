/*
 * Builds small models in memory for tests: boxes, boxes moved by a node's pivot, and a row of
 * squares with one material each. The box builders share one mesh routine, and the last function
 * turns any such source into model file bytes.
 */
#include "support/model_fixtures.h"

ModelSourceMesh box_mesh(const std::string& name, float half)
{
    ModelSourceMesh m;
    m.name = name;
    // Each bit of i picks the sign on one axis: corner 5 is (half, -half, half). The normal is the
    // corner's own position, so its length varies with half.
    for (int i = 0; i < 8; ++i) {
        const std::array<float, 3> p{i & 1 ? half : -half, i & 2 ? half : -half, i & 4 ? half : -half};
        m.positions.push_back(p);
        m.normals.push_back(p);
    }
    m.texcoords = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    // Two triangles per side, corners numbered by the bits x = 1, y = 2, z = 4.
    static const std::uint16_t faces[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                                               {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
    for (int f = 0; f < 12; ++f) {
        MeshFace face;
        for (int k = 0; k < 3; ++k) {
            face.position[k] = faces[f][k];
            // Even triangles use texture corners 0, 1, 2 and odd ones 1, 2, 3, within the four
            // above.
            face.texcoord[k] = static_cast<std::uint16_t>(k + (f & 1));
        }
        m.faces.push_back(face);
    }
    m.materials.resize(1);
    return m;
}

ModelSourceNode placed_box_node(const std::string& name, float x, float y, float z, float half)
{
    ModelSourceNode n;
    n.mesh = box_mesh(name, half);
    // Row 3 of the pivot holds the offset; the mesh stays centred on its own origin.
    n.pivot[3][0] = x, n.pivot[3][1] = y, n.pivot[3][2] = z;
    return n;
}

ModelSource box_model(const std::string& mesh_name, float half)
{
    ModelSource s;
    s.root.mesh = box_mesh(mesh_name, half);
    return s;
}

ModelSource squares_model(std::vector<ModelSourceMaterial> materials, const std::string& name)
{
    ModelSource s;
    ModelSourceMesh& m = s.root.mesh;
    m.name = name;
    m.materials = std::move(materials);
    for (std::size_t i = 0; i < m.materials.size(); ++i) {
        // Taken before the insert: square 2 starts at vertex 8 and spans x 4 to 5, one unit clear
        // of its neighbour.
        const auto first = static_cast<std::uint16_t>(m.positions.size());
        const float x = float(i) * 2;
        m.positions.insert(m.positions.end(), {{x, 0, 0}, {x + 1, 0, 0}, {x + 1, 1, 0}, {x, 1, 0}});
        m.normals.insert(m.normals.end(), 4, {0, 0, 1});
        m.texcoords.insert(m.texcoords.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        const auto mat = static_cast<std::uint16_t>(i);
        const auto p = [&](int k) { return static_cast<std::uint16_t>(first + k); };
        m.faces.push_back(MeshFace{{p(0), p(1), p(2)}, {p(0), p(1), p(2)}, mat});
        m.faces.push_back(MeshFace{{p(0), p(2), p(3)}, {p(0), p(2), p(3)}, mat});
    }
    return s;
}

std::string model_bytes(const ModelSource& source)
{
    const std::vector<std::uint8_t> bytes = model_file_write(source);
    return std::string(bytes.begin(), bytes.end());
}
