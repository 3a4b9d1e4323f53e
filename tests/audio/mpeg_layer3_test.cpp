// Layer III decoding on crafted side information and main data: the Huffman trees, scale factors,
// requantisation, joint stereo, the hybrid filter bank, the end of a stream and damaged frames.
#include "audio/mpeg/layer3_tables.h"
#include "audio/mpeg/mpeg_audio_stream.h"
#include "audio/mpeg/mpeg_tables.h"
#include "fuzz/stream_ops_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct BitWriter {
    Bytes bytes;
    int bits = 0;
    void put(std::uint32_t v, int n)
    {
        for (int i = n - 1; i >= 0; --i) {
            if (bits % 8 == 0) bytes.push_back(0);
            if ((v >> i) & 1) bytes.back() |= static_cast<std::uint8_t>(0x80 >> (bits % 8));
            ++bits;
        }
    }
    void put_code(const char* code)
    {
        for (const char* c = code; *c; ++c) put(*c == '1' ? 1 : 0, 1);
    }
};

// A big-value pair in table `id`: codeword, then x's linbits and sign, then y's.
void put_pair(BitWriter& w, int id, int x, int y, bool x_negative = false, bool y_negative = false)
{
    const Layer3BigValueTable& t = layer3_big_value_tables[id];
    const int cx = std::min(x, 15), cy = std::min(y, 15);
    for (int i = 0; i < t.count; ++i)
        if (t.codes[i].x == cx && t.codes[i].y == cy) w.put_code(t.codes[i].bits);
    if (cx) {
        if (t.linbits && cx == 15) w.put(static_cast<std::uint32_t>(x - 15), t.linbits);
        w.put(x_negative ? 1 : 0, 1);
    }
    if (cy) {
        if (t.linbits && cy == 15) w.put(static_cast<std::uint32_t>(y - 15), t.linbits);
        w.put(y_negative ? 1 : 0, 1);
    }
}

void put_quad(BitWriter& w, int table, int v, int x, int y, int z)
{
    const Layer3Count1Table& t = layer3_count1_tables[table - 32];
    for (int i = 0; i < t.count; ++i) {
        const Layer3Count1Codeword& c = t.codes[i];
        if (c.v == v && c.w == x && c.x == y && c.y == z) w.put_code(c.bits);
    }
    for (int k = 0; k < v + x + y + z; ++k) w.put(0, 1); // positive
}

struct Decoder : MpegAudioStream {
    // A 44.1 kHz MPEG-1 stream (or another rate and version) set up without a source.
    explicit Decoder(int hz = 44100, int version_index = 0)
    {
        version = version_index;
        sample_rate = hz;
        source = nullptr;
        SetupLayer3(0);
    }
    void load(const BitWriter& w)
    {
        std::memset(reservoir, 0, sizeof reservoir);
        std::memcpy(reservoir, w.bytes.data(), w.bytes.size());
        reservoir_position = 0;
    }
    float* lines(int ch) { return spectrum[ch]; }
    std::int32_t* factors(int ch) { return scale_factors[ch]; }
    void set_lines_in_use(int ch, int n) { spectrum_lines[ch] = n; }
    float& overlap_at(int ch, int sb, int i) { return overlap[ch][i][sb]; }
    const float* band(int ch) const { return subband_samples[ch]; }
    void set_joint(int extension) { mode = 1, mode_extension = extension; }
    void set_shift(int s) { rate_shift = s; }
    void end_of_stream() { bitrate_index = 0; }
    const std::uint8_t* reservoir_bytes() const { return reservoir; }
    int preroll() const { return preroll_blocks; }
};

