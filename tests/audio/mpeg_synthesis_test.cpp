// The MPEG audio synthesis: window, filter bank at full and reduced rates, mixing, gains and output.
#include "audio/mpeg/mpeg_audio_stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Sets what the frame layer sets before the first block.
struct Synth : MpegAudioStream {
    // The tests use mode 0 for plain output, 1 for a stereo stream mixed to one channel, 2 for a
    // mono stream on two channels and -2 for the mono mix on both. A shift of 1 or 2 halves or
    // quarters the output rate; size is 4 for float output and 2 for 16-bit.
    Synth(int channels, int mode, int shift, int size)
    {
        stream_channels = channels;
        channel_mode = mode;
        rate_shift = shift;
        sample_size = size;
        SetupFirstFrame();
    }
    int out_channels() const { return output_channels; }
    int synthesised() const { return synthesised_channels; }
    bool mixing() const { return mix_block_on != 0; }
    bool equalising() const { return band_gains_on != 0; }
    // One block as floats (or 16-bit values widened).
    std::vector<float> block(std::vector<float> l, std::vector<float> r)
    {
        // A block holds 36 slots of 32 subbands, so each channel yields 1152 samples at full rate,
        // 576 at shift 1 and 288 at shift 2. Channels are interleaved, and n counts the values of
        // both.
        const int n = output_channels * (1152 >> rate_shift);
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(n * sample_size));
        // Both inputs are taken by value: Synthesis gets writable copies, and a caller can feed
        // the same block to several instances.
        Synthesis(bytes.data(), l.data(), r.data());
        std::vector<float> out(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            if (sample_size == 4) {
                std::memcpy(&out[static_cast<std::size_t>(i)], bytes.data() + 4 * i, 4);
            } else {
                std::int16_t s;
                std::memcpy(&s, bytes.data() + 2 * i, 2);
                out[static_cast<std::size_t>(i)] = s;
            }
        }
        return out;
    }
};

using Block = std::vector<float>;

// Fills the lowest `bands` subbands of each slot, leaving the others at 0. Bits 16 to 30 of the
// generator give 0..32767, which maps to -0.5 up to just under 0.5. The seed advances only for
// filled bands, so the same seed with another band count gives other data.
Block random_block(unsigned seed, int bands)
{
    Block b(36 * 32, 0.0f);
    for (int s = 0; s < 36; ++s)
        for (int i = 0; i < bands; ++i) {
            seed = seed * 1103515245u + 12345u;
            b[static_cast<std::size_t>(32 * s + i)] =
                static_cast<float>(static_cast<int>(seed >> 16 & 0x7FFF) - 16384) / 32768.0f;
        }
    return b;
}

// The synthesis as the standard writes it: the 1024-value V register, U and the windowed sums.
struct DirectSynthesis {
    // Sixteen vectors of 64 values, newest first. They are the filter's memory, so slot must be
    // called once per slot, in stream order.
    std::vector<double> v = std::vector<double>(1024, 0.0);
    std::vector<double> slot(const float* s)
    {
        const double pi = std::acos(-1.0);
        // Runs from the top down so that each value is read before it is overwritten: v[1023]
        // takes v[959] first, and v[64] takes v[0] last.
        for (int i = 1023; i >= 64; --i) v[static_cast<std::size_t>(i)] = v[static_cast<std::size_t>(i - 64)];
        for (int k = 0; k < 64; ++k) {
            double sum = 0;
            for (int i = 0; i < 32; ++i) sum += s[i] * std::cos((16 + k) * (2 * i + 1) * pi / 64);
            v[static_cast<std::size_t>(k)] = sum;
        }
        std::vector<double> out(32, 0.0);
        for (int j = 0; j < 32; ++j)
            for (int i = 0; i < 16; ++i) {
                // Picks 32 values from each of the 16 vectors, alternating between the first and
                // the last quarter-pair: i = 0 starts at 0, i = 1 at 96, i = 2 at 128, i = 3 at
                // 224. The last index, i = 15 with j = 31, is 896 + 96 + 31 = 1023.
                const int u = (i % 2 == 0) ? 128 * (i / 2) + j : 128 * (i / 2) + 96 + j;
                out[static_cast<std::size_t>(j)] +=
                    v[static_cast<std::size_t>(u)] * 32768.0 * MpegAudioStream::WindowValue(j + 32 * i);
            }
        return out;
    }
};

std::vector<double> json_values(const std::string& file, const std::string& key)
{
    // A file that can't be opened leaves the text empty. Both searches then fail, at + 1 wraps to
    // 0 and the result is an empty vector, which the caller's size check reports.
    std::ifstream f(std::string(ORVAX_SOURCE_DIR) + "/src/audio/mpeg/tables/" + file);
    std::stringstream ss;
    ss << f.rdbuf();
    const std::string text = ss.str();
    std::size_t at = text.find("\"" + key + "\"");
    at = text.find('[', at);
    std::vector<double> values;
    // Takes everything up to the first closing bracket, so the array must be flat. Line breaks
    // between numbers do no harm, as stod skips leading white space.
    std::istringstream in(text.substr(at + 1, text.find(']', at) - at - 1));
    std::string item;
    while (std::getline(in, item, ',')) values.push_back(std::stod(item));
    return values;
}

