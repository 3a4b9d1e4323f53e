/*
 * Builds, links, copies, measures and frees the nodes of a model tree. A node holds a counted
 * reference to a mesh that other nodes may share, and it deletes its children unless they were
 * added as borrowed. Placement flows downwards: the angle and translation setters rebuild
 * offset_tm, and UpdateMatrices joins it to the parent's matrix and the pivot or keyframe to give
 * world_tm and the world box. ComputeBounds works from world_tm, so it has to come after
 * UpdateMatrices. Tags hang on each node as a linked list in the order they were added.
 */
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
#include <strings.h>
#include <new>

namespace {

// The emitter leaves the manager before it is deleted, so the manager is not left with a freed
// pointer. The caller's own pointer is cleared through the reference.
void delete_emitter(ExplosionEmitter*& emitter)
{
    if (!emitter) return;
    SpecialFxManager::Instance()->RemoveEmitter(emitter);
    delete emitter;
    emitter = nullptr;
}

} // namespace

ModelNode::ModelNode()
{
    ResetEffects();
}

// Emitters and effects go first, while the node they refer to is still whole; the children and
// tags go last, in Clear. The parent's child slot is not touched, so a node that is still attached
// needs RemoveChild before it is deleted.
ModelNode::~ModelNode()
{
    delete_emitter(node_emitter);
    delete_emitter(breakup_emitter);
    // An emitter's destruction detaches it from this node: the list is taken first.
    std::vector<ExplosionEmitter*> attached;
    attached.swap(attached_effects);
    for (ExplosionEmitter*& e : attached) delete_emitter(e);
    if (attached_particle_effect) effect_list.Remove(attached_particle_effect);
    attached_particle_effect = nullptr;
    if (spiral_effect) effect_list.Remove(spiral_effect);
    spiral_effect = nullptr;
    // An effect still following this node (a spiral let go to run out) would follow freed memory.
    for (std::size_t i = effect_list.Count(); i-- > 0;) {
        // Going from the end down keeps the remaining indexes valid when Remove takes an entry
        // out.
        ParticleEffect* e = effect_list.Effects()[i];
        if (e->transform.parent_node == this) effect_list.Remove(e);
    }

    parent = nullptr;
    SetMesh(nullptr);
    // Only the top of the tree being deleted lets the link go: Clear sets it to null in each owned
    // child before deleting that child.
    if (effect_link) {
        effect_link->Detach();
        effect_link->Release();
        effect_link = nullptr;
    }
    if (alpha_ramp_texture >= 0 && gfx_device) gfx_device->ReleaseTexture(alpha_ramp_texture);
    alpha_ramp_texture = -1;
    Clear();
}

// Serves both the destructor and a refused load. Borrowed children are only dropped from the list,
// and the pivot, offset and boxes keep their values.
void ModelNode::Clear()
{
    SetMesh(nullptr);
    for (int i = 0; i < child_count; ++i) {
        if (!child_borrowed[i] && children[i]) {
            // The child shares this tree's effect link, which is not its own to let go.
            children[i]->effect_link = nullptr;
            delete children[i];
        }
        children[i] = nullptr;
        child_borrowed[i] = 0;
    }
    child_count = 0;
    frame = next_frame = 0;
    sequences_read = total_frames = sequence_count = 0;
    while (tags) {
        ModelNodeTag* next = tags->next;
        delete tags;
        tags = next;
    }
    tag_count = 0;
    bounds_from_tags = 0;
}

