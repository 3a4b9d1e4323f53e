// The animation storage of a mesh: the frames of each sequence read from the animation stream, the pose
// step between two frames (interpolated vertices of a vertex-keyframed mesh, the bones of a skinned
// one, a skinned sequence's morph target) and the quaternion operations behind it.
#include "models/mesh.h"

#include "gfx/null_message_sink.h"
#include "models/skinned_mesh_renderer.h"
#include "platform/byte_reader.h"

#include <algorithm>
#include <cmath>

namespace {

float read_f(ByteReader& in)
{
    return in.f32();
}

// The frame's keyframe matrix: axes 0..2 and the translation, three floats each; the axes normalised.
Matrix read_frame_matrix(ByteReader& in)
{
    // Only three of the four columns come from the stream; the fourth keeps what the Matrix
    // constructor put there. The frame takes 48 bytes.
    Matrix m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) m.m[r][c] = read_f(in);
    m.NormalizeAxes();
    return m;
}

// Undoes the 11 + 11 + 10 bit packing: x sits in the top bits, z in the low ten, and each step
// count is scaled and moved by the box minimum. With scale 0.5 and minimum -1 on every axis, the
// word 4197380 holds the steps 2, 3 and 4 and gives (0, 0.5, 1).
void unpack(std::uint32_t w, const float scale[3], const float minimum[3], float out[3])
{
    out[0] = static_cast<float>(w >> 21 & 0x7ffu) * scale[0] + minimum[0];
    out[1] = static_cast<float>(w >> 10 & 0x7ffu) * scale[1] + minimum[1];
    out[2] = static_cast<float>(w & 0x3ffu) * scale[2] + minimum[2];
}

// A mesh whose name begins with '~' has shorter frames in the stream. Both readers ask this to
// know which fields to take, so a different answer would shift everything read after the first
// matrix.
bool frame_data_only(const std::string& name)
{
    return !name.empty() && name[0] == '~';
}

} // namespace

// ---- Quaternions ----

float FloatAcos(float v)
{
    // Rounding can push the dot product of two unit quaternions slightly above 1, where acos would
    // return NaN; the clamp turns that into an angle of 0.
    return std::acos(std::clamp(v, -1.0f, 1.0f));
}

float FloatSin(float v)
{
    return std::sin(v);
}

// Expects a unit quaternion. With z = w = 0.7071 the first row becomes (0, -1, 0), so a row vector
// along x turns to -y. The fresh value (0, 1, 0, 0) is a half turn about y, not the identity.
Matrix Quaternion::ToMatrix() const
{
    Matrix m;
    m.m[0][0] = 1.0f - 2.0f * (y * y + z * z);
    m.m[0][1] = 2.0f * (x * y - w * z);
    m.m[0][2] = 2.0f * (x * z + w * y);
    m.m[1][0] = 2.0f * (x * y + w * z);
    m.m[1][1] = 1.0f - 2.0f * (x * x + z * z);
    m.m[1][2] = 2.0f * (y * z - w * x);
    m.m[2][0] = 2.0f * (x * z - w * y);
    m.m[2][1] = 2.0f * (y * z + w * x);
    m.m[2][2] = 1.0f - 2.0f * (x * x + y * y);
    return m;
}

Quaternion Quaternion::Slerp(const Quaternion& q1, const Quaternion& q2, float t)
{
    Quaternion b = q2;
    float d = q1.x * q2.x + q1.y * q2.y + q1.z * q2.z + q1.w * q2.w;
    // q and -q describe the same rotation, so turning q2's sign round changes only the path taken.
    // At t = 1 the result may therefore be -q2.
    if (d < 0.0f) {
        b = Quaternion{-q2.x, -q2.y, -q2.z, -q2.w};
        d = -d;
    }
    float s1, s2;
    // Close together, the sine of the angle nears zero and the division below would lose its
    // accuracy or divide by zero. The threshold is an angle of about 0.8 degrees. At a right angle
    // with t = 0.5 both weights are 0.7071.
    if (1.0f - d > 0.0001f) {
        const float theta = FloatAcos(d);
        const float s = FloatSin(theta);
        s1 = FloatSin((1.0f - t) * theta) / s;
        s2 = FloatSin(t * theta) / s;
    } else {
        s1 = 1.0f - t;
        s2 = t;
    }
    return Quaternion{s1 * q1.x + s2 * b.x, s1 * q1.y + s2 * b.y, s1 * q1.z + s2 * b.z, s1 * q1.w + s2 * b.w};
}

