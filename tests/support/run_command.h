#pragma once
#include <filesystem>
#include <string>

// What a command printed on its standard output, and its exit status (-1 when it did not exit).
struct CommandResult {
    int status;
    std::string out;
};

// Runs a shell command line in a folder; standard error is discarded.
CommandResult run_command(const std::filesystem::path& where, const std::string& command);

// Runs the built orvax-tool with `args` (a shell-quoted argument text) in a folder.
CommandResult run_tool(const std::filesystem::path& where, const std::string& args);

// The path of the built orvax-tool.
std::string tool_path();
