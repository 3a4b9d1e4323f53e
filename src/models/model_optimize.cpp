// Model optimisation (the meshes of a static tree merged into one mesh held by the root at load), the
// switch of a tree's tag effects, the node emitters and the emitters attached to nodes.
#include "models/model_node.h"

#include "core/fatal_error.h"
#include "effects/effect_list.h"
#include "effects/explosion_emitter.h"
#include "effects/particle_effects.h"
#include "effects/special_fx_manager.h"
#include "gfx/gfx_device.h"
#include "models/effect_link.h"
#include "models/mesh.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <new>
#include <string>
#include <strings.h>
#include <vector>

namespace {

// Mesh names the next merge leaves out; emptied by each merge.
std::vector<std::string> optimize_exclusions;
// Copies of the excluded nodes made during a merge, attached to the root at its end.
std::vector<ModelNode*> optimize_detached;

// Faces, texture coordinates and vertices are referred to by 16-bit indices.
constexpr std::int64_t kIndexLimit = 65535;

struct MergeTotals {
    std::int64_t vertices = 0, faces = 0, materials = 0, texcoords = 0;
    bool corner_normals = false;
};

bool excluded(const ModelNode& node)
{
    return node.mesh && ModelNode::IsOptimizeExcluded(node.mesh->GetName());
}

bool has_corner_normals(const Mesh& m)
{
    return (m.flags & MESH_CORNER_NORMALS) && !(m.flags & MESH_INDEXED_NORMALS) &&
           m.normals.size() == m.faces.size() * 9;
}

// Adds what the subtree brings to the merged mesh; false when the tree cannot be merged. Borrowed
// children belong to someone else and are never merged.
bool count_mergeable(const ModelNode& node, MergeTotals& totals)
{
    if (!node.mesh || excluded(node)) return true;
    const Mesh& m = *node.mesh;
    if (!m.sequences.empty() || m.sequence_count > 0) return false;
    // A mesh whose read form was already turned into buffers (shared with an earlier load) has nothing
    // left to merge.
    if (m.buffers_built) return false;
    totals.vertices += m.position_count;
    totals.faces += static_cast<std::int64_t>(m.faces.size());
    totals.materials += static_cast<std::int64_t>(m.materials.size());
    totals.texcoords += m.texcoord_count;
    if (has_corner_normals(m)) totals.corner_normals = true;
    for (int i = 0; i < node.child_count; ++i)
        if (node.children[i] && !node.child_borrowed[i] && !count_mergeable(*node.children[i], totals)) return false;
    return true;
}

struct MergeOffsets {
    std::size_t faces = 0, materials = 0, vertices = 0, texcoords = 0;
};

Vector transform_point(const Matrix& p, const Vector& v)
{
    return p.TransformVector(v);
}

// The rotation part of p, its axis rows made unit length.
Matrix rotation_of(const Matrix& p)
{
    Matrix r = p;
    r.ClearTranslation();
    r.NormalizeAxes();
    return r;
}

void normal_of_position(const Mesh& m, std::size_t p, float out[3])
{
    out[0] = out[1] = out[2] = 0.0f;
    if (m.flags & MESH_INDEXED_NORMALS) {
        if (p < m.normal_indices.size() && m.normal_indices[p] < normal_table_size)
            for (int k = 0; k < 3; ++k) out[k] = normal_table[m.normal_indices[p]][k];
    } else if (p * 3 + 2 < m.normals.size() && !has_corner_normals(m)) {
        for (int k = 0; k < 3; ++k) out[k] = m.normals[p * 3 + k];
    }
}

// Merges the node's mesh (and its subtree's) into `merged`; `parent_p` is the transform of the
// node's parent relative to the root. Returns the nodes merged.
int merge_mesh(ModelNode& root, ModelNode& node, const Matrix& parent_p, Mesh& merged, MergeOffsets& at)
{
    if (!node.mesh) return 0;
    Matrix p; // identity for the root
    if (node.parent && !(node.draw_flags & 1)) p = parent_p;
    if (excluded(node)) {
        // It keeps its place once it hangs directly under the root.
        node.pivot_tm = p.Product(node.pivot_tm);
        optimize_detached.push_back(ModelNode::CopyConstruct(node));
        return 0;
    }
    if (node.parent) {
        p = p.Product(node.LocalMatrix());
        node.pivot_tm.SetIdentity();
        node.offset_tm.SetIdentity();
    }
    const Mesh& m = *node.mesh;

    for (std::size_t f = 0; f < m.faces.size(); ++f) {
        MeshFace face = m.faces[f];
        for (int k = 0; k < 3; ++k) {
            face.position[k] = static_cast<std::uint16_t>(face.position[k] + at.vertices);
            face.texcoord[k] = static_cast<std::uint16_t>(face.texcoord[k] + at.texcoords);
        }
        face.material = static_cast<std::uint16_t>(face.material + at.materials);
        merged.faces[at.faces + f] = face;
    }

    for (std::size_t i = 0; i < m.materials.size(); ++i) {
        MeshMaterial material = m.materials[i];
        for (std::int32_t id : material.textures)
            if (id >= 0 && gfx_device) gfx_device->AddTextureRef(id);
        merged.materials[at.materials + i] = material;
        merged.texture_names[at.materials + i] = i < m.texture_names.size() ? m.texture_names[i] : std::array<std::string, 6>{};
    }

    for (int v = 0; v < m.position_count; ++v) {
        float pos[3];
        m.GetPosition(v, pos);
        const Vector moved = transform_point(p, Vector(pos[0], pos[1], pos[2]));
        const std::size_t to = (at.vertices + static_cast<std::size_t>(v)) * 3;
        merged.positions[to] = moved.x;
        merged.positions[to + 1] = moved.y;
        merged.positions[to + 2] = moved.z;
    }

    // Normals turn with the node. A tree mixing normals per vertex and per corner stores per corner.
    const Matrix r = rotation_of(p);
    auto store = [&](std::size_t to, const float n[3]) {
        const Vector turned = Vector(n[0], n[1], n[2]).TransformedBy(r);
        merged.normals[to * 3] = turned.x;
        merged.normals[to * 3 + 1] = turned.y;
        merged.normals[to * 3 + 2] = turned.z;
    };
    if (merged.flags & MESH_CORNER_NORMALS) {
        const bool own_corners = has_corner_normals(m);
        for (std::size_t f = 0; f < m.faces.size(); ++f)
            for (int k = 0; k < 3; ++k) {
                float n[3];
                if (own_corners)
                    for (int c = 0; c < 3; ++c) n[c] = m.normals[(f * 3 + std::size_t(k)) * 3 + std::size_t(c)];
                else
                    normal_of_position(m, m.faces[f].position[k], n);
                store((at.faces + f) * 3 + std::size_t(k), n);
            }
    } else {
        for (int v = 0; v < m.position_count; ++v) {
            float n[3];
            normal_of_position(m, std::size_t(v), n);
            store(at.vertices + std::size_t(v), n);
        }
    }

    const std::size_t uv_count = std::min<std::size_t>(std::size_t(std::max(m.texcoord_count, 0)), m.texcoords.size() / 2);
    std::copy_n(m.texcoords.begin(), uv_count * 2, merged.texcoords.begin() + std::ptrdiff_t(at.texcoords * 2));

    at.faces += m.faces.size();
    at.materials += m.materials.size();
    at.vertices += std::size_t(std::max(m.position_count, 0));
    at.texcoords += std::size_t(std::max(m.texcoord_count, 0));

    if (node.parent)
        for (const ModelNodeTag* t = node.tags; t; t = t->next) {
            ModelNodeTag copy(*t);
            for (int i = 0; i < 4; ++i) copy.vectors[i] = transform_point(p, t->vectors[i]);
            root.AddTag(copy);
        }

    int merged_nodes = 1;
    for (int i = 0; i < node.child_count; ++i)
        if (node.children[i] && !node.child_borrowed[i])
            merged_nodes += merge_mesh(root, *node.children[i], p, merged, at);
    return merged_nodes;
}

} // namespace

