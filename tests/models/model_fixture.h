#pragma once
// Reading model files written by the data builder's model writer.
#include "platform/byte_reader.h"
#include "models/mesh_cache.h"
#include "models/model_node.h"
#include "support/model_fixtures.h"
#include "support/temp_dir.h"
#include "tools/content/build_models.h"
#include "tools/content/build_textures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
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

// Builds into `built` the part of the demo data a picture test draws, with the data builder's recipes:
// the textures of content/textures.txt whose recipe line names one of `textures` (into tree/), and the
// demo models whose file name `keep` answers with a path under tree/ (empty: not wanted).
inline void build_demo_subset(TempDir& built, std::initializer_list<const char*> textures,
                              const std::function<std::string(const std::string&)>& keep)
{
    const std::filesystem::path content = std::filesystem::path(ORVAX_SOURCE_DIR) / "content";
    std::ifstream in(content / "textures.txt");
    std::ostringstream wanted;
    for (std::string line; std::getline(in, line);)
        for (const char* name : textures)
            if (line.find(name) != std::string::npos && line[0] != '#') wanted << line << "\n";
    built.write("content/textures.txt", wanted.str());
    ASSERT_TRUE(build_textures(built.path() / "content", built.path() / "tree"));
    std::vector<BuiltModel> models;
    ASSERT_TRUE(make_demo_models(content, models));
    for (const BuiltModel& m : models)
        if (const std::string to = keep(m.file_name); !to.empty())
            built.write("tree/" + to, std::string(m.bytes.begin(), m.bytes.end()));
}
