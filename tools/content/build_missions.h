#pragma once
#include <filesystem>

// Assembles every mission source content/missions/NAME.txt into NAME.MIS and NAME.DAT in `folder` (the
// main resource set's archive folder). False, with the reason on standard error, when a source is
// wrong or a file cannot be written.
bool build_missions(const std::filesystem::path& content, const std::filesystem::path& folder);
