// Meshes on their own: the normal table, packed positions, counted strings, grouping faces by material
// and the drawable form (without a graphics device).
#include <gtest/gtest.h>

#include "platform/byte_reader.h"
#include "models/mesh.h"

#include <climits>
#include <cmath>
#include <memory>
#include <string>

namespace {

// A mesh of the given faces over four positions on the unit square and two texture coordinates.
std::unique_ptr<Mesh> square_mesh(std::initializer_list<MeshFace> faces, int materials = 1)
{
    auto m = std::make_unique<Mesh>("square");
    m->position_count = 4;
    m->positions = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    m->normals = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    m->texcoord_count = 2;
    m->texcoords = {0.25f, 0.0f, 1.0f, 0.5f};
    m->faces = faces;
    m->face_count = static_cast<int>(m->faces.size());
    m->materials.resize(static_cast<std::size_t>(materials));
    for (int i = 0; i < materials; ++i) m->materials[static_cast<std::size_t>(i)].colours[0] = std::uint32_t(i);
    m->material_count = materials;
    m->GroupFacesByMaterial();
    return m;
}

MeshFace face(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t material = 0, std::uint16_t tex = 0)
{
    MeshFace f;
    f.position[0] = a;
    f.position[1] = b;
    f.position[2] = c;
    for (std::uint16_t& t : f.texcoord) t = tex;
    f.material = material;
    return f;
}

} // namespace

TEST(NormalTable, VerticesExactAndTellingRowsClose)
{
    EXPECT_EQ(normal_table[0], (std::array<float, 3>{0.0f, -1.0f, 0.0f}));
    EXPECT_EQ(normal_table[11], (std::array<float, 3>{0.0f, 1.0f, 0.0f}));
    const struct {
        int row;
        float x, y, z;
    } telling[] = {{12, 0.115307f, -0.993330f, 0.0f},
                   {19, 0.836085f, -0.548600f, 0.0f},
                   {252, 0.161463f, -0.979882f, 0.117310f},
                   {808, 0.773558f, 0.633726f, 0.0f}};
    for (const auto& t : telling) {
        SCOPED_TRACE(t.row);
        EXPECT_NEAR(normal_table[t.row][0], t.x, 0.015f);
        EXPECT_NEAR(normal_table[t.row][1], t.y, 0.015f);
        EXPECT_NEAR(normal_table[t.row][2], t.z, 0.015f);
    }
    for (int i = 0; i < normal_table_size; ++i) {
        const auto& n = normal_table[i];
        ASSERT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0f, 1e-5f) << i;
        // Every point of the sphere is its own nearest entry: no row repeats another.
        ASSERT_EQ(nearest_normal_index(n.data()), i);
    }
    const float down[3] = {0, -1, 0}, up[3] = {0, 1, 0};
    EXPECT_EQ(nearest_normal_index(down), 0);
    EXPECT_EQ(nearest_normal_index(up), 11);
}

TEST(Mesh, PackedPositionsStayInTheirFields)
{
    const float lo[3] = {-10, 0, 5}, hi[3] = {10, 4, 5}; // z is flat
    Mesh m;
    m.flags = MESH_PACKED;
    std::copy(lo, lo + 3, m.box_min);
    std::copy(hi, hi + 3, m.box_max);
    Mesh::ComputePackScale(lo, hi, m.pack_scale);
    m.packed_positions = {0xFFFFFFFFu, 0u};
    float p[3];
    m.GetPosition(0, p);
    EXPECT_FLOAT_EQ(p[0], 10.0f);
    EXPECT_FLOAT_EQ(p[1], 4.0f);
    EXPECT_FLOAT_EQ(p[2], 5.0f);
    m.GetPosition(1, p);
    EXPECT_EQ(p[0], -10.0f);
    EXPECT_EQ(p[1], 0.0f);

    const struct {
        float point[3];
        std::uint32_t packed;
    } cases[] = {
        {{10, 4, 5}, 2047u << 21 | 2047u << 10},
        {{0, 2, 5}, 1023u << 21 | 1023u << 10},
        {{50, -3, 9}, 2047u << 21}, // outside the box: each field clamped, no neighbour touched
        {{-50, 40, -9}, 2047u << 10},
    };
    for (const auto& c : cases) EXPECT_EQ(Mesh::PackPosition(c.point, lo, hi), c.packed);
}

