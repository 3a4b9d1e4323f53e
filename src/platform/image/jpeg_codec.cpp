/*
 * Reads and writes JPEG data through libjpeg, with B, G, R, A pixels on the memory side.
 * jpeg_decode and jpeg_encode own a state struct and install the error callbacks before the
 * library object is created; run_decode and run_encode then set the jump target and make the
 * library calls in order. A fatal error stores its text and jumps back to that setjmp, so the
 * inner function returns false. The struct lives in the outer function, and its destructor
 * releases the library object on success and failure alike.
 */
#include "platform/image/jpeg_codec.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <jerror.h>

#include "platform/image/image_limits.h"
#include "platform/image/pixel_format.h"

namespace {

// A hostile progressive file can ask for thousands of scans over the whole picture.
constexpr int kMaxScans = 1000;

struct ErrorManager {
    // Must stay the first member: the callbacks receive a pointer to it and cast that to the whole
    // ErrorManager.
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool ended_early; // the data stopped before the picture was complete
};

// The library requires that this does not return; its default handler would end the process. The
// jump runs no destructors, so the frames it crosses must not hold objects that need them.
void on_error(j_common_ptr info)
{
    auto* err = reinterpret_cast<ErrorManager*>(info->err);
    info->err->format_message(info, err->message);
    std::longjmp(err->jump, 1);
}
// Replaces the default, which prints to stderr.
void on_message(j_common_ptr) {}
void on_emit(j_common_ptr info, int level)
{
    auto* err = reinterpret_cast<ErrorManager*>(info->err);
    // Negative levels are warnings about damaged data, after which the library carries on; the
    // others are trace messages and are dropped.
    if (level < 0) {
        if (info->err->msg_code == JWRN_JPEG_EOF) err->ended_early = true;
        ++info->err->num_warnings;
    }
}

void on_progress(j_common_ptr info)
{
    auto* d = reinterpret_cast<j_decompress_ptr>(info);
    // A file with many scans does its work inside the library calls, so the limit has to be
    // checked from this callback.
    if (d->is_decompressor && d->input_scan_number > kMaxScans) {
        auto* err = reinterpret_cast<ErrorManager*>(info->err);
        std::snprintf(err->message, sizeof err->message, "too many scans");
        std::longjmp(err->jump, 1);
    }
}

// Everything that must survive a longjmp lives outside the decoding function's frame.
struct JpegRead {
    jpeg_decompress_struct info{};
    ErrorManager err{};
    jpeg_progress_mgr progress{};
    bool created = false;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> row;
    int width = 0, height = 0;
    int source_format = 0;
    // Runs before the members are destroyed, so the error manager that `info` points to is still
    // alive.
    ~JpegRead()
    {
        if (created) jpeg_destroy_decompress(&info);
    }
};

bool run_decode(JpegRead& s, const uint8_t* data, size_t size)
{
    // An error in a library call below comes back here with a non-zero value; the message is
    // already filled in by then.
    if (setjmp(s.err.jump)) return false;
    jpeg_create_decompress(&s.info);
    s.created = true;
    // Has to follow the create call, which clears the struct apart from the error manager and
    // client data.
    s.info.progress = &s.progress;
    s.progress.progress_monitor = on_progress;
    s.info.mem->max_memory_to_use = 512L * 1024 * 1024;
    jpeg_mem_src(&s.info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&s.info, TRUE) != JPEG_HEADER_OK) {
        std::snprintf(s.err.message, sizeof s.err.message, "no picture");
        return false;
    }
    // Uses the header's size, before the library sets up decompression and before the pixel buffer
    // is allocated.
    if (!image_size_ok(s.info.image_width, s.info.image_height)) {
        std::snprintf(s.err.message, sizeof s.err.message, "picture too large");
        return false;
    }
    // The library does not turn CMYK into RGB itself. It can bring YCCK to CMYK, so both kinds are
    // fetched as CMYK and converted below.
    const bool cmyk = s.info.jpeg_color_space == JCS_CMYK || s.info.jpeg_color_space == JCS_YCCK;
    s.info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    s.source_format = s.info.jpeg_color_space == JCS_GRAYSCALE ? kFormatL8 : kFormatR8G8B8;
    jpeg_start_decompress(&s.info);
    // The buffers below hold 4 bytes per pixel, and a wider row would run past them.
    if (s.info.output_components != 4) {
        std::snprintf(s.err.message, sizeof s.err.message, "unexpected output");
        jpeg_abort_decompress(&s.info);
        return false;
    }
    const size_t w = s.info.output_width, h = s.info.output_height;
    s.pixels.resize(w * h * 4);
    s.row.resize(w * 4);
    while (s.info.output_scanline < s.info.output_height) {
        const size_t y = s.info.output_scanline;
        // Ordinary rows are decoded straight into their final place; CMYK rows need a stop in
        // between.
        JSAMPROW target = cmyk ? s.row.data() : s.pixels.data() + y * w * 4;
        if (jpeg_read_scanlines(&s.info, &target, 1) != 1) break;
        if (cmyk) {
            // Adobe files store CMYK inverted: the stored value is already 255 - ink.
            const bool inverted = s.info.saw_Adobe_marker;
            uint8_t* d = s.pixels.data() + y * w * 4;
            for (size_t x = 0; x < w; ++x) {
                unsigned c = s.row[4 * x], m = s.row[4 * x + 1], yy = s.row[4 * x + 2], k = s.row[4 * x + 3];
                // Afterwards each value is 255 minus the ink in either case, so light is the
                // product of colour and black. With yy = 200 and k = 128, blue is (25600 + 127) /
                // 255 = 100.
                if (!inverted) c = 255 - c, m = 255 - m, yy = 255 - yy, k = 255 - k;
                d[4 * x + 0] = static_cast<uint8_t>((yy * k + 127) / 255);
                d[4 * x + 1] = static_cast<uint8_t>((m * k + 127) / 255);
                d[4 * x + 2] = static_cast<uint8_t>((c * k + 127) / 255);
                d[4 * x + 3] = 255;
            }
        }
    }
    // The library pads a file cut short with grey; such a file is refused rather than shown half.
    if (s.err.ended_early) {
        std::snprintf(s.err.message, sizeof s.err.message, "data end early");
        jpeg_abort_decompress(&s.info);
        return false;
    }
    jpeg_finish_decompress(&s.info);
    s.width = static_cast<int>(w);
    s.height = static_cast<int>(h);
    return true;
}

