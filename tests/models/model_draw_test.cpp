// Drawing model trees on the recording device: which nodes are culled, drawn and run their effects,
// the matrices they record, the per-draw overrides on shared meshes, the emitters, the debug aids, and
// the appearance setters of a tree.
#include "gfx/texture_files.h"
#include "model_fixture.h"

#include "effects/effect_list.h"
#include "effects/explosion_emitter.h"
#include "effects/special_fx_manager.h"
#include "gfx/shader_manager.h"
#include "models/mesh.h"
#include "effects/particle_effects.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// The meshes drawn, in order, with the alpha and first texture of every material at the time.
struct Drawn {
    std::string mesh;
    // Copied while the draw runs, since a per-draw alpha is taken off the shared mesh again
    // afterwards.
    std::vector<float> alpha;
    std::int32_t texture0 = -1;
};
std::vector<Drawn> drawn;

void record_draw(const MeshDrawTrace& t)
{
    // One entry per mesh draw: its first material of the main pass.
    if (t.material != 0 || t.role == MeshRole::SpecularAdd || t.role == MeshRole::SpecularAddSpec) return;
    Drawn d;
    d.mesh = t.mesh->name;
    for (const MeshMaterial& m : t.mesh->materials) d.alpha.push_back(m.alpha);
    d.texture0 = t.mesh->materials[0].textures[0];
    drawn.push_back(d);
}

ModelSourceNode box_node(const std::string& name, float x, float y, float z, std::vector<std::string> tags = {})
{
    ModelSourceNode n;
    n.mesh = box_mesh(name, 0.5f);
    n.pivot[3][0] = x, n.pivot[3][1] = y, n.pivot[3][2] = z;
    for (const std::string& t : tags) n.tags.push_back(ModelSourceTag{t, std::nullopt, {Vector(0, 0, 0)}});
    return n;
}

// hull, with a: untagged, and b, which holds c: tagged.
ModelSource tree()
{
    ModelSource s;
    s.root = box_node("hull", 0, 0, 0);
    s.root.children.push_back(box_node("a", 2, 0, 0));
    s.root.children.push_back(box_node("b", -2, 0, 0));
    // b goes in first and c is added to the stored copy. The pivots add up: c stands at (-2, 0, 0)
    // + (0, 2, 0) = (-2, 2, 0) in the model.
    s.root.children[1].children.push_back(box_node("c", 0, 2, 0, {"/COCKPIT"}));
    return s;
}

bool same(const Matrix& a, const Matrix& b)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (a.m[r][c] != b.m[r][c]) return false;
    return true;
}

Matrix translation(float x, float y, float z)
{
    Matrix m;
    m.SetTranslation(Vector(x, y, z));
    return m;
}

// Keeps one model tree alive through a test and records two things about its draws: the meshes,
// through the trace hook, and the spot light effects, through the global effect list. A test calls
// start() first, marks nodes with light() if it wants to see effects, then calls draw() and reads
// meshes_drawn() and effects_ran().
class ModelDraw : public TextureFilesTest {
  protected:
    void SetUp() override
    {
        TextureFilesTest::SetUp();
        live = effect_list.Count();
        drawn.clear();
        mesh_draw_trace = record_draw;
    }
    void TearDown() override
    {
        // The tree goes first: it is a member, so it would otherwise outlive the test body and
        // still hold its meshes at the cache check and its buffers when the base class tears down.
        root.reset();
        while (effect_list.Count() > live) effect_list.Remove(effect_list.Effects().back());
        mesh_draw_trace = nullptr;
        *ShaderManager::Instance() = ShaderManager();
        EXPECT_TRUE(mesh_cache.empty()) << "a mesh outlived its nodes";
        TextureFilesTest::TearDown();
    }

