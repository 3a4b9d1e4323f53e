// The MPEG audio decoder stream on crafted layer I and II frames: search, headers, block count,
// delivery, seeking and the end; the layer decoders' subband samples.
#include "audio/mpeg/mpeg_audio_stream.h"
#include "fuzz/stream_ops_model.h"

#include <gtest/gtest.h>

#include <cmath>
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
};

// A header: MPEG-1 (version bits 3), the layer index (0 = I, 1 = II), no CRC.
void header(BitWriter& w, int layer, int bitrate_index, int sampling_index, int mode, int mode_extension = 0)
{
    w.put(0x7FF, 11);
    w.put(3, 2);
    w.put(static_cast<std::uint32_t>(3 - layer), 2);
    w.put(1, 1);
    w.put(static_cast<std::uint32_t>(bitrate_index), 4);
    w.put(static_cast<std::uint32_t>(sampling_index), 2);
    w.put(0, 2);
    w.put(static_cast<std::uint32_t>(mode), 2);
    w.put(static_cast<std::uint32_t>(mode_extension), 2);
    w.put(0, 4);
}

// A mono layer II frame at 48 kHz, 32 kbit/s (96 bytes, table c): subband 0 with 3 steps, one scale
// factor (index `scale`), every granule coded as the three values `code` (grouped).
Bytes layer2_frame(int code, int scale = 3, int bitrate_index = 1, int sampling_index = 1)
{
    BitWriter w;
    header(w, 1, bitrate_index, sampling_index, 3);
    w.put(1, 4);
    w.put(0, 4);
    for (int sb = 2; sb < 8; ++sb) w.put(0, 3);
    w.put(2, 2);
    w.put(static_cast<std::uint32_t>(scale), 6);
    for (int g = 0; g < 12; ++g) w.put(static_cast<std::uint32_t>(code), 5);
    const int size = 144 * (bitrate_index == 1 ? 32000 : 64000) / (sampling_index == 1 ? 48000 : 44100);
    w.bytes.resize(static_cast<std::size_t>(size), 0);
    return w.bytes;
}

struct Decoder : MpegAudioStream {
    const float* band(int ch) const { return subband_samples[ch]; }
    int blocks() const { return block_count; }
    int bytes_per_block() const { return block_bytes; }
    int next_block() { return DecodeFrame(nullptr); }
};

Bytes join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST(MpegFrames, Layer2SamplesAndTheFrameSearch)
{
    // code 11 = values 2, 0, 1 (first value = code mod 3): samples (v - 1) x 2/3 x scale.
    const Bytes a = layer2_frame(11), b = layer2_frame(5, 0); // 5 = 2, 1, 0 at scale 2.0
    Bytes other_rate = layer2_frame(11, 3, 1, 0);
    Bytes free_format = layer2_frame(11);
    free_format[2] &= 0x0F;
    Bytes forbidden = layer2_frame(11);
    forbidden[2] |= 0xF0;
    const Bytes junk{'j', 'u', 'n', 'k', 0xFF, 0x12, 0xFF, 0xFF, 0xFF};
    stream_ops::MemoryStream source;
    source.Open(true, join({a, junk, b, other_rate, free_format, forbidden, a}));
    Decoder d;
    int rate = 0, stereo = -1;
    ASSERT_EQ(d.Open(&source, &rate, &stereo, 0, 0, 0), 0);
    EXPECT_EQ(rate, 48000);
    EXPECT_EQ(stereo, 0);
    const float third = 2.0f / 3.0f;
    const float want_a[3] = {third, -third, 0.0f}, want_b[3] = {2 * third, 0.0f, -2 * third};
    for (int slot = 0; slot < 36; ++slot) {
        ASSERT_FLOAT_EQ(d.band(0)[32 * slot], want_a[slot % 3]) << slot;
        ASSERT_EQ(d.band(0)[32 * slot + 1], 0.0f);
    }
    ASSERT_EQ(d.next_block(), 1); // junk, a run of 0xFF, then b
    for (int slot = 0; slot < 36; ++slot) ASSERT_FLOAT_EQ(d.band(0)[32 * slot], want_b[slot % 3]) << slot;
    ASSERT_EQ(d.next_block(), 1); // another rate, free format and index 15 are passed over
    for (int slot = 0; slot < 36; ++slot) ASSERT_FLOAT_EQ(d.band(0)[32 * slot], want_a[slot % 3]) << slot;
    ASSERT_EQ(d.next_block(), 1); // the end: one silent block
    for (int slot = 0; slot < 36; ++slot) ASSERT_EQ(d.band(0)[32 * slot], 0.0f);
    EXPECT_EQ(d.next_block(), 0);

    // Data before the first frame, as a tag at the start, does not open.
    stream_ops::MemoryStream tagged;
    tagged.Open(true, join({Bytes{'I', 'D', '3'}, a}));
    EXPECT_EQ(d.Open(&tagged, &rate, &stereo, 1, 0, 0), -1);
    EXPECT_EQ(d.Flags(), 0);
}

