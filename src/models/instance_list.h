#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include "core/vector.h"

class ModelNode;

// Instance lists (".3dg" texts of the model resources): a count, then blocks "{ name[:sub-name] three
// angles three position numbers }" separated by anything. Only the main model set is searched. The
// caller owns the nodes.

// One parsed block.
struct InstanceRecord {
    std::string name;
    std::string sub_name; // empty when the block has no ":"
    Vector angles{0.0f, 0.0f, 0.0f};
    Vector position{0.0f, 0.0f, 0.0f};
};

// One node per block, placed by the block (a null entry when its model is missing); empty when the
// list cannot be read or its count is not one the text could hold.
std::vector<ModelNode*> LoadInstanceList(const char* file_name);
// The same with both triples of every block multiplied by 1000.
std::vector<ModelNode*> LoadInstanceListScaled(const char* file_name);
// The block names in list order; empty when the list cannot be read. The second form also gives the
// count.
std::vector<std::string> ReadInstanceNames(const char* file_name);
std::vector<std::string> ReadInstanceNames(const char* file_name, int* count);
// The same, with the sub-name in place of the name where a block has one.
std::vector<std::string> ReadInstanceDisplayNames(const char* file_name);
// Reads the next block of the text into the record; at the end of the text it holds what was read.
void ReadInstanceBlock(std::istream& in, InstanceRecord& record);
// The names of the current directory's files matching "*." and the extension, case ignored, in name
// order; empty when none.
std::vector<std::string> ListFilesWithExtension(const char* extension);
