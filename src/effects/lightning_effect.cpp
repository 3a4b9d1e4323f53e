// The lightning bolt: a random tree grown from the effect's place down to a floor, one textured ribbon
// per segment, drawn additively from a vertex and an index buffer of its own for a fraction of a second.
#include "effects/weather_effects.h"

#include "core/debug_log.h"
#include "core/fatal_error.h"
#include "core/game_random.h"
#include "effects/effect_list.h"
#include "gfx/gfx_device.h"
#include "platform/clock.h"
#include "platform/render/render_codes.h"

#include <cmath>
#include <new>
#include <utility>

namespace {

// Grows a tree of points downward at random and turns the link between a parent and its child into
// a textured quad. AddToBatch grows the tree once and fills the index buffer once, but rewrites
// the vertices on each call; Render then draws from both buffers. The two fill steps walk the same
// tree and use vertex_count and index_count as write positions, and Render reads those same
// counters as the amount to draw. Update measures the bolt's life on the platform clock, and
// LoadTexture discards everything so that a new bolt can grow.
constexpr int kBoltVertexType = 1; // EffectVertex, 24 bytes

// Every segment (parent, child) in depth-first order: a child, then its own subtree, then its next
// sibling. Iterative, so that a deep tree cannot exhaust the stack.
template <typename Edge>
void walk_segments(const LightningBoltNode* root, Edge edge)
{
    if (!root) return;
    std::vector<std::pair<const LightningBoltNode*, std::size_t>> stack;
    stack.emplace_back(root, 0);
    while (!stack.empty()) {
        auto& [node, next] = stack.back();
        if (next >= node->children.size()) {
            stack.pop_back();
            continue;
        }
        // The position is advanced before anything is pushed: emplace_back may move the stack's
        // storage, after which node and next would refer to freed memory.
        const LightningBoltNode* child = node->children[next++];
        edge(node, child);
        if (!child->children.empty()) stack.emplace_back(child, 0);
    }
}

} // namespace

LightningEffect::LightningEffect(const Vector& position, const LightningSettings* s, int blend, const char* texture,
                                 int kind_code)
    : ParticleEffect(0, position, blend, texture, kind_code), settings(s ? *s : LightningSettings{})
{
    LightningEffect::LoadTexture();
}

LightningEffect::~LightningEffect()
{
    LightningEffect::ClearParticles();
}

int LightningEffect::LoadTexture()
{
    // A tree or buffers from before are given back rather than lost.
    FreeTree();
    ReleaseBuffers();
    const int r = ParticleEffect::LoadTexture();
    live_count = 1;
    // Zero means not started; the first Update puts the current time here.
    start_time = 0;
    vertex_count = index_count = 0;
    ParticleEffect::ClearParticles();
    return r;
}

void LightningEffect::ClearParticles()
{
    FreeTree();
    ReleaseBuffers();
    ParticleEffect::ClearParticles();
}

void LightningEffect::FreeTree()
{
    if (root) {
        std::vector<LightningBoltNode*> nodes{root};
        // The list grows while it is walked, so it is indexed and its length is read again on each
        // pass. Parents land ahead of their children, and the reverse pass below deletes children
        // first, without recursion however deep the tree is.
        for (std::size_t i = 0; i < nodes.size(); ++i)
            nodes.insert(nodes.end(), nodes[i]->children.begin(), nodes[i]->children.end());
        for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) delete *it;
    }
    root = nullptr;
    node_count = 0;
}

void LightningEffect::ReleaseBuffers()
{
    if (gfx_device) {
        if (vertex_buffer >= 0) gfx_device->ReleaseVertexBuffer(vertex_buffer);
        if (index_buffer >= 0) gfx_device->ReleaseIndexBuffer(index_buffer);
    }
    // The ids are cleared even without a device, so a later call does not release them again.
    vertex_buffer = index_buffer = -1;
}

