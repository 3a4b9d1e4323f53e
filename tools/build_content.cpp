// build-content: turns the sources under content/ into a game directory.
#include "tools/tool_commands.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Plain files of content/game/ are copied as they stand (the set-up file, settings defaults).
bool copy_plain_files(const fs::path& from, const fs::path& to)
{
    std::error_code ec;
    // A missing source folder counts as success, since there is simply nothing to copy.
    if (!fs::exists(from, ec)) return true;
    // Without overwrite_existing a second build into the same directory would fail on the first
    // file already there. Files that have since left the source stay in the target.
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    if (ec) {
        std::fprintf(stderr, "build-content: cannot copy %s: %s\n", from.c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

}  // namespace

// The environment variable wins over the path compiled in through the macro of the same name. A
// variable that is set but empty counts as unset.
std::string tool_content_dir()
{
    const char* env = std::getenv("ORVAX_CONTENT_DIR");
    return env && *env ? env : ORVAX_CONTENT_DIR;
}

int tool_build_content(const ToolArgs& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: orvax-tool build-content OUTDIR\n");
        return 2;
    }
    fs::path out = args[0];
    fs::path content = tool_content_dir();
    std::error_code ec;
    if (!fs::is_directory(content, ec)) {
        std::fprintf(stderr, "build-content: no content folder at %s\n", content.c_str());
        return 1;
    }
    // The empty name stands for OUTDIR itself, so the root is made before its subfolders. Folders
    // that already exist are no error, which lets the command run again over an earlier result.
    for (const char* dir : {"", "save", "SHOTS"}) {
        fs::create_directories(out / dir, ec);
        if (ec) {
            std::fprintf(stderr, "build-content: cannot create %s: %s\n", (out / dir).c_str(), ec.message().c_str());
            return 1;
        }
    }
    if (!copy_plain_files(content / "game", out)) return 1;
    return 0;
}
