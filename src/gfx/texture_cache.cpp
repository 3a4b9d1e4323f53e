// The texture cache: textures read from the graphics sets by name, shared by name and counted, bound to
// texture stages, locked, dropped from the device after five minutes without use and read again when
// next needed; and the drawing hints of "TextureDB.ini".
#include "core/resource_set.h"
#include "gfx/gfx_device.h"
#include "gfx/null_message_sink.h"
#include "platform/clock.h"
#include "platform/image/image_load.h"
#include "platform/image/image_filter.h"
#include "platform/image/pixel_convert.h"

#include <cstring>
#include <limits>

namespace {

// Textures unused this long lose their device object.
constexpr std::int32_t kIdleTextureMs = 300000;

// Only the ASCII letters are changed, so the result does not depend on the C library's locale.
char lower_char(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

std::string lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out) c = lower_char(c);
    return out;
}

// Compares without regard to ASCII case and without making copies, as FindTexture runs it over the
// records of a device.
bool same_name(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower_char(a[i]) != lower_char(b[i])) return false;
    return true;
}

// The part of a path after its last backslash (or slash).
std::string_view base_name(const char* name)
{
    // For example, "sky\day/rock.dds" gives "rock.dds". A name that ends in a separator gives an
    // empty view, which ReadTextureFile and LoadTexture both refuse.
    std::string_view s = name ? name : "";
    std::size_t cut = s.find_last_of("\\/");
    return cut == std::string_view::npos ? s : s.substr(cut + 1);
}

// A decimal integer as the C library's atoi reads it, clamped instead of overflowing.
int text_to_int(std::string_view s)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    long long v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        v = v * 10 + (s[i] - '0');
        // Holding the value at 2147483648, one above the largest int, keeps further digits from
        // overflowing and still fits both signs: "-9999999999" ends as exactly the smallest int,
        // "9999999999" is cut to the largest below.
        if (v > std::numeric_limits<int>::max()) v = std::numeric_limits<int>::max() + 1LL;
    }
    if (negative) v = -v;
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return int(v);
}

// The bytes of a file of a resource set, copied out of the shared load buffer; false when missing.
bool read_set_file(int set, std::string_view name, std::vector<std::uint8_t>& out)
{
    if (set <= 0) return false;
    std::string key(name);
    ResourceEntry* entry = resource_find(set, key.c_str());
    // A negative size is refused because the end of the range copied below would lie before its
    // start.
    if (!entry || entry->size < 0) return false;
    const std::uint8_t* data = resource_load(set, entry);
    if (!data) return false;
    out.assign(data, data + entry->size);
    return true;
}

} // namespace

// Each line is a name, three flags and a number, separated by blanks or tabs. "Glass.dds f true T
// 12" stores under "glass.dds" no alpha test, alpha blending, glow and the value 12. Missing
// columns count as false or 0, anything after the fifth token is ignored, and a later line for the
// same name replaces the earlier one. The map is not cleared here.
void texture_db_parse(std::string_view text, std::map<std::string, TextureDBEntry>& db)
{
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        // Without a newline, end is npos and the line is all the remaining text; text then becomes
        // empty and the loop ends.
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Lines of any length are taken whole; the carriage return of a CR LF ending goes.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line[0] == '#') continue;
        std::string_view tokens[5];
        int count = 0;
        std::size_t pos = 0;
        while (count < 5) {
            pos = line.find_first_not_of(" \t", pos);
            if (pos == std::string_view::npos) break;
            std::size_t stop = line.find_first_of(" \t", pos);
            tokens[count++] = line.substr(pos, stop == std::string_view::npos ? std::string_view::npos : stop - pos);
            // After the last token pos is npos, and the next search from there finds nothing,
            // which ends the loop.
            pos = stop;
        }
        if (count == 0) continue;
        // A token holds at least one character, so its first one can be read once the index is
        // known to be below count.
        auto flag = [&](int i) { return i < count && lower_char(tokens[i][0]) == 't'; };
        TextureDBEntry e;
        e.alpha_test = flag(1);
        e.alpha_blend = flag(2);
        e.glow = flag(3);
        e.value = count > 4 ? text_to_int(tokens[4]) : 0;
        // The key is stored in lower case because LoadTexture looks it up that way.
        db[lower(tokens[0])] = e;
    }
}

