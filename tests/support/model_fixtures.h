#pragma once
// Small model files for tests, made with the model writer of the data builder.
#include "tools/write_model.h"

#include <string>

// A box mesh of half-extent `half` round the origin: 8 corners with their normals, 12 faces, one
// material without textures.
ModelSourceMesh box_mesh(const std::string& name, float half);
// A model of one node holding that box.
ModelSource box_model(const std::string& mesh_name = "box", float half = 1.0f);
// The bytes of a model file as a string (for TempDir::write).
std::string model_bytes(const ModelSource& source);
