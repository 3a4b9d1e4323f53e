/*
 * Turns animation data held in memory into file bytes and list text. animation_chunk_write lays
 * down a header word, frame count, rate, one block per mesh, the extension and any trailing bytes;
 * write_block picks the skinned or rigid layout for each block. Fields follow each other without
 * tags, so their order is the format. animation_list_write builds the text list separately, and
 * animation_frame makes a ready frame for use in a block.
 */
#include "tools/content/write_animation.h"

#include "platform/byte_reader.h"

#include <cmath>

namespace {

void floats(ByteWriter& out, const float* v, int n)
{
    for (int i = 0; i < n; ++i) out.f32(v[i]);
}

// The result is four bytes whatever the length: shorter text is padded with zeros and longer text
// is cut, so "AB" gives A, B, 0, 0.
void word(ByteWriter& out, const std::string& text)
{
    for (std::size_t i = 0; i < 4; ++i) out.u8(i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
}

void write_block(ByteWriter& out, const AnimationSourceBlock& block)
{
    if (!block.skinned) out.u32(block.flags);
    for (const AnimationSourceFrame& f : block.frames) {
        for (const auto& row : f.matrix) floats(out, row, 3);
        if (block.skinned) {
            if (block.boxes) {
                floats(out, f.box_min, 3);
                floats(out, f.box_max, 3);
            }
            for (std::size_t b = 0; b < f.rotations.size(); ++b) {
                const Quaternion& q = f.rotations[b];
                const float r[4] = {q.x, q.y, q.z, q.w};
                floats(out, r, 4);
                // A bone with no translation of its own gets a default Vector, so each rotation is
                // still followed by three floats.
                const Vector t = b < f.translations.size() ? f.translations[b] : Vector();
                const float tv[3] = {t.x, t.y, t.z};
                floats(out, tv, 3);
            }
            continue;
        }
        // A rigid block without vertex frames stores just the matrix for each frame.
        if (!block.vertex_frames) continue;
        floats(out, f.box_min, 3);
        floats(out, f.box_max, 3);
        for (const auto& p : f.positions) {
            if (block.flags & 1u)
                out.u32(Mesh::PackPosition(p.data(), f.box_min, f.box_max));
            else
                floats(out, p.data(), 3);
        }
        for (const auto& n : f.normals) {
            if (block.flags & 2u)
                out.u16(static_cast<std::uint16_t>(nearest_normal_index(n.data())));
            else
                floats(out, n.data(), 3);
        }
        for (int i = 0; i < 12; ++i) out.u8(0);
    }
}

} // namespace

std::vector<std::uint8_t> animation_chunk_write(const AnimationSourceChunk& chunk, bool with_size)
{
    ByteWriter body;
    word(body, chunk.header);
    // Only the first block is asked for the frame count; the others are written with however many
    // frames they hold.
    const std::uint32_t frames = chunk.blocks.empty() ? 0u : static_cast<std::uint32_t>(chunk.blocks[0].frames.size());
    body.u32(chunk.frames_less_one.value_or(frames - 1));
    body.i32(chunk.rate);
    for (const AnimationSourceBlock& b : chunk.blocks) write_block(body, b);
    word(body, chunk.extension_word);
    if (chunk.extension) {
        const AnimationSourceExtension& e = *chunk.extension;
        for (const Matrix& m : e.bone_matrices)
            for (const auto& row : m.m) floats(body, row, 4);
        floats(body, e.box_min, 3);
        floats(body, e.box_max, 3);
        for (const auto& p : e.morph_positions) body.u32(Mesh::PackPosition(p.data(), e.box_min, e.box_max));
        for (const auto& n : e.morph_normals) floats(body, n.data(), 3);
    }
    for (std::uint8_t b : chunk.trailing) body.u8(b);
    if (!with_size) return body.buffer();
    ByteWriter out;
    // The size counts the body, trailing bytes included, but not its own four bytes.
    out.u32(static_cast<std::uint32_t>(body.buffer().size()));
    std::vector<std::uint8_t> bytes = out.buffer();
    bytes.insert(bytes.end(), body.buffer().begin(), body.buffer().end());
    return bytes;
}

std::string animation_list_write(const AnimationListSource& list)
{
    std::string text = list.file_form ? list.file_form_line : std::to_string(list.total_frames);
    text += "\r\n";
    for (const std::string& c : list.comments) text += c + "\r\n";
    if (list.frame_data) text += "[" + *list.frame_data + "]\r\n";
    for (const auto& [first, name] : list.sequences) text += first + " " + name + "\r\n";
    return text;
}

AnimationSourceFrame animation_frame(float degrees, float x, float y, float z)
{
    AnimationSourceFrame f;
    // At 90 degrees c is 0 and s is 1, so the x axis row becomes (0, 0, -1) and the z axis row (1,
    // 0, 0).
    const float a = degrees * 3.14159265f / 180.0f;
    const float c = std::cos(a), s = std::sin(a);
    f.matrix[0][0] = c;
    f.matrix[0][2] = -s;
    f.matrix[2][0] = s;
    f.matrix[2][2] = c;
    f.matrix[3][0] = x;
    f.matrix[3][1] = y;
    f.matrix[3][2] = z;
    return f;
}
