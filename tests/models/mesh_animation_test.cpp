// The animation frames of meshes and their poses: rigid frame blocks and their form conversions, the
// vertex keyframes between two frames, the bones of skinned meshes in both forms, the morph target, and
// the quaternion operations.
#include "animation_fixture.h"

#include "models/mesh.h"
#include "models/skinned_mesh_renderer.h"
#include "platform/byte_reader.h"

#include <algorithm>
#include <cmath>

namespace {

using MeshFrames = AnimationFilesTest;

// The frame block bytes of a chunk written without its size (after "ANIM", the count and the rate).
std::vector<std::uint8_t> block_bytes(const AnimationSourceBlock& block)
{
    // The writer only makes whole chunks, so the block is cut out of one. The first 12 bytes are
    // three four-byte fields and the last four follow the block. A reader over the result
    // therefore starts at the block's flags word, which is where Mesh::ReadFrames expects to
    // start.
    AnimationSourceChunk c;
    c.blocks = {block};
    std::vector<std::uint8_t> bytes = animation_chunk_write(c, false);
    return std::vector<std::uint8_t>(bytes.begin() + 12, bytes.end() - 4);
}

AnimationSourceBlock matrix_block(int frames)
{
    AnimationSourceBlock b;
    // Frame f lies f units along x, so a matrix read back names its own frame: x = 9 can only be
    // the tenth frame of a block.
    for (int f = 0; f < frames; ++f) b.frames.push_back(animation_frame(0.0f, float(f), 0.0f, 0.0f));
    return b;
}

// Frame f of a unit box scaled by 1 + f, every normal along z in frame 0 and along x in frame 1.
AnimationSourceBlock box_frames(std::uint32_t data_flags)
{
    AnimationSourceBlock b;
    // Marks the block as vertex keyframes rather than frame matrices. The flags beside it give the
    // form of the data: 1 for packed positions, 2 for indexed normals, as the cases of the
    // conversion test pair them.
    b.vertex_frames = true;
    b.flags = data_flags;
    for (int f = 0; f < 2; ++f) {
        AnimationSourceFrame frame;
        // Frame 0 spans -1 to 1 and frame 1 spans -2 to 2. The box and the positions grow by the
        // same factor, so a blend t between the two frames must give the scale 1 + t for both.
        const float s = 1.0f + float(f);
        for (int c = 0; c < 3; ++c) {
            frame.box_min[c] = -s;
            frame.box_max[c] = s;
        }
        for (const auto& p : box_mesh("x", 1.0f).positions) frame.positions.push_back({p[0] * s, p[1] * s, p[2] * s});
        // One normal for each of the eight positions. The two directions are at right angles, so a
        // blend shows in two components at once.
        frame.normals.assign(8, f == 0 ? std::array<float, 3>{0, 0, 1} : std::array<float, 3>{1, 0, 0});
        b.frames.push_back(frame);
    }
    return b;
}

// Reads three floats from v. A tolerance of 0 asks for exact equality, which the tests use where a
// value must come through without any conversion.
void expect_near(const float* v, std::array<float, 3> expected, float tolerance)
{
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(v[c], expected[std::size_t(c)], tolerance) << "component " << c;
}

Quaternion about_z(float degrees)
{
    // A quaternion holds the sine and cosine of half the angle, so the degrees are multiplied by
    // pi / 360 and not pi / 180. For 90 degrees a is about 0.785, and z and w are both about
    // 0.7071.
    const float a = degrees * 3.14159265f / 360.0f;
    return Quaternion{0.0f, 0.0f, std::sin(a), std::cos(a)};
}

Vector apply(const Matrix& m, const Vector& p)
{
    return m.TransformVector(p);
}

} // namespace

