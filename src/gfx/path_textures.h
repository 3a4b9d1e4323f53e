#pragma once

class GfxDevice;

// Reads a picture file of the game directory (a path relative to the working directory, with
// backslashes or slashes, in any letter case) into a texture of the device, with its full mip chain
// in A8R8G8B8, managed. The id is released like any other (GfxDevice::ReleaseTexture); it is kept
// across device resets and never dropped as idle. -1 when the file cannot be read or decoded, or
// without a render device.
int gfx_load_path_texture(GfxDevice& device, const char* path);
