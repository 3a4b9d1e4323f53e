/*
 * Turns a demo model's source tree into animation list text and chunk bytes, appended to the
 * caller's output. For the marine, a stance function gives bone turns per frame, pose_of chains
 * them into matrices and marine_chunk stores them in a skinned block, with rigid blocks for the
 * other nodes; its chunks are joined into one file. Flock animals and the station go through
 * station_chunk, where a callback moves each node, and each sequence gets its own file. List rows
 * and the chunks or files they name have to stay in step.
 */
#include "tools/content/build_animations.h"

#include "tools/content/write_animation.h"
#include "tools/content/write_model.h"

#include <cmath>
#include <functional>
#include <map>

namespace {

constexpr float kPi = 3.14159265f;

// Parents come before their children, and this order becomes the order of the blocks in a chunk.
// The pointers lead into the source tree, so it must outlive them unchanged.
void pre_order(const ModelSourceNode& node, std::vector<const ModelSourceNode*>& out)
{
    out.push_back(&node);
    for (const ModelSourceNode& child : node.children) pre_order(child, out);
}

Matrix pivot_of(const ModelSourceNode& node)
{
    // The pivot has four rows of three values; the fourth column stays as the Matrix constructor
    // leaves it.
    Matrix m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) m.m[r][c] = node.pivot[r][c];
    return m;
}

AnimationSourceFrame frame_of(const Matrix& m)
{
    AnimationSourceFrame f;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) f.matrix[r][c] = m.m[r][c];
    return f;
}

// The box of the positions, each side widened by `margin`.
void box_of(const std::vector<std::array<float, 3>>& positions, float scale, float margin, float lo[3], float hi[3])
{
    for (int c = 0; c < 3; ++c) {
        // The box starts inside out so that the first point replaces both sides. With no positions
        // it stays that way. A point at 2 with scale 1.05 and margin 0.01 puts the high side at
        // 2.11.
        lo[c] = 1e30f;
        hi[c] = -1e30f;
    }
    for (const auto& p : positions)
        for (int c = 0; c < 3; ++c) {
            lo[c] = std::min(lo[c], p[std::size_t(c)] * scale - margin);
            hi[c] = std::max(hi[c], p[std::size_t(c)] * scale + margin);
        }
}

// A rigid mesh's frame: its pivot (or `placed`), and for a vertex-keyframed mesh its positions scaled.
AnimationSourceFrame rigid_frame(const ModelSourceNode& node, const Matrix& placed, float scale)
{
    AnimationSourceFrame f = frame_of(placed);
    // Other meshes carry the matrix alone, so `scale` has no effect on them.
    if (!(node.mesh.flags & MESH_VERTEX_KEYFRAMES)) return f;
    box_of(node.mesh.positions, scale, 0.0f, f.box_min, f.box_max);
    for (const auto& p : node.mesh.positions) f.positions.push_back({p[0] * scale, p[1] * scale, p[2] * scale});
    f.normals = node.mesh.normals;
    // Leaves exactly one normal per position: missing ones point up the y axis, surplus ones are
    // cut.
    f.normals.resize(node.mesh.positions.size(), {0.0f, 1.0f, 0.0f});
    return f;
}

AnimationSourceBlock rigid_block(const ModelSourceNode& node)
{
    AnimationSourceBlock b;
    // This must test the same flag as rigid_frame, which fills in positions and normals only for
    // such meshes.
    b.vertex_frames = (node.mesh.flags & MESH_VERTEX_KEYFRAMES) != 0;
    b.flags = (node.mesh.flags & MESH_PACKED ? 1u : 0u) | (node.mesh.flags & MESH_INDEXED_NORMALS ? 2u : 0u);
    return b;
}

// ---- The marine ----

// The turns of the figure's bones (degrees about x, the side-to-side axis, then about z) and how far the
// pelvis rises, for one frame.
struct Stance {
    // Keyed by bone name. A bone without an entry does not turn, and a name the mesh lacks is
    // ignored by pose_of.
    std::map<std::string, float> pitch, roll;
    float rise = 0.0f;
};