TEST(MeshFrameBlocks, SequencesFollowEachOtherAndATildeMeshReadsOnlyItsMatrices)
{
    Mesh mesh("body");
    // Room for two sequences and 15 frames, exactly the five and ten that follow. The third read
    // below therefore finds nothing left.
    mesh.AllocateAnimation(2, 15);
    std::vector<std::uint8_t> five = block_bytes(matrix_block(5)), ten = block_bytes(matrix_block(10));
    ByteReader a(five.data(), five.size()), b(ten.data(), ten.size());
    ASSERT_TRUE(mesh.ReadFrames(a, 5));
    ASSERT_TRUE(mesh.ReadFrames(b, 10));
    // The second sequence starts where the first one ended, and end_frame is one past its last
    // frame: 5 + 10 = 15. Frame 14 of the mesh is frame 14 - 5 = 9 of the second block, hence the
    // 9 along x.
    EXPECT_EQ(mesh.sequences[1].first_frame, 5);
    EXPECT_EQ(mesh.sequences[1].end_frame, 15);
    EXPECT_EQ(mesh.sequence_count, 2);
    EXPECT_EQ(mesh.frame_matrices[14].m[3][0], 9.0f);
    // A fresh reader over good bytes, because b has already been read to its end. The refusal must
    // come from the full table and not from a lack of input.
    ByteReader full(ten.data(), ten.size());
    EXPECT_FALSE(mesh.ReadFrames(full, 10)) << "the table is full";

    // A failed stream reads nothing.
    Mesh failed("body");
    failed.AllocateAnimation(1, 4);
    // Three bytes are too few even for the four-byte flags word. The failed read must leave the
    // sequence count at 0, so that no half-read sequence counts as loaded.
    ByteReader empty(five.data(), 3);
    EXPECT_FALSE(failed.ReadFrames(empty, 4));
    EXPECT_EQ(failed.sequence_count, 0);

    // Flagged for vertex keyframes, but named "~": the flags word and 48 bytes a frame.
    Mesh tilde("~hinge");
    tilde.flags = MESH_VERTEX_KEYFRAMES;
    tilde.position_count = 8;
    tilde.AllocateAnimation(1, 3);
    std::vector<std::uint8_t> three = block_bytes(matrix_block(3));
    // The extra bytes give a wrong read something to consume. Without them, an attempt to read
    // vertex data would merely run out of input; with them it shows as a position beyond 4 + 3 *
    // 48 = 148.
    three.resize(three.size() + 100, 0xAB);
    ByteReader t(three.data(), three.size());
    ASSERT_TRUE(tilde.ReadFrames(t, 3));
    EXPECT_EQ(t.pos(), 4u + 3u * 48u);
}

TEST_F(MeshFrames, VertexKeyframesConvertTheirFormAndInterpolate)
{
    struct Case {
        std::uint32_t mesh_flags, data_flags;
        const char* message;
        // The tolerances follow the lossy forms. Rows with packed positions on either side allow
        // 0.004 and rows with indexed normals 0.1, while the other values must be exact. A null
        // message means that mesh and data agree in form and nothing may be reported.
        float position_tolerance, normal_tolerance;
    };
    const Case cases[] = {
        {0, 0, nullptr, 0.0f, 0.0f},
        {MESH_PACKED, 0, "Mesh is packed, animation is not!", 0.004f, 0.0f},
        {0, 1, "Mesh is NOT packed, animation IS!", 0.004f, 0.0f},
        {MESH_INDEXED_NORMALS, 0, "Mesh normals INDEXED, animation is NOT!", 0.0f, 0.1f},
        {0, 2, "Mesh NOT indexed, animation IS!", 0.0f, 0.1f},
        {MESH_PACKED | MESH_INDEXED_NORMALS, 3, nullptr, 0.004f, 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message ? c.message : "the mesh's own form");
        // The messages gather across loads, so they are emptied for each case; otherwise the count
        // below would include those of earlier rows.
        animation_messages().clear();
        AnimationListSource list;
        list.total_frames = 2;
        list.sequences = {{"a", "pulse"}};
        AnimationSourceChunk chunk;
        chunk.blocks = {box_frames(c.data_flags)};
        // The list and the frame file share the model's base name and must be in place before
        // load, which is what gives the mesh its one sequence.
        files({{"beacon.ini", animation_list_write(list)}, {"beacon.3DM", frame_file({chunk})}});
        ModelSource source = box_model("beacon", 1.0f);
        source.root.mesh.flags = c.mesh_flags | MESH_VERTEX_KEYFRAMES;
        auto root = load(source, "beacon.3D");
        Mesh& mesh = *root->GetMesh();
        ASSERT_EQ(mesh.sequence_count, 1);
        if (c.message) {
            EXPECT_TRUE(said(c.message));
        }
        const std::size_t mentions = c.message ? 1u : 0u;
        // Each of the four form messages begins with "Mesh ", so counting that prefix also catches
        // a wrong or repeated one. A mismatch must be reported once, and matching forms not at
        // all.
        EXPECT_EQ(std::count_if(animation_messages().begin(), animation_messages().end(),
                                [](const std::string& m) { return m.rfind("Mesh ", 0) == 0; }),
                  std::ptrdiff_t(mentions));

        const std::vector<std::array<float, 3>> rest = box_mesh("x", 1.0f).positions;
        for (float t : {0.0f, 1.0f}) {
            // At t = 0 and t = 1 the result is one of the stored frames, so these passes check the
            // conversion of each frame apart from the mixing.
            mesh.AnimateVertices(0, 1, t);
            const float s = 1.0f + t;
            for (std::size_t v = 0; v < mesh.vertices.size(); ++v) {
                // A vertex finds its rest position through vertex_positions, since the vertices
                // are not in the order of the positions.
                const auto& p = rest[mesh.vertex_positions[v]];
                expect_near(mesh.vertices[v].position, {p[0] * s, p[1] * s, p[2] * s}, c.position_tolerance);
                expect_near(mesh.vertices[v].normal, t == 0.0f ? std::array<float, 3>{0, 0, 1} : std::array<float, 3>{1, 0, 0},
                            c.normal_tolerance);
            }
            // The box is compared exactly in the packed cases too: packing may shift a position
            // slightly, but must not touch the bounds.
            EXPECT_EQ(mesh.box_max[0], s);
        }
        if (c.mesh_flags == 0 && c.data_flags == 0) {
            mesh.AnimateVertices(0, 1, 0.5f);
            // Halfway between (0, 0, 1) and (1, 0, 0) the normal is the plain average and is not
            // brought back to unit length. The box is averaged likewise: (-1 + -2) / 2 = -1.5.
            expect_near(mesh.vertices[0].normal, {0.5f, 0.0f, 0.5f}, 0.0f);
            EXPECT_EQ(mesh.box_min[1], -1.5f);
            // The node's box follows its frames as it plays.
            root->PlaySequence(0, 1);
            root->SetSequenceFrame(0);
            root->AdvanceAnimation(0.05f);
            // The box edge runs from 1 to 2 between the frames, so 1.3 means that an advance of
            // 0.05 covered 0.3 of the step.
            EXPECT_NEAR(root->box_max.x, 1.3f, 1e-5f);
        }
        root.reset();
    }
}

