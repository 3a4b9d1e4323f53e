// Merging a static tree into one mesh, the switch of the tag effects, the node emitters and the emitters
// attached to nodes.
#include "gfx/texture_files.h"
#include "model_fixture.h"

#include "effects/effect_list.h"
#include "effects/explosion_emitter.h"
#include "effects/particle_effects.h"
#include "models/mesh.h"

#include <algorithm>
#include <set>

namespace {

// A strip of `vertices` positions (x = first_x + i) with faces (i, i+1, i+2), `uvs` texture
// coordinates and one material whose base texture is `texture`.
Mesh* strip_mesh(const char* name, int vertices, int uvs, int texture = -1)
{
    // Returned as a raw pointer whose owner becomes the node it is given to through SetMesh. The
    // counts are filled in by hand beside the arrays, so anything that resizes an array here has
    // to change its count too.
    Mesh* m = new Mesh(name);
    m->position_count = vertices;
    m->texcoord_count = uvs;
    // Arrays are flat: three floats for a position or normal and two for a texture coordinate, so
    // x of vertex 8 is at positions[8 * 3].
    for (int i = 0; i < vertices; ++i) {
        m->positions.insert(m->positions.end(), {float(i), 0.0f, 0.0f});
        m->normals.insert(m->normals.end(), {0.0f, 0.0f, 1.0f});
    }
    for (int i = 0; i < uvs; ++i) m->texcoords.insert(m->texcoords.end(), {float(i), 0.5f});
    // A strip gives vertices - 2 faces: 8 vertices make 6, 4 make 2, and fewer than 3 make none.
    for (int i = 0; i + 2 < vertices; ++i) {
        MeshFace f;
        for (int k = 0; k < 3; ++k) {
            f.position[k] = std::uint16_t(i + k);
            // The texture coordinate index wraps, because a strip may have fewer coordinates than
            // vertices. With 3 coordinates, the face on vertices 5, 6, 7 uses 2, 0, 1. The max
            // keeps the modulo from dividing by zero when uvs is 0.
            f.texcoord[k] = std::uint16_t((i + k) % std::max(uvs, 1));
        }
        m->faces.push_back(f);
    }
    m->face_count = int(m->faces.size());
    m->materials.resize(1);
    // Only the id is stored and no reference is taken here. A test that passes a real texture must
    // add one reference for each mesh it builds.
    m->materials[0].textures[0] = texture;
    m->texture_names.resize(1);
    m->material_count = 1;
    return m;
}

// The node comes back as a raw pointer meant for AddChild. The pivot holds nothing but a shift
// along x, so a merged vertex should land at its own x plus this value.
ModelNode* node_with(Mesh* mesh, float x = 0.0f)
{
    auto* n = new ModelNode;
    n->SetMesh(mesh);
    Matrix p;
    p.SetTranslation(Vector(x, 0.0f, 0.0f));
    n->pivot_tm = p;
    return n;
}

// The position is written after Parse, since the text carries none. vector_count has to be set
// with it, or the tag would not say that it has a point.
ModelNodeTag tag_of(const char* text, const Vector& at)
{
    ModelNodeTag t;
    t.Parse(text);
    t.vectors[0] = at;
    t.vector_count = 1;
    return t;
}

} // namespace

class ModelOptimize : public ModelFileTest {};