TEST(MpegLayer3, EveryCodewordDecodesThroughItsTree)
{
    const Layer3Tables& t = layer3_tables();
    auto walk = [&](int id, const char* code) {
        const std::vector<std::int32_t>& tree = t.trees[id];
        std::size_t node = 0;
        for (const char* c = code; tree[node] < 0; ++c) {
            if (!*c) return -1; // the code ended inside the tree
            node += *c == '1' ? static_cast<std::size_t>(1 - tree[node]) : 1;
        }
        return tree[node];
    };
    // The lookup tables agree with the tree, code length included, for a codeword followed by zeros
    // or by ones.
    auto fast = [&](int id, const char* code, int fill) {
        const std::string s = (std::string(code) + std::string(32, fill ? '1' : '0')).substr(0, 32);
        int length = 0;
        const int leaf = layer3_codeword(t.lookup[id].data(), static_cast<std::uint32_t>(std::stoul(s, nullptr, 2)), &length);
        return length == static_cast<int>(std::strlen(code)) ? leaf : -2;
    };
    for (int id = 0; id < 32; ++id) {
        const Layer3BigValueTable& table = layer3_big_value_tables[id];
        if (table.count == 0) {
            EXPECT_EQ(t.trees[id], std::vector<std::int32_t>{0}) << id;
            continue;
        }
        EXPECT_EQ(t.trees[id].size(), static_cast<std::size_t>(2 * table.count - 1)) << id;
        for (int i = 0; i < table.count; ++i) {
            const Layer3Codeword& c = table.codes[i];
            ASSERT_EQ(walk(id, c.bits), c.x * 16 + c.y) << "table " << id << " code " << c.bits;
            for (int fill = 0; fill < 2; ++fill) ASSERT_EQ(fast(id, c.bits, fill), c.x * 16 + c.y) << id;
        }
    }
    for (int id = 32; id < 34; ++id) {
        const Layer3Count1Table& table = layer3_count1_tables[id - 32];
        EXPECT_EQ(t.trees[id].size(), static_cast<std::size_t>(2 * table.count - 1));
        for (int i = 0; i < table.count; ++i) {
            const Layer3Count1Codeword& c = table.codes[i];
            const int want = c.v * 8 + c.w * 4 + c.x * 2 + c.y;
            ASSERT_EQ(walk(id, c.bits), want) << id << " " << c.bits;
            for (int fill = 0; fill < 2; ++fill) ASSERT_EQ(fast(id, c.bits, fill), want) << id;
        }
    }
    EXPECT_EQ(layer3_big_value_tables[23].linbits, 13); // shares table 16's codes
    EXPECT_EQ(t.trees[23], t.trees[16]);
}

TEST(MpegLayer3, HuffmanValuesLinbitsSignsAndTheCount1Cut)
{
    Decoder d;
    const Layer3Tables& t = layer3_tables();
    BitWriter w;
    // Region 0 (lines 0..3) in table 24 (linbits 4), region 1 (4..5) in table 1, region 2 in table 0.
    put_pair(w, 24, 15 + 9, 3, true, false);
    put_pair(w, 24, 0, 15, false, true);
    put_pair(w, 1, 1, 1, false, true);
    const int big_end = w.bits;
    put_quad(w, 32, 1, 0, 0, 1); // whole
    put_quad(w, 32, 1, 1, 1, 1); // cut by the end of the granule's data
    Layer3SideInfo g;
    g.table[0] = 24;
    g.table[1] = 1;
    g.table[2] = 0;
    g.region1_start = 4;
    g.region2_start = 6;
    g.big_values2 = 8; // lines 6..7 from table 0: zeros without bits
    g.count1_table = 32;
    g.part2_3_end = w.bits - 1;
    d.load(w);
    EXPECT_EQ(d.DecodeHuffman(g), 12);
    const float* x = d.lines(0);
    const float want[12] = {-t.power43[24], t.power43[3], 0, -t.power43[15], 1, -1, 0, 0, 1, 0, 0, 1};
    for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(x[i], want[i]) << i;
    for (int i = 12; i < 576; ++i) ASSERT_EQ(x[i], 0.0f) << i;
    EXPECT_LT(big_end, g.part2_3_end);
    EXPECT_FLOAT_EQ(t.power43[24], static_cast<float>(std::pow(24.0, 4.0 / 3.0)));

    // Short blocks: value i goes to window-interleaved line 3 x band start + 3k + w.
    BitWriter s;
    for (int i = 0; i < 6; ++i) put_pair(s, 1, 1, 0); // band 0 is 4 lines wide: windows 0, 1, 2 in turn
    Layer3SideInfo sg = g;
    sg.block_type = 2;
    sg.table[0] = sg.table[1] = 1;
    sg.region1_start = 12;
    sg.region2_start = 12;
    sg.big_values2 = 12;
    sg.part2_3_end = s.bits;
    d.load(s);
    d.DecodeHuffman(sg);
    for (int k = 0; k < 4; ++k)
        for (int w = 0; w < 3; ++w) EXPECT_EQ(x[3 * k + w], k % 2 == 0 ? 1.0f : 0.0f) << k << " " << w;
}

