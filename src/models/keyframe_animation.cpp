// Keyframe animation: the sequence list and frame data a model loads with, and the playback state of
// each node (starting, blending into and advancing sequences, and the queries of persons and gear).
#include "models/keyframe_animation.h"

#include "core/resource_set.h"
#include "gfx/gfx_device.h"
#include "gfx/null_message_sink.h"
#include "models/mesh.h"
#include "models/model_node.h"
#include "platform/byte_reader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <strings.h>

namespace {

// The letter A sits in the lowest byte, so the constant equals the four letters "ANIM" read as a
// word with the low byte first.
constexpr std::uint32_t kAnimWord = 'A' | 'N' << 8 | 'I' << 16 | 'M' << 24;

// Compares with fixed characters, so the result does not depend on the locale and bytes above 127
// never count as blank.
bool blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The list's lines, each cut at the line limit.
std::vector<std::string> list_lines(const std::vector<std::uint8_t>& bytes)
{
    // A '\r' before the newline stays in the line; the readers below treat it as blank.
    std::vector<std::string> lines;
    std::string line;
    bool cut = false;
    for (std::uint8_t b : bytes) {
        if (b == '\n') {
            lines.push_back(line);
            line.clear();
            cut = false;
            continue;
        }
        if (cut) continue;
        // Once a line is full, the rest is skipped up to the next '\n': of 1030 characters the
        // first 1023 stay and 7 are lost.
        if (line.size() >= animation_list_line_limit) {
            cut = true;
            continue;
        }
        line.push_back(static_cast<char>(b));
    }
    // Text after the last newline is still a line, but a list ending in a newline gets no extra
    // empty one.
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// Splits at runs of blanks, so "  run  Run1\r" gives "run" and "Run1".
std::vector<std::string> words_of(const std::string& line)
{
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && blank(line[i])) ++i;
        std::size_t start = i;
        while (i < line.size() && !blank(line[i])) ++i;
        // After trailing blanks the start stands at the end of the line, and no empty word is
        // added.
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// Only a ';' in the first column makes a comment; after a leading space the line is taken as an
// ordinary one.
bool comment(const std::string& line)
{
    return !line.empty() && line[0] == ';';
}

// What the list says: its form, the frame data file, the announced frames, and the sequence lines.
struct AnimationList {
    bool found = false;
    bool file_form = false;
    std::string frame_data;
    // Held in 64 bits because the file form adds up 32-bit counts; the sum is compared with the
    // frame limit before it is narrowed.
    std::int64_t total_frames = 0;
    // In the file form this can be lower than the number of sequence lines, since a line whose
    // file gives no count is still kept.
    int sequence_count = 0;
    // The words of every line that names a sequence, counted or not: each takes the next chunk.
    std::vector<std::vector<std::string>> sequence_lines;
};

// The first pass: the form, the frame data name, the counts. In the file form each sequence's own file
// gives its frame count; a missing one is reported and not counted.
AnimationList read_list(const std::string& model_name, const AnimationFileLookup& find)
{
    AnimationList list;
    std::vector<std::uint8_t> bytes;
    if (!find(animation_file_name(model_name, "ini"), bytes)) return list;
    list.found = true;
    list.frame_data = animation_file_name(model_name, "3DM");
    const std::vector<std::string> lines = list_lines(bytes);
    std::size_t i = 0;
    while (i < lines.size() && (comment(lines[i]) || words_of(lines[i]).empty())) ++i;
    // A list with nothing but comments and blank lines still counts as found, with zero frames and
    // sequences, so the caller does not take the file for missing.
    if (i == lines.size()) return list;
    // The first meaningful line decides the form. A '[' there only selects the file form: the loop
    // below starts on the next line, so the name inside this bracket is not used.
    if (lines[i][0] == '[') {
        list.file_form = true;
    } else {
        // Parsing stops at the first character that is no digit: "120 frames" gives 120, and a
        // line without a leading number gives 0, which later means there is nothing to load.
        list.total_frames = std::strtol(lines[i].c_str(), nullptr, 10);
    }
    for (++i; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.empty() || line[0] == '\r' || comment(line)) continue;
        if (line[0] == '[') {
            const std::size_t close = line.find(']');
            // For "[walk]" the bracket closes at 5, so four characters from 1 give "walk". Without
            // a closing bracket the rest of the line is taken, and the trimming below removes its
            // '\r'.
            std::string named = line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
            while (!named.empty() && blank(named.back())) named.pop_back();
            // Each later bracket line replaces the name, so the last one in the list decides which
            // frame data file is opened.
            list.frame_data = named + ".3DM";
            continue;
        }
        std::vector<std::string> words = words_of(line);
        if (words.empty()) continue;
        // Stored before the count is known to be readable, so that lines and chunks of a common
        // frame data file stay in step in read_frames.
        list.sequence_lines.push_back(words);
        if (list.file_form) {
            const std::string own = words[0] + ".3D";
            std::vector<std::uint8_t> data;
            bool counted = false;
            if (find(own, data)) {
                ByteReader in(data.data(), data.size());
                // The leading word is passed over unchecked here; read_frames compares it when it
                // reads the chunk.
                in.u32();
                const std::uint32_t less_one = in.u32();
                if (in.ok()) {
                    // The file stores the frame count less one, so 29 means 30 frames. Widening
                    // before the addition keeps 0xffffffff from wrapping to 0.
                    list.total_frames += static_cast<std::int64_t>(less_one) + 1;
                    counted = true;
                }
            }
            if (!counted) {
                NullMessageSink::LogWithText("Animation file does not exist:", own.c_str());
                continue;
            }
        }
        ++list.sequence_count;
    }
    return list;
}

// Lists a parent before its children, in child order. Each chunk holds the frame blocks of the
// meshes one after another, so this order decides which block goes to which mesh. A node without a
// mesh ends its branch, and nothing below it is listed.
void meshes_in_tree_order(ModelNode* node, std::vector<ModelNode*>& out)
{
    if (!node || !node->GetMesh()) return;
    out.push_back(node);
    for (int i = 0; i < node->ChildCount(); ++i) meshes_in_tree_order(node->GetChild(i), out);
}

// Compares byte by byte from the lowest up. Only the word is raised to upper case, so the text
// must be given in capitals and have at least four characters.
bool ignore_case_equal(std::uint32_t word, const char* text)
{
    for (int k = 0; k < 4; ++k)
        if (std::toupper(static_cast<int>(word >> (8 * k) & 0xffu)) != text[k]) return false;
    return true;
}

// The extension of a skinned sequence: per-bone matrices and the morph target. A short one is dropped.
void read_extension(ByteReader& in, Mesh& mesh, MeshSequence& s)
{
    // Needs 64 bytes for each bone matrix, 24 for the two box corners, and 16 for each position: a
    // 4-byte packed word and a 12-byte normal. Two bones and ten positions take 128 + 24 + 160 =
    // 312 bytes. The check comes before any field is written, so a short extension leaves the
    // sequence without one.
    const std::size_t bones = mesh.bones.size();
    const std::size_t pc = static_cast<std::size_t>(std::max(mesh.position_count, 0));
    if (bones * 64 + 24 + pc * 16 > in.remaining()) {
        NullMessageSink::Log("Animation extension is cut short");
        return;
    }
    s.bone_matrices.assign(bones, Matrix());
    for (Matrix& m : s.bone_matrices)
        for (auto& row : m.m)
            for (float& v : row) v = in.f32();
    for (float& v : s.morph_box_min) v = in.f32();
    for (float& v : s.morph_box_max) v = in.f32();
    // The scale is derived from the box just read, and is what turns the packed words that follow
    // back into positions.
    Mesh::ComputePackScale(s.morph_box_min, s.morph_box_max, s.morph_pack_scale);
    s.morph_positions.resize(pc);
    for (std::uint32_t& w : s.morph_positions) w = in.u32();
    s.morph_normals.resize(pc * 3);
    for (float& v : s.morph_normals) v = in.f32();
}

// One accepted chunk (the reader stands behind its "ANIM" word): the frame blocks of every mesh, the
// extension, the name. False when it was not read.
bool read_chunk(ByteReader& in, const std::vector<ModelNode*>& nodes, ModelNode& root, const std::string& name)
{
    const std::uint32_t less_one = in.u32();
    const std::int32_t rate = in.i32();
    if (!in.ok()) return false;
    Mesh& top = *root.GetMesh();
    const std::int64_t count = static_cast<std::int64_t>(less_one) + 1;
    // The number of chunks accepted so far is the slot of this one. A refused chunk does not raise
    // it, so the next accepted chunk takes the same slot and the filled slots have no gaps.
    const int index = root.sequences_read;
    if (index < 0 || static_cast<std::size_t>(index) >= top.sequences.size()) {
        NullMessageSink::Log("Animation chunk beyond the sequence list skipped");
        return false;
    }
    // The frames must fit behind those already stored: with room for 100 and 80 used, a chunk of
    // 30 is refused whole.
    if (count > top.FrameCapacity() - top.frame_b) {
        NullMessageSink::LogWithNumber("Animation frames beyond the frame count skipped: ", static_cast<long>(count));
        return false;
    }
    struct Cursor {
        std::int32_t frames, sequences;
    };
    std::vector<Cursor> before;
    // Every position is noted before the first mesh reads, because a later mesh may run out of
    // data after earlier ones have already moved on.
    for (ModelNode* n : nodes) before.push_back({n->GetMesh()->frame_b, n->GetMesh()->sequence_count});
    bool read = true;
    for (ModelNode* n : nodes)
        if (!n->GetMesh()->ReadFrames(in, static_cast<int>(count))) {
            read = false;
            break;
        }
    if (!read) {
        // Every mesh goes back to where it stood; the frames written are overwritten later.
        for (std::size_t k = 0; k < nodes.size(); ++k) {
            nodes[k]->GetMesh()->frame_b = before[k].frames;
            nodes[k]->GetMesh()->sequence_count = before[k].sequences;
        }
        NullMessageSink::Log("Animation frames cut short");
        return false;
    }
    // The root mesh's frame range is copied to every mesh, so one frame index means the same
    // moment throughout the tree.
    const MeshSequence& filled = top.sequences[static_cast<std::size_t>(index)];
    for (ModelNode* n : nodes) {
        MeshSequence& s = n->GetMesh()->sequences[static_cast<std::size_t>(index)];
        s.frame_rate = static_cast<std::uint32_t>(rate);
        s.first_frame = filled.first_frame;
        s.end_frame = filled.end_frame;
        s.name = name;
    }
    // The extension is optional. When the chunk ends here the read fails, the extension is passed
    // over, and the sequence still counts as read.
    const std::uint32_t extension = in.u32();
    if (in.ok() && root.skinned && top.skinned && ignore_case_equal(extension, "EXT1"))
        read_extension(in, top, top.sequences[static_cast<std::size_t>(index)]);
    // Raised only after every mesh has its frames, since it is the slot index for the next call.
    ++root.sequences_read;
    return true;
}

// The second pass: one chunk per sequence line, from the frame data file or the line's own file.
void read_frames(ModelNode& root, const AnimationList& list, const AnimationFileLookup& find)
{
    std::vector<ModelNode*> nodes;
    meshes_in_tree_order(&root, nodes);
    std::vector<std::uint8_t> data;
    // When the frame data file is found, all sequences come from it, in the file form too; the
    // single ".3D" files are used only when it is missing.
    const bool frame_file = find(list.frame_data, data);
    ByteReader file(data.data(), data.size());
    bool file_usable = frame_file;
    for (const std::vector<std::string>& words : list.sequence_lines) {
        // The second word of a line names the sequence; a line with one word gives it an empty
        // name.
        const std::string name = words.size() > 1 ? words[1] : std::string();
        if (frame_file) {
            // A chunk needs at least its size and its leading word, 8 bytes in all. After a chunk
            // that ran past the end, the remaining lines are only reported.
            if (!file_usable || file.remaining() < 8) {
                NullMessageSink::LogWithText("Animation file header mis-match:", list.frame_data.c_str());
                file_usable = false;
                continue;
            }
            const std::size_t start = file.pos();
            const std::uint32_t size = file.u32();
            // The size does not include its own four bytes: a chunk at 0 with size 100 is followed
            // by one at 104.
            const std::size_t after = start + 4 + static_cast<std::size_t>(size);
            const bool whole = after <= data.size();
            ByteReader chunk(data.data() + start + 4, (whole ? after : data.size()) - start - 4);
            // The next chunk stands by the size; a chunk running past the end is the file's last.
            if (whole)
                file.seek(after);
            else
                file_usable = false;
            // The file reader already stands at the next chunk, so a wrong word costs only this
            // sequence.
            if (chunk.u32() != kAnimWord) {
                NullMessageSink::LogWithText("Animation file header mis-match:", list.frame_data.c_str());
                continue;
            }
            // The result is not needed: a refused chunk has reported itself, and the next line
            // goes on with the next chunk.
            read_chunk(chunk, nodes, root, name);
            continue;
        }
        const std::string own = words[0] + ".3D";
        std::vector<std::uint8_t> own_data;
        if (!find(own, own_data)) {
            NullMessageSink::LogWithText("Animation file does not exist:", own.c_str());
            continue;
        }
        ByteReader chunk(own_data.data(), own_data.size());
        if (chunk.u32() != kAnimWord) {
            NullMessageSink::LogWithText("Animation file header mis-match:", own.c_str());
            continue;
        }
        read_chunk(chunk, nodes, root, name);
    }
}

// The current sequence of a node that plays one, or null.
const MeshSequence* current(const ModelNode& node)
{
    // Covers both -1 for no sequence and an index beyond what the mesh holds, so callers need only
    // test for null.
    const Mesh* mesh = node.GetMesh();
    if (!mesh || node.sequence < 0 || static_cast<std::size_t>(node.sequence) >= mesh->sequences.size()) return nullptr;
    return &mesh->sequences[static_cast<std::size_t>(node.sequence)];
}

} // namespace

