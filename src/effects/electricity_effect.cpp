// The electric arc: a random tree of nodes from the effect's place to an end point, jittered every
// frame and drawn as one flat ribbon per edge from a vertex and an index buffer of its own.
#include "core/debug_log.h"
#include "core/fatal_error.h"
#include "core/game_random.h"
#include "effects/effect_definitions.h"
#include "effects/effect_list.h"
#include "effects/particle_effects.h"
#include "gfx/gfx_device.h"
#include "platform/render/render_codes.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>
#include <vector>

namespace {

// Grows an arc once and redraws it each frame. The constructor and ReadDefinition fill the
// settings and reset the arc through LoadTexture; Update then fades and scrolls it, BuildBolt
// grows the tree if there is none, moves its nodes if animated and writes the vertices, and Render
// draws as much as the counters say was written. A grown tree keeps its shape, so the buffers are
// sized from node_count and the indices written a single time. Tree and buffers must be dropped
// together, as LoadTexture and ClearParticles do, or a new tree would meet buffers sized for the
// old one.
constexpr int kBoltVertexType = 1; // EffectVertex, 24 bytes

// Walks the tree from the node: for each child in order, `edge`(node, child), then the child's own
// children. Iterative, so that a long branch cannot exhaust the stack.
template <typename Node, typename Edge>
void walk_edges(Node* root, Edge edge)
{
    if (!root) return;
    std::vector<std::pair<Node*, std::size_t>> stack;
    stack.emplace_back(root, 0);
    while (!stack.empty()) {
        // Both names refer into the top entry, so they must not be used after the emplace_back
        // below, which may move the entries. `next` is advanced before that and lets the walk
        // resume at the following child.
        auto& [node, next] = stack.back();
        if (next >= node->children.size()) {
            stack.pop_back();
            continue;
        }
        Node* child = node->children[next++];
        edge(node, child);
        if (!child->children.empty()) stack.emplace_back(child, 0);
    }
}

Vector random_unit()
{
    Vector d;
    random_direction(d);
    return d;
}

} // namespace

// end_point survives the reset because it is not among the keys that ReadDefinition and
// WriteDefinition handle.
void ElectricitySettings::SetDefaults()
{
    const Vector keep = end_point;
    *this = ElectricitySettings{};
    end_point = keep;
}

ElectricityEffect::ElectricityEffect(const Vector& position, const ElectricitySettings* s, int blend,
                                     const char* texture, int kind_code)
    : ParticleEffect(0, position, blend, texture, kind_code), settings(s ? *s : ElectricitySettings{})
{
    ElectricityEffect::LoadTexture();
}

ElectricityEffect::~ElectricityEffect()
{
    ElectricityEffect::ClearParticles();
}

// Doubles as the reset of the arc: with bolt_root null, the next BuildBolt grows a new tree from
// the settings then in force.
int ElectricityEffect::LoadTexture()
{
    // A tree or buffers left from before are given back here rather than lost.
    FreeTree(bolt_root);
    ReleaseBuffers();
    const int r = ParticleEffect::LoadTexture();
    live_count = 1;
    scroll = 0.0f;
    bolt_root = bolt_end = nullptr;
    node_count = vertex_counter = index_counter = 0;
    ParticleEffect::ClearParticles();
    return r;
}

void ElectricityEffect::ClearParticles()
{
    FreeTree(bolt_root);
    bolt_root = bolt_end = nullptr;
    ReleaseBuffers();
    ParticleEffect::ClearParticles();
}

void ElectricityEffect::ReleaseBuffers()
{
    if (gfx_device) {
        if (bolt_vertex_buffer >= 0) gfx_device->ReleaseVertexBuffer(bolt_vertex_buffer);
        if (bolt_index_buffer >= 0) gfx_device->ReleaseIndexBuffer(bolt_index_buffer);
    }
    bolt_vertex_buffer = bolt_index_buffer = -1;
}

// Gives back the vertex buffer alone; BuildBolt makes another when it finds the handle negative.
// The tree, the index buffer and index_counter stay, so the new vertices still fit the old
// indices.
void ElectricityEffect::ReleaseDeviceObjects()
{
    if (bolt_vertex_buffer >= 0 && gfx_device) gfx_device->ReleaseVertexBuffer(bolt_vertex_buffer);
    bolt_vertex_buffer = -1;
}

// Lists the tree level by level, then deletes from the back. The loop goes by index because the
// inserts may move the vector's storage. node_count falls to 0, so root has to be the top of the
// tree and not a branch.
void ElectricityEffect::FreeTree(BoltNode* root)
{
    if (!root) return;
    std::vector<BoltNode*> nodes{root};
    for (std::size_t i = 0; i < nodes.size(); ++i)
        nodes.insert(nodes.end(), nodes[i]->children.begin(), nodes[i]->children.end());
    // Children before their parent.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) delete *it;
    node_count = 0;
}