// Every codeword of every table, in turn with each pattern of signs (and, for the tables with
// linbits, large values), decodes to its values through the decoder.
TEST(MpegLayer3, EveryCodewordWithItsSignsDecodes)
{
    const Layer3Tables& t = layer3_tables();
    for (int id = 1; id < 34; ++id) {
        const bool quads = id >= 32;
        const int count = quads ? layer3_count1_tables[id - 32].count : layer3_big_value_tables[id].count;
        const int linbits = quads ? 0 : layer3_big_value_tables[id].linbits;
        if (count == 0) continue; // tables 4 and 14 are not used
        for (int signs = 0; signs < 4; ++signs) {
            BitWriter w;
            std::vector<float> want;
            for (int i = 0; i < count; ++i) {
                if (quads) {
                    const Layer3Count1Codeword& c = layer3_count1_tables[id - 32].codes[i];
                    const int v[4] = {c.v, c.w, c.x, c.y};
                    w.put_code(c.bits);
                    for (int k = 0; k < 4; ++k) {
                        const bool negative = ((signs + i + k) & 1) != 0;
                        if (v[k]) w.put(negative ? 1 : 0, 1);
                        want.push_back(v[k] ? (negative ? -1.0f : 1.0f) : 0.0f);
                    }
                    continue;
                }
                const Layer3Codeword& c = layer3_big_value_tables[id].codes[i];
                const int x = c.x == 15 && linbits ? 15 + i % (1 << std::min(linbits, 8)) : c.x;
                const int y = c.y == 15 && linbits ? 15 + (i + 1) % (1 << std::min(linbits, 8)) : c.y;
                put_pair(w, id, x, y, signs & 1, signs & 2);
                want.push_back(x ? ((signs & 1) ? -t.power43[x] : t.power43[x]) : 0.0f);
                want.push_back(y ? ((signs & 2) ? -t.power43[y] : t.power43[y]) : 0.0f);
            }
            Decoder d;
            d.load(w);
            Layer3SideInfo g;
            g.part2_3_end = w.bits;
            if (quads) {
                g.table[0] = g.table[1] = g.table[2] = 0;
                g.region1_start = g.region2_start = g.big_values2 = 0;
                g.count1_table = id;
            } else {
                g.table[0] = g.table[1] = g.table[2] = id;
                g.region1_start = g.region2_start = g.big_values2 = static_cast<int>(want.size());
                g.count1_table = 32;
            }
            d.DecodeHuffman(g);
            for (std::size_t i = 0; i < want.size() && i < 576; ++i)
                ASSERT_EQ(d.lines(0)[i], want[i]) << "table " << id << " signs " << signs << " value " << i;
        }
    }
}