void GfxDevice::LoadTextureDB()
{
    // The old hints go first, so when neither file is found the table ends up empty instead of
    // stale.
    texture_db.clear();
    std::vector<std::uint8_t> bytes;
    // The two files are not merged: the fallback is read only if the main archive has no such
    // file.
    if (!read_set_file(archive_main, "TextureDB.ini", bytes) &&
        !read_set_file(archive_fallback, "TextureDB.ini", bytes))
        return;
    texture_db_parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), texture_db);
}

// Reads a picture and makes one of three device objects from it: a volume texture, an ordinary
// texture or an off-screen surface. The object is not registered, so the caller owns it. Only the
// last part of the name is used for the search, and a null handle covers every failure.
RenderHandle GfxDevice::ReadTextureFile(const char* name, int format, int flags, int width, int height)
{
    std::string_view base = base_name(name);
    if (base.empty() || !render_) return RenderHandle();
    std::vector<std::uint8_t> file;
    bool found = false;
    // Once either set flag is given, the archives are not searched at all; with both flags the
    // main set is tried before the second.
    if (flags & (kTexMainSet | kTexSecondSet)) {
        if (flags & kTexMainSet) found = read_set_file(texture_set_main, base, file);
        if (!found && (flags & kTexSecondSet)) found = read_set_file(texture_set_second, base, file);
    } else {
        found = read_set_file(archive_main, base, file) || read_set_file(archive_fallback, base, file);
    }
    if (!found) return RenderHandle();
    std::string text_name(base);
    auto fail = [&]() {
        NullMessageSink::LogWithText("Failed to load texture from file: ", text_name.c_str());
        return RenderHandle();
    };

    bool one_level = (flags & (kTexOneLevel | kTexOffscreenSurface)) != 0;
    TextureLoadOptions options;
    Image image;
    // The volume flag wins over the off-screen flag, so a picture with both becomes a volume
    // texture.
    if (!(flags & kTexOffscreenSurface) || (flags & kTexVolume)) {
        options.colour_key = (flags & kTexBlackKey) ? kColourKeyBlack : 0;
        options.levels = one_level ? 1 : 0;
        options.filter = ImageFilter::kBox;
        options.mip_filter = ImageFilter::kBox;
        if (flags & kTexVolume) {
            options.kind = ImageKind::kVolume;
            // The format argument plays no part for volumes, nor for ordinary textures further
            // down; it matters only for off-screen surfaces.
            options.format = kFormatR5G6B5;
            if (!image_load_texture(file, options, image) || image.surfaces.empty()) return fail();
            TextureHandle volume;
            RenderResult r = render_->CreateVolumeTexture(std::uint32_t(image.width()), std::uint32_t(image.height()),
                                                          std::uint32_t(image.depth()), std::uint32_t(image.levels), 0,
                                                          image.format, kPoolManaged, &volume);
            if (render_failed(r)) {
                StoreError(r);
                return fail();
            }
            // A level that cannot be locked is passed over, and the remaining ones are still
            // filled.
            for (int level = 0; level < image.levels; ++level) {
                const ImageLevel& src = image.at(0, level);
                LockedBox box;
                if (render_failed(render_->LockBox(volume, std::uint32_t(level), nullptr, &box, 0))) continue;
                std::size_t rows = std::size_t(pixel_row_count(image.format, src.height));
                // The copy goes row by row because the device may pad its rows and slices
                // differently from the image. With a slice pitch of 4096 and a row pitch of 64,
                // row 3 of slice 2 starts at 8192 + 192 = 8384.
                for (int z = 0; z < src.depth; ++z)
                    for (std::size_t y = 0; y < rows; ++y)
                        std::memcpy(static_cast<std::uint8_t*>(box.bits) +
                                        std::size_t(z) * std::size_t(box.slice_pitch) + y * std::size_t(box.row_pitch),
                                    src.data.data() + std::size_t(z) * src.slice_pitch + y * src.row_pitch,
                                    src.row_pitch);
                render_->UnlockBox(volume, std::uint32_t(level));
            }
            return volume;
        }
        options.format = kFormatA8R8G8B8;
        if (!image_load_texture(file, options, image) || image.surfaces.empty()) return fail();
        TextureHandle texture;
        RenderResult r = render_->CreateTexture(std::uint32_t(image.width()), std::uint32_t(image.height()),
                                                std::uint32_t(image.levels), 0, image.format, kPoolManaged, &texture);
        if (render_failed(r)) {
            StoreError(r);
            return fail();
        }
        // The loop is bounded by both counts, since the device's texture need not have as many
        // levels as the image.
        for (int level = 0; level < image.levels && level < int(render_->GetLevelCount(texture)); ++level) {
            const ImageLevel& src = image.at(0, level);
            SurfaceHandle s;
            if (render_failed(render_->GetSurfaceLevel(texture, std::uint32_t(level), &s))) continue;
            LockedRect locked;
            if (render_ok(render_->LockRect(s, nullptr, &locked, 0))) {
                // The rows are counted in the image's format, so a format that packs several pixel
                // lines into one row is copied correctly too.
                std::size_t rows = std::size_t(pixel_row_count(image.format, src.height));
                for (std::size_t y = 0; y < rows; ++y)
                    std::memcpy(static_cast<std::uint8_t*>(locked.bits) + y * std::size_t(locked.pitch),
                                src.data.data() + y * src.row_pitch, src.row_pitch);
                render_->UnlockRect(s);
            }
            // This gives back only the reference from GetSurfaceLevel; the level itself lives on
            // with its texture.
            render_->Release(s);
        }
        return texture;
    }

    // An off-screen surface, in the render target's format unless the format is to be kept, of the
    // wanted size or else the picture's own.
    if (!(flags & kTexKeepFormat)) {
        // If the render target or its description cannot be had, the caller's format stands.
        // GetRenderTarget takes a reference, which has to be released whether or not the
        // description was read.
        SurfaceHandle target;
        if (render_ok(render_->GetRenderTarget(0, &target))) {
            SurfaceDesc desc;
            if (render_ok(render_->GetSurfaceDesc(target, &desc))) format = desc.format;
            render_->Release(target);
        }
    }
    options.format = format;
    // A size counts only when both sides are positive: 128 x 0 is passed on as 0 x 0, which leaves
    // the picture's own size.
    options.width = width > 0 && height > 0 ? width : 0;
    options.height = width > 0 && height > 0 ? height : 0;
    options.levels = 1;
    options.filter = ImageFilter::kTriangle;
    if (!pixel_format_convertible(format) || !image_load_texture(file, options, image) || image.surfaces.empty())
        return fail();
    SurfaceHandle surface;
    RenderResult r = render_->CreateOffscreenPlainSurface(std::uint32_t(image.width()), std::uint32_t(image.height()),
                                                          format, kPoolDefault, &surface);
    if (render_failed(r)) {
        StoreError(r);
        return fail();
    }
    const ImageLevel& src = image.at(0, 0);
    LockedRect locked;
    if (render_ok(render_->LockRect(surface, nullptr, &locked, 0))) {
        std::size_t rows = std::size_t(pixel_row_count(format, src.height));
        for (std::size_t y = 0; y < rows; ++y)
            std::memcpy(static_cast<std::uint8_t*>(locked.bits) + y * std::size_t(locked.pitch),
                        src.data.data() + y * src.row_pitch, src.row_pitch);
        render_->UnlockRect(surface);
    }
    return surface;
}