bool matrix_decompose(const Matrix& m, Vector& scale, Quaternion& rotation, Vector& translation)
{
    translation = m.GetTranslation();
    Vector axes[3] = {m.GetRow0(), m.GetRow1(), m.GetRow2()};
    float s[3];
    for (int i = 0; i < 3; ++i) s[i] = axes[i].Length();
    // The outputs are set before the length test, so a caller that ignores a false result still
    // gets the identity and the measured lengths.
    rotation = Quaternion{0.0f, 0.0f, 0.0f, 1.0f};
    scale = Vector(s[0], s[1], s[2]);
    if (s[0] == 0.0f || s[1] == 0.0f || s[2] == 0.0f) return false;
    // A mirrored matrix keeps a proper rotation by turning the x axis round.
    if (axes[0].Cross(axes[1]).Dot(axes[2]) < 0.0f) s[0] = -s[0];
    scale = Vector(s[0], s[1], s[2]);
    float r[3][3];
    for (int i = 0; i < 3; ++i) {
        // Dividing the x row by its negated length also turns the row round. That leaves a
        // determinant of +1, which a quaternion needs because it cannot hold a reflection.
        r[i][0] = axes[i].x / s[i];
        r[i][1] = axes[i].y / s[i];
        r[i][2] = axes[i].z / s[i];
    }
    // The inverse of ToMatrix, from its largest diagonal term for accuracy.
    const float trace = r[0][0] + r[1][1] + r[2][2];
    Quaternion q;
    // The trace of a rotation is 4w² - 1, so a positive one means w is large enough to divide by.
    // The identity has trace 3, which gives k = 4 and w = 1.
    if (trace > 0.0f) {
        const float k = std::sqrt(trace + 1.0f) * 2.0f; // 4w
        q.w = 0.25f * k;
        q.x = (r[2][1] - r[1][2]) / k;
        q.y = (r[0][2] - r[2][0]) / k;
        q.z = (r[1][0] - r[0][1]) / k;
    } else if (r[0][0] > r[1][1] && r[0][0] > r[2][2]) {
        const float k = std::sqrt(1.0f + r[0][0] - r[1][1] - r[2][2]) * 2.0f; // 4x
        q.w = (r[2][1] - r[1][2]) / k;
        q.x = 0.25f * k;
        q.y = (r[0][1] + r[1][0]) / k;
        q.z = (r[0][2] + r[2][0]) / k;
    } else if (r[1][1] > r[2][2]) {
        const float k = std::sqrt(1.0f + r[1][1] - r[0][0] - r[2][2]) * 2.0f; // 4y
        q.w = (r[0][2] - r[2][0]) / k;
        q.x = (r[0][1] + r[1][0]) / k;
        q.y = 0.25f * k;
        q.z = (r[1][2] + r[2][1]) / k;
    } else {
        const float k = std::sqrt(1.0f + r[2][2] - r[0][0] - r[1][1]) * 2.0f; // 4z
        q.w = (r[1][0] - r[0][1]) / k;
        q.x = (r[0][2] + r[2][0]) / k;
        q.y = (r[1][2] + r[2][1]) / k;
        q.z = 0.25f * k;
    }
    rotation = q;
    return true;
}

// ---- Storage and reading ----