    // The device looking down +z from the origin; the model placed at `place`.
    void start(const ModelSource& source)
    {
        GfxDevice& d = open();
        Viewport v;
        // The viewer sees z from 0.1 to 1000, so a model at z = 20 is in view and one at z = -50
        // is culled.
        v.width = 640, v.height = 480, v.field_of_view = 60.0f, v.near_distance = 0.1f, v.far_distance = 1000.0f;
        d.SetViewport(0, v);
        d.SelectViewport(0);
        root = read_model(model_file_write(source));
        ASSERT_NE(root->GetMesh(), nullptr);
    }
    // Draws the tree placed at `place`; the model-world stack must come back as it was.
    void draw(const Matrix& place, bool effects = true, bool meshes = true, std::uint8_t opaque = 1)
    {
        drawn.clear();
        // The spot lights come anew on each draw whose effects run.
        root->SetVisible(false);
        root->SetVisible(true);
        device->LoadIdentityWVM();
        device->SetMWM(place);
        const int top = device->mwm_top;
        root->Draw(effects, meshes, 0.0f, opaque);
        EXPECT_EQ(device->mwm_top, top);
        Matrix after;
        device->GetMWM(after);
        EXPECT_TRUE(same(after, place));
    }
    std::vector<std::string> meshes_drawn()
    {
        std::vector<std::string> out;
        for (const Drawn& d : drawn) out.push_back(d.mesh);
        return out;
    }
    // A spot light on each named node: its light effect is made when the node's effects run.
    void light(std::initializer_list<const char*> names)
    {
        for (const char* name : names) {
            ModelNodeTag t;
            t.Parse("/SPOTLIGHT:30,5");
            t.vector_count = 1;
            node(name)->AddTag(t);
        }
    }
    // The lit nodes whose effects ran in the last draw (by mesh name), in order.
    std::vector<std::string> effects_ran()
    {
        std::vector<std::string> out;
        const auto& all = effect_list.Effects();
        // Skips the effects from before the test. Effects are appended as they are made, so list
        // order is the order in which the nodes ran.
        for (std::size_t i = live; i < all.size(); ++i)
            if (all[i]->texture_name == "flare3.bmp" && all[i]->transform.parent_node)
                out.push_back(all[i]->transform.parent_node->GetMeshName());
        return out;
    }
    ModelNode* node(const char* name) { return root->FindNodeByMeshName(name); }
    // Counts calls since the log was last cleared, so clear it before the draw. The box's 12 edges
    // take 12 calls, one line each.
    std::size_t lines_drawn() { return rec().LogLines("DrawPrimitiveUP(2,").size(); }

    std::unique_ptr<ModelNode> root;
    std::size_t live = 0;
};

using Names = std::vector<std::string>;

} // namespace

TEST_F(ModelDraw, VisibleNodesDrawChildrenFirstAndRecordTheirMatrices)
{
    start(tree());
    light({"a", "b", "c", "hull"});
    const Matrix place = translation(0, 0, 20);
    draw(place);
    // Children come before their parent at every level: a, then c inside b, then b, then the hull.
    EXPECT_EQ(meshes_drawn(), (Names{"a", "c", "b", "hull"}));
    EXPECT_EQ(effects_ran(), (Names{"a", "c", "b", "hull"}));
    // The timed effect's step runs on the root only: it alone takes the start and the running phase.
    root->SetTimedEffect(4, 100.0f, 100, "particle_fire1.tga", 1, 1, 0);
    draw(place);
    EXPECT_EQ(node("hull")->timed_phase, 18);
    EXPECT_GE(node("hull")->timed_start, 0);
    EXPECT_EQ(node("c")->timed_phase, 2);
    EXPECT_EQ(node("c")->timed_start, -1);
    root->SetTimedEffect(0, 100.0f, 100, "particle_silver.tga", 1, 0, 0);
    // The placement and the pivots of b and c added up: (0, 0, 20) + (-2, 0, 0) + (0, 2, 0).
    EXPECT_TRUE(same(node("c")->last_world_tm, translation(-2, 2, 20)));

    // Without meshes the effects still run; a node without a mesh hides its subtree.
    draw(place, true, false);
    EXPECT_TRUE(drawn.empty());
    EXPECT_EQ(effects_ran().size(), 4u);
    // c keeps its mesh, but the walk stops at b and never reaches it.
    node("b")->SetMesh(nullptr);
    draw(place);
    EXPECT_EQ(meshes_drawn(), (Names{"a", "hull"}));
}