TEST(MpegLayer3, ScaleFactorsScfsiAndTheLowerRateRows)
{
    // MPEG-1, scalefac_compress 13 = slen 3 and 3: granule 0 reads 21 values; granule 1 (block type 1
    // or 3) keeps groups 0 and 2 (bands 0..5 and 11..15) and reads the others.
    for (int type : {1, 3}) {
        Decoder d;
        BitWriter w;
        for (int b = 0; b < 21; ++b) w.put(static_cast<std::uint32_t>(b % 8), 3);
        const int second = w.bits;
        for (int b = 0; b < 10; ++b) w.put(7, 3);
        d.load(w);
        Layer3SideInfo g0, g1;
        g0.scalefac_compress = g1.scalefac_compress = 13;
        g1.block_type = type;
        g1.first_bit = second;
        g1.scfsi[0] = g1.scfsi[2] = 1;
        d.ReadScaleFactors(g0);
        d.ReadScaleFactors(g1);
        const std::int32_t* sf = d.factors(0);
        for (int b = 0; b < 21; ++b) {
            const bool kept = b < 6 || (b >= 11 && b < 16);
            EXPECT_EQ(sf[b], kept ? b % 8 : 7) << "type " << type << " band " << b;
        }
        EXPECT_EQ(sf[21], 0);
    }

    // MPEG-2: the slen rows and preflag follow the scalefac_compress rules, and the intensity right
    // channel has its own.
    for (int c = 0; c < 512; ++c) {
        int want[6];
        if (c < 400) {
            const int a[6] = {(c >> 4) / 5, (c >> 4) % 5, (c % 16) >> 2, c % 4, 0, 0};
            std::memcpy(want, a, sizeof a);
        } else if (c < 500) {
            const int s = c - 400, a[6] = {(s >> 2) / 5, (s >> 2) % 5, s % 4, 0, 1, 0};
            std::memcpy(want, a, sizeof a);
        } else {
            const int s = c - 500, a[6] = {s / 3, s % 3, 0, 0, 2, 1};
            std::memcpy(want, a, sizeof a);
        }
        for (int k = 0; k < 6; ++k) ASSERT_EQ(layer3_lsf_slen[c][k], want[k]) << c << " " << k;
    }
    for (int c = 0; c < 256; ++c) {
        int want[5];
        if (c < 180) {
            const int a[5] = {c / 36, (c % 36) / 6, (c % 36) % 6, 0, 3};
            std::memcpy(want, a, sizeof a);
        } else if (c < 244) {
            const int s = c - 180, a[5] = {(s % 64) >> 4, (s % 16) >> 2, s % 4, 0, 4};
            std::memcpy(want, a, sizeof a);
        } else {
            const int s = c - 244, a[5] = {s / 3, s % 3, 0, 0, 5};
            std::memcpy(want, a, sizeof a);
        }
        for (int k = 0; k < 5; ++k) ASSERT_EQ(layer3_lsf_intensity_slen[c][k], want[k]) << c << " " << k;
    }
    // scalefac_compress 401 (row 1: 6, 5, 7, 3 values of 0, 0, 1, 0 bits) read by a 22.05 kHz stream.
    Decoder d(22050, 1);
    BitWriter w;
    for (int i = 0; i < 7; ++i) w.put(1, 1);
    w.put(0xFFFFFFFF, 32);
    d.load(w);
    Layer3SideInfo g;
    g.scalefac_compress = 401;
    d.ReadScaleFactors(g);
    for (int b = 0; b < 22; ++b) EXPECT_EQ(d.factors(0)[b], b >= 11 && b < 18 ? 1 : 0) << b;
}

// 2^(x / 4) with the exponents of the requantisation, evaluated directly.
double power2(double quarter_steps)
{
    return std::pow(2.0, quarter_steps / 4.0);
}

TEST(MpegLayer3, RequantisationOfLongShortAndMixedBands)
{
    Decoder d;
    const std::int16_t* lb = layer3_long_bands[0];
    const std::int16_t* sb = layer3_short_bands[0];
    for (int sf = 0; sf < 39; ++sf) d.factors(0)[sf] = (sf * 5) % 16;
    struct Case {
        int block_type, mixed, preflag, scale;
    } cases[] = {{0, 0, 1, 1}, {1, 0, 0, 0}, {2, 0, 0, 1}, {2, 1, 1, 0}};
    for (const Case& c : cases) {
        Layer3SideInfo g;
        g.block_type = c.block_type;
        g.mixed = c.mixed;
        g.preflag = c.preflag;
        g.scalefac_scale = c.scale;
        g.global_gain = 170;
        g.subblock_gain4[0] = 0, g.subblock_gain4[1] = 4, g.subblock_gain4[2] = 28;
        for (int i = 0; i < 576; ++i) d.lines(0)[i] = (i % 7) - 3.0f;
        d.set_lines_in_use(0, 576);
        d.Requantize(g);
        const double m = 0.5 * (1 + c.scale);
        for (int i = 0; i < 576; ++i) {
            double want;
            const bool long_line = c.block_type != 2 || (c.mixed && i < 36);
            if (long_line) {
                int b = 0;
                while (lb[b + 1] <= i) ++b;
                const int pre = c.preflag && b < 21 ? layer3_pretab[b] : 0;
                want = power2(170 - 210) * std::pow(2.0, -m * (d.factors(0)[b] + pre));
            } else {
                int b = 0;
                while (3 * sb[b + 1] <= i) ++b;
                const int w = (i - 3 * sb[b]) % 3;
                const int index = c.mixed ? 8 + 3 * (b - 3) + w : 3 * b + w;
                want = power2(170 - 210) * std::pow(2.0, -2.0 * (g.subblock_gain4[w] / 4)) *
                       std::pow(2.0, -m * d.factors(0)[index]);
            }
            want *= (i % 7) - 3.0;
            ASSERT_NEAR(d.lines(0)[i], want, 1e-6 * std::fabs(want) + 1e-30)
                << "type " << c.block_type << " mixed " << c.mixed << " line " << i;
        }
    }
}

