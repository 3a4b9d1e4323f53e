// Keyframe animation: the sequence list and frame data a model loads with (both list forms, damaged
// frame data), and the playback state of the nodes (starting, blending, advancing, the queries).
#include "animation_fixture.h"

#include "models/keyframe_animation.h"
#include "models/mesh.h"
#include "support/crew_model_names.h"
#include "tools/content/build_models.h"

#include <cmath>
#include <map>

namespace {

// A walker: a body with an arm.
ModelSource walker()
{
    // Two nodes with a mesh each, so a chunk of the frame file carries a block for the body and
    // one for the arm.
    ModelSource s = box_model("body", 1.0f);
    ModelSourceNode arm;
    arm.mesh = box_mesh("arm", 0.25f);
    // An offset of 5 differs from the keyframe positions the tests expect, which shows whether the
    // arm stands at its pivot or at its keyframe.
    arm.pivot[3][0] = 5.0f;
    s.root.children.push_back(arm);
    return s;
}

// The end is exclusive: 0 to 12 means frames 0 to 11, and the next sequence starts at 12.
struct Range {
    std::string name;
    int first, end;
};

// Goes by sequence_count and not by the size of the vector, so records that were allocated but
// never filled are left out. The node must have a mesh.
std::vector<Range> ranges(const ModelNode& node)
{
    std::vector<Range> out;
    const Mesh* m = node.GetMesh();
    for (int i = 0; i < m->sequence_count; ++i)
        out.push_back({m->sequences[std::size_t(i)].name, m->sequences[std::size_t(i)].first_frame,
                       m->sequences[std::size_t(i)].end_frame});
    return out;
}

// EXPECT_EQ on vectors of ranges compares their elements with this operator. It sits in the same
// namespace as the type so that argument-dependent lookup finds it from inside the test library.
bool operator==(const Range& a, const Range& b)
{
    return a.name == b.name && a.first == b.first && a.end == b.end;
}

// Lets a failed comparison print a readable range such as "walk 0..12" instead of raw bytes.
std::ostream& operator<<(std::ostream& o, const Range& r)
{
    return o << r.name << " " << r.first << ".." << r.end;
}

using KeyframeFiles = AnimationFilesTest;

} // namespace

TEST_F(KeyframeFiles, TheCountFormNamesTheChunksOfTheFrameFileInOrder)
{
    AnimationListSource list;
    // The sum of the two chunks below, 12 and 12; a chunk that went beyond the announced total
    // would be skipped.
    list.total_frames = 24;
    list.comments = {"; two sequences"};
    list.sequences = {{"a", "walk"}, {"b", "run"}};
    // The last argument shifts the positions of the second chunk by 100. Frame 1 of "run" is frame
    // 13 of the whole table and so has x = 101, which tells the two sequences apart.
    AnimationSourceChunk walk = rigid_chunk(12, 10), run = rigid_chunk(12, 15, 2, 100.0f);
    // Stored axes of any length come back as unit axes.
    walk.blocks[1].frames[3].matrix[0][0] = 2.0f;
    files({{"walker.ini", animation_list_write(list)}, {"walker.3DM", frame_file({walk, run})}});
    auto root = load(walker());

    EXPECT_EQ(root->sequence_count, 2);
    EXPECT_EQ(root->total_frames, 24);
    EXPECT_EQ(root->sequences_read, 2);
    const std::vector<Range> expected = {{"walk", 0, 12}, {"run", 12, 24}};
    EXPECT_EQ(ranges(*root), expected);
    ModelNode* arm = root->GetChild(0);
    EXPECT_EQ(ranges(*arm), expected);
    EXPECT_EQ(arm->GetMesh()->sequences[1].frame_rate, 15u);
    // The search ignores case, and a name that is not listed gives -1.
    EXPECT_EQ(root->FindSequence("RUN"), 1);
    EXPECT_EQ(root->FindSequence("jump"), -1);
    EXPECT_STREQ(root->GetSequenceName(0), "walk");
    // Index 2 is one past the last sequence: the name query answers null and the length query 0.
    EXPECT_EQ(root->GetSequenceName(2), nullptr);
    EXPECT_EQ(root->GetSequenceLength(1), 12);
    EXPECT_EQ(root->GetSequenceLength(2), 0);
    const Matrix& m = arm->GetMesh()->frame_matrices[3];
    // The axis was stored with length 2 and comes back as 1, while the translation in the next
    // line keeps its value of 3.
    EXPECT_EQ(m.m[0][0], 1.0f);
    EXPECT_EQ(m.m[3][0], 3.0f);
    EXPECT_EQ(m.m[3][1], 1.0f) << "the arm's own block";
    EXPECT_EQ(arm->GetMesh()->frame_matrices[13].m[3][0], 101.0f);

    // The arm follows its keyframes in place of its pivot; the root never does.
    root->PlaySequence(1, 1);
    // Counts from the start of the sequence: frame 2 of "run" is frame 14 of the table, where the
    // arm's x is 100 + 2 = 102.
    root->SetSequenceFrame(2);
    // A step of zero time builds the matrices without moving the playback on.
    root->UpdateMatrices(0.0f);
    EXPECT_EQ(arm->world_tm.m[3][0], 102.0f);
    EXPECT_EQ(root->world_tm.m[3][0], 0.0f);
}

