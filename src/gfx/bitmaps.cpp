// The bitmap list: loading by name, icon sheets, ageing and freeing.
#include "gfx/bitmaps.h"

#include "core/debug_log.h"
#include "core/fatal_error.h"
#include "core/resource_set.h"
#include "core/start_switches.h"
#include "dynamics/wreck_textures.h"
#include "gfx/bitmap_readers.h"
#include "gfx/gfx_device.h"
#include "terrain/planets.h"

#include <cstdio>
#include <new>
#include <strings.h>

// Keeps loaded pictures in one linked list that owns them and is searched by name. A load looks
// there first; on a miss it takes the file's bytes from the resource sets, converts them row by
// row through a reader, or asks the device for a texture, and puts the result at the head. Each
// hit or touch stamps the bitmap with bitmap_clock, which bitmap_age advances and compares with
// the stamps. Freeing goes through bitmap_free, which also clears the icon, planet and damage
// slots that point at the bitmap.
Bitmap* bitmap_list = nullptr;
int bitmap_clock = 0;
Bitmap* icon_bitmaps[4] = {};

namespace {

constexpr int kAgeLimitMs = 30000;

// Bytes the list's bitmaps hold: each record with its row table, and its pixels.
long long bitmap_bytes(const Bitmap* b)
{
    // The first factor is widened so that the product is formed in 64 bits.
    return static_cast<long long>(sizeof(Bitmap)) + 4LL * b->height +
           static_cast<long long>(b->width) * b->height * b->PixelSize();
}

} // namespace

// Negative sizes become 0. Without pixels the row table still has one null pointer per row.
Bitmap* bitmap_alloc(int width, int height, const char* name, int flags, bool no_pixels)
{
    Bitmap* b = new (std::nothrow) Bitmap();
    if (!b) out_of_memory("bitmap", __LINE__);
    try {
        b->width = width > 0 ? width : 0;
        b->height = height > 0 ? height : 0;
        b->flags = flags;
        b->name = name ? name : "";
        b->last_use = bitmap_clock;
        b->rows.assign(std::size_t(b->height), nullptr);
        if (b->width != 0 && !no_pixels) {
            std::size_t row_bytes = std::size_t(b->width) * std::size_t(b->PixelSize());
            b->pixels.assign(row_bytes * std::size_t(b->height), 0);
            // The rows point into the pixels vector, so it must not be resized once they are set.
            for (int i = 0; i < b->height; ++i) b->rows[std::size_t(i)] = b->pixels.data() + row_bytes * std::size_t(i);
        }
    } catch (const std::bad_alloc&) {
        delete b;
        out_of_memory("bitmap", __LINE__);
    }
    return b;
}

void bitmap_reset_clock()
{
    bitmap_clock = 0;
}

std::uint8_t* bitmap_find_file(const char* name, std::size_t* size)
{
    if (size) *size = 0;
    if (!name) return nullptr;
    // The order decides which file wins when several sets hold the name. A handle below 1 is
    // skipped, but an entry that is found and fails to load ends the search with null.
    for (int set : {resource_handles[2], resource_main, resource_handles[1]}) {
        if (set < 1) continue;
        ResourceEntry* entry = resource_find(set, name);
        if (!entry) continue;
        std::uint8_t* bytes = resource_load(set, entry);
        if (!bytes || entry->size < 0) return nullptr;
        if (size) *size = std::size_t(entry->size);
        return bytes;
    }
    return nullptr;
}

void bitmap_touch(Bitmap* bitmap)
{
    if (bitmap) bitmap->last_use = bitmap_clock;
}

namespace {

// The reader works directly on the resource layer's load buffer, so nothing else may be loaded
// until the last row is converted.
template <class Reader> Bitmap* load_rows(const char* name, int flags, int format)
{
    std::size_t size = 0;
    std::uint8_t* data = bitmap_find_file(name, &size);
    if (!data) return nullptr;
    Reader reader;
    if (!reader.Open(data, size)) return nullptr;
    Bitmap* b = bitmap_alloc(reader.width(), reader.height(), name, flags, false);
    // A row the reader cannot convert stays blank.
    for (int row = 0; row < b->height; ++row) reader.ReadRow(b->rows[std::size_t(row)], row, format);
    return b;
}

} // namespace