TEST(MpegFrames, Layer1AllocationsScaleFactorsAndMissingFrames)
{
    // Mono, 48 kHz, 128 kbit/s: 128-byte frames. Subband 0 allocation 3 (4-bit codes) with scale index
    // 3; subband 1 allocation 15 (16-bit codes) with index 63 (factor 0); subband 2 allocation 15 with
    // index 0.
    BitWriter w;
    header(w, 0, 4, 1, 3);
    w.put(3, 4);
    w.put(15, 4);
    w.put(15, 4);
    for (int sb = 3; sb < 32; ++sb) w.put(0, 4);
    w.put(3, 6);
    w.put(63, 6);
    w.put(0, 6);
    for (int s = 0; s < 12; ++s) {
        w.put(static_cast<std::uint32_t>(s), 4);
        w.put(0xFFFF, 16);
        w.put(static_cast<std::uint32_t>(0x8000 + s), 16);
    }
    w.bytes.resize(128, 0);
    stream_ops::MemoryStream source;
    source.Open(true, join({w.bytes, w.bytes, w.bytes, w.bytes})); // the second block lacks two frames
    Decoder d;
    int rate = 0, stereo = 0;
    ASSERT_EQ(d.Open(&source, &rate, &stereo, 1, 0, 2), 0);
    EXPECT_EQ(stereo, 1);
    EXPECT_EQ(d.blocks(), 1); // four frames of three per block, rounded
    for (int slot = 0; slot < 36; ++slot) {
        const int s = slot % 12;
        ASSERT_FLOAT_EQ(d.band(0)[32 * slot], static_cast<float>(s - 7) * 2.0f / 15.0f) << slot;
        ASSERT_EQ(d.band(0)[32 * slot + 1], 0.0f);
        ASSERT_FLOAT_EQ(d.band(0)[32 * slot + 2], static_cast<float>(s + 1) * 2.0f * 2.0f / 65535.0f) << slot;
    }
    ASSERT_EQ(d.next_block(), 1);
    for (int slot = 12; slot < 36; ++slot) ASSERT_EQ(d.band(0)[32 * slot], 0.0f) << slot;
    EXPECT_FLOAT_EQ(d.band(0)[0], -7.0f * 2.0f / 15.0f);
}

// MPEG-1 layer I at 448 kbit/s without a checksum has the header FF FF E0: its second byte goes on
// with the run of 0xFF, where every other header starts at the run's last 0xFF. Mono 44.1 kHz frames of
// 484 bytes, subband 0 with 4-bit codes `code` at scale factor 1.
Bytes layer1_448_frame(int code)
{
    BitWriter w;
    header(w, 0, 14, 0, 3);
    w.put(3, 4);
    for (int sb = 1; sb < 32; ++sb) w.put(0, 4);
    w.put(3, 6);
    for (int s = 0; s < 12; ++s) w.put(static_cast<std::uint32_t>(code), 4);
    w.bytes.resize(484, 0);
    return w.bytes;
}

TEST(MpegFrames, Layer1At448KbitsStartsAtTheFirst0xFFOfItsHeader)
{
    const Bytes a = layer1_448_frame(12), b = layer1_448_frame(2);
    ASSERT_EQ(a[0], 0xFF);
    ASSERT_EQ(a[1], 0xFF);
    ASSERT_EQ(a[2], 0xE0);
    struct Case {
        const char* what;
        Bytes stream;
    } cases[] = {
        {"frames back to back", join({a, b, a})},
        {"0xFF bytes between frames", join({a, Bytes{0xFF, 0xFF}, b, a})},
        {"junk and 0xFF bytes between frames", join({a, Bytes{'j', 0xFF, 0x12, 0xFF}, b, a})},
    };
    const float want[3] = {(12 - 7) * 2.0f / 15.0f, (2 - 7) * 2.0f / 15.0f, (12 - 7) * 2.0f / 15.0f};
    for (const Case& c : cases) {
        stream_ops::MemoryStream source;
        source.Open(true, c.stream);
        Decoder d;
        int rate = 0, stereo = -1;
        ASSERT_EQ(d.Open(&source, &rate, &stereo, 0, 0, 0), 0) << c.what;
        EXPECT_EQ(rate, 44100) << c.what;
        EXPECT_EQ(stereo, 0) << c.what;
        // Three frames of 12 slots to a block: the first block holds all three.
        for (int slot = 0; slot < 36; ++slot) {
            ASSERT_FLOAT_EQ(d.band(0)[32 * slot], want[slot / 12]) << c.what << " slot " << slot;
            ASSERT_EQ(d.band(0)[32 * slot + 1], 0.0f) << c.what;
        }
        ASSERT_EQ(d.next_block(), 1) << c.what; // the end: a silent block
        for (int slot = 0; slot < 36; ++slot) ASSERT_EQ(d.band(0)[32 * slot], 0.0f) << c.what;
        EXPECT_EQ(d.next_block(), 0) << c.what;
    }
}