TEST(MpegLayer3, JointStereo)
{
    const float half = std::sqrt(0.5f);
    // Mid/side with a silent side: equal channels scaled by sqrt(0.5); at half rate only to line 288.
    for (int shift : {0, 1}) {
        Decoder d;
        d.set_shift(shift);
        d.set_joint(2);
        for (int i = 0; i < 576; ++i) d.lines(0)[i] = 1.0f + i, d.lines(1)[i] = 0.0f;
        d.set_lines_in_use(0, 576);
        d.set_lines_in_use(1, 576);
        Layer3SideInfo g[2];
        d.Stereo(g);
        for (int i = 0; i < 576; ++i) {
            const float want = i < (576 >> shift) ? (1.0f + i) * half : 1.0f + i;
            ASSERT_FLOAT_EQ(d.lines(0)[i], want) << shift << " " << i;
            ASSERT_FLOAT_EQ(d.lines(1)[i], i < (576 >> shift) ? want : 0.0f) << shift << " " << i;
        }
    }
    // Intensity of an MPEG-2 frame, long blocks: above the right channel's last non-zero line the
    // positions are the right channel's scale factors (band 21 takes band 20's).
    struct Case {
        int version, intensity_scale, position;
        double left, right;
    } cases[] = {
        {1, 1, 3, 0.5, 1.0},                                     // io = 2^-1/2, odd: (io^2, 1)
        {1, 0, 4, 1.0, std::pow(2.0, -0.5)},                     // io = 2^-1/4, even: (1, io^2)
        {0, 2, 2, std::sin(M_PI / 6) / (std::sin(M_PI / 6) + std::cos(M_PI / 6)),
         std::cos(M_PI / 6) / (std::sin(M_PI / 6) + std::cos(M_PI / 6))},
        {0, 2, 7, 1.0, 0.0}, // no intensity: both channels stay
    };
    for (const Case& c : cases) {
        Decoder d(c.version == 0 ? 44100 : 22050, c.version);
        d.set_joint(1);
        const std::int16_t* lb = layer3_long_bands[c.version == 0 ? 0 : 3];
        for (int i = 0; i < 576; ++i) d.lines(0)[i] = 2.0f, d.lines(1)[i] = i < lb[10] - 1 ? 3.0f : 0.0f;
        for (int b = 0; b < 22; ++b) d.factors(1)[b] = b == 21 ? 0 : c.position;
        d.set_lines_in_use(0, 576);
        d.set_lines_in_use(1, 576);
        Layer3SideInfo g[2];
        g[1].intensity_scale = c.intensity_scale;
        d.Stereo(g);
        for (int i = 0; i < 576; ++i) {
            const bool coded = i < lb[10]; // band 9 holds the last non-zero right line
            ASSERT_NEAR(d.lines(0)[i], coded ? 2.0 : 2.0 * c.left, 1e-6) << c.version << " " << c.position << " " << i;
            ASSERT_NEAR(d.lines(1)[i], coded ? (i < lb[10] - 1 ? 3.0 : 0.0) : 2.0 * c.right, 1e-6)
                << c.version << " " << c.position << " " << i;
        }
    }
}