TEST_F(KeyframeFiles, TheFileFormReadsTheNamedFrameFileElseEachSequencesOwnFile)
{
    AnimationListSource list;
    list.file_form = true;
    list.frame_data = "other";
    // The middle sequence has no file of its own, which tests both what is counted and how the
    // chunks get their names.
    list.sequences = {{"walkfile", "walk"}, {"gone", "lost"}, {"runfile", "run"}};
    const std::string ini = animation_list_write(list);
    const std::string walk = text(animation_chunk_write(rigid_chunk(5, 10), false));
    const std::string run = text(animation_chunk_write(rigid_chunk(7, 20), false));
    // Its lengths and rates differ from those of the separate files, so the results show which
    // source was read.
    const std::string other = frame_file({rigid_chunk(3, 30), rigid_chunk(4, 40)});

    for (bool with_other : {false, true}) {
        SCOPED_TRACE(with_other ? "other.3DM" : "per-sequence files");
        // The log outlives a round, so without this a message from the first round could satisfy
        // the check in the second.
        animation_messages().clear();
        std::vector<std::pair<std::string, std::string>> named = {
            {"walker.ini", ini}, {"walkfile.3D", walk}, {"runfile.3D", run}};
        if (with_other) named.push_back({"other.3DM", other});
        files(named);
        auto root = load(walker());
        // The missing file is left out of the count: twelve frames of two sequences.
        EXPECT_EQ(root->sequence_count, 2);
        EXPECT_EQ(root->total_frames, 12);
        EXPECT_TRUE(said("Animation file does not exist:gone.3D"));
        if (with_other) {
            // Chunks take their names by position in the list. The second chunk is therefore
            // "lost" although gone.3D is missing, and the lengths 3 and 4 give the ranges 0..3 and
            // 3..7 while the total stays at 12.
            EXPECT_EQ(ranges(*root), (std::vector<Range>{{"walk", 0, 3}, {"lost", 3, 7}}));
            EXPECT_EQ(root->GetMesh()->sequences[1].frame_rate, 40u);
        } else {
            // With separate files the missing sequence drops out and the next one closes up: 5
            // frames of "walk", then 7 of "run", ending at 12.
            EXPECT_EQ(ranges(*root), (std::vector<Range>{{"walk", 0, 5}, {"run", 5, 12}}));
            EXPECT_EQ(root->GetMesh()->sequences[1].frame_rate, 20u);
        }
        // The tree goes before the next round loads the same model name; while it lives its meshes
        // stay cached, and the next load could get them with the old frames.
        root.reset();
    }
}

