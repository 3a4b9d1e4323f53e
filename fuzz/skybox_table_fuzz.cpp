// Fuzz target: the ambient-colour table of the sky cubes ("skybox.ini"), read from an archive entry's
// bytes, which end without a terminator.
#include "effects/skybox.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A copy of exactly the input's length, so that reading past it is caught.
    std::unique_ptr<char[]> bytes(new char[size ? size : 1]);
    if (size) std::memcpy(bytes.get(), data, size);
    SkyboxTable table;
    table.Parse(bytes.get(), size);
    for (const auto& [name, colour] : table.colours) {
        if (name.empty() || name.size() > 255) __builtin_trap();
        if (table.Lookup(name) != colour) __builtin_trap();
    }
    return 0;
}
