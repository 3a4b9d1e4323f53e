// The electric arc: its tree, the limit on its size, the jitter, the fade per update, its ribbons and
// its buffers across a device loss.
#include "effect_fixture.h"

#include "platform/render/recording_device.h"

#include <functional>
#include <vector>

namespace {

using Electricity = EffectTest;

// The list takes the new arc and may delete it during a frame once it has faded, so the returned
// pointer is good only while the arc lives. Tests change s between calls and count on earlier arcs
// keeping the values they were made with.
ElectricityEffect* add_arc(const ElectricitySettings& s, const Vector& at = Vector())
{
    return static_cast<ElectricityEffect*>(effect_list.Add(new ElectricityEffect(at, &s, 0, "", 10)));
}

// Parents come before their children, in child order, so two walks of an unchanged tree can be
// compared index by index. A null root gives an empty list.
std::vector<const BoltNode*> tree_nodes(const BoltNode* root)
{
    std::vector<const BoltNode*> out;
    // A std::function, because the lambda has to call itself by name.
    std::function<void(const BoltNode*)> walk = [&](const BoltNode* n) {
        out.push_back(n);
        for (const BoltNode* c : n->children) walk(c);
    };
    if (root) walk(root);
    return out;
}

// The vertices the arc wrote into its buffer.
std::vector<EffectVertex> buffer_vertices(GfxDevice& g, RecordingDevice& r, const ElectricityEffect& e)
{
    // The arc holds an index into the device's table, not the handle itself, so a frame must have
    // made the buffer before this is called.
    const VertexBufferHandle handle = g.vertex_buffers.at(e.bolt_vertex_buffer).buffer;
    void* data = nullptr;
    if (render_failed(r.LockVertexBuffer(handle, 0, 0, &data, kLockReadOnly))) return {};
    const auto* v = static_cast<const EffectVertex*>(data);
    // Copied before the unlock, since the mapped pointer is not valid after it.
    std::vector<EffectVertex> out(v, v + e.vertex_counter);
    r.UnlockVertexBuffer(handle, 0);
    return out;
}

TEST_F(Electricity, TreeShapes)
{
    struct Case {
        const char* label;
        int subdivs, depth;
        int nodes; // -1: only checked against the limit
    };
    // Without side branches the main bolt has its two ends plus one node per subdivision: 8 gives
    // 10. With no subdivisions even depth 10 adds no branch.
    const Case cases[] = {
        {"no subdivisions: one edge", 0, 10, 2},
        {"no side branches", 8, 0, 10},
        {"negative counts read as 0", -4, -7, 2},
        {"a huge main bolt stops at the node limit", 200000, 10, kMaxBoltNodes},
    };
    for (const Case& c : cases) {
        ElectricitySettings s;
        s.end_point = Vector(10.0f, 0.0f, 0.0f);
        s.main_subdivs = c.subdivs;
        s.max_tree_depth = c.depth;
        ElectricityEffect* e = add_arc(s);
        e->BuildBolt();
        const auto nodes = tree_nodes(e->bolt_root);
        EXPECT_EQ(int(nodes.size()), e->node_count) << c.label;
        EXPECT_EQ(e->node_count, c.nodes) << c.label;
        // A tree of n nodes has n - 1 edges, and each edge is one quad of 4 vertices and 6
        // indices: 10 nodes give 36 and 54.
        EXPECT_EQ(e->vertex_counter, 4 * (e->node_count - 1)) << c.label;
        EXPECT_EQ(e->index_counter, 6 * (e->node_count - 1)) << c.label;
        // 65536 vertices are as many as 16-bit indices can reach, which allows 16384 edges.
        EXPECT_LE(e->vertex_counter, 65536) << c.label;
        ASSERT_NE(e->bolt_end, nullptr) << c.label;
        EXPECT_EQ(e->bolt_end->base.x, 10.0f) << "the main bolt always reaches its end: " << c.label;
        effect_list.Remove(e);
    }
}

TEST_F(Electricity, JitterFromThePlacesAndNoneWithAnimateOff)
{
    ElectricitySettings s;
    s.end_point = Vector(5.0f, 5.0f, 0.0f);
    // The default fade would end the arcs on their second update; this one keeps them alive for
    // all three frames.
    s.alpha_speed = 1.0f;
    s.animate = false;
    ElectricityEffect* still = add_arc(s);
    s.animate = true;
    ElectricityEffect* moving = add_arc(s);
    Frame(1000);
    const auto before = tree_nodes(still->bolt_root);
    // Positions are copied, because the node pointers would show later values after the next
    // frames.
    std::vector<Vector> places;
    for (const BoltNode* n : before) places.push_back(n->position);
    Frame(1100);
    Frame(1200);
    const auto after = tree_nodes(still->bolt_root);
    ASSERT_EQ(after.size(), places.size());
    for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i]->position.x, places[i].x);
    for (const BoltNode* n : tree_nodes(moving->bolt_root)) {
        // Three frames have passed, yet the distance is still a single jitter. Jitter added to the
        // last position would drift away from 0.5.
        const float off = n->position.Minus(n->base).Length();
        EXPECT_NEAR(off, 0.5f, 1e-4f) << "one fresh jitter of AnimStrength from the place";
    }

    // Start = end: every main node lies within the spread of the start.
    s.end_point = Vector(0.0f, 0.0f, 0.0f);
    // Leaves only the main bolt, so that side branches do not enter the check of the spread.
    s.max_tree_depth = 0;
    ElectricityEffect* knot = add_arc(s);
    knot->BuildBolt();
    for (const BoltNode* n : tree_nodes(knot->bolt_root)) EXPECT_LE(n->base.Length(), 2.0f + 1e-4f);
}