TEST_F(ModelDraw, CulledNodesRecordThePlacementForTheirTaggedDescendants)
{
    start(tree());
    light({"hull"});
    // A value no draw here would compute, so finding it later proves that the node was not written
    // to.
    node("a")->last_world_tm = translation(7, 7, 7);
    node("hull")->node_emitter = new ExplosionEmitter(0);
    const Matrix behind = translation(0, 0, -50);
    draw(behind);
    EXPECT_TRUE(drawn.empty());
    EXPECT_TRUE(effects_ran().empty());
    EXPECT_TRUE(node("hull")->node_emitter->hidden_this_frame);
    EXPECT_TRUE(same(node("hull")->last_world_tm, behind));
    // The placement itself, without the pivots: a drawn c would have recorded (-2, 2, -50).
    EXPECT_TRUE(same(node("c")->last_world_tm, behind)) << "tagged: follows the placement";
    EXPECT_TRUE(same(node("a")->last_world_tm, translation(7, 7, 7))) << "untagged: left alone";

    // A running timed effect counts as visible; its pass comes before the mesh, whose draw modes 1, 2,
    // 3 and 6 leave to the effect.
    node("hull")->timed_mode = 4;
    rec().ClearLog();
    draw(behind);
    EXPECT_EQ(meshes_drawn(), (Names{"hull"}));
    EXPECT_TRUE(node("hull")->draw_flags & 0x1000) << "height coordinates built";
    EXPECT_FALSE(rec().LogLines("SetRenderState(57,").empty()) << "the stencil pass ran";
    // Starts at 1, so the check fails if the getter leaves it alone; the pass must switch the
    // stencil off behind itself.
    std::uint32_t stencil = 1;
    rec().GetRenderState(kRsStencilEnable, &stencil);
    EXPECT_EQ(stencil, 0u);
    // Mode 2 still makes the hull visible, but its mesh is left for the effect to draw and the
    // trace stays empty.
    node("hull")->timed_mode = 2;
    draw(behind);
    EXPECT_TRUE(drawn.empty());
    node("hull")->timed_mode = 4;
    rec().ClearLog();
    draw(behind, false);
    EXPECT_TRUE(rec().LogLines("SetRenderState(57,").empty()) << "only with effects";
}

TEST_F(ModelDraw, AGroupNodeIsNeverDrawnButItsChildrenAlwaysAre)
{
    start(tree());
    ModelNode* b = node("b");
    // This flag makes b a group: it still has a mesh, unlike a node whose mesh was set to null,
    // and so doesn't hide c.
    b->GetMesh()->flags |= MESH_NO_POSITIONS;
    b->node_emitter = new ExplosionEmitter(0);
    b->breakup_emitter = new ExplosionEmitter(0);
    const Matrix place = translation(0, 0, 20);
    draw(place);
    EXPECT_EQ(meshes_drawn(), (Names{"a", "c", "hull"}));
    EXPECT_TRUE(b->node_emitter->hidden_this_frame);
    EXPECT_TRUE(b->breakup_emitter->hidden_this_frame);
    // b records the placement without its own pivot, as a culled node does; drawn, it would have
    // (-2, 0, 20).
    EXPECT_TRUE(same(b->last_world_tm, place));
    EXPECT_TRUE(same(node("c")->last_world_tm, translation(-2, 2, 20))) << "drawn below the group: its own matrix";
}

TEST_F(ModelDraw, AnIgNodeRunsItsEffectsWithoutItsMesh)
{
    start(tree());
    light({"a", "hull"});
    node("a")->bounds_from_tags = 1;
    draw(translation(0, 0, 20));
    EXPECT_EQ(meshes_drawn(), (Names{"c", "b", "hull"}));
    EXPECT_EQ(effects_ran(), (Names{"a", "hull"}));
}

