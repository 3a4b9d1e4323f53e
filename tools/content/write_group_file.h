#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The source form of a group file (".3DC"): a root group with its points, its static objects and its
// children. A child whose name contains ".3D" stands for that model and carries nothing else; any other
// child is written inline in the root's layout.

struct GroupFileStatic {
    std::uint32_t flags = 0x80000000u; // a world object
    double position[3] = {0, 0, 0};    // written as the position and as the orientation's translation
    float rotation[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    float radius = 1.0f;
    std::int16_t content_id = 0;  // the definition index slot: the content id it stands for
    std::int32_t child_index = 0; // its model group among the children of its group
    std::uint8_t race = 0;
    std::uint8_t caste = 0;
    std::int8_t life_state = -128;
    std::uint8_t hit_points = 255;
};

struct GroupFileGroup {
    std::string name; // children only: a model name with ".3D", or the inline group's own name
    std::vector<std::array<double, 3>> points;
    std::vector<GroupFileStatic> statics;
    std::vector<GroupFileGroup> children;
    double offset[3] = {0, 0, 0};
    float radius = 0.0f;
    std::int16_t flags = 0;
};

// The bytes of a group file; `header_name` is the name stored after the magic number.
std::vector<std::uint8_t> group_file_write(const std::string& header_name, const GroupFileGroup& root);
