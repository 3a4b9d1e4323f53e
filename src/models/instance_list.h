#pragma once
#include <string>
#include <vector>

class ModelNode;

// Instance lists (".3dg" texts of the model resources): blocks of a model name with angles and a
// position. The caller owns the nodes.

// One node per block, placed by the block (a null entry when its model is missing); empty when the
// list cannot be read.
std::vector<ModelNode*> LoadInstanceList(const char* file_name);
// The block names in list order; empty when the list cannot be read.
std::vector<std::string> ReadInstanceNames(const char* file_name);