TEST_F(ModelDraw, AlphaAndTextureOverridesLastOneDraw)
{
    // More materials than the old fixed save area held.
    std::vector<ModelSourceMaterial> materials(300);
    // A different colour in each keeps the 300 materials from being merged into one.
    for (std::size_t i = 0; i < materials.size(); ++i) materials[i].colours[0] = 0xff000000u | std::uint32_t(i);
    ModelSource s = squares_model(materials, "many");
    start(s);
    Mesh* mesh = root->GetMesh();
    ASSERT_EQ(mesh->material_count, 300);
    const Matrix place = translation(-300, 0, 200);

    root->SetAlpha(1.0f, true);
    draw(place);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].alpha, std::vector<float>(300, 1.0f));

    // Just below 1, to show that an alpha so close to opaque is still applied to every material.
    root->SetAlpha(0.999f, true);
    root->draw_texture_override = 77;
    draw(place);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].alpha, std::vector<float>(300, 0.999f));
    EXPECT_EQ(drawn[0].texture0, 77);
    // The mesh can be shared with other nodes, so the draw must put back what it changed: alpha 1
    // and texture -1.
    for (const MeshMaterial& m : mesh->materials) EXPECT_EQ(m.alpha, 1.0f);
    EXPECT_EQ(mesh->materials[0].textures[0], -1);
}

TEST_F(ModelDraw, EmittersCaptureOrDrawByViewport)
{
    // An emitter that counts its builds (each draw builds first).
    struct Counting : ExplosionEmitter {
        Counting() : ExplosionEmitter(0) {}
        void BuildVertices() override
        {
            ++builds;
            ExplosionEmitter::BuildVertices();
        }
        int builds = 0;
    };
    start(tree());
    ModelNode* a = node("a");
    auto* own = new Counting;
    auto* breakup = new Counting;
    a->node_emitter = own;
    a->breakup_emitter = breakup;
    draw(translation(0, 0, 20));
    Matrix wvm;
    device->GetWVM(wvm);
    EXPECT_TRUE(own->captured_this_frame);
    // The emitter is drawn later, when the node's matrices are gone, so the capture must hold the
    // finished product: a's world matrix, (2, 0, 20), times the view.
    EXPECT_TRUE(same(own->captured_matrix, gfx_matrix_multiply(translation(2, 0, 20), wvm)));
    EXPECT_TRUE(breakup->captured_this_frame);
    EXPECT_EQ(own->builds + breakup->builds, 0) << "drawn later by the manager";

    // Outside viewport 0 the break-up emitter is drawn at once, and the manager's next draw skipped.
    breakup->captured_this_frame = false;
    // A copy of viewport 0, so that the viewport's number is the only thing that differs from the
    // first draw.
    device->SetViewport(1, device->viewports[0]);
    device->SelectViewport(1);
    draw(translation(0, 0, 20));
    EXPECT_EQ(breakup->builds, 1);
    // Drawn already, so it must not also be captured, or the manager would draw it twice.
    EXPECT_FALSE(breakup->captured_this_frame);
    EXPECT_TRUE(breakup->skip_next_draw);
}

TEST_F(ModelDraw, BoltArcsAndSkinnedNodesAreQueuedForTheGlow)
{
    start(tree());
    ShaderManager& m = *ShaderManager::Instance();
    for (const char* name : {"a", "b"}) {
        node(name)->bolt_arc_on = 1;
        node(name)->arc_period = -1; // a new arc: its first jump is chosen when it is drawn
        node(name)->arc_from_vertex = -1;
    }
    node("b")->skinned = 1;
    draw(translation(0, 0, 20));
    ASSERT_EQ(m.beam_node_items.size(), 1u);
    EXPECT_EQ(m.beam_node_items[0].node, node("a"));
    EXPECT_NE(node("a")->arc_from_vertex, -1) << "the arc was drawn";
    EXPECT_EQ(node("b")->arc_from_vertex, -1) << "a skinned node's arc is not";
    ASSERT_EQ(m.occluder_items.size(), 5u) << "the four meshes, and the skinned node after its mesh";
    // The order is that of the walk: a, c, b, then b once more as the skinned node, and the hull
    // last.
    EXPECT_EQ(m.occluder_items[3].node, node("b"));
    EXPECT_EQ(m.occluder_items[3].mesh, node("b")->GetMesh());
    EXPECT_EQ(m.occluder_items[3].matrix.GetTranslation().x, -2.0f);
    SpecialFxManager::Instance()->AddBeam(Vector(), Vector(0.0f, 0.0f, 10.0f), Vector(), Matrix());
    m.ClearQueues();
    EXPECT_TRUE(m.occluder_items.empty() && m.beam_node_items.empty());
    EXPECT_FALSE(SpecialFxManager::Instance()->HasBeams()) << "the beams go with the queues";
}