void Mesh::AllocateAnimation(int sequences_wanted, int frames_wanted)
{
    // A count of zero or less leaves existing storage and counters as they were. Otherwise the
    // skinned byte, the flags and position_count must already be final, since they decide which
    // arrays are made and how large.
    if (sequences_wanted <= 0 || frames_wanted <= 0) return;
    const std::size_t m = static_cast<std::size_t>(frames_wanted);
    const std::size_t positions_per_frame = static_cast<std::size_t>(std::max(position_count, 0));
    sequences.assign(static_cast<std::size_t>(sequences_wanted), MeshSequence{});
    // The table is filled from its first record on: a count from the mesh header would run past it.
    sequence_count = 0;
    // During reading this is the index of the next free frame, not half of a pose.
    frame_b = 0;
    frame_matrices.assign(m, Matrix());
    frame_box_min.assign(m * 3, 0.0f);
    frame_box_max.assign(m * 3, 0.0f);
    // Bone arrays are sized later, frame by frame, in ReadSkinnedFrames. The vertex arrays below
    // are not used by a skinned mesh.
    if (skinned) {
        skin_frames.assign(m, SkinFrame{});
        return;
    }
    if (!(flags & MESH_VERTEX_KEYFRAMES)) return;
    frame_pack_scales.assign(m * 3, 0.0f);
    // The layout follows the mesh's own flags, not the stream's; ReadFrames converts whatever the
    // stream holds into this form.
    if (flags & MESH_PACKED)
        frame_packed_positions.assign(m * positions_per_frame, 0u);
    else
        frame_positions.assign(m * positions_per_frame * 3, 0.0f);
    if (flags & MESH_INDEXED_NORMALS)
        frame_normal_indices.assign(m * positions_per_frame, 0);
    else
        frame_normals.assign(m * positions_per_frame * 3, 0.0f);
}

// The caller must have checked that a record is free, as the index is not tested here. end_frame
// is exclusive: with the cursor at 10 and k = 5 the sequence covers 10 to 14, end_frame is 15 and
// the next one starts at 15.
void Mesh::CountSequence(int k)
{
    MeshSequence& s = sequences[static_cast<std::size_t>(sequence_count)];
    s.first_frame = static_cast<std::int16_t>(frame_b);
    frame_b += k;
    s.end_frame = static_cast<std::int16_t>(frame_b);
    ++sequence_count;
}

bool Mesh::ReadFrames(ByteReader& in, int k)
{
    if (!in.ok()) return false;
    if (skinned) return ReadSkinnedFrames(in, k);
    // Room is checked before a byte is taken. With 30 frames stored and the cursor at 20, k = 10
    // fits and k = 11 is refused.
    if (k <= 0 || static_cast<std::size_t>(sequence_count) >= sequences.size() || frame_b < 0 ||
        frame_b + k > FrameCapacity())
        return false;
    // One flags word precedes all k frames and describes how the stream stores positions and
    // normals. The skinned path reads no such word.
    const std::uint32_t data_flags = in.u32();
    const bool data_packed = (data_flags & 1u) != 0;
    const bool data_indexed = (data_flags & 2u) != 0;
    const bool mesh_packed = (flags & MESH_PACKED) != 0;
    const bool mesh_indexed = (flags & MESH_INDEXED_NORMALS) != 0;
    const bool vertex_frames = (flags & MESH_VERTEX_KEYFRAMES) && !frame_data_only(name);
    const std::size_t pc = static_cast<std::size_t>(std::max(position_count, 0));
    if (vertex_frames) {
        if (mesh_packed && !data_packed) NullMessageSink::Log("Mesh is packed, animation is not!");
        if (!mesh_packed && data_packed) NullMessageSink::Log("Mesh is NOT packed, animation IS!");
        if (mesh_indexed && !data_indexed) NullMessageSink::Log("Mesh normals INDEXED, animation is NOT!");
        if (!mesh_indexed && data_indexed) NullMessageSink::Log("Mesh NOT indexed, animation IS!");
    }

    // The cursor stays put while frames are stored and moves only in CountSequence, so a failure
    // halfway leaves the table and the cursor unchanged.
    for (int f = frame_b; f < frame_b + k; ++f) {
        const std::size_t fi = static_cast<std::size_t>(f);
        frame_matrices[fi] = read_frame_matrix(in);
        // A frame without vertex data ends after its matrix; the 12 bytes skipped at the end of
        // the loop belong to vertex frames only.
        if (!vertex_frames) continue;
        float* minimum = &frame_box_min[fi * 3];
        float* maximum = &frame_box_max[fi * 3];
        for (int c = 0; c < 3; ++c) minimum[c] = read_f(in);
        for (int c = 0; c < 3; ++c) maximum[c] = read_f(in);
        float* scale = &frame_pack_scales[fi * 3];
        // Needed even when the mesh is unpacked, because packed stream data is decoded with this
        // scale.
        ComputePackScale(minimum, maximum, scale);
        const std::size_t at = fi * pc;
        for (std::size_t p = 0; p < pc; ++p) {
            if (mesh_packed) {
                if (data_packed) {
                    frame_packed_positions[at + p] = in.u32();
                } else {
                    // Braced initialisers are evaluated from left to right, so x, y and z leave
                    // the stream in order; function arguments would not promise that.
                    float v[3] = {read_f(in), read_f(in), read_f(in)};
                    frame_packed_positions[at + p] = PackPosition(v, minimum, maximum);
                }
            } else {
                float* out = &frame_positions[(at + p) * 3];
                if (data_packed)
                    unpack(in.u32(), scale, minimum, out);
                else
                    for (int c = 0; c < 3; ++c) out[c] = read_f(in);
            }
        }
        // Normals follow as a block after all positions of the frame, hence a second loop over the
        // same positions.
        for (std::size_t p = 0; p < pc; ++p) {
            if (mesh_indexed) {
                if (data_indexed) {
                    const std::uint16_t index = in.u16();
                    // AnimateVertices looks the entry up without a range check, so an index of 812
                    // or more must be replaced by 0 here.
                    frame_normal_indices[at + p] = index < normal_table_size ? index : 0;
                } else {
                    float v[3] = {read_f(in), read_f(in), read_f(in)};
                    frame_normal_indices[at + p] = static_cast<std::uint16_t>(nearest_normal_index(v));
                }
            } else {
                float* out = &frame_normals[(at + p) * 3];
                if (data_indexed) {
                    const std::uint16_t index = in.u16();
                    const auto& n = normal_table[index < normal_table_size ? index : 0];
                    for (int c = 0; c < 3; ++c) out[c] = n[static_cast<std::size_t>(c)];
                } else {
                    for (int c = 0; c < 3; ++c) out[c] = read_f(in);
                }
            }
        }
        in.skip(12);
        if (!in.ok()) return false;
    }
    // Frames with only a matrix skip the test inside the loop, so a failed read among them is
    // caught here, before the sequence is counted.
    if (!in.ok()) return false;
    CountSequence(k);
    return true;
}

