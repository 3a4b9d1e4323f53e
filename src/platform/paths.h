#pragma once
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

// Paths as the game writes them: backslashes or slashes, any letter case. The game directory is the
// current working directory.

// Turns every backslash into a slash.
std::string path_normalize(std::string_view path);

// Finds an existing file or directory, matching each component without regard to case (an exact
// match wins). Returns an empty path when nothing matches.
std::filesystem::path path_resolve_existing(std::string_view path);

// The path to use for `path`: the existing entry when one matches without regard to case, otherwise
// the normalized path with its existing leading directories resolved (for creating new files).
std::filesystem::path path_resolve(std::string_view path);

// fopen through path_resolve.
std::FILE* path_fopen(std::string_view path, const char* mode);

bool path_exists(std::string_view path);
bool path_remove(std::string_view path);

// Case-insensitive wildcard match with '*' and '?'.
bool path_wildcard_match(std::string_view pattern, std::string_view name);