// Three strips of 8, 8 and 4 vertices are merged. Their different sizes give each source its own
// offset, so an index shifted by the wrong amount falls outside the range checked below.
TEST_F(ModelOptimize, MergesTheTreeIntoOneMeshWithGrownIndicesAndMovedTags)
{
    auto root = std::make_unique<ModelNode>();
    root->SetMesh(strip_mesh("hull", 8, 4));
    ModelNode* a = node_with(strip_mesh("a", 8, 3), 10.0f);
    ModelNode* b = node_with(strip_mesh("b", 4, 2), 20.0f);
    a->AddTag(tag_of("/COCKPIT", Vector(1.0f, 2.0f, 0.0f)));
    root->AddChild(a);
    root->AddChild(b);

    // The call returns false here although the merge takes place, so the result is judged by the
    // mesh and the child count, not by this value.
    EXPECT_FALSE(root->Optimize());
    const Mesh& m = *root->GetMesh();
    EXPECT_STREQ(m.GetName(), "Optimized");
    // The root is the single holder of the new mesh; a count of 2 would keep it alive after the
    // tree is gone.
    EXPECT_EQ(m.RefCount(), 1);
    // 8 + 8 + 4 positions and, below, 4 + 3 + 2 texture coordinates: the arrays are joined end to
    // end and equal entries are not shared.
    EXPECT_EQ(m.position_count, 20);
    EXPECT_EQ(m.texcoord_count, 9);
    EXPECT_EQ(root->ChildCount(), 0);
    ASSERT_EQ(m.faces.size(), 6u + 6u + 2u);
    // The second child's faces use vertices 16..19 and texture coordinates 7..8.
    for (std::size_t f = 12; f < 14; ++f)
        for (int k = 0; k < 3; ++k) {
            // Faces 0 to 5 come from the hull and 6 to 11 from the first child, so 12 and 13 are
            // the second child's. Their positions start at 8 + 8 = 16 and their texture
            // coordinates at 4 + 3 = 7.
            EXPECT_GE(m.faces[f].position[k], 16);
            EXPECT_LE(m.faces[f].position[k], 19);
            EXPECT_GE(m.faces[f].texcoord[k], 7);
            // Each source brings one material and they are appended in the same order, so the
            // third mesh's faces must point at index 2.
            EXPECT_EQ(m.faces[f].material, 2);
        }
    // Positions carry the children's placement.
    EXPECT_FLOAT_EQ(m.positions[8 * 3], 10.0f);
    EXPECT_FLOAT_EQ(m.positions[16 * 3], 20.0f);
    // The box is that of the moved vertices: the last strip ends at x = 3 and its node stands at
    // 20, which gives 23.
    EXPECT_FLOAT_EQ(m.box_max[0], 23.0f);
    // The child's tag is now the root's, at its place in the root's frame.
    ModelNode* cockpit = nullptr;
    ModelNodeTag* t = root->FindCockpitNode(&cockpit);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(cockpit, root.get());
    // The tag was at x = 1 in a node placed at 10, hence 11. The pivot has no shift in y, so y
    // stays 2.
    EXPECT_FLOAT_EQ(t->vectors[0].x, 11.0f);
    EXPECT_FLOAT_EQ(t->vectors[0].y, 2.0f);
}

TEST_F(ModelOptimize, TreesThatCannotBeMergedStayAsTheyAre)
{
    // An animated child; a tree past 16-bit indices.
    {
        auto root = std::make_unique<ModelNode>();
        root->SetMesh(strip_mesh("hull", 8, 4));
        Mesh* moving = strip_mesh("arm", 4, 4);
        // One sequence is enough to make the mesh count as animated. The refusal covers the whole
        // tree: the root keeps its own mesh as well.
        moving->sequences.resize(1);
        root->AddChild(node_with(moving));
        root->Optimize();
        EXPECT_STREQ(root->GetMeshName(), "hull");
        // An assertion that stops the test, because the next line reads child 0.
        ASSERT_EQ(root->ChildCount(), 1);
        EXPECT_EQ(root->GetChild(0)->GetMesh(), moving);
        EXPECT_EQ(moving->sequences.size(), 1u);
    }
    // The first round raises the position count and the second the texture coordinate count, so
    // each limit is tried alone. With the hull's 8 and 4 entries the sums are 65540 and 65536.
    // Only the count is raised and the arrays stay small, so the refusal has to come before data
    // is copied by count.
    for (const bool texcoords : {false, true}) {
        auto root = std::make_unique<ModelNode>();
        root->SetMesh(strip_mesh("hull", 8, 4));
        Mesh* big = strip_mesh("big", 8, 4);
        (texcoords ? big->texcoord_count : big->position_count) = 65532;
        root->AddChild(node_with(big));
        root->Optimize();
        EXPECT_STREQ(root->GetMeshName(), "hull");
        EXPECT_EQ(root->ChildCount(), 1);
    }
}