// MPEG-1 intensity in short and mixed blocks at 44.1 kHz. Per window, the short bands above the right
// channel's last non-zero one take their positions from the right channel's scale factors (band 12
// takes band 11's); a mixed block's long bands (0..7, lines 0..35) do so above the right's last
// non-zero long line, and only when no window has right data above short band 2. Positions 7 and up
// carry no intensity: both channels stay as they are.
TEST(MpegLayer3, IntensityOfShortAndMixedBlocks)
{
    const std::int16_t* lb = layer3_long_bands[0];
    const std::int16_t* sb = layer3_short_bands[0];
    auto ratio = [](int p) { return std::tan(p * M_PI / 12); };
    struct Case {
        const char* what;
        bool mixed;
        std::vector<int> right_lines; // where the right channel is non-zero
        std::vector<int> first_short; // per window: the first short band with intensity
        int first_long;               // the first long band with intensity (8: none)
    } cases[] = {
        // Window 0 has right data in band 4, window 2 in band 10, window 1 none.
        {"short", false, {3 * sb[4] + 3 * 1 + 0, 3 * sb[10] + 2}, {5, 0, 11}, 8},
        // Right data only in the long part, at line 20 (long band 5): bands 6 and 7 and every short band.
        {"mixed, right data in the long part", true, {20}, {3, 3, 3}, 6},
        // Window 1 has right data in short band 5: the long part keeps its channels.
        {"mixed, right data in a short band", true, {20, 3 * sb[5] + 1}, {3, 6, 3}, 8},
    };
    for (const Case& c : cases) {
        Decoder d;
        d.set_joint(1);
        for (int i = 0; i < 576; ++i) d.lines(0)[i] = 2.0f, d.lines(1)[i] = 0.0f;
        for (int i : c.right_lines) d.lines(1)[i] = 5.0f;
        // Long band b's factor is b % 7; short band b, window w: (b + 2w) % 9, which gives 7 and 8 too.
        const int long_count = c.mixed ? 8 : 0;
        const int first = c.mixed ? 3 : 0;
        for (int b = 0; b < long_count; ++b) d.factors(1)[b] = b % 7;
        for (int b = first; b < 12; ++b)
            for (int w = 0; w < 3; ++w) d.factors(1)[long_count + 3 * (b - first) + w] = (b + 2 * w) % 9;
        d.set_lines_in_use(0, 576);
        d.set_lines_in_use(1, 576);
        Layer3SideInfo g[2];
        g[1].block_type = 2;
        g[1].mixed = c.mixed ? 1 : 0;
        d.Stereo(g);
        // The position of each line (-1: none).
        std::vector<int> position(576, -1);
        for (int b = c.first_long; b < long_count; ++b)
            for (int i = lb[b]; i < lb[b + 1]; ++i) position[std::size_t(i)] = b % 7;
        for (int w = 0; w < 3; ++w)
            for (int b = c.first_short[std::size_t(w)]; b < 13; ++b)
                for (int k = 0; k < sb[b + 1] - sb[b]; ++k)
                    position[std::size_t(3 * sb[b] + 3 * k + w)] = (std::min(b, 11) + 2 * w) % 9;
        for (int i = 0; i < 576; ++i) {
            const bool coded = std::find(c.right_lines.begin(), c.right_lines.end(), i) != c.right_lines.end();
            const double right = coded ? 5.0 : 0.0;
            const int p = position[std::size_t(i)];
            double want_left = 2.0, want_right = right;
            if (p >= 0 && p < 7) {
                want_left = 2.0 * ratio(p) / (1 + ratio(p));
                want_right = 2.0 / (1 + ratio(p));
            } else if (p >= 7) {
                want_right = 0.0;
            }
            ASSERT_NEAR(d.lines(0)[i], want_left, 1e-6) << c.what << " line " << i << " position " << p;
            ASSERT_NEAR(d.lines(1)[i], want_right, 1e-6) << c.what << " line " << i << " position " << p;
        }
    }
}

// The standard's inverse transform and windows, evaluated directly: 36 windowed outputs of subband
// lines x[0..17] for a block type.
std::vector<double> direct_transform(const float* x, int type)
{
    std::vector<double> z(36, 0.0);
    if (type == 2) {
        for (int w = 0; w < 3; ++w)
            for (int i = 0; i < 12; ++i) {
                double y = 0;
                for (int k = 0; k < 6; ++k) y += x[3 * k + w] * std::cos(M_PI / 24 * (2 * i + 7) * (2 * k + 1));
                z[6 + 6 * w + i] += y * std::sin(M_PI / 12 * (i + 0.5));
            }
        return z;
    }
    for (int i = 0; i < 36; ++i) {
        double y = 0;
        for (int k = 0; k < 18; ++k) y += x[k] * std::cos(M_PI / 72 * (2 * i + 19) * (2 * k + 1));
        double w = std::sin(M_PI / 36 * (i + 0.5));
        if (type == 1) w = i < 18 ? w : i < 24 ? 1 : i < 30 ? std::sin(M_PI / 12 * (i - 18 + 0.5)) : 0;
        if (type == 3) w = i < 6 ? 0 : i < 12 ? std::sin(M_PI / 12 * (i - 6 + 0.5)) : i < 18 ? 1 : w;
        z[i] = y * w;
    }
    return z;
}

