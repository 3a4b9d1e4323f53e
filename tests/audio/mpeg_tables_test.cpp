// The decoder's tables: the JSON copies, the arrays generated from them and the layer I and II tables.
#include "audio/mpeg/layer12_tables.h"
#include "audio/mpeg/mpeg_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string file_bytes(const std::filesystem::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

TEST(MpegTables, CopiesEqualTheSharedTables)
{
    const std::filesystem::path shared =
        std::filesystem::path(ORVAX_SOURCE_DIR) / ".." / "shared" / "mpeg-audio-tables";
    if (!std::filesystem::exists(shared)) GTEST_SKIP() << "no shared tables beside the checkout";
    const std::filesystem::path ours = std::filesystem::path(ORVAX_SOURCE_DIR) / "src" / "audio" / "mpeg" / "tables";
    int compared = 0;
    for (const auto& e : std::filesystem::directory_iterator(shared)) {
        if (e.path().extension() != ".json") continue;
        EXPECT_EQ(file_bytes(e.path()), file_bytes(ours / e.path().filename())) << e.path().filename();
        ++compared;
    }
    EXPECT_GT(compared, 0);
}

TEST(MpegTables, GeneratedLayer2AllocationTables)
{
    // Runs of allocation-field widths per subband, and the coded subbands, of tables a, b, c, d and the
    // lower-sampling-frequency table.
    const std::vector<std::vector<std::pair<int, int>>> runs = {{{4, 11}, {3, 12}, {2, 4}},
                                                                {{4, 11}, {3, 12}, {2, 7}},
                                                                {{4, 2}, {3, 6}},
                                                                {{4, 2}, {3, 10}},
                                                                {{4, 4}, {3, 7}, {2, 19}}};
    const int sblimits[5] = {27, 30, 8, 12, 30};
    for (int t = 0; t < 5; ++t) {
        EXPECT_EQ(layer2_sblimit[t], sblimits[t]) << t;
        int sb = 0;
        for (const auto& [bits, count] : runs[static_cast<std::size_t>(t)])
            for (int i = 0; i < count; ++i, ++sb) EXPECT_EQ(layer2_allocation_bits[t][sb], bits) << t << " " << sb;
        for (; sb < 32; ++sb) EXPECT_EQ(layer2_allocation_bits[t][sb], 0) << t << " " << sb;
    }
    EXPECT_EQ(mpeg_bitrate_kbps[0][1][8], 128);
    EXPECT_EQ(mpeg_sampling_hz[1][1], 24000);
}

TEST(MpegTables, Layer2TableSelection)
{
    struct Case {
        int version, sampling_index, kbps, single_channel, table;
    } cases[] = {
        {0, 0, 128, 0, 0}, // 64 kbit/s per channel at 44.1 kHz: a
        {0, 0, 192, 0, 1}, // 96: b
        {0, 0, 64, 0, 2},  // 32: c
        {0, 2, 64, 0, 3},  // 32 at 32 kHz: d
        {0, 1, 56, 1, 0},  // 56 at 48 kHz: a
        {0, 1, 48, 1, 2},  // 48 at 48 kHz: c
        {1, 1, 64, 0, 4},  // 24 kHz: the lower-sampling-frequency table, whatever the rate
        {1, 1, 160, 1, 4},
    };
    for (const Case& c : cases) {
        int index = 0;
        while (index < 15 && mpeg_bitrate_kbps[c.version ? 1 : 0][1][index] != c.kbps) ++index;
        ASSERT_LT(index, 15);
        EXPECT_EQ(layer2_table_index(c.version, c.sampling_index, index, c.single_channel), c.table)
            << c.kbps << " kbit/s at index " << c.sampling_index;
    }
}

TEST(MpegTables, Layer12ScaleFactorsAndClasses)
{
    BuildLayer12Tables();
    const Layer12Tables& t = layer12_tables;
    for (int i = 0; i < 63; ++i)
        EXPECT_NEAR(t.scale[i], layer12_scalefactor_table[i], 1e-6 * layer12_scalefactor_table[i]) << i;
    EXPECT_EQ(t.scale[63], 0.0f);
    EXPECT_FLOAT_EQ(t.layer1_factor[0], 2.0f);
    EXPECT_FLOAT_EQ(t.layer1_factor[1], 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(t.layer1_factor[15], 2.0f / 65535.0f);

    struct Class {
        int index, steps, bits, offset;
        double factor;
    } classes[] = {{0, 3, 5, 1, 2.0 / 3}, {1, 5, 7, 2, 2.0 / 5},  {2, 9, 10, 4, 2.0 / 9},
                   {3, 0, 3, 3, 2.0 / 7}, {4, 0, 4, 7, 2.0 / 15}, {16, 0, 16, 32767, 2.0 / 65535}};
    for (const Class& c : classes) {
        const Layer2QuantClass& k = t.classes[c.index];
        EXPECT_EQ(k.steps, c.steps) << c.index;
        EXPECT_EQ(k.bits, c.bits) << c.index;
        EXPECT_EQ(k.offset, c.offset) << c.index;
        EXPECT_FLOAT_EQ(k.factor, static_cast<float>(c.factor)) << c.index;
    }
    // Table a: subband 0 runs from 3 steps to 16 bits; subband 26 has 3, 5 and 65535 steps; beyond
    // the coded subbands nothing is allocated.
    EXPECT_EQ(t.allocation[0][0][0], nullptr);
    EXPECT_EQ(t.allocation[0][0][1], &t.classes[0]);
    EXPECT_EQ(t.allocation[0][0][15], &t.classes[16]);
    EXPECT_EQ(t.allocation[0][26][1], &t.classes[0]);
    EXPECT_EQ(t.allocation[0][26][3], &t.classes[16]);
    EXPECT_EQ(t.allocation[0][27][1], nullptr);
    EXPECT_EQ(t.allocation[2][7][7], &t.classes[7]); // table c, subband 7: up to 127 steps
}

} // namespace