// Copies the nodes and tags but shares the meshes by reference. Whatever is not assigned here,
// such as the offset, alpha and attached effects, starts as in a new node. The result has no
// parent and belongs to the caller.
ModelNode* ModelNode::CopyConstruct(const ModelNode& source)
{
    ModelNode* copy = ORVAX_CHECK_ALLOC(new (std::nothrow) ModelNode);
    copy->pivot_tm = source.pivot_tm;
    copy->world_tm = source.world_tm;
    copy->box_min = source.box_min;
    copy->box_max = source.box_max;
    copy->box_diagonal = source.box_diagonal;
    copy->SetMesh(source.mesh);
    copy->sequence_count = source.sequence_count;
    copy->total_frames = source.total_frames;
    copy->sequences_read = source.sequences_read;
    copy->draw_texture_override = source.draw_texture_override;
    copy->bounds_from_tags = source.bounds_from_tags;
    copy->name = source.name;
    copy->tag_effects_on = source.tag_effects_on;
    copy->box_centre = source.box_centre;
    for (const ModelNodeTag* t = source.tags; t; t = t->next) copy->AddTag(*t);
    // The copies of borrowed children belong to the copy: nobody else knows them.
    for (int i = 0; i < source.child_count; ++i)
        if (source.children[i]) copy->AddChild(CopyConstruct(*source.children[i]));
    return copy;
}

// On success the child belongs to this node and Clear will delete it. On false, for a null node or
// a full list, it stays with the caller.
bool ModelNode::AddChild(ModelNode* node)
{
    if (!node || child_count >= max_children) return false;
    children[child_count] = node;
    child_borrowed[child_count] = 0;
    ++child_count;
    node->parent = this;
    return true;
}

// A borrowed child is updated, drawn and searched like the others; the mark only keeps Clear from
// deleting it.
bool ModelNode::AddBorrowedChild(ModelNode* node)
{
    if (!AddChild(node)) return false;
    child_borrowed[child_count - 1] = 1;
    return true;
}

// Detaches without deleting, so the caller becomes responsible for the node.
void ModelNode::RemoveChild(ModelNode* node)
{
    if (!node) return;
    for (int i = 0; i < child_count; ++i) {
        if (children[i] != node) continue;
        const int last = child_count - 1;
        // The last child fills the gap, together with its borrowed mark, so the order changes:
        // removing A from A, B, C leaves C, B. WriteTags writes entries in this order.
        children[i] = children[last];
        child_borrowed[i] = child_borrowed[last];
        children[last] = nullptr;
        child_borrowed[last] = 0;
        child_count = static_cast<std::uint16_t>(last);
        break;
    }
    node->parent = nullptr;
}

ModelNode* ModelNode::GetChild(int index) const
{
    return index >= 0 && index < child_count ? children[index] : nullptr;
}

void ModelNode::SetMesh(Mesh* new_mesh)
{
    // The new reference is taken before the old one goes, so setting the mesh the node already has
    // cannot free it in between.
    if (new_mesh) new_mesh->AddRef();
    if (mesh) mesh->Release();
    mesh = new_mesh;
}

// The nodes stay in place, but Draw and UpdateMatrices return at once for a node without a mesh.
void ModelNode::ReleaseMeshes()
{
    SetMesh(nullptr);
    for (int i = 0; i < child_count; ++i)
        if (children[i]) children[i]->ReleaseMeshes();
}

const char* ModelNode::GetMeshName() const
{
    return mesh ? mesh->GetName() : nullptr;
}

// A later match replaces an earlier one, so of several nodes with the same name the last in
// depth-first order is returned. When none matches, the found that was passed in comes back.
ModelNode* ModelNode::FindByMeshName(const char* mesh_name, ModelNode* found)
{
    const char* own = GetMeshName();
    if (own && strcasecmp(own, mesh_name) == 0) found = this;
    for (int i = 0; i < child_count; ++i)
        if (children[i]) found = children[i]->FindByMeshName(mesh_name, found);
    return found;
}

ModelNode* ModelNode::FindNodeByMeshName(const char* mesh_name)
{
    return mesh_name ? FindByMeshName(mesh_name, nullptr) : nullptr;
}

void ModelNode::GetBounds(Vector& minimum, Vector& maximum) const
{
    minimum = box_min;
    maximum = box_max;
}

void ModelNode::GetTagWorldBounds(Vector& minimum, Vector& maximum) const
{
    minimum = tag_box_min.TransformedBy(world_tm);
    maximum = tag_box_max.TransformedBy(world_tm);
}