// A last frame cut by the end of the file is dropped: decoded from zeros in place of its missing bytes,
// a layer II frame sounds -offset x scale in every sample.
TEST(MpegFrames, ALastFrameCutByTheEndIsDropped)
{
    const Bytes a = layer2_frame(11), b = layer2_frame(5, 0);
    for (std::size_t cut : {std::size_t(10), std::size_t(48), a.size() - 1}) {
        stream_ops::MemoryStream source;
        source.Open(true, join({a, b, Bytes(a.begin(), a.begin() + std::ptrdiff_t(cut))}));
        Decoder d;
        int rate = 0, stereo = 0;
        ASSERT_EQ(d.Open(&source, &rate, &stereo, 0, 0, 0), 0) << cut;
        ASSERT_EQ(d.next_block(), 1) << cut; // b
        EXPECT_FLOAT_EQ(d.band(0)[0], 4.0f / 3.0f) << cut;
        ASSERT_EQ(d.next_block(), 1) << cut; // the end, silent
        for (int slot = 0; slot < 36; ++slot) ASSERT_EQ(d.band(0)[32 * slot], 0.0f) << cut << " slot " << slot;
        EXPECT_EQ(d.next_block(), 0) << cut;
    }
    // A whole last frame still plays.
    stream_ops::MemoryStream whole;
    whole.Open(true, join({a, b, a}));
    Decoder d;
    int rate = 0, stereo = 0;
    ASSERT_EQ(d.Open(&whole, &rate, &stereo, 0, 0, 0), 0);
    ASSERT_EQ(d.next_block(), 1);
    ASSERT_EQ(d.next_block(), 1);
    EXPECT_FLOAT_EQ(d.band(0)[0], 2.0f / 3.0f);
}

TEST(MpegFrames, BlocksDeliveryAndSeeking)
{
    Bytes all;
    for (int i = 0; i < 10; ++i) {
        const Bytes f = layer2_frame(i % 2 ? 11 : 5, i % 4);
        all.insert(all.end(), f.begin(), f.end());
    }
    stream_ops::MemoryStream source;
    source.Open(true, all);
    Decoder d;
    int rate = 0, stereo = 0;
    ASSERT_EQ(d.Open(&source, &rate, &stereo, 1, 0, 0), 0);
    const int block = d.bytes_per_block();
    EXPECT_EQ(block, 2304);
    EXPECT_EQ(d.blocks(), 10);
    EXPECT_EQ(d.Control(4), 10 * block);

    Bytes first(static_cast<std::size_t>(12 * block));
    EXPECT_EQ(d.Read(first.data(), 12 * block), 11 * block); // ten blocks and the closing silent one
    EXPECT_EQ(d.Read(first.data(), 10), 0);
    EXPECT_EQ(d.Control(2), 1);
    EXPECT_EQ(d.Seek(0), 0);
    EXPECT_EQ(source.Control(0), 0); // at the start the filter bank is cleared, nothing decoded
    Bytes again(static_cast<std::size_t>(11 * block));
    EXPECT_EQ(d.Read(again.data(), 3 * block + 100), 3 * block + 100);
    const int at = source.Control(0);
    EXPECT_EQ(d.Seek(3 * block + 7), 3 * block + 7); // inside the current block: only the offset moves
    EXPECT_EQ(source.Control(0), at);
    EXPECT_EQ(d.Read(again.data() + 3 * block + 7, 11 * block - (3 * block + 7)), 11 * block - (3 * block + 7));
    EXPECT_TRUE(std::equal(first.begin(), first.begin() + 11 * block, again.begin()));

    // A seek to a later block primes the filter bank with the block before it.
    EXPECT_EQ(d.Seek(6 * block), 6 * block);
    Bytes later(static_cast<std::size_t>(block));
    EXPECT_EQ(d.Read(later.data(), block), block);
    int worst = 0;
    for (int i = 0; i < block / 2; ++i) {
        const auto* x = reinterpret_cast<const std::int16_t*>(later.data());
        const auto* y = reinterpret_cast<const std::int16_t*>(first.data() + 6 * block);
        worst = std::max(worst, std::abs(x[i] - y[i]));
    }
    EXPECT_LE(worst, 1);

    // Without seeking: no length, seeks ignored.
    stream_ops::MemoryStream pipe;
    pipe.Open(false, all);
    ASSERT_EQ(d.Open(&pipe, &rate, &stereo, 1, 1, 0), 0);
    EXPECT_EQ(rate, 24000);
    EXPECT_EQ(d.Control(4), 0);
    EXPECT_EQ(d.Seek(5000), 0);
    Bytes half(static_cast<std::size_t>(600));
    EXPECT_EQ(d.Peek(half.data(), 600), 600);
    Bytes read(half.size());
    EXPECT_EQ(d.Read(read.data(), 600), 600);
    EXPECT_EQ(read, half);
}

} // namespace
