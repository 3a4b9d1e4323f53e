/*
 * Keeps the process's current directory as text and builds file paths from that copy, so a later
 * directory change does not move them. The public pointer borrows the private string's buffer, so
 * both are set and dropped together.
 */
#include "core/working_dir.h"

#include "platform/paths.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace {

std::string working_dir_text;

} // namespace

const char* saved_working_dir = nullptr;

int save_working_dir()
{
    std::error_code ec;
    std::filesystem::path cwd = std::filesystem::current_path(ec);
    working_dir_text = ec ? std::string(".") : cwd.string();
    saved_working_dir = working_dir_text.c_str();
    return 0;
}

const char* file_in_working_dir(const char* name)
{
    // Static, so the returned pointer stays valid until a later call overwrites it.
    static std::string path;
    if (!saved_working_dir || !name) return nullptr;
    path = std::string(saved_working_dir) + "\\" + name;
    return path_exists(path) ? path.c_str() : nullptr;
}

int free_working_dir()
{
    working_dir_text.clear();
    working_dir_text.shrink_to_fit();
    saved_working_dir = nullptr;
    return 1;
}

std::string save_path(const char* name)
{
    const std::string base = saved_working_dir ? saved_working_dir : ".";
    return base + "\\save\\" + name;
}
