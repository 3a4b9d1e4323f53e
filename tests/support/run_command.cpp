/*
 * Builds a shell line, reads its output through a pipe to the end and then collects the exit
 * status.
 */
#include "support/run_command.h"

#include <cstdio>
#include <sys/wait.h>

CommandResult run_command(const std::filesystem::path& where, const std::string& command)
{
    // With && the command does not run when the folder cannot be entered. The quotes allow spaces
    // in the path, but not a single quote.
    std::string line = "cd '" + where.string() + "' && " + command + " 2>/dev/null";
    CommandResult r{-1, {}};
    std::FILE* p = popen(line.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string tool_path()
{
    return std::string(ORVAX_BINARY_DIR) + "/tools/orvax-tool";
}

CommandResult run_tool(const std::filesystem::path& where, const std::string& args)
{
    return run_command(where, "'" + tool_path() + "' " + args);
}