TEST_F(ModelOptimize, BorrowedAndExcludedNodesStayChildren)
{
    auto root = std::make_unique<ModelNode>();
    root->SetMesh(strip_mesh("hull", 8, 4));
    auto borrowed = std::make_unique<ModelNode>();
    borrowed->SetMesh(strip_mesh("guest", 4, 4));
    ModelNode* a = node_with(strip_mesh("a", 4, 4), 10.0f);
    ModelNode* gun = node_with(strip_mesh("GunMount", 4, 4), 5.0f);
    // The excluded node is put one level down, under a node that does get merged. It therefore
    // loses its parent and must take over that parent's placement.
    a->AddChild(gun);
    root->AddChild(a);
    root->AddBorrowedChild(borrowed.get());
    const char* names[] = {"gunmount"};
    // The list must be set right before the merge that is to use it, since Optimize empties it.
    // Names match without regard to case: the list says gunmount, the mesh GunMount and the query
    // GUNMOUNT.
    ModelNode::SetOptimizeExclusions(names, 1);
    EXPECT_TRUE(ModelNode::IsOptimizeExcluded("GUNMOUNT"));

    root->Optimize();
    EXPECT_FALSE(ModelNode::IsOptimizeExcluded("GUNMOUNT")) << "the list lives for one merge";
    // The hull's 8 and the 4 of node a. The guest and the gun add nothing, or the count would be
    // 16 or 20.
    EXPECT_EQ(root->GetMesh()->position_count, 12);
    ASSERT_EQ(root->ChildCount(), 2);
    // A set, so that the test does not depend on the order in which the kept children end up.
    std::set<std::string> kept;
    for (int i = 0; i < root->ChildCount(); ++i) kept.insert(root->GetChild(i)->GetMeshName());
    EXPECT_EQ(kept, (std::set<std::string>{"guest", "GunMount"}));
    // The excluded node hangs under the root now, where it was under its parent.
    ModelNode* copy = root->FindNodeByMeshName("GunMount");
    // The parent's 10 plus the node's own 5.
    EXPECT_FLOAT_EQ(copy->pivot_tm.GetTranslation().x, 15.0f);
    // The borrowed node belongs to this test and is destroyed before root, being declared later.
    // It must leave the child list first, or root would still point at it.
    root->RemoveChild(borrowed.get());
}

// Fixture for trees whose nodes use a graphics device. A test opens the device itself and puts its
// tree in root when it should outlive the test body.
class ModelNodeEffects : public TextureFilesTest {
  protected:
    void SetUp() override
    {
        TextureFilesTest::SetUp();
    }
    void TearDown() override
    {
        // The tree goes before the base teardown. As a member it would otherwise be destroyed only
        // after that teardown had finished.
        root.reset();
        TextureFilesTest::TearDown();
    }
    // Stands in for one drawn frame: both matrices are reset, then the effects of the root and its
    // direct children are spawned. Deeper nodes are not visited, so a test using this must keep
    // its tags on those two levels.
    void draw_once()
    {
        device->LoadIdentityWVM();
        device->LoadIdentityMWM();
        root->SpawnEffect(true);
        for (int i = 0; i < root->ChildCount(); ++i) root->GetChild(i)->SpawnEffect(true);
    }
    std::unique_ptr<ModelNode> root;
};

TEST_F(ModelNodeEffects, MergedMeshHoldsItsOwnTextureReferences)
{
    picture("four/hull.tga", 4, 4);
    GfxDevice& d = open();
    const int id = d.LoadTexture("hull.tga", 21, 1, 0, 0);
    ASSERT_GE(id, 0);
    // The count that the load itself left, taken as the base so that the checks speak only of
    // references held by meshes.
    const int before = d.GetTextureRecord(id)->refs;
    {
        // Each mesh holds one reference of its material's texture.
        ModelNode tree;
        // One reference for each of the two strips below, because strip_mesh stores the id without
        // taking any.
        d.AddTextureRef(id);
        d.AddTextureRef(id);
        tree.SetMesh(strip_mesh("hull", 4, 4, id));
        tree.AddChild(node_with(strip_mesh("arm", 4, 4, id)));
        // The merged mesh has two materials, one from each source. The sources give back two
        // references and the merged mesh adds two, so the total stays at before + 2. Copying the
        // ids alone would bring it down to before.
        tree.Optimize();
        // Both sources are gone with their references; the merged mesh holds two of its own.
        EXPECT_EQ(d.GetTextureRecord(id)->refs, before + 2);
    }
    EXPECT_EQ(d.GetTextureRecord(id)->refs, before);
}

