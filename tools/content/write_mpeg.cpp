#include "tools/content/write_mpeg.h"

#include "audio/mpeg/layer12_tables.h"
#include "audio/mpeg/mpeg_tables.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Packs fields most significant bit first. A new zero byte starts whenever count is a multiple of
// 8, so put has to set only the one bits. Putting 5 in 3 bits into an empty buffer leaves the byte
// 0xA0.
struct Bits {
    std::vector<std::uint8_t> bytes;
    int count = 0;
    void put(std::uint32_t v, int n)
    {
        for (int i = n - 1; i >= 0; --i) {
            if (count % 8 == 0) bytes.push_back(0);
            if ((v >> i) & 1) bytes.back() = std::uint8_t(bytes.back() | (0x80 >> (count % 8)));
            ++count;
        }
    }
};

constexpr int kBitrateIndex = 6;  // 96 kbit/s
constexpr int kSamplingIndex = 0; // 44.1 kHz
// Integer division gives 313 bytes, the size of a frame without a padding slot; write_mpeg keeps
// the padding bit at 0 to agree with it.
constexpr int kFrameBytes = 144 * 96000 / 44100;
constexpr int kSamplesPerFrame = 1152;

bool grouped(int steps)
{
    return steps == 3 || steps == 5 || steps == 9;
}

} // namespace

std::vector<std::uint8_t> write_mpeg(const MpegWriteOptions& o)
{
    const int table = layer2_table_index(0, kSamplingIndex, kBitrateIndex, 0);
    const int sblimit = layer2_sblimit[table];
    // The finest allocation of a subband coded one sample a codeword.
    auto allocation = [&](int sb, int& steps) {
        int best = 0;
        steps = 0;
        // Allocation 0 means not coded, so the search starts at 1. Grouped step counts are passed
        // over because write_mpeg writes each sample as its own code.
        for (int a = 1; a < (1 << layer2_allocation_bits[table][sb]); ++a) {
            const int s = layer2_allocation_steps[table][sb][a];
            if (s > steps && !grouped(s)) {
                best = a;
                steps = s;
            }
        }
        return best;
    };
    const int frames = std::max(1, int(std::ceil(o.seconds * 44100.0 / kSamplesPerFrame)));
    std::vector<std::uint8_t> out;
    for (int f = 0; f < frames; ++f) {
        // 22050 samples are half a second, and a note can change only on a frame boundary: frame
        // 19 starts at sample 21888 and still has note 0, frame 20 starts at 23040 and has note 1.
        const int note = int(double(f) * kSamplesPerFrame / 22050.0);
        const std::vector<int>* tunes[2] = {&o.left_subbands, &o.right_subbands};
        int band[2], alloc[2], steps[2], code[2];
        for (int ch = 0; ch < 2; ++ch) {
            const std::vector<int>& t = *tunes[ch];
            band[ch] = t.empty() ? -1 : std::clamp(t[std::size_t(note) % t.size()], 0, sblimit - 1);
            alloc[ch] = band[ch] >= 0 ? allocation(band[ch], steps[ch]) : 0;
            // Scale factor index 3 is 1.0: a code of offset + level x steps / 2 decodes to the level.
            const int offset = (steps[ch] - 1) / 2;
            // With 15 steps and level 0.5, offset is 7 and 3.75 rounds to 4, giving code 11, which
            // decodes to 8/15. The clamp keeps full scale at the highest code, steps - 1.
            code[ch] = alloc[ch] ? std::clamp(offset + int(std::lround(o.level * steps[ch] / 2.0)), 0, steps[ch] - 1) : 0;
        }
        Bits w;
        w.put(0x7FF, 11);
        w.put(3, 2); // MPEG-1
        w.put(2, 2); // layer II
        w.put(1, 1); // no CRC
        w.put(kBitrateIndex, 4);
        w.put(kSamplingIndex, 2);
        w.put(0, 2); // no padding, private bit
        w.put(0, 2); // stereo
        w.put(0, 2);
        w.put(0, 4);
        for (int sb = 0; sb < sblimit; ++sb)
            for (int ch = 0; ch < 2; ++ch)
                w.put(std::uint32_t(sb == band[ch] ? alloc[ch] : 0), layer2_allocation_bits[table][sb]);
        for (int sb = 0; sb < sblimit; ++sb)
            for (int ch = 0; ch < 2; ++ch)
                if (sb == band[ch] && alloc[ch]) w.put(2, 2); // one scale factor for the frame
        for (int sb = 0; sb < sblimit; ++sb)
            for (int ch = 0; ch < 2; ++ch)
                if (sb == band[ch] && alloc[ch]) w.put(3, 6);
        // Twelve granules of three samples in 32 subbands make the 1152-sample frame. The code
        // never varies within it, since a constant subband value is what decodes to a steady tone.
        for (int g = 0; g < 12; ++g)
            for (int sb = 0; sb < sblimit; ++sb)
                for (int ch = 0; ch < 2; ++ch)
                    if (sb == band[ch] && alloc[ch]) {
                        // The smallest width that holds steps + 1 values: 15 steps take 4 bits,
                        // with the all-ones code left unused.
                        int bits = 0;
                        while ((1 << bits) < steps[ch] + 1) ++bits;
                        for (int i = 0; i < 3; ++i) w.put(std::uint32_t(code[ch]), bits);
                    }
        w.bytes.resize(kFrameBytes, 0);
        out.insert(out.end(), w.bytes.begin(), w.bytes.end());
    }
    if (!o.id3v1_title.empty()) {
        std::uint8_t tag[128] = {};
        std::memcpy(tag, "TAG", 3);
        std::memcpy(tag + 3, o.id3v1_title.data(), std::min<std::size_t>(o.id3v1_title.size(), 30));
        tag[127] = 255; // no genre
        out.insert(out.end(), tag, tag + 128);
    }
    return out;
}

