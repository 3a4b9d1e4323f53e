// The model file read without a graphics device: the tree, the mesh forms, the mesh cache, the tag
// section and damaged files.
#include "model_fixture.h"

#include "core/game_config.h"
#include "models/mesh.h"
#include "models/model_file.h"

#include <cmath>
#include <string>

namespace {

ModelSourceTag tag(const std::string& text, std::vector<Vector> vectors)
{
    ModelSourceTag t;
    t.text = text;
    t.vectors = std::move(vectors);
    return t;
}

// The offset goes into row 3 of the pivot, the translation row, so x, y and z are in the parent's
// frame. The size is a half extent: the gun's 0.25 reads back as a box maximum of 0.25.
ModelSourceNode box_node(const std::string& name, float half, float x = 0, float y = 0, float z = 0)
{
    ModelSourceNode n;
    n.mesh = box_mesh(name, half);
    n.pivot[3][0] = x;
    n.pivot[3][1] = y;
    n.pivot[3][2] = z;
    return n;
}

// A ship: hull (a box with two materials), a turret turned half round with a gun, and a helper.
ModelSource ship()
{
    ModelSource s;
    s.root = box_node("hull", 2.0f);
    ModelSourceMaterial second;
    second.colours[0] = 0xFF112233u;
    second.flags = MATERIAL_TWO_SIDED;
    second.textures[0] = "hull.tga";
    s.root.mesh.materials.push_back(second);
    // Moves the last of the box's twelve faces to the second material, so that material ends up
    // with a draw range of exactly one face.
    s.root.mesh.faces[11].material = 1;
    s.root.tags = {tag("/pod:1", {Vector(0, -2, 0), Vector(0, -3, 0)})};
    ModelSourceNode turret = box_node("turret1", 0.5f, 0, 2, 1);
    // Negating the x and z axes is a turn of 180 degrees about y. The gun's offset of +1 in z
    // becomes -1 in the hull's frame and cancels the turret's own z of 1.
    turret.pivot[0][0] = -1;
    turret.pivot[2][2] = -1;
    turret.children.push_back(box_node("gun", 0.25f, 0, 0, 1));
    turret.children[0].tags = {tag("/turret:0,laser", {Vector(0, 0, 1.5f), Vector(0, 0, 2.25f)})};
    // push_back copies the turret, so the gun and its tag must be attached before this; a later
    // change to the local variable would not reach the ship.
    s.root.children.push_back(turret);
    // Far larger than the hull on purpose: if this box were counted in the root's bounds, the
    // expected maximum of 2 in x would come back as 50.
    s.root.children.push_back(box_node("~helper", 50.0f));
    return s;
}

// The game's default settings for the material flags, or one of them off, for the scope.
struct MaterialSettings {
    // The table is registered first and the two values are then set by name. GlowMaps stays on in
    // both cases, so a difference between two scopes comes from SpecularMaps alone.
    explicit MaterialSettings(bool specular_maps)
    {
        game_config.SetSettings(game_settings, game_setting_count);
        game_config.SetBool("SpecularMaps", specular_maps);
        game_config.SetBool("GlowMaps", true);
    }
    // game_config is shared by the whole program, so the table is taken away again and the values
    // do not carry over into the next scope or test.
    ~MaterialSettings() { game_config.SetSettings(nullptr, 0); }
};

} // namespace

using ModelFile = ModelFileTest;

