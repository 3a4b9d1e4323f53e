/*
 * Reads a mesh from its byte block, prepares its faces for drawing by material, and manages its
 * vertices, bounds and lifetime. ReadHeader must run before ReadBody, because its counts and flags
 * decide which arrays follow and how long they are; whether the mesh is skinned must be known
 * before both. ReadBody takes the arrays in stream order, then drops unusable faces and groups the
 * rest by material. Counts that size an array are first compared with the bytes left, so a damaged
 * block ends in false. The mesh holds references to its textures, which the destructor gives back.
 */
#include "models/mesh.h"

#include "platform/byte_reader.h"
#include "core/game_config.h"
#include "gfx/gfx_device.h"
#include "gfx/null_message_sink.h"
#include "models/mesh_cache.h"
#include "models/model_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <strings.h>

namespace {

// Whether `count` records of `each` bytes can still be in the stream; counts from a file are checked so
// before anything is sized by them.
bool fits(const ByteReader& in, std::int64_t count, std::uint64_t each)
{
    // Dividing the bytes left avoids a product that could overflow: 100 bytes hold at most 8
    // records of 12.
    return count >= 0 && static_cast<std::uint64_t>(count) <= in.remaining() / each;
}

void read_floats(ByteReader& in, float* out, int n)
{
    for (int i = 0; i < n; ++i) out[i] = in.f32();
}

// Bytes 0 and 2 of a colour word change places (the file's order to the device's ARGB).
std::uint32_t swap_red_blue(std::uint32_t c)
{
    // Alpha and green stay in place: 0x11223344 becomes 0x11443322.
    return (c & 0xff00ff00u) | (c & 0xffu) << 16 | (c >> 16 & 0xffu);
}

// The same material: all 56 bytes equal, and the file names equal where a slot has no texture (so that
// materials whose textures did not load keep their own names).
bool same_material(const MeshMaterial& a, const std::array<std::string, 6>& a_names, const MeshMaterial& b,
                   const std::array<std::string, 6>& b_names)
{
    // The comparison is by bytes, so two alpha values match only when their bits are equal.
    if (std::memcmp(&a, &b, sizeof a) != 0) return false;
    for (int s = 0; s < 6; ++s)
        if (a.textures[s] < 0 && a_names[s] != b_names[s]) return false;
    return true;
}

} // namespace

// On failure the output keeps its old text. The length limit is tested before any bytes are taken.
bool read_counted_string(ByteReader& in, std::string& out)
{
    const std::uint32_t length = in.u32();
    if (!in.ok() || length > counted_string_limit) return false;
    if (length < 1) {
        // An empty string gets this marker, which ReadMaterials uses to recognise a slot without a
        // texture.
        out = "NULLSTRING";
        return true;
    }
    // The whole length is consumed even when the text ends earlier: 8 bytes holding "a.bmp", a
    // zero and two more bytes give "a.bmp".
    const auto bytes = in.view(length);
    if (!in.ok()) return false;
    std::size_t n = 0;
    while (n < bytes.size() && bytes[n] != 0) ++n;
    out.assign(reinterpret_cast<const char*>(bytes.data()), n);
    return true;
}

Mesh::~Mesh()
{
    // Without a device there is nothing to hand the textures and buffers back to.
    if (gfx_device) {
        ReleaseTextures(materials);
        if (index_buffer >= 0) gfx_device->ReleaseIndexBuffer(index_buffer);
        if (vertex_buffer >= 0) gfx_device->ReleaseVertexBuffer(vertex_buffer);
    }
    mesh_forget_dynamic_buffer(this);
    // Release sets the count to 0 before deleting, so this reports only a mesh deleted directly
    // while still referenced.
    if (ref_count_ != 0) NullMessageSink::LogFormat("Deleting mesh %s while references still exist", GetName());
    // A mesh deleted other than by its last Release must not stay behind in the cache.
    mesh_cache_remove(this);
}

