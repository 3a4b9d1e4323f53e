// res-ls and res-cat: look into the resource sets of a game directory (the current directory).
#include "tools/common/tool_commands.h"

#include "core/resource_set.h"

#include <cstdio>

namespace {

// Reads qxsetup.ini and opens a set; 0 (with a message) when it will not open.
int open_named_set(const char* command, const std::string& set_name)
{
    // The setup has to be read before a set can be opened by name; if that fails, callers get the
    // same 0 as for a set that will not open.
    if (!resource_setup_read()) return 0;
    int handle = resource_open(set_name.c_str());
    if (!handle) std::fprintf(stderr, "%s: cannot open the resource set %s\n", command, set_name.c_str());
    return handle;
}

} // namespace

int tool_res_ls(const ToolArgs& args)
{
    if (args.empty() || args.size() > 2) {
        std::fprintf(stderr, "usage: orvax-tool res-ls SET [PATTERN]\n");
        return 2;
    }
    int handle = open_named_set("res-ls", args[0]);
    if (!handle) return 1;
    const char* pattern = args.size() > 1 ? args[1].c_str() : "*";
    for (const char* key = resource_find_first(handle, pattern); key; key = resource_find_next(handle))
        std::printf("%s\n", key);
    resource_close_all();
    // Output to a file or pipe is buffered, so a full disk may show up only at the flush; its
    // result decides the status.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// Writes the entry's raw bytes to stdout with no newline added, and sends messages to stderr so
// that they never mix with the data.
int tool_res_cat(const ToolArgs& args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: orvax-tool res-cat SET FILE\n");
        return 2;
    }
    int handle = open_named_set("res-cat", args[0]);
    if (!handle) return 1;
    ResourceEntry* entry = resource_find(handle, args[1].c_str());
    // A missing entry and one that fails to load both leave data null; entry itself then tells
    // which message to print.
    const std::uint8_t* data = entry ? resource_load(handle, entry) : nullptr;
    if (!data) {
        std::fprintf(stderr, "res-cat: %s: %s\n", args[1].c_str(), entry ? "cannot be read" : "not found");
        resource_close_all();
        return 1;
    }
    std::size_t size = static_cast<std::size_t>(entry->size);
    // Data and entry belong to the open set, so the write comes before the sets are closed. A
    // short write or a failed flush counts as an error.
    bool ok = std::fwrite(data, 1, size, stdout) == size && std::fflush(stdout) == 0;
    resource_close_all();
    if (!ok) std::fprintf(stderr, "res-cat: write error\n");
    return ok ? 0 : 1;
}
