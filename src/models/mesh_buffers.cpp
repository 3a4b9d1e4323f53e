// The drawable form of a mesh: unique vertices, the index list, one draw range per material and the
// device buffers; and the texture atlas of tree models.
#include "models/mesh.h"

#include "core/debug_log.h"
#include "gfx/gfx_device.h"
#include "gfx/texture_atlas.h"
#include "platform/image/pixel_format.h"
#include "platform/render/render_codes.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <set>
#include <unordered_map>

// BuildBuffers reads this once and bakes the result into the vertices, so it has to hold the
// model's size before the build; a later change has no effect on a mesh already built.
float mesh_build_size = 0.0f;

namespace {

// The live meshes with a dynamic vertex buffer: a device reset gives them back an empty buffer.
std::set<Mesh*>& dynamic_meshes()
{
    // Built on first use. As a set it holds a mesh once however often it is inserted.
    static std::set<Mesh*> meshes;
    return meshes;
}

// A face corner as a vertex: position, texture coordinate and, for corner normals, the normal's bits.
struct CornerKey {
    // Without corner normals the normal stays zero in every key, so corners merge on position and
    // texture coordinate alone.
    std::uint32_t position = 0, texcoord = 0;
    std::uint32_t normal[3] = {};
    bool operator==(const CornerKey& o) const
    {
        return position == o.position && texcoord == o.texcoord && normal[0] == o.normal[0] &&
               normal[1] == o.normal[1] && normal[2] == o.normal[2];
    }
};

struct CornerKeyHash {
    // Mixes the same fields that the comparison reads, so equal keys hash alike. A field added to
    // one must be added to the other, or equal corners may stop merging.
    std::size_t operator()(const CornerKey& k) const
    {
        std::size_t h = k.position * 0x9e3779b1u ^ k.texcoord * 0x85ebca77u;
        for (std::uint32_t n : k.normal) h = (h ^ n) * 0x100000001b3ull;
        return h;
    }
};

std::uint32_t float_bits(float f)
{
    // Equal floats have equal keys: -0 counts as 0.
    if (f == 0.0f) return 0;
    // Other values compare by their exact bits, so normals that differ only by rounding stay
    // separate vertices, and a NaN matches a NaN of the same bits.
    std::uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

void normalise(float n[3])
{
    // A zero vector has no direction and is left as it is, which also avoids a division by zero.
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (length > 0.0f)
        for (int k = 0; k < 3; ++k) n[k] /= length;
}

} // namespace

// Merges equal face corners into vertices, fills the vertex, index and range arrays, then creates
// and fills the device buffers. The draw ranges must arrive with their face counts set and the
// faces grouped in material order, because each range's place in the index list is found by adding
// up the counts before it. The faces and texture coordinates are used up on the way, so the mesh
// cannot be built again from them.
void Mesh::BuildBuffers()
{
    buffers_built = true;
    // Corner normals take nine floats a face, three for each corner. With any other count the
    // normals are read by position instead.
    const bool corner_normals =
        (flags & MESH_CORNER_NORMALS) && !(flags & MESH_INDEXED_NORMALS) && normals.size() == faces.size() * 9;

    // Unique vertices, numbered in order of first appearance; each remembers the corner it came from.
    std::unordered_map<CornerKey, std::uint32_t, CornerKeyHash> seen;
    // There cannot be more unique vertices than corners, so the table does not need to grow during
    // the loop.
    seen.reserve(faces.size() * 3);
    std::vector<std::uint32_t> corner_of_vertex;
    std::vector<std::uint32_t> corner_index(faces.size() * 3);
    for (std::size_t f = 0; f < faces.size(); ++f) {
        for (int k = 0; k < 3; ++k) {
            const std::size_t corner = f * 3 + static_cast<std::size_t>(k);
            CornerKey key;
            key.position = faces[f].position[k];
            key.texcoord = faces[f].texcoord[k];
            if (corner_normals)
                for (int c = 0; c < 3; ++c) key.normal[c] = float_bits(normals[corner * 3 + static_cast<std::size_t>(c)]);
            // Offers the next free number, which is used only when the key is new. Corners A B C,
            // A C D get the indices 0 1 2, 0 2 3, and corner_of_vertex becomes 0 1 2 5.
            const auto [it, added] = seen.try_emplace(key, static_cast<std::uint32_t>(corner_of_vertex.size()));
            if (added) corner_of_vertex.push_back(static_cast<std::uint32_t>(corner));
            corner_index[corner] = it->second;
        }
    }

    const bool keyframed_indexed =
        (flags & MESH_INDEXED_NORMALS) && (flags & MESH_VERTEX_KEYFRAMES) && !sequences.empty();
    vertex_count = static_cast<std::int32_t>(corner_of_vertex.size());
    vertices.assign(corner_of_vertex.size(), MeshVertex{});
    vertex_positions.resize(corner_of_vertex.size());
    for (std::size_t v = 0; v < corner_of_vertex.size(); ++v) {
        // Undoes the corner numbering: corner 5 is corner 2 of face 1.
        const std::size_t corner = corner_of_vertex[v];
        const MeshFace& face = faces[corner / 3];
        const std::size_t p = face.position[corner % 3];
        const std::size_t t = face.texcoord[corner % 3];
        MeshVertex& out = vertices[v];
        GetPosition(static_cast<int>(p), out.position);
        if (!(flags & MESH_INDEXED_NORMALS)) {
            // Finds the first of three floats, by corner or by position. When the list is too
            // short, the normal becomes zero and normalise leaves it so.
            const std::size_t at = corner_normals ? corner * 3 : p * 3;
            for (int k = 0; k < 3; ++k) out.normal[k] = at + 2 < normals.size() ? normals[at + k] : 0.0f;
        } else if (!keyframed_indexed && p < normal_indices.size()) {
            // Left for the animation step when the frames carry the normals.
            for (int k = 0; k < 3; ++k) out.normal[k] = normal_table[normal_indices[p]][k];
        }
        normalise(out.normal);
        if (t * 2 + 1 < texcoords.size()) {
            out.uv[0] = texcoords[t * 2];
            // The vertical coordinate is flipped: 0.25 in the model becomes 0.75 here.
            out.uv[1] = 1.0f - texcoords[t * 2 + 1];
        }
        // Leads from a vertex back to its position, since the skin weights are stored by position
        // and one position can give several vertices.
        vertex_positions[v] = static_cast<std::uint16_t>(p);
    }

    // The detail texture repeats more often on larger models (at least once; a size the file made
    // enormous or not a number stays within what an int holds).
    const float wanted = (mesh_build_size - 20.0f) * 10.0f / 39980.0f + 10.0f;
    // A size of 20 gives 10 repeats and 40000 gives 20. The cast cuts off the fraction, so size 0,
    // at about 9.995, gives 9. The first test is written negated so that a NaN fails the
    // comparison and ends up as 1.
    const int repeat = !(wanted >= 1.0f) ? 1 : wanted < 2147483520.0f ? static_cast<int>(wanted) : INT_MAX;
    for (MeshVertex& v : vertices) {
        v.detail_uv[0] = v.uv[0] * static_cast<float>(repeat);
        v.detail_uv[1] = v.uv[1] * static_cast<float>(repeat);
    }

    triangle_count = static_cast<std::int32_t>(faces.size());
    indices.clear();
    // Resizing keeps the face counts already in the ranges, which the loop below depends on.
    draw_ranges.resize(materials.size());
    // Exactly 65536 vertices still fit, as the highest index is then 65535.
    if (corner_of_vertex.size() > 65536) {
        // 16-bit indices cannot reach every vertex: the mesh keeps its vertices but draws nothing.
        debug_printf("Mesh %s has %zu vertices, more than 16-bit indices reach: it is not drawn\n", GetName(),
                     corner_of_vertex.size());
        triangle_count = 0;
        for (MeshDrawRange& r : draw_ranges) r = MeshDrawRange{};
    } else {
        indices.assign(corner_index.begin(), corner_index.end());
        std::uint32_t faces_before = 0;
        for (MeshDrawRange& range : draw_ranges) {
            // Only the face count survives the reset; the other fields are worked out again. An
            // empty material keeps a cleared range, since there is no smallest or largest index to
            // read.
            const std::uint32_t count = range.face_count;
            range = MeshDrawRange{};
            range.face_count = count;
            if (count != 0) {
                const auto first = indices.begin() + std::ptrdiff_t(faces_before * 3);
                // The smallest and largest index bound the vertices that a draw call has to name:
                // indices 4 7 5 give first vertex 4 and a count of 4, including vertex 6, which
                // the range does not use.
                const auto [lo, hi] = std::minmax_element(first, first + std::ptrdiff_t(count * 3));
                range.start_index = faces_before * 3;
                range.first_vertex = *lo;
                range.vertex_count = static_cast<std::uint32_t>(*hi - *lo + 1);
            }
            faces_before += count;
        }
    }

    if (skinned) {
        skinned_vertices.assign(vertices.size(), SkinnedVertex{});
        for (std::size_t v = 0; v < vertices.size(); ++v) {
            SkinnedVertex& s = skinned_vertices[v];
            std::memcpy(s.position, vertices[v].position, sizeof s.position);
            std::memcpy(s.normal, vertices[v].normal, sizeof s.normal);
            std::memcpy(s.uv, vertices[v].uv, sizeof s.uv);
            // A position without weights leaves the vertex with its default bones and weights.
            const std::size_t p = vertex_positions[v];
            if (p < skin_weights.size())
                for (int k = 0; k < 4; ++k) {
                    s.bones[k] = static_cast<float>(skin_weights[p].bone[k]);
                    s.weights[k] = skin_weights[p].weight[k];
                }
        }
        last_morph_sequence = -1;
        for (MeshBone& bone : bones) {
            bone.influenced_positions.clear();
            bone.influence_weights.clear();
        }
        for (std::size_t p = 0; p < skin_weights.size(); ++p)
            for (int k = 0; k < 4; ++k) {
                // Converted to an unsigned size, a negative bone number also lands beyond the end
                // of the list and is skipped.
                const std::size_t b = static_cast<std::size_t>(skin_weights[p].bone[k]);
                if (b >= bones.size()) continue;
                // Turns the weights round, from bones by position to positions by bone. The two
                // lists are filled in step, so entry n of one belongs to entry n of the other; a
                // bone named in two slots of a position is listed twice.
                bones[b].influenced_positions.push_back(static_cast<std::int32_t>(p));
                bones[b].influence_weights.push_back(skin_weights[p].weight[k]);
            }
        for (MeshBone& bone : bones) bone.influence_count = static_cast<std::uint32_t>(bone.influenced_positions.size());
    }

    texcoords = {};
    faces = {};
    // A skinned mesh keeps its normals and normal indices after the build.
    if (!skinned) {
        normals = {};
        normal_indices = {};
    }

    // Without a device, or with nothing to draw, only the arrays in memory are filled.
    if (!gfx_device || indices.empty()) return;
    index_buffer = gfx_device->CreateIndexBuffer(static_cast<int>(indices.size()));
    std::uint32_t usage = kUsageWriteOnly;
    if (sequence_count >= 1) usage |= kUsageDynamic;
    vertex_buffer = gfx_device->CreateVertexBuffer(vertex_count, skinned ? 8 : 4, usage);
    // A negative handle means that no buffer was made. Setting the hook again for each further
    // mesh changes nothing, because one static function serves the whole set.
    if ((usage & kUsageDynamic) && vertex_buffer >= 0) {
        dynamic_meshes().insert(this);
        GfxDeviceClientHooks hooks;
        hooks.restore = Mesh::RestoreDynamicBuffers;
        gfx_device_set_client(GfxDeviceClient::Meshes, hooks);
    }
    UploadVertices();
    if (index_buffer >= 0) {
        if (std::uint16_t* out = gfx_device->LockIndexBuffer(index_buffer, 0, static_cast<int>(indices.size()))) {
            std::memcpy(out, indices.data(), indices.size() * sizeof(std::uint16_t));
            gfx_device->UnlockIndexBuffer(index_buffer);
        }
    }
}

// Refills each buffer from the copy in memory, so vertices and skinned_vertices must be kept as
// long as the mesh is in the set.
void Mesh::RestoreDynamicBuffers()
{
    for (Mesh* mesh : dynamic_meshes()) mesh->UploadVertices();
}

// Must run before a mesh in the set is destroyed, or the next restore would follow a dangling
// pointer. A mesh that is not in the set is ignored.
void mesh_forget_dynamic_buffer(Mesh* mesh)
{
    dynamic_meshes().erase(mesh);
}

// Copies the whole array that matches the mesh's kind. The lock covers vertex_count vertices, so
// the array must have that size. A missing buffer or a failed lock leaves the device copy as it
// was.
void Mesh::UploadVertices()
{
    if (vertex_count == 0 || vertex_buffer < 0 || !gfx_device) return;
    void* out = gfx_device->LockVertexBuffer(vertex_buffer, 0, vertex_count, 0);
    if (!out) return;
    if (skinned)
        std::memcpy(out, skinned_vertices.data(), skinned_vertices.size() * sizeof(SkinnedVertex));
    else
        std::memcpy(out, vertices.data(), vertices.size() * sizeof(MeshVertex));
    gfx_device->UnlockVertexBuffer(vertex_buffer, vertex_count);
}

// Packs the base textures into one and reduces the materials to two at most: the first as it was,
// and one on the atlas for all the rest. It needs the vertices and ranges of BuildBuffers. If
// packing fails, the mesh is unchanged.
void Mesh::MergeIntoAtlas()
{
    if (!gfx_device || materials.empty()) return;
    int format = gfx_device->default_texture_format;
    // The atlas gets a format with alpha bits in place of one without.
    if (format == kFormatR5G6B5) format = kFormatA1R5G5B5;
    if (format == kFormatX8R8G8B8) format = kFormatA8R8G8B8;
    TextureAtlas atlas(512, 512, format);
    // Materials without a base texture take no place in the atlas.
    for (const MeshMaterial& m : materials)
        if (m.textures[0] >= 0) atlas.Add(m.textures[0]);
    const int packed = atlas.Build();
    if (packed < 0) return;

    draw_ranges.resize(materials.size());
    // Starts at 1 because the first material keeps its own texture and coordinates.
    for (std::size_t i = 1; i < materials.size(); ++i) {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        const int own = materials[i].textures[0];
        // A texture the atlas could not place keeps its coordinates.
        if (own < 0 || !atlas.root || !atlas.root->Find(own, x0, y0, x1, y1)) continue;
        const MeshDrawRange& r = draw_ranges[i];
        for (std::uint32_t v = r.first_vertex; v < r.first_vertex + r.vertex_count && v < vertices.size(); ++v) {
            float* uv = vertices[v].uv;
            // Moves the coordinate into the texture's rectangle, then from pixels to the 0 to 1
            // range of the atlas. For a rectangle from x 128 to 256, 0.5 becomes (0.5 * 128 + 128)
            // / 512 = 0.375.
            uv[0] = (uv[0] * (x1 - x0) + x0) / 512.0f;
            uv[1] = (uv[1] * (y1 - y0) + y0) / 512.0f;
        }
    }

    if (materials.size() >= 2) {
        two_materials = 1;
        // The shared material takes its flags and other texture slots from the first material, and
        // its colours from the second.
        MeshMaterial second = materials[0];
        second.textures[0] = packed;
        std::copy(std::begin(materials[1].colours), std::end(materials[1].colours), second.colours);
        for (std::int32_t id : second.textures)
            if (id >= 0) gfx_device->AddTextureRef(id);
        // Copied before the list is cut to one entry, so that the textures of the dropped
        // materials can still be released.
        std::vector<MeshMaterial> replaced(materials.begin() + 1, materials.end());
        ReleaseTextures(replaced);
        std::array<std::string, 6> second_names = texture_names[0];
        second_names[0].clear();
        materials.resize(1);
        materials.push_back(second);
        texture_names.resize(1);
        texture_names.push_back(second_names);
        const MeshDrawRange first = draw_ranges[0];
        MeshDrawRange rest;
        // The rest follows the first material directly: with 30 of 100 triangles in the first
        // range, it starts at index 90 and has 70 faces.
        rest.start_index = 3 * first.face_count;
        rest.face_count = static_cast<std::uint32_t>(triangle_count) - first.face_count;
        rest.first_vertex = first.vertex_count;
        rest.vertex_count = static_cast<std::uint32_t>(vertex_count) - rest.first_vertex;
        draw_ranges = {first, rest};
    } else {
        MeshDrawRange all;
        all.face_count = static_cast<std::uint32_t>(triangle_count);
        all.vertex_count = static_cast<std::uint32_t>(vertex_count);
        draw_ranges = {all};
    }
    material_count = static_cast<std::int32_t>(materials.size());
    // The slots hold their own references now; the atlas's first one goes with the atlas.
    gfx_device->ReleaseTexture(packed);
    // The coordinates changed only in memory, so the device buffer has to be filled again.
    UploadVertices();
}