void Mesh::ReleaseTextures(std::vector<MeshMaterial>& list)
{
    if (!gfx_device) return;
    for (MeshMaterial& m : list)
        for (std::int32_t& id : m.textures) {
            if (id >= 0) gfx_device->ReleaseTexture(id);
            // Clearing the id means a second call on the same list releases nothing twice.
            id = -1;
        }
}

// Returns the references left. At 0 the mesh has been deleted, and the caller must not touch it
// again.
int Mesh::Release()
{
    const int left = --ref_count_;
    if (left >= 1) return left;
    // A mesh released without ever being referenced would stand at -1; setting 0 keeps the
    // destructor from reporting open references.
    ref_count_ = 0;
    delete this;
    return 0;
}

// Works on the draw vertices, not on the position list that GetPosition reads. The index is not
// checked, so it must lie below the vertex count.
void Mesh::GetVertexPosition(int i, float out[3]) const
{
    std::memcpy(out, vertices[static_cast<std::size_t>(i)].position, 3 * sizeof(float));
}

// The box is not updated; ComputeBounds has to run again when the bounds matter.
void Mesh::SetVertexPosition(int i, const float position[3])
{
    std::memcpy(vertices[static_cast<std::size_t>(i)].position, position, 3 * sizeof(float));
}

// Discards the old contents: vertices take their default values and indices become 0, three for
// each triangle. Negative sizes count as 0.
void Mesh::Allocate(int vertices_wanted, int triangles_wanted)
{
    vertex_count = std::max(vertices_wanted, 0);
    triangle_count = std::max(triangles_wanted, 0);
    vertices.assign(static_cast<std::size_t>(vertex_count), MeshVertex{});
    indices.assign(static_cast<std::size_t>(triangle_count) * 3, 0);
}

void Mesh::ComputeBounds()
{
    // A mesh without vertices ends with both corners at zero.
    for (int k = 0; k < 3; ++k) box_min[k] = box_max[k] = 0.0f;
    for (int i = 0; i < vertex_count; ++i) {
        float p[3];
        GetVertexPosition(i, p);
        for (int k = 0; k < 3; ++k) {
            // The first vertex replaces the zeros, so a mesh lying between 5 and 8 gets exactly
            // that range and not 0 to 8.
            box_min[k] = i == 0 ? p[k] : std::min(box_min[k], p[k]);
            box_max[k] = i == 0 ? p[k] : std::max(box_max[k], p[k]);
        }
    }
}

// ---- Positions ----

void Mesh::ComputePackScale(const float minimum[3], const float maximum[3], float scale[3])
{
    // The largest values of 11, 11 and 10 bits, the three fields of a packed position. An extent
    // of 2047 on the first axis gives a step of 1.
    static const float steps[3] = {2047.0f, 2047.0f, 1023.0f};
    for (int k = 0; k < 3; ++k) scale[k] = std::fabs(maximum[k] - minimum[k]) / steps[k];
}

std::uint32_t Mesh::PackPosition(const float p[3], const float minimum[3], const float maximum[3])
{
    static const float steps[3] = {2047.0f, 2047.0f, 1023.0f};
    std::uint32_t step[3];
    for (int k = 0; k < 3; ++k) {
        const float extent = std::fabs(maximum[k] - minimum[k]);
        // A flat axis has no extent to divide by and always gets step 0. Rounding down means that
        // unpacking can land up to one step nearer the minimum.
        const float s = extent > 0.0f ? std::floor((p[k] - minimum[k]) / extent * steps[k]) : 0.0f;
        // A point outside the box stays in its own field; NaN gives 0.
        step[k] = s > 0.0f ? static_cast<std::uint32_t>(std::min(s, steps[k])) : 0u;
    }
    // The first axis takes the top 11 bits, the second the next 11 and the third the low 10: steps
    // 1, 2 and 3 give 2097152 + 2048 + 3 = 2099203.
    return step[0] << 21 | step[1] << 10 | step[2];
}

