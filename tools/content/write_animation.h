#pragma once
// The source form of a model's keyframe animation files: the sequence list NAME.ini (count form or file
// form) and the chunks of the frame data (NAME.3DM, or one ".3D" file per sequence without the size
// field). The writer packs positions and turns normals into table indices when a block's flags ask for it.
#include "core/matrix.h"
#include "core/vector.h"
#include "models/mesh.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One frame of one mesh.
struct AnimationSourceFrame {
    float matrix[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}}; // axes, then the translation
    float box_min[3] = {}, box_max[3] = {};
    std::vector<std::array<float, 3>> positions; // vertex-keyframed meshes: one per position
    std::vector<std::array<float, 3>> normals;
    std::vector<Quaternion> rotations; // skinned meshes: one per bone
    std::vector<Vector> translations;
};

// The frame block of one mesh in one chunk.
struct AnimationSourceBlock {
    bool skinned = false;       // no flags word; boxes and bones
    bool vertex_frames = false; // rigid: boxes, positions, normals and 12 spare bytes per frame
    bool boxes = true;          // skinned: the frame boxes (a mesh named "~..." has none)
    std::uint32_t flags = 0;    // rigid: bit 0 positions packed, bit 1 normals indexed
    std::vector<AnimationSourceFrame> frames;
};

// The skinned extension of a chunk ("EXT1").
struct AnimationSourceExtension {
    std::vector<Matrix> bone_matrices;
    float box_min[3] = {}, box_max[3] = {};
    std::vector<std::array<float, 3>> morph_positions; // packed against the box on writing
    std::vector<std::array<float, 3>> morph_normals;
};

struct AnimationSourceChunk {
    std::string header = "ANIM";
    std::int32_t rate = 10;
    // The frame count less one as stored; the first block's frame count when not given.
    std::optional<std::uint32_t> frames_less_one;
    std::vector<AnimationSourceBlock> blocks; // every mesh of the tree in pre-order
    std::string extension_word = "NONE";
    std::optional<AnimationSourceExtension> extension;
    std::vector<std::uint8_t> trailing; // bytes after the extension, skipped by the size
};

// A chunk's bytes: with the size field (for NAME.3DM) or without (a sequence's own file).
std::vector<std::uint8_t> animation_chunk_write(const AnimationSourceChunk& chunk, bool with_size);

struct AnimationListSource {
    bool file_form = false;
    std::int32_t total_frames = 0;        // count form
    std::string file_form_line = "[anims]"; // file form: its first line
    std::vector<std::string> comments;    // written right after the first line
    std::optional<std::string> frame_data; // a "[X]" line naming X.3DM
    std::vector<std::pair<std::string, std::string>> sequences; // the first word (a file in the file form), the name
};

// The list's text, lines ending in CR LF.
std::string animation_list_write(const AnimationListSource& list);

// A frame whose keyframe matrix is a turn of `degrees` about y and a translation.
AnimationSourceFrame animation_frame(float degrees, float x, float y, float z);