TEST(MpegSynthesis, WindowFollowsTheEightTermFormula)
{
    EXPECT_NEAR(MpegAudioStream::WindowValue(256), 1.144989, 1e-6);
    const std::vector<double> standard = json_values("synthesis_window.json", "values");
    ASSERT_EQ(standard.size(), 512u);
    double worst = 0;
    for (int n = 0; n < 512; ++n)
        worst = std::max(worst, std::abs(MpegAudioStream::WindowValue(n) - standard[static_cast<std::size_t>(n)]));
    EXPECT_LT(worst, 6e-4);
}

TEST(MpegSynthesis, FilterBankEqualsTheDirectSums)
{
    Synth s(1, 0, 0, 4);
    // Lives across all three blocks, as s does: the first 15 slots of a block still draw on the
    // one before, so a filter history lost between blocks would show.
    DirectSynthesis direct;
    for (unsigned block = 0; block < 3; ++block) {
        const Block in = random_block(block + 1, 32);
        const Block out = s.block(in, in);
        for (int slot = 0; slot < 36; ++slot) {
            const std::vector<double> want = direct.slot(in.data() + 32 * slot);
            for (int j = 0; j < 32; ++j)
                ASSERT_NEAR(out[static_cast<std::size_t>(32 * slot + j)], want[static_cast<std::size_t>(j)], 0.1)
                    << "block " << block << " slot " << slot << " sample " << j;
        }
    }
}

TEST(MpegSynthesis, ReducedRatesGiveEverySecondAndFourthSample)
{
    for (const int shift : {1, 2}) {
        // Only bands that the reduced rate can carry are filled, 16 or 8 of them. Higher ones
        // would be lost there but present in the full-rate output, and the samples could not
        // match.
        const int bands = 32 >> shift;
        Synth full(1, 0, 0, 4), reduced(1, 0, shift, 4);
        for (unsigned block = 0; block < 2; ++block) {
            const Block in = random_block(block + 7, bands);
            const Block a = full.block(in, in), b = reduced.block(in, in);
            ASSERT_EQ(b.size(), a.size() >> shift);
            // Sample 5 at quarter rate is compared with sample 20 at full rate.
            for (std::size_t i = 0; i < b.size(); ++i) ASSERT_NEAR(b[i], a[i << shift], 0.02) << shift << " at " << i;
        }
    }
}

TEST(MpegSynthesis, ConstantSubbandZeroSettlesToFullScale)
{
    Block in(36 * 32, 0.0f);
    for (int s = 0; s < 36; ++s) in[static_cast<std::size_t>(32 * s)] = 1.0f;
    for (const int size : {4, 2}) {
        Synth s(1, 0, 0, size);
        // The first block only fills the filter's history, which spans 16 slots or 512 samples;
        // the second is measured.
        s.block(in, in);
        const Block out = s.block(in, in);
        for (std::size_t i = 600; i < out.size(); ++i) {
            if (size == 4) {
                ASSERT_NEAR(out[i], 32768.0f, 0.5f) << i;
            } else {
                // The settled value 32768 is one above the 16-bit maximum, so even this level ends
                // at 32767.
                ASSERT_EQ(out[i], 32767.0f) << i;
            }
        }
    }
    // Twice full scale: 16-bit output is clamped, float passes it.
    for (auto& v : in) v *= 2.0f;
    Synth f(1, 0, 0, 4), i16(1, 0, 0, 2);
    f.block(in, in);
    i16.block(in, in);
    EXPECT_NEAR(f.block(in, in)[1000], 65536.0f, 1.0f);
    EXPECT_EQ(i16.block(in, in)[1000], 32767.0f);
    for (auto& v : in) v = -v;
    // Flushes the positive signal out of the history before the negative limit is read.
    i16.block(in, in);
    EXPECT_EQ(i16.block(in, in)[1000], -32768.0f);
}