void ModelNode::GetMeshBounds(Vector& minimum, Vector& maximum) const
{
    // Without a mesh both outputs keep what the caller put in them.
    if (!mesh) return;
    minimum = Vector(mesh->box_min[0], mesh->box_min[1], mesh->box_min[2]);
    maximum = Vector(mesh->box_max[0], mesh->box_max[1], mesh->box_max[2]);
}

namespace {

void widen(Vector& minimum, Vector& maximum, const Vector& p)
{
    minimum.x = std::min(minimum.x, p.x);
    minimum.y = std::min(minimum.y, p.y);
    minimum.z = std::min(minimum.z, p.z);
    maximum.x = std::max(maximum.x, p.x);
    maximum.y = std::max(maximum.y, p.y);
    maximum.z = std::max(maximum.z, p.z);
}

} // namespace

// The two limits are in model space and run through the whole walk. A node adds its corners, lets
// its children add theirs, then brings the result back into its own space, so the root's box
// covers the tree.
void ModelNode::ComputeBounds(Vector& minimum, Vector& maximum)
{
    if (!bounds_from_tags) {
        const char* own = GetMeshName();
        // A mesh name starting with '~' keeps the node and everything below it out of the bounds.
        if (own && own[0] == '~') return;
        widen(minimum, maximum, box_min.TransformedBy(world_tm));
        widen(minimum, maximum, box_max.TransformedBy(world_tm));
        for (int i = 0; i < child_count; ++i)
            if (children[i]) children[i]->ComputeBounds(minimum, maximum);
        Matrix inverse;
        // If world_tm cannot be inverted, the node keeps the box it had.
        if (inverse.Inverse(world_tm)) {
            box_min = minimum.TransformedBy(inverse);
            box_max = maximum.TransformedBy(inverse);
        }
        // Bringing the corners back through a rotation can swap their components, so they are
        // sorted one by one: x values of 3 and -2 give a minimum of -2 and a maximum of 3.
        tag_box_min =
            Vector(std::min(box_min.x, box_max.x), std::min(box_min.y, box_max.y), std::min(box_min.z, box_max.z));
        tag_box_max =
            Vector(std::max(box_min.x, box_max.x), std::max(box_min.y, box_max.y), std::max(box_min.z, box_max.z));
    }
    // Tag vectors widen only the tag box. This also runs for a node with bounds_from_tags, whose
    // own box and children were passed over above.
    for (const ModelNodeTag* t = tags; t; t = t->next)
        for (std::uint32_t i = 0; i < std::min<std::uint32_t>(t->vector_count, 4); ++i)
            widen(tag_box_min, tag_box_max, t->vectors[i]);
    box_diagonal = box_max.Minus(box_min).Length();
}

void ModelNode::ComputeWorldBox()
{
    if (!mesh) return;
    // With unit axes the box keeps the mesh's own size, whatever scale world_tm carries.
    Vector a = world_tm.GetRow0(), b = world_tm.GetRow1(), c = world_tm.GetRow2();
    a.Normalize();
    b.Normalize();
    c.Normalize();
    const Vector t = world_tm.GetTranslation();
    const float dx = mesh->box_max[0] - mesh->box_min[0];
    const float dy = mesh->box_max[1] - mesh->box_min[1];
    const float dz = mesh->box_max[2] - mesh->box_min[2];
    Vector* w = world_corners;
    // Corners 0 to 3 go round the low c side and 4 to 7 repeat them at the high side, so 0 and 6
    // are opposite. For an unrotated box from (-1,-1,0) to (1,1,4), point 8 is (0,0,4) and point 9
    // is (0,0,2). Draw culls around point 9.
    w[0] = t.Plus(a.Times(mesh->box_min[0])).Plus(b.Times(mesh->box_min[1])).Plus(c.Times(mesh->box_min[2]));
    w[1] = w[0].Plus(a.Times(dx));
    w[2] = w[1].Plus(b.Times(dy));
    w[3] = w[0].Plus(b.Times(dy));
    for (int i = 0; i < 4; ++i) w[4 + i] = w[i].Plus(c.Times(dz));
    w[8] = Vector::Lerp(w[4], w[6], 0.5f);
    w[9] = Vector::Lerp(w[0], w[6], 0.5f);
    box_top_centre = w[8];
    box_centre = w[9];
}

