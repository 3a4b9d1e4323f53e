// Models on a graphics device: textures and their references, the device buffers, the model sets, the
// tree atlas and the device in the cache key.
#include "gfx/texture_files.h"
#include "model_fixture.h"

#include "gfx/gfx_device_base.h"
#include "models/mesh.h"
#include "models/model_file.h"

#include <cstdio>
#include <algorithm>
#include <cstring>

namespace {

// Runs models through an open graphics device and compares what the device holds with what the
// mesh says. A test writes any pictures, opens the device, then reads a model from bytes built in
// memory or loads a file from a model set; files added after the opening need a reindex first.
// Where the release matters, the model lives in an inner scope, so that texture counts and buffer
// tables can be read again once it is gone. The teardown then expects an empty mesh cache.
class ModelDevice : public TextureFilesTest {
  protected:
    void TearDown() override
    {
        EXPECT_TRUE(mesh_cache.empty()) << "a mesh outlived its nodes";
        TextureFilesTest::TearDown();
    }
    int refs(int id)
    {
        TextureRecord* t = device->GetTextureRecord(id);
        return t ? t->refs : 0;
    }
    // Looks a loaded texture up without taking a reference: the tests find an id this way and
    // still expect a count of 1. The answer is -1 once the texture is gone.
    int texture(const char* name) { return device->FindTexture(name, true, 0, 0, 0); }
};

ModelSourceMaterial textured(const char* base, std::uint32_t colour = 0xff808080u)
{
    ModelSourceMaterial m;
    m.textures[0] = base;
    m.colours[0] = colour;
    return m;
}

// A box whose twelve faces take the materials in turn.
ModelSource box_with(std::vector<ModelSourceMaterial> materials, const std::string& name = "box")
{
    ModelSource s = box_model(name);
    s.root.mesh.materials = std::move(materials);
    // Needs at least one material, since the count is the divisor. Four materials take 3 faces
    // each: faces 0, 4 and 8 go to material 0.
    for (std::size_t f = 0; f < s.root.mesh.faces.size(); ++f)
        s.root.mesh.faces[f].material = static_cast<std::uint16_t>(f % s.root.mesh.materials.size());
    return s;
}

} // namespace

TEST_F(ModelDevice, MergedMaterialsKeepOneReferencePerSlot)
{
    for (const char* name : {"four/a.tga", "four/b.tga", "four/c.tga"}) picture(name, 8, 8);
    open();
    {
        auto root = read_model(model_file_write(box_with({textured("a.tga"), textured("b.tga"), textured("A.TGA"),
                                                          textured("c.tga", 0xff000001u)})));
        const Mesh* m = root->GetMesh();
        // The first and third materials name one picture in different letter case, so four become
        // three and the fourth moves from index 3 to 2.
        ASSERT_EQ(m->material_count, 3);
        const int a = texture("a.tga"), b = texture("b.tga"), c = texture("c.tga");
        ASSERT_GE(a, 0);
        EXPECT_EQ(m->materials[0].textures[0], a);
        EXPECT_EQ(m->materials[2].textures[0], c);
        EXPECT_EQ(m->texture_names[2][0], "c.tga");
        // Two slots named this picture; a count of 2 here would mean that the merged material's
        // reference was kept.
        EXPECT_EQ(refs(a), 1);
        EXPECT_EQ(refs(b), 1);
        EXPECT_EQ(refs(c), 1);
        // Faces of old material 2 now draw with material 0.
        EXPECT_EQ(m->draw_ranges[0].face_count, 6u);
        // 12 faces over 4 materials is 3 each: range 0 holds those of old 0 and 2, and c.tga keeps
        // its own 3.
        EXPECT_EQ(m->draw_ranges[2].face_count, 3u);
    }
    EXPECT_EQ(texture("a.tga"), -1) << "the last reference went with the mesh";
}

