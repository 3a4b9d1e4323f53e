#pragma once
#include "platform/render/render_types.h"

#include <vector>

// The machine's display adapters (one per screen) and their display modes, in the terms the graphics
// code enumerates them: sizes with a pixel format (X8R8G8B8 for 24- and 32-bit modes, R5G6B5 and
// X1R5G5B5 for 16- and 15-bit ones) and a refresh rate. Reads the window system through SDL,
// starting its video part for the call when nothing else has.

int render_adapter_count();
// False for an adapter that does not exist.
bool render_adapter_info(int adapter, AdapterInfo* out);
// The distinct modes of an adapter in one format, smallest first (by width, then height, then
// refresh rate). Where the window system reports no usable mode (SDL's offscreen driver reports a
// single 0 x 0 one, or a single fixed size), the standard sizes are offered instead.
std::vector<DisplayMode> render_adapter_modes(int adapter, int format);

// The rule above on a list as reported: sizes of 0 are dropped, duplicates merged, the rest sorted;
// when fewer than two sizes remain, the standard sizes in `format` (with the reported one kept).
std::vector<DisplayMode> render_usable_modes(const std::vector<DisplayMode>& reported, int format);
