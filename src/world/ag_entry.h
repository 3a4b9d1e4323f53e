#pragma once
#include <cstdint>

// A wing-generation ("AG") entry of a region, read from the mission file: how often and with what
// chance a wing of which race, caste and class appears there. The region keeps its entries in one
// array (Region::ag_entries); an "AG" timed event names one entry.
struct AgEntry {
    std::int32_t interval = 0;       // minutes between tries
    std::int32_t value = 0;          // carried unchanged
    std::uint16_t probability = 0;   // out of 65535
    std::int16_t region_index = 0;   // the region the wing appears in
    std::uint16_t race_selector = 0; // data/alliance.h selectors
    std::uint16_t caste_selector = 0;
    std::int16_t class_id = 0;    // class of the craft
    std::uint8_t carried[3] = {}; // carried unchanged
    std::uint8_t boarder_mask = 0;
    std::uint16_t boarder_probability = 0; // out of 65535
};
