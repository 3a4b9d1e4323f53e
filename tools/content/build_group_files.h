#pragma once
#include <filesystem>

// Builds the demo group files from content/definitions/regions.txt and groups.txt into `folder`: one
// "<region>.3DC" per space region and "NULL.3DC" for the planet surfaces, each with a static object for
// every content slot whose model group is the inline shape of its content type. False, with the reason
// on standard error, when a source is wrong or a file cannot be written.
bool build_group_files(const std::filesystem::path& content, const std::filesystem::path& folder);