TEST_F(ModelDraw, DebugBoxAndAxes)
{
    start(tree());
    ModelNode* hull = node("hull");
    struct {
        int colour;
        std::uint32_t flags, expected;
    } colours[] = {{0, 0, 0xFFFFFFFFu},  {1, 0, 0xFF00FF00u},  {2, 0, 0xFFFF0000u},
                   {-1, 2, 0xFFFF0000u}, {-1, 0, 0xFFC8C8C8u}, {5, 2, 0xFFC8C8C8u}};
    // A colour of 0, 1 or 2 picks white, green or red; -1 leaves it to the flags, where 2 gives
    // red and 0 gives grey; 5 is out of range and gives grey even with flag 2.
    for (const auto& c : colours) {
        hull->box_colour = c.colour;
        hull->draw_flags = c.flags;
        EXPECT_EQ(hull->DebugBoxColour(), c.expected) << c.colour << " " << c.flags;
    }
    hull->draw_flags = 0;
    hull->debug_box_frames = 2;
    // The counter runs 2, 1, 0: a box in frames 0 and 1, none in frame 2, and it stops at 0
    // instead of going negative.
    for (int frame = 0; frame < 3; ++frame) {
        rec().ClearLog();
        draw(translation(0, 0, 20));
        EXPECT_EQ(lines_drawn(), frame < 2 ? 12u : 0u) << frame;
    }
    EXPECT_EQ(hull->debug_box_frames, 0);
    // 12 box edges and 3 axes make 15. The flag draws the box without the counter, which stays 0.
    hull->draw_flags = 4 | 8;
    rec().ClearLog();
    draw(translation(0, 0, 20));
    EXPECT_EQ(lines_drawn(), 15u) << "the box every frame, and the axes";
    EXPECT_EQ(hull->debug_box_frames, 0);
}

TEST(ModelNodeChecks, PivotScaleAndShear)
{
    struct {
        float x_length, shear;
        // 0 is a plain pivot, 1 a scaled one and 2 a sheared one. Scale is tested first: the third
        // row has both and gives 1. There is no tolerance, as 0.9999999 already counts as scaled.
        int expected;
    } rows[] = {{1.0f, 0.0f, 0}, {0.9999999f, 0.0f, 1}, {0.9999999f, 0.5f, 1}, {1.0f, 0.5f, 2}, {2.0f, 0.0f, 1}};
    for (const auto& r : rows) {
        ModelNode n;
        n.pivot_tm.m[0][0] = r.x_length;
        n.pivot_tm.m[1][3] = r.shear;
        EXPECT_EQ(n.CheckPivotTM(), r.expected) << r.x_length << " " << r.shear;
    }
}

TEST(ModelNodeChecks, WorldBoxOfATurnedScaledNode)
{
    ModelNode n;
    Mesh* mesh = new Mesh("box");
    mesh->box_min[0] = 1, mesh->box_min[1] = 2, mesh->box_min[2] = 3;
    mesh->box_max[0] = 2, mesh->box_max[1] = 4, mesh->box_max[2] = 6;
    n.SetMesh(mesh);
    // Turned a quarter about y (x goes to -z), scaled by 2, moved by (10, 0, 0): the scale is dropped.
    n.world_tm.RotateLocalY(90.0f);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) n.world_tm.m[r][c] *= 2.0f;
    n.world_tm.SetTranslation(Vector(10, 0, 0));
    n.ComputeWorldBox();
    // The rows have length 2, so half of each is the unit axis. With the turn, a is (0, 0, -1) and
    // c is (1, 0, 0), and the first corner comes to (10 + 3, 2, -1) = (13, 2, -1).
    const Vector a = n.world_tm.GetRow0().Times(0.5f), c = n.world_tm.GetRow2().Times(0.5f);
    const Vector expect0 = Vector(10, 0, 0).Plus(a.Times(1)).Plus(Vector(0, 2, 0)).Plus(c.Times(3));
    auto near = [](const Vector& p, const Vector& q) {
        return std::fabs(p.x - q.x) < 1e-4f && std::fabs(p.y - q.y) < 1e-4f && std::fabs(p.z - q.z) < 1e-4f;
    };
    EXPECT_TRUE(near(n.world_corners[0], expect0));
    // The box is 1 wide in x, 2 high in y and 3 deep in z, so the steps between corners are a, 2
    // in y and 3 times c.
    EXPECT_TRUE(near(n.world_corners[1], expect0.Plus(a)));
    EXPECT_TRUE(near(n.world_corners[2], expect0.Plus(a).Plus(Vector(0, 2, 0))));
    EXPECT_TRUE(near(n.world_corners[7], expect0.Plus(Vector(0, 2, 0)).Plus(c.Times(3))));
    // Entries 8 and 9 are midpoints, not corners: 9 lies halfway between corners 0 and 6, 8
    // halfway between 4 and 6.
    EXPECT_TRUE(near(n.world_corners[9], Vector::Lerp(n.world_corners[0], n.world_corners[6], 0.5f)));
    EXPECT_TRUE(near(n.world_corners[8], Vector::Lerp(n.world_corners[4], n.world_corners[6], 0.5f)));
}