namespace {

// A skinned box of three bones: positions 0..3 follow bone 0, 4..7 bone 1; bone 2 moves nothing.
ModelSource skinned_box()
{
    ModelSource s;
    s.skinned = true;
    s.root.mesh = box_mesh("body", 1.0f);
    s.root.mesh.bones.resize(3);
    s.root.mesh.bones[0].name = "hip";
    s.root.mesh.bones[1].name = "leg";
    s.root.mesh.bones[1].parent = 0;
    // Element 13 is the y translation in the last row of the bind matrix. It takes the model point
    // (0, 1, 0) to the leg's origin, which the matrix form of the pose test relies on.
    s.root.mesh.bones[1].bind[13] = -1.0f; // back from the model frame to the bone's
    s.root.mesh.bones[2].name = "spare";
    // Each position has a single influence of full weight, and -1 marks an unused slot. Bone 2 is
    // left out on purpose: the pose test checks that a bone without influences is not posed.
    for (int p = 0; p < 8; ++p)
        s.root.mesh.weights.push_back(SkinWeight{{p < 4 ? 0 : 1, -1, -1, -1}, {1.0f, 0.0f, 0.0f, 0.0f}});
    return s;
}

// Two frames of the skinned box: bone 1 turns from 0 to 90 degrees about z and moves to (1, 2, 3).
AnimationSourceBlock skinned_frames()
{
    AnimationSourceBlock b;
    b.skinned = true;
    for (int f = 0; f < 2; ++f) {
        AnimationSourceFrame frame;
        // One rotation and one translation for each of the three bones, in bone order. Halfway
        // between the frames the leg stands at 45 degrees and (0.5, 1, 1.5).
        frame.rotations = {about_z(0.0f), about_z(90.0f * float(f)), about_z(0.0f)};
        frame.translations = {Vector(0, 0, 0), Vector(float(f), 2.0f * float(f), 3.0f * float(f)), Vector(0, 0, 0)};
        b.frames.push_back(frame);
    }
    return b;
}

} // namespace