Matrix ModelNode::LocalMatrix() const
{
    return pivot_tm.Product(offset_tm);
}

// Can start at any node, but uses the parent's world_tm as it stands, so that has to be current.
void ModelNode::UpdateMatrices(float elapsed_seconds)
{
    UpdateMatrices(elapsed_seconds, parent ? &parent->world_tm : nullptr);
}

void ModelNode::UpdateMatrices(float elapsed_seconds, const Matrix* parent_world)
{
    if (!mesh) return;
    // Comes first, because the frame numbers are used below.
    if (!mesh->sequences.empty()) AdvanceAnimation(elapsed_seconds);
    Matrix m;
    // Bit 1 of draw_flags cuts the node loose from its parent's matrix.
    if (parent_world && !(draw_flags & 1)) m = *parent_world;
    const std::size_t frames = mesh->frame_matrices.size();
    // A keyframe takes the place of the pivot and is not added to it. A root, or a node whose
    // frame numbers are out of range, falls back to the pivot.
    if (sequence >= 0 && !mesh->sequences.empty() && parent && frame >= 0 && next_frame >= 0 &&
        static_cast<std::size_t>(frame) < frames && static_cast<std::size_t>(next_frame) < frames) {
        Matrix keyframe;
        keyframe.Lerp(mesh->frame_matrices[static_cast<std::size_t>(frame)],
                      mesh->frame_matrices[static_cast<std::size_t>(next_frame)], frame_fraction);
        m = m.Product(keyframe);
    } else {
        m = m.Product(pivot_tm);
    }
    // The offset comes after either one, so angles set by the caller also act on an animated node.
    // world_tm must be stored before the children run, as they are given its address.
    m = m.Product(offset_tm);
    world_tm = m;
    for (int i = 0; i < child_count; ++i)
        if (children[i]) children[i]->UpdateMatrices(elapsed_seconds, &world_tm);
    ComputeWorldBox();
}

// Starts from identity each time, so repeated calls do not add up. The turns do not commute:
// another order than Y, X, Z gives another pose. world_tm follows at the next UpdateMatrices.
void ModelNode::RebuildOffsetTM()
{
    offset_tm.SetIdentity();
    offset_tm.RotateLocalY(offset_angles.y);
    offset_tm.RotateLocalX(offset_angles.x);
    offset_tm.RotateLocalZ(offset_angles.z);
    offset_tm.SetTranslation(offset_position);
}

void ModelNode::SetAngles(const Vector& degrees)
{
    offset_angles = degrees;
    RebuildOffsetTM();
}

void ModelNode::SetTranslation(const Vector& translation)
{
    offset_position = translation;
    RebuildOffsetTM();
}

// Appending keeps the indexes of GetTag in the order of adding. The returned tag belongs to the
// node and lasts until RemoveTag or Clear.
ModelNodeTag* ModelNode::AddTag(const ModelNodeTag& tag)
{
    ModelNodeTag* copy = ORVAX_CHECK_ALLOC(new (std::nothrow) ModelNodeTag(tag));
    ModelNodeTag** end = &tags;
    while (*end) end = &(*end)->next;
    *end = copy;
    ++tag_count;
    return copy;
}

ModelNodeTag* ModelNode::GetTag(int index) const
{
    ModelNodeTag* t = tags;
    for (int i = 0; t && i < index; ++i) t = t->next;
    // A negative index skips the loop and would otherwise return the first tag.
    return index >= 0 ? t : nullptr;
}

void ModelNode::RemoveTag(int index)
{
    if (index < 0) return;
    // Walking the links and not the tags lets the first tag be removed like any other. Later tags
    // move down by one, so several removals by index should go from the highest down.
    ModelNodeTag** link = &tags;
    for (int i = 0; *link && i < index; ++i) link = &(*link)->next;
    ModelNodeTag* t = *link;
    if (!t) return;
    *link = t->next;
    --tag_count;
    delete t;
}