TEST_F(ModelDevice, BuffersHoldTheDrawableForm)
{
    open();
    ModelSource s = box_model();
    s.root.mesh.sequence_count = 1;
    ModelSourceNode plain;
    plain.mesh = box_mesh("plain", 0.5f);
    s.root.children.push_back(plain);
    // Kept outside the scope, because the ids must still be known when the nodes are gone.
    int vb = -1, ib = -1;
    {
        auto root = read_model(model_file_write(s));
        const Mesh* m = root->GetChild(0)->GetMesh();
        vb = m->vertex_buffer;
        ib = m->index_buffer;
        ASSERT_GE(vb, 0);
        ASSERT_GE(ib, 0);
        EXPECT_EQ(device->GetVertexBufferType(vb), 4);
        EXPECT_EQ(device->GetVertexBufferCount(vb), m->vertex_count);
        EXPECT_EQ(device->vertex_buffers[vb].usage, std::uint32_t(kUsageWriteOnly));
        EXPECT_EQ(device->vertex_buffers[root->GetMesh()->vertex_buffer].usage,
                  std::uint32_t(kUsageWriteOnly | kUsageDynamic))
            << "a mesh with sequences is rewritten when posed";
        EXPECT_EQ(device->GetIndexBufferCount(ib), 36);
        const void* vertices = device->LockVertexBuffer(vb, 0, m->vertex_count, 0);
        ASSERT_NE(vertices, nullptr);
        // The mesh keeps its own copy of the vertices after filling the buffer; the two must agree
        // byte for byte.
        EXPECT_EQ(std::memcmp(vertices, m->vertices.data(), m->vertices.size() * sizeof(MeshVertex)), 0);
        device->UnlockVertexBuffer(vb);
        const std::uint16_t* indices = device->LockIndexBuffer(ib, 0, 36);
        ASSERT_NE(indices, nullptr);
        EXPECT_EQ(std::vector<std::uint16_t>(indices, indices + 36), m->indices);
        device->UnlockIndexBuffer(ib);
        // The collision code reads the positions at a stride of 40 bytes.
        float p[3];
        m->GetVertexPosition(0, p);
        EXPECT_EQ(p[0], -0.5f);
    }
    EXPECT_EQ(device->vertex_buffers.count(vb), 0u);
    EXPECT_EQ(device->index_buffers.count(ib), 0u);
}

TEST_F(ModelDevice, TooManyVerticesForSixteenBitIndicesDrawNothing)
{
    open();
    ModelSource s;
    ModelSourceMesh& m = s.root.mesh;
    m.name = "huge";
    for (int i = 0; i < 256; ++i) m.positions.push_back({float(i), 0, 0});
    m.normals.assign(256, {0, 1, 0});
    // The last corner, 65537, has coordinate 65537 / 256 = 256, so 257 coordinates are needed
    // where 256 positions do.
    for (int i = 0; i < 257; ++i) m.texcoords.push_back({float(i), 0});
    m.materials.resize(1);
    // 21846 faces whose 65538 corners are all different vertices.
    for (int f = 0; f < 21846; ++f) {
        MeshFace face;
        for (int k = 0; k < 3; ++k) {
            // Position and coordinate are the remainder and quotient of the corner number by 256,
            // so no pair repeats and no vertex is shared: corner 300 takes position 44 and
            // coordinate 1.
            const int corner = f * 3 + k;
            face.position[k] = static_cast<std::uint16_t>(corner % 256);
            face.texcoord[k] = static_cast<std::uint16_t>(corner / 256);
        }
        m.faces.push_back(face);
    }
    auto root = read_model(model_file_write(s));
    const Mesh* huge = root->GetMesh();
    ASSERT_NE(huge, nullptr);
    // Sixteen-bit indices reach 65536 vertices, 0 to 65535. The count is still reported, but
    // without buffers and with emptied ranges there is nothing to draw.
    EXPECT_EQ(huge->vertex_count, 65538);
    EXPECT_EQ(huge->vertex_buffer, -1);
    EXPECT_EQ(huge->index_buffer, -1);
    EXPECT_EQ(huge->triangle_count, 0);
    EXPECT_EQ(huge->draw_ranges[0].face_count, 0u);
}