Stance idle(int f)
{
    // One wave takes 12 frames, so frame 12 would equal frame 0 and the loop closes. At frame 3
    // the wave is 1: the spine turns 2 degrees and the pelvis rises 0.005.
    const float a = std::sin(2.0f * kPi * float(f) / 12.0f);
    Stance s;
    s.pitch["spine"] = 2.0f * a;
    s.pitch["head"] = -1.5f * a;
    s.roll["l_upperarm"] = -6.0f - 2.0f * a;
    s.roll["r_upperarm"] = 6.0f + 2.0f * a;
    s.pitch["l_forearm"] = s.pitch["r_forearm"] = -8.0f;
    s.rise = 0.005f * a;
    return s;
}

Stance walk(int f)
{
    // One stride takes 16 frames. At frame 4 swing is 1: the left thigh is at 28 degrees, the
    // right at -28, the right shin bends to -30 and the left stays straight.
    const float phase = 2.0f * kPi * float(f) / 16.0f;
    const float swing = std::sin(phase);
    Stance s;
    s.pitch["l_thigh"] = 28.0f * swing;
    s.pitch["r_thigh"] = -28.0f * swing;
    s.pitch["l_shin"] = -30.0f * std::max(0.0f, -swing);
    s.pitch["r_shin"] = -30.0f * std::max(0.0f, swing);
    // Each arm swings against the leg on its own side.
    s.pitch["l_upperarm"] = -22.0f * swing;
    s.pitch["r_upperarm"] = 22.0f * swing;
    s.pitch["l_forearm"] = s.pitch["r_forearm"] = -15.0f;
    s.roll["l_upperarm"] = -5.0f;
    s.roll["r_upperarm"] = 5.0f;
    s.pitch["spine"] = 4.0f;
    // Twice the phase gives two rises per stride: 0.03 at frames 0 and 8, -0.03 at frames 4 and
    // 12.
    s.rise = 0.03f * std::cos(2.0f * phase);
    return s;
}

// Three parallel lists, indexed by the bone's place in the mesh.
struct Skeleton {
    std::vector<Vector> joints; // model frame
    std::vector<int> parents;
    std::vector<Matrix> binds;
};

Skeleton skeleton_of(const ModelSourceMesh& mesh)
{
    Skeleton k;
    for (const ModelSourceBone& b : mesh.bones) {
        // Takes the bind matrix as a pure move of the joint to the origin, so the joint is its
        // negated translation: a bind y of -1.2 means a joint at height 1.2.
        k.joints.emplace_back(-b.bind[12], -b.bind[13], -b.bind[14]);
        k.parents.push_back(b.parent);
        Matrix bind;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) bind.m[r][c] = b.bind[r * 4 + c];
        k.binds.push_back(bind);
    }
    return k;
}

// Each bone's model-space pose: its turn about its joint, carried by its parent's pose.
std::vector<Matrix> pose_of(const ModelSourceMesh& mesh, const Skeleton& k, const Stance& s)
{
    std::vector<Matrix> poses(mesh.bones.size());
    for (std::size_t i = 0; i < mesh.bones.size(); ++i) {
        Matrix local;
        const std::string& name = mesh.bones[i].name;
        // Roll goes in before pitch; turns about different axes do not commute, so swapping them
        // changes the pose.
        if (auto it = s.roll.find(name); it != s.roll.end()) local.RotateLocalZ(it->second);
        if (auto it = s.pitch.find(name); it != s.pitch.end()) local.RotateLocalX(it->second);
        const int parent = k.parents[i];
        // The parent's pose already holds the parent's place, so a child adds only the difference:
        // joints at heights 1.0 and 1.5 give an offset of 0.5.
        Vector offset = parent < 0 ? k.joints[i] : k.joints[i].Minus(k.joints[std::size_t(parent)]);
        // The rise goes to parentless bones only; the others inherit it, and adding it to each
        // would stack it along the chain.
        if (parent < 0) offset.y += s.rise;
        local.SetTranslation(offset);
        // Bones come after their parents.
        poses[i] = parent < 0 ? local : poses[std::size_t(parent)].Product(local);
    }
    return poses;
}

