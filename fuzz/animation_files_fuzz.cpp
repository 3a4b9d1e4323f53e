// Fuzz target: the keyframe animation readers (the sequence list in both forms, the frame data file with
// its chunks, a sequence's own file) over a small tree of every mesh kind (a skinned root, a
// vertex-keyframed packed and indexed child, a rigid child), then a few steps of playback and the poses.
//
// Input: a 16-bit length L, L bytes of the list, then the frame data; the same frame data answers for
// every sequence's own file (from its "ANIM" word on, when the first word is a size).
#include "fuzz_support.h"

#include "models/keyframe_animation.h"
#include "models/mesh.h"
#include "models/model_node.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

Mesh* mesh(const char* name, std::uint32_t flags, bool skinned, int bones)
{
    Mesh* m = new Mesh(name);
    m->flags = flags;
    m->skinned = skinned ? 1 : 0;
    m->position_count = 4;
    m->vertices.resize(4);
    m->skinned_vertices.resize(skinned ? 4 : 0);
    m->vertex_positions = {0, 1, 2, 3};
    m->bones.resize(std::size_t(bones));
    for (MeshBone& b : m->bones) b.influence_count = 1;
    return m;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    const std::size_t list_size = std::min<std::size_t>(size - 2, data[0] | std::size_t(data[1]) << 8);
    const std::vector<std::uint8_t> list(data + 2, data + 2 + list_size);
    const std::vector<std::uint8_t> frames(data + 2 + list_size, data + size);
    const AnimationFileLookup find = [&](const std::string& name, std::vector<std::uint8_t>& out) {
        if (name == "fuzz.ini") {
            out = list;
            return true;
        }
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".3DM") == 0) {
            out = frames;
            return true;
        }
        out.assign(frames.begin() + std::min<std::size_t>(frames.size(), 4), frames.end());
        return true;
    };

    ModelNode root;
    root.skinned = 1;
    root.SetMesh(mesh("body", 0, true, 3));
    auto* beacon = new ModelNode;
    beacon->SetMesh(mesh("beacon", MESH_VERTEX_KEYFRAMES | MESH_PACKED | MESH_INDEXED_NORMALS, false, 0));
    root.AddChild(beacon);
    auto* door = new ModelNode;
    door->SetMesh(mesh("door", MESH_VERTEX_KEYFRAMES, false, 0));
    root.AddChild(door);

    fuzz_read_until_fatal([&] {
        read_keyframe_animation(root, "fuzz.3D", find);
        for (int s = -1; s < root.sequence_count && s < 4; ++s) {
            root.PlaySequence(s, s & 1);
            root.SetSequenceFrame(1);
            for (int step = 0; step < 6; ++step) {
                root.UpdateMatrices(0.07f);
                root.GetMesh()->AnimateVertices(root.frame, root.next_frame, root.frame_fraction);
                root.GetMesh()->BlendFrames(root.frame, root.next_frame, root.frame_fraction, true);
                for (ModelNode* child : {beacon, door})
                    child->GetMesh()->AnimateVertices(child->frame, child->next_frame, child->frame_fraction);
                (void)root.GetSequenceTime();
                (void)root.GetFrame(1);
            }
        }
        read_animation_counts(root, "fuzz.3D", find);
    });
    return 0;
}
