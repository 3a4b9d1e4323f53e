#pragma once
#include "platform/image/image.h"
#include "platform/render/render_device.h"

#include <cstdint>
#include <span>
#include <vector>

// Files that the shader manager and the sky cube read themselves, outside the device's texture table.

// The bytes of a file by name from `archive_main`, or from `archive_fallback` when the main set does not
// have it or cannot read it. False when neither does.
bool gfx_read_archive_file(const char* name, std::vector<std::uint8_t>& out);
// Whether either archive holds the file, without reading it.
bool gfx_archive_file_exists(const char* name);

// A managed A8R8G8B8 texture made from the bytes of a picture file: a 2D texture, or a cube texture from
// a cube-map file. `levels` 0 asks for the full mip chain, 1 for the top level only. A null handle when
// the file cannot be read as that kind or the device refuses the texture.
TextureHandle gfx_texture_from_file(RenderDevice& device, std::span<const std::uint8_t> file, ImageKind kind,
                                    int levels);
