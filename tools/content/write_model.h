#pragma once
#include "core/vector.h"
#include "models/mesh.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The source form of a ".3D" model file: a tree of nodes, each with its PivotTM rows, its mesh as the
// file stores it and its tags. The writer packs positions and turns normals into table indices when the
// mesh's flags ask for it, and writes the tag section through ModelNode::WriteTags.

struct ModelSourceMaterial {
    std::int32_t texture_ids[6] = {-1, -1, -1, -1, -1, -1}; // words 0..5 (the reader replaces them)
    std::uint32_t spare[2] = {};
    std::uint32_t colours[3] = {0xff808080u, 0xff808080u, 0xff000000u}; // ARGB as drawn
    float alpha = 1.0f;
    std::uint32_t spare2 = 0;
    std::uint32_t flags = 0; // two-sided 0x1; the reader sets 0x2 and 0x4 from the slots
    // Texture file names of slots 0..5; none (nullopt) is written as a zero-length string.
    std::optional<std::string> textures[6];
};

struct ModelSourceBone {
    std::string name;
    std::int32_t parent = -1;
    std::int32_t child_count = -1; // -1: counted from the parents
    float translation[3] = {};
    float bind[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::vector<std::string> named_matrices; // each written with an identity matrix; the reader skips them
};

struct ModelSourceMesh {
    std::string name;
    std::uint32_t flags = 0; // MESH_PACKED, MESH_INDEXED_NORMALS, MESH_CORNER_NORMALS, MESH_NOT_DRAWN, ...
    // The box; computed from the positions when not given.
    std::optional<std::array<float, 3>> box_min, box_max;
    std::vector<ModelSourceMaterial> materials;
    std::vector<std::array<float, 3>> positions;   // packed on writing when flag 0x1
    std::vector<std::uint32_t> packed_positions;   // written as they are in place of `positions` when given
    std::vector<std::array<float, 2>> texcoords;   // (u, v)
    std::vector<std::array<float, 3>> normals;     // per position, or per face corner with flag 0x100
    std::vector<std::uint16_t> normal_indices;     // written as they are with flag 0x2 when given
    std::vector<SkinWeight> weights;               // skinned root meshes: one per position (-1: no bone)
    std::vector<MeshFace> faces;
    std::vector<std::array<std::uint8_t, 12>> extensions;
    std::int32_t sequence_count = 0;
    std::uint32_t spare_count = 0;
    std::vector<ModelSourceBone> bones; // skinned root meshes
};

struct ModelSourceTag {
    std::string text; // parsed as the reader does (upper-cased) and written in its canonical form
    std::optional<std::uint32_t> value; // the stored value; the parsed one (a spotlight's colour) when none
    std::vector<Vector> vectors;        // more than four repeat the first four
};

struct ModelSourceNode {
    float pivot[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}}; // rows; row 3 the translation
    ModelSourceMesh mesh;
    std::vector<ModelSourceTag> tags;
    std::vector<ModelSourceNode> children;
};

struct ModelSource {
    bool skinned = false; // the skinned magic: the root mesh carries bones and weights
    std::int16_t version = 11;
    bool tag_section = true;
    ModelSourceNode root;
};

// The bytes of the model file.
std::vector<std::uint8_t> model_file_write(const ModelSource& source);
