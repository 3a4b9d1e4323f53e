#pragma once
#include <cstddef>

// Verifies the digest line of a file in memory: the offset of the body, or -1.
int md5_verify_buffer(const void* data, std::size_t size);