void Mesh::GetPosition(int p, float out[3]) const
{
    const std::size_t i = static_cast<std::size_t>(p);
    if (flags & MESH_PACKED) {
        // An index beyond the list reads as word 0, which unpacks to the minimum corner of the
        // box.
        const std::uint32_t w = i < packed_positions.size() ? packed_positions[i] : 0u;
        out[0] = static_cast<float>(w >> 21 & 0x7ffu) * pack_scale[0] + box_min[0];
        out[1] = static_cast<float>(w >> 10 & 0x7ffu) * pack_scale[1] + box_min[1];
        out[2] = static_cast<float>(w & 0x3ffu) * pack_scale[2] + box_min[2];
        return;
    }
    // The whole triple must lie inside the list, otherwise all three values are 0.
    for (int k = 0; k < 3; ++k) out[k] = i * 3 + 2 < positions.size() ? positions[i * 3 + k] : 0.0f;
}

// ---- The mesh block ----

bool Mesh::ReadHeader(ByteReader& in)
{
    if (!read_counted_string(in, name)) return false;
    flags = in.u32();
    position_count = in.i32();
    texcoord_count = in.i32();
    face_count = in.i32();
    extension_count = in.i32();
    sequence_count = in.i32();
    spare_count = in.u32();
    // The bone count is in the stream only for a skinned mesh. A wrong `skinned` would shift
    // everything read after it.
    bone_count = skinned ? in.i32() : 0;
    // Negative counts are refused here, because ReadBody turns them into unsigned sizes.
    return in.ok() && position_count >= 0 && texcoord_count >= 0 && face_count >= 0 && extension_count >= 0 &&
           bone_count >= 0;
}

bool Mesh::ReadMaterials(ByteReader& in)
{
    // A material takes at least its 56 bytes and six string lengths.
    if (!fits(in, material_count, 56 + 6 * 4)) return false;
    // The settings are looked up once and hold for all materials of the mesh.
    const bool specular_maps = game_config.GetBool("SpecularMaps");
    const bool glow_maps = game_config.GetBool("GlowMaps");
    materials.reserve(static_cast<std::size_t>(material_count));
    texture_names.reserve(static_cast<std::size_t>(material_count));
    for (int i = 0; i < material_count; ++i) {
        MeshMaterial m;
        for (std::int32_t& t : m.textures) t = in.i32();
        for (std::uint32_t& w : m.spare) w = in.u32();
        for (std::uint32_t& c : m.colours) c = in.u32();
        m.alpha = in.f32();
        m.spare2 = in.u32();
        m.flags = in.u32();
        // Only meshes without corner normals have their colours in the file's byte order; for the
        // others the words are kept as read.
        if (!(flags & MESH_CORNER_NORMALS))
            for (std::uint32_t& c : m.colours) c = swap_red_blue(c);
        std::array<std::string, 6> names;
        // Texture ids go into the list at once, so that the destructor releases them whatever follows.
        materials.push_back(m);
        texture_names.push_back(names);
        MeshMaterial& kept = materials.back();
        for (int slot = 0; slot < 6; ++slot) {
            std::string read;
            if (!read_counted_string(in, read)) return false;
            kept.textures[slot] = -1;
            // This marker leaves the slot empty and skips the map flags below. "null.bmp" also
            // loads nothing, but does go on to set them.
            if (read == "NULLSTRING") continue;
            if (!read.empty() && strcasecmp(read.c_str(), "null.bmp") != 0) {
                // The override changes only which file is loaded. The name kept is the one from
                // the mesh, so same_material still compares the mesh's own names.
                const char* file = model_texture_override ? model_texture_override : read.c_str();
                kept.textures[slot] = gfx_device ? gfx_device->LoadTexture(file, 0, 0, 0, 0) : -1;
                texture_names.back()[slot] = read;
            }
            if (slot == 2) kept.flags |= MATERIAL_SPECULAR_MAP;
            if (slot == 4) kept.flags |= MATERIAL_GLOW_MAP;
        }
        // A setting that is off clears the flag whether it came from the file or from a filled
        // slot.
        if (!specular_maps) kept.flags &= ~MATERIAL_SPECULAR_MAP;
        if (!glow_maps) kept.flags &= ~MATERIAL_GLOW_MAP;
    }
    return in.ok();
}