void ModelNode::SetOptimizeExclusions(const char* const* names, int count)
{
    optimize_exclusions.clear();
    for (int i = 0; names && i < count; ++i)
        if (names[i]) optimize_exclusions.emplace_back(names[i]);
}

bool ModelNode::IsOptimizeExcluded(const char* mesh_name)
{
    if (!mesh_name) return false;
    for (const std::string& n : optimize_exclusions)
        if (strcasecmp(n.c_str(), mesh_name) == 0) return true;
    return false;
}

bool ModelNode::Optimize()
{
    for (ModelNode* n : optimize_detached) delete n;
    optimize_detached.clear();
    MergeTotals totals;
    // A tree past the reach of 16-bit indices stays as it is rather than wrapping them.
    if (!mesh || !count_mergeable(*this, totals) || totals.vertices > kIndexLimit ||
        totals.texcoords > kIndexLimit || totals.materials > kIndexLimit) {
        optimize_exclusions.clear();
        return false;
    }

    Mesh* merged = ORVAX_CHECK_ALLOC(new (std::nothrow) Mesh("Optimized"));
    merged->flags = totals.corner_normals ? std::uint32_t(MESH_CORNER_NORMALS) : 0u;
    merged->position_count = std::int32_t(totals.vertices);
    merged->face_count = std::int32_t(totals.faces);
    merged->material_count = std::int32_t(totals.materials);
    merged->texcoord_count = std::int32_t(totals.texcoords);
    merged->positions.assign(std::size_t(totals.vertices) * 3, 0.0f);
    merged->normals.assign((totals.corner_normals ? std::size_t(totals.faces) * 3 : std::size_t(totals.vertices)) * 3, 0.0f);
    merged->texcoords.assign(std::size_t(totals.texcoords) * 2, 0.0f);
    merged->materials.assign(std::size_t(totals.materials), MeshMaterial{});
    merged->texture_names.assign(std::size_t(totals.materials), std::array<std::string, 6>{});
    merged->faces.assign(std::size_t(totals.faces), MeshFace{});
    merged->skinned = mesh->skinned;
    merged->tree = mesh->tree;

    MergeOffsets at;
    merge_mesh(*this, *this, Matrix(), *merged, at);

    SetMesh(merged);

    // The merged children go; the borrowed ones stay, and the excluded nodes come back as children.
    std::vector<ModelNode*> borrowed;
    for (int i = 0; i < child_count; ++i) {
        if (!children[i]) continue;
        if (child_borrowed[i]) {
            borrowed.push_back(children[i]);
        } else {
            // The child shares this tree's effect link, which is not its own to let go.
            children[i]->effect_link = nullptr;
            delete children[i];
        }
        children[i] = nullptr;
        child_borrowed[i] = 0;
    }
    child_count = 0;
    for (ModelNode* b : borrowed) AddBorrowedChild(b);
    for (ModelNode* d : optimize_detached)
        if (!AddChild(d)) delete d;
    optimize_detached.clear();

    float lo[3] = {1e20f, 1e20f, 1e20f}, hi[3] = {-1e20f, -1e20f, -1e20f};
    for (std::size_t v = 0; v < std::size_t(totals.vertices); ++v)
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], merged->positions[v * 3 + std::size_t(k)]);
            hi[k] = std::max(hi[k], merged->positions[v * 3 + std::size_t(k)]);
        }
    for (int k = 0; k < 3; ++k) {
        merged->box_min[k] = lo[k];
        merged->box_max[k] = hi[k];
    }
    box_min = Vector(lo[0], lo[1], lo[2]);
    box_max = Vector(hi[0], hi[1], hi[2]);
    UpdateMatrices(0.0f);
    Vector minimum(1e20f, 1e20f, 1e20f), maximum(-1e20f, -1e20f, -1e20f);
    ComputeBounds(minimum, maximum);

    optimize_exclusions.clear();
    return false;
}