bool animation_file_from_model_set(const std::string& name, std::vector<std::uint8_t>& bytes)
{
    // A set number of 0 is passed over. A main set entry whose data does not load also leads on to
    // the fallback set.
    for (int set : {archive_main, archive_fallback}) {
        ResourceEntry* entry = set ? resource_find(set, name.c_str()) : nullptr;
        const std::uint8_t* data = entry ? resource_load(set, entry) : nullptr;
        if (!data) continue;
        // The caller gets its own copy of the resource bytes.
        bytes.assign(data, data + entry->size);
        return true;
    }
    return false;
}

std::string animation_file_name(const std::string& model_name, const char* extension)
{
    // The dot itself is kept: "crate.3dg" with "ini" gives "crate.ini", and so does "crate"
    // without a dot.
    const std::size_t dot = model_name.rfind('.');
    return (dot == std::string::npos ? model_name + "." : model_name.substr(0, dot + 1)) + extension;
}

void read_keyframe_animation(ModelNode& root, const std::string& model_name, const AnimationFileLookup& find)
{
    Mesh* mesh = root.GetMesh();
    if (!mesh) return;
    const AnimationList list = read_list(model_name, find);
    if (!list.found) {
        if (mesh->flags & MESH_VERTEX_KEYFRAMES) {
            NullMessageSink::Log("Keyframe flag set and no corresponding .ini file found");
            // With the flag left on, AdvanceAnimation would take this mesh for one that has frame
            // boxes.
            mesh->flags &= ~MESH_VERTEX_KEYFRAMES;
        }
        return;
    }
    // Refused before any count is written, so the root keeps the counts it had.
    if (list.total_frames > animation_frame_limit) {
        NullMessageSink::LogWithNumber("Animation list announces too many frames: ", static_cast<long>(list.total_frames));
        return;
    }
    root.total_frames = static_cast<std::int32_t>(list.total_frames);
    root.sequence_count = list.sequence_count;
    // Must be zero before the frames are read, as read_chunk uses it as the index of the slot to
    // fill.
    root.sequences_read = 0;
    if (root.total_frames <= 0 || root.sequence_count <= 0) return;
    // Has to come before read_frames: read_chunk refuses chunks beyond the sequence records and
    // frame room made here.
    root.AllocateAnimation(root.sequence_count, root.total_frames);
    read_frames(root, list, find);
}