// Drops the vertex buffer but keeps the tree and the index buffer. The next AddToBatch creates the
// vertex buffer again and refills it from the same tree, so the bolt keeps its shape.
void LightningEffect::ReleaseDeviceObjects()
{
    if (vertex_buffer >= 0 && gfx_device) gfx_device->ReleaseVertexBuffer(vertex_buffer);
    vertex_buffer = -1;
}

bool LightningEffect::Update()
{
    const std::uint32_t now = platform_clock_ms();
    if (start_time == 0) start_time = now;
    // A lifetime of 0.25 keeps the bolt alive through 250 milliseconds. The unsigned subtraction
    // stays right when the millisecond clock wraps past its largest value.
    return settings.lifetime * 1000.0f >= float(now - start_time);
}

void LightningEffect::Grow(LightningBoltNode* node)
{
    // A branch is grown whole before the trunk goes on from where it left: the branch points wait here.
    std::vector<LightningBoltNode*> waiting;
    const LightningSettings& s = settings;
    for (;;) {
        // Extends one chain until a node reaches the floor. A start node already at or below the
        // floor gets no child.
        while (node->position.y > s.floor) {
            // The limit ends the whole bolt, including branches still waiting. It also bounds the
            // vertex numbers: at four per segment, more than 16384 segments would not fit the
            // 16-bit indices.
            if (node_count >= kMaxBoltNodes) {
                debug_printf("lightning: the bolt stopped growing at %d nodes\n", node_count);
                return;
            }
            auto* child = ORVAX_CHECK_ALLOC(new (std::nothrow) LightningBoltNode);
            // Linked to its parent at once, so FreeTree reaches it even if growth stops early.
            node->children.push_back(child);
            ++node_count;
            const float theta = random_float(2.0f * 3.14159265358979f);
            const float a = random_float(1.0f);
            const float b = random_float(1.0f);
            const float c = random_float(1.0f);
            // For b between 0 and 1 the y part lies between 0 and about -0.84, so a segment runs
            // level or downward and the chain works its way to the floor.
            Vector direction(std::sin(theta) * c, -std::sin(b), std::cos(theta) * a);
            direction.Normalize();
            const float length = random_float(s.length_max - s.length_min) + s.length_min;
            child->position = node->position.Plus(direction.Times(length));
            // A percentage drawn afresh for each new node. A node that passes the test is resumed
            // later and gets a second child, which is where the bolt forks.
            const int chance = int(random_float(s.branch_max - s.branch_min) + s.branch_min);
            if (random_float(100.0f) < float(chance)) waiting.push_back(child);
            node = child;
        }
        if (waiting.empty()) return;
        node = waiting.back();
        waiting.pop_back();
    }
}

void LightningEffect::AddToBatch()
{
    if (!gfx_device || !gfx_device->IsDirect3D()) return;
    GfxDevice& g = *gfx_device;
    if (!root) {
        root = ORVAX_CHECK_ALLOC(new (std::nothrow) LightningBoltNode);
        // The root is placed in the effect's own frame; Render applies the world matrix to the
        // whole tree.
        root->position = transform.offset;
        ++node_count;
        Grow(root);
    }
    // Every node except the root ends exactly one segment. Eleven nodes make 10 segments, 40
    // vertices and 60 indices.
    const int segments = node_count - 1;
    // A root at or below the floor grew no segment: nothing to hold or draw.
    if (segments <= 0) return;
    const int vertices = 4 * segments, indices = 6 * segments;
    if (vertex_buffer < 0) vertex_buffer = g.CreateVertexBuffer(vertices, kBoltVertexType, kUsageWriteOnly | kUsageDynamic);
    if (index_buffer < 0) {
        index_buffer = g.CreateIndexBuffer(indices);
        // The indices depend on the number of segments and not on their places, so one fill lasts
        // as long as the buffer. If the lock fails the buffer is given back, and the next call
        // tries again.
        if (std::uint16_t* out = index_buffer >= 0 ? g.LockIndexBuffer(index_buffer, 0, indices) : nullptr) {
            vertex_count = index_count = 0;
            FillIndices(out);
            g.UnlockIndexBuffer(index_buffer);
        } else if (index_buffer >= 0) {
            g.ReleaseIndexBuffer(index_buffer);
            index_buffer = -1;
        }
    }
    // FillVertices counts up from here. If the buffer or its lock fails, the count stays 0 and
    // Render draws nothing.
    vertex_count = 0;
    if (vertex_buffer < 0) return;
    auto* out = static_cast<EffectVertex*>(g.LockVertexBuffer(vertex_buffer, 0, vertices, kLockDiscard));
    if (!out) return;
    FillVertices(out);
    g.UnlockVertexBuffer(vertex_buffer);
}