TEST_F(ModelDevice, ModelsAreFoundInTheModelSetsByBaseName)
{
    dir.write("four/SHIP.3D", model_bytes(box_model("hull")));
    dir.write("two/spare.3d", model_bytes(box_model("spare")));
    picture("four/skin.tga", 4, 4);
    open();
    ASSERT_GT(archive_main, 0);
    // The directory and the letter case don't matter for finding the file, but the node's name
    // keeps the directory and loses the extension.
    std::unique_ptr<ModelNode> ship(ModelNode::CreateFromFile("data\\ship.3d", nullptr, false));
    ASSERT_NE(ship->GetMesh(), nullptr);
    EXPECT_EQ(ship->name, "data\\ship");
    std::unique_ptr<ModelNode> spare(ModelNode::CreateFromFile("spare.3d", nullptr, false));
    EXPECT_STREQ(spare->GetMeshName(), "spare") << "found in the fallback set";
    // A file that isn't found still gives a node, one with neither mesh nor children, and not a
    // null pointer.
    std::unique_ptr<ModelNode> missing(ModelNode::CreateFromFile("none.3D", nullptr, false));
    EXPECT_EQ(missing->GetMesh(), nullptr);
    EXPECT_EQ(missing->ChildCount(), 0);

    // An override loads one texture for every name the file gives; the names stay as read.
    dir.write("four/PAINTED.3D", model_bytes(box_with({textured("a.tga"), textured("b.tga", 0xff000002u)})));
    resource_reindex_all();
    std::unique_ptr<ModelNode> painted(ModelNode::CreateFromFile("painted.3d", "skin.tga", false));
    const Mesh* m = painted->GetMesh();
    ASSERT_NE(m, nullptr);
    const int skin = texture("skin.tga");
    ASSERT_GE(skin, 0);
    EXPECT_EQ(m->materials[0].textures[0], skin);
    EXPECT_EQ(m->texture_names[1][0], "b.tga");
    EXPECT_EQ(model_texture_override, nullptr) << "the override ends with the load";

    // The device's serial ends every key, in hexadecimal.
    char tail[32];
    std::snprintf(tail, sizeof tail, ".(8,12):%x", device->serial);
    // The key starts with this global, set by hand here as no load is running; the mesh name and,
    // for this box, 8 positions and 12 faces follow.
    model_load_name = "ship.3D";
    const std::string key = mesh_cache_key(ship.get(), ship->GetMesh());
    EXPECT_EQ(key, std::string("ship.3D:hull") + tail);
}

TEST_F(ModelDevice, TreeMaterialsMergeIntoOneAtlas)
{
    for (const char* name : {"four/bark.tga", "four/leaf.tga", "four/bloom.tga"}) picture(name, 64, 64);
    open();
    // A material without a base texture takes no place in the atlas and keeps its coordinates.
    ModelSource tree = squares_model(
        {textured("bark.tga"), textured("leaf.tga"), textured("bloom.tga"), ModelSourceMaterial{}}, "trunk");
    dir.write("four/tree_oak.3D", model_bytes(tree));
    resource_reindex_all();
    // These two references are the test's own: they keep both pictures loaded after the tree is
    // gone, and make the counts below one higher than the mesh's share.
    const int bark = device->LoadTexture("bark.tga", 0, 0, 0, 0), leaf = device->LoadTexture("leaf.tga", 0, 0, 0, 0);
    {
        std::unique_ptr<ModelNode> oak(ModelNode::CreateFromFile("tree_oak.3D", nullptr, false));
        const Mesh* m = oak->GetMesh();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->two_materials, 1);
        // Bark stays material 0; the leaf, the bloom and the untextured material become one, drawn
        // with the atlas.
        ASSERT_EQ(m->material_count, 2);
        const int atlas = m->materials[1].textures[0];
        EXPECT_NE(atlas, bark);
        EXPECT_EQ(device->GetTextureRecord(atlas)->name, "packed texture");
        EXPECT_EQ(m->materials[0].textures[0], bark);
        EXPECT_EQ(refs(atlas), 1);
        EXPECT_EQ(refs(bark), 2) << "the test's own and material 0's";
        EXPECT_EQ(refs(leaf), 1) << "the replaced material gave its reference back";
        const MeshDrawRange& first = m->draw_ranges[0];
        const MeshDrawRange& rest = m->draw_ranges[1];
        EXPECT_EQ(first.face_count, 2u);
        EXPECT_EQ(rest.start_index, 3 * first.face_count);
        EXPECT_EQ(rest.face_count, 6u);
        EXPECT_EQ(rest.first_vertex, 4u);
        // Each square is 2 faces over 4 vertices of its own, so the three squares after the bark's
        // are 6 faces over vertices 4 to 15.
        EXPECT_EQ(rest.vertex_count, 12u);
        // Bark keeps its coordinates; the leaf and the bloom address their places in the atlas (64 x 64
        // each, side by side); the untextured square keeps its own.
        const float expected_u[4][2] = {{0, 1}, {64.0f / 512, 128.0f / 512}, {128.0f / 512, 192.0f / 512}, {0, 1}};
        for (int square = 0; square < 4; ++square) {
            // Started outside 0 to 1, so the first coordinate read replaces both.
            float lo = 2, hi = -1;
            for (int v = square * 4; v < square * 4 + 4; ++v) {
                lo = std::min(lo, m->vertices[std::size_t(v)].uv[0]);
                hi = std::max(hi, m->vertices[std::size_t(v)].uv[0]);
            }
            EXPECT_FLOAT_EQ(lo, expected_u[square][0]) << square;
            EXPECT_FLOAT_EQ(hi, expected_u[square][1]) << square;
        }
    }
    EXPECT_EQ(refs(bark), 1);
    EXPECT_EQ(refs(leaf), 1);
    device->ReleaseTexture(bark);
    device->ReleaseTexture(leaf);
}