void read_animation_counts(ModelNode& root, const std::string& model_name, const AnimationFileLookup& find)
{
    const AnimationList list = read_list(model_name, find);
    if (!list.found) return;
    // Here an excessive count is clamped instead of refused, because nothing is allocated from it;
    // the meshes are not touched.
    root.total_frames = static_cast<std::int32_t>(std::clamp<std::int64_t>(list.total_frames, 0, animation_frame_limit));
    root.sequence_count = list.sequence_count;
    // The frames are already in the meshes, so all listed sequences count as read.
    root.sequences_read = root.sequence_count;
}

// ---- The node's side ----

void ModelNode::ReadKeyframeAnimation(const char* model_name)
{
    // A null name becomes an empty one, since a std::string cannot be built from null.
    read_keyframe_animation(*this, model_name ? model_name : "", animation_file_from_model_set);
}

void ModelNode::ReadAnimationFile(const char* model_name)
{
    read_animation_counts(*this, model_name ? model_name : "", animation_file_from_model_set);
}

// Gives every mesh of the tree the same number of sequences and frames. It stops at a node without
// a mesh, just as meshes_in_tree_order does.
void ModelNode::AllocateAnimation(int sequences, int frames)
{
    if (!mesh) return;
    mesh->AllocateAnimation(sequences, frames);
    for (int i = 0; i < child_count; ++i)
        if (children[i]) children[i]->AllocateAnimation(sequences, frames);
}

