// The TGA and BMP row readers of the 2D bitmaps on arbitrary bytes: every row, in reverse order, in
// every format.
#include "gfx/bitmap_readers.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const int formats[] = {kBitmapFormat8888, kBitmapFormat565, kBitmapFormat1555, kBitmapFormat8, 77};
    TgaReader tga;
    if (tga.Open(data, size) && std::size_t(tga.width()) * std::size_t(tga.height()) <= 1 << 20) {
        std::vector<std::uint8_t> row(std::size_t(tga.width()) * 4);
        for (int format : formats)
            for (int r = tga.height() - 1; r >= 0; --r) tga.ReadRow(row.data(), r, format);
    }
    BmpReader bmp;
    if (bmp.Open(data, size)) {
        std::vector<std::uint8_t> row(std::size_t(bmp.width()) * 4);
        for (int format : formats)
            for (int r = bmp.height() - 1; r >= 0; --r) bmp.ReadRow(row.data(), r, format);
    }
    return 0;
}