// base keeps the node's resting place and position the place drawn, which BuildBolt derives from
// base when it animates.
BoltNode* ElectricityEffect::NewNode(BoltNode* parent, const Vector& at)
{
    auto* node = ORVAX_CHECK_ALLOC(new (std::nothrow) BoltNode);
    node->position = node->base = at;
    ++node_count;
    if (parent) parent->children.push_back(node);
    return node;
}

// parent moves on to each new node, so a branch is a chain without forks: a depth of 3 gives one
// to three nodes while there is room.
void ElectricityEffect::GrowBranch(BoltNode* parent, int depth)
{
    // One node per level while the draw allows; the last node is kept for the end of the main bolt.
    while (depth > 0 && node_count < kMaxBoltNodes - 1) {
        parent = NewNode(parent, parent->position.Plus(random_unit().Times(settings.spread)));
        if (!(random_float(256.0f) < 200.0f)) break;
        --depth;
    }
}

// start_alpha is itself the running alpha, lowered per call and not by elapsed time: from 255 at a
// speed of 5, the 51st call reaches 0 and returns false, on which the list deletes the effect.
bool ElectricityEffect::Update()
{
    settings.start_alpha -= settings.alpha_speed;
    scroll += settings.scroll_speed;
    if (settings.start_alpha <= 0.0f) live_count = 0;
    return live_count > 0;
}

void ElectricityEffect::BuildBolt()
{
    if (!gfx_device || !gfx_device->IsDirect3D()) return;
    GfxDevice& g = *gfx_device;
    if (!bolt_root) {
        // Negative counts read as none; the tree stops growing where 16-bit indices end.
        const int subdivs = std::max(settings.main_subdivs, 0);
        const int depth = std::max(settings.max_tree_depth, 0);
        const Vector start = transform.offset;
        // The nodes between the ends need one step more than their number: 3 subdivisions give
        // steps of a quarter of the way and, without branches, 5 nodes, 4 edges, 16 vertices and
        // 24 indices.
        const Vector step = settings.end_point.Minus(start).Times(1.0f / float(subdivs + 1));
        bolt_root = NewNode(nullptr, start);
        BoltNode* previous = bolt_root;
        Vector point = start;
        for (int i = 1; i <= subdivs && node_count < kMaxBoltNodes - 1; ++i) {
            point = point.Plus(step);
            // The offset goes to the node and not to point, so the main bolt does not drift off
            // its line. GrowBranch moves its own copy of the pointer, so the next main node hangs
            // from this one and not from the branch's tip.
            previous = NewNode(previous, point.Plus(random_unit().Times(settings.spread)));
            if (random_float(256.0f) < 200.0f) GrowBranch(previous, depth);
        }
        bolt_end = NewNode(previous, settings.end_point);
        if (node_count >= kMaxBoltNodes)
            debug_printf("electricity: the arc's tree stopped at %d nodes\n", node_count);
    } else if (settings.animate) {
        // A fresh offset from each node's place every frame, never accumulated.
        bolt_root->position = bolt_root->base.Plus(random_unit().Times(settings.anim_strength));
        // The walk hands over children only, which is why the root is moved separately above.
        walk_edges(bolt_root, [this](BoltNode*, BoltNode* c) {
            c->position = c->base.Plus(random_unit().Times(settings.anim_strength));
        });
    }
    const int edges = node_count - 1;
    const int vertices = 4 * edges, indices = 6 * edges;
    if (edges <= 0) return;
    if (bolt_vertex_buffer < 0) bolt_vertex_buffer = g.CreateVertexBuffer(vertices, kBoltVertexType, kUsageWriteOnly | kUsageDynamic);
    if (bolt_index_buffer < 0) {
        bolt_index_buffer = g.CreateIndexBuffer(indices);
        if (std::uint16_t* out = bolt_index_buffer >= 0 ? g.LockIndexBuffer(bolt_index_buffer, 0, indices) : nullptr) {
            // Both fills advance vertex_counter, so it starts at 0 here and again before
            // FillVertices; index_counter keeps its total for Render.
            vertex_counter = index_counter = 0;
            FillIndices(bolt_root, out);
            g.UnlockIndexBuffer(bolt_index_buffer);
        }
    }
    // Cleared before the returns below, so that Render draws nothing when the vertex buffer cannot
    // be made or locked.
    vertex_counter = 0;
    if (bolt_vertex_buffer < 0) return;
    auto* out = static_cast<EffectVertex*>(g.LockVertexBuffer(bolt_vertex_buffer, 0, vertices, kLockDiscard));
    if (!out) return;
    FillVertices(bolt_root, out);
    g.UnlockVertexBuffer(bolt_vertex_buffer);
}

void ElectricityEffect::FillIndices(const BoltNode* node, std::uint16_t* out)
{
    walk_edges(node, [this, out](const BoltNode*, const BoltNode*) {
        const int v = vertex_counter;
        // The second edge, with v at 4, gets 4, 5, 6 and 4, 6, 7: two triangles sharing the
        // diagonal between corners 0 and 2 of its quad.
        const int pattern[6] = {v, v + 1, v + 2, v, v + 2, v + 3};
        for (int k = 0; k < 6; ++k) out[index_counter + k] = std::uint16_t(pattern[k]);
        vertex_counter += 4;
        index_counter += 6;
    });
}

