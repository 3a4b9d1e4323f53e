// Reading a model file into a node tree, the mesh cache keys, the tag section and the model's
// finishing step.
#include "models/model_file.h"
#include "core/fatal_error.h"

#include "platform/byte_reader.h"
#include "core/debug_log.h"
#include "core/resource_set.h"
#include "gfx/gfx_device.h"
#include "gfx/null_message_sink.h"
#include "models/mesh.h"
#include "models/mesh_cache.h"
#include "models/model_node.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <new>

// Read sets this before the tree is read, because each mesh cache key begins with it. It keeps its
// value after the load, while the override below goes back to null on each way out of Read.
std::string model_load_name;
const char* model_texture_override = nullptr;

namespace {

void write_counted_string(ByteWriter& out, const std::string& s)
{
    // The length counts the closing zero: "HULL" is stored with length 5, and an empty string with
    // length 1.
    out.u32(static_cast<std::uint32_t>(s.size() + 1));
    out.c_string(s);
}

// A tag vector component in thousandths, as the file stores it (truncated; out of range saturates).
std::int32_t thousandths(float v)
{
    const double t = static_cast<double>(v) * 1000.0;
    // Converting a NaN or an out-of-range double to an integer is undefined in C++, so both cases
    // are settled before the cast.
    if (std::isnan(t)) return 0;
    if (t <= INT_MIN) return INT_MIN;
    if (t >= INT_MAX) return INT_MAX;
    return static_cast<std::int32_t>(t);
}

} // namespace

// Needs a mesh whose header has been read, and ancestors that are already linked and hold their
// meshes. ReadTree sees to both by setting a node's mesh before it reads the children.
std::string mesh_cache_key(const ModelNode* node, const Mesh* mesh)
{
    std::string path = std::string(mesh->GetName()) + ".";
    // Each ancestor goes in front of what is there, so the path reads from the root down: a barrel
    // under a turret under a hull gives "hull.turret.barrel.".
    for (const ModelNode* up = node->parent; up; up = up->parent) {
        const char* name = up->GetMeshName();
        path.insert(0, std::string(name ? name : "") + ".");
    }
    char tail[64];
    std::snprintf(tail, sizeof tail, "(%d,%d):%x", mesh->position_count, mesh->face_count,
                  gfx_device ? gfx_device->serial : 0u);
    return model_load_name + ":" + path + tail;
}

// The caller gets a root even when nothing could be loaded, as the result of the load is not
// passed on.
ModelNode* ModelNode::CreateFromFile(const char* model_name, const char* texture_override, bool optimise)
{
    ModelNode* root = ORVAX_CHECK_ALLOC(new (std::nothrow) ModelNode);
    root->LoadFromArchive(model_name, texture_override, optimise);
    root->animated = optimise ? 1 : 0;
    // ComputeBounds leaves the box of such a root alone, so it is taken from the tag box here.
    // This relies on the world_tm that Read has computed, and the diagonal has to be renewed with
    // the box.
    if (root->bounds_from_tags) {
        root->GetTagWorldBounds(root->box_min, root->box_max);
        root->box_diagonal = root->box_max.Minus(root->box_min).Length();
    }
    root->ResetEffects();
    root->timed_mode = root->timed_flags = root->timed_phase = 0;
    root->timed_start = -1;
    root->beam_texture = "beam19.tga";
    root->effect_duration = 5.0f;
    root->alpha_ramp_texture = -1;
    root->tag_effects_on = 1;
    return root;
}

// The fallback set is asked only when the main one has no entry or no data for the name. A result
// of 1 means that data was found and handed to Read.
int ModelNode::LoadFromArchive(const char* model_name, const char* texture_override, bool optimise)
{
    if (!model_name) return 0;
    std::vector<std::uint8_t> bytes;
    for (int set : {archive_main, archive_fallback}) {
        ResourceEntry* entry = set ? resource_find(set, model_name) : nullptr;
        const std::uint8_t* data = entry ? resource_load(set, entry) : nullptr;
        if (!data) continue;
        bytes.assign(data, data + entry->size);
        ByteReader in(bytes.data(), bytes.size());
        Read(in, model_name, texture_override, optimise);
        return 1;
    }
    return 0;
}