// Index -1 stops the animation. Any other change is only requested here; AdvanceAnimation blends
// into it and then makes it current.
void ModelNode::PlaySequence(int index, int loop)
{
    if (!mesh || mesh->sequences.empty()) return;
    if (index < -1 || index >= mesh->sequence_count) return;
    // The loop setting is stored in the mesh's sequence record, not in the node, so it holds for
    // every node that uses this mesh.
    if (index >= 0) mesh->sequences[static_cast<std::size_t>(index)].loop = static_cast<std::uint32_t>(loop);
    if (index == sequence) {
        requested_sequence = index;
    } else if (index != requested_sequence) {
        // Reached only for a new request, so calling again with the same index on every tick does
        // not restart the blend.
        requested_sequence = index;
        // When nothing was playing, or playing is to stop, there is no pose to blend between and
        // the change happens at once.
        if (index == -1 || sequence == -1) {
            sequence = index;
            blend_pending = 0;
        } else {
            blend_pending = 1;
        }
        // A sequence of 30 frames a second runs at 18 until AdvanceAnimation finishes a blend and
        // sets the factor back to 1.
        rate_factor = 0.6f;
    }
    for (int i = 0; i < child_count; ++i)
        if (children[i]) children[i]->PlaySequence(index, loop);
}

// Steps this node only; unlike PlaySequence and SetSequenceFrame it does not go on to the
// children.
void ModelNode::AdvanceAnimation(float elapsed_seconds)
{
    if (!mesh) return;
    if (sequence == -1 || requested_sequence == -1 || !current(*this)) {
        sequence = requested_sequence = -1;
        frame = next_frame = 0;
        frame_fraction = 0.0f;
        return;
    }
    // The fraction is measured in frames: 0.05 seconds at rate 30 and factor 1 add 1.5.
    frame_fraction += static_cast<float>(current(*this)->frame_rate) * elapsed_seconds * rate_factor;
    // A NaN would survive every later addition and reach the boxes blended below.
    if (!std::isfinite(frame_fraction)) frame_fraction = 0.0f;
    // A blend lasts for one frame's worth of fraction. The node then stands on the target's first
    // frame, and what exceeds 1 is used up by the loop below.
    if (blending && frame_fraction > 1.0f) {
        frame = next_frame;
        sequence = requested_sequence;
        blend_pending = blending = 0;
        rate_factor = 1.0f;
        // The request may have changed after next_frame was set, so a frame before the new
        // sequence is moved up to its start.
        if (const MeshSequence* s = current(*this); s && frame < s->first_frame) frame = s->first_frame;
    }
    const MeshSequence* s = current(*this);
    if (!s) return;
    const int first = s->first_frame, last = s->end_frame - 1;
    const bool loop = s->loop == 1;
    if (last < first) {
        // A sequence that was never filled has no frames to step through.
        frame = next_frame = first;
        frame_fraction = 0.0f;
        return;
    }
    // Whole turns of a loop change nothing: a long step keeps only its remainder.
    const float length = static_cast<float>(last - first + 1);
    // With 10 frames and a fraction of 23.5 this gives 1 + fmod(22.5, 10) = 3.5: two whole turns
    // are dropped and the end position is the same.
    if (loop && frame_fraction > length + 1.0f) frame_fraction = 1.0f + std::fmod(frame_fraction - 1.0f, length);
    // Exactly 1 does not step, which lets a finished sequence rest on its last frame with the
    // fraction at 1.
    while (frame_fraction > 1.0f) {
        ++frame;
        frame_fraction -= 1.0f;
        if (frame > last) {
            if (loop) {
                frame = first;
            } else {
                frame = last;
                frame_fraction = 1.0f;
            }
        }
    }
    // Blending is switched on only here, after the stepping, so the first call after a request
    // still advances within the old sequence.
    if (blend_pending) {
        const MeshSequence& target = mesh->sequences[static_cast<std::size_t>(requested_sequence)];
        next_frame = target.first_frame;
        blending = 1;
    } else {
        next_frame = frame + 1;
        // At the end a loop blends towards its first frame, while a single run stays on its last.
        if (next_frame > last) next_frame = loop ? first : last;
    }
    // Skinned meshes and names starting with '~' keep the box they have. The frame tests guard the
    // box arrays, which hold three floats for each frame.
    if ((mesh->flags & MESH_VERTEX_KEYFRAMES) && !mesh->skinned && mesh->GetName()[0] != '~' && frame >= 0 &&
        next_frame >= 0 && frame < mesh->FrameCapacity() && next_frame < mesh->FrameCapacity()) {
        const float* a0 = &mesh->frame_box_min[static_cast<std::size_t>(frame) * 3];
        const float* a1 = &mesh->frame_box_max[static_cast<std::size_t>(frame) * 3];
        const float* b0 = &mesh->frame_box_min[static_cast<std::size_t>(next_frame) * 3];
        const float* b1 = &mesh->frame_box_max[static_cast<std::size_t>(next_frame) * 3];
        const float t = frame_fraction;
        // Each corner moves in a straight line between the two frames: from 2 to 6 at a fraction
        // of 0.25 gives 3.
        box_min = Vector(a0[0] + t * (b0[0] - a0[0]), a0[1] + t * (b0[1] - a0[1]), a0[2] + t * (b0[2] - a0[2]));
        box_max = Vector(a1[0] + t * (b1[0] - a1[0]), a1[1] + t * (b1[1] - a1[1]), a1[2] + t * (b1[2] - a1[2]));
    }
}