TEST(MpegLayer3, HybridTransformsOverlapAntiAliasAndInversion)
{
    for (int type : {0, 1, 2, 3}) {
        Decoder d;
        float in[576] = {};
        for (int i = 0; i < 36; ++i) in[i] = std::sin(1.0f + 0.7f * i); // subbands 0 and 1
        std::memcpy(d.lines(0), in, sizeof in);
        d.set_lines_in_use(0, 36);
        Layer3SideInfo g;
        g.block_type = type;
        std::vector<float> out(18 * 32);
        d.Hybrid(g, out.data());
        // Long blocks pass the butterflies between subbands 0, 1 and 2 first.
        const Layer3Tables& t = layer3_tables();
        float aliased[54] = {};
        std::memcpy(aliased, in, 36 * sizeof(float));
        if (type != 2)
            for (int b = 0; b < 2; ++b)
                for (int i = 0; i < 8; ++i) {
                    const float lo = aliased[18 * b + 17 - i], hi = aliased[18 * b + 18 + i];
                    aliased[18 * b + 17 - i] = lo * t.cs[i] - hi * t.ca[i];
                    aliased[18 * b + 18 + i] = hi * t.cs[i] + lo * t.ca[i];
                }
        for (int sb = 0; sb < 3; ++sb) {
            const std::vector<double> z = direct_transform(aliased + 18 * sb, type);
            for (int i = 0; i < 18; ++i) {
                const double sign = sb == 1 && i % 2 ? -1.0 : 1.0;
                ASSERT_NEAR(out[32 * i + sb], sign * z[i], 1e-5) << type << " " << sb << " " << i;
                ASSERT_NEAR(d.overlap_at(0, sb, i), z[18 + i], 1e-5) << type << " " << sb << " " << i;
            }
        }
        // The next granule of silence gives out the overlap.
        std::memset(d.lines(0), 0, sizeof in);
        d.set_lines_in_use(0, 0);
        g.block_type = 0;
        const std::vector<double> z1 = direct_transform(aliased + 18, type);
        d.Hybrid(g, out.data());
        for (int i = 0; i < 18; ++i) ASSERT_NEAR(out[32 * i + 1], (i % 2 ? -1 : 1) * z1[18 + i], 1e-5) << type;
    }

    // A mixed block at 44.1 kHz: lines 0..35 are long (one anti-alias boundary, between subbands 0
    // and 1); from line 36 on short windows.
    Decoder d;
    d.lines(0)[17] = 1.0f; // the butterflies spread it to line 18
    d.lines(0)[35] = 1.0f; // no butterfly between subbands 1 and 2
    d.lines(0)[40] = 1.0f; // subband 2, window 1
    d.set_lines_in_use(0, 576);
    Layer3SideInfo g;
    g.block_type = 2;
    g.mixed = 1;
    std::vector<float> out(18 * 32);
    d.Hybrid(g, out.data());
    const Layer3Tables& t = layer3_tables();
    EXPECT_FLOAT_EQ(d.lines(0)[17], t.cs[0]);
    EXPECT_FLOAT_EQ(d.lines(0)[18], t.ca[0]);
    EXPECT_FLOAT_EQ(d.lines(0)[35], 1.0f);
    EXPECT_EQ(d.lines(0)[36], 0.0f);
    const std::vector<double> z1 = direct_transform(d.lines(0) + 18, 0), z2 = direct_transform(d.lines(0) + 36, 2);
    for (int i = 0; i < 18; ++i) {
        EXPECT_NEAR(out[32 * i + 1], (i % 2 ? -1 : 1) * z1[i], 1e-5) << i;
        EXPECT_NEAR(out[32 * i + 2], z2[i], 1e-5) << i;
    }
}