namespace {

// The left and right input of a test signal at sample i, full scale 1.0.
struct TestSignal {
    std::string kind;
    double tone_hz = 440.0;
    int rate = 44100;
    double seconds = 2.0;
    std::uint32_t noise = 5;

    // Only the noise signal keeps state between calls; the others depend on i alone. Call this
    // once per sample, in order, or the noise sequence shifts.
    void next(int i, double& left, double& right)
    {
        const double t = double(i) / rate;
        const double two_pi = 2.0 * M_PI;
        if (kind == "tone") {
            left = 0.5 * std::sin(two_pi * tone_hz * t);
            right = 0.4 * std::sin(two_pi * tone_hz * 1.5 * t);
        } else if (kind == "chord") {
            left = 0.3 * std::sin(two_pi * 440.0 * t) + 0.15 * std::sin(two_pi * 2500.0 * t) +
                   0.06 * std::sin(two_pi * 6100.0 * t);
            right = 0.3 * std::sin(two_pi * 1000.0 * t) + 0.1 * std::sin(two_pi * 330.0 * t);
        } else if (kind == "noise") {
            auto draw = [this] {
                // A linear congruential step that relies on 32-bit wraparound. Bits 16 to 30
                // become a value from -0.5 up to, but not including, 0.5. Each sample uses two
                // draws, the left channel's first.
                noise = noise * 1103515245u + 12345u;
                return double(noise >> 16 & 0x7FFF) / 32768.0 - 0.5;
            };
            left = 0.6 * draw();
            right = 0.3 * draw() + 0.2 * std::sin(two_pi * 700.0 * t);
        } else { // sweep: 50 Hz to 0.45 of the rate, exponentially, over the length
            const double f0 = 50.0, f1 = 0.45 * rate, length = std::max(seconds, 0.01);
            // k makes the frequency f0 * exp(k * t) reach f1 at the end, and the phase is the
            // integral of that frequency, so the sweep has no jumps. At 44100 Hz over 2 seconds,
            // f1 is 19845 Hz and k is about 2.99.
            const double k = std::log(f1 / f0) / length;
            const double phase = two_pi * f0 * (std::exp(k * t) - 1.0) / k;
            left = 0.5 * std::sin(phase);
            right = 0.5 * std::cos(phase);
        }
    }
};

// The standard's analysis filter bank of one channel: 32 new samples in, 32 subband samples out.
struct AnalysisBank {
    // The latest 512 samples, newest at index 0. Each window reaches back over earlier calls, so a
    // channel needs its own bank for the whole stream, fed without gaps.
    double x[512] = {};
    void run(const double* input, double* subbands)
    {
        std::memmove(x + 32, x, sizeof(double) * 480);
        for (int i = 0; i < 32; ++i) x[31 - i] = input[i];
        double y[64];
        for (int i = 0; i < 64; ++i) {
            double sum = 0.0;
            // The standard's synthesis window is 32 times its analysis window, hence the division.
            // Eight products spaced 64 apart fold the 512 windowed samples into 64 values.
            for (int j = 0; j < 8; ++j) sum += mpeg_standard_synthesis_window[i + 64 * j] / 32.0 * x[i + 64 * j];
            y[i] = sum;
        }
        for (int sb = 0; sb < 32; ++sb) {
            double sum = 0.0;
            for (int k = 0; k < 64; ++k) sum += std::cos(double((2 * sb + 1) * (k - 16)) * M_PI / 64.0) * y[k];
            subbands[sb] = sum;
        }
    }
};

// The index of the smallest scale factor at or above the peak.
int scale_index(double peak)
{
    // The table falls as the index rises. A peak of 0.9 stops at index 3, whose factor is 1.0,
    // because the next factor is below 0.9. Silence ends at 62, the last index used, and a peak
    // above the first factor gives 0.
    int index = 0;
    while (index < 62 && layer12_scalefactor_table[index + 1] >= peak) ++index;
    return index;
}

// A sample over its scale factor as the code of a quantiser of `steps` steps, mid-tread.
std::uint32_t quantise(double value, int steps)
{
    const double v = std::clamp(value, -1.0, 1.0);
    // With 15 steps, 0 becomes code 7 and 0.5 becomes 10.75, rounded to 11. The ends need the
    // second clamp: 1.0 gives 14.5, which rounds to 15, one past the last code.
    const long code = std::lround(v * steps / 2.0 + (steps - 1) / 2.0);
    return std::uint32_t(std::clamp<long>(code, 0, steps - 1));
}

} // namespace

