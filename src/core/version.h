#pragma once

// The version tag of the title bar, the start menu and the statistics lines.
inline constexpr const char* version_text = " 0.03.24";