TEST_F(ModelNodeEffects, HidingAndShowingTwiceKeepsOneEffectPerTag)
{
    open();
    root = std::make_unique<ModelNode>();
    root->SetMesh(strip_mesh("hull", 4, 4));
    root->AddTag(tag_of("/SPOTLIGHT:30,5", Vector(0, 0, 0)));
    ModelNode* child = node_with(strip_mesh("arm", 4, 4));
    child->AddTag(tag_of("/SPOTLIGHT:30,5", Vector(0, 0, 0)));
    root->AddChild(child);
    // Effects already in the global list are counted first, and the later checks are relative to
    // this number.
    const std::size_t live = effect_list.Count();

    draw_once();
    EXPECT_EQ(effect_list.Count(), live + 2);
    // Two rounds, because a tag that made a new effect without dropping the old would only show as
    // a growing count after being shown again.
    for (int i = 0; i < 2; ++i) {
        // Called on the root alone, yet the child's effect must go too: the count falls by two.
        root->SetVisible(false);
        EXPECT_EQ(effect_list.Count(), live);
        draw_once();
        EXPECT_EQ(effect_list.Count(), live) << "no flare while the effects are off";
        root->SetVisible(true);
        draw_once();
    }
    EXPECT_EQ(effect_list.Count(), live + 2);
    // The tag text names no texture, so the name and kind below are what the code chooses for a
    // spotlight by itself.
    ASSERT_NE(child->tags->effect, nullptr);
    EXPECT_EQ(child->tags->effect->texture_name, "flare3.bmp");
    EXPECT_EQ(child->tags->effect->kind, 9);
}

TEST_F(ModelNodeEffects, CockpitEmitterAndAttachedEmitters)
{
    GfxDevice& d = open();
    // The root's own cockpit tag wins over an earlier child's.
    root = std::make_unique<ModelNode>();
    root->SetMesh(strip_mesh("hull", 4, 4));
    ModelNode* child = node_with(strip_mesh("arm", 4, 4));
    child->AddTag(tag_of("/COCKPIT", Vector(0, 0, 0)));
    root->AddChild(child);
    // The search is run twice, first with a tag on the child alone and then with one on the root
    // as well. The second result shows that the root is preferred though its tag was added later.
    ModelNode* found = nullptr;
    root->FindCockpitNode(&found);
    EXPECT_EQ(found, child);
    root->AddTag(tag_of("/COCKPIT", Vector(0, 0, 0)));
    root->FindCockpitNode(&found);
    EXPECT_EQ(found, root.get());

    root->StartCockpitEmitter();
    ExplosionEmitter* own = root->node_emitter;
    ASSERT_NE(own, nullptr);
    root->StartCockpitEmitter();
    EXPECT_EQ(root->node_emitter, own) << "made once";

    // The own emitter is never an attached one; an emitter attached twice is there once.
    root->AttachEffect(own);
    // An emitter that notes, for each build, whether it used its captured matrix.
    struct Blast : ExplosionEmitter {
        // The flag starts true, so a build recorded as false proves that the caller switched it
        // off for that draw.
        Blast() : ExplosionEmitter(0) { use_captured_matrix = true; }
        void BuildVertices() override
        {
            // Noted before the base call and at the moment of the build, since the caller puts the
            // flag back afterwards and a later look would show true.
            builds.push_back(use_captured_matrix);
            ExplosionEmitter::BuildVertices();
        }
        std::vector<bool> builds;
    };
    auto* blast = new Blast;
    root->AttachEffect(blast);
    root->AttachEffect(blast);
    // Three attach calls leave one entry: the node's own emitter is refused and the repeat of
    // blast is ignored.
    EXPECT_EQ(root->attached_effects, std::vector<ExplosionEmitter*>{blast});

    // Viewport 0 keeps the matrices for the manager's draw; another viewport draws at once.
    d.SelectViewport(0);
    root->DrawAttachedEffects();
    EXPECT_TRUE(blast->captured_this_frame);
    EXPECT_EQ(blast->captured_viewport, 0);
    EXPECT_TRUE(blast->builds.empty());
    Viewport v;
    // Viewport 1 needs usable sizes and distances of its own before it can be selected for the
    // immediate draw.
    v.width = 100, v.height = 100, v.field_of_view = 60.0f, v.near_distance = 0.1f, v.far_distance = 100.0f;
    d.SetViewport(1, v);
    d.SelectViewport(1);
    root->DrawAttachedEffects();
    EXPECT_EQ(blast->builds, std::vector<bool>{false}) << "drawn once, with the current matrices";
    EXPECT_TRUE(blast->use_captured_matrix) << "and placed again afterwards";

    // Detaching also clears node_emitter, although the own emitter was never in the attached list.
    // After that the node no longer refers to it and the test deletes it.
    root->DetachEffect(own);
    EXPECT_EQ(root->node_emitter, nullptr);
    delete own;
    // Stopping when node_emitter is already null has to be harmless.
    root->StopCockpitEmitter();
}