// Returns the id of a texture already held under the same base name and matching flags and size,
// with one more reference, or reads and registers a new one. The result is -1 for an empty name or
// a file that cannot be turned into a texture.
int GfxDevice::LoadTexture(const char* name, int format, int flags, int width, int height)
{
    WaitForDevice();
    if (format == 0) format = default_texture_format;
    std::string base(base_name(name));
    if (base.empty()) return -1;
    int id = FindTexture(base.c_str(), false, width, height, flags);
    if (id >= 0) {
        TextureRecord& t = textures[id];
        // The record may have been evicted, so it is read back before use. The id is returned even
        // if that fails, since the record itself is still valid.
        RestoreTexture(t);
        ++t.refs;
        return id;
    }
    RenderHandle object = ReadTextureFile(base.c_str(), format, flags, width, height);
    if (!object) return -1;
    id = RegisterTexture(object, flags);
    TextureRecord& t = textures[id];
    if (flags & kTexVolume) {
        // A volume texture is never a surface, whatever the other flags say.
        if (t.surface) t.texture.id = t.surface.id;
        t.surface = SurfaceHandle();
        t.is_surface = false;
        VolumeDesc desc;
        if (render_ok(render_->GetVolumeLevelDesc(t.texture, 0, &desc))) {
            t.width = int(desc.width);
            t.height = int(desc.height);
            t.format = desc.format;
        }
    }
    // The whole name is kept, so that the file can be found again after an eviction.
    t.name = base;
    t.from_file = true;
    t.resident = true;
    t.owner = this;
    t.last_use = platform_clock_ms();
    // A texture without an entry in the table keeps the record's own hint values.
    auto db = texture_db.find(lower(base));
    if (db != texture_db.end()) {
        t.alpha_test = db->second.alpha_test;
        t.alpha_blend = db->second.alpha_blend;
        t.glow = db->second.glow;
        t.db_value = db->second.value;
    }
    // While the game loads, file textures are only registered; the first use reads them.
    if (loading == 1 && !compressed_textures) {
        // The record keeps its name, flags, size and format, which is what RestoreTexture needs to
        // read the file later. That method tests the same loading condition, so the object is not
        // made again before loading is over.
        if (t.texture) render_->Release(t.texture);
        if (t.surface) render_->Release(t.surface);
        t.texture = TextureHandle();
        t.surface = SurfaceHandle();
        t.resident = false;
    }
    return id;
}

