#pragma once
#include <ios>

// True when a read on the stream failed or the stream is broken; reaching the end of the file alone
// is not a failure.
inline bool stream_failed(const std::ios& stream)
{
    return (stream.rdstate() & (std::ios::failbit | std::ios::badbit)) != 0;
}