TEST_F(Electricity, FadesPerUpdateAndShowsOnceWithTheDefaults)
{
    ElectricitySettings s;
    s.end_point = Vector(0.0f, 10.0f, 0.0f);
    s.main_subdivs = 0;
    ElectricityEffect* e = add_arc(s);
    ElectricityEffect* slot = e;
    // The holder is set to null when the arc goes, so the test can see its end without touching
    // the deleted object.
    e->SetHolder(slot);
    rec().ClearLog();
    device->frame_seconds = 5.0f; // the fade does not follow the frame time
    Frame(1000);
    ASSERT_NE(slot, nullptr);
    // Alpha starts at 255 and loses 150 per update, leaving 105, which is the 0x69 in the vertex
    // colour below.
    EXPECT_EQ(e->settings.start_alpha, 105.0f) << "the update runs before the build";
    EXPECT_EQ(e->scroll, 1.0f);
    ASSERT_EQ(lines("DrawIndexedPrimitive(").size(), 1u);
    const auto v = buffer_vertices(*device, rec(), *e);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].colour, 0x69FFFFFFu);
    // An edge along y: the ribbon is 2 x thickness wide along x, the texture tiled along it.
    EXPECT_NEAR(v[1].x - v[0].x, -2.0f, 1e-5f);
    // The texture coordinate starts at the scroll of 1 and runs two repeats along the edge, to 3.
    EXPECT_EQ(v[0].v, 1.0f);
    EXPECT_EQ(v[3].v, 3.0f);
    // 105 - 150 is below zero, so this update removes the arc; e must not be used until it is
    // assigned again.
    Frame(1001);
    EXPECT_EQ(slot, nullptr) << "gone on its second update";

    // An edge along z has no width in the x-y plane.
    s.end_point = Vector(0.0f, 0.0f, 10.0f);
    e = add_arc(s);
    Frame(2000);
    // Exact zeros also rule out a NaN from normalising a side vector of length zero, since NaN
    // equals nothing.
    for (const EffectVertex& q : buffer_vertices(*device, rec(), *e)) {
        EXPECT_EQ(q.x, 0.0f);
        EXPECT_EQ(q.y, 0.0f);
    }
}

TEST_F(Electricity, DeviceLossReleasesOnlyTheVertexBuffer)
{
    // Registers the list with the device, so that the reset below reaches the arc's buffers.
    effect_list_register_device_client();
    ElectricitySettings s;
    s.end_point = Vector(4.0f, 4.0f, 0.0f);
    s.alpha_speed = 1.0f;
    ElectricityEffect* e = add_arc(s);
    Frame(1000);
    const int indices = e->bolt_index_buffer;
    ASSERT_GE(e->bolt_vertex_buffer, 0);
    ASSERT_GE(indices, 0);
    const int nodes = e->node_count;
    device->render()->SimulateDeviceLoss();
    device->render()->SimulateDeviceRestore();
    device->Reset();
    EXPECT_EQ(e->bolt_vertex_buffer, -1);
    EXPECT_EQ(e->bolt_index_buffer, indices) << "the managed index buffer stays";
    rec().ClearLog();
    Frame(1100);
    ASSERT_GE(e->bolt_vertex_buffer, 0) << "made again";
    EXPECT_EQ(e->node_count, nodes) << "the tree stays";
    EXPECT_EQ(e->vertex_counter, 4 * (nodes - 1));
    // Two updates at a fade of 1 take alpha from 255 to 253, so the new buffer holds this frame's
    // vertices.
    EXPECT_EQ(buffer_vertices(*device, rec(), *e)[0].colour >> 24, 253u) << "refilled";
    EXPECT_EQ(lines("DrawIndexedPrimitive(").size(), 1u);

    // A new definition starts a new tree and gives both buffers back.
    LoadDefinitions("[a.Electricity.b]\nMainSubDivs=2\nMaxTreeDepth=0\nAnimate=no\n");
    ASSERT_EQ(e->ReadDefinition("a", "b"), 0);
    EXPECT_EQ(e->bolt_root, nullptr);
    EXPECT_EQ(e->bolt_index_buffer, -1);
    EXPECT_EQ(device->GetIndexBufferCount(indices), 0) << "released";
    // With no tree left, the frame builds one from the new settings: 2 subdivisions and the two
    // ends make 4 nodes.
    Frame(1200);
    EXPECT_EQ(e->node_count, 4);
    EXPECT_FALSE(e->settings.animate);
    EXPECT_EQ(e->settings.end_point.x, 4.0f) << "the end point is not a key";
}

} // namespace