TEST(MpegLayer3, TheLastBlockIsTheOverlapTailThenSilence)
{
    for (int version : {0, 1}) {
        Decoder d(version == 0 ? 44100 : 22050, version);
        for (int ch = 0; ch < 2; ++ch)
            for (int sb = 0; sb < 32; ++sb)
                for (int i = 0; i < 18; ++i) d.overlap_at(ch, sb, i) = 1.0f + ch + sb + 0.01f * i;
        d.end_of_stream();
        d.DecodeLayer3();
        for (int ch = 0; ch < 2; ++ch)
            for (int slot = 0; slot < 36; ++slot)
                for (int sb = 0; sb < 32; ++sb) {
                    const float v = d.band(ch)[32 * slot + sb];
                    if (slot >= 18) {
                        ASSERT_EQ(v, 0.0f);
                        continue;
                    }
                    const float tail = 1.0f + ch + sb + 0.01f * slot;
                    ASSERT_FLOAT_EQ(v, sb % 2 && slot % 2 ? -tail : tail) << version << " " << sb << " " << slot;
                }
        EXPECT_EQ(d.overlap_at(1, 31, 17), 0.0f);
    }
}

// A mono MPEG-1 layer III frame at 44.1 kHz, 128 kbit/s (417 bytes), with the given side information
// for both granules and main data of zeros.
Bytes crafted_frame(int main_data_begin, int big_values, int region0, int region1, int part2_3_length)
{
    BitWriter w;
    w.put(0x7FF, 11);
    w.put(3, 2);  // MPEG-1
    w.put(1, 2);  // layer III
    w.put(1, 1);  // no CRC
    w.put(9, 4);  // 128 kbit/s
    w.put(0, 2);  // 44.1 kHz
    w.put(0, 2);  // no padding, private
    w.put(3, 2);  // single channel
    w.put(0, 6);
    w.put(static_cast<std::uint32_t>(main_data_begin), 9);
    w.put(0, 5);
    w.put(0, 4); // scfsi
    for (int gr = 0; gr < 2; ++gr) {
        w.put(static_cast<std::uint32_t>(part2_3_length), 12);
        w.put(static_cast<std::uint32_t>(big_values), 9);
        w.put(200, 8);
        w.put(0, 4);
        w.put(0, 1); // no window switching
        w.put(15, 5), w.put(24, 5), w.put(13, 5);
        w.put(static_cast<std::uint32_t>(region0), 4);
        w.put(static_cast<std::uint32_t>(region1), 3);
        w.put(0, 3);
    }
    w.bytes.resize(417, 0x5A);
    return w.bytes;
}

TEST(MpegLayer3, DamagedSideInformationStaysInsideTheGranule)
{
    // big_values 511, region counts 15 and 7, main data reaching 511 bytes back into an empty
    // reservoir, granules longer than the frame: decoded without a store past line 576 or a read past
    // the reservoir (the sanitizer build checks), and the reservoir's unfilled bytes are zeros.
    Bytes stream;
    for (int i = 0; i < 6; ++i) {
        const Bytes f = crafted_frame(i == 0 ? 511 : 300, 511, 15, 7, 4095);
        stream.insert(stream.end(), f.begin(), f.end());
    }
    stream_ops::MemoryStream source;
    source.Open(true, stream);
    Decoder d;
    int rate = 0, stereo = 0;
    ASSERT_EQ(d.Open(&source, &rate, &stereo, 0, 0, 0), 0);
    EXPECT_EQ(rate, 44100);
    for (int i = 0; i < 511; ++i) ASSERT_EQ(d.reservoir_bytes()[i], 0) << i;
    EXPECT_EQ(d.reservoir_bytes()[511], 0x5A); // the frame's own main data follows
    EXPECT_EQ(d.preroll(), 510 / (417 - 38) + 3);
    std::vector<std::uint8_t> pcm(1 << 16);
    int total = 0;
    for (int got; (got = d.Read(pcm.data(), 20000)) > 0;) total += got;
    EXPECT_EQ(total, 7 * 1152 * 4); // six frames and the overlap tail
    for (int i = 0; i < 1152; ++i) {
        float v;
        std::memcpy(&v, pcm.data() + 4 * (6 * 1152 + i), 4);
        ASSERT_TRUE(std::isfinite(v));
    }
}

} // namespace