TEST_F(ModelFile, TreePivotsBoxesMaterialsAndTagsComeBack)
{
    auto root = read_model(model_file_write(ship()), "data\\ship.3D");
    ASSERT_NE(root->GetMesh(), nullptr);
    EXPECT_EQ(root->name, "data\\ship");
    EXPECT_STREQ(root->GetMeshName(), "hull");
    ASSERT_EQ(root->ChildCount(), 2);
    ModelNode* turret = root->GetChild(0);
    ASSERT_EQ(turret->ChildCount(), 1);
    ModelNode* gun = turret->GetChild(0);
    EXPECT_STREQ(gun->GetMeshName(), "gun");
    EXPECT_EQ(gun->parent, turret);
    EXPECT_EQ(turret->pivot_tm.m[0][0], -1.0f);
    EXPECT_EQ(turret->pivot_tm.m[3][1], 2.0f);
    // The pivot is stored without its fourth column, so the reader has to supply 0, 0, 0, 1 there;
    // the next line checks the 1.
    EXPECT_EQ(turret->pivot_tm.m[0][3], 0.0f) << "the fourth column is not stored";
    EXPECT_EQ(turret->pivot_tm.m[3][3], 1.0f);
    EXPECT_EQ(gun->GetMesh()->box_max[0], 0.25f);

    const Mesh* hull = root->GetMesh();
    ASSERT_EQ(hull->material_count, 2);
    EXPECT_EQ(hull->materials[1].colours[0], 0xFF112233u) << "colours come back in ARGB order";
    EXPECT_EQ(hull->materials[1].flags, MATERIAL_TWO_SIDED);
    EXPECT_EQ(hull->texture_names[1][0], "hull.tga");
    EXPECT_EQ(hull->materials[1].textures[0], -1) << "no device: no texture";
    // Face 11 is the one face of material 1. The total of 12 below shows that splitting the faces
    // by material neither loses nor doubles any.
    EXPECT_EQ(hull->draw_ranges[1].face_count, 1u);
    EXPECT_EQ(hull->triangle_count, 12);

    ASSERT_EQ(root->tag_count, 1);
    EXPECT_EQ(root->GetTag(0)->kind, TAG_POD);
    EXPECT_EQ(root->GetTag(0)->number, 1);
    const ModelNodeTag* barrel = gun->GetTag(0);
    ASSERT_NE(barrel, nullptr);
    EXPECT_STREQ(barrel->text, "LASER") << "texts are read upper-cased";
    EXPECT_FLOAT_EQ(barrel->vectors[1].z, 2.25f);
    EXPECT_EQ(barrel->vectors[1].x, 0.0f);

    // The root's box covers the tree except the "~" node, which keeps its own.
    EXPECT_FLOAT_EQ(root->box_max.x, 2.0f);
    // The turret sets this limit: its pivot is at y = 2 and its half size is 0.5. The gun at the
    // same height reaches only 2.25, and the hull 2.
    EXPECT_FLOAT_EQ(root->box_max.y, 2.5f);
    EXPECT_EQ(root->GetChild(1)->box_max.x, 50.0f);
    EXPECT_GT(root->box_diagonal, 0.0f);
    // World matrices are made at once: the gun sits 1 ahead of a turret turned half round.
    EXPECT_FLOAT_EQ(gun->world_tm.GetTranslation().z, 0.0f);
    EXPECT_FLOAT_EQ(gun->world_tm.GetTranslation().y, 2.0f);
}

TEST_F(ModelFile, PackedIndexedAndCornerNormalForms)
{
    ModelSource s;
    ModelSourceMesh& packed = s.root.mesh;
    packed.name = "packed";
    packed.flags = MESH_PACKED | MESH_INDEXED_NORMALS;
    packed.box_min = std::array<float, 3>{-4, 1, 2};
    packed.box_max = std::array<float, 3>{4, 3, 10};
    // One 32-bit word per position, spread over the mesh box. The third word, 0x7FF << 21, sets
    // just the top eleven bits, which hold x, so that vertex lies at the box's maximum x of 4.
    packed.packed_positions = {0xFFFFFFFFu, 0u, 0x7FFu << 21};
    packed.normal_indices = {11, 0, 900}; // 900: past the table, read as its first row
    packed.texcoords = {{0, 0}};
    packed.faces = {MeshFace{{0, 1, 2}, {0, 0, 0}, 0}};
    // The face names material 0, so one has to exist: a face with a material outside the list is
    // dropped and no vertices would be left to check.
    packed.materials.resize(1);

    ModelSourceNode corner;
    corner.mesh = box_mesh("corner", 1.0f);
    corner.mesh.flags = MESH_CORNER_NORMALS;
    corner.mesh.normals.clear();
    // This form takes one normal per face corner instead of one per position, so twelve faces need
    // 36. Face 0 points to +z with length 2 and the others to -z, which lets the first and last
    // vertex show both the normalising and the order.
    for (std::size_t f = 0; f < corner.mesh.faces.size(); ++f)
        for (int k = 0; k < 3; ++k) corner.mesh.normals.push_back({0, 0, f == 0 ? 2.0f : -1.0f});
    s.root.children.push_back(corner);

    auto root = read_model(model_file_write(s));
    const Mesh* m = root->GetMesh();
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->vertex_count, 3);
    const MeshVertex* v = m->vertices.data();
    const float top[3] = {4, 3, 10}, bottom[3] = {-4, 1, 2};
    for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(v[0].position[k], top[k]) << "all bits set: the box maximum";
        EXPECT_FLOAT_EQ(v[1].position[k], bottom[k]) << "0: the box minimum";
    }
    EXPECT_FLOAT_EQ(v[2].position[0], 4.0f);
    EXPECT_EQ(v[0].normal[1], 1.0f) << "normal_table[11]";
    EXPECT_EQ(v[1].normal[1], -1.0f);
    EXPECT_EQ(v[2].normal[1], -1.0f);

    const Mesh* c = root->GetChild(0)->GetMesh();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->vertices[0].normal[2], 1.0f) << "corner normals are normalised";
    EXPECT_EQ(c->vertices.back().normal[2], -1.0f);
}