Bitmap* bitmap_load(const char* name, int kind, int format, int agable)
{
    if (!name) return nullptr;
    for (Bitmap* b = bitmap_list; b; b = b->next) {
        // A hit returns the bitmap as it was first loaded; kind, format and agable of this call
        // then have no effect.
        if (strcasecmp(b->name.c_str(), name) == 0) {
            b->last_use = bitmap_clock;
            return b;
        }
    }
    int age = agable ? kBitmapAgable : 0;
    Bitmap* b = nullptr;
    switch (kind) {
    case kBitmapKindTga: {
        // Only 8888 and 1555 are made from TGA files.
        int flags = format == kBitmapFormat8888 ? age + 0x12 : format == kBitmapFormat1555 ? age + 0x06 : -1;
        if (flags < 0) return nullptr;
        b = load_rows<TgaReader>(name, flags, format);
        break;
    }
    case kBitmapKindBmp: {
        int flags = format == kBitmapFormat8888   ? age + 0x12
                    : format == kBitmapFormat1555 ? age + 0x06
                    : format == kBitmapFormat565  ? age + 0x0a
                    : format == kBitmapFormat8    ? age + 0x02
                                                  : -1;
        if (flags < 0) return nullptr;
        b = load_rows<BmpReader>(name, flags, format);
        break;
    }
    case kBitmapKindTexture: {
        int id = gfx_device ? gfx_device->LoadTexture(name, 0, 0, 0, 0) : -1;
        if (id < 0) return nullptr;
        // Allocated without pixels; the real size comes from the device afterwards, and the
        // placeholder row table is cleared.
        b = bitmap_alloc(0, 1, name, age + kBitmapTexture, true);
        b->texture_id = id;
        b->height = gfx_device->GetTextureHeight(id);
        b->width = gfx_device->GetTextureWidth(id);
        b->rows.clear();
        break;
    }
    default:
        return nullptr;
    }
    if (!b) return nullptr;
    if (debug_log_is_open())
        debug_printf("%s texture: %s (%d,%d)loaded\n", (b->flags & kBitmapFromFile) ? "Opaque" : "Transparent",
                     b->name.c_str(), b->width, b->height);
    b->next = bitmap_list;
    bitmap_list = b;
    return b;
}

void bitmap_free(Bitmap* bitmap)
{
    if (!bitmap) return;
    // Every slot that refers to the bitmap is emptied before the delete, so no slot is left
    // dangling.
    for (Bitmap*& slot : icon_bitmaps)
        if (slot == bitmap) slot = nullptr;
    for (Bitmap*& slot : planet_texture_slots)
        if (slot == bitmap) slot = nullptr;
    if (flat_planet_bitmap == bitmap) flat_planet_bitmap = nullptr;
    for (Bitmap*& slot : damage_texture_slots)
        if (slot == bitmap) slot = nullptr;
    for (Bitmap** p = &bitmap_list; *p; p = &(*p)->next) {
        if (*p == bitmap) {
            *p = bitmap->next;
            break;
        }
    }
    // Tiles are deleted directly, and with their parent, because their rows may point into its
    // pixels.
    for (Bitmap* tile : bitmap->tiles) delete tile;
    if ((bitmap->flags & kBitmapTexture) && bitmap->texture_id != -1 && gfx_device)
        gfx_device->ReleaseTexture(bitmap->texture_id);
    delete bitmap;
}

void bitmap_free_all()
{
    if (debug_log_is_open() && debug_level > 1) {
        long long total = 0;
        for (Bitmap* b = bitmap_list; b; b = b->next) total += bitmap_bytes(b);
        debug_printf("Total bitmaps loaded: %lld bytes\n", total);
    }
    // bitmap_free unlinks the head each time, which is what moves this loop on.
    while (bitmap_list) {
        if (debug_log_is_open() && !bitmap_list->name.empty())
            debug_printf("Freeing texture %s\n", bitmap_list->name.c_str());
        bitmap_free(bitmap_list);
    }
}

void bitmap_age(int ms, int all)
{
    // Summed in 64 bits so that overflow can be seen: 2147483000 + 1000 is above 0x7fffffff, so
    // the clock restarts at 0 and all agable bitmaps go, since their old stamps would lie ahead of
    // it.
    long long clock = static_cast<long long>(bitmap_clock) + ms;
    if (clock < 0 || clock > 0x7fffffffLL) {
        clock = 0;
        all = 1;
    }
    bitmap_clock = int(clock);
    bool any = false;
    for (Bitmap* b = bitmap_list; b; b = b->next) {
        if (!(b->flags & kBitmapAgable)) continue;
        // The limit is strict: a bitmap stamped 1000 stays at clock 31000 and is chosen at 31001.
        if (all || static_cast<long long>(b->last_use) + kAgeLimitMs < bitmap_clock) {
            b->flags |= kBitmapChosen;
            any = true;
        }
    }
    if (!any) return;
    // p is the address of the link leading to b, so removing b needs no special case for the head.
    // After a removal p stays put, as it already leads to the next bitmap.
    Bitmap** p = &bitmap_list;
    while (*p) {
        Bitmap* b = *p;
        if (b->flags & kBitmapChosen) {
            *p = b->next;
            b->next = nullptr;
            bitmap_free(b);
        } else {
            p = &b->next;
        }
    }
}

Bitmap* icons_bitmap(int n)
{
    if (n < 0 || n > 3) return nullptr;
    // Loaded as not agable, so bitmap_age leaves the sheet alone. A failed load leaves the slot
    // null and is tried again on the next call.
    if (!icon_bitmaps[n]) {
        char name[32];
        std::snprintf(name, sizeof name, "icons%d.tga", n);
        icon_bitmaps[n] = bitmap_load(name, kBitmapKindTga, kBitmapFormat8888, 0);
    }
    return icon_bitmaps[n];
}
