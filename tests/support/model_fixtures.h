#pragma once
// Small model files for tests, made with the model writer of the data builder.
#include "tools/content/write_model.h"

#include <string>

// A box mesh of half-extent `half` round the origin: 8 corners with their normals, 12 faces, one
// material without textures.
ModelSourceMesh box_mesh(const std::string& name, float half);
// A node holding such a box, its pivot moved to (x, y, z).
ModelSourceNode placed_box_node(const std::string& name, float x, float y, float z, float half = 0.5f);
// A model of one node holding that box.
ModelSource box_model(const std::string& mesh_name = "box", float half = 1.0f);
// A model of one node with a square of two faces per material (corners of its own, texture coordinates
// 0..1, normals +z), side by side along x: square i spans x = 2i..2i+1, y = 0..1 at z = 0, and faces -z
// for the clockwise culling of the mesh drawing.
ModelSource squares_model(std::vector<ModelSourceMaterial> materials, const std::string& name);
// The bytes of a model file as a string (for TempDir::write).
std::string model_bytes(const ModelSource& source);