TEST_F(ModelFile, SkinnedRootWeightsAndBones)
{
    ModelSource s;
    s.skinned = true;
    s.root.mesh = box_mesh("body", 1.0f);
    s.root.mesh.bones.resize(3);
    s.root.mesh.bones[0].name = "pelvis";
    s.root.mesh.bones[1] = {"spine", 0, 7, {0, 1, 0}, {}, {"spare matrix"}}; // a stored child count that is wrong
    s.root.mesh.bones[2].name = "head";
    s.root.mesh.bones[2].parent = 1;
    // One entry for each of the box's eight positions. Slot 0 names a real bone, slots 1 and 3
    // name -1, and slot 2 names bone 9 of 3.
    s.root.mesh.weights.assign(8, SkinWeight{{2, -1, 9, -1}, {0.5f, 0.25f, 0.25f, 0.0f}});
    s.root.children.push_back(box_node("arm", 0.5f));

    auto root = read_model(model_file_write(s));
    const Mesh* m = root->GetMesh();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(root->skinned, 1);
    EXPECT_EQ(m->skinned, 1);
    EXPECT_EQ(root->GetChild(0)->skinned, 0) << "only the root carries the skinned flag";
    EXPECT_EQ(root->GetChild(0)->GetMesh()->skinned, 0);
    ASSERT_EQ(m->bone_count, 3);
    EXPECT_EQ(m->bones[1].name, "spine");
    // The stored 7 is ignored and the count is made from the parent links: the head is the one
    // bone whose parent is bone 1.
    EXPECT_EQ(m->bones[1].child_count, 1) << "children follow the parents";
    ASSERT_EQ(m->bones[1].children.size(), 1u);
    EXPECT_EQ(m->bones[1].children[0], &m->bones[2]);
    EXPECT_EQ(m->bones[2].parent, &m->bones[1]);
    EXPECT_EQ(m->bones[1].translation[1], 1.0f);
    // Slots naming bone -1 (and bone 9, which does not exist) count for bone 0: three per position.
    EXPECT_EQ(m->skin_weights[0].bone[1], 0);
    EXPECT_EQ(m->skin_weights[0].bone[2], 0);
    // Three redirected slots times eight positions make 24. The last slot counts although its
    // weight is 0, so the count is of slots and not of bones that really move a vertex.
    EXPECT_EQ(m->bones[0].influence_count, 24u);
    EXPECT_EQ(m->bones[2].influence_count, 8u);
    EXPECT_EQ(m->skinned_vertices.size(), m->vertices.size());
    // Bone indices are kept as floats in the skinned vertices, which run parallel to the plain
    // vertices.
    EXPECT_EQ(m->skinned_vertices[0].bones[0], 2.0f);
    EXPECT_EQ(m->skinned_vertices[0].weights[1], 0.25f);
}