// The order is fixed: tree, tags, animation, matrices, bounds, then buffers. Tags can widen a
// node's box, bounds need current matrices, and Finish uses the root's diagonal that the bounds
// produce.
bool ModelNode::Read(ByteReader& in, const char* model_name, const char* texture_override, bool optimise)
{
    NullMessageSink::Log(model_name);
    model_texture_override = texture_override;
    model_load_name = model_name ? model_name : "";
    const char* refused = nullptr;
    const std::uint32_t magic = in.u32();
    if (!in.ok() || (magic != model_magic && magic != model_magic_skinned)) {
        model_texture_override = nullptr;
        return false;
    }
    // Set before ReadTree, which hands the flag to the root's mesh ahead of its header.
    skinned = magic == model_magic_skinned ? 1 : 0;
    const std::int16_t version = in.i16();
    // A file that ends inside the version number is not judged here: the reader is no longer ok,
    // so ReadTree refuses it as damaged.
    if (in.ok() && version < model_lowest_version) {
        NullMessageSink::LogWithNumber("Model file version number lower than 11: ", version);
        refused = "version";
    } else {
        parent = nullptr;
        if (!ReadTree(in, 0)) refused = "data";
    }
    if (refused) {
        // Whatever was read goes again: the root is left empty.
        if (std::strcmp(refused, "data") == 0)
            debug_printf("Model %s cannot be read: the file is damaged\n", model_load_name.c_str());
        Clear();
        // Clear leaves the skinned flag, the pivot and the box as they are, so they are reset
        // separately.
        skinned = 0;
        pivot_tm.SetIdentity();
        box_min = box_max = Vector(0.0f, 0.0f, 0.0f);
        model_texture_override = nullptr;
        return false;
    }

    // RewriteTags later cuts the file at this position. The result of ReadTags is not looked at: a
    // section that breaks off leaves the model loaded, with the tags read up to there.
    tag_section_offset = static_cast<std::int32_t>(in.pos());
    ReadTags(in);
    mesh->tree = std::strncmp(model_load_name.c_str(), "tree_", 5) == 0 ? 1 : 0;
    const std::string loaded_as = model_load_name;
    // With a count of 1 this root is the mesh's only holder, so the work on the shared mesh is
    // done now: keyframes, buffers and the atlas. Otherwise the mesh came from the cache, and only
    // the node's own animation data, matrices and bounds are needed.
    if (mesh->RefCount() == 1) {
        ReadKeyframeAnimation(loaded_as.c_str());
        UpdateMatrices(0.0f);
        // The limits start inside out, so the first point widened into them replaces both.
        Vector minimum(1e20f, 1e20f, 1e20f), maximum(-1e20f, -1e20f, -1e20f);
        ComputeBounds(minimum, maximum);
        Finish(optimise);
        if (mesh->tree) mesh->MergeIntoAtlas();
    } else {
        ReadAnimationFile(loaded_as.c_str());
        UpdateMatrices(0.0f);
        Vector minimum(1e20f, 1e20f, 1e20f), maximum(-1e20f, -1e20f, -1e20f);
        ComputeBounds(minimum, maximum);
    }
    // Only the last extension goes: "tank.v2.3d" becomes "tank.v2".
    const std::size_t dot = loaded_as.rfind('.');
    name = dot == std::string::npos ? loaded_as : loaded_as.substr(0, dot);
    // The override names the caller's text, which need not outlive the load.
    model_texture_override = nullptr;
    return true;
}