bool Mesh::ReadSkinnedFrames(ByteReader& in, int k)
{
    if (!in.ok()) return false;
    // Both arrays are checked because each frame writes to both; skin_frames is filled only if the
    // mesh was already skinned when storage was allocated.
    if (k <= 0 || static_cast<std::size_t>(sequence_count) >= sequences.size() || frame_b < 0 ||
        frame_b + k > static_cast<int>(skin_frames.size()) || frame_b + k > FrameCapacity())
        return false;
    const std::size_t bone_total = bones.size();
    for (int f = frame_b; f < frame_b + k; ++f) {
        const std::size_t fi = static_cast<std::size_t>(f);
        frame_matrices[fi] = read_frame_matrix(in);
        if (!frame_data_only(name)) {
            for (int c = 0; c < 3; ++c) frame_box_min[fi * 3 + static_cast<std::size_t>(c)] = read_f(in);
            for (int c = 0; c < 3; ++c) frame_box_max[fi * 3 + static_cast<std::size_t>(c)] = read_f(in);
        }
        // Each bone takes seven floats, 28 bytes, so 40 bones need 1120. Testing this first avoids
        // sizing the arrays for data that is not there.
        if (bone_total * 28 > in.remaining()) return false;
        SkinFrame& frame = skin_frames[fi];
        frame.rotations.resize(bone_total);
        frame.translations.resize(bone_total);
        for (std::size_t b = 0; b < bone_total; ++b) {
            Quaternion& q = frame.rotations[b];
            q.x = read_f(in);
            q.y = read_f(in);
            q.z = read_f(in);
            q.w = read_f(in);
            Vector& t = frame.translations[b];
            t.x = read_f(in);
            t.y = read_f(in);
            t.z = read_f(in);
        }
        // sequence_count is still the index of the sequence being read, as CountSequence raises it
        // afterwards. PoseBones and MorphStep use this number to find the sequence's matrices and
        // morph target.
        frame.sequence = sequence_count;
        if (!in.ok()) return false;
    }
    CountSequence(k);
    return true;
}

// ---- Posing ----