TEST_F(ModelFile, SharedMeshesAcrossLoadsByOneName)
{
    std::vector<std::uint8_t> bytes = model_file_write(ship());
    auto first = read_model(bytes, "ship.3D");
    const std::size_t entries = mesh_cache.size();
    // One entry per distinct mesh: hull, turret1, gun and ~helper.
    EXPECT_EQ(entries, 4u);

    // The second load skips the bodies by their sizes: spoiling them changes nothing.
    const std::size_t hull_body = 6 + 50 + (4 + 5) + 7 * 4;
    std::vector<std::uint8_t> spoiled = bytes;
    for (std::size_t i = hull_body; i < hull_body + 40; ++i) spoiled[i] = 0xFF;
    auto second = read_model(spoiled, "ship.3D");
    ASSERT_NE(second->GetMesh(), nullptr);
    EXPECT_EQ(second->GetMesh(), first->GetMesh());
    EXPECT_EQ(first->GetMesh()->RefCount(), 2);
    EXPECT_EQ(second->GetChild(0)->GetChild(0)->GetMesh(), first->GetChild(0)->GetChild(0)->GetMesh());
    // Equal offsets show that skipping the cached bodies ends at the same byte as parsing them;
    // otherwise the tags after the nodes would be read from the wrong place.
    EXPECT_EQ(second->tag_section_offset, first->tag_section_offset);
    EXPECT_EQ(second->GetChild(0)->GetChild(0)->tag_count, 1);
    EXPECT_EQ(mesh_cache.size(), entries);

    // Another name (the same file with a folder in front) makes meshes of its own.
    auto other = read_model(bytes, "models\\ship.3D");
    EXPECT_NE(other->GetMesh(), first->GetMesh());
    EXPECT_EQ(mesh_cache.size(), 2 * entries);
    other.reset();

    // Dropping the first tree leaves the second as the sole holder. The meshes and their entries
    // have to survive this and go when the second tree is dropped.
    first.reset();
    EXPECT_EQ(second->GetMesh()->RefCount(), 1);
    EXPECT_GT(second->GetMesh()->vertex_count, 0);
    EXPECT_EQ(mesh_cache.size(), entries);
    second.reset();
    EXPECT_TRUE(mesh_cache.empty());
}

TEST_F(ModelFile, SiblingsOfOneNameShareAMeshBuiltOnce)
{
    ModelSource s = box_model("hull");
    // The pivots differ, but the key is made of the model name, the mesh path and the counts, not
    // of the placement. Both turrets therefore get the same key within a single load.
    s.root.children = {box_node("turret", 1.0f, 5), box_node("turret", 1.0f, -5)};
    auto root = read_model(model_file_write(s));
    const Mesh* left = root->GetChild(0)->GetMesh();
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left, root->GetChild(1)->GetMesh());
    EXPECT_EQ(left->RefCount(), 2);
    EXPECT_EQ(left->triangle_count, 12) << "built once, not again from the freed faces";
    EXPECT_GT(left->vertex_count, 0);
}

TEST_F(ModelFile, CacheKeyNamesTheModelThePathAndTheCounts)
{
    ModelNode root;
    root.SetMesh(new Mesh("hull"));
    ModelNode* turret = new ModelNode;
    root.AddChild(turret);
    // This mesh is on the stack and is passed to the key function without being set on the node.
    // The last name and the counts come from it, while "hull" comes from the parent node's mesh.
    Mesh turret_mesh("turret1");
    turret_mesh.position_count = 312;
    turret_mesh.face_count = 420;
    // The key takes the model name from this global rather than from a parameter, so it has to be
    // set before the call.
    model_load_name = "ship.3D";
    EXPECT_EQ(mesh_cache_key(turret, &turret_mesh), "ship.3D:hull.turret1.(312,420):0") << "no device: serial 0";
}

TEST_F(ModelFile, VersionsMagicAndTreeNames)
{
    ModelSource s = box_model();
    s.version = 10;
    auto old = read_model(model_file_write(s));
    EXPECT_EQ(old->GetMesh(), nullptr);
    s.version = 11;
    EXPECT_NE(read_model(model_file_write(s))->GetMesh(), nullptr);
    std::vector<std::uint8_t> wrong = model_file_write(s);
    // One flipped bit in the first byte is enough for the file to be refused.
    wrong[0] ^= 1;
    EXPECT_EQ(read_model(wrong)->GetMesh(), nullptr);

    // The name test is case sensitive: "tree_oak" marks the mesh as a tree and "Tree_oak" on the
    // next line does not.
    EXPECT_EQ(read_model(model_file_write(s), "tree_oak.3D")->GetMesh()->tree, 1);
    EXPECT_EQ(read_model(model_file_write(s), "Tree_oak.3D")->GetMesh()->tree, 0);
}