void ModelNode::SetVisible(bool on)
{
    tag_effects_on = on ? 1 : 0;
    if (!on)
        for (ModelNodeTag* t = tags; t; t = t->next)
            if (t->effect) {
                effect_list.Remove(t->effect);
                t->effect = nullptr;
            }
    for (int i = 0; i < child_count; ++i)
        if (children[i]) children[i]->SetVisible(on);
}

ModelNodeTag* ModelNode::FindCockpitNode(ModelNode** node)
{
    for (ModelNodeTag* t = tags; t; t = t->next)
        if (t->kind == TAG_COCKPIT) {
            if (node) *node = this;
            return t;
        }
    for (int i = 0; i < child_count; ++i)
        if (children[i])
            if (ModelNodeTag* t = children[i]->FindCockpitNode(node)) return t;
    return nullptr;
}

void ModelNode::StartCockpitEmitter()
{
    ModelNode* cockpit = nullptr;
    if (FindCockpitNode(&cockpit) && cockpit) cockpit->AttachEmitter();
}

void ModelNode::StopCockpitEmitter()
{
    ModelNode* cockpit = nullptr;
    if (FindCockpitNode(&cockpit) && cockpit) cockpit->DetachEmitter();
}

void ModelNode::AttachEmitter()
{
    if (node_emitter) return;
    node_emitter = ORVAX_CHECK_ALLOC(new (std::nothrow) NodeEmitter(this, 250, 0));
    SpecialFxManager::Instance()->AddEmitter(node_emitter);
}

void ModelNode::DetachEmitter()
{
    if (!node_emitter) return;
    ExplosionEmitter* own = node_emitter;
    node_emitter = nullptr;
    SpecialFxManager::Instance()->RemoveEmitter(own);
    delete own;
}

void ModelNode::AttachEffect(ExplosionEmitter* emitter)
{
    if (!emitter || emitter == breakup_emitter || emitter == node_emitter) return;
    if (std::find(attached_effects.begin(), attached_effects.end(), emitter) != attached_effects.end()) return;
    attached_effects.push_back(emitter);
}

void ModelNode::DetachEffect(ExplosionEmitter* emitter)
{
    if (!emitter) return;
    if (breakup_emitter == emitter) breakup_emitter = nullptr;
    if (node_emitter == emitter) node_emitter = nullptr;
    attached_effects.erase(std::remove(attached_effects.begin(), attached_effects.end(), emitter),
                           attached_effects.end());
}

void ModelNode::DrawAttachedEffects()
{
    if (!gfx_device) return;
    for (ExplosionEmitter* e : attached_effects) {
        if (!e) continue;
        if (gfx_device->current_viewport == 0) {
            // Drawn later by the special-effects manager where the model was.
            e->CaptureWorldMatrix();
        } else {
            const bool placed = e->use_captured_matrix;
            e->use_captured_matrix = false;
            e->Draw();
            e->use_captured_matrix = placed;
        }
    }
}
