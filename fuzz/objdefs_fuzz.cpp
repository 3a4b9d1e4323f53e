// Fuzz target: the "objdefs.dat" reader.
#include "data/object_definitions.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A fresh local table for each input, so nothing carries over between runs; the parse result
    // is ignored because rejection is a normal outcome.
    ObjectDefinitions defs;
    objdefs_parse({data, size}, defs);
    return 0;
}