TEST_F(ModelFile, TagSectionEdges)
{
    // Six vectors: four kept, and the next tag is read where it starts.
    ModelSource s = box_model("hull");
    std::vector<Vector> six;
    for (int i = 0; i < 6; ++i) six.emplace_back(float(i), 0.5f, -1.25f);
    s.root.tags = {tag("/wp:3", six), tag("/gun:2,ion", {Vector(1, 2, 3)})};
    auto root = read_model(model_file_write(s));
    ASSERT_EQ(root->tag_count, 2);
    // The count keeps the stored 6 although four vectors are held, so code that walks the vectors
    // must stop at the smaller of the two. Index 3 is the last one present.
    EXPECT_EQ(root->GetTag(0)->vector_count, 6u);
    EXPECT_EQ(root->GetTag(0)->vectors[3].x, 3.0f);
    EXPECT_EQ(root->GetTag(0)->vectors[3].z, -1.25f);
    EXPECT_STREQ(root->GetTag(1)->text, "ION");
    EXPECT_EQ(root->GetTag(1)->vectors[0].y, 2.0f);

    // A section whose first name is not the root mesh's: no tags at all.
    s.tag_section = false;
    std::vector<std::uint8_t> bytes = model_file_write(s);
    // Builds a tag section by hand whose root mesh is called "other" and appends it to a file
    // written without one. The reader must reject it as belonging to a different model.
    ModelNode stranger;
    stranger.SetMesh(new Mesh("other"));
    ModelNodeTag t;
    t.Parse("/COCKPIT");
    stranger.AddTag(t);
    ByteWriter section;
    stranger.WriteTags(section);
    bytes.insert(bytes.end(), section.buffer().begin(), section.buffer().end());
    EXPECT_EQ(read_model(bytes)->tag_count, 0);

    // "IG" bounds the node by its tags; ANIMATE widens the node box unless it begins with "@".
    ModelSource marked = box_model("hull");
    marked.root.children.push_back(box_node("light", 1.0f));
    marked.root.children[0].tags = {tag("/ig", {Vector(-9, -9, -9), Vector(9, 9, 9)})};
    marked.root.tags = {tag("animate-sign,1", {Vector(0, 40, 0)}), tag("@animate-far,1", {Vector(0, 0, 90)})};
    auto lit = read_model(model_file_write(marked));
    EXPECT_EQ(lit->GetChild(0)->bounds_from_tags, 1);
    EXPECT_FLOAT_EQ(lit->box_max.y, 40.0f);
    // The z limit stays at the hull's 1. Counting the light's tag box would make it 9, and
    // counting the "@" tag would make it 90.
    EXPECT_FLOAT_EQ(lit->box_max.z, 1.0f) << "the IG node and the @ tag add nothing";
}

TEST_F(ModelFile, SlotNamesSetMaterialFlags)
{
    ModelSource s = box_model();
    ModelSourceMaterial& m = s.root.mesh.materials[0];
    m.textures[2] = "null.bmp";
    m.textures[4] = "";
    m.textures[0] = std::nullopt;
    {
        MaterialSettings on(true);
        auto root = read_model(model_file_write(s));
        const Mesh* mesh = root->GetMesh();
        EXPECT_EQ(mesh->materials[0].flags, MATERIAL_SPECULAR_MAP | MATERIAL_GLOW_MAP);
        EXPECT_EQ(mesh->materials[0].textures[2], -1);
        // The name "null.bmp" is not kept: the slot reads back as empty and has no texture.
        EXPECT_EQ(mesh->texture_names[0][2], "");
    }
    MaterialSettings off(false);
    EXPECT_EQ(read_model(model_file_write(s))->GetMesh()->materials[0].flags, MATERIAL_GLOW_MAP);
}