// Looks through this device's own records first and then through the other devices in the chain. A
// width or height of 0 matches any size, and negative flags match any flags.
int GfxDevice::FindTexture(const char* name, bool only_this_device, int width, int height, int flags)
{
    std::string_view wanted = name ? std::string_view(name) : std::string_view();
    // Differences in these bits do not make two textures distinct: a texture loaded with
    // kTexMainSet is found by a request without it if the other flags agree.
    constexpr int kIgnored = kTexMainSet | kTexKeepFormat | kTexSecondSet | kTexKeepRecord | 0x80;
    for (auto& [id, t] : textures) {
        if (t.owner != this || !same_name(t.name, wanted)) continue;
        // Both sides are masked, so an ignored bit may be set in the record, in the request or in
        // both.
        if (flags >= 0 && (t.flags & ~kIgnored) != (flags & ~kIgnored)) continue;
        if (width != 0 && t.width != width) continue;
        if (height != 0 && t.height != height) continue;
        return id;
    }
    // The other devices are asked with only_this_device set, and so stop here; without this, two
    // devices would go on asking each other for a name that neither has.
    if (only_this_device) return -1;
    for (GfxDevice* d = gfx_device_chain; d; d = d->next_device) {
        if (d == this) continue;
        int id = d->FindTexture(name, true, width, height, flags);
        // The foreign record is imported first, so the id returned can be looked up in this
        // device's own table.
        if (id >= 0) return ImportTexture(d, id);
    }
    return -1;
}

