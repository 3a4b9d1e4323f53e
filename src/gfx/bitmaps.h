#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The 2D pictures of the game: named arrays of pixel rows, loaded once by name from TGA or BMP files
// (or standing for a device texture), kept in a list, stamped on each use and freed when unused for
// 30 seconds of frame time if the loader allowed it.

enum : int {
    kBitmapAgable = 0x01,
    kBitmapFromFile = 0x02, // every file load ("Opaque" in the load log)
    kBitmap1555 = 0x04,
    kBitmap565 = 0x08,
    kBitmap8888 = 0x10,
    kBitmapChosen = 0x20,  // chosen for freeing, inside bitmap_age only
    kBitmapTexture = 0x40, // device-texture bitmap: no pixels, the texture id is valid
};

// Kinds of bitmap_load.
enum : int {
    kBitmapKindTga = 1,
    kBitmapKindBmp = 2,
    kBitmapKindTexture = 3,
};

struct Bitmap {
    Bitmap* next = nullptr;
    int last_use = 0;
    int width = 0;
    int height = 0;
    // One pointer per row: into `pixels`, or into another bitmap's pixels for a tile.
    std::vector<std::uint8_t*> rows;
    int flags = 0;
    std::string name;
    int tile_count = 0;
    int tiles_across = 1;
    int tiles_down = 1;
    std::vector<Bitmap*> tiles; // made by split_bitmap_into_tiles; owned
    int texture_id = -1;
    std::vector<std::uint8_t> pixels; // own storage, row i at i x width x pixel size

    // Bytes per pixel by the flags: 4, 2 or 1.
    int PixelSize() const { return flags & kBitmap8888 ? 4 : flags & (kBitmap1555 | kBitmap565) ? 2 : 1; }
};

extern Bitmap* bitmap_list; // newest first
extern int bitmap_clock;    // ms of frame time
extern Bitmap* icon_bitmaps[4];

// A new bitmap, not linked into the list; pixel storage (zeroed) unless the width is 0 or `no_pixels`.
Bitmap* bitmap_alloc(int width, int height, const char* name, int flags, bool no_pixels);
void bitmap_reset_clock();
// The bitmap of that name (case ignored), loading it when the list has none: kind 1 TGA, 2 BMP, 3 device
// texture; format 0, 565, 1555 or 8888; agable 0 or 1. Null on failure.
Bitmap* bitmap_load(const char* name, int kind, int format, int agable);
// The bytes of a bitmap file from the sets of "RESLIB3.RES", the language and "RESLIB2.RES"; they live in
// the resource layer's load buffer until the next load. Null when none has it.
std::uint8_t* bitmap_find_file(const char* name, std::size_t* size);
void bitmap_touch(Bitmap* bitmap);
// Advances the ageing clock and frees the agable bitmaps unused for 30000 ms, or all of them with `all`.
void bitmap_age(int ms, int all);
void bitmap_free(Bitmap* bitmap);
void bitmap_free_all();
// Icon sheet n (0..3), "icons<n>.tga", loaded on first use; null for another n or a missing sheet.
Bitmap* icons_bitmap(int n);