TEST(Mesh, CountedStrings)
{
    const struct {
        std::vector<std::uint8_t> bytes;
        bool ok;
        const char* text;
        std::size_t consumed;
    } cases[] = {
        {{0, 0, 0, 0, 'x'}, true, "NULLSTRING", 4},
        {{4, 0, 0, 0, 'a', 'b', 'c', 0}, true, "abc", 8},
        {{4, 0, 0, 0, 'a', 'b', 'c', 'd'}, true, "abcd", 8}, // no zero in the file: ended all the same
        {{4, 0, 0, 0, 'a', 'b'}, false, "", 0},
        {{5, 1, 0, 0}, false, "", 0}, // 261: the rest of the block would be read out of step
    };
    for (const auto& c : cases) {
        ByteReader in(c.bytes.data(), c.bytes.size());
        std::string s;
        EXPECT_EQ(read_counted_string(in, s), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(s, c.text);
        EXPECT_EQ(in.pos(), c.consumed);
    }
}

TEST(Mesh, DuplicateMaterialsMergeAndFacesFollow)
{
    auto m = std::make_unique<Mesh>("m");
    m->flags = MESH_CORNER_NORMALS;
    m->materials.resize(4);
    m->texture_names.resize(4);
    for (int i = 0; i < 4; ++i) {
        m->materials[std::size_t(i)].colours[0] = std::uint32_t(i == 2 ? 0 : i);
        m->texture_names[std::size_t(i)][0] = i == 3 ? "three.tga" : "";
    }
    m->material_count = 4;
    // Faces of materials 3, 2, 0, 1, 2 with a corner normal that tells them apart.
    const std::uint16_t materials[] = {3, 2, 0, 1, 2};
    for (std::uint16_t i = 0; i < 5; ++i) {
        m->faces.push_back(face(0, 1, 2, materials[i]));
        for (int k = 0; k < 9; ++k) m->normals.push_back(float(i));
    }
    m->GroupFacesByMaterial();
    ASSERT_EQ(m->material_count, 3);
    ASSERT_EQ(m->materials.size(), 3u);
    EXPECT_EQ(m->texture_names[2][0], "three.tga") << "names move with their material";
    // Sorted by the new indices (old 2 is now 0, old 3 is now 2), file order kept within one.
    const std::uint16_t sorted[] = {0, 0, 0, 1, 2};
    const float came_from[] = {1, 2, 4, 3, 0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(m->faces[std::size_t(i)].material, sorted[i]) << i;
        EXPECT_EQ(m->normals[std::size_t(i) * 9], came_from[i]) << "corner normals follow face " << i;
    }
    ASSERT_EQ(m->draw_ranges.size(), 3u);
    EXPECT_EQ(m->draw_ranges[0].face_count, 3u);
    EXPECT_EQ(m->draw_ranges[2].face_count, 1u);

    // Materials whose slot names differ are not one material, even when no texture loaded.
    auto named = std::make_unique<Mesh>("n");
    named->materials.resize(2);
    named->texture_names = {{"a.tga"}, {"b.tga"}};
    named->material_count = 2;
    named->GroupFacesByMaterial();
    EXPECT_EQ(named->material_count, 2);
}

TEST(Mesh, VerticesAreSharedOnlyByEqualCorners)
{
    // Two faces over the same edge (0, 2) with the same texture coordinate share two vertices.
    auto shared = square_mesh({face(0, 1, 2), face(0, 2, 3)});
    shared->BuildBuffers();
    EXPECT_EQ(shared->vertex_count, 4);
    EXPECT_EQ(shared->indices, (std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(shared->vertex_buffer, -1) << "no device, no buffers";
    EXPECT_EQ(shared->index_buffer, -1);
    EXPECT_TRUE(shared->faces.empty()) << "faces and texture coordinates are freed once built";
    EXPECT_TRUE(shared->texcoords.empty());
    // (u, 1 - v), and the vertex position copied.
    EXPECT_EQ(shared->vertices[1].uv[0], 0.25f);
    EXPECT_EQ(shared->vertices[1].uv[1], 1.0f);
    EXPECT_EQ(shared->vertices[1].position[0], 1.0f);

    // Another texture coordinate makes another vertex.
    auto split = square_mesh({face(0, 1, 2), face(0, 2, 3, 0, 1)});
    split->BuildBuffers();
    EXPECT_EQ(split->vertex_count, 6);

    // With corner normals, equal corners share only when their normals are equal too.
    auto corners = square_mesh({face(0, 1, 2), face(0, 2, 3)});
    corners->flags |= MESH_CORNER_NORMALS;
    corners->normals = {0, 0, 1, 0, 0, 1, 0, 0, 1, /* face 1: corner 0 differs */ 1, 0, 0, 0, 0, 1, 0, 0, 1};
    corners->BuildBuffers();
    EXPECT_EQ(corners->vertex_count, 5);
    EXPECT_EQ(corners->indices, (std::vector<std::uint16_t>{0, 1, 2, 3, 2, 4}));
    EXPECT_EQ(corners->vertices[3].normal[0], 1.0f);
}

TEST(Mesh, DrawRangesSpanEachMaterialsVertices)
{
    auto m = square_mesh({face(2, 3, 0, 1), face(0, 1, 2, 0), face(1, 2, 3, 2)}, 3);
    m->BuildBuffers();
    ASSERT_EQ(m->draw_ranges.size(), 3u);
    // Face of material 0 first: vertices 0, 1, 2; then material 1 adds 3 (position 3); then material 2.
    const MeshDrawRange expected[] = {{0, 1, 0, 3}, {3, 1, 0, 4}, {6, 1, 1, 3}};
    for (int i = 0; i < 3; ++i) {
        const MeshDrawRange& r = m->draw_ranges[std::size_t(i)];
        EXPECT_EQ(r.start_index, expected[i].start_index) << i;
        EXPECT_EQ(r.face_count, expected[i].face_count) << i;
        EXPECT_EQ(r.first_vertex, expected[i].first_vertex) << i;
        EXPECT_EQ(r.vertex_count, expected[i].vertex_count) << i;
    }
    EXPECT_EQ(m->triangle_count, 3);
}

TEST(Mesh, DetailRepeatGrowsWithTheModelSize)
{
    const struct {
        float size;
        float repeat;
    } cases[] = {{20, 10}, {10, 9}, {40000, 20}, {-40000, 1}, {NAN, 1}, {1e30f, float(INT_MAX)}};
    for (const auto& c : cases) {
        mesh_build_size = c.size;
        auto m = square_mesh({face(0, 1, 2, 0, 1)});
        m->BuildBuffers();
        EXPECT_EQ(m->vertices[0].detail_uv[0], c.repeat) << c.size; // u = 1
        EXPECT_EQ(m->vertices[0].detail_uv[1], 0.5f * c.repeat) << c.size;
    }
    mesh_build_size = 0.0f;
}