// Gives this device its own record of another device's texture, under the same id. Name, size,
// format, flags and hints are carried over, but not the device objects, which belong to the render
// device that made them.
int GfxDevice::ImportTexture(GfxDevice* other, int id)
{
    TextureRecord* source = other ? other->GetTextureRecord(id) : nullptr;
    if (!source) return -1;
    TextureRecord copy = *source;
    copy.texture = TextureHandle();
    copy.surface = SurfaceHandle();
    copy.resident = false;
    copy.reload_failed = false;
    copy.lost_in_reset = false;
    copy.refs = 1;
    copy.owner = this;
    // Pixels are copied only from a resident texture. In the other cases the new record stays
    // without an object, and RestoreTexture reads it from its file if it came from one.
    if (source->resident && render_ && other->render_ && !source->is_surface && source->texture) {
        TextureHandle texture;
        // Only the top level is made and copied, whatever number of levels the source has.
        if (render_ok(render_->CreateTexture(std::uint32_t(copy.width), std::uint32_t(copy.height), 1, 0, copy.format,
                                             kPoolManaged, &texture))) {
            SurfaceHandle from, to;
            LockedRect ls, ld;
            if (render_ok(other->render_->GetSurfaceLevel(source->texture, 0, &from))) {
                if (render_ok(render_->GetSurfaceLevel(texture, 0, &to))) {
                    if (render_ok(other->render_->LockRect(from, nullptr, &ls, kLockReadOnly))) {
                        if (render_ok(render_->LockRect(to, nullptr, &ld, 0))) {
                            // Only the bytes that hold pixels are copied from each row, as the two
                            // devices may use different pitches.
                            std::size_t row = pixel_row_bytes(copy.format, copy.width);
                            int rows = pixel_row_count(copy.format, copy.height);
                            for (int y = 0; y < rows; ++y)
                                std::memcpy(static_cast<std::uint8_t*>(ld.bits) + std::ptrdiff_t(y) * ld.pitch,
                                            static_cast<const std::uint8_t*>(ls.bits) + std::ptrdiff_t(y) * ls.pitch,
                                            row);
                            render_->UnlockRect(to);
                        }
                        other->render_->UnlockRect(from);
                    }
                    render_->Release(to);
                }
                other->render_->Release(from);
            }
            copy.texture = texture;
            copy.resident = true;
        }
    }
    // Keeping the id lets callers go on using the number they already hold, as SetTexture does.
    textures[id] = std::move(copy);
    return id;
}

bool GfxDevice::RestoreTexture(TextureRecord& t)
{
    // True does not promise a device object: a texture that did not come from a file, or one asked
    // for while the game loads, also returns here with nothing read.
    if (t.resident || !t.from_file || (loading == 1 && !compressed_textures)) return true;
    // A file that failed is not read and decoded again on every bind.
    if (t.reload_failed) return false;
    // The stored flags choose the same file sets and the same kind of object as the first load
    // did.
    RenderHandle object = ReadTextureFile(t.name.c_str(), t.format, t.flags, t.width, t.height);
    if (!object) {
        NullMessageSink::LogWithText("Can't create surface during re-loading routine: ", t.name.c_str());
        // The mark stays until ReloadTextures clears it, so a missing file is logged once and not
        // on every frame.
        t.reload_failed = true;
        return false;
    }
    // The handle returned is of a general kind; is_surface decides which of the record's two
    // handles receives its id.
    if (t.is_surface)
        t.surface.id = object.id;
    else
        t.texture.id = object.id;
    t.resident = true;
    // Counting the reload as a use keeps EvictIdleTextures from dropping the texture again at
    // once.
    t.last_use = gfx_last_flip_time;
    return true;
}

// Binds a texture to a stage, reading it back first if it was evicted. A negative id unbinds
// stages 0 to 3 and, if a stage is given, disables its colour operation.
void GfxDevice::SetTexture(int id, int stage)
{
    if (!render_) return;
    if (id < 0) {
        for (std::uint32_t s = 0; s < 4; ++s) render_->SetTexture(s, TextureHandle());
        if (stage >= 0) render_->SetTextureStageState(std::uint32_t(stage), kTssColorOp, kTopDisable);
        return;
    }
    TextureRecord* t = GetTextureRecord(id);
    if (!t) {
        // An id unknown here may belong to another device in the chain; the first one that has it
        // is the source of the import, and the search ends with a record found.
        for (GfxDevice* d = gfx_device_chain; d && !t; d = d->next_device)
            if (d != this && d->GetTextureRecord(id)) t = GetTextureRecord(ImportTexture(d, id));
        if (!t) return;
    }
    if (!t->resident) RestoreTexture(*t);
    t->last_use = gfx_last_flip_time;
    // With a negative stage the call only makes the texture resident and marks it as used, without
    // binding it.
    if (stage < 0) return;
    render_->SetTextureStageState(std::uint32_t(stage), kTssColorOp, kTopModulate);
    render_->SetTextureStageState(std::uint32_t(stage), kTssAlphaOp, kTopSelectArg1);
    // If the restore failed, the handle is null and the stage is left without a texture.
    render_->SetTexture(std::uint32_t(stage), t->texture);
}

