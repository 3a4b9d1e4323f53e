/*
 * Writes a model tree as a binary model file. model_file_write puts down the magic number and
 * version, then write_node goes through the tree depth first, giving each node's pivot, child
 * count and mesh before its children. write_mesh starts with the counts and follows them with the
 * arrays in a fixed order, and the mesh flags decide which parts exist and how they are coded. If
 * a tag section is wanted, tag_tree builds a second tree of ModelNode objects that writes the tags
 * at the end.
 */
#include "tools/content/write_model.h"

#include "platform/byte_reader.h"
#include "models/model_file.h"
#include "models/model_node.h"

#include <algorithm>
#include <cctype>
#include <memory>

namespace {

// The length includes the closing zero byte, so "HULL" is stored with 5.
void counted(ByteWriter& out, const std::string& s)
{
    out.u32(static_cast<std::uint32_t>(s.size() + 1));
    out.c_string(s);
}

std::uint32_t file_colour(std::uint32_t argb, bool corner_normals)
{
    // Stored with bytes 0 and 2 exchanged, except in meshes with corner normals.
    if (corner_normals) return argb;
    // 0x80112233 becomes 0x80332211; alpha and green stay in place.
    return (argb & 0xff00ff00u) | (argb & 0xffu) << 16 | (argb >> 16 & 0xffu);
}

// Each bound is settled separately: a given one is used as it is, and a missing one is taken from
// the positions, or is 0 when there are none.
void box_of(const ModelSourceMesh& m, float minimum[3], float maximum[3])
{
    for (int k = 0; k < 3; ++k) {
        minimum[k] = m.box_min ? (*m.box_min)[k] : 0.0f;
        maximum[k] = m.box_max ? (*m.box_max)[k] : 0.0f;
    }
    if (m.box_min && m.box_max) return;
    for (std::size_t i = 0; i < m.positions.size(); ++i)
        for (int k = 0; k < 3; ++k) {
            const float v = m.positions[i][k];
            // The first position replaces the starting 0; otherwise a mesh lying between x = 5 and
            // x = 9 would get a minimum of 0.
            if (!m.box_min) minimum[k] = i == 0 ? v : std::min(minimum[k], v);
            if (!m.box_max) maximum[k] = i == 0 ? v : std::max(maximum[k], v);
        }
}

void write_mesh(ByteWriter& out, const ModelSourceMesh& m, bool skinned)
{
    const bool packed = m.flags & MESH_PACKED;
    const bool indexed = m.flags & MESH_INDEXED_NORMALS;
    const bool corner = m.flags & MESH_CORNER_NORMALS;
    // Ready-made packed words take the place of positions, so the count has to come from the same
    // list that is written below.
    const std::size_t position_count = packed && !m.packed_positions.empty() ? m.packed_positions.size()
                                                                             : m.positions.size();
    counted(out, m.name);
    out.u32(m.flags);
    out.u32(static_cast<std::uint32_t>(position_count));
    out.u32(static_cast<std::uint32_t>(m.texcoords.size()));
    out.u32(static_cast<std::uint32_t>(m.faces.size()));
    out.u32(static_cast<std::uint32_t>(m.extensions.size()));
    out.i32(m.sequence_count);
    out.u32(m.spare_count);
    if (skinned) out.u32(static_cast<std::uint32_t>(m.bones.size()));

    float minimum[3], maximum[3];
    // The box must be known before packing, since PackPosition works against it and the same box
    // is stored in the file.
    box_of(m, minimum, maximum);
    for (float v : minimum) out.f32(v);
    for (float v : maximum) out.f32(v);
    // A mesh that isn't drawn has no material count at all, not even a 0.
    if (!(m.flags & (MESH_NOT_DRAWN | MESH_NOT_DRAWN_2))) {
        out.u32(static_cast<std::uint32_t>(m.materials.size()));
        for (const ModelSourceMaterial& mat : m.materials) {
            for (std::int32_t id : mat.texture_ids) out.i32(id);
            for (std::uint32_t w : mat.spare) out.u32(w);
            for (std::uint32_t c : mat.colours) out.u32(file_colour(c, corner));
            out.f32(mat.alpha);
            out.u32(mat.spare2);
            out.u32(mat.flags);
            for (const auto& t : mat.textures) {
                // A missing texture is a bare 0, while an empty name has length 1 and its zero
                // byte.
                if (t)
                    counted(out, *t);
                else
                    out.u32(0);
            }
        }
    }
    if (packed) {
        if (!m.packed_positions.empty()) {
            for (std::uint32_t w : m.packed_positions) out.u32(w);
        } else {
            for (const auto& p : m.positions) out.u32(Mesh::PackPosition(p.data(), minimum, maximum));
        }
    } else {
        for (const auto& p : m.positions)
            for (float v : p) out.f32(v);
    }
    for (const auto& t : m.texcoords) {
        out.f32(t[0]);
        out.f32(t[1]);
    }
    // Normals and skin weights have no counts of their own here, and a mesh without positions
    // writes neither.
    if (position_count > 0) {
        if (indexed) {
            if (!m.normal_indices.empty()) {
                for (std::uint16_t n : m.normal_indices) out.u16(n);
            } else {
                for (const auto& n : m.normals) out.u16(static_cast<std::uint16_t>(nearest_normal_index(n.data())));
            }
        } else {
            for (const auto& n : m.normals)
                for (float v : n) out.f32(v);
        }
        if (skinned)
            for (const SkinWeight& w : m.weights)
                for (int k = 0; k < 4; ++k) {
                    out.i32(w.bone[k]);
                    out.f32(w.weight[k]);
                }
    }
    for (const MeshFace& f : m.faces) {
        for (std::uint16_t p : f.position) out.u16(p);
        for (std::uint16_t t : f.texcoord) out.u16(t);
        out.u16(f.material);
    }
    for (const auto& e : m.extensions) out.bytes(e.data(), e.size());
    if (!skinned) return;
    for (std::size_t b = 0; b < m.bones.size(); ++b) {
        const ModelSourceBone& bone = m.bones[b];
        counted(out, bone.name);
        out.u32(static_cast<std::uint32_t>(bone.named_matrices.size()));
        for (const std::string& named : bone.named_matrices) {
            counted(out, named);
            // Indices 0, 5, 10 and 15 are the diagonal, so each named matrix is written as the
            // identity.
            for (int i = 0; i < 16; ++i) out.f32(i % 5 == 0 ? 1.0f : 0.0f);
        }
        out.i32(bone.parent);
        std::int32_t children = bone.child_count;
        // A negative child_count asks for the number to be counted from the bones' parent links.
        if (children < 0) {
            children = 0;
            for (const ModelSourceBone& other : m.bones) children += other.parent == static_cast<std::int32_t>(b);
        }
        out.i32(children);
        for (float v : bone.translation) out.f32(v);
        for (float v : bone.bind) out.f32(v);
    }
}

void write_node(ByteWriter& out, const ModelSourceNode& node, bool skinned)
{
    for (const auto& row : node.pivot)
        for (float v : row) out.f32(v);
    out.u16(static_cast<std::uint16_t>(node.children.size()));
    write_mesh(out, node.mesh, skinned);
    // Children are passed false: just the root mesh can carry the bone count, weights and bones.
    for (const ModelSourceNode& child : node.children) write_node(out, child, false);
}

// The node tree that the tag section is written from: mesh names and parsed tags.
std::unique_ptr<ModelNode> tag_tree(const ModelSourceNode& source)
{
    auto node = std::make_unique<ModelNode>();
    node->SetMesh(new Mesh(source.mesh.name.c_str()));
    for (const ModelSourceTag& t : source.tags) {
        std::string text = t.text;
        for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        ModelNodeTag tag;
        tag.Parse(text.c_str());
        // Set after Parse so that an explicit value replaces whatever the text gave.
        if (t.value) tag.value = *t.value;
        tag.vector_count = static_cast<std::uint32_t>(t.vectors.size());
        for (std::size_t i = 0; i < t.vectors.size() && i < 4; ++i) tag.vectors[i] = t.vectors[i];
        node->AddTag(tag);
    }
    for (const ModelSourceNode& child : source.children) {
        // The subtree stays owned by entry unless AddChild takes it; a refused one is freed at the
        // end of the pass.
        std::unique_ptr<ModelNode> entry = tag_tree(child);
        // A node holds at most 100 children; the reader refuses such a file anyway.
        if (node->AddChild(entry.get())) entry.release();
    }
    return node;
}

} // namespace

std::vector<std::uint8_t> model_file_write(const ModelSource& source)
{
    ByteWriter out;
    out.u32(source.skinned ? model_magic_skinned : model_magic);
    out.i16(source.version);
    write_node(out, source.root, source.skinned);
    if (source.tag_section) tag_tree(source.root)->WriteTags(out);
    return std::move(out.buffer());
}
