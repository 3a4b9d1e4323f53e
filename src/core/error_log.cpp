/*
 * Appends one line per call, opening and closing the file each time and starting it afresh once it
 * has grown too long.
 */
#include "core/error_log.h"

#include "platform/paths.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

void append_debug_log(std::string_view text)
{
    const std::filesystem::path existing = path_resolve_existing(ERROR_LOG_FILE);
    if (!existing.empty()) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(existing, ec);
        // The size is checked before appending, so the last line may carry the file past the
        // limit.
        if (!ec && size > static_cast<std::uintmax_t>(ERROR_LOG_RESTART_SIZE)) std::filesystem::remove(existing, ec);
    }
    std::FILE* f = path_fopen(ERROR_LOG_FILE, "ab");
    if (!f) return;
    // One write of the whole line, so that lines never interleave.
    std::string line(text);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), f);
    std::fclose(f);
}