// Gives direct access to the top level's pixels, or null if there is no surface or the lock fails.
// A successful call has to be paired with UnlockTexture for the same id.
void* GfxDevice::LockTexture(int id, int* format, int* pitch)
{
    TextureRecord* t = GetTextureRecord(id);
    if (!t || !render_) return nullptr;
    if (!t->resident) RestoreTexture(*t);
    t->last_use = gfx_last_flip_time;
    bool release = false;
    // RecordSurface reports through release whether it took a reference that has to be given back
    // here.
    SurfaceHandle s = RecordSurface(*t, &release);
    if (!s) return nullptr;
    LockedRect locked;
    RenderResult r = render_->LockRect(s, nullptr, &locked, 0);
    // A level's surface lives as long as its texture, so the reference taken here can go at once.
    if (release) render_->Release(s);
    if (render_failed(r)) return nullptr;
    // Format and pitch are written only on success, and either pointer may be null. The pitch has
    // to be used to step between rows, since it can exceed the bytes of one row.
    if (format) *format = t->format;
    if (pitch) *pitch = locked.pitch;
    return locked.bits;
}

void GfxDevice::UnlockTexture(int id)
{
    TextureRecord* t = GetTextureRecord(id);
    if (!t || !render_) return;
    bool release = false;
    // The surface is fetched anew because LockTexture kept no handle; it is the same one that was
    // locked, so the unlock reaches it.
    SurfaceHandle s = RecordSurface(*t, &release);
    if (!s) return;
    render_->UnlockRect(s);
    if (release) render_->Release(s);
}

// Only the device object is dropped. The record stays with its id, references and name, so callers
// notice nothing and the next use reads the file again.
void GfxDevice::EvictIdleTextures()
{
    if (!render_) return;
    for (auto& [id, t] : textures) {
        // Textures that did not come from a file are passed over, as their pixels could not be
        // brought back.
        if (!t.resident || !t.from_file || t.is_surface || !t.texture) continue;
        // A signed difference, so that a wrap of the clock does not evict everything.
        if (std::int32_t(gfx_last_flip_time - t.last_use) < kIdleTextureMs) continue;
        // Reached after at least 300000 ms without use. With a last use at 0xFFFFF000 and a flip
        // at 0x00001000 the difference is 8192 ms despite the wrap, so such a texture stays. One
        // used after the last flip gives a negative difference and stays too.
        render_->Release(t.texture);
        t.texture = TextureHandle();
        t.resident = false;
    }
}

void GfxDevice::ReloadTextures()
{
    if (!render_) return;
    // The marks are cleared in a pass of their own because the loop below can return early;
    // records it does not reach can then still be tried by RestoreTexture.
    for (auto& [id, t] : textures) t.reload_failed = false;
    for (auto& [id, t] : textures) {
        if (!t.from_file || t.name.empty()) continue;
        if (t.texture) render_->Release(t.texture);
        if (t.surface) render_->Release(t.surface);
        t.texture = TextureHandle();
        t.surface = SurfaceHandle();
        // The record is marked as not resident before the read, so that a failure does not leave
        // it claiming an object it has lost.
        t.resident = false;
        RenderHandle object = ReadTextureFile(t.name.c_str(), t.format, t.flags, t.width, t.height);
        if (!object) {
            NullMessageSink::LogWithText("Texture reload failed: ", t.name.c_str());
            t.reload_failed = true;
            return;
        }
        if (t.is_surface)
            t.surface.id = object.id;
        else
            t.texture.id = object.id;
        t.resident = true;
        t.last_use = gfx_last_flip_time;
        NullMessageSink::LogWithText("Texture reloaded: ", t.name.c_str());
    }
}

