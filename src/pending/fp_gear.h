#pragma once
#include <cstdint>

// Temporary: the least of a person's first-person gear that the weapon choice of the dynamic objects
// reads, until the on-foot area brings the real record. Tests fill it; the placeholders of
// onfoot/fp_character.h read and write it.
struct FpCharacter {
    static constexpr int item_count = 37;
    std::uint8_t owned[item_count] = {};
    std::int32_t counters[item_count][4] = {}; // fp_ammo_slot (item, counter k)
    std::int32_t rounds[item_count][4];        // fp_rounds_available (item, bank); -1 unused
    std::int32_t in_hand = -1;
    std::int32_t fire_mode = 0;
    std::int32_t stance = 0;
    std::int32_t previous_stance = 0;

    FpCharacter()
    {
        for (auto& item : rounds)
            for (std::int32_t& r : item) r = -1;
    }
};