void ElectricityEffect::FillVertices(const BoltNode* node, EffectVertex* out)
{
    const std::uint32_t colour = (std::uint32_t(round_to_int(settings.start_alpha)) & 0xffu) << 24 | 0x00FFFFFFu;
    const float thickness = settings.thickness, tiling = settings.tiling, v0 = scroll;
    walk_edges(node, [&](const BoltNode* n, const BoltNode* c) {
        const Vector& a = n->position;
        const Vector& b = c->position;
        // Across the edge within the x-y plane; an edge along z has no such direction and no width.
        Vector s(-(b.y - a.y), b.x - a.x, 0.0f);
        s.Normalize();
        // s is half the width: an edge from (0, 0, 0) to (10, 0, 0) with a thickness of 2 gives
        // (0, 2, 0), a ribbon from y -2 to y 2.
        s.Scale(thickness);
        EffectVertex* q = out + vertex_counter;
        // The second texture coordinate runs from v0 at the child to v0 + tiling at the parent, so
        // the texture repeats by edge, whatever the edge's length, and scroll slides it along.
        q[0] = {b.x - s.x, b.y - s.y, b.z, colour, 0.0f, v0};
        q[1] = {b.x + s.x, b.y + s.y, b.z, colour, 1.0f, v0};
        q[2] = {a.x + s.x, a.y + s.y, a.z, colour, 1.0f, tiling + v0};
        q[3] = {a.x - s.x, a.y - s.y, a.z, colour, 0.0f, tiling + v0};
        vertex_counter += 4;
    });
}

void ElectricityEffect::Render()
{
    if (!gfx_device || !gfx_device->IsDirect3D() || vertex_counter <= 0 || bolt_vertex_buffer < 0 ||
        bolt_index_buffer < 0)
        return;
    GfxDevice& g = *gfx_device;
    g.SetTexture(texture_id, 0);
    effect_push_draw_states();
    apply_blend_mode(blend_mode);
    g.FlushStates();
    g.PushMWM();
    g.SetMWM(transform.world_matrix);
    g.DrawIndexedVBFixed(bolt_vertex_buffer, 0, vertex_counter, bolt_index_buffer, 0, index_counter / 3,
                         kPrimTriangleList);
    g.PopMWM();
    g.SetTextureStageState(0, kTssAlphaOp, kTopSelectArg1);
    effect_pop_draw_states();
}

int ElectricityEffect::ReadDefinition(const char* owner, const char* instance)
{
    using S = EffectDefinitionStore;
    // Comes before the search, so a missing section returns -1 with the settings at their defaults
    // and the present tree untouched.
    settings.SetDefaults();
    if (!S::FindSection(owner, "Electricity", instance)) return -1;
    ClearParticles();
    ParticleEffect::ReadDefinition(owner, instance);
    EffectSection* section = S::FindSection(owner, "Electricity", instance);
    ElectricitySettings& s = settings;
    S::GetFloat(section, "StartAlpha", s.start_alpha);
    S::GetInt(section, "MaxTreeDepth", s.max_tree_depth);
    S::GetFloat(section, "Thickness", s.thickness);
    S::GetFloat(section, "Tiling", s.tiling);
    S::GetFloat(section, "ScrollSpeed", s.scroll_speed);
    S::GetFloat(section, "AlphaSpeed", s.alpha_speed);
    S::GetInt(section, "MainSubDivs", s.main_subdivs);
    S::GetBool(section, "Animate", s.animate);
    S::GetFloat(section, "AnimStrength", s.anim_strength);
    S::GetFloat(section, "Spread", s.spread);
    S::GetBool(section, "AnimateStart", s.animate_start);
    S::GetBool(section, "AnimateEnd", s.animate_end);
    // Has to follow the reads, since it reloads the texture and leaves BuildBolt to grow a tree
    // from the new settings.
    LoadTexture();
    return 0;
}

int ElectricityEffect::WriteDefinition(const char* owner, const char* instance)
{
    using S = EffectDefinitionStore;
    S::AddSection(owner, "Electricity", instance);
    ParticleEffect::WriteDefinition(owner, instance);
    EffectSection* section = S::FindSection(owner, "Electricity", instance);
    const ElectricitySettings& s = settings;
    S::SetFloat(section, "StartAlpha", s.start_alpha);
    S::SetInt(section, "MaxTreeDepth", s.max_tree_depth);
    S::SetFloat(section, "Thickness", s.thickness);
    S::SetFloat(section, "Tiling", s.tiling);
    S::SetFloat(section, "ScrollSpeed", s.scroll_speed);
    S::SetFloat(section, "AlphaSpeed", s.alpha_speed);
    S::SetInt(section, "MainSubDivs", s.main_subdivs);
    S::SetBool(section, "Animate", s.animate);
    S::SetFloat(section, "AnimStrength", s.anim_strength);
    S::SetFloat(section, "Spread", s.spread);
    S::SetBool(section, "AnimateStart", s.animate_start);
    S::SetBool(section, "AnimateEnd", s.animate_end);
    return 0;
}
