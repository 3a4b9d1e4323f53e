#pragma once
#include <cstddef>
#include <cstdint>

// The MD5 message digest (RFC 1321).
struct Md5Context {
    std::uint32_t state[4];
    std::uint32_t count[2]; // message length in bits, low word first
    std::uint8_t buffer[64];
};

void md5_init(Md5Context& ctx);
void md5_update(Md5Context& ctx, const void* data, std::size_t size);
void md5_final(std::uint8_t digest[16], Md5Context& ctx);
// The 16 digest bytes as 32 upper-case hexadecimal digits and a terminating NUL.
void md5_hex(const std::uint8_t digest[16], char out[33]);