bool Mesh::ReadBones(ByteReader& in)
{
    // The smallest bone record: name length, matrix count, parent, child count, translation, matrix.
    if (!fits(in, bone_count, 4 + 4 + 4 + 4 + 12 + 64)) return false;
    // Sized once and not changed afterwards, because the parent and child links set below point
    // into this vector.
    bones.resize(static_cast<std::size_t>(bone_count));
    for (MeshBone& bone : bones) {
        const std::uint32_t length = in.u32();
        if (!in.ok() || length > 255) return false; // the name and its zero fit 256 bytes
        const auto bytes = in.view(length);
        std::size_t n = 0;
        while (n < bytes.size() && bytes[n] != 0) ++n;
        bone.name.assign(reinterpret_cast<const char*>(bytes.data()), n);
        // Named matrices: read past.
        const std::uint32_t named = in.u32();
        // Testing the stream in the loop condition ends a false count as soon as the data runs
        // out.
        for (std::uint32_t k = 0; k < named && in.ok(); ++k) {
            const std::uint32_t skip = in.u32();
            in.skip(skip);
            in.skip(64);
        }
        bone.parent_index = in.i32();
        bone.child_count = in.i32();
        read_floats(in, bone.translation, 3);
        for (auto& row : bone.bind_matrix.m) read_floats(in, row, 4);
        if (!in.ok()) return false;
        // -1 marks a bone without a parent; any other value must name a bone of this mesh, as it
        // is used as an index below.
        if (bone.parent_index < -1 || bone.parent_index >= bone_count) return false;
    }
    // The children follow from the parents; a stored child count that disagrees is not trusted.
    for (int i = 0; i < bone_count; ++i) {
        MeshBone& bone = bones[static_cast<std::size_t>(i)];
        bone.children.clear();
        // Linking waits until all bones are read, since a parent may stand later in the list than
        // its child.
        for (MeshBone& other : bones)
            if (other.parent_index == i) bone.children.push_back(&other);
        bone.child_count = static_cast<std::int32_t>(bone.children.size());
        bone.parent = bone.parent_index >= 0 ? &bones[static_cast<std::size_t>(bone.parent_index)] : nullptr;
    }
    return true;
}