AnimationSourceChunk marine_chunk(const ModelSource& model, int frames, int rate, Stance (*stance)(int), bool morph)
{
    const ModelSourceMesh& body = model.root.mesh;
    const Skeleton k = skeleton_of(body);
    std::vector<const ModelSourceNode*> nodes;
    pre_order(model.root, nodes);
    AnimationSourceChunk chunk;
    chunk.rate = rate;
    AnimationSourceBlock skin;
    skin.skinned = true;
    std::vector<AnimationSourceBlock> rigid;
    // Node 0 is the root, whose mesh is the skin, so the rigid blocks start at node 1 and sit at
    // index n - 1.
    for (std::size_t n = 1; n < nodes.size(); ++n) rigid.push_back(rigid_block(*nodes[n]));
    // Bone 0 stands in when the mesh has no "r_forearm".
    std::size_t hand = 0;
    for (std::size_t i = 0; i < body.bones.size(); ++i)
        if (body.bones[i].name == "r_forearm") hand = i;
    for (int f = 0; f < frames; ++f) {
        const std::vector<Matrix> poses = pose_of(body, k, stance(f));
        AnimationSourceFrame frame;
        // The box is made from the unposed positions and is the same on each frame; the margin
        // leaves room for limbs that turn out of it.
        box_of(body.positions, 1.0f, 0.3f, frame.box_min, frame.box_max);
        for (const Matrix& m : poses) {
            Vector scale, translation;
            Quaternion rotation;
            // The scale is dropped, since the poses are built from turns and moves alone.
            matrix_decompose(m, scale, rotation, translation);
            frame.rotations.push_back(rotation);
            frame.translations.push_back(translation);
        }
        skin.frames.push_back(frame);
        // The weapon point goes with the right hand.
        const Matrix hand_moves = poses[hand].Product(k.binds[hand]);
        // The bind takes a point into the bone's space and the pose brings it back moved. With no
        // turn and no rise the two cancel and the node keeps its pivot. Each node below the root
        // follows the hand this way.
        for (std::size_t n = 1; n < nodes.size(); ++n)
            rigid[n - 1].frames.push_back(rigid_frame(*nodes[n], hand_moves.Product(pivot_of(*nodes[n])), 1.0f));
    }
    chunk.blocks.push_back(skin);
    chunk.blocks.insert(chunk.blocks.end(), rigid.begin(), rigid.end());
    if (morph) {
        // The walk wears its armour a little fuller.
        chunk.extension_word = "EXT1";
        AnimationSourceExtension e;
        e.bone_matrices = k.binds;
        // Scaled slightly more than the morph's 1.04, plus a margin. The morph widens x and z
        // only, so 0.5 becomes 0.52 while the height stays.
        box_of(body.positions, 1.05f, 0.01f, e.box_min, e.box_max);
        for (const auto& p : body.positions) e.morph_positions.push_back({p[0] * 1.04f, p[1], p[2] * 1.04f});
        e.morph_normals = body.normals;
        e.morph_normals.resize(body.positions.size(), {0.0f, 1.0f, 0.0f});
        chunk.extension = e;
    }
    return chunk;
}

// ---- The station ----

