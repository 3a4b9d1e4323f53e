/*
 * Feeds moving pictures to device textures in two ways. A video is opened through an AviReader,
 * proved by decoding its first frame, and afterwards single frames are written into a texture that
 * the caller supplies by id. A numbered picture series is instead loaded up front as one device
 * texture per picture, so a later lookup only picks an id. Both work on the shared `gfx_device`.
 * Opening must succeed before frames can be copied, and a series must be loaded before it can
 * answer a texture.
 */
#include "gfx/animated_textures.h"

#include "core/resource_set.h"
#include "core/working_dir.h"
#include "gfx/gfx_device.h"
#include "gfx/null_message_sink.h"
#include "platform/image/pixel_format.h"
#include "platform/paths.h"

#include <cstdio>
#include <cstring>

namespace {

// A file of that name is in either archive set.
bool in_archives(const char* name)
{
    // A set handle of zero or less stands for an absent set, and an entry with a negative size
    // counts as not found.
    for (int set : {archive_main, archive_fallback}) {
        if (set <= 0) continue;
        const ResourceEntry* entry = resource_find(set, name);
        if (entry && entry->size >= 0) return true;
    }
    return false;
}

std::uint32_t read16(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8;
}

// A frame pixel as A8R8G8B8 (opaque).
std::uint32_t frame_argb(const std::uint8_t* p, int bits)
{
    // The 5- and 6-bit channels are widened by repeating their top bits in the low ones, so the
    // full range is reached: 31 becomes 248 | 7 = 255, and 16 becomes 128 | 4 = 132.
    if (bits == 16) {
        const std::uint32_t v = read16(p);
        const std::uint32_t r = v >> 11 & 31u, g = v >> 5 & 63u, b = v & 31u;
        return 0xff000000u | (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
    }
    // Pixels of 24 and 32 bits share this path because both start with blue, green, red; the
    // fourth byte of a 32-bit pixel is ignored.
    return 0xff000000u | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

} // namespace

int AviTexture::Open(const char* video_name)
{
    // Closing first means a failed open never leaves the former video usable. The new name is kept
    // even when the open fails.
    Close();
    name = video_name ? video_name : "";
    // Videos are plain files of the game directory as it was at start-up, not archive members.
    const std::string path =
        std::string(saved_working_dir ? saved_working_dir : ".") + "/gfx/avi/" + name + ".avi";
    return OpenFile(path.c_str());
}

int AviTexture::OpenFile(const char* path)
{
    reader_.reset();
    open = false;
    const std::string found = path_resolve_existing(path ? path : "").string();
    // Starting from NoStream makes the answer code 1 unless the reader reports something else.
    AviOpenResult result = AviOpenResult::NoStream;
    reader_ = AviReader::OpenFile(found.empty() ? nullptr : found.c_str(), result);
    int code = 0;
    const char* text = nullptr;
    switch (result) {
    case AviOpenResult::Ok:
        break;
    case AviOpenResult::NoStream:
    case AviOpenResult::NoVideo:
        code = 1, text = "Can't open AVI stream";
        break;
    case AviOpenResult::NoDecoder:
        code = 2, text = "Can't open AVI frame";
        break;
    case AviOpenResult::NoInfo:
        code = 3, text = "Can't get AVI stream info";
        break;
    }
    // The reader is only touched when the open succeeded. Decoding frame 0 here turns an
    // undecodable video into an open error instead of a surprise at the first copy.
    if (code == 0 && !reader_->Frame(0)) code = 4, text = "Can't get AVI frame";
    if (code != 0) {
        NullMessageSink::Log(text);
        Close();
        return code;
    }
    info = reader_->info();
    switch (info.bit_count) {
    case 16:
        texture_format = kFormatR5G6B5;
        break;
    case 24:
        texture_format = kFormatR8G8B8;
        break;
    case 32:
        texture_format = kFormatA8R8G8B8;
        break;
    }
    // These are the sizes told to callers; CopyFrame lays out the decoded rows by info.width and
    // info.height instead.
    width = info.frame_right - info.frame_left;
    height = info.frame_bottom - info.frame_top;
    open = true;
    return 0;
}

int AviTexture::Close()
{
    // Only the reader and the flag are reset. The size, format and `info` keep the last video's
    // values, so is_open() has to be asked before relying on them.
    reader_.reset();
    open = false;
    return 0;
}

int AviTexture::CopyFrame(int texture_id, int frame, bool loop)
{
    if (texture_id < 0) {
        NullMessageSink::Log("Attempt to write to empty surface!");
        return 4;
    }
    if (!open || !reader_) {
        NullMessageSink::Log("Trying to read uninitialized AVI stream!");
        return 1;
    }
    if (frame < 0) { // no such frame to decode
        NullMessageSink::Log("Can't get AVI frame");
        return 2;
    }
    std::uint32_t n = std::uint32_t(frame);
    // With 30 frames, frame 65 wraps to 5 when looping; without looping the texture keeps its
    // former picture and the call still counts as a success.
    if (n >= info.length) {
        // A header that claims no frames has nothing to wrap over.
        if (!loop || info.length == 0) return 0;
        n %= info.length;
    }
    // Decoding comes before locking, so a frame that fails leaves no texture locked. Past the lock
    // there is no early return, which keeps lock and unlock paired.
    const std::uint8_t* picture = reader_->Frame(n);
    if (!picture || !gfx_device) {
        NullMessageSink::Log("Can't get AVI frame");
        return 2;
    }
    int format = 0, pitch = 0;
    auto* texels = static_cast<std::uint8_t*>(gfx_device->LockTexture(texture_id, &format, &pitch));
    if (!texels) {
        NullMessageSink::Log("Can't lock texture surface");
        return 3;
    }
    const int bits = info.bit_count;
    const int frame_w = info.width, frame_h = info.height;
    // Frame rows are padded to a multiple of four bytes: 5 pixels of 24 bits take 15 bytes and
    // occupy 16.
    const std::size_t stride = (std::size_t(frame_w) * std::size_t(bits / 8) + 3) & ~std::size_t(3);
    const int texel = format == kFormatR8G8B8                                   ? 3
                      : format == kFormatA8R8G8B8 || format == kFormatX8R8G8B8 ? 4
                                                                               : 2;
    const int w = std::min(frame_w, gfx_device->GetTextureWidth(texture_id));
    const int h = std::min(frame_h, gfx_device->GetTextureHeight(texture_id));
    const bool wide = format == kFormatR8G8B8 || format == kFormatA8R8G8B8 || format == kFormatX8R8G8B8;
    // Nothing is copied for a pairing the table has no texel for.
    const bool copies = (wide && (bits != 32 || format != kFormatR8G8B8)) || format == kFormatR5G6B5;
    // When `copies` is false the loop is skipped, but the texture is still unlocked and 0
    // answered.
    for (int y = 0; copies && y < h; ++y) {
        const std::uint8_t* in = picture + 40 + std::size_t(y) * stride;
        std::uint8_t* out = texels + std::ptrdiff_t(y) * pitch;
        for (int x = 0; x < w; ++x, in += bits / 8, out += texel) {
            if (format == kFormatR5G6B5) {
                if (bits == 16) {
                    out[0] = in[0];
                    out[1] = in[1];
                } else {
                    // The low bits of each channel are dropped: red 255, green 128, blue 0 gives
                    // 31, 32, 0, which packs to 0xfc00.
                    const std::uint32_t v = std::uint32_t(in[2] >> 3) << 11 | std::uint32_t(in[1] >> 2) << 5 |
                                            std::uint32_t(in[0] >> 3);
                    out[0] = std::uint8_t(v);
                    out[1] = std::uint8_t(v >> 8);
                }
                continue;
            }
            const std::uint32_t argb = frame_argb(in, bits);
            // Lowest byte first gives blue, green, red; a four-byte texel also receives the opaque
            // alpha.
            for (int c = 0; c < texel; ++c) out[c] = std::uint8_t(argb >> (8 * c));
        }
    }
    gfx_device->UnlockTexture(texture_id);
    return 0;
}

void TextureSequence::Clear()
{
    // The textures are forgotten, not released.
    ids_.reset();
    count_ = 0;
}

void TextureSequence::Release()
{
    if (ids_) {
        // Without a device the ids are dropped unreleased.
        for (int i = 0; i < count_ && gfx_device; ++i) gfx_device->ReleaseTexture((*ids_)[std::size_t(i)]);
        ids_.reset();
    }
    count_ = 0;
}

int TextureSequence::Load(const char* name, int count)
{
    Release();
    extension_.clear();
    if (!name) return 1;
    char file[300];
    // The first extension whose frame 00 exists is used for the whole series; "fire" is looked for
    // as fire00.bmp, then fire00.tga, then fire00.png.
    for (const char* ext : {"bmp", "tga", "png"}) {
        std::snprintf(file, sizeof file, "%s%2.2d.%s", name, 0, ext);
        if (in_archives(file)) {
            extension_ = ext;
            break;
        }
    }
    if (extension_.empty()) return 1;
    if (count < 0) count = 0;
    ids_ = std::make_unique<std::vector<int>>(std::size_t(count), -1);
    count_ = count;
    for (int i = 0; i < count; ++i) {
        std::snprintf(file, sizeof file, "%s%2.2d.%s", name, i, extension_.c_str());
        const int id = in_archives(file) && gfx_device ? gfx_device->LoadTexture(file, kFormatA8R8G8B8, 0x1, 0, 0) : -1;
        // The count shrinks to the pictures loaded so far, so a gap at 02 leaves 00 and 01 usable
        // and later numbers are not tried.
        if (id < 0) {
            count_ = i;
            break;
        }
        (*ids_)[std::size_t(i)] = id;
    }
    return 0;
}

int TextureSequence::Frame(int i, bool loop) const
{
    if (!ids_) {
        NullMessageSink::Log("Trying to read uninitialized BMP!");
        return -1;
    }
    if (count_ <= 0 || i < 0) return -1;
    // With 4 frames, i = 6 gives frame 2 when looping and frame 3 otherwise.
    if (i >= count_) return loop ? (*ids_)[std::size_t(i % count_)] : (*ids_)[std::size_t(count_ - 1)];
    return (*ids_)[std::size_t(i)];
}