TEST_F(ModelFile, UnusableFacesAreDropped)
{
    ModelSource s = box_model();
    // Three different faces are spoiled, one fault in each, so 12 - 3 = 9 remain and each check is
    // proved separately.
    s.root.mesh.faces[0].position[1] = 8;  // no such position
    s.root.mesh.faces[1].texcoord[2] = 4;  // no such texture coordinate
    s.root.mesh.faces[2].material = 1;     // no such material
    ModelSourceNode hidden = box_node("hidden", 1.0f);
    hidden.mesh.flags = MESH_NOT_DRAWN;
    s.root.children.push_back(hidden);
    auto root = read_model(model_file_write(s));
    ASSERT_NE(root->GetMesh(), nullptr);
    EXPECT_EQ(root->GetMesh()->face_count, 9);
    EXPECT_EQ(root->GetMesh()->triangle_count, 9);
    const Mesh* h = root->GetChild(0)->GetMesh();
    // A mesh that is not drawn still exists as a node's mesh, but with no materials, triangles or
    // vertices, so callers cannot take a non-null mesh to mean there is geometry.
    EXPECT_EQ(h->material_count, 0);
    EXPECT_EQ(h->triangle_count, 0);
    EXPECT_EQ(h->vertex_count, 0);
}

TEST_F(ModelFile, DamagedFilesLeaveAnEmptyRoot)
{
    auto refused = [](const ModelSource& s) {
        auto root = read_model(model_file_write(s));
        // The cache is checked while the root is still alive, so meshes made before the fault was
        // found must already have been released by the reader itself.
        return !root->GetMesh() && root->ChildCount() == 0 && root->tag_count == 0 && mesh_cache.empty();
    };
    ModelSource crowded = box_model();
    for (int i = 0; i < 101; ++i) crowded.root.children.push_back(box_node("leaf" + std::to_string(i), 1));
    EXPECT_TRUE(refused(crowded)) << "101 children";
    crowded.root.children.pop_back();
    EXPECT_FALSE(refused(crowded)) << "100 children";

    ModelSource long_name = box_model(std::string(260, 'n')); // counted with its zero: 261
    EXPECT_TRUE(refused(long_name));
    long_name.root.mesh.name.pop_back();
    EXPECT_FALSE(refused(long_name));

    ModelSource bones;
    bones.skinned = true;
    bones.root.mesh = box_mesh("body", 1);
    bones.root.mesh.weights.resize(8);
    bones.root.mesh.bones.resize(2);
    bones.root.mesh.bones[1].parent = 2;
    EXPECT_TRUE(refused(bones)) << "a parent outside the bones";
    // The parent is made valid again first, so the overlong name is the single reason left for the
    // refusal.
    bones.root.mesh.bones[1].parent = 0;
    bones.root.mesh.bones[0].name = std::string(255, 'b'); // counted with its zero: 256
    EXPECT_TRUE(refused(bones)) << "a bone name longer than 255";

    // 64 levels are read, 65 are not.
    ModelSource deep = box_model("level");
    ModelSourceNode* end = &deep.root;
    // The root is level 1 and the loop adds 63 nodes, giving 64. Each push goes into the newest
    // node's own list, so the pointer to the end stays valid.
    for (int depth = 1; depth < 64; ++depth) {
        end->children.push_back(box_node("level", 0.5f));
        end = &end->children.back();
    }
    EXPECT_FALSE(refused(deep));
    end->children.push_back(box_node("level", 0.5f));
    EXPECT_TRUE(refused(deep));
}

TEST_F(ModelFile, TruncatedAtEveryOffset)
{
    ModelSource s = ship();
    // Bones and weights are added so that the cuts also fall inside the skinning data.
    s.skinned = true;
    s.root.mesh.bones.resize(2);
    s.root.mesh.bones[1].parent = 0;
    s.root.mesh.weights.resize(8);
    const std::vector<std::uint8_t> bytes = model_file_write(s);
    // The temporary tree dies with this statement. The cache is empty again when the loop starts,
    // so the mesh bodies are parsed each time and not skipped as already loaded.
    const std::int32_t tags_at = read_model(bytes)->tag_section_offset;
    ASSERT_GT(tags_at, 0);
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(n));
        auto root = read_model(cut);
        // Cut in the node records: nothing; cut in the tag section: the tree with the tags read so far.
        ASSERT_EQ(root->GetMesh() != nullptr, n >= std::size_t(tags_at)) << n;
        if (!root->GetMesh()) {
            ASSERT_EQ(root->ChildCount(), 0) << n;
        }
    }
}
