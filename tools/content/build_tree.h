#pragma once
#include <filesystem>

// Writes the staged content tree `from` into the game directory `to`: files are copied, a folder whose
// name ends in ".zip" is packed into an archive of that name, and the files that carry a digest line are
// stamped on the way. What an older layout left in `to` where the tree now has something of the other
// kind (a folder where a file or an archive goes, a file where a folder goes) is replaced. False, with
// the reason on standard error, when a file cannot be read or written; the rest is still written.
bool build_content_tree(const std::filesystem::path& from, const std::filesystem::path& to);