AnimationSourceChunk station_chunk(const ModelSource& model, int frames, int rate,
                                   const std::function<void(const ModelSourceNode&, int, Matrix&, float&)>& move)
{
    std::vector<const ModelSourceNode*> nodes;
    pre_order(model.root, nodes);
    AnimationSourceChunk chunk;
    chunk.rate = rate;
    // The root gets a block here too, as nothing is skinned.
    for (const ModelSourceNode* node : nodes) {
        AnimationSourceBlock b = rigid_block(*node);
        for (int f = 0; f < frames; ++f) {
            Matrix placed = pivot_of(*node);
            float scale = 1.0f;
            // Each frame starts again from the pivot and a scale of 1, so the callback gives an
            // offset from rest for frame f, not a step from the frame before.
            move(*node, f, placed, scale);
            b.frames.push_back(rigid_frame(*node, placed, scale));
        }
        chunk.blocks.push_back(b);
    }
    return chunk;
}

void add(std::vector<BuiltModel>& out, const std::string& folder, const std::string& name,
         const std::vector<std::uint8_t>& bytes)
{
    out.push_back(BuiltModel{name, folder, bytes});
}

} // namespace

void make_demo_animation(const std::string& model_name, const ModelSource& model, const std::string& folder,
                         std::vector<BuiltModel>& out)
{
    if (model_name == "MARINE.3D") {
        AnimationListSource list;
        list.comments = {"; the marine: standing and walking, then the gear record's postures, gaits, throws,",
                         "; deaths and gestures (no backward run: the run stands in), and the pistol's own set"};
        list.sequences = {{"m0", "idle"}, {"m1", "walk"}};
        std::vector<std::uint8_t> frames = animation_chunk_write(marine_chunk(model, 12, 10, idle, false), true);
        const std::vector<std::uint8_t> walking = animation_chunk_write(marine_chunk(model, 16, 15, walk, true), true);
        frames.insert(frames.end(), walking.begin(), walking.end());
        // The 12 idle and 16 walk frames just joined.
        list.total_frames = 28;
        // Six frames cover half of the idle wave, which is back at zero at frame 6. This chunk and
        // the next are built once and their bytes repeated for each name below.
        const std::vector<std::uint8_t> still = animation_chunk_write(marine_chunk(model, 6, 10, idle, false), true);
        const std::vector<std::uint8_t> moving = animation_chunk_write(marine_chunk(model, 8, 15, walk, false), true);
        static const char* const still_names[] = {
            "StandIdle", "StandReady", "CrouchIdle", "CrouchReady", "ProneIdle", "ProneReady", "Jump", "Float",
            "FlyIdle", "FlyReady", "StandGrenadeThrow", "CrouchGrenadeThrow", "ProneGrenadeThrow", "Die1", "Die2",
            "Die3", "Die4", "SaluteAT", "WaveAT", "StayThere", "FollowMe", "StandReadypst", "CrouchReadypst"};
        static const char* const moving_names[] = {"Walk", "WalkLeft", "WalkRight", "WalkBack", "Run", "CrouchWalk",
                                                   "ProneWalk", "Swim", "FlyWalk", "Walkpst", "Runpst"};
        // m0 and m1 are taken. The 23 still names run from m2 to m24 and the 11 moving ones from
        // m25 to m35.
        int n = 2;
        for (const char* name : still_names) {
            // Row, bytes and frame count go together; a change to one alone would put the list out
            // of step with the data. The total ends at 28 + 23 * 6 + 11 * 8 = 254.
            list.sequences.push_back({"m" + std::to_string(n++), name});
            frames.insert(frames.end(), still.begin(), still.end());
            list.total_frames += 6;
        }
        for (const char* name : moving_names) {
            list.sequences.push_back({"m" + std::to_string(n++), name});
            frames.insert(frames.end(), moving.begin(), moving.end());
            list.total_frames += 8;
        }
        const std::string text = animation_list_write(list);
        add(out, folder, "MARINE.ini", std::vector<std::uint8_t>(text.begin(), text.end()));
        add(out, folder, "MARINE.3DM", frames);
        return;
    }
    if (model_name.rfind("FLOCK_", 0) == 0) {
        // The flock animals: 0 still, 1 at rest (the head dips), 2 moving (limbs, wings or tail swing).
        const std::string base = model_name.substr(0, model_name.rfind('.'));
        AnimationListSource list;
        list.file_form = true;
        list.file_form_line = "[flock]";
        list.comments = {"; still, at rest, moving"};
        list.sequences = {{base + "_still", "still"}, {base + "_rest", "rest"}, {base + "_move", "move"}};
        const std::string text = animation_list_write(list);
        add(out, folder, base + ".ini", std::vector<std::uint8_t>(text.begin(), text.end()));
        // A single frame whose callback does nothing: each node at its pivot.
        const AnimationSourceChunk still = station_chunk(model, 1, 8, [](const ModelSourceNode&, int, Matrix&, float&) {});
        const AnimationSourceChunk rest =
            station_chunk(model, 8, 4, [](const ModelSourceNode& node, int f, Matrix& placed, float&) {
                if (node.mesh.name != "head") return;
                Vector t = placed.GetTranslation();
                // The dip is zero at frames 0 and 7 and deepest around the middle: frame 3 lowers
                // the head by about 0.097.
                t.y -= 0.1f * std::sin(kPi * float(f) / 7.0f);
                placed.SetTranslation(t);
            });
        const AnimationSourceChunk move =
            station_chunk(model, 8, 12, [](const ModelSourceNode& node, int f, Matrix& placed, float&) {
                const std::string& name = node.mesh.name;
                // The period equals the frame count: 1 at frame 2, -1 at frame 6, and frame 8
                // would repeat frame 0.
                const float swing = std::sin(2.0f * kPi * float(f) / 8.0f);
                Vector t = placed.GetTranslation();
                // Diagonal limbs move together and against the other pair, as in a trot.
                if (name == "limb_fl" || name == "limb_br") t.z += 0.15f * swing;
                else if (name == "limb_fr" || name == "limb_bl") t.z -= 0.15f * swing;
                else if (name == "wing_l" || name == "wing_r") t.y += 0.12f * swing;
                else if (name == "tail") t.x += 0.08f * swing;
                placed.SetTranslation(t);
            });
        add(out, folder, base + "_still.3D", animation_chunk_write(still, false));
        add(out, folder, base + "_rest.3D", animation_chunk_write(rest, false));
        add(out, folder, base + "_move.3D", animation_chunk_write(move, false));
        return;
    }
    if (model_name == "STATION.3D") {
        AnimationListSource list;
        list.file_form = true;
        list.file_form_line = "[station]";
        list.comments = {"; each sequence in a file of its own"};
        list.sequences = {{"st_open", "open"}, {"st_pulse", "pulse"}};
        const std::string text = animation_list_write(list);
        add(out, folder, "STATION.ini", std::vector<std::uint8_t>(text.begin(), text.end()));
        // The door slides up by its height over eight frames.
        const AnimationSourceChunk open =
            station_chunk(model, 9, 8, [](const ModelSourceNode& node, int f, Matrix& placed, float&) {
                // Frame 0 is shut and each later frame adds 2, so nine frames give eight steps and
                // a final lift of 16.
                if (node.mesh.name != "door") return;
                Vector t = placed.GetTranslation();
                t.y += 2.0f * float(f);
                placed.SetTranslation(t);
            });
        // The beacon's lamp swells to half again its size and back.
        const AnimationSourceChunk pulse =
            station_chunk(model, 8, 8, [](const ModelSourceNode& node, int f, Matrix&, float& scale) {
                // Size 1 at frames 0 and 7, about 1.49 at frame 3. The scale shows only because
                // rigid_frame applies it to vertex-keyframed meshes.
                if (node.mesh.name == "beacon_lamp") scale = 1.0f + 0.5f * std::sin(kPi * float(f) / 7.0f);
            });
        // The names before the extension must match the list's sequence names above.
        add(out, folder, "st_open.3D", animation_chunk_write(open, false));
        add(out, folder, "st_pulse.3D", animation_chunk_write(pulse, false));
    }
}