// On failure the nodes read so far stay attached to the root, and Read frees them together through
// Clear. The depth limit keeps a damaged file from recursing without end.
bool ModelNode::ReadTree(ByteReader& in, int depth)
{
    if (depth >= max_depth) return false;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) pivot_tm.m[r][c] = in.f32();
    const std::uint16_t wanted = in.u16();
    // Checking the count here means that AddChild cannot refuse a child in the loop below.
    if (!in.ok() || wanted > max_children) return false;

    Mesh* fresh = ORVAX_CHECK_ALLOC(new (std::nothrow) Mesh);
    fresh->skinned = skinned;
    if (!fresh->ReadHeader(in)) {
        delete fresh;
        return false;
    }
    // The header alone supplies the name and counts for the key, so a cached mesh is recognised
    // before its body is read.
    const std::string key = mesh_cache_key(this, fresh);
    Mesh* use = mesh_cache_find(key);
    if (!use) {
        if (!fresh->ReadBody(in)) {
            delete fresh;
            return false;
        }
        mesh_cache_insert(key, fresh);
        use = fresh;
    } else {
        delete fresh;
        // The body in the file still has to be passed over, or the children's records would be
        // read from the wrong place.
        if (!in.skip(static_cast<std::size_t>(std::max(use->body_size, 0)))) return false;
    }
    SetMesh(use);
    // The node keeps its own copy of the box, because tags and ComputeBounds change it while the
    // mesh may be shared.
    box_min = Vector(use->box_min[0], use->box_min[1], use->box_min[2]);
    box_max = Vector(use->box_max[0], use->box_max[1], use->box_max[2]);

    for (int i = 0; i < wanted; ++i) {
        ModelNode* child = ORVAX_CHECK_ALLOC(new (std::nothrow) ModelNode);
        // Attached before it is read: its cache key needs the parent chain, and a half-read child
        // must be reachable for Clear.
        AddChild(child);
        if (!child->ReadTree(in, depth + 1)) return false;
    }
    return true;
}

// ---- The tag section ----

void ModelNode::ReadTags(ByteReader& in)
{
    ReadTagEntry(in);
}

// Entries follow the tree depth first, one for each node. A false result travels up through the
// callers, so the first mismatch or damaged entry ends the whole section.
bool ModelNode::ReadTagEntry(ByteReader& in)
{
    if (in.at_end()) return false;
    if (in.u32() != tag_entry_signature || !in.ok()) return false;
    // Names and texts have the mesh strings' limits; an entry that breaks them ends the section.
    const std::uint32_t name_length = in.u32();
    if (!in.ok() || name_length > counted_string_limit) return false;
    std::string stored = "NoName";
    if (name_length >= 1) {
        const auto bytes = in.view(name_length);
        if (!in.ok()) return false;
        stored.assign(reinterpret_cast<const char*>(bytes.data()),
                      std::find(bytes.begin(), bytes.end(), std::uint8_t{0}) - bytes.begin());
    }
    const char* own = GetMeshName();
    // Case is ignored, and a node without a mesh accepts any name.
    if (own && strcasecmp(own, stored.c_str()) != 0) return false;

    const std::uint32_t count = in.u32();
    // The count itself is not checked, but a false one runs out of data and ends at the checks
    // inside the loop.
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t length = in.u32();
        if (!in.ok() || length > counted_string_limit) return false;
        const auto bytes = in.view(length);
        if (!in.ok()) return false;
        std::string text(reinterpret_cast<const char*>(bytes.data()),
                         std::find(bytes.begin(), bytes.end(), std::uint8_t{0}) - bytes.begin());
        // The cast to unsigned char matters: toupper is undefined for negative values other than
        // EOF.
        for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        ModelNodeTag tag;
        tag.Parse(text.c_str());
        in.u32(); // always 15
        tag.value = in.u32();
        const std::uint32_t vectors = in.u32();
        // A vector takes 12 bytes, so with 120 bytes left a count of 11 is refused before the loop
        // starts.
        if (!in.ok() || vectors > in.remaining() / 12) return false;
        tag.vector_count = vectors;
        for (std::uint32_t v = 0; v < vectors; ++v) {
            const std::int32_t a = in.i32(), b = in.i32(), c = in.i32();
            // Axes are reordered and one is negated: stored 1000, 2000, 3000 becomes (-2, 3, 1),
            // and WriteTags turns it back. Vectors after the fourth are read only to get past
            // them, though vector_count still includes them.
            if (v < 4)
                tag.vectors[v] = Vector(static_cast<float>(-(b * 0.001)), static_cast<float>(c * 0.001),
                                        static_cast<float>(a * 0.001));
        }
        if (tag.kind == TAG_IG) bounds_from_tags = 1;
        // These corners enter the node's box before Read calls ComputeBounds, so they count
        // towards the bounds of the tree.
        if (tag.kind == TAG_SINGLEFRAME || (tag.kind == TAG_ANIMATE && !tag.outside_bounds)) {
            for (std::uint32_t v = 0; v < std::min<std::uint32_t>(vectors, 4); ++v) {
                const Vector& p = tag.vectors[v];
                box_min = Vector(std::min(box_min.x, p.x), std::min(box_min.y, p.y), std::min(box_min.z, p.z));
                box_max = Vector(std::max(box_max.x, p.x), std::max(box_max.y, p.y), std::max(box_max.z, p.z));
            }
        }
        AddTag(tag);
    }
    in.u32(); // the stored child count: the tree's own is used
    if (!in.ok()) return false;
    for (int i = 0; i < child_count; ++i)
        if (children[i] && !children[i]->ReadTagEntry(in)) return false;
    return true;
}

