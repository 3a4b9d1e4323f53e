// Fuzz target: the drawing hints of "TextureDB.ini".
#include "gfx/gfx_device.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::map<std::string, TextureDBEntry> db;
    texture_db_parse(text, db);
    // Every name is a lower-case token of the text, without blanks.
    for (const auto& [name, entry] : db) {
        if (name.empty() || name.size() > size || name.find_first_of(" \t\n") != std::string::npos) __builtin_trap();
        for (char c : name)
            if (c >= 'A' && c <= 'Z') __builtin_trap();
    }
    return 0;
}
