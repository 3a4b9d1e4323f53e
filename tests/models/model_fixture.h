#pragma once
// Reading model files written by the data builder's model writer.
#include "platform/byte_reader.h"
#include "models/mesh_cache.h"
#include "models/model_node.h"
#include "support/model_fixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// A root read from the bytes by that name (without a device unless the test made one).
inline std::unique_ptr<ModelNode> read_model(const std::vector<std::uint8_t>& bytes, const char* name = "test.3D")
{
    auto root = std::make_unique<ModelNode>();
    ByteReader in(bytes.data(), bytes.size());
    root->Read(in, name, nullptr, false);
    return root;
}

// Every test leaves the mesh cache as it found it: empty.
class ModelFileTest : public ::testing::Test {
  protected:
    void TearDown() override { EXPECT_TRUE(mesh_cache.empty()) << "a mesh outlived its nodes"; }
};