TEST(MpegSynthesis, ChannelModesAndTheMixBlock)
{
    const Block l = random_block(3, 32), r = random_block(4, 32);
    Block mean(l.size());
    for (std::size_t i = 0; i < l.size(); ++i) mean[i] = (l[i] + r[i]) * 0.5f;
    // Each reference needs a fresh instance, since history from an earlier block would alter its
    // first samples.
    Synth mono_ref(1, 0, 0, 4);
    const Block want_mix = mono_ref.block(mean, mean);
    Synth mono_ref_l(1, 0, 0, 4);
    const Block want_l = mono_ref_l.block(l, l);

    Synth as_mono(2, 1, 0, 4); // a stereo stream heard in mono
    EXPECT_EQ(as_mono.out_channels(), 1);
    EXPECT_EQ(as_mono.synthesised(), 1);
    // Compared without tolerance: the downmix has to give the same floats as mean does.
    EXPECT_EQ(as_mono.block(l, r), want_mix);

    Synth both(1, 2, 0, 4); // a mono stream on two channels
    const Block b = both.block(l, r);
    ASSERT_EQ(b.size(), 2 * want_l.size());
    for (std::size_t i = 0; i < want_l.size(); ++i) {
        ASSERT_EQ(b[2 * i], want_l[i]);
        ASSERT_EQ(b[2 * i + 1], want_l[i]);
    }

    Synth mix(2, -2, 0, 4); // the mono mix on both channels
    const Block m = mix.block(l, r);
    for (std::size_t i = 0; i < want_mix.size(); ++i) {
        ASSERT_EQ(m[2 * i], want_mix[i]);
        ASSERT_EQ(m[2 * i + 1], want_mix[i]);
    }
    Synth silent_right(2, -2, 0, 4);
    // Differs from the defaults below only in entry 5, 0 instead of 1, which silences the right
    // output and leaves the left as it was.
    const float block_values[9] = {1, 0, 1, 0, 1, 0, 0.5f, 0.5f, 1};
    silent_right.SetMixBlock(block_values);
    EXPECT_TRUE(silent_right.mixing());
    const Block sr = silent_right.block(l, r);
    for (std::size_t i = 0; i < want_mix.size(); ++i) {
        ASSERT_EQ(sr[2 * i], want_mix[i]);
        ASSERT_EQ(sr[2 * i + 1], 0.0f);
    }

    // The defaults switch the block off; a stereo block that swaps the channels.
    Synth stereo(2, 0, 0, 4), swapped(2, 0, 0, 4);
    const float defaults[9] = {1, 0, 1, 0, 1, 1, 0.5f, 0.5f, 1};
    stereo.SetMixBlock(defaults);
    EXPECT_FALSE(stereo.mixing());
    // Entries 0 and 1 give the left output none of l and all of r; entries 3 and 4 give the right
    // output the reverse.
    const float swap[9] = {0, 1, 1, 1, 0, 1, 0.5f, 0.5f, 1};
    swapped.SetMixBlock(swap);
    const Block st = stereo.block(l, r), sw = swapped.block(l, r);
    for (std::size_t i = 0; i < st.size(); i += 2) {
        ASSERT_EQ(st[i], sw[i + 1]);
        ASSERT_EQ(st[i + 1], sw[i]);
    }

    // Gain 2 on a mono mix doubles it once.
    Synth doubled(2, 1, 0, 4);
    const float two = 2.0f;
    doubled.SetGain(&two);
    const Block d = doubled.block(l, r);
    // A gain applied both to the channels and to their mix would give four times the reference.
    for (std::size_t i = 0; i < d.size(); ++i) ASSERT_NEAR(d[i], 2 * want_mix[i], 1e-2f);
}

TEST(MpegSynthesis, BandGainsAreAveragedAtReducedRates)
{
    float gains[32];
    for (int b = 0; b < 32; ++b) gains[b] = 1.0f;
    Synth off(1, 0, 0, 4);
    off.SetBandGains(gains);
    EXPECT_FALSE(off.equalising());
    // Pairs (0, 2) and fours (0, 0, 2, 2) average to 1: at half and quarter rate nothing changes.
    for (int b = 0; b < 32; ++b) gains[b] = (b & 1) ? 2.0f : 0.0f;
    // The pattern changes for shift 2 because 0, 2, 0, 2 already averages to 1 in pairs. With 0,
    // 0, 2, 2 the pairs average to 0 and 2, so only a mean over four passes.
    for (const int shift : {1, 2}) {
        if (shift == 2)
            for (int b = 0; b < 32; ++b) gains[b] = (b & 2) ? 2.0f : 0.0f;
        const Block in = random_block(9, 32 >> shift);
        Synth plain(1, 0, shift, 4), eq(1, 0, shift, 4);
        eq.SetBandGains(gains);
        // The gains as given are not all 1, so the equaliser counts as on although its averaged
        // gains change nothing.
        EXPECT_TRUE(eq.equalising());
        EXPECT_EQ(plain.block(in, in), eq.block(in, in)) << shift;
    }
    // Bands 16..31 at 0 remove what lies there.
    for (int b = 0; b < 32; ++b) gains[b] = b < 16 ? 1.0f : 0.0f;
    const Block in = random_block(11, 32);
    Block low = in;
    for (std::size_t i = 0; i < low.size(); ++i)
        if (i % 32 >= 16) low[i] = 0.0f;
    Synth cut(1, 0, 0, 4), band_limited(1, 0, 0, 4);
    cut.SetBandGains(gains);
    // Exact equality is fair here, since multiplying by 1 or 0 brings no rounding.
    EXPECT_EQ(cut.block(in, in), band_limited.block(low, low));
}

} // namespace