TEST_F(KeyframeFiles, DamagedFrameDataIsSkippedChunkByChunk)
{
    AnimationListSource list;
    // Room for exactly three chunks of four frames, so a chunk of 20 cannot fit.
    list.total_frames = 12;
    list.sequences = {{"a", "x"}, {"b", "y"}, {"c", "z"}};
    AnimationSourceChunk good = rigid_chunk(4, 10);
    AnimationSourceChunk trailing = good;
    // Nine stray bytes at the end of the chunk must not shift the reading of the chunk that
    // follows.
    trailing.trailing.assign(9, 0xEE);
    AnimationSourceChunk wrong_word = good;
    wrong_word.header = "ANIX";
    AnimationSourceChunk too_long = rigid_chunk(20, 10);
    AnimationSourceChunk cut = good;
    cut.frames_less_one = 5; // six frames announced, four stored
    // The lambda is called on the spot, so the bytes can be changed after writing and the result
    // still be const.
    const std::string beyond_end = [&] {
        std::string bytes = text(animation_chunk_write(wrong_word, true));
        bytes[3] = char(0x7f); // a size past the end of the file
        return bytes;
    }();

    // A null message means that the case makes no check on the log.
    struct Case {
        const char* what;
        std::string frames;
        std::vector<Range> expected;
        const char* message;
    };
    // A skipped chunk still uses up its name but takes no frames. When the first of three is
    // dropped, the second keeps the name "y" and moves to frames 0..4, and the third is "z" at
    // 4..8. An oversized chunk and one cut short are treated the same way.
    const Case cases[] = {
        {"trailing bytes after the extension word", frame_file({trailing, good, good}),
         {{"x", 0, 4}, {"y", 4, 8}, {"z", 8, 12}}, nullptr},
        {"a wrong header word, skipped by its size", frame_file({wrong_word, good, good}),
         {{"y", 0, 4}, {"z", 4, 8}}, "Animation file header mis-match:walker.3DM"},
        {"a wrong header word whose size runs past the file", beyond_end + frame_file({good, good}), {},
         "Animation file header mis-match:walker.3DM"},
        {"more frames than the list announced", frame_file({too_long, good, good}), {{"y", 0, 4}, {"z", 4, 8}},
         "Animation frames beyond the frame count skipped: 20"},
        {"frames cut short inside their chunk", frame_file({cut, good}), {{"y", 0, 4}}, "Animation frames cut short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        animation_messages().clear();
        files({{"walker.ini", animation_list_write(list)}, {"walker.3DM", c.frames}});
        ModelSource source = walker();
        source.root.mesh.sequence_count = 3; // a header count does not move the first record
        auto root = load(source);
        EXPECT_EQ(ranges(*root), c.expected);
        // The child has a sequence table of its own, which must match the root's even when chunks
        // were dropped.
        EXPECT_EQ(ranges(*root->GetChild(0)), c.expected);
        if (c.message) {
            EXPECT_TRUE(said(c.message)) << animation_messages().size();
        }
        // Records left unfilled keep empty ranges.
        EXPECT_EQ(root->GetMesh()->sequences[2].end_frame - root->GetMesh()->sequences[2].first_frame,
                  c.expected.size() == 3 ? 4 : 0);
        root.reset();
    }
}

TEST_F(KeyframeFiles, ChunksBeyondTheListedSequencesAreSkipped)
{
    // The list counts one sequence (the other's own file is missing), the frame file holds two chunks.
    AnimationListSource list;
    list.file_form = true;
    list.frame_data = "other";
    list.sequences = {{"walkfile", "walk"}, {"gone", "lost"}};
    // This file's 8 frames set the total, so both chunks of 4 in other.3DM would fit by frame
    // count. Only the number of listed sequences rules out the second one.
    files({{"walker.ini", animation_list_write(list)},
           {"walkfile.3D", text(animation_chunk_write(rigid_chunk(8, 10), false))},
           {"other.3DM", frame_file({rigid_chunk(4, 10), rigid_chunk(4, 10)})}});
    auto root = load(walker());
    // The missing file's sequence gets no record at all, unlike a listed sequence whose chunk is
    // damaged.
    EXPECT_EQ(root->GetMesh()->sequences.size(), 1u);
    EXPECT_EQ(ranges(*root), (std::vector<Range>{{"walk", 0, 4}}));
    EXPECT_TRUE(said("Animation chunk beyond the sequence list skipped"));
}

TEST_F(KeyframeFiles, ListsWithoutSequencesOrWithoutAFile)
{
    // No list: a mesh flagged for vertex keyframes loses the flag.
    files({{"unrelated.ini", "4\r\na b\r\n"}});
    ModelSource flagged = walker();
    flagged.root.mesh.flags = MESH_VERTEX_KEYFRAMES;
    auto root = load(flagged);
    EXPECT_TRUE(said("Keyframe flag set and no corresponding .ini file found"));
    // Masked, so that the check is about this one flag and other bits do not matter.
    EXPECT_EQ(root->GetMesh()->flags & MESH_VERTEX_KEYFRAMES, 0u);
    EXPECT_TRUE(root->GetMesh()->sequences.empty());
    root.reset();

    // A line of 2000 characters is read up to its limit and no further; absurd totals are refused.
    AnimationListSource list;
    list.total_frames = 4;
    list.comments = {";" + std::string(2000, 'x')};
    // The name is made longer than the line limit too, so the cut falls inside a sequence line as
    // well as inside the comment line.
    list.sequences = {{"a", std::string(1500, 'w')}};
    files({{"walker.ini", animation_list_write(list)}, {"walker.3DM", frame_file({rigid_chunk(4, 10)})}});
    root = load(walker());
    ASSERT_EQ(root->GetMesh()->sequence_count, 1);
    // The file name "a" and the space after it take two characters of the line, and the sequence
    // name gets what is left of the limit.
    EXPECT_EQ(root->GetMesh()->sequences[0].name.size(), animation_list_line_limit - 2);
    root.reset();

    // 1 << 30 is 1073741824, which still fits a 32-bit int, so the number itself is read correctly
    // and the refusal is about its size.
    list.total_frames = 1 << 30;
    files({{"walker.ini", animation_list_write(list)}});
    root = load(walker());
    EXPECT_TRUE(root->GetMesh()->sequences.empty());
    EXPECT_TRUE(said("Animation list announces too many frames: 1073741824"));
    root.reset();

    // A list whose frames are missing: the vertex-keyframed mesh keeps its own shape.
    files({{"still.ini", "8\r\na stand\r\n"}});
    root = load(flagged, "still.3D");
    Mesh& still = *root->GetMesh();
    ASSERT_EQ(still.sequences.size(), 1u);
    // The list was read, so its record exists, but no frames were found and none counts as loaded.
    EXPECT_EQ(still.sequence_count, 0);
    const float x = still.vertices[0].position[0];
    // Asks for frame 0 although no vertex frames were loaded; the mesh has to keep the shape it
    // was read with.
    still.AnimateVertices(0, 0, 0.0f);
    EXPECT_EQ(still.vertices[0].position[0], x);
    // Gives the comparison above its meaning: had x been 0 from the start, a mesh collapsed to the
    // origin would pass as well.
    EXPECT_NE(x, 0.0f);
}

TEST_F(KeyframeFiles, ACachedTreeCountsItsListAgain)
{
    AnimationListSource list;
    list.total_frames = 24;
    list.sequences = {{"a", "walk"}, {"b", "run"}};
    files({{"walker.ini", animation_list_write(list)}, {"walker.3DM", frame_file({rigid_chunk(12, 10), rigid_chunk(12, 10)})}});
    // Kept alive during the second load, so that its meshes are still in the cache to be found.
    auto first = load(walker());
    auto second = load(walker());
    EXPECT_EQ(second->GetMesh(), first->GetMesh());
    // These counts are stored on the node and not in the shared mesh, so the second tree needs its
    // own even though it gets the first tree's meshes.
    EXPECT_EQ(second->sequence_count, 2);
    EXPECT_EQ(second->total_frames, 24);
    EXPECT_EQ(second->sequences_read, 2);
    EXPECT_EQ(second->FindSequence("run"), 1);
}

// ---- Playback ----

namespace {

// A node with two sequences: 0 at rate 10 over frames 0..11, 1 at rate 15 over frames 12..27; a child
// with the same table, and a grandchild without a mesh.
class Playback : public ::testing::Test {
  protected:
    void SetUp() override
    {
        root.SetMesh(table_mesh("root"));
        child = new ModelNode;
        // The child has a mesh and table of its own, so playback has to reach it through the tree
        // and not through shared data.
        child->SetMesh(table_mesh("child"));
        root.AddChild(child);
        // With no mesh here, calls that walk the whole tree must get past a node that has no
        // sequence table.
        child->AddChild(new ModelNode);
    }
    static Mesh* table_mesh(const char* name)
    {
        Mesh* m = new Mesh(name);
        // Two sequences and 28 frames in all: 12 of "idle" and 16 of "walk".
        m->AllocateAnimation(2, 28);
        const auto sequence = [](const char* name, std::uint32_t rate, std::int16_t first, std::int16_t end) {
            MeshSequence s;
            s.name = name;
            s.frame_rate = rate;
            s.first_frame = first;
            s.end_frame = end;
            return s;
        };
        m->sequences[0] = sequence("idle", 10, 0, 12);
        m->sequences[1] = sequence("walk", 15, 12, 28);
        // The number of filled sequences is kept apart from the allocated records, so writing the
        // two records above does not raise it.
        m->sequence_count = 2;
        return m;
    }
    // Steps the root only; the child's position in the sequence has to follow from that call.
    void advance(float dt) { root.UpdateMatrices(dt); }

    ModelNode root;
    ModelNode* child = nullptr;
};

} // namespace

TEST_F(Playback, ASequenceLoopsOrHoldsItsLastFrame)
{
    for (int loop : {0, 1}) {
        SCOPED_TRACE(loop);
        // Stops what the previous round left playing, so the next call enters the sequence at once
        // instead of blending into it.
        root.PlaySequence(-1, 0);
        advance(0.0f);
        root.PlaySequence(0, loop);
        EXPECT_EQ(root.sequence, 0) << "nothing played: entered at once";
        // A sequence entered from a standstill plays at 0.6 of its rate; only one reached through
        // a blend plays at the full rate.
        EXPECT_EQ(root.rate_factor, 0.6f);
        root.SetSequenceFrame(10);
        EXPECT_EQ(root.next_frame, 11);
        root.SetSequenceFrame(11);
        EXPECT_EQ(root.next_frame, 0) << "the first frame follows the last whatever the loop flag";
        root.SetSequenceFrame(12);
        EXPECT_EQ(root.frame, 11) << "past the sequence: nothing";
        root.SetSequenceFrame(10);
        // Each step moves three quarters of a frame (0.6 of rate 10).
        for (int i = 0; i < 5; ++i) advance(0.125f);
        if (loop) {
            // Five steps of 0.75 from frame 10 reach 13.75. Less the 12 frames of the loop, that
            // is frame 1 with a fraction of 0.75.
            EXPECT_EQ(root.frame, 1);
            EXPECT_EQ(root.next_frame, 2);
            EXPECT_EQ(root.frame_fraction, 0.75f);
        } else {
            // The sequence is held by making both frames the last one with the fraction at 1, and
            // the sequence time then reads exactly 1.
            EXPECT_EQ(root.frame, 11);
            EXPECT_EQ(root.next_frame, 11);
            EXPECT_EQ(root.frame_fraction, 1.0f);
            EXPECT_EQ(root.GetSequenceTime(), 1.0f);
            EXPECT_EQ(root.GetFrame(1), 11);
        }
        EXPECT_EQ(child->frame, root.frame);
        EXPECT_EQ(child->frame_fraction, root.frame_fraction);
    }
    // A very long step of a loop keeps only its remainder.
    advance(1e9f);
    // At 6 frames a second the step covers about 6 billion frames, more than a 32-bit int can
    // count. A float of that size has no exact fraction left, so only the range is checked.
    EXPECT_GE(root.frame, 0);
    EXPECT_LE(root.frame, 11);
}

TEST_F(Playback, PlayingThePlayingSequenceOnlySetsItsLoopFlagAndMinusOneStops)
{
    root.PlaySequence(1, 1);
    root.SetSequenceFrame(3);
    // Moves 0.05 x 15 x 0.6 = 0.45 of a frame, which leaves a fraction that a restart would lose.
    advance(0.05f);
    const float fraction = root.frame_fraction;
    // The same sequence again, now without looping: the flag in the mesh changes, while frame,
    // fraction and blend state stay as they were.
    root.PlaySequence(1, 0);
    EXPECT_EQ(root.GetMesh()->sequences[1].loop, 0u);
    EXPECT_EQ(root.sequence, 1);
    EXPECT_EQ(root.blend_pending, 0);
    EXPECT_EQ(root.frame, 15);
    EXPECT_EQ(root.frame_fraction, fraction);
    // The divisor is the length plus one, 16 + 1, and the position counts from one, so here the
    // time is 4.45 / 17, or about 0.26. Counted this way, a held last frame comes out as exactly
    // 1.
    EXPECT_FLOAT_EQ(root.GetSequenceTime(), (3.0f + 1.0f + fraction) / 17.0f);
    // Argument 0 asks for the frame in the whole table, 15; argument 1 asks for it from the start
    // of the sequence, 15 - 12 = 3.
    EXPECT_EQ(root.GetFrame(0), 15);
    EXPECT_EQ(root.GetFrame(1), 3);

    root.PlaySequence(5, 1); // not a sequence
    // An index past the table is ignored, and the earlier request stands.
    EXPECT_EQ(root.requested_sequence, 1);
    root.PlaySequence(-1, 1);
    // Stopping takes effect within the call, for the child too, without a blend and without
    // waiting for a step.
    EXPECT_EQ(root.sequence, -1);
    EXPECT_EQ(child->sequence, -1);
    advance(0.05f);
    EXPECT_EQ(root.frame, 0);
    EXPECT_EQ(root.next_frame, 0);
    EXPECT_EQ(root.frame_fraction, 0.0f);
    EXPECT_EQ(root.GetFrame(1), 0) << "no sequence plays";
    EXPECT_EQ(root.GetSequenceTime(), 0.0f);
}

TEST_F(Playback, ABlendRunsOneFrameTimeAtTheOldRateThenTheNewSequencePlaysAtFullRate)
{
    root.PlaySequence(0, 1);
    root.SetSequenceFrame(4);
    root.PlaySequence(1, 1);
    // The new sequence is only noted as pending; the old one stays current until the blend has
    // run.
    EXPECT_EQ(root.blend_pending, 1);
    EXPECT_EQ(root.sequence, 0);
    // Each step adds 0.05 x 10 x 0.6 = 0.3, at the rate and factor of the old sequence.
    const float expected[] = {0.3f, 0.6f, 0.9f};
    for (float f : expected) {
        advance(0.05f);
        EXPECT_NEAR(root.frame_fraction, f, 1e-5f);
        EXPECT_EQ(root.frame, 4) << "the current frame is frozen";
        EXPECT_EQ(root.next_frame, 12) << "toward the new sequence's first frame";
        EXPECT_EQ(root.blending, 1);
    }
    // The fourth step takes the fraction to 1.2. Passing 1 ends the blend, the new sequence
    // becomes current, and the 0.2 left over carries on in it.
    advance(0.05f);
    EXPECT_EQ(root.sequence, 1);
    EXPECT_EQ(root.blending, 0);
    EXPECT_EQ(root.blend_pending, 0);
    EXPECT_EQ(root.rate_factor, 1.0f);
    EXPECT_EQ(root.frame, 13);
    EXPECT_NEAR(root.frame_fraction, 0.2f, 1e-5f);
    advance(0.05f);
    // 0.2 plus 0.05 x 15 = 0.75, now that the factor is 1.
    EXPECT_NEAR(root.frame_fraction, 0.95f, 1e-5f) << "15 frames a second";
    EXPECT_EQ(child->sequence, 1);
    EXPECT_EQ(child->frame, root.frame);
}

TEST_F(Playback, QueriesWithoutAMeshOrTable)
{
    ModelNode bare;
    EXPECT_EQ(bare.GetFrame(1), 0);
    EXPECT_EQ(bare.GetSequenceTime(), 0.0f);
    EXPECT_EQ(bare.GetSequenceLength(0), 0);
    EXPECT_EQ(bare.FindSequence("idle"), -1);
    EXPECT_EQ(bare.GetSequenceName(0), nullptr);
    // Without a table there is nothing to play, so the request leaves the node stopped.
    bare.PlaySequence(0, 1);
    EXPECT_EQ(bare.sequence, -1);
    // Set by hand because the fixture fills in only the mesh's count; on loading from a file the
    // node gets its own.
    root.sequence_count = 2;
    // "walk" runs from 12 to 28, which is 16 frames; an index below zero gives 0, like one past
    // the end.
    EXPECT_EQ(root.GetSequenceLength(1), 16);
    EXPECT_EQ(root.GetSequenceLength(-1), 0);
}

TEST_F(KeyframeFiles, TheDemoMarineAndStationCarryTheirSequences)
{
    std::vector<BuiltModel> built;
    ASSERT_TRUE(make_demo_models(std::string(ORVAX_SOURCE_DIR) + "/content", built));
    std::vector<std::pair<std::string, std::string>> named;
    std::map<std::string, std::vector<std::uint8_t>> models;
    for (const BuiltModel& m : built) {
        // Each model goes two ways: as a file, so that lists and frame data can be found by name,
        // and as bytes that the test parses directly.
        named.emplace_back(m.file_name, text(m.bytes));
        models[m.file_name] = m.bytes;
    }
    // The files must be in place before a model is read, because reading it also looks for its
    // sequence list and frame data.
    files(named);

    auto marine = read_model(models.at("MARINE.3D"), "MARINE.3D");
    Mesh& body = *marine->GetMesh();
    // Its idle and walk come first; the gear record's named sequences follow (6 frames still, 8 moving).
    const std::vector<Range> marine_ranges = ranges(*marine);
    // Stops the test before the lines below take the first three ranges and the last one from a
    // list that may be too short.
    ASSERT_EQ(marine_ranges.size(), 36u);
    EXPECT_EQ(std::vector<Range>(marine_ranges.begin(), marine_ranges.begin() + 3),
              (std::vector<Range>{{"idle", 0, 12}, {"walk", 12, 28}, {"StandIdle", 28, 34}}));
    EXPECT_EQ(marine_ranges.back(), (Range{"Runpst", 246, 254}));
    EXPECT_EQ(body.sequences[0].frame_rate, 10u);
    EXPECT_EQ(body.sequences[1].frame_rate, 15u);
    // "idle" moves bones only, while "walk" also shifts positions, so a sequence without morph
    // data must keep that array empty.
    EXPECT_TRUE(body.sequences[0].morph_positions.empty());
    EXPECT_EQ(body.sequences[1].bone_matrices.size(), body.bones.size());
    // One entry for each position of the mesh; the 16 frames of the sequence do not multiply the
    // size of the array.
    EXPECT_EQ(body.sequences[1].morph_positions.size(), std::size_t(body.position_count));
    // Poses in model space, bind matrices their inverse at rest: the pelvis stands still in the first idle
    // frame, so it moves nothing.
    body.InterpolateFrame(0, 0, 0.0f);
    // Three different nonzero coordinates reveal swapped axes as well as a shift.
    const Vector p = body.bones[0].skinning_matrix.TransformVector(Vector(0.1f, 1.0f, 0.2f));
    EXPECT_NEAR(p.x, 0.1f, 1e-5f);
    EXPECT_NEAR(p.y, 1.0f, 1e-5f);
    EXPECT_NEAR(p.z, 0.2f, 1e-5f);
    // 254 is the end of the last sequence, so this node has room for the frames of all 36.
    EXPECT_EQ(marine->FindNodeByMeshName("~rweapon")->GetMesh()->FrameCapacity(), 254);

    auto station = read_model(models.at("STATION.3D"), "STATION.3D");
    EXPECT_EQ(ranges(*station), (std::vector<Range>{{"open", 0, 9}, {"pulse", 9, 17}}));
    const ModelNode* door = station->FindNodeByMeshName("door");
    // "open" holds frames 0 to 8, so frame 4 is its middle. A keyframe replaces the pivot instead
    // of adding to it, which is why the expected height includes the pivot's own.
    EXPECT_EQ(door->GetMesh()->frame_matrices[4].m[3][1], door->pivot_tm.m[3][1] + 8.0f) << "half open";
    const Mesh& lamp = *station->FindNodeByMeshName("beacon_lamp")->GetMesh();
    EXPECT_EQ(lamp.flags & (MESH_VERTEX_KEYFRAMES | MESH_PACKED | MESH_INDEXED_NORMALS),
              MESH_VERTEX_KEYFRAMES | MESH_PACKED | MESH_INDEXED_NORMALS);
    // Positions are stored for all 17 frames of the table, those of "open" included, although the
    // lamp swells in "pulse".
    EXPECT_EQ(lamp.frame_packed_positions.size(), 17u * std::size_t(lamp.position_count));
    // Each frame's box takes three floats, so times 3 picks its x value. Frame 9 is the first of
    // "pulse" and frame 13 lies near its middle.
    EXPECT_GT(lamp.frame_box_max[13 * 3], lamp.frame_box_max[9 * 3]) << "the lamp swells";
}

TEST_F(KeyframeFiles, EveryCrewModelNameLoadsTheFigureWithItsSequences)
{
    std::vector<BuiltModel> built;
    ASSERT_TRUE(make_demo_models(std::string(ORVAX_SOURCE_DIR) + "/content", built));
    std::vector<std::pair<std::string, std::string>> named;
    for (const BuiltModel& m : built) named.emplace_back(m.file_name, text(m.bytes));
    files(named);
    // Found in the model set by any case, each reads as the skinned figure with its own idle and walk.
    for (const char* name : crew_model_names) {
        SCOPED_TRACE(name);
        // Goes through the lookup by file name, as the game does when it loads a model, instead of
        // parsing bytes already at hand.
        std::unique_ptr<ModelNode> person(ModelNode::CreateFromFile(name, nullptr, false));
        ASSERT_NE(person->GetMesh(), nullptr);
        EXPECT_EQ(person->skinned, 1);
        const std::vector<Range> r = ranges(*person);
        // Guards the two lines below, which read the first two ranges and the last one.
        ASSERT_EQ(r.size(), 36u);
        EXPECT_EQ(std::vector<Range>(r.begin(), r.begin() + 2), (std::vector<Range>{{"idle", 0, 12}, {"walk", 12, 28}}));
        EXPECT_EQ(r.back(), (Range{"Runpst", 246, 254}));
        EXPECT_NE(person->FindNodeByMeshName("~rweapon"), nullptr);
    }
}