// `buffer` is allocated by the library with malloc, hence the free in the destructor; passing free
// a null pointer is harmless if nothing was allocated.
struct JpegWrite {
    jpeg_compress_struct info{};
    ErrorManager err{};
    bool created = false;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    ~JpegWrite()
    {
        if (created) jpeg_destroy_compress(&info);
        std::free(buffer);
    }
};

bool run_encode(JpegWrite& s, const uint8_t* bgra, int width, int height, int quality)
{
    if (setjmp(s.err.jump)) return false;
    jpeg_create_compress(&s.info);
    s.created = true;
    // A null buffer makes the library allocate one and enlarge it as needed. Pointer and size are
    // final after jpeg_finish_compress.
    jpeg_mem_dest(&s.info, &s.buffer, &s.size);
    s.info.image_width = static_cast<JDIMENSION>(width);
    s.info.image_height = static_cast<JDIMENSION>(height);
    s.info.input_components = 4;
    // Must be set before jpeg_set_defaults, which chooses the file's colour space from it. JPEG
    // has no alpha, so that channel is lost.
    s.info.in_color_space = JCS_EXT_BGRA;
    jpeg_set_defaults(&s.info);
    jpeg_set_quality(&s.info, quality, TRUE);
    jpeg_start_compress(&s.info, TRUE);
    while (s.info.next_scanline < s.info.image_height) {
        // The library's row type is not const, but compression just reads the pixels.
        JSAMPROW row = const_cast<uint8_t*>(bgra + static_cast<size_t>(s.info.next_scanline) * width * 4);
        jpeg_write_scanlines(&s.info, &row, 1);
    }
    jpeg_finish_compress(&s.info);
    return true;
}

} // namespace

bool jpeg_decode(std::span<const uint8_t> file, Image& out, std::string* error)
{
    if (file.size() < 3 || file[0] != 0xff || file[1] != 0xd8) {
        if (error) *error = "not a JPEG file";
        return false;
    }
    JpegRead s;
    // Fills in every callback with its default, so the replacements have to come after it.
    s.info.err = jpeg_std_error(&s.err.base);
    s.err.base.error_exit = on_error;
    s.err.base.output_message = on_message;
    s.err.base.emit_message = on_emit;
    s.err.message[0] = 0;
    s.err.ended_early = false;
    if (!run_decode(s, file.data(), file.size())) {
        if (error) *error = std::string("bad JPEG file: ") + s.err.message;
        return false;
    }
    Image image;
    image.format = kFormatA8R8G8B8;
    image.source_format = s.source_format;
    ImageLevel lv;
    lv.width = s.width;
    lv.height = s.height;
    lv.row_pitch = static_cast<size_t>(s.width) * 4;
    lv.slice_pitch = lv.row_pitch * s.height;
    lv.data = std::move(s.pixels);
    image.surfaces.push_back(std::move(lv));
    out = std::move(image);
    return true;
}

std::vector<uint8_t> jpeg_encode(const uint8_t* bgra, int width, int height, int quality)
{
    if (bgra == nullptr || !image_size_ok(width, height) || width > 65500 || height > 65500) return {};
    if (quality < 1) quality = 1;
    if (quality > 100) quality = 100;
    JpegWrite s;
    s.info.err = jpeg_std_error(&s.err.base);
    s.err.base.error_exit = on_error;
    s.err.base.output_message = on_message;
    if (!run_encode(s, bgra, width, height, quality)) return {};
    // Copied because the library's buffer is freed when `s` goes out of scope.
    return std::vector<uint8_t>(s.buffer, s.buffer + s.size);
}
