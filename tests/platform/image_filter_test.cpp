/*
 * Checks the resizer, the box halver and the mip builder for 32-bit pictures against results
 * worked out by hand. The resize tests feed in a varied pattern, a flat colour and one bright
 * column, so that copying, the sum of the weights and the spread of the weights each show up
 * separately. The mip test reuses a single Image, so its steps depend on the state the previous
 * ones left in levels, surfaces and format.
 */
#include "platform/image/image_filter.h"
#include "platform/image/pixel_format.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<uint8_t> pattern(int w, int h)
{
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            // Each channel has its own formula, so a swapped channel, row or column changes the
            // bytes. At 7 x 5 nothing wraps: this channel peaks at 6 * 31 + 4 * 7 = 214 and alpha
            // falls no lower than 255 - 18 = 237.
            p[0] = static_cast<uint8_t>(x * 31 + y * 7);
            p[1] = static_cast<uint8_t>(y * 45);
            p[2] = static_cast<uint8_t>((x ^ y) * 19);
            p[3] = static_cast<uint8_t>(255 - x * 3);
        }
    return px;
}

} // namespace

TEST(ImageFilter, SameSizeIsAnExactCopy)
{
    auto px = pattern(7, 5);
    for (auto f : {ImageFilter::kNone, ImageFilter::kBox, ImageFilter::kTriangle})
        EXPECT_EQ(bgra_resize(px.data(), 7, 5, 7, 5, f), px);
}

TEST(ImageFilter, FlatPicturesStayFlatAtAnyScale)
{
    std::vector<uint8_t> px(static_cast<size_t>(9) * 6 * 4);
    for (size_t i = 0; i < px.size(); i += 4) px[i] = 10, px[i + 1] = 200, px[i + 2] = 77, px[i + 3] = 128;
    // From 9 x 6 these shrink both sides, collapse to one pixel, enlarge both sides, and shrink
    // the width while enlarging the height.
    const int sizes[][2] = {{4, 3}, {1, 1}, {20, 13}, {3, 17}};
    for (auto& s : sizes)
        for (auto f : {ImageFilter::kNone, ImageFilter::kBox, ImageFilter::kTriangle}) {
            auto out = bgra_resize(px.data(), 9, 6, s[0], s[1], f);
            ASSERT_EQ(out.size(), static_cast<size_t>(s[0]) * s[1] * 4);
            for (size_t i = 0; i < out.size(); i += 4) {
                // Exact equality holds only if the weights of each output pixel add up to one; a
                // small loss in rounding would turn 200 into 199.
                ASSERT_EQ(out[i], 10);
                ASSERT_EQ(out[i + 1], 200);
                ASSERT_EQ(out[i + 2], 77);
                ASSERT_EQ(out[i + 3], 128);
            }
        }
}

TEST(ImageFilter, TriangleHalvingWeighsNeighbours)
{
    // A single bright column: a 2:1 triangle filter spreads it 3/8 and 1/8 to its neighbours.
    const int w = 8;
    std::vector<uint8_t> px(static_cast<size_t>(w) * 4, 0);
    px[3 * 4 + 1] = 240;
    auto out = bgra_resize(px.data(), w, 1, 4, 1, ImageFilter::kTriangle);
    EXPECT_EQ(out[0 * 4 + 1], 0);
    // In source units output pixel 1 is centred at 3.0 and the bright column at 3.5, so the
    // distance is 0.5 on a triangle of radius 2: (1 - 0.25) / 2 = 3/8. Output pixel 2 is centred
    // at 5.0, distance 1.5, which gives 1/8.
    EXPECT_EQ(out[1 * 4 + 1], 90); // 3/8 of 240
    EXPECT_EQ(out[2 * 4 + 1], 30); // 1/8
    EXPECT_EQ(out[3 * 4 + 1], 0);
    // The box filter keeps it in its own pair only.
    out = bgra_resize(px.data(), w, 1, 4, 1, ImageFilter::kBox);
    // Columns 2 and 3 form one pair: (0 + 240) / 2.
    EXPECT_EQ(out[1 * 4 + 1], 120);
    EXPECT_EQ(out[2 * 4 + 1], 0);
}

TEST(ImageFilter, BoxHalveRoundsTheMean)
{
    // 2x2 of channel values 0, 1, 1, 1 averages to 0.75, which rounds to 1; 1x3 keeps width 1.
    std::vector<uint8_t> px = {0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    auto out = bgra_box_halve(px.data(), 2, 2);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0], 1);
    std::vector<uint8_t> column = {10, 0, 0, 0, 30, 0, 0, 0, 99, 0, 0, 0};
    out = bgra_box_halve(column.data(), 1, 3);
    ASSERT_EQ(out.size(), 4u); // 1 x 1
    // Rows 10 and 30 average to 20; the odd third row has no partner and its 99 does not count.
    EXPECT_EQ(out[0], 20);
    // A 2x2x2 volume halves in depth too.
    std::vector<uint8_t> vol(2 * 2 * 2 * 4, 0);
    // The first slice takes 2 * 2 * 4 = 16 bytes. Four zeros and four 200s then average to 100.
    for (int i = 0; i < 4; ++i) vol[16 + i * 4] = 200; // second slice
    out = bgra_box_halve(vol.data(), 2, 2, 2);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0], 100);
}

TEST(ImageFilter, MipChainSizes)
{
    Image img;
    img.format = kFormatA8R8G8B8;
    img.surfaces.push_back(image_level_make(kFormatA8R8G8B8, 8, 2));
    // A count of 0 asks for the chain down to 1 x 1; a side that has reached 1 stays there while
    // the other goes on halving.
    ASSERT_TRUE(image_build_mips(img, 0, ImageFilter::kBox));
    ASSERT_EQ(img.levels, 4);
    const int want[][2] = {{8, 2}, {4, 1}, {2, 1}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(img.at(0, i).width, want[i][0]);
        EXPECT_EQ(img.at(0, i).height, want[i][1]);
        EXPECT_EQ(img.at(0, i).data.size(), static_cast<size_t>(want[i][0]) * want[i][1] * 4);
    }
    // A bounded chain and a triangle-filtered one.
    img.levels = 1;
    // The surfaces are cut back together with levels, so that the next build starts again from the
    // top level alone.
    img.surfaces.resize(1);
    ASSERT_TRUE(image_build_mips(img, 2, ImageFilter::kTriangle));
    EXPECT_EQ(img.levels, 2);
    // Only 32-bit pictures are filtered.
    img.format = kFormatR5G6B5;
    EXPECT_FALSE(image_build_mips(img, 0, ImageFilter::kBox));
}
