#pragma once
#include <filesystem>
#include <string>
#include <vector>

struct ModelSource;

// The demo models: content/models.txt describes each model as a tree of nodes made of simple shapes
// (boxes, wedges, cylinders, cones, spheres, rings, flat panels and a skinned figure) with their
// materials and tags. The generator turns the recipes into ".3D" files.

struct BuiltModel {
    std::string file_name;
    std::string folder; // in the game tree
    std::vector<std::uint8_t> bytes;
};

// Reads the recipes; false, with the reason on standard error, when a line is wrong.
bool make_demo_models(const std::filesystem::path& content, std::vector<BuiltModel>& out);
// Writes every demo model into its folder of the staged game tree.
bool build_models(const std::filesystem::path& content, const std::filesystem::path& tree);