// Makes a second texture with the same name, size, format and pixels under an id of its own. The
// top level is copied on the device, and the lower ones are computed from it.
int GfxDevice::CloneTexture(int id)
{
    WaitForDevice();
    TextureRecord* source = GetTextureRecord(id);
    if (!source || !render_) return -1;
    std::string name = source->name;
    int clone =
        CreateTexture(source->width, source->height, name.c_str(), source->format, source->flags & ~kTexKeepFormat);
    if (clone < 0) return -1;
    CopyTextureRect(clone, id, 0, 0, 0, 0, -1, -1, 0);
    TextureRecord& t = textures[clone];
    if (!t.is_surface && t.texture) {
        // The lower levels are made again from the copied top level.
        SurfaceHandle top;
        std::vector<std::uint8_t> bgra(std::size_t(t.width) * std::size_t(t.height) * 4);
        bool ok = render_ok(render_->GetSurfaceLevel(t.texture, 0, &top));
        if (ok) {
            LockedRect locked;
            ok = render_ok(render_->LockRect(top, nullptr, &locked, kLockReadOnly));
            if (ok) {
                // The top level is decoded to BGRA once, and that buffer then serves as the source
                // for every lower level.
                ok = pixels_to_bgra(t.format, static_cast<const std::uint8_t*>(locked.bits),
                                    std::size_t(locked.pitch) * std::size_t(pixel_row_count(t.format, t.height)),
                                    std::size_t(locked.pitch), t.width, t.height, bgra.data());
                render_->UnlockRect(top);
            }
            render_->Release(top);
        }
        std::uint32_t levels = render_->GetLevelCount(t.texture);
        // Each level is reduced straight from the top one, so filtering losses do not add up. For
        // a 64 x 32 texture, level 2 of 16 x 8 is made from the 64 x 32 pixels and not from level
        // 1.
        for (std::uint32_t level = 1; ok && level < levels; ++level) {
            SurfaceDesc desc;
            SurfaceHandle s;
            if (render_failed(render_->GetLevelDesc(t.texture, level, &desc)) ||
                render_failed(render_->GetSurfaceLevel(t.texture, level, &s))) {
                ok = false;
                break;
            }
            std::vector<std::uint8_t> pixels =
                bgra_resize(bgra.data(), t.width, t.height, int(desc.width), int(desc.height), ImageFilter::kTriangle);
            LockedRect locked;
            RenderResult r = render_->LockRect(s, nullptr, &locked, 0);
            if (render_ok(r)) {
                pixels_from_bgra(t.format, pixels.data(), int(desc.width), int(desc.height),
                                 static_cast<std::uint8_t*>(locked.bits), std::size_t(locked.pitch));
                render_->UnlockRect(s);
            } else {
                StoreError(r);
                ok = false;
            }
            // The level's reference is given back whether or not the lock succeeded; a failed lock
            // then ends the loop through ok.
            render_->Release(s);
        }
        if (!ok) {
            // The half-made clone is not handed out.
            ReleaseTexture(clone);
            return -1;
        }
    }
    return clone;
}

// This and the three getters below answer for an unknown id as for a texture without hints: false,
// or 0 for the value.
bool GfxDevice::GetTextureAlphaTest(int id)
{
    TextureRecord* t = GetTextureRecord(id);
    return t && t->alpha_test;
}

bool GfxDevice::GetTextureAlphaBlend(int id)
{
    TextureRecord* t = GetTextureRecord(id);
    return t && t->alpha_blend;
}

bool GfxDevice::GetTextureGlow(int id)
{
    TextureRecord* t = GetTextureRecord(id);
    return t && t->glow;
}

int GfxDevice::GetTextureDBValue(int id)
{
    TextureRecord* t = GetTextureRecord(id);
    return t ? t->db_value : 0;
}
