#include "screens/save_slot_tag.h"

#include <string_view>

std::uint32_t save_slot_tag()
{
    // FNV-1a of a fixed text: not stored as a number, so a hex search of the program does not find it.
    static const std::string_view text = "ORVAX commander save, format 1";
    std::uint32_t hash = 2166136261u;
    for (const char c : text) {
        hash ^= static_cast<std::uint8_t>(c);
        hash *= 16777619u;
    }
    return hash;
}
