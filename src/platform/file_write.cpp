/*
 * Replaces a file in one step by writing a temporary file beside it and renaming that over the
 * target, and reads whole files back. The order is write, flush, sync, close, rename; the first
 * step that fails sets the cause, and the temporary file is then removed. Two hooks let a caller
 * force failures along the way.
 */
#include "platform/file_write.h"

#include "platform/paths.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unistd.h>

bool (*write_file_atomic_before_rename)(const char* temporary_path) = nullptr;
bool (*write_file_atomic_fault)(WriteFileStage stage) = nullptr;

namespace {

bool fault_at(WriteFileStage stage)
{
    return write_file_atomic_fault && write_file_atomic_fault(stage);
}

std::string errno_text()
{
    return std::strerror(errno);
}

} // namespace

bool write_file_atomic(std::string_view path, std::span<const std::uint8_t> bytes, std::string& cause)
{
    std::filesystem::path target = path_resolve(path);
    std::filesystem::path tmp = target;
    tmp += ".tmp~";
    // Cleared so that the message can tell the cases apart: an injected failure never reaches
    // fopen and leaves errno at 0.
    errno = 0;
    std::FILE* f = fault_at(WRITE_STAGE_CREATE) ? nullptr : std::fopen(tmp.c_str(), "wb");
    if (!f) {
        cause = "cannot create the temporary file: " + (errno ? errno_text() : std::string("injected failure"));
        return false;
    }
    errno = 0;
    bool ok;
    if (fault_at(WRITE_STAGE_WRITE)) {
        std::fwrite(bytes.data(), 1, bytes.size() / 2, f);
        ok = false;
        cause = "short write (injected failure)";
    } else {
        ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        if (!ok) cause = "short write: " + errno_text();
    }
    // The flush, sync and close run even after a failure, so the handle is always released; the
    // test of `ok` keeps the first cause from being replaced.
    if (std::fflush(f) != 0 && ok) {
        ok = false;
        cause = "cannot flush: " + errno_text();
    }
    // Comes after fflush, which only hands stdio's buffer to the system, and before the rename, so
    // the target's name does not move to unsynced data.
    if (fsync(fileno(f)) != 0 && ok) {
        ok = false;
        cause = "cannot sync: " + errno_text();
    }
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        cause = "cannot close: " + errno_text();
    }
    if (ok && write_file_atomic_before_rename && !write_file_atomic_before_rename(tmp.c_str())) {
        ok = false;
        cause = "cannot rename (injected failure)";
    }
    std::error_code ec;
    if (ok) {
        std::filesystem::rename(tmp, target, ec);
        if (!ec) return true;
        cause = "cannot rename: " + ec.message();
    }
    std::filesystem::remove(tmp, ec);
    return false;
}

bool write_file_atomic(std::string_view path, std::span<const std::uint8_t> bytes)
{
    std::string cause;
    return write_file_atomic(path, bytes, cause);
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
    // fread returns 0 both at the end and on an error, and only ferror tells them apart. After an
    // error `out` holds the part already read.
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}
