#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The source form of "connect.dat": regions in index order with their contents in file order. Region
// references are indices.
struct ConnectContentSource {
    int id = 0;
    int type = 0;
    int value = 0;
    double position[3] = {0, 0, 0};
    std::vector<int> links;
    std::string name;
    std::string second_name;
    // Types 1..3 and 10/12 only.
    std::uint32_t gate_value = 0;
    std::uint32_t gate_parameter = 0;
    int gate_byte = 0;
    int lower_range = 0;
    int upper_range = 0;
    int third_range = 0;
    std::string gate_text; // types 1..3 only
};

struct ConnectRegionSource {
    std::string name;
    std::string system_name;
    std::string third_name;
    std::string location_name;
    std::string quadrant_name;
    int kind = 0; // 0 space, non-zero a planet surface
    int second_kind = 0;
    int related = 0; // planet surfaces only
    std::string surface_text1, surface_text2, palette_name;
    int first_content_id = 0;
    std::vector<ConnectContentSource> contents;
};

std::vector<std::uint8_t> connect_write(const std::vector<ConnectRegionSource>& regions);