// Counts n from the start of the current sequence. A number outside it leaves this node as it is,
// but the children are still asked.
void ModelNode::SetSequenceFrame(int n)
{
    if (!mesh || mesh->sequences.empty()) return;
    if (const MeshSequence* s = current(*this); s && n >= 0 && n < s->end_frame - s->first_frame) {
        frame_fraction = 0.0f;
        frame = s->first_frame + n;
        next_frame = frame + 1;
        // The following frame wraps to the start whether or not the sequence loops: with frames 50
        // to 59, n = 9 gives frame 59 followed by 50.
        if (next_frame >= s->end_frame) next_frame = s->first_frame;
    }
    for (int i = 0; i < child_count; ++i)
        if (children[i]) children[i]->SetSequenceFrame(n);
}

const char* ModelNode::GetSequenceName(int index) const
{
    if (!mesh || index < 0 || index >= mesh->sequence_count || static_cast<std::size_t>(index) >= mesh->sequences.size())
        return nullptr;
    // The pointer belongs to the mesh's own string and lasts only as long as that name does.
    return mesh->sequences[static_cast<std::size_t>(index)].name.c_str();
}

int ModelNode::FindSequence(const char* sequence_name) const
{
    if (!mesh || !sequence_name) return -1;
    // The lower of the announced count and the records held is searched; among equal names the
    // first wins.
    const int count = std::min(mesh->sequence_count, static_cast<int>(mesh->sequences.size()));
    for (int i = 0; i < count; ++i)
        if (strcasecmp(mesh->sequences[static_cast<std::size_t>(i)].name.c_str(), sequence_name) == 0) return i;
    return -1;
}

int ModelNode::GetSequenceLength(int index) const
{
    if (!mesh || index < 0 || index >= sequence_count || static_cast<std::size_t>(index) >= mesh->sequences.size())
        return 0;
    const MeshSequence& s = mesh->sequences[static_cast<std::size_t>(index)];
    // The end frame lies one past the last, so 50 to 60 is 10 frames.
    return s.end_frame - s.first_frame;
}

// Gives the index into the mesh's whole frame store, or with `relative` the distance from the
// sequence start: frame 55 of a sequence starting at 50 is 5.
std::int32_t ModelNode::GetFrame(int relative) const
{
    if (!mesh || mesh->sequences.empty()) return 0;
    if (!relative) return frame;
    const MeshSequence* s = current(*this);
    return s ? frame - s->first_frame : 0;
}

float ModelNode::GetSequenceTime() const
{
    const MeshSequence* s = current(*this);
    if (!s) return 0.0f;
    // Runs up to exactly 1: with 10 frames the start gives 1/11, and the last frame with its
    // fraction at 1 gives (9 + 1 + 1)/11.
    return (static_cast<float>(frame - s->first_frame) + 1.0f + frame_fraction) /
           (static_cast<float>(s->end_frame - s->first_frame) + 1.0f);
}