// Must write the fields in the order in which ReadTagEntry takes them, children last and in child
// order.
void ModelNode::WriteTags(ByteWriter& out) const
{
    out.u32(tag_entry_signature);
    write_counted_string(out, mesh ? mesh->GetName() : "Noname");
    out.u32(static_cast<std::uint32_t>(tag_count));
    for (const ModelNodeTag* t = tags; t; t = t->next) {
        write_counted_string(out, t->Format());
        out.u32(15);
        out.u32(t->value);
        out.u32(t->vector_count);
        // A tag counting more than four vectors repeats them.
        for (std::uint32_t i = 0; i < t->vector_count; ++i) {
            const Vector& v = t->vectors[i % 4];
            out.i32(thousandths(v.z));
            out.i32(thousandths(-v.x));
            out.i32(thousandths(v.y));
        }
    }
    out.u32(child_count);
    for (int i = 0; i < child_count; ++i)
        if (children[i]) children[i]->WriteTags(out);
}

// Expects the bytes of the file this tree was read from. With an offset of 4200, a 5000-byte file
// keeps its first 4200 bytes and the new section follows; a file shorter than the offset is kept
// whole, not padded.
void ModelNode::RewriteTags(std::vector<std::uint8_t>& file) const
{
    ByteWriter section;
    WriteTags(section);
    file.resize(std::min<std::size_t>(file.size(), static_cast<std::size_t>(std::max(tag_section_offset, 0))));
    file.insert(file.end(), section.buffer().begin(), section.buffer().end());
}

// ---- Finishing ----

int ModelNode::Finish(bool optimise)
{
    // Children are called with false, so this runs only for the node Finish was called on. Faces
    // are grouped before the buffers are built from them.
    if (optimise) {
        Optimize();
        if (mesh) mesh->GroupFacesByMaterial();
    }
    // Set by the root before any buffer is built and left alone by the children, so the meshes of
    // one tree are built against the size of the whole model.
    if (!parent) mesh_build_size = box_diagonal;
    // Two nodes of one model can share a mesh (same path of names, same counts): it is built once.
    if (mesh && !mesh->buffers_built) mesh->BuildBuffers();
    for (int i = 0; i < child_count; ++i)
        if (children[i]) children[i]->Finish(false);
    return 0;
}