TEST_F(ModelDraw, ReplacingTexturesKeepsOneReferencePerSlot)
{
    for (const char* name : {"four/a.tga", "four/b.tga", "four/r.tga"}) picture(name, 4, 4);
    ModelSourceMaterial m;
    m.textures[0] = "a.tga";
    m.textures[2] = "b.tga";
    ModelSource s = tree();
    s.root.mesh.materials = {m};
    s.root.children[0].mesh.materials = {m};
    // Two siblings of one name and counts share one mesh: the walk meets it twice.
    s.root.children[1].mesh = box_mesh("a", 0.5f);
    s.root.children[1].mesh.materials = {m};
    start(s);
    auto refs = [&](const char* name) {
        const int id = device->FindTexture(name, true, 0, 0, 0);
        TextureRecord* t = device->GetTextureRecord(id);
        return t ? t->refs : 0;
    };
    ASSERT_EQ(refs("a.tga"), 2) << "the hull's mesh and the shared one";
    const int r = device->LoadTexture("r.tga", 0, 0, 0, 0);
    EXPECT_EQ(root->ReplaceTextures(r), 0);
    EXPECT_EQ(refs("a.tga"), 0);
    // 2 meshes with 2 filled slots each make 4, plus the test's own. The shared mesh is met twice
    // and must not be counted twice.
    EXPECT_EQ(refs("r.tga"), 1 + 4) << "ours, and one per slot of the two meshes";
    EXPECT_EQ(node("a")->GetMesh()->materials[0].textures[1], -1) << "an empty slot stays empty";
    // With the test's reference gone, only the slots hold r.tga, so reloading by name with -1 must
    // bring its count to 0.
    device->ReleaseTexture(r);
    root->ReplaceTextures(-1);
    EXPECT_EQ(refs("r.tga"), 0);
    EXPECT_EQ(refs("a.tga"), 2);
    EXPECT_EQ(refs("b.tga"), 2);
    EXPECT_EQ(root->GetMesh()->materials[0].textures[0], device->FindTexture("a.tga", true, 0, 0, 0));

    // A slot without a name (a tree's atlas) has nothing to reload by: it keeps its texture.
    root->GetMesh()->texture_names[0][2].clear();
    root->ReplaceTextures(-1);
    EXPECT_EQ(refs("b.tga"), 2);
    EXPECT_EQ(root->GetMesh()->materials[0].textures[2], device->FindTexture("b.tga", true, 0, 0, 0));
}

TEST_F(ModelDraw, ScaleAndAlphaOverTheTree)
{
    start(tree());
    root->SetScale(3.0f);
    EXPECT_EQ(node("c")->scale, 3.0f);
    // The second argument decides whether the children follow; the scale has no such choice and
    // reaches the whole tree.
    root->SetAlpha(0.5f, false);
    EXPECT_EQ(root->alpha, 0.5f);
    EXPECT_EQ(node("c")->alpha, 1.0f);
    root->SetAlpha(0.25f, true);
    EXPECT_EQ(node("c")->alpha, 0.25f);
}
