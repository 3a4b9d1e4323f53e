#pragma once
#include <cstdint>
#include <string>

struct ResourceEntry {
    std::string name;
    std::int32_t size = 0;
    std::uint32_t source = 0;
    std::uint64_t time = 0;
};

ResourceEntry* resource_find(int handle, const char* file_name);
std::uint8_t* resource_load(int handle, ResourceEntry* entry);