bool write_mpeg_signal(const MpegSignalOptions& o, std::vector<std::uint8_t>& out, std::string& error)
{
    // Cleared before the checks, so a refused request leaves out empty.
    out.clear();
    if (o.layer != 1 && o.layer != 2) {
        error = "the layer must be 1 or 2";
        return false;
    }
    int version = -1, sampling = -1;
    for (int v = 0; v < 2 && version < 0; ++v)
        for (int s = 0; s < 3; ++s)
            if (mpeg_sampling_hz[v][s] == o.rate) {
                version = v;
                sampling = s;
                break;
            }
    if (version < 0) {
        error = "no MPEG-1 or MPEG-2 sampling frequency of " + std::to_string(o.rate) + " Hz";
        return false;
    }
    int bitrate_index = -1;
    // Index 0 means free format and 15 is forbidden, so only 1 to 14 can name a bit rate.
    for (int i = 1; i < 15; ++i)
        if (mpeg_bitrate_kbps[version][o.layer - 1][i] == o.bitrate_kbps) bitrate_index = i;
    if (bitrate_index < 0) {
        error = "no bit rate of " + std::to_string(o.bitrate_kbps) + " kbit/s for this version and layer";
        return false;
    }
    if (o.mode < 0 || o.mode > 3) {
        error = "the mode must be stereo, joint, dual or mono";
        return false;
    }
    // Written as a negated range so that NaN is refused too.
    if (!(o.seconds > 0.0 && o.seconds <= 600.0)) {
        error = "the length must be above 0 and at most 600 seconds";
        return false;
    }
    TestSignal signal;
    signal.rate = o.rate;
    signal.seconds = o.seconds;
    if (o.signal.rfind("tone:", 0) == 0) {
        signal.kind = "tone";
        char* end = nullptr;
        signal.tone_hz = std::strtod(o.signal.c_str() + 5, &end);
        // The whole remainder must be a number: "tone:440" passes, while "tone:" and "tone:440x"
        // fail the two checks on end.
        if (end == o.signal.c_str() + 5 || *end || !(signal.tone_hz > 0.0 && signal.tone_hz < o.rate / 2.0)) {
            error = "a tone needs a frequency below half the sampling frequency";
            return false;
        }
    } else if (o.signal == "chord" || o.signal == "noise" || o.signal == "sweep") {
        signal.kind = o.signal;
    } else {
        error = "unknown signal '" + o.signal + "'";
        return false;
    }

    const int channels = o.mode == 3 ? 1 : 2;
    const int mode_extension = 1; // joint stereo shares the subbands from 8 up
    // Subbands from bound up carry one allocation and one set of samples for both channels. A
    // bound of 32 leaves none shared, which serves the other modes.
    const int bound = o.mode == 1 ? layer12_joint_stereo_bound[mode_extension] : 32;
    const int table = o.layer == 2 ? layer2_table_index(version, sampling, bitrate_index, channels == 1) : 0;
    const int sblimit = o.layer == 2 ? layer2_sblimit[table] : 32;
    const int blocks = o.layer == 1 ? 12 : 36; // subband samples per frame
    const int samples_per_frame = 32 * blocks;
    // Divided by the rate, this is the frame length in slots. For layer II at 192 kbit/s and 44100
    // Hz it is 27648000, giving 626 slots and a remainder of 41400.
    const long long frame_scale = (o.layer == 1 ? 12LL : 144LL) * o.bitrate_kbps * 1000;
    const int slot_bytes = o.layer == 1 ? 4 : 1;
    const long long total = std::llround(o.seconds * o.rate);
    const int frames = int((total + samples_per_frame - 1) / samples_per_frame);

    // Bits of one sample code (ungrouped) or of one codeword of three (grouped), by steps.
    auto codeword_bits = [](int steps, bool& grouped) {
        for (int k = 0; k < 17; ++k)
            if (layer2_class_steps[k] == steps) {
                grouped = layer2_class_samples_per_codeword[k] == 3;
                return int(layer2_class_bits_per_codeword[k]);
            }
        grouped = false;
        return 0;
    };
    auto steps_of = [&](int sb, int a) {
        if (a == 0) return 0;
        return o.layer == 1 ? (1 << (a + 1)) - 1 : int(layer2_allocation_steps[table][sb][a]);
    };
    auto allocation_values = [&](int sb) { return o.layer == 1 ? 15 : (1 << layer2_allocation_bits[table][sb]); };
    auto allocation_bits = [&](int sb) { return o.layer == 1 ? 4 : int(layer2_allocation_bits[table][sb]); };
    // Sample bits of a subband for one channel at allocation a over the whole frame.
    auto sample_bits = [&](int sb, int a) {
        const int steps = steps_of(sb, a);
        if (!steps) return 0;
        if (o.layer == 1) return 12 * (a + 1);
        bool grouped = false;
        const int bits = codeword_bits(steps, grouped);
        return grouped ? 12 * bits : 36 * bits;
    };
    // Layer II reserves the worst case, 2 bits of selection plus three factors of 6 bits, because
    // the selection is made only after the bits have been handed out.
    const int side_bits = o.layer == 1 ? 6 : 20; // scale factors (and layer II's selection), at most

    AnalysisBank banks[2];
    std::vector<double> sub[2];
    sub[0].assign(std::size_t(blocks) * 32, 0.0);
    sub[1].assign(std::size_t(blocks) * 32, 0.0);
    long long sample = 0, rest = 0;
    for (int f = 0; f < frames; ++f) {
        // Subband samples of the frame; the signal is silent past its length.
        for (int b = 0; b < blocks; ++b) {
            double in[2][32];
            for (int i = 0; i < 32; ++i, ++sample) {
                double l = 0.0, r = 0.0;
                if (sample < total) signal.next(int(sample), l, r);
                if (channels == 1) l = 0.5 * (l + r);
                in[0][i] = l;
                in[1][i] = r;
            }
            for (int ch = 0; ch < channels; ++ch) banks[ch].run(in[ch], &sub[ch][std::size_t(b) * 32]);
        }
        // Frame length, with a padding slot whenever the remainder of the slots builds one up.
        const long long slots = frame_scale / o.rate;
        rest += frame_scale % o.rate;
        // At a remainder of 41400 per frame, the first frame stays below 44100 and has 626 bytes;
        // the second reaches 82800, so it gets 627 and carries 38700 on. This holds the average at
        // the nominal bit rate.
        const bool padding = rest >= o.rate;
        if (padding) rest -= o.rate;
        const int frame_bytes = int((slots + (padding ? 1 : 0)) * slot_bytes);

        // The shared subbands of joint stereo code the mean of both channels.
        std::vector<double> shared(std::size_t(blocks) * 32, 0.0);
        for (int b = 0; b < blocks; ++b)
            for (int sb = bound; sb < 32; ++sb)
                shared[std::size_t(b) * 32 + sb] = 0.5 * (sub[0][std::size_t(b) * 32 + sb] + sub[1][std::size_t(b) * 32 + sb]);
        auto peak = [&](int ch, int sb, int from, int count) {
            double p = 0.0;
            for (int b = from; b < from + count; ++b) p = std::max(p, std::fabs(sub[ch][std::size_t(b) * 32 + sb]));
            return p;
        };

        // Greedy allocation: the subband whose peak stands highest above its quantiser's noise gets the
        // next step, while the frame has room.
        int alloc[2][32] = {};
        const int coded = std::min(sblimit, 32);
        // Starts from the bits spent whatever is coded: the 32-bit header and the allocation
        // fields, of which a shared subband has just one.
        int used = 32;
        for (int sb = 0; sb < coded; ++sb) used += allocation_bits(sb) * (sb < bound ? channels : 1);
        const int budget = frame_bytes * 8;
        // Each pass raises one allocation by one, and the loop ends when no candidate is left that
        // fits the budget.
        for (;;) {
            int best_ch = -1, best_sb = -1;
            double best = -1e9;
            for (int sb = 0; sb < coded; ++sb)
                for (int ch = 0; ch < (sb < bound ? channels : 1); ++ch) {
                    const int a = alloc[ch][sb];
                    if (a + 1 >= allocation_values(sb) || steps_of(sb, a + 1) == 0) continue;
                    const double p = sb < bound ? peak(ch, sb, 0, blocks) : std::max(peak(0, sb, 0, blocks), peak(1, sb, 0, blocks));
                    if (p < 1e-5) continue;
                    // The 100 dB bonus puts uncoded subbands first: a peak of 1e-5 scores 0, while
                    // a peak of 0.5 already at 3 steps scores about -15.6.
                    const double level = 20.0 * std::log10(p) - (a ? 20.0 * std::log10(double(steps_of(sb, a))) : -100.0);
                    const int sides = sb < bound ? 1 : channels;
                    // The first step also pays for side information, twice in a shared subband
                    // because both channels send their own scale factors. In layer II, a first
                    // step to 3 steps costs 60 + 20 bits in an unshared subband.
                    const int cost = sample_bits(sb, a + 1) - sample_bits(sb, a) + (a ? 0 : side_bits * sides);
                    if (used + cost > budget) continue;
                    if (level > best) {
                        best = level;
                        best_ch = ch;
                        best_sb = sb;
                    }
                }
            if (best_sb < 0) break;
            const int a = alloc[best_ch][best_sb];
            const int sides = best_sb < bound ? 1 : channels;
            used += sample_bits(best_sb, a + 1) - sample_bits(best_sb, a) + (a ? 0 : side_bits * sides);
            ++alloc[best_ch][best_sb];
        }
        // The search fills only channel 0 for shared subbands. Without this copy, the selection
        // and scale factor loops, which run over both channels, would treat channel 1 as not
        // coded.
        for (int sb = bound; sb < 32; ++sb) alloc[1][sb] = alloc[0][sb];

        // Scale factors by each part's peak (layer I: one part of 12; layer II: three of 12) and layer
        // II's selection of which are sent.
        const int parts = o.layer == 1 ? 1 : 3;
        int scale[2][32][3] = {}, selection[2][32] = {};
        for (int ch = 0; ch < channels; ++ch)
            for (int sb = 0; sb < coded; ++sb) {
                if (!alloc[ch][sb]) continue;
                for (int p = 0; p < parts; ++p) scale[ch][sb][p] = scale_index(peak(ch, sb, 12 * p, 12));
                if (parts == 1) continue;
                int* s = scale[ch][sb];
                auto near = [](int a, int b) { return std::abs(a - b) <= 2; };
                // Merging keeps the smallest index, hence the largest factor, so no part outgrows
                // its scale. Nearness does not chain: 10, 12, 14 fails this test, passes the next
                // and becomes 10, 10, 14. When no pair is near, selection stays 0 and three
                // factors are sent.
                if (near(s[0], s[1]) && near(s[1], s[2]) && near(s[0], s[2])) {
                    selection[ch][sb] = 2;
                    s[0] = s[1] = s[2] = std::min({s[0], s[1], s[2]});
                } else if (near(s[0], s[1])) {
                    selection[ch][sb] = 1;
                    s[0] = s[1] = std::min(s[0], s[1]);
                } else if (near(s[1], s[2])) {
                    selection[ch][sb] = 3;
                    s[1] = s[2] = std::min(s[1], s[2]);
                }
            }

        Bits w;
        w.put(0x7FF, 11);
        w.put(version == 0 ? 3 : 2, 2);
        w.put(o.layer == 1 ? 3 : 2, 2);
        w.put(1, 1); // no CRC
        w.put(std::uint32_t(bitrate_index), 4);
        w.put(std::uint32_t(sampling), 2);
        w.put(padding ? 1 : 0, 1);
        w.put(0, 1);
        w.put(std::uint32_t(o.mode), 2);
        w.put(o.mode == 1 ? mode_extension : 0, 2);
        w.put(0, 4); // no copyright, copy, no emphasis
        for (int sb = 0; sb < coded; ++sb)
            for (int ch = 0; ch < (sb < bound ? channels : 1); ++ch)
                w.put(std::uint32_t(alloc[ch][sb]), allocation_bits(sb));
        // Selections come before the first scale factor, and factors before the samples, because a
        // decoder needs the earlier fields to know which later ones are present.
        if (o.layer == 2)
            for (int sb = 0; sb < coded; ++sb)
                for (int ch = 0; ch < channels; ++ch)
                    if (alloc[ch][sb]) w.put(std::uint32_t(selection[ch][sb]), 2);
        for (int sb = 0; sb < coded; ++sb)
            for (int ch = 0; ch < channels; ++ch) {
                if (!alloc[ch][sb]) continue;
                const int* s = scale[ch][sb];
                const int sel = selection[ch][sb];
                if (o.layer == 1 || sel == 2) {
                    w.put(std::uint32_t(s[0]), 6);
                } else if (sel == 0) {
                    for (int p = 0; p < 3; ++p) w.put(std::uint32_t(s[p]), 6);
                } else if (sel == 1) {
                    w.put(std::uint32_t(s[0]), 6);
                    w.put(std::uint32_t(s[2]), 6);
                } else {
                    w.put(std::uint32_t(s[0]), 6);
                    w.put(std::uint32_t(s[1]), 6);
                }
            }
        // The samples: layer I block by block; layer II three blocks (a granule) at a time.
        const int per_group = o.layer == 1 ? 1 : 3;
        for (int g = 0; g < blocks / per_group; ++g) {
            // Each factor covers 12 samples, which is four granules of three: granules 0 to 3 use
            // part 0, 4 to 7 part 1 and 8 to 11 part 2.
            const int part = o.layer == 1 ? 0 : g / 4;
            for (int sb = 0; sb < coded; ++sb)
                for (int ch = 0; ch < (sb < bound ? channels : 1); ++ch) {
                    const int a = alloc[ch][sb];
                    if (!a) continue;
                    const int steps = steps_of(sb, a);
                    std::uint32_t codes[3];
                    for (int k = 0; k < per_group; ++k) {
                        const std::size_t at = std::size_t(g * per_group + k) * 32 + std::size_t(sb);
                        const double value = sb < bound ? sub[ch][at] : shared[at];
                        // Shared subbands scale by the larger channel's factor (the smaller index).
                        const int index = sb < bound ? scale[ch][sb][part] : std::min(scale[0][sb][part], scale[1][sb][part]);
                        // The mean of two channels cannot exceed the larger of their peaks, so the
                        // larger factor suits a shared value as well.
                        codes[k] = quantise(value / layer12_scalefactor_table[index], steps);
                    }
                    if (o.layer == 1) {
                        w.put(codes[0], a + 1);
                        continue;
                    }
                    bool grouped = false;
                    const int bits = codeword_bits(steps, grouped);
                    // Grouped codes are digits in base steps, the first sample least significant:
                    // codes 2, 1, 0 with 3 steps give 2 + 3 * (1 + 3 * 0) = 5. The highest such
                    // value, 26, fits a 5-bit codeword.
                    if (grouped)
                        w.put(codes[0] + std::uint32_t(steps) * (codes[1] + std::uint32_t(steps) * codes[2]), bits);
                    else
                        for (int k = 0; k < 3; ++k) w.put(codes[k], bits);
                }
        }
        // Bits reserved for scale factors that were then merged, and bits no subband could use,
        // end up as zero filling. The next frame has to start exactly where the header's bit rate
        // and padding place it.
        w.bytes.resize(std::size_t(frame_bytes), 0);
        out.insert(out.end(), w.bytes.begin(), w.bytes.end());
    }
    return true;
}
