#include "platform/file_write.h"

#include "platform/paths.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <unistd.h>

bool (*write_file_atomic_before_rename)(const char* temporary_path) = nullptr;

bool write_file_atomic(std::string_view path, std::span<const std::uint8_t> bytes)
{
    std::filesystem::path target = path_resolve(path);
    std::filesystem::path tmp = target;
    tmp += ".tmp~";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fflush(f) == 0 && ok;
    ok = fsync(fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (ok && write_file_atomic_before_rename) ok = write_file_atomic_before_rename(tmp.c_str());
    std::error_code ec;
    if (ok) {
        std::filesystem::rename(tmp, target, ec);
        if (!ec) return true;
    }
    std::filesystem::remove(tmp, ec);
    return false;
}

bool write_file_atomic(std::string_view path, std::string_view text)
{
    return write_file_atomic(path, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

bool read_file(std::string_view path, std::string& out)
{
    std::filesystem::path p = path_resolve_existing(path);
    if (p.empty()) return false;
    std::FILE* f = std::fopen(p.c_str(), "rb");
    if (!f) return false;
    out.clear();
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}