bool Mesh::ReadBody(ByteReader& in)
{
    if (!in.ok()) return false;
    // Marks where the body begins, behind the header, so that body_size can be measured at the
    // end.
    const std::size_t start = in.pos();
    read_floats(in, box_min, 3);
    read_floats(in, box_max, 3);
    material_count = 0;
    // An undrawn mesh has no material count in the stream. It stays at 0, and DropUnusableFaces
    // later removes all its faces.
    if (!(flags & (MESH_NOT_DRAWN | MESH_NOT_DRAWN_2))) material_count = in.i32();
    if (!in.ok() || !ReadMaterials(in)) return false;

    const auto n_positions = static_cast<std::size_t>(position_count);
    if (position_count == 0) flags |= MESH_NO_POSITIONS;
    if (flags & MESH_PACKED) {
        if (!fits(in, position_count, 4)) return false;
        packed_positions.resize(n_positions);
        for (std::uint32_t& w : packed_positions) w = in.u32();
        // Uses the box read at the top of the body; GetPosition needs this scale to unpack the
        // words.
        ComputePackScale(box_min, box_max, pack_scale);
    } else {
        if (!fits(in, position_count, 12)) return false;
        positions.resize(n_positions * 3);
        read_floats(in, positions.data(), static_cast<int>(positions.size()));
    }

    if (!fits(in, texcoord_count, 8)) return false;
    texcoords.resize(static_cast<std::size_t>(texcoord_count) * 2);
    read_floats(in, texcoords.data(), static_cast<int>(texcoords.size()));

    // Without positions the stream holds neither normals nor skin weights, so both are passed over
    // together.
    if (position_count > 0) {
        if (flags & MESH_INDEXED_NORMALS) {
            if (!fits(in, position_count, 2)) return false;
            normal_indices.resize(n_positions);
            for (std::uint16_t& n : normal_indices) {
                n = in.u16();
                if (n >= normal_table_size) n = 0; // no entry there: the first one
            }
        } else {
            // Corner normals come three to a face, the others one to a position: 100 faces need
            // 300 normals, or 3600 bytes. The 64-bit product cannot overflow.
            const std::int64_t count =
                flags & MESH_CORNER_NORMALS ? std::int64_t(face_count) * 3 : std::int64_t(position_count);
            if (!fits(in, count, 12)) return false;
            normals.resize(static_cast<std::size_t>(count) * 3);
            read_floats(in, normals.data(), static_cast<int>(normals.size()));
        }
        if (skinned) {
            // Four pairs of bone index and weight, 8 bytes each, make 32 for a position.
            if (!fits(in, position_count, 32)) return false;
            skin_weights.resize(n_positions);
            for (SkinWeight& w : skin_weights) {
                for (int k = 0; k < 4; ++k) {
                    const std::int32_t bone = in.i32();
                    // -1 (no bone) and bones that do not exist count for bone 0.
                    w.bone[k] = bone >= 0 && bone < bone_count ? bone : 0;
                    w.weight[k] = in.f32();
                }
            }
        }
    }

    // Seven 16-bit values make 14 bytes: three positions, three texture coordinates and the
    // material.
    if (!fits(in, face_count, 14)) return false;
    faces.resize(static_cast<std::size_t>(face_count));
    for (MeshFace& f : faces) {
        for (std::uint16_t& p : f.position) p = in.u16();
        for (std::uint16_t& t : f.texcoord) t = in.u16();
        f.material = in.u16();
    }
    if (!fits(in, extension_count, 12)) return false;
    extensions.resize(static_cast<std::size_t>(extension_count));
    for (auto& e : extensions) in.bytes(e.data(), e.size());

    if (skinned) {
        // A skinned mesh gets the scale even when its positions are not packed.
        ComputePackScale(box_min, box_max, pack_scale);
        if (!ReadBones(in)) return false;
    }
    if (!in.ok()) return false;
    // Counts the bytes consumed, so dropping or merging afterwards does not change it.
    body_size = static_cast<std::int32_t>(in.pos() - start);
    // Dropping comes first, while material_count still matches the file's numbering; grouping may
    // merge materials and renumber the faces.
    DropUnusableFaces();
    GroupFacesByMaterial();
    return true;
}

void Mesh::DropUnusableFaces()
{
    // Only in this case do the normals run in step with the faces, nine floats to each, and have
    // to move along with them.
    const bool corner = (flags & MESH_CORNER_NORMALS) && !(flags & MESH_INDEXED_NORMALS) && position_count > 0;
    std::size_t kept = 0;
    for (std::size_t f = 0; f < faces.size(); ++f) {
        const MeshFace& face = faces[f];
        // In an undrawn mesh no face is usable. Elsewhere the material and all three corners must
        // point inside their lists, so later code can index without testing.
        bool usable = !(flags & (MESH_NOT_DRAWN | MESH_NOT_DRAWN_2)) && face.material < material_count;
        for (int k = 0; k < 3 && usable; ++k)
            usable = face.position[k] < position_count && face.texcoord[k] < texcoord_count;
        if (!usable) continue;
        // Closes the gaps in place: if face 1 of four is dropped, faces 2 and 3 move to 1 and 2.
        // The target is always behind the source, so no unread face is overwritten.
        if (kept != f) {
            faces[kept] = face;
            if (corner) std::copy_n(normals.begin() + std::ptrdiff_t(f * 9), 9, normals.begin() + std::ptrdiff_t(kept * 9));
        }
        ++kept;
    }
    if (kept == faces.size()) return;
    NullMessageSink::LogFormat("Mesh %s: %zu unusable faces dropped", GetName(), faces.size() - kept);
    faces.resize(kept);
    if (corner) normals.resize(kept * 9);
    // Keeps the stored count equal to the list length.
    face_count = static_cast<std::int32_t>(kept);
}