void Mesh::AnimateVertices(int a, int b, float t)
{
    if (skinned) {
        // With the palette on, the matrix form is used and an unchanged pose is skipped; without
        // it the quaternion form is computed on every call.
        BlendFrames(a, b, t, !SkinnedMeshRenderer::Instance()->palette);
        return;
    }
    // The pose is recorded even when nothing can be posed below. This overwrites the cursor the
    // readers use, so all sequences must be read before the first pose.
    frame_a = a;
    frame_b = b;
    blend = t;
    // Without a sequence read there are no frames to pose from (the storage holds zeros).
    if (sequence_count <= 0 || sequences.empty() || !(flags & MESH_VERTEX_KEYFRAMES) || frame_data_only(name)) return;
    const int frames = FrameCapacity();
    if (a < 0 || b < 0 || a >= frames || b >= frames) return;
    const bool packed = (flags & MESH_PACKED) != 0;
    const bool indexed = (flags & MESH_INDEXED_NORMALS) != 0;
    const std::size_t pc = static_cast<std::size_t>(std::max(position_count, 0));
    const std::size_t fa = static_cast<std::size_t>(a), fb = static_cast<std::size_t>(b);
    for (std::size_t v = 0; v < vertices.size() && v < vertex_positions.size(); ++v) {
        // Frames are stored per position, and several drawable vertices may share one. With 100
        // positions, position 7 of frame 2 is entry 207, whose floats start at 621.
        const std::size_t p = vertex_positions[v];
        if (p >= pc) continue;
        float pa[3], pb[3], na[3], nb[3];
        if (packed) {
            // Each frame has its own box and scale, so step counts of two frames cannot be mixed
            // directly; both are unpacked first.
            unpack(frame_packed_positions[fa * pc + p], &frame_pack_scales[fa * 3], &frame_box_min[fa * 3], pa);
            unpack(frame_packed_positions[fb * pc + p], &frame_pack_scales[fb * 3], &frame_box_min[fb * 3], pb);
        } else {
            for (int c = 0; c < 3; ++c) {
                pa[c] = frame_positions[(fa * pc + p) * 3 + static_cast<std::size_t>(c)];
                pb[c] = frame_positions[(fb * pc + p) * 3 + static_cast<std::size_t>(c)];
            }
        }
        if (indexed) {
            const auto& ta = normal_table[frame_normal_indices[fa * pc + p]];
            const auto& tb = normal_table[frame_normal_indices[fb * pc + p]];
            for (int c = 0; c < 3; ++c) {
                na[c] = ta[static_cast<std::size_t>(c)];
                nb[c] = tb[static_cast<std::size_t>(c)];
            }
        } else {
            for (int c = 0; c < 3; ++c) {
                na[c] = frame_normals[(fa * pc + p) * 3 + static_cast<std::size_t>(c)];
                nb[c] = frame_normals[(fb * pc + p) * 3 + static_cast<std::size_t>(c)];
            }
        }
        MeshVertex& out = vertices[v];
        for (int c = 0; c < 3; ++c) {
            out.position[c] = pa[c] + t * (pb[c] - pa[c]);
            out.normal[c] = na[c] + t * (nb[c] - na[c]);
        }
    }
    UploadVertices();
    // Mixing the corners with the same t keeps the mixed positions inside for t from 0 to 1, as
    // each frame's positions lie within that frame's box.
    for (int c = 0; c < 3; ++c) {
        const float lo = frame_box_min[fa * 3 + static_cast<std::size_t>(c)];
        const float hi = frame_box_max[fa * 3 + static_cast<std::size_t>(c)];
        box_min[c] = lo + t * (frame_box_min[fb * 3 + static_cast<std::size_t>(c)] - lo);
        box_max[c] = hi + t * (frame_box_max[fb * 3 + static_cast<std::size_t>(c)] - hi);
    }
}

void Mesh::BlendFrames(int a, int b, float t, bool forced)
{
    // The comparison is exact on purpose of equality: any change of frame or blend poses again.
    if (!forced && a == frame_a && b == frame_b && t == blend) return;
    if (!forced) {
        InterpolateFrame(a, b, t);
        return;
    }
    PoseBones(a, b, t, true);
    MorphStep(a);
}

void Mesh::InterpolateFrame(int a, int b, float t)
{
    PoseBones(a, b, t, false);
    MorphStep(a);
}

