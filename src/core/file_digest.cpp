/*
 * Stamps content with a digest line and verifies such lines, using the same salted MD5 for both.
 * The computed digest goes into md5_digest_text, a single shared buffer, so callers must copy a
 * result they want to keep, and two threads must not use these functions at once. Verification
 * returns the offset at which the body starts.
 */
#include "core/file_digest.h"

#include "core/md5.h"
#include "platform/file_write.h"

#include <cstring>
#include <string>
#include <vector>

char md5_digest_text[33];

namespace {

// Folds only the file's side, since the computed digits are already upper case. Both arguments
// must hold at least 32 characters; no terminator is needed.
bool hex_equal_nocase(const char* line, const char* digits)
{
    for (int i = 0; i < 32; ++i) {
        char c = line[i];
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
        if (c != digits[i]) return false;
    }
    return true;
}

} // namespace

const char* md5_digest_of_body(const void* body, std::size_t size)
{
    Md5Context ctx;
    md5_init(ctx);
    // The salt goes in before the body. md5_verify_stream repeats this sequence itself, so the two
    // must change together.
    md5_update(ctx, md5_salt, md5_salt_size);
    md5_update(ctx, body, size);
    std::uint8_t digest[16];
    md5_final(digest, ctx);
    md5_hex(digest, md5_digest_text);
    return md5_digest_text;
}

const char* md5_stamp_stream(std::FILE* stream)
{
    if (!stream || std::fseek(stream, 0, SEEK_END) != 0) return nullptr;
    long n = std::ftell(stream);
    if (n < 0 || std::fseek(stream, 0, SEEK_SET) != 0) return nullptr;
    // The whole body is held in memory because the digest line overwrites its first 33 bytes.
    std::vector<std::uint8_t> body(static_cast<std::size_t>(n));
    if (n && std::fread(body.data(), 1, body.size(), stream) != body.size()) return nullptr;
    md5_digest_of_body(body.data(), body.size());
    // Besides rewinding, a seek is required between reading and writing the same stream.
    if (std::fseek(stream, 0, SEEK_SET) != 0) return nullptr;
    bool ok = std::fwrite(md5_digest_text, 1, 32, stream) == 32 && std::fputc('\n', stream) == '\n';
    ok = ok && (body.empty() || std::fwrite(body.data(), 1, body.size(), stream) == body.size());
    // The flush stands first so that it runs even after a failed write.
    ok = std::fflush(stream) == 0 && ok;
    return ok ? md5_digest_text : nullptr;
}

bool md5_stamp_file(const char* path)
{
    std::string body;
    if (!path || !read_file(path, body)) return false;
    md5_digest_of_body(body.data(), body.size());
    std::string stamped;
    stamped.reserve(body.size() + md5_line_size);
    stamped.append(md5_digest_text, 32);
    stamped += '\n';
    stamped += body;
    return write_file_atomic(path, stamped);
}

int md5_verify_stream(std::FILE* stream)
{
    if (!stream) return -1;
    // The first line: up to 255 characters before its line feed. Only a line of exactly 32 digits can
    // match, so the body always starts at 33 when the file verifies.
    char line[256];
    int len = 0;
    for (;;) {
        int c = std::fgetc(stream);
        if (c == EOF) return -1;
        if (c == '\n') break;
        line[len++] = static_cast<char>(c);
        if (len == 255) return -1;
    }
    if (len != 32) return -1;
    Md5Context ctx;
    md5_init(ctx);
    md5_update(ctx, md5_salt, md5_salt_size);
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, stream)) > 0) md5_update(ctx, buf, n);
    // fread returns 0 at a read error as well as at the end, and a body cut short must not be
    // judged.
    if (std::ferror(stream)) return -1;
    std::uint8_t digest[16];
    md5_final(digest, ctx);
    md5_hex(digest, md5_digest_text);
    return hex_equal_nocase(line, md5_digest_text) ? md5_line_size : -1;
}

int md5_verify_buffer(const void* data, std::size_t size)
{
    auto bytes = static_cast<const char*>(data);
    // The size test comes before the access to byte 32. Exactly 33 bytes is allowed and means an
    // empty body.
    if (!bytes || size < static_cast<std::size_t>(md5_line_size) || bytes[32] != '\n') return -1;
    if (std::memchr(bytes, '\n', 32)) return -1;
    md5_digest_of_body(bytes + md5_line_size, size - md5_line_size);
    return hex_equal_nocase(bytes, md5_digest_text) ? md5_line_size : -1;
}