TEST_F(MeshFrames, SkinnedPosesInBothFormsAndTheMorphTarget)
{
    AnimationListSource list;
    // Two sequences of two frames each, numbered through the mesh: frames 0 and 1 are the crouch,
    // 2 and 3 the stand. The pose calls below take these running numbers.
    list.total_frames = 4;
    list.sequences = {{"a", "crouch"}, {"b", "stand"}};
    AnimationSourceChunk crouch;
    crouch.blocks = {skinned_frames()};
    // Only the crouch carries an extension, with bone matrices and a morph target. The stand has
    // none, so moving between the two shows that neither leaks into the other sequence.
    crouch.extension_word = "ext1";
    AnimationSourceExtension ext;
    ext.bone_matrices.assign(3, Matrix());
    ext.bone_matrices[1].SetTranslation(Vector(0, 0, 5));
    for (int c = 0; c < 3; ++c) {
        ext.box_min[c] = -2.0f;
        ext.box_max[c] = 2.0f;
    }
    ext.morph_positions.assign(8, {2.0f, 2.0f, 2.0f});
    ext.morph_normals.assign(8, {0.0f, 1.0f, 0.0f});
    crouch.extension = ext;
    AnimationSourceChunk stand;
    stand.blocks = {skinned_frames()};
    files({{"soldier.ini", animation_list_write(list)}, {"soldier.3DM", frame_file({crouch, stand})}});
    auto root = load(skinned_box(), "soldier.3D");
    Mesh& mesh = *root->GetMesh();
    ASSERT_EQ(mesh.sequence_count, 2);
    ASSERT_EQ(mesh.sequences[0].bone_matrices.size(), 3u);
    // Each frame knows its sequence, which is how a blend given only frame numbers can find the
    // matrices and the morph target that belong to it.
    EXPECT_EQ(mesh.skin_frames[1].sequence, 0);
    EXPECT_EQ(mesh.skin_frames[3].sequence, 1);
    EXPECT_TRUE(mesh.sequences[1].bone_matrices.empty());

    // Matrix form, frames of the second sequence: the bind matrix goes first.
    const Vector point(0.0f, 1.0f, 0.0f);
    // A marker: bone 2 has no weights, so InterpolateFrame must leave this translation alone.
    mesh.bones[2].skinning_matrix.SetTranslation(Vector(7, 7, 7));
    mesh.InterpolateFrame(2, 3, 0.5f);
    const MeshBone& leg = mesh.bones[1];
    // Half of 90 degrees is 45, and the quaternion holds the sine of half of that, sin(22.5
    // degrees) = sin(pi / 8), about 0.383.
    EXPECT_NEAR(leg.rotation.z, std::sin(3.14159265f / 8.0f), 1e-5f);
    EXPECT_EQ(leg.translation[1], 1.0f);
    Vector moved = apply(leg.skinning_matrix, point);
    EXPECT_NEAR(moved.x, 0.5f, 1e-5f) << "(0, 1, 0) is the leg's origin: only the translation moves it";
    EXPECT_NEAR(moved.y, 1.0f, 1e-5f);
    EXPECT_NEAR(moved.z, 1.5f, 1e-5f);
    EXPECT_EQ(mesh.bones[2].skinning_matrix.m[3][0], 7.0f) << "a bone without influences keeps its pose";
    // The rest shape of the second sequence.
    expect_near(mesh.skinned_vertices[0].position, {mesh.vertices[0].position[0], mesh.vertices[0].position[1],
                                                    mesh.vertices[0].position[2]}, 0.0f);

    // Quaternion form on frames of the first sequence: its per-bone matrices go first, and the rotation
    // and translation are those of the whole skinning matrix.
    mesh.BlendFrames(0, 1, 1.0f, true);
    const Matrix s = leg.skinning_matrix;
    moved = apply(s, point);
    EXPECT_NEAR(moved.x, 2.0f, 1e-5f);
    EXPECT_NEAR(moved.y, 2.0f, 1e-5f);
    EXPECT_NEAR(moved.z, 8.0f, 1e-5f);
    // Rotation and translation alone must rebuild the pose, with the sequence's matrix already
    // worked into them. Three points off the origin compare the turn as well as the shift.
    Matrix rebuilt = leg.rotation.ToMatrix();
    rebuilt.SetTranslation(Vector(leg.translation[0], leg.translation[1], leg.translation[2]));
    for (const Vector& p : {Vector(1, 0, 0), Vector(0, 2, 0), Vector(3, 1, -1)}) {
        const Vector a = apply(s, p), b = apply(rebuilt, p);
        EXPECT_NEAR(a.x, b.x, 1e-5f);
        EXPECT_NEAR(a.y, b.y, 1e-5f);
        EXPECT_NEAR(a.z, b.z, 1e-5f);
    }
    // The morph target of the first sequence, then the rest shape again.
    expect_near(mesh.skinned_vertices[0].position, {2.0f, 2.0f, 2.0f}, 1e-5f);
    expect_near(mesh.skinned_vertices[5].normal, {0.0f, 1.0f, 0.0f}, 0.0f);
    // The frames are given in reverse at blend 0, so this is frame 3 alone. It belongs to the
    // stand, which has no morph target, and the skinned vertices must return to the mesh's own.
    mesh.BlendFrames(3, 2, 0.0f, true);
    expect_near(mesh.skinned_vertices[0].position, {mesh.vertices[0].position[0], mesh.vertices[0].position[1],
                                                    mesh.vertices[0].position[2]}, 0.0f);
    expect_near(mesh.skinned_vertices[5].normal, {mesh.vertices[5].normal[0], mesh.vertices[5].normal[1],
                                                  mesh.vertices[5].normal[2]}, 0.0f);

    // The pose the mesh has is not worked out again.
    SkinnedMeshRenderer::Instance()->palette = true;
    mesh.DrawAnimated(2, 3, 0.25f);
    // A marker written over the finished pose. The same frames and blend must leave it standing,
    // while a blend of 0.5 must work the pose out again and overwrite it.
    mesh.bones[1].skinning_matrix.SetTranslation(Vector(42, 0, 0));
    mesh.DrawAnimated(2, 3, 0.25f);
    EXPECT_EQ(mesh.bones[1].skinning_matrix.m[3][0], 42.0f);
    mesh.DrawAnimated(2, 3, 0.5f);
    EXPECT_NE(mesh.bones[1].skinning_matrix.m[3][0], 42.0f);
    // The renderer is one shared instance, so the palette switch is put back for the tests that
    // follow.
    SkinnedMeshRenderer::Instance()->palette = false;
}