void LightningEffect::FillIndices(std::uint16_t* out)
{
    walk_segments(root, [this, out](const LightningBoltNode*, const LightningBoltNode*) {
        const int v = vertex_count;
        // Two triangles per quad, in the corner order that FillVertices writes. The second segment
        // gets 4, 5, 6, 4, 6, 7.
        const int pattern[6] = {v, v + 1, v + 2, v, v + 2, v + 3};
        for (int k = 0; k < 6; ++k) out[index_count + k] = std::uint16_t(pattern[k]);
        vertex_count += 4;
        index_count += 6;
    });
}

void LightningEffect::FillVertices(EffectVertex* out)
{
    const float width = settings.width, v_scale = settings.v_scale;
    const std::uint32_t white = 0xFFFFFFFFu;
    walk_segments(root, [&](const LightningBoltNode* n, const LightningBoltNode* c) {
        const Vector& p = n->position;
        const Vector& q = c->position;
        // Across the segment in the x-y plane of the effect's frame.
        Vector w(-(q.y - p.y), q.x - p.x, 0.0f);
        // The direction across is the segment turned by a right angle: from (0, 10) down to (0, 5)
        // it is (5, 0), which becomes (1, 0). It is added on both sides, so width is half the
        // ribbon's width.
        w.Normalize();
        w.Scale(width);
        EffectVertex* v = out + vertex_count;
        v[0] = {q.x - w.x, q.y - w.y, q.z, white, 0.0f, 0.0f};
        v[1] = {q.x + w.x, q.y + w.y, q.z, white, 1.0f, 0.0f};
        // v goes from v_scale at the parent to 0 at the child, so a segment shows the same amount
        // of texture whatever its length.
        v[2] = {p.x + w.x, p.y + w.y, p.z, white, 1.0f, v_scale};
        v[3] = {p.x - w.x, p.y - w.y, p.z, white, 0.0f, v_scale};
        vertex_count += 4;
    });
}

void LightningEffect::Render()
{
    if (!gfx_device || !gfx_device->IsDirect3D() || vertex_count == 0 || vertex_buffer < 0 || index_buffer < 0)
        return;
    GfxDevice& g = *gfx_device;
    g.SetTexture(texture_id, 0);
    effect_push_draw_states();
    g.SetTextureStageState(1, kTssColorOp, kTopDisable);
    g.SetTextureStageState(1, kTssAlphaOp, kTopDisable);
    g.SetTextureStageState(0, kTssAlphaOp, kTopDisable);
    // Light adds up, whatever the blend mode says.
    g.SetState(kStateSrcBlend, kBlendOne);
    g.SetState(kStateDestBlend, kBlendOne);
    g.FlushStates();
    g.PushMWM();
    g.SetMWM(transform.world_matrix);
    // The call takes a number of triangles, hence the division by three.
    g.DrawIndexedVBFixed(vertex_buffer, 0, vertex_count, index_buffer, 0, index_count / 3, kPrimTriangleList);
    g.PopMWM();
    g.SetTextureStageState(0, kTssAlphaOp, kTopSelectArg1);
    effect_pop_draw_states();
}
