// Fuzz target: a sequence of stream operations on buffered memory streams and windows, checked against
// a plain model of the bytes (stream_ops_model.h).
#include "stream_ops_model.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string why;
    if (!stream_ops::run(data, size, &why)) {
        std::fprintf(stderr, "stream_ops: %s\n", why.c_str());
        __builtin_trap();
    }
    return 0;
}
