/*
 * Reads and writes PNG pictures in memory through libpng, with callbacks over a byte span and a
 * vector in place of files. The public functions create the libpng structures and then call
 * run_decode or run_encode, which set the jump target for errors. A libpng error stores its
 * message, jumps back there and comes out as false. Buffers belong to PngRead and PngWrite in the
 * caller's frame, so they are released normally on both paths.
 */
#include "platform/image/png_codec.h"

#include <csetjmp>
#include <cstring>
#include <png.h>

#include "platform/image/image_limits.h"
#include "platform/image/pixel_format.h"

namespace {

// Cursor over borrowed bytes. Keep pos <= size: the check in read_from_memory subtracts the two
// and would wrap otherwise.
struct MemoryReader {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

void read_from_memory(png_structp png, png_bytep out, png_size_t length)
{
    auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
    // Compared with what is left, since pos + length could overflow. png_error doesn't return, so
    // the copy is never reached with too few bytes.
    if (length > r->size - r->pos) png_error(png, "read past the end of the data");
    std::memcpy(out, r->data + r->pos, length);
    r->pos += length;
}

void write_to_vector(png_structp png, png_bytep data, png_size_t length)
{
    auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    v->insert(v->end(), data, data + length);
}

// Given to libpng instead of null, which would select its own stdio flush where that is built in,
// and that takes the io pointer for a FILE.
void flush_nothing(png_structp) {}

// libpng reports errors by longjmp; these keep its messages out of stderr.
void on_error(png_structp png, png_const_charp message)
{
    // The text is copied before the jump. libpng requires that an error handler never return.
    auto* text = static_cast<std::string*>(png_get_error_ptr(png));
    if (text) *text = message;
    png_longjmp(png, 1);
}
void on_warning(png_structp, png_const_charp) {}

// Everything that must survive a longjmp lives outside the decoding function's frame.
struct PngRead {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::string message;
    std::vector<uint8_t> pixels;
    std::vector<png_bytep> rows;
    // Also runs when creation stopped halfway: libpng accepts a null png here, and info is passed
    // just when it exists.
    ~PngRead() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// Runs the libpng calls; false when libpng gave up. Holds no object with a destructor of its own.
bool run_decode(PngRead& s, MemoryReader& reader, int& width, int& height, int& source_format)
{
    // Must precede the libpng calls below: an error in one of them resumes here with a nonzero
    // value.
    if (setjmp(png_jmpbuf(s.png))) return false;
    png_set_read_fn(s.png, &reader, read_from_memory);
    // Limits go in before png_read_info so that they already apply to the header and the chunks it
    // reads. A chunk may make libpng allocate at most 16 MiB.
    png_set_user_limits(s.png, kImageMaxDimension, kImageMaxDimension);
    png_set_chunk_malloc_max(s.png, 16 * 1024 * 1024);
    png_read_info(s.png, s.info);

    png_uint_32 w = 0, h = 0;
    int depth = 0, colour_type = 0, interlace = 0;
    png_get_IHDR(s.png, s.info, &w, &h, &depth, &colour_type, &interlace, nullptr, nullptr);
    // Checked before the pixel buffer is sized from w and h.
    if (!image_size_ok(w, h)) png_error(s.png, "picture too large");
    const bool trns = png_get_valid(s.png, s.info, PNG_INFO_tRNS) != 0;
    const bool has_alpha = (colour_type & PNG_COLOR_MASK_ALPHA) != 0 || trns;
    // Records the kind of picture the file held, although the pixels come out as A8R8G8B8; palette
    // pictures count as colour.
    if (colour_type == PNG_COLOR_TYPE_GRAY || colour_type == PNG_COLOR_TYPE_GRAY_ALPHA)
        source_format = has_alpha ? kFormatA8L8 : kFormatL8;
    else
        source_format = has_alpha ? kFormatA8R8G8B8 : kFormatR8G8B8;

    // Everything to 8-bit B, G, R, A.
    if (colour_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(s.png);
    if (colour_type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(s.png);
    // By png_read_update_info each kind of picture must come to four 8-bit channels: alpha from
    // the file or from tRNS, otherwise the 0xff filler.
    if (trns) png_set_tRNS_to_alpha(s.png);
    if (depth == 16) png_set_strip_16(s.png);
    if (colour_type == PNG_COLOR_TYPE_GRAY || colour_type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(s.png);
    if (!has_alpha) png_set_filler(s.png, 0xff, PNG_FILLER_AFTER);
    png_set_bgr(s.png);
    if (interlace != PNG_INTERLACE_NONE) png_set_interlace_handling(s.png);
    // Applies the requests above to info, so that png_get_rowbytes reports the converted row size.
    // Requests made later would come too late.
    png_read_update_info(s.png, s.info);
    // The row pointers below are w * 4 bytes apart, so a longer row would overrun its neighbour or
    // the buffer.
    if (png_get_rowbytes(s.png, s.info) != static_cast<size_t>(w) * 4) png_error(s.png, "unexpected row size");

    s.pixels.resize(static_cast<size_t>(w) * h * 4);
    s.rows.resize(h);
    // The pointers lead into s.pixels, which must not be resized until reading is done.
    for (png_uint_32 y = 0; y < h; ++y) s.rows[y] = s.pixels.data() + static_cast<size_t>(y) * w * 4;
    png_read_image(s.png, s.rows.data());
    // Reads on to the end chunk, so a file cut off after its pixels still fails.
    png_read_end(s.png, nullptr);
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

struct PngWrite {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::string message;
    std::vector<uint8_t> out;
    std::vector<uint8_t> row;
    ~PngWrite() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

bool run_encode(PngWrite& s, const uint8_t* bgra, int width, int height, size_t pitch, bool alpha)
{
    if (setjmp(png_jmpbuf(s.png))) return false;
    png_set_write_fn(s.png, &s.out, write_to_vector, flush_nothing);
    png_set_IHDR(s.png, s.info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(s.png, s.info);
    const int channels = alpha ? 4 : 3;
    // One reusable row for swapping B, G, R, A to the R, G, B order of PNG; the caller's pixels
    // stay unchanged.
    s.row.resize(static_cast<size_t>(width) * channels);
    for (int y = 0; y < height; ++y) {
        const uint8_t* p = bgra + static_cast<size_t>(y) * pitch;
        uint8_t* d = s.row.data();
        for (int x = 0; x < width; ++x, p += 4, d += channels) {
            d[0] = p[2];
            d[1] = p[1];
            d[2] = p[0];
            if (alpha) d[3] = p[3];
        }
        png_write_row(s.png, s.row.data());
    }
    png_write_end(s.png, nullptr);
    return true;
}

} // namespace

bool png_decode(std::span<const uint8_t> file, Image& out, std::string* error)
{
    // The size test comes first because png_sig_cmp reads eight bytes.
    if (file.size() < 8 || png_sig_cmp(file.data(), 0, 8) != 0) {
        if (error) *error = "not a PNG file";
        return false;
    }
    PngRead s;
    // libpng keeps the address of s.message for on_error, so s must stay in place until it is
    // destroyed.
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s.message, on_error, on_warning);
    if (s.png) s.info = png_create_info_struct(s.png);
    if (!s.png || !s.info) {
        if (error) *error = "out of memory";
        return false;
    }
    MemoryReader reader{file.data(), file.size(), 0};
    int width = 0, height = 0, source_format = 0;
    if (!run_decode(s, reader, width, height, source_format)) {
        if (error) *error = "bad PNG file: " + s.message;
        return false;
    }
    Image image;
    image.format = kFormatA8R8G8B8;
    image.source_format = source_format;
    ImageLevel lv;
    lv.width = width;
    lv.height = height;
    lv.row_pitch = static_cast<size_t>(width) * 4;
    lv.slice_pitch = lv.row_pitch * height;
    lv.data = std::move(s.pixels);
    image.surfaces.push_back(std::move(lv));
    // Assigned last: a failed decode leaves out as it was.
    out = std::move(image);
    return true;
}

std::vector<uint8_t> png_encode(const uint8_t* bgra, int width, int height, size_t pitch, bool alpha)
{
    if (bgra == nullptr || !image_size_ok(width, height)) return {};
    // Resolved before the range check, which would otherwise reject 0.
    if (pitch == 0) pitch = static_cast<size_t>(width) * 4;
    if (pitch < static_cast<size_t>(width) * 4) return {};
    PngWrite s;
    s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &s.message, on_error, on_warning);
    if (s.png) s.info = png_create_info_struct(s.png);
    if (!s.png || !s.info) return {};
    if (!run_encode(s, bgra, width, height, pitch, alpha)) return {};
    // A member isn't moved implicitly on return; without std::move the whole file would be copied.
    return std::move(s.out);
}
