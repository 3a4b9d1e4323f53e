// Writes the small seed files of the image reader fuzz targets into fuzz/corpus/<target>/.
// Build with `cmake --build <dir> --target make_image_seeds` and run it with the fuzz folder as argument.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/byte_reader.h"
#include "platform/image/bmp_codec.h"
#include "platform/image/dds_codec.h"
#include "platform/image/image_filter.h"
#include "platform/image/jpeg_codec.h"
#include "platform/image/pixel_format.h"
#include "platform/image/png_codec.h"
#include "platform/image/tga_codec.h"

namespace {

// Four bytes a pixel, rows packed without padding. The first two channels are ramps that wrap at
// 256 (x = 7 gives 280, stored as 24), the third has a hard edge at half the width, and the fourth
// is 0 on every third diagonal.
std::vector<uint8_t> pattern(int w, int h)
{
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(x * 40);
            p[1] = static_cast<uint8_t>(y * 60);
            p[2] = static_cast<uint8_t>(x < w / 2 ? 0 : 255);
            p[3] = static_cast<uint8_t>((x + y) % 3 == 0 ? 0 : 255);
        }
    return px;
}

void save(const std::filesystem::path& dir, const std::string& name, const std::vector<uint8_t>& bytes)
{
    std::filesystem::create_directories(dir);
    std::ofstream out(dir / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::printf("%s/%s: %zu bytes\n", dir.string().c_str(), name.c_str(), bytes.size());
}

// Draws each surface in A8R8G8B8, builds the mip levels from those plain pixels and converts to
// the wanted format last, so the box filter never works on compressed blocks.
std::vector<uint8_t> dds(int format, ImageKind kind, int w, int h, int d, int levels)
{
    Image img;
    img.format = kFormatA8R8G8B8;
    img.kind = kind;
    img.faces = kind == ImageKind::kCube ? 6 : 1;
    img.levels = 1;
    for (int f = 0; f < img.faces; ++f) {
        ImageLevel lv = image_level_make(kFormatA8R8G8B8, w, h, d);
        std::vector<uint8_t> slice = pattern(w, h);
        // Every depth slice gets the same picture. For 4x2x2 a slice is 32 bytes, so the second
        // starts at byte 32.
        for (int z = 0; z < d; ++z) std::copy(slice.begin(), slice.end(), lv.data.begin() + z * slice.size());
        img.surfaces.push_back(std::move(lv));
    }
    image_build_mips(img, levels, ImageFilter::kBox);
    Image out;
    image_convert(img, format, out);
    return dds_encode(out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_image_seeds <fuzz folder>\n");
        return 2;
    }
    const std::filesystem::path root = std::filesystem::path(argv[1]) / "corpus";
    const auto px = pattern(6, 5);

    save(root / "dds_decode", "dxt1_mips.dds", dds(kFormatDXT1, ImageKind::k2D, 8, 8, 1, 4));
    save(root / "dds_decode", "dxt3.dds", dds(kFormatDXT3, ImageKind::k2D, 4, 4, 1, 1));
    // 6x5 is no multiple of the 4x4 DXT block, so the right and bottom blocks are only partly
    // covered.
    save(root / "dds_decode", "dxt5_odd.dds", dds(kFormatDXT5, ImageKind::k2D, 6, 5, 1, 3));
    save(root / "dds_decode", "argb_cube.dds", dds(kFormatA8R8G8B8, ImageKind::kCube, 2, 2, 1, 2));
    save(root / "dds_decode", "rgb565_volume.dds", dds(kFormatR5G6B5, ImageKind::kVolume, 4, 2, 2, 2));
    save(root / "dds_decode", "a8l8.dds", dds(kFormatA8L8, ImageKind::k2D, 3, 3, 1, 1));

    save(root / "tga_decode", "raw32.tga", tga_encode(px.data(), 6, 5, {true, false, false}));
    save(root / "tga_decode", "rle24_top.tga", tga_encode(px.data(), 6, 5, {false, true, true}));
    {
        // Colour-mapped run-length picture, 3x2, 16-bit map with an alpha bit.
        ByteWriter w;
        // Type 9 is run-length colour-mapped. Sizes are little-endian pairs: 3 map entries of 16
        // bits, then 3x2 pixels with 8-bit indices. 0x21 means one alpha bit and top row first.
        const uint8_t header[18] = {0, 1, 9, 0, 0, 3, 0, 16, 0, 0, 0, 0, 3, 0, 2, 0, 8, 0x21};
        w.bytes(header, sizeof header);
        w.u16(0x7c00);
        w.u16(0x83e0);
        w.u16(0x801f);
        // In a packet byte the high bit marks a run and the low seven bits hold the count less
        // one: 0x82, 1 is three pixels of index 1, and 0x02 brings three literal indices, together
        // the six pixels of 3x2.
        w.u8(0x82);
        w.u8(1);
        w.u8(0x02);
        w.u8(0);
        w.u8(2);
        w.u8(1);
        save(root / "tga_decode", "mapped_rle.tga", w.buffer());
    }

    save(root / "bmp_decode", "rgb24.bmp", bmp_encode(px.data(), 6, 5, {false}));
    save(root / "bmp_decode", "argb32.bmp", bmp_encode(px.data(), 6, 5, {true}));
    {
        // 8-bit run-length picture, 4x2, two palette entries.
        ByteWriter w;
        w.u8('B');
        w.u8('M');
        w.u32(0);
        w.u32(0);
        // Offset of the pixel data: file header, info header, and two palette entries of four
        // bytes, 62 in all.
        w.u32(14 + 40 + 8);
        w.u32(40);
        w.i32(4);
        w.i32(2);
        w.u16(1);
        w.u16(8);
        // Compression 1 is 8-bit run-length; the 12 zero bytes after it cover the image size and
        // both resolutions.
        w.u32(1);
        w.zeros(12);
        w.u32(2);
        w.u32(0);
        w.u32(0x00ff8000);
        w.u32(0x000080ff);
        // 4, 1 is a run of four pixels of index 1 and 0, 0 ends the row. 0, 4 announces four
        // literal indices, an even number that needs no padding byte, and 0, 1 ends the picture.
        const uint8_t rle[] = {4, 1, 0, 0, 0, 4, 0, 1, 1, 0, 0, 1};
        w.bytes(rle, sizeof rle);
        save(root / "bmp_decode", "rle8.bmp", w.buffer());
    }

    // The 2D bitmap row readers.
    save(root / "bitmap_rows", "raw32.tga", tga_encode(px.data(), 6, 5, {true, false, false}));
    save(root / "bitmap_rows", "rle24_top.tga", tga_encode(px.data(), 6, 5, {false, true, true}));
    save(root / "bitmap_rows", "rgb24.bmp", bmp_encode(px.data(), 6, 5, {false}));
    {
        // Grey 8-bit run-length picture, 5x2.
        ByteWriter w;
        const uint8_t header[18] = {0, 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 2, 0, 8, 0};
        w.bytes(header, sizeof header);
        // 0x83, 200 gives four pixels and 0x00, 7 one more, filling the first row of five; 0x01
        // and 0x82 bring two and three for the second.
        const uint8_t rows[] = {0x83, 200, 0x00, 7, 0x01, 1, 2, 0x82, 90, 0x81, 30};
        w.bytes(rows, sizeof rows);
        save(root / "bitmap_rows", "grey_rle.tga", w.buffer());
    }
    {
        // 8-bit palette picture, 3x2, with its 256-entry palette.
        ByteWriter w;
        w.u8('B');
        w.u8('M');
        w.u32(0);
        w.u32(0);
        // 14 + 40 + 256 * 4, the offset of the pixels behind the full palette.
        w.u32(1078);
        w.u32(40);
        w.i32(3);
        // A negative height stores the top row first.
        w.i32(-2);
        w.u16(1);
        w.u16(8);
        // Covers the six remaining header fields; a colour count of zero stands for all 256
        // entries at 8 bits.
        w.zeros(24);
        // The factor is at most 4, so no channel carries into the next: entry 4 is 0x004080c0.
        for (int i = 0; i < 256; ++i) w.u32(i % 3 == 0 ? 0u : 0x00102030u * std::uint32_t(i % 5));
        // Rows are padded to four bytes, so each three-pixel row ends in a filler zero.
        const uint8_t rows[] = {0, 1, 2, 0, 3, 4, 5, 0};
        w.bytes(rows, sizeof rows);
        save(root / "bitmap_rows", "pal8_topdown.bmp", w.buffer());
    }

    save(root / "png_decode", "rgba.png", png_encode(px.data(), 6, 5, 0, true));
    save(root / "png_decode", "rgb.png", png_encode(px.data(), 6, 5, 0, false));

    // 17x9 spreads over several 8x8 JPEG blocks with partial ones at the edges, while 6x5 fits
    // inside one.
    const auto big = pattern(17, 9);
    save(root / "jpeg_decode", "q90.jpg", jpeg_encode(px.data(), 6, 5, 90));
    save(root / "jpeg_decode", "q40.jpg", jpeg_encode(big.data(), 17, 9, 40));
    return 0;
}