TEST(Quaternions, MatricesAndInterpolation)
{
    const Matrix identity = Quaternion{0, 0, 0, 1}.ToMatrix();
    const Matrix half_turn = Quaternion{0, 0, 1, 0}.ToMatrix();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(identity.m[r][c], r == c ? 1.0f : 0.0f);
            // A half turn about z flips x and y and leaves z and the last row alone, so the
            // diagonal is -1, -1, 1, 1.
            const float diagonal = r < 2 ? -1.0f : 1.0f;
            EXPECT_EQ(half_turn.m[r][c], r == c ? diagonal : 0.0f);
        }

    const Quaternion q = about_z(70.0f);
    const Quaternion negated{-q.x, -q.y, -q.z, -q.w};
    for (float t : {0.0f, 0.3f, 1.0f}) {
        // q and its negative are the same rotation. The interpolation must take the short way and
        // stay at q for the whole range, even at t = 1, where the result has the sign of q and not
        // of the second argument.
        const Quaternion r = Quaternion::Slerp(q, negated, t);
        EXPECT_NEAR(r.z, q.z, 1e-6f);
        EXPECT_NEAR(r.w, q.w, 1e-6f);
    }
    // Nearly equal: the linear mix.
    const Quaternion a{0.0f, 0.0f, 0.0f, 1.0f}, b{0.0f, 0.0f, 0.01f, 0.99995f};
    const Quaternion m = Quaternion::Slerp(a, b, 0.25f);
    // The two differ so little that the components are mixed directly: 0.25 * 0.01 = 0.0025 for z.
    // The result is not normalized afterwards.
    EXPECT_FLOAT_EQ(m.z, 0.0025f);
    EXPECT_FLOAT_EQ(m.w, 0.75f + 0.25f * 0.99995f);
    // Halfway between 0 and 90 degrees.
    const Quaternion h = Quaternion::Slerp(about_z(0.0f), about_z(90.0f), 0.5f);
    EXPECT_NEAR(h.z, about_z(45.0f).z, 1e-6f);

    // The decomposition gives back the scale, the rotation (of a mirrored matrix too) and the translation.
    Matrix s = about_z(30.0f).ToMatrix();
    // Scaling one row by -2 both stretches and mirrors the matrix, and a rotation cannot hold a
    // mirroring. The sign has to come out in the scale, here on x, to leave a proper rotation.
    for (int c = 0; c < 3; ++c) s.m[0][c] *= -2.0f;
    s.SetTranslation(Vector(4, 5, 6));
    Vector scale, translation;
    Quaternion rotation;
    ASSERT_TRUE(matrix_decompose(s, scale, rotation, translation));
    EXPECT_NEAR(scale.x, -2.0f, 1e-5f);
    EXPECT_NEAR(scale.y, 1.0f, 1e-5f);
    EXPECT_EQ(translation.z, 6.0f);
    const Matrix r = rotation.ToMatrix();
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c) {
            // Dividing the first row by its scale of -2 gives back the row of the 30 degree turn;
            // the other two rows were never scaled.
            const float expected = row == 0 ? s.m[row][c] / -2.0f : s.m[row][c];
            EXPECT_NEAR(r.m[row][c], expected, 1e-5f);
        }
    Matrix flat;
    // With this diagonal entry cleared there is no y scale left to divide out, so the
    // decomposition must report failure instead of a rotation.
    flat.m[1][1] = 0.0f;
    EXPECT_FALSE(matrix_decompose(flat, scale, rotation, translation));
}