void Mesh::PoseBones(int a, int b, float t, bool quaternion_form)
{
    frame_a = a;
    frame_b = b;
    blend = t;
    const int frames = static_cast<int>(skin_frames.size());
    if (a < 0 || b < 0 || a >= frames || b >= frames) return;
    const SkinFrame& fa = skin_frames[static_cast<std::size_t>(a)];
    const SkinFrame& fb = skin_frames[static_cast<std::size_t>(b)];
    // The matrices of frame a's sequence replace the bind matrices only when there is one for
    // every bone. Frame a decides even if b belongs to another sequence.
    const std::vector<Matrix>* offsets = nullptr;
    if (fa.sequence >= 0 && static_cast<std::size_t>(fa.sequence) < sequences.size() &&
        sequences[static_cast<std::size_t>(fa.sequence)].bone_matrices.size() >= bones.size())
        offsets = &sequences[static_cast<std::size_t>(fa.sequence)].bone_matrices;
    for (std::size_t i = 0; i < bones.size(); ++i) {
        MeshBone& bone = bones[i];
        // A bone no vertex follows keeps its old pose.
        if (bone.influence_count == 0) continue;
        // A stored frame that was never filled has no rotations, so its bones are left alone.
        if (i >= fa.rotations.size() || i >= fb.rotations.size()) continue;
        const Quaternion rotation = Quaternion::Slerp(fa.rotations[i], fb.rotations[i], t);
        const Vector& ta = fa.translations[i];
        const Vector& tb = fb.translations[i];
        const Vector translation(tb.x * t + ta.x * (1.0f - t), tb.y * t + ta.y * (1.0f - t),
                                 tb.z * t + ta.z * (1.0f - t));
        Matrix pose = rotation.ToMatrix();
        pose.SetTranslation(translation);
        const Matrix& offset = offsets ? (*offsets)[i] : bone.bind_matrix;
        // Row vectors: the offset first, then the pose.
        bone.skinning_matrix = pose.Product(offset);
        // In the matrix form the bone's rotation and translation hold the interpolated pose
        // without the offset; in the quaternion form they hold the whole skinning transform.
        if (!quaternion_form) {
            bone.rotation = rotation;
            bone.translation[0] = translation.x;
            bone.translation[1] = translation.y;
            bone.translation[2] = translation.z;
            continue;
        }
        bone.pose_matrix = pose;
        Vector scale, moved;
        Quaternion turned;
        // The scale is dropped, as the quaternion form carries only a turn and a move. If an axis
        // has no length the turn is the identity.
        matrix_decompose(bone.skinning_matrix, scale, turned, moved);
        bone.rotation = turned;
        bone.translation[0] = moved.x;
        bone.translation[1] = moved.y;
        bone.translation[2] = moved.z;
    }
}

void Mesh::MorphStep(int a)
{
    if (a < 0 || static_cast<std::size_t>(a) >= skin_frames.size()) return;
    const std::int32_t s = skin_frames[static_cast<std::size_t>(a)].sequence;
    // The shape depends on the sequence alone, so frames within one sequence cost nothing here.
    // The initial -1 lets the first pose of a stored sequence through.
    if (s == last_morph_sequence) return;
    const MeshSequence* morph = nullptr;
    const std::size_t pc = static_cast<std::size_t>(std::max(position_count, 0));
    if (s >= 0 && static_cast<std::size_t>(s) < sequences.size()) {
        const MeshSequence& q = sequences[static_cast<std::size_t>(s)];
        // The emptiness test is separate because with no positions the size tests would pass on
        // empty arrays.
        if (!q.morph_positions.empty() && q.morph_positions.size() >= pc && q.morph_normals.size() >= pc * 3)
            morph = &q;
    }
    for (std::size_t v = 0; v < skinned_vertices.size() && v < vertices.size() && v < vertex_positions.size(); ++v) {
        SkinnedVertex& out = skinned_vertices[v];
        const std::size_t p = vertex_positions[v];
        if (morph && p < pc) {
            unpack(morph->morph_positions[p], morph->morph_pack_scale, morph->morph_box_min, out.position);
            for (int c = 0; c < 3; ++c) out.normal[c] = morph->morph_normals[p * 3 + static_cast<std::size_t>(c)];
        } else {
            // The rest shape can be taken from vertices because AnimateVertices leaves early for a
            // skinned mesh and does not overwrite them.
            for (int c = 0; c < 3; ++c) {
                out.position[c] = vertices[v].position[c];
                out.normal[c] = vertices[v].normal[c];
            }
        }
    }
    UploadVertices();
    last_morph_sequence = s;
}