void Mesh::GroupFacesByMaterial()
{
    const std::size_t count = materials.size();
    texture_names.resize(count);
    // Holds for each material the first one equal to it, or itself. Materials 0 to 3 being A, B,
    // A, C give 0, 1, 0, 3.
    std::vector<std::size_t> map(count);
    bool duplicates = false;
    for (std::size_t i = 0; i < count; ++i) {
        map[i] = i;
        for (std::size_t j = 0; j < i; ++j) {
            if (same_material(materials[i], texture_names[i], materials[j], texture_names[j])) {
                map[i] = j;
                duplicates = true;
                break;
            }
        }
    }
    if (duplicates) {
        std::vector<MeshMaterial> unique;
        std::vector<std::array<std::string, 6>> unique_names;
        std::vector<std::size_t> position(count);
        for (std::size_t i = 0; i < count; ++i) {
            if (map[i] != i) continue;
            // The new number of a kept material; in the example above A, B and C become 0, 1 and
            // 2.
            position[i] = unique.size();
            unique.push_back(materials[i]);
            unique_names.push_back(texture_names[i]);
            for (std::int32_t id : materials[i].textures)
                if (id >= 0 && gfx_device) gfx_device->AddTextureRef(id);
        }
        // Goes through the first equal material to its new number: in the example a face with
        // material 2 becomes 0 and one with 3 becomes 2.
        for (MeshFace& f : faces)
            if (f.material < count) f.material = static_cast<std::uint16_t>(position[map[f.material]]);
        ReleaseTextures(materials);
        materials = std::move(unique);
        texture_names = std::move(unique_names);
        material_count = static_cast<std::int32_t>(materials.size());
    }

    // Stable sort by material; corner normals move with their face.
    std::vector<std::size_t> order(faces.size());
    std::iota(order.begin(), order.end(), 0);
    // Being stable, the sort keeps faces of one material in their file order.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return faces[a].material < faces[b].material; });
    // An order that is still ascending means the faces were grouped already and nothing has to be
    // copied.
    if (!std::is_sorted(order.begin(), order.end())) {
        std::vector<MeshFace> sorted(faces.size());
        for (std::size_t i = 0; i < order.size(); ++i) sorted[i] = faces[order[i]];
        faces = std::move(sorted);
        // The size test makes sure there really are nine floats for each face before they are
        // moved as blocks.
        if ((flags & MESH_CORNER_NORMALS) && normals.size() == order.size() * 9) {
            std::vector<float> moved(normals.size());
            for (std::size_t i = 0; i < order.size(); ++i)
                std::copy_n(normals.begin() + std::ptrdiff_t(order[i] * 9), 9, moved.begin() + std::ptrdiff_t(i * 9));
            normals = std::move(moved);
        }
    }

    // One range for each remaining material, in the same order. The faces now lie in one run per
    // material, so these counts are the lengths of the runs; a material without faces keeps 0.
    draw_ranges.assign(materials.size(), MeshDrawRange{});
    for (const MeshFace& f : faces)
        if (f.material < draw_ranges.size()) ++draw_ranges[f.material].face_count;
}
